#include "imaging/selection_mask.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

namespace {

// The row and bit routines below are the mask's own: the library's shared helpers for sizes and bit runs take other
// arguments, and the mask needs only these few.

/// Bytes of a row padded to four bytes. Widths and depths below 0 count as 0.
int64_t MaskRowBytes(int width, int bitsPerPixel)
{
    const int64_t bits = static_cast<int64_t>(std::max(width, 0)) * std::max(bitsPerPixel, 0);
    return (bits + 31) / 32 * 4;
}

/// Zero-filled storage of height × rowLen bytes (at least one, so that the storage exists once asked for).
uint8_t* AllocateZeroed(int height, int64_t rowLen)
{
    const int64_t rows = std::max(height, 0);
    if (rowLen > 0 && rows > std::numeric_limits<int64_t>::max() / rowLen)
        throw std::bad_alloc();
    const int64_t bytes = std::max<int64_t>(rows * rowLen, 1);
    if (static_cast<uint64_t>(bytes) > std::numeric_limits<size_t>::max())
        throw std::bad_alloc();
    auto* bits = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1));
    if (bits == nullptr)
        throw std::bad_alloc();
    return bits;
}

/// The bits of a one-bit row from pixel first to pixel last that lie in byte index i, as a mask of that byte.
uint8_t BitsOfByte(int64_t i, int64_t first, int64_t last)
{
    const int64_t from = std::max(first, i * 8) - i * 8;
    const int64_t to = std::min(last, i * 8 + 7) - i * 8;
    return static_cast<uint8_t>((0xFFu >> from) & (0xFFu << (7 - to)));
}

/// Sets or clears pixels first … last of a one-bit row: the bytes between the ends are filled whole.
void WriteBitRun(uint8_t* row, int64_t first, int64_t last, bool set)
{
    const int64_t firstByte = first / 8;
    const int64_t lastByte = last / 8;
    auto apply = [&](int64_t i) {
        const uint8_t bits = BitsOfByte(i, first, last);
        row[i] = set ? (row[i] | bits) : (row[i] & ~bits);
    };
    apply(firstByte);
    if (lastByte == firstByte)
        return;
    if (lastByte > firstByte + 1)
        std::memset(row + firstByte + 1, set ? 0xFF : 0, static_cast<size_t>(lastByte - firstByte - 1));
    apply(lastByte);
}

/// Eight bits of a one-bit row starting at bit position `at` (which may lie before the row); bits outside
/// [from, to) may hold anything, and no byte is read that holds none of that range.
uint8_t BitsAt(const uint8_t* row, int64_t at, int64_t from, int64_t to)
{
    const int64_t byte = at >> 3;
    const int shift = static_cast<int>(at - byte * 8);
    auto read = [&](int64_t i) -> unsigned { return i >= (from >> 3) && i * 8 < to ? row[i] : 0u; };
    unsigned value = read(byte) << shift;
    if (shift != 0)
        value |= read(byte + 1) >> (8 - shift);
    return static_cast<uint8_t>(value);
}

/// Copies count bits from bit srcBit of one row to bit dstBit of another, leaving the other bits of the
/// destination's bytes as they are.
void CopyBits(uint8_t* dst, int64_t dstBit, const uint8_t* src, int64_t srcBit, int64_t count)
{
    if (count < 1)
        return;
    const int64_t last = dstBit + count - 1;
    for (int64_t i = dstBit / 8; i <= last / 8; ++i) {
        const uint8_t bits = BitsOfByte(i, dstBit, last);
        const uint8_t value = BitsAt(src, srcBit + (i * 8 - dstBit), srcBit, srcBit + count);
        dst[i] = static_cast<uint8_t>((dst[i] & ~bits) | (value & bits));
    }
}

/// The index of the first or last byte of data[0, count) that is not 0, or −1; eight bytes are tested at a time.
int64_t FirstNonZero(const uint8_t* data, int64_t count)
{
    int64_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        if (word != 0)
            break;
    }
    for (; i < count; ++i)
        if (data[i] != 0)
            return i;
    return -1;
}

int64_t LastNonZero(const uint8_t* data, int64_t count)
{
    int64_t i = count;
    for (; i >= 8; i -= 8) {
        uint64_t word;
        std::memcpy(&word, data + i - 8, 8);
        if (word != 0)
            break;
    }
    for (; i > 0; --i)
        if (data[i - 1] != 0)
            return i - 1;
    return -1;
}

