#include "ui/members/address_validation_dialog.h"

#include "app/address_validation.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/spin_edit.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

TVtSpinEdit* Spin(QWidget* parent, const char* name, int minimum, int maximum, const QString& hint)
{
    auto* spin = new TVtSpinEdit(parent);
    spin->setObjectName(name);
    spin->SetMinValue(minimum);
    spin->SetMaxValue(maximum);
    spin->setToolTip(hint);
    return spin;
}

class TdlgValidate : public QDialog {
public:
    TdlgValidate(QWidget* parent, bool displayedAvailable) : QDialog(parent)
    {
        setObjectName("dlgValidate");
        setWindowTitle("Validate E-mail Addresses...");
        auto* explanation = new QLabel("Check the addresses in your mailing list are valid by connecting to the "
                                       "destination server of each member",
                                       this);
        explanation->setObjectName("lblExplanation");
        explanation->setWordWrap(true);
        auto* note = new QLabel("Note: Not all mail servers support validation of addresses.  The results of this "
                                "validation are not 100% reliable!",
                                this);
        note->setObjectName("lblNote");
        note->setWordWrap(true);

        auto* members = new QGroupBox("Addresses to Validate", this);
        members->setObjectName("grpAddresses");
        rdbCurrent = new QRadioButton("&Currently displayed members", members);
        rdbCurrent->setObjectName("rdbCurrent");
        rdbUnvalidated = new QRadioButton("Members who have &never been validated", members);
        rdbUnvalidated->setObjectName("rdbUnvalidated");
        rdbAllContacts = new QRadioButton("&All members in the mailing list", members);
        rdbAllContacts->setObjectName("rdbAllContacts");
        auto* memberRows = new QVBoxLayout(members);
        for (QRadioButton* button : {rdbCurrent, rdbUnvalidated, rdbAllContacts})
            memberRows->addWidget(button);
        rdbCurrent->setEnabled(displayedAvailable);
        (displayedAvailable ? rdbCurrent : rdbAllContacts)->setChecked(true);

        auto* options = new QGroupBox("Options", this);
        options->setObjectName("grpOptions");
        cmbValidateMethod = new QComboBox(options);
        cmbValidateMethod->setObjectName("cmbValidateMethod");
        cmbValidateMethod->addItems({"Quick Validation (Uses cached results from last run)",
                                     "Domain Validation (Recommended)",
                                     "Email Validation (Not Recommended - can be unreliable)"});
        cmbValidateMethod->setToolTip("Specify your validation method.  Domain validation (either Quick or normal) is "
                                      "recommended.  Email Validation is not recommended as many mail servers today "
                                      "will not return an accurate response to the validation query");
        spnThreadCount = Spin(options, "spnThreadCount", 1, 100,
                              "To speed up validation of addresses Quorvane can connect to multiple servers at once.  "
                              "The higher the number of connections specified the faster processing will complete, "
                              "however if a value is specified that is too high for your system or internet "
                              "connection you may receive many connection errors.  A value between 5 and 30 is "
                              "recommended");
        spnTimeout = Spin(options, "spnTimeout", 10, 240,
                          "The maximum number of seconds QVN should attempt to connect to a remote server (30-60 "
                          "seconds is recommended depending on your Internet connection speed)");
        auto* fields = new QFormLayout(options);
        auto* method = new QLabel("&Method:", options);
        method->setBuddy(cmbValidateMethod);
        lblThreadCount = new QLabel("Number of addresses to check &simultaneously:", options);
        lblThreadCount->setBuddy(spnThreadCount);
        auto* timeout = new QLabel("Connection &Timeout (seconds):", options);
        timeout->setBuddy(spnTimeout);
        fields->addRow(method, cmbValidateMethod);
        fields->addRow(lblThreadCount, spnThreadCount);
        fields->addRow(timeout, spnTimeout);
        connect(cmbValidateMethod, &QComboBox::currentIndexChanged, this, [this] { EnableThreadCount(); });

        auto* buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
        buttons->setObjectName("buttons");
        buttons->button(QDialogButtonBox::Help)->setObjectName("btnHelp");
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, "index62.htm"); });

        auto* column = new QVBoxLayout(this);
        column->addWidget(explanation);
        column->addWidget(note);
        column->addWidget(members);
        column->addWidget(options);
        column->addStretch(1);
        column->addWidget(buttons);
        setTabOrder(rdbCurrent, rdbUnvalidated);
        setTabOrder(rdbUnvalidated, rdbAllContacts);
        setTabOrder(rdbAllContacts, cmbValidateMethod);
        setTabOrder(cmbValidateMethod, spnThreadCount);
        setTabOrder(spnThreadCount, spnTimeout);
    }

    void Load(const AddressValidationChoice& choice)
    {
        cmbValidateMethod->setCurrentIndex(choice.Method);
        spnThreadCount->SetValue(choice.ThreadCount);
        spnTimeout->SetValue(choice.TimeOut);
        EnableThreadCount();
    }

    void Store(AddressValidationChoice& choice) const
    {
        choice.Members = rdbCurrent->isChecked()       ? ValidatedMembers::Displayed
                         : rdbUnvalidated->isChecked() ? ValidatedMembers::NeverValidated
                                                       : ValidatedMembers::All;
        choice.Method = cmbValidateMethod->currentIndex();
        choice.ThreadCount = spnThreadCount->Value();
        choice.TimeOut = spnTimeout->Value();
    }

private:
    /// Only the check of each address at its server uses several connections.
    void EnableThreadCount()
    {
        const bool addresses = cmbValidateMethod->currentIndex() == 2;
        spnThreadCount->setEnabled(addresses);
        lblThreadCount->setEnabled(addresses);
    }

    QRadioButton* rdbCurrent = nullptr;
    QRadioButton* rdbUnvalidated = nullptr;
    QRadioButton* rdbAllContacts = nullptr;
    QComboBox* cmbValidateMethod = nullptr;
    QLabel* lblThreadCount = nullptr;
    TVtSpinEdit* spnThreadCount = nullptr;
    TVtSpinEdit* spnTimeout = nullptr;
};

}  // namespace

bool PromptAddressValidation(QWidget* owner, bool displayedAvailable, AddressValidationChoice& choice)
{
    TdlgValidate dialog(owner ? owner : DialogOwner(), displayedAvailable);
    dialog.Load(choice);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.Store(choice);
    return true;
}
