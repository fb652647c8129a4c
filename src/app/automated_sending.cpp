#include "app/automated_sending.h"

#include "app/main_window_services.h"
#include "app/program_start.h"
#include "app/sending_timer.h"
#include "database/current_member.h"
#include "database/data_module.h"
#include "database/database_info.h"
#include "database/member_lookup.h"
#include "database/record_accessors.h"
#include "database/sql_dates.h"
#include "database/sql_names.h"
#include "database/tables.h"
#include "exchange/member_export.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/text.h"
#include "members/custom_fields.h"
#include "members/group_names.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "members/statistics.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "requests/delayed_messages.h"
#include "sending/mail_send.h"
#include "sending/send_tasks.h"
#include "sending/sending_limits.h"
#include "sending/sending_profiles.h"
#include "sending/task_run.h"
#include "store/table.h"

#include <QFile>

#include <chrono>
#include <optional>

namespace {

constexpr int kOutlookMethod = 3;
constexpr int kSmtpMethod = 4;
constexpr int kSesSmtpMethod = 7;

/// Whether the engine was made in this run, for its one log line.
struct EngineCreation {
    bool Created = false;
};

Table& Tasks()
{
    return dmQV().tblSendTasks;
}

QStringList Lines(const QString& text)
{
    QString normal = text;
    normal.replace("\r\n", "\n");
    QStringList lines = normal.split('\n', Qt::SkipEmptyParts);
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    return lines;
}

/// The due automated tasks, in the order of their next send.
QList<int> DueAutomatedTasks(DateTime now)
{
    const QString filter =
        Format("(%s<>%d) AND (%s<=%s)", SqlField("MessageType"), 0, SqlField("NextSend"), DateTimeToSQLStr(true, now));
    AddToDebugLog("SendAutomatedMessages", "tblSendTasks.Filter: %s", filter);
    Table tasks(dmQV().DBQV, "qvn_task");
    tasks.Open();
    tasks.SetIndexName("ByNextSend");
    tasks.SetFilter(filter);
    tasks.SetFiltered(true);
    QList<int> due;
    for (tasks.First(); !tasks.Eof(); tasks.Next())
        due << tasks.Get(SendTask::Index);
    return due;
}

/// The lists of the current task.
struct TaskLists {
    QStringList To;
    QStringList Cc;
    QStringList Bcc;
    QStringList Attachments;

    static TaskLists OfCurrentTask()
    {
        const Table& task = Tasks();
        return {.To = Lines(task.Get(SendTask::SendCustomToRecip)),
                .Cc = Lines(task.Get(SendTask::SendCustomCCRecip)),
                .Bcc = Lines(task.Get(SendTask::SendCustomBCCRecip)),
                .Attachments = Lines(task.Get(SendTask::Attachments))};
    }

