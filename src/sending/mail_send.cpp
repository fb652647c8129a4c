#include "sending/mail_send.h"

#include "compose/computed_tokens.h"
#include "compose/personalization.h"
#include "compose/personalized_attachments.h"
#include "database/data_module.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/inline_picture_marker.h"
#include "foundation/prompts.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "foundation/text_patterns.h"
#include "foundation/version_info.h"
#include "net/email_text.h"
#include "net/socket_errors.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/events.h"
#include "platform/program_state.h"
#include "sending/delivery_settings.h"
#include "sending/mail_send_loop.h"
#include "sending/recipient_list_build.h"
#include "sending/recipient_table.h"
#include "sending/run_observer.h"
#include "sending/sending_limits.h"
#include "sending/sending_profiles.h"
#include "sending/smtp_delivery.h"
#include "store/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

constexpr qint64 kDurableEveryMs = 1000;
constexpr int kTimeoutWarningCount = 20;

SendingRunObserver& Observer()
{
    return Instance<SendingRunObserver>();
}

QString MethodName(int method)
{
    return SendingMethodName(method, "Unknown");
}

bool IsSmtpMethod(int method)
{
    return method == MethodNumber(SendingMethod::Smtp) || method == MethodNumber(SendingMethod::AmazonSmtp);
}

QString BareAddress(const QString& text)
{
    return TextToSmtpAddress(text).GetAddress();
}

}  // namespace

QString NowText()
{
    return DateTimeText(DateTextKind::ShortDateTime, 0, u" ", Now(), true);
}

TdmMailSend& dmMailSend()
{
    return Instance<TdmMailSend>();
}

TdmMailSend::TdmMailSend()
{
    Instance<SendingRunFlags>().AllowPause = true;
}

TdmMailSend::~TdmMailSend()
{
    try {
        CommitWrites();
    } catch (const EError&) {
    }
    m_list.reset();
}

// Writing the recipient table. Every write goes into one open transaction that CommitWrites ends; the run commits
// before each message leaves, so that a message never goes out before its row says that it may have.

void TdmMailSend::BeginWrites()
{
    Database& db = dmQV().SendListDB;
    if (!m_ownTransaction && !db.InTransaction()) {
        db.StartTransaction();
        m_ownTransaction = true;
        m_transactionStart = TickCount();
    }
}

void TdmMailSend::CommitWrites()
{
    Database& db = dmQV().SendListDB;
    if (m_ownTransaction) {
        m_ownTransaction = false;
        if (db.InTransaction())
            db.Commit(false);
    }
    if (db.IsOpen() && TickCount() - m_lastFlush >= kDurableEveryMs) {
        FlushSendList();
        m_lastFlush = TickCount();
    }
    if (!m_unstamped.isEmpty() && TickCount() - m_lastStamp >= kDurableEveryMs)
        StampSentMembers();
}

void TdmMailSend::NoteSent(const QString& address)
{
    if (m_stamp)
        m_unstamped.append(address);
}

void TdmMailSend::StampSentMembers()
{
    m_lastStamp = TickCount();
    if (m_unstamped.isEmpty() || !m_stamp)
        return;
    const QStringList addresses = std::exchange(m_unstamped, {});
    try {
        StampMembersSentTo(addresses, m_stamp->MessageId, m_stamp->HistoryCode);
    } catch (const std::exception& error) {
        AddToSendLog("Error recording the members' sent messages: " + ErrorText(error));
    }
}

// The send log

void TdmMailSend::AddToSendLog(const QString& text, bool ensureFolder)
{
    AddToDebugLog("SEND LOG", "%s", text);
    TVtLogFile& log = dmQV().SendingLog;
    const TDeliverySettings& settings = Instance<TDeliverySettings>();
    if (settings.DisableSendingLogs || log.Filename().isEmpty())
        return;
    if (ensureFolder && !QDir().mkpath(QFileInfo(log.Filename()).absolutePath()))
        return;
    if (text.isEmpty())
        log.AddBlankLine();
    else
        log.Add(text);
    if (log.Filename() != m_checkedLogFile) {
        m_checkedLogFile = log.Filename();
        m_logIsTestSend = QFileInfo(m_checkedLogFile) == QFileInfo(GetSettingsFolder() + "TestSend.txt");
    }
    if (!m_logIsTestSend)
        Instance<TDeliverySettings>().LastUsedLogFile = log.Filename();
    Observer().AddSendLogLine(text);
}

