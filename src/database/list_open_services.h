#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Table;

/// What opening, saving and the table events of the data module need of code that lives elsewhere: the group,
/// history, statistics and custom-field routines of the members layer, the blocked list, the older format, and the
/// main window. Each slot is connected at start-up. A slot that is not connected does the
/// plain thing that keeps a list usable (noted at each), or nothing where only a window would change.
struct ListOpenServices {
    // Counts kept in the information file.

    /// Stores the unfiltered member and membership counts in the open database's properties and, with the flag,
    /// runs the day-change check of the statistics. Unconnected: stores the counts.
    std::function<void(bool checkDayChange)> UpdateRecordCounts;

    // The folder of an older format.

    /// The folder holds a database of the program's older format. Unconnected: no folder does.
    std::function<bool(const QString& folder)> FolderHoldsOlderDatabase;
    /// Converts the older database of the folder. Unconnected: nothing.
    std::function<void(const QString& folder)> UpgradeOlderDatabase;
    /// Imports the members of an older database into the open one; false when it could not be opened.
    /// Unconnected: false.
    std::function<bool(const QString& folder)> ImportOlderDatabase;

    // Groups, history, statistics, custom fields, the blocked list and the example member.

    /// Unconnected: nothing.
    std::function<void()> ResetPendingStatistics;
    /// Writes the statistics held in memory. Unconnected: nothing.
    std::function<void()> WritePendingStatistics;
    /// A history row of the whole list. Unconnected: the row is written directly.
    std::function<void(int code)> AddListHistory;
    /// The default group's ID, the group created when missing. Unconnected: the group row is written directly.
    std::function<int()> GetOrCreateDefaultGroup;
    /// Unconnected: the field's row is written directly.
    std::function<void(const QString& name, int fieldType)> CreateCustomField;
    /// Adds an entry to the blocked list. Unconnected: the entry's row is written directly.
    std::function<void(const QString& entry)> AddBlockedAddress;
    /// Adds the example member to a new list. Unconnected: nothing.
    std::function<void()> AddExampleMember;
    /// Lets the first processed subscription remove the example member. Unconnected: nothing.
    std::function<void(bool remove)> SetRemoveExampleMember;
    /// The group's ID, -1 for unknown names and the all-groups names. Unconnected: -1.
    std::function<int(const QString& name)> GetGroupIDByName;
    /// The comma list names every group; an empty list counts as all. Unconnected: only for an empty list or one of
    /// the all-groups names.
    std::function<bool(const QString& groupList)> NamesAllGroups;
    /// The group selection cache (the group list with its marker). Unconnected: nothing.
    std::function<void()> ClearGroupSelectionCache;
    /// Both group-name caches and the group-filter cache. Unconnected: nothing.
    std::function<void()> ClearGroupNameCaches;
    std::function<void()> ClearCustomFieldNameCache;
    std::function<void()> ClearGroupInformationCache;
    std::function<void()> ClearWebFormSchemaCache;

    // The main window.

    /// The grids' data sources follow the cursors (true) or are detached (false).
    std::function<void(bool enabled)> SetDataSourcesEnabled;
    /// Holds off the main window's painting while tables close and open.
    std::function<void(bool locked)> LockWindowUpdates;
    std::function<void()> RefreshDatabaseActions;
    /// The search-field choices and the custom-field columns of the member grid, after a list opened.
    std::function<void()> RebuildSearchFields;
    std::function<void()> RebuildCustomFieldColumns;
    /// The member grid loads all records or loads them in parts, by the list's size.
    std::function<void()> ApplyLoadAllRecords;
    /// Reloads the group tree and the visible group search combos.
    std::function<void()> ReloadGroupTree;
    /// The member filter's duplicate-address results no longer apply.
    std::function<void()> ClearDuplicateResults;
    /// The backup of the member list that runs when a list closes.
    std::function<void()> BackUpMemberList;
    /// Chooses a database folder; empty when cancelled. Unconnected: the prompt interface's folder choice.
    std::function<QString(const QString& caption, const QString& prompt, bool newFolderButton, bool olderFormatOnly)>
        ChooseDatabaseFolder;
    /// Rebuilds the recent-databases menu from the list.
    std::function<void()> RecentDatabasesChanged;
    /// Keeps and restores the place of a history grid that shows the table, around a delete.
    std::function<void(Table& table)> SaveGridPosition;
    std::function<void(Table& table)> RestoreGridPosition;
    /// Asks whether the unsaved edits of the member in the properties panel are to be saved, before another member
    /// becomes current.
    std::function<void()> AskToSaveMemberEdits;
};

/// The program's one set of these slots.
ListOpenServices& OpenServices();

/// Calls the slot when it is connected.
template <class... Params, class... Args>
void CallIfConnected(const std::function<void(Params...)>& slot, Args&&... args)
{
    if (slot)
        slot(std::forward<Args>(args)...);
}

/// The slots called with their plain default when unconnected, as each slot above describes.
namespace ListOpen {
/// The history code of a list's creation. The catalogue of history codes lies in a later layer, which checks that
/// its CreatedDatabase is this value.
inline constexpr int kCreatedDatabaseHistory = 4000;

void UpdateRecordCounts(bool checkDayChange);
bool FolderHoldsOlderDatabase(const QString& folder);
void AddListHistory(int code);
int GetOrCreateDefaultGroup();
void CreateCustomField(const QString& name, int fieldType);
void AddBlockedAddress(const QString& entry);
int GetGroupIDByName(const QString& name);
bool NamesAllGroups(const QString& groupList);
QString ChooseDatabaseFolder(const QString& caption, const QString& prompt, bool newFolderButton, bool olderFormatOnly);
}  // namespace ListOpen
