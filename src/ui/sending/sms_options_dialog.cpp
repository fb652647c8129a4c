#include "ui/sending/sms_options_dialog.h"

#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/shell.h"
#include "foundation/string_lists.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "sending/mail_send.h"
#include "sending/send_tasks.h"
#include "sending/sending_profiles.h"
#include "sending/task_schedule.h"
#include "ui/controls/control_setup.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/link_label.h"
#include "ui/controls/spin_edit.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

namespace {

constexpr char kHelpTopic[] = "SMS.htm";
constexpr char kCountryFile[] = "CountryCallingCodes.ddt";
constexpr char kDefaultGatewayFile[] = "SMSHosts/Clickatell.vtsms";

template <typename T>
T* Named(T* widget, const char* name, const QString& hint = {})
{
    widget->setObjectName(name);
    if (!hint.isEmpty())
        widget->setToolTip(hint);
    return widget;
}

bool HasField(const QString& text, const char* field)
{
    return text.contains(QLatin1String(field), Qt::CaseInsensitive);
}

}  // namespace

TdlgOptionsSMS::TdlgOptionsSMS(QWidget* owner) : QDialog(owner)
{
    setObjectName("dlgOptionsSMS");
    setWindowTitle("SMS Sending Options");

    // When to send
    grpSchedule = Named(new QGroupBox("Sending Options", this), "grpSchedule");
    rdbStartNow = Named(new QRadioButton("&Immediately", grpSchedule), "rdbStartNow",
                        "The SMS messages are sent as soon as you click OK");
    rdbStartDate = Named(new QRadioButton("Start on the &date:", grpSchedule), "rdbStartDate",
                         "The SMS messages are not sent until the date and time that you specify");
    dtSendDate = Named(new QDateEdit(grpSchedule), "dtSendDate");
    dtSendDate->setCalendarPopup(true);
    dtSendTime = Named(new QTimeEdit(grpSchedule), "dtSendTime");
    SetTimePickerFormat12h(*dtSendTime);
    rdbStartManual = Named(new QRadioButton("&Pause delivery until I start the task in the Outbox", grpSchedule),
                           "rdbStartManual", "The task waits in the Outbox until you select it and click \"Send Now\"");
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(rdbStartDate);
    dateRow->addWidget(dtSendDate);
    dateRow->addWidget(dtSendTime);
    dateRow->addStretch(1);
    auto* schedule = new QVBoxLayout(grpSchedule);
    schedule->addWidget(rdbStartNow);
    schedule->addLayout(dateRow);
    schedule->addWidget(rdbStartManual);

    // The gateway
    grpHost = Named(new QGroupBox("SMS Sending Host", this), "grpHost");
    edtPostURL = Named(new QLineEdit(grpHost), "edtPostURL",
                       "The address that your SMS gateway service gives for posting messages");
    auto* urlLabel = new QLabel("SMS Service &URL:", grpHost);
    urlLabel->setBuddy(edtPostURL);
    edtPostParameters = Named(new QPlainTextEdit(grpHost), "edtPostParameters",
                              "One form field a line: its name, \"=\" and a value, or one of %Recipient%, %Text% and "
                              "%Sender%");
    edtPostParameters->setLineWrapMode(QPlainTextEdit::NoWrap);
    edtPostParameters->setTabChangesFocus(true);
    edtPostParameters->setMinimumHeight(fontMetrics().lineSpacing() * 7);
    auto* parametersLabel = new QLabel("SMS Sending &Parameters:", grpHost);
    parametersLabel->setBuddy(edtPostParameters);
    chkShowParameterValues = Named(new QCheckBox("Sh&ow and edit the values", grpHost), "chkShowParameterValues",
                                   "The values may hold your password or key at the gateway: they stay hidden until "
                                   "you ask to see them");
    auto* note = Named(new QLabel("Note: Your parameters must contain the fields %RECIPIENT% and %TEXT%", grpHost),
                       "lblParametersNote");
    // One line: a wrapped label in the grid could be laid over the memo above it.
    note->setTextFormat(Qt::PlainText);
    note->setForegroundRole(QPalette::PlaceholderText);
    cmbCountryPrefix = Named(new QComboBox(grpHost), "cmbCountryPrefix",
                             "The country code put in front of numbers that are written without one");
    cmbCountryPrefix->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbCountryPrefix->setMinimumContentsLength(24);
    auto* countryLabel = new QLabel("Default &Country Prefix:", grpHost);
    countryLabel->setBuddy(cmbCountryPrefix);
    chkBatchRecipients = Named(new QCheckBox("Send &to ", grpHost), "chkBatchRecipients",
                               "Post several recipients at once, where your gateway takes a list of numbers");
    spnBatchRecipients = Named(new TVtSpinEdit(grpHost), "spnBatchRecipients");
    spnBatchRecipients->SetMinValue(2);
    spnBatchRecipients->SetMaxValue(100000);
    auto* perPost = new QLabel("recipients with each post", grpHost);
    edtSender = Named(new QLineEdit(grpHost), "edtSender", "The number that the recipients can reply to");
    lblSender = Named(new QLabel("&Reply Phone Number:", grpHost), "lblSender");
    lblSender->setBuddy(edtSender);
    chkIncludePlusPrefix = Named(new QCheckBox("Include \"+\" prefix when &sending", grpHost), "chkIncludePlusPrefix",
                                 "International numbers go to the gateway with a leading \"+\"");
    lnkLoadSettings = Named(new TLinkLabel("Load Settings", grpHost), "lnkLoadSettings");
    lnkLoadSettings->setToolTip("Load the settings of a gateway from its configuration file");
    lnkSignUp = Named(new TLinkLabel("Sign up for a gateway account", grpHost), "lnkSignUp");
    lnkGuide = Named(new TLinkLabel("How to configure SMS sending", grpHost), "lnkGuide");
    lnkGuide->setToolTip("What the settings mean, and how to set up a gateway");
    btnSendTest = Named(new QPushButton("Send &Test SMS...", grpHost), "btnSendTest",
                        "Send a text to a number of your choice with these settings");
    btnSendTest->setAutoDefault(false);

    auto* batchRow = new QHBoxLayout;
    batchRow->addWidget(chkBatchRecipients);
    batchRow->addWidget(spnBatchRecipients);
    batchRow->addWidget(perPost);
    batchRow->addStretch(1);
    auto* links = new QHBoxLayout;
    links->addWidget(lnkLoadSettings);
    links->addSpacing(fontMetrics().averageCharWidth() * 2);
    links->addWidget(lnkSignUp);
    links->addSpacing(fontMetrics().averageCharWidth() * 2);
    links->addWidget(lnkGuide);
    links->addStretch(1);
    links->addWidget(btnSendTest);
    auto* host = new QGridLayout(grpHost);
    host->addWidget(urlLabel, 0, 0);
    host->addWidget(edtPostURL, 0, 1);
    host->addWidget(parametersLabel, 1, 0, Qt::AlignTop);
    host->addWidget(edtPostParameters, 1, 1);
    auto* noteRow = new QHBoxLayout;
    noteRow->addWidget(note, 1);
    noteRow->addWidget(chkShowParameterValues);
    host->addLayout(noteRow, 2, 1);
    host->addWidget(countryLabel, 3, 0);
    host->addWidget(cmbCountryPrefix, 3, 1);
    host->addLayout(batchRow, 4, 1);
    host->addWidget(lblSender, 5, 0);
    host->addWidget(edtSender, 5, 1);
    host->addWidget(chkIncludePlusPrefix, 6, 1);
    host->addLayout(links, 7, 0, 1, 2);
    host->setColumnStretch(1, 1);
    host->setRowStretch(1, 1);

    auto* buttons =
        Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this),
              "pnlButtons");
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    buttons->button(QDialogButtonBox::Help)->setObjectName("btnHelp");

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->addWidget(grpSchedule);
    layout->addWidget(grpHost, 1);
    layout->addWidget(buttons);

    setTabOrder(rdbStartNow, rdbStartDate);
    setTabOrder(rdbStartDate, dtSendDate);
    setTabOrder(dtSendDate, dtSendTime);
    setTabOrder(dtSendTime, rdbStartManual);
    setTabOrder(rdbStartManual, edtPostURL);
    setTabOrder(edtPostURL, edtPostParameters);
    setTabOrder(edtPostParameters, chkShowParameterValues);
    setTabOrder(chkShowParameterValues, cmbCountryPrefix);
    setTabOrder(cmbCountryPrefix, chkBatchRecipients);
    setTabOrder(chkBatchRecipients, spnBatchRecipients);
    setTabOrder(spnBatchRecipients, edtSender);
    setTabOrder(edtSender, chkIncludePlusPrefix);
    setTabOrder(chkIncludePlusPrefix, lnkLoadSettings);
    setTabOrder(lnkLoadSettings, lnkSignUp);
    setTabOrder(lnkSignUp, lnkGuide);
    setTabOrder(lnkGuide, btnSendTest);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, kHelpTopic); });
    connect(lnkGuide, &TLinkLabel::Clicked, this, [this] { ShowHelpTopic(this, kHelpTopic); });
    connect(lnkLoadSettings, &TLinkLabel::Clicked, this, [this] { LoadSettingsFile(); });
    connect(btnSendTest, &QPushButton::clicked, this, [this] { SendTestMessage(); });
    connect(edtPostParameters, &QPlainTextEdit::textChanged, this, [this] { UpdateControls(); });
    connect(chkBatchRecipients, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(chkShowParameterValues, &QCheckBox::toggled, this, [this](bool shown) {
        if (!shown)
            m_parameters = edtPostParameters->toPlainText().split('\n');
        ShowParameters();
    });
    connect(dtSendDate, &QDateEdit::dateChanged, rdbStartDate, [this] { rdbStartDate->setChecked(true); });
    connect(dtSendTime, &QTimeEdit::timeChanged, rdbStartDate, [this] { rdbStartDate->setChecked(true); });

    // The sign-up page of the gateway that the program comes set up for.
    TSmsHostSettings recommended;
    if (recommended.LoadFromFile(SharedDataFolder() + kDefaultGatewayFile) && !recommended.SignUpURL.isEmpty())
        lnkSignUp->SetLink(recommended.SignUpURL);
    else
        lnkSignUp->hide();

    const QDateTime now = Now().ToQDateTime();
    dtSendDate->setMinimumDate(now.date().addDays(-1));
    {
        const QSignalBlocker dateBlocker(dtSendDate);
        const QSignalBlocker timeBlocker(dtSendTime);
        dtSendDate->setDate(now.date());
        dtSendTime->setTime(now.time());
    }
    rdbStartNow->setChecked(true);
    LoadCountryList();
    UpdateControls();
}

