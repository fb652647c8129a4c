#pragma once

#include <QString>
#include <QStringList>

// The rules by which the list editor turns the lines that the user typed into the entries of a list: what is
// refused, asked about, converted or completed. Callers pass a sum of these bits; the values are stored with the
// callers' own settings, so they never change.
namespace EntryOption {
inline constexpr int LowerCase = 1;
inline constexpr int UpperCase = 2;
inline constexpr int NoBlanks = 4;               ///< Asks, then turns each blank into "_".
inline constexpr int NoCommasOrApostrophes = 8;  ///< Asks, then turns each comma and apostrophe into "_".
inline constexpr int WebSubmissionSubject = 16;  ///< Refuses lines that start with a command word.
inline constexpr int AddressPattern = 32;        ///< "*@" in front of a line without "@".
inline constexpr int DomainPattern = 64;         ///< "." in front without a ".", then "*" without a "*".
inline constexpr int NoBreakCharacters = 128;    ///< Refuses lines with a blank, a comma or a full stop.
inline constexpr int KeepAsTyped = 256;          ///< Typed order, duplicates kept, lines not trimmed.
}  // namespace EntryOption

/// The entries that the lines give under the options. Each line that breaks a rule is refused or asked about
/// through the prompts, one prompt a line. Without KeepAsTyped the result is sorted, ignoring case, and holds each
/// entry once.
QStringList ConvertEntryLines(const QStringList& lines, int options);

/// The entries of a comma-separated text, and the text of entries.
QStringList SplitEntriesText(const QString& text);
QString JoinEntriesText(const QStringList& entries);
