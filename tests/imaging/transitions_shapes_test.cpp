/*
 * Checks transitions drawn with shapes: circles, hearts, stars, puzzle pieces, words and the
 * pacman. Runs are stepped to a percentage and probed at points or counted, as the exact outline
 * is mostly left open. The pacman tests depend on two more things: the alternate-transitions
 * setting, which decides whether pellets are drawn, and the program's clock, which the mouth test
 * moves forward by hand. The library context in the fixture holds the settings from which the word
 * transitions take their word.
 */
#include "imaging/library_context.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "tests/imaging/support/transition_run.h"
#include "tests/support/program_test.h"

#include <gtest/gtest.h>

#include <chrono>

class ShapeTransitions : public ProgramTest {
protected:
    // GoogleTest builds a fixture for each test, so this context lives for one test, created after
    // the ProgramTest base and destroyed before it.
    TPVLibraryContext library_;
};

TEST_F(ShapeTransitions, CircularWipeIsEmptyAtTheStartAndCoversTheFrameAtTheEnd)
{
    TransitionRun run(pvttCircularWipeFromCenter, 400, 300);
    run.StepAt(0);
    EXPECT_EQ(run.ShownCount(), 0);
    run.StepAt(50);
    EXPECT_TRUE(run.Shown(200, 150));
    // The point (2, 2) is 247 pixels from the centre, close to the half diagonal of 250, so the
    // circle reaches it only near the end.
    EXPECT_FALSE(run.Shown(2, 2));
    run.StepAt(100);
    EXPECT_EQ(run.ShownCount(), run.Pixels());
}

TEST_F(ShapeTransitions, WipesToTheCentreShowTheWholeTargetAtTheEnd)
{
    for (bool alternate : {false, true}) {
        AlternateTransitionsScope scope(alternate);
        for (TPVTransitionType type :
             {pvttHeartWipeIn, pvttCircularWipeToCenter, pvttStar5WipeIn, pvttExplosionWipeIn, pvttCrossWipeIn}) {
            TransitionRun run(type, 400, 300);
            run.StepAt(0);
            // These shapes close in on the centre, which is therefore the last point to change and
            // must still show the source at the start.
            EXPECT_FALSE(run.Shown(200, 150)) << TransitionName(type).toStdString();
            run.StepAt(100);
            EXPECT_EQ(run.ShownCount(), run.Pixels()) << TransitionName(type).toStdString();
        }
    }
}

TEST_F(ShapeTransitions, HeartWipeFromTheCentreGrowsFromNothing)
{
    TransitionRun run(pvttHeartWipeOut, 400, 300);
    run.StepAt(0);
    EXPECT_EQ(run.ShownCount(), 0);
    run.StepAt(30);
    EXPECT_TRUE(run.Shown(200, 150));
    EXPECT_FALSE(run.Shown(5, 5));
    run.StepAt(100);
    EXPECT_GT(run.ShownCount(), run.Pixels() * 9 / 10);
}

TEST_F(ShapeTransitions, RandomHeartsChosenOnceStayChosen)
{
    TransitionRun run(pvttRandomHearts, 600, 400);
    run.StepAt(20);
    const auto at20 = run.Pixels24();
    const int shown20 = run.ShownCount();
    EXPECT_GT(shown20, 0);
    EXPECT_LT(shown20, run.Pixels());
    for (int p : {21, 50, 80}) {
        // The run keeps its choice of hearts while the frame starts over, so each later picture
        // has to draw the hearts of 20 % itself.
        run.ResetFrame();
        run.StepAt(p);
        const auto later = run.Pixels24();
        for (std::size_t i = 0; i < at20.size(); ++i)
            ASSERT_TRUE(at20[i] != TransitionRun::kTarget || later[i] == TransitionRun::kTarget) << p;
    }
}

TEST_F(ShapeTransitions, PacmanThreeRowsAtFortyEatsTheSecondRow)
{
    // Pellets show the target ahead of the mouth and could turn the checks for untouched source
    // into failures.
    AlternateTransitionsScope noPellets(true);
    TransitionRun run(pvttPacman3Row, 330, 300);
    run.StepAt(40);
    // Rows of 300 div 3 + 1 = 101; row 0 is eaten, the pacman of row 1 (running right to left, as odd rows do) has
    // come MulDiv(330, 7, 33) = 70 pixels.
    for (int x = 0; x < 330; x += 7)
        ASSERT_TRUE(run.Shown(x, 50)) << x;
    // Each row takes 100 div 3 = 33 percent, so 40 − 33 = 7 are left for row 1, whose front stands
    // at 330 − 70 = 260. The points at 320 and 265 are behind it, 200 and 10 ahead of it.
    EXPECT_TRUE(run.Shown(320, 150));
    EXPECT_TRUE(run.Shown(265, 110));
    EXPECT_FALSE(run.Shown(200, 150));
    EXPECT_FALSE(run.Shown(10, 120));
    EXPECT_FALSE(run.Shown(10, 250)) << "the third row is untouched";
}

