/*
 * Checks geometry functions against tables of inputs and hand-worked results, chosen around the
 * awkward cases: coinciding or collinear points, coordinates whose products leave 32 bits, whole
 * turns and empty sizes. One test covers angles, turns and rectangles, the other the fitting of
 * sizes into boxes, and they share no state.
 */
#include "imaging/geometry_helpers.h"

#include <gtest/gtest.h>

#include <numbers>

constexpr double kPi = std::numbers::pi;

TEST(GeometryHelpers, AnglesAndTurnsGiveTheStatedValues)
{
    // With y growing downwards, angles run anticlockwise as seen on a screen: (10, -10) is up and
    // to the right and gives pi / 4, while straight down gives 3 pi / 2. Two equal points give 0.
    const struct {
        int x1, y1, x2, y2;
        double angle;
    } lines[] = {{0, 0, 10, -10, kPi / 4},     {0, 0, -10, 0, kPi},         {5, 5, 5, 5, 0},
                 {0, 0, 0, -3, kPi / 2},       {0, 0, 0, 3, 3 * kPi / 2},   {0, 0, 7, 0, 0},
                 {0, 0, -10, 10, 5 * kPi / 4}, {0, 0, 10, 10, 7 * kPi / 4}, {0, 0, -10, -10, 3 * kPi / 4}};
    for (const auto& [x1, y1, x2, y2, angle] : lines)
        EXPECT_NEAR(LineAngle(x1, y1, x2, y2), angle, 1e-12) << x2 << "," << y2;

    EXPECT_EQ(ArcCosOrZero(-1), 0);
    EXPECT_EQ(ArcCosOrZero(1), 0);
    EXPECT_NEAR(ArcCosOrZero(0), kPi / 2, 1e-15);
    EXPECT_NEAR(AngleBetweenSegments(0, 0, 10, 0, 10, 10), kPi / 2, 1e-12);
    EXPECT_EQ(AngleBetweenSegments(0, 0, 0, 0, 10, 10), 0);
    EXPECT_EQ(AngleBetweenSegments(0, 0, 10, 0, 20, 0), 0);
    // Coordinates beyond 46,341, whose squares leave 32 bits.
    EXPECT_NEAR(AngleBetweenSegments(0, 0, 100000, 0, 100000, 100000), kPi / 2, 1e-12);
    // The x difference is 4,000,000,000, so even the subtraction has to be done in more than 32
    // bits.
    EXPECT_NEAR(AngleBetweenSegments(-2000000000, 0, 2000000000, 0, 2000000000, 2000000000), kPi / 2, 1e-12);

    // The first row's cross product is 10 x 10 - 0 x 0 = 100, positive, so 1. On one line the
    // order decides: a third point behind the first gives -1, one beyond the second gives 1, one
    // between them gives 0.
    const struct {
        int x0, y0, x1, y1, x2, y2;
        int turn;
    } turns[] = {{0, 0, 10, 0, 0, 10, 1},         {0, 0, 0, 10, 10, 0, -1},
                 {0, 0, -5, 0, 5, 0, -1},         {0, 0, 2, 0, 5, 0, 1},
                 {0, 0, 5, 0, 2, 0, 0},           {0, 0, 0, 0, 0, 0, 0},
                 {0, 0, 100000, 0, 0, 100000, 1}, {0, 0, 2000000000, 1, 2000000000, 2, 1}};
    for (const auto& [x0, y0, x1, y1, x2, y2, turn] : turns)
        EXPECT_EQ(PointOrientation(x0, y0, x1, y1, x2, y2), turn) << x1 << "," << y1 << " " << x2 << "," << y2;

    EXPECT_NEAR(AngleAtVertex(10, 0, 0, 0, 0, -10), kPi / 2, 1e-12);
    EXPECT_NEAR(AngleAtVertex(0, -10, 0, 0, 10, 0), 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(AngleAtVertex(100000, 0, 0, 0, 0, -100000), kPi / 2, 1e-12);
    EXPECT_EQ(AngleAtVertex(-10, 0, 0, 0, 10, 0), 0);  // a straight angle: the cosine −1 gives 0

    // Whole turns are dropped and the sign stays: -725 gives -5, not 355. The ends differ: -360 is
    // kept, 360 becomes 0.
    const struct {
        double in, out;
    } degrees[] = {{725, 5}, {-725, -5}, {-30, -30}, {-390, -30}, {-360, -360}, {360, 0}, {0, 0}, {359.5, 359.5}};
    for (const auto& [in, out] : degrees)
        EXPECT_DOUBLE_EQ(NormalizeDegrees(in), out) << in;

    EXPECT_EQ(ExtendRectToPoint(QRect(QPoint(0, 0), QPoint(5, 5)), 9, -2), QRect(QPoint(0, -2), QPoint(9, 5)));
    EXPECT_EQ(ExtendRectToPoint(QRect(QPoint(0, 0), QPoint(5, 5)), 3, 3), QRect(QPoint(0, 0), QPoint(5, 5)));
}

TEST(GeometryHelpers, FitsSizesIntoBoxes)
{
    int w = -1, h = -1;
    FitSizeKeepAspect(400, 200, 100, 100, w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    FitSizeKeepAspect(1, 1000, 10, 10, w, h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 10);
    FitSizeKeepAspect(10, 5, 100, 100, w, h);  // enlarges
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    w = h = -1;
    FitSizeKeepAspect(0, 5, 100, 100, w, h);
    EXPECT_EQ(w, -1);

    // The percentage bounds how much may be cut off. At 25, 200 x 400 may lose a quarter of its
    // height: 100 / 0.75 = 133 high and 67 wide, of which 67 x 100 shows. Scaling stops once the
    // box is full, so 50, 100 and 150 agree for 400 x 200, and -5 acts as 0.
    const struct {
        int width, height, boxWidth, boxHeight, percentage;
        CroppedFit fit;
    } cases[] = {{400, 200, 100, 100, 0, {100, 50, 100, 50}},    {400, 200, 100, 100, 100, {100, 100, 200, 100}},
                 {400, 200, 100, 100, 50, {100, 100, 200, 100}}, {400, 200, 100, 100, 150, {100, 100, 200, 100}},
                 {200, 400, 100, 100, 0, {50, 100, 50, 100}},    {200, 400, 100, 100, 25, {67, 100, 67, 133}},
                 {400, 200, 0, 100, 50, {0, 0, 0, 0}},           {400, 200, 100, 100, -5, {100, 50, 100, 50}}};
    for (const auto& [width, height, boxWidth, boxHeight, percentage, expected] : cases) {
        const CroppedFit fit = FitSizeCropPercent(width, height, boxWidth, boxHeight, percentage);
        EXPECT_EQ(fit.VisibleWidth, expected.VisibleWidth) << width << "x" << height << " " << percentage;
        EXPECT_EQ(fit.VisibleHeight, expected.VisibleHeight) << width << "x" << height << " " << percentage;
        EXPECT_EQ(fit.ScaledWidth, expected.ScaledWidth) << width << "x" << height << " " << percentage;
        EXPECT_EQ(fit.ScaledHeight, expected.ScaledHeight) << width << "x" << height << " " << percentage;
    }
}
