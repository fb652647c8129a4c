#include "members/member_services.h"

#include "database/data_module.h"
#include "database/member_field_catalogue.h"
#include "database/member_lookup.h"
#include "database/member_sql_updates.h"
#include "foundation/address_services.h"
#include "foundation/settings/settings_links.h"
#include "members/address_check.h"
#include "members/group_editing.h"
#include "members/group_names.h"
#include "members/group_services.h"
#include "members/history_services.h"
#include "members/list_sql_services.h"
#include "members/lookup_table.h"
#include "members/member_links.h"
#include "members/processing_error_log.h"
#include "platform/program_state.h"

namespace {

class ListGroupNames : public OpenListGroupNames {
public:
    QString FirstCachedGroupName() const override
    {
        const QStringList& names = dmQV().CachedGroupNames;
        return names.isEmpty() ? QString() : names.first();
    }
};

/// The links of the member routines to what this layer has of them; the rest stay with the program.
void ConnectMemberLinks()
{
    MemberLinks& links = Links();
    links.GetGroupIDByName = [](const QString& name, bool showError, bool useCache, bool findDeleted) {
        return GetGroupIDByName(name, showError, useCache, findDeleted);
    };
    links.GetGroupNameByID = [](int id, bool useCache) { return GetGroupNameByID(id, useCache); };
    links.IsGroupDeleted = [](int id) {
        const Table& groups = dmQV().tblGroups;
        if (!groups.Active())
            return false;
        const std::optional<Value> deleted = groups.Lookup({"Index"}, {id}, "GroupDeleted");
        return deleted && deleted->AsBoolean();
    };
    links.CreateGroup = [](const QString& name) { return CreateGroup({.Name = name}); };
    links.GetDefaultGroupID = [] { return GetDefaultGroupID(); };
    links.AddToErrorLog = [](const ErrorLogRow& row) {
        AddToErrorLog({.Action = row.Action,
                       .Source = static_cast<RequestSource>(row.Origin),
                       .Address = row.Address,
                       .FailureCode = row.FailureCode,
                       .Date = row.Date,
                       .Group = row.Group});
    };
    links.GetAddressesInDomain = [](const QString& domain) {
        QStringList addresses;
        GetAddressesInDomain(domain, addresses);
        return addresses;
    };
}

}  // namespace

void ConnectMemberServices()
{
    AddressServices& address = Instance<AddressServices>();
    address.IsValidEmailAddress = [](const QString& text) { return IsValidEmailAddress(text); };
    address.IsUIDAddress = [](const QString& text) { return IsUIDAddress(text); };
    address.GetAddressFromUID = [](const QString& text) { return GetAddressFromUID(text); };
    Instance<MemberFieldSources>().TopLevelDomains = [] { return GetTLDList(true); };
    Provide<OpenListGroupNames, ListGroupNames>();

    ConnectMemberLinks();
    ConnectGroupServices();

    HistoryServices& history = Instance<HistoryServices>();
    history.GetGroupNameByID = [](int id, bool useCache) { return GetGroupNameByID(id, useCache); };
    history.GetGroupIDByName = [](const QString& name, bool showError, bool useCache, bool findDeleted) {
        return GetGroupIDByName(name, showError, useCache, findDeleted);
    };
    history.GetSentMessageSubject = [](int sentLogId) { return GetSentMessageSubject(sentLogId); };
    history.LookUpMemberByAddress = [](const TSmtpAddress& address, int matchMode, bool unfilter) {
        return LookUpMemberByAddress(address, static_cast<AddressMatch>(matchMode), unfilter);
    };

    ConnectListSqlServices();
}
