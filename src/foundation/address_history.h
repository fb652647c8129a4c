#pragma once

#include "foundation/smtp_address.h"

#include <QString>
#include <QStringList>

// The addresses that the user chose before, kept for the drop-down address boxes: one file a purpose in the settings
// folder, one entry a line, each a display name with the address in angle brackets, or a bare address.

namespace AddressHistory {
inline constexpr auto Admin = "AdminAddresses.ddt";  ///< Sender, reply and administrator addresses.
inline constexpr auto To = "ToAddresses.ddt";
inline constexpr auto Cc = "CcAddresses.ddt";  ///< Also the copies of auto-responder replies.
inline constexpr auto Bcc = "BccAddresses.ddt";

/// The entries of a box that stand for no address and for editing the history.
inline constexpr auto NoneEntry = "None";
inline constexpr auto EditEntry = "Edit Addresses...";
/// How many addresses a box keeps below the one that is put on top.
inline constexpr int MaxKept = 10;
}  // namespace AddressHistory

/// The full path of a history file; a name alone lies in the settings folder.
QString AddressHistoryPath(const QString& historyFile);

/// An entry that holds an address: not empty, not "None" and not "Edit Addresses...".
bool IsAddressEntry(const QString& entry);
/// The entries that hold addresses, in order.
QStringList AddressEntries(const QStringList& entries);
/// The address of an entry; empty for the entries that hold none.
TSmtpAddress AddressOfEntry(const QString& entry);

/// The address entries of a history file. False when the file is missing or cannot be read; entries is then
/// unchanged.
bool ReadAddressHistory(const QString& historyFile, QStringList& entries);
/// Writes the address entries, one a line. False when the file cannot be written.
bool WriteAddressHistory(const QString& historyFile, const QStringList& entries);

/// Puts an address first among a box's entries, and gives the entry to select; -1 when nothing is to change. An empty
/// address moves "None" to the top, when there is that entry. Any other takes the place of the entry that held it
/// before, and the last addresses go while more than MaxKept remain; "None" and "Edit Addresses..." stay.
int PutAddressOnTop(QStringList& entries, const TSmtpAddress& address);
