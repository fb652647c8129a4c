#include "app/connect_layers.h"

#include "members/member_services.h"
#include "sending/sending_services.h"

void ConnectLayers()
{
    ConnectMemberServices();
    ConnectSendingServices();
}
