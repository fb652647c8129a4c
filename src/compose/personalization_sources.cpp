#include "compose/personalization_sources.h"

MemberFieldRead PersonalizationSources::GetCurrentMemberFieldValue(const QString&, bool, bool)
{
    // Without a list there is no member and so no field.
    return {.Ok = false};
}
