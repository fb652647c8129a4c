#include "imaging/bit_helpers.h"
#include "imaging/bitmap.h"
#include "imaging/colour_helpers.h"
#include "imaging/library_context.h"
#include "imaging/number_helpers.h"
#include "imaging/raster_image.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

// Rectangles copied between pictures, and cut-outs that go back into the picture they came from.
//
// Clipping keeps every pixel in its place: a part of the rectangle that lies before the first column or row of either
// picture is cut off and the rest moves on with it, so a negative source origin shifts the destination as much as a
// negative destination origin shifts the source. A rectangle that lies wholly outside either picture copies nothing.
//
// A destination that was known to hold only the format's maximum (Full) loses that knowledge when a picture not known
// to do so is copied into it, so that an alpha channel written this way is not then drawn as fully opaque.
//
// A cut-out of a palette picture carries the parent's palette, so its indices mean the same colours. Written back into
// a palette parent, it keeps its indices while its palette is still the parent's, and otherwise each colour becomes the
// nearest entry of the parent's palette: the parent's own palette is never replaced.

namespace {

struct Span {
    int source = 0;
    int dest = 0;
    int count = 0;
};

// One axis of a rectangle copy, in 64 bits so that no origin or length overflows.
bool ClipAxis(std::int64_t source, std::int64_t dest, std::int64_t count, int sourceSize, int destSize, Span& span)
{
    if (dest < 0) {
        source -= dest;
        count += dest;
        dest = 0;
    }
    if (source < 0) {
        dest -= source;
        count += source;
        source = 0;
    }
    count = std::min({count, sourceSize - source, destSize - dest});
    if (count <= 0)
        return false;
    span = {static_cast<int>(source), static_cast<int>(dest), static_cast<int>(count)};
    return true;
}

struct Clipped {
    Span x;
    Span y;
};

bool ClipRect(TPVBitmap& source, TPVBitmap& dest, int srcX, int srcY, int dstX, int dstY, int width, int height,
              Clipped& clipped)
{
    return ClipAxis(srcX, dstX, width, source.GetWidth(), dest.GetWidth(), clipped.x) &&
           ClipAxis(srcY, dstY, height, source.GetHeight(), dest.GetHeight(), clipped.y);
}

enum class RectCopy { Nothing, Callback, Bits, BitsToRgb, Bytes };

RectCopy ChooseCopy(TPVBitmap& source, TPVBitmap& dest)
{
    const TPVPixelFormat from = source.GetPixelFormat();
    const TPVPixelFormat to = dest.GetPixelFormat();
    if (source.OnGetPixel && to == pv24RGB)
        return RectCopy::Callback;
    if (from == pv1g && to == pv1g)
        return RectCopy::Bits;
    if (from == pv1g && to == pv24RGB)
        return RectCopy::BitsToRgb;
    if (from == to && from != pvNone && PixelFormatBits(from) % 8 == 0)
        return RectCopy::Bytes;
    return RectCopy::Nothing;
}

// The row's bytes, copied aside when source and destination are one picture: in file storage the next row access
// releases the previous one, and in memory the two spans may overlap.
const std::uint8_t* SourceBytes(const std::uint8_t* row, std::int64_t bytes, bool samePicture,
                                std::vector<std::uint8_t>& aside)
{
    if (!row || !samePicture)
        return row;
    aside.assign(row, row + bytes);
    return aside.data();
}

}  // namespace