void TdmMailSend::WriteStatusLine(const QString& address, bool success, const QString& errorText)
{
    const TVtLogFile& log = dmQV().SendingLog;
    if (!Instance<TDeliverySettings>().OutputSendingStatusFile || !log.Enabled() || log.Filename().isEmpty())
        return;
    QFile file(QFileInfo(log.Filename()).path() + '/' + QFileInfo(log.Filename()).completeBaseName() + ".csv");
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    QString text = errorText;
    text.replace("\r\n", ", ").replace('\n', ", ").replace('\r', ", ");
    const QString line = Now().ToQDateTime().toString("yyyy-MM-dd hh:mm:ss") + ',' + address + ',' +
                         (success ? "Success" : "Failure") + ',' + (success ? "-" : text) + '\n';
    file.write(line.toUtf8());
}

// Preparation

bool TdmMailSend::PrepareDelivery(const DeliveryPreparation& preparation)
{
    TSmtpAddress sender = preparation.Sender;
    if (!sender.IsValid())
        sender = Instance<TSendingProfiles>().GetSenderAddress(SendingRole::Administrator);

    TVtLogFile& log = dmQV().SendingLog;
    log.SetFilename(preparation.LogFile);
    const QFileInfo logFile(preparation.LogFile);
    const bool smallLog = !logFile.exists() || logFile.size() < 10240;

    AddToSendLog(Format("Commencing Message Delivery at %s", NowText()), true);
    AddToSendLog(Format("%s Release: %s (%s)", "Quorvane", AppProductVersionText(), AppFileVersionText()));
    AddToSendLog(Format("Message Recipient Count: %d", preparation.RecipientCount));
    AddToSendLog(Format("Sending Profile: %s", preparation.ProfileName));
    AddToSendLog(Format("Sending Method: %s", MethodName(preparation.Method)));
    AddToSendLog(Format("Sender: %s", sender.GetDisplayText()));
    if (smallLog) {
        AddToSendLog({});
        AddToSendLog("Mail Sending Parameters:");
        AddToSendLog({});
        AddToSendLog("Subject: " + preparation.Message.Subject);
        if (preparation.Message.HTML) {
            AddToSendLog("Format: HTML");
            AddToSendLog("HTML Body: " + preparation.Message.Body);
        } else {
            AddToSendLog("Format: Plain text");
            AddToSendLog("Body: " + preparation.Message.Body);
        }
        AddToSendLog(QString("Personalized: ") + (preparation.Personalized ? "True" : "False"));
        if (preparation.Message.Urgent)
            AddToSendLog("Urgent: True");
        if (preparation.Attachments)
            AddToSendLog(Format("Attachment Count: %d", preparation.Attachments->size()));
    } else {
        AddToSendLog("Subject: " + preparation.Message.Subject);
    }

    RecipientCount = preparation.RecipientCount;
    FixedTo = preparation.To;
    FixedCc = preparation.Cc;
    FixedBcc = preparation.Bcc;
    Message = preparation.Message;
    Personalized = preparation.Personalized;
    DateFormat = preparation.DateFormat;
    DateCurrentYear = preparation.DateCurrentYear;
    Sender = sender;
    TokenList = preparation.Tokens.value_or(QStringList());
    DefaultsList = preparation.Defaults.value_or(QStringList());

    Attachments.clear();
    const QStringList entries = preparation.Attachments.value_or(QStringList());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString& entry = entries[i];
        if (smallLog)
            AddToSendLog(Format("Attachment %d: %s", i, entry));
        const QString file = CidMarkerFileName(entry);
        const bool web =
            file.startsWith("http://", Qt::CaseInsensitive) || file.startsWith("https://", Qt::CaseInsensitive);
        if (web || GetPersonalizationTokens(file) || QFileInfo::exists(file)) {
            Attachments.append(entry);
            continue;
        }
        if (!Confirm(Format("The attached file, %s, cannot be located. Do you still want to send this message?", file),
                     MessageType::Warning))
            return false;
    }
    AddToSendLog({});
    return true;
}

// Starting a run

bool TdmMailSend::CheckInternetConnection(int method, bool ask)
{
    static constexpr int kNetworkMethods[] = {2, 4, 5, 6, 7};
    if (std::find(std::begin(kNetworkMethods), std::end(kNetworkMethods), method) == std::end(kNetworkMethods) ||
        !Instance<TDebugSettings>().CheckForInternetConnection || IsConnectedToInternet())
        return true;
    if (!ask)
        return false;
    return MessageDialog({.Text = "You do not appear to be connected to the Internet.  Connect to the Internet and "
                                  "then click OK to proceed.",
                          .Type = MessageType::Information,
                          .Buttons = {Answer::Ok, Answer::Cancel}}) == Answer::Ok;
}

