/*
 * Finds web and mail addresses in a plain-text editor, underlines them and reacts to the one under
 * the mouse. The highlighter and UrlAt run the same UrlPattern and TrimLink over one text block at
 * a time, so what is drawn as a link is also what answers a click. A left press goes from UrlAt to
 * UrlClick, which hands the link to OnUrlClick or completes it for the system to open.
 */
#include "ui/controls/url_edit.h"

#include "foundation/shell.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>

namespace {

const QRegularExpression& UrlPattern()
{
    // Compiled once, because it is used for each block that is highlighted and on each mouse move.
    static const QRegularExpression pattern(
        R"((?:(?:https?|ftp|file|mailto|news):[^\s<>"]+|www\.[^\s<>"]+|[\w.+-]+@[\w-]+(?:\.[\w-]+)+))",
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

/// A link without the punctuation that usually closes the sentence around it.
QString TrimLink(const QString& link)
{
    qsizetype end = link.size();
    // A match of 20 characters ending in ")." comes back with 18. The start never moves, so the
    // match's capturedStart also holds for the trimmed link.
    while (end > 0 && QStringView(u".,;:!?)]}'").contains(link[end - 1]))
        --end;
    return link.left(end);
}

}  // namespace

class LinkHighlighter : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;
    bool Enabled = true;
    QColor LinkColor;

protected:
    void highlightBlock(const QString& text) override
    {
        // Leaving without setFormat makes the block plain, as QSyntaxHighlighter drops a block's
        // old formats on each pass.
        if (!Enabled)
            return;
        QTextCharFormat link;
        link.setForeground(LinkColor);
        link.setFontUnderline(true);
        for (auto match = UrlPattern().globalMatch(text); match.hasNext();) {
            const auto found = match.next();
            setFormat(static_cast<int>(found.capturedStart()), static_cast<int>(TrimLink(found.captured()).size()),
                      link);
        }
    }
};

TVtUrlRichEdit::TVtUrlRichEdit(QWidget* parent) : QPlainTextEdit(parent), m_highlighter(new LinkHighlighter(document()))
{
    m_highlighter->LinkColor = palette().color(QPalette::Link);
    // Without tracking, move events come only while a button is held, and the pointer would not
    // change over a link.
    viewport()->setMouseTracking(true);
}

void TVtUrlRichEdit::SetUrlDetect(bool detect)
{
    if (detect == m_urlDetect)
        return;
    m_urlDetect = detect;
    m_highlighter->Enabled = detect;
    m_highlighter->rehighlight();
}

QString TVtUrlRichEdit::UrlAt(const QPoint& position) const
{
    if (!m_urlDetect)
        return {};
    const QTextCursor cursor = cursorForPosition(position);
    // The cursor lands between characters; a point past the end of a line is on no link.
    const QRect caret = cursorRect(cursor);
    // With characters 7 pixels wide on average, a point up to 14 pixels from the caret still
    // counts.
    if (qAbs(position.x() - caret.x()) > fontMetrics().averageCharWidth() * 2)
        return {};
    const QString line = cursor.block().text();
    const int column = cursor.positionInBlock();
    for (auto match = UrlPattern().globalMatch(line); match.hasNext();) {
        const auto found = match.next();
        const QString link = TrimLink(found.captured());
        // Both ends count: a link of 8 characters at column 4 answers for columns 4 to 12, because
        // a point on the right half of its last character puts the cursor behind it.
        if (column >= found.capturedStart() && column <= found.capturedStart() + link.size())
            return link;
    }
    return {};
}

void TVtUrlRichEdit::UrlClick(const QString& url)
{
    if (OnUrlClick) {
        // The handler gets the link as written, without the prefixes added below.
        OnUrlClick(url);
        return;
    }
    if (!isReadOnly())
        return;
    QString address = url;
    if (address.startsWith("www.", Qt::CaseInsensitive))
        address = "http://" + address;
    else if (address.contains('@') && !address.contains(':'))
        address = "mailto:" + address;
    OpenDocument(address);
}

void TVtUrlRichEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QString url = UrlAt(event->position().toPoint());
        if (!url.isEmpty()) {
            UrlClick(url);
            return;
        }
    }
    QPlainTextEdit::mousePressEvent(event);
}

void TVtUrlRichEdit::mouseMoveEvent(QMouseEvent* event)
{
    viewport()->setCursor(UrlAt(event->position().toPoint()).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
    QPlainTextEdit::mouseMoveEvent(event);
}
