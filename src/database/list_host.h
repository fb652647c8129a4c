#pragma once

#include "foundation/smtp_address.h"

#include <QString>
#include <QStringList>

class Table;

// What the open list asks of the layers above it: the members layer's counts, caches, names and groups for its
// opening, keeping and closing, the program's settings and backup, and the main window's part in all of that.

/// The program as the open list reaches it upward, kept by the data module (TdmQV::Host()).
/// The program's answers are those of ProgramListHost (app/list_host.h), which ConnectLayers gives the data module.
class ListHost {
public:
    virtual ~ListHost() = default;

    /// Before a commit: writes the statistics and the groups' counts held in memory while the transaction is open.
    virtual void SavePendingStatistics() = 0;
    /// After a rollback, or at the start of a transaction: what was held for the commit is gone with the changes it
    /// counted.
    virtual void DiscardPending() = 0;
    /// A change to the groups table makes the caches of group names and of group filters stale.
    virtual void ClearGroupLookupCache() = 0;
    virtual void ClearGroupFilterCache() = 0;
    /// A change to the custom fields or the groups makes these caches stale.
    virtual void ClearCustomFieldNameCache() = 0;
    virtual void ClearGroupInformationCache() = 0;
    /// The reason why the address check turns an address down.
    virtual QString InvalidAddressReason(const TSmtpAddress& address) = 0;
    /// The pick lists of the member fields: custom fields (without the deleted ones), countries, top-level domains
    /// and group names (without the entry for all groups).
    virtual bool CustomFieldExists(const QString& name) = 0;
    virtual QStringList CustomFieldNames() = 0;
    virtual QStringList CountryNames() = 0;
    virtual QStringList TopLevelDomains() = 0;
    virtual QStringList GroupNames() = 0;
    /// The group's ID, -1 for unknown names and the all-groups names.
    virtual int GroupID(const QString& name) = 0;
    /// The comma list names every group; an empty list counts as all.
    virtual bool NamesAllGroups(const QString& groupList) = 0;

    // Opening, saving and closing a list.

    /// Stores the unfiltered member and membership counts in the open list's properties and, with the flag, runs
    /// the statistics' check of a new day.
    virtual void UpdateRecordCounts(bool checkDayChange) = 0;
    /// Forgets the statistics held in memory, as another list opens.
    virtual void ResetPendingStatistics() = 0;
    /// Writes the statistics held in memory, without the groups' counts.
    virtual void WritePendingStatistics() = 0;
    /// The folder of an older format: converts its database, or imports its members into the open list (false
    /// when it could not be opened). An error is shown here and ends the step.
    virtual void UpgradeOlderDatabase(const QString& folder) = 0;
    virtual bool ImportOlderDatabase(const QString& folder) = 0;
    /// The backup of the member list that runs when a list closes.
    virtual void BackUpMemberList() = 0;
    /// The member filter's duplicate-address results no longer apply.
    virtual void ClearDuplicateResults() = 0;

    // The content of a new list.

    /// A history row of the whole list.
    virtual void AddListHistory(int code) = 0;
    /// The default group's ID, the group created when missing.
    virtual int GetOrCreateDefaultGroup() = 0;
    virtual void CreateCustomField(const QString& name, int fieldType) = 0;
    /// Adds an entry to the blocked list.
    virtual void AddBlockedAddress(const QString& entry) = 0;
    /// Adds the example member, and lets the first processed subscription remove it.
    virtual void AddExampleMember() = 0;
    virtual void SetRemoveExampleMember(bool remove) = 0;

    // Keeping a list.

    /// The upgrade of an older list: writes "Name=Value" lines as the current member's custom-field values,
    /// leaving its other values alone, and adds the lines of an older blocked-address file to the blocked list.
    virtual void SetCustomFieldsOfCurrentMember(const QStringList& lines) = 0;
    virtual void ImportBlockedAddresses(const QStringList& lines) = 0;
    /// Writes every setting and list to the settings folder, so that the files there are current.
    virtual void SaveAllSettings() = 0;

    // The main window.

    /// Shows the progress of a table's change of layout in the main window's caption.
    virtual void ShowMainWindowCaption(const QString& caption) = 0;
    /// Around a member's delete: keeps the member grid's place, and goes back to it once the delete is over.
    virtual void SaveMemberGridPosition() = 0;
    virtual void RestoreMemberGridPosition() = 0;
    /// Keeps and restores the place of a history grid that shows the table, around a delete.
    virtual void SaveTableGridPosition(Table& table) = 0;
    virtual void RestoreTableGridPosition(Table& table) = 0;
    /// The grids' data sources follow the cursors (true) or are detached (false).
    virtual void SetDataSourcesEnabled(bool enabled) = 0;
    /// Holds off the main window's painting while tables close and open; locks nest.
    virtual void LockWindowUpdates(bool locked) = 0;
    /// The list commands follow the open list.
    virtual void RefreshDatabaseActions() = 0;
    /// After a list opened: the search-field choices, the member grid's loading of all records or in parts by the
    /// list's size, and its custom-field columns.
    virtual void RebuildSearchFields() = 0;
    virtual void ApplyLoadAllRecords() = 0;
    virtual void RebuildCustomFieldColumns() = 0;
    /// Reloads the group tree and the visible group search combos.
    virtual void ReloadGroupTree() = 0;
    /// Rebuilds the recent-databases menu from the list.
    virtual void RecentDatabasesChanged() = 0;
    /// Asks whether the unsaved edits of the member in the properties panel are to be saved, before another member
    /// becomes current.
    virtual void AskToSaveMemberEdits() = 0;
    /// Chooses a database folder, of the older format only when asked; empty when cancelled.
    virtual QString ChooseDatabaseFolder(const QString& caption, const QString& prompt, bool newFolderButton,
                                         bool olderFormatOnly) = 0;
};
