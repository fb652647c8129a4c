#include "sending/task_run.h"

#include "compose/picture_sending.h"
#include "database/current_member.h"
#include "database/data_module.h"
#include "database/database_info.h"
#include "database/record_accessors.h"
#include "database/send_log.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/text.h"
#include "members/group_counts.h"
#include "members/group_filter.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "members/member_records.h"
#include "members/statistics.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "sending/delivery_settings.h"
#include "sending/mail_send.h"
#include "sending/profile_check.h"
#include "sending/recipient_list_build.h"
#include "sending/recipient_table.h"
#include "sending/run_observer.h"
#include "sending/running_task.h"
#include "sending/send_tasks.h"
#include "sending/sending_limits.h"
#include "sending/sending_profiles.h"
#include "store/table_sql.h"

#include <QFileInfo>

#include <chrono>
#include <cmath>

namespace {

Table& Tasks()
{
    return dmQV().tblSendTasks;
}

int TaskInt(Column<int> column)
{
    return Tasks().Get(column);
}

QStringList Lines(const QString& text)
{
    QString normal = text;
    normal.replace("\r\n", "\n");
    return normal.split('\n', Qt::SkipEmptyParts);
}

bool IsAdminMessage(int messageType)
{
    return messageType == static_cast<int>(TaskMessageType::Administrator) ||
           messageType == static_cast<int>(TaskMessageType::ForwardedByAdministrator);
}

bool IsForwarded(int messageType)
{
    return messageType == static_cast<int>(TaskMessageType::ForwardedByAdministrator) ||
           messageType == static_cast<int>(TaskMessageType::MemberMessage);
}

TSmtpAddress CurrentTaskSender(const TSendingProfile& profile)
{
    const TSmtpAddress own = GetCurrentTaskSenderOverride();
    return own.HasAddress() ? own : profile.Sender;
}

/// The task's row again, found by its number: the grids and windows may have moved the cursor during the run.
void LocateAgain(int taskIndex)
{
    if (!LocateSendTask(taskIndex))
        throw EError("Task ID not found");
}

int PendingRecipientRows()
{
    if (!SendListActive())
        return 0;
    return dmQV()
        .SendListDB
        .QueryValue("SELECT count(*) FROM " + QuotedTable(SendListTableName()) +
                    " WHERE \"SendStatus\"=0 OR \"SendStatus\" IS NULL")
        .AsInt();
}

class CaptionReset {
public:
    ~CaptionReset()
    {
        dmMailSend().TaskCaption.clear();
        dmMailSend().TaskName.clear();
    }
};

}  // namespace

SendingRole RoleOfMessageType(int messageType)
{
    switch (messageType) {
    case static_cast<int>(TaskMessageType::MemberMessage): return SendingRole::Forwarding;
    case static_cast<int>(TaskMessageType::Automated): return SendingRole::Automated;
    default: return SendingRole::Administrator;
    }
}

TSendingProfile CurrentTaskProfile()
{
    TSendingProfile profile;
    const int id = GetCurrentTaskSendingProfileID(false);
    Instance<TSendingProfiles>().ProfileByID(id, RolePseudoID(RoleOfMessageType(TaskInt(SendTask::MessageType))),
                                             profile);
    return profile;
}

// Before the run

