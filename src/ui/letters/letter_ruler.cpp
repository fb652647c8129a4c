/*
 * Paints one ruler strip and turns mouse drags on the horizontal one into paragraph indents.
 * Positions are kept as distances on the paper and pass through ToRuler for painting and ToPaper
 * for the mouse, so both follow the editor's scale and scroll position. A press copies the caret
 * paragraph's indents, moves change only that copy, and the release writes it to the selected
 * paragraphs. Until the release the document stays untouched, so a drag is one edit.
 */
#include "ui/letters/letter_ruler.h"

#include "ui/letters/word_processor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>

namespace {

constexpr qreal kTwipsPerInch = 1440;
constexpr qreal kTwipsPerCentimetre = 1440 / 2.54;
// How many ruler pixels to either side of a marker still hit it.
constexpr int kGrab = 5;

}  // namespace

LetterRuler::LetterRuler(WordProcessor& editor, Qt::Orientation orientation)
    : QWidget(&editor), m_editor(editor), m_orientation(orientation)
{
    setObjectName(orientation == Qt::Horizontal ? "horizontalRuler" : "verticalRuler");
    setAutoFillBackground(false);
    // Without tracking, moves would arrive only while a button is held, and the cursor would not
    // change over a marker.
    setMouseTracking(true);
}

// The page's origin less the scroll offset is where the paper's edge lies on the ruler; the
// distance is then scaled. With the edge at 40 and a scale of 1.5, 96 on the paper comes to 184.
// The horizontal ruler measures from page 0 whichever page holds the caret.
qreal LetterRuler::ToRuler(qreal paper) const
{
    if (m_orientation == Qt::Horizontal)
        return m_editor.PageOrigin(0).x() - m_editor.DeskOffset().x() + paper * m_editor.m_scale;
    return m_editor.PageOrigin(ShownPage()).y() - m_editor.DeskOffset().y() + paper * m_editor.m_scale;
}

int LetterRuler::ShownPage() const
{
    // CaretPage counts from 1, PageRect and PageOrigin from 0.
    const int caret = m_editor.CaretPage() - 1;
    if (m_editor.viewport()->rect().intersects(m_editor.PageRect(caret)))
        return caret;
    return m_editor.PageAtDesk(m_editor.DeskOffset().y() + m_editor.viewport()->height() / 2.0);
}

// The inverse of ToRuler: with the paper's edge at 40 and a scale of 1.5, 184 gives back 96. The
// two must change together, or a marker would drift from the mouse.
qreal LetterRuler::ToPaper(qreal ruler) const
{
    return (ruler - ToRuler(0)) / m_editor.m_scale;
}

LetterRuler::Indents LetterRuler::CurrentIndents() const
{
    const QTextBlockFormat format = m_editor.textCursor().blockFormat();
    const LetterPageMetrics& metrics = m_editor.m_metrics;
    Indents indents;
    // The text's left edge is the paragraph's margin plus its indent levels. With the body at 96,
    // a margin of 20 and one level of 40, Left is 156; a text indent of -20 then puts FirstLine at
    // 136, a hanging indent.
    indents.Left = metrics.Body.left() + format.leftMargin() + format.indent() * m_editor.document()->indentWidth();
    indents.FirstLine = indents.Left + format.textIndent();
    indents.Right = metrics.Body.right() - format.rightMargin();
    return indents;
}

LetterRuler::Marker LetterRuler::MarkerAt(int x) const
{
    if (m_orientation != Qt::Horizontal)
        return Marker::None;
    const Indents indents = CurrentIndents();
    // The right marker is tested first, so it wins where it lies within reach of another one.
    if (std::abs(ToRuler(indents.Right) - x) <= kGrab)
        return Marker::Right;
    // The first-line marker stands in the ruler's upper half, the left marker in its lower half; at one place the
    // left marker wins, as it moves both.
    if (std::abs(ToRuler(indents.Left) - x) <= kGrab)
        return Marker::Left;
    if (std::abs(ToRuler(indents.FirstLine) - x) <= kGrab)
        return Marker::FirstLine;
    return Marker::None;
}

