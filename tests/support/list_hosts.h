#pragma once

#include "database/data_module.h"
#include "database/member_lookup.h"
#include "foundation/country_list.h"
#include "members/address_check.h"
#include "members/custom_fields.h"
#include "members/group_counts.h"
#include "members/group_names.h"
#include "members/lookup_table.h"
#include "members/statistics.h"
#include "tests/support/test_foundation_host.h"
#include "tests/support/test_list_host.h"

// The hosts of the foundation and of the list as the list's layers answer them, for the tests of those layers and of
// the windows on them. The program's own are ProgramFoundationHost and ProgramListHost in app/.

/// Members' references, the full address check and the open list's groups; the rest as TestFoundationHost.
class ListFoundationHost : public TestFoundationHost {
public:
    /// Provides a fresh one as the program's FoundationHost.
    static ListFoundationHost& Use() { return Provide<FoundationHost, ListFoundationHost>(); }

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

/// The members layer's pending counts, caches, address check, names and the upgrade's custom fields; the rest as
/// TestListHost.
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

/// Provides fresh ones of both as the program's hosts.
inline void UseListHosts()
{
    Provide<FoundationHost, ListFoundationHost>();
    Provide<ListHost, MemberListHost>();
}
