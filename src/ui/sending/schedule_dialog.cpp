#include "ui/sending/schedule_dialog.h"

#include "app/program_settings.h"
#include "compose/personalization_tokens.h"
#include "database/data_module.h"
#include "database/tables.h"
#include "foundation/address_history.h"
#include "foundation/ini_file.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "sending/sending_profiles.h"
#include "ui/controls/address_combo.h"
#include "ui/controls/control_setup.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/link_label.h"
#include "ui/controls/spin_edit.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

namespace {

constexpr char kTimeFormat[] = "HH:mm:ss";
constexpr char kToAddressPrompt[] =
    "Specify the address that appears in the To field when you send messages to your mailing list:";
constexpr char kSenderPrompt[] = "Specify the sender (reply) address that will be used for this message:";
constexpr char kToWarning[] =
    "You have specified that each message should have multiple recipients, but have not specified a To address for "
    "your messages (which make the messages look more professional). Do you want to do this now?";
/// The length of the tasks table's name field.
constexpr int kTaskNameLength = 50;

QTime ReadTime(const QString& text)
{
    for (const char* format : {kTimeFormat, "H:mm:ss", "H:mm", "h:mm:ss AP", "h:mm AP"}) {
        const QTime time = QTime::fromString(text.trimmed(), format);
        if (time.isValid())
            return time;
    }
    return {};
}

template <typename T>
T* Named(T* widget, const char* name, const QString& hint = {})
{
    widget->setObjectName(name);
    if (!hint.isEmpty())
        widget->setToolTip(hint);
    return widget;
}

TSmtpAddress AdminSender()
{
    return Instance<TSendingProfiles>().GetSenderAddress(SendingRole::Administrator);
}

}  // namespace

