/*
 * Keeps an image selection in two forms, outlines in Polygon and pixels in Mask, and builds,
 * moves, resizes, saves and restores it. Building steps such as BuildRect and AddEllipse change
 * the outlines, and SelectionToMask then fills them into the mask, so a caller has to finish with
 * it. Polygon coordinates are edges, with X2 and Y2 one past the last pixel, while the mask's box
 * is inclusive. The magic wand can also fill the mask directly, which leaves no outline for those
 * pixels. SaveToStream and LoadFromStream share one byte layout, which the selection stack uses
 * too.
 */
#include "imaging/view_selection.h"

#include "imaging/bitmap.h"
#include "imaging/magic_wand.h"
#include "imaging/number_helpers.h"
#include "imaging/stream.h"
#include "imaging/stream_helpers.h"

#include <QBuffer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Stands between two polygons in the one Points list. It is not a position, so code that measures,
// moves or clamps points has to skip it.
const QPoint kSeparatorPoint(TPVSelectionPolygon::kSeparator, TPVSelectionPolygon::kSeparator);

// Limits the result to the int range before the cast, so a huge product such as 3e9 ends at
// 2147483647 instead of overflowing.
int RoundToInt(double value)
{
    return static_cast<int>(std::clamp<long long>(Round(value), INT32_MIN, INT32_MAX));
}

void WriteInt(TPVStream& stream, bool& failed, int value)
{
    const qint32 le = qToLittleEndian<qint32>(value);
    SafeStreamWrite(stream, failed, &le, 4);
}

void WriteByte(TPVStream& stream, bool& failed, bool value)
{
    const quint8 byte = value ? 1 : 0;
    SafeStreamWrite(stream, failed, &byte, 1);
}

// Reads the stream's little-endian numbers, remembering the first short read.
class Reader {
public:
    explicit Reader(TPVStream& stream) : m_stream(stream) {}

    // After a short read the returned number means nothing; callers test Failed before they rely
    // on it. Failed is not reset, so one test after several reads covers them all.
    int Int()
    {
        qint32 le = 0;
        if (m_stream.Read(&le, 4) != 4)
            Failed = true;
        return qFromLittleEndian<qint32>(le);
    }
    bool Byte()
    {
        quint8 byte = 0;
        if (m_stream.Read(&byte, 1) != 1)
            Failed = true;
        return byte != 0;
    }
    /// Whether count bytes may still come: false when the stream knows it holds fewer.
    bool MayHold(qint64 count)
    {
        // A negative Remaining means that the length is unknown. The count then passes, and a
        // stream that ends early is noticed by the reads themselves.
        const qint64 left = m_stream.Remaining();
        return count >= 0 && (left < 0 || count <= left);
    }

    bool Failed = false;

private:
    TPVStream& m_stream;
};

}  // namespace

// Has to run after each change to Points, since moving, resizing and the size getters read the box
// and not the points. Without a real point the box becomes all zeros.
void TPVSelectionPolygon::UpdateBox()
{
    bool any = false;
    for (const QPoint& p : Points) {
        if (IsSeparator(p))
            continue;
        if (!any) {
            X1 = X2 = p.x();
            Y1 = Y2 = p.y();
            any = true;
            continue;
        }
        X1 = std::min(X1, p.x());
        Y1 = std::min(Y1, p.y());
        X2 = std::max(X2, p.x());
        Y2 = std::max(Y2, p.y());
    }
    if (!any)
        X1 = Y1 = X2 = Y2 = 0;
}

// Tests only the geometry of four consecutive points, so a rectangle may start at any corner and
// run either way round. A separator among the four rules it out.
bool IsRectanglePolygon(std::span<const QPoint> points)
{
    if (points.size() != 4)
        return false;
    for (const QPoint& p : points)
        if (TPVSelectionPolygon::IsSeparator(p))
            return false;
    // Sides alternate: either the first side is horizontal and the second vertical, or the other way round.
    const auto horizontal = [&](int a, int b) { return points[a].y() == points[b].y(); };
    const auto vertical = [&](int a, int b) { return points[a].x() == points[b].x(); };
    return (horizontal(0, 1) && vertical(1, 2) && horizontal(2, 3) && vertical(3, 0)) ||
           (vertical(0, 1) && horizontal(1, 2) && vertical(2, 3) && horizontal(3, 0));
}

