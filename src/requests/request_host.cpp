/*
 * Returns the program-wide RequestHost by reference, so callers never own it.
 */
#include "requests/request_host.h"

#include "platform/program_state.h"

RequestHost& RequestLayerHost()
{
    return Instance<RequestHost>();
}
