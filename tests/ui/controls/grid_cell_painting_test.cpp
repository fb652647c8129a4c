#include "ui/controls/grid_cell_painting.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

/// How many pixels of the filled bar, its inside or its edge, one line of the picture holds.
int FilledPixels(const QImage& image, int y)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == QColor(95, 222, 98) || image.pixelColor(x, y) == QColor(188, 243, 189))
            ++count;
    return count;
}

QImage PaintProgress(int cellWidth, int barWidth, int minCellWidth, int percent)
{
    QImage image(cellWidth, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    const QPalette palette = QApplication::palette();
    const CellPaint cell{.Painter = painter, .Rect = image.rect(), .Selected = false, .Palette = palette};
    EXPECT_TRUE(DrawProgressCell(cell, barWidth, minCellWidth, "50%", percent));
    return image;
}

}  // namespace

TEST(GridCellPainting, AProgressBarIsFilledToItsPercentage)
{
    const struct {
        int cellWidth, barWidth, minCellWidth, percent, filled;
    } cases[] = {
        {200, 102, 80, 50, 50},    // (102 - 2) x 50%
        {200, 102, 80, 100, 100},  //
        {200, 102, 80, 0, 0},      //
        {60, 102, 80, 50, 0},      // the cell is too narrow for a bar
        {200, 0, 80, 50, 0},       // no bar asked for
    };
    for (const auto& [cellWidth, barWidth, minCellWidth, percent, filled] : cases) {
        // The bar is 8 pixels high and centred: its fill lies on the middle line.
        EXPECT_EQ(FilledPixels(PaintProgress(cellWidth, barWidth, minCellWidth, percent), 10), filled)
            << cellWidth << " " << barWidth << " " << percent;
    }
    EXPECT_EQ(ProgressFillWidth(102, 50), 50);
}

TEST(GridCellPainting, ListTextsShowOnOneLine)
{
    const struct {
        const char *separator, *text, *shown;
    } cases[] = {
        {", ", "  Main Street 1\r\nSpringfield\r\n\r\n", "Main Street 1, Springfield"},
        {", ", "\nA\nB\rC ", "A, B, C"},
        {"", " A\r\nB ", "A\r\nB"},
    };
    for (const auto& [separator, text, shown] : cases)
        EXPECT_EQ(ListCellText(separator, text), shown) << text;
}
