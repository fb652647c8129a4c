#include "members/member_services.h"

#include "database/member_lookup.h"
#include "foundation/address_services.h"
#include "members/address_check.h"
#include "platform/program_state.h"

void ConnectMemberServices()
{
    AddressServices& address = Instance<AddressServices>();
    address.IsValidEmailAddress = [](const QString& text) { return IsValidEmailAddress(text); };
    address.IsUIDAddress = [](const QString& text) { return IsUIDAddress(text); };
    address.GetAddressFromUID = [](const QString& text) { return GetAddressFromUID(text); };
}