TdlgSendScheduled::TdlgSendScheduled(QWidget* owner) : QDialog(owner)
{
    setObjectName("dlgSendScheduled");
    setWindowTitle("Schedule Sending of Message");

    // When
    pnlWhenSend = Named(new QWidget(this), "pnlWhenSend");
    auto* whenLabel = new QLabel("When do you want to send the message?", pnlWhenSend);
    QFont bold = whenLabel->font();
    bold.setBold(true);
    whenLabel->setFont(bold);
    rdbStartNow = Named(new QRadioButton("Start &now", pnlWhenSend), "rdbStartNow",
                        "QVN will start sending the message immediately");
    rdbStartDate = Named(new QRadioButton("Start on the &date:", pnlWhenSend), "rdbStartDate",
                         "QVN will not start sending messages until the specified date/time");
    dtSendDate = Named(new QDateEdit(pnlWhenSend), "dtSendDate");
    dtSendDate->setCalendarPopup(true);
    dtSendTime = Named(new QTimeEdit(pnlWhenSend), "dtSendTime");
    SetTimePickerFormat12h(*dtSendTime);
    rdbStartManual = Named(new QRadioButton("&Pause task in Outbox until I start it", pnlWhenSend), "rdbStartManual",
                           "The message will be saved Quorvane's Outbox, but paused until you select it and click "
                           "\"Send Now\"");
    lnkBatchSending = Named(new TLinkLabel("Advanced...", pnlWhenSend), "lnkBatchSending");
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(rdbStartDate);
    dateRow->addWidget(dtSendDate);
    dateRow->addWidget(dtSendTime);
    dateRow->addStretch(1);
    auto* manualRow = new QHBoxLayout;
    manualRow->addWidget(rdbStartManual);
    manualRow->addStretch(1);
    manualRow->addWidget(lnkBatchSending);
    auto* when = new QVBoxLayout(pnlWhenSend);
    when->setContentsMargins(0, 0, 0, 0);
    when->addWidget(whenLabel);
    when->addWidget(rdbStartNow);
    when->addLayout(dateRow);
    when->addLayout(manualRow);

    // Batches
    pnlBatchSending = Named(new QGroupBox("Batch Sending", this), "pnlBatchSending");
    const QString batchHint = "Send your messages in batches of x recipients (e.g. to minimize the load on your mail "
                              "server or web site you might only want to send messages to 5000 recipients per day)";
    const QString delayHint = "Once sending has completed to the number of recipients specified, QVN will wait the "
                              "delay that you specify before starting the sending of the next batch";
    chkSendSome = Named(new QCheckBox("Send message in &batches of", pnlBatchSending), "chkSendSome", batchHint);
    spnSendCount = Named(new TVtSpinEdit(pnlBatchSending), "spnSendCount", batchHint);
    spnSendCount->SetMinValue(1);
    spnSendCount->SetMaxValue(10000000);
    lblRecipients = Named(new QLabel("recipients", pnlBatchSending), "lblRecipients");
    lblAfterBatch = Named(new QLabel("After each batch:", pnlBatchSending), "lblAfterBatch");
    rdbSendDelay = Named(new QRadioButton("Pause de&livery for", pnlBatchSending), "rdbSendDelay", delayHint);
    spnSendDelay = Named(new TVtSpinEdit(pnlBatchSending), "spnSendDelay", delayHint);
    spnSendDelay->SetMinValue(1);
    spnSendDelay->SetMaxValue(100000);
    cmbSendDelay = Named(new QComboBox(pnlBatchSending), "cmbSendDelay", delayHint);
    cmbSendDelay->addItems({"minutes", "hours", "days"});
    rdbSendManual = Named(new QRadioButton("Pause delivery &until I restart it", pnlBatchSending), "rdbSendManual",
                          "Once a batch has completed sending, the next batch will not start until you select it in "
                          "the Quorvane Outbox and click \"Send Now\"");
    auto* batch = new QGridLayout(pnlBatchSending);
    batch->addWidget(chkSendSome, 0, 0, 1, 2);
    batch->addWidget(spnSendCount, 0, 2);
    batch->addWidget(lblRecipients, 0, 3);
    batch->addWidget(lblAfterBatch, 1, 0, 1, 4);
    batch->addWidget(rdbSendDelay, 2, 1);
    batch->addWidget(spnSendDelay, 2, 2);
    batch->addWidget(cmbSendDelay, 2, 3);
    batch->addWidget(rdbSendManual, 3, 1, 1, 3);
    batch->setColumnMinimumWidth(0, fontMetrics().averageCharWidth() * 3);
    batch->setColumnStretch(4, 1);

    // Name
    pnlOtherOptions = Named(new QGroupBox("Other Options", this), "pnlOtherOptions");
    edtName = Named(new QLineEdit(pnlOtherOptions), "edtName",
                    "This name will help you identify the sending task when you view it in your Outbox");
    edtName->setMaxLength(kTaskNameLength);
    auto* nameLabel = new QLabel("Task &Name:", pnlOtherOptions);
    nameLabel->setBuddy(edtName);
    auto* other = new QFormLayout(pnlOtherOptions);
    other->addRow(nameLabel, edtName);

    // A new task
    pnlCreateOptions = Named(new QWidget(this), "pnlCreateOptions");
    chkBuildRecipListWhenSend =
        Named(new QCheckBox("Build recipient &list when sending starts", pnlCreateOptions), "chkBuildRecipListWhenSend",
              "For tasks that start at a future date it is recommended that the recipient list "
              "is not generated until sending starts (preventing delivery to unsubscribed "
              "addresses, etc.)");
    auto* note = Named(new QLabel("Note:  Scheduled sending will not occur unless Quorvane is running.  Missed tasks "
                                  "will start when you next run QVN",
                                  pnlCreateOptions),
                       "lblNote");
    note->setWordWrap(true);
    note->setForegroundRole(QPalette::PlaceholderText);
    auto* create = new QVBoxLayout(pnlCreateOptions);
    create->setContentsMargins(0, 0, 0, 0);
    create->addWidget(chkBuildRecipListWhenSend);
    create->addWidget(note);

    // A stored task
    pnlEditOptions = Named(new QGroupBox("Message Options", this), "pnlEditOptions");
    spnRecipPerMessage =
        Named(new TVtSpinEdit(pnlEditOptions), "spnRecipPerMessage", "The number of recipients added to each message");
    spnRecipPerMessage->SetMinValue(1);
    spnRecipPerMessage->SetMaxValue(10000);
    auto* perMessageLabel = new QLabel("&Recipients per Message:", pnlEditOptions);
    perMessageLabel->setBuddy(spnRecipPerMessage);
    chkSenderAddress = Named(new QCheckBox("&Override profile address:", pnlEditOptions), "chkSenderAddress",
                             "Use a different sender address for this message than the reply address that you have "
                             "specified for this sending profile");
    cmbSenderAddress = Named(new QComboBox(pnlEditOptions), "cmbSenderAddress", "The sender address for this message");
    btnSenderAddress = Named(new QPushButton("&Specify...", pnlEditOptions), "btnSenderAddress",
                             "Specify the sender address for your message, i.e. which is used if the recipient "
                             "replies to the message");
    lblToAddress = Named(new QLabel("Displayed &To address:", pnlEditOptions), "lblToAddress");
    cmbToAddress = Named(new QComboBox(pnlEditOptions), "cmbToAddress",
                         "The e-mail address that will be shown as the \"To\" address for all message.  It looks "
                         "more professional for a message with hidden recipients to display an address in the To "
                         "field.  You can specify your own address as the To Email and \"Newsletter Recipients\" as "
                         "the Name");
    lblToAddress->setBuddy(cmbToAddress);
    btnToAddress = Named(new QPushButton("S&pecify...", pnlEditOptions), "btnToAddress",
                         "Specify the address that is specified as the To address when a message has multiple hidden "
                         "recipients");
    for (QComboBox* combo : {cmbSenderAddress, cmbToAddress}) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(28);
        DrawEmailAddressComboItems(*combo);
    }
    ConnectEditAddressesEntry(*cmbSenderAddress, AddressHistory::Admin, false);
    ConnectEditAddressesEntry(*cmbToAddress, AddressHistory::To, true);
    auto* edit = new QGridLayout(pnlEditOptions);
    edit->addWidget(perMessageLabel, 0, 0);
    edit->addWidget(spnRecipPerMessage, 0, 1, Qt::AlignLeft);
    edit->addWidget(chkSenderAddress, 1, 0);
    edit->addWidget(cmbSenderAddress, 1, 1);
    edit->addWidget(btnSenderAddress, 1, 2);
    edit->addWidget(lblToAddress, 2, 0);
    edit->addWidget(cmbToAddress, 2, 1);
    edit->addWidget(btnToAddress, 2, 2);
    edit->setColumnStretch(1, 1);

    auto* buttons =
        Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this),
              "pnlButtons");
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    buttons->button(QDialogButtonBox::Help)->setObjectName("btnHelp");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlWhenSend);
    layout->addWidget(pnlBatchSending);
    layout->addWidget(pnlOtherOptions);
    layout->addWidget(pnlCreateOptions);
    layout->addWidget(pnlEditOptions);
    layout->addStretch(1);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    setTabOrder(rdbStartNow, rdbStartDate);
    setTabOrder(rdbStartDate, dtSendDate);
    setTabOrder(dtSendDate, dtSendTime);
    setTabOrder(dtSendTime, rdbStartManual);
    setTabOrder(rdbStartManual, lnkBatchSending);
    setTabOrder(lnkBatchSending, chkSendSome);
    setTabOrder(chkSendSome, spnSendCount);
    setTabOrder(spnSendCount, rdbSendDelay);
    setTabOrder(rdbSendDelay, spnSendDelay);
    setTabOrder(spnSendDelay, cmbSendDelay);
    setTabOrder(cmbSendDelay, rdbSendManual);
    setTabOrder(rdbSendManual, edtName);
    setTabOrder(edtName, chkBuildRecipListWhenSend);
    setTabOrder(chkBuildRecipListWhenSend, spnRecipPerMessage);
    setTabOrder(spnRecipPerMessage, chkSenderAddress);
    setTabOrder(chkSenderAddress, cmbSenderAddress);
    setTabOrder(cmbSenderAddress, btnSenderAddress);
    setTabOrder(btnSenderAddress, cmbToAddress);
    setTabOrder(cmbToAddress, btnToAddress);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, "index47.htm"); });
    for (QRadioButton* radio : {rdbStartNow, rdbStartDate, rdbStartManual, rdbSendDelay, rdbSendManual})
        connect(radio, &QRadioButton::toggled, this, &TdlgSendScheduled::UpdateControls);
    connect(chkSendSome, &QCheckBox::toggled, this, &TdlgSendScheduled::UpdateControls);
    connect(chkSenderAddress, &QCheckBox::toggled, this, &TdlgSendScheduled::UpdateControls);
    connect(spnRecipPerMessage, &QSpinBox::valueChanged, this, &TdlgSendScheduled::UpdateControls);
    connect(spnSendDelay, &QSpinBox::valueChanged, rdbSendDelay, [this] { rdbSendDelay->setChecked(true); });
    connect(cmbSendDelay, &QComboBox::activated, rdbSendDelay, [this] { rdbSendDelay->setChecked(true); });
    connect(lnkBatchSending, &TLinkLabel::Clicked, this, &TdlgSendScheduled::ShowBatchPanel);
    connect(btnSenderAddress, &QPushButton::clicked, this, &TdlgSendScheduled::SpecifySender);
    connect(btnToAddress, &QPushButton::clicked, this, &TdlgSendScheduled::SpecifyTo);

    // The remembered choices of the last schedule.
    const TScheduleDefaults& defaults = Instance<TScheduleDefaults>();
    TaskSchedule schedule;
    schedule.Start = defaults.WhenStart;
    schedule.BatchCount = defaults.SendCount;
    schedule.Delay = defaults.SendDelay;
    schedule.DelayUnit = defaults.SendDelayType;
    schedule.PauseUntilRestart = defaults.ManualStart;
    schedule.Batches = !defaults.SendAll;
    const QTime time = ReadTime(defaults.SendTime);
    schedule.StartMoment = DateTime(Today().Date(), time.isValid() ? time : Now().Time());
    chkBuildRecipListWhenSend->setChecked(defaults.BuildRecipListWhenSend);
    dtSendDate->setMinimumDate(Now().Date().addDays(-1));
    ShowSchedule(schedule);
    SetScheduleDialogMode(false);
}

