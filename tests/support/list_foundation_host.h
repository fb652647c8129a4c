#pragma once

#include "database/data_module.h"
#include "database/member_lookup.h"
#include "members/address_check.h"
#include "tests/support/test_foundation_host.h"

/// The foundation's host as the list's layers answer it, for the tests of those layers and of the windows on them:
/// members' references, the full address check and the open list's groups; the rest as TestFoundationHost. The
/// program's own is ProgramFoundationHost (app/foundation_host.h).
class ListFoundationHost : public TestFoundationHost {
public:
    /// Provides a fresh one as the program's FoundationHost.
    static ListFoundationHost& Use() { return Provide<FoundationHost, ListFoundationHost>(); }

    bool IsUIDAddress(const QString& text) override { return UIDAddress ? UIDAddress(text) : ::IsUIDAddress(text); }
    TSmtpAddress GetAddressFromUID(const QString& text) override
    {
        return AddressFromUID ? AddressFromUID(text) : ::GetAddressFromUID(text);
    }
    bool IsValidEmailAddress(const QString& text) override
    {
        return ValidEmailAddress ? ValidEmailAddress(text) : ::IsValidEmailAddress(text);
    }
    QString FirstCachedGroupName() override
    {
        const QStringList& names = dmQV().CachedGroupNames;
        return names.isEmpty() ? FirstGroupName : names.first();
    }
};
