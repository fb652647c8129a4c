/*
 * Reads and writes the "Information" section of a list's information file and keeps the folder of
 * the open list. A read fills a properties struct key by key and replaces missing or implausible
 * values. A write puts the struct back and adds its own bookkeeping: highest count, dates, edit
 * count and layout version. The path functions turn any spelling of a folder into one normal form,
 * and a change of folder passes that form on to the settings.
 */
#include "database/database_info.h"

#include "database/recent_databases.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/ini_values.h"
#include "foundation/product_registry.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <QFileInfo>

namespace {

constexpr char kSection[] = "Information";
/// The layout that this program writes; older programs read the key.
constexpr int kWrittenVersion = 1300;
/// A date beyond this day (in the year 2203) was written by no program: the file's dates are then taken as now.
constexpr double kLastPlausibleDay = 111000;

QString InfoFileName(const QString& folder)
{
    return AddSlash(folder) + kDatabaseInfoFileName;
}

// One reading of the clock serves both as the default and as the replacement, so a missing key and
// an implausible date give the same moment. Only late dates are replaced; an early one passes as
// it stands.
DateTime ReadPlausibleDate(const IniFile& ini, const char* key)
{
    const DateTime now = Now();
    const DateTime value = IniReadDateTime(ini, kSection, key, now);
    return value.Days() > kLastPlausibleDay ? now : value;
}

}  // namespace

TDatabaseProperties& gDatabaseProperties()
{
    return Instance<TDatabaseProperties>();
}

DatabaseInfoDates ReadDatabaseInfo(const QString& folder, const QString& defaultName, TDatabaseProperties& properties)
{
    const IniFile ini(InfoFileName(folder));
    properties.DBRecords = IniReadInt(ini, kSection, "DBRecords", 0);
    properties.UniqueRecords = IniReadInt(ini, kSection, "UniqueRecords", 0);
    properties.Groups = IniReadInt(ini, kSection, "Groups", 0);
    properties.NewDatabase = IniReadBool(ini, kSection, "NewDatabase", false);
    // A zero count overrides the stored flag: DBRecords=0 with NewDatabase off still reads as new.
    // Counts above zero leave the flag as the file gave it.
    if (properties.DBRecords == 0 || properties.UniqueRecords == 0)
        properties.NewDatabase = true;
    properties.ContainsExampleEntry = IniReadBool(ini, kSection, "ContainsExampleEntry", false);
    properties.HideNoGroupsWarning = IniReadBool(ini, kSection, "HideNoGroupsWarning", false);
    properties.DatabaseName = ini.ReadString(kSection, "DatabaseName");

    DatabaseInfoDates dates;
    dates.CreateDate = ReadPlausibleDate(ini, "CreateDate");
    dates.EditDate = ReadPlausibleDate(ini, "EditDate");
    properties.CreateDate = dates.CreateDate;
    // A file without the key counts as the current layout, 1300, not as an old one.
    dates.DBVersion = IniReadInt(ini, kSection, "DBVersion", kWrittenVersion);

    // The fallback name goes into the struct alone; the file keeps its empty name until the next
    // write.
    if (properties.DatabaseName.isEmpty())
        properties.DatabaseName = defaultName.isEmpty() ? QString(kDefaultDatabaseName) : defaultName;
    // Unlike the two dates above, a missing date here stays a default DateTime and does not become
    // now.
    properties.LastMessageSentDate = IniReadDateTime(ini, kSection, "LastMessageSentDate", DateTime());
    return dates;
}

void LoadDatabaseProperties(const QString& folder, const QString& defaultName, TDatabaseProperties& properties)
{
    ReadDatabaseInfo(folder, defaultName, properties);
}

QString GetDatabaseNameOfFolder(const QString& folder)
{
    return IniFile(InfoFileName(folder)).ReadString(kSection, "DatabaseName");
}

