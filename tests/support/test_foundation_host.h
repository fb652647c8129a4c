#pragma once

#include "foundation/email_address.h"
#include "foundation/foundation_host.h"
#include "platform/program_state.h"

#include <functional>
#include <utility>

/// The foundation's host of a test. Unless the test sets an answer here, it answers as a program of the foundation
/// alone would: no member references, the quick look of LooksLikeEmailAddress, a "%" with another after it for a
/// token, no excluded domain, no retrieval account, no open list, no 64-bit mail program. ProgramTest gives one.
class TestFoundationHost : public FoundationHost {
public:
    std::function<bool(const QString& text)> UIDAddress;
    std::function<TSmtpAddress(const QString& text)> AddressFromUID;
    std::function<bool(const QString& text)> ValidEmailAddress;
    std::function<bool(const QString& text)> PersonalizationField;
    std::function<bool(const QString& address)> RestrictedAddress;
    bool EnabledPopAccount = false;
    QString FirstGroupName;
    bool Outlook64Bit = false;
    std::function<void()> SchemaSaved;

    /// The program's FoundationHost when a test or its fixture gave one of this kind, else a fresh one given now.
    static TestFoundationHost& Use()
    {
        if (auto* host = FoundationHostGiven() ? dynamic_cast<TestFoundationHost*>(&Foundation()) : nullptr)
            return *host;
        return UseFresh<TestFoundationHost>();
    }

    /// A fresh host of the kind, owned by the test's program, given as the program's FoundationHost.
    template <class Host, class... Args>
    static Host& UseFresh(Args&&... args)
    {
        Host& host = Provide<Host, Host>(std::forward<Args>(args)...);
        SetFoundationHost(host);
        return host;
    }

    bool IsUIDAddress(const QString& text) override { return UIDAddress && UIDAddress(text); }
    TSmtpAddress GetAddressFromUID(const QString& text) override
    {
        return AddressFromUID ? AddressFromUID(text) : TSmtpAddress();
    }
    bool IsValidEmailAddress(const QString& text) override
    {
        return ValidEmailAddress ? ValidEmailAddress(text) : LooksLikeEmailAddress(text);
    }
    bool HasPersonalizationField(const QString& text) override
    {
        if (PersonalizationField)
            return PersonalizationField(text);
        const qsizetype first = text.indexOf(u'%');
        return first >= 0 && text.indexOf(u'%', first + 1) > first;
    }
    bool IsRestrictedAddress(const QString& address) override
    {
        return RestrictedAddress && RestrictedAddress(address);
    }
    bool HasEnabledPopAccount() override { return EnabledPopAccount; }
    QString FirstCachedGroupName() override { return FirstGroupName; }
    bool OutlookIs64Bit() override { return Outlook64Bit; }
    void ClearSchemaNameCache() override
    {
        if (SchemaSaved)
            SchemaSaved();
    }
};
