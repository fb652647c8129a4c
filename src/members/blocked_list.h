#pragma once

#include "foundation/smtp_address.h"

#include <QString>
#include <QStringList>

// The addresses and whole domains that can never join the list. An entry is a bare address, or "*@" and a full
// domain, which blocks that domain and none of its sub-domains; entries match by the whole text, ignoring case.
//
// The routines that filter or re-order the data module's tblBlockedAddresses leave it unfiltered in address order,
// so that EmailInBlockedAddressesList searches the whole list.

/// The unsubscribing of members whose addresses are blocked, which the import routines do.
struct BlockedMembersRun {
    QStringList Entries;  ///< Addresses and "*@domain" entries.
    int Action = -9;      ///< Unsubscribe from all groups.
    QString Groups = "ALL GROUPS";
    QString ProgressCaption = "Checking for Blocked Addresses";
    int ChangeReason = 111;
};

/// The address check's kBlockedAddress (members/request_checks.h) when the address is an entry, else kBlockedDomain
/// when its domain is, else 0. On a hit the entry
/// is the current row of tblBlockedAddresses, for IncreaseHitCountForCurrentBlockedAddress.
int EmailInBlockedAddressesList(const TSmtpAddress& address);
void IncreaseHitCountForCurrentBlockedAddress();
/// Whether the address is an entry (byAddress), or the entry of its domain is (byDomain).
bool IsInBlockedList(const QString& address, bool byAddress, bool byDomain);

/// Adds an entry (asNew), or rewrites the current row with it. A text without "@" is a domain. An existing entry is
/// no error. False, with a message unless quiet, for a text that is no address or domain, or on an error.
bool AddToBlockedAddressesList(const QString& text, bool quiet, bool asNew);
/// Adds each line as a new entry, in one transaction; lines added before a failure or a cancel stay. True when every
/// line was handled.
bool AddListToBlockedAddressesList(const QStringList& lines, bool quiet);
void ImportBlockedAddressesFromFile(const QString& fileName);
void MarkAllInBlockedAddressesListAsChecked(bool value);
void SetBlockedAddressesIndex();
/// The entries joined by ", " while there are at most 10; else how many there are.
QString GetBlockedAddressesSummary();
/// Unsubscribes from all groups the members whose addresses or domains are blocked: those of every entry with all,
/// else those of the entries not checked yet.
void CheckMembersAgainstBlockedList(bool all);

/// Pasted text as one entry a line: line breaks end an entry, and so do a comma or semicolon after an "@", so that
/// a display name holding a comma stays whole.
QString SplitAddressText(const QString& text);
/// Appends the valid address entries of a file to lines; false, with a message, when there are none.
bool LoadAddressesFromFile(const QString& fileName, QStringList& lines, bool structured);
/// The file types that LoadAddressesFromFile reads through the recipients dialog.
bool IsStructuredAddressFile(const QString& fileName);