    TSmtpAddress Addressee() const { return To.isEmpty() ? TSmtpAddress() : TextToSmtpAddress(To.first()); }
};

// The rules that make a queued message pointless.

bool MemberExists(int memberId)
{
    return dmQV().DBQV.QueryValue(R"(SELECT count(*) FROM "qvn_main" WHERE "Index"=?)", {memberId}).AsInt() > 0;
}

bool IsMemberOfGroup(int memberId, int groupId)
{
    return dmQV()
               .DBQV
               .QueryValue(R"(SELECT count(*) FROM "qvn_link" WHERE "UserID"=? AND "GroupID"=?)", {memberId, groupId})
               .AsInt() > 0;
}

DateTime LastActivityOf(int memberId)
{
    const Value value = dmQV().DBQV.QueryValue(R"(SELECT "LastActivity" FROM "qvn_main" WHERE "Index"=?)", {memberId});
    return value.IsNull() ? DateTime() : value.AsDateTime();
}

struct Cancellation {
    int HistoryCode = 0;
    QString Detail;  ///< Empty: the task's name.
    int DetailId = 0;
};

std::optional<Cancellation> CancellationOfCurrentTask(const TaskLists& lists)
{
    const Table& task = Tasks();
    const int checkUser = task.Get(SendTask::CheckUserID);
    const int checkGroup = task.Get(SendTask::CheckUserGroup);
    if (checkUser > 0 && checkGroup > 0 && !IsMemberOfGroup(checkUser, checkGroup))
        return Cancellation{.HistoryCode = HistoryCode::AutomatedCancelledNotInGroup, .DetailId = checkGroup};
    if (checkUser > 0 && !MemberExists(checkUser))
        return Cancellation{.HistoryCode = HistoryCode::AutomatedCancelledNotInList};

    const int addressee = checkUser > 0 ? checkUser : GetMemberIDOfAddress(lists.Addressee());
    if (addressee <= 0)
        return std::nullopt;
    const QString stopGroup = task.Get(SendTask::PersonalizedFields).trimmed();
    if (!stopGroup.isEmpty()) {
        const int groupId = GetGroupIDByName(stopGroup);
        if (groupId > 0 && IsMemberOfGroup(addressee, groupId))
            return Cancellation{.HistoryCode = HistoryCode::AutomatedCancelledTerminateGroup, .DetailId = groupId};
    }
    const StopFieldCondition condition = SplitFieldCondition(task.Get(SendTask::PersonalizedFieldsDefaults).trimmed());
    {
        const QString name = condition.Field.trimmed();
        const QString value = condition.Value.trimmed();
        if (!name.isEmpty() && !value.isEmpty() &&
            GetCustomFieldValueOfMember(addressee, name).trimmed().compare(value, Qt::CaseInsensitive) == 0)
            return Cancellation{.HistoryCode = HistoryCode::AutomatedCancelledTerminateRule,
                                .Detail = Format("%s=%s", name, value)};
    }
    const int stopDays = task.Get(SendTask::DupeCheck);
    if (stopDays > 0) {
        const DateTime last = LastActivityOf(addressee);
        if (!last.IsZero() && Now() - last <= std::chrono::days(stopDays))
            return Cancellation{.HistoryCode = HistoryCode::AutomatedCancelledMemberActive, .DetailId = stopDays};
    }
    return std::nullopt;
}

/// Deletes the current task and notes why in the addressee's history.
void CancelCurrentTask(const Cancellation& cancellation, const TaskLists& lists)
{
    const QString name = GetCurrentTaskDisplayName(60);
    const TSmtpAddress addressee = lists.Addressee();
    AddToDebugLog("SendAutomatedMessages", "Cancelled (%d): %s", cancellation.HistoryCode, name);
    if (DeleteCurrentSendingTaskRecord(false))
        AddToHistoryForAddress(addressee, cancellation.HistoryCode,
                               cancellation.Detail.isEmpty() ? name : cancellation.Detail, cancellation.DetailId);
    else
        AddToHistoryForAddress(addressee, HistoryCode::ErrorRemovingSendingTask, "Unexpected error");
}

/// One run of SendAutomatedMessages: at most one SMTP connection open, for one profile at a time.
class AutomatedRun {
public:
    ~AutomatedRun() { Disconnect(); }

    bool UsedOutlook = false;

    void Connect(TSendingProfile& profile)
    {
        const int id = profile.GetID();
        if (m_openProfile == id)
            return;
        Disconnect();
        try {
            const int method = profile.GetSendingMethod();
            if (method == kSmtpMethod || method == kSesSmtpMethod) {
                TdmMailSend& engine = dmMailSend();
                const TSmtpSettings& smtp = profile.SmtpSettings;
                if (smtp.Authentication == SmtpAuthentication::PopBeforeSmtp &&
                    !engine.AuthenticateViaPOP(smtp.AuthPOP, false))
                    throw EError("Unable to authenticate sending via POP");
                // Parallel connections are the bulk sender's own; it never takes a profile with TLS.
                if (!engine.UsesMultiConnectionSMTP(profile))
                    m_connected = engine.ConnectSMTP(smtp);
            }
        } catch (const std::exception& error) {
            AddToDebugLog("_SMTPConnect", "Error: %s", ErrorText(error));
        }
        m_openProfile = id;
    }

