/*
 * Moves the settings between the files of the settings folder, the registry and the option objects
 * in memory. A load begins by counting every known file as unread, takes each one off as its block
 * succeeds, and leaves the rest in the shared SettingsState. The save consults that set and copies
 * such a file aside before it first overwrites it. Lists and retrieval accounts load before the
 * settings file, whose block depends on whether accounts were found. The blocks of the load catch
 * their own errors, so that a failure in one still lets the next one run.
 */
#include "app/settings_load.h"

#include "app/program_settings.h"
#include "app/retrieval_timer.h"
#include "database/data_module.h"
#include "database/record_accessors.h"
#include "foundation/debug_log.h"
#include "foundation/debug_logger.h"
#include "foundation/errors.h"
#include "foundation/file_names.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/ini_values.h"
#include "foundation/mail_processing_options.h"
#include "foundation/product_registry.h"
#include "foundation/prompts.h"
#include "foundation/registry.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings/settings_records.h"
#include "foundation/settings_folder.h"
#include "foundation/settings_lists.h"
#include "foundation/splash_screen.h"
#include "foundation/text.h"
#include "foundation/version_info.h"
#include "members/blocked_list.h"
#include "members/group_names.h"
#include "members/group_settings.h"
#include "platform/build_settings.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "sending/sending_layer_settings.h"
#include "sending/sending_limits.h"
#include "sending/sending_profiles.h"
#include "sending/sms_gateway.h"

#include <QFile>
#include <QLocale>