// Start, end and zero are distances on the paper, and ticks are counted from zero, the margin, in
// both directions. Across is set for the horizontal ruler.
void LetterRuler::PaintScale(QPainter& painter, qreal start, qreal end, qreal zero, bool across)
{
    const LetterPageMetrics& metrics = m_editor.m_metrics;
    const qreal unit = metrics.FromTwips(m_editor.UseInches() ? kTwipsPerInch : kTwipsPerCentimetre);
    const qreal unitPixels = unit * m_editor.m_scale;
    // As many ticks as stay 5 pixels apart, and numbers that stay 28 pixels apart.
    int parts = m_editor.UseInches() ? 8 : 4;
    // With 12 pixels to a centimetre, 4 parts would stand 3 pixels apart, so they are halved to 2
    // parts of 6 pixels. The numbers then go from every 12 pixels over 24 to 48, which labels
    // every fourth centimetre.
    while (parts > 1 && unitPixels / parts < 5)
        parts /= 2;
    int labelEvery = 1;
    while (labelEvery * unitPixels < 28)
        labelEvery *= 2;
    const qreal step = unit / parts;
    const int thickness = Thickness();
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    // Rounding inwards keeps the ticks on the paper. With zero at 96 and a step of 12, a start of
    // 0 gives tick -8, eight steps before the margin.
    const int first = int(std::ceil((start - zero) / step));
    const int last = int(std::floor((end - zero) / step));
    for (int i = first; i <= last; ++i) {
        const qreal at = ToRuler(zero + i * step);
        qreal length = 3;
        if (i % parts == 0) {
            // Numbers grow away from the margin on both sides, so the sign is dropped. The margin
            // itself and the units skipped by labelEvery get a long tick in place of a number.
            const int units = std::abs(i / parts);
            if (units % labelEvery == 0 && units != 0) {
                const QString label = QString::number(units);
                if (across)
                    painter.drawText(QRectF(at - 12, 0, 24, thickness), Qt::AlignCenter, label);
                else
                    painter.drawText(QRectF(0, at - 6, thickness, 12), Qt::AlignCenter, label);
                continue;
            }
            length = 8;
        } else if (parts >= 2 && i % (parts / 2) == 0) {
            // The half unit: of 8 parts, tick 4 is drawn 6 pixels long and ticks 1 to 3 keep 3
            // pixels.
            length = 6;
        }
        if (across)
            painter.drawLine(QPointF(at, thickness / 2.0 - length / 2), QPointF(at, thickness / 2.0 + length / 2));
        else
            painter.drawLine(QPointF(thickness / 2.0 - length / 2, at), QPointF(thickness / 2.0 + length / 2, at));
    }
}

void LetterRuler::PaintHorizontal(QPainter& painter)
{
    const LetterPageMetrics& metrics = m_editor.m_metrics;
    const int thickness = Thickness();
    const QRectF strip(ToRuler(0), 3, metrics.Paper.width() * m_editor.m_scale, thickness - 6);
    painter.fillRect(strip, QColor(0xB8, 0xB8, 0xB8));
    painter.fillRect(
        QRectF(ToRuler(metrics.Body.left()), strip.top(), metrics.Body.width() * m_editor.m_scale, strip.height()),
        Qt::white);
    PaintScale(painter, 0, metrics.Paper.width(), metrics.Body.left(), true);

    // During a drag the paragraph still has its old indents, so the markers are drawn from the
    // dragged copy.
    const Indents indents = m_dragging == Marker::None ? CurrentIndents() : m_dragged;
    painter.setPen(QColor(0x30, 0x30, 0x30));
    painter.setBrush(QColor(0xE8, 0xE8, 0xE8));
    auto triangle = [&](qreal x, bool down) {
        QPainterPath path;
        if (down) {
            path.moveTo(x - 4, 0);
            path.lineTo(x + 4, 0);
            path.lineTo(x, 6);
        } else {
            path.moveTo(x - 4, thickness - 1);
            path.lineTo(x + 4, thickness - 1);
            path.lineTo(x, thickness - 7);
        }
        path.closeSubpath();
        painter.drawPath(path);
    };
    triangle(ToRuler(indents.FirstLine), true);
    triangle(ToRuler(indents.Left), false);
    triangle(ToRuler(indents.Right), false);

    // Tabs: a small L at each stop.
    const QList<QTextOption::Tab> tabs = m_editor.textCursor().blockFormat().tabPositions();
    painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
    for (const QTextOption::Tab& tab : tabs) {
        // Tab positions count from the body's left edge, not from the paragraph's indent.
        const qreal x = ToRuler(metrics.Body.left() + tab.position);
        painter.drawLine(QPointF(x, thickness - 10), QPointF(x, thickness - 5));
        painter.drawLine(QPointF(x, thickness - 5), QPointF(x + 5, thickness - 5));
    }
}

