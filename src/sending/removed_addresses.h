#pragma once

#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QString>
#include <QStringList>

// The removed-addresses table: one row for each removal of an address, as unsubscribed (WasBounce false), as
// undeliverable (true) or by the administrator (empty). WasInGroup is the group the address left (-1 all groups),
// Notes the groups the member was in. An Email of "*@domain" stands for every address of that domain.
//
// The look-ups switch the cursor's filter off and ignore letter case. They never raise: an error is logged and
// answers "not found".

/// How an address left, as the callers pass it.
enum class RemovalKind { Undeliverable = 9, Unsubscribed = -1, DeletedByAdministrator = -9 };

/// CheckPreviouslyRemovedAddress's answers.
inline constexpr int kUnsubscribedBefore = -1;
inline constexpr int kRemovedAsUndeliverable = 9;
inline constexpr int kNotRemovedBefore = -999;

/// The re-subscription rule: -1 when the address unsubscribed before in a way that blocks it by the blocking options,
/// 9 when it was removed as undeliverable (only with checkUndeliverable and BlockUndeliverables), else -999.
int CheckPreviouslyRemovedAddress(const QString& address, const QString& groupName, bool checkUndeliverable);

/// An unsubscribe row for the address or its domain: of the group (or of all groups) when a known group is named,
/// of any group otherwise. With BlockAdminDeletionsFromResubscribing a deletion by the administrator counts too.
bool EmailInUnsubscribedTable(const QString& address, const QString& groupName);
bool EmailInUndeliverableTable(const QString& address);
/// The address as a whole Email, or with partial also as a part of one.
bool EmailInRemovedTable(const QString& address, bool partial);

struct RemovalRecordQuery {
    QString Address;
    bool Partial = false;   ///< Rows whose Email holds the address.
    bool DateOnly = false;  ///< Only the date of the newest row.
    int GroupId = -1;       ///< 0 or more: only rows of that group or of all groups.
    bool ShowErrors = false;
};

struct RemovalRecord {
    bool Found = false;  ///< A text was produced.
    QString Text;
    DateTime Date;
};

/// The removals of an address as sentences, newest first, at most 30 of them.
RemovalRecord GetRemovalRecordText(const RemovalRecordQuery& query);
/// The same for all groups.
bool GetRemovalNotes(const QString& address, bool partial, QString& text, bool showErrors);
/// When the address left the group (or, without a group, the list); 0 when it did not.
DateTime GetRemovalDate(const QString& address, const QString& groupName);

struct RemovalEntry {
    TSmtpAddress Address;
    QString PostalText;  ///< The postal fields as one tab-separated line.
    QString Language;
    RemovalKind Kind = RemovalKind::Unsubscribed;
    DateTime Date;       ///< 0 for now.
    QString GroupsText;  ///< The groups the member was in.
    int GroupId = -1;
    QStringList CustomFields;  ///< Lines of name, "=" and value.
};

/// Writes a removal row, unless the address already has one of this kind for the group (or for all groups).
bool AddToRemovedList(const RemovalEntry& entry);
/// The same for the current member, with its postal and custom fields; kinds other than 9, -1 and -9 write nothing.
bool AddCurrentMemberToRemovedList(int groupId, const QString& groupsText, int kind, DateTime date);

struct RemovalDetails {
    QString Caption;
    QString Text;
};
/// What the removal-details window shows for the current row of the removed table; empty without notes.
RemovalDetails GetRemovalRecordDetails();
/// Shows those details in the processing summary.
void ShowRemovalRecord();
