#pragma once

#include <QString>
#include <QStringList>

/// One party of a message: a bare address and a display name that may be empty. Address may also hold a
/// personalization token, or a member reference ("UID" and a member ID) that has not been resolved yet.
struct TSmtpAddress {
    QString Name;
    QString Address;

    /// A member reference becomes that member's address and name; any other text is taken apart by
    /// SplitAddressAndName, which also takes the name from the address text when name is empty.
    void Assign(const QString& address, const QString& name, bool normalise = false);
    /// Takes apart a text such as "Ann Lee <ann@example.org>", without looking up member references.
    void SetText(const QString& text);
    void Clear() { *this = TSmtpAddress(); }
    void Init() { Clear(); }

    /// Address, trimmed.
    QString GetAddress() const;
    /// "Name <address>", or the address alone.
    QString GetDisplayText() const;
    bool IsEmpty() const;
    bool HasAddress() const { return !IsEmpty(); }
    /// The name has a blank after its first character: first and last name.
    bool HasFullName() const;
    /// Passes the address check, or is a personalization token that becomes an address for each recipient.
    bool IsValid() const;

    static bool SameDisplayText(const TSmtpAddress& a, const TSmtpAddress& b);
    static bool Differs(const TSmtpAddress& a, const TSmtpAddress& b) { return !SameDisplayText(a, b); }
    /// The addresses alone are equal; names do not count.
    static bool SameAddress(const TSmtpAddress& a, const TSmtpAddress& b);
};

TSmtpAddress MakeSmtpAddress(const QString& address, const QString& name = {}, bool normalise = false);
TSmtpAddress TextToSmtpAddress(const QString& text, bool normalise = false);

/// Whether a list of lower-case entries holds the address (byAddress), or the wildcard of its domain (byDomain).
bool AddressInList(const TSmtpAddress& address, const QStringList& list, bool byAddress, bool byDomain);
/// The index of the first line whose bare address is the address; -1 when there is none. A sorted list is also
/// searched for a line that is the display text or the address itself.
int FindAddressInStrings(const TSmtpAddress& address, const QStringList& strings, bool sorted = false);
