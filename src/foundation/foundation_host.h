#pragma once

#include "foundation/smtp_address.h"

#include <QString>

// What the text, address and settings records ask of the layers above them: the members' references and the full
// address check, message tokens, the excluded domain, and a few facts of the open list and the mail programs.

class FoundationAlone;

/// The program as the foundation reaches it upward; the program's answers are those of ProgramFoundationHost
/// (app/foundation_host.h), which ConnectLayers provides. Until then, and in a program of this layer alone,
/// FoundationAlone answers.
class FoundationHost {
public:
    using Standby = FoundationAlone;

    virtual ~FoundationHost() = default;

    /// The text is "UID" and a member ID.
    virtual bool IsUIDAddress(const QString& text) = 0;
    /// The address and name of the member that a reference names; an empty address when there is no such member.
    virtual TSmtpAddress GetAddressFromUID(const QString& text) = 0;
    /// The syntax check of one address.
    virtual bool IsValidEmailAddress(const QString& text) = 0;
    /// The text holds a personalization token such as %Email%.
    virtual bool HasPersonalizationField(const QString& text) = 0;
    /// An address of the excluded mail domain, which is never used.
    virtual bool IsRestrictedAddress(const QString& address) = 0;
    /// An enabled retrieval account retrieves by POP3, so nobody is there to answer a question about a request.
    virtual bool HasEnabledPopAccount() = 0;
    /// The first name of the open list's cached groups, in name order; empty while no list is open or it has none.
    virtual QString FirstCachedGroupName() = 0;
    /// The installed mail program is a 64-bit build, which its extended messaging interface does not serve.
    virtual bool OutlookIs64Bit() = 0;
    /// A web-form schema was saved: the caches of schema display names are stale.
    virtual void ClearSchemaNameCache() = 0;
};

/// The answers of this layer on its own, for a program without the layers above (the add-in, a benchmark, a fuzz
/// target) and before ConnectLayers: no member references, the quick look of LooksLikeEmailAddress, a "%" with
/// another after it for a token, no excluded domain, no retrieval account, no open list, no 64-bit mail program.
class FoundationAlone : public FoundationHost {
public:
    bool IsUIDAddress(const QString&) override { return false; }
    TSmtpAddress GetAddressFromUID(const QString&) override { return {}; }
    bool IsValidEmailAddress(const QString& text) override;
    bool HasPersonalizationField(const QString& text) override;
    bool IsRestrictedAddress(const QString&) override { return false; }
    bool HasEnabledPopAccount() override { return false; }
    QString FirstCachedGroupName() override { return {}; }
    bool OutlookIs64Bit() override { return false; }
    void ClearSchemaNameCache() override {}
};

/// The program's FoundationHost.
FoundationHost& Foundation();
