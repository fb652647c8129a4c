/*
 * Stores a composed message as a row of the sending-tasks table, either new or in place of the one
 * being edited. SaveMessageToSendTasks first settles questions, attachments and recipients, then
 * fills and posts the row. A recipient table built now needs a sent-mail row beforehand, because
 * the build takes its id; that row is deleted again if the build or the save fails. Group counts
 * and history follow only after the post, so they reflect stored mailings alone.
 */
#include "sending/message_task_save.h"

#include "database/data_module.h"
#include "database/database_info.h"
#include "database/send_log.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/sending_settings.h"
#include "members/member_history.h"
#include "members/member_records.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "sending/delivery_settings.h"

#include <QFileInfo>

namespace {

constexpr char kTag[] = "SaveMessageToSendTasks";
constexpr char kNoRecipients[] = "You have not specified any recipients for this message.";
constexpr int kEmailTaskType = 1;
/// Attachments below this many bytes still let a small mailing go out one recipient per e-mail.
constexpr qint64 kIndividualizeAttachmentLimit = 256000;
/// A build of more recipients than this took long enough to deserve the completion beep.
constexpr int kSlowBuildRecipients = 100;

// With a delayed build, TableFile holds a group specification and SentLogId stays 0; with a table
// built now, it holds a bare file name. An edited task fills in only Count.
struct BuiltRecipients {
    int Count = 0;
    QString TableFile;
    bool BuiltNow = false;
    int SentLogId = 0;  ///< The sent-mail row of a table built now.
};

/// The recipients of a new mailing: from the chooser's estimate when the list is built later, else the table built
/// now. Nullopt after a message to the user.
std::optional<BuiltRecipients> DetermineNewRecipients(const MessageTaskSave& save, const QString& sendLogFile,
                                                      const MessageTaskAttachments& attachments)
{
    // A new mailing must come with a chooser: the pointer is used without a test. Edited tasks do
    // not get here.
    const MessageTaskRecipients& recipients = save.Recipients;
    TaskRecipientChooser& chooser = *recipients.Chooser;
    const QString groups = chooser.GetRecipientGroupsText();

    // Only a group selection can wait, since the later build starts from the group names. Any
    // other choice is built now, even when the schedule asks for a delay.
    if (save.Schedule.BuildWhenSendingStarts && !groups.isEmpty()) {
        // The estimate is the only count available before the build, so an estimate of zero
        // already stops the save.
        if (recipients.Total < 1) {
            ShowInformation(kNoRecipients);
            return std::nullopt;
        }
        AddToDebugLog(kTag, "Send Delayed recipients: %s (%d)", groups, recipients.Total);
        return BuiltRecipients{.Count = recipients.Total, .TableFile = MakeSendTableSpec(groups, false)};
    }

    const MessageTaskContent& content = save.Content;
    // Written before the build, which needs the id. Its recipient count is therefore the chooser's
    // estimate, not the number of rows built.
    const int sentLogId = AddToSendLog({.SenderIsMember = false,
                                        .TaskType = kEmailTaskType,
                                        .SendLogFile = sendLogFile,
                                        .Attachments = attachments.Files,
                                        .Date = Now(),
                                        .HTMLBasePath = content.HtmlBasePath,
                                        .CustomizedPlainText = content.CustomizedPlainText,
                                        .Message = content.Message,
                                        .RecipientCount = recipients.Total,
                                        .RecipientGroups = groups,
                                        .Recipients = recipients.DisplayText,
                                        .Sender = save.Sender.Effective});
    QString tableFile;
    const int count = chooser.BuildRecipientTable(content.Personalized, content.Fields, sentLogId, tableFile);
    // Zero means an empty list, which is reported here; a negative count is an error the chooser
    // has already reported, so no second message follows. Both take the sent-mail row back out.
    if (count <= 0) {
        if (sentLogId > 0)
            DeleteSendLogRow(sentLogId);
        if (count == 0)
            ShowInformation(kNoRecipients);
        return std::nullopt;
    }
    const QString fileName = QFileInfo(tableFile).fileName();
    AddToDebugLog(kTag, "Send Source: %s (%d)", fileName, count);
    return BuiltRecipients{.Count = count, .TableFile = fileName, .BuiltNow = true, .SentLogId = sentLogId};
}

/// Only a mailing that is stored counts on its groups and in the history: a failed or empty build, or a task row
/// that could not be written, sends nothing.
void RecordStoredMailing(const MessageTaskSave& save, const BuiltRecipients& built)
{
    TaskRecipientChooser& chooser = *save.Recipients.Chooser;
    chooser.IncrementGroupSentCounts();
    AddSentToGroupsHistory(save.Recipients.DisplayText, chooser.CheckedGroupNames(), built.SentLogId);
    RecordMemberSentMessage(save.Sender.Effective, built.SentLogId);
}

}  // namespace

// Errors are logged and not passed on: the save calls this while handling another failure, and a
// new exception would keep the user from seeing the first one. A missing row is simply skipped.
void DeleteSendLogRow(int sentLogId)
{
    Table& log = dmQV().tblSendLog;
    try {
        if (log.Locate({"Index"}, {Value(sentLogId)}))
            log.Delete();
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "Error removing the sent-mail row: %s", ErrorText(error));
    }
}

