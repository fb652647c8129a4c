#include "imaging/drag_geometry.h"

#include "imaging/number_helpers.h"

#include <algorithm>
#include <cstdlib>

bool PointInRect(int x, int y, int left, int top, int right, int bottom)
{
    return left <= x && x <= right && top <= y && y <= bottom;
}

bool PointInTRect(int x, int y, const QRect& rect)
{
    return PointInRect(x, y, rect.left(), rect.top(), rect.right(), rect.bottom());
}

bool PointInRectCorners(int x, int y, int x1, int y1, int x2, int y2)
{
    OrderCorners(x1, y1, x2, y2);
    return PointInRect(x, y, x1, y1, x2, y2);
}

bool RectsIntersect(int x1, int y1, int x2, int y2, int left, int top, int right, int bottom)
{
    return !(std::max(x1, x2) < left || std::min(x1, x2) > right || std::max(y1, y2) < top ||
             std::min(y1, y2) > bottom);
}

RectInclusionKind RectInclusion(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    const auto insideX = [&](int x) { return left <= x && x <= right; };
    const auto insideY = [&](int y) { return top <= y && y <= bottom; };
    if (insideX(x1) && insideX(x2) && insideY(y1) && insideY(y2))
        return RectInclusionKind::Wholly;
    // A thumbnail larger than the view spans it with no corner inside, and is still partly visible.
    if (RectsIntersect(x1, y1, x2, y2, left, top, right, bottom))
        return RectInclusionKind::Partly;
    return RectInclusionKind::Outside;
}

void SnapLineAngle(int anchorX, int anchorY, int& x, int& y)
{
    const int dX = anchorX - x;
    const int dY = anchorY - y;
    const int aX = std::abs(dX);
    const int aY = std::abs(dY);
    if (aY > aX + 30) {
        x = anchorX;
        return;
    }
    if (aY < aX - 30) {
        y = anchorY;
        return;
    }
    const int d = std::abs(aX - aY);
    const bool taller = aY > aX;
    if (dX < 0 && dY < 0) {  // right of and below the anchor
        (taller ? x : y) += d;
    } else if (dX > 0 && dY > 0) {  // left of and above: the longer side is shortened
        (taller ? y : x) += d;
    } else if (dX > 0 && dY <= 0) {  // left of the anchor, level or below
        if (taller)
            x -= d;
        else
            y += d;
    } else if (dX <= 0 && dY > 0) {  // right of or level with the anchor, above it
        if (taller)
            x += d;
        else
            y -= d;
    }
}
