#include "app/connect_layers.h"

#include "database/data_module_connections.h"
#include "members/member_services.h"
#include "members/open_list_connections.h"
#include "sending/sending_services.h"

void ConnectLayers()
{
    ConnectMemberServices();
    ConnectDataModuleServices();
    ConnectOpenListServices();
    ConnectSendingServices();
}
