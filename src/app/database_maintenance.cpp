/*
 * Runs the maintenance of the open list and stores the choices for it in the settings file. A run
 * started by hand and the automatic one both end in PerformSelectedOptimizationTasks, which clears
 * old rows in a fixed order, then repairs and repacks the tables, and last removes leftover files.
 * A clean-up step that returns false ends the run before the tables are repacked. Loading and
 * saving walk the same two key tables, so the pairing of a key with its field is written down
 * once.
 */
#include "app/database_maintenance.h"

#include "app/program_settings.h"
#include "app/settings_load.h"
#include "database/data_module.h"
#include "database/database_copy.h"
#include "database/database_info.h"
#include "database/sql_execution.h"
#include "database/table_actions.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/hourglass.h"
#include "foundation/ini_file.h"
#include "foundation/ini_values.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "incoming/retrieval_run.h"
#include "members/log_archive.h"
#include "members/orphan_checks.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "sending/send_tasks.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <functional>

namespace {

constexpr auto kTag = "PerformSelectedOptimizationTasks";
constexpr auto kAutomaticSection = "Optimize_Settings";
constexpr auto kManualSection = "Optimize_Defaults";

/// One choice of the catalogue: its key and where it lives in the choices.
struct BoolKey {
    const char* Key;
    // A pointer to member, so one table serves for reading into one object and writing from
    // another.
    bool OptimizeChoices::*Field;
};
// The ages need a type of their own, because a pointer to member carries the type of its field.
struct MonthsKey {
    const char* Key;
    int OptimizeChoices::*Field;
};

// A row added here is both loaded and saved. Three bool fields have no row: two live in a fixed
// section and are handled by name in the load and save functions, and DeleteUpgradeFiles is not
// stored.
constexpr BoolKey kBoolKeys[] = {
    {"Optimize", &OptimizeChoices::Optimize},
    {"Repair", &OptimizeChoices::Repair},
    {"SendingTasks", &OptimizeChoices::SendingTasks},
    {"SendingLogs", &OptimizeChoices::SendingLogs},
    {"Statistics", &OptimizeChoices::Statistics},
    {"Errors", &OptimizeChoices::Errors},
    {"DBLogs", &OptimizeChoices::DBLogs},
    {"UpdateCounts", &OptimizeChoices::UpdateCounts},
};
constexpr MonthsKey kMonthsKeys[] = {
    {"SendingTasks_Months", &OptimizeChoices::SendingTasksMonths},
    {"SendingLogs_Months", &OptimizeChoices::SendingLogsMonths},
    {"Statistics_Months", &OptimizeChoices::StatisticsMonths},
    {"Errors_Months", &OptimizeChoices::ErrorsMonths},
    {"DBLogs_Months", &OptimizeChoices::DBLogsMonths},
};

QString DefaultDateTimeText(DateTime moment)
{
    return DateTimeText(DateTextKind::ShortDateTime, 0, u" ", moment, true);
}

/// The old temporary folders: every sub-folder of the system's temporary folder unchanged for a year goes to the
/// attachments clean-up, which removes only the program's own.
void DeleteOldTempFolders()
{
    QStringList folders;
    ListFolders(folders, SystemTempFolder(), true, Now() - std::chrono::days(365));
    for (const QString& folder : std::as_const(folders))
        CheckDeleteTemporaryAttachmentsFolder(folder, false);
}

/// What the custom-field upgrade left: the old memo of every member is emptied once the new fields hold its values.
void ClearLegacyCustomFields(const QString& databaseFolder)
{
    const QString marker = databaseFolder + "qvn_cust.old";
    // Without the marker the function returns at once, so deleting it below makes the update a
    // one-time job.
    if (!QFileInfo::exists(marker))
        return;
    try {
        ExecuteSQLQuery({.Sql = R"(UPDATE "qvn_main" SET "CustomFields"='')", .Refresh = &dmQV().tblMain});
    } catch (const std::exception& error) {
        AddToDebugLog("MarkAllInBlockedAddressesListAsChecked", "Error: %s", ErrorText(error));
    }
    DeleteFileSafe(marker);
}

/// The chosen steps in their order; the first that reports failure or cancellation ends the list.
bool RunCleanUpSteps(const OptimizeChoices& c, bool automatic)
{
    // Each pair holds whether a step is chosen and the call itself. The lambdas delay the calls,
    // so building the table runs nothing. The table counts come last and so follow the deletions
    // and the orphan checks.
    const std::pair<bool, std::function<bool()>> steps[] = {
        {c.SendingTasks, [&] { return DeleteOldSendTasks(c.SendingTasksMonths); }},
        {c.SendingLogs, [&] { return DeleteOldSendLogs(c.SendingLogsMonths); }},
        {c.Statistics, [&] { return DeleteOldStatistics(c.StatisticsMonths); }},
        {c.Errors, [&] { return DeleteOldErrorRecords(c.ErrorsMonths); }},
        {c.DBLogs, [&] { return ArchiveHistory(c.DBLogsMonths); }},
        // The orphan checks ask questions, so the automatic run leaves them out.
        {c.UpdateCounts && !automatic, [] { return CheckForOrphanedMembers(); }},
        {c.UpdateCounts && !automatic, [] { return CheckTblLinksForOrphans(); }},
        {c.UpdateCounts, [&] { return UpdateTableCounts(c.UpdateUserGroupCounts); }},
    };
    // The && skips the call of a step that is not chosen and treats it as a success. With
    // Statistics and Errors chosen and the statistics step returning false, the error records are
    // not touched and the result is false.
    for (const auto& [chosen, step] : steps)
        if (chosen && !step())
            return false;
    return true;
}

}  // namespace