TEST_F(ShapeTransitions, PacmanRunsRightToLeftFromTheRightAndOddRowsTheOtherWay)
{
    AlternateTransitionsScope noPellets(true);
    TransitionRun fromRight(pvttPacmanFromRight, 400, 100);
    fromRight.StepAt(40);
    EXPECT_TRUE(fromRight.Shown(390, 50));
    EXPECT_FALSE(fromRight.Shown(10, 50));

    // Both rows move at once: row 0 comes from the left and row 1, from y = 101 on, from the
    // right, so each has its opposite end untouched.
    TransitionRun twoRows(pvttPacman2SimRow, 400, 200);
    twoRows.StepAt(40);
    EXPECT_TRUE(twoRows.Shown(10, 50));
    EXPECT_FALSE(twoRows.Shown(390, 50));
    EXPECT_TRUE(twoRows.Shown(390, 150));
    EXPECT_FALSE(twoRows.Shown(10, 150));
}

TEST_F(ShapeTransitions, PacmanPelletsAheadOfTheMouthShowTheTarget)
{
    TransitionRun run(pvttPacmanFromLeft, 400, 120);
    run.StepAt(10);
    // Rows of 121: pellets of radius 10 on the middle row every 40 pixels from 20, ahead of the mouth at 40 + 60.
    EXPECT_TRUE(run.Shown(340, 60));
    EXPECT_FALSE(run.Shown(320, 60));
    EXPECT_FALSE(run.Shown(340, 20));
}

TEST_F(ShapeTransitions, PacmanMouthChangesOnlyAfterAHundredMilliseconds)
{
    TransitionRun run(pvttPacmanFromLeft, 200, 100);
    run.StepAt(10);
    EXPECT_EQ(run.engine.PacmanMouth, 0);
    EXPECT_TRUE(run.engine.EffectRestart);
    // Only 60 ms have passed, so the picture stays. After 101 ms more it moves on by one, and the
    // step at 13 follows with no time passed and changes nothing.
    Instance<Clock>().Advance(std::chrono::milliseconds(60));
    run.StepAt(11);
    EXPECT_EQ(run.engine.PacmanMouth, 0);
    Instance<Clock>().Advance(std::chrono::milliseconds(101));
    run.StepAt(12);
    EXPECT_EQ(run.engine.PacmanMouth, 1);
    run.StepAt(13);
    EXPECT_EQ(run.engine.PacmanMouth, 1);
    // Three more changes lead from picture 1 over 2 and 3 back to 0.
    for (int i = 0; i < 3; ++i) {
        Instance<Clock>().Advance(std::chrono::milliseconds(101));
        run.StepAt(14 + i);
    }
    EXPECT_EQ(run.engine.PacmanMouth, 0) << "wraps after the fourth picture";
    // The 101 ms alone would move the mouth from 0 to 1; with the flag cleared, the step starts
    // the effect over and leaves it at 0.
    run.engine.EffectRestart = false;
    Instance<Clock>().Advance(std::chrono::milliseconds(101));
    run.StepAt(20);
    EXPECT_EQ(run.engine.PacmanMouth, 0) << "a rebuilt frame starts with the open mouth";
}

TEST_F(ShapeTransitions, PuzzlePiecesInterlockAndEndWithTheTarget)
{
    TransitionRun run(pvttRandomPuzzlePieces, 400, 300);
    run.StepAt(50);
    // The choice of pieces is random, so the bounds at half are wide: 24000 to 96000 of 120000
    // pixels.
    EXPECT_GT(run.ShownCount(), run.Pixels() / 5);
    EXPECT_LT(run.ShownCount(), run.Pixels() * 4 / 5);
    run.StepAt(100);
    // Every piece is chosen; their knobs and sockets fit, so the frame is covered but for the outer edge's sockets.
    EXPECT_GT(run.ShownCount(), run.Pixels() * 95 / 100);
}

// On small frames the random shapes' grid step (a fifth of a heart's size) and the pacman's pellet spacing (a tenth of
// the width) come out as 0; a step of 1 still walks the grid and ends.
TEST_F(ShapeTransitions, SmallFramesStillWalkTheRandomShapesAndThePellets)
{
    TransitionRun hearts(pvttRandomHearts, 40, 40);
    hearts.StepAt(100);
    EXPECT_EQ(hearts.ShownCount(), hearts.Pixels());
    // A tenth of 8 pixels is 0 in whole numbers. A loop that advanced by 0 would hang the test
    // instead of failing it.
    TransitionRun pacman(pvttPacman6SimRow, 8, 8);
    pacman.StepAt(50);
    EXPECT_GT(pacman.ShownCount(), 0);
    pacman.StepAt(100);
    EXPECT_GT(pacman.ShownCount(), pacman.Pixels() / 2);
}

TEST_F(ShapeTransitions, WordWipesStartFromTheSourceAndShowTheWordOfTheStep)
{
    // The quotation marks are part of the value. It is set before the runs are made, so that their
    // steps find it.
    library_.Settings().WordTransitionParams.Word = QStringLiteral("\"HI\"");
    for (TPVTransitionType type : {pvttWordWipeOut, pvttExpandingWord, pvttRandomWord, pvttWordWipeInAndOut}) {
        TransitionRun run(type, 400, 300);
        run.StepAt(40);
        const int at40 = run.ShownCount();
        EXPECT_GT(at40, 0) << TransitionName(type).toStdString();
        EXPECT_LT(at40, run.Pixels()) << TransitionName(type).toStdString();
    }
    TransitionRun in(pvttWordWipeIn, 400, 300);
    in.StepAt(100);
    EXPECT_EQ(in.ShownCount(), in.Pixels());
}
