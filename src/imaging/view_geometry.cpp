/*
 * Works out where a zoomed picture lies in its view and converts coordinates between the two. Each
 * direction of a TPVViewGeometry is copied into an Axis, and the helpers work on that copy. The
 * order matters: SetZooms stores the ratios, CalcExtents derives sizes and offsets from them, and
 * CalcVisibleRect combines those with the origin. The conversions, tables and maximum origin read
 * the outcome, so CalcGeometry has to run again after a change of zoom, size or origin.
 */
#include "imaging/view_geometry.h"

#include "imaging/number_helpers.h"

#include <algorithm>
#include <cmath>

namespace {

int TruncInt(double value)
{
    return static_cast<int>(std::trunc(value));
}

int RoundInt(double value)
{
    return static_cast<int>(Round(value));
}

// One axis of the geometry, so that both axes share one body.
struct Axis {
    int bitmapSize;
    double zoom, ratio, inverse;
    int origin, offset, extent, viewSize, controlSize, visible, align;
    int first, shown, drawn;
};

Axis HorzAxis(const TPVViewGeometry& g)
{
    // The values follow the member order of Axis, so a member added or moved there must be matched
    // here and in VertAxis; two swapped ints would still compile. The result is a snapshot and
    // does not follow later changes to g.
    return {g.BitmapWidth, g.ZoomX,        g.ZoomXRatio,   g.ZoomXInverse, g.ViewX,    g.OffsetX,    g.ExtentX,
            g.ViewWidth,   g.ControlWidth, g.VisibleWidth, g.HorzAlign,    g.BitmapX0, g.ShownWidth, g.DrawnWidth};
}

Axis VertAxis(const TPVViewGeometry& g)
{
    return {g.BitmapHeight, g.ZoomY,         g.ZoomYRatio,    g.ZoomYInverse, g.ViewY,    g.OffsetY,     g.ExtentY,
            g.ViewHeight,   g.ControlHeight, g.VisibleHeight, g.VertAlign,    g.BitmapY0, g.ShownHeight, g.DrawnHeight};
}

// The entry of the full forward table for zoomed pixel j: the bitmap pixel that it shows.
int ForwardEntry(const Axis& a, int j)
{
    if (a.bitmapSize <= 0)
        return 0;
    // Enlarged, several zoomed pixels share one bitmap pixel: at 200 % both 4 and 5 give 2.
    if (a.zoom > 100)
        return std::min(TruncInt(j * a.inverse), a.bitmapSize - 1);
    // The smallest bitmap pixel k whose screen pixel trunc(k x zoom / 100) is j.
    int k = std::max(TruncInt(j * a.inverse) - 1, 0);
    // The estimate starts one low because the inverse is inexact; the two loops then settle on the
    // exact pixel with the ratio. At 50 %, j = 3 starts at k = 5, which lies on screen pixel 2,
    // and moves on to 6.
    while (TruncInt(k * a.ratio) < j)
        ++k;
    while (k > 0 && TruncInt((k - 1) * a.ratio) >= j)
        --k;
    return std::min(k, a.bitmapSize - 1);
}

// The entry of the full reverse table for bitmap pixel k: the first zoomed pixel that shows it.
int ReverseEntry(const Axis& a, int k)
{
    // Beyond the last bitmap pixel no zoomed pixel shows it: the formula answers.
    if (a.zoom <= 100 || k >= a.bitmapSize || k <= 0)
        return TruncInt(k * a.ratio);
    int j = std::max(TruncInt(k * a.ratio) - 1, 0);
    // Entries are capped at bitmapSize - 1, so a k beyond that would never be reached; the early
    // return above keeps such a k out. At 200 %, k = 3 starts at j = 5, which shows pixel 2, and
    // ends at 6.
    while (std::min(TruncInt(j * a.inverse), a.bitmapSize - 1) < k)
        ++j;
    while (j > 0 && std::min(TruncInt((j - 1) * a.inverse), a.bitmapSize - 1) >= k)
        --j;
    return j;
}

int ClientToBitmap(const Axis& a, int client)
{
    const int x = client - a.offset;
    if (x >= 0 && x < a.drawn)
        return ForwardEntry(a, x + a.origin);
    // Outside the drawn part the scale is extended from the first visible pixel, so the answer may
    // be negative or past the bitmap. At 200 % with first = 5, x = -4 gives -2 + 5 = 3.
    return TruncInt(x * a.inverse + a.first);
}

int BitmapToClient(const Axis& a, int bitmap)
{
    const int d = bitmap - a.first;
    const int reverseLength = a.zoom > 0 ? TruncInt(a.drawn * a.inverse) : 0;
    if (d >= 0 && d < reverseLength)
        return ReverseEntry(a, bitmap) - a.origin + a.offset;
    // The distance from the origin is rounded to whole bitmap pixels before it is scaled. At 200 %
    // with origin 10 and offset 0, bitmap pixel 3 gives round(-5 + 3) = -2 and so client -4.
    const double inner = static_cast<double>(Round(-a.origin * a.inverse + bitmap));
    return RoundInt(inner * a.ratio + a.offset);
}

void Extents(int bitmapSize, double ratio, int viewSize, int align, int& extent, int& visible, int& offset)
{
    extent = RoundInt(bitmapSize * ratio);
    visible = std::min(extent, viewSize);
    offset = 0;
    if (visible < viewSize) {
        // An odd remainder leaves its extra pixel on the right or bottom: 31 visible in a view of
        // 50 gives an offset of 9.
        if (align == 1)
            offset = (viewSize - visible) / 2;
        else if (align == 2)
            offset = viewSize - visible;
    }
}

void VisibleAxis(const Axis& a, int& first, int& shown, int& drawn)
{
    first = shown = drawn = 0;
    // An extent of 0 (an empty picture, or a zoomed size that rounds to nothing) shows nothing.
    if (a.extent <= 0 || a.bitmapSize <= 0)
        return;
    first = RoundInt(static_cast<double>(a.origin) * a.bitmapSize / a.extent);
    shown = RoundInt(static_cast<double>(a.bitmapSize) / a.extent * a.visible);
    // Both values are rounded separately, so their sum can pass the end by one. Three pixels at
    // 200 % with origin 3 and 3 visible give 1.5 twice, each rounded to 2; shown drops to 1.
    if (first + shown > a.bitmapSize)
        shown -= 1;
    drawn = a.visible;
    // Enlarged pixels are drawn whole, so a gap at the edge is filled with one more pixel if the
    // bitmap has it, and drawn may exceed visible. 100 pixels at 400 % with 50 visible from origin
    // 0: 12.5 rounds to 12, drawing 48, then 13 draw 52.
    if (a.zoom > 100) {
        drawn = TruncInt(shown * a.ratio);
        if (drawn < a.visible && first + shown + 1 <= a.bitmapSize) {
            ++shown;
            drawn = TruncInt(shown * a.ratio);
        }
    }
}

QPoint MaxOrigin(const TPVViewGeometry& g)
{
    const Axis h = HorzAxis(g), v = VertAxis(g);
    int a = TruncInt(g.BitmapWidth * g.ZoomXRatio);
    int b = TruncInt(g.BitmapHeight * g.ZoomYRatio);
    int maxX = 0, maxY = 0;
    // An overhang that still converts to bitmap pixel 0 gives no room to scroll. With origin 0, 10
    // pixels at 800 % in a view of 75 overhang by 5, which is still pixel 0.
    const auto checked = [](int value, const Axis& axis) {
        if (value < 0 || ClientToBitmap(axis, value) == 0)
            return 0;
        return value;
    };
    // With equal zooms the axes are judged together: an overhang above 10 on either one lengthens
    // both by a bitmap pixel, and the last test zeroes the maxima when both lengths fit the
    // control. 100 pixels at 200 % in a view of 150 grow from 200 to 202, so the maximum is 52.
    if (g.ZoomX == g.ZoomY) {
        if ((a > g.ViewWidth + 10 || b > g.ViewHeight + 10) && !g.ScrollBarsNone) {
            a = TruncInt((g.BitmapWidth + 1) * g.ZoomXRatio);
            b = TruncInt((g.BitmapHeight + 1) * g.ZoomYRatio);
        }
        if (a >= 1 && b >= 1) {
            maxX = checked(a - g.ViewWidth, h);
            maxY = checked(b - g.ViewHeight, v);
        }
        if (a <= g.ControlWidth && b <= g.ControlHeight)
            maxX = maxY = 0;
        return {maxX, maxY};
    }
    if (a > g.ViewWidth + 10)
        a = TruncInt((g.BitmapWidth + 1) * g.ZoomXRatio);
    if (b > g.ViewHeight + 10)
        b = TruncInt((g.BitmapHeight + 1) * g.ZoomYRatio);
    if (a >= 1)
        maxX = checked(a - g.ViewWidth, h);
    if (b >= 1)
        maxY = checked(b - g.ViewHeight, v);
    if (a <= g.ControlWidth)
        maxX = 0;
    if (b <= g.ControlHeight)
        maxY = 0;
    return {maxX, maxY};
}

// Keeps the bitmap point at the view's centre on one axis while its zoom changes; answers the new origin.
int CentredOrigin(const TPVViewGeometry& g, bool horizontal, double oldInverse, double newRatio)
{
    const int half = (horizontal ? g.ViewWidth : g.ViewHeight) >> 1;
    const int origin = horizontal ? g.ViewX : g.ViewY;
    const int offset = horizontal ? g.OffsetX : g.OffsetY;
    // In a view of 100 with origin 100 and offset 0, going from 100 % to 200 % keeps bitmap point
    // 150 central: 300 - 50 = 250. The result may be negative or too large; ApplyZoom clamps it.
    const int centre = RoundInt((origin + half - offset) * oldInverse);
    return TruncInt(centre * newRatio - half);
}

}  // namespace

