#include "database/current_member.h"
#include "database/data_module.h"
#include "database/member_lookup.h"
#include "database/tables.h"
#include "members/history_codes.h"
#include "members/member_links.h"
#include "members/membership.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "requests/double_opt_in.h"
#include "requests/unsubscribe.h"

namespace {

AckStringQuery ToAckQuery(const AckTextQuery& query)
{
    return {.Key = query.Key, .Address = query.Address.GetAddress(), .Group = query.Group, .Date = query.Date};
}

/// The welcome message of a membership made elsewhere than in request processing, such as an import or a group
/// command: the member's details come from the list.
void WelcomeMember(const QString& groupName, int memberId, DateTime date)
{
    const Table& members = dmQV().tblMain;
    WelcomeMessage message{.Group = groupName, .Date = date};
    if (members.Active() && !members.IsEmpty() && members.Get(Member::Index) == memberId) {
        message.Address = GetCurrentMemberAddress();
        message.Details = GetCurrentMemberAddressFields();
        message.Language = members.Get(Member::Language);
    } else if (LookUpMemberByID(memberId)) {
        message.Address = GetLookUpMemberAddress();
        message.Language = dmQV().tblMain_LookUp.Get(Member::Language);
    } else {
        return;
    }
    SendWelcomeMessage(message);
}

void ConnectRequestLinks()
{
    RequestServices& links = RequestLinks();
    links.GetAckString = [](const AckTextQuery& query) { return GetAckString(ToAckQuery(query)); };
    links.GetEnglishAckString = [](const AckTextQuery& query) { return GetEnglishAckString(ToAckQuery(query)); };
    links.SendSubscribeAcknowledgement = [](const RequestAcknowledgement& ack) { SendSubscribeAcknowledgement(ack); };
    links.SendUnsubscribeAcknowledgement = [](const RequestAcknowledgement& ack) {
        SendUnsubscribeAcknowledgement(ack);
    };
    links.SendWelcomeMessage = [](const WelcomeMessage& message) { SendWelcomeMessage(message); };
    links.RequestDoubleOptConfirmation = RequestDoubleOptConfirmation;
    links.GetUnsubDoubleOptFileForGroup = GetUnsubDoubleOptFileForGroup;
}

void ConnectDailyMessages()
{
    AutomatedMessageLinks& links = AutomatedMessages();
    links.SendMessageFromFile = [](const MessageFileToSend& message) {
        return SendMessageFromFile2({.TaskName = message.LogName,
                                     .MessageFile = message.MessageFile,
                                     .Recipient = message.Recipient,
                                     .ProfileID = message.Role,
                                     .Sender = message.Sender,
                                     .Details = message.Details,
                                     .Language = message.Language,
                                     .Group = message.GroupName,
                                     .Date = message.MessageDate,
                                     .HistoryCode = message.HistoryCode});
    };
    links.ProcessScheduledMessagesFile = [](const ScheduledMessagesToQueue& schedule) {
        return ProcessScheduledMessagesFile({.ScheduleFile = schedule.ScheduleFile,
                                             .Recipient = schedule.Recipient,
                                             .ProfileID = schedule.Role,
                                             .Sender = schedule.Sender,
                                             .Details = schedule.Details,
                                             .Language = schedule.Language,
                                             .Group = schedule.GroupName,
                                             .Date = schedule.Date,
                                             .MessageFolder = schedule.MessageFolder});
    };
}

void ConnectMemberMessages()
{
    MembershipServices& membership = Instance<MembershipServices>();
    membership.SendWelcomeMessage = WelcomeMember;
    membership.DeletePendingRecordsOfMember = [](int memberId) { DeletePendingRecordsOfMember(memberId, false); };
    membership.UnsubscribeCurrentMemberFromAllGroups = UnsubscribeCurrentMemberFromAllGroups;

    MemberLinks& links = Links();
    links.GetAckString = [](const QString& key, const QString& address, const QString& other, bool english) {
        const AckStringQuery query{.Key = key, .Address = address, .Group = other};
        return english ? GetEnglishAckString(query) : GetAckString(query);
    };
    links.SendEmailUpdateAcknowledgement = [](const AddressUpdateAcknowledgement& ack) {
        const AckStringQuery query{.Key = ack.Key, .Address = ack.OldAddress, .Group = ack.NewAddress};
        SendEmailUpdateAcknowledgement({.NewAddress = ack.Recipient,
                                        .OldAddress = ack.Copy,
                                        .Success = ack.Successful,
                                        .Result = GetAckString(query),
                                        .ResultInEnglish = GetEnglishAckString(query)});
    };
    links.SendAutomatedAcknowledgement = [](const AutomatedAcknowledgement& ack) {
        // The vacation acknowledgement's default text tells on (SentVacationEnabled) from off by its success condition.
        SendMessageFromFile2({.TaskName = ack.Description,
                              .MessageFile = ack.MessageFile,
                              .Recipient = ack.Recipient,
                              .Success = ack.MessageType == HistoryCode::SentVacationEnabled,
                              .Result = ack.ResultText,
                              .ResultInEnglish = ack.EnglishResultText,
                              .HistoryCode = ack.MessageType});
    };
}

}  // namespace

void ConnectAutomatedMessages()
{
    ConnectRequestLinks();
    ConnectDailyMessages();
    ConnectMemberMessages();
}
