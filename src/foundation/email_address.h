#pragma once

#include <QString>

// Address texts as people and programs write them: "Ann Lee <ann@example.org>", "ann@example.org [Ann Lee]",
// "MAILTO:ann@example.org", quoted names. These routines never fail: where there is nothing to return they give an
// empty text. Comparisons ignore case.

// Taking an address text apart

/// The bare address: the part in angle or square brackets, without a MAILTO: prefix, trimmed.
QString ExtractEmailAddress(QStringView text);
/// The text holds "<" or "[" and, after its first character, ">" or "]".
bool HasBracketedAddress(QStringView text);
/// Empty for a text that holds "@"; else the text without blanks and quotes around it.
QString CleanDisplayName(QStringView text);
/// The name before the "<" (or the "[" when there is no "<"), or the whole text when it has neither. A bare
/// address therefore gives an empty name.
QString ExtractDisplayName(QStringView text);
/// The display name, or the bare address when there is none.
QString ExtractDisplayNameOrAddress(QStringView text);

/// Makes a bare address and a clean name of what a caller was given: the name comes from the address text when it
/// is empty. With normalise, "lee, ann" becomes "Ann Lee". Line breaks and NULs in either become blanks first, so
/// that neither can reach a mail header or a server command as a line of its own.
void SplitAddressAndName(QString& address, QString& name, bool normalise);
/// "name <address>", or the address alone when there is no name to add. Line breaks and NULs become blanks.
QString FormatAddressWithName(QStringView address, QStringView name);

/// A quick look, no syntax check: an "@" neither first nor last, a "." after the first character, no blank.
bool LooksLikeEmailAddress(QStringView text);
/// A directory address ("/O=.../CN=...") rather than an Internet address.
bool IsExchangeAddress(QStringView text);

// Parts of an address

/// The part of the bare address before "@" (all of it when there is none).
QString ExtractUserName(QStringView text, bool capitalise = false);
/// The part after the first "@" (all of the text when there is none); without withTopLevel only up to the first ".".
QString ExtractDomain(QStringView text, bool withTopLevel = true, bool capitalise = false);
/// The part after the last "." (all of the text when there is none).
QString ExtractTopLevelDomain(QStringView text);
/// The domain, its first label dropped again and again while it is 8 characters or longer and holds a ".":
/// "www.abc.com" gives "abc.com", "news.example.org" gives "org".
QString DomainTail(QStringView text);
/// The user name of address at the domain of other.
QString ReplaceDomain(QStringView address, QStringView other);
/// "*@Example.org" for any address at example.org: the entry that stands for a whole domain in address lists.
QString DomainWildcard(QStringView text);
bool IsDomainWildcard(QStringView text);

// Comparing and matching

/// The bare addresses are equal. False when a is empty.
bool SameEmailAddress(QStringView a, QStringView b);
/// The address, or the wildcard of its domain, is an entry of a comma list written without blanks around commas.
bool AddressInCommaList(QStringView address, QStringView list);

/// The text as an integer, or the fallback taken as a byte (0 to 255) when it is no number.
int StrToIntOrDefault(QStringView text, int fallback);

/// The entries of a comma-separated address list, trimmed and without empty ones; a comma inside quotes separates
/// nothing, so "Lee, Ann" <ann@x.org> stays one entry.
QStringList SplitAddressCommaText(const QString& text);
