/*
 * Edits a text of several lines that a check box can switch on and off. UpdateEnabled derives the
 * state of the memo and its two buttons from the panel and the box, and must run after either
 * changes. PromptToEditTextEx fills the dialog, runs it and copies the results back on OK; the
 * other two functions call it with fixed choices.
 */
#include "ui/controls/edit_text_dialog.h"

#include "foundation/files.h"
#include "foundation/prompts.h"
#include "ui/controls/editor_dialog_parts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The box is a child of the panel, so pnlCustomText has to stay declared before chkOverride:
// members are initialized in the order of their declaration.
EditTextDialog::EditTextDialog(QWidget* owner)
    : QDialog(owner), lblMessage(new QLabel(this)), memText(new QPlainTextEdit(this)), pnlCustomText(new QWidget(this)),
      chkOverride(new QCheckBox("&Override the default plain text body", pnlCustomText)),
      btnPaste(MakePasteButton(this)), btnLoad(MakeLoadButton(this))
{
    setObjectName("dlgEditText");
    setWindowTitle("Edit Text");
    lblMessage->setObjectName("lblMessage");
    lblMessage->setWordWrap(true);
    lblMessage->setBuddy(memText);
    memText->setObjectName("memText");
    memText->setTabChangesFocus(true);
    pnlCustomText->setObjectName("pnlCustomText");
    chkOverride->setObjectName("chkOverride");
    auto* panel = new QHBoxLayout(pnlCustomText);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(chkOverride);
    // Hidden until SetCheckShown asks for it; a hidden panel leaves the text enabled.
    pnlCustomText->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    layout->addWidget(pnlCustomText);
    layout->addWidget(memText, 1);
    layout->addLayout(ButtonRow(*this, {btnLoad, btnPaste}));
    setTabOrder(chkOverride, memText);
    setTabOrder(memText, btnLoad);
    setTabOrder(btnLoad, btnPaste);

    connect(chkOverride, &QCheckBox::toggled, this, &EditTextDialog::UpdateEnabled);
    connect(btnPaste, &QPushButton::clicked, memText, &QPlainTextEdit::paste);
    connect(btnLoad, &QPushButton::clicked, this, &EditTextDialog::LoadFromFile);
    SetEditorSize(*this, 50, 14);
    memText->setFocus();
}

void EditTextDialog::SetCheckShown(bool shown)
{
    pnlCustomText->setVisible(shown);
    UpdateEnabled();
}

// Both measures are multiples of the button's width: with an OK button 80 pixels wide the dialog
// becomes at least 480 by 240. The button is found by the name that ButtonRow gives it, so the two
// must agree.
void EditTextDialog::MakeLarge()
{
    const QSize button = findChild<QPushButton*>("btnOK")->sizeHint();
    resize(sizeHint().expandedTo(QSize(button.width() * 6, button.width() * 3)));
}

void EditTextDialog::UpdateEnabled()
{
    // Asks isHidden and not isVisible, because before exec no child counts as visible, even one
    // that will be shown. With the panel shown and the box unchecked, the text is disabled.
    const bool enabled = pnlCustomText->isHidden() || chkOverride->isChecked();
    for (QWidget* control :
         {static_cast<QWidget*>(memText), static_cast<QWidget*>(btnPaste), static_cast<QWidget*>(btnLoad)})
        control->setEnabled(enabled);
}

void EditTextDialog::LoadFromFile()
{
    const QString file = PromptForOpenFile({.Title = "Select a Text File", .Filter = kTextFileFilter});
    if (file.isEmpty())
        return;
    // The file is read before the memo is touched, so a failed read keeps the present text. The
    // exception is handled here because it must not travel through Qt's event loop.
    try {
        memText->setPlainText(LoadFileText(file));
    } catch (const std::exception& error) {
        ShowError(error.what());
    }
}

bool PromptToEditTextEx(const QString& caption, const QString& message, bool& checked, bool showCheck, bool large,
                        QString& text)
{
    EditTextDialog dialog(DialogOwner());
    dialog.setWindowTitle(caption);
    dialog.lblMessage->setText(message);
    dialog.memText->setPlainText(text);
    dialog.chkOverride->setChecked(checked);
    // Needed after setChecked, which emits nothing when the box already has that state. It also
    // precedes MakeLarge, whose size hint then includes the panel.
    dialog.SetCheckShown(showCheck);
    if (large)
        dialog.MakeLarge();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The text is returned whatever the box says; the caller decides by checked whether to use it.
    text = dialog.memText->toPlainText();
    checked = dialog.chkOverride->isChecked();
    return true;
}

bool PromptToEditText(const QString& caption, const QString& message, bool large, QString& text)
{
    // A placeholder for the box's state: with the panel hidden, its false does not disable the
    // text.
    bool checked = false;
    return PromptToEditTextEx(caption, message, checked, false, large, text);
}

bool PromptToEditPlainTextBody(const QString& caption, const QString& message, bool& override, QString& text)
{
    return PromptToEditTextEx(caption, message, override, true, false, text);
}
