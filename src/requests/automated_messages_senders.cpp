#include "database/data_module.h"
#include "database/member_lookup.h"
#include "database/record_accessors.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/ini_file.h"
#include "foundation/ini_values.h"
#include "foundation/settings/request_settings.h"
#include "foundation/text.h"
#include "members/group_commands.h"
#include "members/group_names.h"
#include "members/group_switches.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "members/request_checks.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "requests/automated_messages_state.h"
#include "requests/delayed_messages.h"
#include "requests/request_host.h"
#include "sending/message_forwarding.h"
#include "sending/send_tasks.h"

#include <QFileInfo>

#include <chrono>
#include <cmath>

namespace {

QStringList FailureCopy(bool success)
{
    const QString address = Instance<TAutomatedMessages>().AcknowledgementFailureEmail.trimmed();
    if (success || address.isEmpty())
        return {};
    return {address};
}

QString IdText(int id)
{
    return QString::number(id);
}

bool SendConfirmationRequest(const ConfirmationRequestMessage& request, const char* kind, int historyCode)
{
    return SendMessageFromFile2(
        {.TaskName = QString::fromLatin1(kind) + " Double Opt-in Confirmation to " + request.Address.GetAddress(),
         .MessageFile = request.File,
         .Recipient = request.Address,
         .Sender = GetGroupReplyAddress(request.Group),
         .Success = true,
         .Result = IdText(request.ID),
         .ResultInEnglish = IdText(request.ID),
         .Details = request.Details,
         .Language = request.Language,
         .CustomFields = request.CustomFields,
         .Group = request.Group,
         .Date = request.Date,
         .HistoryCode = historyCode,
         .HistoryText = request.Group,
         .ShowPrompts = request.ShowPrompts,
         .SubjectPrefix = request.AsReminder ? QStringLiteral("REMINDER: ") : QString(),
         .SubjectSuffix = "  (QVN-ID:" + IdText(request.ID) + ")"});
}

bool SendAdvisory(const TSmtpAddress& address, const QString& subject, const QString& taskName, int historyCode,
                  const QString& historyText, const QString& result)
{
    return SendMessageNoFile({.TaskName = taskName + address.GetAddress(),
                              .Recipient = address,
                              .Result = result,
                              .ResultInEnglish = result,
                              .HistoryCode = historyCode,
                              .HistoryText = historyText,
                              .SubjectPrefix = subject,
                              .Body = QStringLiteral("%Result%"),
                              .PlainTextBody = QStringLiteral("%Result%")});
}

}  // namespace

bool SendWelcomeMessage(const WelcomeMessage& message)
{
    const QString file = GetWelcomeMessageFileForGroup(message.Group);
    if (file.isEmpty())
        return false;
    const TSmtpAddress sender = GetGroupReplyAddress(message.Group);
    const bool queued =
        SendMessageFromFile2({.TaskName = message.Group + " Welcome Message to " + message.Address.GetAddress(),
                              .MessageFile = file,
                              .Recipient = message.Address,
                              .Sender = sender,
                              .Details = message.Details,
                              .Language = message.Language,
                              .CustomFields = message.CustomFields,
                              .Group = message.Group,
                              .Date = message.Date,
                              .HistoryCode = HistoryCode::SentWelcome,
                              .HistoryText = message.Group});
    ProcessScheduledMessagesFile({.ScheduleFile = GetWelcomeSkdFileForGroup(message.Group),
                                  .Recipient = message.Address,
                                  .Sender = sender,
                                  .Details = message.Details,
                                  .Language = message.Language,
                                  .CustomFields = message.CustomFields,
                                  .Group = message.Group,
                                  .Date = message.Date,
                                  .MessageFolder = GetGroupMessagesFolder(false),
                                  .AllowRepeat = true});
    return queued;
}

