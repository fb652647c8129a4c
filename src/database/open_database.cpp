#include "database/open_database.h"

#include "database/data_module.h"
#include "database/database_info.h"
#include "database/database_upgrade.h"
#include "database/list_host.h"
#include "database/older_database.h"
#include "database/recent_databases.h"
#include "database/record_accessors.h"
#include "database/schema_update.h"
#include "database/table_actions.h"
#include "foundation/debug_log.h"
#include "foundation/files.h"
#include "foundation/hourglass.h"
#include "foundation/ini_values.h"
#include "foundation/product_registry.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/splash_screen.h"
#include "foundation/text.h"
#include "platform/program_state.h"

#include <QDir>

#include <utility>

namespace {

constexpr char kGridColumnsFileName[] = "qvn_vizc.ddt";
/// The version from which a database has the layout of the tables that this program upgrades; older ones are
/// opened as they are.
constexpr int kFirstUpgradableVersion = 500;

/// The first three entries of the blocked list of a new list, to show how an address, an address at a company and
/// a whole domain are blocked.
const char* const kExampleBlockedEntries[] = {"unwanted.sender@example.com", "sales@example-company.com",
                                              "*@example.net"};

/// A shared folder is opened so that every copy of the program sees the others' changes at once.
bool SharedFolder()
{
    return Instance<TDatabaseUsageSettings>().GetStrictChangeDetection() || HasSwitch(u"/SHARE");
}

/// What an open that reaches its end, or returns early, must undo and refresh on every way out.
class OpenScope {
public:
    explicit OpenScope(ListHost& host) : m_host(host), m_hourglass(ShowHourglass()) { DisableDataSources(); }
    ~OpenScope()
    {
        m_hourglass.reset();
        try {
            EnableDataSources();
            m_host.RefreshDatabaseActions();
            m_host.LockWindowUpdates(false);
        } catch (const std::exception& error) {
            AddToDebugLog("OpenDatabase", "ERROR: %s", ErrorText(error));
        }
    }
    Q_DISABLE_COPY_MOVE(OpenScope)

private:
    ListHost& m_host;
    std::shared_ptr<HourglassHandler> m_hourglass;
};

/// After a failed or declined open no table is open.
void LeaveClosed()
{
    try {
        CloseAllTables();
    } catch (const std::exception& error) {
        AddToDebugLog("OpenDatabase", "ERROR: %s", ErrorText(error));
    }
}

/// The folder holds no list. True when one was created there, so that the open goes on.
bool HandleMissingDatabase(ListHost& host, const OpenRequest& request, const QString& folder)
{
    HideSplashScreen();
    if (IsLegacyDatabaseFolder(folder)) {
        if (Confirm(Format("The folder, %s, contains a database from an older version of Quorvane.  This database "
                           "will need to be upgraded so QVN can access it.",
                           folder) +
                        "\n\nDo you want QVN to do this now?",
                    MessageType::Information))
            host.UpgradeOlderDatabase(folder);
        return false;
    }
    switch (request.Mode) {
    case OpenMode::Report:
        if (!dmQV().DatabaseOpen && !RecentDatabases().Paths.isEmpty()) {
            if (Confirm(Format("A database cannot be located in the folder, %s. Do you want to re-open the database "
                               "that you last used?",
                               folder),
                        MessageType::Information))
                ReopenLastDatabase(request.ForcePrompt);
        } else {
            ShowError(Format("A database cannot be located in the folder, %s.", folder));
        }
        return false;
    case OpenMode::Ask:
        if (!Confirm(Format("A database cannot be located in the folder, %s. Do you want to create a database there?",
                            folder),
                     MessageType::Information))
            return false;
        break;
    case OpenMode::Create: break;
    }
    AddToDebugLog("OpenDatabase", "Creating Database");
    if (!CreateDatabase(folder, request.DatabaseName))
        return false;
    dmQV().tblGroups.SetFiltered(false);
    return true;
}

/// Closes what the previous list had open and connects to the folder.
void ConnectToFolder(ListHost& host, const QString& folder)
{
    TdmQV& dm = dmQV();
    dm.DatabaseOpen = false;
    host.LockWindowUpdates(true);
    CloseAllTables();
    host.ResetPendingStatistics();
    dm.DBQV.Close();
    // The lock file only tells other copies that the list is in use; one that cannot be made keeps nobody out.
    if (!dm.Lock.Acquire(folder))
        AddToDebugLog("OpenDatabase", "The lock file of %s could not be made", folder);
    dm.DBQV.Open({.Folder = folder, .Shared = SharedFolder()});
    QDir::setCurrent(folder);
    dm.CachedGroupNames.clear();
    SetAllTablesExclusive(false);
}

/// The maintenance that switches ask for, and the upgrade of an older layout. False when the upgrade was declined
/// or failed.
bool CheckVersionAndSwitches(const QString& folder)
{
    TdmQV& dm = dmQV();
    const int version = GetDatabaseVersion(dm.DBQV);
    const bool needsUpgrade = version >= kFirstUpgradableVersion && version < kTableVersion;
    if (HasSwitch(u"/REPAIR"))
        RepairAllTables();
    if (HasSwitch(u"/OPTIMIZE"))
        OptimizeAllTables();
    if (HasSwitch(u"/REBUILD")) {
        if (Confirm("Are you sure you want to check the structure of your database?")) {
            UpgradeAllTables();
            CreateOrAlterAllTables(dm.DBQV, {.Folder = folder,
                                             .CompressIndexes = dm.CompressDBIndexes,
                                             .ShowProgress = true,
                                             .CheckTables = true,
                                             .KeepBackups = true,
                                             .SharedFolder = SharedFolder()});
        }
    } else if (needsUpgrade || dm.CheckDatabaseOnOpen) {
        const bool check = std::exchange(dm.CheckDatabaseOnOpen, false);
        if (!UpgradeDatabase(folder, version, check))
            return false;
    }
    return true;
}

/// Opens every table. False, after the warning, when another copy holds the list alone.
bool OpenTables(const QString& folder)
{
    AddToDebugLog("OpenDatabase", "OpenAllTables");
    try {
        OpenAllTables();
        ProductRegWrite(ProductRegistry::kDatabasePath, DatabasePathToStored(folder));
    } catch (const EDatabaseError& error) {
        HideSplashScreen();
        if (error.Code() != EngineError::TableExclusive)
            throw EError(error.Message());
        ShowWarning("Cannot open your mailing list database, another user already has the database open "
                    "exclusively.  If you want to be able to share your database, check the Database Sharing setting "
                    "in Options on all your copies of Quorvane.");
        return false;
    }
    return true;
}

/// The content that a new list starts with: its creation in the history, the default group, a custom field and
/// examples in the blocked list.
void AddFirstRunContent(ListHost& host)
{
    TdmQV& dm = dmQV();
    if (!dm.tblGroups.IsEmpty() || dm.tblGroups.Filtered() || !dm.tblHistory.IsEmpty())
        return;
    host.AddListHistory(kCreatedDatabaseHistory);
    host.GetOrCreateDefaultGroup();
    if (dm.tblCustomFieldList.IsEmpty())
        host.CreateCustomField("Web Site", 0);
    if (dm.tblBlockedAddresses.IsEmpty())
        for (const char* entry : kExampleBlockedEntries)
            host.AddBlockedAddress(entry);
}

/// The information file, the grid's columns and the caches that belong to the list.
void LoadSideFiles(ListHost& host, const QString& folder, const OpenRequest& request, bool created)
{
    TdmQV& dm = dmQV();
    TDatabaseProperties properties;
    LoadDatabaseProperties(folder, request.DatabaseName, properties);
    TDatabaseProperties& current = gDatabaseProperties();
    const bool exampleAdded = created && current.ContainsExampleEntry;
    properties.Path = current.Path;
    current = properties;
    if (exampleAdded)
        current.ContainsExampleEntry = true;
    if (created)
        host.SetRemoveExampleMember(true);

    host.ApplyLoadAllRecords();
    host.ClearCustomFieldNameCache();
    host.RebuildSearchFields();
    dm.GridCustomColumns.clear();
    if (const QString columns = folder + kGridColumnsFileName; FileExistsQuiet(columns))
        for (const QString& line : LoadFileText(columns).split('\n'))
            if (const QString column = TrimCharsRight(line, u"\r"); !column.isEmpty())
                dm.GridCustomColumns << column;
    host.RebuildCustomFieldColumns();

    AddToDebugLog("OpenDatabase", "SetDatabasePath= %s", folder);
    SetDatabasePath(current, folder);
    if (EachDBHasOwnSettings())
        Instance<TDatabaseSettings>().AllowSubGroups =
            IniReadBool(IniFile(GetSettingsIniFileName()), "Database", "AllowSubGroups", false);
}

/// After an error: offers to repair the list and open it again.
void OfferRepair(const OpenRequest& request, const QString& folder, const std::exception& error)
{
    AddToDebugLog("OpenDatabase", "ERROR: %s", ErrorText(error));
    HideSplashScreen();
    LeaveClosed();
    const auto* engineError = dynamic_cast<const EDatabaseError*>(&error);
    if (engineError != nullptr && engineError->Code() == EngineError::ForeignFormat) {
        // A file of another program is never repaired: the repair would replace it by an empty list.
        ShowError(engineError->Message());
        return;
    }
    if (folder.isEmpty() || !DatabaseExistsInFolder(folder))
        return;
    if (!Confirm("An error was encountered while loading the mailing list database in the folder, " + folder + ":\n\n" +
                 ErrorText(error) + "\n\nDo you want QVN to attempt to repair it?"))
        return;
    RepairDatabase(false);
    OpenDatabase(request);
}

}  // namespace

