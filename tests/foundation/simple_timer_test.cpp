/*
 * Checks that a timer keeps two states apart: Enabled, the flag that Start and Stop change, and
 * Ticking, which also ends when the interval becomes 0 or the event is taken away. Ticks arrive
 * through the Qt event loop, so none is delivered until WaitFor runs it.
 */
#include "foundation/simple_timer.h"
#include "tests/support/program_test.h"

#include <QElapsedTimer>

namespace {

bool WaitFor(const std::function<bool()>& condition)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.hasExpired(10'000))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace

TEST(SimpleTimer, AnIntervalOfZeroDoesNotStart)
{
    TSimpleTimer timer(0, {});
    EXPECT_FALSE(timer.Start());
    EXPECT_FALSE(timer.Enabled());
    EXPECT_FALSE(timer.Ticking());
    timer.SetEnabled(true);
    EXPECT_FALSE(timer.Enabled());

    const TSimpleTimer standard;
    EXPECT_EQ(standard.Interval(), 1000);
    EXPECT_FALSE(standard.Enabled());
}

TEST(SimpleTimer, TimersTickIndependentlyAndEachNamesItself)
{
    int fastTicks = 0;
    int slowTicks = 0;
    TSimpleTimer* fastSender = nullptr;
    TSimpleTimer fast(1, [&](TSimpleTimer& sender) {
        ++fastTicks;
        fastSender = &sender;
    });
    // One minute is longer than WaitFor's 10 seconds, so slow cannot tick until SetInterval
    // shortens it.
    TSimpleTimer slow(60'000, [&](TSimpleTimer&) { ++slowTicks; });
    ASSERT_TRUE(fast.Start());
    ASSERT_TRUE(slow.Start());
    ASSERT_TRUE(WaitFor([&] { return fastTicks >= 3; }));
    EXPECT_EQ(fastSender, &fast);
    EXPECT_EQ(slowTicks, 0);

    EXPECT_TRUE(fast.Stop());
    EXPECT_FALSE(fast.Stop());
    const int stoppedAt = fastTicks;
    slow.SetInterval(1);
    EXPECT_TRUE(slow.Enabled());
    ASSERT_TRUE(WaitFor([&] { return slowTicks >= 2; }));
    EXPECT_EQ(fastTicks, stoppedAt);
}

TEST(SimpleTimer, TakingTheEventOrTheIntervalStopsTicksButKeepsTheFlag)
{
    int ticks = 0;
    TSimpleTimer timer(1, [&](TSimpleTimer&) { ++ticks; });
    ASSERT_TRUE(timer.Start());

    timer.SetInterval(0);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_FALSE(timer.Ticking());
    timer.SetInterval(1);
    EXPECT_TRUE(timer.Ticking());

    timer.SetOnTimer({});
    EXPECT_TRUE(timer.Enabled());
    EXPECT_FALSE(timer.Ticking());
    timer.SetOnTimer([&](TSimpleTimer& sender) {
        ++ticks;
        sender.Stop();
    });
    EXPECT_TRUE(timer.Start());
    // ticks is still 0 here although the timer ran before, as no events were processed until this
    // wait. The event stops its own timer, so the count stays at 1.
    ASSERT_TRUE(WaitFor([&] { return ticks == 1; }));
    EXPECT_FALSE(timer.Enabled());

    // Without an event a running timer ticks to no effect.
    TSimpleTimer silent(1, {});
    EXPECT_TRUE(silent.Start());
    EXPECT_TRUE(silent.Ticking());
}
