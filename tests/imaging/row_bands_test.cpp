/*
 * Runs ShareRowsOut, which cuts a range of rows into bands and calls a function on them from
 * several threads. The fixture fixes the core count, and TimesDone turns one call into a count per
 * row, which most tests compare with a vector of ones: a skipped row would show as 0, a repeated
 * one as 2.
 */
#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/row_bands.h"
#include "tests/imaging/support/library_context_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

class RowBandsTest : public LibraryContextTest {
protected:
    // A fixed count keeps the number of bands independent of the machine; the check for more than
    // 7 bands relies on it.
    void SetUp() override { Settings().ProcessorCoreCount = 7; }
};

// Shares out the rows of a picture and counts how often each was done.
std::vector<int> TimesDone(TPVBitmap& picture, int minimumRows)
{
    // Atomic, so that a row given to two bands at once still counts to 2 instead of losing an
    // increment.
    std::vector<std::atomic<int>> done(static_cast<std::size_t>(picture.GetHeight()));
    ShareRowsOut(picture, picture, picture.GetHeight(), minimumRows, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            ++done[static_cast<std::size_t>(y)];
    });
    return std::vector<int>(done.begin(), done.end());
}

TEST_F(RowBandsTest, EveryRowIsDoneOnceCallAfterCall)
{
    // The helpers outlive a call: the second and later calls, with other numbers of bands, find them waiting.
    TPVBitmap picture(5, 301, pv8g);
    for (const int minimumRows : {10, 100, 40, 301, 1}) {
        for (int call = 0; call < 20; ++call)
            ASSERT_EQ(TimesDone(picture, minimumRows), std::vector<int>(301, 1)) << minimumRows << ", " << call;
    }
}

TEST_F(RowBandsTest, TheCallingThreadTakesTheFirstBandAndTheBandsAreAFewForEachThread)
{
    TPVBitmap picture(5, 700, pv8g);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> bands = 0;
    std::atomic<bool> firstOnCaller = false;
    ShareRowsOut(picture, picture, 700, 10, [&](int first, int) {
        ++bands;
        // Only a band that starts at row 0 writes the flag, so it also stays false if no such band
        // runs.
        if (first == 0)
            firstOnCaller = std::this_thread::get_id() == caller;
    });
    EXPECT_TRUE(firstOnCaller);
    EXPECT_GT(bands, 7);
}

TEST_F(RowBandsTest, ABandsExceptionReachesTheCallerAndTheNextCallRuns)
{
    TPVBitmap picture(5, 200, pv8g);
    std::atomic<int> rows = 0;
    const auto failing = [&](int first, int end) {
        // Counted before the throw, so the sum reaches 200 only if the other bands still run after
        // one has failed.
        rows += end - first;
        if (first > 0)
            throw std::runtime_error("band");
    };
    EXPECT_THROW(ShareRowsOut(picture, picture, 200, 10, failing), std::runtime_error);
    EXPECT_EQ(rows, 200) << "every band still ran";
    EXPECT_EQ(TimesDone(picture, 10), std::vector<int>(200, 1));
}

TEST_F(RowBandsTest, CallsFromInsideABandAndFromTwoThreadsAtOnceAllFinish)
{
    TPVBitmap outer(5, 140, pv8g);
    std::atomic<int> inner = 0;
    ShareRowsOut(outer, outer, 140, 10, [&](int first, int end) {
        TPVBitmap picture(3, 70, pv8g);
        // Weighted by the outer band's rows: the sum is 140 however the rows were cut, provided
        // each inner call was right.
        if (TimesDone(picture, 10) == std::vector<int>(70, 1))
            inner += end - first;
    });
    EXPECT_EQ(inner, 140);

    std::vector<std::thread> callers;
    std::atomic<int> right = 0;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            TPVBitmap picture(3, 500, pv8g);
            for (int call = 0; call < 25; ++call)
                right += TimesDone(picture, 20) == std::vector<int>(500, 1);
        });
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(right, 100);
}

}  // namespace
