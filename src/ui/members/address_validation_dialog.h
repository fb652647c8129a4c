#pragma once

class QWidget;
struct AddressValidationChoice;

/// "Validate E-mail Addresses...": which members and how. displayedAvailable tells that the window shows members
/// that can be checked; otherwise all members are checked. The choice goes in as last saved and comes out as chosen;
/// true on OK.
bool PromptAddressValidation(QWidget* owner, bool displayedAvailable, AddressValidationChoice& choice);