// Expects the corners in the order top left, top right, bottom right, bottom left, which kCorners
// repeats. Corners are tried before sides, so near a corner the corner wins; the first match in
// test order is returned.
TPVGrip SelectionGripAt(const std::array<QPoint, 4>& clientCorners, int x, int y, int gripSize)
{
    static constexpr TPVGrip kCorners[] = {pvTopLeft, pvTopRight, pvBottomRight, pvBottomLeft};
    for (int i = 0; i < 4; ++i) {
        const QPoint& p = clientCorners[i];
        if (std::abs(x - p.x()) <= gripSize && std::abs(y - p.y()) <= gripSize)
            return kCorners[i];
    }
    // The sides come from the bounding box of the corners and are hit within a fixed 3 pixels,
    // whatever gripSize is.
    int left = clientCorners[0].x(), right = left, top = clientCorners[0].y(), bottom = top;
    for (const QPoint& p : clientCorners) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // The distance to a side is that to the nearest point of its segment.
    const auto distance = [&](int ax, int ay, int bx, int by) {
        // Clamping the mouse position to the segment gives its nearest point. For a left side at x
        // = 10 from y = 0 to 50, the mouse at (12, 53) is measured to (10, 50): about 3.6, no hit.
        const double cx = std::clamp(x, std::min(ax, bx), std::max(ax, bx));
        const double cy = std::clamp(y, std::min(ay, by), std::max(ay, by));
        return std::hypot(x - cx, y - cy);
    };
    if (distance(left, top, left, bottom) < 3)
        return pvLeftSide;
    if (distance(right, top, right, bottom) < 3)
        return pvRightSide;
    if (distance(left, top, right, top) < 3)
        return pvTopSide;
    if (distance(left, bottom, right, bottom) < 3)
        return pvBottomSide;
    return pvNoGrip;
}

TPVSelection::TPVSelection()
{
    SetOptions(Options);
}

void TPVSelection::SetImageSize(int width, int height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
}

// Polygon carries its own copies of two of the flags, so options have to be changed through here
// to keep both in step.
void TPVSelection::SetOptions(TPVSelectionOptions value)
{
    Options = value;
    Polygon.Animated = (value & pvsoAnimated) != 0;
    Polygon.Sizeable = (value & pvsoSizeable) != 0;
}

// Ties resizing to the ratio: any value but 0 switches pvsoSizeable on, and 0 switches it off.
// Returns false when nothing changed.
bool TPVSelection::SetAspectRatio(double value)
{
    if (value == AspectRatio)
        return false;
    AspectRatio = value;
    SetOptions(value != 0 ? (Options | pvsoSizeable) : (Options & ~TPVSelectionOptions(pvsoSizeable)));
    return true;
}

void TPVSelection::EnsureMaskSize()
{
    // A new depth takes effect once the mask holds nothing; a selection loaded at another depth keeps its own.
    const int depth = MaskDepth == 8 ? 8 : 1;
    // Allocating at the current size also settles the dimensions, so this branch needs no resize.
    // A mask with pixels at depth 1 or 8 is left at its depth, since a new allocation would lose
    // them.
    if (Mask.BitsPerPixel != depth && (Mask.IsEmpty() || (Mask.BitsPerPixel != 1 && Mask.BitsPerPixel != 8))) {
        Mask.AllocateBits(m_width, m_height, depth);
        return;
    }
    if (Mask.Width != m_width || Mask.Height != m_height) {
        Mask.Resize(m_width, m_height);
        Mask.RecalcBounds();
        Mask.UpdateFullFlag();
    }
}

// The order matters: EnsureMaskSize takes up a changed MaskDepth only when the mask is already
// empty.
void TPVSelection::ClearMask()
{
    Mask.Clear();
    EnsureMaskSize();
}

void TPVSelection::ClearPolygons()
{
    Polygon.Points.clear();
    Polygon.UpdateBox();
}

