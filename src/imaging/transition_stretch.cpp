#include "imaging/transition_stretch.h"

#include "imaging/bitmap.h"
#include "imaging/row_bands.h"

#include <QRectF>
#include <QTransform>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kFixedOne = 65536;    // the painter's positions are in 65536ths of a pixel
constexpr int kHalfPixel = 32768;   // taken off each position, so that a pixel centre samples its own pixel
constexpr int kPieceLength = 2048;  // the longest piece of a row that the painter places from one start

// A picture's rows as an image of its memory sees them: image row 0 is the row first in memory, which is the last
// row of a picture that keeps its rows bottom-up.
struct ImageRows {
    std::uint8_t* first = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
    bool flipped = false;
    std::uint8_t* Row(int imageRow) const { return first + stride * imageRow; }
};

bool RowsOf(TPVBitmap& bitmap, ImageRows& rows)
{
    rows.width = bitmap.GetWidth();
    rows.height = bitmap.GetHeight();
    if (rows.width <= 0 || rows.height <= 0 || bitmap.GetPixelFormat() != pv24RGB)
        return false;
    std::uint8_t* top = bitmap.Scanline(0);
    std::uint8_t* bottom = bitmap.Scanline(rows.height - 1);
    rows.flipped = bottom < top;
    rows.stride = bitmap.GetRowLen();
    if ((rows.flipped ? top - bottom : bottom - top) != rows.stride * (rows.height - 1))
        return false;
    rows.first = rows.flipped ? bottom : top;
    return true;
}

// Whether a position in 65536ths stays in the painter's integers.
bool InFixedRange(double value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

// Where an index of the destination samples: the first of two pixels (columns or rows) counted from the first of
// the block's pixels that the drawing reads, and the weight 0 to 255 of the next one.
struct Tap {
    int first;
    int weight;
};

// The taps of count positions from the fixed-point start on by step each, limited to the block's pixels
// [low, high]: a position before the first or at the last pixel or beyond takes that pixel alone.
void AddTaps(std::vector<Tap>& taps, int start, int step, int count, int low, int high)
{
    int position = start;
    for (int i = 0; i < count; ++i, position += step) {
        const int first = position >> 16;
        if (first < low)
            taps.push_back({low, 0});
        else if (first >= high)
            taps.push_back({high, 0});
        else
            taps.push_back({first, (position & 0xffff) >> 8});
    }
}

// out = (top × (256 − weight) + bottom × weight) >> 8 for n bytes.
void BlendRows(const std::uint8_t* top, const std::uint8_t* bottom, int weight, std::uint8_t* out, int n)
{
    if (weight == 0) {
        std::memcpy(out, top, static_cast<std::size_t>(n));
        return;
    }
    const int keep = 256 - weight;
    int i = 0;
#if defined(__SSE2__)
    // Each sum stays below 2^16, so the low halves of the products add up exactly.
    const __m128i zero = _mm_setzero_si128();
    const __m128i keeps = _mm_set1_epi16(static_cast<short>(keep));
    const __m128i weights = _mm_set1_epi16(static_cast<short>(weight));
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), keeps),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), weights)),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), keeps),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), weights)),
                                          8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i)
        out[i] = static_cast<std::uint8_t>((top[i] * keep + bottom[i] * weight) >> 8);
}

// The column taps of a stretch, ready for the row loop: for each destination pixel the byte offset of its first
// pixel in a blended row and, for the vector loop, its factors (keep three times, weight three times).
struct ColumnTable {
    std::vector<int> offsets;
    std::vector<int> weights;
#if defined(__SSE2__)
    struct alignas(16) Factors {
        std::int16_t lanes[8];
    };
    std::vector<Factors> factors;
#endif
};

