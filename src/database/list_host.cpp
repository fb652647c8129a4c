#include "database/list_host.h"

#include "platform/program_state.h"

ListHost& ListLayerHost()
{
    return Instance<ListHost>();
}
