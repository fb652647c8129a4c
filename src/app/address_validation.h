#pragma once

#include <functional>

// Checking the members' addresses without sending anything: the members chosen go into a recipient table, and the
// built-in engine checks each domain, or each address at its mail exchanger, writing the result to the member as
// validated or failed, with its history. The recipient table is a scratch table, deleted at the end.

/// Which members a validation checks. The values are the order of the choices in the validation window.
enum class ValidatedMembers { Displayed = 0, NeverValidated = 1, All = 2 };

/// How a validation checks. The method keeps the index that Settings.ini stores: 0 the domains, settled from the last
/// runs' results where it can, 1 the domains, 2 each address at its mail exchanger.
struct AddressValidationChoice {
    ValidatedMembers Members = ValidatedMembers::Displayed;
    int Method = 1;
    int ThreadCount = 5;  ///< Connections at once, 1 to 100; only the address check uses more than one.
    int TimeOut = 60;     ///< The connect time-out in seconds, 10 to 240.
};

/// The last choices, from the section Validate_Defaults of Settings.ini; a value that is no number, or a file that
/// cannot be read, gives the default.
AddressValidationChoice LoadValidationDefaults();
/// Errors are ignored: the next validation then offers the defaults.
void SaveValidationDefaults(const AddressValidationChoice& choice);

/// Asks for the choice (false: cancelled), builds the recipients and runs the check. True when the check ran and
/// reported success.
bool ValidateMemberAddresses(const std::function<bool(AddressValidationChoice& choice)>& ask);