void LetterRuler::PaintVertical(QPainter& painter)
{
    const LetterPageMetrics& metrics = m_editor.m_metrics;
    const int thickness = Thickness();
    const QRectF strip(3, ToRuler(0), thickness - 6, metrics.Paper.height() * m_editor.m_scale);
    painter.fillRect(strip, QColor(0xB8, 0xB8, 0xB8));
    painter.fillRect(
        QRectF(strip.left(), ToRuler(metrics.Body.top()), strip.width(), metrics.Body.height() * m_editor.m_scale),
        Qt::white);
    PaintScale(painter, 0, metrics.Paper.height(), metrics.Body.top(), false);
}

void LetterRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Automatic background filling is off, so the whole widget is filled here before the strip is
    // drawn.
    painter.fillRect(rect(), palette().window());
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_orientation == Qt::Horizontal)
        PaintHorizontal(painter);
    else
        PaintVertical(painter);
    painter.setPen(palette().color(QPalette::Mid));
    if (m_orientation == Qt::Horizontal)
        painter.drawLine(0, height() - 1, width(), height() - 1);
    else
        painter.drawLine(width() - 1, 0, width() - 1, height());
}

void LetterRuler::mousePressEvent(QMouseEvent* event)
{
    // Another button, or a vertical ruler, gives no marker, and the moves and the release that
    // follow change no indents.
    m_dragging = event->button() == Qt::LeftButton ? MarkerAt(event->position().toPoint().x()) : Marker::None;
    // Starting from the present indents keeps the markers that are not dragged in place.
    m_dragged = CurrentIndents();
    // Of the two markers at one place, the upper half of the ruler takes the first-line marker.
    if (m_dragging == Marker::Left && event->position().y() < height() / 2.0 &&
        std::abs(m_dragged.FirstLine - m_dragged.Left) < 0.5)
        m_dragging = Marker::FirstLine;
    event->accept();
}

void LetterRuler::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging == Marker::None) {
        setCursor(MarkerAt(event->position().toPoint().x()) == Marker::None ? Qt::ArrowCursor : Qt::SizeHorCursor);
        return;
    }
    const LetterPageMetrics& metrics = m_editor.m_metrics;
    // A marker may go into the page's margins, which gives a negative indent, but not off the
    // paper.
    const qreal x = std::clamp(ToPaper(event->position().x()), 0.0, metrics.Paper.width());
    const Indents now = CurrentIndents();
    switch (m_dragging) {
    case Marker::Left:
        m_dragged.Left = std::min(x, m_dragged.Right - 10);
        // The first line keeps its offset from the left edge, read from the still unchanged
        // paragraph. With Left at 96 and FirstLine at 120, dragging Left to 150 takes FirstLine to
        // 174.
        m_dragged.FirstLine = m_dragged.Left + (now.FirstLine - now.Left);
        break;
    case Marker::FirstLine: m_dragged.FirstLine = std::min(x, m_dragged.Right - 10); break;
    // The right edge stays 10 units past whichever of the other two markers reaches further.
    case Marker::Right: m_dragged.Right = std::max(x, std::max(m_dragged.Left, m_dragged.FirstLine) + 10); break;
    case Marker::None: break;
    }
    update();
}

void LetterRuler::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging == Marker::None)
        return;
    m_dragging = Marker::None;
    const LetterPageMetrics& metrics = m_editor.m_metrics;
    const QTextBlockFormat now = m_editor.textCursor().blockFormat();
    // The indent levels stay in the paragraph and Qt adds them to the margin, so they are taken
    // off again. With the body at 96 and one level of 40, a marker left at 176 writes a margin of
    // 40.
    const qreal indentWidth = now.indent() * m_editor.document()->indentWidth();
    // Only these three properties are set, so the merge leaves each selected paragraph its own
    // tabs, alignment and indent level.
    QTextBlockFormat format;
    format.setLeftMargin(std::round(m_dragged.Left - metrics.Body.left() - indentWidth));
    format.setTextIndent(std::round(m_dragged.FirstLine - m_dragged.Left));
    format.setRightMargin(std::round(metrics.Body.right() - m_dragged.Right));
    QTextCursor cursor = m_editor.textCursor();
    cursor.mergeBlockFormat(format);
    update();
    event->accept();
}
