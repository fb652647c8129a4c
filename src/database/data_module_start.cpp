/*
 * Brings the program from its launch to an open list, or to running without one. dmQVCreate resets
 * the module's state, loads the recent list, chooses a folder, reads how the list is shared and
 * then opens it. The stages hand their results on through shared state, such as the stored
 * database path, so their order matters. Errors before the opening are logged and the start goes
 * on.
 */
#include "database/data_module_start.h"

#include "database/data_module.h"
#include "database/database_info.h"
#include "database/open_database.h"
#include "database/recent_databases.h"
#include "foundation/debug_log.h"
#include "foundation/files.h"
#include "foundation/ini_values.h"
#include "foundation/product_registry.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/splash_screen.h"
#include "foundation/text.h"
#include "platform/command_line.h"
#include "platform/program_state.h"

#include <QFileInfo>

namespace {

constexpr char kDatabaseSwitch[] = "/DB:";

/// The recent list, and whether each list has its own settings.
void LoadStartState()
{
    SetEachDBHasOwnSettings(ReadEachDBHasOwnSettings());
    AddToDebugLog("dmQVCreate", "EachDBHasOwnSettings: %s", BoolToText(EachDBHasOwnSettings()));
    const QString recentFile = RecentDatabasesFileName();
    if (QFileInfo(recentFile).isFile()) {
        LoadRecentDatabases(recentFile);
        UpdateRecentDatabasesList(false);
    }
}

/// A "/DB:" parameter that names a folder with a list replaces the remembered folder.
void ApplyDatabaseSwitch()
{
    const QStringList& parameters = CommandLineParameters();
    // Only the first three parameters count, and the first one with the switch ends the search,
    // whether or not its folder holds a list.
    for (qsizetype i = 0; i < std::min<qsizetype>(3, parameters.size()); ++i) {
        if (!parameters[i].startsWith(kDatabaseSwitch, Qt::CaseInsensitive))
            continue;
        // sizeof includes the closing zero, so 5 - 1 skips the four characters of the switch:
        // "/db: /lists/club" gives "/lists/club".
        const QString folder = parameters[i].mid(qsizetype(sizeof kDatabaseSwitch) - 1).trimmed();
        if (DatabaseExistsInFolder(folder))
            SetDatabasePath(gDatabaseProperties(), AddSlash(folder));
        else
            ShowError(Format("A database could not be located in the folder, %s", folder));
        return;
    }
}

/// The folder to open, and how: a first run, with nothing remembered, creates the default list silently.
OpenMode ChooseStartFolder()
{
    QString path = ProductRegRead(ProductRegistry::kDatabasePath);
    AddToDebugLog("dmQVCreate", "Reg DatabasePath: %s", path);
    OpenMode mode = OpenMode::Report;
    // The last used path is asked for only when the registry has none; when both are empty, the
    // mode becomes Create.
    if (path.isEmpty()) {
        path = GetLastUsedDatabasePath();
        if (path.isEmpty())
            mode = OpenMode::Create;
    }
    SetDatabasePath(gDatabaseProperties(), path);
    // Runs after the remembered folder is stored, so that the switch wins; a switch whose folder
    // has no list leaves the remembered one in place.
    ApplyDatabaseSwitch();
    AddToDebugLog("dmQVCreate", "Database Path: %s (%s)", GetStoredDatabasePath(), GetDatabasePath());
    AddToDebugLog("dmQVCreate", "INI File: %s", GetSettingsIniFileName());
    return mode;
}

/// How the list's file is shared, read before it opens.
void LoadSharingSettings()
{
    const IniFile settings(GetSettingsIniFileName());
    TDatabaseUsageSettings& usage = Instance<TDatabaseUsageSettings>();
    usage.DBUsageProfile = static_cast<quint8>(IniReadInt(settings, "Database", "DBUsageProfile", 0));
    usage.StrictChangeDetection = IniReadBool(settings, "Database", "StrictChangeDetection", false);
    usage.OptimisticRecordLocking = IniReadBool(settings, "Database", "OptimisticRecordLocking", false);
    // The switch can turn strict detection on for this run but never off, and nothing is written
    // back to the settings here.
    if (!usage.GetStrictChangeDetection() && HasSwitch(u"/SHARE"))
        usage.StrictChangeDetection = true;
    Instance<TDatabaseSettings>().AllowSubGroups = IniReadBool(settings, "Database", "AllowSubGroups", false);
    dmQV().CompressDBIndexes = TextToBoolDef(settings.ReadString("Database", "CompressDBIndexes"), true);
}

void LogIgnored(const std::exception& error)
{
    AddToDebugLog("dmQVCreate", "Error: %s", ErrorText(error));
}

}  // namespace

void dmQVCreate()
{
    TdmQV& dm = dmQV();
    dm.CachedGroupNames.clear();
    dm.DatabaseOpen = false;
    dm.CheckDatabaseOnOpen = HasSwitch(u"/CHECKDB");

    // What goes wrong while the start state is read only leaves the defaults.
    try {
        LoadStartState();
    } catch (const std::exception& error) {
        LogIgnored(error);
    }
    OpenMode mode = OpenMode::Report;
    try {
        // When this throws, the assignment is not reached: the mode stays Report, and the sharing
        // settings are not read either.
        mode = ChooseStartFolder();
        LoadSharingSettings();
    } catch (const std::exception& error) {
        LogIgnored(error);
    }

    try {
        OpenDatabase({.Folder = GetDatabasePath(), .Mode = mode});
        // DatabaseOpen alone decides whether the opening worked. Answering yes to the question
        // brings the prompt up again, answering no leaves the loop, and an exception from the
        // prompt ends it through the handler below.
        while (!dm.DatabaseOpen) {
            PromptToCreateOrOpenDatabase();
            if (dm.DatabaseOpen)
                break;
            if (!Confirm("You do not have a mailing list database open.  Quorvane requires a database to store "
                         "records of the members in your mailing list.  Would you like to open or create a database "
                         "now?"))
                break;
        }
    } catch (const std::exception& error) {
        HideSplashScreen();
        ShowWarning("An error was encountered opening your database: \n\n" + ErrorText(error));
        AddToDebugLog("dmQVCreate", "Error: %s", ErrorText(error));
    }
    dm.BulkOperation = false;
}
