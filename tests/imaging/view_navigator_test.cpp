/*
 * Checks where the navigator's picture starts for a given rectangle and zoom, and how the area
 * around a rectangle is dimmed. Both tests walk a table of cases; the dimming one paints on a
 * small image and compares every pixel with what the two rectangles predict.
 */
#include "imaging/view_navigator.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

TEST(ViewNavigator, TheRectanglesCornerGivesTheOriginByEachAxissZoom)
{
    const struct {
        int left, top;
        double zoomX, zoomY;
        QPoint expected;
    } cases[] = {
        {10, 10, 200, 200, {20, 20}}, {10, 10, 200, 50, {20, 5}},  // the vertical by ZoomY
        {5, 3, 50, 50, {2, 2}},                                    // 2.5 and 1.5: halves to even
        {7, 0, 150, 300, {10, 0}},                                 // 10.5
        {0, 9, 100, 150, {0, 14}},                                 // 13.5
    };
    for (const auto& c : cases)
        EXPECT_EQ(NavigatorOrigin(c.left, c.top, c.zoomX, c.zoomY), c.expected) << c.left << "," << c.top;
}

TEST(ViewNavigator, DimsEverythingAroundTheRectangleAndNothingInsideIt)
{
    const struct {
        QRect outer, inner;
    } cases[] = {
        {{0, 0, 20, 10}, {5, 2, 6, 4}},    // inside
        {{2, 1, 16, 8}, {-3, 4, 10, 20}},  // overlapping a corner
        {{0, 0, 20, 10}, {30, 30, 4, 4}},  // outside: all dimmed
        {{0, 0, 20, 10}, {0, 0, 20, 10}},  // the same: nothing dimmed
    };
    for (const auto& c : cases) {
        // Two pixels larger each way than the biggest outer rectangle, so that painting beyond it
        // would show.
        QImage image(24, 12, QImage::Format_RGB32);
        image.fill(QColor(200, 100, 255));
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter painter(&image);
            DimOutsideRect(painter, c.outer, c.inner);
        }
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // In the corner case x 2 to 6 and y 4 to 8 keep their colour, as does (0, 5),
                // which lies outside the outer rectangle.
                const bool dimmed = c.outer.contains(x, y) && !c.inner.contains(x, y);
                const QColor p = image.pixelColor(x, y);
                if (dimmed) {
                    // 105 / 255 of each channel is left.
                    EXPECT_NEAR(p.red(), 82, 1) << x << "," << y;
                    // 100 × 105 / 255 is 41.2; the tolerance of 1 allows for rounding in the
                    // blend.
                    EXPECT_NEAR(p.green(), 41, 1) << x << "," << y;
                    EXPECT_NEAR(p.blue(), 105, 1) << x << "," << y;
                } else {
                    EXPECT_EQ(p, QColor(200, 100, 255)) << x << "," << y;
                }
            }
    }
}

}  // namespace
