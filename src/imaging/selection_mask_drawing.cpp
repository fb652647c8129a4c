#include "imaging/bit_helpers.h"
#include "imaging/number_helpers.h"
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"
#include "imaging/selection_mask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

// The selection as a view shows it: its inverted area, its border of moving dashes and the shade outside it.
//
// All three map the view the same way, by fixed-point steps with 14 fraction bits: destination column j shows mask
// column srcX + ((j × xStep) >> 14), xStep being srcWidth / zoomWidth × 2^14 truncated, and the same for rows. A
// zoom beyond 16384:1 (or an empty source rectangle) gives a step of 0, which maps nothing: such a view draws nothing
// rather than divide by it.
//
// The border and the shade work on a zoomed copy of the visible part of the mask (ZoomBuffer), kept between repaints
// while the view's width and height stay (both, not only their product: a one-bit row's length follows the width),
// and visit only the part of the view that the box covers. The border is repainted on a short timer as the dashes
// move, so its points are set one by one on the canvas's own pixels (its origin, transform and clipping apply) within
// one drawing, rather than drawn as a figure each.
//
// A view scrolled past the picture's top or left edge has its rectangle cut off there for the shade: the part above
// or left of the bitmap is left out, and the rest keeps its mapping, so nothing is shaded beyond the rectangle.
//
// Source rows and columns are clamped into the mask wherever a zoomed rectangle reaches one pixel past it, so that
// neither a view at the mask's right edge nor a caller's rectangle reads outside the rows.

