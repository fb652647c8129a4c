#include "imaging/drag_geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(DragGeometryTest, PointsAndRectanglesMeetAtTheirEdges)
{
    EXPECT_TRUE(PointInRect(5, 5, 5, 5, 5, 5));
    EXPECT_FALSE(PointInRect(6, 5, 5, 5, 5, 5));
    EXPECT_TRUE(PointInTRect(9, 0, QRect(QPoint(0, 0), QPoint(9, 9))));
    EXPECT_FALSE(PointInTRect(10, 0, QRect(QPoint(0, 0), QPoint(9, 9))));
    EXPECT_TRUE(PointInRectCorners(3, 4, 10, 10, 0, 0));
    EXPECT_FALSE(PointInRectCorners(11, 4, 10, 10, 0, 0));

    const struct {
        int x1, y1, x2, y2;
        bool meets;
    } cases[] = {
        {10, 10, 0, 0, true},    // a touching corner, given by its opposite corners in reverse
        {0, 0, 9, 30, false},    // left of it
        {21, 0, 30, 30, false},  // right of it
        {0, 0, 30, 9, false},    // above
        {0, 21, 30, 25, false},  // below
        {0, 0, 30, 30, true},    // around it
        {15, 15, 15, 15, true},  // a point inside
    };
    for (const auto& [x1, y1, x2, y2, meets] : cases)
        EXPECT_EQ(RectsIntersect(x1, y1, x2, y2, 10, 10, 20, 20), meets)
            << x1 << ", " << y1 << ", " << x2 << ", " << y2;
}

TEST(DragGeometryTest, InclusionTellsHowMuchOfAThumbnailTheViewShows)
{
    using enum RectInclusionKind;
    const struct {
        int x1, y1, x2, y2;
        RectInclusionKind kind;
    } cases[] = {
        {10, 10, 50, 50, Wholly},     {50, 50, 10, 10, Wholly},     {90, 10, 150, 50, Partly},
        {-10, -10, 200, 200, Partly}, {-10, 20, 200, 30, Partly},   {20, -10, 30, 200, Partly},
        {100, 0, 150, 50, Outside},   {-50, -50, -1, 200, Outside}, {0, 0, 99, 99, Wholly},
    };
    for (const auto& [x1, y1, x2, y2, kind] : cases)
        EXPECT_EQ(RectInclusion(0, 0, 99, 99, x1, y1, x2, y2), kind) << x1 << ", " << y1 << ", " << x2 << ", " << y2;
}

TEST(DragGeometryTest, ALineSnapsToTheNearestStraightOrDiagonalDirection)
{
    const struct {
        int x, y;
        int snappedX, snappedY;
    } cases[] = {
        {100, 20, 100, 0},                             // horizontal
        {20, 100, 0, 100},                             // vertical
        {-100, 31, -100, 0},                           // horizontal to the left
        {100, 90, 100, 100},                           // right and below: the shorter side grows
        {90, 100, 100, 100},   {-100, -90, -90, -90},  // left and above: the longer side shrinks
        {-90, -100, -90, -90}, {-100, 90, -100, 100},  // left and below
        {-90, 100, -100, 100}, {100, -90, 100, -100},  // right and above
        {90, -100, 100, -100}, {0, 20, 0, 20},         // on an axis, within 30 of the diagonal
        {0, 0, 0, 0},
    };
    for (const auto& [x, y, snappedX, snappedY] : cases) {
        int movedX = x, movedY = y;
        SnapLineAngle(0, 0, movedX, movedY);
        EXPECT_EQ(movedX, snappedX) << x << ", " << y;
        EXPECT_EQ(movedY, snappedY) << x << ", " << y;
    }
    int x = 150, y = 135;  // the same from another anchor
    SnapLineAngle(50, 40, x, y);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 140);
}

}  // namespace
