#pragma once

#include "foundation/smtp_address.h"

#include <QString>

class QComboBox;
class QWidget;

// The drop-down address boxes: the addresses used before, from a history file (AddressHistory::To and the others,
// foundation/address_history.h), optionally "None" for no address and, last, "Edit Addresses..." to edit the history.

/// Puts the address on top of the box's entries and selects it; an empty one selects "None" when the box has it.
void SetEmailAddressCombo(QComboBox& combo, const TSmtpAddress& address);
/// Fills the box from its history file, with the current address on top.
void LoadEmailAddressCombo(QComboBox& combo, const TSmtpAddress& current, const QString& historyFile,
                           bool withEditEntry, bool withNoneEntry);
/// The chosen address; empty for none, "None" and "Edit Addresses...".
TSmtpAddress GetEmailAddressFromCombo(const QComboBox& combo);
/// The "Specify..." button beside a box: asks for an address, starting from the chosen one or else the default,
/// puts it on top and writes the history. True when the user chose one.
bool AskEmailAddressForCombo(QWidget* owner, QComboBox& combo, const TSmtpAddress& defaultAddress,
                             const QString& historyFile, const QString& prompt);
/// "Edit Addresses..." chosen in a box: edits the history and loads the box again. True when the history changed.
bool EditEmailAddressComboList(QComboBox& combo, const TSmtpAddress& current, const QString& historyFile,
                               bool withEditEntry, bool withNoneEntry);
/// Gives each entry its picture: an address, "None" and "Edit Addresses...".
void DrawEmailAddressComboItems(QComboBox& combo);
/// Lets "Edit Addresses..." edit the history whenever the user chooses it in the box.
void ConnectEditAddressesEntry(QComboBox& combo, const QString& historyFile, bool withNoneEntry);
