#include "ui/sending/send_recipients_dialog.h"

#include "app/program_settings.h"
#include "database/data_module.h"
#include "foundation/address_history.h"
#include "foundation/prompts.h"
#include "foundation/text_patterns.h"
#include "members/selection_description.h"
#include "platform/program_state.h"
#include "sending/new_message.h"
#include "sending/sending_profiles.h"
#include "ui/controls/address_combo.h"
#include "ui/controls/ask_email_list_dialog.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/spin_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QPushButton* Button(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

TSmtpAddress AdminSender()
{
    return Instance<TSendingProfiles>().GetSenderAddress(SendingRole::Administrator);
}

}  // namespace

TdlgSendRecipients::TdlgSendRecipients(QWidget* owner) : QDialog(owner), m_chooser(Instance<SendingHost>())
{
    setObjectName("dlgSendRecipients");
    setWindowTitle("Message Recipients");

    grpRecipients = Named(new QGroupBox("Message Recipients", this), "grpRecipients");
    rbAllMembers = Named(new QRadioButton("All members of the mailing list", grpRecipients), "rbAllMembers");
    rbSelectedGroups = Named(new QRadioButton("Members of selected groups", grpRecipients), "rbSelectedGroups");
    rbFile = Named(new QRadioButton("Recipients from a file", grpRecipients), "rbFile");
    rbCustomList = Named(new QRadioButton("Custom list of recipients", grpRecipients), "rbCustomList");
    rbCheckedMembers = Named(new QRadioButton("Checked members", grpRecipients), "rbCheckedMembers");
    btnSelectGroups = Button(grpRecipients, "btnSelectGroups", "Select Groups...");
    btnSpecifyFile = Button(grpRecipients, "btnSpecifyFile", "Specify File...");
    btnSpecifyAddresses = Button(grpRecipients, "btnSpecifyAddresses", "Specify Addresses...");
    auto* recipients = new QGridLayout(grpRecipients);
    recipients->addWidget(rbAllMembers, 0, 0);
    recipients->addWidget(rbSelectedGroups, 1, 0);
    recipients->addWidget(btnSelectGroups, 1, 1);
    recipients->addWidget(rbFile, 2, 0);
    recipients->addWidget(btnSpecifyFile, 2, 1);
    recipients->addWidget(rbCustomList, 3, 0);
    recipients->addWidget(btnSpecifyAddresses, 3, 1);
    recipients->addWidget(rbCheckedMembers, 4, 0);
    recipients->setColumnStretch(0, 1);
    // Recipients come from a file only through the recipients-file dialog; without one the choice is not offered.
    m_file = Instance<RecipientsFileDialogs>().NewRecipientsFileDialog();
    m_chooser.File = m_file.get();
    rbFile->setVisible(m_file != nullptr);
    btnSpecifyFile->setVisible(m_file != nullptr);

    grpExclusions = Named(new QGroupBox("Exclusions", this), "grpExclusions");
    chkUnsubscribed =
        Named(new QCheckBox("Exclude anyone in the Unsubscribers and Blocked lists", grpExclusions), "chkUnsubscribed");
    chkLastDays =
        Named(new QCheckBox("Exclude any members I have contacted in the last", grpExclusions), "chkLastDays");
    spnLastDays = Named(new TVtSpinEdit(grpExclusions), "spnLastDays");
    spnLastDays->SetMinValue(1);
    spnLastDays->SetMaxValue(3650);
    lblDays = new QLabel("days", grpExclusions);
    chkPostal =
        Named(new QCheckBox("Exclude anyone members that do not have postal addresses", grpExclusions), "chkPostal");
    btnExcluded = Button(grpExclusions, "btnExcluded", "Specify Excluded Addresses...");
    auto* exclusions = new QGridLayout(grpExclusions);
    exclusions->addWidget(chkUnsubscribed, 0, 0, 1, 3);
    auto* lastDays = new QHBoxLayout;
    lastDays->addWidget(chkLastDays);
    lastDays->addWidget(spnLastDays);
    lastDays->addWidget(lblDays);
    lastDays->addStretch();
    exclusions->addLayout(lastDays, 1, 0, 1, 3);
    exclusions->addWidget(chkPostal, 2, 0, 1, 3);
    exclusions->addWidget(btnExcluded, 3, 0);

    grpSettings = Named(new QGroupBox("Other Message Settings", this), "grpSettings");
    lblTo = new QLabel("Displayed To address:", grpSettings);
    cmbTo = Named(new QComboBox(grpSettings), "cmbTo");
    btnTo = Button(grpSettings, "btnTo", "Specify...");
    chkSender = Named(new QCheckBox("Override sender address:", grpSettings), "chkSender");
    cmbSender = Named(new QComboBox(grpSettings), "cmbSender");
    btnSender = Button(grpSettings, "btnSender", "Specify...");
    chkCc = Named(new QCheckBox("Add Cc Address to emails:", grpSettings), "chkCc");
    cmbCc = Named(new QComboBox(grpSettings), "cmbCc");
    btnCc = Button(grpSettings, "btnCc", "Specify...");
    chkBcc = Named(new QCheckBox("Add Bcc Address to emails:", grpSettings), "chkBcc");
    cmbBcc = Named(new QComboBox(grpSettings), "cmbBcc");
    btnBcc = Button(grpSettings, "btnBcc", "Specify...");
    auto* settings = new QGridLayout(grpSettings);
    const std::tuple<QWidget*, QComboBox*, QPushButton*> rows[] = {
        {lblTo, cmbTo, btnTo}, {chkSender, cmbSender, btnSender}, {chkCc, cmbCc, btnCc}, {chkBcc, cmbBcc, btnBcc}};
    int row = 0;
    for (const auto& [label, combo, button] : rows) {
        settings->addWidget(label, row, 0);
        settings->addWidget(combo, row, 1);
        settings->addWidget(button, row, 2);
        combo->setMinimumWidth(260);
        DrawEmailAddressComboItems(*combo);
        ++row;
    }
    ConnectEditAddressesEntry(*cmbTo, AddressHistory::To, true);
    ConnectEditAddressesEntry(*cmbSender, AddressHistory::Admin, false);
    ConnectEditAddressesEntry(*cmbCc, AddressHistory::Cc, false);
    ConnectEditAddressesEntry(*cmbBcc, AddressHistory::Bcc, false);

    btnClose = Button(this, "btnClose", "Close");
    btnClose->setDefault(true);
    btnHelp = Button(this, "btnHelp", "Help");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    buttons->addWidget(btnHelp);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpRecipients);
    layout->addWidget(grpExclusions);
    layout->addWidget(grpSettings);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const std::pair<QRadioButton*, RecipientChoice> choices[] = {{rbAllMembers, RecipientChoice::AllMembers},
                                                                 {rbSelectedGroups, RecipientChoice::SelectedGroups},
                                                                 {rbFile, RecipientChoice::File},
                                                                 {rbCustomList, RecipientChoice::CustomList},
                                                                 {rbCheckedMembers, RecipientChoice::CheckedMembers}};
    for (const auto& [button, choice] : choices)
        connect(button, &QRadioButton::clicked, this, [this, chosen = choice] { ChoiceClicked(chosen); });
    connect(btnSelectGroups, &QPushButton::clicked, this, &TdlgSendRecipients::SelectGroupsClicked);
    connect(btnSpecifyFile, &QPushButton::clicked, this, &TdlgSendRecipients::SpecifyFileClicked);
    connect(btnSpecifyAddresses, &QPushButton::clicked, this, &TdlgSendRecipients::SpecifyAddressesClicked);
    connect(btnExcluded, &QPushButton::clicked, this, &TdlgSendRecipients::SpecifyExcludedClicked);
    for (QCheckBox* box : {chkUnsubscribed, chkLastDays, chkPostal})
        connect(box, &QCheckBox::clicked, this, &TdlgSendRecipients::ExclusionClicked);
    connect(spnLastDays, &QSpinBox::valueChanged, this, [this] {
        m_chooser.LastDays = spnLastDays->Value();
        chkLastDays->setChecked(true);
        ExclusionClicked();
    });
    for (QCheckBox* box : {chkSender, chkCc, chkBcc})
        connect(box, &QCheckBox::toggled, this, &TdlgSendRecipients::UpdateControls);
    connect(btnTo, &QPushButton::clicked, this, [this] {
        AskEmailAddressForCombo(this, *cmbTo, MakeSmtpAddress(AdminSender().GetAddress(), "Mailing List Recipients"),
                                AddressHistory::To,
                                "Specify the address that appears in the To field when you send messages to your "
                                "mailing list:");
    });
    connect(btnSender, &QPushButton::clicked, this, [this] {
        AskEmailAddressForCombo(this, *cmbSender, AdminSender(), AddressHistory::Admin,
                                "Specify the sender (reply) address that will be used for this message:");
    });
    connect(btnCc, &QPushButton::clicked, this, [this] {
        AskEmailAddressForCombo(this, *cmbCc, {}, AddressHistory::Cc,
                                "Add an address to the Cc field of all messages that are sent:");
    });
    connect(btnBcc, &QPushButton::clicked, this, [this] {
        AskEmailAddressForCombo(this, *cmbBcc, {}, AddressHistory::Bcc,
                                "Add an address to the Bcc field of all messages that are sent:");
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, "Specifying_Message_Recipients.htm"); });

    chkUnsubscribed->setChecked(m_chooser.ExcludeUnsubscribed);
    chkLastDays->setChecked(m_chooser.ExcludeLastDaysChecked);
    {
        const QSignalBlocker quiet(spnLastDays);
        spnLastDays->SetValue(m_chooser.LastDays);
    }
    chkPostal->setChecked(m_chooser.ExcludeWithoutPostal);
    rbAllMembers->setChecked(true);
    // The owner asks for the fixed addresses it offers each time it shows the window.
    LoadOptions({});
    SetRecipientType(RecipientType::Email);
}

