/*
 * Passes the acknowledgement and welcome requests of the member routines on to the automated
 * messages, matching the fields of one side to those of the other. The acknowledgement functions
 * work from what the caller hands in, while WelcomeMember fetches the member's data from the
 * member tables itself. The senders here return nothing, so a caller gets no result to test.
 */
#include "requests/member_messages.h"

#include "database/current_member.h"
#include "database/data_module.h"
#include "database/member_lookup.h"
#include "database/tables.h"
#include "members/history_codes.h"
#include "requests/automated_messages.h"

QString MemberAckText(const QString& key, const QString& address, const QString& other, bool english)
{
    const AckStringQuery query{.Key = key, .Address = address, .Group = other};
    return english ? GetEnglishAckString(query) : GetAckString(query);
}

void SendAddressUpdateAcknowledgement(const AddressUpdateAcknowledgement& ack)
{
    // The query's Group field carries the key's second text, here the new address rather than a
    // group name.
    const AckStringQuery query{.Key = ack.Key, .Address = ack.OldAddress, .Group = ack.NewAddress};
    SendEmailUpdateAcknowledgement({.NewAddress = ack.Recipient,
                                    .OldAddress = ack.Copy,
                                    .Success = ack.Successful,
                                    .Result = GetAckString(query),
                                    .ResultInEnglish = GetEnglishAckString(query)});
}

void SendMemberAcknowledgement(const AutomatedAcknowledgement& ack)
{
    // The vacation acknowledgement's default text tells on (SentVacationEnabled) from off by its success condition.
    SendMessageFromFile2({.TaskName = ack.Description,
                          .MessageFile = ack.MessageFile,
                          .Recipient = ack.Recipient,
                          .Success = ack.MessageType == HistoryCode::SentVacationEnabled,
                          .Result = ack.ResultText,
                          .ResultInEnglish = ack.EnglishResultText,
                          .HistoryCode = ack.MessageType});
}

void WelcomeMember(const QString& groupName, int memberId, DateTime date)
{
    const Table& members = dmQV().tblMain;
    WelcomeMessage message{.Group = groupName, .Date = date};
    // The table must be open and hold rows before its index is read. With memberId 7 and tblMain
    // on member 7, the address fields go along too; with tblMain on member 8, member 7 is looked
    // up instead and Details keeps its default.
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
