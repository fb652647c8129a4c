#include "app/list_host.h"

#include "app/program_start.h"
#include "app/settings_load.h"
#include "foundation/country_list.h"
#include "members/address_check.h"
#include "members/blocked_list.h"
#include "members/custom_fields.h"
#include "members/group_counts.h"
#include "members/group_names.h"
#include "members/lookup_table.h"
#include "members/statistics.h"
#include "platform/program_state.h"

void ProgramListHost::SavePendingStatistics()
{
    SavePendingGroupCounts();
    ::SavePendingStatistics();
}

void ProgramListHost::DiscardPending()
{
    DiscardPendingGroupCounts();
}

void ProgramListHost::ClearGroupLookupCache()
{
    ClearGroupNameCaches(false);
}

void ProgramListHost::ClearGroupFilterCache()
{
    GroupSelectionCache().Clear();
}

QString ProgramListHost::InvalidAddressReason(const TSmtpAddress& address)
{
    const AddressCheck check = CheckEmailAddress(address.GetAddress());
    return check.Valid ? QStringLiteral("Unknown") : GetEmailAddressErrorText(static_cast<int>(check.Code));
}

bool ProgramListHost::CustomFieldExists(const QString& name)
{
    return ::CustomFieldExists(name);
}

QStringList ProgramListHost::CustomFieldNames()
{
    LoadCustomFieldNames();
    return CustomFieldNameList();
}

QStringList ProgramListHost::CountryNames()
{
    QStringList names;
    GetCountryList(names);
    return names;
}

QStringList ProgramListHost::TopLevelDomains()
{
    return GetTLDList(true);
}

QStringList ProgramListHost::GroupNames()
{
    return GetGroupNames(false);
}

void ProgramListHost::SetCustomFieldsOfCurrentMember(const QStringList& lines)
{
    ::SetCustomFieldsOfCurrentMember(lines, nullptr, false);
}

void ProgramListHost::ImportBlockedAddresses(const QStringList& lines)
{
    AddListToBlockedAddressesList(lines, true);
}

void ProgramListHost::SaveAllSettings()
{
    ::SaveAllSettings();
}

void ProgramListHost::ShowMainWindowCaption(const QString& caption)
{
    Instance<MainWindowView>().ShowCaption(caption);
}

void ProgramListHost::SaveMemberGridPosition()
{
    Instance<MainWindowView>().SaveMemberGridPosition();
}

void ProgramListHost::RestoreMemberGridPosition()
{
    Instance<MainWindowView>().RestoreMemberGridPosition();
}