TdlgSendScheduled::~TdlgSendScheduled() = default;

void TdlgSendScheduled::SetScheduleDialogMode(bool edit)
{
    m_editMode = edit;
    pnlEditOptions->setVisible(edit);
    pnlCreateOptions->setVisible(!edit);
    ArrangePanels();
}

void TdlgSendScheduled::SetBuildListOptionEnabled(bool enabled)
{
    m_buildOptionEnabled = enabled;
    UpdateControls();
}

bool TdlgSendScheduled::BuildListWhenSending() const
{
    return chkBuildRecipListWhenSend->isEnabled() && chkBuildRecipListWhenSend->isChecked() &&
           !rdbStartNow->isChecked();
}

void TdlgSendScheduled::ShowSchedule(const TaskSchedule& schedule)
{
    edtName->setText(schedule.Name);
    switch (schedule.Start) {
    case ScheduleStart::Now: rdbStartNow->setChecked(true); break;
    case ScheduleStart::OnDate: rdbStartDate->setChecked(true); break;
    case ScheduleStart::HeldInOutbox: rdbStartManual->setChecked(true); break;
    }
    if (!schedule.StartMoment.IsZero()) {
        dtSendDate->setDate(schedule.StartMoment.Date());
        dtSendTime->setTime(schedule.StartMoment.Time());
    }
    chkSendSome->setChecked(schedule.Batches);
    spnSendCount->SetValue(schedule.BatchCount);
    {
        const QSignalBlocker blockValue(spnSendDelay);
        spnSendDelay->SetValue(schedule.Delay);
        cmbSendDelay->setCurrentIndex(static_cast<int>(schedule.DelayUnit));
    }
    (schedule.PauseUntilRestart ? rdbSendManual : rdbSendDelay)->setChecked(true);
    UpdateControls();
}