    void Disconnect()
    {
        m_openProfile.reset();
        if (!m_connected)
            return;
        m_connected = false;
        try {
            dmMailSend().DisconnectSMTP();
        } catch (const std::exception& error) {
            AddToDebugLog("_SMTPDisconnect", "Error: %s", ErrorText(error));
        }
    }

    bool SendOneOff(int taskIndex, const TaskLists& lists)
    {
        constexpr char kTag[] = "_SendAutomatedMessage";
        const DateTime start = Now();
        const TSmtpAddress addressee = lists.Addressee();
        TSendingProfile profile = CurrentTaskProfile();
        if (profile.GetSendingMethod() == kOutlookMethod)
            UsedOutlook = true;
        Connect(profile);

        const TVtMessage message = GetCurrentTaskMessage();
        TdmMailSend& engine = dmMailSend();
        const bool sent = engine.SendMessageNow({.To = lists.To,
                                                 .Cc = lists.Cc,
                                                 .Bcc = lists.Bcc,
                                                 .ConnectPerMessage = !m_connected,
                                                 .ErrorMode = 0,
                                                 .Sender = GetCurrentTaskSenderOverride(),
                                                 .Profile = profile,
                                                 .Attachments = lists.Attachments,
                                                 .Message = message});
        if (!LocateSendTask(taskIndex))
            throw EError("Task ID not found");
        Table& task = Tasks();
        task.Edit();
        task.Set(SendTask::RecipientSent, 1);
        task.Set(SendTask::RecipientSentSuccess, sent ? 1 : 0);
        task.Set(SendTask::RecipientSentFailure, sent ? 0 : 1);
        if (!sent)
            task.Set(SendTask::Status, static_cast<int>(TaskStatus::Failed));
        task.Set(SendTask::SendingStartDate, start);
        task.Set(SendTask::SendingLastDate, Now());
        task.Post();
        if (sent) {
            AddToDebugLog(kTag, "Message Sent");
            const QString historyText = task.Get(SendTask::SchedMsgHistoryText);
            if (historyText.size() > 4)
                AddToHistoryForAddress(addressee, HistoryCode::SentScheduledMessage, historyText);
            AddSendingStatistic(3, 1);
        } else {
            AddToDebugLog(kTag, "Message Failed");
            AddToHistoryForAddress(addressee, HistoryCode::AutomatedMessageFailed, engine.LastError);
            SetCurrentSendTaskForResend(engine.LastError);
        }
        return sent;
    }

