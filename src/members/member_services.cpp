#include "members/member_services.h"

#include "database/member_field_catalogue.h"
#include "foundation/address_services.h"
#include "members/address_check.h"
#include "members/lookup_table.h"
#include "platform/program_state.h"

void ConnectMemberServices()
{
    Instance<AddressServices>().IsValidEmailAddress = [](const QString& text) { return IsValidEmailAddress(text); };
    Instance<MemberFieldSources>().TopLevelDomains = [] { return GetTLDList(true); };
}
