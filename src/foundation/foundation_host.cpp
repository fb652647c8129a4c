#include "foundation/foundation_host.h"

#include "foundation/email_address.h"
#include "platform/program_state.h"

bool FoundationAlone::IsValidEmailAddress(const QString& text)
{
    return LooksLikeEmailAddress(text);
}

bool FoundationAlone::HasPersonalizationField(const QString& text)
{
    const qsizetype first = text.indexOf(u'%');
    return first >= 0 && text.indexOf(u'%', first + 1) > first;
}

FoundationHost& Foundation()
{
    return Instance<FoundationHost>();
}
