/*
 * Holds the fixed table of history codes with their pictures and titles, and the categories that
 * group them into ranges. Look-ups by code go through a binary search in the table, while the
 * filter list for a window is built by walking each category from its first code to its last and
 * looking up each code on the way. The remaining functions decide from a code whether the detail
 * stored with a history record is the ID of a sent message or of a group. All data is constant, so
 * the functions share no changing state and can be called in any order.
 */
#include "members/history_codes.h"

#include "database/open_database.h"
#include "foundation/format.h"

#include <algorithm>
#include <array>
#include <span>

// The same code is known under two constants. A change to just one of them stops the build here,
// instead of leaving records written under one number and looked up under another.
static_assert(HistoryCode::CreatedDatabase == kCreatedDatabaseHistory);

namespace {

// One row of the table below. Code is the search key and must be unique, while pictures and titles
// may repeat: PostForwarded and PostForwardedToGroup read the same, as do JoinedGroupInResponse
// and JoinedAnyGroupInResponse. A title therefore can't be turned back into a code. Title points
// to a string literal and is never null in the table, only empty for the two older codes.
struct HistoryCodeEntry {
    int Code;
    int ImageIndex;
    const char* Title;
};

// In ascending order of code. The two older codes have no title and are never written; they read as the details and
// the group membership that a member updated.
constexpr HistoryCodeEntry kHistoryCodes[] = {
    {HistoryCode::ErrorRemoteAdminCommand, 100, "Error processing Remote Admin Command"},
    {HistoryCode::ErrorRemovingOrphan, 100, "Error removing orphaned member"},
    {HistoryCode::ErrorForwardingMessage, 100, "Error forwarding message"},
    {HistoryCode::SendFailedMissingFile, 100, "Send failed due to missing file"},
    {HistoryCode::ErrorUnsubscribe, 100, "Error processing Unsubscribe"},
    {HistoryCode::ErrorSubscribe, 100, "Error processing Subscribe"},
    {HistoryCode::ErrorDoubleOptIn, 100, "Error sending Double Opt-In/Out"},
    {HistoryCode::ErrorRemovingMember, 100, "Error removing member"},
    {HistoryCode::ErrorRemovingSendingTask, 100, "Error removing Sending Task"},
    {HistoryCode::ErrorResponseOrReadReceipt, 100, "Error processing Response or Read Receipt"},
    {HistoryCode::ErrorDelayedMessage, 100, "Error processing delayed message"},
    {HistoryCode::ErrorUpdatingAddress, 100, "Error updating email address"},
    {HistoryCode::ErrorFormMessage, 100, "Error processing form message"},
    {HistoryCode::ErrorSettingVacation, 100, "Error setting Vacation mode"},
    {HistoryCode::ErrorRemovingUndeliverable, 100, "Error removing undeliverable member"},
    {HistoryCode::ErrorForwardingViaPop, 100, "Error forwarding via POP"},
    {HistoryCode::ErrorIncreasingBounceCount, 100, "Error increasing Undeliverable Message Count"},
    {HistoryCode::ErrorCreatingSendingTask, 100, "Error creating Sending Task"},
    {HistoryCode::AdminChangedMembership, 95, "Admin changed membership"},
    {HistoryCode::AdminDeletedMember, 20, "Admin deleted member"},
    {HistoryCode::AdminUpdatedAddress, 30, "Admin updated address"},
    {HistoryCode::AdminUpdatedEmail, 24, "Admin updated email address"},
    {HistoryCode::HistoryForGroup, 116, "History for group"},
    {HistoryCode::AdminMovedMembers, 96, "Admin moved members to group"},
    {HistoryCode::RemoteAdminCommandDone, 145, "Successfully processed Remote Admin Command"},
    {HistoryCode::AdminDeletedGroup, 98, "Admin deleted group"},
    {HistoryCode::AdminCreatedGroup, 96, "Admin created group"},
    {HistoryCode::OtherHistory, 30, "Other history"},
    {HistoryCode::AdminMergedMembers, 30, "Admin merged members"},
    {HistoryCode::ReturnedPermanently, 92, "Message returned due to permanent delivery failure"},
    {HistoryCode::ReturnedTransiently, 92, "Message returned due to transient delivery failure"},
    {HistoryCode::UndeliverableAddressNotFound, 148, "Email for Undeliverable message not found"},
    {HistoryCode::UndeliverableWithinIgnorePeriod, 92, "Undeliverable Message within ignore period"},
    {HistoryCode::RemovedFromListAsUndeliverable, 89, "Member removed from list after too many delivery failures"},
    {HistoryCode::RemovedFromGroupAsUndeliverable, 89, "Member removed from group after too many delivery failures"},
    {HistoryCode::MemberValidated, 158, "Member was successfully validated"},
    {HistoryCode::MemberFailedValidation, 148, "Member failed validation"},
    {HistoryCode::AdminMarkedTemporarilyUndeliverable, 92, "Admin marked address as temporarily undeliverable"},
    {HistoryCode::AdminMarkedPermanentlyUndeliverable, 92, "Admin marked address as permanently undeliverable"},
    {HistoryCode::AdminRemovedUndeliverable, 89, "Admin removed address that is permanently undeliverable"},
    {HistoryCode::SentGroupInfo, 33, "Sent Group Info message"},
    {HistoryCode::SentSubscriptionInfo, 33, "Sent Subscription Info message"},
    {HistoryCode::SentMailingList, 33, "Sent Mailing List"},
    {HistoryCode::SentWelcome, 33, "Sent Welcome message"},
    {HistoryCode::SentSubscribeAcknowledgement, 33, "Sent Subscribe acknowledgement"},
    {HistoryCode::SentAddressUpdateAcknowledgement, 33, "Sent Address Update acknowledgement"},
    {HistoryCode::SentVacationEnabled, 33, "Sent Vacation Enabled message"},
    {HistoryCode::SentVacationDisabled, 33, "Sent Vacation Disabled message"},
    {HistoryCode::SentBirthdayGreeting, 33, "Sent Birthday greeting"},
    {HistoryCode::SentAutoResponse, 33, "Sent Auto Responder message"},
    {HistoryCode::SentScheduledMessage, 52, "Sent Scheduled message"},
    {HistoryCode::SentReminder, 33, "Sent Reminder message"},
    {HistoryCode::CreatedDatabase, 32, "Created database"},
    {HistoryCode::ImportedLegacyDatabase, 220, "Imported legacy database"},
    {HistoryCode::RemovedOrphanedMember, 89, "Removed orphaned member"},
    {HistoryCode::PostFailedInvalidGroup, 146, "Member sending failed due to invalid group"},
    {HistoryCode::ModeratorBlockedPost, 218, "Moderator blocked member's message"},
    {HistoryCode::PostFailedGroupRefusesPosts, 146, "Member sending failed as group does not allow sending"},
    {HistoryCode::PostFailedNoRecipients, 146, "Member sending failed as there we no recipients"},
    {HistoryCode::PostForwarded, 22, "Member's message was successfully forwarded"},
    {HistoryCode::PostFailedNoSendingRights, 146, "Member sending failed because member does not have sending rights"},
    {HistoryCode::MemberSentToList, 22, "Member sent a message to mailing list"},
    {HistoryCode::MemberSentToMember, 22, "Another member sent a message to member"},
    {HistoryCode::PostForwardedToGroup, 22, "Member's message was successfully forwarded"},
    {HistoryCode::PostFailedNoGroup, 146, "Member sending failed as destination group was not specified"},
    {HistoryCode::AdminSentToList, 115, "Admin sent a message to mailing list"},
    {HistoryCode::AutomatedMessageFailed, 218, "Sending of automated message failed"},
    {HistoryCode::AutomatedMessageDelivered, 145, "Sending of automated message completed"},
    {HistoryCode::DelayedMessagesDelivered, 52, "Scheduling of delayed message completed"},
    {HistoryCode::SendingFailedInvalidAddress, 218, "Sending failed due to invalid address"},
    {HistoryCode::AdminSentToMember, 115, "Admin sent a message to member"},
    {HistoryCode::AdminSendingFailed, 218, "Sending of message by Admin failed"},
    {HistoryCode::AdminSendingPartlySucceeded, 115, "Sending of message by Admin partially succeeded"},
    {HistoryCode::AdminSendingSucceeded, 115, "Sending of message by Admin succeeded"},
    {HistoryCode::AutomatedCancelledNotInGroup, 146,
     "Automated message was cancelled as member no longer exists in group"},
    {HistoryCode::AutomatedCancelledNotInList, 146,
     "Automated message was cancelled as member no longer exists in mailing list"},
    {HistoryCode::AutomatedCancelledTerminateGroup, 146,
     "Automated message was cancelled as member joined a terminate group"},
    {HistoryCode::AutomatedCancelledTerminateRule, 146,
     "Automated message was cancelled as member met a terminate rule"},
    {HistoryCode::AdminSentSmsToList, 173, "Admin sent a SMS to mailing list"},
    {HistoryCode::AdminSentSmsToMember, 173, "Admin sent a SMS text to member"},
    {HistoryCode::AdminSendingFoundNoRecipients, 218,
     "Sending of message by Admin failed because no recipients were found"},
    {HistoryCode::AdminPrintedLettersForList, 171, "Admin printed letters for mailing list"},
    {HistoryCode::AdminPrintedLetterForMember, 171, "Admin printed letter for member"},
    {HistoryCode::AdminPrintedLabelsForList, 171, "Admin printed labels for mailing list"},
    {HistoryCode::AdminPrintedLabelForMember, 171, "Admin printed label for member"},
    {HistoryCode::AdminSentToGroup, 115, "Admin sent a message to group"},
    {HistoryCode::AdminSentSmsToGroup, 173, "Admin sent a SMS to group"},
    {HistoryCode::AdminPrintedLettersForGroup, 171, "Admin printed letters for group"},
    {HistoryCode::AdminPrintedLabelsForGroup, 171, "Admin printed labels for group"},
    {HistoryCode::AutomatedCancelledMemberActive, 146,
     "Automated message was cancelled because member activity was detected"},
    {HistoryCode::SubscribeConfirmationSent, 148, "Subscription Confirmation was sent"},
    {HistoryCode::RemoveConfirmationSent, 148, "Remove Confirmation was sent"},
    {HistoryCode::MemberReadMessage, 25, "Member read a message"},
    {HistoryCode::ReadReceiptAddressNotFound, 148, "Read Receipt processing failed as email was not found"},
    {HistoryCode::ReadReceiptWithinIgnorePeriod, 25, "Read Receipt was not processed as within Ignore period"},
    {HistoryCode::ResponseReceived, 241, "Response received from member to our message"},
    {HistoryCode::JoinedGroupInResponse, 241, "Member joined group in response to our message"},
    {HistoryCode::JoinedAnyGroupInResponse, 241, "Member joined group in response to our message"},
    {HistoryCode::MisspeltAddressCorrected, 24, "Misspelt email address was automatically corrected"},
    {HistoryCode::MemberSubscribed, 90, "Member subscribed to mailing list"},
    {HistoryCode::SubscribeBlockedCountry, 91, "Subscription was blocked as country is listed in exclusions"},
    {HistoryCode::SubscribeBlockedDomain, 91, "Subscription was blocked as domain exists in blocking list"},
    {HistoryCode::SubscribeBlockedAddress, 91, "Subscription was blocked as email exists in blocking list"},
    {HistoryCode::SubscribeBlockedExceptionText, 91,
     "Subscription was blocked as email address contains exception text"},
    {HistoryCode::ResubscribeAttempted, 91, "Member attempted to resubscribe"},
    {HistoryCode::SubscribeFailedAlreadyInGroup, 91, "Subscription failed as email already exists in group"},
    {HistoryCode::SubscribeFailedInvalidAddress, 91, "Subscription failed as email address was invalid"},
    {HistoryCode::SubscribeFailedInvalidGroup, 91, "Subscription failed as group was invalid"},
    {HistoryCode::SubscribeFailedGroupLocked, 91, "Subscription failed as the group is locked"},
    {HistoryCode::SubscribeBlockedByAdmin, 91, "Subscription was blocked by the Admin"},
    {HistoryCode::SubscribeBlockedUnsubscribed, 91, "Subscription was blocked as email exists in Unsubscribed list"},
    {HistoryCode::MemberAdded, 90, "Member was successfully added to the mailing list"},
    {HistoryCode::SubscribeBlockedUndeliverable, 91, "Subscription was blocked as email exists in Undeliverable list"},
    {HistoryCode::SubscribeFailedInvalidTld, 91, "Subscription failed as TLD was invalid"},
    {HistoryCode::SubscribeFailedGroupNotFound, 91, "Subscription failed as group was not found"},
    {HistoryCode::SubscribeFailedAlreadyInList, 91, "Subscription failed as email already exists in mailing list"},
    {HistoryCode::UpdateFailedAddressNotFound, 148, "Update failed as address was not found"},
    {HistoryCode::MemberDomainUpdated, 24, "Member domain was successfully updated"},
    {HistoryCode::MemberUpdatedEmail, 24, "Member updated their email address"},
    {HistoryCode::UpdateFailedInvalidAddress, 91, "Update failed as new address was invalid"},
    {HistoryCode::MemberEmailUpdated, 24, "Member email address was successfully updated"},
    {HistoryCode::UpdateFailedDomainNotFound, 24, "Update failed as domain was not found"},
    {HistoryCode::MemberUpdatedDetails, 30, "Member updated their details"},
    {HistoryCode::MemberUpdatedGroups, 95, "Member updated their group membership"},
    {HistoryCode::OlderMemberUpdatedDetails, 30, ""},
    {HistoryCode::OlderMemberUpdatedGroups, 95, ""},
    {HistoryCode::RemovedWithoutGroups, 89, "Member with no group membership was removed from mailing list"},
    {HistoryCode::MemberUnsubscribed, 89, "Member unsubscribed from mailing list"},
    {HistoryCode::UnsubscribeFailedNotInGroup, 148, "Unsubscribe failed as member not found in group"},
    {HistoryCode::UnsubscribeFailedUnknownAddress, 148, "Unsubscribe failed due to unknown email"},
    {HistoryCode::DomainUnsubscribed, 89, "All members of domain were successfully unsubscribed"},
    {HistoryCode::UnsubscribeFailedUnknownDomain, 148, "Unsubscribe failed due to unknown domain"},
    {HistoryCode::UnsubscribeFailedInvalidGroup, 148, "Unsubscribe failed due to invalid group"},
    {HistoryCode::UnsubscribeSucceeded, 89, "Member was successfully unsubscribed"},
    {HistoryCode::UnsubscribeFailedNoGroup, 148, "Unsubscribe failed as no group specified"},
    {HistoryCode::VacationDisabled, 143, "Disabled Vacation Mode"},
    {HistoryCode::VacationEnabled, 143, "Enabled Vacation Mode"},
    {HistoryCode::VacationFailedInvalidAddress, 148, "Vacation failed due to invalid email address"},
    {HistoryCode::VacationExpired, 143, "Automatically disabled Vacation Mode"},
    {HistoryCode::SyncCompleted, 158, "Synchronization completed successfully"},
    {HistoryCode::SyncCompletedWithoutAction, 158, "Synchronization completed without action"},
    {HistoryCode::SyncFailed, 100, "Synchronization failed"},
    {HistoryCode::SyncMemberAdded, 118, "Member added successfully during synchronization"},
    {HistoryCode::SyncMemberUpdated, 154, "Member updated successfully during synchronization"},
    {HistoryCode::SyncMemberDeleted, 224, "Member deleted successfully during synchronization"},
    {HistoryCode::SyncContactAdded, 153, "Outlook Contact added successfully during synchronization"},
    {HistoryCode::SyncContactUpdated, 155, "Outlook Contact updated successfully during synchronization"},
    {HistoryCode::SyncContactDeleted, 224, "Outlook Contact deleted successfully during synchronization"},
    {HistoryCode::SyncMemberBlocked, 120, "Addition of Member prevented by blocking rule"},
    {HistoryCode::SyncErrorAddingMember, 100, "Error while adding Member during synchronization"},
    {HistoryCode::SyncErrorUpdatingMember, 100, "Error while updating Member during synchronization"},
    {HistoryCode::SyncErrorDeletingMember, 100, "Error while deleting Member during synchronization"},
    {HistoryCode::SyncErrorAddingContact, 100, "Error while adding Outlook Contact during synchronization"},
    {HistoryCode::SyncErrorUpdatingContact, 100, "Error while updating Outlook Contact during synchronization"},
    {HistoryCode::SyncErrorDeletingContact, 100, "Error while deleting Outlook Contact during synchronization"},
    {HistoryCode::CustomerContactTelephoneSuccess, 7, "Customer Contact via Telephone: Success"},
    {HistoryCode::CustomerContactTelephoneUnreachable, 7, "Customer Contact via Telephone: Unreachable"},
    {HistoryCode::CustomerContactTelephoneFailure, 7, "Customer Contact via Telephone: Failure"},
    {HistoryCode::CustomerContactEmail, 109, "Customer Contact via Email"},
    {HistoryCode::CustomerContactFax, 8, "Customer Contact via Fax"},
    {HistoryCode::CustomerContactPost, 171, "Customer Contact via Post"},
    {HistoryCode::CustomerResponseTelephone, 7, "Customer Response via Telephone"},
    {HistoryCode::CustomerResponseEmail, 109, "Customer Response via Email"},
    {HistoryCode::CustomerResponseFax, 8, "Customer Response via Fax"},
    {HistoryCode::CustomerResponsePost, 171, "Customer Response via Post"},
    {HistoryCode::CustomerOrdered, 51, "Customer Ordered"},
    {HistoryCode::CustomerCancelled, 14, "Customer Cancelled"},
    {HistoryCode::OtherCustomerHistory, 30, "Other Customer History"},
};

// The categories in the order in which they are shown, which is not the order of their codes. Both
// ends of a range belong to it, so a new code numbered between them joins the category by itself,
// and needs a row in the table above to have a title. Codes outside each range, such as
// CreatedDatabase or the two older update codes, appear in no category. The count of 14 must
// follow the rows: one row too many does not compile, and a count too high would add categories
// with default values at the end.
constexpr std::array<HistoryCategory, 14> kCategories = {{
    {"Administrator History", HistoryCode::AdminChangedMembership, HistoryCode::AdminMergedMembers},
    {"Subscribe History", HistoryCode::MisspeltAddressCorrected, HistoryCode::SubscribeFailedAlreadyInList},
    {"Update History", HistoryCode::UpdateFailedAddressNotFound, HistoryCode::MemberUpdatedGroups},
    {"Unsubscribe History", HistoryCode::RemovedWithoutGroups, HistoryCode::UnsubscribeFailedNoGroup},
    {"Double Opt-In/Out History", HistoryCode::SubscribeConfirmationSent, HistoryCode::RemoveConfirmationSent},
    {"Message Sending History", HistoryCode::AdminSentToList, HistoryCode::AutomatedCancelledMemberActive},
    {"Member Sending History", HistoryCode::PostFailedInvalidGroup, HistoryCode::PostFailedNoGroup},
    {"Undeliverable Message History", HistoryCode::ReturnedPermanently, HistoryCode::AdminRemovedUndeliverable},
    {"Customer Relationship Management", HistoryCode::CustomerContactTelephoneSuccess,
     HistoryCode::OtherCustomerHistory},
    {"Outlook Contacts Synchronization", HistoryCode::SyncCompleted, HistoryCode::SyncErrorDeletingContact},
    {"Vacation History", HistoryCode::VacationDisabled, HistoryCode::VacationExpired},
    {"Tracking History", HistoryCode::MemberReadMessage, HistoryCode::JoinedAnyGroupInResponse},
    {"Automated Message History", HistoryCode::SentGroupInfo, HistoryCode::SentReminder},
    {"Serious Error History", HistoryCode::ErrorRemoteAdminCommand, HistoryCode::ErrorCreatingSendingTask},
}};

// Codes that lie inside a category's range but get no line of their own in the filter list.
// MemberAdded, for instance, falls within the subscribe range, and UnsubscribeSucceeded within the
// unsubscribe range. They keep their title and picture for records that carry them, and the filter
// of the whole category still finds those records, since it tests only the two ends of the range.
// The order of this list does not matter.
constexpr int kUnlistedCodes[] = {HistoryCode::RemovedFromGroupAsUndeliverable,
                                  HistoryCode::SentMailingList,
                                  HistoryCode::AutomatedMessageDelivered,
                                  HistoryCode::DelayedMessagesDelivered,
                                  HistoryCode::MemberAdded,
                                  HistoryCode::MemberEmailUpdated,
                                  HistoryCode::UnsubscribeSucceeded};

// Finds the row of a code, or null when the table has none. The result points into the constant
// table, so it stays valid for the whole run and is never freed. The search halves the range at
// each step and relies on the ascending order of the rows: a row added out of order could make its
// own code, or others, impossible to find, without any error.
const HistoryCodeEntry* FindCode(int code)
{
    const auto* end = std::end(kHistoryCodes);
    // Gives the first row whose code is not below the wanted one. That is the row itself when the
    // code exists, otherwise the next higher one, or the end when the wanted code lies above the
    // last row.
    const auto* found = std::lower_bound(std::begin(kHistoryCodes), end, code,
                                         [](const HistoryCodeEntry& entry, int wanted) { return entry.Code < wanted; });
    // The test against the end must come first, because there is no row to read there. The
    // comparison of codes then turns away the next higher row that the search gives for a code
    // missing from the table.
    return found != end && found->Code == code ? found : nullptr;
}

}  // namespace

