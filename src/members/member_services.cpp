#include "members/member_services.h"

#include "database/member_field_catalogue.h"
#include "database/member_lookup.h"
#include "foundation/address_services.h"
#include "members/address_check.h"
#include "members/history_services.h"
#include "members/lookup_table.h"
#include "platform/program_state.h"

void ConnectMemberServices()
{
    AddressServices& address = Instance<AddressServices>();
    address.IsValidEmailAddress = [](const QString& text) { return IsValidEmailAddress(text); };
    address.IsUIDAddress = [](const QString& text) { return IsUIDAddress(text); };
    address.GetAddressFromUID = [](const QString& text) { return GetAddressFromUID(text); };
    Instance<MemberFieldSources>().TopLevelDomains = [] { return GetTLDList(true); };

    HistoryServices& history = Instance<HistoryServices>();
    history.GetSentMessageSubject = [](int sentLogId) { return GetSentMessageSubject(sentLogId); };
    history.LookUpMemberByAddress = [](const TSmtpAddress& address, int matchMode, bool unfilter) {
        return LookUpMemberByAddress(address, static_cast<AddressMatch>(matchMode), unfilter);
    };
}