namespace {

/// A subscribe or unsubscribe acknowledgement from the group's file; no file sends none. A history code of 0 writes
/// no history row.
bool SendRequestAcknowledgement(const RequestAcknowledgement& ack, const QString& file, const QString& kind,
                                int historyCode)
{
    if (file.isEmpty())
        return false;
    return SendMessageFromFile2({.TaskName = kind + " Acknowledgement to " + ack.Address.GetAddress(),
                                 .MessageFile = file,
                                 .Recipient = ack.Address,
                                 .Sender = GetGroupReplyAddress(ack.Group),
                                 .Success = ack.Success,
                                 .Result = ack.Text,
                                 .ResultInEnglish = ack.EnglishText,
                                 .Details = ack.Details,
                                 .Language = ack.Language,
                                 .CustomFields = ack.CustomFields,
                                 .Group = ack.Group,
                                 .Date = ack.RequestDate,
                                 .HistoryCode = historyCode,
                                 .HistoryText = historyCode == 0 ? QString() : ack.Group,
                                 .CopyAddresses = FailureCopy(ack.Success)});
}

}  // namespace

bool SendSubscribeAcknowledgement(const RequestAcknowledgement& ack)
{
    return SendRequestAcknowledgement(ack, GetSubscribeAckFileForGroup(ack.Group), "Subscribe",
                                      HistoryCode::SentSubscribeAcknowledgement);
}

bool SendUnsubscribeAcknowledgement(const RequestAcknowledgement& ack)
{
    return SendRequestAcknowledgement(ack, GetUnsubscribeAckFileForGroup(ack.Group), "Unsubscribe", 0);
}

bool SendEmailUpdateAcknowledgement(const EmailUpdateAcknowledgement& ack)
{
    if (!Instance<TAutomatedMessages>().ModifyAcknowledgement)
        return false;
    QStringList copies = FailureCopy(ack.Success);
    copies << ack.OldAddress.GetDisplayText();
    return SendMessageFromFile2({.TaskName = "Email Update Acknowledgement to " + ack.NewAddress.GetAddress(),
                                 .MessageFile = GetModifyAckFile(),
                                 .Recipient = ack.NewAddress,
                                 .Success = ack.Success,
                                 .Result = ack.Result,
                                 .ResultInEnglish = ack.ResultInEnglish,
                                 .Details = ack.Details,
                                 .Language = ack.Language,
                                 .CustomFields = ack.CustomFields,
                                 .Date = ack.Date,
                                 .HistoryCode = HistoryCode::SentAddressUpdateAcknowledgement,
                                 .CopyAddresses = copies});
}

bool SendUnforwardableNotice(const TSmtpAddress& address, const QString& result, const QString& resultInEnglish)
{
    return SendMessageFromFile2({.TaskName = "Sending Failure Advisory to " + address.GetAddress(),
                                 .MessageFile = GetUnforwardableMessageFile(),
                                 .Recipient = address,
                                 .Success = false,
                                 .Result = result,
                                 .ResultInEnglish = resultInEnglish,
                                 .CopyAddresses = FailureCopy(false)});
}

bool SendSubscribeConfirmationRequest(const ConfirmationRequestMessage& request)
{
    return SendConfirmationRequest(request, "Subscribe Double Opt-in Confirmation to ",
                                   HistoryCode::SubscribeConfirmationSent);
}

bool SendUnsubscribeConfirmationRequest(const ConfirmationRequestMessage& request)
{
    return SendConfirmationRequest(request, "Unsubscribe Double Opt-in Confirmation to ",
                                   HistoryCode::RemoveConfirmationSent);
}

bool SendGroupInformationAdvisory(const TSmtpAddress& address, const QString& group)
{
    const QString subject = RequestLayerHost().IsAdminForGroup(address, group)
                                ? "Quorvane Processing Success: GroupInfo " + group
                                : QStringLiteral("Your Group Information Request");
    return SendAdvisory(address, subject, "Group Information Advisory to ", HistoryCode::SentGroupInfo, group,
                        GetGroupInformationText(group, true));
}

bool SendSubscriptionInformationAdvisory(const TSmtpAddress& address, const QString& text)
{
    return SendAdvisory(address, "Your Subscription Information Request", "Subscription Information Advisory to ",
                        HistoryCode::SentSubscriptionInfo, text, RequestLayerHost().GenerateUserRecord(address, text));
}

// Delayed follow-ups

