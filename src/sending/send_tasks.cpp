/*
 * Fills, finds, starts, retries, pauses, archives and deletes sending tasks, and words their
 * state, all through one shared cursor on the tasks table. Routines for the current task act on
 * the row where that cursor stands, so the caller has to locate it first. A look-up may switch the
 * cursor's filter off; routines that hold a TaskFilterKeeper put it back. The routines that fill a
 * task only set fields and leave opening and posting the row to the caller, while those that
 * change its state do both themselves. Status and NextSend work as a pair, and NextSend holds
 * either a real date or a marker. Archiving and deleting refuse the task that a run is sending.
 */
#include "sending/send_tasks.h"

#include "database/current_member.h"
#include "database/data_module.h"
#include "database/sql_execution.h"
#include "database/sql_names.h"
#include "database/tables.h"
#include "foundation/date_routines.h"
#include "foundation/debug_log.h"
#include "foundation/file_names.h"
#include "foundation/files.h"
#include "foundation/inline_picture_marker.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/text.h"
#include "mailstore/attachment_temp_files.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "sending/recipient_table.h"
#include "sending/running_task.h"
#include "sending/sending_host.h"
#include "sending/sending_limits.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <chrono>
#include <cmath>

namespace {

// Marks a SendTableFile value that names groups instead of a file. Stored tasks contain it, so
// changing it would make their specifications look like file names.
constexpr char kSpecPrefix[] = "CREATE-FROM:";
// The SendMethod value by which the status text tells text messages from e-mail.
constexpr int kSmsProfile = 2;

Table& Tasks()
{
    return dmQV().tblSendTasks;
}

/// Gives the tasks cursor its filter switch back on every way out: a look-up may have switched it off.
class TaskFilterKeeper {
public:
    TaskFilterKeeper() : m_filtered(Tasks().Filtered()) {}
    ~TaskFilterKeeper()
    {
        // The cursor may have been closed in the meantime, hence the test for Active(). An EError
        // is dropped, since an exception that leaves a destructor ends the program.
        try {
            if (Tasks().Active() && Tasks().Filtered() != m_filtered)
                Tasks().SetFiltered(m_filtered);
        } catch (const EError&) {
        }
    }
    Q_DISABLE_COPY_MOVE(TaskFilterKeeper)

private:
    // The switch as it was at construction. The row is not remembered, so the cursor may stand
    // elsewhere afterwards.
    bool m_filtered;
};

void CancelEdits(Table& table)
{
    // Does nothing on a closed table or outside an edit, so error handlers can call it whether the
    // failure came before or after Edit().
    if (table.Active() && table.State() != CursorState::Browse)
        table.Cancel();
}

QString JoinLines(const QStringList& lines)
{
    return lines.join("\r\n");
}

bool IsStatus(int status, std::initializer_list<TaskStatus> statuses)
{
    for (TaskStatus wanted : statuses)
        if (status == static_cast<int>(wanted))
            return true;
    return false;
}

/// The running task is the one that a delivery run holds; it keeps its table and row until the run is over.
bool RefuseRunningTask(bool showErrors, const char* operation)
{
    // Judges the current row, so the cursor must already stand on the task meant. True means
    // refused, and without showErrors the user is told nothing.
    if (!IsSendTaskRunning(Tasks().Get(SendTask::Index)))
        return false;
    if (showErrors)
        ShowError(Format("This task is being sent and cannot be %s until the sending has ended.", operation));
    return true;
}

QString RecipientTableFile(const Table& task)
{
    // Gives an empty text both for no file and for a group specification, so callers can treat
    // empty as "no file to handle". The database folder is put in front of a relative name as it
    // is and therefore has to end with a separator.
    const QString name = task.Get(SendTask::SendTableFile).trimmed();
    if (name.isEmpty() || IsSendTableSpec(name))
        return {};
    return QFileInfo(name).isAbsolute() ? name : dmQV().DBQV.Folder() + name;
}

bool DeleteRecipientTable(bool showErrors)
{
    const QString file = RecipientTableFile(Tasks());
    // Having no file counts as success, so a task built from groups does not report a failed
    // deletion.
    if (file.isEmpty())
        return true;
    // An open file would live on for its connection, and later writes would go nowhere.
    if (SendListActive() && QFileInfo(SendListFileName()) == QFileInfo(file))
        CloseSendMailTable(false);
    bool deleted = true;
    // SQLite keeps its journal, write-ahead log and shared memory beside the table under these
    // suffixes; a leftover journal or log could be applied to a later table of the same name. One
    // failure makes the result false but does not keep the remaining files from being tried.
    for (const QString& name : {file, file + "-journal", file + "-wal", file + "-shm", FileNameNoExt(file) + ".idx",
                                FileNameNoExt(file) + ".blb"})
        if (!DeleteFileSafe(name)) {
            deleted = false;
            if (showErrors)
                ShowWarning(Format("An error was encountered deleting the file, %s.", name));
        }
    return deleted;
}

void DeleteSendLogs()
{
    const QString log = Tasks().Get(SendTask::SendLogFile).trimmed();
    if (log.isEmpty())
        return;
    const QFileInfo info(log);
    const QString extension = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    try {
        // One task can have several logs: "send.log" gives the mask "send*.log", which takes
        // "send_2.log" too. An error is only logged and does not reach the result of
        // DeleteCurrentSendingTask.
        DeleteFilesByMask(info.absolutePath() + "/", info.completeBaseName() + "*" + extension);
    } catch (const EError& error) {
        AddToDebugLog("DeleteCurrentSendingTask", "ERROR: %s", error.Message());
    }
}

void DeleteTaskAttachments()
{
    // Without this flag the task merely names its attachments, and they stay on disk.
    if (!Tasks().Get(SendTask::DeleteAttachments))
        return;
    QStringList folders;
    for (const QString& line : Tasks().Get(SendTask::Attachments).split(QRegularExpression("[\r\n]+"))) {
        const QString file = CidMarkerFileName(line.trimmed());
        if (file.isEmpty())
            continue;
        AddToDebugLog("DeleteCurrentSendingTask", "Flag: %s", file);
        DeleteFileSafe(file);
        // Folders are collected here and tried after the loop, because files of one folder may be
        // spread over the list and it is empty only once the last of them is gone.
        const QString folder = QFileInfo(file).absolutePath() + "/";
        if (!folders.contains(folder))
            folders << folder;
    }
    // Only a run's own temporary folder goes, and only once it is empty.
    for (const QString& folder : folders)
        CheckDeleteTemporaryAttachmentsFolder(folder, true);
}

QString LastRunText(const Table& task, bool fromGrid)
{
    const DateTime last = task.Get(SendTask::SendingLastDate);
    // A date of zero days or less means that the task has not run yet. The grid gets the bare
    // state without a date.
    if (fromGrid || last.Days() <= 0)
        return {};
    return FriendlyDateText(last, {.UseAtOn = true});
}

/// The texts that the states 0 and 1 share before their own: the pause of all sending and the period limits.
std::optional<QString> HeldBackText(SendingHost& host, const Table& task, int method, bool isSms)
{
    // The pause of all sending is tested first, so its text wins when a period limit applies as
    // well.
    if (IsAllSendingPaused(host))
        return Format("Paused until %s", FriendlyDateText(GetPauseAllSendingUntil(host)));
    const DateTime nextSend = task.Get(SendTask::NextSend);
    // Limits matter only to e-mail that could go out now. A marker below DueAtOnce or a date still
    // to come falls through, and the state's own text is used.
    if (!isSms && IsDueAtOnceOrLater(nextSend) && nextSend < Now() && IsSendingRestricted(method)) {
        const QString resume = SendingResumeTimeText(method, QString());
        return resume.isEmpty() ? QString("Waiting... (ISP Limits)") : Format("Waiting until %s (ISP Limits)", resume);
    }
    return std::nullopt;
}

}  // namespace

