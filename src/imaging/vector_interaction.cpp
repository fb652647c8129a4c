/*
 * Decides which mouse mode a vector view ends up in and measures how far a point lies from an
 * object. ObjectDistance switches on the object's kind and hands the geometry to the shared hit
 * test helpers, after turning the object into the outline or point list they expect. Polylines go
 * through PolylineScale and PolylinePointInBox first, because their points are stored in
 * coordinates of their own and stretched into the object's box. Nothing here keeps state.
 */
#include "imaging/vector_interaction.h"

#include "imaging/bitmap.h"
#include "imaging/number_helpers.h"
#include "imaging/point_distances.h"
#include "imaging/shape_hit_tests.h"

#include <algorithm>
#include <cmath>
#include <vector>

// With miPutLine current and miPutLine | miPutBox requested, miPutBox is the new item and wins
// alone. If the request is a plain subset of current, the loop finds nothing new and the requested
// items are returned together.
TPVMouseInteractVt ChooseMouseInteractVt(TPVMouseInteractVt current, TPVMouseInteractVt value)
{
    static constexpr TPVMouseInteractVtItem kOrder[] = {
        miArea,        miLineLen,  miPutLine,           miPutLineLabel, miPutBox,  miPutEllipse,
        miPutBitmap,   miPutText,  miPutMemo,           miObjectSelect, miDragLen, miPutRuler,
        miPutPolyLine, miPutAngle, miPutExtendedObject, miEditPolyline};
    // The stamp flag is split off first, so that switching it alone is not mistaken for a change
    // of item.
    const TPVMouseInteractVt stamp = value & miUnStampMode;
    const TPVMouseInteractVt items = value & ~miUnStampMode;
    if (items != (current & ~miUnStampMode))
        for (TPVMouseInteractVtItem item : kOrder)
            if ((items & item) && !(current & item))
                return item | stamp;
    return items | stamp;
}

// Points spanning 0 to 50 in a box from X 100 to 200 give a scale of 2. A span of 0, as in a
// vertical or horizontal line, would divide by zero and uses 1 instead. The scale is negative
// where X2 is less than X1.
QPointF PolylineScale(const TPVVObject& o)
{
    const double sx =
        o.PointsRight != o.PointsLeft ? static_cast<double>(o.X2 - o.X1) / (o.PointsRight - o.PointsLeft) : 1;
    const double sy =
        o.PointsBottom != o.PointsTop ? static_cast<double>(o.Y2 - o.Y1) / (o.PointsBottom - o.PointsTop) : 1;
    return {sx, sy};
}

// The offset from PointsLeft is scaled and rounded before X1 is added: with X1 100, PointsLeft 0
// and scale 2, the stored X 25 lands on 150.
QPoint PolylinePointInBox(const TPVVObject& o, QPoint p)
{
    const QPointF s = PolylineScale(o);
    return {o.X1 + static_cast<int>(Round((p.x() - o.PointsLeft) * s.x())),
            o.Y1 + static_cast<int>(Round((p.y() - o.PointsTop) * s.y()))};
}

namespace {

// Distance to the nearest edge or corner of a box, 0 inside and on the border. The corners may
// come in any order. Beside the box one of dx and dy is 0, so hypot gives the straight distance;
// past a corner both count.
double ToBox(int x, int y, int x1, int y1, int x2, int y2)
{
    const int left = std::min(x1, x2), right = std::max(x1, x2), top = std::min(y1, y2), bottom = std::max(y1, y2);
    const double dx = x < left ? left - x : x > right ? x - right : 0;
    const double dy = y < top ? top - y : y > bottom ? y - bottom : 0;
    return std::hypot(dx, dy);
}

// The distance is taken to the edge of the stroke rather than to its centre line: 4 pixels away
// from a pen of width 5 is 4 - 2.5 = 1.5, and within the stroke it is held at 0.
double LineDistance(const TPVVObject& o, int x, int y)
{
    double d = PointToSegmentDistance(x, y, o.X1, o.Y1, o.X2, o.Y2);
    if (o.PenWidth > 1)
        d = std::max(0.0, d - o.PenWidth / 2.0);
    return d;
}

}  // namespace

