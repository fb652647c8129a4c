/*
 * Sharpens a rectangle of a 24-bit picture, finds the box of its non-transparent pixels, crops it,
 * and rounds its corners by zeroing alpha. Sharpening and cropping build their result in a
 * separate picture and hand it over with AssignImage at the end, so an early return leaves the
 * caller's picture as it was. Corner rounding writes straight into the alpha channel instead.
 * Sharpening goes through SharpenBand, which works on one run of rows with its own sums, and
 * cropping first passes its rectangle through ClipCropBox.
 */
#include "imaging/sharpen_crop_corners.h"

#include "imaging/bitmap.h"
#include "imaging/library_context.h"
#include "imaging/number_helpers.h"
#include "imaging/picture_geometry.h"
#include "imaging/row_band_blocks.h"

#include <QPoint>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Gives back the mapped rows of a file-stored picture once a routine has finished with its row
// pointers; other storage needs nothing here.
void ReleaseRows(TPVBitmap& bitmap)
{
    if (bitmap.Location() == pvFile)
        bitmap.ReleaseAllMappedRows();
}

// Adds (sign 1) or takes away (sign −1) a source row from the column sums.
template <class Sum>
void AddRow(TPVBitmap& bitmap, int y, std::size_t bytes, int sign, std::vector<Sum>& sums)
{
    const std::uint8_t* row = bitmap.Scanline(y);
    if (!row)
        return;
    for (std::size_t i = 0; i < bytes; ++i)
        sums[i] += sign * row[i];
}

// The unsharp mask of the rows first .. end − 1 into result. Column sums over the box's rows slide down the band; per
// row, running sums along the column sums and along the row itself give the box's sum less its row and its column in
// four lookups, whatever the neighbourhood. Sum is wide enough for a row's running sum of column sums.
template <class Sum>
void SharpenBand(TPVBitmap& bitmap, TPVBitmap& result, int x1, int x2, int first, int end, int h, double amount)
{
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> line(rowBytes);
    // One sum per byte column, so blue, green and red stay apart: entry 3 * x + c holds channel c
    // of column x over the box's rows.
    std::vector<Sum> columns(rowBytes, 0);
    std::vector<Sum> boxPrefix(rowBytes + 3, 0);
    std::vector<Sum> rowPrefix(rowBytes + 3, 0);
    int top = 0;
    int bottom = -1;
    for (int y = first; y < end; ++y) {
        const int wantTop = std::max(0, y - h);
        // Added in 64 bits because y + h can pass the int range when the neighbourhood is huge.
        const int wantBottom = static_cast<int>(std::min<long long>(height - 1, static_cast<long long>(y) + h));
        // A band's first row has no earlier box to slide from, so its whole box is added up. Later
        // rows only add what enters at the bottom and take away what leaves at the top.
        if (y == first) {
            for (int r = wantTop; r <= wantBottom; ++r)
                AddRow(bitmap, r, rowBytes, 1, columns);
        } else {
            for (int r = bottom + 1; r <= wantBottom; ++r)
                AddRow(bitmap, r, rowBytes, 1, columns);
            for (int r = top; r < wantTop; ++r)
                AddRow(bitmap, r, rowBytes, -1, columns);
        }
        top = wantTop;
        bottom = wantBottom;
        // One less than the number of rows in the box, because the pixel's own row is left out of
        // the mean; right - left below drops its own column the same way.
        const Sum boxRows = bottom - top;

        if (const std::uint8_t* source = bitmap.Scanline(y))
            std::memcpy(line.data(), source, rowBytes);
        // The prefixes are shifted by one pixel, so entry 3 * x + c sums channel c of the columns
        // before x. They must be complete before the loop below, which overwrites line with
        // sharpened values.
        for (std::size_t i = 0; i < rowBytes; ++i) {
            boxPrefix[i + 3] = boxPrefix[i] + columns[i];
            rowPrefix[i + 3] = rowPrefix[i] + line[i];
        }
        for (int x = x1; x < x2; ++x) {
            const int left = std::max(0, x - h);
            const int right = static_cast<int>(std::min<long long>(width - 1, static_cast<long long>(x) + h));
            const Sum count = static_cast<Sum>(right - left) * boxRows;
            if (count == 0)
                continue;
            const std::size_t firstByte = 3 * static_cast<std::size_t>(left);
            const std::size_t endByte = 3 * static_cast<std::size_t>(right + 1);
            const std::size_t at = 3 * static_cast<std::size_t>(x);
            // The pixel lies in both its row and its column and so is subtracted twice; + p puts
            // it back once. With h = 1 inside the picture, the 3 x 3 box leaves the four diagonal
            // neighbours, and count is 2 * 2 = 4.
            for (std::size_t c = 0; c < 3; ++c) {
                const int p = line[at + c];
                const Sum sum = (boxPrefix[endByte + c] - boxPrefix[firstByte + c]) -
                                (rowPrefix[endByte + c] - rowPrefix[firstByte + c]) - columns[at + c] + p;
                const auto mean = static_cast<int>(sum / count);
                // Limiting the value first keeps the conversion to int in range however large the
                // intensity. With p = 100, mean = 90 and amount = 1.0 the result is 110.
                const double v = std::clamp((p - mean) * amount + p, -1.0, 256.0);
                line[at + c] = static_cast<std::uint8_t>(ClampToByte(static_cast<int>(std::trunc(v))));
            }
        }
        if (std::uint8_t* target = result.Scanline(y))
            std::memcpy(target, line.data(), rowBytes);
    }
}

}  // namespace

