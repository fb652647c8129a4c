#pragma once

#include "database/data_module.h"
#include "database/database_info.h"
#include "database/list_host.h"
#include "database/tables.h"
#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <functional>
#include <utility>

/// The list's host of a test. Unless the test sets an answer here, it answers as a program of the list's layer alone
/// would: nothing is held for a commit and no cache is kept above the list, every refused address reads as "Unknown",
/// the pick lists are empty, only the all-groups names name all groups and no group name is known. A new list's
/// content is written as plain rows, the counts are stored without the statistics' check, and nothing of an older
/// format is converted or imported. No settings are written, no backup runs, and no window is shown or changed; a
/// database folder is chosen with the prompts' folder choice. The upgrade's member and blocked-list steps raise, so
/// that a test that reaches them without the members layer stops before it changes anything.
class TestListHost : public ListHost {
public:
    std::function<QString(const TSmtpAddress& address)> AddressReason;
    std::function<bool(const QString& name)> FieldExists;
    QStringList FieldNames;
    QStringList Countries;
    QStringList Domains;
    QStringList Groups;
    std::function<void()> Saved;      ///< Before a commit.
    std::function<void()> Discarded;  ///< After a rollback.
    /// The upgrade's steps of an older list; unset, they raise.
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

    /// The data module's host when a test or its fixture gave it one of this kind, else a fresh one given now.
    static TestListHost& Use()
    {
        TdmQV& dm = dmQV();
        if (auto* host = dm.HasHost() ? dynamic_cast<TestListHost*>(&dm.Host()) : nullptr)
            return *host;
        return UseFresh<TestListHost>();
    }

    /// A fresh host of the kind, owned by the test's program, given to the data module.
    template <class Host, class... Args>
    static Host& UseFresh(Args&&... args)
    {
        Host& host = Provide<Host, Host>(std::forward<Args>(args)...);
        dmQV().SetHost(host);
        return host;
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
    void ClearGroupLookupCache() override {}
    void ClearGroupFilterCache() override { Notices << "ClearGroupFilterCache"; }
    void ClearCustomFieldNameCache() override { Notices << "ClearCustomFieldNameCache"; }
    void ClearGroupInformationCache() override {}
    QString InvalidAddressReason(const TSmtpAddress& address) override
    {
        return AddressReason ? AddressReason(address) : QStringLiteral("Unknown");
    }
    bool CustomFieldExists(const QString& name) override { return FieldExists && FieldExists(name); }
    QStringList CustomFieldNames() override { return FieldNames; }
    QStringList CountryNames() override { return Countries; }
    QStringList TopLevelDomains() override { return Domains; }
    QStringList GroupNames() override { return Groups; }
    int GroupID(const QString& name) override { return GroupIDs ? GroupIDs(name) : -1; }
    bool NamesAllGroups(const QString& groupList) override
    {
        const QString name = groupList.trimmed().toUpper();
        return name.isEmpty() || name == "ALL" || name == "ALL_GROUPS" || name == "ALL GROUPS";
    }

    void UpdateRecordCounts(bool) override
    {
        Database& database = dmQV().DBQV;
        if (!database.IsOpen())
            return;
        const auto count = [&](const char* table) { return static_cast<int>(database.RowCount(table)); };
        SetRecordCounts(gDatabaseProperties(), count("qvn_main"), count("qvn_link"));
    }
    void ResetPendingStatistics() override {}
    void WritePendingStatistics() override {}
    void UpgradeOlderDatabase(const QString&) override {}
    bool ImportOlderDatabase(const QString&) override { return false; }
    void BackUpMemberList() override {}
    void ClearDuplicateResults() override {}

    void AddListHistory(int code) override
    {
        Table& history = dmQV().tblHistory;
        history.Append();
        history.Set(History::Date, Now());
        history.Set(History::UserID, 0);
        history.Set(History::HistoryCode, code);
        history.Post();
    }
    int GetOrCreateDefaultGroup() override
    {
        Table& groups = dmQV().tblGroups;
        if (groups.Locate({"Group"}, {QString("General")}))
            return groups.Get(Group::Index);
        groups.Append();
        groups.Set(Group::Group, "General");
        groups.Set(Group::CreationDate, Now());
        groups.Set(Group::GroupDeleted, false);
        groups.Set(Group::MemberCount, 0);
        groups.Post();
        return static_cast<int>(groups.LastInsertId());
    }
    void CreateCustomField(const QString& name, int fieldType) override
    {
        Table& fields = dmQV().tblCustomFieldList;
        fields.Append();
        fields.Set(CustomField::Name, name);
        fields.Set(CustomField::Type, fieldType);
        fields.Set(CustomField::CreationDate, Now());
        fields.Set(CustomField::Deleted, false);
        fields.Post();
    }
    void AddBlockedAddress(const QString& entry) override
    {
        Table& blocked = dmQV().tblBlockedAddresses;
        blocked.Append();
        blocked.Set(Blocked::Date, Now());
        blocked.Set(Blocked::Email, entry);
        blocked.Set(Blocked::HitCount, 0);
        blocked.Set(Blocked::HitDate, DateTime());
        blocked.Post();
    }
    void AddExampleMember() override
    {
        if (ExampleMember)
            ExampleMember();
    }
    void SetRemoveExampleMember(bool) override {}

    void SetCustomFieldsOfCurrentMember(const QStringList& lines) override
    {
        if (!CustomFieldLines)
            Unavailable("SetCustomFieldsOfCurrentMember");
        CustomFieldLines(lines);
    }
    void ImportBlockedAddresses(const QStringList& lines) override
    {
        if (!BlockedLines)
            Unavailable("ImportBlockedAddresses");
        BlockedLines(lines);
    }
    void SaveAllSettings() override
    {
        if (SettingsSaved)
            SettingsSaved();
    }

    void ShowMainWindowCaption(const QString& caption) override { Captions << caption; }
    void SaveMemberGridPosition() override {}
    void RestoreMemberGridPosition() override {}
    void SaveTableGridPosition(Table&) override {}
    void RestoreTableGridPosition(Table& table) override { RestoredGrids << &table; }
    void SetDataSourcesEnabled(bool) override {}
    void LockWindowUpdates(bool) override {}
    void RefreshDatabaseActions() override {}
    void RebuildSearchFields() override {}
    void ApplyLoadAllRecords() override {}
    void RebuildCustomFieldColumns() override {}
    void ReloadGroupTree() override { Notices << "ReloadGroupTree"; }
    void RecentDatabasesChanged() override { Notices << "RecentDatabasesChanged"; }
    void AskToSaveMemberEdits() override {}
    QString ChooseDatabaseFolder(const QString& caption, const QString&, bool newFolderButton, bool) override
    {
        return PromptForFolder(
            {.Caption = caption, .InitialFolder = GetDatabasePath(), .NewFolderButton = newFolderButton});
    }

private:
    [[noreturn]] static void Unavailable(const char* name)
    {
        throw EError(QString("The routine %1 is not available").arg(QString::fromLatin1(name)));
    }
};
