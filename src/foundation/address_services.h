#pragma once

#include "foundation/smtp_address.h"

#include <functional>

/// What the address records ask of the layers above them: the members' references, the address checker of
/// incoming mail, and the personalization tokens of messages. Each layer puts its own routine into its slot at
/// start-up; until then the defaults below hold, so that a program without those layers still works.
struct AddressServices {
    /// "UID" and a member ID. By default there are no member references.
    std::function<bool(const QString& text)> IsUIDAddress = [](const QString&) { return false; };
    /// The address and name of the member that a reference names; an empty address when there is no such member.
    std::function<TSmtpAddress(const QString& text)> GetAddressFromUID = [](const QString&) { return TSmtpAddress(); };
    /// The syntax check of one address. By default the quick look of LooksLikeEmailAddress.
    std::function<bool(const QString& text)> IsValidEmailAddress;
    /// The text holds a token such as %Email%: a "%" with another "%" after it.
    std::function<bool(const QString& text)> HasPersonalizationField;

    AddressServices();
};
