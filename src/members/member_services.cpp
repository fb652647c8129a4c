#include "members/member_services.h"

#include "database/data_module.h"
#include "database/member_field_catalogue.h"
#include "database/member_lookup.h"
#include "foundation/address_services.h"
#include "foundation/settings/settings_links.h"
#include "members/address_check.h"
#include "members/group_names.h"
#include "members/history_services.h"
#include "members/list_sql_services.h"
#include "members/lookup_table.h"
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

}  // namespace

void ConnectMemberServices()
{
    AddressServices& address = Instance<AddressServices>();
    address.IsValidEmailAddress = [](const QString& text) { return IsValidEmailAddress(text); };
    address.IsUIDAddress = [](const QString& text) { return IsUIDAddress(text); };
    address.GetAddressFromUID = [](const QString& text) { return GetAddressFromUID(text); };
    Instance<MemberFieldSources>().TopLevelDomains = [] { return GetTLDList(true); };
    Provide<OpenListGroupNames, ListGroupNames>();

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
