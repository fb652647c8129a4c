#include "members/member_services.h"

#include "foundation/address_services.h"
#include "members/address_check.h"
#include "platform/program_state.h"

void ConnectMemberServices()
{
    Instance<AddressServices>().IsValidEmailAddress = [](const QString& text) { return IsValidEmailAddress(text); };
}
