/*
 * Turns the number of a processing failure into a short text or a full sentence. Both come from
 * one table whose row position is the code, and the row also says which values fill the sentence.
 * The caller supplies the address and a detail; domains, top-level domains and the reason an
 * address is invalid are worked out here. One code, for an invalid new address, builds its
 * sentence outside the table.
 */
#include "database/failure_codes.h"

#include "database/data_module.h"
#include "database/list_host.h"
#include "foundation/email_address.h"
#include "foundation/format.h"

#include <array>

namespace {

/// What fills the places of a sentence, in their order.
enum class Fill { None, Address, Group, AddressGroup, AddressReason, Domain, AddressTld };

// One row of the table. The kind in Values must supply as many values as Sentence has %s marks,
// and in the same order: AddressGroup for two marks, None for a sentence without any. Rows must
// stay in the order of the codes, since nothing in a row names its code.
struct FailureCode {
    const char* Text;
    const char* Sentence;  ///< Null for the default sentence.
    Fill Values;
};

constexpr char kDefaultText[] = "Unknown Error";
constexpr char kDefaultSentence[] = "An unexpected error was encountered during processing";

// NewAddressInvalid has no sentence in the table: its sentence depends on whether a new address was given.
constexpr std::array<FailureCode, ProcessingFailure::AlreadyInList + 1> kFailureCodes = {{
    {kDefaultText, kDefaultSentence, Fill::None},
    {"Address not found", "The address to modify (%s) was not found in the mailing list", Fill::Address},
    {"New address is invalid", nullptr, Fill::None},
    {"Invalid group specified", "The group (%s) that the user attempted to join is not valid", Fill::Group},
    {"Address not found in mailing list", "The address (%s) to remove could not be found in the mailing list",
     Fill::Address},
    {"Address contains text in Blocked list",
     "Text was found in the address (%s) that is blocked by your rules so was not added", Fill::Address},
    {"Invalid e-mail address", "The subscribe address specified (%s) is not valid: %s", Fill::AddressReason},
    {"Address found in Blocked list", "The address (%s) is listed in the Blocked Addresses list and was not added",
     Fill::Address},
    {"Invalid group specified", "The group (%s) that the user attempted to unsubscribe from is not valid", Fill::Group},
    {"Address found in Unsubscribed list",
     "The address (%s) is listed in the Unsubscribed Addresses list so was not added", Fill::Address},
    {"Address not found in group", "The address to remove (%s) was not found in the group, \"%s\"", Fill::AddressGroup},
    {"User from blocked country",
     "The user is from a country that is listed in your blocked countries so was not added", Fill::None},
    {"Group is locked", "The group (%s) that the user attempted to join does not allow new members", Fill::Group},
    {"Invalid mailing list message", kDefaultSentence, Fill::None},
    {"Address contains text in Blocked list",
     "Text was found in the address (%s) that is blocked by your rules so was not added", Fill::Address},
    {"Subscription was blocked by Administrator",
     "The administrator blocked the addition of the address (%s) to the mailing list", Fill::Address},
    {"Domain found in Blocked list", "The domain (%s) is listed in the Blocked Addresses list and was not added",
     Fill::Domain},
    {"Address previously removed as undeliverable",
     "The address (%s) was previously removed after too many undeliverable messages", Fill::Address},
    {"No addresses of domain found", "No addresses of the domain, %s, were found in the mailing list", Fill::Domain},
    {"Address already exists in the group",
     "The address (%s) could not be subscribed because it already exists in the group, \"%s\"", Fill::AddressGroup},
    {"Address has an invalid top-level domain", "The address (%s) has an invalid (or unknown) Top-Level Domain, \"%s\"",
     Fill::AddressTld},
    {"No group specified", "The user did not specify a group to join", Fill::None},
    {"No group specified", "The user did not specify a group from which to unsubscribe", Fill::None},
    {"Address already exists in the mailing list",
     "The address (%s) could not be subscribed because it already exists in the mailing list", Fill::Address},
}};

const FailureCode& FailureCodeOf(int code)
{
    // Zero, negative codes and codes past the end all give the first row, "Unknown Error", so the
    // index never leaves the table. Code 12 gives "Group is locked".
    return code > 0 && code < static_cast<int>(kFailureCodes.size()) ? kFailureCodes[code] : kFailureCodes[0];
}

QString InvalidAddressReason(const QString& text)
{
    // The text is first reduced to its SMTP address, so the host judges that form and not the raw
    // text.
    return dmQV().Host().InvalidAddressReason(TextToSmtpAddress(text));
}

}  // namespace

QString GetFailureCodeText(int code)
{
    return FailureCodeOf(code).Text;
}

// What detail means depends on the code: the new address for NewAddressInvalid, the group for the
// group kinds, and nothing for the rest, which ignore it. For code 10 with the detail "News", the
// address fills the first mark and News the second, between the quotes.
QString GetFailureDescription(int code, const QString& address, const QString& detail)
{
    // Must come before the table is used, because this row has a null sentence. An empty detail
    // means that no new address was given, which is a different message from an invalid one.
    if (code == ProcessingFailure::NewAddressInvalid) {
        if (detail.isEmpty())
            return QStringLiteral("A new address has not been specified");
        return Format("The new address (%s) is not valid: %s", detail, InvalidAddressReason(detail));
    }
    const FailureCode& failure = FailureCodeOf(code);
    const QString sentence = failure.Sentence;
    switch (failure.Values) {
    case Fill::None: return sentence;
    case Fill::Address: return Format(sentence, address);
    case Fill::Group: return Format(sentence, detail);
    case Fill::AddressGroup: return Format(sentence, address, detail);
    // The reason is worked out anew from the address at the time of the call; the failure code
    // does not carry it.
    case Fill::AddressReason: return Format(sentence, address, InvalidAddressReason(address));
    case Fill::Domain: return Format(sentence, ExtractDomain(address, true, true));
    case Fill::AddressTld: return Format(sentence, address, ExtractTopLevelDomain(address));
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers
    // that check enumerations can point out a new kind that lacks a case.
    return sentence;
}