TdlgSendRecipients::~TdlgSendRecipients()
{
    m_chooser.SaveSettings();
}

void TdlgSendRecipients::SetRecipientType(RecipientType type, std::function<void(TRecipientChooser&)> onChange)
{
    m_chooser.SetRecipientType(type, std::move(onChange));
    if (m_file)
        m_file->SetRecipientType(type);
    grpSettings->setVisible(type == RecipientType::Email);
    if (type == RecipientType::Sms) {
        grpRecipients->setTitle("SMS Recipients");
        btnExcluded->setText("Other Excluded Numbers...");
        btnSpecifyAddresses->setText("Specify Numbers...");
    } else if (type == RecipientType::Letter) {
        grpRecipients->setTitle("Letters Recipients");
        rbCustomList->setEnabled(false);
        btnExcluded->hide();
    }
    chkPostal->setVisible(type == RecipientType::Letter);
    UpdateControls();
    ArrangeGroupBoxes();
}

void TdlgSendRecipients::SetRecipientMode(RecipientChoice choice)
{
    if (QRadioButton* button = ChoiceButton(choice))
        button->setChecked(true);
    m_chooser.SetRecipientMode(choice);
    UpdateControls();
}

QRadioButton* TdlgSendRecipients::ChoiceButton(RecipientChoice choice) const
{
    switch (choice) {
    case RecipientChoice::AllMembers: return rbAllMembers;
    case RecipientChoice::SelectedGroups: return rbSelectedGroups;
    case RecipientChoice::File: return rbFile;
    case RecipientChoice::CustomList: return rbCustomList;
    case RecipientChoice::CheckedMembers: return rbCheckedMembers;
    }
    return nullptr;
}

