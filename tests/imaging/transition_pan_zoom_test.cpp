/*
 * Checks the pan and zoom transition by real paints: the fixture starts the engine on a patterned
 * picture, sets the step by hand, paints, and reads back frame pixels or the edges in
 * PanZoomShown. Since a pixel's colour gives its place in the picture, a frame pixel tells which
 * source pixel reached it. Start has to come before PaintAt, and PaintAt before anything is read.
 */
#include "imaging/bitmap.h"
#include "imaging/transition_engine.h"
#include "tests/support/program_test.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each pixel tells its place: blue x, green y.
void Pattern(TPVBitmap& bitmap, int width, int height)
{
    bitmap.Allocate(width, height, pv24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = bitmap.Scanline(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            // A fixed red of 77 tells picture pixels from the background, whose red is 255.
            p[2] = 77;
        }
}

class TransitionPanZoom : public ProgramTest {
protected:
    void SetUp() override { Pattern(picture, 100, 80); }

    void Start(TPVTransitionRect from, TPVTransitionRect to, QSize frame = {100, 80})
    {
        ASSERT_TRUE(engine.Start({.Transition = pvttPanZoom,
                                  .Duration = 100000,
                                  .Background = 0x0000FF,
                                  .FrameSize = frame,
                                  .PanZoomBitmap = &picture,
                                  .PanZoomStart = from,
                                  .PanZoomEnd = to}));
    }
    void PaintAt(int step)
    {
        engine.Step = step;
        engine.PaintFrame();
        // Cleared after the paint, so the later steps of a run are painted without the full redraw
        // flag.
        engine.RedrawAll = false;
    }
    QByteArray Frame() const
    {
        const TPVTransitionPicture& f = engine.Frame;
        // QByteArray copies the bytes, so a kept frame survives later paints into the same block.
        return QByteArray(reinterpret_cast<const char*>(f.Block()), static_cast<qsizetype>(f.RowLen() * f.Height()));
    }
    // The frame pixel as blue, green, red.
    std::array<int, 3> At(int x, int y) const
    {
        const std::uint8_t* p = engine.Frame.Row(y) + 3 * x;
        return {p[0], p[1], p[2]};
    }

    // Declared before the engine and so destroyed after it: the pointer passed to Start outlives
    // the engine.
    TPVBitmap picture;
    TPVTransitionEffects engine;
};

}  // namespace

TEST_F(TransitionPanZoom, EqualRectanglesDrawTheSameAtEveryStep)
{
    Start({10, 10, 60, 50}, {10, 10, 60, 50});
    PaintAt(0);
    const QByteArray first = Frame();
    EXPECT_EQ(At(0, 0), (std::array<int, 3>{10, 10, 77}));
    // The 50 x 40 block is drawn at twice its size: 10 + 98 / 2 = 59 and 10 + 78 / 2 = 49.
    EXPECT_EQ(At(98, 78), (std::array<int, 3>{59, 49, 77}));
    for (int step : {100, 512, 1000, 1024}) {
        PaintAt(step);
        EXPECT_EQ(Frame(), first) << step;
    }
}

TEST_F(TransitionPanZoom, ARectangleOutsideThePictureIsClampedAndCentredOnTheBackground)
{
    // Wider than the picture: narrowed to it at x 0, drawn with its aspect ratio in the middle of a wider frame.
    Start({-20, 0, 130, 80}, {-20, 0, 130, 80}, {200, 100});
    PaintAt(0);
    EXPECT_EQ(engine.PanZoomShown, (std::array<int, 8>{0, 0, 0, 0, 80, 80, 100, 100}));
    EXPECT_EQ(At(10, 50), (std::array<int, 3>{0, 0, 0xFF})) << "the background, red";
    EXPECT_EQ(At(36, 50), (std::array<int, 3>{0, 0, 0xFF}));
    // At the full height of 100 the width is 100 * 100 / 80 = 125, and (200 - 125) / 2 gives 37,
    // so column 161 is the last one covered.
    EXPECT_EQ(At(37, 0)[2], 77) << "125 wide from 37";
    EXPECT_EQ(At(161, 99)[2], 77);
    EXPECT_EQ(At(162, 50), (std::array<int, 3>{0, 0, 0xFF}));
    engine.Stop();

    // Narrower, sticking out on the right: moved left against the edge.
    Start({80, 0, 120, 80}, {80, 0, 120, 80});
    PaintAt(0);
    // The width of 40 is kept: 80 to 120 becomes 60 to 100.
    EXPECT_EQ(engine.PanZoomShown[0], 60);
    EXPECT_EQ(engine.PanZoomShown[7], 100);
    engine.Stop();

    // Taller: the height first limited, then the place.
    Start({0, -10, 100, 100}, {0, -10, 100, 100});
    PaintAt(0);
    EXPECT_EQ(engine.PanZoomShown[2], 0);
    EXPECT_EQ(engine.PanZoomShown[4], 80);
    engine.Stop();

    // Nothing left of it: nothing drawn, no failure.
    Start({50, 20, 50, 20}, {50, 20, 50, 20});
    PaintAt(0);
    PaintAt(512);
}

TEST_F(TransitionPanZoom, TheEdgesNeverMoveBackAgainstTheTravel)
{
    Start({5, 5, 45, 37}, {41, 30, 100, 78});
    int left = 0, top = 0, right = 0, bottom = 0;
    // Steps of 7 reach 1022 = 7 * 146 and would then pass over 1024, whose edges the checks after
    // the loop need.
    for (int step = 0; step <= 1024; step = step == 1022 ? 1024 : step + 7) {
        PaintAt(step);
        // The edges lie in pairs: left, top, bottom, right.
        const std::array<int, 8>& shown = engine.PanZoomShown;
        EXPECT_GE(shown[1], left) << step;
        EXPECT_GE(shown[3], top) << step;
        EXPECT_GE(shown[7], right) << step;
        EXPECT_GE(shown[5], bottom) << step;
        EXPECT_EQ(shown[0], 5) << "never left of the first edge drawn, at " << step;
        left = shown[1];
        top = shown[3];
        right = shown[7];
        bottom = shown[5];
    }
    EXPECT_EQ(left, 41);
    EXPECT_EQ(right, 100);
    EXPECT_EQ(bottom, 78);
}
