#include "app/connect_layers.h"

#include "app/program_start.h"
#include "app/retrieval_timer.h"
#include "compose/compose_services.h"
#include "incoming/incoming_services.h"
#include "members/member_services.h"
#include "sending/sending_services.h"

void ConnectLayers()
{
    // The list first, with its data module: the composition's connections replace some of its plain defaults.
    ConnectMemberServices();
    ConnectComposeServices();
    ConnectSendingServices();
    ConnectIncomingServices();
    ConnectAutomaticTimers();
    ConnectProgramStart();
}