RecipientChoice TdlgSendRecipients::CheckedChoice() const
{
    return m_chooser.GetRecipientMode();
}

int TdlgSendRecipients::DisplayMode() const
{
    return m_chooser.Window.Displayed ? m_chooser.Window.Displayed().DisplayMode : 0;
}

void TdlgSendRecipients::ReleaseChangedMemberFilter()
{
    constexpr int kOtherFilters = 6;
    if (DisplayMode() == kOtherFilters && MailingChangesMemberFilter(Instance<TProgramSettings>().OtherSearchIndex) &&
        dmQV().tblMain.Active())
        dmQV().tblMain.SetFiltered(false);
}

void TdlgSendRecipients::UpdateControls()
{
    const RecipientChoice choice = CheckedChoice();
    const RecipientType type = m_chooser.GetRecipientType();
    btnSpecifyAddresses->setEnabled(choice == RecipientChoice::CustomList);
    btnSpecifyFile->setEnabled(choice == RecipientChoice::File);
    btnSelectGroups->setEnabled(choice == RecipientChoice::SelectedGroups);
    const bool members = m_chooser.LastDaysEnabled();
    chkLastDays->setEnabled(members);
    spnLastDays->setEnabled(members);
    lblDays->setEnabled(members);
    const int mode = DisplayMode();
    btnSelectGroups->setVisible(mode != 5 && mode != 6);
    if (type != RecipientType::Email)
        chkUnsubscribed->setEnabled(m_chooser.UnsubscribedEnabled());
    if (mode >= 4 && mode <= 6 && m_chooser.Window.Displayed) {
        const DisplayedMembers shown = m_chooser.Window.Displayed();
        rbSelectedGroups->setText(
            GetSelectionDescription(shown, SelectionDescriptionKind::Short, SelectionDescriptionCase::AsIs));
        rbSelectedGroups->setToolTip(
            "The message will be sent to " +
            GetSelectionDescription(shown, SelectionDescriptionKind::Long, SelectionDescriptionCase::LowerCase));
    } else {
        rbSelectedGroups->setText("Members of selected groups");
        rbSelectedGroups->setToolTip({});
    }

    // A check box enables its address while it is itself enabled and checked.
    for (const auto& [box, combo, button] : {std::tuple{chkSender, cmbSender, btnSender},
                                             std::tuple{chkCc, cmbCc, btnCc}, std::tuple{chkBcc, cmbBcc, btnBcc}}) {
        const bool on = box->isEnabled() && box->isChecked();
        combo->setEnabled(on);
        button->setEnabled(on);
    }
}

