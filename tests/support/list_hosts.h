#pragma once

#include "database/data_module.h"
#include "database/database_info.h"
#include "database/member_lookup.h"
#include "foundation/country_list.h"
#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "members/address_check.h"
#include "members/batch_operations.h"
#include "members/custom_fields.h"
#include "members/group_counts.h"
#include "members/group_editing.h"
#include "members/group_information.h"
#include "members/group_names.h"
#include "members/log_archive.h"
#include "members/lookup_table.h"
#include "members/member_fields.h"
#include "members/member_history.h"
#include "members/older_database_import.h"
#include "members/statistics.h"
#include "tests/support/test_foundation_host.h"
#include "tests/support/test_list_host.h"

// Of members/blocked_list.h, whose codes share their names with those of members/request_checks.h, which tests of the
// list's layers include beside this header.
bool AddToBlockedAddressesList(const QString& text, bool quiet, bool asNew);

// The hosts of the foundation and of the list as the list's layers answer them, for the tests of those layers and of
// the windows on them. The program's own are ProgramFoundationHost and ProgramListHost in app/.

/// Members' references, the full address check and the open list's groups; the rest as TestFoundationHost.
class ListFoundationHost : public TestFoundationHost {
public:
    /// Gives a fresh one as the program's FoundationHost.
    static ListFoundationHost& Use() { return UseFresh<ListFoundationHost>(); }

    bool IsUIDAddress(const QString& text) override { return UIDAddress ? UIDAddress(text) : ::IsUIDAddress(text); }
    TSmtpAddress GetAddressFromUID(const QString& text) override
    {
        return AddressFromUID ? AddressFromUID(text) : ::GetAddressFromUID(text);
    }
    bool IsValidEmailAddress(const QString& text) override
    {
        return ValidEmailAddress ? ValidEmailAddress(text) : ::IsValidEmailAddress(text);
    }
    QString FirstCachedGroupName() override
    {
        const QStringList& names = dmQV().CachedGroupNames;
        return names.isEmpty() ? FirstGroupName : names.first();
    }
};

/// The members layer's pending counts, caches, address check, names, groups, a new list's content, the older format
/// and the upgrade's custom fields; the rest as TestListHost.
class MemberListHost : public TestListHost {
public:
    void SavePendingStatistics() override
    {
        SavePendingGroupCounts();
        ::SavePendingStatistics();
        TestListHost::SavePendingStatistics();
    }
    void DiscardPending() override
    {
        DiscardPendingGroupCounts();
        TestListHost::DiscardPending();
    }
    void ClearGroupLookupCache() override { ClearGroupNameCaches(false); }
    void ClearGroupFilterCache() override { GroupSelectionCache().Clear(); }
    void ClearCustomFieldNameCache() override { ClearCustomFieldCache(); }
    void ClearGroupInformationCache() override { ::ClearGroupInformationCache(); }
    int GroupID(const QString& name) override { return GroupIDs ? GroupIDs(name) : GetGroupIDByName(name); }
    bool NamesAllGroups(const QString& groupList) override { return IsAllGroupsName(groupList, true); }
    void UpdateRecordCounts(bool checkDayChange) override { ::UpdateRecordCounts(checkDayChange); }
    void ResetPendingStatistics() override { ::ResetPendingStatistics(); }
    void WritePendingStatistics() override { ::SavePendingStatistics(); }
    void UpgradeOlderDatabase(const QString& folder) override
    {
        try {
            UpgradeLegacyDatabase(folder);
        } catch (const std::exception& error) {
            ShowError(ErrorText(error));
        }
    }
    bool ImportOlderDatabase(const QString& folder) override
    {
        try {
            return OpenAndImportLegacyDatabase(folder);
        } catch (const std::exception& error) {
            ShowError(ErrorText(error));
            return false;
        }
    }
    void ClearDuplicateResults() override { BatchState().DuplicateFlagsCurrent = false; }
    void AddListHistory(int code) override { AddToListHistory(code); }
    int GetOrCreateDefaultGroup() override { return GetDefaultGroupID(); }
    void CreateCustomField(const QString& name, int fieldType) override
    {
        ::CreateCustomField(name, static_cast<CustomFieldType>(fieldType), {});
    }
    void AddBlockedAddress(const QString& entry) override { AddToBlockedAddressesList(entry, true, true); }
    void AddExampleMember() override
    {
        if (ExampleMember)
            return ExampleMember();
        ::AddExampleMember();
    }
    void SetRemoveExampleMember(bool remove) override { gDatabaseProperties().ContainsExampleEntry = remove; }
    QString InvalidAddressReason(const TSmtpAddress& address) override
    {
        if (AddressReason)
            return AddressReason(address);
        const AddressCheck check = CheckEmailAddress(address.GetAddress());
        return check.Valid ? QStringLiteral("Unknown") : GetEmailAddressErrorText(static_cast<int>(check.Code));
    }
    bool CustomFieldExists(const QString& name) override { return ::CustomFieldExists(name); }
    QStringList CustomFieldNames() override
    {
        LoadCustomFieldNames();
        return CustomFieldNameList();
    }
    QStringList CountryNames() override
    {
        QStringList names;
        GetCountryList(names);
        return names;
    }
    QStringList TopLevelDomains() override { return GetTLDList(true); }
    QStringList GroupNames() override { return GetGroupNames(false); }
    void SetCustomFieldsOfCurrentMember(const QStringList& lines) override
    {
        if (CustomFieldLines)
            return CustomFieldLines(lines);
        ::SetCustomFieldsOfCurrentMember(lines, nullptr, false);
    }
};

/// Gives fresh ones of both as the program's hosts.
inline void UseListHosts()
{
    TestFoundationHost::UseFresh<ListFoundationHost>();
    TestListHost::UseFresh<MemberListHost>();
}
