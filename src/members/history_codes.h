#pragma once

#include <QString>
#include <QStringList>

// The kinds of history rows. Every row of the history keeps one of these numbers in HistoryCode, so they never change:
// positive numbers are events, -117 to -100 serious errors while processing. Each is named for its title in the
// catalogue of history_codes.cpp, which gives every code its title, picture and category; code that writes, compares
// or searches for a kind of row uses these names, and SQL text gets them formatted or bound.

namespace HistoryCode {
// Serious errors while processing.
inline constexpr int ErrorRemoteAdminCommand = -117;
inline constexpr int ErrorRemovingOrphan = -116;
inline constexpr int ErrorForwardingMessage = -115;
inline constexpr int SendFailedMissingFile = -114;
inline constexpr int ErrorUnsubscribe = -113;
inline constexpr int ErrorSubscribe = -112;
inline constexpr int ErrorDoubleOptIn = -111;
inline constexpr int ErrorRemovingMember = -110;
inline constexpr int ErrorRemovingSendingTask = -109;
inline constexpr int ErrorResponseOrReadReceipt = -108;
inline constexpr int ErrorDelayedMessage = -107;
inline constexpr int ErrorUpdatingAddress = -106;
inline constexpr int ErrorFormMessage = -105;
inline constexpr int ErrorSettingVacation = -104;
inline constexpr int ErrorRemovingUndeliverable = -103;
inline constexpr int ErrorForwardingViaPop = -102;
inline constexpr int ErrorIncreasingBounceCount = -101;
inline constexpr int ErrorCreatingSendingTask = -100;

// What the administrator did.
inline constexpr int AdminChangedMembership = 1000;
inline constexpr int AdminDeletedMember = 1001;
inline constexpr int AdminUpdatedAddress = 1002;
inline constexpr int AdminUpdatedEmail = 1003;
inline constexpr int HistoryForGroup = 1004;
inline constexpr int AdminMovedMembers = 1005;
inline constexpr int RemoteAdminCommandDone = 1006;
inline constexpr int AdminDeletedGroup = 1007;
inline constexpr int AdminCreatedGroup = 1008;
inline constexpr int OtherHistory = 1009;  ///< A row that the user wrote, without an address.
inline constexpr int AdminMergedMembers = 1010;

// Undeliverable messages and address checks.
inline constexpr int ReturnedPermanently = 1999;
inline constexpr int ReturnedTransiently = 2000;
inline constexpr int UndeliverableAddressNotFound = 2001;
inline constexpr int UndeliverableWithinIgnorePeriod = 2002;
inline constexpr int RemovedFromListAsUndeliverable = 2003;
inline constexpr int RemovedFromGroupAsUndeliverable = 2004;
inline constexpr int MemberValidated = 2005;
inline constexpr int MemberFailedValidation = 2006;
inline constexpr int AdminMarkedTemporarilyUndeliverable = 2007;
inline constexpr int AdminMarkedPermanentlyUndeliverable = 2008;
inline constexpr int AdminRemovedUndeliverable = 2009;

// Automated messages sent.
inline constexpr int SentGroupInfo = 3000;
inline constexpr int SentSubscriptionInfo = 3001;
inline constexpr int SentMailingList = 3002;
inline constexpr int SentWelcome = 3003;
inline constexpr int SentSubscribeAcknowledgement = 3004;
inline constexpr int SentAddressUpdateAcknowledgement = 3005;
inline constexpr int SentVacationEnabled = 3006;
inline constexpr int SentVacationDisabled = 3007;
inline constexpr int SentBirthdayGreeting = 3008;
inline constexpr int SentAutoResponse = 3009;
inline constexpr int SentScheduledMessage = 3010;
inline constexpr int SentReminder = 3011;

// Database events, in no category of the history views.
inline constexpr int CreatedDatabase = 4000;
inline constexpr int ImportedLegacyDatabase = 4001;
inline constexpr int RemovedOrphanedMember = 4002;

// Members' posts to the list.
inline constexpr int PostFailedInvalidGroup = 5000;
inline constexpr int ModeratorBlockedPost = 5001;
inline constexpr int PostFailedGroupRefusesPosts = 5002;
inline constexpr int PostFailedNoRecipients = 5003;
inline constexpr int PostForwarded = 5004;  ///< For the sender: the post went to the groups in Detail.
inline constexpr int PostFailedNoSendingRights = 5005;
inline constexpr int MemberSentToList = 5006;
inline constexpr int MemberSentToMember = 5007;
inline constexpr int PostForwardedToGroup = 5008;  ///< For each group that a member's post went to.
inline constexpr int PostFailedNoGroup = 5009;

// Messages sent, SMS texts, letters and labels.
inline constexpr int AdminSentToList = 6000;
inline constexpr int AutomatedMessageFailed = 6001;
inline constexpr int AutomatedMessageDelivered = 6002;
inline constexpr int DelayedMessagesDelivered = 6003;
inline constexpr int SendingFailedInvalidAddress = 6004;
inline constexpr int AdminSentToMember = 6005;
inline constexpr int AdminSendingFailed = 6006;
inline constexpr int AdminSendingPartlySucceeded = 6007;
inline constexpr int AdminSendingSucceeded = 6008;
inline constexpr int AutomatedCancelledNotInGroup = 6009;
inline constexpr int AutomatedCancelledNotInList = 6010;
inline constexpr int AutomatedCancelledTerminateGroup = 6011;
inline constexpr int AutomatedCancelledTerminateRule = 6012;
inline constexpr int AdminSentSmsToList = 6013;
inline constexpr int AdminSentSmsToMember = 6014;
inline constexpr int AdminSendingFoundNoRecipients = 6015;
inline constexpr int AdminPrintedLettersForList = 6016;
inline constexpr int AdminPrintedLetterForMember = 6017;
inline constexpr int AdminPrintedLabelsForList = 6018;
inline constexpr int AdminPrintedLabelForMember = 6019;
inline constexpr int AdminSentToGroup = 6020;
inline constexpr int AdminSentSmsToGroup = 6021;
inline constexpr int AdminPrintedLettersForGroup = 6022;
inline constexpr int AdminPrintedLabelsForGroup = 6023;
inline constexpr int AutomatedCancelledMemberActive = 6024;

// Double opt-in and opt-out confirmations.
inline constexpr int SubscribeConfirmationSent = 7000;
inline constexpr int RemoveConfirmationSent = 7001;

// Tracking of reads and responses.
inline constexpr int MemberReadMessage = 8000;
inline constexpr int ReadReceiptAddressNotFound = 8001;
inline constexpr int ReadReceiptWithinIgnorePeriod = 8002;
inline constexpr int ResponseReceived = 8003;
inline constexpr int JoinedGroupInResponse = 8004;     ///< The member joined one of the response groups.
inline constexpr int JoinedAnyGroupInResponse = 8005;  ///< The member joined a group, any group counting as a response.

// Subscriptions.
inline constexpr int MisspeltAddressCorrected = 9000;
inline constexpr int MemberSubscribed = 9001;
inline constexpr int SubscribeBlockedCountry = 9002;
inline constexpr int SubscribeBlockedDomain = 9003;
inline constexpr int SubscribeBlockedAddress = 9004;
inline constexpr int SubscribeBlockedExceptionText = 9005;
inline constexpr int ResubscribeAttempted = 9006;
inline constexpr int SubscribeFailedAlreadyInGroup = 9007;
inline constexpr int SubscribeFailedInvalidAddress = 9008;
inline constexpr int SubscribeFailedInvalidGroup = 9009;
inline constexpr int SubscribeFailedGroupLocked = 9010;
inline constexpr int SubscribeBlockedByAdmin = 9011;
inline constexpr int SubscribeBlockedUnsubscribed = 9012;
inline constexpr int MemberAdded = 9013;
inline constexpr int SubscribeBlockedUndeliverable = 9014;
inline constexpr int SubscribeFailedInvalidTld = 9015;
inline constexpr int SubscribeFailedGroupNotFound = 9016;
inline constexpr int SubscribeFailedAlreadyInList = 9017;

// Address and detail updates.
inline constexpr int UpdateFailedAddressNotFound = 10000;
inline constexpr int MemberDomainUpdated = 10001;
inline constexpr int MemberUpdatedEmail = 10002;
inline constexpr int UpdateFailedInvalidAddress = 10003;
inline constexpr int MemberEmailUpdated = 10004;
inline constexpr int UpdateFailedDomainNotFound = 10005;
inline constexpr int MemberUpdatedDetails = 10006;
inline constexpr int MemberUpdatedGroups = 10007;
inline constexpr int OlderMemberUpdatedDetails = 10500;  ///< Older lists' form of MemberUpdatedDetails, never written.
inline constexpr int OlderMemberUpdatedGroups = 10501;   ///< Older lists' form of MemberUpdatedGroups, never written.

// Unsubscriptions.
inline constexpr int RemovedWithoutGroups = 11001;
inline constexpr int MemberUnsubscribed = 11002;
inline constexpr int UnsubscribeFailedNotInGroup = 11003;
inline constexpr int UnsubscribeFailedUnknownAddress = 11004;
inline constexpr int DomainUnsubscribed = 11005;
inline constexpr int UnsubscribeFailedUnknownDomain = 11006;
inline constexpr int UnsubscribeFailedInvalidGroup = 11007;
inline constexpr int UnsubscribeSucceeded = 11008;
inline constexpr int UnsubscribeFailedNoGroup = 11009;

// Vacation mode.
inline constexpr int VacationDisabled = 12000;
inline constexpr int VacationEnabled = 12001;
inline constexpr int VacationFailedInvalidAddress = 12002;
inline constexpr int VacationExpired = 12003;

// Synchronisation with the desktop contacts.
inline constexpr int SyncCompleted = 13000;
inline constexpr int SyncCompletedWithoutAction = 13001;
inline constexpr int SyncFailed = 13002;
inline constexpr int SyncMemberAdded = 13003;
inline constexpr int SyncMemberUpdated = 13004;
inline constexpr int SyncMemberDeleted = 13005;
inline constexpr int SyncContactAdded = 13006;
inline constexpr int SyncContactUpdated = 13007;
inline constexpr int SyncContactDeleted = 13008;
inline constexpr int SyncMemberBlocked = 13009;
inline constexpr int SyncErrorAddingMember = 13010;
inline constexpr int SyncErrorUpdatingMember = 13011;
inline constexpr int SyncErrorDeletingMember = 13012;
inline constexpr int SyncErrorAddingContact = 13013;
inline constexpr int SyncErrorUpdatingContact = 13014;
inline constexpr int SyncErrorDeletingContact = 13015;

// Customer relationship entries, which the user writes by hand for a member.
inline constexpr int CustomerContactTelephoneSuccess = 14000;
inline constexpr int CustomerContactTelephoneUnreachable = 14001;
inline constexpr int CustomerContactTelephoneFailure = 14002;
inline constexpr int CustomerContactEmail = 14003;
inline constexpr int CustomerContactFax = 14004;
inline constexpr int CustomerContactPost = 14005;
inline constexpr int CustomerResponseTelephone = 14006;
inline constexpr int CustomerResponseEmail = 14007;
inline constexpr int CustomerResponseFax = 14008;
inline constexpr int CustomerResponsePost = 14009;
inline constexpr int CustomerOrdered = 14010;
inline constexpr int CustomerCancelled = 14011;
inline constexpr int OtherCustomerHistory = 14012;  ///< A row that the user wrote for a member.
}  // namespace HistoryCode

