/*
 * Lets the foundation reach functions of higher layers through an interface, so that it needs no
 * include of them. The methods either forward to a free function of the same name or ask a shared
 * object of the program.
 */
#include "app/foundation_host.h"

#include "app/main_window_services.h"
#include "compose/personalization_tokens.h"
#include "database/data_module.h"
#include "database/member_lookup.h"
#include "incoming/retrieval_accounts.h"
#include "members/address_check.h"
#include "platform/program_state.h"
#include "requests/web_forms.h"

bool ProgramFoundationHost::IsUIDAddress(const QString& text)
{
    // The :: is needed here and in the other methods that share a name with their function:
    // unqualified, the call would be to the method itself.
    return ::IsUIDAddress(text);
}

TSmtpAddress ProgramFoundationHost::GetAddressFromUID(const QString& text)
{
    return ::GetAddressFromUID(text);
}

bool ProgramFoundationHost::IsValidEmailAddress(const QString& text)
{
    return ::IsValidEmailAddress(text);
}

bool ProgramFoundationHost::HasPersonalizationField(const QString& text)
{
    return ::HasPersonalizationField(text);
}

bool ProgramFoundationHost::IsRestrictedAddress(const QString& address)
{
    return IsVendorAddress(address);
}

bool ProgramFoundationHost::HasEnabledPopAccount()
{
    return Instance<TRetrievalAccounts>().HasEnabledPopAccount();
}

QString ProgramFoundationHost::FirstCachedGroupName()
{
    const QStringList& names = dmQV().CachedGroupNames;
    // QStringList::first must not be called on an empty list, so no cached groups gives an empty
    // string.
    return names.isEmpty() ? QString() : names.first();
}

bool ProgramFoundationHost::OutlookIs64Bit()
{
    // The desktop store that stands in for the mail program has no builds of two widths.
    return false;
}

void ProgramFoundationHost::ClearSchemaNameCache()
{
    ::ClearSchemaNameCache();
}