bool TdmMailSend::Batch_SendMessages(int maximumCount, const TSendingProfile& profile, int errorMode,
                                     int recipientsPerMessage)
{
    AttemptedCount = SuccessCount = FailureCount = 0;
    LimitReached = false;
    const int method = profile.GetSendingMethod();
    if (method >= 4 && method <= 8 && !Sender.IsValid()) {
        AddToDebugLog("Batch_SendMessages", "Sender NOT specified: %s (%s)", Sender.GetAddress(), MethodName(method));
        LastError = "No reply address";
        if (Instance<TSendingSettings>().ShowSendingErrors || errorMode == 2)
            ::ShowError("You have not specified your sender (reply) address.  You can do this under File > Options, "
                        "Sending.");
        return false;
    }
    if (!CheckInternetConnection(method, true))
        return true;

    if (method == MethodNumber(SendingMethod::BuiltInSmtpServer) || Personalized)
        recipientsPerMessage = 1;
    recipientsPerMessage = std::max(recipientsPerMessage, 1);
    if (method == MethodNumber(SendingMethod::TestSender)) {
        const QDir folder = QFileInfo(dmQV().SendingLog.Filename()).dir();
        for (const QString& name : folder.entryList({"TestSend*.txt"}, QDir::Files))
            QFile::remove(folder.filePath(name));
    }
    AddToSendLog("Commencing Send (" + MethodName(method) + ")", true);
    ProcessingState() = RunState::Running;
    m_profile = profile;

    bool result = true;
    try {
        if (SendListActive()) {
            m_list = OpenSendListCursor();
            m_list->First();
            const auto stamp = TableStamps.constFind(SendListFileName());
            if (stamp != TableStamps.cend())
                m_stamp = *stamp;
        }
        const bool bulk =
            method == MethodNumber(SendingMethod::Sms) || method == MethodNumber(SendingMethod::BuiltInSmtpServer) ||
            method == MethodNumber(SendingMethod::AmazonSes) ||
            (IsSmtpMethod(method) && UsesMultiConnectionSMTP(profile) && !UsesPipeline(profile, recipientsPerMessage));
        if (bulk) {
            m_run = std::make_unique<LoopState>();
            m_run->MaximumCount = maximumCount;
            const QString errorBefore = LastError;
            LastError.clear();
            SendMail({.To = FixedTo,
                      .Cc = FixedCc,
                      .Bcc = FixedBcc,
                      .MaximumCount = maximumCount,
                      .RecipientCount = RecipientCount,
                      .FromTable = m_list != nullptr,
                      .RecipientsPerMessage = recipientsPerMessage,
                      .ConnectPerMessage = false,
                      .ErrorMode = errorMode,
                      .Sender = Sender,
                      .Profile = profile,
                      .Attachments = Attachments,
                      .Message = Message});
            // A run that could not start is an error, so that its task does not fall due again at once; a pause,
            // an abort or a reached limit is none.
            const bool stopped = ProcessingState() != RunState::Running || LimitReached;
            if (AttemptedCount == 0 && !LastError.isEmpty() && !stopped) {
                result = false;
                // The bulk sender kept silent in mode 0; the run that never started is shown all the same.
                if (errorMode == 0)
                    ::ShowSendError("An error was encountered sending your e-mail: \r\n\r\n" + LastError, true);
            } else if (LastError.isEmpty())
                LastError = errorBefore;
        } else {
            SendMessages(maximumCount, profile, recipientsPerMessage);
        }
    } catch (const std::exception& error) {
        LastError = ErrorText(error);
        AddToSendLog("Error while sending your e-mail: " + LastError);
        // Shown even where the caller asked for no dialogs (a task's run): the error display decides, by "Always
        // show sending errors" and "Don't show for this task", whether the user sees it.
        const QString text = "An error was encountered sending your e-mail: \r\n\r\n" + LastError;
        if (errorMode == 2)
            ShowInformation(text);
        else
            ::ShowSendError(text, true);
        result = false;
    }
    CommitWrites();
    StampSentMembers();
    m_stamp.reset();
    m_run.reset();
    AddToSendLog({});
    AddToSendLog(QString(72, '*'));
    AddToSendLog({});
    FlushSendList();
    m_list.reset();
    dmQV().SendingLog.Close();
    dmQV().SendingLog.SetFilename({});
    return result;
}

// The recipient loop

bool TdmMailSend::UsesPipeline(const TSendingProfile& profile, int recipientsPerMessage) const
{
    // A message to several, and a pause between messages, go one at a time on one connection.
    return IsSmtpMethod(profile.GetSendingMethod()) && recipientsPerMessage == 1 && m_list &&
           Instance<TSendingSettings>().StaggerDelay <= 0;
}