// Makes the outline only; the mask is filled by SelectionToMask. Operation 1 adds to the outlines
// present, any other replaces them, and 0 empties the mask as well. With no width, no height or no
// picture it returns false and leaves the selection untouched.
bool TPVSelection::BuildRect(int x1, int y1, int x2, int y2, int operation, bool forceSquare, bool keepInside)
{
    if (x1 == x2 || y1 == y2 || m_width <= 0 || m_height <= 0)
        return false;
    Shown = true;
    if (operation == 1 && !Polygon.Points.empty())
        BreakSelection();
    else
        ClearPolygons();
    if (operation == 0)
        ClearMask();

    const int w = m_width;
    const int h = m_height;
    // The signed width is used as the height, so a drag to the left also goes up.
    if (forceSquare && AspectRatio == -1) {
        y2 = x2 + y1 - x1;
    } else if (AspectRatio > 0) {
        // AspectRatio is height per width. With 0.5, x from 10 to 110 and y1 = 20, y2 becomes 70.
        // In a picture 60 high that is too low, so x2 is worked back to 88, and the second pass
        // gives y2 = 59, the last row.
        const double ratio = AspectRatio;
        y2 = RoundToInt(ratio * (static_cast<double>(x2) - x1)) + y1;
        if (y2 >= h)
            x2 = RoundToInt((h - y1 - 1 + x1 * ratio) / ratio);
        else if (y2 < 0)
            x2 = RoundToInt((x1 * ratio - y1) / ratio);
        y2 = RoundToInt(ratio * (static_cast<double>(x2) - x1)) + y1;
    }
    if (keepInside) {
        // Shifts both ends by the same amount, so the length is kept: 90 to 110 in a size of 100
        // becomes 79 to 99. A span longer than the picture still sticks out and is cut by the
        // clamps below.
        const auto keep = [](int& a, int& b, int size) {
            if (a < 0) {
                b -= a;
                a = 0;
            }
            if (b >= size) {
                a -= b - (size - 1);
                b = size - 1;
            }
        };
        keep(x1, x2, w);
        keep(y1, y2, h);
    }
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // The near edges stop at the last pixel, but the far edges may reach w and h, because they lie
    // one past the last selected pixel.
    x1 = std::clamp(x1, 0, w - 1);
    y1 = std::clamp(y1, 0, h - 1);
    x2 = std::clamp(x2, 0, w);
    y2 = std::clamp(y2, 0, h);
    for (const QPoint& p : {QPoint(x1, y1), QPoint(x2, y1), QPoint(x2, y2), QPoint(x1, y2)})
        Polygon.Points.push_back(p);
    Polygon.UpdateBox();
    Polygon.Shown = true;
    return true;
}

// Builds the outline and fills it at once. With operation 1 the earlier outlines are still in
// Polygon and are filled again together with the new one.
bool TPVSelection::Select(int x1, int y1, int x2, int y2, int operation)
{
    if (!BuildRect(x1, y1, x2, y2, operation, false, false))
        return false;
    if (operation == 0)
        ClearMask();
    SelectionToMask();
    return true;
}

// Appends to the polygon in progress; BreakSelection has to come first if the ellipse is to stand
// apart from earlier points. The mask is not touched.
void TPVSelection::AddEllipse(int cx, int cy, int rx, int ry)
{
    const double twoPi = 2 * std::numbers::pi;
    // Roughly one point per pixel along a circle of the smaller radius: radii of 100 and 150 give
    // 628 points. At least 50 keep small ellipses round, and the cap of 1 << 20 bounds the list
    // and the cast.
    const int n = std::max(50, static_cast<int>(std::min<double>(std::min(rx, ry) * twoPi, 1 << 20)));
    for (int k = 0; k < n; ++k) {
        const double angle = twoPi * k / n;
        const int x = RoundToInt(std::cos(angle) * rx + cx);
        const int y = RoundToInt(std::sin(angle) * ry + cy);
        Polygon.Points.emplace_back(std::clamp(x, 0, m_width), std::clamp(y, 0, m_height));
    }
    Polygon.UpdateBox();
    Shown = true;
    Polygon.Shown = true;
}

void TPVSelection::AddPoint(int x, int y)
{
    Polygon.Points.emplace_back(x, y);
    Polygon.UpdateBox();
    Shown = true;
    Polygon.Shown = true;
}

// Ends the current polygon, so that points added later start a new one. An empty list gets no
// separator, which keeps the list from starting with one.
void TPVSelection::BreakSelection()
{
    if (!Polygon.Points.empty())
        Polygon.Points.push_back(kSeparatorPoint);
}

void TPVSelection::RemoveLastPolygon()
{
    auto& points = Polygon.Points;
    auto last = std::find_if(points.rbegin(), points.rend(), TPVSelectionPolygon::IsSeparator);
    // The base() of a reverse iterator is one past the element found, so std::prev leads back to
    // the separator, which goes with its polygon: A B | C D leaves A B. Without a separator the
    // whole list is erased.
    points.erase(last == points.rend() ? points.begin() : std::prev(last.base()), points.end());
    Polygon.UpdateBox();
}