// Markers and specifications

DateTime NextSendMoment(int marker)
{
    // The marker becomes a date of that many days, so markers and real dates share one field and
    // can be compared with each other.
    return DateTime::FromDays(marker);
}

bool IsDueAtOnceOrLater(DateTime nextSend)
{
    return nextSend >= NextSendMoment(NextSendMarker::DueAtOnce);
}

QString MakeSendTableSpec(const QString& groups, bool notFlag)
{
    // MakeSendTableSpec("News", true) gives "CREATE-FROM:NOT News", which ParseSendTableSpec takes
    // apart again. The blank after NOT is part of the format.
    return QString(kSpecPrefix) + (notFlag ? "NOT " : "") + groups;
}

bool IsSendTableSpec(const QString& text)
{
    return text.startsWith(kSpecPrefix, Qt::CaseInsensitive);
}

SendTableSpec ParseSendTableSpec(const QString& text)
{
    // Line breaks become blanks first, so a group list spread over lines parses as one text. The
    // prefix is optional: "CREATE-FROM:NOT News" and "not News" both give Not as true and Groups
    // as "News".
    QString flat = LinesToSeparator(text, u" ").trimmed();
    if (IsSendTableSpec(flat))
        flat = flat.mid(static_cast<qsizetype>(std::strlen(kSpecPrefix)));
    SendTableSpec spec;
    if (flat.startsWith("NOT ", Qt::CaseInsensitive)) {
        spec.Not = true;
        flat = flat.mid(4);
    }
    spec.Groups = flat;
    return spec;
}

