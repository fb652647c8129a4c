#include "exchange/paged_output.h"

#include "exchange/table_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace {

constexpr double kBodyPoints = 9;
/// The smallest font that a wide table shrinks to.
constexpr double kSmallestBodyPoints = 6;
/// A word up to this many average characters long, such as an e-mail address, should stand whole on its line.
constexpr int kWholeWordCharacters = 50;
constexpr double kCardPoints = 10;
constexpr double kTitlePoints = 14;
constexpr int kMostLinesInCell = 4;
constexpr int kMostLinesInCaption = 2;
constexpr int kMostLinesInTitle = 3;
/// The narrowest column holds this many average characters.
constexpr int kNarrowestColumnCharacters = 4;

/// The lines that a text takes at the width: its own lines, wrapped, at most maxLines; when more would follow, the
/// last line holds the rest elided.
QStringList WrappedLines(const QString& text, const QFont& font, const QPaintDevice* device, double width, int maxLines)
{
    QStringList lines;
    const QStringList paragraphs = DocumentText(text).replace('\t', ' ').split('\n');
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString& paragraph = paragraphs[p];
        QTextLayout layout(paragraph, font, device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            const qsizetype end = line.textStart() + line.textLength();
            const bool more = end < paragraph.size() || p + 1 < paragraphs.size();
            if (lines.size() + 1 >= maxLines && more) {
                const QString rest = (paragraph.mid(line.textStart()) + ' ' + paragraphs.mid(p + 1).join(' '));
                lines << QFontMetricsF(font, device).elidedText(rest.simplified(), Qt::ElideRight, width);
                layout.endLayout();
                return lines;
            }
            QString shown = paragraph.mid(line.textStart(), line.textLength());
            while (shown.endsWith(' '))
                shown.chop(1);
            lines << shown;
        }
        layout.endLayout();
    }
    return lines;
}

/// Where a page that may show the document up to limit should end: at the top of the first line that it would cut,
/// unless that line begins at the top of the page (a line taller than a page is cut where the page ends).
double PageBreakBefore(const QTextDocument& document, double top, double limit)
{
    const QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF bounds = layout->blockBoundingRect(block);
        const QTextLayout* lines = block.layout();
        const auto breakAt = [&](double lineTop, double lineBottom) {
            return lineBottom > limit ? std::optional<double>(lineTop > top ? lineTop : limit) : std::nullopt;
        };
        if (!lines || lines->lineCount() == 0) {
            if (const auto at = breakAt(bounds.top(), bounds.bottom()))
                return *at;
            continue;
        }
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QRectF line = lines->lineAt(i).rect().translated(bounds.topLeft());
            if (const auto at = breakAt(line.top(), line.bottom()))
                return *at;
        }
    }
    return limit;
}

class PagePainter : public PagedOutput {
public:
    PagePainter(QPagedPaintDevice& device, PagedOutputOptions options) : m_device(device), m_options(std::move(options))
    {
    }
    ~PagePainter() override
    {
        if (m_painter.isActive())
            m_painter.end();
    }

    void BeginTable(const QStringList& captions) override
    {
        EndTable();
        m_captions = captions;
        m_inTable = true;
    }

    void AddRow(const QStringList& fields) override
    {
        if (!m_inTable)
            BeginTable({});
        if (m_laidOut) {
            DrawRow(fields);
            return;
        }
        m_sample << fields;
        if (m_sample.size() >= kSampledRows)
            LayOutTable();
    }

    void AddCard(const QStringList& htmlLines) override
    {
        EndTable();
        if (Start())
            DrawCard(htmlLines);
    }

    bool Finish() override
    {
        EndTable();
        if (!Start())
            return false;
        return m_painter.end() && !m_failed;
    }

private:
    /// Begins the first page, with the title, when the first thing is drawn.
    bool Start()
    {
        if (m_started)
            return !m_failed;
        m_started = true;
        if (!m_painter.begin(&m_device)) {
            m_failed = true;
            return false;
        }
        m_pageWidth = m_device.width();
        m_pageHeight = m_device.height();
        if (m_pageWidth <= 0 || m_pageHeight <= 0) {
            m_failed = true;
            return false;
        }
        m_body = QGuiApplication::font();
        m_body.setPointSizeF(kBodyPoints);
        m_bold = m_body;
        m_bold.setBold(true);
        const QFontMetricsF metrics(m_body, &m_device);
        m_lineSpacing = metrics.lineSpacing();
        m_indent = m_options.Indent * metrics.horizontalAdvance(' ');
        m_rule = QPen(QColor(0xB0, 0xB0, 0xB0), 0.5 * m_device.logicalDpiY() / 72.0);
        DrawTitle();
        return true;
    }

    void DrawTitle()
    {
        if (m_options.Title.isEmpty())
            return;
        QFont font = m_bold;
        font.setPointSizeF(kTitlePoints);
        const QFontMetricsF metrics(font, &m_device);
        m_painter.setFont(font);
        m_painter.setPen(Qt::black);
        for (const QString& line :
             WrappedLines(m_options.Title, font, &m_device, m_pageWidth - m_indent, kMostLinesInTitle)) {
            m_painter.drawText(QPointF(m_indent, m_y + metrics.ascent()), line);
            m_y += metrics.lineSpacing();
        }
        m_y += m_lineSpacing;  // an empty line below the title
        m_contentOnPage = true;
    }