void TdmMailSend::SendMessages(int maximumCount, const TSendingProfile& profile, int recipientsPerMessage)
{
    Batch_ResetVars();
    StartSendTimer();
    m_run = std::make_unique<LoopState>();
    LoopState& run = *m_run;
    run.MaximumCount = maximumCount;
    run.Profile = profile;
    run.Method = profile.GetSendingMethod();
    run.RecipientsPerMessage = recipientsPerMessage;
    run.Total = maximumCount > 0 && maximumCount < RecipientCount ? maximumCount : RecipientCount;
    To = FixedTo;
    Cc = FixedCc;
    Bcc = FixedBcc;
    Observer().OpenProgress();

    struct Cleanup {
        TdmMailSend& engine;
        ~Cleanup()
        {
            try {
                engine.CommitWrites();
                if (engine.m_run && engine.m_run->Stopped)
                    engine.ReturnUnsentBatch(*engine.m_run);
                engine.CommitWrites();
            } catch (const std::exception& error) {
                AddToDebugLog("_SendMessages", "Error: %s", ErrorText(error));
            }
            if (engine.m_run && IsSmtpMethod(engine.m_run->Method))
                engine.DisconnectSMTP();
            // The window ends on the run's exact counts, whatever its pace let through before.
            if (engine.m_run)
                engine.ShowProgress(*engine.m_run);
            Observer().CloseSendLogWindow();
            Observer().CloseProgress();
        }
    } cleanup{*this};

    if (UsesPipeline(profile, recipientsPerMessage)) {
        SendPipelined(run);
        return;
    }
    if (IsSmtpMethod(run.Method)) {
        UpdateProgress(run, {});
        const TSmtpSettings& smtp = profile.SmtpSettings;
        if (smtp.Authentication == SmtpAuthentication::PopBeforeSmtp && !AuthenticateViaPOP(smtp.AuthPOP, false))
            throw EError("Unable to authenticate sending via POP");
        if (!ConnectSMTP(smtp))
            throw EError("Unable to connect to your SMTP Server: " + m_smtp->ErrorText);
    }
    if (!m_list)
        throw EError("No recipient table is open");

    m_list->First();
    AddToDebugLog("_SendMessages", "SendList Count: %d", m_list->RecordCount());
    bool limitStop = false;
    while (!m_list->Eof()) {
        const int status = m_list->Get(SendList::SendStatus);
        AddToDebugLog("_SendMessages", "Processing %s: Send=%d", m_list->Get(SendList::Email), status);
        if (status == static_cast<int>(SendStatus::Pending)) {
            if (!ProcessRow(run))
                break;
            if (run.Stopped)
                break;
            if (maximumCount > 0 && run.Processed >= maximumCount)
                break;
            if (ExceededMaximumSendingCountForPeriod(run.Method)) {
                LimitReached = true;
                limitStop = true;
                AddToDebugLog("_SendMessages", "Exceeded ISP Sending Limit of: %d",
                              Instance<TSendingRestrictions>().CountRestrictionMaxRecipients);
                if (run.Method == MethodNumber(SendingMethod::AmazonSes))
                    AddToDebugLog("_SendMessages", "Amazon Daily Limit: %d",
                                  Instance<SendingLimits>().Amazon.MaxRecipientsPerDay);
                break;
            }
        }
        m_list->Next();
    }
    Q_UNUSED(limitStop);
    if (run.Stopped)
        return;
    if (Bcc.size() > FixedBcc.size() || Cc.size() > FixedCc.size() || To.size() > FixedTo.size())
        SendBatch(run);
    if (!run.Stopped)
        AddToSendLog(Format("Send to %d recipients has been completed", run.Processed));
}

bool TdmMailSend::ProcessRow(LoopState& run)
{
    Table& list = *m_list;
    run.Address = list.Get(SendList::Email);
    run.Name = list.Get(SendList::FullName);
    run.Values = list.Get(SendList::PersonalizedFields).split("\r\n", Qt::SkipEmptyParts);
    AddToDebugLog("_SendMessages", "Fields for %s: %s", run.Address, run.Values.join("|"));
    const TSmtpAddress recipient = MakeSmtpAddress(run.Address, run.Name);
    UpdateProgress(run, recipient.GetDisplayText());

    LetEventsThrough();
    if (ProcessingState() != RunState::Running) {
        AddToDebugLog("_SendMessages", "Sending Cancelled: %d", static_cast<int>(ProcessingState()));
        run.Stopped = true;
        return false;
    }

    const qint64 rowId = list.Get(SendList::Index);
    if (!IsSafeEnvelopeAddress(run.Address.trimmed()) || !IsSafeEnvelopeAddress(recipient.GetAddress())) {
        // An address that would end the command it goes into is never given to a server.
        SetCurrentRecipientSendAttempted(0);
        SetCurrentRecipientSendFailed("Invalid recipient address");
        ++run.Processed;
        return true;
    }
    if (run.CurrentBatch == 0)
        run.CurrentBatch = NewBatchID();
    SetCurrentRecipientSendAttempted(run.CurrentBatch);
    run.BatchRows.append(rowId);

    const QString display = recipient.GetDisplayText();
    if (run.RecipientsPerMessage == 1) {
        To.append(display);
    } else {
        switch (Instance<TDeliverySettings>().SendField) {
        case 0: To.append(display); break;
        case 1: Cc.append(display); break;
        default: Bcc.append(display); break;
        }
    }
    if (run.RecipientsPerMessage == 1 || run.BatchCounter + 1 == run.RecipientsPerMessage) {
        SendBatch(run);
        // Recording a batch moves the cursor; the walk goes on from this row.
        list.FindId(rowId);
    } else {
        ++run.BatchCounter;
    }
    ++run.Processed;
    return true;
}

