/*
 * Prepares an SMS for sending: it checks and measures the text, describes it for display, and
 * stores it as a row of the send tasks table. CreateSmsTask leads the way for a new message: it
 * writes a send log row, builds the recipient table with that row's number, and calls
 * SaveSmsToSendTasks; only then does it write history. SaveSmsToSendTasks also serves edited
 * tasks, and LoadSmsFromTask reads a stored task back. Both work on the current row of the shared
 * table, so the caller must have placed it on the right task. Nothing here posts to the gateway.
 */
#include "sending/sms_message.h"

#include "compose/personalization.h"
#include "database/data_module.h"
#include "database/send_log.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/string_lists.h"
#include "foundation/text.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "members/member_records.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "sending/message_task_save.h"
#include "sending/send_tasks.h"
#include "sending/sending_limits.h"
#include "sending/sending_profile.h"
#include "sending/sending_profiles.h"
#include "sending/sms_gateway.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr char kTag[] = "CreateSmsTask";
constexpr int kSmsTaskType = 2;
constexpr int kCaptionLength = 60;
/// A build of more recipients than this took long enough to deserve the completion beep.
constexpr int kSlowBuildRecipients = 100;
/// The delivery-time note needs more recipients than this to mean anything.
constexpr int kDeliveryNoteRecipients = 20;

}  // namespace

QString SmsSubject(const QString& text)
{
    // The CR LF pair stands first in the pattern, so it is replaced once by two spaces; matched as
    // single characters it would give four.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return text.trimmed().replace(lineBreak, QStringLiteral("  "));
}

// The subject is the text on one line, while the body keeps its line breaks. The log gets the size
// only, not the user's words.
TVtMessage MakeSmsMessage(const QString& text)
{
    const TVtMessage message = MakePlainVtMessage(SmsSubject(text), text.trimmed());
    AddToDebugLog("GetMessageText", "%d characters", static_cast<int>(message.Body.size()));
    return message;
}

QString SmsCaption(const QString& text)
{
    const QString subject = SmsSubject(text);
    // The ending is added after shortening, so a long text cannot push it out of the caption. A
    // blank text gives "Untitled - SMS".
    return (subject.isEmpty() ? QStringLiteral("Untitled") : ShortenText(subject, kCaptionLength, true)) +
           QStringLiteral(" - SMS");
}

QString SmsCharacterText(int length, int maxLength)
{
    return QStringLiteral("Characters: %1/%2").arg(FormatThousands(length), FormatThousands(maxLength));
}

QString SmsRecipientCountText(int count, bool estimated, SmsRecipientSource source)
{
    const QString number = FormatThousands(count);
    // An estimate takes precedence over the source, so an estimated count never claims that the
    // numbers are mobile ones.
    if (estimated)
        return QStringLiteral(" Approx. %1 Recipients").arg(number);
    if (source == SmsRecipientSource::FileOrList)
        return QStringLiteral(" %1 Recipients").arg(number);
    return QStringLiteral(" %1 Recipients (with mobile phone numbers)").arg(number);
}

// An empty text is refused outright, but one that is too long only brings a question, and the
// user's answer is the result. A text of exactly maxLength passes. Trimming matches
// MakeSmsMessage, so the length measured is that of the stored body.
bool CheckSmsText(const QString& text, bool personalized, int maxLength)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        ShowError("You have not entered any text for this message.");
        return false;
    }
    if (GetSmsLength(trimmed) <= maxLength)
        return true;
    // A personalized text is measured with its fields, not with the values that replace them.
    const QString limit = FormatThousands(maxLength);
    const QString warning =
        personalized ? QStringLiteral("Your message appears to be longer than the maximum SMS length of %1 characters")
                           .arg(limit)
                     : QStringLiteral("Your message is longer than the maximum SMS length of %1 characters").arg(limit);
    return Confirm(warning + "\n\nAre you sure you want to continue?");
}

QStringList SmsStatistics(const SmsStatisticsInput& input)
{
    const QString trimmed = input.Text.trimmed();
    QStringList lines{"Message:|" + SmsSubject(input.Text),
                      "Length:|" + FormatThousands(GetSmsLength(trimmed)) + " Characters", QString(),
                      "Recipients (Estimated):|" + FormatThousands(input.RecipientCount)};
    // The test for a positive RecipientsPerPost also keeps the division from dividing by zero.
    // Personalized messages get no line about posts.
    if (!input.Personalized && input.RecipientsPerPost > 0) {
        // Rounds up, since a last post that is only partly filled still counts: 25 recipients at
        // 10 a post give 34 / 10 = 3. The line is left out when the number of posts equals the
        // number of recipients.
        const int posts = (input.RecipientCount + input.RecipientsPerPost - 1) / input.RecipientsPerPost;
        if (posts != input.RecipientCount)
            lines << "Posts (Estimated):|" + FormatThousands(posts);
    }
    // Exactly 20 recipients get no note. At 1.5 seconds each, 100 recipients give 150 seconds,
    // which DurationText puts into words.
    if (input.SecondsPerRecipient > 0 && input.RecipientCount > kDeliveryNoteRecipients) {
        const auto seconds = static_cast<qint64>(std::llround(input.SecondsPerRecipient * input.RecipientCount));
        lines << QString() << QString() << QString() << "Note:"
              << QStringLiteral("• Previously we have taken about %1 to deliver SMS messages to %2 recipients")
                     .arg(DurationText(seconds, false, true), FormatThousands(input.RecipientCount));
    }
    return lines;
}