QString MakeSendLogFileName()
{
    // The folder name is appended directly, so the database path has to end with a separator.
    // Hours run from 00 to 23: a save at 14:05 ends in "_14-05.txt".
    return GetDatabasePath() + "SendLogs/Mail_Sent_" + Now().ToQDateTime().toString("yyyy-MM-dd_hh-mm") + ".txt";
}

// Steps that can still be refused come before the task row is touched, so declining the question
// or having no recipients leaves the tasks table as it was.
bool SaveMessageToSendTasks(const MessageTaskSave& save)
{
    const MessageTaskContent& content = save.Content;
    const bool editing = save.Schedule.Mode == TaskDetailsMode::Editing;

    AddToDebugLog(kTag, "CharSet: %s", content.Message.CharSet);
    // Asked only for an HTML message without a character set, and only when the settings demand
    // one.
    if (Instance<TDeliverySettings>().AlwaysSpecifyCharSet && content.Message.CharSet.isEmpty() &&
        content.Message.HTML) {
        AddToDebugLog(kTag, "HTMLEditor.CharSet: %s", content.ControlCharSet);
        AddToDebugLog(kTag, "HTMLEditor.DefaultCharSet: %s", content.ControlDefaultCharSet);
        if (!Confirm("The character set for your message could not be determined. Are you sure you want to send it?"))
            return false;
    }

    // Taken once and passed to both the sent-mail row and the task, so they name the same file
    // even if the minute changes during a long build.
    const QString sendLogFile = MakeSendLogFileName();
    // Comes after the question because it compresses the editor's pictures, which a declined save
    // should not do. Without a callback the attachments are empty.
    const MessageTaskAttachments attachments =
        content.PrepareAttachments ? content.PrepareAttachments() : MessageTaskAttachments{};

    BuiltRecipients built;
    if (editing) {
        built.Count = save.Recipients.Total;
        AddToDebugLog(kTag, "Edited message");
    } else {
        std::optional<BuiltRecipients> determined = DetermineNewRecipients(save, sendLogFile, attachments);
        if (!determined)
            return false;
        built = *determined;
    }

    int perMessage = save.Recipients.RecipientsPerMessage;
    QStringList to = save.Recipients.To;
    const int individualizeMax = Instance<TSendingSettings>().AutoIndividualizeMaxRecipientCount;
    // A small enough mailing goes out one recipient per e-mail, without the To list; a maximum of
    // 0 turns this off. With a maximum of 20, 20 recipients and 255,999 bytes qualify, while 21
    // recipients or 256,000 bytes keep the window's values. Cc and Bcc are not changed.
    if (individualizeMax > 0 && individualizeMax >= built.Count && attachments.Bytes < kIndividualizeAttachmentLimit) {
        perMessage = 1;
        to.clear();
    }

    Table& task = dmQV().tblSendTasks;
    try {
        const int taskId = GetNewSendTaskID();
        // An edited task keeps the name the user gave it in the task window.
        const QString name = editing ? task.Get(SendTask::TaskName) : QString();
        // Edit works on whichever row is current, so nothing before this point may move the
        // table's cursor.
        if (editing)
            task.Edit();
        else
            task.Append();
        SetSendTaskDetails({.Name = name,
                            .TaskID = taskId,
                            .MessageType = TaskMessageType::Administrator,
                            .SendLogFile = sendLogFile,
                            .Mode = save.Schedule.Mode,
                            .SenderOverride = save.Sender.Override,
                            .ProfileID = save.Sender.ProfileID});
        SetSendTaskMessage({.Message = content.Message,
                            .Attachments = attachments.TaskList,
                            .DeleteAttachments = false,
                            .CurrentYearDateFormat = content.CurrentYearDateFormat,
                            .DateFormat = content.DateFormat,
                            .Defaults = content.Defaults,
                            .Fields = content.Fields,
                            .Personalized = content.Personalized,
                            .HtmlBasePath = content.HtmlBasePath,
                            .CustomizedPlainText = content.CustomizedPlainText});
        // An edited task keeps its stored recipients, To list and number per message; the values
        // worked out above serve new tasks only.
        if (!editing)
            SetSendTaskRecipients({.Total = built.Count,
                                   .DisplayText = save.Recipients.DisplayText,
                                   .To = to,
                                   .TableFile = built.TableFile,
                                   .RecipientsPerMessage = perMessage,
                                   .Bcc = save.Recipients.Bcc,
                                   .Cc = save.Recipients.Cc});
        task.Post();
    } catch (const std::exception& error) {
        // The unfinished row is dropped first, so the table is back in browse state before the
        // warning appears.
        if (task.State() != CursorState::Browse)
            task.Cancel();
        if (built.SentLogId > 0)
            DeleteSendLogRow(built.SentLogId);
        ShowWarning("An error was encountered saving your message task: \n" + ErrorText(error));
        return false;
    }
    // Stands outside the try block on purpose: the task is stored by now, so an error here must
    // not delete the sent-mail row it belongs to.
    if (built.BuiltNow)
        RecordStoredMailing(save, built);
    // Exactly 100 recipients stay silent; 101 beep. A delayed build does not beep, as no table was
    // built during the save.
    if (built.BuiltNow && built.Count > kSlowBuildRecipients)
        BeepOnCompletion();
    return true;
}
