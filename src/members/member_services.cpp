/*
 * Fills the function slots through which the member, group, history and list routines reach one
 * another without including each other's headers. ConnectMemberServices sets the member links and
 * the history slots itself and leaves the rest to ConnectGroupServices and ConnectListSqlServices.
 * The slots live in shared objects, so they have to be filled before a routine calls through them.
 */
#include "members/member_services.h"

#include "database/data_module.h"
#include "database/database_info.h"
#include "database/failure_codes.h"
#include "database/member_field_catalogue.h"
#include "database/member_lookup.h"
#include "database/member_sql_updates.h"
#include "database/tables/group_table.h"
#include "foundation/country_list.h"
#include "members/address_check.h"
#include "members/custom_fields.h"
#include "members/group_editing.h"
#include "members/group_names.h"
#include "members/group_services.h"
#include "members/history_services.h"
#include "members/list_sql_services.h"
#include "members/lookup_table.h"
#include "members/member_links.h"
#include "platform/program_state.h"

namespace {

/// The links of the member routines to what this layer has of them; the rest stay with the program.
void ConnectMemberLinks()
{
    MemberLinks& links = Links();
    // The lambdas here capture nothing, so they look up the data module and the list's properties
    // at each call, not at connection time.
    links.GetGroupIDByName = [](const QString& name, bool showError, bool useCache, bool findDeleted) {
        return GetGroupIDByName(name, showError, useCache, findDeleted);
    };
    links.GetGroupNameByID = [](int id, bool useCache) { return GetGroupNameByID(id, useCache); };
    links.IsGroupDeleted = [](int id) {
        const Table& groups = dmQV().tblGroups;
        // Without an open group table no group is reported as deleted, and the cursor is not read.
        if (!groups.Active())
            return false;
        // A look-up of the group by name leaves the cursor on it, and every request asks right after one.
        if (!groups.IsEmpty() && groups.Get(Group::Index) == id)
            return groups.Get(Group::GroupDeleted);
        // Reached when the cursor is on another group. An id that is not found gives no value and
        // so counts as not deleted.
        const std::optional<Value> deleted = groups.Lookup({"Index"}, {id}, "GroupDeleted");
        return deleted && deleted->AsBoolean();
    };
    // Sets only the name; the other settings of the new group keep the defaults of the request
    // type.
    links.CreateGroup = [](const QString& name) { return CreateGroup({.Name = name}); };
    links.GetDefaultGroupID = [] { return GetDefaultGroupID(); };
    // The flag and date that the list's information file keeps.
    links.ContainsExampleEntry = [] { return gDatabaseProperties().ContainsExampleEntry; };
    links.SetContainsExampleEntry = [](bool contains) { gDatabaseProperties().ContainsExampleEntry = contains; };
    links.LastMessageSentDate = [] { return gDatabaseProperties().LastMessageSentDate; };
}

}  // namespace

void ConnectMemberServices()
{

    ConnectMemberLinks();
    ConnectGroupServices();

    HistoryServices& history = Instance<HistoryServices>();
    history.GetGroupNameByID = [](int id, bool useCache) { return GetGroupNameByID(id, useCache); };
    history.GetGroupIDByName = [](const QString& name, bool showError, bool useCache, bool findDeleted) {
        return GetGroupIDByName(name, showError, useCache, findDeleted);
    };
    history.GetSentMessageSubject = [](int sentLogId) { return GetSentMessageSubject(sentLogId); };
    history.LookUpMemberByAddress = [](const TSmtpAddress& address, int matchMode, bool unfilter) {
        // The slot carries the match mode as a plain number, so callers must pass the numeric
        // value of an AddressMatch.
        return LookUpMemberByAddress(address, static_cast<AddressMatch>(matchMode), unfilter);
    };

    ConnectListSqlServices();
}