    bool NewPage()
    {
        if (!m_device.newPage())
            m_failed = true;
        m_y = 0;
        m_contentOnPage = false;
        m_captionsOnPage = false;
        return !m_failed;
    }

    /// Sizes the columns by the captions and the rows held so far, and draws those rows.
    void LayOutTable()
    {
        m_laidOut = true;
        const int columns = ColumnCount(m_captions, m_sample);
        if (!m_started && m_options.TurnForWideTables && columns > kMostColumnsUpright)
            m_device.setPageOrientation(QPageLayout::Landscape);
        if (!Start())
            return;
        const double room = m_pageWidth - m_indent;
        const double words = SizeColumns(columns, room, kBodyPoints);
        if (words > room) {
            // The widths scale with the font: the size at which the words fit whole.
            const double points = std::floor(2 * kBodyPoints * room / words) / 2;
            SizeColumns(columns, room, std::max(kSmallestBodyPoints, points));
        }
        m_captionLines.clear();
        int captionLineCount = 0;
        for (int column = 0; column < columns; ++column) {
            m_captionLines << WrappedLines(m_captions.value(column), m_bold, &m_device, TextWidth(column),
                                           kMostLinesInCaption);
            captionLineCount = std::max(captionLineCount, static_cast<int>(m_captionLines.last().size()));
        }
        m_captionHeight = m_captions.isEmpty() ? 0 : captionLineCount * m_lineSpacing + 2 * m_padY;
        const QList<QStringList> sample = std::exchange(m_sample, {});
        for (const QStringList& row : sample)
            DrawRow(row);
        // A table without rows still shows what it would hold.
        if (sample.isEmpty() && !m_captions.isEmpty())
            DrawRow({}, false);
    }

    void EndTable()
    {
        if (m_inTable && !m_laidOut)
            LayOutTable();
        m_inTable = false;
        m_laidOut = false;
        m_captions.clear();
        m_captionsOnPage = false;
    }

    /// Sets the table's fonts to the size and shares the room among the columns; the room that the columns want for
    /// their longest words, up to kWholeWordCharacters.
    double SizeColumns(int columns, double room, double points)
    {
        m_body.setPointSizeF(points);
        m_bold.setPointSizeF(points);
        const QFontMetricsF body(m_body, &m_device);
        const QFontMetricsF bold(m_bold, &m_device);
        m_lineSpacing = body.lineSpacing();
        m_padX = body.height() * 0.3;
        m_padY = body.height() * 0.15;
        // The rows that follow may be a little longer than the first: characters to spare keep them whole, two for a
        // line and one for a word.
        const double spare = body.averageCharWidth();
        const auto width = [&](QStringView text, bool caption, double extra) {
            return caption ? bold.horizontalAdvance(text.toString()) + 2 * m_padX
                           : body.horizontalAdvance(text.toString()) + 2 * m_padX + extra;
        };
        const QList<double> wanted =
            WantedColumnWidths(columns, m_captions, m_sample,
                               [&](const QString& line, bool caption) { return width(line, caption, 2 * spare); });
        const double longestWord = kWholeWordCharacters * body.averageCharWidth() + 2 * m_padX + spare;
        const QList<double> least =
            WantedColumnWidths(columns, m_captions, m_sample, [&](const QString& line, bool caption) {
                double widest = 0;
                for (const QStringView word : QStringView(line).split(u' ', Qt::SkipEmptyParts))
                    widest = std::max(widest, width(word, caption, spare));
                return std::min(widest, longestWord);
            });
        const double narrowest = kNarrowestColumnCharacters * body.averageCharWidth() + 2 * m_padX;
        m_widths = FitColumnWidths(wanted, least, room, narrowest);
        return std::accumulate(least.begin(), least.end(), 0.0);
    }

    double TextWidth(qsizetype column) const { return std::max(1.0, m_widths[column] - 2 * m_padX); }

    /// One row, on a new page below the captions when it does not fit; without withRow only the captions.
    void DrawRow(const QStringList& fields, bool withRow = true)
    {
        if (m_failed || m_widths.isEmpty())
            return;
        QList<QStringList> cells;
        qsizetype lineCount = 1;
        if (withRow)
            for (qsizetype column = 0; column < m_widths.size(); ++column) {
                cells << WrappedLines(fields.value(column), m_body, &m_device, TextWidth(column), kMostLinesInCell);
                lineCount = std::max(lineCount, cells.last().size());
            }
        const double height = withRow ? lineCount * m_lineSpacing + 2 * m_padY : 0;
        const double needed = height + (m_captionsOnPage ? 0 : m_captionHeight);
        if (m_y + needed > m_pageHeight && m_contentOnPage && !NewPage())
            return;
        if (!m_captionsOnPage)
            DrawCaptions();
        if (withRow) {
            DrawCells(cells, m_body);
            m_y += height;
            m_painter.setPen(m_rule);
            m_painter.drawLine(QPointF(m_indent, m_y), QPointF(m_indent + TableWidth(), m_y));
        }
        m_contentOnPage = true;
    }