void OpenDatabase(const OpenRequest& request)
{
    AddToDebugLog("OpenDatabase", "Opening: %s", request.Folder);
    TdmQV& dm = dmQV();
    ListHost& host = dm.Host();
    const OpenScope scope(host);
    QString folder;
    try {
        folder = NormalizeDatabasePath(request.Folder);
        ClearSettingsFolderCache();
        QDir::setCurrent(folder);

        bool created = false;
        if (!DatabaseExistsInFolder(folder)) {
            if (!HandleMissingDatabase(host, request, folder))
                return;
            created = true;
        }

        ConnectToFolder(host, folder);
        if (!CheckVersionAndSwitches(folder) || !OpenTables(folder)) {
            LeaveClosed();
            return;
        }
        // The first-run content needs empty groups and history, so the example member comes only after it.
        AddFirstRunContent(host);
        if (created)
            host.AddExampleMember();
        LoadSideFiles(host, folder, request, created);

        RefreshGroupLists(true);
        AddPathToRecentDatabasesList(folder);
        host.ClearDuplicateResults();
        dm.DatabaseOpen = true;
    } catch (const std::exception& error) {
        OfferRepair(request, folder, error);
    }
}

void ReopenLastDatabase(bool forcePrompt)
{
    if (!forcePrompt) {
        if (const QString folder = GetLastUsedDatabasePath(); !folder.isEmpty()) {
            OpenDatabase({.Folder = folder, .Mode = OpenMode::Report, .ForcePrompt = true});
            return;
        }
    }
    PromptToCreateOrOpenDatabase();
}

