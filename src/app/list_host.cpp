#include "app/list_host.h"

#include "app/main_window_services.h"
#include "app/program_start.h"
#include "app/retrieval_timer.h"
#include "app/settings_load.h"
#include "database/database_info.h"
#include "foundation/country_list.h"
#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "members/address_check.h"
#include "members/batch_operations.h"
#include "members/blocked_list.h"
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
#include "platform/program_state.h"

namespace {

/// The main window's part of the list's host, as the window provides it.
MainWindowView& View()
{
    return Instance<MainWindowView>();
}

}  // namespace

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

void ProgramListHost::ClearCustomFieldNameCache()
{
    ClearCustomFieldCache();
}

void ProgramListHost::ClearGroupInformationCache()
{
    ::ClearGroupInformationCache();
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

int ProgramListHost::GroupID(const QString& name)
{
    return GetGroupIDByName(name);
}

bool ProgramListHost::NamesAllGroups(const QString& groupList)
{
    return IsAllGroupsName(groupList, true);
}

void ProgramListHost::UpdateRecordCounts(bool checkDayChange)
{
    ::UpdateRecordCounts(checkDayChange);
}

void ProgramListHost::ResetPendingStatistics()
{
    ::ResetPendingStatistics();
}

void ProgramListHost::WritePendingStatistics()
{
    ::SavePendingStatistics();
}

// Only a repair that the user asked for raises; its error ends the conversion or the import here.
void ProgramListHost::UpgradeOlderDatabase(const QString& folder)
{
    try {
        UpgradeLegacyDatabase(folder);
    } catch (const std::exception& error) {
        ShowError(ErrorText(error));
    }
}

bool ProgramListHost::ImportOlderDatabase(const QString& folder)
{
    try {
        return OpenAndImportLegacyDatabase(folder);
    } catch (const std::exception& error) {
        ShowError(ErrorText(error));
        return false;
    }
}

void ProgramListHost::BackUpMemberList()
{
    BackupMailingList(false, true, false);
}

void ProgramListHost::ClearDuplicateResults()
{
    BatchState().DuplicateFlagsCurrent = false;
}

void ProgramListHost::AddListHistory(int code)
{
    AddToListHistory(code);
}

int ProgramListHost::GetOrCreateDefaultGroup()
{
    return GetDefaultGroupID();
}

void ProgramListHost::CreateCustomField(const QString& name, int fieldType)
{
    ::CreateCustomField(name, static_cast<CustomFieldType>(fieldType), {});
}

void ProgramListHost::AddBlockedAddress(const QString& entry)
{
    AddToBlockedAddressesList(entry, true, true);
}

void ProgramListHost::AddExampleMember()
{
    ::AddExampleMember();
}

// The example member of a new list goes when the first real member joins.
void ProgramListHost::SetRemoveExampleMember(bool remove)
{
    gDatabaseProperties().ContainsExampleEntry = remove;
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
    View().ShowCaption(caption);
}

void ProgramListHost::SaveMemberGridPosition()
{
    View().SaveMemberGridPosition();
}

void ProgramListHost::RestoreMemberGridPosition()
{
    View().RestoreMemberGridPosition();
}

void ProgramListHost::SaveTableGridPosition(Table& table)
{
    View().SaveTableGridPosition(table);
}

void ProgramListHost::RestoreTableGridPosition(Table& table)
{
    View().RestoreTableGridPosition(table);
}

void ProgramListHost::SetDataSourcesEnabled(bool enabled)
{
    View().SetDataSourcesEnabled(enabled);
}

void ProgramListHost::LockWindowUpdates(bool locked)
{
    View().LockWindowUpdates(locked);
}

void ProgramListHost::RefreshDatabaseActions()
{
    View().RefreshDatabaseActions();
}

void ProgramListHost::RebuildSearchFields()
{
    View().RebuildSearchFields();
}

void ProgramListHost::ApplyLoadAllRecords()
{
    View().ApplyLoadAllRecords();
}

void ProgramListHost::RebuildCustomFieldColumns()
{
    View().RebuildCustomFieldColumns();
}

void ProgramListHost::ReloadGroupTree()
{
    View().ReloadGroupTree();
}

void ProgramListHost::RecentDatabasesChanged()
{
    View().RecentDatabasesChanged();
}

void ProgramListHost::AskToSaveMemberEdits()
{
    LifeCycle().AskToSaveMemberEdits();
}

QString ProgramListHost::ChooseDatabaseFolder(const QString& caption, const QString& prompt, bool newFolderButton,
                                              bool olderFormatOnly)
{
    return Instance<MainWindowDialogs>().ChooseDatabaseFolder(caption, prompt, newFolderButton, olderFormatOnly);
}