bool PrepareSendBatchMessageTask(int taskIndex, bool interactive)
{
    AddToDebugLog("PrepareSendBatchMessageTask", "Start (sending=%d)", taskIndex);
    const CaptionReset captions;
    TdmMailSend& engine = dmMailSend();
    if (!LocateSendTask(taskIndex)) {
        ShowError(Format("Sending Task not found: %d", taskIndex));
        return false;
    }
    if (!CheckSendingProfileQuietly(CurrentTaskProfile()))
        return false;
    const QString tableFile = Tasks().Get(SendTask::SendTableFile);
    if (IsSendTableSpec(tableFile)) {
        const int built = BuildRecipientListForCurrentSendingTask(interactive);
        if (built == 0)
            return true;
        if (built < 0)
            return false;
    } else {
        AddToDebugLog("PrepareSendBatchMessageTask", "CreateOrLoadSendMailTable: %s%s", dmQV().DBQV.Folder(),
                      tableFile);
        if (CreateOrLoadSendMailTable({.FileName = tableFile}).isEmpty()) {
            AddToDebugLog("PrepareSendBatchMessageTask", "Error encountered");
            SetCurrentSendTaskForResend("Unable to load recipient list");
            return false;
        }
    }

    const Table& task = Tasks();
    if (TaskInt(SendTask::MessageType) == static_cast<int>(TaskMessageType::MemberMessage)) {
        engine.TaskCaption = "Sending Member's Message";
    } else if (task.Get(SendTask::IsSchedTask)) {
        engine.TaskName = task.Get(SendTask::TaskName);
        const int perBatch = TaskInt(SendTask::SendCountPerBatch);
        int batches = 1;
        int current = 1;
        if (perBatch > 0) {
            batches = static_cast<int>(std::trunc(TaskInt(SendTask::RecipientTotal) / double(perBatch) + 0.99));
            current = TaskInt(SendTask::RecipientSent) / perBatch + 1;
        }
        engine.TaskCaption = batches <= 1 ? QStringLiteral("Processing Scheduled Sending Task\r\n")
                                          : Format("Processing Scheduled Sending Task (Batch %s of %s)\r\n",
                                                   FormatThousands(current), FormatThousands(batches));
    } else {
        engine.TaskCaption = "Processing Sending Task";
    }
    const bool result = SendBatchMessageTask(taskIndex, interactive);
    AddToDebugLog("PrepareSendBatchMessageTask", "End");
    return result;
}

QString FillSendTaskRecipientTable(const RecipientTableFill& fill)
{
    const QString file = CreateOrLoadSendMailTable({});
    if (file.isEmpty())
        throw EError("Unable to create sending list table");
    bool filtered = true;
    if (fill.DisplayText == u"ALL GROUPS") {
        dmQV().tblMain.SetFiltered(false);
    } else {
        filtered = FilterTblMainByGroups(fill.Groups, fill.Not, false);
    }
    // Without the group filter the members table shows whoever it showed before: nobody may get the message then.
    if (!filtered)
        throw EError("Unexpected error filling members");
    const TSendExclusionSettings& exclusion = Instance<TSendExclusionSettings>();
    const bool built = BuildRecipientList(MemberRecipientBuild{
        .Interactive = false,
        .Kind = fill.Sms ? ContactKind::Mobile : ContactKind::Email,
        .HistoryDetailId = fill.SendLogRow,
        .AdminMessage = fill.AdminMessage,
        .Days = exclusion.ExcludeAddressesSentInLastDays,
        .ExcludeUnsubscribed = exclusion.ExcludeUnsubscribedAddresses,
        .GroupName = fill.DisplayText,
        .Tokens = fill.Tokens,
        .Personalized = fill.Personalized,
    });
    if (!built)
        throw EError("Unexpected error filling members");
    return file;
}