double ObjectDistance(const TPVVObject& o, int x, int y, TPVBitmap* picture)
{
    const bool filled = o.BrushStyle != 1;  // not clear
    switch (o.Kind) {
    case pvokLINE: return LineDistance(o, x, y);
    case pvokLINELABEL:
        // The label's rectangle counts as part of the object, borders included, so a click on the
        // text hits even far from the line.
        if (x >= o.LabelRect.Left && x <= o.LabelRect.Right && y >= o.LabelRect.Top && y <= o.LabelRect.Bottom)
            return 0;
        return LineDistance(o, x, y);
    case pvokBOX: return BoxDistance(x, y, ShapeOutline{o.X1, o.Y1, o.X2, o.Y2, filled, o.PenWidth});
    case pvokELLIPSE: return EllipseDistance(x, y, ShapeOutline{o.X1, o.Y1, o.X2, o.Y2, filled, o.PenWidth});
    // Passed as not filled whatever the brush is, so the interior of the ellipse does not count as
    // a hit.
    case pvokARC: return EllipseDistance(x, y, ShapeOutline{o.X1, o.Y1, o.X2, o.Y2, false, o.PenWidth});
    case pvokBITMAP: {
        const double d = ToBox(x, y, o.X1, o.Y1, o.X2, o.Y2);
        // Outside the box, or without usable alpha, the box distance is the answer. Past this line
        // the point is known to be inside the box.
        if (d > 0 || !picture || !picture->HasAlphaChannel() || picture->IsEmpty())
            return d;
        // At least 1, because both are divisors below and a box may have no width or height.
        const int w = std::max(1, std::abs(o.X2 - o.X1)), h = std::max(1, std::abs(o.Y2 - o.Y1));
        // Maps the view position to a picture pixel: 50 into a box 200 wide showing a picture 100
        // wide gives 50 * 100 / 200 = 25. The right border itself would give 100, which the clamp
        // brings back to 99.
        const int px = std::clamp((x - std::min(o.X1, o.X2)) * picture->GetWidth() / w, 0, picture->GetWidth() - 1);
        const int py = std::clamp((y - std::min(o.Y1, o.Y2)) * picture->GetHeight() / h, 0, picture->GetHeight() - 1);
        return picture->GetAlphaPixel(px, py) == 0 ? 1000 : 0;
    }
    case pvokTEXT:
    case pvokMEMO:
    case pvokEXTENDED:
        // The whole box is a hit for these kinds, whatever the brush. Outside it, BoxDistance
        // measures to the outline with the pen width taken into account.
        if (ToBox(x, y, o.X1, o.Y1, o.X2, o.Y2) == 0)
            return 0;
        return BoxDistance(x, y, ShapeOutline{o.X1, o.Y1, o.X2, o.Y2, false, o.PenWidth});
    case pvokRULER: return PointToSegmentDistance(x, y, o.X1, o.Y1, o.X2, o.Y2);
    case pvokPOLYLINE: {
        std::vector<QPoint> points;
        points.reserve(o.Points.size());
        for (const QPoint& p : o.Points)
            points.push_back(PolylinePointInBox(o, p));
        // Checked before anything reads points[0] or passes the data pointer on.
        if (points.empty())
            return kFarDistance;
        // The inside counts just for a closed polyline with a brush; an open or clear one is hit
        // near its line alone.
        if (o.Closed && filled && PointInPolygon(x, y, points.data(), static_cast<int>(points.size())))
            return 0;
        PolylineInView line;
        line.Points = points.data();
        line.Count = static_cast<int>(points.size());
        line.Width = std::max(1, o.PenWidth);
        line.Closed = o.Closed;
        if (line.Count == 1)
            return PointDistance(x, y, points[0].x(), points[0].y());
        return PointToPolylineDistance(x, y, line);
    }
    // An angle may be half placed, so unset points are dropped and what remains is measured as an
    // open polyline: none is far away, one is a plain point distance, more are segments.
    case pvokANGLE: {
        std::vector<QPoint> points;
        for (const QPoint& p : o.AnglePoints)
            if (p.x() != kAnglePointUnset)
                points.push_back(p);
        if (points.empty())
            return kFarDistance;
        if (points.size() == 1)
            return PointDistance(x, y, points[0].x(), points[0].y());
        PolylineInView line;
        line.Points = points.data();
        line.Count = static_cast<int>(points.size());
        return PointToPolylineDistance(x, y, line);
    }
    default: return -1;
    }
}