bool AllFull(const uint8_t* data, int64_t count)
{
    int64_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        if (word != ~uint64_t{0})
            return false;
    }
    for (; i < count; ++i)
        if (data[i] != 0xFF)
            return false;
    return true;
}

/// The mask of the pixel bits in the last byte of a one-bit row of the given width.
uint8_t LastByteBits(int width)
{
    const int used = width % 8 == 0 ? 8 : width % 8;
    return static_cast<uint8_t>(0xFFu << (8 - used));
}

/// Copies the first `pixels` pixels of a row, and no padding, so that no bit beyond them reaches the new row.
void CopyRowPixels(uint8_t* dst, const uint8_t* src, int64_t pixels, int bitsPerPixel)
{
    if (pixels <= 0)
        return;
    if (bitsPerPixel == 8) {
        std::memcpy(dst, src, static_cast<size_t>(pixels));
        return;
    }
    std::memcpy(dst, src, static_cast<size_t>(pixels / 8));
    if (pixels % 8 != 0)
        dst[pixels / 8] = static_cast<uint8_t>(src[pixels / 8] & (0xFFu << (8 - pixels % 8)));
}

// An edge of the polygon fill, stepped one row at a time by integers: on row YUpper + k its x is
// XUpper + k·DX/DY rounded to the nearest integer, exact halves towards XUpper, and Err is 2·(k·DX − (x − XUpper)·DY).
struct PolygonEdge {
    int64_t X = 0;
    int64_t Err = 0;
    int64_t XUpper = 0;
    int64_t YUpper = 0;
    int64_t YMax = 0;  ///< The lower point's row: the first row that the edge no longer covers.
    int64_t DX = 0;
    int64_t DY = 0;  ///< Above 0: edges are oriented downwards.
};

using Wide = __int128;

Wide FloorDiv(Wide a, Wide b)
{
    return a / b - ((a % b != 0 && a < 0) ? 1 : 0);
}

Wide CeilDiv(Wide a, Wide b)
{
    return a / b + ((a % b != 0 && a > 0) ? 1 : 0);
}

/// Puts the edge where stepping it row by row from its upper row would have left it on row y. This lets the fill
/// start at the mask's first row however far above it the polygon begins.
void PlaceEdgeOnRow(PolygonEdge& edge, int64_t y)
{
    const Wide k = y - edge.YUpper;
    const Wide exact = k * edge.DX;  // the offset times DY
    Wide offset = 0;
    if (edge.DX > 0)
        offset = CeilDiv(2 * exact - edge.DY, 2 * Wide{edge.DY});
    else if (edge.DX < 0)
        offset = FloorDiv(2 * exact + edge.DY, 2 * Wide{edge.DY});
    edge.X = edge.XUpper + static_cast<int64_t>(offset);
    edge.Err = static_cast<int64_t>(2 * (exact - offset * edge.DY));
}

/// One row down: whole steps of DX div DY, then one more pixel when the error passes half a pixel.
void StepEdge(PolygonEdge& edge)
{
    if (edge.DX == 0)
        return;
    const int64_t q = edge.DX / edge.DY;
    edge.X += q;
    edge.Err += 2 * edge.DX - 2 * q * edge.DY;
    if (edge.Err > edge.DY || edge.Err < -edge.DY) {
        if (edge.DX > 0) {
            edge.X += 1;
            edge.Err -= 2 * edge.DY;
        } else {
            edge.X -= 1;
            edge.Err += 2 * edge.DY;
        }
    }
}

/// The order of the active list: by x, and at equal x by slope.
bool EdgeBefore(const PolygonEdge& a, const PolygonEdge& b)
{
    if (a.X != b.X)
        return a.X < b.X;
    return Wide{a.DX} * b.DY < Wide{b.DX} * a.DY;
}

/// Inserts a new edge before the first active edge that does not come before it. The list is not sorted again as
/// edges move, so crossing edges keep the order in which they came; `placeOn` brings the compared edges to the row
/// first when the list has not been stepped there.
void InsertEdge(std::vector<PolygonEdge*>& active, PolygonEdge* edge, int64_t placeOn)
{
    auto at = active.begin();
    for (; at != active.end(); ++at) {
        if (placeOn != std::numeric_limits<int64_t>::min())
            PlaceEdgeOnRow(**at, placeOn);
        if (!EdgeBefore(**at, *edge))
            break;
    }
    active.insert(at, edge);
}