// out pixel i = (row[offset] × (256 − weight) + row[offset + 3] × weight) >> 8 for each byte of the pixel. The row
// holds eight bytes more than its pixels, for the reads of eight bytes.
void StretchColumns(const std::uint8_t* row, const ColumnTable& table, std::uint8_t* out)
{
    const std::size_t count = table.offsets.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    auto blend = [&](std::size_t k) {
        const __m128i pixels =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + table.offsets[k])), zero);
        const __m128i products =
            _mm_mullo_epi16(pixels, _mm_load_si128(reinterpret_cast<const __m128i*>(table.factors[k].lanes)));
        return _mm_srli_epi16(_mm_add_epi16(products, _mm_srli_si128(products, 6)), 8);
    };
    // Pairs of pixels, each stored as four bytes: the fourth of the first is the second's first, written next; the
    // fourth of the second is the next pixel's, written after it. So the last pixel goes byte by byte.
    const std::size_t paired = count > 0 ? (count - 1) & ~std::size_t{1} : 0;
    for (; i < paired; i += 2, out += 6) {
        const __m128i both = _mm_packus_epi16(blend(i), blend(i + 1));
        const auto first = static_cast<std::uint32_t>(_mm_cvtsi128_si32(both));
        const auto second = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(both, 8)));
        std::memcpy(out, &first, 4);
        std::memcpy(out + 3, &second, 4);
    }
#endif
    for (; i < count; ++i, out += 3) {
        const std::uint8_t* a = row + table.offsets[i];
        const int weight = table.weights[i];
        const int keep = 256 - weight;
        out[0] = static_cast<std::uint8_t>((a[0] * keep + a[3] * weight) >> 8);
        out[1] = static_cast<std::uint8_t>((a[1] * keep + a[4] * weight) >> 8);
        out[2] = static_cast<std::uint8_t>((a[2] * keep + a[5] * weight) >> 8);
    }
}

}  // namespace

