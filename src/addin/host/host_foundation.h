#pragma once

#include "foundation/email_address.h"
#include "foundation/foundation_host.h"

// What the add-in host answers to the foundation: it shows the desktop store without a list, a member or a
// retrieval account, so the addresses of its contacts and messages are taken as they stand.

/// No member references, the quick look of LooksLikeEmailAddress for the address check, a "%" with another after it
/// for a token, no excluded domain, no retrieval account, no open list, no 64-bit mail program. main() gives it.
class HostFoundation : public FoundationHost {
public:
    bool IsUIDAddress(const QString&) override { return false; }
    TSmtpAddress GetAddressFromUID(const QString&) override { return {}; }
    bool IsValidEmailAddress(const QString& text) override { return LooksLikeEmailAddress(text); }
    bool HasPersonalizationField(const QString& text) override
    {
        const qsizetype first = text.indexOf(u'%');
        return first >= 0 && text.indexOf(u'%', first + 1) > first;
    }
    bool IsRestrictedAddress(const QString&) override { return false; }
    bool HasEnabledPopAccount() override { return false; }
    QString FirstCachedGroupName() override { return {}; }
    bool OutlookIs64Bit() override { return false; }
    void ClearSchemaNameCache() override {}
};
