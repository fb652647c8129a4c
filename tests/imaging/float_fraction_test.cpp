#include "imaging/float_fraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(FloatToFraction, GivesTheContinuedFractionWithinTheTolerance)
{
    const struct {
        double value;
        int32_t numerator, denominator;
    } cases[] = {
        {0.5, 1, 2},
        {0.333333333, 1, 3},
        {2.54, 127, 50},
        {M_PI, 103993, 33102},
        {-2.0, -2, 1},
        {0, 0, 1},
        {-0.75, -3, 4},
        {1E-20, 1, 999999999},
        {-1E-20, -1, 999999999},
        {72.5, 145, 2},
        // Numerators that would not fit in 32 bits give the largest fraction, not their low bits.
        {2147483647.0, 2147483647, 1},
        {2147483648.0, 999999999, 1},
        {3E9 + 0.5, 999999999, 1},
        {-1E15, -999999999, 1},
        {1E19, 999999999, 1},
        {1E300, 999999999, 1},
        {std::numeric_limits<double>::infinity(), 999999999, 1},
        {std::nan(""), 0, 1},
    };
    for (const auto& [value, numerator, denominator] : cases) {
        int32_t p = 7, q = 7;
        FloatToFraction(value, 5E-9, p, q);
        EXPECT_EQ(p, numerator) << value;
        EXPECT_EQ(q, denominator) << value;
    }
}

TEST(FloatToFraction, StopsAtTheLastConvergentThatFitsIn32Bits)
{
    // No fraction of 32-bit numbers comes within 1E-30 of these; the best one that fits is kept.
    for (const double value : {M_PI, std::sqrt(2.0), 1234.5678901234, 0.000123456789}) {
        int32_t p = 0, q = 0;
        FloatToFraction(value, 1E-30, p, q);
        ASSERT_GT(q, 0) << value;
        // A convergent lies within 1/q² of the value; one this close needs a denominator far beyond the small ones.
        EXPECT_LT(std::fabs(double(p) / q - value), 1 / (double(q) * q)) << value;
        EXPECT_GT(std::max(std::abs(double(p)), double(q)), 1E6) << value;
    }
}
