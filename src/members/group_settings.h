#pragma once

#include "foundation/ini_file.h"

/// The settings of the group routines that are kept in the settings file beside the other records: how group names
/// may be written, the selection of the last filter by groups, and the marker counter of filters and searches.
struct GroupSettings {
    /// Blanks may stand inside group names; otherwise cleaning turns them into "_".
    bool AllowGroupsContainingSpaces = false;
    /// The marker that the last filter by groups or member search gave its rows, shared by both. Each new filter
    /// takes a higher one, so that the rows of an earlier selection are never taken for the new one.
    int CurrentSearchFilterValue = 3;
    /// Changes of memberships by the administrator and imports count in the statistics.
    bool AddImportedEntriesToStatistics = true;
    /// The days of recent activity that the group hints and the information display sum.
    int MainChartRecentActivityDays = 7;

    /// Also fills the group selection cache. The stored marker is taken one higher, so that the first filter of a
    /// run never matches the marks that the previous run left in the members table.
    void Load(const IniFile& ini);
    /// Also writes the group selection cache.
    void Save(IniFile& ini) const;
};
