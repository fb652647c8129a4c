/*
 * Checks that RoundHalfEven sends ties to the even neighbour, below zero too, and other values to
 * the nearest.
 */
#include "imaging/run_time.h"

#include <gtest/gtest.h>

TEST(RunTime, RoundsHalvesToEven)
{
    const struct {
        double value;
        long long rounded;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}};
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ(RoundHalfEven(value), rounded) << value;
}
