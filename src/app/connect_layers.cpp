#include "app/connect_layers.h"

#include "compose/compose_services.h"
#include "database/data_module_connections.h"
#include "incoming/incoming_services.h"
#include "members/member_services.h"
#include "members/open_list_connections.h"
#include "sending/sending_services.h"

void ConnectLayers()
{
    // The list first: the composition's connections replace some of its plain defaults.
    ConnectMemberServices();
    ConnectDataModuleServices();
    ConnectOpenListServices();
    ConnectComposeServices();
    ConnectSendingServices();
    ConnectIncomingServices();
}
