/*
 * Fills the shared table of callbacks with small lambdas that forward to the group, history,
 * custom-field, statistics and older-database routines. Code that opens or saves a list then
 * reaches those routines through the slots. Most lambdas only pass their arguments on; a few fix
 * an argument, convert a type, or turn an exception into a message.
 */
#include "members/open_list_connections.h"

#include "database/database_info.h"
#include "database/list_open_services.h"
#include "database/older_database.h"
#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "members/batch_operations.h"
#include "members/blocked_list.h"
#include "members/custom_fields.h"
#include "members/group_editing.h"
#include "members/group_information.h"
#include "members/group_names.h"
#include "members/log_archive.h"
#include "members/member_fields.h"
#include "members/member_history.h"
#include "members/older_database_import.h"
#include "members/statistics.h"

void ConnectOpenListServices()
{
    // Taken by reference, so that the assignments below fill the shared table and not a local
    // copy.
    ListOpenServices& services = OpenServices();
    services.UpdateRecordCounts = [](bool checkDayChange) { UpdateRecordCounts(checkDayChange); };
    services.AddListHistory = [](int code) { AddToListHistory(code); };
    services.GetOrCreateDefaultGroup = [] { return GetDefaultGroupID(); };
    // The slot carries the field type as a plain number. The cast does not check it, so the caller
    // must pass a value that CustomFieldType has.
    services.CreateCustomField = [](const QString& name, int fieldType) {
        CreateCustomField(name, static_cast<CustomFieldType>(fieldType), {});
    };
    services.GetGroupIDByName = [](const QString& name) { return GetGroupIDByName(name); };
    services.NamesAllGroups = [](const QString& groupList) { return IsAllGroupsName(groupList, true); };
    services.ClearGroupSelectionCache = [] { GroupSelectionCache().Clear(); };
    services.ClearGroupNameCaches = [] { ClearGroupNameCaches(true); };
    services.ClearCustomFieldNameCache = [] { ClearCustomFieldCache(); };
    services.ClearGroupInformationCache = [] { ClearGroupInformationCache(); };
    services.ResetPendingStatistics = [] { ResetPendingStatistics(); };
    services.WritePendingStatistics = [] { SavePendingStatistics(); };
    services.AddBlockedAddress = [](const QString& entry) { AddToBlockedAddressesList(entry, true, true); };
    services.AddExampleMember = [] { AddExampleMember(); };
    // The example member of a new list goes when the first real member joins.
    services.SetRemoveExampleMember = [](bool remove) { gDatabaseProperties().ContainsExampleEntry = remove; };
    // Deletes no result: it only lowers the flag, so that the duplicate marks no longer count as
    // current.
    services.ClearDuplicateResults = [] { BatchState().DuplicateFlagsCurrent = false; };

    services.FolderHoldsOlderDatabase = [](const QString& folder) { return IsLegacyDatabaseFolder(folder); };
    // Only a repair that the user asked for raises; its error ends the conversion or the import here.
    services.UpgradeOlderDatabase = [](const QString& folder) {
        // The slot returns nothing, so the message is the only sign of an error.
        try {
            UpgradeLegacyDatabase(folder);
        } catch (const std::exception& error) {
            ShowError(ErrorText(error));
        }
    };
    services.ImportOlderDatabase = [](const QString& folder) {
        // The caller gets false both when the database could not be opened and when the import
        // raised; only the second case shows a message here.
        try {
            return OpenAndImportLegacyDatabase(folder);
        } catch (const std::exception& error) {
            ShowError(ErrorText(error));
            return false;
        }
    };
}
