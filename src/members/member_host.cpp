/*
 * Hands the members layer the shared MemberHost kept by Instance.
 */
#include "members/member_host.h"

#include "platform/program_state.h"

MemberHost& MemberLayerHost()
{
    return Instance<MemberHost>();
}
