#pragma once

#include <QList>
#include <QString>

// The message editor's text rules that need no document: what goes before the HTML element, when a document counts
// as blank, the entity form of a preserved source, the finished body of a message, the plain text that goes with it,
// and the character-set list.

/// Everything before the first "<HTML" ("<HTML", "<html" or "<Html") removed; a text without one is kept.
QString StripTextBeforeHtmlTag(const QString& html);

/// A document counts as blank when its body section, tags included, is empty, a line break alone or "<BODY></BODY>"
/// in any case, when it is "ERROR", or when it is under 100 characters and holds no body tag.
bool IsBlankHtmlDocument(const QString& source);

/// Every character outside ASCII written as a numeric character reference, so that the source survives any
/// character set.
QString EncodeNonAsciiAsEntities(const QString& html);

struct HtmlBodyFinish {
    QString DocumentTitle;  ///< the document's own title
    QString Subject;        ///< becomes the title when the document has none; null when there is no subject edit
    bool StripPreTags = false;
    bool AddDoctypeToSource = false;  ///< keep the document's own type line and add one only where it lacks it
};
/// The body as it leaves the editor: a title, short lines, plain ampersands in links, a whole document and the
/// document type line.
QString FinishHtmlBody(const QString& body, const HtmlBodyFinish& finish);

/// The plain-text part of an HTML message from the document's text, in which each table cell is parted by a tab and
/// each row is a line (so that the editor's offsets count every cell): a row whose cells are all empty, a line of
/// tabs and blanks only, is no line of the message.
QString PlainTextOfDocumentText(const QString& documentText);

/// One line of the character-set list: a caption and the set's name, or a separator.
struct CharSetEntry {
    QString Caption;
    QString CharSet;
    bool Separator = false;
    bool operator==(const CharSetEntry&) const = default;
};
/// The lines "Caption#name" of the file, "-" a separator, empty lines skipped. A file that cannot be read gives the
/// single entry "Default#".
QList<CharSetEntry> ReadCharSetList(const QString& fileName);
/// The list file shipped with the program.
QString CharSetListFile();
