#include "imaging/shape_hit_tests.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ShapeHitTests, PointsTurnCounterClockwiseOnTheScreen)
{
    QPoint points[] = {{1, 0}, {0, 1}, {10, 5}, {-7, 3}};
    const QPoint original[] = {{1, 0}, {0, 1}, {10, 5}, {-7, 3}};
    RotatePoints(points, 4, 0, 0, 0);
    EXPECT_TRUE(std::equal(points, points + 4, original));
    RotatePoints(points, 4, 0, 0, 90);
    EXPECT_EQ(points[0], QPoint(0, -1));
    EXPECT_EQ(points[1], QPoint(1, 0));
    // About another centre, and by an angle whose results are truncated toward zero.
    QPoint p[] = {{13, 10}};
    RotatePoints(p, 1, 10, 10, 45);
    EXPECT_EQ(p[0], QPoint(12, 8));  // 10 + trunc(2.12), 10 + trunc(-2.12)
}

TEST(ShapeHitTests, PolygonsAreHalfOpen)
{
    const QPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const struct {
        int x, y;
        bool inside;
    } cases[] = {{5, 5, true},   {0, 5, true},   {5, 0, true},   {10, 5, false},
                 {5, 10, false}, {11, 5, false}, {-1, 5, false}, {0, 0, true}};
    for (const auto& [x, y, inside] : cases)
        EXPECT_EQ(PointInPolygon(x, y, square, 4), inside) << x << "," << y;
    EXPECT_FALSE(PointInPolygon(0, 0, square, 0));

    // The same square shown at twice its size from (100, 100).
    const PolygonMapping mapping{.TargetX = 100, .TargetY = 100, .ScaleX = 2, .ScaleY = 2};
    EXPECT_TRUE(PointInMappedPolygon(119, 119, square, 4, mapping));
    EXPECT_FALSE(PointInMappedPolygon(120, 110, square, 4, mapping));
    EXPECT_FALSE(PointInMappedPolygon(5, 5, square, 4, mapping));
}

TEST(ShapeHitTests, EllipsesAndBoxesMeasureToTheirOutline)
{
    const ShapeOutline circle{.X1 = 0, .Y1 = 0, .X2 = 20, .Y2 = 20, .Filled = false, .PenWidth = 1};
    // Seven vertices (trunc(2π × 10) / 8): the centre lies about 8.25 from the polygon, (30, 10) exactly 10.
    EXPECT_NEAR(EllipseDistance(10, 10, circle), 8.25, 0.05);
    EXPECT_DOUBLE_EQ(EllipseDistance(30, 10, circle), 10);
    ShapeOutline filled = circle;
    filled.Filled = true;
    EXPECT_EQ(EllipseDistance(10, 10, filled), 0);
    ShapeOutline noPen = circle;
    noPen.PenWidth = -1;
    EXPECT_EQ(EllipseDistance(10, 10, noPen), 2147483647.0);
    // A wider pen measures the grown outlines too: never farther.
    ShapeOutline wide = circle;
    wide.PenWidth = 6;
    EXPECT_LT(EllipseDistance(30, 10, wide), 10);

    const ShapeOutline box{.X1 = 0, .Y1 = 0, .X2 = 10, .Y2 = 20, .Filled = false, .PenWidth = 1};
    EXPECT_DOUBLE_EQ(BoxDistance(3, 10, box), 3);
    EXPECT_DOUBLE_EQ(BoxDistance(15, 10, box), 5);
    ShapeOutline filledBox = box;
    filledBox.Filled = true;
    EXPECT_EQ(BoxDistance(3, 10, filledBox), 0);
    EXPECT_EQ(BoxDistance(10, 20, filledBox), 0);  // edges included
    EXPECT_DOUBLE_EQ(BoxDistance(15, 10, filledBox), 5);
    // A pen of 4 shifts the box by −2 to 2 on both axes, not inflating it.
    ShapeOutline shifted = box;
    shifted.PenWidth = 4;
    EXPECT_DOUBLE_EQ(BoxDistance(15, 10, shifted), 3);
    EXPECT_DOUBLE_EQ(BoxDistance(-5, 10, shifted), 3);
}