// The zooms must not be 0, since the inverses divide by them. Assigning ZoomX or ZoomY directly
// would leave the ratios stale.
void TPVViewGeometry::SetZooms(double zoomX, double zoomY)
{
    ZoomX = zoomX;
    ZoomY = zoomY;
    ZoomXRatio = zoomX / 100;
    ZoomYRatio = zoomY / 100;
    ZoomXInverse = 100 / zoomX;
    ZoomYInverse = 100 / zoomY;
}

void CalcExtents(TPVViewGeometry& g)
{
    Extents(g.BitmapWidth, g.ZoomXRatio, g.ViewWidth, g.HorzAlign, g.ExtentX, g.VisibleWidth, g.OffsetX);
    Extents(g.BitmapHeight, g.ZoomYRatio, g.ViewHeight, g.VertAlign, g.ExtentY, g.VisibleHeight, g.OffsetY);
}

void CalcVisibleRect(TPVViewGeometry& g)
{
    // The copies are taken before VisibleAxis writes to g, and they carry the extents that
    // CalcExtents has stored.
    const Axis h = HorzAxis(g), v = VertAxis(g);
    VisibleAxis(h, g.BitmapX0, g.ShownWidth, g.DrawnWidth);
    VisibleAxis(v, g.BitmapY0, g.ShownHeight, g.DrawnHeight);
}