namespace {

const QString kSettingsIni = QStringLiteral("Settings.ini");
const QString kAccountsIni = QStringLiteral("Accounts.ini");
const QString kNeverList = QStringLiteral("Never.txt");

/// The options' own lists are loaded by their objects; the search history has no object of its own yet, and the SMS
/// gateway's object reads and writes the lines of its file.
enum class OwnList { Searches, SmsHost };

// Ties a list to its file, so that the load and the save walk the same table.
struct OwnListFile {
    OwnList List;
    const char* FileName;
};
// Both loops over this table pass over Searches, which is loaded and saved by an explicit call
// before them. A further row would be picked up by both loops, but it also needs its own branch in
// LoadOwnList and SaveOwnList, which treat everything except Searches as the SMS host, and its
// name in OptionListFiles.
const OwnListFile kOwnListFiles[] = {
    {OwnList::Searches, "Searches.ddt"},
    {OwnList::SmsHost, "SmsHost.ddt"},
};

/// Read and written by the member-sending options with the keys of the settings file.
const QStringList kMemberSendingFiles = {"MembersHeader.txt", "MembersHeader.html", "MembersFooter.txt",
                                         "MembersFooter.html"};

SettingsState& State()
{
    return Instance<SettingsState>();
}

TProgramSettings& Program()
{
    return Instance<TProgramSettings>();
}

// The pattern, not a date: the save stores it in the settings file and the next load compares it.
// A change from "dd/MM/yyyy" to "M/d/yy" between two runs makes the stored dates count as invalid.
QString CurrentShortDateFormat()
{
    return QLocale().dateFormat(QLocale::ShortFormat);
}

/// A file that exists and cannot be opened for reading.
bool IsUnreadable(const QString& path)
{
    if (!FileExistsQuiet(path))
        return false;
    QFile file(path);
    return !file.open(QIODevice::ReadOnly);
}

// Taking off a path that is not in the set does nothing, so a file may be marked twice. The set
// compares plain strings: the path must be spelled as FilesOfTheLoad spelled it.
void MarkRead(const QString& path)
{
    State().UnreadFiles.remove(path);
}

/// Every file that the load reads, by full path, so that each one that is read can be taken off.
QSet<QString> FilesOfTheLoad(const QString& settingsIni)
{
    QSet<QString> files{settingsIni, GetSettingsFilePath(kAccountsIni)};
    for (const QString& name : OptionListFiles())
        files.insert(GetSettingsFilePath(name));
    return files;
}

// The load, in its blocks.

void LoadOwnSettingsFlag()
{
    try {
        SetEachDBHasOwnSettings(ReadEachDBHasOwnSettings());
        AddToDebugLog("LoadSettings", "EachDBHasOwnSettings: %s", BoolToText(EachDBHasOwnSettings()));
    } catch (const std::exception& error) {
        ShowError("Unexpected start up error (1):\r\n\r\n" + ErrorText(error));
    }
}

void LoadOwnList(OwnList list, const QString& fileName)
{
    if (list == OwnList::Searches) {
        LoadListFromSettingsFile(Program().SearchHistory, fileName);
        return;
    }
    const QString defaultPath = SharedDataFolder() + "SMSHosts/Clickatell.vtsms";
    QStringList lines;
    // The result tells where the lines came from, and the object is given the matching path: the
    // file in the settings folder when true, the shared default when false.
    const bool own = LoadListFromSettingsFile(lines, fileName, defaultPath);
    Instance<TSmsHostSettings>().LoadFromLines(lines, own ? GetSettingsFilePath(fileName) : defaultPath);
}

/// What the first blocks of the load found, for the settings file's block.
struct ListsLoaded {
    bool AccountsRead = false;            ///< Accounts.ini was read without an error.
    bool RetrievalAccountsFound = false;  ///< It held retrieval accounts.
};

// One try block surrounds all the lists, so the first exception skips every list after it. The
// files concerned then stay in UnreadFiles, and the load goes on with the settings file.
ListsLoaded LoadListsAndAccounts(const IniFile& settings)
{
    ListsLoaded loaded;
    try {
        loaded.RetrievalAccountsFound =
            Instance<SettingsParts>().LoadRetrievalAccounts(GetSettingsFilePath(kAccountsIni));
        // Reached only when the accounts were read without an exception. A file without accounts
        // counts as read too: AccountsRead true with RetrievalAccountsFound false is the one
        // combination that lets LoadSettingsFile make accounts from older keys.
        loaded.AccountsRead = true;

        LoadOwnList(OwnList::Searches, "Searches.ddt");
        Instance<TBlockingOptions>().LoadLists();
        Instance<TMailingListCommandOptions>().LoadLists();
        Instance<TBounceOptions>().LoadLists();
        Instance<TWebFormProcessing>().LoadLists(settings);
        for (const OwnListFile& file : kOwnListFiles)
            if (file.List != OwnList::Searches)
                LoadOwnList(file.List, file.FileName);
        Instance<TRemoteAdminCommands>().LoadAuthorizedAddresses(GetSettingsFolder());
        // Marking waits until every list has loaded. An exception above skips this loop, so all
        // the list files stay marked as unread and are copied aside before a save replaces them.
        // The four header and footer files are left out because they are read later, together with
        // the settings keys.
        for (const QString& name : OptionListFiles()) {
            const QString path = GetSettingsFilePath(name);
            if (!IsUnreadable(path) && !kMemberSendingFiles.contains(name))
                MarkRead(path);
        }
    } catch (const std::exception& error) {
        ShowError("Unexpected start up error (2):\r\n\r\n" + ErrorText(error));
    }
    return loaded;
}

/// The group selection of the last run fits the open list only while that list has not changed since.
void CheckGroupSelection(const QString& storedChecksum)
{
    const bool open = dmQV().DatabaseOpen;
    // Without an open list there is no state to compare with, so the selection is dropped and the
    // state text is not asked for.
    if (!open || storedChecksum != GetTablesStateText())
        GroupSelectionCache().Clear();
}

// Takes effect once: after the import the file is moved aside, so the next load no longer finds
// it. While no database is open the file stays where it is and waits for a later load.
void ImportOlderBlockedList()
{
    const QString path = GetSettingsFilePath(kNeverList);
    if (!FileExistsQuiet(path) || !dmQV().DatabaseOpen)
        return;
    ImportBlockedAddressesFromFile(path);
    const QString moved = path.chopped(FileExtension(path).size()) + ".old";
    // A file left under that name by an earlier import would be in the way of the move. When the
    // move fails, the failure is only logged, and the next load imports the same file again.
    DeleteFileSafe(moved);
    if (!MoveFileChecked(path, moved))
        AddToDebugLog("LoadSettings", "Cannot move aside: %s", path);
}

/// Reads the settings file; true when it asks for the set-up wizard.
bool LoadSettingsFile(bool checkFirstRun, const ListsLoaded& lists, SettingsLoadResult& result)
{
    bool wizard = false;
    const QString path = GetSettingsFilePath(kSettingsIni, true);
    try {
        AddToDebugLog("LoadSettings", "Load from: %s", path);
        IniFile ini(path);
        // A failed read has to raise. Going on would fill the objects with defaults and mark the
        // file as read at the end of the block, and the next save would then replace it without a
        // copy.
        if (!ini.Reload())
            throw EError(Format("The file %s could not be read.", path));
        const bool safeMode = IsSafeMode();
        // Compared here but acted on further down, because the loads in between would fill the
        // dates and counters again after they had been cleared.
        const bool datesValid = ini.ReadString("Defaults", "SystemDateFormat") == CurrentShortDateFormat();

        GroupSettings& groups = Instance<GroupSettings>();
        groups.Load(ini);
        TProgramSettings& program = Program();
        program.Load(ini, safeMode);
        // Must follow program.Load, which has just read the checksum of the last run.
        CheckGroupSelection(program.DatabaseStateChecksum);
        result.CurrentMode = program.CurrentMode;

        AddToDebugLog("LoadSettings", "EmailSoftware: %s", ini.ReadString("Settings", "EmailSoftware"));
        // The sending profiles come first: whether they were found decides a default of the sending settings.
        TSendingProfiles& profiles = Instance<TSendingProfiles>();
        const QString accounts = profiles.GetProfilesIniFilename();
        const bool profilesFound = profiles.LoadFromIni(accounts);
        // Older settings are tried only when the profiles' own file gave nothing. Found there:
        // present, no upgrade. Not found but built from older keys: present and an upgrade.
        // Neither: profilesPresent is false, which also leads to the set-up wizard when the first
        // run is checked.
        const bool profilesPresent = profilesFound || profiles.LoadFromLegacy(ini, accounts);
        // The accounts file comes off the list only after the profiles have loaded, and only if
        // its retrieval accounts were read before. An exception from the profiles leaves it to be
        // copied aside.
        if (lists.AccountsRead)
            MarkRead(GetSettingsFilePath(kAccountsIni));

        // Only profiles built from older settings tell of an upgrade; a first start has none to find or build.
        LoadSettingsRecords(ini, {.ProfilesFromOlderSettings = !profilesFound && profilesPresent});
        LoadSendingLayerSettings(ini);
        for (const QString& name : kMemberSendingFiles)
            if (!IsUnreadable(GetSettingsFilePath(name)))
                MarkRead(GetSettingsFilePath(name));
        Instance<TStarStatusSettings>().Load(ini);
        Instance<TBlockingOptions>().ReadKeys(ini);
        Instance<TMailingListCommandOptions>().ReadKeys(ini);
        Instance<TBounceOptions>().ReadKeys(ini);
        Instance<TWebFormProcessing>().ReadKeys(ini);
        ApplyDebugLoggingSetting(IniReadBool(ini, kDebugLoggingSection, kDebugLoggingKey, false));

        if (!datesValid) {
            // Dates written under another date format cannot be trusted: their periods start again.
            program.LastSyncDate = {};
            program.AutomatedDBOptimizeLastOptimizeDate = {};
            ClearSendingCounters();
        }

        // AccountsRead keeps an unreadable file from passing for an empty one; otherwise accounts
        // from older keys would take the place of those that merely could not be read this time.
        if (lists.AccountsRead && !lists.RetrievalAccountsFound)
            Instance<SettingsParts>().LoadOlderRetrievalAccounts(ini, GetSettingsFilePath(kAccountsIni));

        ImportOlderBlockedList();

        const int software = Instance<TEmailSoftwareSetting>().EmailSoftware;
        if (checkFirstRun && (software == int(EmailSoftwareKind::NotChosen) || !profilesPresent)) {
            AddToDebugLog("LoadSettings", "Show SetUpWizard (%d)", software);
            // The pending flag outlives this load until the main window can run the wizard, while
            // the mode "1" replaces the stored one for this start only. Returning true also holds
            // back the website reminder.
            State().SetUpWizardPending = true;
            result.CurrentMode = "1";
            wizard = true;
        }
        // Last statement of the block on purpose: any exception above leaves the settings file in
        // UnreadFiles.
        MarkRead(path);
    } catch (const std::exception& error) {
        HideSplashScreen();
        ShowWarning("Unexpected error encountered loading user settings from your settings file:\r\n\r\n" +
                    ErrorText(error));
    }
    return wizard;
}

// The question is put only when the reminder is due, and the site opens only after a yes. An
// EError here is logged without a message, since it takes nothing from the loaded settings.
void RemindOfWebsite(const QString& settingsPath)
{
    try {
        const int months = SiteVisitCheckMonths(IniFile(settingsPath));
        if (SiteVisitReminderDue(months) && AskToVisitWebsite(months))
            OpenWithDesktop(BuildSettings::WebsiteUrl());
    } catch (const EError& error) {
        AddToDebugLog("LoadSettings", "Reminder: %s", error.Message());
    }
}

// The save.

/// Before a file that the load could not read is first overwritten, it is copied aside under a free ".bak" name.
/// Raises EError when that copy fails, so that the file stays as it is.
void KeepUnreadFile(const QString& path)
{
    if (!State().UnreadFiles.contains(path))
        return;
    // A file that has vanished since the load has nothing to preserve and is simply taken off the
    // list.
    if (FileExistsQuiet(path)) {
        const QString copy = UniqueFileName(path + ".bak");
        if (!CopyFileChecked(path, copy, true))
            throw EError(Format("The file %s could not be copied to %s.", path, copy));
        AddToDebugLog("SaveEntries", "Kept unread file as %s", copy);
    }
    // Reached only after a successful copy. From here on the file may hold what this run writes,
    // so a second save must not make another copy of it.
    MarkRead(path);
}

void SaveOwnList(OwnList list, const QString& fileName)
{
    KeepUnreadFile(GetSettingsFilePath(fileName));
    SaveListToSettingsFile(list == OwnList::Searches ? Program().SearchHistory : Instance<TSmsHostSettings>().ToLines(),
                           fileName);
}

/// An object writes all its lists at once, so all of them are kept aside first when needed.
void KeepUnreadFiles(const QStringList& fileNames)
{
    for (const QString& name : fileNames)
        KeepUnreadFile(GetSettingsFilePath(name));
}

// Each KeepUnreadFiles call has to name all the files that the save after it writes; one left out
// would be overwritten without a copy. The first exception skips the remaining files, is shown
// here, and SaveAllSettings goes on to the settings file.
void SaveListsAndAccounts()
{
    AddToDebugLog("SaveEntries", "Saving Data files");
    try {
        SaveOwnList(OwnList::Searches, "Searches.ddt");
        KeepUnreadFiles({"Except.txt", "BlockedCountries.txt"});
        Instance<TBlockingOptions>().SaveLists();
        KeepUnreadFiles({"Remstr.txt", "IgnoreWords.txt", "Modifystr.txt", "Addstr.txt"});
        Instance<TMailingListCommandOptions>().SaveLists();
        KeepUnreadFiles({"OutOfOffice.txt", "Failed.txt"});
        Instance<TBounceOptions>().SaveLists();
        KeepUnreadFiles({"WebFormSubjects.ddt"});
        Instance<TWebFormProcessing>().SaveLists();
        for (const OwnListFile& file : kOwnListFiles)
            if (file.List != OwnList::Searches)
                SaveOwnList(file.List, file.FileName);
        KeepUnreadFiles({TRemoteAdminCommands::kAddressesFile});
        const QString folder = GetSettingsFolder();
        // This save reports failure by its result instead of an exception, so it is turned into
        // one to reach the same warning as the others.
        if (!Instance<TRemoteAdminCommands>().SaveAuthorizedAddresses(folder))
            throw EError(Format("The file %s could not be written.", folder + TRemoteAdminCommands::kAddressesFile));
        const QString accounts = GetSettingsFilePath(kAccountsIni);
        KeepUnreadFile(accounts);
        Instance<SettingsParts>().SaveRetrievalAccounts(accounts);
    } catch (const std::exception& error) {
        AddToDebugLog("SaveEntries", "Data file save Error: %s", ErrorText(error));
        ShowWarning("An error was encountered saving your data files.  Check that you have sufficient disk space and "
                    "the application is run from a write-enabled directory");
    }
}

void SaveRegistryValues()
{
    namespace R = ProductRegistry;
    const TProgramSettings& program = Program();
    ProductRegWrite(R::kEachDBHasOwnSettings, BoolToText(EachDBHasOwnSettings()));
    ProductRegWrite(R::kInstallDir, AppFolder());
    ProductRegWrite(R::kExePath, ModuleFileName());
    ProductRegWrite(R::kVersion, AppProductVersionText());
    // With no list open the registry keeps the path of the last one instead of an empty value.
    if (dmQV().DatabaseOpen)
        ProductRegWrite(R::kDatabasePath, DatabasePathToStored(SettingsDatabaseFolder()));
    ProductRegWrite(R::kRecentSearchFields, program.RecentSearchFields.join(','));
    VendorRegWrite(R::kCommon, {}, R::kCorePath, AppFolder());
}

void WriteSettingsKeys(IniFile& ini)
{
    const bool safeMode = IsSafeMode();
    TProgramSettings& program = Program();
    // Taken before program.Save, which writes it. CheckGroupSelection compares it at the next
    // load, so a stale value would throw away a selection that still fits.
    if (dmQV().DatabaseOpen)
        program.DatabaseStateChecksum = GetTablesStateText();
    program.Save(ini, safeMode);
    Instance<GroupSettings>().Save(ini);
    SaveSettingsRecords(ini);
    // Has to stand before the sending layer's save, which may replace these header and footer
    // files.
    KeepUnreadFiles(kMemberSendingFiles);
    SaveSendingLayerSettings(ini);
    Instance<TStarStatusSettings>().Save(ini);
    Instance<TBlockingOptions>().WriteKeys(ini);
    Instance<TMailingListCommandOptions>().WriteKeys(ini);
    Instance<TBounceOptions>().WriteKeys(ini);
    Instance<TWebFormProcessing>().WriteKeys(ini);
    IniWriteBool(ini, "Database", "CompressDBIndexes", dmQV().CompressDBIndexes);
    // Without a value to save, nothing is written, and the key keeps what the file already held.
    if (const std::optional<bool> logging = DebugLoggingToSave())
        IniWriteBool(ini, kDebugLoggingSection, kDebugLoggingKey, *logging);
}

}  // namespace

