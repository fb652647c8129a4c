/*
 * Turns integer points about a centre and tells how a point lies to polygons, ellipses and boxes.
 * Both polygon tests feed one crossing counter through a vertex accessor, so the mapped variant
 * scales vertices as they are read and stores nothing. The two distance functions keep the minimum
 * over several offset outlines, starting from a huge value. Nothing is shared between calls.
 */
#include "imaging/shape_hit_tests.h"

#include "imaging/point_distances.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kNowhere = 2147483647.0;

// Each edge joins vertex i to the one before it, and an edge crossed to the right of the point
// flips the answer. For the square 0 to 10, (0, 5) meets only the edge x = 10 and is inside; (10,
// 5) meets none and is outside.
template <typename VertexAt>
bool CrossingTest(double x, double y, int count, VertexAt vertexAt)
{
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const auto [xi, yi] = vertexAt(i);
        const auto [xj, yj] = vertexAt(j);
        // The y test is half-open, so a horizontal edge never gets as far as the division, where
        // yj - yi would be 0.
        if (((yi <= y && y < yj) || (yj <= y && y < yi)) && x < xi + (xj - xi) * (y - yi) / (yj - yi))
            inside = !inside;
    }
    return inside;
}

}  // namespace

void RotatePoints(QPoint* points, int count, int cx, int cy, double angleDegrees)
{
    const long double d = -static_cast<long double>(angleDegrees) * std::numbers::pi_v<long double> / 180;
    const long double c = std::cos(d), s = std::sin(d);
    for (int i = 0; i < count; ++i) {
        const long double dx = points[i].x() - cx, dy = points[i].y() - cy;
        // The offset is truncated before the centre is added, so results are pulled towards the
        // centre on all sides.
        points[i] = QPoint(cx + static_cast<int>(std::trunc(c * dx - s * dy)),
                           cy + static_cast<int>(std::trunc(s * dx + c * dy)));
    }
}

bool PointInPolygon(int x, int y, const QPoint* vertices, int count)
{
    return CrossingTest(x, y, count,
                        [&](int i) { return std::pair<double, double>(vertices[i].x(), vertices[i].y()); });
}

bool PointInMappedPolygon(int x, int y, const QPoint* vertices, int count, const PolygonMapping& mapping)
{
    return CrossingTest(x, y, count, [&](int i) {
        return std::pair<double, double>(mapping.TargetX + (vertices[i].x() - mapping.OriginX) * mapping.ScaleX,
                                         mapping.TargetY + (vertices[i].y() - mapping.OriginY) * mapping.ScaleY);
    });
}

double EllipseDistance(int x, int y, const ShapeOutline& shape)
{
    double result = kNowhere;
    if (shape.PenWidth < 0)
        return result;
    const int half = shape.PenWidth / 2;
    const int halfWidth = (shape.X2 - shape.X1) / 2, halfHeight = (shape.Y2 - shape.Y1) / 2;
    const int px = x - shape.X1 - halfWidth, py = y - shape.Y1 - halfHeight;
    constexpr double kTurn = 2 * std::numbers::pi;
    for (int k = -half; k <= half; ++k) {
        const int rx = halfWidth + k, ry = halfHeight + k;
        int n = static_cast<int>(std::trunc(std::min(rx, ry) * kTurn));
        // For a box 40 by 40 and a thin pen, n is trunc(20 × 2π) = 125 when filled and 125 / 8 =
        // 15 for an outline.
        if (!shape.Filled)
            n /= 8;
        // Radii that a wide pen shrinks to zero or below still leave one segment to measure.
        n = std::max(n, 2);
        int prevX = rx, prevY = 0;
        for (int i = 1; i < n; ++i) {
            const double angle = kTurn / n * i;
            const int vx = static_cast<int>(std::trunc(std::cos(angle) * rx));
            const int vy = static_cast<int>(std::trunc(std::sin(angle) * ry));
            const double dist = shape.Filled ? std::trunc(PointToSegmentDistance(px, py, 0, 0, vx, vy))
                                             : PointToSegmentDistance(px, py, prevX, prevY, vx, vy);
            result = std::min(result, dist);
            prevX = vx;
            prevY = vy;
        }
    }
    return result;
}

double BoxDistance(int x, int y, const ShapeOutline& shape)
{
    double result = kNowhere;
    if (shape.PenWidth < 0)
        return result;
    const int half = shape.PenWidth / 2;
    for (int k = -half; k <= half; ++k) {
        const int left = shape.X1 + k, top = shape.Y1 + k, right = shape.X2 + k, bottom = shape.Y2 + k;
        result = std::min({result, PointToSegmentDistance(x, y, left, top, right, top),
                           PointToSegmentDistance(x, y, right, top, right, bottom),
                           PointToSegmentDistance(x, y, left, bottom, right, bottom),
                           PointToSegmentDistance(x, y, left, top, left, bottom)});
        // Min and max accept the box's corners in either order.
        if (shape.Filled && x >= std::min(left, right) && x <= std::max(left, right) && y >= std::min(top, bottom) &&
            y <= std::max(top, bottom))
            return 0;
    }
    return result;
}