void TPVSelection::DropLastPoint()
{
    auto& points = Polygon.Points;
    if (!points.empty())
        points.pop_back();
    // Removing the only point of a polygon would leave its separator at the end, so trailing
    // separators go too and the previous polygon becomes the current one again.
    while (!points.empty() && TPVSelectionPolygon::IsSeparator(points.back()))
        points.pop_back();
    Polygon.UpdateBox();
}

// Fills every outline in one call. It doesn't empty the mask first, so a caller that wants the
// mask to hold the outlines alone calls ClearMask before it.
void TPVSelection::SelectionToMask()
{
    EnsureMaskSize();
    Mask.FillPolygons(MaskValue, Polygon.Points);
    // Outlines that cover no pixel select nothing, so they are dropped instead of staying visible
    // over an empty mask.
    if (Mask.IsEmpty()) {
        Shown = false;
        Polygon.Shown = false;
        ClearPolygons();
    }
}

// Returns to the state without a selection and also ends any drawing, dragging or moving in
// progress.
void TPVSelection::DeSelect()
{
    Shown = false;
    Polygon.Shown = false;
    ClearPolygons();
    ClearMask();
    DrawingPolygon = DrawingLasso = RectDrag = EllipseDrag = RectMove = false;
    GripDrag = pvNoGrip;
    MoveState = -1;
}

// Moves the outline, and for other shapes than a rectangle the mask too. A rectangle's mask is
// only emptied, even for a move by zero, so the caller has to fill it again from the outline, as
// MoveSelectionBy does.
void TPVSelection::MoveSelection(int dx, int dy, bool cut)
{
    if (IsRectangle()) {
        RectMove = true;
        Mask.Clear();
    } else {
        // The mask gets copies of the distances, so the outline below is limited from the distance
        // that was asked for.
        int maskX = dx, maskY = dy;
        Mask.Translate(maskX, maskY, cut);
    }
    if ((dx == 0 && dy == 0) || Polygon.Points.empty())
        return;
    const int w = m_width;
    const int h = m_height;
    // Shortens the move along one axis. For a box from 10 to 30 in a size of 100 and d = 95,
    // without cut d becomes 70 and the box ends at 100; with cut d becomes 89, leaving one pixel
    // column at 99. False means that the box is larger than the picture, and the outline stays
    // where it is.
    const auto reduce = [cut](int& d, int low, int high, int size) {
        if (!cut) {
            if (low + d < 0)
                d = -low;
            if (high + d > size)
                d = size - high;
            return low + d >= 0 && high + d <= size;
        }
        if (low + d > size - 1)
            d = size - 1 - low;
        if (high + d < 1)
            d = 1 - high;
        return true;
    };
    if (!reduce(dx, Polygon.X1, Polygon.X2, w) || !reduce(dy, Polygon.Y1, Polygon.Y2, h))
        return;
    for (QPoint& p : Polygon.Points) {
        if (TPVSelectionPolygon::IsSeparator(p))
            continue;
        // With cut, points beyond the border are flattened onto it, so that part of the shape is
        // gone and does not return when the selection is moved back.
        p = QPoint(std::clamp(p.x() + dx, 0, w), std::clamp(p.y() + dy, 0, h));
    }
    Polygon.UpdateBox();
}

// A complete move in one call, so RectMove is switched off again and the mask is rebuilt from the
// moved outline.
void TPVSelection::MoveSelectionBy(int dx, int dy)
{
    MoveSelection(dx, dy, (Options & pvsoCutBorders) != 0);
    RectMove = false;
    // A selection made only of mask pixels (the magic wand's fills) has no polygon to rebuild from.
    if (!Polygon.Points.empty()) {
        ClearMask();
        SelectionToMask();
    }
}

