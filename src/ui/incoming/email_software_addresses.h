#pragma once

#include <QStringList>

// The main window's address collection from the user's e-mail program: its mail folders, its address book, or items
// named by EntryID. The e-mail program chosen in the options picks the wizard's source.

/// Collects addresses: from the address book with fromEmailSoftware, else from a mail folder that the user chooses,
/// or from the items of entryIDs when given (shown for choosing the parts of the messages with showDialog, else
/// collected at once). With lines the addresses are appended to them; without, they go to the add-addresses
/// dialog unless the wizard's own second page handled them.
void GetAddressesFromOutlook(bool fromEmailSoftware, QStringList* lines = nullptr,
                             const QStringList* entryIDs = nullptr, bool showDialog = true);

/// Collects addresses from a mail folder that the user chooses, as lines for an address list.
QStringList CollectAddressLinesFromEmailSoftware();
