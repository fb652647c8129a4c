/*
 * Draws bar, blind, shred, speckle and box transitions on small frames and checks which pixels
 * show the target. A run is built from a transition type and a frame size, StepAt draws the
 * picture for a percentage, and Shown, ShownCount or Pixels24 read it back. Fixed patterns are
 * compared with arithmetic on the row or column; random ones are compared with a second picture or
 * by counting. Between two pictures of one run, ResetFrame keeps the earlier one from counting in
 * the later.
 */
#include "tests/imaging/support/transition_run.h"
#include "tests/support/program_test.h"

#include <gtest/gtest.h>

class BarsTransitions : public ProgramTest {};

TEST_F(BarsTransitions, BarsFromTheLeftFillTheEvenBarsAtHalfAndAllAtTheEnd)
{
    TransitionRun run(pvttBarsInFromLeft, 500, 300);
    ASSERT_TRUE(run.Started());
    run.StepAt(50);
    // Bars are 300 div 50 + 1 = 7 rows thick.
    for (int y = 0; y < 300; ++y) {
        // Rows 0 to 6 are bar 0, rows 7 to 13 bar 1, and the last bar, 42, has only the 6 rows
        // from 294. Looking at both the first and the last column shows that an even bar has
        // crossed the whole width while an odd one has not begun.
        const bool even = (y / 7) % 2 == 0;
        ASSERT_EQ(run.Shown(0, y), even) << y;
        ASSERT_EQ(run.Shown(499, y), even) << y;
    }
    run.StepAt(100);
    EXPECT_EQ(run.ShownCount(), run.Pixels());
}

TEST_F(BarsTransitions, EndWithTheWholeTargetOnEveryMember)
{
    for (TPVTransitionType type : {pvttBarsFromBottom,
                                   pvttBarsLeftThenRight,
                                   pvttBarsTopThenBottom,
                                   pvttBarsFromBothSides,
                                   pvttCrisscrossWipeFromTopLeft,
                                   pvttCrisscrossWipeBounceFromBottomRight,
                                   pvttCrisscrossWipeFromTopLeftRightAndBottom,
                                   pvttShreddedFromLeft,
                                   pvttShreddedToCenter,
                                   pvttShreddedOutFromHorizon,
                                   pvttSpeckledWipeFromRight,
                                   pvttSpeckledWipeFromBottom,
                                   pvttHorizontalBlinds,
                                   pvttVerticalBlinds,
                                   pvttUnevenBlindsFromLeft,
                                   pvttUnevenBlindsFromBottom,
                                   pvttRectanglesFromTheLeft,
                                   pvttRectanglesFromTheBottom,
                                   pvttExpandingRectangles,
                                   pvttRandomBigBoxes}) {
        // Each type gets a new run with a single step, so the step at 100 % must cover the frame
        // without help from earlier ones.
        TransitionRun run(type, 320, 200);
        run.StepAt(100);
        EXPECT_EQ(run.ShownCount(), run.Pixels()) << TransitionName(type).toStdString();
    }
}

TEST_F(BarsTransitions, CrisscrossFromBottomLeftTopRightShowsOnlyWhereBothBarSetsMeet)
{
    TransitionRun both(pvttCrisscrossWipeFromBottomLeftTopRight, 400, 300);
    TransitionRun fromRight(pvttCrisscrossWipeFromBottomRight, 400, 300);
    TransitionRun fromLeft(pvttCrisscrossWipeFromTopLeft, 400, 300);
    for (TransitionRun* run : {&both, &fromRight, &fromLeft})
        run->StepAt(30);
    int shown = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            ASSERT_EQ(both.Shown(x, y), fromRight.Shown(x, y) && fromLeft.Shown(x, y)) << x << "," << y;
            shown += both.Shown(x, y) ? 1 : 0;
        }
    // The pixel comparison would also hold if none of the runs had drawn anything, so some common
    // pixel is required.
    EXPECT_GT(shown, 0);
}

TEST_F(BarsTransitions, ShredsRedrawTheirJitterAtEveryStepAndEndAtTheEdge)
{
    TransitionRun run(pvttShreddedFromRight, 400, 300);
    run.StepAt(50);
    const auto first = run.Pixels24();
    // Without the reset the second picture would be drawn over the first, and the two could not be
    // compared as separate drawings of 50 %.
    run.ResetFrame();
    run.StepAt(50);
    EXPECT_NE(run.Pixels24(), first) << "the strip ends move between steps";
    run.ResetFrame();
    run.StepAt(100);
    EXPECT_EQ(run.ShownCount(), run.Pixels());
}

