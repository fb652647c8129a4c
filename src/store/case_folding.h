#pragma once

#include <QString>
#include <QStringView>

#include <optional>

struct sqlite3;

// What "ignoring case" means wherever the store compares text: both sides are folded by one Unicode case folding,
// and then compared as they stand. The folding is Unicode's simple one (each character to one character: "MÜLLER",
// "Müller" and "müller" meet, "Σ", "σ" and "ς" meet, "ẞ" meets "ß", while "ß" does not meet "SS" and the Turkish
// dotless "ı" stays apart from "I" and "i", as the default folding has it), with one change: the two characters
// whose folding lands in ASCII, the Kelvin sign and the long s, keep their own form.
//
// Why this shape, and not a collation of our own declared in the files:
// - Text columns and their indexes stay declared COLLATE NOCASE, the engine's own collation, which folds A to Z
//   only. A list written by this program opens and checks clean in any other program that reads the format, and an
//   old list needs no rebuilt index: an index is always consistent with the collation that built it. A collation of
//   our own in the files would make every other reader fail on them, and replacing NOCASE on our connections would
//   leave the old lists' indexes out of order.
// - With ASCII folded as NOCASE folds it, and nothing else folded into ASCII (hence the change above), a text made
//   only of ASCII meets exactly the texts that NOCASE says are equal to it, and orders against every text as NOCASE
//   orders it. So a comparison with an ASCII value, which is nearly every look-up of an address, is left to the
//   column and keeps its index; only a value with other letters is compared through the folding registered here. Its
//   ASCII beginning still narrows the search to a range of the index (NocaseRangeOfAsciiLead), since folding keeps
//   ASCII in its place.
// - Folding one character to one keeps a text's length, so LIKE's "_" and SUBSTR count the same characters before
//   and after.
//
// Every connection that Database opens has the function casefold(X) (NULL stays NULL) and the collation CASEFOLD,
// both deterministic; each takes any bytes, and a byte that is no part of a valid UTF-8 character is kept as it is.

/// The text folded as the store folds it to ignore case.
QString FoldCase(QStringView text);
/// Whether the text is all ASCII: then the engine's NOCASE compares it exactly as the folding would.
bool IsAsciiText(QStringView text);

/// Under NOCASE, the range of texts that begin with a text's leading ASCII: From <= text < Before. Nothing when the
/// text has no ASCII at its start.
struct NocaseRange {
    QString From;
    QString Before;
};
std::optional<NocaseRange> NocaseRangeOfAsciiLead(QStringView text);

/// The bytes folded as FoldCase folds the text that they encode.
QByteArray FoldCaseUtf8(QByteArrayView text);

/// Registers casefold() and CASEFOLD on a connection. Raises EDatabaseError when the engine refuses.
void RegisterCaseFolding(sqlite3* connection);