// Writes the whole task as one edit of the current row or as one new row, and returns false after
// a warning if anything raises. The message details and personalization are set for both cases,
// the recipients only for a new task.
bool SaveSmsToSendTasks(const SmsTaskSave& save)
{
    const SmsTaskContent& content = save.Content;
    const TVtMessage message = MakeSmsMessage(content.Text);
    QStringList fields;
    QStringList defaults;
    // The defaults are collected along with the field names and saved together with them. A text
    // without fields makes the task an ordinary, unpersonalized one.
    GetPersonalizationFieldsUsedInMessage(message.Body, fields, false, false, &defaults);

    Table& task = dmQV().tblSendTasks;
    try {
        const int taskId = GetNewSendTaskID();
        if (save.Editing)
            task.Edit();
        else
            task.Append();
        SetSendTaskDetails({.Name = message.Subject,
                            .TaskID = taskId,
                            .MessageType = TaskMessageType::Administrator,
                            .SendLogFile = save.SendLogFile,
                            .Mode = save.Editing ? TaskDetailsMode::Editing : TaskDetailsMode::Immediate,
                            .ProfileID = kSmsProfileID});
        SetSendTaskMessage({.Message = message,
                            .CurrentYearDateFormat = content.CurrentYearDateFormat,
                            .DateFormat = content.DateFormat,
                            .Defaults = defaults,
                            .Fields = fields,
                            .Personalized = !fields.isEmpty()});
        // An edited task keeps the recipients and the recipient table it was created with;
        // changing the text does not rebuild them.
        if (!save.Editing)
            SetSendTaskRecipients({.Total = save.RecipientCount,
                                   .DisplayText = save.RecipientsText,
                                   .TableFile = save.TableFile,
                                   .RecipientsPerMessage = 1});
        // A zero start time means that none was chosen, so this step then leaves NextSend alone.
        if (!content.StartTime.IsZero())
            task.Set(SendTask::NextSend, content.StartTime);
        task.Post();
    } catch (const std::exception& error) {
        // An error can strike before the row is opened or while it is being changed. Cancel is
        // needed only in the second case, so that the shared table does not stay in edit mode with
        // half a task.
        if (task.State() != CursorState::Browse)
            task.Cancel();
        ShowWarning("An error was encountered saving your message task: \n" + ErrorText(error));
        return false;
    }
    return true;
}

// The steps depend on each other: the recipient table needs the log row's number, and the task
// needs the table's file. The log row is therefore written first and deleted again if a later step
// fails. recipients.Chooser must point to a chooser, as it is used without a test.
bool CreateSmsTask(const SmsTaskContent& content, const SmsTaskRecipients& recipients)
{
    TaskRecipientChooser& chooser = *recipients.Chooser;
    // The same file name goes into the send log row and the task, which ties the two together.
    const QString sendLogFile = MakeSendLogFileName();
    const TSmtpAddress sender = Instance<TSendingProfiles>().GetSenderAddress(SendingRole::Administrator);
    const TVtMessage message = MakeSmsMessage(content.Text);
    const QString groups = chooser.GetRecipientGroupsText();
    const int sentLogId = AddToSendLog({.TaskType = kSmsTaskType,
                                        .SendLogFile = sendLogFile,
                                        .Date = Now(),
                                        .Message = message,
                                        .RecipientCount = recipients.Count,
                                        .RecipientGroups = groups,
                                        .Recipients = recipients.DisplayText,
                                        .Sender = sender});

    QStringList fields;
    GetPersonalizationFieldsUsedInMessage(message.Body, fields);
    QString tableFile;
    // The count of the table just built goes into the task, while the log row above was given the
    // count that the caller passed in. Zero or less means that there is nobody to send to.
    const int count = chooser.BuildRecipientTable(!fields.isEmpty(), fields, sentLogId, tableFile);
    if (count <= 0) {
        ShowInformation("You have not specified any valid recipients for this message.");
        // Only a positive number stands for a row that can be deleted.
        if (sentLogId > 0)
            DeleteSendLogRow(sentLogId);
        return false;
    }
    AddToDebugLog(kTag, "Recipients: %d", count);

    // The task stores the table's bare file name, without its folder.
    if (!SaveSmsToSendTasks({.Content = content,
                             .SendLogFile = sendLogFile,
                             .RecipientCount = count,
                             .RecipientsText = recipients.DisplayText,
                             .TableFile = QFileInfo(tableFile).fileName()})) {
        if (sentLogId > 0)
            DeleteSendLogRow(sentLogId);
        return false;
    }
    // The history tells of an SMS that was queued: it is written once the task exists.
    AddToListHistory(HistoryCode::AdminSentSmsToList, recipients.DisplayText, sentLogId, Now());
    AddToHistoryForGroups(chooser.CheckedGroupNames(), HistoryCode::AdminSentSmsToGroup, QString::number(sentLogId),
                          Now(), TSmtpAddress());
    RecordMemberSentMessage(sender, sentLogId);
    if (count > kSlowBuildRecipients)
        BeepOnCompletion();
    return true;
}

// The text comes from the body, because the subject has lost its line breaks. The values are
// copied one after another, so after an error load may hold a mix of new and former ones; use it
// only when the result is true.
bool LoadSmsFromTask(SmsTaskLoad& load)
{
    const Table& task = dmQV().tblSendTasks;
    try {
        load.Text = task.Get(SendTask::Body);
        load.StartTime = task.Get(SendTask::NextSend);
        load.DateFormat = task.Get(SendTask::PersonalizedDateFormat);
        load.CurrentYearDateFormat = task.Get(SendTask::PersonalizedDateCurrentYear);
        load.RecipientsText = task.Get(SendTask::DisplayRecipients);
        load.RecipientCount = task.Get(SendTask::RecipientTotal);
        load.Fields = TextToLines(task.Get(SendTask::PersonalizedFields));
    } catch (const std::exception& error) {
        ShowWarning("An error was encountered loading your message task: \n" + ErrorText(error));
        return false;
    }
    return true;
}