    bool ForwardToGroup(int taskIndex)
    {
        Disconnect();
        try {
            if (CurrentTaskProfile().GetSendingMethod() == kOutlookMethod)
                UsedOutlook = true;
            return PrepareSendBatchMessageTask(taskIndex, false);
        } catch (const std::exception& error) {
            AddToDebugLog("ForwardMembersMessageToGroup", "Error: %s", ErrorText(error));
            return false;
        }
    }

private:
    std::optional<int> m_openProfile;
    bool m_connected = false;
};

/// A repeating task comes back after its frequency with its counters cleared; any other goes with its files.
void FinishSentTask(int taskIndex)
{
    if (!LocateSendTask(taskIndex))
        return;
    Table& task = Tasks();
    const int frequency = task.Get(SendTask::Frequency);
    if (frequency < 1) {
        DeleteCurrentSendingTaskRecord(false);
        return;
    }
    task.Edit();
    task.Set(SendTask::LastError, QString());
    task.Set(SendTask::RecipientSent, 0);
    task.Set(SendTask::RecipientSentSuccess, 0);
    task.Set(SendTask::RecipientSentFailure, 0);
    task.Set(SendTask::BouncedCount, 0);
    task.Set(SendTask::ResponseCount, 0);
    task.Set(SendTask::UnsubscribedCount, 0);
    task.Set(SendTask::NextSend, Now() + std::chrono::minutes(frequency));
    task.Set(SendTask::SendAttempts, task.Get(SendTask::SendAttempts) + 1);
    task.Set(SendTask::Status, static_cast<int>(TaskStatus::Active));
    task.Post();
}

enum class WalkEnd { AllDone, Stopped };

WalkEnd WalkDueTasks(const QList<int>& due, bool timeSensitiveOnly, bool declined, bool connected, AutomatedRun& run)
{
    constexpr char kTag[] = "SendAutomatedMessages";
    TdmMailSend& engine = dmMailSend();
    int position = 0;
    for (const int taskIndex : due) {
        ++position;
        if (!LocateSendTask(taskIndex))
            continue;
        const TSendingProfile profile = CurrentTaskProfile();
        if (ExceededMaximumSendingCountForPeriod(profile.GetSendingMethod())) {
            AddToDebugLog(kTag, "Sending limit reached");
            return WalkEnd::Stopped;
        }
        bool restricted = false;
        const DateTime next = NextSendingForCurrentSendTask(restricted);
        if (next.IsZero() || (timeSensitiveOnly && !Tasks().Get(SendTask::TimeSensitive)))
            continue;
        if (next > Now())
            return WalkEnd::Stopped;
        if (!UpdateProgress({.Caption = "Sending Automated Messages",
                             .Message = "Sending " + GetCurrentTaskDisplayName(0),
                             .Position = position,
                             .Total = due.size(),
                             .AnimationID = 1004}))
            return WalkEnd::Stopped;

        const TaskLists lists = TaskLists::OfCurrentTask();
        if (const auto cancellation = CancellationOfCurrentTask(lists)) {
            CancelCurrentTask(*cancellation, lists);
            continue;
        }
        if (declined) {
            PauseCurrentSendTask();
            continue;
        }
        // Failed until it has gone: a send that is cut off leaves the task for a retry, never as done.
        SetCurrentSendTaskFailed(false, false);
        if (!connected) {
            SetCurrentSendTaskForResend("Not connected to the Internet");
            continue;
        }
        engine.SetLastError({});
        const int type = Tasks().Get(SendTask::MessageType);
        bool sent = false;
        if (type == static_cast<int>(TaskMessageType::ForwardedByAdministrator) ||
            type == static_cast<int>(TaskMessageType::MemberMessage))
            sent = run.ForwardToGroup(taskIndex);
        else if (type == static_cast<int>(TaskMessageType::Automated))
            sent = run.SendOneOff(taskIndex, lists);
        else
            continue;
        if (sent)
            FinishSentTask(taskIndex);
        else
            run.Disconnect();
    }
    return WalkEnd::AllDone;
}

}  // namespace

TdmMailSend& CreatedmMailSend()
{
    constexpr char kTag[] = "CreatedmMailSend";
    AddToDebugLog(kTag, "start");
    EngineCreation& creation = Instance<EngineCreation>();
    TdmMailSend& engine = dmMailSend();
    if (!creation.Created) {
        creation.Created = true;
        AddToDebugLog(kTag, "Created dmMailSend");
    }
    AddToDebugLog(kTag, "end");
    return engine;
}

void SendAutomatedMessages(bool timeSensitiveOnly)
{
    constexpr char kTag[] = "SendAutomatedMessages";
    AddToDebugLog(kTag, "Start");
    QList<int> due;
    try {
        due = DueAutomatedTasks(Now());
        Instance<AutomatedMessagesState>().Pending = false;
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "Error: %s", ErrorText(error));
        return;
    }
    if (due.isEmpty())
        return;

    try {
        TdmMailSend& engine = CreatedmMailSend();
        const int method = Instance<TSendingProfiles>().GetProfile(SendingRole::Automated).GetSendingMethod();
        const bool connected = engine.CheckInternetConnection(method, false);
        ProcessingState() = RunState::Running;
        const bool declined =
            !ConfirmAutomatedAction("Quorvane is attempting to commence delivery of your automated messages");

        WalkEnd end = WalkEnd::Stopped;
        {
            const auto hourglass = ShowHourglass();
            const ProgressScope progress;
            AutomatedRun run;
            end = WalkDueTasks(due, timeSensitiveOnly, declined, connected, run);
            run.Disconnect();
            if (run.UsedOutlook && Instance<TOutlookSettings>().TriggerSendReceiveAfterOLE)
                Instance<OutlookMailbox>().DeliverNow();
        }
        AddToDebugLog(kTag, "Freeing resources");
        if (end == WalkEnd::AllDone)
            AddToDebugLog(kTag, "End");
    } catch (const std::exception& error) {
        SetProgressError();
        HideProgress();
        AddToDebugLog(kTag, "Error: %s", ErrorText(error));
        ShowWarning("An error was encountered delivering your automated messages: \r\n" + ErrorText(error));
    }
}

