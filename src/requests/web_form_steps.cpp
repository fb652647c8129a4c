/*
 * Hands the replies to a web-form submission over to the automated messages. The two information
 * replies are passed straight on, while SendWebFormResponse draws on both the message's response
 * settings and the submitted data, first for the immediate response and then for its scheduled
 * follow-ups. Both steps use the same sender, copy addresses and automated profile, so the
 * follow-ups match the first message.
 */
#include "requests/web_form_steps.h"

#include "requests/automated_messages.h"

void SendWebFormGroupInformation(const TSmtpAddress& address, const QString& groups)
{
    SendGroupInformationAdvisory(address, groups);
}

void SendWebFormSubscriptionInformation(const TSmtpAddress& address, const QString& groups)
{
    SendSubscriptionInformationAdvisory(address, groups);
}

bool SendWebFormResponse(const WebFormResponse& response)
{
    const WebFormMessage& message = response.Message;
    const TSmtpAddress sender = TextToSmtpAddress(message.ResponseSender);
    QStringList copies;
    // A blank entry must not become an empty copy address, so the list stays empty in that case.
    if (!message.ResponseCc.trimmed().isEmpty())
        copies << message.ResponseCc.trimmed();
    // The history code and the rule name go with this message only; the schedule below is not
    // given them.
    const bool sent = SendMessageFromFile2({.TaskName = message.ResponseSubject,
                                            .MessageFile = message.ResponseMessageFile,
                                            .Recipient = response.Recipient,
                                            .ProfileID = kAutomatedProfile,
                                            .Sender = sender,
                                            .Details = response.Details,
                                            .Language = response.Language,
                                            .CustomFields = response.CustomFields,
                                            .Group = response.Groups,
                                            .Date = message.MessageDate,
                                            .HistoryCode = message.ResponseHistoryCode,
                                            .HistoryText = message.ResponseRuleName,
                                            .CopyAddresses = copies});
    // The schedule belongs to the response file, from which its name is derived. It is processed
    // whatever the value of sent, and the result returned tells only about the immediate response.
    ProcessScheduledMessagesFile({.ScheduleFile = ScheduleFileOf(message.ResponseMessageFile),
                                  .Recipient = response.Recipient,
                                  .ProfileID = kAutomatedProfile,
                                  .Sender = sender,
                                  .Details = response.Details,
                                  .Language = response.Language,
                                  .CustomFields = response.CustomFields,
                                  .Group = response.Groups,
                                  .Date = message.MessageDate,
                                  .CopyAddresses = copies,
                                  .MessageFolder = GetResponderFolder()});
    return sent;
}
