/*
 * Draws one step of a transition into the engine's frame, picking the shape by engine.Transition.
 * DrawPolygonStep takes the extents for the step's percentage, lets its switch build one region
 * and shows the target through it after the switch; grids of shapes, inward zigzags and sweeps
 * paint for themselves and return early. DrawTwistStep instead builds corner mappings and hands
 * them to DrawShearedTiles. Shapes are computed anew from the current progress, with no state kept
 * here between steps. The plain wipes do not paint the source, so they build on what the frame
 * already holds.
 */
#include "imaging/global_settings.h"
#include "imaging/number_helpers.h"
#include "imaging/transition_families.h"
#include "imaging/transition_mask.h"
#include "imaging/transition_shear.h"
#include "imaging/transition_word_region.h"

#include <QPoint>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

// Diagonal, polygon, rotating, sweep and twist effects: the target shows through polygons computed from the step's
// percentage, or the pictures are drawn twisted into parallelograms.

namespace {

constexpr double kPi = std::numbers::pi;

// The setting is read at each call rather than stored with the transition, so a change in mid-run
// alters shapes and directions from the next step on.
bool Alternate()
{
    return GetGlobalSettings().AlternateTransitions;
}

int RoundInt(double value)
{
    return static_cast<int>(Round(value));
}

QRegion Polygon(std::initializer_list<QPoint> points)
{
    // The polygon closes itself from the last point to the first, and winding fill makes the
    // result independent of whether the points run clockwise or counter-clockwise.
    return QRegion(QPolygon(QList<QPoint>(points)), Qt::WindingFill);
}

// Turns points about a centre by an angle in radians; a positive angle turns clockwise on the screen (y grows
// downwards). Not the degree-based turn of the hit tests, which runs the other way.
void TurnPointsClockwise(QList<QPoint>& points, int cx, int cy, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (QPoint& p : points) {
        // Both offsets are taken before p is overwritten, as each new coordinate needs the old x
        // and y. With an angle of pi / 2 the offset (10, 0) becomes (0, 10): from right of the
        // centre to below it.
        const double dx = p.x() - cx;
        const double dy = p.y() - cy;
        p = QPoint(cx + RoundInt(c * dx - s * dy), cy + RoundInt(s * dx + c * dy));
    }
}

// A wedge from the centre: Count arc points from StartAngle on, each a step of (EndAngle - StartAngle) / Count, so
// that the last lies one step short of EndAngle; mirrored through the centre unless Outward.
QRegion CreatePieRegion(int cx, int cy, int r, double startAngle, double endAngle, int count, bool outward)
{
    // A count of 0, as pct / 2 gives at pct 1, still yields one arc point. The centre and one
    // point enclose no area, so a wedge becomes visible from a count of 2 on.
    count = std::max(count, 1);
    QPolygon polygon;
    polygon.reserve(count + 1);
    polygon << QPoint(cx, cy);
    for (int i = 0; i < count; ++i) {
        // For a half sweep the step stays at 3.6 degrees whatever the percentage, so earlier arc
        // points keep their places while new ones are added. At pct 25 the end angle is 90 degrees
        // past the start and the last of 25 points lies at 24 × 3.6 = 86.4 degrees.
        const double a = startAngle + i * (endAngle - startAngle) / count;
        const int dx = RoundInt(std::cos(a) * r);
        const int dy = RoundInt(std::sin(a) * r);
        polygon << (outward ? QPoint(cx + dx, cy + dy) : QPoint(cx - dx, cy - dy));
    }
    return QRegion(polygon, Qt::WindingFill);
}

// Half is a single wedge that goes round the whole circle, Full a pair of opposite wedges that
// turn half a circle each, Expanding a pair that opens to both sides from the same starting line.
enum class SweepMode { Half, Full, Expanding };

// SweepOf sets Word only together with TwoPhase; DrawSweep relies on two phases to bring in the
// word separately from the sweep.
struct SweepMember {
    SweepMode Mode;
    int Direction;  // +1 clockwise, -1 counter-clockwise
    bool TwoPhase;
    bool Word = false;
};

SweepMember SweepOf(TPVTransitionType type)
{
    // For the plain sweeps the alternate setting adds the black phase; for the half and full word
    // sweeps, which have that phase anyway, it reverses the direction. The expanding word sweep,
    // handled by the default, ignores it.
    const bool alt = Alternate();
    switch (type) {
    case pvttSweepClockwise: return {SweepMode::Half, 1, alt};
    case pvttSweepCounterClockwise: return {SweepMode::Half, -1, alt};
    case pvttFullSweepClockwise: return {SweepMode::Full, 1, alt};
    case pvttExpandingSweepClockwise: return {SweepMode::Expanding, 1, alt};
    case pvttWordHalfSweep: return {SweepMode::Half, alt ? -1 : 1, true, true};
    case pvttWordFullSweep: return {SweepMode::Full, alt ? -1 : 1, true, true};
    default: return {SweepMode::Expanding, 1, true, true};
    }
}

QRegion SweepRegion(const SweepMember& m, int cx, int cy, int pct, bool flip)
{
    // The radius is the distance from the centre to the corner, rounded up: a centre of 400, 300
    // gives 500.
    const int r = static_cast<int>(std::ceil(std::hypot(static_cast<double>(cy), static_cast<double>(cx))));
    // Angles start at the right and y grows downwards, so minus a quarter turn points straight up.
    const double top = -kPi / 2;
    switch (m.Mode) {
    case SweepMode::Half: return CreatePieRegion(cx, cy, r, top, m.Direction * kPi * pct / 50 + top, pct, true);
    case SweepMode::Full: {
        // Two wedges share the circle, so each needs half the angle and half the arc points of the
        // single wedge: at pct 50 each spans 90 degrees with 25 points.
        const double end = m.Direction * kPi * pct / 100 + top;
        return CreatePieRegion(cx, cy, r, top, end, pct / 2, !flip)
            .united(CreatePieRegion(cx, cy, r, top, end, pct / 2, false));
    }
    case SweepMode::Expanding:
    default: {
        // The two ends lie at equal angles on either side of the top, so swapping Direction gives
        // the same region. With flip both wedges are mirrored through the centre and open from the
        // bottom instead.
        const double end = m.Direction * kPi * pct / 100 + top;
        const double back = -m.Direction * kPi * pct / 100 + top;
        return CreatePieRegion(cx, cy, r, top, end, pct / 2, !flip)
            .united(CreatePieRegion(cx, cy, r, top, back, pct / 2, !flip));
    }
    }
}

void FillThroughRegion(TPVTransitionPicture& frame, const QRegion& region, TColor color)
{
    QPainter& painter = frame.Painter();
    // Saving and restoring keeps the clip from staying on the frame's painter, where it would cut
    // off later drawing.
    painter.save();
    painter.setClipRegion(region);
    frame.FillRect(region.boundingRect(), color);
    painter.restore();
}

void DrawSweep(TPVTransitionEffects& engine, int w, int h)
{
    const SweepMember m = SweepOf(engine.Transition);
    const int p = engine.Percent;
    const int cx = w / 2;
    const int cy = h / 2;
    QRegion word;
    if (m.Word) {
        // The word gets the middle 70 percent of the frame: at a width of 400 it runs from 60 to
        // 340.
        const TPVTransitionRect rect{MulDiv(w, 15, 100), MulDiv(h, 15, 100), MulDiv(w, 85, 100), MulDiv(h, 85, 100)};
        // Without a word the region is empty; the union and the intersection below then leave the
        // plain sweep and add nothing.
        word = CreateWordRegion(rect, p, 0, 100, true, true).value_or(QRegion());
    }
    // The word joins the sweep in the second half.
    auto sweep = [&](int pct, bool flip) {
        QRegion region = SweepRegion(m, cx, cy, pct, flip);
        // The test is strict although the second phase begins at 50: at exactly 50 the sweep is at
        // 0 and the word is still left out, so the frame is plain black for that step.
        return m.Word && p > 50 ? region.united(word) : region;
    };
    if (!m.TwoPhase) {
        DrawThroughRegion(engine.Frame, engine.FrameWidth, engine.FrameHeight, sweep(p, false), engine.Target);
        return;
    }
    // Each phase runs its sweep from 0 up: p = 30 gives 60 in the first, p = 75 gives 50 in the
    // second.
    if (p < 50) {
        // A black sweep covers the source at double speed; the target's word shows through it.
        const QRegion region = sweep(2 * p, false);
        FillThroughRegion(engine.Frame, region, 0);
        if (m.Word)
            DrawThroughRegion(engine.Frame, engine.FrameWidth, engine.FrameHeight, region.intersected(word),
                              engine.Target);
    } else {
        // Then the target sweeps in over black.
        engine.Frame.FillRect(QRect(0, 0, w, h), 0);
        // An expanding sweep is flipped here, so the target opens from the bottom after the black
        // has opened from the top.
        DrawThroughRegion(engine.Frame, engine.FrameWidth, engine.FrameHeight,
                          sweep(2 * p - 100, m.Mode == SweepMode::Expanding), engine.Target);
    }
}

// The four triangles pointing in from the middles of the edges.
QRegion FourTriangles(int w, int h, int a, int b)
{
    // a is the inward reach of the side triangles and also half the base of the upper and lower
    // ones; b does the same the other way round. At a = w / 2 and b = h / 2 the tips meet in the
    // centre and the four together fill the frame.
    const int cx = w / 2;
    const int cy = h / 2;
    return Polygon({{0, cy - b}, {a, cy}, {0, cy + b}})
        .united(Polygon({{w, cy - b}, {w - a, cy}, {w, cy + b}}))
        .united(Polygon({{cx - a, 0}, {cx, b}, {cx + a, 0}}))
        .united(Polygon({{cx - a, h}, {cx, h - b}, {cx + a, h}}));
}

// The horizontal (or, exchanged, vertical) zigzag band around the frame's middle.
QRegion ZigzagBand(int w, int h, int q, bool vertical)
{
    // The extents follow q, not the engine's percentage, because the inward zigzags pass 100 - p.
    const TPVProgressExtents ex = ProgressExtents({0, 0, w, h}, q);
    const int factor = Alternate() ? 2 : 1;
    // Twelve points make eleven steps, one more than the division, which makes up for the pixels
    // it drops: a width of 809 gives steps of 80 and a last point at 880. Doubled teeth reach
    // further still.
    int tw = w / 10 * factor;
    int th = h / 10 * factor;
    QPolygon polygon;
    if (!vertical) {
        const int cy = h / 2;
        // The extra th moves the inner teeth out of the frame at the end: with h = 400, th = 40
        // and ScaledH = 400, b is 240 and the upper edge's inner points lie at 200 - 240 + 40 = 0.
        // At q = 0 the extra is gone.
        const int b = MulDiv(th, q, 100) + ex.ScaledH / 2;
        for (int k = 0; k <= 11; ++k)
            polygon << QPoint(k * tw, k % 2 == 0 ? cy - b + th : cy - b - th);
        // The lower edge is walked backwards so that the outline does not cross itself; the same
        // teeth on both edges keep the band equally thick throughout.
        for (int k = 11; k >= 0; --k)
            polygon << QPoint(k * tw, k % 2 == 0 ? cy + b + th : cy + b - th);
    } else {
        const int cx = w / 2;
        const int b = MulDiv(tw, q, 100) + ex.ScaledW / 2;
        for (int k = 0; k <= 11; ++k)
            polygon << QPoint(k % 2 == 0 ? cx - b + tw : cx - b - tw, k * th);
        for (int k = 11; k >= 0; --k)
            polygon << QPoint(k % 2 == 0 ? cx + b + tw : cx + b - tw, k * th);
    }
    return QRegion(polygon, Qt::WindingFill);
}

QRegion RotatingRegion(TPVTransitionType type, int p, int w, int h, const TPVProgressExtents& ex)
{
    const int cx = w / 2;
    const int cy = h / 2;
    const int sw = ex.ScaledW;
    const int sh = ex.ScaledH;
    // One full turn over the transition; p = 25 gives a quarter turn. The points are built
    // unturned at each step, so rounding errors do not add up.
    const double turn = p * kPi / 50;
    QList<QPoint> points;
    int centreX = cx;
    int centreY = cy;
    double angle = turn;
    switch (type) {
    case pvttRotationalRectangleCounterClockwise:
    case pvttSpirallingRectangleCounterClockwise: angle = -turn; [[fallthrough]];
    case pvttRotationalRectangle:
    case pvttSpirallingRectangleClockwise:
        points = {{cx - sw / 2, cy - sh / 2},
                  {cx + sw / 2, cy - sh / 2},
                  {cx + sw / 2, cy + sh / 2},
                  {cx - sw / 2, cy + sh / 2}};
        if (type == pvttSpirallingRectangleClockwise || type == pvttSpirallingRectangleCounterClockwise) {
            // The rectangle is still built around the frame's centre but turned about (sw, sh), so
            // it swings around as well as spinning. The swing vanishes when that point meets the
            // centre.
            centreX = sw;
            centreY = sh;
        }
        break;
    case pvttRotationalStarCounterClockwise: angle = -turn; [[fallthrough]];
    case pvttRotationalStar:
        // Tips at twice the scaled size alternate with notches at half of it, in order around the
        // outline.
        points = {{cx - 2 * sw, cy}, {cx - sw / 2, cy - sh / 2}, {cx, cy - 2 * sh}, {cx + sw / 2, cy - sh / 2},
                  {cx + 2 * sw, cy}, {cx + sw / 2, cy + sh / 2}, {cx, cy + 2 * sh}, {cx - sw / 2, cy + sh / 2}};
        break;
    default: {  // the rotating triangle
        // One measure serves both axes, so the triangle keeps its proportions in a frame that is
        // not square.
        const int b = std::max(sw, sh) / 2;
        points = {{cx, cy - b}, {cx + b, cy + b}, {cx - b, cy + b}};
        if (Alternate())
            angle = -turn;
        break;
    }
    }
    TurnPointsClockwise(points, centreX, centreY, angle);
    return QRegion(QPolygon(points), Qt::WindingFill);
}

}  // namespace

