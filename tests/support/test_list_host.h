#pragma once

#include "database/list_host.h"
#include "platform/program_state.h"

#include <functional>

/// The list's host of a test: the layer's own answers, except those that the test sets here.
class TestListHost : public ListAlone {
public:
    std::function<QString(const TSmtpAddress& address)> AddressReason;
    std::function<bool(const QString& name)> FieldExists;
    QStringList FieldNames;
    QStringList Countries;
    QStringList Domains;
    QStringList Groups;
    std::function<void()> Saved;      ///< Before a commit.
    std::function<void()> Discarded;  ///< After a rollback.
    /// The upgrade's steps of an older list; unset, they raise as the layer's own answers do.
    std::function<void(const QStringList& lines)> CustomFieldLines;
    std::function<void(const QStringList& lines)> BlockedLines;
    std::function<void()> SettingsSaved;
    QStringList Captions;  ///< Every caption shown, in order.
    /// The IDs of group names; unset, no name is known.
    std::function<int(const QString& name)> GroupIDs;
    /// Adds the example member of a new list; unset, none is added.
    std::function<void()> ExampleMember;
    /// The caches cleared and the window's parts refreshed, by the names of their methods, in order.
    QStringList Notices;
    QList<const Table*> RestoredGrids;  ///< The tables whose grids went back to their place, in order.

    /// The program's ListHost when a test or its fixture provided one, else a fresh one provided now.
    static TestListHost& Use()
    {
        if (auto* host = dynamic_cast<TestListHost*>(&ListLayerHost()))
            return *host;
        return Provide<ListHost, TestListHost>();
    }

    void SavePendingStatistics() override
    {
        if (Saved)
            Saved();
    }
    void DiscardPending() override
    {
        if (Discarded)
            Discarded();
    }
    QString InvalidAddressReason(const TSmtpAddress& address) override
    {
        return AddressReason ? AddressReason(address) : ListAlone::InvalidAddressReason(address);
    }
    bool CustomFieldExists(const QString& name) override { return FieldExists && FieldExists(name); }
    QStringList CustomFieldNames() override { return FieldNames; }
    QStringList CountryNames() override { return Countries; }
    QStringList TopLevelDomains() override { return Domains; }
    QStringList GroupNames() override { return Groups; }
    void SetCustomFieldsOfCurrentMember(const QStringList& lines) override
    {
        if (!CustomFieldLines)
            return ListAlone::SetCustomFieldsOfCurrentMember(lines);
        CustomFieldLines(lines);
    }
    void ImportBlockedAddresses(const QStringList& lines) override
    {
        if (!BlockedLines)
            return ListAlone::ImportBlockedAddresses(lines);
        BlockedLines(lines);
    }
    void SaveAllSettings() override
    {
        if (SettingsSaved)
            SettingsSaved();
    }
    void ShowMainWindowCaption(const QString& caption) override { Captions << caption; }
    int GroupID(const QString& name) override { return GroupIDs ? GroupIDs(name) : ListAlone::GroupID(name); }
    void AddExampleMember() override
    {
        if (ExampleMember)
            ExampleMember();
    }
    void ClearGroupFilterCache() override { Notices << "ClearGroupFilterCache"; }
    void ClearCustomFieldNameCache() override { Notices << "ClearCustomFieldNameCache"; }
    void ReloadGroupTree() override { Notices << "ReloadGroupTree"; }
    void RecentDatabasesChanged() override { Notices << "RecentDatabasesChanged"; }
    void RestoreTableGridPosition(Table& table) override { RestoredGrids << &table; }
};
