#pragma once

#include "database/list_host.h"

// The program's answers to what the open list asks of the layers above it.

/// The members layer's pending counts, caches, address check, names, groups, first content, older format and upgrade
/// steps; the program's settings, backup and edits in the properties panel; the main window through
/// MainWindowView, and its folder chooser through MainWindowDialogs. ConnectLayers provides it.
class ProgramListHost : public ListHost {
public:
    void SavePendingStatistics() override;
    void DiscardPending() override;
    void ClearGroupLookupCache() override;
    void ClearGroupFilterCache() override;
    void ClearCustomFieldNameCache() override;
    void ClearGroupInformationCache() override;
    QString InvalidAddressReason(const TSmtpAddress& address) override;
    bool CustomFieldExists(const QString& name) override;
    QStringList CustomFieldNames() override;
    QStringList CountryNames() override;
    QStringList TopLevelDomains() override;
    QStringList GroupNames() override;
    int GroupID(const QString& name) override;
    bool NamesAllGroups(const QString& groupList) override;

    void UpdateRecordCounts(bool checkDayChange) override;
    void ResetPendingStatistics() override;
    void WritePendingStatistics() override;
    void UpgradeOlderDatabase(const QString& folder) override;
    bool ImportOlderDatabase(const QString& folder) override;
    void BackUpMemberList() override;
    void ClearDuplicateResults() override;

    void AddListHistory(int code) override;
    int GetOrCreateDefaultGroup() override;
    void CreateCustomField(const QString& name, int fieldType) override;
    void AddBlockedAddress(const QString& entry) override;
    void AddExampleMember() override;
    void SetRemoveExampleMember(bool remove) override;

    void SetCustomFieldsOfCurrentMember(const QStringList& lines) override;
    void ImportBlockedAddresses(const QStringList& lines) override;
    void SaveAllSettings() override;

    void ShowMainWindowCaption(const QString& caption) override;
    void SaveMemberGridPosition() override;
    void RestoreMemberGridPosition() override;
    void SaveTableGridPosition(Table& table) override;
    void RestoreTableGridPosition(Table& table) override;
    void SetDataSourcesEnabled(bool enabled) override;
    void LockWindowUpdates(bool locked) override;
    void RefreshDatabaseActions() override;
    void RebuildSearchFields() override;
    void ApplyLoadAllRecords() override;
    void RebuildCustomFieldColumns() override;
    void ReloadGroupTree() override;
    void RecentDatabasesChanged() override;
    void AskToSaveMemberEdits() override;
    QString ChooseDatabaseFolder(const QString& caption, const QString& prompt, bool newFolderButton,
                                 bool olderFormatOnly) override;
};
