/*
 * Fills the link tables through which request processing and the daily messages reach the
 * automated messages. Most entries are small lambdas that copy the caller's parameter struct into
 * this module's own and forward the call. An entry can be called only after the connection step at
 * the end has assigned it.
 */
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "requests/double_opt_in.h"

namespace {

// Only the plain address string of the query's address goes on.
AckStringQuery ToAckQuery(const AckTextQuery& query)
{
    return {.Key = query.Key, .Address = query.Address.GetAddress(), .Group = query.Group, .Date = query.Date};
}

void ConnectRequestLinks()
{
    RequestServices& links = RequestLinks();
    links.GetAckString = [](const AckTextQuery& query) { return GetAckString(ToAckQuery(query)); };
    links.GetEnglishAckString = [](const AckTextQuery& query) { return GetEnglishAckString(ToAckQuery(query)); };
    // The lambda has no return, so the bool that tells whether the message was queued is dropped
    // here.
    links.SendSubscribeAcknowledgement = [](const RequestAcknowledgement& ack) { SendSubscribeAcknowledgement(ack); };
    links.SendUnsubscribeAcknowledgement = [](const RequestAcknowledgement& ack) {
        SendUnsubscribeAcknowledgement(ack);
    };
    links.SendWelcomeMessage = [](const WelcomeMessage& message) { SendWelcomeMessage(message); };
    // The signatures already fit, so these functions are assigned without an adapter.
    links.RequestDoubleOptConfirmation = RequestDoubleOptConfirmation;
    links.GetUnsubDoubleOptFileForGroup = GetUnsubDoubleOptFileForGroup;
}

void ConnectDailyMessages()
{
    AutomatedMessageLinks& links = AutomatedMessages();
    links.SendMessageFromFile = [](const MessageFileToSend& message) {
        // Fields not named here keep their defaults: Success stays true, TaskID stays -1 for a new
        // task, and no prompts are shown.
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
        // OnlySection stays empty, so every section of the schedule is considered, and AllowRepeat
        // stays false.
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

}  // namespace

void ConnectAutomatedMessages()
{
    ConnectRequestLinks();
    ConnectDailyMessages();
}
