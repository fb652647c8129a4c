#include "ui/controls/grid_cell_painting.h"

#include "foundation/text.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <cmath>

namespace {

QStyle& StyleOf(const CellPaint& cell)
{
    return cell.Widget ? *cell.Widget->style() : *QApplication::style();
}

void FillBackground(const CellPaint& cell)
{
    cell.Painter.fillRect(cell.Rect, cell.Palette.brush(cell.Selected ? QPalette::Highlight : QPalette::Base));
}

/// The text from `left` to the cell's right edge, shortened with "..." to fit, vertically centred.
void PaintText(const CellPaint& cell, int left, const QString& text)
{
    if (text.isEmpty())
        return;
    QRect area = cell.Rect;
    area.setLeft(cell.Rect.left() + left);
    area.setRight(cell.Rect.right() - 2);
    if (area.width() <= 0)
        return;
    const QFontMetrics metrics(cell.Painter.font());
    const QString shown = metrics.elidedText(text, Qt::ElideRight, area.width());
    cell.Painter.setPen(cell.Palette.color(cell.Selected ? QPalette::HighlightedText : QPalette::Text));
    cell.Painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

int IconExtent(const CellPaint& cell)
{
    return StyleOf(cell).pixelMetric(QStyle::PM_SmallIconSize, nullptr, cell.Widget);
}

}  // namespace

int ProgressFillWidth(int barWidth, int percent)
{
    return static_cast<int>(std::lround((barWidth - 2) * static_cast<double>(percent) / 100.0));
}

bool DrawProgressCell(const CellPaint& cell, int barWidth, int minCellWidth, const QString& text, int percent)
{
    cell.Painter.save();
    FillBackground(cell);
    int textLeft = 2;
    if (barWidth > 0 && cell.Rect.width() > minCellWidth) {
        const int height = 8;
        const QRect frame(cell.Rect.left() + 4, cell.Rect.top() + (cell.Rect.height() - height) / 2, barWidth, height);
        cell.Painter.setPen(QColor(84, 118, 237));
        cell.Painter.setBrush(Qt::white);
        cell.Painter.drawRect(frame.adjusted(0, 0, -1, -1));
        const int filled = std::clamp(ProgressFillWidth(barWidth, percent), 0, barWidth - 2);
        if (filled > 0) {
            cell.Painter.setPen(QColor(188, 243, 189));
            cell.Painter.setBrush(QColor(95, 222, 98));
            cell.Painter.drawRect(QRect(frame.left() + 1, frame.top() + 1, filled, 6).adjusted(0, 0, -1, -1));
        }
        textLeft = barWidth + 10;
    }
    cell.Painter.setBrush(Qt::NoBrush);
    PaintText(cell, textLeft, text);
    cell.Painter.restore();
    return true;
}

bool DrawCheckBoxCell(const CellPaint& cell, const QString& text)
{
    cell.Painter.save();
    FillBackground(cell);
    QStyleOptionButton box;
    box.palette = cell.Palette;
    // The style draws the box's edge a shade darker than the window, which vanishes on a dark base.
    if (cell.Palette.color(QPalette::Base).lightness() < 128)
        box.palette.setColor(QPalette::Window, cell.Palette.color(QPalette::Text).darker(150));
    box.state = QStyle::State_Enabled | (TextToBoolDef(text.trimmed(), false) ? QStyle::State_On : QStyle::State_Off);
    if (cell.Widget && cell.Widget->isActiveWindow())
        box.state |= QStyle::State_Active;
    QStyle& style = StyleOf(cell);
    const int width = style.pixelMetric(QStyle::PM_IndicatorWidth, &box, cell.Widget);
    const int height = style.pixelMetric(QStyle::PM_IndicatorHeight, &box, cell.Widget);
    box.rect = QRect(cell.Rect.left() + (cell.Rect.width() - width) / 2,
                     cell.Rect.top() + (cell.Rect.height() - height) / 2, width, height);
    style.drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &cell.Painter, cell.Widget);
    cell.Painter.restore();
    return true;
}

bool DrawTextImageCell(const CellPaint& cell, int imagePosition, const QString& text, int imageIndex,
                       std::optional<ImageList> images)
{
    cell.Painter.save();
    FillBackground(cell);
    const bool hasImage = images.has_value() && imageIndex >= 0;
    const int extent = IconExtent(cell);
    int textLeft = 2;
    if (hasImage) {
        int left = 0;
        if (imagePosition >= 0)
            left = imagePosition;
        else if (!text.isEmpty())
            left = 2;
        else
            left = (cell.Rect.width() - extent) / 2;
        const QRect place(cell.Rect.left() + left, cell.Rect.top() + (cell.Rect.height() - extent) / 2, extent, extent);
        // The picture keeps its normal look on a selected cell too, so that its colours stay readable.
        ListIcon(*images, imageIndex).paint(&cell.Painter, place, Qt::AlignCenter, QIcon::Normal);
        textLeft = extent + 4;
    }
    PaintText(cell, textLeft, text);
    cell.Painter.restore();
    return true;
}

bool DrawTextCell(const CellPaint& cell, const QString& text)
{
    return DrawTextImageCell(cell, -1, text, -1, std::nullopt);
}

QString ListCellText(const QString& separator, const QString& text)
{
    QString shown = text;
    const auto isEdge = [](QChar c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; };
    qsizetype start = 0;
    qsizetype end = shown.size();
    while (start < end && isEdge(shown.at(start)))
        ++start;
    while (end > start && isEdge(shown.at(end - 1)))
        --end;
    shown = shown.mid(start, end - start);
    if (!separator.isEmpty()) {
        shown.replace("\r\n", "\n");
        shown.replace('\r', '\n');
        shown.replace('\n', separator);
    }
    return shown;
}

bool DrawListTextCell(const CellPaint& cell, const QString& separator, const QString& text)
{
    return DrawTextCell(cell, ListCellText(separator, text));
}
