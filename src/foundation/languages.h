#pragma once

#include <QString>
#include <QStringList>

// The languages that acknowledgements, members and web-form submissions can be in, by two-letter code. Some codes
// and names differ from the usual standards; members' records and settings hold them as they are, so they stay.

struct TLanguageRecord {
    const char* Code;  ///< Two lower-case letters.
    const char* Name;
};

/// The table in its order.
QList<TLanguageRecord> LanguageTable();

/// The name of a code, ignoring its case; empty when the code is not in the table.
QString LanguageCodeToName(QStringView code);
/// The code of a name (ignoring the case of a to z) or of a two-letter text, which is taken as it stands; otherwise
/// the first two characters of the default.
QString LanguageToCode(QStringView text, QStringView defaultCode);
/// Replaces the list by the codes or the names of the table, in table order.
void FillLanguageList(QStringList& list, bool codes);

/// The last language found, which answers a repeated look-up at once.
struct LanguageLookupCache {
    QString Code;
    QString Name;
};