QString MessageTypeText(int messageType, int frequency, bool isSms)
{
    // Tested first, so a text message gets this caption whatever its message type and frequency.
    if (isSms)
        return "SMS by Administrator";
    switch (messageType) {
    case 0: return "Message by Administrator";
    case 1: return "Message Forwarded by Administrator";
    case 2: return "Member's Message";
    case 3: return frequency >= 1 ? "Automated Processing Message (Recurring)" : "Automated Processing Message";
    default: return {};
    }
}

// The position identifies an entry, not its text: "Recipients" stands at 4 and again at 9.
// Inserting a caption shifts all those after it.
const std::array<const char*, 25> kTaskPropertyCaptions = {
    "Subject", "Type",       "Created",     "Task ID",       "Recipients", "Recipient Count", "Profile",
    "Sender",  "Frequency",  "Recipients",  "Status",        "Sent Count", "Progress",        "Time Remaining",
    "Speed",   "Successful", "Responses",   "Undeliverable", "Failed",     "Success Rate",    "Message Format",
    "Body",    "Plain Body", "Attachments", "CharSet"};

// Finding tasks

bool LocateSendTask(int taskIndex)
{
    // A cursor that already stands on the task saves the look-up and leaves the filter alone.
    Table& tasks = Tasks();
    if (!tasks.IsEmpty() && tasks.Get(SendTask::Index) == taskIndex)
        return true;
    if (taskIndex < 0)
        return false;
    if (tasks.FindId(taskIndex))
        return true;
    if (!tasks.Filtered())
        return false;
    // The filter may be what hides the task, so the search is repeated without it. It stays off
    // afterwards, found or not; a caller that needs it back holds a TaskFilterKeeper from before
    // the call.
    tasks.SetFiltered(false);
    return tasks.FindId(taskIndex);
}

bool LocateDisplayedSendTask()
{
    // The display table has its own cursor. The tasks cursor is moved to the same index, since the
    // other routines here work on that one.
    const Table& display = dmQV().tblSendTasks_Display;
    if (!display.IsEmpty() && LocateSendTask(display.Get(SendTask::Index)))
        return true;
    ShowError("Unable to locate the selected task");
    return false;
}

int GetNewSendTaskID()
{
    // A forecast from the last number given out, which reserves nothing: it holds only if the next
    // row inserted is the caller's.
    return static_cast<int>(dmQV().DBQV.LastAutoInc(SendTask::kTable.FileName)) + 1;
}

// Filling a task

void SetSendTaskDetails(const SendTaskDetails& details)
{
    Table& task = Tasks();
    task.Set(SendTask::TaskName, ShortenText(details.Name, 50, true));
    // Editing keeps what belongs to the task's history: creation date, attempts, log file, status,
    // message type and ID. The other modes start these afresh.
    if (details.Mode != TaskDetailsMode::Editing) {
        task.Set(SendTask::IsSchedTask, details.Mode == TaskDetailsMode::Scheduled);
        task.Set(SendTask::TaskCreateDate, Now());
        task.Set(SendTask::SendAttempts, 0);
        task.Set(SendTask::SendLogFile, details.SendLogFile);
        task.Set(SendTask::Status, static_cast<int>(TaskStatus::New));
        task.Set(SendTask::MessageType, static_cast<int>(details.MessageType));
        task.Set(SendTask::TaskID, details.TaskID);
    }
    // An immediate task is due at once, does not repeat and is not split into batches. For the
    // other modes these three fields are left as they are, for the caller to fill.
    if (details.Mode == TaskDetailsMode::Immediate || details.Mode == TaskDetailsMode::ImmediateTimeSensitive) {
        task.Set(SendTask::NextSend, NextSendMoment(NextSendMarker::DueAtOnce));
        task.Set(SendTask::Frequency, 0);
        task.Set(SendTask::SendCountPerBatch, 0);
    }
    task.Set(SendTask::SendMethod, details.ProfileID);
    task.Set(SendTask::MessageSender, details.SenderOverride.GetDisplayText());
    task.Set(SendTask::UpdateRecips, false);
    task.Set(SendTask::TimeSensitive, details.Mode == TaskDetailsMode::ImmediateTimeSensitive);
}

