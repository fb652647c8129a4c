#pragma once

#include <QString>

/// Brings a list written by an earlier version to this layout: asks, keeps a copy in "UpgradeBackup/", alters every
/// table and fills the new fields from the old ones, one data step for each version at which the layout changed.
/// The database must be connected and its tables closed. False when the user declined or an error was reported.
bool UpgradeDatabase(const QString& folder, int version, bool checkTables);

// The data steps. Each shows its own errors and never raises.

/// Version 500: the new counters of the send log, memberships and tasks, and the period keys of the statistics.
void UpgradeToX600();
/// Below 1000: the search form of every mobile number.
void UpgradeToX1000();
/// Below 1040: the group message modes, and the welcome messages of the groups as files of their own.
void UpgradeToX1040(const QString& folder);
/// Below 1100: the custom fields move from a text of the member into their own table.
void UpgradeToX1100(const QString& folder);
/// Below 1109: nobody is due for a reminder at once.
void UpgradeToX1109();
/// 1120 or below: the date formats of the tasks.
void UpgradeToX1121();
/// Below 1300: the sending totals count no bounces and no movement.
void UpgradeToX1300();

/// Copies the welcome message named after the group from the "Welcome" folder of the settings to the target, with
/// its companion file; nothing when the target exists. Failures are ignored.
void CopyDefaultMessageFile(const QString& groupName, const QString& target, const QString& settingsFolder);

/// Moves the addresses of an older blocked-address file into the blocked list, and renames the file to ".old".
void ImportBlockedListFile(const QString& fileName);
