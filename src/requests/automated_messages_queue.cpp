#include "compose/computed_tokens.h"
#include "compose/message_files.h"
#include "compose/personalization.h"
#include "database/data_module.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/html_text.h"
#include "foundation/inline_picture_marker.h"
#include "foundation/prompts.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/text.h"
#include "foundation/text_patterns.h"
#include "members/group_names.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "members/request_checks.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "requests/automated_messages_state.h"
#include "requests/request_host.h"
#include "sending/mail_send.h"
#include "sending/send_tasks.h"
#include "sending/sending_profile.h"
#include "sending/sending_profiles.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace {

constexpr char kTag[] = "_SendMessageFromFile";
constexpr int kMissingFileHistory = HistoryCode::SendFailedMissingFile;
constexpr int kInvalidAddressHistory = HistoryCode::SendingFailedInvalidAddress;
constexpr int kQueueErrorHistory = HistoryCode::ErrorCreatingSendingTask;

bool IsNeverSendAddress(const TSmtpAddress& recipient)
{
    return AddressInCommaList(recipient.GetAddress(), RequestLayerHost().NeverSendDomains());
}

bool ReadsFieldsFromList()
{
    return RequestLayerHost().AlwaysReadPersonalizationFieldsFromDB();
}

struct LoadedMessage {
    MessageToSend File;
    TSendingProfile Profile;
};

/// The message for one recipient: the values that came with the request, then the list's own.
class AutomatedText {
public:
    AutomatedText(const AutomatedMessage& message, const LoadedMessage& loaded) : m_message(message), m_loaded(loaded)
    {
    }

    QString Personalize(const QString& text, bool html) const { return Personalize(text, html, m_message); }

    /// An attachment path with fields in it. A value of the request that would lead the path into another folder
    /// makes it no path at all: the attachment is left out.
    std::optional<QString> PersonalizePath(const QString& path) const
    {
        const QString result = Personalize(path, false);
        AutomatedMessage confined = m_message;
        bool anyUnsafe = false;
        const auto confine = [&anyUnsafe](QString& value) {
            if (value.contains('/') || value.contains('\\') || value.contains(QStringLiteral(".."))) {
                value.clear();
                anyUnsafe = true;
            }
        };
        TQVNAddress& d = confined.Details;
        for (QString* value : {&d.FirstName, &d.LastName, &d.Company, &d.Address, &d.City, &d.State, &d.ZIP, &d.Country,
                               &d.Phone, &d.Fax, &d.Mobile, &d.Title, &confined.Recipient.Name, &confined.Group,
                               &confined.Result, &confined.ResultInEnglish, &confined.Language})
            confine(*value);
        for (QString& line : confined.CustomFields) {
            QString value = TextAfter(line, u"=", true);
            confine(value);
            line = TextBefore(line, u"=") + '=' + value;
        }
        if (anyUnsafe && Personalize(path, false, confined) != result)
            return std::nullopt;
        return result;
    }

private:
    QString Personalize(const QString& text, bool html, const AutomatedMessage& values) const
    {
        const TSendingProfile& profile = m_loaded.Profile;
        return PersonalizeMessageForAddress({.Text = text,
                                             .Recipient = values.Recipient,
                                             .AddressRecord = values.Details,
                                             .LookUpMember = ReadsFieldsFromList(),
                                             .CurrentYearText = m_loaded.File.CurrentYearText,
                                             .DateFormat = m_loaded.File.DateFormat,
                                             .Signature = GetSendingSignatureText(profile.Signature, html, false),
                                             .Sender = profile.Sender,
                                             .ExtraValues = values.CustomFields,
                                             .Date = values.Date,
                                             .GroupName = values.Group,
                                             .ResultInEnglish = values.ResultInEnglish,
                                             .ResultText = values.Result,
                                             .Success = values.Success,
                                             .Language = values.Language,
                                             .IsHTML = html});
    }

    const AutomatedMessage& m_message;
    const LoadedMessage& m_loaded;
};

bool RefuseNeverSendAddress(const AutomatedMessage& message)
{
    if (!IsNeverSendAddress(message.Recipient))
        return false;
    AddToDebugLog("_SendMessageFromFile2", "Address in never send list: %s", message.Recipient.GetAddress());
    if (!message.ShowPrompts)
        return true;
    return !Confirm(Format("The address, %s, is listed in your Never Send list. Are you sure you want to send this "
                           "message?",
                           message.Recipient.GetAddress()));
}