void SetSendTaskMessage(const SendTaskMessage& message)
{
    Table& task = Tasks();
    task.Set(SendTask::Subject, message.Message.Subject);
    task.Set(SendTask::Body, message.Message.Body);
    task.Set(SendTask::PlainTextBody, message.Message.PlainTextBody);
    task.Set(SendTask::HTMLFormat, message.Message.HTML);
    task.Set(SendTask::CharSet, message.Message.CharSet);
    task.Set(SendTask::Urgent, message.Message.Urgent);
    // Only the size of the body: queued texts may carry what the log must not keep, such as a command's password.
    AddToDebugLog("SettblSendTasksVtMessage", "%d characters / %s", message.Message.Body.size(),
                  message.Message.CharSet);
    // A list that is not given empties its field, so nothing from an earlier filling stays behind.
    // SetSendTaskRecipients differs: there, a missing list leaves the field untouched.
    task.Set(SendTask::Attachments, message.Attachments ? JoinLines(*message.Attachments) : QString());
    task.Set(SendTask::DeleteAttachments, message.DeleteAttachments);
    task.Set(SendTask::PersonalizedDateCurrentYear, message.CurrentYearDateFormat);
    task.Set(SendTask::PersonalizedDateFormat, message.DateFormat);
    task.Set(SendTask::PersonalizedFieldsDefaults, message.Defaults ? JoinLines(*message.Defaults) : QString());
    task.Set(SendTask::PersonalizedFields, message.Fields ? JoinLines(*message.Fields) : QString());
    task.Set(SendTask::IsPersonalized, message.Personalized);
    task.Set(SendTask::HTMLBasePath, message.HtmlBasePath);
    task.Set(SendTask::CustomizedPlainTextBody, message.CustomizedPlainText);
}

void SetSendTaskRecipients(const SendTaskRecipients& recipients)
{
    Table& task = Tasks();
    task.Set(SendTask::RecipientTotal, recipients.Total);
    // The counts go back to zero together with the new total, because StartSendTask and
    // UnarchiveCurrentSendTask compare the successes with it.
    task.Set(SendTask::RecipientSent, 0);
    task.Set(SendTask::RecipientSentSuccess, 0);
    task.Set(SendTask::RecipientSentFailure, 0);
    // With -1 the number is copied from the settings now, so a later change of the setting does
    // not alter this task.
    task.Set(SendTask::SendRecipPerMessage, recipients.RecipientsPerMessage == -1
                                                ? Instance<TSendingSettings>().MessageRecipientCount
                                                : recipients.RecipientsPerMessage);
    if (recipients.To)
        task.Set(SendTask::SendCustomToRecip, JoinLines(*recipients.To));
    if (recipients.Bcc)
        task.Set(SendTask::SendCustomBCCRecip, JoinLines(*recipients.Bcc));
    if (recipients.Cc)
        task.Set(SendTask::SendCustomCCRecip, JoinLines(*recipients.Cc));
    task.Set(SendTask::SendTableFile, recipients.TableFile);
    task.Set(SendTask::DisplayRecipients, recipients.DisplayText);
}

void SetAutomatedSendTaskDetails(const AutomatedTaskDetails& details)
{
    Table& task = Tasks();
    task.Set(SendTask::NextSend, details.FirstSend);
    // Frequency is stored in minutes, 1440 to a day: RepeatDays of 7 gives 10080.
    task.Set(SendTask::Frequency, details.RepeatDays * 1440);
    task.Set(SendTask::CheckUserID, details.MemberIndex);
    task.Set(SendTask::CheckUserGroup, details.GroupId);
    // Automated tasks keep their stop rule in the two personalisation fields. SetSendTaskMessage
    // writes the same fields, so it has to be called before this routine, or the rule is lost.
    task.Set(SendTask::PersonalizedFields, details.StopGroup);
    task.Set(SendTask::PersonalizedFieldsDefaults, details.StopCondition);
    task.Set(SendTask::DupeCheck, details.StopAfterActivityDays);
    task.Set(SendTask::SchedMsgHistoryText, details.HistoryText);
}