    void DrawCaptions()
    {
        m_captionsOnPage = true;
        if (m_captions.isEmpty())
            return;
        m_painter.fillRect(QRectF(m_indent, m_y, TableWidth(), m_captionHeight), QColor(0xE8, 0xE8, 0xE8));
        DrawCells(m_captionLines, m_bold);
        m_y += m_captionHeight;
        m_contentOnPage = true;
    }

    void DrawCells(const QList<QStringList>& cells, const QFont& font)
    {
        m_painter.setFont(font);
        m_painter.setPen(Qt::black);
        const double ascent = QFontMetricsF(font, &m_device).ascent();
        double x = m_indent;
        for (qsizetype column = 0; column < cells.size(); ++column) {
            double baseline = m_y + m_padY + ascent;
            for (const QString& line : cells[column]) {
                m_painter.drawText(QPointF(x + m_padX, baseline), line);
                baseline += m_lineSpacing;
            }
            x += m_widths[column];
        }
    }

    double TableWidth() const { return std::accumulate(m_widths.begin(), m_widths.end(), 0.0); }

    /// The card's lines, each ending its line but a rule, laid out at the width of the page.
    void DrawCard(const QStringList& htmlLines)
    {
        QString html;
        for (const QString& line : htmlLines)
            html += line.trimmed().compare("<HR>", Qt::CaseInsensitive) == 0 ? line : line + "<BR>";
        QTextDocument document;
        document.documentLayout()->setPaintDevice(&m_device);
        QFont font = m_body;
        font.setPointSizeF(kCardPoints);
        document.setDefaultFont(font);
        document.setDocumentMargin(0);
        document.setHtml(html);
        const double width = m_pageWidth - m_indent;
        document.setTextWidth(width);
        const double height = document.size().height();
        if (m_y + height > m_pageHeight && m_contentOnPage && !NewPage())
            return;
        if (m_y + height <= m_pageHeight) {
            m_painter.save();
            m_painter.translate(m_indent, m_y);
            document.drawContents(&m_painter);
            m_painter.restore();
            m_y += height;
            m_contentOnPage = true;
            return;
        }
        // Only a card taller than a page is split, between its lines.
        for (double top = 0;;) {
            const double bottom = std::min(height, PageBreakBefore(document, top, top + m_pageHeight - m_y));
            m_painter.save();
            m_painter.translate(m_indent, m_y - top);
            DrawLines(document, top, bottom);
            m_painter.restore();
            m_y += bottom - top;
            m_contentOnPage = true;
            if (bottom >= height || !NewPage())
                return;
            top = bottom;
        }
    }

    /// The lines of the document that begin between top and bottom, and its rules. A clip would not do: the lines
    /// beside it would still be drawn, hidden, and be part of the file's text on both pages.
    void DrawLines(const QTextDocument& document, double top, double bottom)
    {
        m_painter.setPen(Qt::black);
        const QAbstractTextDocumentLayout* layout = document.documentLayout();
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QRectF bounds = layout->blockBoundingRect(block);
            if (bounds.bottom() <= top || bounds.top() >= bottom)
                continue;
            if (block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
                const double y = bounds.center().y();
                if (y >= top && y < bottom) {
                    m_painter.save();
                    m_painter.setPen(m_rule);
                    m_painter.drawLine(QPointF(bounds.left(), y), QPointF(bounds.right(), y));
                    m_painter.restore();
                }
                continue;
            }
            const QTextLayout* lines = block.layout();
            for (int i = 0; lines && i < lines->lineCount(); ++i) {
                const QTextLine line = lines->lineAt(i);
                const double lineTop = lines->position().y() + line.y();
                if (lineTop >= top && lineTop < bottom)
                    line.draw(&m_painter, lines->position());
            }
        }
    }

    QPagedPaintDevice& m_device;
    PagedOutputOptions m_options;
    QPainter m_painter;
    bool m_started = false;
    bool m_failed = false;

    double m_pageWidth = 0;
    double m_pageHeight = 0;
    double m_y = 0;  ///< Where the next thing goes on the page.
    bool m_contentOnPage = false;
    QFont m_body;
    QFont m_bold;
    double m_lineSpacing = 0;
    double m_indent = 0;
    QPen m_rule;

    bool m_inTable = false;
    bool m_laidOut = false;
    QStringList m_captions;
    QList<QStringList> m_sample;
    QList<double> m_widths;
    QList<QStringList> m_captionLines;
    double m_captionHeight = 0;
    bool m_captionsOnPage = false;
    double m_padX = 0;
    double m_padY = 0;
};

}  // namespace

std::unique_ptr<PagedOutput> MakePagedOutput(QPagedPaintDevice& device, const PagedOutputOptions& options)
{
    return std::make_unique<PagePainter>(device, options);
}
