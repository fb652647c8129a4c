#include "ui/controls/gradient_scroll_box.h"

#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>

TVtGradientScrollbox::TVtGradientScrollbox(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(NoFrame);
    viewport()->setAutoFillBackground(false);
}

void TVtGradientScrollbox::SetBackBitmap(const QPixmap& picture)
{
    m_backBitmap = picture;
    viewport()->update();
}

void TVtGradientScrollbox::SetColor(const QColor& color)
{
    m_color = color;
    viewport()->update();
}

void TVtGradientScrollbox::SetGradientColor(const QColor& color)
{
    m_gradientColor = color;
    viewport()->update();
}

QColor TVtGradientScrollbox::Color() const
{
    return m_color.isValid() ? m_color : palette().color(QPalette::Window);
}

void TVtGradientScrollbox::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    // The background moves with the content, so the whole viewport is painted again.
    viewport()->update();
}

void TVtGradientScrollbox::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    if (!m_backBitmap.isNull()) {
        const QSize tile = m_backBitmap.deviceIndependentSize().toSize();
        const QPoint offset(horizontalScrollBar()->value() % tile.width(),
                            verticalScrollBar()->value() % tile.height());
        painter.drawTiledPixmap(area, m_backBitmap, offset);
        return;
    }
    painter.fillRect(area, Color());
    if (!m_gradientColor.isValid() || m_gradientColor == Color())
        return;
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, Color());
    gradient.setColorAt(1, m_gradientColor);
    painter.fillRect(area, gradient);
}
