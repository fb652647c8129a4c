#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What the address-list prompt does with the lines that the user typed, and what it asks of the rest of the
// program. The list dialog itself is a window; this is the part that runs without one.

/// The rest of the program, as the address prompts reach it. Each layer that owns a piece puts its routine into its
/// slot at start-up; until then the defaults hold.
struct AddressPromptServices {
    /// An address of the excluded domain, which is never used. By default there is none.
    std::function<bool(const QString& address)> IsRestrictedAddress = [](const QString&) { return false; };
    /// The comma list of addresses and "*@domain" entries that never get mail. By default the settings' own.
    std::function<QString()> NeverSendList;
    /// Whether an e-mail program is set, from which addresses can be collected. By default the settings say.
    std::function<bool()> HasEmailSoftware;
    /// Collects addresses from the user's e-mail program. By default there are none.
    std::function<QStringList()> AddressesFromEmailSoftware = [] { return QStringList(); };
    /// Lets the user choose members; their addresses. freeText tells that the box holds any text. By default none.
    std::function<QStringList(bool freeText)> ChooseMembers = [](bool) { return QStringList(); };
    /// The lines that pasted text gives. By default free text stays as it is; otherwise each address of the text
    /// becomes a line, unless the text is longer than 8000 characters.
    std::function<QString(const QString& text, bool freeText)> PastedText;
    /// Asks for a file and gives the lines to add; none when the choice is cancelled.
    std::function<QStringList(bool freeText)> LinesFromFile;

    AddressPromptServices();
};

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