// Rows outside the rectangle are copied, the bands fill in the others, and the result replaces the
// picture last. Note the parameter order: y2 comes before x2.
void SharpenRect(TPVBitmap& bitmap, int x1, int y1, void* sender, const TPVProgressEvent& onProgress, int neighbourhood,
                 int intensity, int y2, int x2)
{
    if (bitmap.GetPixelFormat() != pv24RGB || bitmap.IsEmpty())
        return;
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = IntMin(x2, width);
    y2 = IntMin(y2, height);
    const int h = std::max(neighbourhood / 2, 0);
    const double amount = intensity / 10.0;
    const int rows = y2 - y1;

    // A separate target is needed because the sums for later rows still read the unsharpened
    // values of rows already done.
    TPVBitmap result(width, height, pv24RGB);
    if (result.IsEmpty())
        return;
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    const auto copyRow = [&](int y) {
        const std::uint8_t* source = bitmap.Scanline(y);
        std::uint8_t* target = result.Scanline(y);
        if (source && target)
            std::memcpy(target, source, rowBytes);
    };
    for (int y = 0; y < y1; ++y)
        copyRow(y);
    // Starting at the larger of the two keeps an upside-down rectangle from copying rows twice: y1
    // = 30 and y2 = 10 copy 0 to 29, then 30 onwards.
    for (int y = std::max(y2, y1); y < height; ++y)
        copyRow(y);

    // 32-bit sums while a row's running sum of column sums stays below 2^31.
    const long long boxHeight = std::min<long long>(2LL * h + 1, height);
    const bool narrow = static_cast<long long>(width) * boxHeight * 255 < (1LL << 31) - 1;
    ShareRowsOutInBlocks(
        bitmap, result, y1, y2, std::max(16, IntMin(2 * h, 1024)),
        [&](int first, int end) {
            if (narrow)
                SharpenBand<std::int32_t>(bitmap, result, x1, x2, first, end, h, amount);
            else
                SharpenBand<std::int64_t>(bitmap, result, x1, x2, first, end, h, amount);
        },
        [&](int done) {
            if (onProgress)
                onProgress(sender, static_cast<int>(static_cast<long long>(done) * 100 / rows));
        });
    ReleaseRows(bitmap);
    ReleaseRows(result);
    bitmap.AssignImage(result);
}

InclusiveBox GetAlphaBoundingBox(TPVBitmap& bitmap)
{
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    if (!bitmap.HasAlphaChannel())
        return {0, 0, width - 1, height - 1};
    TPVBitmap& alpha = *bitmap.GetAlphaChannel();
    // Starts inside out, so the first row with a non-zero alpha replaces every side; if there is
    // none, the box still counts as empty.
    InclusiveBox box{width, height, -1, -1};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = alpha.Scanline(y);
        if (!row)
            continue;
        int first = 0;
        while (first < width && row[first] == 0)
            ++first;
        if (first == width)
            continue;
        int last = width - 1;
        // Needs no lower bound, since the scan from the left has already found a non-zero pixel in
        // this row.
        while (row[last] == 0)
            --last;
        box.Left = std::min(box.Left, first);
        box.Right = std::max(box.Right, last);
        box.Top = std::min(box.Top, y);
        box.Bottom = y;
    }
    ReleaseRows(alpha);
    return box;
}

InclusiveBox ClipCropBox(TPVBitmap& bitmap, int x1, int y1, int x2, int y2)
{
    InclusiveBox box{std::max(x1, 0), std::max(y1, 0), IntMin(x2, bitmap.GetWidth() - 1),
                     IntMin(y2, bitmap.GetHeight() - 1)};
    // Any rectangle that misses the picture comes back as the same default box, not as leftover
    // clipped coordinates.
    if (box.IsEmpty())
        return {};
    return box;
}