// FilesOfTheLoad builds the unread set from these names. A list file missing here could never be
// recorded as unread, so the save would replace it without a copy.
QStringList OptionListFiles()
{
    return {"Searches.ddt",         "Except.txt",        "Remstr.txt",         "Modifystr.txt",
            "IgnoreWords.txt",      "OutOfOffice.txt",   "Addstr.txt",         "WebFormSubjects.ddt",
            "BlockedCountries.txt", "Failed.txt",        "SmsHost.ddt",        "MembersHeader.txt",
            "MembersHeader.html",   "MembersFooter.txt", "MembersFooter.html", "RACAddresses.txt"};
}

SettingsLoadResult LoadAllSettings(bool checkFirstRun)
{
    SettingsState& state = State();
    SettingsLoadResult result;
    // Both conditions are needed: the first load of a run is never skipped. A skipped load returns
    // Loaded false and an empty mode, and SaveAllSettings clears the flag, so that the load after
    // it reads the files again.
    if (state.SettingsLoaded && state.OwnSettingsChanged)
        return result;
    AddToDebugLog("LoadSettings", "Start");
    state.StartupDisplayDone = false;
    state.SettingsLoaded = true;
    result.Loaded = true;

    LoadOwnSettingsFlag();
    const QString settingsPath = GetSettingsFilePath(kSettingsIni, true);
    // Every file is taken off as it is read; what stays was skipped or unreadable.
    state.UnreadFiles = FilesOfTheLoad(settingsPath);
    IniFile settings(settingsPath);
    const ListsLoaded lists = LoadListsAndAccounts(settings);
    const bool wizard = LoadSettingsFile(checkFirstRun, lists, result);
    if (result.CurrentMode.isEmpty())
        result.CurrentMode = "0";
    if (!wizard)
        RemindOfWebsite(settingsPath);
    // New settings may bring rules and retrieval tasks that the last checks did not find.
    RetrievalTimer& retrieval = Instance<RetrievalTimer>();
    retrieval.NoActiveRespondingRules = false;
    retrieval.NoActiveRetrievalTasks = false;
    Instance<SettingsParts>().ApplyLoadedSettings();
    // Files that do not exist were never skipped, so they are dropped and only existing unread
    // ones remain. On a first start with an empty folder the set ends empty. erase returns the
    // next element, which keeps the iterator valid.
    for (auto it = state.UnreadFiles.begin(); it != state.UnreadFiles.end();)
        it = FileExistsQuiet(*it) ? std::next(it) : state.UnreadFiles.erase(it);
    state.StartupDisplayDone = true;
    return result;
}

