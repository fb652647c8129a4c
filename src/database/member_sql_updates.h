#pragma once

#include "foundation/smtp_address.h"

#include <QString>
#include <QStringList>

class Table;

// Statements on whole tables and on every member, run through ExecuteSQLQuery.

/// Deletes the rows of a table of the list, or those that meet a condition (the program's own SQL). Without a
/// condition, a table that still holds rows afterwards is an error. False on any error, shown with showError.
bool EmptyTable(Table& table, const QString& condition = {}, bool showError = false);

/// Sets a field of every member with the address, matched ignoring case. The value is an SQL literal that the
/// caller writes; the address is bound, so that it is only ever compared.
bool UpdateFieldOfEmailAddress(const TSmtpAddress& address, const QString& field, const QString& valueSql);

/// Whether the members' check boxes show the blocked addresses; each of the routines below clears it.
bool& CheckBoxesShowBlockedAddresses();

/// Clears every member's check box, or with outsideFilterOnly only those of the members that the member grid's
/// filter leaves out (nothing when the grid is not filtered).
bool UncheckAllMembers(bool outsideFilterOnly);
/// Checks every member's box, or with withinFilterOnly those of the members in the member grid's filter.
bool CheckAllMembers(bool withinFilterOnly);
bool ToggleMemberChecks();

/// Writes to the debug log how well the engine serves a filtered table's filter.
void LogFilterOptimization(const Table& table);

/// The addresses of the members in a domain: the domain of the text when it holds "@", else the text itself.
/// False when there are none.
bool GetAddressesInDomain(const QString& domain, QStringList& list);
