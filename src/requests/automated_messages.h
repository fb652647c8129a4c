#pragma once

#include "foundation/mail_records.h"
#include "foundation/member_address.h"
#include "foundation/smtp_address.h"
#include "members/group_message_files.h"
#include "members/history_codes.h"
#include "platform/date_time.h"
#include "requests/request_services.h"

#include <QString>
#include <QStringList>

#include <functional>

// The messages that the list sends by itself: welcome messages, acknowledgements of requests, confirmation requests
// of double opt-in, notices and advisories. Each message lives in a message file of the settings folder, one for the
// whole list and, for some kinds, one for each group in the "GroupMessages" folder; the group's choice (0 the list's
// message, 1 its own, 2 none) decides which applies. Every message is queued as one automated sending task for one
// recipient, personalized for that recipient, and sent later by the automated sending.

// --- Where the messages live. Each name is a full path; the group ones (members/group_message_files.h) take the
// group's ID and whether to create the folder.

QString GetResponderFolder(bool create = false);
QString GetGroupWelcomeSkdFile(int groupId, bool create = false);
QString GetGroupReminderSkdFile(int groupId, bool create = false);
QString GetSubscribeAckFile();
QString GetUnsubscribeAckFile();
QString GetModifyAckFile();
QString GetVacationModeMessageFile();
QString GetDefaultWelcomeMessageFile();
QString GetDefaultWelcomeSkdFile();
QString GetDefaultReminderMessageFile();
QString GetDefaultReminderSkdFile();
QString GetDefaultSubDoubleOptFile();
QString GetDefaultUnsubDoubleOptFile();
QString GetBirthdayMessageFile();
/// Defined beside the member-sending options, which need it first.
QString GetUnforwardableMessageFile();
/// The file of the same name with ".skd": the delayed follow-ups of a message.
QString ScheduleFileOf(const QString& messageFile);

// --- The file that applies to a group by its choice and the settings; empty when none applies. A group that does
// not exist counts as using the list's message.

QString GetWelcomeMessageFileForGroup(const QString& group);
/// The schedule beside whichever welcome file applies, whether it exists or not.
QString GetWelcomeSkdFileForGroup(const QString& group);
QString GetSubscribeAckFileForGroup(const QString& group);
QString GetUnsubscribeAckFileForGroup(const QString& group);
QString GetSubDoubleOptFileForGroup(const QString& group);
QString GetUnsubDoubleOptFileForGroup(const QString& group);

// --- Default texts.

/// The HTML body of an acknowledgement: Template.html of the program's folder with its heading, body and signature
/// filled in, or the built-in template when that file is empty or cannot be read.
QString BuildAckHtmlBody(const QString& heading, const QString& body);
/// Writes a message file with the default text, unless the file exists.
void CreateDefaultAckMessageFile(const QString& file, const QString& subject, const QString& heading,
                                 const QString& body, bool html);

// --- The result texts of Localize.txt. The settings folder's copy wins over the program's own.

struct AckStringQuery {
    QString Key;
    QString Address;
    QString Group;  ///< Or the second address, for %EMAIL2%.
    DateTime Date;
};
/// In the acknowledgement language, or in English when that language lacks the key; empty when no section has it.
/// The first failure to read the file is shown once and turns the subscribe and unsubscribe acknowledgements off.
QString GetAckString(const AckStringQuery& query);
QString GetEnglishAckString(const AckStringQuery& query);

// --- The message editor. It belongs to a window that is not part of the program yet: until it is connected the
// entry points tell the user so and report nothing saved.

struct AutomatedMessageEdit {
    QString Caption;
    QString Heading;
    QString MessageFile;
    QString TemplateFile;  ///< Empty for none.
    bool Acknowledgement = false;
    bool GroupField = false;
    QString HelpTopic;
};