void TdmMailSend::SendBatch(LoopState& run)
{
    LastMessageError.clear();
    if (!run.FirstMessage) {
        // Nothing waits uncommitted through the countdown.
        CommitWrites();
        const int staggerDelay = Instance<TSendingSettings>().StaggerDelay;
        const PacingResult result = DelaySendingOfNextMessage(staggerDelay, true);
        if (result == PacingResult::Abort)
            ConfirmStopSending(RunState::Cancel);
        else if (result == PacingResult::Pause)
            ConfirmStopSending(RunState::Pause);
        if (ProcessingState() != RunState::Running) {
            run.Stopped = true;
            ReturnUnsentBatch(run);
            To = FixedTo;
            Cc = FixedCc;
            Bcc = FixedBcc;
            run.CurrentBatch = 0;
            run.BatchCounter = 0;
            return;
        }
        // A declined confirmation sends the batch that was waiting.
    }
    run.FirstMessage = false;

    const QList<qint64> rows = run.BatchRows;
    run.BatchRows.clear();
    CommitWrites();
    if (run.RecipientsPerMessage == 1) {
        const bool ok = SendCurrentMessage(run.Address, &run.Values, 1, false, run.Profile);
        // The engine's own cursor stays on the row while its message goes out; finding it again would read a
        // window of rows for every message.
        if (!rows.isEmpty() && (m_list->Get(SendList::Index) == rows.first() || m_list->FindId(rows.first())))
            RecordResultOnCurrent(ok, LastMessageError);
    } else {
        const bool ok = SendCurrentMessage({}, nullptr, 1, false, run.Profile);
        SetRecipientSendSuccessOrFailure(run.CurrentBatch, {}, LastMessageError, ok);
    }
    To = FixedTo;
    Cc = FixedCc;
    Bcc = FixedBcc;
    run.CurrentBatch = 0;
    run.BatchCounter = 0;
}

void TdmMailSend::ReturnUnsentBatch(LoopState& run)
{
    if (run.BatchRows.isEmpty() || !m_list)
        return;
    const qint64 current = m_list->Active() && !m_list->IsEmpty() ? m_list->Get(SendList::Index) : 0;
    BeginWrites();
    for (const qint64 rowId : std::as_const(run.BatchRows)) {
        if (m_list->FindId(rowId) && m_list->Get(SendList::SendStatus) == static_cast<int>(SendStatus::Attempted)) {
            SetRecipientStatus(*m_list, SendStatus::Pending, 0);
            AttemptedCount = std::max(AttemptedCount - 1, 0);
        }
    }
    run.BatchRows.clear();
    CommitWrites();
    if (current)
        m_list->FindId(current);
}

void TdmMailSend::UpdateProgress(LoopState& run, const QString& recipient)
{
    // Measured at every message, so that the smoothed speed that the task keeps does not depend on the window's pace.
    if (run.Processed > 0)
        run.SecondsPerMessage = GetAverageSendSeconds(run.Processed, run.Method);
    run.Recipient = recipient;
    if (run.Pace.Due())
        ShowProgress(run);
}

void TdmMailSend::ShowProgress(const LoopState& run)
{
    const QString& recipient = run.Recipient;
    SendProgressDisplay progress;
    progress.Task = TaskCaption.isEmpty()
                        ? Format("Sending messages to %s recipients using ", FormatThousands(run.Total)) + '"' +
                              run.Profile.GetProfileName() + '"'
                        : TaskCaption;
    progress.SubjectCaption = TaskName.isEmpty() ? "Subject:" : "Name:";
    progress.Subject = TaskName.isEmpty() ? Message.Subject : TaskName;
    const int percent = PercentDone(run.Processed, run.Total);
    progress.Percent = percent;
    progress.ApplicationTitle = Format("Quorvane (Sending - %d%%)", percent);
    progress.SendCount = Format("%d%% (%s of %s)", percent, FormatThousands(run.Processed), FormatThousands(run.Total));
    progress.Status =
        recipient.isEmpty() ? QStringLiteral("Connecting to mail server") : "Sending e-mail to " + recipient;
    progress.TimeTaken = DurationText(ElapsedSendSeconds(), false, false);
    if (SuccessCount > 0 && FailureCount == 0)
        progress.SuccessRate = "100%";
    else if (SuccessCount + FailureCount > 0)
        progress.SuccessRate =
            Format("%d%% (%d failures)", PercentDone(SuccessCount, SuccessCount + FailureCount), FailureCount);
    if (run.Processed > 0) {
        const double seconds = run.SecondsPerMessage;
        if (seconds > 0)
            progress.SendSpeed = Format("%s Recip/Hour", FormatThousands(qRound64(3600 / seconds)));
        progress.TimeRemaining = TimeRemainingText(
            {.Sent = run.Processed, .Total = run.Total, .Method = run.Method, .SecondsPerRecipient = seconds});
    }
    Observer().UpdateProgress(progress);
}