bool CheckFileAndRecipient(const AutomatedMessage& message)
{
    if (!message.MessageGiven && !QFileInfo::exists(message.MessageFile)) {
        if (!message.MessageFile.isEmpty())
            AddToHistoryForAddress(message.Recipient, kMissingFileHistory, message.MessageFile);
        if (message.ShowPrompts)
            ShowError(Format("Sending of an automated e-mail to %s failed because the following message file could "
                             "not be found:",
                             message.Recipient.GetDisplayText()) +
                      "\r\n\r\n" + message.MessageFile);
        return false;
    }
    if (!ValidEmailAddress(message.Recipient, false)) {
        AddToHistoryForAddress(message.Recipient, kInvalidAddressHistory);
        if (message.ShowPrompts)
            ShowError(Format("Sending of an automated e-mail to %s failed because the e-mail address does not appear "
                             "to be valid.",
                             message.Recipient.GetDisplayText()));
        return false;
    }
    return true;
}

/// The given message, or the message file's; false when the file cannot be loaded or is switched off.
bool LoadMessage(AutomatedMessage& message, LoadedMessage& loaded)
{
    if (message.MessageGiven) {
        const TPersonalizationSettings& dates = Instance<TPersonalizationSettings>();
        loaded.File.Message = {.Subject = message.SubjectPrefix + message.SubjectSuffix,
                               .Body = message.Body,
                               .PlainTextBody = message.PlainTextBody,
                               .HTML = message.HTML,
                               .CharSet = CheckCharSetValid(QString())};
        loaded.File.CurrentYearText = dates.PersonalizationCustomDateCurrentYearText;
        loaded.File.DateFormat = dates.PersonalizationCustomDateFormat;
        message.SubjectPrefix.clear();
        message.SubjectSuffix.clear();
    } else {
        // The same message goes to one recipient after another: it is read again only when it changed.
        const auto read = [](const QString& path, MessageToSend& content) {
            return LoadQVNMessageFileEx(path, content, true, true);
        };
        if (!ReadCachedFile(Instance<AutomatedMessageState>().MessageFiles, message.MessageFile, loaded.File, read))
            return false;
        loaded.File.Message.CharSet = CheckCharSetValid(loaded.File.Message.CharSet);
    }
    ResetRandomFieldValue();
    Instance<TSendingProfiles>().ProfileByID(message.ProfileID, kAutomatedProfile, loaded.Profile);
    if (message.Sender.HasAddress())
        loaded.Profile.Sender = message.Sender;
    return true;
}

QStringList CopyList(const AutomatedMessage& message)
{
    QStringList copies;
    for (const QString& block : message.CopyAddresses)
        for (const QString& line : block.split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts))
            if (!line.trimmed().isEmpty() &&
                !SameEmailAddress(TextToSmtpAddress(line).GetAddress(), message.Recipient.GetAddress()))
                copies << line.trimmed();
    return copies;
}

QStringList AttachmentsFor(const AutomatedMessage& message, const LoadedMessage& loaded, const AutomatedText& text)
{
    QStringList attachments = loaded.File.Attachments;
    if (!message.ExtraAttachment.isEmpty() && QFileInfo::exists(CidMarkerFileName(message.ExtraAttachment)))
        attachments << message.ExtraAttachment;
    if (!attachments.join('\n').contains('%'))
        return attachments;
    QStringList personal;
    for (const QString& line : attachments) {
        if (!line.contains('%')) {
            personal << line;
            continue;
        }
        if (const std::optional<QString> path = text.PersonalizePath(line))
            personal << *path;
        else
            AddToDebugLog(kTag, "Attachment left out, its fields would change its folder: %s", line);
    }
    return personal;
}

bool TimeSensitive(const AutomatedMessage& message)
{
    return message.MessageFile.contains("Birthday.qvn", Qt::CaseInsensitive) ||
           message.SubjectPrefix.contains("Back up of mailing list", Qt::CaseInsensitive);
}

void AppendTask(const AutomatedMessage& message, const LoadedMessage& loaded, const TVtMessage& personal,
                const QStringList& attachments, bool timeSensitive)
{
    Table& tasks = dmQV().tblSendTasks;
    const int taskId = message.TaskID >= 1 ? message.TaskID : GetNewSendTaskID();
    const QString to = message.Recipient.GetDisplayText();
    tasks.Append();
    try {
        SetSendTaskDetails(
            {.Name = message.TaskName,
             .TaskID = taskId,
             .MessageType = TaskMessageType::Automated,
             .Mode = timeSensitive ? TaskDetailsMode::ImmediateTimeSensitive : TaskDetailsMode::Immediate,
             .SenderOverride = message.Sender.HasAddress() ? message.Sender : TSmtpAddress(),
             .ProfileID = message.ProfileID});
        SetSendTaskMessage({.Message = personal,
                            .Attachments = attachments,
                            .DeleteAttachments = message.DeleteAttachments,
                            .CurrentYearDateFormat = loaded.File.CurrentYearText,
                            .DateFormat = loaded.File.DateFormat});
        SetSendTaskRecipients({.Total = 1,
                               .DisplayText = to,
                               .To = QStringList{to},
                               .RecipientsPerMessage = 1,
                               .Bcc = QStringList(),
                               .Cc = CopyList(message)});
        if (message.FixedSendDate > DateTime())
            SetAutomatedSendTaskDetails(
                {.RepeatDays = message.RepeatDays,
                 .MemberIndex = message.CheckMemberID,
                 .GroupId = message.CheckGroupID,
                 .HistoryText = message.HistoryCode == kScheduledMessageHistory ? message.HistoryText : QString(),
                 .StopAfterActivityDays = message.StopDayCount,
                 .StopCondition = message.StopCondition,
                 .StopGroup = message.StopGroup,
                 .FirstSend = message.FixedSendDate});
        tasks.Post();
    } catch (...) {
        if (tasks.State() == CursorState::Insert || tasks.State() == CursorState::Edit)
            tasks.Cancel();
        throw;
    }
}