/// The task list of one kind of automatic tasks (incoming/automatic_task_list.h).
struct TaskListEdit {
    /// 0 folder tasks, 1 auto-responder rules, 2 delayed welcome messages, 3 delayed auto-responder messages,
    /// 4 delayed reminders.
    int Mode = 0;
    QString ScheduleFile;   ///< The task file: a schedule, RetrievalTasks.ddt or RespondingRules.ddt.
    QString SectionPrefix;  ///< New tasks are named by it, "_" and a number; "Task" when empty.
    QString Caption;        ///< A schedule's name, which its stop conditions are saved with.
    QString GroupName;      ///< The group that delayed messages sent by hand are for; empty for the default group.
    TSmtpAddress DefaultSender;
};

class AutomatedMessageEditorAlone;

/// The window in which the user edits these messages (AutomatedMessageWindows, which ConnectWindows provides). Until
/// then, and in a program of this layer alone, AutomatedMessageEditorAlone tells the user that the editor is not
/// available, and nothing is saved.
class AutomatedMessageEditor {
public:
    using Standby = AutomatedMessageEditorAlone;

    virtual ~AutomatedMessageEditor() = default;
    /// True when the message was saved.
    virtual bool EditAutomatedMessage(const AutomatedMessageEdit& edit) = 0;
    /// True on OK.
    virtual bool EditTaskList(const TaskListEdit& edit) = 0;
};

class AutomatedMessageEditorAlone : public AutomatedMessageEditor {
public:
    bool EditAutomatedMessage(const AutomatedMessageEdit& edit) override;
    bool EditTaskList(const TaskListEdit& edit) override;
};

/// The group ID that stands for the list's own message.
inline constexpr int kListWideMessage = -99;

bool EditSubscribeAcknowledgement(int groupId);
bool EditUnsubscribeAcknowledgement(int groupId);
bool EditEmailUpdateAcknowledgement();
bool EditVacationAcknowledgement();
bool EditWelcomeMessage(int groupId);
bool EditDelayedWelcomeMessages(int groupId, const QString& groupName, const TSmtpAddress& defaultSender);
bool EditReminderMessage(int groupId);
bool EditDelayedReminderMessages(int groupId, const QString& groupName, const TSmtpAddress& defaultSender);
bool EditSubscribeDoubleOptInMessage(int groupId);
bool EditUnsubscribeDoubleOptOutMessage(int groupId);
bool EditBirthdayGreeting();
bool EditAutoResponderMessage(const QString& file);
bool EditDelayedMessage(const QString& file, bool groupField);
bool EditUnforwardableMessage();
bool EditTaskList(const TaskListEdit& edit);

// --- The options of a dialog that enters members by hand: whether to acknowledge, and whether to ask for
// confirmation. The window holds the boxes; these say what they show.

struct AckOptionBoxes {
    bool AcknowledgeEnabled = false;
    bool ConfirmEnabled = false;
    bool LabelEnabled = false;
    QString ConfirmCaption;
};
/// Action -1 removal, 1 subscription, 5 modify; any other disables both.
AckOptionBoxes UpdateAckOptionCheckBoxes(int action, const QString& group);

struct AckOptionChecks {
    bool Acknowledge = false;
    bool Confirm = false;
};
/// The check marks of enabled boxes; resets the confirm setting when no double opt is on.
AckOptionChecks LoadAckOptionCheckBoxes(bool acknowledgeEnabled, bool confirmEnabled);
void SaveAckOptionCheckBoxes(bool acknowledgeEnabled, bool acknowledge, bool confirmEnabled, bool confirm);

// --- Queuing.

/// The automated-messages profile.
inline constexpr int kAutomatedProfile = 40;
/// A history code whose row the scheduled message writes when it is sent.
inline constexpr int kScheduledMessageHistory = HistoryCode::SentScheduledMessage;

