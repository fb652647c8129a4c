/*
 * Turns end points, zooms and text sizes into pixel positions for arrow heads, rulers, angles and
 * texts, without drawing anything or keeping state between calls. RulerGeometry comes first for
 * rulers: RulerTicks and RulerLabel call it themselves, while RulerNumberPosition and RulerBar
 * take its result as an argument. Screen y grows downwards, so a counter-clockwise direction is
 * taken with atan2(-dy, dx), while a ruler's normal and a label's text angle go straight into cos
 * and sin as screen directions.
 */
#include "imaging/vector_shapes.h"

#include "imaging/number_helpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// The rounded value must fit an int, because the cast has no defined result outside that range.
int R(double value)
{
    return static_cast<int>(Round(value));
}

// Integer division towards zero of a value rounded first.
int RoundDiv2(double value)
{
    // The halving drops the fraction, so a value that rounds to -3 gives -1 and not -2.
    return R(value) / 2;
}

double NormalAngle(double angle)
{
    angle = std::fmod(angle, 2 * kPi);
    // fmod keeps the sign of its argument, so a negative remainder needs one turn added: -π/2
    // becomes 3π/2.
    return angle < 0 ? angle + 2 * kPi : angle;
}

}  // namespace

std::optional<std::array<QPoint, 3>> ArrowHeadPoints(QPoint e, QPoint o, int shape, int width, int length)
{
    if (shape != 1 && shape != 2)
        return std::nullopt;
    const double dx = o.x() - e.x();
    const double dy = o.y() - e.y();
    const double d = std::hypot(dx, dy);
    // Coinciding ends give no direction, and the division below needs a length above zero.
    if (d == 0)
        return std::nullopt;
    const double ux = dx / d, uy = dy / d;
    const double half = width / 2.0;
    // n is perpendicular to the line and half the width long. With e (0, 0), o (10, 0), width 6
    // and length 8, n is (0, 3) and along is (8, 0): shape 1 gives (0, 3), (0, -3), (8, 0) and
    // shape 2 gives (8, 3), (8, -3), (0, 0).
    const QPoint n(R(-uy * half), R(ux * half));
    const QPoint along(R(ux * length), R(uy * length));
    if (shape == 1)
        return std::array<QPoint, 3>{e + n, e - n, e + along};
    return std::array<QPoint, 3>{e + along + n, e + along - n, e};
}

TPVRulerGeometry RulerGeometry(QPoint start, QPoint end)
{
    TPVRulerGeometry g;
    const double dx = end.x() - start.x();
    const double dy = end.y() - start.y();
    g.Length = std::hypot(dx, dy);
    g.Direction = NormalAngle(std::atan2(-dy, dx));
    // The comparisons are strict, so horizontal and vertical lines are not steep.
    g.Steep = (end.x() < start.x() && end.y() < start.y()) || (start.x() < end.x() && start.y() < end.y());
    // The ticks stand across the line on its upper side (on the right of a vertical line).
    if (dy == 0)
        g.Normal = -kPi / 2;
    else if (dx == 0)
        g.Normal = 0;
    else {
        // The half turn added when the sine is positive makes the normal point up the screen. For
        // (10, 10), q starts as 3π/4, pointing down to the left, and becomes 7π/4, up to the
        // right.
        double q = std::atan2(dx, -dy);  // a perpendicular of (dx, dy) on the screen
        if (std::sin(q) > 0)
            q += kPi;
        g.Normal = NormalAngle(q);
    }
    return g;
}

std::vector<TPVRulerTick> RulerTicks(QPoint start, QPoint end, double zoomX, double zoomY, double fx, double fy)
{
    std::vector<TPVRulerTick> ticks;
    const TPVRulerGeometry g = RulerGeometry(start, end);
    if (g.Length == 0 || fx <= 0 || fy <= 0)
        return ticks;
    const double tenthX = zoomX / (10 * fx);
    const double tenthY = zoomY / (10 * fy);
    // Written as negated comparisons so that a NaN, which fails every comparison, also ends here.
    if (!(tenthX >= 1) || !(tenthY >= 1))
        return ticks;
    const double cx = (end.x() - start.x()) / g.Length;
    const double cy = (end.y() - start.y()) / g.Length;
    // One tenth of a unit along the line, split by axis: with both tenths 10 pixels, a line along
    // (3, 4) steps by (6, 8), so step is 10.
    const double stepX = cx * tenthX, stepY = cy * tenthY;
    const double step = std::hypot(stepX, stepY);
    const double nx = std::cos(g.Normal), ny = std::sin(g.Normal);
    const int halves[3] = {R(6 * zoomY), R(8 * zoomY), R(12 * zoomY)};
    // Half a pixel of slack keeps ticks whose computed position drifts slightly off a horizontal
    // or vertical line, where the box has no extent of its own.
    const double left = std::min(start.x(), end.x()) - 0.5, right = std::max(start.x(), end.x()) + 0.5;
    const double top = std::min(start.y(), end.y()) - 0.5, bottom = std::max(start.y(), end.y()) + 0.5;
    // A ruler of a whole number of tenths ends on its last tick.
    for (int i = 0; i * step < g.Length + 1e-6; ++i) {
        // Each position is computed from i and not added up, so rounding errors do not grow along
        // the ruler.
        const double px = start.x() + i * stepX, py = start.y() + i * stepY;
        if (px < left || px > right || py < top || py > bottom)
            continue;
        TPVRulerTick t;
        t.Index = i;
        // Multiples of ten are tested first because they are multiples of five too. At zoomY 1,
        // tick 10 gets 12, tick 5 gets 8 and tick 3 gets 6.
        t.HalfLength = i % 10 == 0 ? halves[2] : i % 5 == 0 ? halves[1] : halves[0];
        t.A = QPoint(R(px - nx * t.HalfLength), R(py - ny * t.HalfLength));
        t.B = QPoint(R(px + nx * t.HalfLength), R(py + ny * t.HalfLength));
        if (i % 10 == 0)
            t.Number = i / 10;
        ticks.push_back(t);
    }
    return ticks;
}

