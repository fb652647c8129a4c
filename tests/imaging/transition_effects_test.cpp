/*
 * Steps the transition engine by hand through the effects that have a routine, on three frame
 * sizes, with alternates off and on. For each size the test fills a source, a target and a pan and
 * zoom picture of twice the size. It then starts a fresh engine per effect, sets Step itself and
 * calls PaintFrame, so no timer or clock decides what is painted. The frame's size is read before
 * Stop, which gives the pictures up.
 */
#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/transition_engine.h"
#include "tests/imaging/support/transition_run.h"
#include "tests/support/program_test.h"

#include <gtest/gtest.h>

namespace {

// Channels wrap at 256, and the seed keeps the pictures apart even on a single pixel. With seed 3,
// pixel (100, 2) gets 300 - 256 = 44, then 2 + 3 = 5, then 102 * 3 - 256 = 50.
void Pattern(TPVBitmap& bitmap, int width, int height, int seed)
{
    bitmap.Allocate(width, height, pv24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = bitmap.Scanline(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(x * seed);
            p[1] = static_cast<std::uint8_t>(y + seed);
            p[2] = static_cast<std::uint8_t>((x ^ y) * seed);
        }
}

class TransitionEffects : public ProgramTest {
protected:
    TPVLibraryContext library_;
};

}  // namespace

// Every effect that has its routine, plain and alternate, at every 32nd step on a frame of a screen, a tiny one and
// one of a single pixel: each step returns, no loop passes more often than the frame has pixels (or a few dozen times
// on the tiniest), and the pictures are left the size they were.
TEST_F(TransitionEffects, EveryEffectDrawsEveryStepOnFramesOfAnySize)
{
    TPVBitmap source, target, panZoom;
    int routines = 0;
    for (int value = 1; value <= pvttPanZoom; ++value)
        routines += TransitionRoutine(static_cast<TPVTransitionType>(value)) != nullptr;
    RecordProperty("EffectsWithARoutine", routines);
    // Effects without a routine are skipped below, so with none at all the loops would pass
    // without painting anything.
    ASSERT_GT(routines, 0);

    for (const QSize size : {QSize(640, 480), QSize(8, 8), QSize(1, 1)}) {
        Pattern(source, size.width(), size.height(), 3);
        Pattern(target, size.width(), size.height(), 5);
        Pattern(panZoom, size.width() * 2, size.height() * 2, 7);
        for (bool alternate : {false, true}) {
            AlternateTransitionsScope scope(alternate);
            for (int value = 1; value <= pvttPanZoom; ++value) {
                const auto type = static_cast<TPVTransitionType>(value);
                if (!TransitionRoutine(type))
                    continue;
                SCOPED_TRACE(testing::Message()
                             << "effect " << value << " (" << TransitionName(type).toStdString() << ") on "
                             << size.width() << " x " << size.height() << (alternate ? ", alternate" : ""));
                TPVTransitionEffects engine;
                ASSERT_TRUE(
                    engine.Start({.Transition = type,
                                  .Source = &source,
                                  .Target = &target,
                                  .Duration = 100000,
                                  .FrameSize = size,
                                  .PanZoomBitmap = &panZoom,
                                  .PanZoomStart = {0, 0, size.width() * 2, size.height() * 2},
                                  .PanZoomEnd = {size.width() / 2, size.height() / 2, size.width(), size.height()}}));
                for (int step = 0; step <= 1024; step += 32) {
                    engine.Step = step;
                    EXPECT_NO_THROW(engine.PaintFrame()) << "at " << step;
                    // The floor of 64 matters on the single pixel, where width times height would
                    // allow one pass; 640 x 480 allows 307200.
                    EXPECT_LE(engine.MostLoopPasses, std::max<std::int64_t>(size.width() * size.height(), 64))
                        << "passes of one loop at " << step;
                    // The first step paints the whole frame anew, the later ones build on what is
                    // already drawn; TimerTick clears the flag in the same way.
                    engine.RedrawAll = false;
                }
                EXPECT_EQ(engine.Frame.Width(), size.width());
                EXPECT_EQ(engine.Frame.Height(), size.height());
                engine.Stop();
            }
        }
    }
}
