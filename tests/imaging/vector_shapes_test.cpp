#include "imaging/vector_measure.h"
#include "imaging/vector_shapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(VectorShapesTest, ArrowHeadsSitOnTheirEnd)
{
    // Shape 2: the tip on the end, the base ShapeLength back along the line.
    const auto tip = ArrowHeadPoints({100, 100}, {0, 0}, 2, 10, 20);
    ASSERT_TRUE(tip);
    EXPECT_EQ((*tip)[2], QPoint(100, 100));
    const QPointF base = QPointF((*tip)[0] + (*tip)[1]) / 2;
    EXPECT_NEAR(std::hypot(100 - base.x(), 100 - base.y()), 20, 1);
    EXPECT_NEAR(std::hypot((*tip)[0].x() - (*tip)[1].x(), (*tip)[0].y() - (*tip)[1].y()), 10, 1.5);

    // Shape 1: the base on the end, the tip inside the line; a horizontal line follows the same rule.
    const auto base1 = ArrowHeadPoints({0, 50}, {100, 50}, 1, 10, 20);
    ASSERT_TRUE(base1);
    EXPECT_EQ((*base1)[0], QPoint(0, 55));
    EXPECT_EQ((*base1)[1], QPoint(0, 45));
    EXPECT_EQ((*base1)[2], QPoint(20, 50));

    EXPECT_FALSE(ArrowHeadPoints({0, 0}, {10, 10}, 0, 10, 20));
    EXPECT_FALSE(ArrowHeadPoints({0, 0}, {10, 10}, 3, 10, 20));
    EXPECT_FALSE(ArrowHeadPoints({5, 5}, {5, 5}, 1, 10, 20));
}

TEST(VectorShapesTest, GraduatedRulerTicksTenthsAndNumbersWholeUnits)
{
    // 3.5 cm at 254 dpi: 350 pixels, a tick each millimetre, numbers at 0 to 3.
    const TPVUnitFactors cm = GetUnitFactors(pvuCENTIMETERS, 254, 254, 1);
    const auto ticks = RulerTicks({10, 40}, {360, 40}, 1, 1, cm.X, cm.Y);
    ASSERT_EQ(ticks.size(), 36u);
    std::vector<int> numbers;
    for (const auto& t : ticks)
        if (t.Number)
            numbers.push_back(*t.Number);
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(ticks[0].HalfLength, 12);
    EXPECT_EQ(ticks[5].HalfLength, 8);
    EXPECT_EQ(ticks[1].HalfLength, 6);
    // Across the line, its normal end upward.
    EXPECT_EQ(ticks[10].A, QPoint(110, 52));
    EXPECT_EQ(ticks[10].B, QPoint(110, 28));

    // At 200 % the same ruler spans twice the drawing pixels and keeps its ticks.
    EXPECT_EQ(RulerTicks({0, 0}, {700, 0}, 2, 2, cm.X, cm.Y).size(), 36u);
    // A diagonal ruler ticks across itself.
    const auto slanted = RulerTicks({0, 0}, {300, 400}, 1, 1, cm.X, cm.Y);
    ASSERT_EQ(slanted.size(), 51u);
    const QPoint across = slanted[10].B - slanted[10].A;
    EXPECT_NEAR(across.x() * 300 + across.y() * 400, 0, 500);

    // Nanometres at 300 dpi: a tenth is far below a drawing pixel, so no tick at all, and no factor none either.
    const TPVUnitFactors nm = GetUnitFactors(pvuNANOMETERS, 300, 300, 1);
    EXPECT_TRUE(RulerTicks({0, 0}, {500, 0}, 1, 1, nm.X, nm.Y).empty());
    EXPECT_TRUE(RulerTicks({0, 0}, {500, 0}, 1, 1, 0, 0).empty());
    EXPECT_TRUE(RulerTicks({7, 7}, {7, 7}, 1, 1, cm.X, cm.Y).empty());
}

TEST(VectorShapesTest, RulerLabelsStayUpright)
{
    // Left to right: not turned; a type-1 label starts at the first end with a blank.
    const TPVRulerLabel ahead = RulerLabel({0, 100}, {200, 100}, 1, "2.00 cm", 50);
    EXPECT_FALSE(ahead.Turned);
    EXPECT_EQ(ahead.Escapement, 0);
    EXPECT_EQ(ahead.Position, QPoint(0, 100));
    EXPECT_EQ(ahead.Text, " 2.00 cm");
    // Right to left: the text is turned back upright and a type-1 label sits at the second end.
    const TPVRulerLabel back = RulerLabel({200, 100}, {0, 100}, 1, "2.00 cm", 50);
    EXPECT_TRUE(back.Turned);
    EXPECT_EQ(back.Escapement % 3600, 0);
    EXPECT_EQ(back.Position, QPoint(0, 100));
    // Centred labels land in the middle whichever way the ruler was drawn.
    EXPECT_EQ(RulerLabel({0, 100}, {200, 100}, 2, "x", 50).Position, QPoint(75, 100));
    EXPECT_EQ(RulerLabel({200, 100}, {0, 100}, 2, "x", 50).Position, QPoint(75, 100));
    EXPECT_EQ(RulerLabel({0, 100}, {200, 100}, 3, "x", 50).Position, QPoint(150, 100));
    // Upward to the right reads along the line (45 degrees); downward to the left is turned to the same.
    EXPECT_EQ(RulerLabel({0, 100}, {100, 0}, 2, "x", 10).Escapement, 450);
    const TPVRulerLabel down = RulerLabel({100, 0}, {0, 100}, 2, "x", 10);
    EXPECT_TRUE(down.Turned);
    EXPECT_EQ(down.Escapement, 450);
}