void WriteDatabaseInfo(const QString& folder, const TDatabaseProperties& properties, const QString& settingsFolder)
{
    IniFile ini(InfoFileName(folder));
    IniWriteInt(ini, kSection, "DBRecords", properties.DBRecords);
    // The highest membership count ever saved, and the day it was reached.
    if (properties.DBRecords > IniReadInt(ini, kSection, "DBRecordsMax", 0)) {
        // The comparison is strict, so the date stays that of the first time the record was
        // reached: with 250 stored, a count of 250 changes nothing, while 251 stores 251 and
        // today.
        IniWriteInt(ini, kSection, "DBRecordsMax", properties.DBRecords);
        ini.WriteString(kSection, "DBRecordsMaxDate", DateTimeText(DateTextKind::IsoDate, 0, {}, Today(), false));
    }
    IniWriteInt(ini, kSection, "UniqueRecords", properties.UniqueRecords);
    ini.WriteString(kSection, "DatabaseName", properties.DatabaseName);
    IniWriteBool(ini, kSection, "NewDatabase", properties.NewDatabase);
    IniWriteInt(ini, kSection, "Groups", properties.Groups);
    IniWriteBool(ini, kSection, "ContainsExampleEntry", properties.ContainsExampleEntry);
    IniWriteBool(ini, kSection, "HideNoGroupsWarning", properties.HideNoGroupsWarning);
    // An existing creation date is kept, and a blank one becomes now. The CreateDate of the
    // properties is not written.
    if (ini.ReadString(kSection, "CreateDate").trimmed().isEmpty())
        IniWriteDateTime(ini, kSection, "CreateDate", Now());
    IniWriteDateTime(ini, kSection, "EditDate", Now());
    // Counts the saves: a missing key reads as 0 and becomes 1.
    IniWriteInt(ini, kSection, "EditCount", IniReadInt(ini, kSection, "EditCount", 0) + 1);
    IniWriteDateTime(ini, kSection, "LastMessageSentDate", properties.LastMessageSentDate);
    ini.WriteString(kSection, "SettingsPath", AddSlash(settingsFolder));
    IniWriteInt(ini, kSection, "DBVersion", kWrittenVersion);
    if (!ini.UpdateFile())
        throw EError(QString("The file %1 could not be written").arg(ini.FileName()));
}

// Only the number of members clears the flag: 10 members with 40 memberships leave it as it was,
// 11 members switch it off.
void SetRecordCounts(TDatabaseProperties& properties, qint32 uniqueRecords, qint32 dbRecords)
{
    properties.UniqueRecords = uniqueRecords;
    properties.DBRecords = dbRecords;
    if (uniqueRecords == 0 || dbRecords == 0)
        properties.NewDatabase = true;
    else if (uniqueRecords > 10)
        properties.NewDatabase = false;
}

QString NormalizeDatabasePath(const QString& path)
{
    // The upper-case, trimmed copy serves the test alone: "%db%/" becomes "DB" and matches, and so
    // does a lone "/", which trims to nothing. "%DB%/Sales" becomes "DB%/SALES", does not match,
    // and goes on in its own case.
    const QString bare = TrimCharsBoth(path.toUpper(), u" %/\\");
    if (bare.isEmpty() || bare == "DB")
        return DefaultDatabaseFolder();
    return AddSlash(StoredToDatabasePath(path.trimmed()));
}

QString GetDatabasePath(const TDatabaseProperties& properties)
{
    return NormalizeDatabasePath(properties.Path);
}

QString GetStoredDatabasePath(const TDatabaseProperties& properties)
{
    return DatabasePathToStored(GetDatabasePath(properties));
}

void SetDatabasePath(TDatabaseProperties& properties, const QString& folder)
{
    // Compares the raw text, so the same folder with and without its closing slash counts as a
    // change.
    if (folder == properties.Path)
        return;
    properties.Path = folder;
    // Path must be set before this call, because GetDatabasePath reads it. The cache goes last,
    // once the settings know the new folder.
    SetSettingsDatabaseFolder(GetDatabasePath(properties));
    ClearSettingsFolderCache();
}

bool DatabaseExistsInFolder(const QString& folder)
{
    return !folder.isEmpty() && QFileInfo(AddSlash(folder) + "qvn_main.dat").isFile();
}

QString GetLastUsedDatabasePath()
{
    for (const QString& folder : RecentDatabases().Paths)
        if (DatabaseExistsInFolder(folder))
            return folder;
    return {};
}
