#pragma once

#include "foundation/prompts.h"

#include <QHash>
#include <QMessageBox>

class QCheckBox;

/// The program's message: the message box of the system's style with the program's button captions, buttons of
/// one width, centred, and optionally a check box below the text ("Don't show this message again").
///
/// The buttons are named "btnYes", "btnNo", "btnOK", "btnCancel", "btnAbort", "btnRetry", "btnIgnore", "btnAll",
/// "btnNoToAll" and "btnYesToAll", the check box "chkDontShowAgain".
class MessageBox : public QMessageBox {
public:
    explicit MessageBox(const Prompt& prompt, QWidget* parent = nullptr);

    /// Shows the box modally. Closing it without a button gives the most cautious of its buttons.
    PromptReply Run();

    static QString ButtonCaption(Answer answer);
    /// The title of a message that brings none of its own.
    static QString TypeCaption(MessageType type);

private:
    void AddButton(Answer answer);
    void MakeButtonsAlike();

    QList<Answer> m_answers;
    QHash<QAbstractButton*, Answer> m_buttons;
    QCheckBox* m_check = nullptr;
};