TaskSchedule TdlgSendScheduled::Schedule() const
{
    TaskSchedule schedule;
    schedule.Name = edtName->text();
    schedule.Start = rdbStartManual->isChecked() ? ScheduleStart::HeldInOutbox
                     : rdbStartDate->isChecked() ? ScheduleStart::OnDate
                                                 : ScheduleStart::Now;
    schedule.StartMoment = DateTime(dtSendDate->date(), dtSendTime->time());
    schedule.Batches = chkSendSome->isChecked();
    schedule.BatchCount = spnSendCount->Value();
    schedule.PauseUntilRestart = rdbSendManual->isChecked();
    schedule.Delay = spnSendDelay->Value();
    schedule.DelayUnit = static_cast<BatchDelayUnit>(std::max(cmbSendDelay->currentIndex(), 0));
    schedule.SenderOverrideAllowed = chkSenderAddress->isEnabled();
    schedule.SenderOverrideOn = chkSenderAddress->isChecked();
    schedule.Sender = GetEmailAddressFromCombo(*cmbSenderAddress);
    schedule.RecipientsPerMessage = spnRecipPerMessage->Value();
    schedule.DisplayedTo = cmbToAddress->isEnabled() ? GetEmailAddressFromCombo(*cmbToAddress) : TSmtpAddress();
    return schedule;
}