QPoint RulerNumberPosition(const TPVRulerGeometry& ruler, QPoint tickEnd, int textHeight, int halfWidth)
{
    const double c = std::cos(ruler.Normal), s = std::sin(ruler.Normal);
    // The distance to move along the normal. On a horizontal ruler with tick end (100, 50), height
    // 10 and half width 8, t is 21 and the result is (92, 49), centred on the tick.
    const double t = 2.0 * textHeight + 1;
    if (!ruler.Steep)
        return {R(tickEnd.x() + t * c + halfWidth * s), R(tickEnd.y() + t * s + halfWidth * c + 20)};
    return {R(tickEnd.x() + t * c - 2.0 * halfWidth * c + halfWidth * s), R(tickEnd.y() + t * s - halfWidth * c + 20)};
}

TPVRulerLabel RulerLabel(QPoint start, QPoint end, int type, const QString& text, int textWidth)
{
    TPVRulerLabel label;
    const TPVRulerGeometry g = RulerGeometry(start, end);
    double s = NormalAngle(2 * kPi - g.Direction);
    // Text that would read upside down is turned by half a turn: a line running left has s = π,
    // which becomes 0.
    if (s > kPi / 2 && s <= 3 * kPi / 2)
        s = NormalAngle(s - kPi);
    label.TextAngle = s;
    // The remainder of a negative number is negative or zero, hence the added turn: s = π/6 gives
    // -300, then 3300.
    label.Escapement = ((R(-s * 1800 / kPi) % 3600) + 3600) % 3600;
    label.Turned = !(g.Direction < kPi / 2 - 0.000001 || g.Direction > 3 * kPi / 2);
    label.Text = type == 1 ? u' ' + text : type == 3 ? text + u' ' : text;
    const double c = std::cos(s), n = std::sin(s);
    const double G = g.Length, P = textWidth;
    // Turned text starts from the line's end point and runs back towards its start. For a line
    // from (100, 0) to (0, 0) and text width 20, type 1 starts at x 0, type 3 at 80 and the
    // centred case at 40.
    if (type == 1)
        label.Position = label.Turned ? end : start;
    else if (type == 3)
        label.Position = label.Turned ? QPoint(R(end.x() + c * (G - P)), R(end.y() + n * (G - P)))
                                      : QPoint(R(start.x() + c * (G - P)), R(start.y() + n * (G - P)));
    else
        label.Position = label.Turned ? QPoint(R(start.x() - c * (P + G) / 2), R(start.y() - n * (P + G) / 2))
                                      : QPoint(R(start.x() + c * (G - P) / 2), R(start.y() + n * (G - P) / 2));
    return label;
}

std::array<QPoint, 2> RulerBar(const TPVRulerGeometry& ruler, QPoint p, int hx, int hy)
{
    const double c = std::cos(ruler.Normal), s = std::sin(ruler.Normal);
    return {QPoint(R(p.x() - c * hx), R(p.y() - s * hy)), QPoint(R(p.x() + c * hx), R(p.y() + s * hy))};
}

double AngleDegrees(QPoint first, QPoint vertex, QPoint third)
{
    const double ax = first.x() - vertex.x(), ay = first.y() - vertex.y();
    const double bx = third.x() - vertex.x(), by = third.y() - vertex.y();
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
    if (a2 == 0 || b2 == 0)
        return 0;
    const double cx = third.x() - first.x(), cy = third.y() - first.y();
    // Rounding can push the quotient just past 1 or -1, where acos would give NaN.
    const double cosine = std::clamp((a2 + b2 - (cx * cx + cy * cy)) / (2 * std::sqrt(a2) * std::sqrt(b2)), -1.0, 1.0);
    // acos covers only 0 to π, so the cross product below picks the side. With the vertex at (0,
    // 0) and the first point at (10, 0), a third point at (0, -10) gives 90 and one at (0, 10)
    // gives 270.
    double angle = std::acos(cosine);
    // Counted counter-clockwise as the screen shows it, from the first arm to the second.
    if (ax * by - ay * bx > 0)
        angle = 2 * kPi - angle;
    return angle * 180 / kPi;
}

