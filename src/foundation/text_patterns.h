#pragma once

#include <QFlags>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Text routines built on regular expressions: the picture sources of an HTML message, personalization tokens and
// their suffixes, e-mail addresses and member UIDs in free text, and the clean-up of HTML that word processors
// leave behind. Every pattern is compiled once.

/// An e-mail address in free text, as bounce and list processing pick them out. The part before the "@" may hold
/// "+" and "'" except as its first character, so that "ann+news@x.org" is found whole. Everything that looks for
/// addresses in text uses this one pattern.
const QRegularExpression& EmailAddressPattern();

/// A member UID in free text: "UID" and digits, in any case. Group 1 holds the digits.
const QRegularExpression& MemberUidPattern();

/// One personalization token such as "%FirstName%" or "%Field:City.UPCASE%", in any case and on one line. It takes
/// the shortest match, so that two tokens on one line stay two tokens.
const QRegularExpression& PersonalizationTokenPattern();

// Picture sources

struct ImageSourceSearch {
    bool IncludeImages = true;   ///< Image tags and VML image data.
    bool AllowUnquoted = false;  ///< Also sources written without quotes.
    bool IncludeTableBackgrounds = false;
    bool IncludeBodyBackground = false;
};

struct ImageSources {
    QStringList Sources;  ///< In the order of the searches; a picture used twice is listed twice.
    QString FirstSource;
};

/// The sources of the pictures of an HTML text: images first, then the body background, the table and cell
/// backgrounds, and last an unquoted body background.
ImageSources FindHtmlImageSources(const QString& html, ImageSourceSearch search);
/// Every picture source: images and all backgrounds.
QStringList CollectImageSources(const QString& html, bool allowUnquoted);
/// The first body background picture, or empty.
QString BodyBackgroundSource(const QString& html, bool allowUnquoted);

// Personalization tokens

/// The suffixes of a personalization token. The values are bit positions that stored texts keep.
enum class TokenSuffix { Enc = 1, Link = 2, TiCase = 4, UpCase = 8, LoCase = 16 };
Q_DECLARE_FLAGS(TokenSuffixes, TokenSuffix)
Q_DECLARE_OPERATORS_FOR_FLAGS(TokenSuffixes)

/// The suffixes that a token carries, such as ".ENC" and ".LINK" in the EMAIL token, ignoring case. The closing
/// "%" may be left out.
TokenSuffixes TokenSuffixFlags(QStringView token);
/// The token without its suffixes: the EMAIL token with ".ENC.LINK" gives "%EMAIL%".
QString StripTokenSuffixes(const QString& token);
/// Whether the text holds a personalization token. With a list, every token is added to it in text order,
/// without its suffixes when stripSuffixes.
bool GetPersonalizationTokens(const QString& text, QStringList* list = nullptr, bool stripSuffixes = false);

/// Adds every e-mail address of the text to the list in text order, and with alsoUids then every member UID
/// ("UID" and its digits).
void ExtractEmailAddressesFromText(const QString& text, QStringList& list, bool alsoUids);

// HTML patching

/// Replaces group 1 of the first match by the replacement and searches again from the start, until the pattern no
/// longer matches. Group 1 must take part in every match and the replacement must not make a new match; a match
/// without group 1, or a replacement that changes nothing, ends the work.
QString ReplaceFirstGroup(const QRegularExpression& pattern, QString text, const QString& replacement);
/// Every "&amp;" inside an http or https address becomes "&"; elsewhere it stays.
QString UnescapeUrlAmpersands(const QString& html);
/// Removes the "mso-" styles, language attributes and "Mso" classes that word processors write into HTML.
QString CleanWordHtml(const QString& html);
/// The text holds the paragraph tags of a word processor.
bool HasWordParagraphTags(QStringView html);
/// Fills an empty title, or adds a title to the head when there is none. A title that is set stays.
QString SetHtmlTitle(const QString& html, const QString& title);
/// Removes every style block, each from its "<style" to the nearest "</style>", and keeps the text between them.
/// A headInsert that is not empty goes on a line of its own after every "<HEAD>".
QString RemoveStyleBlocks(const QString& html, const QString& headInsert = {});
