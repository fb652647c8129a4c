#include "ui/options/sending_page.h"

#include "app/program_settings.h"
#include "foundation/address_history.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/scoped_value.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings/sending_settings.h"
#include "platform/program_state.h"
#include "sending/all_sending_profiles.h"
#include "sending/delivery_settings.h"
#include "sending/sending_profiles.h"
#include "ui/controls/address_combo.h"
#include "ui/options/isp_limits_page.h"
#include "ui/options/other_sending_options_dialog.h"
#include "ui/options/sending_profile_editor.h"
#include "ui/options/sending_profiles_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int kRecommendedRecipients = 49;
constexpr int kMostRecipients = 99;

template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

}  // namespace

SendingPage::SendingPage(OptionsDialogContext& context) : OptionsPage(context, OptionsPageIndex::Sending)
{
    grpBatch = Named(new QGroupBox("Batch Sending", this), "grpBatch");
    spnAutoIndividualizeMaxRecipientCount = Named(new QSpinBox, "spnAutoIndividualizeMaxRecipientCount");
    spnAutoIndividualizeMaxRecipientCount->setRange(1, 999999);
    rdbEmailSingleRecipients = Named(new QRadioButton("Send a separate message to each contact (more professional)"),
                                     "rdbEmailSingleRecipients");
    rdbEmailMultipleRecipients = Named(new QRadioButton("Send messages with multiple hidden addresses (much faster)"),
                                       "rdbEmailMultipleRecipients");
    lblEmailMultipleRecipientsCount = Named(new QLabel("&Recipients per message:"), "lblEmailMultipleRecipientsCount");
    spnEmailMultipleRecipientsCount = Named(new QSpinBox, "spnEmailMultipleRecipientsCount");
    spnEmailMultipleRecipientsCount->setRange(2, 9999);
    spnEmailMultipleRecipientsCount->setValue(50);
    lblEmailMultipleRecipientsCount->setBuddy(spnEmailMultipleRecipientsCount);
    lblToAddress = Named(new QLabel("Displayed &To address:"), "lblToAddress");
    cmbToAddress = Named(new QComboBox, "cmbToAddress");
    cmbToAddress->setMinimumContentsLength(30);
    cmbToAddress->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lblToAddress->setBuddy(cmbToAddress);
    btnToAddress = Named(new QPushButton("Specify..."), "btnToAddress");

    auto* batch = new QGridLayout(grpBatch);
    auto* individual = new QHBoxLayout;
    auto* individualLabel = new QLabel("For sending tasks with more than");
    individualLabel->setBuddy(spnAutoIndividualizeMaxRecipientCount);
    individual->addWidget(individualLabel);
    individual->addWidget(spnAutoIndividualizeMaxRecipientCount);
    individual->addWidget(new QLabel("recipients:"));
    individual->addStretch();
    batch->addLayout(individual, 0, 0, 1, 4);
    batch->addWidget(rdbEmailSingleRecipients, 1, 0, 1, 4);
    batch->addWidget(rdbEmailMultipleRecipients, 2, 0, 1, 4);
    batch->addWidget(lblEmailMultipleRecipientsCount, 3, 1);
    batch->addWidget(spnEmailMultipleRecipientsCount, 3, 2, Qt::AlignLeft);
    batch->addWidget(lblToAddress, 4, 1);
    batch->addWidget(cmbToAddress, 4, 2);
    batch->addWidget(btnToAddress, 4, 3);
    batch->setColumnMinimumWidth(0, 16);
    batch->setColumnStretch(2, 1);

    grpSummary = Named(new QGroupBox("Sending Summary", this), "grpSummary");
    cmbDisplaySendingSummary_ = Named(new QComboBox, "cmbDisplaySendingSummary_");
    cmbDisplaySendingSummary_->addItems({"Never", "If an error occured", "All multiple recipient tasks", "Always"});
    edtEmailSendingSummary_ = Named(new QLineEdit, "edtEmailSendingSummary_");
    auto* summary = new QGridLayout(grpSummary);
    auto* displayLabel = new QLabel("&Display sending summary:");
    displayLabel->setBuddy(cmbDisplaySendingSummary_);
    auto* emailLabel = new QLabel("&Email sending summary to: ");
    emailLabel->setBuddy(edtEmailSendingSummary_);
    summary->addWidget(displayLabel, 0, 0);
    summary->addWidget(cmbDisplaySendingSummary_, 0, 1, Qt::AlignLeft);
    summary->addWidget(emailLabel, 1, 0);
    summary->addWidget(edtEmailSendingSummary_, 1, 1);
    summary->setColumnStretch(1, 1);

    grpProfiles = Named(new QGroupBox("Sending Method", this), "grpProfiles");
    cmbAdminSendingProfile = Named(new QComboBox, "cmbAdminSendingProfile");
    btnAdminSendingProfile = Named(new QPushButton("Settings..."), "btnAdminSendingProfile");
    chkAutomatedSendMethodEnabled =
        Named(new QCheckBox("Use a different sending method for automatic emails"), "chkAutomatedSendMethodEnabled");
    lblAutomatedSendingProfile = Named(new QLabel("Send &automated:"), "lblAutomatedSendingProfile");
    cmbAutomatedSendingProfile = Named(new QComboBox, "cmbAutomatedSendingProfile");
    btnAutomatedSendingProfile = Named(new QPushButton("Settings..."), "btnAutomatedSendingProfile");
    btnSendingProfiles = Named(new QPushButton("Edit Sending Profiles..."), "btnSendingProfiles");
    lblAutomatedSendingProfile->setBuddy(cmbAutomatedSendingProfile);
    for (QComboBox* combo : {cmbAdminSendingProfile, cmbAutomatedSendingProfile}) {
        combo->setMinimumContentsLength(30);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    auto* profiles = new QGridLayout(grpProfiles);
    auto* adminLabel = new QLabel("Send &my messages:");
    adminLabel->setBuddy(cmbAdminSendingProfile);
    profiles->addWidget(adminLabel, 0, 0);
    profiles->addWidget(cmbAdminSendingProfile, 0, 1);
    profiles->addWidget(btnAdminSendingProfile, 0, 2);
    profiles->addWidget(chkAutomatedSendMethodEnabled, 1, 0, 1, 3);
    profiles->addWidget(lblAutomatedSendingProfile, 2, 0);
    profiles->addWidget(cmbAutomatedSendingProfile, 2, 1);
    profiles->addWidget(btnAutomatedSendingProfile, 2, 2);
    profiles->addWidget(btnSendingProfiles, 3, 1, Qt::AlignLeft);
    profiles->setColumnStretch(1, 1);

    btnOtherSendingOptions = Named(new QPushButton("Other Sending Options..."), "btnOtherSendingOptions");

    auto* page = new QVBoxLayout(this);
    page->addWidget(grpBatch);
    page->addWidget(grpSummary);
    page->addWidget(grpProfiles);
    page->addStretch();
    page->addWidget(btnOtherSendingOptions, 0, Qt::AlignRight);

    // Batch sending and the summary.
    auto& sending = Instance<TSendingSettings>();
    Bindings().BindNumber(
        spnAutoIndividualizeMaxRecipientCount,
        [&sending] {
            return sending.AutoIndividualizeMaxRecipientCount > 0 ? sending.AutoIndividualizeMaxRecipientCount : 30;
        },
        [&sending](int value) { sending.AutoIndividualizeMaxRecipientCount = value; });
    Bindings().Bind(
        [this, &sending] {
            const int count = sending.MessageRecipientCount;
            if (count == 1) {
                rdbEmailSingleRecipients->setChecked(true);
            } else {
                rdbEmailMultipleRecipients->setChecked(true);
                spnEmailMultipleRecipientsCount->setValue(count);
            }
        },
        [this, &sending] { sending.MessageRecipientCount = RecipientsPerMessage(); });
    Bindings().Bind(cmbDisplaySendingSummary_, sending.DisplaySendingSummary);
    Bindings().BindText(
        edtEmailSendingSummary_, [&sending] { return sending.EmailSendingSummary.GetDisplayText(); },
        [&sending](const QString& text) {
            sending.EmailSendingSummary = text.contains('@') ? TextToSmtpAddress(text) : TSmtpAddress();
        });

    connect(rdbEmailMultipleRecipients, &QRadioButton::toggled, this, &SendingPage::UpdateBatchControls);
    ConnectEditAddressesEntry(*cmbToAddress, AddressHistory::To, false);
    connect(btnToAddress, &QPushButton::clicked, this, &SendingPage::SpecifyToAddress);
    connect(chkAutomatedSendMethodEnabled, &QCheckBox::toggled, this, [this] {
        UpdateAutomatedControls();
        ProfileChoiceChanged();
    });
    for (QComboBox* combo : {cmbAdminSendingProfile, cmbAutomatedSendingProfile})
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] { ProfileChosen(combo); });
    connect(btnAdminSendingProfile, &QPushButton::clicked, this, [this] { EditProfile(cmbAdminSendingProfile); });
    connect(btnAutomatedSendingProfile, &QPushButton::clicked, this,
            [this] { EditProfile(cmbAutomatedSendingProfile); });
    connect(btnSendingProfiles, &QPushButton::clicked, this, [this] {
        PromptToEditSendingProfiles();
        RefreshSendingProfileCombos();
        ProfileChoiceChanged();
    });
    connect(btnOtherSendingOptions, &QPushButton::clicked, this, &SendingPage::ShowOtherSendingOptions);
    UpdateBatchControls();
}