void TdlgOptionsSMS::LoadCountryList()
{
    QStringList entries;
    if (!LoadListFromFile(entries, SharedDataFolder() + kCountryFile)) {
        ShowError("Your International Calling Prefix file could not be loaded.");
        return;
    }
    for (const QString& entry : std::as_const(entries))
        if (!entry.trimmed().isEmpty())
            cmbCountryPrefix->addItem(entry.trimmed());
}

void TdlgOptionsSMS::ShowGroups(bool host, bool schedule)
{
    grpHost->setVisible(host);
    grpSchedule->setVisible(schedule);
    layout()->activate();
    adjustSize();
    if (!host)
        setFixedHeight(sizeHint().height());
}

void TdlgOptionsSMS::LoadFromSettings(const TSmsHostSettings& settings, bool keepSenderAndCountry)
{
    edtPostURL->setText(settings.PostURL);
    m_parameters = settings.PostParameters;
    ShowParameters();
    chkIncludePlusPrefix->setChecked(settings.IncludePlusPrefix);
    chkBatchRecipients->setChecked(settings.RecipientsPerPost > 1);
    if (settings.RecipientsPerPost > 1)
        spnBatchRecipients->SetValue(settings.RecipientsPerPost);
    if (!keepSenderAndCountry) {
        edtSender->setText(settings.Sender);
        int index = cmbCountryPrefix->findText(settings.CountryPrefix);
        for (int i = 0; index < 0 && i < cmbCountryPrefix->count(); ++i) {
            const QString entry = cmbCountryPrefix->itemText(i);
            if (entry.contains("United States", Qt::CaseInsensitive) || entry.contains("USA", Qt::CaseInsensitive))
                index = i;
        }
        if (index < 0)
            index = cmbCountryPrefix->count() - 1;
        cmbCountryPrefix->setCurrentIndex(index);
    }
    UpdateControls();
}