// The text of a code for display. Empty has two meanings: the code is not in the table, or it is
// one of the two older codes whose title is left blank. GetHistoryImageIndex tells them apart, as
// it gives -1 for the first case and 30 or 95 for the older codes.
QString GetHistoryTitle(int code)
{
    const HistoryCodeEntry* entry = FindCode(code);
    return entry ? QString::fromUtf8(entry->Title) : QString();
}

// The picture of a code, or -1 when the table has no such code. The same -1 stands before the
// heading of a category in the filter list, so there it means no picture as well.
int GetHistoryImageIndex(int code)
{
    const HistoryCodeEntry* entry = FindCode(code);
    return entry ? entry->ImageIndex : -1;
}

// Tells whether AddHistoryCategory leaves the code out. False does not mean that the code exists
// or belongs to a category; a number unknown to the table gives false too. The few entries are
// searched one by one, so they need no order.
bool IsUnlistedHistoryCode(int code)
{
    return std::ranges::find(kUnlistedCodes, code) != std::end(kUnlistedCodes);
}

// Gives a list of its own, so a caller may sort or shorten it without touching the constant table
// that FillHistoryCategories reads.
QList<HistoryCategory> HistoryCategories()
{
    return QList<HistoryCategory>(kCategories.begin(), kCategories.end());
}

