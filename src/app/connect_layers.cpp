#include "app/connect_layers.h"

#include "members/member_services.h"

void ConnectLayers()
{
    ConnectMemberServices();
}
