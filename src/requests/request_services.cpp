/*
 * Gives callers a reference to the shared RequestServices instance, no copy.
 */
#include "requests/request_services.h"

#include "platform/program_state.h"

RequestServices& RequestLinks()
{
    return Instance<RequestServices>();
}