TEST_F(BarsTransitions, SpeckledWipeAtTheEndIsAPlainWipeAndBeforeItThinsOutAheadOfTheEdge)
{
    TransitionRun run(pvttSpeckledWipeFromLeft, 400, 300);
    run.StepAt(50);
    // The solid part reaches 200; cells are likelier near it than far ahead of it (zone 40, cells 2).
    for (int y = 0; y < 300; ++y)
        ASSERT_TRUE(run.Shown(199, y));
    int near = 0;
    int far = 0;
    for (int y = 0; y < 300; ++y) {
        // Column 201 lies in the first cell past the edge, column 237 in the last but one of the
        // zone, which ends at 240. Each sum runs over 300 rows, so a single random cell does not
        // decide the result.
        near += run.Shown(201, y) ? 1 : 0;
        far += run.Shown(237, y) ? 1 : 0;
    }
    EXPECT_GT(near, far);
    for (int x = 240; x < 400; ++x)
        ASSERT_FALSE(run.Shown(x, 150)) << x;
    run.StepAt(100);
    EXPECT_EQ(run.ShownCount(), run.Pixels());
}

TEST_F(BarsTransitions, WideBarsChangeTheirOrderFromOneTransitionToTheNext)
{
    TransitionRun first(pvttRectanglesFromTheLeft, 240, 240);
    TransitionRun second(pvttRectanglesFromTheLeft, 240, 240);
    first.StepAt(50);
    second.StepAt(50);
    EXPECT_NE(first.Pixels24(), second.Pixels24());
    // Bars of 240 div 12 + 1 = 21 rows: at 50 % six are full, one is on its way and five are empty.
    int full = 0;
    // The twelfth bar starts at row 231 and is cut to 9 rows. Only a full bar reaches column 239,
    // so the one on its way is not counted.
    for (int bar = 0; bar < 12 && bar * 21 < 240; ++bar)
        full += first.Shown(239, bar * 21) ? 1 : 0;
    EXPECT_EQ(full, 6);
}

TEST_F(BarsTransitions, RandomBigBoxesChosenOnceStayChosen)
{
    for (bool alternate : {false, true}) {
        AlternateTransitionsScope scope(alternate);
        TransitionRun run(pvttRandomBigBoxes, 300, 200);
        run.StepAt(30);
        const auto at30 = run.Pixels24();
        const int shown30 = run.ShownCount();
        EXPECT_GT(shown30, 0);
        EXPECT_LT(shown30, run.Pixels());
        for (int p : {31, 60, 90}) {
            // The run is kept, and with it the choice of boxes; the frame is reset so that a box
            // from 30 % counts only if the later step draws it again.
            run.ResetFrame();
            run.StepAt(p);
            const auto later = run.Pixels24();
            for (std::size_t i = 0; i < at30.size(); ++i)
                ASSERT_TRUE(at30[i] != TransitionRun::kTarget || later[i] == TransitionRun::kTarget) << p;
            EXPECT_GE(run.ShownCount(), shown30);
        }
    }
}

TEST_F(BarsTransitions, BlindsOpenEveryBandAtTheSameRate)
{
    TransitionRun run(pvttHorizontalBlinds, 200, 400);
    // Rows 5 to 16 are open, 17 to 26 closed and 27 to 38 open again: the period is 2 × 11 = 22, a
    // band 2 × 6 = 12.
    run.StepAt(50);
    // n = 400 div 40 + 1 = 11, a = 6 (5.5 rounded away from zero): bands of 12 rows about y = 11, 33, 55, ...
    for (int y = 0; y < 400; ++y)
        ASSERT_EQ(run.Shown(100, y), y >= 5 && (y - 5) % 22 < 12) << y;
}

TEST_F(BarsTransitions, RandomBoxesWithAWordDissolveAroundTheWordFirstAndInsideItAfterwards)
{
    TransitionRun around(pvttRandomBoxesWithWord, 400, 300);
    around.StepAt(60);
    // Every box is chosen at 60 %: everything but the word.
    const auto at60 = around.Pixels24();
    EXPECT_TRUE(around.Shown(5, 5));
    EXPECT_TRUE(around.Shown(395, 295));
    EXPECT_LT(around.ShownCount(), around.Pixels() * 95 / 100);
    EXPECT_GT(around.ShownCount(), around.Pixels() / 2);

    // A second run begins at 61 %, so its frame holds only what the second phase draws. A pixel
    // that shows the target in both pictures would mean that the phases overlap.
    TransitionRun inside(pvttRandomBoxesWithWord, 400, 300);
    inside.StepAt(61);
    EXPECT_GT(inside.ShownCount(), 0);
    const auto at61 = inside.Pixels24();
    for (std::size_t i = 0; i < at61.size(); ++i)
        ASSERT_TRUE(at61[i] != TransitionRun::kTarget || at60[i] != TransitionRun::kTarget) << "only inside the word";
    inside.StepAt(100);
    around.StepAt(100);
    EXPECT_EQ(around.ShownCount(), around.Pixels());
}
