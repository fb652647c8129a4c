/*
 * Wraps the acknowledgement texts, the blocked list and the removed list in small calls, so that
 * subscribe and unsubscribe processing look things up and record them alike.
 */
#include "requests/request_outcome.h"

#include "database/failure_codes.h"
#include "members/blocked_list.h"
#include "requests/automated_messages.h"
#include "sending/removed_addresses.h"

AckTexts LookUpAckTexts(const QString& key, const TSmtpAddress& address, const QString& group, DateTime date)
{
    const AckStringQuery query{.Key = key, .Address = address.GetAddress(), .Group = group, .Date = date};
    return {.Text = GetAckString(query), .EnglishText = GetEnglishAckString(query)};
}

QString FailureResultText(int failureCode)
{
    return GetFailureCodeText(failureCode);
}

void CountBlockedListHit(const TSmtpAddress& address)
{
    // The lookup makes the matching entry current, and the counter then works on that entry.
    if (EmailInBlockedAddressesList(address) != 0)
        IncreaseHitCountForCurrentBlockedAddress();
}

bool LeftGroupBefore(const QString& address, const QString& group)
{
    // Other removal results, such as removal as undeliverable, do not count as having left.
    return CheckPreviouslyRemovedAddress(address, group, false) == kUnsubscribedBefore;
}

DateTime RemovalDateOf(const QString& address, const QString& group)
{
    return GetRemovalDate(address, group);
}

void AddUnsubscribedToRemovedList(const TSmtpAddress& address, const QString& postalText, DateTime date, int groupId)
{
    AddToRemovedList({.Address = address,
                      .PostalText = postalText,
                      .Kind = RemovalKind::Unsubscribed,
                      .Date = date,
                      .GroupId = groupId});
}
