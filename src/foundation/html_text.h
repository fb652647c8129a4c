#pragma once

#include <QColor>
#include <QString>

// HTML message texts as plain strings, without a parser: tag and title tests on the first characters of a text,
// plain text to HTML, links, documents, insertions into the body, font sizes and colours, and the last preparation
// of a message before it is sent.
//
// Tag searches accept a tag as written, all upper case or all lower case, but not in mixed case, unless a routine
// says that it ignores case. Positions count from 0, and -1 means "not found".

// Tests and searches

/// The position of sub in text at or after from; else of sub in upper case, else of sub in lower case.
qsizetype FindTextAnyCase(QStringView sub, QStringView text, qsizetype from = 0);
/// "<HTML" in the first 200 characters, ignoring case.
bool HasHtmlTag(QStringView text);
/// "<BODY" in the first 1000 characters, ignoring case.
bool HasBodyTag(QStringView text);
/// "<!DOCTYPE" in the first 200 characters, ignoring case.
bool HasDoctype(QStringView text);
/// "<TITLE>" in the first 300 characters, ignoring case.
bool HasTitleTag(QStringView text);
/// The text after the first "<TITLE>" up to the next "<"; empty when either is missing.
QString GetHtmlTitle(const QString& html);
/// The text between the first opening tag and the closing tag after it. A bare name such as "title" gets its
/// brackets. Empty when either tag is missing or the content is shorter than 2 characters.
QString GetHtmlTagText(const QString& html, const QString& tag);
/// The position of "<HTML", "<html" or "<Html".
qsizetype FindHtmlTag(QStringView text);
bool IsWebUrl(QStringView text);
bool IsHttpsUrl(QStringView text);
bool IsFtpUrl(QStringView text);
bool IsCssFile(const QString& fileName);
/// "iso-8859-1" or "Windows-1252", ignoring case.
bool IsWesternCharset(QStringView name);

// Building and patching

/// Turns "<", ">" and the double quote into entities; an ampersand stays.
QString EscapeHtmlChars(QStringView text);
/// Writes every character beyond ASCII as a numeric character reference, so that the HTML reads the same in any
/// character set that contains ASCII.
QString EncodeHtmlEntities(QStringView html);

struct HtmlFromText {
    bool BrBeforeFirst = false;  ///< A "<BR>" before the first line as well.
    QString FontFace;            ///< Empty: no face.
    int PointSize = 0;           ///< 0: no size.
    bool LinkUrls = false;       ///< Links the first web address of each line.
};
/// Plain text as HTML: escaped, lines joined with "<BR>", wrapped in the font's size and face when given.
QString TextToHtml(const QString& text, const HtmlFromText& options = {});
/// Makes the first "http://" address of a line a link. The address ends before a blank, a comma or a double quote
/// (also an escaped one), or at the end of the line.
QString LinkFirstHttpUrl(const QString& line);
/// The text as a link to the address, or as a "mailto:" link when isEmail; the text alone when there is no address.
QString MakeHtmlLink(const QString& text, const QString& address, bool isEmail);
/// A style block holding the css; empty for empty css.
QString MakeStyleBlock(const QString& css);
/// A whole document around the body, with the css in its head.
QString MakeHtmlDocument(const QString& body, const QString& css = {});
/// Puts the text on a line of its own right after the opening body tag, or before everything when there is none.
/// A body tag inside a comment counts only when no other one is found.
QString InsertAtBodyStart(const QString& html, const QString& text);
/// Puts the text on a line of its own right before the last closing body tag, or after everything when there is
/// none.
QString InsertBeforeBodyEnd(const QString& html, const QString& text);
/// Removes every occurrence of the tag as found by FindTextAnyCase, at most 1001.
QString RemoveTagAnyCase(const QString& html, const QString& tag);
/// Breaks every line longer than 950 characters after a tab, blank, "-", "." or ">", joining the lines with CR LF.
/// It never breaks inside a personalization token, a condition tag or an attribute value, and then breaks at the
/// nearest place allowed, even if the line stays longer. A text without long lines is returned as it is.
QString WrapLongLines(const QString& text);
/// Adds the attribute to the HTML tag, unless the tag already holds it.
QString AddHtmlTagAttribute(const QString& html, const QString& attribute);
/// "%20" becomes a blank and "&amp;" an ampersand.
QString DecodeUrlSpaces(const QString& text);

struct HtmlMessagePreparation {
    bool SetTitle = false;
    QString Title;  ///< Plain text.
    bool AddDoctypeOnlyWhenMissing = false;
    bool RemovePreTags = false;
};
/// The last steps before an HTML message is sent: title, wrapped lines, plain ampersands in links, a whole document
/// and the document type line in front.
QString PrepareHtmlMessage(const QString& html, const HtmlMessagePreparation& options = {});

// Conversions

/// The HTML font size 1 to 7 for a size in points.
int PointsToHtmlFontSize(int points);
int HtmlFontSizeToPoints(int size);
/// "#RRGGBB" in upper-case hexadecimal.
QString ColorToHtml(QColor color);
/// The colour of "#RRGGBB"; an invalid colour (no colour) when the text is not of that form.
QColor HtmlToColor(QStringView text);
