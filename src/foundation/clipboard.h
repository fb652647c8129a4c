#pragma once

#include "foundation/errors.h"

#include <QByteArray>
#include <QString>

// The clipboard in its plain text and HTML formats, and the collector that builds the text of a large copy, such as
// the rows of a grid, line by line and puts it on the clipboard in one step.

/// Its message reads "APIClipboard: " and what failed, then the system's error code and message.
class EclipboardError : public EError {
public:
    explicit EclipboardError(const QString& what);
};

/// The name of the HTML format among the clipboard's formats: its text begins with a description header that gives
/// the byte offsets of the document and of the copied fragment in it.
inline constexpr char kHtmlClipboardFormat[] = "HTML Format";

/// Puts data of one format on the clipboard, beside what it holds, or in its place with emptyFirst. Empty data
/// changes nothing.
void SetClipboardBuffer(const QString& format, const QByteArray& data, bool emptyFirst);
/// The clipboard's data of one format; empty when it has none.
QByteArray ClipboardToStream(const QString& format);
/// A MIME type such as "text/plain", or kHtmlClipboardFormat.
bool ClipboardHasFormat(const QString& format);

/// Replaces the clipboard's content by the text; an empty text changes nothing.
void SetClipboardText(const QString& text);
/// The clipboard's text up to its first zero character; empty when it holds no text.
QString GetClipboardText();
/// The clipboard's HTML with its description header; empty when it holds no HTML.
QString GetClipboardHtml();
/// The copied fragment of such HTML, found through the header's offsets; the text itself when it has no header.
QString HtmlClipboardFragment(const QString& htmlWithHeader);

/// Starts collecting the text of a large copy, dropping what an earlier one left.
void BigClipboardBegin();
/// Adds a line and a line break; the last line ends in a zero character instead.
void BigClipboardAddLine(const QString& text, bool isLast);
/// Puts the collected text on the clipboard unless the copy was cancelled, in which case the clipboard keeps what it
/// holds; either way the collected text is dropped.
void BigClipboardEnd(bool cancelled);
