#pragma once

#include <QString>

// Copying a list of the older folder format (database/older_database.h) into the open list: members with their
// groups, the daily statistics, sent mail, scheduled mailings, pending opt-in requests, and the removed, undeliverable
// and erroneous entries of the three text lists, as nine tasks in a fixed order, each with its line in the progress.
//
// The rows are committed in blocks of the engine's own transactions, as the long maintenance runs do: a row does not
// cost a sync to disk, the list's own transaction (and with it the statistics held in memory) stays off, and a cancel
// or an error keeps every block written before it.

/// The group ID of a line of Removed.txt or Bounced.txt, and its address: the group named, else the default group.
struct OlderListEntry {
    QString Address;
    int GroupID = -1;
};
OlderListEntry ParseLegacyListLine(const QString& line);

/// Imports the older database that is open into the open list, and ends with the count of members added. A cancel
/// ends it at once, without that message; an error is shown, and what was written before it stays.
void ImportLegacyDatabase();

/// The folder's older database becomes a new list in the same folder: the list is created and opened there, and the
/// older tables, once opened, are imported into it. A folder with a foreign table file is refused before anything is
/// made.
void UpgradeLegacyDatabase(const QString& folder);

/// Opens the folder's older database and imports it into the open list; false when it could not be opened.
bool OpenAndImportLegacyDatabase(const QString& folder);
