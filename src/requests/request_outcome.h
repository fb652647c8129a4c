#pragma once

#include "requests/request_arguments.h"
#include "requests/request_services.h"

#include <QString>

// The bookkeeping that subscribe and unsubscribe processing share: which results leave history, and how an
// acknowledgement text is looked up and sent.

inline bool HistoryWanted(RequestHistory mode, bool result)
{
    return mode == RequestHistory::Always || (mode == RequestHistory::SuccessOnly && result);
}

/// The texts of a key for the address and group, in the acknowledgement language and in English.
struct AckTexts {
    QString Text;
    QString EnglishText;
};
AckTexts LookUpAckTexts(const QString& key, const TSmtpAddress& address, const QString& group, DateTime date);

/// Counts a refused request on the blocked-list entry of the address or its domain.
void CountBlockedListHit(const TSmtpAddress& address);

/// The address left the group, or the list, in a way that the unsubscriber blocking keeps out.
bool LeftGroupBefore(const QString& address, const QString& group);

/// When the address left the group, or the list for an empty group; 0 when it never did.
DateTime RemovalDateOf(const QString& address, const QString& group);

/// Records the address as unsubscribed from the group (-1 all groups).
void AddUnsubscribedToRemovedList(const TSmtpAddress& address, const QString& postalText, DateTime date, int groupId);

/// The text of a failure code as callers show it.
QString FailureResultText(int failureCode);
