#pragma once

#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QString>

// Changing members' addresses, one address or every address of a domain, and recording that a member read or
// answered a message. Every failure of a change is written three ways: the old address's history, a processing-error
// row and the last result text; and, when asked, it is acknowledged to the member.

struct AddressChangeOptions {
    bool IgnoreRules = false;  ///< Neither the ignored domains nor the blocked lists apply.
    bool Interactive = false;  ///< Someone sits at the screen to be told and asked.
    bool SendAcknowledgement = false;
    DateTime Date;
    bool ByAdministrator = false;
};

/// One member's address. True also when the old address is no member's, so that a caller of many goes on.
bool ChangeEmailAddress(const TSmtpAddress& oldAddress, const TSmtpAddress& newAddress,
                        const AddressChangeOptions& options);
/// The entry of the callers: an old address "*@domain" changes every member of that domain, and while members may
/// share an address, every member of the old address changes.
bool ChangeEmailAddressOrDomain(const TSmtpAddress& oldAddress, const TSmtpAddress& newAddress,
                                const AddressChangeOptions& options);

/// A read receipt of the member with the address; false when the address is no member's.
bool RecordReadReceipt(const TSmtpAddress& address, const QString& detail, DateTime date);
/// A reply of the member with the address to our message.
bool RecordResponse(const TSmtpAddress& address, const QString& detail, DateTime date);