// Starting, retrying, failing, pausing

bool StartSendTask(int taskIndex, bool sendToAll, bool restart)
{
    const TaskFilterKeeper keeper;
    Table& task = Tasks();
    // A negative index means the current row and skips the look-up; StartCurrentSendTask relies on
    // that.
    if (taskIndex >= 0 && !LocateSendTask(taskIndex)) {
        ShowError(Format("The sending task (%d) could not be found", taskIndex));
        return false;
    }
    // The recipient table is demanded only of administrator messages; other types start without
    // this test.
    if (task.Get(SendTask::MessageType) == static_cast<int>(TaskMessageType::Administrator)) {
        const QString table = task.Get(SendTask::SendTableFile).trimmed();
        if (table.isEmpty()) {
            ShowError(
                Format("Unexpected Error: The selected task (%d) does not have a recipient list table", taskIndex));
            return false;
        }
        // A group specification has no file to look for, so only real file names are tested.
        if (!IsSendTableSpec(table) && !QFileInfo::exists(RecipientTableFile(task))) {
            ShowError(Format("The recipient list table, %s, for the selected task could not be found.", table));
            return false;
        }
    }
    const int total = task.Get(SendTask::RecipientTotal);
    if (total == 0) {
        ShowInformation("The selected task does not have any recipients.");
        return false;
    }
    // A total of -1 is no count to compare with, so such a task is never taken for finished here.
    if (total != -1 && task.Get(SendTask::RecipientSentSuccess) >= total) {
        ShowInformation("The selected task has already been sent to all recipients.");
        return false;
    }
    try {
        // A task in one of these end states counts as started again even when the caller did not
        // ask for a restart. That sets UpdateRecips and adds an attempt; resuming a paused task
        // does neither.
        const bool again =
            restart || IsStatus(task.Get(SendTask::Status), {TaskStatus::Completed, TaskStatus::Cancelled,
                                                             TaskStatus::Failed, TaskStatus::Archived});
        task.Edit();
        task.Set(SendTask::UpdateRecips, again);
        if (again)
            task.Set(SendTask::SendAttempts, task.Get(SendTask::SendAttempts) + 1);
        // Whatever was left of an interrupted batch is dropped, so the task does not go on in the
        // middle of it.
        task.Set(SendTask::RemainingInBatch, 0);
        task.Set(SendTask::Status, static_cast<int>(TaskStatus::Active));
        task.Set(SendTask::NextSend, NextSendMoment(NextSendMarker::DueAtOnce));
        if (sendToAll)
            task.Set(SendTask::SendCountPerBatch, 0);
        task.Post();
        return true;
    } catch (const std::exception& error) {
        // If the failure came between Edit() and Post(), the row would otherwise stay in edit
        // state with half of the changes.
        CancelEdits(task);
        ShowError("Error encountered starting your task: " + ErrorText(error));
        return false;
    }
}

bool StartCurrentSendTask(bool sendToAll, bool restart)
{
    return StartSendTask(-1, sendToAll, restart);
}

void SetCurrentSendTaskForResend(const std::optional<QString>& errorText)
{
    Table& task = Tasks();
    try {
        const TSendingSettings& settings = Instance<TSendingSettings>();
        // Counts the attempt that has just failed. With MaxSendAttempts at 3 and a stored count of
        // 0, the first three failures plan a retry and the fourth makes the task Failed.
        const int attempts = task.Get(SendTask::SendAttempts) + 1;
        task.Edit();
        task.Set(SendTask::SendAttempts, attempts);
        if (attempts > settings.MaxSendAttempts) {
            task.Set(SendTask::Status, static_cast<int>(TaskStatus::Failed));
        } else {
            // The wait grows with each attempt: a setting of 10 gives 10, 20 and then 30 minutes.
            // A setting of 0 or less counts as 1, since the task would otherwise be due again
            // immediately.
            const int delay = std::max(settings.MinutesDelayBetweenAutomatedResendAttempts, 1);
            task.Set(SendTask::Status, static_cast<int>(TaskStatus::Active));
            task.Set(SendTask::NextSend, Now() + std::chrono::minutes(attempts * delay));
        }
        if (errorText)
            task.Set(SendTask::LastError, TrimAll(*errorText, true));
        task.Post();
    } catch (const std::exception& error) {
        CancelEdits(task);
        AddToDebugLog("SendBatchMessageTask", "ERROR setting resend: %s", ErrorText(error));
    }
}