void RemoveEndedEdges(std::vector<PolygonEdge*>& active, int64_t y)
{
    std::erase_if(active, [y](const PolygonEdge* edge) { return edge->YMax <= y; });
}

/// The edges of a polygon, each pair of consecutive points (the last joined to the first) unless both lie on one row,
/// in the order in which the rows take them in: by upper row, and within a row the edge made last first.
std::vector<PolygonEdge> PolygonEdges(std::span<const QPoint> points)
{
    std::vector<PolygonEdge> edges;
    const size_t count = points.size();
    for (size_t i = 0; i < count; ++i) {
        const QPoint a = points[i];
        const QPoint b = points[(i + 1) % count];
        if (a.y() == b.y())
            continue;
        const QPoint upper = a.y() < b.y() ? a : b;
        const QPoint lower = a.y() < b.y() ? b : a;
        PolygonEdge edge;
        edge.X = edge.XUpper = upper.x();
        edge.YUpper = upper.y();
        edge.YMax = lower.y();
        edge.DX = int64_t{lower.x()} - upper.x();
        edge.DY = int64_t{lower.y()} - upper.y();
        edges.push_back(edge);
    }
    std::reverse(edges.begin(), edges.end());
    std::stable_sort(edges.begin(), edges.end(),
                     [](const PolygonEdge& a, const PolygonEdge& b) { return a.YUpper < b.YUpper; });
    return edges;
}

}  // namespace

TPVMask::TPVMask() : PenBitmap(1, 1, QImage::Format_BGR888)
{
    PenBitmap.fill(Qt::black);
    PenPixel = PenBitmap.bits();
}

TPVMask::~TPVMask() = default;

void TPVMask::AllocateBits(int width, int height, int bitsPerPixel)
{
    FreeBits();
    Width = width;
    Height = height;
    BitsPerPixel = bitsPerPixel;
    RowLen = MaskRowBytes(width, bitsPerPixel);
    EmptyBox();
    Full = false;
}

void TPVMask::FreeBits()
{
    ZoomBuffer = {};
    ZoomRows = {};
    ZoomBufferWidth = 0;
    ZoomBufferHeight = 0;
    m_bits.reset();
    Width = 0;
    Height = 0;
    BitsPerPixel = 0;
    RowLen = 0;
}

void TPVMask::EnsureBits()
{
    if (!m_bits)
        m_bits.reset(AllocateZeroed(Height, RowLen));
}

uint8_t* TPVMask::GetBits()
{
    EnsureBits();
    return m_bits.get();
}

uint8_t* TPVMask::GetScanline(int y)
{
    EnsureBits();
    return Row(y);
}

void TPVMask::EmptyBox()
{
    X1 = Y1 = kEmptyBox;
    X2 = Y2 = 0;
}

void TPVMask::AddToBox(int x, int y)
{
    X1 = std::max(std::min(X1, x), 0);
    Y1 = std::max(std::min(Y1, y), 0);
    X2 = std::min(std::max(X2, x), Width - 1);
    Y2 = std::min(std::max(Y2, y), Height - 1);
}

void TPVMask::ApplyFullRule(int value)
{
    // Only a write of the full value can keep a full mask full; nothing but a scan or a fill sets the flag.
    const bool writesFull = BitsPerPixel == 8 ? value == 255 : value != 0;
    if (Full && !writesFull)
        Full = false;
}

void TPVMask::SetPixel(int x, int y, int value)
{
    if (x < 0 || y < 0 || x >= Width || y >= Height || !HasPixels())
        return;
    EnsureBits();
    if (value != 0)
        AddToBox(x, y);
    ApplyFullRule(value);
    uint8_t* row = Row(y);
    if (BitsPerPixel == 8) {
        row[x] = static_cast<uint8_t>(value);
        return;
    }
    const uint8_t bit = static_cast<uint8_t>(0x80u >> (x % 8));
    row[x / 8] = value != 0 ? (row[x / 8] | bit) : (row[x / 8] & ~bit);
}

int TPVMask::GetPixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= Width || y >= Height || !HasPixels())
        return 0;
    EnsureBits();
    const uint8_t* row = Row(y);
    if (BitsPerPixel == 8)
        return row[x];
    return row[x / 8] & (0x80u >> (x % 8));
}