/// One message for one recipient: from a file, or given. The texts and fields are personalized for the recipient.
struct AutomatedMessage {
    QString TaskName;
    QString MessageFile;  ///< Empty when the message is given.
    TSmtpAddress Recipient;
    int ProfileID = kAutomatedProfile;
    TSmtpAddress Sender;  ///< Replaces the profile's sender when it has an address.
    bool Success = true;
    QString Result;
    QString ResultInEnglish;
    TQVNAddress Details;
    QString Language;
    QStringList CustomFields;  ///< Lines of name, "=" and value.
    QString Group;             ///< For %Group%.
    DateTime Date;             ///< For %Date%.
    int HistoryCode = 0;       ///< 0: no history row.
    QString HistoryText;
    bool ShowPrompts = false;
    QString SubjectPrefix;  ///< A given message's subject arrives here.
    QString SubjectSuffix;
    QStringList CopyAddresses;
    // Scheduled follow-ups.
    DateTime FixedSendDate;  ///< 0: due at once.
    int CheckMemberID = 0;
    int CheckGroupID = 0;
    int TaskID = -1;  ///< -1: a new task.
    QString StopGroup;
    QString StopCondition;
    int StopDayCount = 0;
    int RepeatDays = 0;
    // A given message.
    bool MessageGiven = false;
    QString Body;
    QString PlainTextBody;
    bool HTML = false;
    QString ExtraAttachment;
    bool DeleteAttachments = false;
};
/// True when queued.
bool QueueAutomatedMessage(const AutomatedMessage& message);
/// A message file, at once, in a new task.
bool SendMessageFromFile2(const AutomatedMessage& message);
/// A given message (its subject in SubjectPrefix), at once, without prompts.
bool SendMessageNoFile(const AutomatedMessage& message);

/// A ready message, queued as it is: no never-send test and no personalization.
struct PlainAutomatedMessage {
    QString TaskName;
    TVtMessage Message;
    TSmtpAddress Recipient;
    int ProfileID = kAutomatedProfile;
    TSmtpAddress Sender;
    QStringList Attachments;
    bool DeleteAttachments = false;
    QStringList CopyAddresses;
};
bool SendMessageNoFile_ALT(const PlainAutomatedMessage& message);

struct ScheduledMessages {
    QString ScheduleFile;
    TSmtpAddress Recipient;
    int ProfileID = kAutomatedProfile;
    TSmtpAddress Sender;
    bool Success = true;
    QString Result;
    QString ResultInEnglish;
    TQVNAddress Details;
    QString Language;
    QStringList CustomFields;
    QString Group;
    DateTime Date;
    QStringList CopyAddresses;
    QString MessageFolder;  ///< Where a message file that moved is looked for.
    QString OnlySection;    ///< Empty: every section.
    DateTime FixedSendDate;
    bool AllowRepeat = false;
    bool OnlyIfMemberOfGroup = false;
};
/// Queues the active delayed messages of a schedule; true when the schedule is absent or all went well.
bool ProcessScheduledMessagesFile(const ScheduledMessages& schedule);

// --- The messages of the list.

bool SendWelcomeMessage(const WelcomeMessage& message);
bool SendSubscribeAcknowledgement(const RequestAcknowledgement& acknowledgement);
bool SendUnsubscribeAcknowledgement(const RequestAcknowledgement& acknowledgement);

struct EmailUpdateAcknowledgement {
    TSmtpAddress NewAddress;
    TSmtpAddress OldAddress;
    bool Success = false;
    QString Result;
    QString ResultInEnglish;
    TQVNAddress Details;
    QString Language;
    QStringList CustomFields;
    DateTime Date;
};
bool SendEmailUpdateAcknowledgement(const EmailUpdateAcknowledgement& acknowledgement);
bool SendUnforwardableNotice(const TSmtpAddress& address, const QString& result, const QString& resultInEnglish);

struct ConfirmationRequestMessage {
    QString File;
    TSmtpAddress Address;
    TQVNAddress Details;
    QString Language;
    QStringList CustomFields;
    QString Group;
    DateTime Date;
    int ID = 0;
    bool AsReminder = false;
    bool ShowPrompts = false;
};
/// The subject gets the confirmation tag "  (QVN-ID:<ID>)", and "REMINDER: " in front for a reminder.
bool SendSubscribeConfirmationRequest(const ConfirmationRequestMessage& request);
bool SendUnsubscribeConfirmationRequest(const ConfirmationRequestMessage& request);

bool SendGroupInformationAdvisory(const TSmtpAddress& address, const QString& group);
bool SendSubscriptionInformationAdvisory(const TSmtpAddress& address, const QString& text);