namespace {

constexpr int kFractionBits = 14;
constexpr int64_t kOne = int64_t{1} << kFractionBits;

/// The fixed-point step of one axis; 0 or less means the axis maps nothing.
int64_t ViewStep(int sourceSize, int zoomSize)
{
    if (sourceSize <= 0 || zoomSize <= 0)
        return 0;
    return static_cast<int64_t>(std::trunc(static_cast<double>(sourceSize) / zoomSize * kOne));
}

/// A double truncated towards 0, held to a range that any later sum of ints cannot overflow.
int64_t TruncLimited(double value)
{
    constexpr double limit = 1e15;
    return static_cast<int64_t>(std::trunc(std::clamp(value, -limit, limit)));
}

/// The first and last zoom row or column of a range, as the fixed-point bounds give them: the first is at least 0,
/// the last at most size - 1.
struct ViewRange {
    int64_t first;
    int64_t last;
};

ViewRange RangeIn(int64_t first, int64_t last, int size)
{
    return {std::max<int64_t>(first, 0), std::min<int64_t>(last, size - 1)};
}

/// A bound held to the int range, for a rectangle handed back to the caller.
int ToInt(int64_t value)
{
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int64_t ZoomRowBytes(int width, int bitsPerPixel)
{
    return (static_cast<int64_t>(width) * bitsPerPixel + 31) / 32 * 4;
}

bool ZoomPixelSet(const uint8_t* row, int j, bool oneBit)
{
    return oneBit ? GetBit(row, j) : row[j] != 0;
}

/// Makes the zoom buffer zoomWidth × zoomHeight pixels in the mask's depth, rows bottom up; the old one is freed first
/// when the size changes.
void PrepareZoomBuffer(TPVMask& mask, int zoomWidth, int zoomHeight)
{
    const int64_t rowBytes = ZoomRowBytes(zoomWidth, mask.BitsPerPixel);
    const int64_t bytes = rowBytes * zoomHeight;
    if (mask.ZoomBufferWidth == zoomWidth && mask.ZoomBufferHeight == zoomHeight &&
        static_cast<int64_t>(mask.ZoomBuffer.size()) == bytes &&
        static_cast<int64_t>(mask.ZoomRows.size()) == zoomHeight)
        return;
    mask.ZoomBuffer = {};
    mask.ZoomRows = {};
    mask.ZoomBufferWidth = 0;
    mask.ZoomBufferHeight = 0;
    if (static_cast<uint64_t>(bytes) > mask.ZoomBuffer.max_size())
        throw std::bad_alloc();
    mask.ZoomBuffer.resize(static_cast<size_t>(bytes));
    mask.ZoomRows.resize(static_cast<size_t>(zoomHeight));
    for (int i = 0; i < zoomHeight; ++i)
        mask.ZoomRows[i] = mask.ZoomBuffer.data() + static_cast<int64_t>(zoomHeight - 1 - i) * rowBytes;
    mask.ZoomBufferWidth = zoomWidth;
    mask.ZoomBufferHeight = zoomHeight;
}

/// Fills the zoom buffer with the part of the view that the box covers; the rest is unset.
void ZoomMaskRegion(TPVMask& mask, int zoomWidth, int zoomHeight, int srcX, int srcY, int srcWidth, int srcHeight,
                    int64_t xStep, int64_t yStep)
{
    if (zoomWidth <= 0 || zoomHeight <= 0)
        return;
    std::fill(mask.ZoomBuffer.begin(), mask.ZoomBuffer.end(), uint8_t{0});
    const double kx = static_cast<double>(zoomWidth) / srcWidth;
    const double ky = static_cast<double>(zoomHeight) / srcHeight;
    const int64_t firstRow = std::max<int64_t>(TruncLimited((static_cast<double>(mask.Y1) - srcY) * ky), 0);
    const int64_t lastRow =
        std::min<int64_t>(TruncLimited(ky * (static_cast<double>(mask.Y2) - srcY + 1)), zoomHeight - 1);
    const int64_t firstCol = std::max<int64_t>(TruncLimited((static_cast<double>(mask.X1) - srcX) * kx), 0);
    const int64_t lastCol =
        std::min<int64_t>(TruncLimited(kx * (static_cast<double>(mask.X2) - srcX + 1)), zoomWidth - 1);
    if (lastCol < firstCol || lastRow < firstRow)
        return;
    std::vector<int> columns(static_cast<size_t>(lastCol - firstCol + 1));
    for (int64_t j = firstCol; j <= lastCol; ++j)
        columns[j - firstCol] =
            static_cast<int>(std::clamp<int64_t>(srcX + ((xStep * j) >> kFractionBits), 0, mask.Width - 1));
    const bool oneBit = mask.BitsPerPixel == 1;
    for (int64_t i = firstRow; i <= lastRow; ++i) {
        const int sourceRow =
            static_cast<int>(std::clamp<int64_t>(srcY + ((yStep * i) >> kFractionBits), 0, mask.Height - 1));
        const uint8_t* from = mask.GetScanline(sourceRow);
        uint8_t* to = mask.ZoomRows[i];
        if (oneBit) {
            for (int64_t j = firstCol; j <= lastCol; ++j)
                if (GetBit(from, columns[j - firstCol]))
                    SetBit(to, static_cast<int>(j), true);
        } else {
            for (int64_t j = firstCol; j <= lastCol; ++j)
                to[j] = from[columns[j - firstCol]];
        }
    }
}

bool Drawable(const TPVMask& mask)
{
    return (mask.BitsPerPixel == 1 || mask.BitsPerPixel == 8) && mask.Width > 0 && mask.Height > 0 && !mask.IsEmpty();
}

uint8_t ToByte(double value)
{
    return static_cast<uint8_t>(std::clamp(std::trunc(value), 0.0, 255.0));
}

}  // namespace

void TPVMask::DrawInverted(RasterCanvas& canvas, int xDst, int yDst, int zoomWidth, int zoomHeight, int srcX, int srcY,
                           int srcWidth, int srcHeight)
{
    if (BitsPerPixel != 1 || !Drawable(*this) || zoomWidth < 1 || zoomHeight < 1)
        return;
    const int64_t xStep = ViewStep(srcWidth, zoomWidth);
    const int64_t yStep = ViewStep(srcHeight, zoomHeight);
    if (xStep <= 0 || yStep <= 0)
        return;
    EnsureBits();
    BitmapInfo.Width = Width;
    BitmapInfo.Height = Height;
    // Only destination columns whose mask column lies in the box can be set; the mapping rises with j, so they form
    // one run.
    std::vector<int> columns;
    int firstCol = -1;
    for (int j = 0; j < zoomWidth; ++j) {
        const int64_t column = srcX + ((xStep * j) >> kFractionBits);
        if (column < X1 || column > X2 || column >= Width)
            continue;
        if (firstCol < 0)
            firstCol = j;
        columns.push_back(static_cast<int>(column));
    }
    if (columns.empty())
        return;
    canvas.BeginDraw();
    for (int i = 0; i < zoomHeight; ++i) {
        const int64_t row = srcY + ((yStep * i) >> kFractionBits);
        if (row < Y1 || row > Y2 || row < 0 || row >= Height)
            continue;
        const uint8_t* bits = GetScanline(static_cast<int>(row));
        for (size_t k = 0; k < columns.size(); ++k) {
            if (!GetBit(bits, columns[k]))
                continue;
            const int x = xDst + firstCol + static_cast<int>(k);
            const int64_t colour = canvas.GetPixel(x, yDst + i);
            if (colour >= 0)
                canvas.SetPixel(x, yDst + i, static_cast<TColor>(colour) ^ 0xFFFFFFu);
        }
    }
    canvas.EndDraw();
}

void TPVMask::DrawOutline(RasterCanvas& canvas, int xDst, int yDst, int zoomWidth, int zoomHeight, int srcX, int srcY,
                          int srcWidth, int srcHeight, int phase, TColor colorA, TColor colorB,
                          std::array<int, 4>* outRect)
{
    if (zoomWidth < 1 || zoomHeight < 1 || !Drawable(*this))
        return;
    const int64_t xStep = ViewStep(srcWidth, zoomWidth);
    const int64_t yStep = ViewStep(srcHeight, zoomHeight);
    if (xStep <= 0 || yStep <= 0)
        return;
    EnsureBits();
    const TColor a = ColorToRGB(colorA) & 0xFFFFFFu;
    const TColor b = ColorToRGB(colorB) & 0xFFFFFFu;
    PrepareZoomBuffer(*this, zoomWidth, zoomHeight);
    ZoomMaskRegion(*this, zoomWidth, zoomHeight, srcX, srcY, srcWidth, srcHeight, xStep, yStep);

    const ViewRange rows =
        RangeIn((int64_t{Y1} - srcY) * kOne / yStep, (int64_t{Y2} - srcY + 1) * kOne / yStep + 1, zoomHeight);
    const ViewRange cols =
        RangeIn((int64_t{X1} - srcX) * kOne / xStep, (int64_t{X2} - srcX + 1) * kOne / xStep + 1, zoomWidth);
    if (outRect)
        *outRect = {ToInt(xDst + cols.first + 1), ToInt(yDst + rows.first + 1), ToInt(xDst + cols.last - 1),
                    ToInt(yDst + rows.last - 1)};
    canvas.Pen.Style = psSolid;
    canvas.Pen.Mode = pmCopy;
    if (rows.last < rows.first || cols.last < cols.first)
        return;
    const int firstRow = static_cast<int>(rows.first);
    const int lastRow = static_cast<int>(rows.last);
    const int firstCol = static_cast<int>(cols.first);
    const int lastCol = static_cast<int>(cols.last);

    const bool oneBit = BitsPerPixel == 1;
    // Where the selection runs on past an edge of the view, that edge is not its border.
    const bool leftIsBorder = srcX <= X1;
    const bool topIsBorder = srcY <= Y1;
    const bool rightIsBorder = srcX + ((xStep * lastCol) >> kFractionBits) >= X2 || srcWidth == Width;
    const bool bottomIsBorder = srcY + ((yStep * lastRow) >> kFractionBits) >= Y2 || srcHeight == Height;
    canvas.BeginDraw();
    for (int i = firstRow; i <= lastRow; ++i) {
        const uint8_t* row = ZoomRows[i];
        const uint8_t* above = ZoomRows[std::max(i - 1, 0)];
        const uint8_t* below = ZoomRows[std::min(i + 1, zoomHeight - 1)];
        for (int j = firstCol; j <= lastCol; ++j) {
            if (!ZoomPixelSet(row, j, oneBit))
                continue;
            bool draw;
            if (j == 0)
                draw = leftIsBorder;
            else if (j == lastCol)
                draw = rightIsBorder;
            else if (i == 0)
                draw = topIsBorder;
            else if (i == lastRow)
                draw = bottomIsBorder;
            else {
                draw = false;
                for (const uint8_t* r : {above, row, below})
                    for (int c = j - 1; c <= j + 1 && !draw; ++c)
                        draw = !ZoomPixelSet(r, c, oneBit);
            }
            if (!draw)
                continue;
            const int x = xDst + j;
            const int y = yDst + i;
            canvas.SetPixel(x, y, ((x + y + phase) & 7) < 4 ? b : a);
        }
    }
    canvas.EndDraw();
}

void TPVMask::PaintOutside(RasterImage& bitmap, int xDst, int yDst, int zoomWidth, int zoomHeight, int srcX, int srcY,
                           int srcWidth, int srcHeight, int opacity, TColor color)
{
    if (zoomWidth < 1 || zoomHeight < 1 || !Drawable(*this) || bitmap.Bits() != 24)
        return;
    EnsureBits();
    // A view scrolled past the image's top or left starts its rectangle above or left of the bitmap: that part is
    // cut off, and the rest keeps its mapping (up to the rounding of the source offset).
    if (yDst < 0) {
        const double s = static_cast<double>(srcHeight) / zoomHeight;
        const long long skipped = Round(-static_cast<double>(yDst) * s);
        zoomHeight += yDst;
        srcHeight -= static_cast<int>(skipped);
        srcY += static_cast<int>(skipped);
        yDst = 0;
    }
    if (xDst < 0) {
        const double s = static_cast<double>(srcWidth) / zoomWidth;
        const long long skipped = Round(-static_cast<double>(xDst) * s);
        zoomWidth += xDst;
        srcWidth -= static_cast<int>(skipped);
        srcX += static_cast<int>(skipped);
        xDst = 0;
    }
    if (zoomWidth < 1 || zoomHeight < 1)
        return;
    const int64_t xStep = ViewStep(srcWidth, zoomWidth);
    const int64_t yStep = ViewStep(srcHeight, zoomHeight);
    if (xStep <= 0 || yStep <= 0)
        return;
    PrepareZoomBuffer(*this, zoomWidth, zoomHeight);
    ZoomMaskRegion(*this, zoomWidth, zoomHeight, srcX, srcY, srcWidth, srcHeight, xStep, yStep);

    const int bitmapWidth = bitmap.Width();
    const int bitmapHeight = bitmap.Height();
    const ViewRange rows = RangeIn(-int64_t{srcY} * kOne / yStep, (int64_t{Height} - srcY) * kOne / yStep + 1,
                                   std::min(zoomHeight, bitmapHeight));
    const ViewRange cols = RangeIn(-int64_t{srcX} * kOne / xStep, (int64_t{Width} - srcX) * kOne / xStep + 1,
                                   std::min(zoomWidth, bitmapWidth));
    if (rows.last < rows.first || cols.last < cols.first)
        return;
    const int firstRow = static_cast<int>(rows.first);
    const int lastRow = static_cast<int>(rows.last);
    const int firstCol = static_cast<int>(cols.first);
    const int lastCol = static_cast<int>(cols.last);

    const bool oneBit = BitsPerPixel == 1;
    const TRGB shade = TColorToRGB(color);
    const double o = opacity / 255.0;
    for (int i = firstRow; i <= lastRow; ++i) {
        const int y = i + yDst;
        if (y >= bitmapHeight)
            break;
        uint8_t* pixels = bitmap.Row(y);
        const uint8_t* zoom = ZoomRows[i];
        for (int j = firstCol; j <= lastCol; ++j) {
            const int x = j + xDst;
            if (x >= bitmapWidth)
                break;
            if (ZoomPixelSet(zoom, j, oneBit))
                continue;
            uint8_t* p = pixels + 3 * static_cast<int64_t>(x);
            if (opacity == -1) {
                if ((i + j) % 2 == 0)
                    std::memset(p, 97, 3);
            } else {
                p[0] = ToByte(o * shade.b + (1 - o) * p[0]);
                p[1] = ToByte(o * shade.g + (1 - o) * p[1]);
                p[2] = ToByte(o * shade.r + (1 - o) * p[2]);
            }
        }
    }
}