// Moves the edges that belong to the grip to the mouse position and returns the grip to go on
// with, which changes when an edge crosses its opposite or the ratio turns a side into a corner.
// Only the outline changes; anything but a single rectangle is left alone.
TPVGrip TPVSelection::ResizeSelectionByGrip(TPVGrip grip, int x, int y, bool keepAspect)
{
    if (!IsRectangle() || grip == pvNoGrip)
        return grip;
    const double w = m_width;
    const double h = m_height;
    const auto [sx1, sy1, sx2, sy2] = GripStart;
    int x1 = Polygon.X1, y1 = Polygon.Y1, x2 = Polygon.X2, y2 = Polygon.Y2;
    double k = 1;
    if (keepAspect) {
        // A start height of zero would make the division below fail.
        if (sy1 == sy2 + 1)
            return grip;
        // Here k is width per height, the inverse of AspectRatio. Without a fixed ratio, the start
        // rectangle's own proportions are kept.
        k = AspectRatio > 0 ? 1 / AspectRatio : (sx2 - sx1 + 1.0) / (sy2 - sy1 + 1.0);
        // Each loop walks towards the start rectangle's opposite corner, where its condition holds.
        switch (grip) {
        case pvTopLeft:
        case pvLeftSide:
            for (y = RoundToInt(sy2 + 1 + (x - sx2 - 1) / k); y < 0 && x <= sx2 + 1;
                 y = RoundToInt(sy2 + 1 + (x - sx2 - 1) / k))
                ++x;
            grip = pvTopLeft;
            break;
        case pvTopRight:
            for (y = RoundToInt(sy2 + (sx1 - x - 1) / k); y < 0 && x >= sx1 - 1;
                 y = RoundToInt(sy2 + (sx1 - x - 1) / k))
                --x;
            break;
        case pvBottomRight:
        case pvRightSide:
            // With a start of 10 to 109 by 20 to 69, k is 100 / 50 = 2. The mouse at x = 209 gives
            // y = 19 + 200 / 2 = 119, and after the increments below the rectangle is 200 wide and
            // 100 high.
            y = RoundToInt(sy1 - 1 + (x - sx1 + 1) / k);
            grip = pvBottomRight;
            break;
        case pvBottomLeft:
            for (y = RoundToInt(sy1 + 1 + (sx2 - x + 1) / k); y > h && x <= sx2 + 1;
                 y = RoundToInt(sy1 + 1 + (sx2 - x + 1) / k))
                ++x;
            break;
        case pvTopSide:
            for (x = RoundToInt(sx2 + 1 - k * (sy2 + 1 - y)); x < 0 && y <= sy2 + 1;
                 x = RoundToInt(sx2 + 1 - k * (sy2 + 1 - y)))
                ++y;
            grip = pvTopLeft;
            break;
        case pvBottomSide:
            for (x = RoundToInt(sx1 - 1 + k * (y - sy1 + 1)); x > w && y >= sy1 - 1;
                 x = RoundToInt(sx1 - 1 + k * (y - sy1 + 1)))
                --y;
            grip = pvBottomRight;
            break;
        default: break;
        }
    }
    // Worked out after the ratio step, because that may have turned a side grip into a corner
    // grip, which moves two edges.
    const bool rightEdge = grip == pvTopRight || grip == pvBottomRight || grip == pvRightSide;
    const bool leftEdge = grip == pvTopLeft || grip == pvBottomLeft || grip == pvLeftSide;
    const bool topEdge = grip == pvTopLeft || grip == pvTopRight || grip == pvTopSide;
    const bool bottomEdge = grip == pvBottomRight || grip == pvBottomLeft || grip == pvBottomSide;
    // The mouse is on a pixel, while the right and bottom edges lie one past it.
    if (rightEdge)
        ++x;
    if (bottomEdge)
        ++y;
    // An edge landing on its opposite is pushed one pixel off, so the rectangle does not collapse
    // to nothing here.
    if (rightEdge)
        x2 = x == x1 ? x1 + 1 : x;
    if (leftEdge)
        x1 = x == x2 ? x2 - 1 : x;
    if (topEdge)
        y1 = y == y2 ? y2 - 1 : y;
    if (bottomEdge)
        y2 = y == y1 ? y1 + 1 : y;
    // The dragged edge has passed the opposite one. The grip is swapped for its mirror image, so
    // the drag goes on with the edge under the mouse. Both tables are indexed by the grip and have
    // to follow the order of TPVGrip.
    if (x2 < x1) {
        static constexpr TPVGrip kMirrorX[] = {pvNoGrip,    pvTopRight, pvTopLeft, pvBottomLeft, pvBottomRight,
                                               pvRightSide, pvLeftSide, pvTopSide, pvBottomSide};
        grip = kMirrorX[grip];
    }
    if (y2 < y1) {
        static constexpr TPVGrip kMirrorY[] = {pvNoGrip,   pvBottomLeft, pvBottomRight, pvTopRight, pvTopLeft,
                                               pvLeftSide, pvRightSide,  pvBottomSide,  pvTopSide};
        grip = kMirrorY[grip];
    }
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // Clamping alone would spoil the ratio, so the other dimension is fitted to what is left. With
    // k = 2, y from -10 to 40 and x2 = 100, x1 becomes 100 - 40 * 2 = 20, and the clamp leaves 80
    // by 40. At most one correction runs.
    if (keepAspect) {
        if (y2 >= h)
            x2 = RoundToInt(x1 + (h - y1 - 1) * k);
        else if (y1 < 0)
            x1 = RoundToInt(x2 - y2 * k);
        else if (x2 >= w)
            y2 = RoundToInt(y1 + (w - x1 - 1) / k);
        else if (x1 < 0)
            y1 = RoundToInt(y2 - x2 / k);
    }
    x1 = std::clamp(x1, 0, m_width);
    x2 = std::clamp(x2, 0, m_width);
    y1 = std::clamp(y1, 0, m_height);
    y2 = std::clamp(y2, 0, m_height);
    // The corrections above can carry an edge past its opposite, so the order is restored once
    // more.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    Polygon.Points = {QPoint(x1, y1), QPoint(x2, y1), QPoint(x2, y2), QPoint(x1, y2)};
    Polygon.UpdateBox();
    Polygon.Shown = true;
    Shown = true;
    return grip;
}