bool TdmMailSend::SendCurrentMessage(const QString& address, const QStringList* values, int errorMode,
                                     bool connectPerMessage, const TSendingProfile& profile)
{
    ProcessingState() = RunState::Running;
    const std::optional<MailCall> call = PersonalizedCall(address, values, errorMode, connectPerMessage, profile);
    return call && SendMail(*call);
}

std::optional<MailCall> TdmMailSend::PersonalizedCall(const QString& address, const QStringList* values, int errorMode,
                                                      bool connectPerMessage, const TSendingProfile& profile,
                                                      bool texts)
{
    ResetRandomFieldValue();
    const TSmtpAddress recipient = MakeSmtpAddress(address, m_run ? m_run->Name : QString());

    QStringList attachments = Attachments;
    const bool tokenedAttachments = std::any_of(Attachments.begin(), Attachments.end(),
                                                [](const QString& entry) { return GetPersonalizationTokens(entry); });
    if (tokenedAttachments && values) {
        attachments = GetPersonalizedAttachments(
            {.Entries = Attachments,
             .Recipient = recipient,
             .ReportMissing = [this](const QString& line) { AddToSendLog(line); },
             .CurrentYearText = DateCurrentYear,
             .DateFormat = DateFormat,
             .Sender = Sender,
             .Defaults = DefaultsList.isEmpty() ? std::nullopt : std::optional<QStringList>(DefaultsList),
             .Values = *values,
             .Tokens = TokenList});
    }

    const bool personalize = Personalized && values && !TokenList.isEmpty();
    const auto personalized = [&](const QString& text, bool html) {
        if (!personalize)
            return text;
        return ReplacePersonalizationFields(
            {.Text = text,
             .IsHTML = html,
             .Recipient = recipient,
             .CurrentYearText = DateCurrentYear,
             .DateFormat = DateFormat,
             .Signature = GetSendingSignatureText(profile.Signature, html, false),
             .Sender = Sender,
             .Defaults = DefaultsList.isEmpty() ? std::nullopt : std::optional<QStringList>(DefaultsList),
             .Values = *values,
             .Tokens = TokenList});
    };

    TSmtpAddress sender = Sender;
    if (GetPersonalizationTokens(Sender.GetDisplayText())) {
        sender = TextToSmtpAddress(personalized(Sender.GetDisplayText(), false));
        if (!sender.IsValid() || GetPersonalizationTokens(sender.GetAddress()))
            sender = profile.Sender;
    }

    if (Message.HTML && !profile.CheckHtmlCapable()) {
        AddToSendLog("Check Sending Format failed - SendCancelled");
        LastError = LastMessageError = "Cancelled - Sending Format does not support HTML";
        ProcessingState() = RunState::Cancel;
        return std::nullopt;
    }
    TVtMessage message = Message;
    if (texts) {
        message.Subject = personalized(Message.Subject, false);
        message.Body = personalized(Message.Body, Message.HTML);
        message.PlainTextBody = personalized(Message.PlainTextBody, false);
    }
    return MailCall{.To = To,
                    .Cc = Cc,
                    .Bcc = Bcc,
                    .RecipientsPerMessage = 1,
                    .ConnectPerMessage = connectPerMessage,
                    .ErrorMode = errorMode,
                    .Sender = sender,
                    .Profile = profile,
                    .Attachments = attachments,
                    .Message = message};
}

// Recording results

int TdmMailSend::NewBatchID()
{
    auto* random = QRandomGenerator::global();
    // The row's ID, not its position: counting the rows before the current one reads the table up to it, for every
    // message of a run.
    if (m_list && m_list->Active() && !m_list->IsEmpty() && !m_list->Eof())
        return static_cast<int>(m_list->Get(SendList::Index) * 100 + random->bounded(1, 99));
    return 3 + static_cast<int>(random->bounded(2147483637));
}

void TdmMailSend::SetCurrentRecipientSendAttempted(int batchId)
{
    ++AttemptedCount;
    try {
        BeginWrites();
        SetRecipientStatus(*m_list, SendStatus::Attempted, batchId);
        if (TickCount() - m_transactionStart >= kDurableEveryMs)
            CommitWrites();
    } catch (const EError& error) {
        AddToSendLog("SetCurrentRecipientSendAttempted Error: " + error.Message());
        if (error.Message().contains("8965") || error.Message().contains("Corrupt", Qt::CaseInsensitive))
            ::ShowError("Your sending table is corrupt and needs to be repaired");
        else
            ::ShowError("Error recording sent status: " + error.Message());
    }
}