void CalcGeometry(TPVViewGeometry& g)
{
    CalcExtents(g);
    CalcVisibleRect(g);
}

QPoint GetMaxViewXY(const TPVViewGeometry& g)
{
    return MaxOrigin(g);
}

int ClientToBitmapX(const TPVViewGeometry& g, int x)
{
    return ClientToBitmap(HorzAxis(g), x);
}

int ClientToBitmapY(const TPVViewGeometry& g, int y)
{
    return ClientToBitmap(VertAxis(g), y);
}

int BitmapToClientX(const TPVViewGeometry& g, int x)
{
    return BitmapToClient(HorzAxis(g), x);
}

int BitmapToClientY(const TPVViewGeometry& g, int y)
{
    return BitmapToClient(VertAxis(g), y);
}

namespace {

std::vector<std::int32_t> Table(const Axis& a)
{
    std::vector<std::int32_t> table(std::max(a.drawn, 0));
    if (table.empty())
        return table;
    if (a.zoom > 100) {
        for (int x = 0; x < a.drawn; ++x)
            table[x] = std::min(TruncInt((x + a.origin) * a.inverse), a.bitmapSize - 1);
        return table;
    }
    // At 100 % or less the entries rise by one column or more: step k along instead of searching for each.
    int k = ForwardEntry(a, a.origin);
    for (int x = 0; x < a.drawn; ++x) {
        const int j = x + a.origin;
        while (k + 1 < a.bitmapSize && TruncInt(k * a.ratio) < j)
            ++k;
        // Stepping back finds the smallest pixel for j, so the entries agree with ForwardEntry. At
        // 50 % from origin 0 the table runs 0, 2, 4.
        int e = k;
        while (e > 0 && TruncInt((e - 1) * a.ratio) >= j)
            --e;
        table[x] = std::min(e, a.bitmapSize - 1);
        k = e;
    }
    return table;
}

}  // namespace

std::vector<std::int32_t> ColumnTable(const TPVViewGeometry& g)
{
    return Table(HorzAxis(g));
}

std::vector<std::int32_t> RowTable(const TPVViewGeometry& g)
{
    return Table(VertAxis(g));
}

QPoint ClampViewXY(const TPVViewGeometry& g, int x, int y)
{
    const QPoint max = GetMaxViewXY(g);
    // std::clamp needs its lower bound not to exceed its upper one, hence the maximum is kept at 0
    // or more.
    return {std::clamp(x, 0, std::max(max.x(), 0)), std::clamp(y, 0, std::max(max.y(), 0))};
}

