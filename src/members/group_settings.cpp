/*
 * Reads and writes the group settings in the INI file, together with the group selection cache,
 * which lives outside the record. Load and Save must use the same sections and keys, or a value
 * falls back to its default at the next start. Loading changes the shared cache as a side effect,
 * even when the record being loaded is a temporary one.
 */
#include "members/group_settings.h"

#include "foundation/ini_values.h"
#include "members/group_names.h"

namespace {
const QString kDatabase = QStringLiteral("Database");
const QString kSettings = QStringLiteral("Settings");
const QString kCharts = QStringLiteral("Charts");
}  // namespace

void GroupSettings::Load(const IniFile& ini)
{
    // A fresh record supplies the defaults, so a missing key gives the initial value written in
    // the declaration.
    const GroupSettings defaults;
    AllowGroupsContainingSpaces =
        IniReadBool(ini, kDatabase, "AllowGroupsContainingSpaces", defaults.AllowGroupsContainingSpaces);
    AddImportedEntriesToStatistics =
        IniReadBool(ini, kDatabase, "AddImportedEntriesToStatistics", defaults.AddImportedEntriesToStatistics);
    // A stored 7 loads as 8, and a missing key gives 3 + 1 = 4. Save writes the number unchanged,
    // so the step is taken once per load.
    CurrentSearchFilterValue =
        IniReadInt(ini, kSettings, "CurrentSearchFilterValue", defaults.CurrentSearchFilterValue) + 1;
    MainChartRecentActivityDays =
        IniReadInt(ini, kCharts, "MainChartRecentActivityDays", defaults.MainChartRecentActivityDays);
    TGroupNameCache& selection = GroupSelectionCache();
    // Clearing also resets FromDeleted, which is not stored. The fields are set directly because
    // Store would replace an empty folder with that of the open list.
    selection.Clear();
    selection.Name = ini.ReadString(kDatabase, "GroupSelectionCacheName");
    // A missing entry loads as -1, which neither match function accepts.
    selection.Index = IniReadInt(ini, kDatabase, "GroupSelectionCacheIndex", -1);
    selection.Database = ini.ReadString(kDatabase, "GroupSelectionCacheDatabase");
}

void GroupSettings::Save(IniFile& ini) const
{
    IniWriteBool(ini, kDatabase, "AllowGroupsContainingSpaces", AllowGroupsContainingSpaces);
    IniWriteInt(ini, kSettings, "CurrentSearchFilterValue", CurrentSearchFilterValue);
    IniWriteBool(ini, kDatabase, "AddImportedEntriesToStatistics", AddImportedEntriesToStatistics);
    IniWriteInt(ini, kCharts, "MainChartRecentActivityDays", MainChartRecentActivityDays);
    const TGroupNameCache& selection = GroupSelectionCache();
    ini.WriteString(kDatabase, "GroupSelectionCacheName", selection.Name);
    IniWriteInt(ini, kDatabase, "GroupSelectionCacheIndex", selection.Index);
    ini.WriteString(kDatabase, "GroupSelectionCacheDatabase", selection.Database);
}
