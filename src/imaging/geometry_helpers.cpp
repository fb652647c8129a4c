/*
 * Stateless plane geometry: growing rectangles, measuring angles and orientation, and fitting one
 * size into another. Coordinate differences are widened to 64 bits and their products to 128, so
 * int inputs cannot overflow before the step to double. Angles are in radians except in
 * NormalizeDegrees, and the fitting functions share RoundToInt.
 */
#include "imaging/geometry_helpers.h"

#include "imaging/run_time.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// Differences of 32-bit coordinates need 33 bits, so their squares and products are taken in 128.
using Wide = __int128;

double Length(int64_t dx, int64_t dy)
{
    return std::sqrt(static_cast<double>(Wide{dx} * dx + Wide{dy} * dy));
}

int RoundToInt(double value)
{
    return static_cast<int>(RoundHalfEven(value));
}

}  // namespace

QRect ExtendRectToPoint(QRect rect, int x, int y)
{
    if (x < rect.left())
        rect.setLeft(x);
    if (x > rect.right())
        rect.setRight(x);
    if (y < rect.top())
        rect.setTop(y);
    if (y > rect.bottom())
        rect.setBottom(y);
    return rect;
}

double ArcCosOrZero(double c)
{
    return c > -1 && c < 1 ? std::acos(c) : 0.0;
}

// Measures the turn from the direction 1 to 2 into the direction 2 to 3, so going straight on
// gives 0. A segment of no length also gives 0, which keeps the division defined.
double AngleBetweenSegments(int x1, int y1, int x2, int y2, int x3, int y3)
{
    const int64_t ux = int64_t{x2} - x1, uy = int64_t{y2} - y1;
    const int64_t vx = int64_t{x3} - x2, vy = int64_t{y3} - y2;
    const double lu = Length(ux, uy), lv = Length(vx, vy);
    if (lu == 0 || lv == 0)
        return 0;
    const double c = static_cast<double>(Wide{ux} * vx + Wide{uy} * vy) / (lu * lv);
    return std::fabs(c) > 1 ? 0 : ArcCosOrZero(c);
}

double LineAngle(int x1, int y1, int x2, int y2)
{
    const double dx = static_cast<double>(int64_t{x2} - x1);
    // Taken as y1 - y2, so angles grow anticlockwise where y runs downwards: from (0, 5) to (0, 0)
    // is π/2.
    const double up = static_cast<double>(int64_t{y1} - y2);
    if (dx == 0 && up == 0)
        return 0;
    if (up == 0)
        return dx > 0 ? 0 : std::numbers::pi;
    if (dx == 0)
        return up > 0 ? std::numbers::pi / 2 : 3 * std::numbers::pi / 2;
    const double angle = std::atan2(up, dx);
    return angle < 0 ? angle + 2 * std::numbers::pi : angle;
}

// The sign of the cross product decides first. Points in line are then ordered along it: with (0,
// 0) and (4, 0), the third point (-1, 0) gives -1, (9, 0) gives 1 and (2, 0) gives 0.
int PointOrientation(int x0, int y0, int x1, int y1, int x2, int y2)
{
    const int64_t d1x = int64_t{x1} - x0, d1y = int64_t{y1} - y0;
    const int64_t d2x = int64_t{x2} - x0, d2y = int64_t{y2} - y0;
    const Wide a = Wide{d1x} * d2y, b = Wide{d1y} * d2x;
    if (a > b)
        return 1;
    if (a < b)
        return -1;
    if (Wide{d1x} * d2x < 0 || Wide{d1y} * d2y < 0)
        return -1;
    if (Wide{d1x} * d1x + Wide{d1y} * d1y < Wide{d2x} * d2x + Wide{d2y} * d2y)
        return 1;
    return 0;
}

// The law of cosines gives the angle at point 1, with b the side opposite it; orientation -1
// selects the reflex angle.
double AngleAtVertex(int x0, int y0, int x1, int y1, int x2, int y2)
{
    const auto distance = [](int ax, int ay, int bx, int by) {
        const double d = Length(int64_t{bx} - ax, int64_t{by} - ay);
        // A zero side counts as 1 so that the divisor 2ac is never 0.
        return d == 0 ? 1.0 : d;
    };
    const double a = distance(x1, y1, x2, y2);
    const double b = distance(x0, y0, x2, y2);
    const double c = distance(x0, y0, x1, y1);
    const double angle = ArcCosOrZero((a * a + c * c - b * b) / (2 * a * c));
    return PointOrientation(x0, y0, x1, y1, x2, y2) == -1 ? 2 * std::numbers::pi - angle : angle;
}

double NormalizeDegrees(double a)
{
    const double r = a - 360 * std::floor(a / 360);
    // The sign of the input is kept: 370 gives 10, -370 gives -10.
    return a >= 0 ? r : r - 360;
}

void FitSizeKeepAspect(int width, int height, int boxWidth, int boxHeight, int& newWidth, int& newHeight)
{
    // Returns with newWidth and newHeight untouched.
    if (width == 0 || height == 0)
        return;
    const double f = std::min(double(boxHeight) / height, double(boxWidth) / width);
    // A very thin picture keeps at least one pixel: 1000 × 2 in 100 × 100 becomes 100 × 1.
    newWidth = std::max(1, RoundToInt(width * f));
    newHeight = std::max(1, RoundToInt(height * f));
}

// Enlarges past the plain fit by letting up to percentage of the tighter side be cut off. For 200
// × 80 in 100 × 100 at 20, f is 100 / 160 = 0.625: scaled 125 × 50, visible 100 × 50.
CroppedFit FitSizeCropPercent(int width, int height, int boxWidth, int boxHeight, int percentage)
{
    percentage = std::min(percentage, 100);
    if (width == 0 || height == 0 || boxWidth == 0 || boxHeight == 0)
        return {};
    const double w = width, h = height, bw = boxWidth, bh = boxHeight;
    const double fw = bw / w, fh = bh / h;
    double f;
    if (w / bw > h / bh) {
        if (percentage <= 0) {
            const int sw = RoundToInt(w * fw), sh = RoundToInt(h * fw);
            return {sw, sh, sw, sh};
        }
        // At 100 the divisor would be 0, so a fixed large factor is used; the next test lowers it
        // to fh once the height overshoots the box.
        f = percentage == 100 ? 1000 : bw / ((100 - percentage) * w / 100);
        if (RoundToInt(h * f) > boxHeight)
            f = fh;
    } else {
        if (percentage <= 0) {
            const int sw = RoundToInt(w * fh), sh = RoundToInt(h * fh);
            return {sw, sh, sw, sh};
        }
        f = percentage == 100 ? 1000 : bh / ((100 - percentage) * h / 100);
        if (RoundToInt(w * f) > boxWidth)
            f = fw;
    }
    const int scaledWidth = RoundToInt(w * f), scaledHeight = RoundToInt(h * f);
    return {.VisibleWidth = std::min(boxWidth, scaledWidth),
            .VisibleHeight = std::min(boxHeight, scaledHeight),
            .ScaledWidth = scaledWidth,
            .ScaledHeight = scaledHeight};
}
