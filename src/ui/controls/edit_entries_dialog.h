#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

/// "Edit Items": a list of entries, one a line, that the user types, pastes or loads from a file.
class EditEntriesDialog : public QDialog {
public:
    explicit EditEntriesDialog(QWidget* owner = nullptr);

    void SetLines(const QStringList& lines);
    QStringList Lines() const;

    QLabel* lblHeading;
    QPlainTextEdit* memItems;
    QLabel* lblNote;
    QPushButton* btnLoad;
    QPushButton* btnPaste;

private:
    void LoadFromFile();
};

/// Edits a list in place under the rules of the options (EntryOption, foundation/entry_list_rules.h). The caption,
/// heading and note are the caller's. False, and the list unchanged, when the user cancels.
bool PromptToEditEntries(QWidget* owner, const QString& caption, int options, QStringList& items, const QString& note,
                         const QString& heading);
/// The same for the comma-separated text of an edit.
bool PromptToEditEntriesText(QWidget* owner, const QString& caption, int options, QLineEdit& control,
                             const QString& note, const QString& heading);