// Appends one category as lines of three parts joined by "~": picture, text and filter. The
// heading has picture -1 and a filter over the whole range; the lines after it each test a single
// code. With the field name "Code", the vacation category gives "-1~Vacation History~(Code>=...)
// and (Code<=...)", and then for its first code "143~Disabled Vacation Mode~Code=...", with the
// numbers in place of the dots. A title or field name must not contain "~", or the parts could no
// longer be told apart.
void AddHistoryCategory(QStringList& list, const HistoryCategory& category, const QString& fieldName)
{
    // An empty line parts this category from the one before. The first category of a cleared list
    // gets none, and neither does one added to a list of a single line, such as one entry that the
    // caller put in front.
    if (list.size() > 1)
        list << QString();
    // The field name goes into the filter as it stands, without quotes or escaping, so the caller
    // must pass it in the form that the filter's reader expects. Both comparisons include their
    // end, matching the loop below, which also runs up to and including Last.
    list << Format("-1~%s~(%s>=%d) and (%s<=%d)", category.Name, fieldName, category.First, fieldName, category.Last);
    for (int code = category.First; code <= category.Last; ++code) {
        // Only the line of its own is dropped; the heading above still covers the code through its
        // range.
        if (IsUnlistedHistoryCode(code))
            continue;
        // Each number in the range gets a line, whether or not the table knows it. A gap in the
        // numbering would show up as a line with picture -1 and an empty text, so a category's
        // range should hold only codes that have a row or are unlisted.
        list << Format("%d~%s~%s=%d", GetHistoryImageIndex(code), GetHistoryTitle(code), fieldName, code);
    }
}

