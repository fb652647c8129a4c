#include "imaging/point_distances.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

TEST(PointDistances, SegmentsMeasureToTheirNearestPointOrFar)
{
    const struct {
        int px, py, x1, y1, x2, y2;
        double expected;
    } cases[] = {
        {0, 0, 10, 0, 20, 0, 10},                    // before the first end
        {30, 0, 10, 0, 20, 0, 10},                   // beyond the second end
        {15, 7, 10, 0, 20, 0, 7},                    // over the segment
        {3, 4, 0, 0, 0, 0, 5},                       // a segment of one point
        {0, 0, 100000, 0, 100001, 0, kFarDistance},  // the nearer end more than 45000 away
        {0, 0, 45000, 0, 45001, 0, 45000},           // at the limit
        {0, 0, 30000, 45001, 30000, 50000, kFarDistance},
        // Lengths whose squares pass 32 bits measure true.
        {0, 60000, -100000, 0, 100000, 0, 60000},
        {kMin, 0, kMin, -kMax, kMin, kMax, 0},
        {kMax, kMax, kMin, kMin, kMax, kMin, 4294967295.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(PointToSegmentDistance(c.px, c.py, c.x1, c.y1, c.x2, c.y2), c.expected)
            << c.px << "," << c.py << " to " << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
}

TEST(PointDistances, PointsAndLinesMeasureWithoutOverflow)
{
    EXPECT_DOUBLE_EQ(PointDistance(0, 0, 60000, 80000), 100000);
    EXPECT_DOUBLE_EQ(PointDistance(kMin, 0, kMax, 0), 4294967295.0);
    EXPECT_DOUBLE_EQ(PointToLineDistance(0, 100000, -70000, 0, 70000, 0), 100000);
    EXPECT_DOUBLE_EQ(PointToLineDistance(5, 0, 0, 0, 1, 1), 5 / std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(PointToLineDistance(9, 9, 4, 4, 4, 4), kFarDistance) << "no line through one point";
}

TEST(PointDistances, PolylinesMeasureInTheView)
{
    const std::vector<QPoint> triangle = {{0, 0}, {100, 0}, {0, 100}};
    PolylineInView line{.Points = triangle.data(), .Count = 3};
    EXPECT_DOUBLE_EQ(PointToPolylineDistance(40, -5, line), 5);
    // (5, 50) is nearest the closing side, which only a closed line measures.
    EXPECT_DOUBLE_EQ(PointToPolylineDistance(5, 50, line), 45 / std::sqrt(2.0));
    line.Closed = true;
    EXPECT_DOUBLE_EQ(PointToPolylineDistance(5, 50, line), 5);

    PolylineInView none{.Points = triangle.data(), .Count = 0, .Closed = true};
    EXPECT_EQ(PointToPolylineDistance(0, 0, none), kFarDistance);

    // Mapped to the view, halves rounding to even: (5 − 2) × 0.5 + 10 = 11.5 gives 12, (3 − 2) × 0.5 + 10 = 10.5
    // gives 10.
    const std::vector<QPoint> picture = {{5, 3}, {5, 9}};
    const PolylineInView shown{.Points = picture.data(),
                               .Count = 2,
                               .SrcX = 2,
                               .SrcY = 2,
                               .DstX = 10,
                               .DstY = 10,
                               .ScaleX = 0.5,
                               .ScaleY = 0.5};
    EXPECT_DOUBLE_EQ(PointToPolylineDistance(12, 12, shown), 0);
    EXPECT_DOUBLE_EQ(PointToPolylineDistance(12, 9, shown), 1) << "the line starts at y 10";

    // A wide pen reaches as far as half its width on either side.
    const std::vector<QPoint> bar = {{0, 0}, {100, 0}};
    PolylineInView wide{.Points = bar.data(), .Count = 2, .Width = 7};
    EXPECT_DOUBLE_EQ(PointToPolylineDistance(50, 3, wide), 0);
    EXPECT_DOUBLE_EQ(PointToPolylineDistance(50, -5, wide), 2);
    EXPECT_DOUBLE_EQ(PointToPolylineDistance(-4, 0, wide), 1);
}

}  // namespace
