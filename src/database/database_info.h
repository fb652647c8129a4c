#pragma once

#include "platform/date_time.h"

#include <QString>

// The information file of a list, "qvn_info.ddt" in its folder: its name, its counts, when it was made and last
// saved, and a few flags, readable without opening its tables. The open list's copy is gDatabaseProperties().

struct TDatabaseProperties {
    QString Path;  ///< The list's folder; read it through GetDatabasePath.
    QString DatabaseName;
    qint32 UniqueRecords = 0;  ///< Rows of the members table.
    qint32 DBRecords = 0;      ///< Rows of the membership table: a member in two groups counts twice.
    qint32 Groups = 0;
    bool ContainsExampleEntry = false;  ///< The example member of a new list is still there.
    bool HideNoGroupsWarning = false;
    bool NewDatabase = false;
    DateTime LastMessageSentDate;
    DateTime CreateDate;
};

/// The open list's properties. An open replaces them whole.
TDatabaseProperties& gDatabaseProperties();

inline constexpr char kDatabaseInfoFileName[] = "qvn_info.ddt";
/// The name of a list whose file names none.
inline constexpr char kDefaultDatabaseName[] = "My Mailing List";

/// What a read gives beside the properties.
struct DatabaseInfoDates {
    DateTime CreateDate;
    DateTime EditDate;
    int DBVersion = 1300;
};

/// Reads the folder's information file into everything but Path; a missing file or key reads as its default. An
/// empty name becomes defaultName, or "My Mailing List" when that is empty too.
DatabaseInfoDates ReadDatabaseInfo(const QString& folder, const QString& defaultName, TDatabaseProperties& properties);
void LoadDatabaseProperties(const QString& folder, const QString& defaultName, TDatabaseProperties& properties);
/// The name that the folder's file gives, empty when it gives none.
QString GetDatabaseNameOfFolder(const QString& folder);
/// Writes the file, keeping the keys that it holds beside ours. Raises EError when it cannot be written.
void WriteDatabaseInfo(const QString& folder, const TDatabaseProperties& properties, const QString& settingsFolder);

/// The counts of the list as they were just counted: a list with no members or no memberships is new, and one with
/// more than 10 members no longer is; in between it stays as it was.
void SetRecordCounts(TDatabaseProperties& properties, qint32 uniqueRecords, qint32 dbRecords);

/// The folder with "/"; empty, "DB", "%DB%" and the like name the default database folder.
QString NormalizeDatabasePath(const QString& path);
/// The properties' folder, normalised.
QString GetDatabasePath(const TDatabaseProperties& properties = gDatabaseProperties());
/// The folder as the registry keeps it: "%DB%" for the default database folder.
QString GetStoredDatabasePath(const TDatabaseProperties& properties = gDatabaseProperties());
/// Takes the folder; when it differs from the one held, the settings folder is worked out anew.
void SetDatabasePath(TDatabaseProperties& properties, const QString& folder);

/// The folder holds a list: its members table's file.
bool DatabaseExistsInFolder(const QString& folder);
/// The first folder of the recent list that holds a list; empty when none does.
QString GetLastUsedDatabasePath();