// Replaces whatever the list held by all the categories. Clearing first also matters for the
// layout, because AddHistoryCategory looks at the size of the list to decide on the empty line,
// and the first category must start without one.
void FillHistoryCategories(QStringList& list, const QString& fieldName)
{
    list.clear();
    for (const HistoryCategory& category : kCategories)
        AddHistoryCategory(list, category, fieldName);
}

// The same lines as a new list, for a caller that has none to fill.
QStringList HistoryCategoryList(const QString& fieldName)
{
    QStringList list;
    FillHistoryCategories(list, fieldName);
    return list;
}

// Tells which history records of a member point to a sent message. For those codes the detail
// number is that message's ID and is handed back unchanged and unchecked; for any other code the
// number means something else, and -1 keeps it from being taken for a message. A detail that is
// itself -1 looks the same as no message.
int GetHistorySentMessageID(int code, int detailId)
{
    using namespace HistoryCode;
    switch (code) {
    case MemberSentToList:
    case MemberSentToMember:
    case AdminSentToList:
    case AdminSentToMember: return detailId;
    // The remaining codes are taken as a range with both ends included, so it depends on how the
    // codes are numbered. By the order of the table it runs from the SMS to a list up to the
    // letter for one member, with AdminSendingFoundNoRecipients in between. The label codes follow
    // right after it and give -1. A code newly numbered inside the range would count as a message
    // too.
    default: return code >= AdminSentSmsToList && code <= AdminPrintedLetterForMember ? detailId : -1;
    }
}

// The counterpart of GetHistorySentMessageID for the history of a group, where the detail is
// stored as text instead of a number. It knows four codes, those for a message, an SMS, letters
// and labels sent to or printed for a group.
int GetGroupHistorySentMessageID(int code, const QString& detail)
{
    // Codes outside the range are turned away before the text is read, because their detail may be
    // a number that is no message ID. The four codes must stay next to each other in the
    // numbering, as both ends are included and nothing between them is tested.
    if (code < HistoryCode::AdminSentToGroup || code > HistoryCode::AdminPrintedLabelsForGroup)
        return -1;
    bool ok = false;
    // Blanks around the number are allowed, so " 42 " gives 42. An empty text, one with other
    // characters such as "42a", and a number too large for an int all fail to convert; the flag
    // then leads to -1, since toInt itself would give 0, which could be mistaken for an ID.
    const int id = detail.trimmed().toInt(&ok);
    return ok ? id : -1;
}

// Only MemberSubscribed carries a group's ID in its detail here. The other codes about
// subscribing, MemberAdded among them, give -1 even when their detail holds a number.
int GetHistorySubscribeGroupID(int code, int detailId)
{
    return code == HistoryCode::MemberSubscribed ? detailId : -1;
}