int BuildRecipientListForCurrentSendingTask(bool interactive)
{
    constexpr char kTag[] = "BuildRecipientListForCurrentSendingTask";
    Table& task = Tasks();
    const SendTableSpec spec = ParseSendTableSpec(task.Get(SendTask::SendTableFile));
    const QString display =
        spec.Groups.isEmpty() ? QStringLiteral("ALL GROUPS") : (spec.Not ? "NOT " + spec.Groups : spec.Groups);
    const int messageType = TaskInt(SendTask::MessageType);
    const bool admin = IsAdminMessage(messageType);
    const TSendingProfile profile = CurrentTaskProfile();
    const TSmtpAddress sender = CurrentTaskSender(profile);
    const TVtMessage message = GetCurrentTaskMessage();
    const bool sms = IsCurrentTaskSMS();
    int logRow = -1;
    try {
        logRow = AddToSendLog({.SenderIsMember = !admin,
                               .TaskType = sms ? 2 : 1,
                               .Attachments = Lines(task.Get(SendTask::Attachments)),
                               .Date = Now(),
                               .HTMLBasePath = task.Get(SendTask::HTMLBasePath),
                               .CustomizedPlainText = task.Get(SendTask::CustomizedPlainTextBody),
                               .Message = message,
                               .RecipientCount = TaskInt(SendTask::RecipientTotal),
                               .RecipientGroups = display,
                               .Recipients = task.Get(SendTask::DisplayRecipients),
                               .Sender = sender});
        const QString file = FillSendTaskRecipientTable({.Groups = spec.Groups,
                                                         .Not = spec.Not,
                                                         .DisplayText = display,
                                                         .Tokens = Lines(task.Get(SendTask::PersonalizedFields)),
                                                         .Personalized = task.Get(SendTask::IsPersonalized),
                                                         .AdminMessage = admin,
                                                         .SendLogRow = admin ? logRow : -1,
                                                         .Sms = sms});
        const int count = static_cast<int>(dmQV().tblSendList->RecordCount());
        task.Edit();
        task.Set(SendTask::SendTableFile, QFileInfo(file).fileName());
        task.Set(SendTask::RecipientTotal, count);
        if (count == 0)
            task.Set(SendTask::LastError, "No recipients for message");
        task.Post();
        if (logRow > 0)
            dmQV().DBQV.Execute("UPDATE \"qvn_sent\" SET \"RecipientCount\"=? WHERE \"Index\"=? AND "
                                "(\"RecipientCount\"<>? OR \"RecipientCount\" IS NULL)",
                                {count, logRow, count});
        const QString groups = spec.Groups;
        if (count == 0) {
            if (IsForwarded(messageType))
                AddForwardedMessageHistory(0, groups, message.Subject, sender);
            else
                AddToListHistory(HistoryCode::AdminSendingFoundNoRecipients, task.Get(SendTask::DisplayRecipients),
                                 logRow);
            AddToDebugLog(kTag, "No recipients for message");
            if (interactive)
                ShowError("This sending task does not have any recipients");
            return 0;
        }
        RecordMemberSentMessage(sender, logRow);
        IncrementGroupSentCount(groups, !admin);
        if (IsForwarded(messageType))
            AddForwardedMessageHistory(count, display, message.Subject, sender);
        else
            AddSentToGroupsHistory(task.Get(SendTask::DisplayRecipients), groups, logRow);
        return count;
    } catch (const std::exception& error) {
        if (task.State() != CursorState::Browse)
            task.Cancel();
        if (logRow > 0) {
            try {
                dmQV().DBQV.Execute("DELETE FROM \"qvn_sent\" WHERE \"Index\"=?", {logRow});
            } catch (const EError&) {
            }
        }
        AddToDebugLog(kTag, "Error: %s", ErrorText(error));
        if (interactive)
            ShowError("An error was encountered generating your recipient list: " + ErrorText(error));
        return -1;
    }
}

bool ResetCurrentSendTaskRecipients()
{
    AddToDebugLog("SendBatchMessageTask", "Resetting Recipients");
    int delivered = 0;
    const bool remaining = CopySendSuccessToAttempted(delivered, false);
    Table& task = Tasks();
    task.Edit();
    task.Set(SendTask::RecipientSent, delivered);
    task.Set(SendTask::RecipientSentSuccess, delivered);
    task.Set(SendTask::RecipientSentFailure, 0);
    task.Set(SendTask::BouncedCount, 0);
    task.Set(SendTask::ResponseCount, 0);
    task.Set(SendTask::UnsubscribedCount, 0);
    task.Post();
    return remaining;
}

DateTime NextRotatingDueDate()
{
    if (Instance<TSendingSettings>().SendTasksFIFO)
        return NextSendMoment(NextSendMarker::DueAtOnce);
    int& counter = Instance<TaskRotation>().Counter;
    if (counter < 1 || counter > 100)
        counter = 1;
    const DateTime result = NextSendMoment(NextSendMarker::DueAtOnce + counter);
    ++counter;
    return result;
}

