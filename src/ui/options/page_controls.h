#pragma once

#include <QString>

#include <functional>

class OptionBindings;
class OptionsDialogContext;
class QAbstractButton;
class QCheckBox;
class QWidget;

/// Gives each push button of the page some room around its caption, so that no caption touches its frame.
void PadPageButtons(QWidget& page);

// The boxes of the automated messages: a box is only as good as the message that it sends, so it shows checked
// only while its setting is on and the list's message file exists, and checking it once the dialog has loaded opens
// the editor of that message. Its button beside it edits the message at any time and is enabled with the box.

struct MessageFileBox {
    QCheckBox* Box = nullptr;
    QAbstractButton* EditButton = nullptr;  ///< May be null.
    bool* Setting = nullptr;
    std::function<QString()> MessageFile;
    std::function<void()> Edit;
};

/// Binds the box to its setting under the rule above and connects the box and its button.
void BindMessageFileBox(OptionBindings& bindings, OptionsDialogContext& context, const MessageFileBox& box);