QList<QWidget*> SendingPage::WidthFollowers() const
{
    return {grpBatch, grpSummary, grpProfiles, btnOtherSendingOptions};
}

void SendingPage::Load()
{
    OptionsPage::Load();
    UpdateBatchControls();
}

void SendingPage::AfterLoad()
{
    UpdateSendMethodDisplay();
}

int SendingPage::RecipientsPerMessage() const
{
    return rdbEmailSingleRecipients->isChecked() ? 1 : spnEmailMultipleRecipientsCount->value();
}

void SendingPage::UpdateBatchControls()
{
    const bool multiple = rdbEmailMultipleRecipients->isChecked();
    for (QWidget* control :
         std::initializer_list<QWidget*>{lblEmailMultipleRecipientsCount, spnEmailMultipleRecipientsCount, lblToAddress,
                                         cmbToAddress, btnToAddress})
        control->setEnabled(multiple);
}

void SendingPage::UpdateAutomatedControls()
{
    const bool on = chkAutomatedSendMethodEnabled->isChecked();
    lblAutomatedSendingProfile->setEnabled(on);
    cmbAutomatedSendingProfile->setEnabled(on);
    btnAutomatedSendingProfile->setEnabled(on);
}

// Sending profiles

void SendingPage::UpdateSendMethodDisplay()
{
    AddToDebugLog("UpdateSendMethodDisplay", "Start");
    try {
        RefreshSendingProfileCombos();
        auto& profiles = Instance<TSendingProfiles>();
        const int automated = profiles.GetStoredRoleProfileID(SendingRole::Automated);
        {
            const QSignalBlocker blocker(chkAutomatedSendMethodEnabled);
            chkAutomatedSendMethodEnabled->setChecked(automated > 0);
        }
        LoadEmailAddressCombo(*cmbToAddress, Instance<TProgramSettings>().DefaultToAddress, AddressHistory::To, true,
                              false);
        DrawEmailAddressComboItems(*cmbToAddress);
        const int count = Instance<TSendingSettings>().MessageRecipientCount;
        if (count == 1) {
            rdbEmailSingleRecipients->setChecked(true);
        } else {
            rdbEmailMultipleRecipients->setChecked(true);
            spnEmailMultipleRecipientsCount->setValue(count);
        }
        SelectProfile(cmbAdminSendingProfile, profiles.GetRoleProfileID(SendingRole::Administrator));
        if (automated > 0)
            SelectProfile(cmbAutomatedSendingProfile, automated);
        UpdateAutomatedControls();
        ProfileChoiceChanged();
    } catch (const std::exception& error) {
        AddToDebugLog("UpdateSendMethodDisplay", "Error: %s", QString::fromUtf8(error.what()));
        ShowError("An error was encountered reading your sending options");
    }
}