void TdmMailSend::RecordResultOnCurrent(bool success, const QString& errorText)
{
    if (success)
        SetCurrentRecipientSendSucceeded();
    else
        SetCurrentRecipientSendFailed(errorText);
}

void TdmMailSend::SetCurrentRecipientSendSucceeded()
{
    RecordSucceeded(*m_list);
}

void TdmMailSend::SetCurrentRecipientSendFailed(const QString& errorText)
{
    RecordFailed(*m_list, errorText);
}

void TdmMailSend::RecordSucceeded(Table& list)
{
    CountSucceeded(list.Get(SendList::Email));
    try {
        BeginWrites();
        SetRecipientStatus(list, SendStatus::Sent, 0);
    } catch (const EError& error) {
        throw EError("Error recording sent status: " + error.Message());
    }
}

void TdmMailSend::RecordFailed(Table& list, const QString& errorText)
{
    CountFailed(list.Get(SendList::Email), errorText);
    try {
        BeginWrites();
        SetRecipientStatus(list, SendStatus::Failed, 0);
    } catch (const EError& error) {
        throw EError("Error recording sent status: " + error.Message());
    }
}

void TdmMailSend::CountSucceeded(const QString& address)
{
    CountSucceeded(address, NowText());
}

void TdmMailSend::CountFailed(const QString& address, const QString& errorText)
{
    CountFailed(address, errorText, NowText());
}

void TdmMailSend::CountSucceeded(const QString& address, const QString& at)
{
    ++SuccessCount;
    AddToDebugLog("SetCurrentRecipientSendSucceeded", "Incremented SendSuccess to: %d", SuccessCount);
    ConsecutiveTimeouts = 0;
    NoteSent(address);
    AddToSendLog(Format("%s: SUCCESS at %s", address, at));
    WriteStatusLine(address, true, {});
}

void TdmMailSend::CountFailed(const QString& address, const QString& errorText, const QString& at)
{
    ++FailureCount;
    AddToDebugLog("SetCurrentRecipientSendSucceeded", "Incremented SendFailure to: %d", FailureCount);
    if (IsTimedOutText(errorText))
        ++ConsecutiveTimeouts;
    if (ConsecutiveTimeouts > kTimeoutWarningCount && !TimeoutWarningShown) {
        TimeoutWarningShown = true;
        ::ShowSendError(
            Format("You have encountered more than %d consecutive timeouts.  Ensure that Quorvane has access to the "
                   "Internet and destination mail server.  If you are sending large messages ensure that your "
                   "time-out setting is not set too low.",
                   kTimeoutWarningCount),
            true);
    }
    const QString trimmed = errorText.trimmed();
    AddToSendLog(Format("%s: FAILURE at %s%s", address, at, trimmed.isEmpty() ? QString() : " (" + trimmed + ")"));
    WriteStatusLine(address, false, errorText);
}

int TdmMailSend::SetRecipientSendSuccessOrFailure(int batchId, const QString& address, const QString& errorText,
                                                  bool success, qint64 recordHint)
{
    int rows = 0;
    if (!m_list)
        return 0;
    Table& list = *m_list;
    const bool atEnd = list.Eof();
    const Bookmark place = list.GetBookmark();
    try {
        if (batchId > 0) {
            while (list.Locate({"BatchID"}, {batchId}, {.CaseInsensitive = false})) {
                RecordResultOnCurrent(success, errorText);
                ++rows;
            }
        } else {
            const QString bare = BareAddress(address);
            bool found = false;
            if (recordHint >= 0 && list.FindId(recordHint) && list.Get(SendList::Email) == bare)
                found = true;
            if (!found)
                found = list.Locate({"Email"}, {bare});
            if (found) {
                RecordResultOnCurrent(success, errorText);
                rows = 1;
            }
        }
    } catch (const EError& error) {
        AddToDebugLog("SetRecipientSendSuccessOrFailure", "Error: %s", error.Message());
    }
    AddToDebugLog("SetRecipientSendSuccessOrFailure", "Batch %d: %d", batchId, rows);
    if (place.IsValid())
        list.GotoBookmark(place);
    if (atEnd)
        list.Last(), list.Next();
    return rows;
}

