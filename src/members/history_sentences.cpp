#include "members/history_sentences.h"

#include "database/member_lookup.h"
#include "foundation/email_address.h"
#include "foundation/format.h"
#include "foundation/mail_processing_options.h"
#include "foundation/text.h"
#include "members/group_names.h"
#include "members/history_codes.h"
#include "members/member_host.h"
#include "platform/program_state.h"

#include <QRegularExpression>

namespace {

bool IsAllGroupsText(const QString& name)
{
    return SameText(name, u"ALL") || SameText(name, u"ALL_GROUPS") || SameText(name, u"ALL GROUPS");
}

QString GroupsOrAll(const QString& text)
{
    return text.isEmpty() || IsAllGroupsText(text) ? QStringLiteral("All Groups") : text;
}

/// ": " and the text, or nothing for an empty text.
QString Colon(const QString& text)
{
    return text.isEmpty() ? QString() : QStringLiteral(": ") + text;
}

struct SentMessageDetail {
    QString Subject;
    QString Count;  ///< With thousands separators.
};

/// The values that the sentences are made of, prepared from one row. Those that look something up do so only when a
/// sentence asks for them.
class Row {
public:
    Row(const TSmtpAddress& address, int code, const QString& detail, bool includeAddress, int detailId)
        : Code(code), N(detailId), Detail(detail), Addr(address.GetAddress()), AskedForAddress(includeAddress)
    {
        const bool included = includeAddress && !Addr.isEmpty();
        // An address names its mailbox as it was written: re-casing it would show one that may not exist.
        Who = included ? Addr : QStringLiteral("Member");
        Whom = included ? Addr : QStringLiteral("member");
        To = included ? QStringLiteral(" to ") + Addr : QString();
        For = included ? QStringLiteral(" for ") + Addr : QString();
        From = included ? QStringLiteral(" from ") + Addr : QString();
        Comma = included ? QStringLiteral(", ") + Addr + u',' : QString();
        Included = included;
        Groups = GroupsOrAll(Detail);
        Colon = ::Colon(Detail);
        const qsizetype tilde = Detail.indexOf(u'~');
        Prefix = GroupsOrAll(tilde < 0 ? QString() : Detail.left(tilde));
        Subject = tilde < 0 ? QString() : Detail.mid(tilde + 1);
    }

    QString NThousands() const { return FormatThousands(N); }

    /// The subject and recipient count of a mailing's summary row. Rows are written with the subject as the detail
    /// and the count as the detail ID; older rows hold "count~subject" as the detail and no detail ID.
    SentMessageDetail SentMessage() const
    {
        static const QRegularExpression older(QStringLiteral("^(\\d+)~(.*)$"),
                                              QRegularExpression::DotMatchesEverythingOption);
        if (N == 0)
            if (const QRegularExpressionMatch match = older.match(Detail); match.hasMatch())
                return {match.captured(2), FormatThousands(match.captured(1).toLongLong())};
        return {Detail, NThousands()};
    }
    int DetailNumber() const { return TextToIntDef(Detail, 0); }
    bool DetailIsAllGroups() const { return Detail.isEmpty() || IsAllGroupsText(Detail); }
    bool DetailHoldsTo() const { return UpperAZ(Detail).contains(QLatin1String(" TO ")); }

    QString Group(int id) const { return GetGroupNameByID(id, true); }
    QString Msg(int id) const { return id > 0 ? GetSentMessageSubject(id) : QString(); }
    QString Cmd(int command) const { return MemberLayerHost().RemoteAdminCommandToName(command); }

