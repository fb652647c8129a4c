/*
 * Holds two prompts about pending recipients. PromptToEditDoubleOptRecipient fills a
 * TdlgEditDoubleOpt from the caller's choice, shows it modally and writes the result back on OK.
 * PromptVacationStatus has no window of its own: it passes the question to the
 * MemberCommandWindows instance and reduces the answer to the on/off state and the expiry.
 */
#include "ui/history/double_opt_edit_dialog.h"

#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "members/group_names.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "ui/controls/date_time_picker.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/group_tree_combo.h"
#include "ui/main/member_action_handlers.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TdlgEditDoubleOpt::TdlgEditDoubleOpt(QWidget* owner, bool optOut)
    : QDialog(owner),
      lblMessage(new QLabel("Modify the address/group of your double opt-in recipient:\n\nNote: The double opt-in "
                            "message will be resent!",
                            this)),
      edtEmail(new QLineEdit(this)), cmbGroup(new TVtjvCheckTreeViewComboBox(this)),
      btnButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName("dlgEditDoubleOpt");
    setWindowTitle("Edit Double Opt-In Recipient");
    lblMessage->setObjectName("lblMessage");
    lblMessage->setWordWrap(true);
    edtEmail->setObjectName("edtEmail");
    cmbGroup->setObjectName("cmbGroup");
    InitGroupTreeCombo(*cmbGroup, optOut, false);
    btnButtons->setObjectName("btnButtons");
    auto* form = new QFormLayout;
    auto* emailLabel = new QLabel("&E-mail:", this);
    emailLabel->setBuddy(edtEmail);
    auto* groupLabel = new QLabel("&Group:", this);
    groupLabel->setBuddy(cmbGroup);
    form->addRow(emailLabel, edtEmail);
    form->addRow(groupLabel, cmbGroup);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addWidget(btnButtons);
    edtEmail->setMinimumWidth(320);
    connect(btnButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(btnButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setTabOrder(edtEmail, cmbGroup);
}

bool PromptToEditDoubleOptRecipient(QWidget* owner, bool optOut, DoubleOptEditChoice& choice)
{
    TdlgEditDoubleOpt dialog(owner, optOut);
    // The address travels as display text and is parsed again on OK, so a name in front of the
    // address can be edited along with it.
    dialog.edtEmail->setText(choice.Address.GetDisplayText());
    dialog.cmbGroup->SetText(choice.Group);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The caller's choice is touched from here on, after OK; a cancelled dialog leaves both fields
    // as they were.
    choice.Address = TextToSmtpAddress(dialog.edtEmail->text().trimmed());
    choice.Group = dialog.cmbGroup->Text();
    return true;
}

std::optional<VacationExpiryChoice> PromptVacationStatus(const QString& address, qint64 count, DateTime expiry)
{
    MemberCommandWindows& windows = Instance<MemberCommandWindows>();
    // The struct carries the question in and the answer out: the window may change OnVacation and
    // Expiry, which are read back below. The state offered first is "on vacation".
    VacationStatusChoice choice{.Address = address, .Count = count, .Expiry = expiry, .OnVacation = true};
    // Provided is asked first, and the short circuit keeps VacationStatus from being called
    // without a provider. A missing window and a cancelled one look the same to the caller.
    if (!windows.Provided() || !windows.VacationStatus(choice))
        return std::nullopt;
    return VacationExpiryChoice{.On = choice.OnVacation, .Expiry = choice.Expiry};
}
