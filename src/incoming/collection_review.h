#pragma once

#include "incoming/folder_address_extraction.h"

#include <QString>
#include <QStringList>

// What an address collection leaves out, and what it would bring back, before its addresses go to the list.
//
// A folder of the list's own mail holds the list's own addresses at every turn: as the sender of every mailing, as
// the recipient of every request. Collected and added, the list would become a member of itself and mail itself with
// every mailing, so they are never collected, and a folder run's list action never gets them either. The addresses that
// the list counts as its own are the senders of the administrator's, the automated and the forwarding messages; the
// addresses of the desktop mail store's sending accounts through which those messages go out as the account's own
// sender; and the log-ons of the retrieval accounts that are written as addresses, which are the list's mailboxes.
//
// People who unsubscribed are collected like anyone else: whether they may join again is the blocking options' to
// decide. The review names them, so that the user knows before adding them.

struct CollectionReview {
    QStringList OwnAddresses;  ///< Taken out of the collection, as collected.
    QStringList Unsubscribed;  ///< Still in the collection: addresses that unsubscribed from the list before.

    bool IsEmpty() const { return OwnAddresses.isEmpty() && Unsubscribed.isEmpty(); }
};

/// The list's own addresses, bare and in lower case.
QStringList ListOwnAddresses();

/// Takes the list's own addresses out of the collection and names those who unsubscribed before.
CollectionReview ReviewCollectedAddresses(CollectedAddresses& collected);

/// The sentences that tell the user of the review, one a line; empty when there is nothing to tell.
QString CollectionReviewText(const CollectionReview& review);
