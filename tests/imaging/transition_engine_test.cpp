/*
 * Checks how a transition runs from Start to Stop: which requests are refused, how elapsed time
 * becomes a step from 0 to 1024, what a tick paints and what the host is asked to do. A run is
 * played by moving the program's clock with Advance and calling TimerTick by hand. What happened
 * is read back from the strings the callbacks append, the calls RecordingHost wrote down and the
 * engine's public fields, so the order of events is compared as well as their content.
 */
#include "imaging/bitmap.h"
#include "imaging/transition_engine.h"
#include "tests/support/program_test.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// A view that writes down what the engine asks of it.
class RecordingHost : public TPVTransitionHost {
public:
    // The tests with a host give Start no FrameSize, so their frames take this size, 8 x 6.
    QSize TransitionDrawingSize() override { return size; }
    void LockTransitionPaint() override { calls << "lock"; }
    void UnlockTransitionPaint(const QImage& lastFrame) override
    {
        calls << "unlock";
        kept = lastFrame;
    }
    void UpdateAfterTransition() override { calls << "update"; }
    // Counted apart from calls, so the expected lists stay the same however many frames a run
    // shows.
    void ShowTransitionFrame() override { ++shown; }
    bool PaintTransitionBackground(TPVTransitionPicture&) override { return false; }

    QSize size{8, 6};
    QStringList calls;
    QImage kept;
    int shown = 0;
};

// Takes the colour as $BBGGRR and stores blue first: 0x0000FF is red and becomes the bytes 0, 0,
// 255.
void Solid(TPVBitmap& bitmap, int width, int height, TColor color)
{
    bitmap.Allocate(width, height, pv24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = bitmap.Scanline(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(color >> 16);
            p[1] = static_cast<std::uint8_t>(color >> 8);
            p[2] = static_cast<std::uint8_t>(color);
        }
}

// The colour of a picture pixel as $BBGGRR.
TColor At(TPVBitmap& bitmap, int x, int y)
{
    const std::uint8_t* p = bitmap.Scanline(y) + 3 * x;
    return static_cast<TColor>(p[0]) << 16 | static_cast<TColor>(p[1]) << 8 | p[2];
}

// A drawn effect: the engine itself only copies the source into the frame at step 0.
constexpr auto kDrawn = static_cast<TPVTransitionType>(115);

}  // namespace

// The engine reads the program's clock, which the fixture gives each test afresh.
class TransitionEngine : public ProgramTest {
protected:
    void Advance(std::chrono::milliseconds span) { clock.Advance(span); }
};