// Returns 0 when a drag from this pixel may move the selection and -1 otherwise. It only reports;
// MoveState is not changed here.
int TPVSelection::GetMoveState(int x, int y, bool shift)
{
    if (shift || Mask.IsEmpty() || RectDrag || DrawingPolygon || DrawingLasso || EllipseDrag)
        return -1;
    if (Mask.IsPixelSet(x, y))
        return (Options & pvsoMoveable) ? 0 : -1;
    return -1;
}

// Mode 0 traces an outline and fills it, mode 1 fills the mask from the clicked pixel, and other
// modes use the global mask function. False means that the selection was left as it was.
bool TPVSelection::SelectMagicWand(TPVBitmap& bitmap, int x, int y, int operation)
{
    // Only a pixel of the picture has a colour to match.
    if (x < 0 || y < 0 || x >= bitmap.GetWidth() || y >= bitmap.GetHeight())
        return false;
    if (MagicWandMode == 0) {
        const std::vector<QPoint> outline = MagicWandPolygon(bitmap, x, y, MagicWandTolerance, MagicWandMaxFilter);
        if (outline.empty())
            return false;
        Shown = true;
        // Only operation 1 with an outline present adds to it; in all other cases the new outline
        // replaces outline and mask.
        if (operation == 1 && !Polygon.Points.empty()) {
            BreakSelection();
        } else {
            ClearPolygons();
            ClearMask();
        }
        for (const QPoint& p : outline)
            Polygon.Points.emplace_back(std::clamp(p.x(), 0, m_width), std::clamp(p.y(), 0, m_height));
        Polygon.UpdateBox();
        Polygon.Shown = true;
        if (operation == 0)
            ClearMask();
        SelectionToMask();
        return true;
    }
    if (operation == 0) {
        ClearPolygons();
        ClearMask();
    }
    // For operations other than 0 no ClearMask has run, so the mask may still have the size of an
    // earlier picture.
    EnsureMaskSize();
    if (MagicWandMode == 1)
        MagicWandFillMask(bitmap, x, y, MaskValue, Mask, MagicWandTolerance, MagicWandMaxFilter);
    else
        MagicWandGlobalMask(bitmap, x, y, MaskValue, Mask, MagicWandTolerance);
    Shown = !Mask.IsEmpty();
    Polygon.Shown = Shown;
    return true;
}

int TPVSelection::GetSelectionLeft() const
{
    return IsDrawing() ? Polygon.X1 : Mask.X1;
}

int TPVSelection::GetSelectionTop() const
{
    return IsDrawing() ? Polygon.Y1 : Mask.Y1;
}

// While drawing, the mask does not yet show the shape, so the outline's box counts. Its right edge
// is one past the last pixel: an outline from 10 to 20 covers 10 to 19, so 19 is returned.
int TPVSelection::GetSelectionRight() const
{
    return IsDrawing() ? Polygon.X2 - 1 : Mask.X2;
}

int TPVSelection::GetSelectionBottom() const
{
    return IsDrawing() ? Polygon.Y2 - 1 : Mask.Y2;
}

