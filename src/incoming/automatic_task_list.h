#pragma once

#include "foundation/smtp_address.h"
#include "incoming/auto_responder_rules.h"
#include "platform/date_time.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The automatic tasks of the list, each kept as one section of an INI file: folder-processing tasks, auto-responder
// rules, and the three kinds of delayed-message schedules. One list window shows any of them; this is what it does
// without a window. Every kind stores DisplayName, DisplayImage (a picture of the main window's toolbar set) and
// Active in its sections; the rest belongs to the kind's own editor. A schedule's "Global_Settings" section holds
// its stop conditions and is never a task.
//
// The editors write a task's section when they close with OK, and renames and deletions go to the file at once; the
// Active flags wait for the list's OK, so that Cancel keeps them as they were.

/// The kind of tasks that the list shows. Stored by callers as these numbers.
enum class TaskListMode {
    FolderTasks = 0,
    ResponderRules = 1,
    DelayedWelcome = 2,
    DelayedResponder = 3,
    DelayedReminder = 4,
};

bool IsDelayedMessageMode(TaskListMode mode);

/// The texts that a mode shows.
struct TaskListTexts {
    QString Caption;
    QString Heading;
    QString Note;
    QString Add, AddHint;
    QString Clone, CloneHint;
    QString Edit, EditHint;
    QString Delete, DeleteHint;
    QString Link, LinkHint;  ///< The action under the list: run a folder task, or send to addresses.
    QString HelpTopic;
};
TaskListTexts TaskListTextsOf(TaskListMode mode);

/// The sub-folder of the settings folder that holds a delayed-message mode's message files.
QString DelayedMessageSubFolder(TaskListMode mode);

struct TaskListItem {
    QString Section;
    QString DisplayName;  ///< The section's name when it has none.
    int DisplayImage = -1;
    bool Active = false;
};

/// Every task of the file in the mode's order: by display name in the user's locale for folder tasks and rules, by
/// the delay for delayed messages. An unreadable file gives none.
QList<TaskListItem> ReadTaskList(const QString& taskFile, TaskListMode mode);
/// One task as the list draws it; its section's name and no picture when the file cannot be read.
TaskListItem ReadTaskListItem(const QString& taskFile, const QString& section);

/// The prefix ("Task" when empty), "_" and the first number from the count of tasks plus one that names no task yet
/// (ignoring case); empty when none up to 10000 is free.
QString NewTaskName(const QString& prefix, const QStringList& sections);

/// Erases the task's section; its message files stay on disk. False when the file cannot be written.
bool DeleteTask(const QString& taskFile, const QString& section);
/// Writes the display name at once. False when the file cannot be written.
bool RenameTask(const QString& taskFile, const QString& section, const QString& displayName);
/// Writes each item's Active flag, for the items whose section still exists. False when the file cannot be written.
bool WriteActiveFlags(const QString& taskFile, const QList<TaskListItem>& items);

/// Whether any item is checked: the retrieval run reads no task file of that kind while none is.
bool AnyActive(const QList<TaskListItem>& items);

/// The boxes of the folder tasks' options, and whether each is offered.
struct FolderTaskOptions {
    bool SendAcknowledgement = false;
    bool SendOptIn = false;
    bool AcknowledgementOffered = false;  ///< An acknowledgement or welcome message is on.
    bool OptInOffered = false;            ///< Double opt-in is on for subscribes or unsubscribes.
};
/// What the options offer, from the settings.
FolderTaskOptions OfferedFolderTaskOptions(bool sendAcknowledgement, bool sendOptIn);

/// The stop conditions of a schedule as the list shows them: each with its box.
struct StopConditionChoice {
    bool GroupTicked = false;
    QString Group;
    bool FieldTicked = false;
    QString Field;
    QString Value;
    bool ActivityTicked = false;
    int ActivityDays = 7;
};
/// The stored conditions in the list's boxes; the field only when it is one of the fields offered.
StopConditionChoice StopConditionsOfSchedule(const QString& scheduleFile, const QStringList& fields, bool showErrors);
/// The checks of OK (a group that exists, a value for a ticked field), then the stop conditions written with the
/// schedule's name. False, after the check's own message, when the list must stay open. The group picker's text may
/// come back corrected.
bool SaveStopConditions(const QString& scheduleFile, const QString& scheduleName, StopConditionChoice& choice);

/// The task's folder (ProcessFolder) and display name, for running a folder task.
struct FolderTaskTarget {
    QString DisplayName;
    QString Folder;
};
FolderTaskTarget ReadFolderTaskTarget(const QString& taskFile, const QString& section);

// --- Sending a task to addresses that the user gives, each entry an address with an optional name; blank entries
// are passed over, and cancelling the progress stops before the next entry. Both return how many addresses were
// handled.

/// The rule of the section, for sending it to addresses: nothing, after the error, when it cannot be read or
/// answers web forms only.
std::optional<TAutoResponderRule> LoadRuleForSending(const QString& rulesFile, const QString& section);
/// Queues the rule's message and its delayed messages to each address, as a response at retrieval time would,
/// except that nobody is added to the rule's group.
int SendRuleToAddresses(const TAutoResponderRule& rule, const QStringList& entries);

struct DelayedMessageSending {
    QString ScheduleFile;
    QString Section;
    QString Group;
    QString MessageFolder;  ///< Where a moved message file is looked for.
    TSmtpAddress Sender;
    DateTime SendDate;
    bool Resend = false;  ///< The task's repetition is kept.
    QStringList Entries;
};
/// Queues that one delayed message of the schedule to each address at the date.
int SendDelayedMessageToAddresses(const DelayedMessageSending& sending);
