#include "ui/controls/ask_email_dialog.h"

#include "foundation/address_list_entries.h"
#include "foundation/foundation_host.h"
#include "foundation/prompts.h"
#include "platform/program_state.h"
#include "ui/controls/editor_dialog_parts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

AskEmailDialog::AskEmailDialog(QWidget* owner)
    : QDialog(owner), lblPrompt(new QLabel(this)), edtName(new QLineEdit(this)), edtEmail(new QLineEdit(this))
{
    setObjectName("dlgAskEmail");
    setWindowTitle("Specify E-mail Address");
    lblPrompt->setObjectName("lblPrompt");
    lblPrompt->setWordWrap(true);
    edtName->setObjectName("edtName");
    edtEmail->setObjectName("edtEmail");
    const QFontMetrics metrics(font());
    edtEmail->setMinimumWidth(metrics.averageCharWidth() * 40);

    auto* optional = new QLabel("(Optional)", this);
    optional->setForegroundRole(QPalette::PlaceholderText);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(edtName, 1);
    nameRow->addWidget(optional);
    auto* nameLabel = new QLabel("&Name:", this);
    nameLabel->setBuddy(edtName);
    auto* form = new QFormLayout;
    form->addRow(nameLabel, nameRow);
    form->addRow("&E-mail:", edtEmail);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(ButtonRow(*this, {}));
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    edtEmail->setFocus();
}

void AskEmailDialog::accept()
{
    const QString address = edtEmail->text().trimmed();
    if (address.isEmpty()) {
        ShowWarning("You have not specified an e-mail address.");
        edtEmail->setFocus();
        return;
    }
    FoundationHost& host = Foundation();
    if (!host.HasPersonalizationField(address) && !host.IsValidEmailAddress(address) &&
        !Confirm("The e-mail address that you specified does not appear to be valid. Are you sure you want to use it?",
                 MessageType::Warning)) {
        edtEmail->setFocus();
        return;
    }
    QDialog::accept();
}

bool AskEmailAddress(QWidget* owner, const QString& prompt, TSmtpAddress& address)
{
    AskEmailDialog dialog(owner ? owner : DialogOwner());
    dialog.lblPrompt->setText(prompt);
    dialog.lblPrompt->setVisible(!prompt.isEmpty());
    dialog.edtName->setText(address.Name);
    dialog.edtEmail->setText(address.Address);
    dialog.edtEmail->selectAll();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString typed = dialog.edtEmail->text().trimmed();
    if (Foundation().IsRestrictedAddress(typed)) {
        ShowWarning("You have specified a restricted address.");
        return false;
    }
    address.Name = dialog.edtName->text().trimmed();
    address.Address = typed;
    return true;
}
