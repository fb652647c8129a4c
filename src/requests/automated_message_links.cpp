#include "requests/automated_message_links.h"

#include "compose/message_files.h"
#include "compose/personalization.h"
#include "database/data_module.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "platform/program_state.h"
#include "sending/send_tasks.h"

#include <QFileInfo>

namespace {

constexpr int kMissingMessageFileHistoryCode = HistoryCode::SendFailedMissingFile;
constexpr int kInvalidRecipientHistoryCode = HistoryCode::SendingFailedInvalidAddress;

QString Personalize(const QString& text, bool html, const MessageFileToSend& message, const MessageToSend& file)
{
    return PersonalizeMessageForAddress({.Text = text,
                                         .Recipient = message.Recipient,
                                         .AddressRecord = message.Details,
                                         .LookUpMember = true,
                                         .CurrentYearText = file.CurrentYearText,
                                         .DateFormat = file.DateFormat,
                                         .Sender = message.Sender,
                                         .Date = message.MessageDate,
                                         .GroupName = message.GroupName,
                                         .Success = true,
                                         .Language = message.Language,
                                         .IsHTML = html});
}

/// Personalizes the file for its one recipient and queues it as an automated task that is due at once.
bool QueueMessageFile(const MessageFileToSend& message)
{
    const char* tag = "SendMessageFromFile";
    AddToDebugLog(tag, "Start: File: %s (%s)", message.MessageFile, message.LogName);
    if (!QFileInfo::exists(message.MessageFile)) {
        AddToHistoryForAddress(message.Recipient, kMissingMessageFileHistoryCode, message.MessageFile);
        return false;
    }
    if (!message.Recipient.IsValid()) {
        AddToHistoryForAddress(message.Recipient, kInvalidRecipientHistoryCode);
        return false;
    }
    MessageToSend file;
    if (!LoadQVNMessageFileEx(message.MessageFile, file, true, true)) {
        AddToDebugLog(tag, "Unable to load %s", message.MessageFile);
        return false;
    }
    TVtMessage personal = file.Message;
    personal.Subject = Personalize(file.Message.Subject, false, message, file);
    personal.Body = Personalize(file.Message.Body, file.Message.HTML, message, file);
    personal.PlainTextBody = Personalize(file.Message.PlainTextBody, false, message, file);

    Table& tasks = dmQV().tblSendTasks;
    try {
        // A greeting belongs to its day: it goes before the mailings that wait.
        const bool timeSensitive = message.MessageFile.contains("Birthday.qvn", Qt::CaseInsensitive);
        const int taskId = GetNewSendTaskID();
        tasks.Append();
        SetSendTaskDetails(
            {.Name = message.LogName,
             .TaskID = taskId,
             .MessageType = TaskMessageType::Automated,
             .Mode = timeSensitive ? TaskDetailsMode::ImmediateTimeSensitive : TaskDetailsMode::Immediate,
             .SenderOverride = message.Sender,
             .ProfileID = message.Role});
        SetSendTaskMessage({.Message = personal,
                            .Attachments = file.Attachments,
                            .CurrentYearDateFormat = file.CurrentYearText,
                            .DateFormat = file.DateFormat});
        SetSendTaskRecipients({.Total = 1,
                               .DisplayText = message.Recipient.GetDisplayText(),
                               .To = QStringList{message.Recipient.GetDisplayText()},
                               .RecipientsPerMessage = 1,
                               .Bcc = QStringList(),
                               .Cc = QStringList()});
        tasks.Post();
    } catch (const std::exception& error) {
        if (tasks.State() == CursorState::Insert || tasks.State() == CursorState::Edit)
            tasks.Cancel();
        AddToDebugLog(tag, "Error: %s", ErrorText(error));
        return false;
    }
    if (message.HistoryCode >= 1)
        AddToHistoryForAddress(message.Recipient, message.HistoryCode);
    return true;
}

}  // namespace

AutomatedMessageLinks::AutomatedMessageLinks()
    : SendMessageFromFile(QueueMessageFile), ProcessScheduledMessagesFile([](const ScheduledMessagesToQueue& schedule) {
          AddToDebugLog("ProcessScheduledMessagesFile", "No scheduler for %s", schedule.ScheduleFile);
          return false;
      })
{
}

AutomatedMessageLinks& AutomatedMessages()
{
    return Instance<AutomatedMessageLinks>();
}
