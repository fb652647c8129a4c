#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>

/// The kinds of row of the shipped lookup table. The table stores these numbers.
enum class LookupType {
    CountryOfTld = 1,       ///< A top-level domain gives the name of its country.
    LanguageOfCountry = 2,  ///< A country's name gives its language.
    CountryAliases = 3,     ///< A country's name gives its other names and codes, as a comma list.
    KnownTld = 4,           ///< A top-level domain that has a row is known.
};

/// The shipped, read-only table Lookup.dat: top-level domains, the countries they stand for, the countries'
/// languages and other names, and the list of known top-level domains.
///
/// It is asked for every new member, so the whole table is read once into memory: a key of each kind finds the
/// first row that has it, ignoring case. A table that cannot be read stays closed, and the next question tries
/// again.
class LookupTable {
public:
    LookupTable();

    /// The table's file: Lookup.dat among the shipped files. Setting another closes the table.
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& fileName);

    /// Reads the table unless it is open already. Raises EError when the file cannot be read.
    void Open();
    void Close();
    bool IsOpen() const { return m_open; }

    /// The value of the first row of that kind and key; empty when there is none or the table is closed.
    QString Value(LookupType type, const QString& key) const;
    /// The keys of the known top-level domains, in the table's order.
    const QStringList& KnownTlds() const { return m_knownTlds; }

    /// The last pair of countries that IsSameCountry compared, and its answer.
    struct SameCountryAnswer {
        QString A;
        QString B;
        bool Same = false;
        bool Valid = false;
    };
    SameCountryAnswer LastComparison;

private:
    QString m_fileName;
    bool m_open = false;
    std::array<QHash<QString, QString>, 5> m_values;  ///< By kind, then by the folded key.
    QStringList m_knownTlds;
};

/// Opens the program's lookup table when it is not open. A failure is logged and shown as a warning, and leaves the
/// table closed. Gives whether the table is open.
bool CheckOpenLookupTable();
/// Closes the table; the program does so when it ends.
void CheckCloseLookupTable();

/// The value of the row of that kind whose key equals Key, ignoring case; empty when there is no such row or the
/// table cannot be opened.
QString GetValueFromLookupTable(LookupType type, const QString& key);

/// "USA" for "COM", else the country of the top-level domain from the table.
QString GetCountryOfTLD(const QString& tld);
/// "English" for "USA", else the country's language from the table.
QString GetLanguageOfCountry(const QString& country);
/// The other names and codes of a country, as a comma list.
QString GetCountryAliases(const QString& country);
/// The two texts name one country: they are equal ignoring case, or B is one of A's other names.
bool IsSameCountry(const QString& a, const QString& b);
inline bool SameCountry(const QString& a, const QString& b)
{
    return IsSameCountry(a, b);
}

/// The known top-level domains in the table's order. With omitInternational the long internationalised ones
/// (beginning "XN-" and longer than 6 characters) are left out, as the value lists of the filters want.
QStringList GetTLDList(bool omitInternational);
/// False only when the table is open and has no row for the top-level domain of the address.
bool EmailAddressHasKnownTLD(const QString& address);