DateTime NextSendingForCurrentSendTask(bool& restricted)
{
    constexpr char kTag[] = "NextSendingForCurrentSendTask";
    restricted = false;
    AddToDebugLog(kTag, "Start");
    DateTime moment;
    try {
        const Table& task = Tasks();
        AddToDebugLog(kTag, "Status: %d", TaskInt(SendTask::Status));
        static constexpr int kNotDue[] = {5, 7, 9, 11, 13};
        const int status = TaskInt(SendTask::Status);
        const bool notDue = task.IsNull(SendTask::Status) ||
                            std::find(std::begin(kNotDue), std::end(kNotDue), status) != std::end(kNotDue);
        if (!notDue)
            moment = task.Get(SendTask::NextSend);
        const int day = static_cast<int>(std::floor(moment.Days()));
        if (day == NextSendMarker::Finished || day == NextSendMarker::WaitingAfterBatch ||
            day == NextSendMarker::HeldInOutbox)
            moment = DateTime();
        if (moment.Days() > 0) {
            const TSendingProfile profile = CurrentTaskProfile();
            const bool automated = TaskInt(SendTask::MessageType) != int(TaskMessageType::Administrator);
            if (IsTimeRestrictionActive(profile.GetSendingMethod(), automated)) {
                restricted = true;
                moment = NextTimeRestrictionEnd();
            }
        }
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "Error: %s", ErrorText(error));
        moment = DateTime();
    }
    AddToDebugLog(kTag, "End: %s", DateTimeToFileText(moment));
    return moment;
}

// The run