void DrawPolygonStep(TPVTransitionEffects& engine)
{
    const int p = engine.Percent;
    const TPVProgressExtents ex = ProgressExtents(engine.FrameRect(), p);
    const int w = ex.W;
    const int h = ex.H;
    const int sw = ex.ScaledW;
    const int sh = ex.ScaledH;
    const int cx = w / 2;
    const int cy = h / 2;
    const QRegion frame(0, 0, w, h);
    const QPoint c(cx, cy);
    // Each case that breaks out of the switch has set this; the others return before the final
    // draw.
    std::optional<QRegion> region;

    switch (engine.Transition) {
    // The legs are doubled because the slanted edge has to reach the opposite corner: legs of 2w
    // and 2h put it exactly there. At half progress in a 400 × 300 frame it runs from (400, 0) to
    // (0, 300).
    case pvttWipeDiagonalFromTopLeft: region = Polygon({{0, 0}, {2 * sw, 0}, {0, 2 * sh}}); break;
    case pvttWipeDiagonalFromTopRight: region = Polygon({{w, 0}, {w - 2 * sw, 0}, {w, 2 * sh}}); break;
    case pvttWipeDiagonalFromBottomLeft: region = Polygon({{0, h}, {2 * sw, h}, {0, h - 2 * sh}}); break;
    case pvttWipeDiagonalFromBottomRight: region = Polygon({{w, h}, {w - 2 * sw, h}, {w, h - 2 * sh}}); break;
    case pvttDiagonalSweepClockwise:
        // One triangle swings about the upper-left corner, the other about the lower-right; at sh
        // = h they meet along the diagonal.
        region = Polygon({{w, 0}, {0, 0}, {w, sh}}).united(Polygon({{w, h}, {0, h}, {0, h - sh}}));
        break;
    case pvttDiagonalSweepCounterClockwise:
        region = Polygon({{0, h}, {0, 0}, {sw, h}}).united(Polygon({{w, h}, {w, 0}, {w - sw, 0}}));
        break;
    case pvttStarburstClockwiseFromCenter:
        // Each triangle is anchored at the centre and one corner and widens along an edge, so at
        // full extent the four are the quarters cut by the diagonals.
        region = Polygon({c, {0, 0}, {sw, 0}})
                     .united(Polygon({c, {0, h}, {0, h - sh}}))
                     .united(Polygon({c, {w, h}, {w - sw, h}}))
                     .united(Polygon({c, {w, 0}, {w, sh}}));
        break;
    case pvttStarburstCounterClockwiseFromCenter:
        region = Polygon({c, {0, 0}, {0, sh}})
                     .united(Polygon({c, {0, h}, {sw, h}}))
                     .united(Polygon({c, {w, h}, {w, h - sh}}))
                     .united(Polygon({c, {w, 0}, {w - sw, 0}}));
        break;
    case pvttArrowWipeFromLeft: region = Polygon({{0, cy - sh}, {2 * sw, cy}, {0, cy + sh}}); break;
    case pvttArrowWipeFromRight: region = Polygon({{w, cy - sh}, {w - 2 * sw, cy}, {w, cy + sh}}); break;
    case pvttArrowWipeFromTop: region = Polygon({{cx - sw, 0}, {cx, 2 * sh}, {cx + sw, 0}}); break;
    case pvttArrowWipeFromBottom: region = Polygon({{cx - sw, h}, {cx, h - 2 * sh}, {cx + sw, h}}); break;
    case pvttHorizontalBowTieWipe:
        region =
            Polygon({{0, cy - sh}, {sw, cy}, {0, cy + sh}}).united(Polygon({{w, cy - sh}, {w - sw, cy}, {w, cy + sh}}));
        break;
    case pvttVerticalBowTieWipe:
        region = Polygon({{cx - sw, 0}, {cx, 2 * sh}, {cx + sw, 0}})
                     .united(Polygon({{cx - sw, h}, {cx, h - 2 * sh}, {cx + sw, h}}));
        break;
    case pvttDiagonalCrossToCenter: region = FourTriangles(w, h, sw / 2, sh / 2); break;
    // The triangles lie inside the frame, so the xor cuts them out; they shrink as sw and sh grow,
    // which lets the target spread from the centre.
    case pvttDiagonalCrossFromCenter: region = frame.xored(FourTriangles(w, h, (w - sw) / 2, (h - sh) / 2)); break;
    case pvttDiamondWipeFromCenter:
        region = Polygon({{cx - sw, cy}, {cx, cy - sh}, {cx + sw, cy}, {cx, cy + sh}});
        break;
    case pvttDiamondWipeToCenter:
        // The half-diagonals are 2 * cx - sw and 2 * cy - sh. At 0 the diamond just encloses the
        // frame and the xor leaves nothing inside it; as it shrinks, the corners are uncovered
        // first.
        region = frame.xored(Polygon({{sw - cx, cy}, {cx, sh - cy}, {3 * cx - sw, cy}, {cx, 3 * cy - sh}}));
        break;
    case pvttRotationalRectangle:
    case pvttRotationalRectangleCounterClockwise:
    case pvttRotationalStar:
    case pvttRotationalStarCounterClockwise:
    case pvttSpirallingRectangleClockwise:
    case pvttSpirallingRectangleCounterClockwise:
    case pvttTriangularWipe: region = RotatingRegion(engine.Transition, p, w, h, ex); break;
    case pvttExpandingTriangles: {
        // One triangle, moved to every centre.
        const int cw = w / 10 + 1;
        const int ch = h / 10 + 1;
        const int hx = MulDiv(cw, p, 50);
        const int hy = MulDiv(ch, p, 50);
        const QRegion shape =
            Alternate() ? Polygon({{-hx, hy}, {0, -hy}, {hx, hy}}) : Polygon({{-hx, -hy}, {0, hy}, {hx, -hy}});
        TPVTransitionMask mask(w, h);
        TPVLoopCount loop(engine);
        // Rows run on past the lower edge. At p = 100 a downward triangle is only cw / 2 wide to
        // each side at the bottom of its cell, and the broad top of the row beneath fills the
        // rest.
        for (int x = cw; x - cw < w; x += 2 * cw)
            for (int y = ch; y - ch < h + ch; y += 2 * ch) {
                loop.Pass();
                mask.Add(shape.translated(x, y));
            }
        mask.DrawThrough(engine.Frame, engine.Target);
        return;
    }
    case pvttExpandingDiamonds: {
        const int n = std::min(w, h) / 10 + 1;
        // Neighbouring tips touch at p = 50, where a = n. At p = 100, a = 2n reaches the corners
        // of the cell, so no gaps remain: n = 20 gives 20 and then 40.
        const int a = MulDiv(n, p, 50);
        const QRegion shape = Polygon({{-a, 0}, {0, -a}, {a, 0}, {0, a}});
        TPVTransitionMask mask(w, h);
        TPVLoopCount loop(engine);
        for (int x = n; x - n < w; x += 2 * n)
            for (int y = n; y - n < h; y += 2 * n) {
                loop.Pass();
                mask.Add(shape.translated(x, y));
            }
        mask.DrawThrough(engine.Frame, engine.Target);
        return;
    }
    case pvttZigzagWipeFromHorizon: region = ZigzagBand(w, h, p, false); break;
    case pvttZigzagWipeFromVerticalCenter: region = ZigzagBand(w, h, p, true); break;
    case pvttZigzagWipeToHorizon:
    case pvttZigzagWipeToVerticalCenter:
        // The whole target, then a band of the source shrinking onto the middle.
        engine.Frame.CopyFrom(engine.Target);
        DrawThroughRegion(engine.Frame, engine.FrameWidth, engine.FrameHeight,
                          ZigzagBand(w, h, 100 - p, engine.Transition == pvttZigzagWipeToVerticalCenter),
                          engine.Source);
        return;
    case pvttSweepClockwise:
    case pvttSweepCounterClockwise:
    case pvttFullSweepClockwise:
    case pvttExpandingSweepClockwise:
    case pvttWordHalfSweep:
    case pvttWordFullSweep:
    case pvttWordFullExpandingSweep: DrawSweep(engine, w, h); return;
    default: return;
    }
    DrawThroughRegion(engine.Frame, engine.FrameWidth, engine.FrameHeight, region, engine.Target);
}

