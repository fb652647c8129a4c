#include "ui/controls/ask_email_list_dialog.h"

#include "foundation/address_list_entries.h"
#include "foundation/email_address.h"
#include "foundation/string_lists.h"
#include "platform/program_state.h"
#include "ui/controls/address_failure_dialog.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/incoming/email_software_addresses.h"
#include "ui/members/members_select_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

void AddressListEdit::AppendLines(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    QString text = toPlainText();
    if (!text.isEmpty() && !text.endsWith('\n'))
        text += '\n';
    setPlainText(text + lines.join('\n'));
    moveCursor(QTextCursor::End);
}

void AddressListEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText())
        return QPlainTextEdit::insertFromMimeData(source);
    insertPlainText(PastedAddressLines(source->text(), FreeText));
}

namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const char* icon, const QString& tip)
{
    auto* button = new QPushButton(QIcon::fromTheme(icon), text, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

AskEmailListDialog::AskEmailListDialog(bool freeText, bool offerCheck, QWidget* owner)
    : QDialog(owner), lblPrompt(new QLabel(this)), memEmails(new AddressListEdit(this)),
      btnPaste(MakePasteButton(this)), btnLoad(MakeLoadButton(this)),
      btnGetEmails(MakeButton(this, "btnGetEmails", "&Get Emails", "mail-receive",
                              "Collect addresses from your e-mail program")),
      btnMembers(MakeButton(this, "btnMembers", "&Members", "system-users", "Add the addresses of chosen members")),
      chkCheckAddresses(new QCheckBox("&Check for invalid addresses", this))
{
    setObjectName("dlgAskEmailList");
    setWindowTitle("Specify E-mail Addresses...");
    lblPrompt->setObjectName("lblPrompt");
    lblPrompt->setWordWrap(true);
    lblPrompt->setBuddy(memEmails);
    memEmails->setObjectName("memEmails");
    memEmails->setLineWrapMode(QPlainTextEdit::NoWrap);
    memEmails->setTabChangesFocus(true);
    memEmails->FreeText = freeText;
    btnPaste->setText("&Paste");
    btnLoad->setText("&Load");
    chkCheckAddresses->setObjectName("chkCheckAddresses");
    chkCheckAddresses->setChecked(true);
    chkCheckAddresses->setVisible(offerCheck);

    btnGetEmails->setVisible(!freeText);
    btnGetEmails->setEnabled(HasEmailSoftware());

    auto* sources = new QVBoxLayout;
    for (QPushButton* button : {btnPaste, btnLoad, btnGetEmails, btnMembers})
        sources->addWidget(button);
    sources->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(memEmails, 1);
    body->addLayout(sources);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addLayout(body, 1);
    auto* bottom = ButtonRow(*this, {});
    bottom->insertWidget(0, chkCheckAddresses);
    layout->addLayout(bottom);

    connect(btnPaste, &QPushButton::clicked, memEmails, &QPlainTextEdit::paste);
    connect(btnLoad, &QPushButton::clicked, this, [this] { memEmails->AppendLines(LinesOfChosenFile()); });
    connect(btnGetEmails, &QPushButton::clicked, this,
            [this] { memEmails->AppendLines(CollectAddressLinesFromEmailSoftware()); });
    connect(btnMembers, &QPushButton::clicked, this, [this] {
        QStringList chosen;
        PromptToSelectMembers(this, chosen, false);
        memEmails->AppendLines(chosen);
    });
    SetEditorSize(*this, 60, 20);
    memEmails->setFocus();
}

bool AskEmailAddressList(QWidget* owner, QStringList& list, const AddressListPrompt& prompt)
{
    AskEmailListDialog dialog(prompt.FreeText, prompt.OfferCheck, owner ? owner : DialogOwner());
    dialog.lblPrompt->setText(prompt.Prompt);
    dialog.lblPrompt->setVisible(!prompt.Prompt.isEmpty());
    dialog.memEmails->setPlainText(list.join('\n'));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList lines = TextToLines(dialog.memEmails->toPlainText());
    const bool held =
        std::any_of(lines.begin(), lines.end(), [](const QString& line) { return !line.trimmed().isEmpty(); });
    if (prompt.OfferCheck && dialog.chkCheckAddresses->isChecked()) {
        const CheckedAddresses checked = CheckAddressLines(lines);
        list = checked.Accepted;
        if (!checked.Rejected.isEmpty())
            ShowAddressFailures(owner ? owner : DialogOwner(), checked.Rejected, false);
    } else {
        list = CollectAddressLines(
            lines, {.FreeText = prompt.FreeText, .DropRestricted = prompt.DropRestricted, .Clean = prompt.Clean});
    }
    return held;
}

bool AskEmailAddressCommaList(QWidget* owner, const QString& text, const AddressListPrompt& prompt, QString& result)
{
    QStringList list = SplitAddressCommaText(text);
    result = text;
    if (!AskEmailAddressList(owner, list, prompt))
        return false;
    result = list.join(',');
    return true;
}