void TdlgSendRecipients::ArrangeGroupBoxes()
{
    const bool checkedShown =
        m_showCheckedAnyway || (m_chooser.Window.TaggedColumnShown && m_chooser.Window.TaggedColumnShown());
    rbCheckedMembers->setVisible(checkedShown);
    const int mode = DisplayMode();
    rbCheckedMembers->setEnabled(m_showCheckedAnyway || (mode >= 3 && mode <= 6));
    adjustSize();
}

void TdlgSendRecipients::showEvent(QShowEvent* event)
{
    // The owner may have changed the choice through the chooser since the window was last shown.
    if (QRadioButton* button = ChoiceButton(CheckedChoice()))
        button->setChecked(true);
    UpdateControls();
    ArrangeGroupBoxes();
    QDialog::showEvent(event);
}

void TdlgSendRecipients::mousePressEvent(QMouseEvent* event)
{
    // Ctrl+click on the recipients box offers the checked members in any display.
    if (event->modifiers() & Qt::ControlModifier && grpRecipients->geometry().contains(event->position().toPoint())) {
        m_showCheckedAnyway = true;
        ArrangeGroupBoxes();
    }
    QDialog::mousePressEvent(event);
}

void TdlgSendRecipients::ChoiceClicked(RecipientChoice choice)
{
    m_chooser.SetRecipientMode(choice);
    UpdateControls();
    if (!isVisible())
        return;
    const int mode = DisplayMode();
    if (choice == RecipientChoice::SelectedGroups && (mode < 4 || mode > 6))
        SelectGroupsClicked();
    else if (choice == RecipientChoice::File && !(m_chooser.File && m_chooser.File->FileLoaded()))
        SpecifyFileClicked();
    else if (choice == RecipientChoice::CustomList && m_chooser.CustomLines().isEmpty())
        SpecifyAddressesClicked();
}

void TdlgSendRecipients::SelectGroupsClicked()
{
    if (SelectGroups && SelectGroups("Select the groups the message will be sent to:"))
        m_chooser.ExclusionsChanged();
    UpdateControls();
    m_chooser.NotifyChange();
}

void TdlgSendRecipients::SpecifyAddressesClicked()
{
    const bool sms = m_chooser.GetRecipientType() == RecipientType::Sms;
    QStringList lines = m_chooser.CustomList;
    const AddressListPrompt prompt{
        .Prompt = sms ? "Specify the phone numbers to send this message to (one number per line):"
                      : "Specify the e-mail addresses to send this message to (one address per line):",
        .FreeText = sms,
    };
    if (AskEmailAddressList(this, lines, prompt))
        m_chooser.SetCustomList(lines);
    m_chooser.NotifyChange();
}

void TdlgSendRecipients::SpecifyExcludedClicked()
{
    const bool sms = m_chooser.GetRecipientType() == RecipientType::Sms;
    QStringList entries = m_chooser.ExclusionList();
    const AddressListPrompt prompt{
        .Prompt = sms ? "Specify the phone numbers to exclude from the sending (one per line):"
                      : "Specify the e-mail addresses or domains to exclude from the sending (one per line), such "
                        "as:\nann@example.org\n*@example.com",
        .FreeText = true,
    };
    AskEmailAddressList(this, entries, prompt);
    m_chooser.SetExclusionList(entries);
}

void TdlgSendRecipients::SpecifyFileClicked()
{
    ShowRecipientsFileDialog(false);
    m_chooser.NotifyChange();
}

void TdlgSendRecipients::ExclusionClicked()
{
    m_chooser.ExcludeUnsubscribed = chkUnsubscribed->isChecked();
    m_chooser.ExcludeLastDaysChecked = chkLastDays->isChecked();
    m_chooser.LastDays = spnLastDays->Value();
    m_chooser.ExcludeWithoutPostal = chkPostal->isChecked();
    if (isVisible())
        m_chooser.ExclusionsChanged();
    m_chooser.NotifyChange();
}

bool TdlgSendRecipients::ShowRecipientsFileDialog(bool okAndCancel)
{
    RecipientsFileSource* file = m_chooser.File;
    if (!file)
        return false;
    const bool ok = file->ShowDialog(okAndCancel);
    return okAndCancel ? ok && file->FileLoaded() : file->FileLoaded();
}