namespace {

// The whole picture into the parallelogram of its upper-left, upper-right and lower-left corners, nearest pixel.
void DrawInto(TPVTransitionPicture& frame, const TPVTransitionPicture& picture, const QRectF& source, QPointF ul,
              QPointF ur, QPointF ll)
{
    // Without width or height the rectangle has no corners that could define a mapping.
    if (source.width() <= 0 || source.height() <= 0)
        return;
    DrawShearedTiles(frame, picture, {{ParallelogramMapping(source, ul, ur, ll), source.toRect()}});
}

}  // namespace

void DrawTwistStep(TPVTransitionEffects& engine)
{
    const TPVProgressExtents ex = ProgressExtents(engine.FrameRect(), engine.Percent);
    const int w = ex.W;
    const int h = ex.H;
    const QRectF whole(0, 0, w, h);
    switch (engine.Transition) {
    case pvttAngledTwistIn:
        // The fourth corner follows as ur + ll - ul. At w = 400, h = 300 and half extents the
        // upper left is (100, 75) and the lower right (300, 225); at extent 0 the corners fall on
        // one diagonal and the picture has no area.
        DrawInto(engine.Frame, engine.Target, whole, QPointF((w - ex.ScaledW) / 2, (h - ex.ScaledH) / 2), QPointF(w, 0),
                 QPointF(0, h));
        return;
    case pvttAngledTwistOut:
        engine.Frame.CopyFrom(engine.Target);
        DrawInto(engine.Frame, engine.Source, whole, QPointF(ex.ScaledW / 2, ex.ScaledH / 2), QPointF(w, 0),
                 QPointF(0, h));
        return;
    default: break;
    }
    // The tiled twists follow the raw progress.
    const int tw = RoundInt(w / 6.0);
    const int th = RoundInt(h / 4.0);
    const int b = MulDiv(tw, engine.Step, 1024);
    const int c = MulDiv(th, engine.Step, 1024);
    // Any type that reaches this point and is not the inward twist is drawn as the outward one.
    const bool in = engine.Transition == pvttMultipleAngledTwistIn;
    const TPVTransitionPicture& tiles = in ? engine.Target : engine.Source;
    // Out draws over the whole target.
    if (!in)
        engine.Frame.CopyFrom(engine.Target);
    // This comes after the copy, so an outward twist in a frame too small for tiles still shows
    // the target: a width of 2 rounds to a tile width of 0.
    if (tw <= 0 || th <= 0)
        return;
    // Twenty-four sheared tiles, nearest pixel, walked row by row.
    std::vector<TPVShearedTile> sheared;
    sheared.reserve(24);
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 5; ++j) {
            const int x = j * tw;
            const int y = i * th;
            const QRectF tile(x, y, tw, th);
            // An inward tile has its upper-right corner a pixel higher and its lower-left a pixel
            // further left, so at full progress its edges slant slightly into the tiles above and
            // to the left.
            const QTransform mapping =
                in ? ParallelogramMapping(tile, QPointF(x + (tw - b) / 2, y + (th - c) / 2), QPointF(x + tw, y - 1),
                                          QPointF(x - 1, y + th))
                   : ParallelogramMapping(tile, QPointF(x + b / 2, y + c / 2), QPointF(x + tw, y), QPointF(x, y + th));
            sheared.push_back({mapping, tile.toRect()});
        }
    DrawShearedTiles(engine.Frame, tiles, sheared);
}