// Writes 58 bytes of fixed fields, 8 bytes per point and the mask rows. A rectangle with a 10 by
// 10 mask at depth 1 takes 58 + 32 + 40 = 130 bytes. The order has to match LoadFromStream field
// by field.
void TPVSelection::SaveToStream(TPVStream& stream, QPoint layerPos)
{
    bool failed = false;
    const bool hasRows = Mask.Width > 0 && Mask.Height > 0 && (Mask.BitsPerPixel == 1 || Mask.BitsPerPixel == 8);
    WriteInt(stream, failed, hasRows ? Mask.Width : 0);
    WriteInt(stream, failed, hasRows ? Mask.Height : 0);
    WriteInt(stream, failed, static_cast<int>(Polygon.Points.size()));
    for (const QPoint& p : Polygon.Points) {
        WriteInt(stream, failed, p.x());
        WriteInt(stream, failed, p.y());
    }
    for (int value : {Polygon.X1, Polygon.Y1, Polygon.X2, Polygon.Y2})
        WriteInt(stream, failed, value);
    WriteByte(stream, failed, Polygon.Shown);
    WriteInt(stream, failed, layerPos.x());
    WriteInt(stream, failed, layerPos.y());
    // A mask that never had storage is written as an empty one of the depth a selection would take.
    WriteInt(stream, failed, hasRows ? Mask.BitsPerPixel : (MaskDepth == 8 ? 8 : 1));
    for (int value : {Mask.X1, Mask.Y1, Mask.X2, Mask.Y2})
        WriteInt(stream, failed, value);
    WriteByte(stream, failed, hasRows && Mask.Full);
    if (hasRows)
        SafeStreamWrite(stream, failed, Mask.GetBits(), Mask.RowLen * Mask.Height);
}

