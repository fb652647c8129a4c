/*
 * Pins down the edge results of the rounding, clamping, power, number-text and sorting helpers.
 * Number texts are checked under several default locales, because the point must stay a point
 * whatever the locale says. The sort sees its data only through two callbacks, so the test records
 * their calls as well as the sorted result.
 */
#include "imaging/number_helpers.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. OrderCorners sorts x and y
// separately and in place.
TEST(NumberHelpers, RoundsTruncatesAndClampsAtTheStatedEdges)
{
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(3.5), 4);
    EXPECT_EQ(CeilToInt(-1.5), -1);
    EXPECT_EQ(FloorToInt(-1.5), -2);
    EXPECT_EQ(CeilToInt(2.0), 2);
    EXPECT_EQ(CeilToInt(2.1), 3);
    EXPECT_EQ(FloorToInt(2.9), 2);
    // With crossed bounds the lower one wins.
    EXPECT_EQ(IntClamp(5, 10, 3), 10);
    EXPECT_EQ(IntClamp(5, 0, 3), 3);
    EXPECT_EQ(ClampToWord(70000), 65535);
    EXPECT_EQ(ClampToByte(-3), 0);
    // A signed comparison would take ~0 as -1 and return it.
    EXPECT_EQ(UInt64Min(~0ull, 1), 1u);
    EXPECT_EQ(Int64Min(-1, 1), -1);
    int x1 = 5, y1 = 1, x2 = 2, y2 = 7;
    OrderCorners(x1, y1, x2, y2);
    EXPECT_EQ((std::vector{x1, y1, x2, y2}), (std::vector{2, 1, 5, 7}));
}

// Zero to a negative power is defined as 0, not infinity. The exponent 3e9 does not fit a 32-bit
// int. The tolerance scales with the expected value, so an expected 0 must be met exactly.
TEST(NumberHelpers, FloatPowerGivesTheStatedValues)
{
    const struct {
        double base, exponent;
        long double expected;
    } cases[] = {{0, -2, 0},   {2, 10, 1024}, {2, -3, 0.125}, {4, 0.5, 2}, {0, 0, 1},   {3, 1, 3},   {3, 2, 9},
                 {2, -1, 0.5}, {2, -2, 0.25}, {-2, 3, -8},    {0, 5, 0},   {0, 3e9, 0}, {1, 3e9, 1}, {10, 20, 1e20L}};
    for (const auto& [base, exponent, expected] : cases)
        EXPECT_NEAR(static_cast<double>(FloatPower(base, exponent)), static_cast<double>(expected),
                    std::fabs(static_cast<double>(expected)) * 1e-15)
            << base << "^" << exponent;
    EXPECT_TRUE(std::isnan(FloatPower(-8, 1.0 / 3)));
}

// Rounding to 15 digits comes before the choice of form: 999999999999999.9 becomes 1E15. Small
// values keep the plain form down to 0.00001.
TEST(NumberHelpers, FloatToStrDotWritesFifteenDigitsWithAPointInEveryLocale)
{
    const struct {
        long double value;
        const char* text;
    } cases[] = {{1.5, "1.5"},
                 {1000000, "1000000"},
                 {612, "612"},
                 {0.5, "0.5"},
                 {-0.25, "-0.25"},
                 {0, "0"},
                 {0.00001L, "0.00001"},
                 {0.000001L, "1E-6"},
                 {-0.0000015L, "-1.5E-6"},
                 {1.0L / 3, "0.333333333333333"},
                 {123456789012345.0L, "123456789012345"},
                 {1e15L, "1E15"},
                 {1.5e20L, "1.5E20"},
                 {999999999999999.9L, "1E15"},
                 {0.1L + 0.2L, "0.3"}};
    const QLocale before;
    for (const QLocale& locale : {QLocale(QLocale::German), QLocale(QLocale::English), QLocale(QLocale::Arabic)}) {
        QLocale::setDefault(locale);
        for (const auto& [value, text] : cases) {
            EXPECT_EQ(FloatToStrDot(value), text) << locale.name().toStdString();
            EXPECT_EQ(FloatToWideStrDot(value), QString::fromLatin1(text));
        }
    }
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(DecimalSeparatorChar(), ',');
    QLocale::setDefault(before);
}

TEST(NumberHelpers, SortIndexedSortsThroughItsCallbacks)
{
    std::vector<int> calls;
    const auto sortCounting = [&calls](std::vector<int>& values) {
        calls.clear();
        SortIndexed(
            static_cast<int>(values.size()),
            [&](int i, int j) {
                calls.push_back(i * 10 + j);
                return values[i] - values[j];
            },
            [&](int i, int j) {
                // Swaps are stored as negatives, less 1 so that swap (0, 0) is -1 and differs from
                // compare (0, 0), which is 0.
                calls.push_back(-(i * 10 + j) - 1);
                std::swap(values[i], values[j]);
            });
    };
    std::vector<int> none;
    sortCounting(none);
    EXPECT_TRUE(calls.empty());
    std::vector<int> one{7};
    sortCounting(one);
    EXPECT_EQ(calls, (std::vector{0, 0, -1}));  // compare (0, 0) twice, swap (0, 0) once

    const std::vector<std::vector<int>> inputs{
        {3, 1, 2}, {5, 5, 5, 1}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {1, 2, 3, 4}, {4, 1, 3, 1, 2, 9, 0, 4, 4, 7, 2}};
    for (std::vector<int> values : inputs) {
        std::vector<int> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        sortCounting(values);
        EXPECT_EQ(values, sorted);
    }
}