// A time past the end stays at 1024, and fractions are cut: 0.999 * 1024 = 1022.976 gives 1022.
// The exponential curve reaches neither end, going from 6 to 1003, while the logarithmic one is
// already at 744 after a quarter of the time and stays at 0 for the very first moments.
TEST_F(TransitionEngine, ProgressFollowsItsTiming)
{
    const struct {
        double t;
        TPVTransitionTiming timing;
        int expected;
    } cases[] = {{0, pvtiLinear, 0},         {0.5, pvtiLinear, 512},       {0.999, pvtiLinear, 1022},
                 {1, pvtiLinear, 1024},      {1.5, pvtiLinear, 1024},      {0, pvtiExponential, 6},
                 {1, pvtiExponential, 1003}, {0.25, pvtiLogarithmic, 744}, {1, pvtiLogarithmic, 1024},
                 {0, pvtiLogarithmic, 0},    {0.001, pvtiLogarithmic, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TPVTransitionEffects::ProgressAt(c.t, c.timing), c.expected) << c.t << " timing " << c.timing;
}

TEST_F(TransitionEngine, StartsOnlyARealEffectAndStopsOnlyARunningOne)
{
    RecordingHost host;
    TPVTransitionEffects engine(&host);
    TPVBitmap source, target;
    Solid(source, 8, 6, 0x0000FF);
    Solid(target, 8, 6, 0xFF0000);
    int stops = 0;
    engine.SetOnStop([&] { ++stops; });

    // With nothing running this must leave no trace: the checks below still find no stop counted
    // and no call to the host.
    engine.Stop();
    // 0 lies below the first effect; 251 and 255 lie beyond the pan and zoom, which is 250.
    for (int value : {0, 251, 255}) {
        EXPECT_FALSE(
            engine.Start({.Transition = static_cast<TPVTransitionType>(value), .Source = &source, .Target = &target}))
            << value;
    }
    EXPECT_FALSE(engine.Start({.Transition = kDrawn, .Source = &source})) << "no target";
    EXPECT_FALSE(engine.Start({.Transition = pvttPanZoom})) << "no picture to move over";
    EXPECT_FALSE(engine.Running());
    EXPECT_EQ(stops, 0);
    EXPECT_TRUE(host.calls.isEmpty());

    ASSERT_TRUE(engine.Start({.Transition = kDrawn, .Source = &source, .Target = &target}));
    EXPECT_FALSE(engine.Start({.Transition = kDrawn, .Source = &source, .Target = &target})) << "one at a time";
    engine.Stop();
    // The second Stop finds nothing running, so the callback is counted once and the host unlocked
    // once.
    engine.Stop();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(host.calls, QStringList({"lock", "unlock"}));
}

// Rows are counted from the top but stored from the bottom: the last row starts the block, and
// each row above it lies 16 bytes further on. Five pixels of 3 bytes make 15, padded to 16. A
// picture's Bitmap looks at the same memory, so its Scanline gives the same address as Row.
TEST_F(TransitionEngine, KeepsItsPicturesInOneBlockFromTheLastRowWhileRunning)
{
    TPVTransitionEffects engine;
    TPVBitmap source, target;
    Solid(source, 16, 4, 0x0000FF);
    Solid(target, 4, 2, 0xFF0000);
    ASSERT_TRUE(engine.Start({.Transition = kDrawn, .Source = &source, .Target = &target, .FrameSize = {5, 3}}));
    EXPECT_EQ(engine.FrameWidth, 5);
    EXPECT_EQ(engine.FrameHeight, 3);
    for (TPVTransitionPicture* picture : {&engine.Source, &engine.Target, &engine.Frame}) {
        EXPECT_EQ(picture->Width(), 5);
        EXPECT_EQ(picture->RowLen(), 16) << "rows padded to 32 bits";
        EXPECT_EQ(picture->Row(2), picture->Block());
        EXPECT_EQ(picture->Row(0) - picture->Row(1), 16);
        EXPECT_EQ(picture->Bitmap().Scanline(1), picture->Row(1));
    }
    // The 16 x 4 source was shrunk and the 4 x 2 target enlarged; the far corner would show a part
    // left unfilled.
    EXPECT_EQ(At(engine.Source.Bitmap(), 4, 2), 0x0000FFu) << "scaled to the frame";
    EXPECT_EQ(At(engine.Target.Bitmap(), 4, 2), 0xFF0000u);
    EXPECT_TRUE(engine.RedrawAll);
    EXPECT_EQ(engine.Step, 0);
    engine.Stop();
    // Stop shrinks the pictures to one pixel, so whoever wants the frame must read it before, and
    // must not keep row pointers past it.
    EXPECT_EQ(engine.Frame.Width(), 1);
    EXPECT_EQ(engine.Source.Height(), 1);
}

// A tick paints the Step left by the one before, then works out the next from the clock. At 50000
// ms the second tick still paints 0 and sets 512; at 99000 ms the third paints 512 and sets 0.99 *
// 1024 = 1013.76, cut to 1013; the fourth, at 100000 ms, paints 1013 and stops. Step 1024 is not
// painted here.
TEST_F(TransitionEngine, EachTickPaintsTheProgressOfThePreviousOneUntilTheDurationHasPassed)
{
    RecordingHost host;
    TPVTransitionEffects engine(&host);
    TPVBitmap picture;
    Solid(picture, 40, 30, 0x00FF00);
    // The three callbacks share one list, which shows that a step is announced before its frame is
    // painted.
    QStringList events;
    engine.SetOnStep([&](int step) { events << QStringLiteral("step %1").arg(step); });
    engine.SetOnPaint([&](TPVBitmap& bitmap, int transition, int step) {
        events << QStringLiteral("paint %1 %2 %3").arg(transition).arg(step).arg(bitmap.GetWidth());
    });
    engine.SetOnStop([&] { events << "stop"; });
    // Long enough that the real time passing while the test runs moves no step.
    ASSERT_TRUE(engine.Start({.Transition = pvttPanZoom,
                              .Duration = 100000,
                              .UpdateOnStop = true,
                              .PanZoomBitmap = &picture,
                              .PanZoomStart = {0, 0, 40, 30},
                              .PanZoomEnd = {0, 0, 40, 30}}));
    engine.TimerTick();
    EXPECT_FALSE(engine.RedrawAll);
    Advance(50000ms);
    engine.TimerTick();
    Advance(49000ms);
    engine.TimerTick();
    EXPECT_TRUE(engine.Running());
    Advance(1000ms);
    engine.TimerTick();
    EXPECT_FALSE(engine.Running());
    EXPECT_EQ(engine.FrameCount, 4);
    EXPECT_EQ(events, QStringList({"step 0", "paint 250 0 8", "step 0", "paint 250 0 8", "step 512", "paint 250 512 8",
                                   "step 1013", "paint 250 1013 8", "stop"}))
        << "no end copy of a target for the pan and zoom";
    // The lock is released, with the last frame handed over, before the update is asked for.
    EXPECT_EQ(host.calls, QStringList({"lock", "unlock", "update"}));
    EXPECT_EQ(host.shown, 4);
    EXPECT_EQ(host.kept.size(), QSize(8, 6));
    EXPECT_EQ(host.kept.pixel(3, 3) & 0xFFFFFF, 0x00FF00u) << "the last frame";
}

// A single tick after 1000 ms is a whole run: it paints step 0, the source, and then finds the
// time over. With UpdateOnStop the target follows as step 1024 and the host is asked to update;
// without it the source remains the last frame.
TEST_F(TransitionEngine, EndsOnTheTargetWithUpdateOnStopAndOnTheLastFrameWithout)
{
    for (bool updateOnStop : {true, false}) {
        RecordingHost host;
        TPVTransitionEffects engine(&host);
        TPVBitmap source, target;
        Solid(source, 8, 6, 0x0000FF);
        Solid(target, 8, 6, 0xFF0000);
        QStringList events;
        engine.SetOnPaint([&](TPVBitmap& bitmap, int, int step) {
            events << QStringLiteral("paint %1 %2").arg(step).arg(At(bitmap, 7, 5), 6, 16, QLatin1Char('0'));
        });
        ASSERT_TRUE(
            engine.Start({.Transition = kDrawn, .Source = &source, .Target = &target, .UpdateOnStop = updateOnStop}));
        Advance(1000ms);
        engine.TimerTick();
        EXPECT_FALSE(engine.Running());
        if (updateOnStop) {
            EXPECT_EQ(events, QStringList({"paint 0 0000ff", "paint 1024 ff0000"}));
            EXPECT_EQ(host.calls, QStringList({"lock", "unlock", "update"}));
            // A QRgb has red in the high byte while At answers $BBGGRR, so the same blue is
            // 0x0000FF here and ff0000 in the events.
            EXPECT_EQ(host.kept.pixel(7, 5) & 0xFFFFFF, 0x0000FFu) << "blue, as QRgb";
        } else {
            EXPECT_EQ(events, QStringList({"paint 0 0000ff"}));
            EXPECT_EQ(host.calls, QStringList({"lock", "unlock"}));
            EXPECT_EQ(host.kept.pixel(7, 5) & 0xFFFFFF, 0xFF0000u) << "the source's red";
        }
    }
}

// Start sets Step to 0 itself, not to the curve's value for time 0, which is 6. The curve takes
// over once the first tick has painted.
TEST_F(TransitionEngine, ExponentialTimingStartsAtSix)
{
    TPVTransitionEffects engine;
    TPVBitmap picture;
    Solid(picture, 4, 4, 0);
    ASSERT_TRUE(engine.Start({.Transition = pvttPanZoom,
                              .Duration = 100000,
                              .Timing = pvtiExponential,
                              .PanZoomBitmap = &picture,
                              .PanZoomStart = {0, 0, 4, 4},
                              .PanZoomEnd = {0, 0, 4, 4}}));
    EXPECT_EQ(engine.Step, 0) << "the first tick paints the start";
    engine.TimerTick();
    EXPECT_EQ(engine.Step, 6);
    engine.Stop();
}

TEST_F(TransitionEngine, ANoneStepIsAnUnknownTransition)
{
    TPVTransitionEffects engine;
    TPVBitmap picture;
    Solid(picture, 4, 4, 0);
    ASSERT_TRUE(engine.Start({.Transition = kDrawn, .Source = &picture, .Target = &picture, .Duration = 100000}));
    engine.Transition = pvttNone;
    // A step past 0, where a frame is more than a copy of the source and the effect has to be
    // known.
    engine.Step = 512;
    EXPECT_THROW(engine.PaintFrame(), std::logic_error);
    engine.Stop();
    EXPECT_TRUE(engine.Running()) << "Stop leaves pvttNone alone";
    // Stop goes by this field, so a real effect must be put back before the run can be ended.
    engine.Transition = kDrawn;
    engine.Stop();
}