bool Queue(AutomatedMessage message)
{
    if (RefuseNeverSendAddress(message))
        return false;
    dmMailSend();
    const bool timeSensitive = TimeSensitive(message);
    AddToDebugLog(kTag, "Task: %s", message.TaskName);
    if (!CheckFileAndRecipient(message))
        return false;
    LoadedMessage loaded;
    if (!LoadMessage(message, loaded))
        return false;

    const AutomatedText text(message, loaded);
    const TVtMessage& file = loaded.File.Message;
    TVtMessage personal = file;
    personal.Subject = text.Personalize(message.SubjectPrefix + file.Subject + message.SubjectSuffix, false);
    personal.Body = text.Personalize(file.Body, file.HTML);
    if (file.HTML)
        personal.Body = SetHtmlTitle(personal.Body, TextToHtml(personal.Subject));
    personal.PlainTextBody = text.Personalize(file.PlainTextBody, false);

    AppendTask(message, loaded, personal, AttachmentsFor(message, loaded, text), timeSensitive);
    if (message.HistoryCode >= 1 && message.HistoryCode != kScheduledMessageHistory)
        AddToHistoryForAddress(message.Recipient, message.HistoryCode, message.HistoryText,
                               GetGroupIDByName(message.HistoryText), Now());
    return true;
}

}  // namespace

bool QueueAutomatedMessage(const AutomatedMessage& message)
{
    try {
        return Queue(message);
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "Error: %s", ErrorText(error));
        AddToHistoryForAddress(message.Recipient, kQueueErrorHistory, ErrorText(error));
        return false;
    }
}

bool SendMessageFromFile2(const AutomatedMessage& message)
{
    AddToDebugLog("SendMessageFromFile2", "Start: File: %s (%s)", message.MessageFile, message.TaskName);
    AutomatedMessage now = message;
    now.FixedSendDate = {};
    now.TaskID = -1;
    now.CheckMemberID = 0;
    now.CheckGroupID = 0;
    return QueueAutomatedMessage(now);
}

bool SendMessageNoFile(const AutomatedMessage& message)
{
    AutomatedMessage given = message;
    given.MessageGiven = true;
    given.Success = true;
    given.ShowPrompts = false;
    given.TaskID = -1;
    given.FixedSendDate = {};
    return QueueAutomatedMessage(given);
}

bool SendMessageNoFile_ALT(const PlainAutomatedMessage& message)
{
    const char* tag = "SendMessageNoFile_ALT";
    Table& tasks = dmQV().tblSendTasks;
    try {
        dmMailSend();
        AddToDebugLog(tag, "Task: %s", message.TaskName);
        if (!ValidEmailAddress(message.Recipient, false)) {
            AddToHistoryForAddress(message.Recipient, kInvalidAddressHistory);
            return false;
        }
        const QString to = message.Recipient.GetDisplayText();
        const QStringList copies = CopyList({.Recipient = message.Recipient, .CopyAddresses = message.CopyAddresses});
        const int taskId = GetNewSendTaskID();
        TVtMessage ready = message.Message;
        ready.CharSet = CheckCharSetValid(ready.CharSet);
        tasks.Append();
        SetSendTaskDetails({.Name = message.TaskName,
                            .TaskID = taskId,
                            .MessageType = TaskMessageType::Automated,
                            .Mode = TaskDetailsMode::Immediate,
                            .SenderOverride = message.Sender,
                            .ProfileID = message.ProfileID});
        SetSendTaskMessage(
            {.Message = ready, .Attachments = message.Attachments, .DeleteAttachments = message.DeleteAttachments});
        SetSendTaskRecipients({.Total = 1,
                               .DisplayText = to,
                               .To = QStringList{to},
                               .RecipientsPerMessage = 1,
                               .Bcc = QStringList(),
                               .Cc = copies});
        tasks.Post();
        return true;
    } catch (const std::exception& error) {
        if (tasks.State() == CursorState::Insert || tasks.State() == CursorState::Edit)
            tasks.Cancel();
        AddToDebugLog(kTag, "Error: %s", ErrorText(error));
        AddToHistoryForAddress(message.Recipient, kQueueErrorHistory, ErrorText(error));
        return false;
    }
}