bool StretchSmoothly(TPVBitmap& dest, int dx, int dy, int dw, int dh, TPVBitmap& source, int sx, int sy, int sw, int sh)
{
    if (sw <= 0 || sh <= 0 || dw == 0 || dh == 0)
        return true;
    // The painter copies a block of its own size without sampling.
    if (dw == sw && dh == sh)
        return false;
    ImageRows to, from;
    if (!RowsOf(dest, to) || !RowsOf(source, from))
        return false;

    // The mapping of the block onto the rectangle, built as StretchBlock builds it for the painter: picture
    // coordinates of the source onto the destination rectangle, both ends seen through the way the rows are stored.
    const double scaleX = static_cast<double>(dw) / sw;
    const double scaleY = static_cast<double>(dh) / sh;
    const QTransform toPicture = from.flipped ? QTransform(1, 0, 0, -1, 0, from.height) : QTransform();
    const QTransform map(scaleX, 0, 0, scaleY, dx - sx * scaleX, dy - sy * scaleY);
    const QTransform toImage = to.flipped ? QTransform(1, 0, 0, -1, 0, to.height) : QTransform();
    const QTransform matrix = toPicture * map * toImage;

    // The block in the source image, limited to it.
    const int blockTop = from.flipped ? from.height - (sy + sh) : sy;
    const int left = std::max(sx, 0), right = std::min(sx + sw, from.width);
    const int top = std::max(blockTop, 0), bottom = std::min(blockTop + sh, from.height);
    if (left >= right || top >= bottom)
        return true;
    const QRectF block(left, top, right - left, bottom - top);

    // The painter's inverse mapping, from the block's own coordinates, moved by a 65536th of a pixel.
    QTransform placed = matrix;
    placed.translate(block.x(), block.y());
    placed.translate(-block.x(), -block.y());
    QTransform nudge;
    nudge.translate(1.0 / kFixedOne, 1.0 / kFixedOne);
    const QTransform inverse = (nudge * placed).inverted();
    const double m11 = inverse.m11(), m22 = inverse.m22(), offsetX = inverse.dx(), offsetY = inverse.dy();
    if (!inverse.isAffine() || inverse.m12() != 0 || inverse.m21() != 0)
        return false;
    if (!(m11 * m11 < 1e4 && m22 * m22 < 1e4 && m11 * m11 > 1.0 / kFixedOne && m22 * m22 > 1.0 / kFixedOne &&
          std::abs(offsetX) < 1e4 && std::abs(offsetY) < 1e4))
        return false;

    // The destination rectangle, its edges rounded as the painter rounds them (qRound, which these near-whole
    // values need to match exactly), limited to the destination.
    const QRectF mapped = matrix.mapRect(block);
    const int x1 = std::max(qRound(mapped.x()), 0), x2 = std::min(qRound(mapped.right()), to.width);
    const int y1 = std::max(qRound(mapped.y()), 0), y2 = std::min(qRound(mapped.bottom()), to.height);
    if (x1 >= x2 || y1 >= y2)
        return true;

    // Columns: each piece of a row placed from its own start.
    std::vector<Tap> columnTaps;
    columnTaps.reserve(static_cast<std::size_t>(x2 - x1));
    const int stepX = static_cast<int>(m11 * kFixedOne);
    for (int start = x1; start < x2; start += kPieceLength) {
        const int length = std::min(kPieceLength, x2 - start);
        const double position = (m11 * (start + 0.5) + offsetX) * kFixedOne;
        if (!InFixedRange(position) || !InFixedRange(position + std::trunc(m11 * kFixedOne) * length))
            return false;
        AddTaps(columnTaps, static_cast<int>(position) - kHalfPixel, stepX, length, left, right - 1);
    }
    // Rows.
    std::vector<Tap> rowTaps;
    rowTaps.reserve(static_cast<std::size_t>(y2 - y1));
    for (int y = y1; y < y2; ++y) {
        const double position = (m22 * (y + 0.5) + offsetY) * kFixedOne;
        if (!InFixedRange(position))
            return false;
        AddTaps(rowTaps, static_cast<int>(position) - kHalfPixel, 0, 1, top, bottom - 1);
    }

    // The columns that the rows are blended over, and the offsets into such a blended row.
    int firstColumn = right - 1, lastColumn = left;
    for (const Tap& t : columnTaps) {
        firstColumn = std::min(firstColumn, t.first);
        lastColumn = std::max(lastColumn, std::min(t.first + 1, right - 1));
    }
    const int blendedBytes = 3 * (lastColumn - firstColumn + 1);
    ColumnTable table;
    table.offsets.reserve(columnTaps.size());
    table.weights.reserve(columnTaps.size());
#if defined(__SSE2__)
    table.factors.reserve(columnTaps.size());
#endif
    for (const Tap& t : columnTaps) {
        table.offsets.push_back(3 * (t.first - firstColumn));
        table.weights.push_back(t.weight);
#if defined(__SSE2__)
        const auto keep = static_cast<std::int16_t>(256 - t.weight), weight = static_cast<std::int16_t>(t.weight);
        table.factors.push_back({{keep, keep, keep, weight, weight, weight, 0, 0}});
#endif
    }

    // A picture stretched into itself reads a copy of the block's rows.
    std::vector<std::uint8_t> copy;
    const std::size_t copiedBytes = static_cast<std::size_t>(blendedBytes);
    if (&dest == &source) {
        copy.resize(copiedBytes * static_cast<std::size_t>(bottom - top));
        for (int y = top; y < bottom; ++y)
            std::memcpy(copy.data() + copiedBytes * static_cast<std::size_t>(y - top), from.Row(y) + 3 * firstColumn,
                        copiedBytes);
    }
    auto sourceRow = [&](int imageRow) -> const std::uint8_t* {
        return copy.empty() ? from.Row(imageRow) + 3 * firstColumn
                            : copy.data() + copiedBytes * static_cast<std::size_t>(imageRow - top);
    };

    ShareRowsOut(source, dest, y2 - y1, 16, [&](int firstRow, int endRow) {
        // Eight bytes more for the reads of eight bytes, zero so that nothing unset is ever read.
        std::vector<std::uint8_t> blended(static_cast<std::size_t>(blendedBytes) + 8);
        for (int k = firstRow; k < endRow; ++k) {
            const Tap& t = rowTaps[static_cast<std::size_t>(k)];
            const std::uint8_t* upper = sourceRow(t.first);
            BlendRows(upper, t.weight ? sourceRow(t.first + 1) : upper, t.weight, blended.data(), blendedBytes);
            StretchColumns(blended.data(), table, to.Row(y1 + k) + 3 * x1);
        }
    });
    return true;
}