void TPVBitmap::CopyRectTo(TPVBitmap& dest, int srcX, int srcY, int dstX, int dstY, int width, int height)
{
    Clipped c;
    if (!ClipRect(*this, dest, srcX, srcY, dstX, dstY, width, height, c))
        return;
    const RectCopy kind = ChooseCopy(*this, dest);
    if (kind == RectCopy::Nothing)
        return;
    const bool samePicture = &dest == this;
    std::vector<std::uint8_t> aside;
    const int bytesPerPixel = GetBitCount() / 8;
    // Within one picture, rows that move down are copied from the last up, so that none is read after it was written.
    const bool upward = samePicture && c.y.dest > c.y.source;
    for (int step = 0; step < c.y.count; ++step) {
        const int r = upward ? c.y.count - 1 - step : step;
        const int sourceRow = c.y.source + r;
        const int destRow = c.y.dest + r;
        switch (kind) {
        case RectCopy::Callback: {
            std::uint8_t* to = dest.GetPixelPointer(destRow, c.x.dest, c.x.count);
            for (int i = 0; to && i < c.x.count; ++i)
                OnGetPixel(*this, c.x.source + i, to + 3 * i, sourceRow);
            break;
        }
        case RectCopy::Bits: {
            const std::int64_t rowBytes = RowLen64();
            const std::uint8_t* from = SourceBytes(Scanline(sourceRow), rowBytes, samePicture, aside);
            std::uint8_t* to = dest.Scanline(destRow);
            if (from && to)
                CopyBits(to, from, c.x.dest, c.x.source, c.x.count, static_cast<int>(rowBytes - c.x.source / 8));
            break;
        }
        case RectCopy::BitsToRgb: {
            const std::uint8_t* from = SourceBytes(Scanline(sourceRow), RowLen64(), samePicture, aside);
            std::uint8_t* to = dest.GetPixelPointer(destRow, c.x.dest, c.x.count);
            for (int i = 0; from && to && i < c.x.count; ++i)
                std::memset(to + 3 * i, GetBit(from, c.x.source + i) ? 255 : 0, 3);
            break;
        }
        case RectCopy::Bytes: {
            const std::int64_t bytes = static_cast<std::int64_t>(c.x.count) * bytesPerPixel;
            const std::uint8_t* from =
                SourceBytes(GetPixelPointer(sourceRow, c.x.source, c.x.count), bytes, samePicture, aside);
            std::uint8_t* to = dest.GetPixelPointer(destRow, c.x.dest, c.x.count);
            if (from && to)
                std::memcpy(to, from, static_cast<std::size_t>(bytes));
            break;
        }
        case RectCopy::Nothing: break;
        }
    }
    if (!Full || kind == RectCopy::Callback)
        dest.Full = false;
}

void TPVBitmap::MergeAlphaRect(TPVBitmap& dest, int srcX, int srcY, int dstX, int dstY, int width, int height)
{
    TPVBitmap* from = GetAlphaChannel();
    TPVBitmap* to = dest.GetAlphaChannel();
    if (!from || !to || from->GetPixelFormat() != pv8g || to->GetPixelFormat() != pv8g)
        return;
    Clipped c;
    if (!ClipRect(*from, *to, srcX, srcY, dstX, dstY, width, height, c))
        return;
    const bool samePicture = from == to;
    std::vector<std::uint8_t> aside;
    const bool upward = samePicture && c.y.dest > c.y.source;
    for (int step = 0; step < c.y.count; ++step) {
        const int r = upward ? c.y.count - 1 - step : step;
        const std::uint8_t* source =
            SourceBytes(from->GetPixelPointer(c.y.source + r, c.x.source, c.x.count), c.x.count, samePicture, aside);
        std::uint8_t* target = to->GetPixelPointer(c.y.dest + r, c.x.dest, c.x.count);
        for (int i = 0; source && target && i < c.x.count; ++i)
            target[i] = std::max(target[i], source[i]);
    }
}

// ---- New pictures from rectangles ----

std::unique_ptr<TPVBitmap> TPVBitmap::CreateFromRect(TPVBitmap& source, const std::array<int, 4>& rect)
{
    const auto [left, top, right, bottom] = rect;
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    auto result = std::make_unique<TPVBitmap>(*source.context_);
    result->Allocate(width, height, source.GetPixelFormat());
    source.CopyRectTo(*result, left, top, 0, 0, width, height);
    if (source.HasAlphaChannel() && !result->IsEmpty())
        source.AlphaChannel->CopyRectTo(*result->GetAlphaChannel(), left, top, 0, 0, width, height);
    source.CopyPaletteTo(*result);
    return result;
}