void SendingPage::RefreshSendingProfileCombos()
{
    try {
        const QStringList items = SendingProfileItems(MethodNumber(SendingMethod::Sms), true);
        const ScopedValue filling(m_filling, true);
        for (QComboBox* combo : {cmbAdminSendingProfile, cmbAutomatedSendingProfile}) {
            const int current = SelectedProfileID(combo);
            const QSignalBlocker blocker(combo);
            combo->clear();
            for (const QString& item : items) {
                // A profile shows the picture of the method it sends by; the fixed items show none.
                const int method = SendingProfileItemID(item) > 0 ? SendingProfileItemMethod(item) : -1;
                combo->addItem(method >= 0 ? SendingMethodIcon(method) : QIcon(), SendingProfileItemCaption(item),
                               item);
            }
            SelectProfile(combo, current);
        }
    } catch (const std::exception& error) {
        AddToDebugLog("RefreshSendingProfileCombos", "Error: %s", QString::fromUtf8(error.what()));
        ShowError("An error was encountered reading your sending profiles");
    }
}

int SendingPage::SelectedProfileID(const QComboBox* combo) const
{
    return SendingProfileItemID(combo->currentData().toString());
}

void SendingPage::SelectProfile(QComboBox* combo, int id)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemData(i).toString();
    const int index = id > 0 ? FindSendingProfileItem(items, id, -1) : 0;
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index < 0 || items.value(index) == kNewProfileItem ? 0 : index);
}