// Mailing the member list

bool MemberFileExport::ExportMembersToFile(const QString& fileName, const QString& groups, bool showMessages)
{
    // Every member with every field, as a backup: the members of the excluded domain are left out, and the heading
    // row waits for the first member that is written.
    return ExportMemberList({.FileName = fileName,
                             .GroupFilter = IsAllGroupsName(groups, true) ? QString() : groups.trimmed(),
                             .ShowErrors = showMessages,
                             .FieldSet = 0,
                             .Backup = true,
                             .Cards = true,
                             .Delimiter = ","});
}

bool SendMailingList(const MailingListMail& mail)
{
    constexpr char kTag[] = "SendMailingList";
    AddToDebugLog(kTag, "Start: \"%s\" %s", mail.Group, mail.EmailList);
    const bool madeHere = mail.FileName.isEmpty();
    const QString file =
        madeHere ? UniqueFileName(TempFolder() + (mail.IsBackup ? "Backup.csv" : "Export.csv")) : mail.FileName;
    const bool allGroups = IsAllGroupsName(mail.Group, true);
    const QString group = allGroups ? QStringLiteral("ALL GROUPS") : mail.Group;
    const QString databaseName = gDatabaseProperties().DatabaseName;

    struct Cleanup {
        const QString& File;
        bool Delete;
        ~Cleanup()
        {
            if (Delete)
                QFile::remove(File);
        }
    } cleanup{file, madeHere};

    const bool exported =
        Instance<MemberFileExport>().ExportMembersToFile(file, allGroups ? QString() : mail.Group, mail.ExportOption);
    if (!exported) {
        AddToDebugLog(kTag, "Error saving backup to: %s", file);
        AddToDebugLog(kTag, "End, result: False");
        return false;
    }

    QString subject;
    if (mail.IsRemoteCommand) {
        subject = mail.IsBackup ? QStringLiteral("Quorvane Processing Success: BackupMailingList")
                                : "Quorvane Processing Success: ExportMailingList " + group;
    } else {
        subject = (mail.IsBackup ? "Back up of mailing list, \"" : "Export of mailing list, \"") + databaseName + '"';
        if (!allGroups)
            subject += ", Group: \"" + mail.Group + '"';
    }
    const QString body = Format("Database: %s\r\nGroup: %s\r\nDate: %s", databaseName, group,
                                DateTimeText(DateTextKind::ShortDateTime, 0, u" ", Now(), false));

    QStringList addresses = SplitAddressCommaText(mail.EmailList);
    if (addresses.isEmpty())
        throw EError("No valid email address");
    if (mail.IsRemoteCommand) {
        const QString cc = Instance<TRemoteAdminCommands>().RemoteAdminCommandsCcAddress.trimmed();
        if (!cc.isEmpty())
            addresses << cc;
    }
    const QString recipient = addresses.takeFirst();
    const bool queued = SendMessageNoFile({.TaskName = "Mailing List Export to " + recipient,
                                           .Recipient = TextToSmtpAddress(recipient),
                                           .ProfileID = kAutomatedProfile,
                                           .SubjectPrefix = subject,
                                           .CopyAddresses = addresses,
                                           .MessageGiven = true,
                                           .Body = body,
                                           .PlainTextBody = body,
                                           .HTML = false,
                                           .ExtraAttachment = file,
                                           .DeleteAttachments = madeHere});
    // Queued, the file belongs to the task, which deletes it once sent.
    cleanup.Delete = madeHere && !queued;
    AddToDebugLog(kTag, "End, result: %s", queued ? "True" : "False");
    return queued;
}
