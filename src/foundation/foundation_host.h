#pragma once

#include "foundation/smtp_address.h"

#include <QString>

// What the text, address and settings records ask of the layers above them: the members' references and the full
// address check, message tokens, the excluded domain, and a few facts of the open list and the mail programs.

/// The program as the foundation's value types, records and free routines reach it upward, through Foundation().
/// The program's answers are those of ProgramFoundationHost (app/foundation_host.h), which ConnectLayers gives.
class FoundationHost {
public:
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

/// Gives the program's FoundationHost, owned by the program's state, before anything runs: ConnectLayers in the
/// program, the add-in host's start, ProgramTest in a test.
void SetFoundationHost(FoundationHost& host);
bool FoundationHostGiven();
/// The program's FoundationHost. An address, an address list or a settings record has no object to ask and is made
/// in every layer, so this is the one place where they read it; a routine that reaches it before the program gave
/// one stops at once.
FoundationHost& Foundation();