bool TPVMask::IsPixelSet(int x, int y)
{
    return m_bits && GetPixel(x, y) != 0;
}

int TPVMask::FillSpan(int value, int x1, int x2, int y)
{
    if (!HasPixels())
        return 0;
    EnsureBits();
    x1 = std::max(x1, 0);
    x2 = std::min(x2, Width - 1);
    y = std::clamp(y, 0, Height - 1);
    // A one-bit run is set by 1 alone, so only 1 keeps a full one-bit mask full.
    ApplyFullRule(BitsPerPixel == 1 && value != 1 ? 0 : value);
    if (x2 < x1)
        return 0;
    uint8_t* row = Row(y);
    if (BitsPerPixel == 8)
        std::memset(row + x1, static_cast<uint8_t>(value), static_cast<size_t>(x2 - x1 + 1));
    else
        WriteBitRun(row, x1, x2, value == 1);
    return x2 - x1 + 1;
}

void TPVMask::Fill(int value)
{
    EnsureBits();
    std::memset(m_bits.get(), static_cast<uint8_t>(value), static_cast<size_t>(std::max(Height, 0) * RowLen));
    Full = value == 255;
    if (value != 0 && HasPixels()) {
        X1 = Y1 = 0;
        X2 = Width - 1;
        Y2 = Height - 1;
    }
}

void TPVMask::Clear()
{
    if (m_bits)
        Fill(0);
    EmptyBox();
}

void TPVMask::RecalcBounds()
{
    EnsureBits();
    EmptyBox();
    if (!HasPixels())
        return;
    const int64_t pixelBytes = BitsPerPixel == 8 ? Width : (int64_t{Width} + 7) / 8;
    const uint8_t lastBits = BitsPerPixel == 8 ? 0xFF : LastByteBits(Width);
    for (int y = 0; y < Height; ++y) {
        const uint8_t* row = Row(y);
        // The last byte of a one-bit row may hold padding bits, which a fill sets: they are no pixels.
        const bool lastSet = (row[pixelBytes - 1] & lastBits) != 0;
        int64_t first = FirstNonZero(row, pixelBytes - 1);
        if (first < 0 && lastSet)
            first = pixelBytes - 1;
        if (first < 0)
            continue;
        const int64_t last = lastSet ? pixelBytes - 1 : LastNonZero(row, pixelBytes - 1);
        int left = static_cast<int>(first);
        int right = static_cast<int>(last);
        if (BitsPerPixel == 1) {
            const auto byteAt = [&](int64_t i) {
                return static_cast<uint8_t>(i == pixelBytes - 1 ? row[i] & lastBits : row[i]);
            };
            left = static_cast<int>(first * 8 + std::countl_zero(byteAt(first)));
            right = static_cast<int>(last * 8 + 7 - std::countr_zero(byteAt(last)));
        }
        AddToBox(left, y);
        AddToBox(right, y);
    }
}

void TPVMask::UpdateFullFlag()
{
    if (BitsPerPixel != 1 && BitsPerPixel != 8) {
        Full = true;
        return;
    }
    if (Width <= 0 || Height <= 0) {
        Full = true;
        return;
    }
    if (!m_bits) {  // zero-filled once allocated
        Full = false;
        return;
    }
    const int64_t wholeBytes = BitsPerPixel == 8 ? Width : Width / 8;
    const uint8_t partialBits = BitsPerPixel == 1 && Width % 8 != 0 ? LastByteBits(Width) : 0;
    for (int y = 0; y < Height; ++y) {
        const uint8_t* row = Row(y);
        if (!AllFull(row, wholeBytes) || (partialBits != 0 && (row[wholeBytes] & partialBits) != partialBits)) {
            Full = false;
            return;
        }
    }
    Full = true;
}