void SendingPage::ProfileChoiceChanged()
{
    const auto usesServer = [](const QComboBox* combo) {
        return SendingProfileItemMethod(combo->currentData().toString()) ==
               MethodNumber(SendingMethod::BuiltInSmtpServer);
    };
    m_internalServer = usesServer(cmbAdminSendingProfile) ||
                       (chkAutomatedSendMethodEnabled->isChecked() && usesServer(cmbAutomatedSendingProfile));
    Context().PageAs<IspLimitsPage>(OptionsPageIndex::IspLimits).ISPLimitOptionChanged();
}

void SendingPage::ProfileChosen(QComboBox* combo)
{
    if (m_filling)
        return;
    if (combo->currentData().toString() == kNewProfileItem) {
        TSendingProfile created;
        if (Instance<TSendingProfiles>().PromptToCreateProfile(&created)) {
            RefreshSendingProfileCombos();
            SelectProfile(combo, created.ID);
        } else {
            const QSignalBlocker blocker(combo);
            combo->setCurrentIndex(0);
        }
    }
    ProfileChoiceChanged();
}

void SendingPage::EditProfile(QComboBox* combo)
{
    const int id = SelectedProfileID(combo);
    if (id > 0) {
        Instance<TSendingProfiles>().PromptToEditProfile(id);
        RefreshSendingProfileCombos();
    } else {
        // No profile to edit yet: the button makes one.
        TSendingProfile created;
        if (Instance<TSendingProfiles>().PromptToCreateProfile(&created)) {
            RefreshSendingProfileCombos();
            SelectProfile(combo, created.ID);
        }
    }
    ProfileChoiceChanged();
}

// Batch sending

void SendingPage::SpecifyToAddress()
{
    const TSmtpAddress offered =
        MakeSmtpAddress(Instance<TSendingProfiles>().GetDefaultEmailAddress().GetAddress(), "Mailing List Recipients");
    AskEmailAddressForCombo(
        Context().Window(), *cmbToAddress, offered, AddressHistory::To,
        "Specify the address that appears in the To field when you send messages to your mailing list:");
}

void SendingPage::ShowOtherSendingOptions()
{
    // The other dialog reads these two as this dialog shows them now; they are put back however it ends.
    int& count = Instance<TSendingSettings>().MessageRecipientCount;
    bool& reminders = Instance<TAutomatedMessages>().SendReminderForUnassignedGroups;
    bool reminderBox = reminders;
    if (const auto* box = Context().Page(OptionsPageIndex::AutoEmails).findChild<QCheckBox*>("chkReminderMessage"))
        reminderBox = box->isChecked();
    const ScopedValue keepCount(count, RecipientsPerMessage());
    const ScopedValue keepReminders(reminders, reminderBox);
    ::ShowOtherSendingOptions(Context().Window(), 0);
}

