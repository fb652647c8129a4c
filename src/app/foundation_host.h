#pragma once

#include "foundation/foundation_host.h"

// The program's answers to what the foundation asks of the layers above it.

/// Members' references and the full address check from the list, tokens from the composition, the excluded domain,
/// the retrieval accounts, the open list's groups and the web-form schemas. ConnectLayers provides it.
class ProgramFoundationHost : public FoundationHost {
public:
    bool IsUIDAddress(const QString& text) override;
    TSmtpAddress GetAddressFromUID(const QString& text) override;
    bool IsValidEmailAddress(const QString& text) override;
    bool HasPersonalizationField(const QString& text) override;
    bool IsRestrictedAddress(const QString& address) override;
    bool HasEnabledPopAccount() override;
    QString FirstCachedGroupName() override;
    bool OutlookIs64Bit() override;
    void ClearSchemaNameCache() override;
};