void TPVMask::Resize(int newWidth, int newHeight)
{
    const int64_t newRowLen = MaskRowBytes(newWidth, BitsPerPixel);
    if (m_bits) {
        std::unique_ptr<uint8_t, FreeStorage> resized(AllocateZeroed(newHeight, newRowLen));
        const int rows = std::min(std::max(Height, 0), std::max(newHeight, 0));
        const int64_t pixels = std::min(Width, newWidth);
        for (int y = 0; y < rows; ++y) {
            uint8_t* target = resized.get() + static_cast<int64_t>(newHeight - y - 1) * newRowLen;
            if (BitsPerPixel == 1 || BitsPerPixel == 8)
                CopyRowPixels(target, Row(y), pixels, BitsPerPixel);
            else
                std::memcpy(target, Row(y), static_cast<size_t>(std::min(RowLen, newRowLen)));
        }
        m_bits = std::move(resized);
    }
    RowLen = newRowLen;
    Width = newWidth;
    Height = newHeight;
    if (IsEmpty())
        return;
    if (Width <= 0 || Height <= 0) {
        EmptyBox();
        return;
    }
    X1 = std::min(X1, Width - 1);
    X2 = std::min(X2, Width - 1);
    Y1 = std::min(Y1, Height - 1);
    Y2 = std::min(Y2, Height - 1);
}

std::unique_ptr<TPVMask> TPVMask::CreateResized(int newWidth, int newHeight)
{
    EnsureBits();
    auto result = std::make_unique<TPVMask>();
    result->AllocateBits(newWidth, newHeight, BitsPerPixel);
    const double sx = static_cast<double>(Width) / newWidth;
    const double sy = static_cast<double>(Height) / newHeight;
    if (HasPixels() && result->HasPixels()) {
        std::vector<int> columns(static_cast<size_t>(newWidth));
        for (int j = 0; j < newWidth; ++j)
            columns[j] = std::min(static_cast<int>(j * sx), Width - 1);
        result->EnsureBits();
        for (int m = 0; m < newHeight; ++m) {
            const uint8_t* source = Row(std::min(static_cast<int>(m * sy), Height - 1));
            uint8_t* target = result->Row(m);
            if (BitsPerPixel == 8) {
                for (int j = 0; j < newWidth; ++j)
                    target[j] = source[columns[j]];
                continue;
            }
            for (int j = 0; j < newWidth; ++j)
                if (source[columns[j] / 8] & (0x80u >> (columns[j] % 8)))
                    target[j / 8] |= static_cast<uint8_t>(0x80u >> (j % 8));
        }
    }
    if (!IsEmpty() && sx > 0 && sy > 0) {
        result->X1 = static_cast<int>(X1 / sx);
        result->Y1 = static_cast<int>(Y1 / sy);
        result->X2 = static_cast<int>(X2 / sx);
        result->Y2 = static_cast<int>(Y2 / sy);
    }
    result->Full = Full;
    return result;
}

void TPVMask::Translate(int& dx, int& dy, bool clipBox)
{
    EnsureBits();
    if (IsEmpty())
        RecalcBounds();
    if (IsEmpty())
        return;
    int64_t moveX = dx;
    int64_t moveY = dy;
    int64_t left = X1, top = Y1, right = X2, bottom = Y2;
    if (clipBox) {
        left = std::max(left, -moveX);
        top = std::max(top, -moveY);
        right = std::min(right, Width - 1 - moveX);
        bottom = std::min(bottom, Height - 1 - moveY);
    } else {
        if (moveX + left < 0)
            moveX = -left;
        if (moveX + right >= Width)
            moveX = Width - 1 - right;
        if (moveY + top < 0)
            moveY = -top;
        if (moveY + bottom >= Height)
            moveY = Height - 1 - bottom;
        dx = static_cast<int>(moveX);
        dy = static_cast<int>(moveY);
    }
    const auto clampTo = [](int64_t v, int64_t size) { return static_cast<int>(std::clamp<int64_t>(v, 0, size - 1)); };
    X1 = clampTo(left, Width);
    Y1 = clampTo(top, Height);
    X2 = clampTo(right, Width);
    Y2 = clampTo(bottom, Height);
    if (moveX == 0 && moveY == 0)
        return;
    // Everything was pushed out of the mask: nothing is left to move, whatever the depth.
    if (right < left || bottom < top) {
        Clear();
        return;
    }

    // The box is copied aside, the storage cleared and the box written back at its new place, which lies inside.
    const int64_t columns = right - left + 1;
    const int64_t rows = bottom - top + 1;
    const int64_t asideRowLen = BitsPerPixel == 8 ? columns : (columns + 7) / 8;
    std::vector<uint8_t> aside(static_cast<size_t>(asideRowLen * rows));
    for (int64_t r = 0; r < rows; ++r) {
        const uint8_t* source = Row(static_cast<int>(top + r));
        if (BitsPerPixel == 8)
            std::memcpy(aside.data() + r * asideRowLen, source + left, static_cast<size_t>(columns));
        else
            CopyBits(aside.data() + r * asideRowLen, 0, source, left, columns);
    }
    std::memset(m_bits.get(), 0, static_cast<size_t>(std::max(Height, 0) * RowLen));
    for (int64_t r = 0; r < rows; ++r) {
        uint8_t* target = Row(static_cast<int>(top + r + moveY));
        if (BitsPerPixel == 8)
            std::memcpy(target + left + moveX, aside.data() + r * asideRowLen, static_cast<size_t>(columns));
        else
            CopyBits(target, left + moveX, aside.data() + r * asideRowLen, 0, columns);
    }
    // Pixels have moved (and some may have left): a mask full before is not any more.
    Full = false;
    X1 = clampTo(left + moveX, Width);
    Y1 = clampTo(top + moveY, Height);
    X2 = clampTo(right + moveX, Width);
    Y2 = clampTo(bottom + moveY, Height);
}