void TdlgOptionsSMS::ShowParameters()
{
    const bool shown = chkShowParameterValues->isChecked();
    edtPostParameters->setReadOnly(!shown);
    edtPostParameters->setPlainText((shown ? m_parameters : MaskedPostParameters(m_parameters)).join('\n'));
}

QStringList TdlgOptionsSMS::Parameters() const
{
    QStringList lines =
        chkShowParameterValues->isChecked() ? edtPostParameters->toPlainText().split('\n') : m_parameters;
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

void TdlgOptionsSMS::SaveToSettings(TSmsHostSettings& settings) const
{
    settings.PostURL = edtPostURL->text().trimmed();
    settings.PostParameters = Parameters();
    settings.Sender = edtSender->text().trimmed();
    settings.CountryPrefix = cmbCountryPrefix->currentText();
    settings.IncludePlusPrefix = chkIncludePlusPrefix->isChecked();
    settings.RecipientsPerPost = chkBatchRecipients->isChecked() ? spnBatchRecipients->Value() : 1;
}

void TdlgOptionsSMS::SetStartTime(DateTime startTime)
{
    if (startTime == NextSendMoment(NextSendMarker::HeldInOutbox)) {
        rdbStartManual->setChecked(true);
    } else if (startTime < Now()) {
        rdbStartNow->setChecked(true);
    } else {
        const QDateTime moment = startTime.ToQDateTime();
        dtSendDate->setDate(moment.date());
        dtSendTime->setTime(moment.time());
        rdbStartDate->setChecked(true);
    }
}

DateTime TdlgOptionsSMS::StartTime() const
{
    if (rdbStartManual->isChecked())
        return NextSendMoment(NextSendMarker::HeldInOutbox);
    if (rdbStartNow->isChecked())
        return NextSendMoment(NextSendMarker::DueAtOnce);
    return DateTime(dtSendDate->date(), dtSendTime->time());
}

void TdlgOptionsSMS::UpdateControls()
{
    const bool sender = HasField(edtPostParameters->toPlainText(), "%Sender%");
    lblSender->setEnabled(sender);
    edtSender->setEnabled(sender);
    spnBatchRecipients->setEnabled(chkBatchRecipients->isChecked());
}

bool TdlgOptionsSMS::ValidateHost()
{
    const QString url = edtPostURL->text().trimmed();
    const QString parameters = Parameters().join('\n');
    QString error;
    if (url.isEmpty())
        error = "You have not specified your post URL";
    else if (!url.startsWith("http://", Qt::CaseInsensitive) && !url.startsWith("https://", Qt::CaseInsensitive))
        error = "You have not specified a valid post URL.  It must be a URL with the prefix, \"HTTP://\"";
    else if (!HasField(parameters, "%Recipient%") || !HasField(parameters, "%Text%"))
        error = Format("You have not provided valid sending parameters.  You must specify the fields %s and %s.",
                       "%Recipient%", "%Text%");
    else if (HasField(parameters, "%Sender%") && edtSender->text().trimmed().isEmpty())
        error = "You have not specified your Phone Number";
    if (error.isEmpty())
        return true;
    ShowError(error);
    return false;
}

void TdlgOptionsSMS::accept()
{
    if (grpHost->isVisibleTo(this) && !ValidateHost())
        return;
    QDialog::accept();
}

void TdlgOptionsSMS::LoadSettingsFile()
{
    const QString fileName =
        PromptForOpenFile({.Title = "Select an SMS Host",
                           .Filter = "SMS Host Configuration (*.vtsms)|*.vtsms|All Files (*.*)|*.*",
                           .InitialPath = SharedDataFolder() + "SMSHosts/"});
    if (fileName.isEmpty())
        return;
    TSmsHostSettings loaded;
    if (!loaded.LoadFromFile(fileName))
        return;
    LoadFromSettings(loaded, true);
    if (!loaded.SignUpURL.isEmpty() &&
        Confirm(Format("Do you want to go to the sign up page for %s?", QFileInfo(fileName).completeBaseName())))
        ShellOpen(loaded.SignUpURL);
}

void TdlgOptionsSMS::SendTestMessage()
{
    if (!ValidateHost())
        return;
    TSmsHostSettings& global = Instance<TSmsHostSettings>();
    const TSmsHostSettings saved = global;
    SaveToSettings(global);
    // The test goes out with what the dialog shows; the program's settings change only on OK.
    struct Restore {
        TSmsHostSettings& Global;
        const TSmsHostSettings& Saved;
        ~Restore() { Global = Saved; }
    } restore{global, saved};
    try {
        dmMailSend().SendTestMessageText(Instance<TSendingProfiles>().MakeSmsProfile(), "Test Message",
                                         "This is a test SMS message sent from Quorvane");
    } catch (const std::exception& error) {
        ShowError(ErrorText(error));
    }
}

bool PromptToEditSMSSendingOptions(QWidget* owner, bool editHost, bool editSchedule, DateTime& startTime)
{
    TdlgOptionsSMS dialog(owner);
    dialog.ShowGroups(editHost, editSchedule);
    dialog.LoadFromSettings(Instance<TSmsHostSettings>());
    dialog.SetStartTime(startTime);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (editHost)
        dialog.SaveToSettings(Instance<TSmsHostSettings>());
    if (editSchedule)
        startTime = dialog.StartTime();
    return true;
}

bool EditSmsTaskSchedule(QWidget* owner)
{
    TaskSchedule schedule;
    try {
        schedule = LoadScheduleFromCurrentTask();
    } catch (const std::exception&) {
        ShowInformation("Error displaying Schedule settings!");
        return false;
    }
    DateTime start = schedule.Start == ScheduleStart::HeldInOutbox ? NextSendMoment(NextSendMarker::HeldInOutbox)
                     : schedule.Start == ScheduleStart::Now        ? NextSendMoment(NextSendMarker::DueAtOnce)
                                                                   : schedule.StartMoment;
    if (!PromptToEditSMSSendingOptions(owner, false, true, start))
        return false;
    if (start == NextSendMoment(NextSendMarker::HeldInOutbox)) {
        schedule.Start = ScheduleStart::HeldInOutbox;
    } else if (start == NextSendMoment(NextSendMarker::DueAtOnce)) {
        schedule.Start = ScheduleStart::Now;
    } else {
        schedule.Start = ScheduleStart::OnDate;
        schedule.StartMoment = start;
    }
    return SaveScheduleToCurrentTask(schedule, {});
}
