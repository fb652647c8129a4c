/*
 * Checks the conversion between signed degrees and degrees, minutes and seconds both ways, then
 * colours as text and SwapValues on shared, plain and floating-point values.
 */
#include "imaging/colour_text.h"
#include "imaging/gps_coordinates.h"
#include "imaging/value_exchange.h"

#include <gtest/gtest.h>

TEST(GpsCoordinates, DegreesGoBothWaysWithTheirHemisphere)
{
    // The first letter of the pair stands for negative values and the second for the rest, so 0
    // with WE gives E.
    const DegreesMinutesSeconds south = DegreesToDMS("SN", -33.5);
    EXPECT_EQ(south.Hemisphere, "S");
    EXPECT_EQ(south.Degrees, 33);
    EXPECT_EQ(south.Minutes, 30);
    EXPECT_NEAR(south.Seconds, 0, 1E-9);
    EXPECT_EQ(DegreesToDMS("WE", 0).Hemisphere, "E");
    const DegreesMinutesSeconds east = DegreesToDMS("WE", 151.2093);
    EXPECT_EQ(east.Degrees, 151);
    EXPECT_EQ(east.Minutes, 12);
    // The fraction gives 0.2093 x 60 = 12.558 minutes, and 0.558 x 60 = 33.48 seconds.
    EXPECT_NEAR(east.Seconds, 33.48, 1E-6);

    EXPECT_DOUBLE_EQ(DMSToDegrees("S", 33, 30, 0), -33.5);
    EXPECT_DOUBLE_EQ(DMSToDegrees("W", 1, 0, 36), -1.01);
    // A small s does not turn the sign, unlike S.
    EXPECT_DOUBLE_EQ(DMSToDegrees("s", 33, 30, 0), 33.5);
    EXPECT_DOUBLE_EQ(DMSToDegrees("N", 151, 12, 33.48), 151.2093);
}

TEST(ExchangeRoutines, ColoursAsTextAndValuesExchanged)
{
    EXPECT_EQ(RGBToText(TPVRGB{.b = 0, .g = 128, .r = 255}), "255,128,0");
    EXPECT_EQ(RGBToText(TPVRGB{}), "0,0,0");

    QByteArray first = "first", second = "second";
    const char* firstText = first.constData();
    SwapValues(first, second);
    EXPECT_EQ(first, "second");
    EXPECT_EQ(second.constData(), firstText);  // the reference moved, the text was not copied
    struct Record {
        int a, b, c, d;
    } r1{1, 2, 3, 4}, r2{5, 6, 7, 8};
    SwapValues(r1, r2);
    EXPECT_EQ(r1.a + r1.d, 13);
    EXPECT_EQ(r2.b, 2);
    double x = 1.5, y = -2;
    SwapValues(x, y);
    EXPECT_EQ(x, -2);
}