// OK

CheckResult SendingPage::Check(OptionsCheck check)
{
    switch (check) {
    case OptionsCheck::RecipientsPerMessage: {
        const int value = RecipientsPerMessage();
        const int stored = Instance<TSendingSettings>().MessageRecipientCount;
        if (value == stored)
            return CheckResult::Pass;
        Instance<TProgramSettings>().DontShowToAddressWarning = false;
        if (value > kMostRecipients &&
            MessageDialog({.Text = Format("You have specified that each message is to have %d recipients.  Some mail "
                                          "systems may not process a message with more than %d recipients.  A value "
                                          "of %d is recommended.  Would you like to modify this now?",
                                          value, kMostRecipients + 1, kRecommendedRecipients),
                           .Type = MessageType::Information}) == Answer::Yes) {
            rdbEmailMultipleRecipients->setChecked(true);
            spnEmailMultipleRecipientsCount->setValue(kRecommendedRecipients);
            return CheckResult::StopAtPage;
        }
        return CheckResult::Pass;
    }
    case OptionsCheck::ToAddress: {
        const TSmtpAddress address = GetEmailAddressFromCombo(*cmbToAddress);
        Instance<TProgramSettings>().DefaultToAddress = address;
        if (!cmbToAddress->isEnabled() || address.IsValid() || Instance<TDeliverySettings>().SendField == 0 ||
            Instance<TProgramSettings>().DontShowToAddressWarning)
            return CheckResult::Pass;
        const Answer answer = MessageDlgWithCheckBox(
            {.Text = "You have specified that each message should have multiple recipients, but have not specified a "
                     "To address for your messages (which make the messages look more professional). Do you want to "
                     "do this now?",
             .Caption = "To Address Warning",
             .CheckCaption = "Don't show this message again"},
            Instance<TProgramSettings>().DontShowToAddressWarning);
        return answer == Answer::Yes ? CheckResult::StopAtPage : CheckResult::Pass;
    }
    case OptionsCheck::AdminSmtpServer: {
        auto& profiles = Instance<TSendingProfiles>();
        const TSendingProfile profile = profiles.GetProfile(SendingRole::Administrator);
        if (profile.GetSendingMethod() == MethodNumber(SendingMethod::Smtp) &&
            profile.SmtpSettings.Host.trimmed().isEmpty() &&
            Confirm("You have not specified a SMTP Server for delivery of your messages (via SMTP). Do you want to do "
                    "this now?",
                    MessageType::Warning))
            profiles.PromptToEditProfile(profile.ID);
        return CheckResult::Pass;
    }
    default: return CheckResult::Pass;
    }
}

void SendingPage::WriteBack(OptionsWriteBack piece)
{
    if (piece == OptionsWriteBack::SendingProfiles) {
        auto& profiles = Instance<TSendingProfiles>();
        int admin = -1;
        try {
            admin = SelectedProfileID(cmbAdminSendingProfile);
        } catch (const std::exception& error) {
            AddToDebugLog("GetSelectedAdminSendingProfileID", "Error: %s", QString::fromUtf8(error.what()));
        }
        // No profile chosen: a stored "none" stays as it was.
        if (admin <= 0 && profiles.GetStoredRoleProfileID(SendingRole::Administrator) <= 0)
            admin = profiles.GetStoredRoleProfileID(SendingRole::Administrator);
        profiles.SetRoleProfileID(SendingRole::Administrator, admin);
        profiles.SetRoleProfileID(SendingRole::Automated, chkAutomatedSendMethodEnabled->isChecked()
                                                              ? SelectedProfileID(cmbAutomatedSendingProfile)
                                                              : 0);
    } else if (piece == OptionsWriteBack::BatchSending) {
        Bindings().Save();
    }
}

std::unique_ptr<OptionsPage> MakeSendingPage(OptionsDialogContext& context)
{
    return std::make_unique<SendingPage>(context);
}