QString OptimizeSection(bool automatic)
{
    return automatic ? kAutomaticSection : kManualSection;
}

OptimizeChoices LoadOptimizeChoices(bool automatic)
{
    IniFile ini(GetSettingsIniFileName());
    // A missing file is no error: the reload is skipped and the defaults apply. Only a file that
    // exists and cannot be read raises.
    if (QFileInfo::exists(ini.FileName()) && !ini.Reload())
        throw EError("Cannot read " + ini.FileName());
    const QString section = OptimizeSection(automatic);
    OptimizeChoices choices;
    // The field's present value is passed as the default, so the initial values in OptimizeChoices
    // are the one place where the defaults are set.
    for (const auto& [key, field] : kBoolKeys)
        choices.*field = IniReadBool(ini, section, key, choices.*field);
    // A negative age is raised to 0: a stored -5 is used as 0 months, while a missing
    // SendingLogs_Months leaves 36.
    for (const auto& [key, field] : kMonthsKeys)
        choices.*field = qMax(0, IniReadInt(ini, section, key, choices.*field));
    choices.UpdateUserGroupCounts =
        IniReadBool(ini, kAutomaticSection, "UpdateUserGroupCounts", choices.UpdateUserGroupCounts);
    choices.CheckForOldTempFiles =
        IniReadBool(ini, kAutomaticSection, "CheckForOldTempFiles", choices.CheckForOldTempFiles);
    return choices;
}

void SaveOptimizeChoices(const OptimizeChoices& choices, bool automatic)
{
    IniFile ini(GetSettingsIniFileName());
    const QString section = OptimizeSection(automatic);
    for (const auto& [key, field] : kBoolKeys)
        IniWriteBool(ini, section, key, choices.*field);
    for (const auto& [key, field] : kMonthsKeys)
        IniWriteInt(ini, section, key, choices.*field);
    // Both sets share these two keys, so saving either set changes them for the other.
    IniWriteBool(ini, kAutomaticSection, "UpdateUserGroupCounts", choices.UpdateUserGroupCounts);
    IniWriteBool(ini, kAutomaticSection, "CheckForOldTempFiles", choices.CheckForOldTempFiles);
    if (!ini.UpdateFile())
        throw EError("Cannot write " + ini.FileName());
}

bool HasUpgradeBackup()
{
    // The name is joined without a separator, so GetDatabasePath has to end in one. A plain file
    // of that name does not count, as isDir is true for a folder only.
    return QFileInfo(GetDatabasePath() + "UpgradeBackup").isDir();
}

void PerformSelectedOptimizationTasks(const OptimizeChoices& choices, bool automatic)
{
    AddToDebugLog(kTag, "Start (%s)", automatic ? "True" : "False");
    const auto hourglass = ShowHourglass();
    // The destructor runs on each way out, an early return or an exception included, so a "Start"
    // in the log is matched by an "End". It is declared after the hourglass and is therefore
    // destroyed before it.
    struct End {
        ~End()
        {
            BeepOnCompletion();
            AddToDebugLog(kTag, "End");
        }
    } end;

    TProgramSettings& settings = Instance<TProgramSettings>();
    // Stamped before any step, so a run that is cancelled counts as a run too.
    settings.AutomatedDBOptimizeLastOptimizeDate = Now();
    AddToDebugLog(kTag, "Set gAutomatedDBOptimize.LastOptimizeDate: %s",
                  DefaultDateTimeText(settings.AutomatedDBOptimizeLastOptimizeDate));

    const QString folder = GetDatabasePath();
    // Only a run by hand that also repacks deletes these files, and it does so before the tables
    // are worked on.
    if (!automatic && choices.Optimize)
        for (const char* mask : {"qvn_*.?BK", "qvn_*.?UP"})
            DeleteFilesByMask(folder, mask);

    if (!RunCleanUpSteps(choices, automatic))
        return;
    // Called even when neither is chosen; the two flags carry the choice.
    OptimizeDatabase(choices.Repair, choices.Optimize);
    if (choices.CheckForOldTempFiles)
        DeleteOldTempFolders();
    // The rest is for a run by hand only.
    if (automatic)
        return;
    ClearLegacyCustomFields(folder);
    if (choices.DeleteUpgradeFiles && HasUpgradeBackup())
        DeleteDatabaseFilesInFolder(folder + "UpgradeBackup/");
}

void PerformAutomaticOptimization()
{
    // The choices are read from the settings file, so settings held in memory are written out
    // before it is read.
    SaveAllSettings();
    OptimizeChoices choices;
    try {
        choices = LoadOptimizeChoices(true);
    } catch (const std::exception& error) {
        AddToDebugLog(kTag, "Load: %s", ErrorText(error));
        ShowError("An error was encountered loading your optimize settings.");
        // The run must not go on with the object as it stands: its defaults have the deletion of
        // sending tasks after 3 months and of sending logs after 36 switched on, which the user
        // may have turned off.
        return;
    }
    PerformSelectedOptimizationTasks(choices, true);
}