    const int Code;
    const int N;
    const QString Detail;
    const QString Addr;
    const bool AskedForAddress;
    bool Included = false;
    QString Who, Whom, To, For, From, Comma, Groups, Colon, Prefix, Subject;
};

/// The sentence and ": " with the subject of a sent message, when there is one.
QString WithMessage(const QString& sentence, const QString& subject)
{
    return sentence + Colon(subject);
}

QString BounceCountIncreasedBy(const Row& row)
{
    const int ratio = Instance<TBounceOptions>().HardBounceRatio;
    if (row.N >= 2 && ratio >= 1)
        return Format(" (Undeliverable Count increased by %d to %d)", ratio, row.N);
    return {};
}

QString BounceCountIncreased(const Row& row)
{
    return row.N >= 2 ? Format(" (Undeliverable Count increased to %d)", row.N) : QString();
}

QString Administrator(const Row& r)
{
    switch (r.Code) {
    case HistoryCode::AdminChangedMembership:
        if (r.N == 1 && !r.Detail.isEmpty())
            return Format("Administrator changed the membership%s to \"%s\"", r.For, r.Detail);
        return Format("Administrator changed the membership%s to %d groups", r.For, r.N);
    case HistoryCode::AdminDeletedMember: {
        const QString group = r.Group(r.N);
        if (!group.isEmpty())
            return Format("%s deleted from the group, %s, by the Administrator", r.Who, group);
        return Format("%s deleted from the mailing list by the Administrator", r.Who);
    }
    case HistoryCode::AdminUpdatedAddress: return Format("Admin modified the member's address details%s", r.For);
    case HistoryCode::AdminUpdatedEmail:
        if (r.DetailHoldsTo())
            return Format("Admin updated member address %s", r.Detail);
        return Format("Admin changed address from %s to %s", r.Addr, r.Detail);
    case HistoryCode::HistoryForGroup:
        if (r.N < 1 && r.AskedForAddress)
            return Format("Added History for %s: %s", r.Addr, r.Detail);
        return r.Detail;
    case HistoryCode::AdminMovedMembers: return Format("Administrator moved %s to the group, %s", r.Whom, r.Group(r.N));
    case HistoryCode::RemoteAdminCommandDone:
        if (!r.Detail.isEmpty())
            return Format("Remote command \"%s %s\" performed for %s", r.Cmd(r.N), r.Groups, r.Addr);
        return Format("Remote command \"%s\" performed for %s", r.Cmd(r.N), r.Addr);
    case HistoryCode::AdminDeletedGroup: return Format("The group, %s, was deleted", r.Group(r.N));
    case HistoryCode::AdminCreatedGroup: return Format("The group, %s, was created", r.Group(r.N));
    case HistoryCode::OtherHistory:
    case HistoryCode::OtherCustomerHistory: return r.Included ? r.Addr + QStringLiteral(": ") + r.Detail : r.Detail;
    case HistoryCode::AdminMergedMembers: return Format("Admin merged details of %s with %s", r.Addr, r.Detail);
    }
    return {};
}

QString Undeliverable(const Row& r)
{
    switch (r.Code) {
    case HistoryCode::ReturnedPermanently:
        return Format("Message%s was returned due to permanent delivery failure", r.To) + r.Colon +
               BounceCountIncreasedBy(r);
    case HistoryCode::ReturnedTransiently:
        return Format("Message%s was returned due to delivery failure", r.To) + r.Colon + BounceCountIncreased(r);
    case HistoryCode::UndeliverableAddressNotFound:
        return Format("%s not found while processing undeliverable message", r.Addr);
    case HistoryCode::UndeliverableWithinIgnorePeriod:
        return Format("Undeliverable Message Count not increased%s because the count has already been recently "
                      "adjusted for this member",
                      r.For);
    case HistoryCode::RemovedFromListAsUndeliverable:
        return Format("%s was removed from the mailing list because %d messages have been returned as undeliverable",
                      r.Who, r.N);
    case HistoryCode::RemovedFromGroupAsUndeliverable:
        return Format("%s removed from the group, %s, because too many emails have been returned as undeliverable",
                      r.Who, r.Group(r.N));
    case HistoryCode::MemberValidated: return Format("%s was successfully validated", r.Who);
    case HistoryCode::MemberFailedValidation: return Format("%s failed validation", r.Who) + r.Colon;
    case HistoryCode::AdminMarkedTemporarilyUndeliverable:
        return Format("Admin marked address%s as temporarily undeliverable", r.Comma) + BounceCountIncreased(r);
    case HistoryCode::AdminMarkedPermanentlyUndeliverable:
        return Format("Admin marked address%s as permanently undeliverable", r.Comma) + BounceCountIncreasedBy(r);
    case HistoryCode::AdminRemovedUndeliverable:
        return Format("Admin removed address%s that is permanently undeliverable", r.Comma);
    }
    return {};
}

QString AutomatedMessage(const Row& r)
{
    switch (r.Code) {
    case HistoryCode::SentGroupInfo:
        if (r.DetailIsAllGroups())
            return Format("Information on all groups was sent%s", r.To);
        return Format("Information on the group, %s, was sent%s", r.Detail, r.To);
    case HistoryCode::SentSubscriptionInfo:
        if (r.DetailIsAllGroups())
            return Format("Membership information was sent%s", r.To);
        return Format("Membership information for the group, %s, was sent%s", r.Detail, r.To);
    case HistoryCode::SentMailingList:
        if (r.DetailIsAllGroups())
            return Format("The mailing list was exported and emailed to %s", r.Addr);
        return Format("The group, %s, was exported and emailed to %s", r.Detail, r.Addr);
    case HistoryCode::SentWelcome: return Format("A Welcome message for %s was sent to %s", r.Detail, r.Addr);
    case HistoryCode::SentSubscribeAcknowledgement:
        return Format("A Subscribe Acknowledgement message for %s was sent to %s", r.Detail, r.Addr);
    case HistoryCode::SentAddressUpdateAcknowledgement:
        return Format("An Address Update Acknowledgement message was sent to %s", r.Addr);
    case HistoryCode::SentVacationEnabled:
        return Format("A message was sent to %s confirming that Vacation mode has been enabled", r.Addr);
    case HistoryCode::SentVacationDisabled:
        return Format("A message was sent to %s confirming that Vacation mode has been disabled", r.Addr);
    case HistoryCode::SentBirthdayGreeting:
        return Format("An automated birthday greeting message was sent to %s", r.Addr);
    case HistoryCode::SentAutoResponse:
        return Format("An automated message was sent in response to a message from %s", r.Addr);
    case HistoryCode::SentScheduledMessage: return Format("Sent Scheduled messages%s for task \"%s\"", r.To, r.Detail);
    case HistoryCode::SentReminder:
        if (!r.Detail.isEmpty())
            return Format("A reminder message for %s was sent to %s", r.Detail, r.Addr);
        return Format("The default reminder message was sent to %s", r.Addr);
    }
    return {};
}

QString DatabaseEvent(const Row& r)
{
    switch (r.Code) {
    case HistoryCode::CreatedDatabase: return QStringLiteral("Mailing list was created");
    case HistoryCode::ImportedLegacyDatabase: return Format("%s imported from legacy database", r.Who);
    case HistoryCode::RemovedOrphanedMember:
        return Format("Removed reference to non-existent member (%s%d) from database", "UID", r.N);
    }
    return {};
}

QString MemberSending(const Row& r)
{
    // The detail is a group list or the sender's address, "~" and the subject.
    const QString notForwarded = QStringLiteral("Message%s, \"%s\", was not forwarded because ");
    switch (r.Code) {
    case HistoryCode::PostFailedInvalidGroup:
        return Format(notForwarded + "the group, %s, was invalid", r.From, r.Subject, r.Prefix);
    case HistoryCode::PostFailedGroupRefusesPosts:
        return Format(notForwarded + "the group, %s, does not allow sending", r.From, r.Subject, r.Prefix);
    case HistoryCode::PostFailedNoRecipients:
        return Format(notForwarded + "there were no recipients in the specified group, %s", r.From, r.Subject,
                      r.Prefix);
    case HistoryCode::ModeratorBlockedPost: return Format(notForwarded + "the moderator blocked it", r.From, r.Subject);
    case HistoryCode::PostFailedNoSendingRights:
        return Format(notForwarded + "the sender does not have sending rights", r.From, r.Subject);
    case HistoryCode::PostFailedNoGroup:
        return Format(notForwarded + "a destination group was not specified", r.From, r.Subject);
    case HistoryCode::PostForwarded:
        return Format("Message%s, \"%s\", was forwarded to %s members of the group, %s", r.From, r.Subject,
                      r.NThousands(), r.Prefix);
    case HistoryCode::PostForwardedToGroup:
        // One row for each group that the post went to: the row keeps the group, but no count.
        return Format("Message%s, \"%s\", was forwarded to the group, %s", r.From, r.Subject, r.Group(r.N));
    case HistoryCode::MemberSentToList: {
        const QString subject = r.Msg(r.N);
        if (!subject.isEmpty())
            return Format("%s sent message to mailing list: %s", r.Who, subject);
        return Format("%s sent message to mailing list", r.Who);
    }
    case HistoryCode::MemberSentToMember: return WithMessage(Format("Member's message sent to %s", r.Whom), r.Msg(r.N));
    }
    return {};
}

/// A message or SMS sent to members of a list or group, with its subject when the send log still has it.
QString SentToMembers(const char* withSubject, const char* without, const QString& recipients, const QString& subject)
{
    if (!subject.isEmpty())
        return Format(withSubject, recipients, subject);
    return Format(without, recipients);
}

QString MessageSending(const Row& r)
{
    switch (r.Code) {
    case HistoryCode::AdminSentToList:
        return SentToMembers("Message sent to Members of %s: %s", "Message sent to Members of %s", r.Detail,
                             r.Msg(r.N));
    case HistoryCode::AutomatedMessageFailed:
        return Format("Error sending automated message%s: %s", r.To,
                      r.Detail.isEmpty() ? QStringLiteral("Unexpected error") : r.Detail);
    case HistoryCode::AutomatedMessageDelivered: return Format("Automated message delivered%s", r.To) + r.Colon;
    case HistoryCode::DelayedMessagesDelivered: return Format("Scheduled delivery of %d delayed messages%s", r.N, r.To);
    case HistoryCode::SendingFailedInvalidAddress:
        return Format("Automated message to %s could not be sent because the e-mail address is invalid", r.Addr);
    case HistoryCode::AdminSentToMember: return WithMessage(Format("Message sent to %s", r.Whom), r.Msg(r.N));
    case HistoryCode::AdminSendingFailed: {
        const SentMessageDetail sent = r.SentMessage();
        return Format("The message, \"%s\" failed delivery to all %s recipients", sent.Subject, sent.Count);
    }
    case HistoryCode::AdminSendingPartlySucceeded: {
        const SentMessageDetail sent = r.SentMessage();
        return Format("The message, \"%s\" was sent to %s recipients (with some failures)", sent.Subject, sent.Count);
    }
    case HistoryCode::AdminSendingSucceeded: {
        const SentMessageDetail sent = r.SentMessage();
        return Format("The message, \"%s\" was sent successfully to all %s recipients", sent.Subject, sent.Count);
    }
    case HistoryCode::AutomatedCancelledNotInGroup:
        return Format("Delivery of the automated task, \"%s\", was cancelled because %s no longer exists in the "
                      "group, %s",
                      r.Detail, r.Whom, r.Group(r.N));
    case HistoryCode::AutomatedCancelledNotInList:
        return Format("Delivery of the automated task, \"%s\", was cancelled because %s no longer exists in the "
                      "mailing list",
                      r.Detail, r.Whom);
    case HistoryCode::AutomatedCancelledTerminateGroup:
        return Format("Delivery of the automated task, \"%s\", was cancelled because %s joined a group blocked by a "
                      "rule: %s",
                      r.Detail, r.Whom, r.Group(r.N));
    case HistoryCode::AutomatedCancelledTerminateRule:
        return Format("Delivery of an automated task%s was cancelled because a termination rule was encountered: %s",
                      r.For, r.Detail);
    case HistoryCode::AdminSentSmsToList:
        return SentToMembers("SMS sent to members of %s: %s", "SMS sent to members of %s", r.Detail, r.Msg(r.N));
    case HistoryCode::AdminSentSmsToMember: return WithMessage(Format("SMS sent to %s", r.Whom), r.Msg(r.N));
    case HistoryCode::AdminSendingFoundNoRecipients:
        return WithMessage(Format("Message sent to %s had no recipients", r.Detail), r.Msg(r.N));
    case HistoryCode::AdminPrintedLettersForList: return Format("Letters printed for members of %s", r.Detail);
    case HistoryCode::AdminPrintedLetterForMember:
        return WithMessage(Format("Letter printed for %s", r.Whom), r.Msg(r.N));
    case HistoryCode::AdminPrintedLabelsForList: return Format("Labels printed for members of %s", r.Detail);
    case HistoryCode::AdminPrintedLabelForMember: return Format("Label printed for %s", r.Whom);
    // The rows of a group keep the group in DetailID and the send-log row in Detail.
    case HistoryCode::AdminSentToGroup:
        return SentToMembers("Message sent to Members of %s: %s", "Message sent to Members of %s", r.Group(r.N),
                             r.Msg(r.DetailNumber()));
    case HistoryCode::AdminSentSmsToGroup:
        return SentToMembers("SMS sent to members of %s: %s", "SMS sent to members of %s", r.Group(r.N),
                             r.Msg(r.DetailNumber()));
    case HistoryCode::AdminPrintedLettersForGroup: return Format("Letters printed for members of %s", r.Group(r.N));
    case HistoryCode::AdminPrintedLabelsForGroup: return Format("Labels printed for members of %s", r.Group(r.N));
    case HistoryCode::AutomatedCancelledMemberActive:
        return Format("Delivery of an automated task%s was cancelled because member activity was detected in the "
                      "last %d days",
                      r.For, r.N);
    }
    return {};
}

QString DoubleOptIn(const Row& r)
{
    switch (r.Code) {
    case HistoryCode::SubscribeConfirmationSent:
        return Format("Subscribe confirmation sent%s for joining the group, %s", r.To, r.Detail);
    case HistoryCode::RemoveConfirmationSent:
        return Format("Unsubscribe confirmation sent%s for removal from the group, %s", r.To, r.Detail);
    }
    return {};
}

QString Tracking(const Row& r)
{
    switch (r.Code) {
    case HistoryCode::MemberReadMessage:
        if (r.Detail.size() < 6)
            return Format("%s read message we sent", r.Who);
        return Format("%s read message of the subject: %s", r.Who, r.Detail);
    case HistoryCode::ReadReceiptAddressNotFound:
        return Format("%s who read message, \"%s\", does not exist in the mailing list", r.Who, r.Detail);
    case HistoryCode::ReadReceiptWithinIgnorePeriod:
        return Format("Read receipt was not processed for %s reading the message, \"%s\", because a read receipt has "
                      "already been recently processed",
                      r.Whom, r.Detail);
    case HistoryCode::ResponseReceived: {
        const QString subject = r.Msg(r.N);
        const QString sentence = subject.isEmpty()
                                     ? Format("Response received from %s to message we sent", r.Whom)
                                     : Format("Response received from %s to message, %s", r.Whom, subject);
        return sentence + r.Colon;
    }
    case HistoryCode::JoinedGroupInResponse:
        return WithMessage(Format("%s joined group, %s, in response to message we sent", r.Who, r.Group(r.N)),
                           r.Msg(r.DetailNumber()));
    case HistoryCode::JoinedAnyGroupInResponse:
        return WithMessage(Format("%s joined a group in response to message we sent", r.Who), r.Msg(r.DetailNumber()));
    }
    return {};
}

QString Subscribe(const Row& r)
{
    switch (r.Code) {
    case HistoryCode::MisspeltAddressCorrected:
        return Format("Automatically fixed the malformatted address \"%s\" to \"%s\"", r.Detail, r.Addr);
    case HistoryCode::MemberSubscribed: return Format("%s subscribed to the group, %s", r.Who, r.Group(r.N));
    case HistoryCode::ResubscribeAttempted:
        if (r.N == -1)
            return Format("%s attempted to subscribe to the mailing list again", r.Who);
        return Format("%s attempted to subscribe to the group, %s, again", r.Who, r.Group(r.N));
    case HistoryCode::SubscribeFailedAlreadyInGroup:
        return Format("Subscription of %s failed because the user already exists in the group, %s", r.Addr, r.Groups);
    case HistoryCode::MemberAdded: return Format("%s subscribed to %s", r.Addr, r.Groups);
    case HistoryCode::SubscribeFailedGroupNotFound:
        return Format("Subscription of %s failed because the user did not specify a group to join", r.Addr);
    }
    const char* reason = nullptr;
    switch (r.Code) {
    case HistoryCode::SubscribeBlockedCountry: reason = "user belongs to a blocked country"; break;
    case HistoryCode::SubscribeBlockedDomain: reason = "the user's domain has been blocked"; break;
    case HistoryCode::SubscribeBlockedAddress: reason = "the email address has been blocked"; break;
    case HistoryCode::SubscribeBlockedExceptionText:
        reason = "the email address contains text blocked by your exception rules";
        break;
    case HistoryCode::SubscribeFailedInvalidAddress: reason = "the email address is invalid"; break;
    case HistoryCode::SubscribeFailedInvalidGroup: reason = "the specified group is invalid"; break;
    case HistoryCode::SubscribeFailedGroupLocked: reason = "the specified group is locked"; break;
    case HistoryCode::SubscribeBlockedByAdmin: reason = "the Administrator blocked the action"; break;
    case HistoryCode::SubscribeBlockedUnsubscribed: reason = "the address exists in the Unsubscribers list"; break;
    case HistoryCode::SubscribeBlockedUndeliverable: reason = "the address exists in the Undeliverable list"; break;
    case HistoryCode::SubscribeFailedInvalidTld: reason = "the address has an invalid Top-Level Domain, %s"; break;
    case HistoryCode::SubscribeFailedAlreadyInList: reason = "the user already exists in the mailing list"; break;
    default: return {};
    }
    return Format(QStringLiteral("Subscription of %s to %s failed because ") + reason, r.Addr, r.Groups,
                  ExtractTopLevelDomain(r.Addr));
}

QString Update(const Row& r)
{
    switch (r.Code) {
    case HistoryCode::UpdateFailedAddressNotFound:
        return Format("Update of the email address %s to %s failed because the address was not found in the mailing "
                      "list",
                      r.Addr, r.Detail);
    case HistoryCode::MemberDomainUpdated:
        // The row's address field holds the old domain.
        return Format("%s addresses were updated from the domain %s to %s", r.NThousands(), r.Addr, r.Detail);
    case HistoryCode::MemberUpdatedEmail:
        if (r.DetailHoldsTo())
            return Format("Member address updated %s", r.Detail);
        return Format("Member changed address from %s to %s", r.Addr, r.Detail);
    case HistoryCode::UpdateFailedInvalidAddress:
        return Format("Update of the email address %s to %s failed because the new address is invalid", r.Addr,
                      r.Detail);
    case HistoryCode::MemberEmailUpdated: return Format("The email address %s was updated to %s", r.Addr, r.Detail);
    case HistoryCode::UpdateFailedDomainNotFound:
        if (r.DetailHoldsTo())
            return Format("Error updating addresses of the domain %s because no addresses of the domain were found",
                          r.Detail);
        return Format("Update of the domain %s to %s failed because no addresses of the specified domain were found",
                      r.Addr, r.Detail);
    case HistoryCode::MemberUpdatedDetails:
    case HistoryCode::OlderMemberUpdatedDetails: return Format("%s updated their contact details", r.Who);
    case HistoryCode::MemberUpdatedGroups:
    case HistoryCode::OlderMemberUpdatedGroups:
        return Format("%s changed their group membership to %s", r.Who, r.Detail);
    }
    return {};
}

QString Unsubscribe(const Row& r)
{
    switch (r.Code) {
    case HistoryCode::RemovedWithoutGroups:
        return Format("Removed %s without group membership from the mailing list", r.Whom);
    case HistoryCode::MemberUnsubscribed:
        if (r.N > 0)
            return Format("%s unsubscribed from the group, %s", r.Who, r.Group(r.N));
        return Format("%s unsubscribed from all groups", r.Who);
    case HistoryCode::UnsubscribeFailedNotInGroup:
        return Format("Unsubscribe of %s from %s failed because the member does not exist in the group", r.Addr,
                      r.Groups);
    case HistoryCode::UnsubscribeFailedUnknownAddress:
        return Format("Unsubscribe of %s failed because the member does not exist in the mailing list", r.Addr);
    case HistoryCode::DomainUnsubscribed:
        if (r.N == 1)
            return Format("1 member of the domain, %s, was unsubscribed from %s", r.Addr, r.Groups);
        return Format("%s members of the domain, %s, were unsubscribed from %s", r.NThousands(), r.Addr, r.Groups);
    case HistoryCode::UnsubscribeFailedUnknownDomain:
        return Format("Unsubscribe of members of the domain, %s, from %s failed because no members were found of the "
                      "specified domain",
                      r.Addr, r.Groups);
    case HistoryCode::UnsubscribeFailedInvalidGroup:
        return Format("Unsubscribe of %s from %s failed because the specified group is invalid", r.Addr, r.Groups);
    case HistoryCode::UnsubscribeSucceeded:
        if (r.DetailIsAllGroups())
            return Format("%s unsubscribed from all groups", r.Who);
        return Format("%s unsubscribed from the group, %s", r.Who, r.Detail);
    case HistoryCode::UnsubscribeFailedNoGroup:
        return Format("Unsubscribe of %s failed because a group from which to unsubscribe was not specified", r.Addr);
    }
    return {};
}

QString Vacation(const Row& r)
{
    switch (r.Code) {
    case HistoryCode::VacationDisabled:
        return Format("%s disabled vacation mode (message delivery will be recommenced)", r.Who);
    case HistoryCode::VacationEnabled:
        return Format("%s enabled vacation mode (message delivery will be disabled)", r.Who);
    case HistoryCode::VacationFailedInvalidAddress:
        return Format("Enabling of vacation mode by %s failed because the member could not be found in the mailing "
                      "list",
                      r.Addr);
    case HistoryCode::VacationExpired:
        return Format("Automatically disabled vacation mode for %s who has been on vacation for %d days (message "
                      "delivery will be recommenced)",
                      r.Who, r.N);
    }
    return {};
}

QString Synchronization(const Row& r)
{
    switch (r.Code) {
    case HistoryCode::SyncCompleted:
        if (r.N != 0)
            return Format("Synchronization of your mailing list with Outlook Contacts completed: %s contacts were "
                          "affected (%s)",
                          r.NThousands(), r.Detail);
        return QStringLiteral(
            "Synchronization of your mailing list with Outlook Contacts completed: No contacts were updated");
    case HistoryCode::SyncCompletedWithoutAction:
        return QStringLiteral(
            "Synchronization of your mailing list with Outlook Contacts completed: All contacts were found to be in "
            "sync");
    case HistoryCode::SyncFailed:
        return Format("Synchronization of your mailing list with Outlook Contacts failed with the error: %s", r.Detail);
    case HistoryCode::SyncMemberAdded: return Format("Outlook Contact%s added to your mailing list", r.Comma);
    case HistoryCode::SyncMemberUpdated: return Format("%s was synchronized with Outlook Contact", r.Who);
    case HistoryCode::SyncMemberDeleted:
        return Format("%s was deleted when synchronizing with Outlook Contacts", r.Who);
    case HistoryCode::SyncContactAdded: return Format("%s was added to Outlook Contacts", r.Who);
    case HistoryCode::SyncContactUpdated: return Format("Outlook Contact was synchronized with %s", r.Who);
    case HistoryCode::SyncContactDeleted:
        return Format("Outlook Contact%s was deleted when synchronizing with your mailing list", r.Comma);
    case HistoryCode::SyncMemberBlocked:
        return Format("Addition of Outlook Contact%s failed because the address matched a blocking rule: %s", r.Comma,
                      r.Detail);
    case HistoryCode::SyncErrorAddingMember:
        return Format("Addition of Outlook Contact%s to mailing list failed: %s", r.Comma, r.Detail);
    case HistoryCode::SyncErrorUpdatingMember:
        return Format("Updating of %s during synchronization failed: %s", r.Who, r.Detail);
    case HistoryCode::SyncErrorDeletingMember:
        return Format("Deletion of %s during synchronization failed: %s", r.Who, r.Detail);
    case HistoryCode::SyncErrorAddingContact:
        return Format("Addition of Outlook Contact%s failed: %s", r.Comma, r.Detail);
    case HistoryCode::SyncErrorUpdatingContact:
        return Format("Update of Outlook Contact%s during synchronization failed: %s", r.Comma, r.Detail);
    case HistoryCode::SyncErrorDeletingContact:
        return Format("Deletion of Outlook Contact%s during synchronization failed: %s", r.Comma, r.Detail);
    }
    return {};
}

QString CustomerRelationship(const Row& r)
{
    switch (r.Code) {
    case HistoryCode::CustomerContactTelephoneSuccess:
        return Format("Successfully contacted member%s via telephone%s", r.Comma, r.Colon);
    case HistoryCode::CustomerContactTelephoneUnreachable:
        return Format("Unable to contact member%s via telephone%s", r.Comma, r.Colon);
    case HistoryCode::CustomerContactTelephoneFailure:
        return Format("Unsuccessful contact of member%s via telephone%s", r.Comma, r.Colon);
    case HistoryCode::CustomerContactEmail: return Format("Sent email to %s%s", r.Whom, r.Colon);
    case HistoryCode::CustomerContactFax: return Format("Sent Fax to member%s%s", r.Comma, r.Colon);
    case HistoryCode::CustomerContactPost: return Format("Contacted member%s via post%s", r.Comma, r.Colon);
    case HistoryCode::CustomerResponseTelephone:
        return Format("Received telephone call from member%s%s", r.Comma, r.Colon);
    case HistoryCode::CustomerResponseEmail: return Format("Received email from %s%s", r.Whom, r.Colon);
    case HistoryCode::CustomerResponseFax: return Format("Received Fax from member%s%s", r.Comma, r.Colon);
    case HistoryCode::CustomerResponsePost: return Format("Received post from member%s%s", r.Comma, r.Colon);
    case HistoryCode::CustomerOrdered: return Format("%s ordered product%s", r.Who, r.Colon);
    case HistoryCode::CustomerCancelled: return Format("%s canceled order of product%s", r.Who, r.Colon);
    }
    return {};
}

/// The file's name without its folder, in either way of writing a folder.
QString FileNamePart(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

QString SeriousError(const Row& r)
{
    switch (r.Code) {
    case HistoryCode::ErrorRemoteAdminCommand: {
        const qsizetype tilde = r.Detail.indexOf(u'~');
        const QString before = tilde < 0 ? r.Detail : r.Detail.left(tilde);
        const QString after = tilde < 0 ? QString() : r.Detail.mid(tilde + 1);
        const QString sentence =
            before.isEmpty() ? Format("Error processing remote command \"%s\" for %s", r.Cmd(r.N), r.Addr)
                             : Format("Error processing remote command \"%s %s\" for %s", r.Cmd(r.N), before, r.Addr);
        return WithMessage(sentence, after);
    }
    case HistoryCode::ErrorRemovingOrphan:
        return Format("Error removing %s without group membership: %s", r.Whom, r.Detail);
    case HistoryCode::ErrorForwardingMessage: return Format("Error forwarding message to mailing list: %s", r.Detail);
    case HistoryCode::SendFailedMissingFile:
        return Format("Sending of automated message%s failed because the message file could not be found: %s", r.To,
                      FileNamePart(r.Detail));
    case HistoryCode::ErrorUnsubscribe: return Format("Error unsubscribing %s from mailing list: %s", r.Whom, r.Detail);
    case HistoryCode::ErrorSubscribe: return Format("Error subscribing %s to mailing list: %s", r.Whom, r.Detail);
    case HistoryCode::ErrorDoubleOptIn:
        return Format("Error sending double opt-in message schedule%s: %s", r.To, r.Detail);
    case HistoryCode::ErrorRemovingMember:
    case HistoryCode::ErrorRemovingUndeliverable:
        return Format("Error removing %s from the mailing list: %s", r.Whom, r.Detail);
    case HistoryCode::ErrorRemovingSendingTask: return Format("Error removing send task%s: %s", r.For, r.Detail);
    case HistoryCode::ErrorResponseOrReadReceipt:
        return Format("Error processing response or read receipt%s: %s", r.For, r.Detail);
    case HistoryCode::ErrorDelayedMessage:
        return Format("Error processing delayed message schedule%s: %s", r.For, r.Detail);
    case HistoryCode::ErrorUpdatingAddress: return Format("Error updating email address%s: %s", r.For, r.Detail);
    case HistoryCode::ErrorFormMessage: return Format("Error processing form message%s: %s", r.For, r.Detail);
    case HistoryCode::ErrorSettingVacation: return Format("Error setting vacation status for %s: %s", r.Whom, r.Detail);
    case HistoryCode::ErrorForwardingViaPop:
        return Format("Error encountered forward message from POP account: %s", r.Detail);
    case HistoryCode::ErrorIncreasingBounceCount:
        return Format("Error updating undeliverable message count%s: %s", r.For, r.Detail);
    case HistoryCode::ErrorCreatingSendingTask:
        return Format("Error adding message to Sending Tasks%s: %s", r.For, r.Detail);
    }
    return {};
}

}  // namespace

QString GetHistoryDescription(const TSmtpAddress& address, int code, const QString& detail, bool includeAddress,
                              int detailId)
{
    const Row row(address, code, detail, includeAddress, detailId);
    if (code == HistoryCode::OtherHistory || code == HistoryCode::OtherCustomerHistory)
        return Administrator(row);
    if (code >= HistoryCode::AdminChangedMembership && code <= HistoryCode::AdminMergedMembers)
        return Administrator(row);
    if (code >= HistoryCode::ReturnedPermanently && code <= HistoryCode::AdminRemovedUndeliverable)
        return Undeliverable(row);
    if (code >= HistoryCode::SentGroupInfo && code <= HistoryCode::SentReminder)
        return AutomatedMessage(row);
    if (code >= HistoryCode::CreatedDatabase && code <= HistoryCode::RemovedOrphanedMember)
        return DatabaseEvent(row);
    if (code >= HistoryCode::PostFailedInvalidGroup && code <= HistoryCode::PostFailedNoGroup)
        return MemberSending(row);
    if (code >= HistoryCode::AdminSentToList && code <= HistoryCode::AutomatedCancelledMemberActive)
        return MessageSending(row);
    if (code >= HistoryCode::SubscribeConfirmationSent && code <= HistoryCode::RemoveConfirmationSent)
        return DoubleOptIn(row);
    if (code >= HistoryCode::MemberReadMessage && code <= HistoryCode::JoinedAnyGroupInResponse)
        return Tracking(row);
    if (code >= HistoryCode::MisspeltAddressCorrected && code <= HistoryCode::SubscribeFailedAlreadyInList)
        return Subscribe(row);
    if ((code >= HistoryCode::UpdateFailedAddressNotFound && code <= HistoryCode::MemberUpdatedGroups) ||
        code == HistoryCode::OlderMemberUpdatedDetails || code == HistoryCode::OlderMemberUpdatedGroups)
        return Update(row);
    if (code >= HistoryCode::RemovedWithoutGroups && code <= HistoryCode::UnsubscribeFailedNoGroup)
        return Unsubscribe(row);
    if (code >= HistoryCode::VacationDisabled && code <= HistoryCode::VacationExpired)
        return Vacation(row);
    if (code >= HistoryCode::SyncCompleted && code <= HistoryCode::SyncErrorDeletingContact)
        return Synchronization(row);
    if (code >= HistoryCode::CustomerContactTelephoneSuccess && code <= HistoryCode::CustomerCancelled)
        return CustomerRelationship(row);
    if (code >= HistoryCode::ErrorRemoteAdminCommand && code <= HistoryCode::ErrorCreatingSendingTask)
        return SeriousError(row);
    return {};
}
