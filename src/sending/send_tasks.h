#pragma once

#include "foundation/mail_records.h"
#include "foundation/smtp_address.h"
#include "platform/date_time.h"
#include "sending/sending_host.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class Table;

// Sending tasks: one row of the tasks table for every mailing, with its message, recipients, profile, schedule,
// counters and state. Every operation works on the data module's tblSendTasks; "the current task" is its current
// row, and an operation that takes a task number makes that task current first.

/// Status of a task. Stored; keep the values.
enum class TaskStatus { New = 0, Active = 1, Completed = 5, Cancelled = 7, Failed = 9, Paused = 11, Archived = 13 };

/// MessageType of a task. Stored; keep the values.
enum class TaskMessageType { Administrator = 0, ForwardedByAdministrator = 1, MemberMessage = 2, Automated = 3 };

/// NextSend holds a moment, or one of these day numbers. All lie long before any real moment, so that a task that
/// carries one sorts first.
namespace NextSendMarker {
inline constexpr int Finished = 15;           ///< The run ended completed or failed.
inline constexpr int WaitingAfterBatch = 17;  ///< A batch ended; the user continues the task.
inline constexpr int HeldInOutbox = 19;       ///< Held until the user starts it.
inline constexpr int Paused = 21;
inline constexpr int DueAtOnce = 123;  ///< 124 to 223: due at once, in rotation.
inline constexpr int LastDueAtOnce = 223;
}  // namespace NextSendMarker

DateTime NextSendMoment(int marker);
/// The moment is one of the due-at-once markers or later.
bool IsDueAtOnceOrLater(DateTime nextSend);

// Recipient specifications: a task whose list is built when sending starts keeps in SendTableFile the groups to
// build it from.

/// "CREATE-FROM:", "NOT " when every group but these is meant, and the group selection (empty for all groups).
QString MakeSendTableSpec(const QString& groups, bool notFlag);
bool IsSendTableSpec(const QString& text);
struct SendTableSpec {
    QString Groups;
    bool Not = false;
};
SendTableSpec ParseSendTableSpec(const QString& text);

/// "Message by Administrator" and the others; an SMS task reads "SMS by Administrator" whatever its type.
QString MessageTypeText(int messageType, int frequency, bool isSms);

/// The captions of a task's properties, in the order the property list and the task window show them.
extern const std::array<const char*, 25> kTaskPropertyCaptions;

bool LocateSendTask(int taskIndex);
/// The grid's current row as the current task; "Unable to locate the selected task" when it cannot be found.
bool LocateDisplayedSendTask();
int GetNewSendTaskID();

/// How SetSendTaskDetails fills a row.
enum class TaskDetailsMode { Immediate = 0, ImmediateTimeSensitive = 1, Scheduled = 2, Editing = 3 };

struct SendTaskDetails {
    QString Name;
    int TaskID = 0;
    TaskMessageType MessageType = TaskMessageType::Administrator;
    QString SendLogFile;
    TaskDetailsMode Mode = TaskDetailsMode::Immediate;
    TSmtpAddress SenderOverride;
    int ProfileID = 0;
};
/// Fills the header of the current row, which the caller has put in append or edit.
void SetSendTaskDetails(const SendTaskDetails& details);

struct SendTaskMessage {
    TVtMessage Message;
    /// None clears the memo.
    std::optional<QStringList> Attachments;
    bool DeleteAttachments = false;
    QString CurrentYearDateFormat;
    QString DateFormat;
    std::optional<QStringList> Defaults;
    std::optional<QStringList> Fields;
    bool Personalized = false;
    QString HtmlBasePath;
    bool CustomizedPlainText = false;
};
void SetSendTaskMessage(const SendTaskMessage& message);

struct SendTaskRecipients {
    int Total = 0;  ///< -1: the list is built when sending starts.
    QString DisplayText;
    std::optional<QStringList> To;
    QString TableFile;             ///< Relative to the list's folder, or a recipient specification.
    int RecipientsPerMessage = 1;  ///< -1: the MessageRecipientCount setting.
    std::optional<QStringList> Bcc;
    std::optional<QStringList> Cc;
};
void SetSendTaskRecipients(const SendTaskRecipients& recipients);

struct AutomatedTaskDetails {
    int RepeatDays = 0;  ///< 0: send once.
    int MemberIndex = 0;
    int GroupId = 0;
    QString HistoryText;
    int StopAfterActivityDays = 0;
    QString StopCondition;  ///< Field and value joined by "=".
    QString StopGroup;
    DateTime FirstSend;
};
void SetAutomatedSendTaskDetails(const AutomatedTaskDetails& details);

/// Makes a task due at once: task -1 is the current one. Finished, cancelled, failed and archived tasks always
/// restart, so that their recipients who did not get the message get it now. False, with the reason shown, when the
/// task cannot be sent.
bool StartSendTask(int taskIndex, bool sendToAll, bool restart);
bool StartCurrentSendTask(bool sendToAll, bool restart);

/// After a failed run: due again after a longer wait each time, or failed for good once the attempts are used up.
void SetCurrentSendTaskForResend(const std::optional<QString>& errorText = std::nullopt);
/// Marks the current task failed with "Unknown error encountered", so that a run that is cut off leaves it so.
void SetCurrentSendTaskFailed(bool setStartDates, bool clearRestart);
void PauseCurrentSendTask(const std::optional<QString>& text = std::nullopt);

/// Archives the current task, deleting its recipient table by the WhenArchiveKeepRecipientsMaxCount rule. The task
/// that is being sent is never archived.
bool ArchiveCurrentSendTask(SendingHost& host, bool showErrors);
bool UnarchiveCurrentSendTask();

struct TaskFileDeletion {
    bool ShowErrors = false;
    bool RecipientTable = true;
    bool SendLogs = true;
    bool Attachments = true;
};
/// Deletes the files of the current task; nothing for the task that is being sent.
bool DeleteCurrentSendingTask(const TaskFileDeletion& deletion);
/// The current task's files and row.
bool DeleteCurrentSendingTaskRecord(bool showErrors);
bool DeleteSendTask(int taskIndex, bool showErrors);
/// Deletes the completed, archived and failed tasks created more than the months ago (30 days a month), and
/// unfinished empty rows. False when the user cancelled.
bool DeleteOldSendTasks(int months);

/// After a member's address changed: the member's automated tasks go to the new address.
void UpdateSendTaskRecipientAddress(int memberIndex, const TSmtpAddress& newAddress);
bool ArchivedSendTasksExist();

bool EditCurrentSendTaskMessage(SendingHost& host);
bool EditCurrentSendTaskSchedule(SendingHost& host);
/// Whether a window edits the message and schedule of an SMS task, or of an e-mail task.
bool ProvidesSendTaskEditing(SendingHost& host, bool sms);

/// The state of a task in words, from the current task or (fromGrid) from the grid's row, for the sending method
/// of its profile.
QString SendTaskStatusText(SendingHost& host, const Table& task, bool fromGrid, int sendingMethod);
/// "1,200 Recip/Hour" or "1,200 recipients/hour" for a positive number of seconds per recipient; empty otherwise.
QString RecipientsPerHourText(bool shortForm, double secondsPerRecipient);

// The pause of all sending: until a moment, which the main window keeps.

void PauseAllSending(SendingHost& host, int minutes);
void ClearPauseAllSending(SendingHost& host);
/// The moment, or 0 once it has passed.
DateTime GetPauseAllSendingUntil(SendingHost& host);
bool IsAllSendingPaused(SendingHost& host);
int PauseAllSendingMinutesLeft(SendingHost& host);