void SetCurrentSendTaskFailed(bool setStartDates, bool clearRestart)
{
    // Nothing is caught here, unlike in SetCurrentSendTaskForResend: an error from Edit() or
    // Post() reaches the caller.
    Table& task = Tasks();
    task.Edit();
    task.Set(SendTask::Status, static_cast<int>(TaskStatus::Failed));
    // Replaces any earlier error text, so a caller with a better one has to write it after this
    // call.
    task.Set(SendTask::LastError, "Unknown error encountered");
    // A start date below one day means that the task never started. A real one is kept, and the
    // last date with it.
    if (setStartDates && task.Get(SendTask::SendingStartDate).Days() < 1) {
        task.Set(SendTask::SendingStartDate, Now());
        task.Set(SendTask::SendingLastDate, Now());
    }
    if (clearRestart)
        task.Set(SendTask::UpdateRecips, false);
    task.Post();
}

void PauseCurrentSendTask(const std::optional<QString>& text)
{
    Table& task = Tasks();
    task.Edit();
    // Without a text, the error stored before stays in place.
    if (text)
        task.Set(SendTask::LastError, *text);
    task.Set(SendTask::Status, static_cast<int>(TaskStatus::Paused));
    // The marker overwrites the planned time, which is not kept anywhere here: StartSendTask later
    // makes the task due at once.
    task.Set(SendTask::NextSend, NextSendMoment(NextSendMarker::Paused));
    task.Post();
}

// Archiving

bool ArchiveCurrentSendTask(SendingHost& host, bool showErrors)
{
    Table& task = Tasks();
    if (task.IsEmpty() || RefuseRunningTask(showErrors, "archived"))
        return false;
    try {
        const int keepUpTo = Instance<TDatabaseSettings>().WhenArchiveKeepRecipientsMaxCount;
        // A limit of 1 drops the table of every archived task, and 0 or less keeps them all. Above
        // 1 it depends on the size: with 500, a task of 500 recipients keeps its table and one of
        // 501 loses it.
        const bool dropTable = keepUpTo == 1 || (keepUpTo > 1 && task.Get(SendTask::RecipientTotal) > keepUpTo);
        // The result is not looked at: a file that cannot be deleted does not stop the archiving.
        if (dropTable)
            DeleteRecipientTable(showErrors);
        task.Edit();
        task.Set(SendTask::Status, static_cast<int>(TaskStatus::Archived));
        task.Post();
    } catch (const std::exception& error) {
        CancelEdits(task);
        if (showErrors)
            ShowError(ErrorText(error));
        return false;
    }
    host.ShowArchivedTasksFolder();
    return true;
}

bool UnarchiveCurrentSendTask()
{
    Table& task = Tasks();
    const QString table = task.Get(SendTask::SendTableFile).trimmed();
    // Archiving may have dropped the table, and without it the task could not be sent again.
    // Automated tasks and group specifications do not depend on such a file.
    if (task.Get(SendTask::MessageType) != static_cast<int>(TaskMessageType::Automated) && !table.isEmpty() &&
        !IsSendTableSpec(table) && !QFileInfo::exists(RecipientTableFile(task))) {
        ShowInformation("Your task cannot be un-archived because the recipient list no longer exists!");
        return false;
    }
    // Only successes count: 90 of 100 goes back to Active, 100 of 100 to Completed.
    const bool unsent = task.Get(SendTask::RecipientSentSuccess) < task.Get(SendTask::RecipientTotal);
    task.Edit();
    task.Set(SendTask::Status, static_cast<int>(unsent ? TaskStatus::Active : TaskStatus::Completed));
    task.Post();
    return true;
}

// Deleting

bool DeleteCurrentSendingTask(const TaskFileDeletion& deletion)
{
    if (Tasks().IsEmpty() || RefuseRunningTask(deletion.ShowErrors, "deleted"))
        return false;
    // Tells only of the recipient table; failures with logs or attachments do not change it. The
    // row itself stays, and DeleteCurrentSendingTaskRecord removes it.
    bool deleted = true;
    if (deletion.RecipientTable)
        deleted = DeleteRecipientTable(deletion.ShowErrors);
    if (deletion.SendLogs)
        DeleteSendLogs();
    if (deletion.Attachments)
        DeleteTaskAttachments();
    return deleted;
}

