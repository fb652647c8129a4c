/*
 * Builds the larger measurements from the smaller: the polyline routine maps its points to view
 * pixels and passes its stretches to the segment routine, which uses the line formula between the
 * ends and the plain point distance past them. Sums of products are formed exactly in 128-bit
 * integers and become doubles only afterwards. No state is kept between calls.
 */
#include "imaging/point_distances.h"

#include "imaging/run_time.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// A difference of two 32-bit coordinates needs 33 bits; its square or a product with another coordinate needs up to
// 66, so those are taken in 128.
using Wide = __int128;

// The limit is tested on each axis alone, so an end 45000 away on both still gives a distance,
// about 63640.
constexpr std::int64_t kEndLimit = 45000;

double SquaredLength(std::int64_t dx, std::int64_t dy)
{
    return static_cast<double>(Wide{dx} * dx + Wide{dy} * dy);
}

// A mapped coordinate; values beyond 32 bits stop at the nearest end, far from any point that can be tested.
int MapCoordinate(int value, int from, double scale, int to)
{
    const double mapped = (static_cast<double>(value) - from) * scale + to;
    // NaN, as from 0 times an infinite scale, would pass through std::clamp unchanged and has no
    // int value, so it is caught first.
    if (std::isnan(mapped))
        return std::numeric_limits<int>::max();
    const double clamped = std::clamp(mapped, static_cast<double>(std::numeric_limits<int>::min()),
                                      static_cast<double>(std::numeric_limits<int>::max()));
    return static_cast<int>(RoundHalfEven(clamped));
}

}  // namespace

double PointDistance(int x1, int y1, int x2, int y2)
{
    return std::sqrt(SquaredLength(std::int64_t{x2} - x1, std::int64_t{y2} - y1));
}

double PointToLineDistance(int px, int py, int x1, int y1, int x2, int y2)
{
    // The expression a*x + b*y + c is zero on the line, and its size divided by the length of (a,
    // b) is the distance. For (0,0)-(3,4) and P (5,0) that is |-20| / 5 = 4.
    const std::int64_t a = std::int64_t{y1} - y2;
    const std::int64_t b = std::int64_t{x2} - x1;
    if (a == 0 && b == 0)
        return kFarDistance;
    const Wide c = Wide{x1} * y2 - Wide{x2} * y1;
    const Wide numerator = Wide{a} * px + Wide{b} * py + c;
    return std::fabs(static_cast<double>(numerator)) / std::sqrt(SquaredLength(a, b));
}

double PointToSegmentDistance(int px, int py, int x1, int y1, int x2, int y2)
{
    // Equal ends would make the division for t one by zero.
    if (x1 == x2 && y1 == y2)
        return PointDistance(px, py, x1, y1);
    const std::int64_t dx = std::int64_t{x2} - x1, dy = std::int64_t{y2} - y1;
    const Wide along = Wide{std::int64_t{px} - x1} * dx + Wide{std::int64_t{py} - y1} * dy;
    // Where P projects along the segment, 0 at the first end and 1 at the second. For (0,0)-(10,0)
    // and P (13,4) it is 130 / 100 = 1.3, so the second end is measured, 5 away.
    const double t = static_cast<double>(along) / SquaredLength(dx, dy);
    const auto nearEnd = [&](int ex, int ey) {
        if (std::llabs(std::int64_t{px} - ex) <= kEndLimit && std::llabs(std::int64_t{py} - ey) <= kEndLimit)
            return PointDistance(px, py, ex, ey);
        return kFarDistance;
    };
    if (t > 1)
        return nearEnd(x2, y2);
    if (t < 0)
        return nearEnd(x1, y1);
    const double d = PointToLineDistance(px, py, x1, y1, x2, y2);
    return std::isfinite(d) ? d : kFarDistance;
}

double PointToPolylineDistance(int px, int py, const PolylineInView& line)
{
    double result = kFarDistance;
    if (line.Count <= 0 || !line.Points)
        return result;
    const auto mapped = [&](int i) {
        const QPoint& p = line.Points[i];
        return QPoint(MapCoordinate(p.x(), line.SrcX, line.ScaleX, line.DstX),
                      MapCoordinate(p.y(), line.SrcY, line.ScaleY, line.DstY));
    };
    const int half = line.Width > 1 ? line.Width / 2 : 0;
    // A width of 5 gives half = 2 and 5 x 5 = 25 shifted copies of each segment, so the work grows
    // with the square of the width.
    const auto measure = [&](QPoint a, QPoint b) {
        for (int ox = -half; ox <= half; ++ox)
            for (int oy = -half; oy <= half; ++oy) {
                // A shift past the edge of the coordinate range is left out rather than wrapped.
                const std::int64_t ax = std::int64_t{a.x()} + ox, ay = std::int64_t{a.y()} + oy;
                const std::int64_t bx = std::int64_t{b.x()} + ox, by = std::int64_t{b.y()} + oy;
                const auto fits = [](std::int64_t v) {
                    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
                };
                if (!fits(ax) || !fits(ay) || !fits(bx) || !fits(by))
                    continue;
                result = std::min(result, PointToSegmentDistance(px, py, static_cast<int>(ax), static_cast<int>(ay),
                                                                 static_cast<int>(bx), static_cast<int>(by)));
            }
    };
    QPoint previous = mapped(0);
    const QPoint first = previous;
    for (int i = 1; i < line.Count; ++i) {
        const QPoint current = mapped(i);
        measure(previous, current);
        previous = current;
    }
    if (line.Closed)
        measure(previous, first);
    return result;
}
