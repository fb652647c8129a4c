/*
 * Checks transitions whose target area is bounded by polygons: wedges, triangles, turned
 * rectangles, zigzags and twisted tiles. Most tests step a run to a percentage and probe points
 * just inside and just outside the expected outline, with pixel counts whose tolerance allows for
 * slanted edges. The two-phase sweeps and word sweeps use a source of value 128, so that source,
 * black and target can be counted apart. The twist test sets the engine's progress by hand and
 * calls the routine directly.
 */
#include "tests/imaging/support/transition_run.h"
#include "tests/support/program_test.h"

#include <gtest/gtest.h>

#include <cmath>

class PolygonTransitions : public ProgramTest {};

TEST_F(PolygonTransitions, DiagonalWipeCoversHalfTheFrameAtHalfAndAllAtTheEnd)
{
    TransitionRun run(pvttWipeDiagonalFromTopLeft, 400, 300);
    run.StepAt(50);
    // The triangle (0, 0), (400, 0), (0, 300).
    EXPECT_TRUE(run.Shown(5, 5));
    // A point is inside when x / 400 + y / 300 is below 1: (390, 2) gives 0.98 and (2, 290) gives
    // 0.97, while (210, 150) gives 1.025 and stays outside.
    EXPECT_TRUE(run.Shown(390, 2));
    EXPECT_TRUE(run.Shown(2, 290));
    EXPECT_FALSE(run.Shown(210, 150));
    EXPECT_FALSE(run.Shown(399, 299));
    // Half the frame is 60000 pixels; the tolerance of 400 is one pixel for each column that the
    // slanted edge crosses.
    EXPECT_NEAR(run.ShownCount(), run.Pixels() / 2, 400);
    run.StepAt(100);
    EXPECT_EQ(run.ShownCount(), run.Pixels());
}

TEST_F(PolygonTransitions, HalfSweepAtAQuarterIsTheWedgeFromTwelveToThree)
{
    for (auto [type, clockwise] : {std::pair{pvttSweepClockwise, true}, std::pair{pvttSweepCounterClockwise, false}}) {
        TransitionRun run(type, 400, 300);
        run.StepAt(25);
        // The counterclockwise sweep is the mirror image, so the sign flips the x offset from the
        // centre column 200 and the same checks serve both directions.
        const int upperRight = clockwise ? 1 : -1;
        EXPECT_TRUE(run.Shown(200 + upperRight * 80, 70));
        EXPECT_FALSE(run.Shown(200 - upperRight * 80, 70));
        EXPECT_FALSE(run.Shown(280, 230));
        EXPECT_FALSE(run.Shown(120, 230));
        // The last arc point lies 3.6 degrees short of three o'clock.
        EXPECT_FALSE(run.Shown(200 + upperRight * 190, 148));
        EXPECT_TRUE(run.Shown(200 + upperRight * 190, 130));
        // At 100 % the circle reaches the corners (its radius rounded up from the half diagonal, 258.07 on 420 × 300);
        // its last point lies one step (3.6 degrees) short of twelve.
        TransitionRun full(type, 420, 300);
        // A frame of 400 × 300 has a half diagonal of exactly 250 and would not test the rounding,
        // hence the other width.
        full.StepAt(100);
        for (QPoint corner : {QPoint(0, 0), QPoint(419, 0), QPoint(0, 299), QPoint(419, 299)})
            EXPECT_TRUE(full.Shown(corner.x(), corner.y())) << corner.x() << "," << corner.y();
        EXPECT_FALSE(full.Shown(210 - upperRight * 5, 20));
        // The missing step is a triangle about 150 high and 9.4 wide at the top edge, roughly 700
        // pixels.
        EXPECT_GT(full.ShownCount(), full.Pixels() - 1000);
    }
}

TEST_F(PolygonTransitions, RotatingRectangleIsTurnedHalfWayAtHalfAndIsTheFrameAtTheEnd)
{
    TransitionRun run(pvttRotationalRectangle, 400, 300);
    run.StepAt(50);
    // Turned by 180 degrees, the rectangle (100, 75, 300, 225) covers itself.
    EXPECT_NEAR(run.ShownCount(), 200 * 150, 800);
    EXPECT_TRUE(run.Shown(102, 77));
    EXPECT_TRUE(run.Shown(297, 222));
    EXPECT_FALSE(run.Shown(97, 150));
    EXPECT_FALSE(run.Shown(200, 72));
    run.StepAt(100);
    EXPECT_EQ(run.ShownCount(), run.Pixels());
}

TEST_F(PolygonTransitions, ZigzagToTheHorizonShowsTheSourceInTheBandAtTheStartAndNothingAtTheEnd)
{
    for (TPVTransitionType type : {pvttZigzagWipeToHorizon, pvttZigzagWipeToVerticalCenter}) {
        TransitionRun run(type, 400, 300);
        run.StepAt(0);
        EXPECT_EQ(run.ShownCount(), 0);
        run.StepAt(100);
        EXPECT_EQ(run.ShownCount(), run.Pixels());
    }
    TransitionRun from(pvttZigzagWipeFromHorizon, 400, 300);
    from.StepAt(50);
    EXPECT_TRUE(from.Shown(200, 150));
    EXPECT_FALSE(from.Shown(200, 5));
    EXPECT_FALSE(from.Shown(200, 295));
}

