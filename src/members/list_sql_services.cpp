#include "members/list_sql_services.h"

#include "database/member_sql_updates.h"
#include "database/module_table_events.h"
#include "members/blocked_list.h"
#include "members/group_names.h"
#include "members/member_links.h"
#include "members/processing_error_log.h"
#include "platform/program_state.h"

void ConnectListSqlServices()
{
    MemberLinks& links = Links();
    links.AddToErrorLog = [](const ErrorLogRow& row) {
        AddToErrorLog({.Action = row.Action,
                       .Source = static_cast<RequestSource>(row.Origin == 1 || row.Origin == 2 ? row.Origin : 0),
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
    links.IsBlockedAddress = [](const QString& address, bool byAddress, bool byDomain) {
        return IsInBlockedList(address, byAddress, byDomain);
    };
}
