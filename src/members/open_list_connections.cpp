#include "members/open_list_connections.h"

#include "database/list_open_services.h"
#include "members/custom_fields.h"
#include "members/group_editing.h"
#include "members/group_names.h"
#include "members/log_archive.h"
#include "members/member_history.h"

void ConnectOpenListServices()
{
    ListOpenServices& services = OpenServices();
    services.UpdateRecordCounts = [](bool checkDayChange) { UpdateRecordCounts(checkDayChange); };
    services.AddListHistory = [](int code) { AddToListHistory(code); };
    services.GetOrCreateDefaultGroup = [] { return GetDefaultGroupID(); };
    services.CreateCustomField = [](const QString& name, int fieldType) {
        CreateCustomField(name, static_cast<CustomFieldType>(fieldType), {});
    };
    services.GetGroupIDByName = [](const QString& name) { return GetGroupIDByName(name); };
    services.NamesAllGroups = [](const QString& groupList) { return IsAllGroupsName(groupList, true); };
    services.ClearGroupSelectionCache = [] { GroupSelectionCache().Clear(); };
    services.ClearGroupNameCaches = [] { ClearGroupNameCaches(true); };
    services.ClearCustomFieldNameCache = [] { ClearCustomFieldCache(); };
}