bool DeleteCurrentSendingTaskRecord(bool showErrors)
{
    if (Tasks().IsEmpty() || RefuseRunningTask(showErrors, "deleted"))
        return false;
    // The files have to go first, because their names are read from the row. The result is
    // ignored, so a file that cannot be deleted does not keep the task in the list.
    DeleteCurrentSendingTask({.ShowErrors = showErrors});
    Tasks().Delete();
    return true;
}

bool DeleteSendTask(int taskIndex, bool showErrors)
{
    // Created before the look-up, which may switch the filter off, so that it notes the caller's
    // setting.
    const TaskFilterKeeper keeper;
    if (!LocateSendTask(taskIndex)) {
        ShowError(Format("The sending task (%d) could not be found", taskIndex));
        return false;
    }
    try {
        return DeleteCurrentSendingTaskRecord(showErrors);
    } catch (const std::exception& error) {
        CancelEdits(Tasks());
        if (showErrors)
            ShowError("An error was encountered deleting your message: " + ErrorText(error));
        return false;
    }
}

bool DeleteOldSendTasks(int months)
{
    Table& tasks = Tasks();
    const TaskFilterKeeper keeper;
    // A month counts as 30 days: 6 months put the limit 180 days back.
    const DateTime cutOff = Now().AddDays(-30LL * months);
    // Clears a cancel request left over from earlier work before the loop starts.
    SetProcessingCancelled(false);
    bool cancelled = false;
    try {
        const ProgressScope progress;
        // Without this, tasks hidden by the current filter would be left out of both the count and
        // the deletion.
        tasks.SetFiltered(false);
        const qint64 total = tasks.RecordCount();
        qint64 done = 0;
        tasks.First();
        while (!tasks.Eof()) {
            if (!UpdateProgress({.Caption = "Deleting Sending Tasks",
                                 .Message = Format("Deleting old sending task %d", ++done),
                                 .Position = done,
                                 .Total = total})) {
                cancelled = true;
                break;
            }
            const DateTime created = tasks.Get(SendTask::TaskCreateDate);
            // A row with neither a creation date nor a body goes whatever its status.
            const bool empty = created.IsZero() && tasks.IsNull(SendTask::Body);
            // Tasks in other states stay however old they are, so one that is paused or still
            // waiting is not lost.
            const bool old =
                created < cutOff && IsStatus(tasks.Get(SendTask::Status),
                                             {TaskStatus::Completed, TaskStatus::Archived, TaskStatus::Failed});
            // Deleting brings the next row under the cursor, so only a kept row calls Next();
            // otherwise every deletion would skip a task. The running task is tested here because
            // the delete routine would refuse it and leave the cursor in place, and the loop would
            // not end.
            if ((empty || old) && !IsSendTaskRunning(tasks.Get(SendTask::Index)))
                DeleteCurrentSendingTaskRecord(false);
            else
                tasks.Next();
        }
    } catch (const std::exception& error) {
        CancelEdits(tasks);
        ShowError("An error was encountered deleting your old sending tasks: " + ErrorText(error));
    }
    // False means only that the user cancelled. After an error, which has been shown by then, the
    // answer is still true.
    return !cancelled;
}

// Other task work

void UpdateSendTaskRecipientAddress(int memberIndex, const TSmtpAddress& newAddress)
{
    // One text serves both as the recipient shown and as the one mailed, in every task whose
    // CheckUserID is this member.
    const QString display = newAddress.GetDisplayText();
    // The name and address come from the member and go in as values, never as part of the statement.
    ExecuteSQLQuery({.Sql = Format("UPDATE %s SET %s=?,%s=? WHERE %s=?", SqlTable(SendTask::kTable),
                                   SqlField(SendTask::DisplayRecipients.Name),
                                   SqlField(SendTask::SendCustomToRecip.Name), SqlField(SendTask::CheckUserID.Name)),
                     .Params = {display, display, memberIndex},
                     .Refresh = &Tasks()});
}

bool ArchivedSendTasksExist()
{
    try {
        Table& tasks = Tasks();
        const int archived = static_cast<int>(TaskStatus::Archived);
        if (tasks.Lookup({"Status"}, {archived}, "Index"))
            return true;
        // Without a filter the first look-up has already seen every task, so its answer is final.
        // Otherwise archived tasks may be hidden, and the search is repeated with the filter off.
        if (!tasks.Filtered())
            return false;
        const TaskFilterKeeper keeper;
        tasks.SetFiltered(false);
        return tasks.Lookup({"Status"}, {archived}, "Index").has_value();
    } catch (const std::exception&) {
        // A failed look-up counts as "none", so callers need no error handling.
        return false;
    }
}