int AngleArcRadius(QPoint first, QPoint vertex, QPoint third)
{
    const int a = R(std::hypot(first.x() - vertex.x(), first.y() - vertex.y()));
    const int b = R(std::hypot(third.x() - vertex.x(), third.y() - vertex.y()));
    return std::min(a / 4, b / 4);
}

std::vector<TPVPathChar> PlaceTextAlongPath(const std::vector<QPointF>& path, int charCount, int charAngle)
{
    std::vector<TPVPathChar> placed;
    if (charCount <= 0 || path.size() < 2)
        return placed;
    double total = 0;
    for (std::size_t i = 1; i < path.size(); ++i)
        total += std::hypot(path[i].x() - path[i - 1].x(), path[i].y() - path[i - 1].y());
    // Rounding up can cost characters: 10 characters on a path of 26 get an advance of 3, and only
    // 8 fit.
    const int advance = R(total / charCount);
    if (advance <= 0)
        return placed;
    QPointF previous = path[0];
    // The first character stands one advance into the path, not at its start.
    double need = advance;  // still to go before the next character
    for (std::size_t seg = 1; seg < path.size() && static_cast<int>(placed.size()) < charCount; ++seg) {
        QPointF from = path[seg - 1];
        const QPointF to = path[seg];
        double left = std::hypot(to.x() - from.x(), to.y() - from.y());
        while (left >= need && static_cast<int>(placed.size()) < charCount) {
            const double f = need / left;
            const QPointF point(from.x() + (to.x() - from.x()) * f, from.y() + (to.y() - from.y()) * f);
            TPVPathChar c;
            c.Index = static_cast<int>(placed.size());
            c.Point = point;
            if (charAngle != -10)
                c.Escapement = charAngle;
            else {
                const double dx = point.x() - previous.x(), dy = point.y() - previous.y();
                // The angle follows the chord from the previous character, or from the path's
                // start for the first. The remainder turns a rounded 3600 into 0.
                c.Escapement = (std::abs(dx) < 0.01 && std::abs(dy) < 0.01)
                                   ? 0
                                   : R(NormalAngle(std::atan2(-dy, dx)) * 1800 / kPi) % 3600;
            }
            placed.push_back(c);
            previous = point;
            from = point;
            left -= need;
            need = advance;
        }
        // What is left of this segment counts towards the next character, so spacing runs on
        // across corners. need stays above zero, so a segment of no length never reaches the
        // division.
        need -= left;
    }
    return placed;
}

QPoint TextOffsetInBox(int align, double angle, double cx, double cy, int width, int height, int margin, bool flip180)
{
    const double r = angle * kPi / 180;
    const double c = std::cos(r), s = std::sin(r);
    const int y = RoundDiv2(height - c * cy + s * cx);
    int x = 0;
    if (align == 1)
        x = R(width - c * cx) - margin;
    else if (align == 2 || align == 3)
        x = RoundDiv2(width - c * cx - s * cy);
    else {
        // Room for the sideways reach of the turned text: at 90 degrees this is cy plus the
        // margin.
        x = std::abs(R(s * cy)) + margin;
        if (flip180 && R(s) == 0 && R(c) == -1)
            x = width - x;
    }
    return {x, y};
}

QPoint AutoSizeTextCorner(QPoint leftTop, double angle, double cx, double cy)
{
    const double r = angle * kPi / 180;
    // Absolute values make this the box around the turned text in any quadrant: 40 by 10 at 90
    // degrees takes 10 by 40.
    const double c = std::abs(std::cos(r)), s = std::abs(std::sin(r));
    return {leftTop.x() + R(c * cx + s * cy), leftTop.y() + R(s * cx + c * cy)};
}

TPVLabelBox LineLabelBox(QPoint label, QPoint reference, int cx, int cy)
{
    TPVLabelBox box;
    // A label at x 10 with its reference at 100 and cx 30 spans -20 to 10. Equal coordinates
    // extend right and down.
    box.Left = label.x() < reference.x() ? label.x() - cx : label.x();
    box.Top = label.y() < reference.y() ? label.y() - cy : label.y();
    box.Right = box.Left + cx;
    box.Bottom = box.Top + cy;
    return box;
}

QPoint LineLabelTextOffset(int align, double angle, int cx, int cy, int boxWidth, int boxHeight)
{
    return TextOffsetInBox(align, angle, cx, cy, boxWidth, boxHeight, 0, false);
}