bool CreateDatabase(const QString& folder, const QString& databaseName)
{
    AddToDebugLog("CreateDatabase", "Start, Create in folder: %s", folder);
    bool result = false;
    try {
        if (!FolderExists(folder) && !ForceFolder(folder))
            throw EError("Folder creation error");
        QDir::setCurrent(folder);
        CreateOrAlterAllTables({.Folder = folder,
                                .CompressIndexes = dmQV().CompressDBIndexes,
                                .CheckTables = true,
                                .KeepBackups = true,
                                .SharedFolder = SharedFolder()});
        dmQV().NewDatabaseName = databaseName;
        result = true;
    } catch (const std::exception& error) {
        ShowError("Unexpected error encountered while creating your database: " + ErrorText(error));
        AddToDebugLog("CreateDatabase", "Error: %s", ErrorText(error));
    }
    AddToDebugLog("CreateDatabase", "End, result: %s", BoolToText(result));
    return result;
}

bool PromptToSelectDatabase(const QString& caption, bool newFolderButton, OpenMode mode, const QString& prompt)
{
    const QString folder = dmQV().Host().ChooseDatabaseFolder(caption, prompt, newFolderButton, false);
    if (folder.isEmpty())
        return false;
    CloseDatabase();
    OpenDatabase({.Folder = folder, .Mode = mode});
    return true;
}

