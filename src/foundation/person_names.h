#pragma once

#include <QString>

// People's names as they come in mail and imports: in one case, last name first with a comma, with titles and
// surname prefixes, and turned into a first name and a last name that read well.

/// The letters of the text are all lower case (and there is at least one).
bool IsAllLowerCase(QStringView text);
/// The letters of the text are all upper case (and there is at least one).
bool IsAllUpperCase(QStringView text);

/// A last name: one written all in lower case, or in upper case and longer than 5 characters, gets proper case;
/// any other keeps its inner capitals ("McDonald", "IBM") and only gets an upper-case start and last word.
QString CapitalizeName(QStringView name);
/// A first name: one written in one case gets proper case; any other only gets its last word upper-cased.
QString CapitalizeFirstName(QStringView name);
/// Trimmed, upper case after blanks, "-" and "."; a name in one case is lowered first, any other keeps its capitals.
QString ProperCaseName(QStringView name);

/// The text begins with "van", "de", "von der" and the like, followed by a blank.
bool StartsWithSurnamePrefix(QStringView text);

/// First and last name, capitalised and joined by a blank.
QString MakeFullName(QStringView first, QStringView last);
/// "Lee, Ann" becomes "Ann Lee"; a text without such a comma is only capitalised. With guardPrefixes two words
/// before the comma are taken for a last name only when they start with a surname prefix ("van Dam, Piet").
QString NormalizeFullName(QStringView text, bool guardPrefixes);

struct FullNameParts {
    QString First;
    QString Last;
};
/// Takes a full name apart, leaving out titles ("Dr.", "Mrs "), keeping surname prefixes with the last name, and,
/// unless keepInitials, dropping a first name that is only an initial.
FullNameParts SplitFullName(QStringView text, bool keepInitials);
QString ExtractFirstName(QStringView text, bool keepInitials);
/// The last name of SplitFullName, with initials kept.
QString ExtractLastName(QStringView text);
