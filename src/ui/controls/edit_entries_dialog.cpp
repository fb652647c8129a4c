/*
 * Edits a string list as plain text with one entry on each line. SetLines and Lines convert
 * between the list and the memo, and the Load button replaces the memo's text through the same
 * SetLines. PromptToEditEntries runs the dialog and applies the option rules after OK;
 * PromptToEditEntriesText wraps it for an edit whose text is split before and joined after.
 */
#include "ui/controls/edit_entries_dialog.h"

#include "foundation/entry_list_rules.h"
#include "foundation/prompts.h"
#include "foundation/string_lists.h"
#include "ui/controls/editor_dialog_parts.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

EditEntriesDialog::EditEntriesDialog(QWidget* owner)
    : QDialog(owner), lblHeading(new QLabel("Edit Items", this)), memItems(new QPlainTextEdit(this)),
      lblNote(new QLabel("Note: One entry per line", this)), btnLoad(MakeLoadButton(this)),
      btnPaste(MakePasteButton(this))
{
    setObjectName("dlgEditEntries");
    setWindowTitle("Edit Items");
    lblHeading->setObjectName("lblHeading");
    lblHeading->setWordWrap(true);
    lblHeading->setBuddy(memItems);
    memItems->setObjectName("memItems");
    // Without wrapping, a line on the screen is exactly one entry, however long it is.
    memItems->setLineWrapMode(QPlainTextEdit::NoWrap);
    memItems->setTabChangesFocus(true);
    lblNote->setObjectName("lblNote");
    lblNote->setWordWrap(true);
    lblNote->setForegroundRole(QPalette::PlaceholderText);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(memItems, 1);
    layout->addWidget(lblNote);
    layout->addLayout(ButtonRow(*this, {btnLoad, btnPaste}));

    connect(btnLoad, &QPushButton::clicked, this, &EditEntriesDialog::LoadFromFile);
    connect(btnPaste, &QPushButton::clicked, memItems, &QPlainTextEdit::paste);
    // Comes after the layout is filled, since the size starts from the dialog's size hint.
    SetEditorSize(*this, 50, 18);
    memItems->setFocus();
}

// Replaces the whole text: "a" and "b" become two lines. An entry that itself holds a line break
// would come back from Lines as more than one.
void EditEntriesDialog::SetLines(const QStringList& lines)
{
    memItems->setPlainText(lines.join('\n'));
}

QStringList EditEntriesDialog::Lines() const
{
    return TextToLines(memItems->toPlainText());
}

void EditEntriesDialog::LoadFromFile()
{
    const QString file = PromptForOpenFile({.Title = "Select a Text File", .Filter = kTextFileFilter});
    QStringList lines;
    // A cancelled prompt or a failed load leaves the typed text as it was; a successful load
    // replaces it and does not append.
    if (!file.isEmpty() && LoadListFromFile(lines, file))
        SetLines(lines);
}

bool PromptToEditEntries(QWidget* owner, const QString& caption, int options, QStringList& items, const QString& note,
                         const QString& heading)
{
    EditEntriesDialog dialog(owner ? owner : DialogOwner());
    dialog.setWindowTitle(caption);
    dialog.lblHeading->setText(heading);
    dialog.lblNote->setText(note);
    dialog.SetLines(items);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The rules of the options are applied here, not while typing, so the caller may get back
    // other entries than the memo showed.
    items = ConvertEntryLines(dialog.Lines(), options);
    return true;
}

bool PromptToEditEntriesText(QWidget* owner, const QString& caption, int options, QLineEdit& control,
                             const QString& note, const QString& heading)
{
    // Works on a copy, so Cancel leaves the edit's text exactly as typed. OK rewrites it in joined
    // form even when no entry was changed.
    QStringList items = SplitEntriesText(control.text());
    if (!PromptToEditEntries(owner, caption, options, items, note, heading))
        return false;
    control.setText(JoinEntriesText(items));
    return true;
}