void TPVMask::FillPolygons(int value, std::span<const QPoint> points)
{
    size_t start = 0;
    for (size_t i = 0; i <= points.size() && !points.empty(); ++i) {
        if (i < points.size() && points[i].x() != kPolygonSeparator)
            continue;
        FillPolygon(value, points.subspan(start, i - start));
        start = i + 1;
    }
    UpdateFullFlag();
}

void TPVMask::FillPolygon(int value, std::span<const QPoint> points)
{
    EnsureBits();
    const int boxBefore[] = {X1, Y1, X2, Y2};
    int64_t minY = std::numeric_limits<int>::max();
    int64_t maxY = 0;
    for (const QPoint& p : points) {
        minY = std::min<int64_t>(minY, p.y());
        maxY = std::max<int64_t>(maxY, p.y());
    }
    // Spans and rows are half open, so the right-most column and bottom row of the points are not filled.
    if (value != 0)
        for (const QPoint& p : points) {
            X1 = std::min(X1, p.x());
            if (p.x() > X2)
                X2 = p.x() - 1;
            Y1 = std::min(Y1, p.y());
            if (p.y() > Y2)
                Y2 = p.y() - 1;
        }
    X1 = std::max(X1, 0);
    X2 = std::min(X2, Width - 1);
    Y1 = std::max(Y1, 0);
    Y2 = std::min(Y2, Height - 1);

    // Only the mask's rows are filled: rows above or below it select nothing.
    std::vector<PolygonEdge> edges = PolygonEdges(points);
    const int64_t firstRow = std::max<int64_t>(minY, 0);
    const int64_t lastRow = std::min<int64_t>(maxY, int64_t{Height} - 1);
    int64_t written = 0;
    if (HasPixels() && !edges.empty() && firstRow <= lastRow) {
        std::vector<PolygonEdge*> active;
        size_t next = 0;
        // The rows above the mask are not stepped through: the list takes in their edges in the order that stepping
        // would have given, each compared where it stood on its first row.
        while (next < edges.size() && edges[next].YUpper < firstRow) {
            const int64_t row = edges[next].YUpper;
            RemoveEndedEdges(active, row);
            for (; next < edges.size() && edges[next].YUpper == row; ++next)
                InsertEdge(active, &edges[next], row);
        }
        for (int64_t y = firstRow; y <= lastRow; ++y) {
            RemoveEndedEdges(active, y);
            for (PolygonEdge* edge : active)
                if (y == firstRow)
                    PlaceEdgeOnRow(*edge, y);
                else
                    StepEdge(*edge);
            for (; next < edges.size() && edges[next].YUpper == y; ++next)
                InsertEdge(active, &edges[next], std::numeric_limits<int64_t>::min());
            for (size_t i = 0; i + 1 < active.size(); i += 2) {
                const int64_t left = active[i]->X;
                const int64_t right = active[i + 1]->X;
                if (right - 1 >= left)
                    written +=
                        FillSpan(value, static_cast<int>(left), static_cast<int>(right - 1), static_cast<int>(y));
            }
        }
    }
    // A polygon that wrote nothing (the empty run after a last separator, a flat one, one outside the mask) leaves
    // the box as it was.
    if (written == 0) {
        X1 = boxBefore[0];
        Y1 = boxBefore[1];
        X2 = boxBefore[2];
        Y2 = boxBefore[3];
    }
}
