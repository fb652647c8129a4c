#include "members/member_services.h"

#include "members/group_services.h"
#include "members/open_list_connections.h"

void ConnectMemberServices()
{
    ConnectGroupServices();
    ConnectOpenListServices();
}