bool EditCurrentSendTaskMessage(SendingHost& host)
{
    return host.EditCurrentTaskMessage(IsCurrentTaskSMS());
}

bool EditCurrentSendTaskSchedule(SendingHost& host)
{
    // Other message types are refused before the host is asked to open anything.
    if (Tasks().Get(SendTask::MessageType) != static_cast<int>(TaskMessageType::Administrator))
        return false;
    return host.EditCurrentTaskSchedule(IsCurrentTaskSMS());
}

bool ProvidesSendTaskEditing(SendingHost& host, bool sms)
{
    return host.EditsTasks(sms);
}

// Texts

QString SendTaskStatusText(SendingHost& host, const Table& task, bool fromGrid, int sendingMethod)
{
    // Taken from the task itself, while the limits are looked up for the sendingMethod passed in.
    const bool isSms = task.Get(SendTask::SendMethod) == kSmsProfile;
    const DateTime nextSend = task.Get(SendTask::NextSend);
    switch (task.Get(SendTask::Status)) {
    case 0:
        // In this state a future date wins over the pause of all sending; in state 1 the pause is
        // looked at first.
        if (nextSend > Now())
            return "Scheduled for " + FriendlyDateText(nextSend);
        if (const std::optional<QString> held = HeldBackText(host, task, sendingMethod, isSms))
            return *held;
        return host.UserRecentlyActive() ? "Waiting for Inactivity" : "Pending";
    case 1:
        if (const std::optional<QString> held = HeldBackText(host, task, sendingMethod, isSms))
            return *held;
        // Only automated tasks show their date here. An administrator's task waiting for its retry
        // has a future NextSend too, but reads as active.
        if (task.Get(SendTask::MessageType) == static_cast<int>(TaskMessageType::Automated) && nextSend > Now())
            return "Scheduled for " + FriendlyDateText(nextSend);
        return host.UserRecentlyActive() ? "Waiting for Inactivity" : "Active";
    case 5:
    case 13: return "Completed " + LastRunText(task, fromGrid);
    case 7: return "Cancelled " + LastRunText(task, fromGrid);
    case 9: {
        // Stored error texts can end in line breaks, which are cut off; a text of nothing else
        // counts as no error text.
        const QString error = TrimTrailingBreaks(task.Get(SendTask::LastError));
        return error.isEmpty() ? QString("Error encountered") : "Error: " + error;
    }
    case 11: {
        // A task held before it ever ran has no date to be paused since.
        const DateTime last = task.Get(SendTask::SendingLastDate);
        return last.Days() > 0 ? "Paused since " + FriendlyDateText(last) : QString("Paused");
    }
    default: return {};
    }
}

QString RecipientsPerHourText(bool shortForm, double secondsPerRecipient)
{
    // Without a measured time there is no speed, and the division below must not meet a zero.
    if (secondsPerRecipient <= 0)
        return {};
    // Half a second per recipient gives 3600 / 0.5, or 7200 an hour.
    const QString count = FormatThousands(std::llround(3600.0 / secondsPerRecipient));
    return Format(shortForm ? "%s Recip/Hour" : "%s recipients/hour", count);
}

// The pause of all sending

void PauseAllSending(SendingHost& host, int minutes)
{
    // Zero or negative minutes store the zero date, which lifts the pause just as
    // ClearPauseAllSending does.
    host.SetPauseAllSendingMoment(minutes > 0 ? Now() + std::chrono::minutes(minutes) : DateTime());
}

void ClearPauseAllSending(SendingHost& host)
{
    host.SetPauseAllSendingMoment({});
}

DateTime GetPauseAllSendingUntil(SendingHost& host)
{
    const DateTime until = host.PauseAllSendingMoment();
    // A pause that has run out reads as none, so the stored moment need not be cleared when its
    // time comes.
    return until > Now() ? until : DateTime();
}

bool IsAllSendingPaused(SendingHost& host)
{
    return !GetPauseAllSendingUntil(host).IsZero();
}

int PauseAllSendingMinutesLeft(SendingHost& host)
{
    const DateTime until = GetPauseAllSendingUntil(host);
    if (until.IsZero())
        return 0;
    // Rounded to the nearest minute: 90 seconds give 2, and 20 seconds give 0 although the pause
    // still holds. IsAllSendingPaused is the test for whether it does.
    return static_cast<int>(std::lround(std::chrono::duration<double>(until - Now()).count() / 60.0));
}