namespace {

int CheckedGroupId(const ScheduledMessages& schedule, int memberId)
{
    int groupId = GetGroupIDByName(schedule.Group.trimmed());
    if (schedule.OnlyIfMemberOfGroup && (memberId == 0 || !LocateMembership(memberId, groupId)))
        groupId = 0;
    return groupId;
}

}  // namespace

bool ProcessScheduledMessagesFile(const ScheduledMessages& schedule)
{
    const char* tag = "ProcessScheduledMessagesFile";
    if (schedule.ScheduleFile.isEmpty() || !QFileInfo::exists(schedule.ScheduleFile) ||
        !ValidEmailAddress(schedule.Recipient, false))
        return true;
    try {
        IniFile file;
        const auto read = [](const QString& path, IniFile& content) {
            content.SetFileName(path);
            return content.Reload();
        };
        if (!ReadCachedFile(Instance<AutomatedMessageState>().ScheduleFiles, schedule.ScheduleFile, file, read))
            throw EError("Unable to read " + schedule.ScheduleFile);
        const QStringList sections =
            schedule.OnlySection.isEmpty() ? file.ReadSections() : QStringList{schedule.OnlySection};
        const int memberId = LookUpMemberByAddress(schedule.Recipient, AddressMatch::EmailOnly)
                                 ? static_cast<int>(dmQV().tblMain_LookUp.Get(Member::Index))
                                 : 0;
        const int groupId = CheckedGroupId(schedule, memberId);
        const int taskId = GetNewSendTaskID();
        const DelayedScheduleSettings stop = ReadDelayedMessageTask(file, QString()).Settings;
        int queued = 0;
        for (const QString& section : sections) {
            const DelayedMessageReading reading = ReadDelayedMessageTask(file, section);
            if (!reading.Active)
                continue;
            const DelayedMessageTask& delayed = reading.Task;
            QString messageFile = delayed.MessageFile;
            if (!schedule.MessageFolder.isEmpty() && !QFileInfo::exists(messageFile)) {
                const QString moved = schedule.MessageFolder + QFileInfo(messageFile).fileName();
                if (QFileInfo::exists(moved))
                    messageFile = moved;
            }
            QString historyText =
                delayed.DisplayName.isEmpty() ? QStringLiteral("Delayed Message") : delayed.DisplayName;
            if (queued > 0)
                historyText += ' ' + QString::number(queued + 1);
            const auto delay = std::chrono::milliseconds(std::llround(delayed.DelayHours * 3'600'000.0));
            const DateTime sendDate = schedule.FixedSendDate > DateTime() ? schedule.FixedSendDate : Now() + delay;
            if (QueueAutomatedMessage({.TaskName = "Scheduled message to " + schedule.Recipient.GetAddress(),
                                       .MessageFile = messageFile,
                                       .Recipient = schedule.Recipient,
                                       .ProfileID = schedule.ProfileID,
                                       .Sender = schedule.Sender,
                                       .Success = schedule.Success,
                                       .Result = schedule.Result,
                                       .ResultInEnglish = schedule.ResultInEnglish,
                                       .Details = schedule.Details,
                                       .Language = schedule.Language,
                                       .CustomFields = schedule.CustomFields,
                                       .Group = schedule.Group,
                                       .Date = schedule.Date,
                                       .HistoryCode = kScheduledMessageHistory,
                                       .HistoryText = historyText,
                                       .CopyAddresses = schedule.CopyAddresses,
                                       .FixedSendDate = sendDate,
                                       .CheckMemberID = memberId,
                                       .CheckGroupID = groupId,
                                       .TaskID = taskId,
                                       .StopGroup = stop.StopGroup,
                                       .StopCondition = JoinFieldCondition(stop.StopField, stop.StopValue),
                                       .StopDayCount = stop.StopDays,
                                       .RepeatDays = schedule.AllowRepeat ? delayed.ResendDays : 0}))
                ++queued;
        }
        AddToDebugLog(tag, "%d delayed messages queued for %s", queued, schedule.Recipient.GetAddress());
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog(tag, "Error: %s", ErrorText(error));
        AddToHistoryForAddress(schedule.Recipient, HistoryCode::ErrorDelayedMessage, ErrorText(error));
        return false;
    }
}