bool TdmMailSend::GetPersonalizationFieldsForRecipient(const QString& address, qint64 recordHint, QStringList& values)
{
    values.clear();
    if (!m_list)
        return false;
    Table& list = *m_list;
    const Bookmark place = list.GetBookmark();
    bool found = false;
    try {
        const QString bare = BareAddress(address);
        found = recordHint >= 0 && list.FindId(recordHint) && list.Get(SendList::Email) == bare;
        if (!found)
            found = list.Locate({"Email"}, {bare});
        if (found) {
            values = list.Get(SendList::PersonalizedFields).split("\r\n", Qt::SkipEmptyParts);
            AddToDebugLog("GetPersonalizationFieldsForRecipient", "Fields for %s: %s", address, values.join("|"));
        }
    } catch (const EError& error) {
        AddToDebugLog("GetPersonalizationFieldsForRecipient", "Error: %s", error.Message());
    }
    if (place.IsValid())
        list.GotoBookmark(place);
    return found;
}

bool TdmMailSend::TakeNextRecipient(BulkRecipient& recipient)
{
    if (!m_list || !m_run)
        return false;
    Table& list = *m_list;
    if (m_run->MaximumCount > 0 && m_run->Processed >= m_run->MaximumCount)
        return false;
    while (!list.Eof() && list.Get(SendList::SendStatus) != static_cast<int>(SendStatus::Pending))
        list.Next();
    if (list.Eof())
        return false;
    recipient.RowId = list.Get(SendList::Index);
    recipient.Email = list.Get(SendList::Email);
    recipient.FullName = list.Get(SendList::FullName);
    recipient.Values = list.Get(SendList::PersonalizedFields).split("\r\n", Qt::SkipEmptyParts);
    recipient.BatchId = NewBatchID();
    SetCurrentRecipientSendAttempted(recipient.BatchId);
    // The sender offers the message as soon as it has the row.
    CommitWrites();
    ++m_run->Processed;
    list.Next();
    return true;
}

void TdmMailSend::RecordRecipientResult(qint64 rowId, bool success, const QString& errorText)
{
    if (!m_list)
        return;
    const Bookmark place = m_list->GetBookmark();
    const bool atEnd = m_list->Eof();
    if (m_list->FindId(rowId))
        RecordResultOnCurrent(success, errorText);
    if (TickCount() - m_transactionStart >= kDurableEveryMs)
        CommitWrites();
    if (atEnd) {
        m_list->Last();
        m_list->Next();
    } else if (place.IsValid()) {
        m_list->GotoBookmark(place);
    }
}

void TdmMailSend::ReturnRecipient(qint64 rowId)
{
    if (!m_list)
        return;
    const Bookmark place = m_list->GetBookmark();
    const bool atEnd = m_list->Eof();
    if (m_list->FindId(rowId) && m_list->Get(SendList::SendStatus) == static_cast<int>(SendStatus::Attempted)) {
        BeginWrites();
        SetRecipientStatus(*m_list, SendStatus::Pending, 0);
        AttemptedCount = std::max(AttemptedCount - 1, 0);
        if (m_run)
            m_run->Processed = std::max(m_run->Processed - 1, 0);
        CommitWrites();
    }
    if (atEnd) {
        m_list->Last();
        m_list->Next();
    } else if (place.IsValid()) {
        m_list->GotoBookmark(place);
    }
}

void TdmMailSend::SetLastError(const QString& text)
{
    LastError = text;
    LastMessageError = text;
}

void TdmMailSend::FlushSendList()
{
    try {
        Database& db = dmQV().SendListDB;
        if (db.IsOpen() && !db.InTransaction())
            db.Flush();
    } catch (const EError& error) {
        AddToSendLog("Error encountered flushing buffers: " + error.Message());
    }
}

// Bookkeeping

void TdmMailSend::Batch_ResetVars()
{
    AddToDebugLog("Batch_ResetVars", "Start");
    ResetSendingRunFlags();
    TimeoutWarningShown = false;
    ConsecutiveTimeouts = 0;
}

void TdmMailSend::StartSendTimer()
{
    StartTick = SpeedTick = TickCount();
    SpeedCount = 0;
    AverageMsPerMessage = 0;
}

int TdmMailSend::ElapsedSendSeconds() const
{
    return static_cast<int>((TickCount() - StartTick) / 1000);
}

double TdmMailSend::GetAverageSendSeconds(int done, int method)
{
    const auto smooth = [](double sample, double old) { return (sample + 30 * (old != 0 ? old : sample)) / 31; };
    if (done - SpeedCount > 0) {
        const double sample = static_cast<double>(TickCount() - SpeedTick) / (done - SpeedCount);
        if (sample > 0) {
            AverageMsPerMessage = smooth(sample, AverageMsPerMessage);
            TAverageDeliveryTimes& times = Instance<TAverageDeliveryTimes>();
            times.SetForMethod(method, smooth(sample / 1000, times.GetForMethod(method)));
            TaskSecondsPerRecipient = smooth(sample / 1000, TaskSecondsPerRecipient);
        }
    }
    return AverageMsPerMessage / 1000;
}

void TdmMailSend::ShowError(const QString& text, int errorMode)
{
    if (errorMode != 0)
        ::ShowSendError(text, errorMode != 2);
}