bool PromptToCreateOrOpenDatabase()
{
    return PromptToSelectDatabase("Create/Open Mailing List Database", true, OpenMode::Ask,
                                  "Select the folder containing your Quorvane database.  You can create a new "
                                  "database by selecting a new, empty folder.");
}

bool PromptToOpenDatabase()
{
    return PromptToSelectDatabase("Open Mailing List Database", false, OpenMode::Report,
                                  "Select the folder containing your Quorvane database");
}

bool PromptToImportLegacyDatabase()
{
    if (!Confirm("This function allows you to import all of the members from a database created in Quorvane v4 or "
                 "earlier and add them to your current database.\n\nDo you want to continue?"))
        return false;
    ListHost& host = dmQV().Host();
    const QString folder = host.ChooseDatabaseFolder(
        "Open Legacy Mailing List Database", "Select a folder containing a legacy Quorvane database", false, true);
    if (folder.isEmpty() || !host.ImportOlderDatabase(folder))
        return false;
    host.RefreshDatabaseActions();
    return true;
}

void CloseDatabase()
{
    TdmQV& dm = dmQV();
    if (dm.DatabaseOpen)
        SaveDatabase(true);
    if (Instance<TDatabaseBackup>().AutomaticBackUp == TDatabaseBackup::OnClosing)
        dm.Host().BackUpMemberList();
}

void SaveDatabase(bool reportErrors)
{
    const auto hourglass = ShowHourglass();
    TdmQV& dm = dmQV();
    try {
        ListHost& host = dm.Host();
        host.WritePendingStatistics();
        host.UpdateRecordCounts(true);
        const QString folder = GetDatabasePath();
        WriteDatabaseInfo(folder, gDatabaseProperties(), GetSettingsFolder());
        const QString columns = dm.GridCustomColumns.isEmpty() ? QString() : dm.GridCustomColumns.join('\n') + '\n';
        if (!SaveFileText(folder + kGridColumnsFileName, columns))
            throw EError(QString("The file %1 could not be written").arg(folder + kGridColumnsFileName));
        FlushAllTables();
    } catch (const std::exception& error) {
        AddToDebugLog("SaveDatabase", "Error: %s", ErrorText(error));
        if (reportErrors && dm.tblMain.Active())
            ShowWarning("An error was encountered while saving your database: " + ErrorText(error));
    }
}

void DisableDataSources()
{
    TdmQV& dm = dmQV();
    dm.DataSourcesEnabled = false;
    dm.Host().SetDataSourcesEnabled(false);
}

void EnableDataSources()
{
    TdmQV& dm = dmQV();
    dm.DataSourcesEnabled = true;
    dm.Host().SetDataSourcesEnabled(true);
    if (std::exchange(dm.GroupListRefreshDue, false))
        RefreshGroupLists(true);
}
