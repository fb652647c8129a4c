#pragma once

#include "foundation/smtp_address.h"
#include "platform/date_time.h"
#include "sending/send_tasks.h"
#include "store/value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Table;

// How the task lists show a sending task: the texts of the grid's computed columns, the property list that the
// properties frame, the task window and the CSV export share, the progress chart's figures, the lists' filters and
// the states of the task commands. Nothing here draws; the windows put the texts where they belong.

/// The four task lists, by the main window's display modes. Stored in the settings as modes; keep the values.
enum class TaskList { Outbox = 8, Completed = 9, Automated = 10, Archived = 11 };

/// The fields of one task row that the texts read. A counter that is empty or cannot be read is missing.
struct TaskRow {
    int Index = 0;
    int Status = 0;
    int MessageType = 0;
    int SendMethod = 0;
    std::optional<int> Frequency;
    int SendCountPerBatch = 0;
    std::optional<int> RecipientTotal;
    std::optional<int> RecipientSent;
    std::optional<int> Success;
    std::optional<int> Failure;
    std::optional<int> Attempts;
    std::optional<int> Bounced;
    std::optional<int> Responses;
    DateTime NextSend;
    DateTime TaskCreateDate;
    double SendingSpeed = 0;
    QString TaskName;
    QString Subject;
    QString DisplayRecipients;
    QString MessageSender;
    QString LastError;

    bool IsSms() const;
    bool IsAutomated() const { return MessageType == int(TaskMessageType::Automated); }
};

/// The row from a cursor's current record, or from a grid's record (values by field ordinal).
TaskRow TaskRowOf(const Table& tasks);
TaskRow TaskRowOf(const QList<Value>& values);

// Column texts.

/// "Unknown" for a missing counter and for -1 (a list built when sending starts); else the number with separators.
QString TaskCountText(const std::optional<int>& count);
/// The same, but empty for 0 or less.
QString TaskOptionalCountText(const std::optional<int>& count);
/// Empty for 0; "Every " and the minutes in words.
QString TaskFrequencyText(int minutes);
/// "All recipients", or the batch size with its pace.
QString TaskBatchText(int sendCountPerBatch, const std::optional<int>& frequency);
/// "75% (60 of 80)", "100%", or empty before the first success.
QString TaskSuccessRateText(int successes, int failures);
/// "50% (5 of 10)", or for a list built when sending starts the share of one; empty for an unreadable sent count.
/// With failures it says how many of them failed: "100% (2 of 2, 2 failed)"; the bar shows that share in red.
QString TaskProgressText(const std::optional<int>& sent, int total, int failures = 0);
/// The share of the progress bar, 0 to 100.
int TaskProgressPercent(const std::optional<int>& sent, int total);
/// The moment of the next send, "Overdue", the end of a pause or restriction, or empty.
QString TaskNextSendText(SendingHost& host, const TaskRow& row);
/// The time left for an unfinished task of more than one recipient; else empty.
QString TaskRemainingText(const TaskRow& row);
/// The status picture of the toolbar set, -1 for none.
int TaskStatusImageIndex(int status, bool isSms);
/// The name of the task's profile; automated tasks fall back to the automated role.
QString TaskProfileName(int sendMethod, bool automatedList);
/// The sender shown for the row: its own, the gateway's for SMS, else the profile's; lines joined by ", ".
QString TaskSenderText(const TaskRow& row, bool automatedList);
/// The sending method of the row's profile.
int TaskSendingMethod(int sendMethod, bool automated);
/// Lines joined by ", ".
QString JoinedLines(const QString& text);

// The lists.

/// The filter of the tasks display cursor for the list.
QString TaskListFilter(TaskList list);
/// "3 sending tasks awaiting delivery (...)" and the others; nextDelivery is added to the Outbox's text.
QString TaskListCountText(int mode, qint64 count, const QString& nextDelivery);
/// "Outbox", "Completed Tasks"...; empty for other modes.
QString TaskListCaption(int mode);
bool IsTaskListMode(int mode);

// The property list.

struct TaskPropertyOptions {
    /// -999 gives the captions; -1 the current task of tblSendTasks.
    int TaskIndex = -1;
    bool WithCounts = false;
    bool Full = false;
    /// Whether the undeliverable, unsubscribed and response counts are up to date.
    bool ReturnedKnown = false;
    bool UnsubscribedKnown = false;
    bool ResponsesKnown = false;
};

/// The row of the hidden property that carries the creation date in the short date format.
inline constexpr int kTaskCreationDateRow = 25;

/// The properties of a task: rows 0 to 19, and 20 to 24 with Full, handed to the callback and added to the list;
/// then the hidden creation-date row, for the callback only. Raises EError "Unable to locate task" for a task that
/// cannot be found.
void FillSendTaskPropertyList(SendingHost& host, const TaskPropertyOptions& options,
                              const std::function<void(int row, const QString& text)>& callback,
                              QStringList* list = nullptr);

/// The sending speed of the current task of tblSendTasks: seconds for each recipient, 0 while not measured.
double GetCurrentTaskSendingSpeed();
/// "1,200 recipients/hour" for the current task; empty while not measured.
QString GetCurrentTaskSpeedText();
/// The current task's sender: its own override, else its profile's.
TSmtpAddress GetCurrentTaskSenderAddress();

// The progress chart.

struct ChartSlice {
    QString Label;
    double Value = 0;
    int Red = 0;
    int Green = 0;
    int Blue = 0;
    bool operator==(const ChartSlice&) const = default;
};

struct TaskProgressCounts {
    int Total = 0;
    int Success = 0;
    int Failure = 0;
    int Bounced = 0;
    int Responses = 0;
    int Unsubscribed = 0;
    bool ReturnedKnown = true;
    bool UnsubscribedKnown = true;
    bool ResponsesKnown = true;
};
TaskProgressCounts TaskProgressCountsOf(const Table& task);
QList<ChartSlice> FillTaskProgressPie(const TaskProgressCounts& counts);
QList<ChartSlice> FillTaskProgressBar(const TaskProgressCounts& counts);

inline constexpr char kPieChartHint[] =
    "CHART DETAILS:\r\n\r\nPending: Recipients awaiting delivery\r\nSent: Recipients that have been sent to\r\n"
    "Responses: Recipients that have responded to your message\r\nReturned: Addresses that were "
    "undeliverableUnsubscribed: Recipients that unsubscribed after your message";
inline constexpr char kBarChartHint[] =
    "CHART DETAILS:\r\n\r\nRecipients: Total number of recipients in the sending task\r\nSent: Recipients that have "
    "been sent to\r\nDelivered: Recipients that were reached (sending did not fail and message did not bounce "
    "back)\r\nResponses: Recipients that have responded to your message";

// The task commands.

struct TaskCommandInput {
    int Mode = 8;
    qint64 Selected = 0;
    /// The focused row, when exactly one is selected.
    TaskRow Row;
    /// The display row's schedule can still be edited.
    bool RowWaiting = false;
    /// The blackout window or the count restriction is in force.
    bool LimitsApply = false;
    /// A window edits the message and schedule of the row's kind of task.
    bool RowEditable = true;
};

struct TaskCommandState {
    bool Enabled = false;
    bool Visible = true;
};

struct TaskCommandStates {
    TaskCommandState SendNow, SendToAll, Restart, Pause, Properties, EditMessage, Delete, Archive, Unarchive, Export,
        EditSchedule, SendWithoutLimits;
};

TaskCommandStates ComputeTaskCommandStates(const TaskCommandInput& input);
