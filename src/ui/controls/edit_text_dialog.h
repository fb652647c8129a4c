#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

/// "Edit Text": a text of several lines, optionally under a check box that says whether it counts at all.
class EditTextDialog : public QDialog {
public:
    explicit EditTextDialog(QWidget* owner = nullptr);

    /// Shows the panel with the check box.
    void SetCheckShown(bool shown);
    /// Six OK buttons wide and three high for the text and its buttons.
    void MakeLarge();

    QLabel* lblMessage;
    QPlainTextEdit* memText;
    QWidget* pnlCustomText;
    QCheckBox* chkOverride;
    QPushButton* btnPaste;
    QPushButton* btnLoad;

private:
    void UpdateEnabled();
    void LoadFromFile();
};

/// Edits a text, with the check box when showCheck; true on OK, with the text and the box's state.
bool PromptToEditTextEx(const QString& caption, const QString& message, bool& checked, bool showCheck, bool large,
                        QString& text);
bool PromptToEditText(const QString& caption, const QString& message, bool large, QString& text);
/// With the check box "Override the default plain text body", which enables the text.
bool PromptToEditPlainTextBody(const QString& caption, const QString& message, bool& override, QString& text);