// Mode 1 shifts the selection to fit a smaller picture, mode 2 carries the mask over between layer
// positions and drops the outline, and other modes crop at the picture's edges. On false the
// present selection is untouched.
bool TPVSelection::LoadFromStream(TPVStream& stream, int mode, QPoint layerPos)
{
    // Everything is read and checked into temporaries first; the selection changes only once the whole stream holds.
    Reader in(stream);
    const int maskWidth = in.Int();
    const int maskHeight = in.Int();
    const int count = in.Int();
    if (in.Failed || maskWidth < 0 || maskHeight < 0 || count < 0 || !in.MayHold(static_cast<qint64>(count) * 8))
        return false;
    std::vector<QPoint> points;
    // The count comes from the stream and may be far too high when the length is unknown, so only
    // up to 65536 points are reserved in advance.
    points.reserve(static_cast<size_t>(std::min(count, 1 << 16)));
    for (int i = 0; i < count && !in.Failed; ++i) {
        const int x = in.Int();
        const int y = in.Int();
        const QPoint p(x, y);
        // Every stored point lies on the picture it was made on, whose size the mask has.
        if (!TPVSelectionPolygon::IsSeparator(p) && (x < 0 || y < 0 || x > maskWidth || y > maskHeight))
            return false;
        points.push_back(p);
    }
    for (int i = 0; i < 4; ++i)
        in.Int();  // The points' box, which is made again from the points.
    in.Byte();     // The outline's shown flag: a loaded selection is shown when its mask is not empty.
    const int savedX = in.Int();
    const int savedY = in.Int();
    const int bits = in.Int();
    const int boxX1 = in.Int();
    const int boxY1 = in.Int();
    const int boxX2 = in.Int();
    const int boxY2 = in.Int();
    in.Byte();  // The full flag, which is made again from the rows, as the box is.
    if (in.Failed || (bits != 1 && bits != 8))
        return false;
    const bool emptyBox = boxX1 == TPVMask::kEmptyBox;
    if (!emptyBox &&
        (boxX1 < 0 || boxY1 < 0 || boxX1 > boxX2 || boxY1 > boxY2 || boxX2 >= maskWidth || boxY2 >= maskHeight))
        return false;
    // Rows are padded to whole groups of 4 bytes: a width of 33 takes 36 bytes at depth 8 and 8
    // bytes at depth 1. The 64-bit arithmetic keeps rowBytes from overflowing for any width and
    // height an int can hold.
    const qint64 rowLen =
        bits == 8 ? (static_cast<qint64>(maskWidth) + 3) / 4 * 4 : (static_cast<qint64>(maskWidth) + 31) / 32 * 4;
    const qint64 rowBytes = rowLen * maskHeight;
    QByteArray rows;
    if (!in.MayHold(rowBytes) || !ReadExactly(stream, rowBytes, rows))
        return false;

    // The stream holds: it becomes the selection.
    DrawingPolygon = DrawingLasso = RectDrag = EllipseDrag = RectMove = false;
    GripDrag = pvNoGrip;
    MoveState = -1;
    Polygon.Points = std::move(points);
    Polygon.UpdateBox();
    const auto loadMask = [&](TPVMask& mask) {
        mask.AllocateBits(maskWidth, maskHeight, bits);
        if (rowBytes > 0)
            std::memcpy(mask.GetBits(), rows.constData(), static_cast<size_t>(rowBytes));
        // The box must hold every set pixel, which a stored box need not promise: it is made again from the rows.
        mask.RecalcBounds();
    };
    const int w = m_width;
    const int h = m_height;
    if (mode == 2) {
        // From the layer that was current at (savedX, savedY) to the current one: a pixel moves by the saved
        // position, within a mask grown by it and its own size, then back by the current position, within the image.
        ClearPolygons();
        TPVMask old;
        loadMask(old);
        Mask.AllocateBits(w, h, bits);
        if (!old.IsEmpty()) {
            const qint64 grownWidth = qint64(w) + std::max(0, savedX) + maskWidth;
            const qint64 grownHeight = qint64(h) + std::max(0, savedY) + maskHeight;
            for (int y = old.Y1; y <= old.Y2; ++y) {
                const qint64 y1 = qint64(y) + savedY;
                const qint64 y2 = y1 - layerPos.y();
                if (y1 < 0 || y1 >= grownHeight || y2 < 0 || y2 >= h)
                    continue;
                for (int x = old.X1; x <= old.X2; ++x) {
                    // A pixel at x = 5 with savedX = 30 and a current layer at 10 passes through
                    // 35 and lands at 25.
                    const qint64 x1 = qint64(x) + savedX;
                    const qint64 x2 = x1 - layerPos.x();
                    if (x1 < 0 || x1 >= grownWidth || x2 < 0 || x2 >= w)
                        continue;
                    const int value = old.GetPixel(x, y);
                    if (value != 0)
                        Mask.SetPixel(static_cast<int>(x2), static_cast<int>(y2), bits == 8 ? value : 1);
                }
            }
        }
        Mask.RecalcBounds();
        Mask.UpdateFullFlag();
    } else {
        loadMask(Mask);
        if (w != maskWidth || h != maskHeight) {
            // A mask box from 90 to 120 in a picture 100 wide gives dx = 99 - 120 = -21. A
            // selection that already fits is not moved.
            if (mode == 1 && !Mask.IsEmpty()) {
                // Into a smaller picture: the selection moves up and left until its far edges lie on it.
                int dx = Mask.X2 >= w ? w - 1 - Mask.X2 : 0;
                int dy = Mask.Y2 >= h ? h - 1 - Mask.Y2 : 0;
                if (dx != 0 || dy != 0) {
                    Mask.Translate(dx, dy, true);
                    for (QPoint& p : Polygon.Points)
                        if (!TPVSelectionPolygon::IsSeparator(p))
                            p = QPoint(std::clamp(p.x() + dx, 0, w), std::clamp(p.y() + dy, 0, h));
                    Polygon.UpdateBox();
                }
            }
            // The outline stays on the picture, in step with the mask.
            for (QPoint& p : Polygon.Points)
                if (!TPVSelectionPolygon::IsSeparator(p))
                    p = QPoint(std::clamp(p.x(), 0, w), std::clamp(p.y(), 0, h));
            Polygon.UpdateBox();
            if (Mask.IsEmpty()) {
                Mask.AllocateBits(w, h, bits);
            } else {
                Mask.Resize(w, h);
                Mask.RecalcBounds();
            }
        }
        Mask.UpdateFullFlag();
    }
    // Cropping or shifting can leave no pixel. The load still counts as successful, but the result
    // is no selection.
    if (Mask.IsEmpty()) {
        DeSelect();
    } else {
        Shown = true;
        Polygon.Shown = true;
    }
    return true;
}

// Keeps the selection as the bytes of SaveToStream, so later changes to the outline or mask do not
// reach the stored copy.
void TPVSelection::SaveSelection(QPoint layerPos)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(buffer);
    SaveToStream(stream, layerPos);
    // The buffer works on bytes itself, so it is closed before the array is moved onto the stack.
    buffer.close();
    m_stack.push_back(std::move(bytes));
}

bool TPVSelection::RestoreSelection(bool pop, int mode, QPoint layerPos)
{
    if (m_stack.empty())
        return false;
    TPVMemStream stream(m_stack.back().constData(), m_stack.back().size());
    const bool loaded = LoadFromStream(stream, mode, layerPos);
    // The entry goes only after the load, because the stream was given a pointer to its bytes.
    // With pop set it is removed even if loading failed.
    if (pop)
        m_stack.pop_back();
    return loaded;
}
