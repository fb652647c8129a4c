#pragma once

#include <QString>

// The one folder that holds the settings files (Settings.ini, Accounts.ini, the option lists and the side files).
// It is the per-user data folder, or, when each database has its own settings, the "Config" folder of the open
// database. It is worked out on first use and kept until the open database or the choice changes.

/// Whether each mailing-list database has its own settings; false until the settings load sets it.
bool EachDBHasOwnSettings();
/// Forgets the kept folder when the choice changes.
void SetEachDBHasOwnSettings(bool value);

/// The open database's folder, which the database layer sets at each open. Forgets the kept folder when it changes.
void SetSettingsDatabaseFolder(const QString& folder);
QString SettingsDatabaseFolder();
/// Forgets the kept folder, so that the next use works it out again.
void ClearSettingsFolderCache();

/// The full path of a file in the settings folder; never raises. With fallbackToUserFolder, a database without its
/// own copy of the file reads the user's common one, when that exists: its next save then makes the database's own.
QString GetSettingsFilePath(const QString& fileName, bool fallbackToUserFolder = false);
/// The settings folder, with "/".
QString GetSettingsFolder();
/// The full path of Settings.ini.
QString GetSettingsIniFileName();

/// "/SAFEMODE" or "/SAFE" among the first four parameters: the program then restores none of the risky parts of its
/// saved state.
bool IsSafeMode();