void TdlgSendRecipients::LoadOptions(const RecipientOptions& options)
{
    lblTo->setEnabled(options.DisplayedTo.Enabled);
    cmbTo->setEnabled(options.DisplayedTo.Enabled);
    btnTo->setEnabled(options.DisplayedTo.Enabled);
    chkSender->setEnabled(options.Sender.Enabled);
    chkCc->setEnabled(options.Cc.Enabled);
    chkBcc->setEnabled(options.Bcc.Enabled);
    if (options.DisplayedTo.Enabled)
        LoadEmailAddressCombo(*cmbTo, options.DisplayedTo.Address, AddressHistory::To, true, true);
    if (options.Sender.Enabled) {
        const bool given = !options.Sender.Address.IsEmpty();
        LoadEmailAddressCombo(*cmbSender,
                              given ? options.Sender.Address : Instance<TSendingProfiles>().DefaultEmailAddress,
                              AddressHistory::Admin, true, false);
        chkSender->setChecked(given);
    }
    for (const auto& [option, box, combo, history] : {std::tuple{&options.Cc, chkCc, cmbCc, AddressHistory::Cc},
                                                      std::tuple{&options.Bcc, chkBcc, cmbBcc, AddressHistory::Bcc}}) {
        if (!option->Enabled)
            continue;
        LoadEmailAddressCombo(*combo, option->Address, history, true, false);
        box->setChecked(!option->Address.IsEmpty());
        if (!box->isChecked() && combo->count() > 0)
            combo->setCurrentIndex(0);
    }
    UpdateControls();
}

void TdlgSendRecipients::ShowRecipientOptions(RecipientOptions& options)
{
    LoadOptions(options);
    exec();
    if (options.DisplayedTo.Enabled)
        options.DisplayedTo.Address = GetDisplayedToAddress();
    if (options.Sender.Enabled) {
        options.Sender.Address = GetSenderOverrideAddress();
        // A fixed override becomes the sender of profiles that have none; one made of tokens differs for each.
        if (!options.Sender.Address.IsEmpty() && !GetPersonalizationTokens(options.Sender.Address.GetDisplayText()))
            Instance<TSendingProfiles>().DefaultEmailAddress = options.Sender.Address;
    }
    if (options.Cc.Enabled)
        options.Cc.Address = GetCcAddress();
    if (options.Bcc.Enabled)
        options.Bcc.Address = GetBccAddress();
}

void TdlgSendRecipients::ShowRecipientsOnly()
{
    RecipientOptions none;
    ShowRecipientOptions(none);
}

TSmtpAddress TdlgSendRecipients::GetDisplayedToAddress() const
{
    return cmbTo->isEnabled() ? GetEmailAddressFromCombo(*cmbTo) : TSmtpAddress{};
}

TSmtpAddress TdlgSendRecipients::GetSenderOverrideAddress() const
{
    return chkSender->isEnabled() && chkSender->isChecked() ? GetEmailAddressFromCombo(*cmbSender) : TSmtpAddress{};
}

TSmtpAddress TdlgSendRecipients::GetCcAddress() const
{
    return chkCc->isEnabled() && chkCc->isChecked() ? GetEmailAddressFromCombo(*cmbCc) : TSmtpAddress{};
}

TSmtpAddress TdlgSendRecipients::GetBccAddress() const
{
    return chkBcc->isEnabled() && chkBcc->isChecked() ? GetEmailAddressFromCombo(*cmbBcc) : TSmtpAddress{};
}

bool TdlgSendRecipients::CloseQuery()
{
    if (m_chooser.GetRecipientType() == RecipientType::Email && cmbTo->isEnabled() &&
        !GetDisplayedToAddress().IsValid()) {
        TProgramSettings& settings = Instance<TProgramSettings>();
        const Answer answer = MessageDlgWithCheckBox(
            Prompt{.Text = "You have specified that each message should have multiple recipients, but have not "
                           "specified a To address for your messages (which make the messages look more "
                           "professional). Do you want to do this now?",
                   .Type = MessageType::Warning,
                   .Buttons = {Answer::Yes, Answer::No},
                   .Caption = "To Address Warning",
                   .CheckCaption = "Don't show this message again"},
            settings.DontShowToAddressWarning);
        if (answer == Answer::Yes)
            return false;
    }
    return m_chooser.CanClose();
}

void TdlgSendRecipients::done(int result)
{
    if (result == QDialog::Accepted && !CloseQuery())
        return;
    QDialog::done(result);
}