bool SaveAllSettings()
{
    SettingsState& state = State();
    AddToDebugLog("SaveEntries", "Commence");
    // Without a load the objects hold only their defaults, and writing those would replace the
    // user's stored settings.
    if (!state.SettingsLoaded) {
        state.OwnSettingsChanged = false;
        AddToDebugLog("SaveEntries", "SaveSettingFailures");
        return true;
    }
    const auto hourglass = ShowHourglass();
    bool saved = true;
    SaveListsAndAccounts();
    const QString path = GetSettingsFilePath(kSettingsIni);
    try {
        AddToDebugLog("SaveEntries", "Create Ini File: %s", path);
        // Read afresh, so that the sections of the dialogs and every key that nobody here knows stay as they are.
        IniFile ini(path);
        // The file may have become unreadable since the load, which had taken it off the list.
        // Putting it back makes the next call copy it aside; when that copy fails, the exception
        // ends this block before anything is written to the file.
        if (!ini.Reload())
            state.UnreadFiles.insert(path);
        KeepUnreadFile(path);
        // Must come before WriteSettingsKeys, which writes the program settings that this call
        // fills.
        Instance<SettingsParts>().CollectWindowState();
        // Holds an exception from the registry or the keys until the file has been written. It is
        // then raised again for the outer handler, which warns and makes the result false; the
        // sending profiles are not saved in that case.
        std::exception_ptr failure;
        try {
            AddToDebugLog("SaveEntries", "Saving Registry Settings");
            ini.WriteString("Defaults", "SystemDateFormat", CurrentShortDateFormat());
            SaveRegistryValues();
            WriteSettingsKeys(ini);
        } catch (...) {
            failure = std::current_exception();
        }
        // What was changed in memory goes to the file even when a registry value could not be written.
        if (!ini.UpdateFile())
            throw EError(Format("The file %s could not be written.", path));
        if (failure)
            std::rethrow_exception(failure);
        TSendingProfiles& profiles = Instance<TSendingProfiles>();
        KeepUnreadFile(profiles.GetProfilesIniFilename());
        profiles.SaveToIni(profiles.GetProfilesIniFilename());
    } catch (const std::exception& error) {
        AddToDebugLog("SaveEntries", "Registry Write Error: %s", ErrorText(error));
        ShowWarning("Error encountered writing your settings: " + ErrorText(error));
        saved = false;
    }
    // Cleared after a failed save as well, so that the next load is not skipped.
    state.OwnSettingsChanged = false;
    AddToDebugLog("SaveEntries", "End");
    return saved;
}