TEST(VectorShapesTest, AnglesAndTheirMirrorsMakeAFullTurn)
{
    const double right = AngleDegrees({100, 0}, {0, 0}, {0, -100});
    const double mirror = AngleDegrees({0, -100}, {0, 0}, {100, 0});
    EXPECT_NEAR(right, 90, 1e-9);
    EXPECT_NEAR(mirror, 270, 1e-9);
    EXPECT_NEAR(AngleDegrees({10, 10}, {50, 50}, {90, 10}) + AngleDegrees({90, 10}, {50, 50}, {10, 10}), 360, 1e-9);
    EXPECT_NEAR(AngleDegrees({100, 0}, {0, 0}, {-100, 0}), 180, 1e-9);
    EXPECT_EQ(AngleDegrees({0, 0}, {0, 0}, {10, 0}), 0);
    EXPECT_EQ(AngleArcRadius({100, 0}, {0, 0}, {0, 41}), 10);
}

TEST(VectorShapesTest, TextAlongAPathPlacesOnlyWhatFits)
{
    // 100 pixels for 10 characters: one every 10 pixels, all of them.
    const std::vector<QPointF> straight{{0, 0}, {100, 0}};
    const auto all = PlaceTextAlongPath(straight, 10, -10);
    ASSERT_EQ(all.size(), 10u);
    EXPECT_DOUBLE_EQ(all[0].Point.x(), 10);
    EXPECT_DOUBLE_EQ(all[9].Point.x(), 100);
    EXPECT_EQ(all[0].Escapement, 0);
    // 14 pixels for 4 characters: the advance rounds to 4, so only three fit.
    EXPECT_EQ(PlaceTextAlongPath({{0, 0}, {14, 0}}, 4, -10).size(), 3u);
    // Around a corner the walk goes on along the next segment; a downward path turns the characters.
    const auto corner = PlaceTextAlongPath({{0, 0}, {15, 0}, {15, 15}}, 3, -10);
    ASSERT_EQ(corner.size(), 3u);
    EXPECT_EQ(corner[1].Point, QPointF(15, 5));
    EXPECT_EQ(corner[2].Escapement, 2700);
    // A fixed angle for every character.
    for (const auto& c : PlaceTextAlongPath(straight, 5, 300))
        EXPECT_EQ(c.Escapement, 300);
    EXPECT_TRUE(PlaceTextAlongPath(straight, 0, -10).empty());
    EXPECT_TRUE(PlaceTextAlongPath({{3, 3}, {3, 3}}, 4, -10).empty());
}

TEST(VectorShapesTest, TextOffsetsFollowTheAlignment)
{
    // A 40 × 10 text in a 100 × 30 box.
    EXPECT_EQ(TextOffsetInBox(0, 0, 40, 10, 100, 30, 0, false), QPoint(0, 10));
    EXPECT_EQ(TextOffsetInBox(0, 0, 40, 10, 100, 30, 3, false), QPoint(3, 10));
    // Right: PenWidth + 1 zoomed pixels from the right edge.
    EXPECT_EQ(TextOffsetInBox(1, 0, 40, 10, 100, 30, 3, false), QPoint(57, 10));
    EXPECT_EQ(TextOffsetInBox(2, 0, 40, 10, 100, 30, 0, false), QPoint(30, 10));
    EXPECT_EQ(TextOffsetInBox(3, 0, 40, 10, 100, 30, 0, false), QPoint(30, 10));
    // Turned by 180 degrees with TextFlip180 a left text is aligned from the other side.
    EXPECT_EQ(TextOffsetInBox(0, 180, 40, 10, 100, 30, 0, true).x(), 100);
    EXPECT_EQ(TextOffsetInBox(0, 180, 40, 10, 100, 30, 0, false).x(), 0);
    EXPECT_EQ(AutoSizeTextCorner({10, 10}, 0, 40, 12), QPoint(50, 22));
    EXPECT_EQ(AutoSizeTextCorner({10, 10}, 90, 40, 12), QPoint(22, 50));
}

TEST(VectorShapesTest, LineLabelBoxesReachAwayFromTheLine)
{
    const TPVLabelBox below = LineLabelBox({100, 100}, {0, 0}, 40, 12);
    EXPECT_EQ(below.Left, 100);
    EXPECT_EQ(below.Top, 100);
    const TPVLabelBox above = LineLabelBox({0, 0}, {100, 100}, 40, 12);
    EXPECT_EQ(above.Left, -40);
    EXPECT_EQ(above.Top, -12);
    EXPECT_EQ(above.Right, 0);
    EXPECT_EQ(LineLabelTextOffset(2, 0, 40, 12, 60, 20), QPoint(10, 4));
}

}  // namespace