void TdlgSendScheduled::UpdateControls()
{
    const bool onDate = rdbStartDate->isChecked();
    dtSendDate->setEnabled(onDate);
    dtSendTime->setEnabled(onDate);
    const bool batches = chkSendSome->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{spnSendCount, lblRecipients, lblAfterBatch, rdbSendDelay,
                                                            spnSendDelay, cmbSendDelay, rdbSendManual})
        control->setEnabled(batches);
    chkBuildRecipListWhenSend->setEnabled(m_buildOptionEnabled);
    const bool severalPerMessage = spnRecipPerMessage->Value() > 1;
    lblToAddress->setEnabled(severalPerMessage);
    cmbToAddress->setEnabled(severalPerMessage);
    btnToAddress->setEnabled(severalPerMessage);
    const bool sender = chkSenderAddress->isEnabled() && chkSenderAddress->isChecked();
    cmbSenderAddress->setEnabled(sender);
    btnSenderAddress->setEnabled(sender);
}

void TdlgSendScheduled::ArrangePanels()
{
    // A hidden panel takes no room in the layout; the window fits what is left.
    adjustSize();
}

void TdlgSendScheduled::ShowBatchPanel()
{
    pnlBatchSending->setVisible(true);
    lnkBatchSending->setVisible(false);
    ArrangePanels();
}

void TdlgSendScheduled::showEvent(QShowEvent* event)
{
    const bool batches = chkSendSome->isChecked();
    pnlBatchSending->setVisible(batches);
    lnkBatchSending->setVisible(!batches);
    QDialog::showEvent(event);
    ArrangePanels();
}

void TdlgSendScheduled::LoadScheduleFromCurrentTask()
{
    try {
        const TaskSchedule schedule = ::LoadScheduleFromCurrentTask();
        ShowSchedule(schedule);
        m_personalized = dmQV().tblSendTasks.Get(SendTask::IsPersonalized);
        m_loadedRecipientsPerMessage = schedule.RecipientsPerMessage;
        m_loadedTo = schedule.DisplayedTo;
        chkSenderAddress->setEnabled(schedule.SenderOverrideAllowed);
        chkSenderAddress->setChecked(schedule.SenderOverrideOn);
        LoadEmailAddressCombo(*cmbSenderAddress, schedule.Sender, AddressHistory::Admin, true, false);
        spnRecipPerMessage->SetValue(schedule.RecipientsPerMessage);
        LoadEmailAddressCombo(*cmbToAddress, schedule.DisplayedTo, AddressHistory::To, true, true);
        UpdateControls();
    } catch (const std::exception&) {
        ShowInformation("Error displaying Schedule settings!");
    }
}