TEST_F(PolygonTransitions, MultipleTwistsPutTheTilesBackAtTheEndsOfTheProgress)
{
    TransitionRun out(pvttMultipleAngledTwistOut, 600, 400);
    // Percent and Step are set as a pair, 0 with 0 here and 100 with 1024 below. Painting is ended
    // before the pixels are read.
    out.engine.Percent = 0;
    out.engine.Step = 0;
    TransitionRoutine(pvttMultipleAngledTwistOut)(out.engine);
    out.engine.Frame.EndPainting();
    EXPECT_EQ(out.ShownCount(), 0) << "every source tile drawn unchanged over the target";

    TransitionRun in(pvttMultipleAngledTwistIn, 600, 400);
    in.engine.Percent = 100;
    in.engine.Step = 1024;
    TransitionRoutine(pvttMultipleAngledTwistIn)(in.engine);
    in.engine.Frame.EndPainting();
    // Tiles of 100 × 100, each back in place with its far corners moved out by one pixel.
    for (int y = 0; y < 400; y += 100)
        for (int x = 0; x < 600; x += 100) {
            EXPECT_TRUE(in.Shown(x + 50, y + 50));
            EXPECT_TRUE(in.Shown(x + 2, y + 2));
            EXPECT_TRUE(in.Shown(x + 97, y + 97));
        }
    // The free 3 % is 7200 pixels, or 300 for each of the 24 tiles, enough for a seam one pixel
    // wide along two sides.
    EXPECT_GT(in.ShownCount(), in.Pixels() * 97 / 100);
}

TEST_F(PolygonTransitions, TwoPhaseSweepsCoverTheSourceWithBlackThenSweepTheTargetIn)
{
    AlternateTransitionsScope alternate(true);
    for (TPVTransitionType type : {pvttSweepClockwise, pvttFullSweepClockwise, pvttExpandingSweepClockwise}) {
        TransitionRun run(type, 400, 300, 128);
        run.StepAt(49);
        const int black = run.CountWhere([](std::uint8_t v) { return v == 0; });
        const int source = run.CountWhere([](std::uint8_t v) { return v == 128; });
        EXPECT_GT(black, 0);
        EXPECT_GT(source, 0);
        // No third value may occur: in the first phase the target must not show yet, and after 50
        // % the source must not show any more.
        EXPECT_EQ(black + source, run.Pixels());
        run.StepAt(50);
        EXPECT_EQ(run.CountWhere([](std::uint8_t v) { return v == 0; }), run.Pixels());
        run.StepAt(75);
        EXPECT_GT(run.ShownCount(), 0);
        EXPECT_EQ(run.ShownCount() + run.CountWhere([](std::uint8_t v) { return v == 0; }), run.Pixels());
    }
}

TEST_F(PolygonTransitions, DiamondsCrossesAndTrianglesEndWithTheTarget)
{
    for (TPVTransitionType type :
         {pvttWipeDiagonalFromBottomRight, pvttDiagonalSweepClockwise, pvttStarburstClockwiseFromCenter,
          pvttArrowWipeFromLeft, pvttVerticalBowTieWipe, pvttDiagonalCrossFromCenter, pvttDiagonalCrossToCenter,
          pvttDiamondWipeToCenter, pvttExpandingDiamonds, pvttExpandingTriangles}) {
        TransitionRun run(type, 320, 240);
        // All steps draw on one frame without a reset, so pixels covered by an earlier step still
        // count at the end.
        for (int p = 1; p <= 100; ++p)
            run.StepAt(p);
        EXPECT_GT(run.ShownCount(), run.Pixels() * 99 / 100) << TransitionName(type).toStdString();
    }
}

TEST_F(PolygonTransitions, WordSweepsShowTheTargetsWordThroughTheBlackSweep)
{
    for (TPVTransitionType type : {pvttWordHalfSweep, pvttWordFullSweep, pvttWordFullExpandingSweep}) {
        TransitionRun run(type, 400, 300, 128);
        run.StepAt(49);
        EXPECT_GT(run.CountWhere([](std::uint8_t v) { return v == 0; }), 0);
        EXPECT_GT(run.CountWhere([](std::uint8_t v) { return v == 128; }), 0);
        // Unlike the plain two-phase sweeps, the first phase has all three values at once. At 50 %
        // the word must be gone too, since the whole frame is black.
        EXPECT_GT(run.ShownCount(), 0) << "the word";
        run.StepAt(50);
        EXPECT_EQ(run.CountWhere([](std::uint8_t v) { return v == 0; }), run.Pixels());
        run.StepAt(51);
        EXPECT_GT(run.ShownCount(), 0);
        run.StepAt(100);
        EXPECT_GT(run.ShownCount(), run.Pixels() * 9 / 10);
    }
}