bool SendBatchMessageTask(int taskIndex, bool interactive)
{
    constexpr char kTag[] = "SendBatchMessageTask";
    if (taskIndex < 0)
        return false;
    AddToDebugLog(kTag, "Start: %d", taskIndex);
    TdmMailSend& engine = dmMailSend();
    QString displayName;
    bool completed = false;
    const auto hourglass = ShowHourglass();
    struct Detach {
        ~Detach()
        {
            dmQV().SendingLog.Close();
            dmQV().SendingLog.SetFilename({});
            AddToDebugLog("SendBatchMessageTask", "Freeing resources");
        }
    } detach;
    try {
        ProcessingState() = RunState::Running;
        LocateAgain(taskIndex);
        const RunningSendTask running(taskIndex);
        const TSendingProfile profile = CurrentTaskProfile();
        const int method = profile.GetSendingMethod();
        if (!engine.CheckInternetConnection(method, false)) {
            if (interactive)
                ShowError("Your message cannot be sent at this time.\r\n\r\nYou do not appear to be connected to "
                          "the Internet");
            SetCurrentSendTaskForResend("Not connected to the Internet");
            return false;
        }
        Table& task = Tasks();
        const bool restart = task.Get(SendTask::UpdateRecips);
        const int messageType = TaskInt(SendTask::MessageType);
        const bool admin = IsAdminMessage(messageType);
        const bool forwarded = IsForwarded(messageType);
        SetCurrentSendTaskFailed(admin, forwarded);
        displayName = GetCurrentTaskDisplayName(0);

        if (!SendListActive() || dmQV().tblSendList->IsEmpty())
            throw EError("Recipient list is empty");
        if (restart && !ResetCurrentSendTaskRecipients())
            throw EError("There are no recipients remaining for delivery");

        const QStringList attachments = Lines(task.Get(SendTask::Attachments));
        const QStringList tokens = Lines(task.Get(SendTask::PersonalizedFields));
        const QStringList defaults = Lines(task.Get(SendTask::PersonalizedFieldsDefaults));
        const QStringList to = Lines(task.Get(SendTask::SendCustomToRecip));
        const QStringList cc = Lines(task.Get(SendTask::SendCustomCCRecip));
        const QStringList bcc = Lines(task.Get(SendTask::SendCustomBCCRecip));
        const bool personalized = task.Get(SendTask::IsPersonalized);
        int perMessage =
            forwarded ? Instance<TSendingSettings>().MessageRecipientCount : TaskInt(SendTask::SendRecipPerMessage);
        if (perMessage < 0)
            perMessage = Instance<TSendingSettings>().MessageRecipientCount;
        if (personalized)
            perMessage = 1;

        int left = TaskInt(SendTask::RecipientTotal) - TaskInt(SendTask::RecipientSent);
        if (TaskInt(SendTask::RecipientTotal) == TaskInt(SendTask::RecipientSent))
            left = static_cast<int>(dmQV().tblSendList->RecordCount());
        const TSmtpAddress sender = CurrentTaskSender(profile);
        AddToDebugLog(kTag, "Sender: %s", sender.GetDisplayText());

        engine.SetLastError({});
        TVtMessage message = GetCurrentTaskMessage();
        AddToDebugLog(kTag, "SendBody:\r\n%s", message.Body);
        // The task keeps the body as it was edited; its pictures travel inline, under their content ids.
        if (message.HTML) {
            message.Body = SetHTMLImageSources(message.Body, true);
            AddToDebugLog(kTag, "SendBody (Add CID):\r\n%s", message.Body);
        }
        double speed = task.Get(SendTask::SendingSpeed);
        if (speed <= 0)
            speed = Instance<TAverageDeliveryTimes>().GetForMethod(method);
        engine.TaskSecondsPerRecipient = speed;

        if (!engine.PrepareDelivery({.RecipientCount = left,
                                     .To = to,
                                     .Cc = cc,
                                     .Bcc = bcc,
                                     .Message = message,
                                     .Attachments = attachments,
                                     .Personalized = personalized,
                                     .Tokens = tokens,
                                     .Defaults = defaults,
                                     .DateFormat = task.Get(SendTask::PersonalizedDateFormat),
                                     .DateCurrentYear = task.Get(SendTask::PersonalizedDateCurrentYear),
                                     .Sender = sender,
                                     .LogFile = task.Get(SendTask::SendLogFile),
                                     .ProfileName = profile.GetProfileName(),
                                     .Method = method}))
            return false;

        int periodLimit = RecipientsRemainingForCurrentSendingPeriod(method);
        const int customCount = static_cast<int>(to.size() + cc.size() + bcc.size());
        if (periodLimit != 0 && customCount < periodLimit)
            periodLimit -= customCount;
        const int perBatch = TaskInt(SendTask::SendCountPerBatch);
        const int batchRemainder = perBatch < 1                              ? perBatch
                                   : TaskInt(SendTask::RemainingInBatch) > 0 ? TaskInt(SendTask::RemainingInBatch)
                                                                             : perBatch;
        AddToDebugLog(kTag, "Counts: Left to Send: %d / Remaining In Batch: %d / ISP Max: %d", left, batchRemainder,
                      periodLimit);
        int runSize = 0;
        bool limitBound = false;
        if (batchRemainder <= 0 || (periodLimit != 0 && batchRemainder >= periodLimit)) {
            runSize = periodLimit;
            limitBound = periodLimit == 0 ? left > 0 : left > periodLimit;
        } else {
            runSize = batchRemainder;
        }
        const int maximum = runSize == 0 ? left : (left == 0 ? runSize : std::min(runSize, left));

        if (admin && TaskInt(SendTask::RecipientSent) == 0)
            gDatabaseProperties().LastMessageSentDate = Now();

        // A table built before the program started has left no stamp: its members get their count and date as
        // their messages are accepted, without the note of the message.
        if (!engine.TableStamps.contains(SendListFileName()))
            engine.TableStamps.insert(SendListFileName(),
                                      {.MessageId = -1,
                                       .HistoryCode = IsCurrentTaskSMS() ? HistoryCode::AdminSentSmsToMember
                                                      : admin            ? HistoryCode::AdminSentToMember
                                                                         : HistoryCode::MemberSentToMember});
        const bool sent = engine.Batch_SendMessages(maximum, profile, 0, perMessage);
        AddSendingStatistic(admin ? 1 : 2, engine.SuccessCount);
        AddToDebugLog(kTag, "Task Success (%d/%d/%d): %s", engine.AttemptedCount, engine.SuccessCount,
                      engine.FailureCount, sent ? "True" : "False");

        LocateAgain(taskIndex);
        task.Edit();
        task.Set(SendTask::RecipientSent, TaskInt(SendTask::RecipientSent) + engine.AttemptedCount);
        task.Set(SendTask::RecipientSentSuccess, TaskInt(SendTask::RecipientSentSuccess) + engine.SuccessCount);
        task.Set(SendTask::RecipientSentFailure, TaskInt(SendTask::RecipientSentFailure) + engine.FailureCount);
        task.Set(SendTask::RemainingInBatch, std::max(batchRemainder - engine.AttemptedCount, 0));
        task.Set(SendTask::SendingLastDate, Now());
        // A run that sent nothing measured nothing: the method's average it started from is no speed of this task.
        if (engine.AttemptedCount > 0)
            task.Set(SendTask::SendingSpeed, engine.TaskSecondsPerRecipient);
        task.Post();
        AddToDebugLog(kTag, "Task Counts: %d/%d/%d", TaskInt(SendTask::RecipientSent),
                      TaskInt(SendTask::RecipientSentSuccess), TaskInt(SendTask::RecipientSentFailure));

        // Done only when nobody is left pending: a last row marked by hand, a limit or a restart in batches must
        // not complete the task with recipients unsent.
        const bool done =
            TaskInt(SendTask::RecipientSent) >= TaskInt(SendTask::RecipientTotal) && PendingRecipientRows() == 0;
        const bool noPending = PendingRecipientRows() == 0;

        LocateAgain(taskIndex);
        if (!sent) {
            task.Edit();
            task.Set(SendTask::Status, static_cast<int>(TaskStatus::Failed));
            task.Set(SendTask::LastError, engine.LastError.trimmed());
            task.Post();
        } else if (ProcessingState() == RunState::Cancel) {
            task.Edit();
            task.Set(SendTask::LastError, "Sending was cancelled");
            task.Set(SendTask::Status, static_cast<int>(TaskStatus::Cancelled));
            task.Post();
            AddToDebugLog(kTag, "Send cancelled");
        } else if (ProcessingState() == RunState::Pause) {
            PauseCurrentSendTask("Sending was paused");
            AddToDebugLog(kTag, "Send paused");
        } else if (done || noPending) {
            const int attempts = TaskInt(SendTask::SendAttempts);
            AddToDebugLog(kTag, "Send Attempts: %d", attempts);
            const TInternalSMTPServerSettings& engineSettings = profile.InternalSMTPServerSettings;
            if (method == MethodNumber(SendingMethod::BuiltInSmtpServer) && attempts < engineSettings.MaxSendAttempts &&
                ResetCurrentSendTaskRecipients()) {
                AddToDebugLog(kTag, "Will re-attempt SMTP Server send: %d", attempts);
                try {
                    LocateAgain(taskIndex);
                    task.Edit();
                    task.Set(SendTask::NextSend,
                             Now() + std::chrono::minutes(
                                         Instance<TSendingSettings>().MinutesDelayBetweenAutomatedResendAttempts));
                    task.Set(SendTask::SendAttempts, attempts + 1);
                    task.Set(SendTask::Status, static_cast<int>(TaskStatus::Active));
                    task.Set(SendTask::LastError, QString());
                    if (attempts + 1 >= engineSettings.MaxSendAttempts &&
                        engineSettings.ProfileForLastSendAttempt > 0) {
                        AddToDebugLog(kTag, "Next attempt will be via %d", engineSettings.ProfileForLastSendAttempt);
                        task.Set(SendTask::SendMethod, engineSettings.ProfileForLastSendAttempt);
                    }
                    task.Post();
                } catch (const EError& error) {
                    if (task.State() != CursorState::Browse)
                        task.Cancel();
                    AddToDebugLog(kTag, "Error: %s", error.Message());
                    ShowError("An error was encountered setting your sending task to resend.");
                }
            } else {
                LocateAgain(taskIndex);
                task.Edit();
                task.Set(SendTask::RecipientSent, TaskInt(SendTask::RecipientTotal));
                task.Set(SendTask::NextSend, NextSendMoment(NextSendMarker::Finished));
                const bool success = method == MethodNumber(SendingMethod::BuiltInSmtpServer) ||
                                     engine.AttemptedCount < 1 || engine.SuccessCount != 0;
                if (success && TaskInt(SendTask::RecipientSentSuccess) != 0) {
                    task.Set(SendTask::Status, static_cast<int>(TaskStatus::Completed));
                    task.Set(SendTask::LastError, QString());
                    completed = true;
                } else {
                    task.Set(SendTask::Status, static_cast<int>(TaskStatus::Failed));
                    task.Set(SendTask::LastError, engine.LastError.trimmed());
                }
                task.Post();
                AddToDebugLog(kTag, "Sending completed");
                const TSendingSettings& settings = Instance<TSendingSettings>();
                if ((settings.DisplaySendingSummary != 0 || settings.EmailSendingSummary.IsValid()) && !forwarded) {
                    const bool scheduled = task.Get(SendTask::IsSchedTask);
                    engine.ShowSendingSummary({.TaskName = scheduled ? task.Get(SendTask::TaskName) : QString(),
                                               .Subject = task.Get(SendTask::Subject),
                                               .TaskIndex = taskIndex,
                                               .Completed = TaskInt(SendTask::RecipientSentSuccess) > 0,
                                               .ScheduledTask = scheduled,
                                               .SendLogFile = task.Get(SendTask::SendLogFile),
                                               .SuccessCount = TaskInt(SendTask::RecipientSentSuccess),
                                               .TotalCount = TaskInt(SendTask::RecipientSent),
                                               .Method = method,
                                               .ProfileName = profile.GetProfileName(),
                                               .RecipientsText = task.Get(SendTask::DisplayRecipients),
                                               .CreateDate = task.Get(SendTask::TaskCreateDate)});
                }
            }
        } else {
            AddToDebugLog(kTag, "Still more to send (%s/%s/%d/%d)", limitBound ? "True" : "False",
                          engine.LimitReached ? "True" : "False", batchRemainder, TaskInt(SendTask::Frequency));
            LocateAgain(taskIndex);
            task.Edit();
            const int frequency = TaskInt(SendTask::Frequency);
            if (limitBound || (batchRemainder > 0 && engine.LimitReached)) {
                task.Set(SendTask::NextSend, NextRotatingDueDate());
                task.Set(SendTask::Status, static_cast<int>(TaskStatus::Active));
            } else if (frequency >= 1) {
                task.Set(SendTask::NextSend, Now() + std::chrono::minutes(frequency));
                task.Set(SendTask::Status, static_cast<int>(TaskStatus::Active));
            } else {
                task.Set(SendTask::NextSend, NextSendMoment(NextSendMarker::WaitingAfterBatch));
                task.Set(SendTask::Status, static_cast<int>(TaskStatus::Paused));
            }
            task.Set(SendTask::LastError, QString());
            task.Post();
            AddToDebugLog(kTag, "Next Send: %s", DateTimeToFileText(task.Get(SendTask::NextSend)));
        }
        AddToDebugLog(kTag, "End");
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "Error: %s", ErrorText(error));
        ShowWarning(Format("An error was encountered processing your sending task%s: ",
                           displayName.isEmpty() ? QString() : ", \"" + displayName + '"') +
                    "\r\n\r\n" + ErrorText(error));
        try {
            Table& task = Tasks();
            if (task.State() != CursorState::Browse)
                task.Cancel();
            if (LocateSendTask(taskIndex)) {
                task.Edit();
                task.Set(SendTask::LastError, ErrorText(error).trimmed());
                task.Post();
            }
        } catch (const std::exception&) {
        }
    }
    return completed;
}
