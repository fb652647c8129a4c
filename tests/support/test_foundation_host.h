#pragma once

#include "foundation/foundation_host.h"
#include "platform/program_state.h"

#include <functional>

/// The foundation's host of a test: the layer's own answers, except those that the test sets here.
class TestFoundationHost : public FoundationAlone {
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

    /// The program's FoundationHost when a test or its fixture provided one, else a fresh one provided now.
    static TestFoundationHost& Use()
    {
        if (auto* host = dynamic_cast<TestFoundationHost*>(&Foundation()))
            return *host;
        return Provide<FoundationHost, TestFoundationHost>();
    }

    bool IsUIDAddress(const QString& text) override
    {
        return UIDAddress ? UIDAddress(text) : FoundationAlone::IsUIDAddress(text);
    }
    TSmtpAddress GetAddressFromUID(const QString& text) override
    {
        return AddressFromUID ? AddressFromUID(text) : FoundationAlone::GetAddressFromUID(text);
    }
    bool IsValidEmailAddress(const QString& text) override
    {
        return ValidEmailAddress ? ValidEmailAddress(text) : FoundationAlone::IsValidEmailAddress(text);
    }
    bool HasPersonalizationField(const QString& text) override
    {
        return PersonalizationField ? PersonalizationField(text) : FoundationAlone::HasPersonalizationField(text);
    }
    bool IsRestrictedAddress(const QString& address) override
    {
        return RestrictedAddress ? RestrictedAddress(address) : FoundationAlone::IsRestrictedAddress(address);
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
