/*
 * Makes the open list the source of the member values that personalization reads.
 * ConnectComposeServices registers the class below as the provider of PersonalizationSources, and
 * its methods pass each question on to the list's own routines. Those that need a member row first
 * test that the main table is active.
 */
#include "compose/compose_services.h"

#include "compose/personalization_sources.h"
#include "compose/personalization_tokens.h"
#include "database/data_module.h"
#include "database/member_lookup.h"
#include "foundation/smtp_address.h"
#include "members/custom_fields.h"
#include "members/member_fields.h"
#include "members/member_groups.h"
#include "platform/program_state.h"

namespace {

/// The member values of personalization come from the current row of the open list's members cursor.
class ListPersonalizationSources : public PersonalizationSources {
public:
    MemberFieldRead GetCurrentMemberFieldValue(const QString& fieldName, bool forCondition, bool interactive) override
    {
        if (!dmQV().tblMain.Active())
            return PersonalizationSources::GetCurrentMemberFieldValue(fieldName, forCondition, interactive);
        MemberFieldRead read;
        // The leading "::" reaches the free function, which this method's own name would otherwise
        // hide.
        read.Ok = ::GetCurrentMemberFieldValue(fieldName, forCondition, read.Value, interactive);
        return read;
    }

    QString GetCurrentMemberGroupName() override
    {
        return dmQV().tblMain.Active() ? ::GetCurrentMemberGroupName() : QString();
    }

    bool LocateMemberByAddress(const QString& address) override
    {
        return dmQV().tblMain.Active() && ::LocateMemberByAddress(MakeSmtpAddress(address), AddressMatch::EmailOnly);
    }

    bool IsDateCustomField(const QString& name) override
    {
        // Needs no active table, as it asks for the field's type and not for a member's value.
        return GetCustomFieldType(name) == static_cast<int>(CustomFieldType::Date);
    }
};

}  // namespace

void ConnectComposeServices()
{
    Provide<PersonalizationSources, ListPersonalizationSources>();
}