namespace {

void ApplyZoom(TPVViewGeometry& g, double zoomX, double zoomY, bool horizontal, bool vertical)
{
    const double oldX = g.ZoomXInverse, oldY = g.ZoomYInverse;
    // The new origins need the old zoom, origin and offsets, so they are computed before SetZooms.
    // An axis that keeps its zoom keeps its origin, subject to the clamp below.
    const int x = horizontal ? CentredOrigin(g, true, oldX, zoomX / 100) : g.ViewX;
    const int y = vertical ? CentredOrigin(g, false, oldY, zoomY / 100) : g.ViewY;
    g.SetZooms(zoomX, zoomY);
    // The maximum is measured from origin 0, because MaxOrigin converts through the current
    // origin. The second CalcGeometry is needed since the visible rectangle depends on the final
    // origin.
    g.ViewX = g.ViewY = 0;
    CalcGeometry(g);
    const QPoint clamped = ClampViewXY(g, x, y);
    g.ViewX = clamped.x();
    g.ViewY = clamped.y();
    CalcGeometry(g);
}

}  // namespace

void SetZoomInternal(TPVViewGeometry& g, double zoom)
{
    ApplyZoom(g, zoom, zoom, true, true);
}

void SetZoomXInternal(TPVViewGeometry& g, double zoom)
{
    ApplyZoom(g, zoom, g.ZoomY, true, false);
}

void SetZoomYInternal(TPVViewGeometry& g, double zoom)
{
    ApplyZoom(g, g.ZoomX, zoom, false, true);
}

QPoint ZoomAtOrigin(const TPVViewGeometry& g, int bx, int by, int x, int y, bool centre)
{
    const double zx = g.ZoomXRatio, zy = g.ZoomYRatio;
    if (centre)
        return {TruncInt(bx * zx - g.ViewWidth / 2), TruncInt(by * zy - g.ViewHeight / 2)};
    // The middle zoomed pixel of the bitmap pixel comes under the client point, so that the point converts back to
    // the same bitmap pixel (below 100 %, to the first of those its screen pixel shows).
    const auto middle = [](const Axis& a, int b) {
        const int first = ReverseEntry(a, b);
        // When reduced, neighbouring bitmap pixels can share a zoomed pixel; next is then forced
        // past first and the middle is first itself. At 400 %, pixel 5 covers 20 to 23 and gives
        // 21. The origin is returned unclamped.
        const int next = std::max(ReverseEntry(a, b + 1), first + 1);
        return first + (next - 1 - first) / 2;
    };
    return {middle(HorzAxis(g), bx) - x, middle(VertAxis(g), by) - y};
}

double ScrollBarScale(int viewSize, int maxOrigin)
{
    return (viewSize + maxOrigin) / 65536.0;
}

int ScrollLineStep(const TPVScrollBarParams& params, double zoom)
{
    // A step unit is one bitmap pixel at whole zoom, and at least 1 so that reduced views still
    // scroll: 350 % gives 3, 40 % gives 1.
    const int unit = std::max(TruncInt(zoom / 100), 1);
    return params.LineStep == -1 ? unit : unit * params.LineStep;
}

int ScrollPageStep(const TPVScrollBarParams& params, double zoom, int viewSize)
{
    const int unit = std::max(TruncInt(zoom / 100), 1);
    return params.PageStep == -1 ? viewSize : unit * params.PageStep;
}

double GetAutoFitZoom(int bw, int bh, int aw, int ah, bool shrink, bool stretch)
{
    if (bw == 0 || bh == 0 || aw == 0 || ah == 0)
        return 100;
    const double optimal = std::min(static_cast<double>(aw) * 100 / bw, static_cast<double>(ah) * 100 / bh);
    // The side with the larger ratio of bitmap to area limits the fit. 200 x 100 into 100 x 100 is
    // decided by width, 100 < 200, so it needs shrinking, to 50.
    const bool widthDecides = static_cast<double>(bw) / aw > static_cast<double>(bh) / ah;
    const bool smaller = widthDecides ? aw < bw : ah < bh;
    if (smaller)
        return shrink ? optimal : 100;
    return stretch ? optimal : 100;
}

double WheelZoom(const TPVMouseWheelParams& params, double zoomX, int delta)
{
    int d = delta > 0 ? -1 : 1;
    if (params.InvertDirection)
        d = -d;
    if (params.Variation == 0)
        return zoomX + d * params.Value;
    // The step is a percentage of the current zoom, at least 1 so that the wheel still acts at
    // tiny zooms: Value 10 moves 200 by 20, but 3 by 1.
    return zoomX + d * std::max(RoundInt(params.Value * zoomX / 100), 1);
}

int WheelScrollStep(const TPVMouseWheelParams& params, double zoom, int viewSize, int delta)
{
    int d = delta > 0 ? -1 : 1;
    if (params.InvertDirection)
        d = -d;
    // Variation 0 counts in zoomed bitmap pixels, so Value 20 at 250 % scrolls 40; otherwise Value
    // is a percentage of the view, 10 of 600 being 60.
    const int step = params.Variation == 0 ? params.Value * std::max(TruncInt(zoom / 100), 1)
                                           : std::max(RoundInt(viewSize * params.Value / 100.0), 1);
    return d * step;
}
