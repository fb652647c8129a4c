/*
 * Draws a caption over a filled shape and sizes itself to fit. The setters store the shape's
 * values and ask for a repaint or a new layout; sizeHint adds the margins to the text or the
 * chevron. paintEvent draws the fill and the chevron, then lets QLabel put the text on top.
 */
#include "ui/controls/caption_shape.h"

#include <QPainter>
#include <QPainterPath>

TVtStaticText::TVtStaticText(const QString& caption, QWidget* parent) : QLabel(caption, parent)
{
    setAlignment(Qt::AlignCenter);
    setContentsMargins(8, 4, 4, 4);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setForegroundRole(QPalette::HighlightedText);
}

void TVtStaticText::SetSpacing(int left, int top, int right, int bottom)
{
    setContentsMargins(left, top, right, bottom);
    updateGeometry();
}

void TVtStaticText::SetCurve(int width, int height)
{
    m_curveWidth = width;
    m_curveHeight = height;
    update();
}

void TVtStaticText::SetDrawChevron(bool draw)
{
    m_drawChevron = draw;
    updateGeometry();
    update();
}

void TVtStaticText::SetColor(const QColor& color)
{
    m_color = color;
    update();
}

QSize TVtStaticText::sizeHint() const
{
    const QMargins spacing = contentsMargins();
    // An empty caption with the chevron and the first margins gives 8 + 8 + 4 = 20 by 9 + 4 + 4 =
    // 17 pixels.
    QSize content =
        text().isEmpty() ? (m_drawChevron ? QSize(8, 9) : QSize(0, 0)) : fontMetrics().size(Qt::TextSingleLine, text());
    return content.grownBy(spacing);
}

void TVtStaticText::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = m_color.isValid() ? m_color : palette().color(QPalette::Highlight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        if (m_curveWidth > 0) {
            // Half the height is the limit: a curve of 20 on a label 16 high gets radius 8, not
            // 10.
            const qreal radius = qMin<qreal>(qMax(m_curveHeight, m_curveWidth) / 2.0, height() / 2.0);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), radius, radius);
            // Squares off the right half again; winding fill joins the overlap instead of cutting
            // it out.
            shape.addRect(QRectF(width() / 2.0, 0, width() / 2.0, height()));
            shape.setFillRule(Qt::WindingFill);
            painter.drawPath(shape.simplified());
        } else {
            painter.drawRect(rect());
        }
        if (text().isEmpty() && m_drawChevron) {
            const QRect box = contentsRect();
            const int left = box.left() + (box.width() - 8) / 2;
            const int top = box.top() + (box.height() - 9) / 2;
            painter.setPen(QPen(palette().color(QPalette::HighlightedText), 1.5));
            painter.setBrush(Qt::NoBrush);
            for (const int y : {top, top + 4})
                painter.drawPolyline(QPolygonF({QPointF(left, y), QPointF(left + 4, y + 4), QPointF(left + 8, y)}));
        }
    }
    // The block above has ended its painter, as QLabel opens its own on this widget.
    QLabel::paintEvent(event);
}