bool TdlgSendScheduled::SaveScheduleToCurrentTask()
{
    return ::SaveScheduleToCurrentTask(Schedule(), {.EditMode = m_editMode,
                                                    .LoadedRecipientsPerMessage = m_loadedRecipientsPerMessage,
                                                    .LoadedDisplayedTo = m_loadedTo});
}

void TdlgSendScheduled::SpecifySender()
{
    const TSmtpAddress sender = GetEmailAddressFromCombo(*cmbSenderAddress);
    if (!AskEmailAddressForCombo(this, *cmbSenderAddress, AdminSender(), AddressHistory::Admin, kSenderPrompt))
        return;
    const TSmtpAddress chosen = GetEmailAddressFromCombo(*cmbSenderAddress);
    if (!HasPersonalizationField(chosen.GetDisplayText()) && TSmtpAddress::Differs(sender, chosen))
        Instance<TSendingProfiles>().DefaultEmailAddress = chosen;
}

void TdlgSendScheduled::SpecifyTo()
{
    AskEmailAddressForCombo(this, *cmbToAddress, MakeSmtpAddress(AdminSender().GetAddress(), "Mailing List Recipients"),
                            AddressHistory::To, kToAddressPrompt);
}

void TdlgSendScheduled::accept()
{
    if (m_editMode && spnRecipPerMessage->Value() != m_loadedRecipientsPerMessage && spnRecipPerMessage->Value() > 0 &&
        m_personalized) {
        spnRecipPerMessage->SetValue(1);
        ShowInformation("Your message contains personalization fields so a seperate message must be sent to each "
                        "user.");
        return;
    }
    if (cmbToAddress->isEnabled() && pnlEditOptions->isVisibleTo(this) &&
        !GetEmailAddressFromCombo(*cmbToAddress).IsValid()) {
        bool& dontShow = Instance<TProgramSettings>().DontShowToAddressWarning;
        const Answer answer = MessageDlgWithCheckBox({.Text = kToWarning,
                                                      .Type = MessageType::Warning,
                                                      .Buttons = {Answer::Yes, Answer::No},
                                                      .Default = Answer::No,
                                                      .Caption = "To Address Warning",
                                                      .CheckCaption = "Don't show this message again"},
                                                     dontShow);
        if (answer == Answer::Yes)
            return;
    }
    QDialog::accept();
}

void TdlgSendScheduled::done(int result)
{
    SaveDefaults();
    QDialog::done(result);
}

void TdlgSendScheduled::SaveDefaults() const
{
    TScheduleDefaults& defaults = Instance<TScheduleDefaults>();
    defaults.WhenStart = Schedule().Start;
    defaults.SendAll = !chkSendSome->isChecked();
    defaults.ManualStart = rdbSendManual->isChecked();
    defaults.SendCount = spnSendCount->Value();
    defaults.SendDelay = spnSendDelay->Value();
    defaults.SendDelayType = static_cast<BatchDelayUnit>(std::max(cmbSendDelay->currentIndex(), 0));
    defaults.BuildRecipListWhenSend = chkBuildRecipListWhenSend->isChecked();
    defaults.SendTime = dtSendTime->time().toString(kTimeFormat);
    // Written at once, so that a program that ends without saving its settings still remembers them.
    IniFile settings(GetSettingsIniFileName());
    defaults.Save(settings);
    settings.UpdateFile();
}

bool ShowScheduleDialogForCurrentTask(QWidget* owner)
{
    TdlgSendScheduled dialog(owner);
    dialog.SetScheduleDialogMode(true);
    dialog.LoadScheduleFromCurrentTask();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return dialog.SaveScheduleToCurrentTask();
}
