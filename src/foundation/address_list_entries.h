#pragma once

#include <QString>
#include <QStringList>

// What the address-list prompt does with the lines that the user typed. The list dialog itself is a window; this is
// the part that runs without one. The excluded domain comes from FoundationHost.

/// The comma list of addresses and "*@domain" entries that never get mail, as the settings file holds it.
QString NeverSendList();
/// Whether an e-mail program is set, from which addresses can be collected.
bool HasEmailSoftware();
/// The lines that pasted text gives: free text stays as it is; otherwise each address of the text becomes a line,
/// unless the text is longer than 8000 characters.
QString PastedAddressLines(const QString& text, bool freeText);
/// Asks for a text file and gives its lines; none when the choice is cancelled.
QStringList LinesOfChosenFile();

struct AddressListOptions {
    bool FreeText = false;        ///< The lines may be any text, not only addresses.
    bool DropRestricted = false;  ///< Leaves out addresses of the excluded domain.
    bool Clean = false;           ///< Keeps only the bare address of each line.
};

/// The list that the lines give without the validity check: each line as typed (cleaned and dropped as asked), a
/// line that starts with "@" as the domain pattern "*@...", and each entry once, ignoring case.
QStringList CollectAddressLines(const QStringList& lines, const AddressListOptions& options);

struct CheckedAddresses {
    QStringList Accepted;  ///< Trimmed, each once, ignoring case.
    QStringList Rejected;
};
/// The validity check: each trimmed line passes when it is not restricted, not on the never-send list and a valid
/// address. Shows the progress with Cancel; a cancel keeps what was accepted so far.
CheckedAddresses CheckAddressLines(const QStringList& lines);

/// The heading of the list of rejected addresses; with ask, followed by the question whether to go on.
QString AddressFailureHeading(qsizetype count, bool ask);