std::unique_ptr<TPVBitmap> TPVBitmap::CreateFromVclRect(RasterImage* image, const std::array<int, 4>& rect)
{
    auto result = std::make_unique<TPVBitmap>();
    if (!image)
        return result;
    const auto [left, top, right, bottom] = rect;
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    // The image is read as its own picture, and the cut-out takes that picture's format, so that the copy between the
    // two always has a case that fits.
    TPVBitmap attached;
    attached.AttachTBitmap(image, false);
    result->Allocate(width, height, attached.GetPixelFormat());
    attached.CopyRectTo(*result, left, top, 0, 0, width, height);
    attached.CopyPaletteTo(*result);
    return result;
}

std::unique_ptr<TPVBitmap> CreateSubBitmap(TPVBitmap& parent, std::array<int, 4> rect, TPVPixelFormat format)
{
    OrderCorners(rect[0], rect[1], rect[2], rect[3]);
    std::unique_ptr<TPVBitmap> sub = TPVBitmap::CreateFromRect(parent, rect);
    sub->ParentBitmap = &parent;
    sub->ParentRect = rect;
    if (format != pvNone)
        sub->SetPixelFormat(format);
    return sub;
}

// ---- Writing a cut-out back ----

namespace {

bool SamePalette(TPVBitmap& a, TPVBitmap& b)
{
    const int length = a.GetPaletteLength();
    if (length != b.GetPaletteLength())
        return false;
    const TPVRGB* pa = a.GetPalette();
    const TPVRGB* pb = b.GetPalette();
    if (!pa || !pb)
        return pa == pb;
    return std::equal(pa, pa + length, pb);
}

// Each pixel of the cut-out becomes the index of the parent's palette entry nearest to its colour.
void WriteThroughPalette(TPVBitmap& sub, TPVBitmap& parent, int left, int top)
{
    Clipped c;
    if (!ClipRect(sub, parent, 0, 0, left, top, sub.GetWidth(), sub.GetHeight(), c))
        return;
    const int length = parent.GetPaletteLength() > 0 ? parent.GetPaletteLength() : 256;
    std::vector<TRGB> entries(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        TPVRGB color;
        parent.GetPaletteColor(i, color);
        entries[static_cast<std::size_t>(i)] = CreateRGB(color.r, color.g, color.b);
    }
    std::unordered_map<std::uint32_t, std::uint8_t> nearest;
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(c.x.count));
    for (int r = 0; r < c.y.count; ++r) {
        for (int i = 0; i < c.x.count; ++i) {
            const TPVRGB color = sub.GetPixelAsRGB(c.x.source + i, c.y.source + r);
            const std::uint32_t packed = color.b | std::uint32_t{color.g} << 8 | std::uint32_t{color.r} << 16;
            auto found = nearest.find(packed);
            if (found == nearest.end())
                found =
                    nearest
                        .emplace(packed, static_cast<std::uint8_t>(NearestPaletteIndex(entries.data(), length, packed)))
                        .first;
            indices[static_cast<std::size_t>(i)] = found->second;
        }
        if (std::uint8_t* to = parent.Scanline(c.y.dest + r))
            std::memcpy(to + c.x.dest, indices.data(), indices.size());
    }
    parent.Full = false;
}

}  // namespace

void TPVBitmap::WriteBackToParent()
{
    if (!ParentBitmap)
        return;
    TPVBitmap& parent = *ParentBitmap;
    const int left = ParentRect[0];
    const int top = ParentRect[1];
    const TPVPixelFormat parentFormat = parent.GetPixelFormat();
    if (parentFormat == pv8p && !(GetPixelFormat() == pv8p && SamePalette(*this, parent))) {
        WriteThroughPalette(*this, parent, left, top);
    } else {
        SetPixelFormat(parentFormat);
        CopyRectTo(parent, 0, 0, left, top, GetWidth(), GetHeight());
    }
    if (AlphaChannel) {
        if (TPVBitmap* parentAlpha = parent.GetAlphaChannel())
            AlphaChannel->CopyRectTo(*parentAlpha, 0, 0, left, top, GetWidth(), GetHeight());
    }
}