bool CropBitmap(TPVBitmap& bitmap, int x1, int y1, int x2, int y2)
{
    const InclusiveBox box = ClipCropBox(bitmap, x1, y1, x2, y2);
    if (box.IsEmpty())
        return false;
    // Both ends belong to the box, hence the + 1: columns 10 to 19 make a width of 10.
    const int width = box.Right - box.Left + 1;
    const int height = box.Bottom - box.Top + 1;
    TPVBitmap part(width, height, bitmap.GetPixelFormat());
    if (part.IsEmpty())
        return false;
    bitmap.CopyRectTo(part, box.Left, box.Top, 0, 0, width, height);
    if (bitmap.GetPixelFormat() == pv8p)
        bitmap.CopyPaletteTo(part);
    // The cropped alpha is finished before the picture is touched, so failing to get it still
    // leaves pixels and alpha matching.
    std::unique_ptr<TPVBitmap> alpha;
    if (bitmap.HasAlphaChannel()) {
        TPVBitmap& old = *bitmap.GetAlphaChannel();
        alpha = TPVBitmap::CreateAlpha(bitmap.LibraryContext(), width, height, old.Location());
        if (!alpha || alpha->IsEmpty())
            return false;
        old.CopyRectTo(*alpha, box.Left, box.Top, 0, 0, width, height);
        alpha->UpdateOpaqueFlag();
    }
    bitmap.AssignImage(part);
    if (alpha)
        bitmap.SetAlphaChannelObject(std::move(alpha));
    return true;
}

void RoundCorners(TPVBitmap& bitmap, int cornerWidth, int cornerHeight)
{
    if (bitmap.IsEmpty() || cornerWidth == 0 || cornerHeight == 0)
        return;
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    const int a = cornerWidth;
    const int b = cornerHeight;
    const int n = a + b;

    // Each curve point clears the rectangle between it and the corner; per row, the union of those rectangles is one
    // run from the edge, so one limit a row is kept: top rows clear columns 0 … topLimit, bottom rows bottomLimit …
    // width − 1, and each mirrored.
    std::vector<int> topLimit(static_cast<std::size_t>(height), -1);
    // The curve runs from the left edge, b rows down, to the top edge, a columns in. Clamping to
    // the last column and row lets corners larger than the picture still clear it up to its edges.
    for (const QPoint& p : BezierPoints({0, b}, {0, 0}, {a, 0}, {a, 0}, n)) {
        const int x = IntMin(p.x(), width - 1);
        const int y = IntMin(p.y(), height - 1);
        if (x >= 0 && y >= 0)
            topLimit[static_cast<std::size_t>(y)] = std::max(topLimit[static_cast<std::size_t>(y)], x);
    }
    // A point's rectangle reaches up to row 0, so each row takes over the limit of the row below
    // if that is larger. Points (2, 5) and (6, 1) give limit 2 in rows 2 to 5 and 6 in rows 0 and
    // 1.
    for (int y = height - 2; y >= 0; --y)
        topLimit[static_cast<std::size_t>(y)] =
            std::max(topLimit[static_cast<std::size_t>(y)], topLimit[static_cast<std::size_t>(y) + 1]);

    // A limit of width means that the row has nothing to clear.
    std::vector<int> bottomLimit(static_cast<std::size_t>(height), width);
    for (const QPoint& p :
         BezierPoints({width, height - b}, {width, height}, {width - a, height}, {width - a, height}, n)) {
        // These points are measured from the far edges, one past the last pixel, so 1 is taken
        // off: in a picture 100 wide, x = 100 becomes column 99. The inner maximum keeps the index
        // from going below 0.
        const int firstColumn = std::max(p.x(), 1) - 1;
        const int firstRow = std::max(p.y(), 1) - 1;
        if (firstRow < height && firstColumn < width)
            bottomLimit[static_cast<std::size_t>(firstRow)] =
                std::min(bottomLimit[static_cast<std::size_t>(firstRow)], firstColumn);
    }
    // Here the rectangles reach down to the last row, so limits are passed on downwards.
    for (int y = 1; y < height; ++y)
        bottomLimit[static_cast<std::size_t>(y)] =
            std::min(bottomLimit[static_cast<std::size_t>(y)], bottomLimit[static_cast<std::size_t>(y) - 1]);

    TPVBitmap* alpha = bitmap.GetAlphaChannel();
    if (!alpha)
        return;
    for (int y = 0; y < height; ++y) {
        const int top = topLimit[static_cast<std::size_t>(y)];
        const int bottom = bottomLimit[static_cast<std::size_t>(y)];
        if (top < 0 && bottom >= width)
            continue;
        std::uint8_t* row = alpha->Scanline(y);
        if (!row)
            continue;
        // The same run is cleared at both ends: with width 100 and a limit of 2, columns 0 to 2
        // and 97 to 99.
        if (top >= 0) {
            std::memset(row, 0, static_cast<std::size_t>(top) + 1);
            std::memset(row + width - 1 - top, 0, static_cast<std::size_t>(top) + 1);
        }
        // Tested separately from the top limit, because tall corners can meet in one row, where
        // the wider run then wins.
        if (bottom < width) {
            std::memset(row + bottom, 0, static_cast<std::size_t>(width - bottom));
            std::memset(row, 0, static_cast<std::size_t>(width - bottom));
        }
        bitmap.Full = false;
    }
    ReleaseRows(*alpha);
    // Has to follow the clearing, as the alpha values have changed by now.
    alpha->UpdateOpaqueFlag();
}
