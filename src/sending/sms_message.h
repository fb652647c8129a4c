#pragma once

#include "foundation/mail_records.h"
#include "platform/date_time.h"

#include <QString>
#include <QStringList>

class TaskRecipientChooser;

// The rules of the SMS composer that need no window: what an SMS's subject is, the texts the window shows about it,
// the check before it goes, and turning it into a sending task of the SMS pseudo-profile. The composer reads its
// controls into these and shows what they give; every question goes through the prompts.
//
// An SMS task is stored only once everything it names exists: the send-log row and the recipient table first, then
// the task row, and only then the history of the mailing. A task row that cannot be written takes its send-log row
// with it, so that the log never shows an SMS that was never queued.

/// The subject of an SMS (caption, send log, task name): the text trimmed, each line break inside it two blanks.
QString SmsSubject(const QString& text);
/// The text as an SMS task and the send log keep it: a plain message of the subject and the trimmed text.
TVtMessage MakeSmsMessage(const QString& text);

/// "Subject - SMS", the subject cut to 60 characters with "...", or "Untitled - SMS".
QString SmsCaption(const QString& text);
/// "Characters: 1,200/160".
QString SmsCharacterText(int length, int maxLength);

/// Where the recipients of an SMS come from, for the count's wording.
enum class SmsRecipientSource { Members, FileOrList };
/// " Approx. 1,200 Recipients" for an estimate, else " 12 Recipients" or " 12 Recipients (with mobile phone numbers)".
QString SmsRecipientCountText(int count, bool estimated, SmsRecipientSource source);

/// The check before an SMS is sent, saved, previewed or tested: an empty text is refused, and one longer than the
/// gateway's maximum asks first. False when it must not go on.
bool CheckSmsText(const QString& text, bool personalized, int maxLength);

struct SmsStatisticsInput {
    QString Text;
    int RecipientCount = 0;
    bool Personalized = false;
    int RecipientsPerPost = 1;
    /// Seconds per recipient that earlier SMS took; 0 when not known.
    double SecondsPerRecipient = 0;
};
/// The lines of the preview's statistics page, "caption|value".
QStringList SmsStatistics(const SmsStatisticsInput& input);

struct SmsTaskContent {
    QString Text;
    /// The date settings of this message's personalization.
    QString DateFormat;
    QString CurrentYearDateFormat;
    /// 0: not chosen; the marker 19 holds the task in the Outbox, 123 sends it at once, else the moment.
    DateTime StartTime;
};

struct SmsTaskRecipients {
    TaskRecipientChooser* Chooser = nullptr;
    int Count = 0;
    QString DisplayText;
};

/// A new SMS task from the text and the chooser's recipients. False after a message to the user; then nothing of it
/// remains but a recipient table, which the caller deletes.
bool CreateSmsTask(const SmsTaskContent& content, const SmsTaskRecipients& recipients);

struct SmsTaskSave {
    SmsTaskContent Content;
    /// New: a row is appended with the recipients below. Editing: the tasks table's current row keeps its recipients.
    bool Editing = false;
    QString SendLogFile;
    int RecipientCount = 0;
    QString RecipientsText;
    QString TableFile;
};
/// Stores the SMS into a new task or the current one; false after a warning, with nothing stored.
bool SaveSmsToSendTasks(const SmsTaskSave& save);

struct SmsTaskLoad {
    QString Text;
    DateTime StartTime;
    QString DateFormat;
    QString CurrentYearDateFormat;
    QString RecipientsText;
    int RecipientCount = 0;
    QStringList Fields;
};
/// The current task's SMS; false after a warning.
bool LoadSmsFromTask(SmsTaskLoad& load);