/// The history views' categories: a name and the codes from First to Last.
struct HistoryCategory {
    const char* Name;
    int First;
    int Last;
};

/// The short title; empty for a code that has none.
QString GetHistoryTitle(int code);
/// The picture of a code in the program's image list; -1 for a code without one.
int GetHistoryImageIndex(int code);
/// The codes that the category list leaves out: each stands beside another of the same meaning.
bool IsUnlistedHistoryCode(int code);

/// The categories in the order in which the history views show them.
QList<HistoryCategory> HistoryCategories();

/// Lines "image~caption~condition" for the history views' tree of categories: a header for each category with the
/// condition on its range, then a line for each of its codes, and a blank line between categories. The condition
/// names the history table's field.
void AddHistoryCategory(QStringList& list, const HistoryCategory& category, const QString& fieldName = "HistoryCode");
/// Replaces the list by every category.
void FillHistoryCategories(QStringList& list, const QString& fieldName = "HistoryCode");
/// Every category, as the history views show them.
QStringList HistoryCategoryList(const QString& fieldName = "HistoryCode");

/// The send-log row that a row points to through its DetailID; -1 for codes whose DetailID is something else.
int GetHistorySentMessageID(int code, int detailId);
/// For the rows of a message sent to a group, which keep the group in DetailID: the send-log row kept in Detail; -1
/// for other codes or when Detail holds no number.
int GetGroupHistorySentMessageID(int code, const QString& detail);
/// The group that a subscription row joined; -1 for other codes.
int GetHistorySubscribeGroupID(int code, int detailId);
