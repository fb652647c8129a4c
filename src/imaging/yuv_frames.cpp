/*
 * Turns raw Y′UV video frames into the blue, green, red rows of a picture. The packed converters
 * give ConvertPacked a lambda that picks one pixel's samples out of a group and a store step that
 * makes three bytes of them; the planar ones go through ConvertPlanar, and NV12 has its own loop.
 * No converter receives the length of its data, so the matching byte count has to be checked
 * first. The integer converters share one read-only set of clipping tables.
 */
#include "imaging/yuv_frames.h"

#include "imaging/bitmap.h"
#include "imaging/colour_models.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// The picture's row that the frame's row i fills.
std::uint8_t* TargetRow(TPVBitmap& target, int i, bool topDown)
{
    return target.Scanline(topDown ? i : target.GetHeight() - 1 - i);
}

// A packed layout: groups of pixelsPerGroup pixels in bytesPerGroup bytes, rows of whole groups one after the other.
// sample(group, j, y, u, v) gives the Y′UV of pixel j of the group.
template <typename Sample, typename Store>
void ConvertPacked(const std::uint8_t* data, TPVBitmap& target, bool topDown, int pixelsPerGroup, int bytesPerGroup,
                   Sample sample, Store store)
{
    const int width = target.GetWidth();
    const int height = target.GetHeight();
    for (int i = 0; i < height; ++i) {
        std::uint8_t* out = TargetRow(target, i, topDown);
        // data moves on by whole groups and is not reset between rows, so a row starts right after
        // the previous row's last group, even a partly used one. Width 5 with 2 pixels in 4 bytes
        // reads 3 groups, 12 bytes, and inside is 1 for the third.
        for (int x = 0; x < width; x += pixelsPerGroup, data += bytesPerGroup) {
            const int inside = std::min(pixelsPerGroup, width - x);
            for (int j = 0; j < inside; ++j) {
                int y = 0;
                int u = 0;
                int v = 0;
                sample(data, j, y, u, v);
                store(y, u, v, out + 3 * (x + j));
            }
        }
    }
}

void StoreFloating(int y, int u, int v, std::uint8_t* out)
{
    YUVToBGR(y, u, v, out);
}

// A planar layout: a luma plane of width x height, then two chroma planes of (width / block) x (height / block), the
// first holding the sample that firstIsU says.
void ConvertPlanar(const std::uint8_t* data, TPVBitmap& target, bool topDown, int block, bool firstIsU)
{
    const int width = target.GetWidth();
    const int height = target.GetHeight();
    // Both counts must be at least 1, which PlanarBytes ensures by refusing a side shorter than
    // the block; with 0 the limits below would become -1.
    const qint64 chromaWidth = width / block;
    const qint64 chromaHeight = height / block;
    const std::uint8_t* first = data + qint64{width} * height;
    const std::uint8_t* second = first + chromaWidth * chromaHeight;
    const std::uint8_t* uPlane = firstIsU ? first : second;
    const std::uint8_t* vPlane = firstIsU ? second : first;
    for (int i = 0; i < height; ++i) {
        std::uint8_t* out = TargetRow(target, i, topDown);
        const std::uint8_t* luma = data + qint64{i} * width;
        // The plane sizes are rounded down, so an odd last row has no sample of its own. Height 5
        // with block 2 has 2 chroma rows; i 4 gives 2, which is held to 1.
        const qint64 chromaRow = std::min<qint64>(i / block, chromaHeight - 1) * chromaWidth;
        for (int x = 0; x < width; ++x) {
            const qint64 at = chromaRow + std::min<qint64>(x / block, chromaWidth - 1);
            YUVToBGR(luma[x], uPlane[at], vPlane[at], out + 3 * x);
        }
    }
}

// The clamped results of the integer formula, indexed from the lowest value each channel can take.
struct ClipTables {
    // These lows and the highs in the array sizes are the extremes of StoreInteger over all byte
    // inputs, so its indexes need no check. Blue is lowest at y 0, u 0: (-4640 - 66048) / 256 =
    // -276, and highest at y 255, u 255: (71350 + 65532) / 256 = 534. Changing a factor in the
    // formula needs new bounds here.
    static constexpr int kRedLow = -222;
    static constexpr int kGreenLow = -170;
    static constexpr int kBlueLow = -276;
    std::array<std::uint8_t, 481 - kRedLow + 1> Red{};
    std::array<std::uint8_t, 432 - kGreenLow + 1> Green{};
    std::array<std::uint8_t, 534 - kBlueLow + 1> Blue{};

    ClipTables()
    {
        auto fill = [](auto& table, int low) {
            for (std::size_t i = 0; i < table.size(); ++i)
                table[i] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(i) + low, 0, 255));
        };
        fill(Red, kRedLow);
        fill(Green, kGreenLow);
        fill(Blue, kBlueLow);
    }
};

const ClipTables& Tables()
{
    // A function-local static is initialised once, even when several threads arrive together.
    static const ClipTables tables;
    return tables;
}

// Integer Y′UV to blue, green, red; "/" truncates towards zero as the formula asks.
void StoreInteger(const ClipTables& tables, int y, int u, int v, std::uint8_t* out)
{
    // With u and v at 128, y 16 gives 4768 - 4640 = 128, which divided by 256 is 0; y 235 gives
    // 65390, which becomes 255.
    const int c = 298 * y - 4640;
    const int d = u - 128;
    const int e = v - 128;
    // Subtracting the low moves the lowest result to index 0. The division has to truncate: -70688
    // / 256 is -276, while a right shift would give -277 and so index -1.
    out[0] = tables.Blue[(c + 516 * d) / 256 - ClipTables::kBlueLow];
    out[1] = tables.Green[(c - 100 * d - 208 * e) / 256 - ClipTables::kGreenLow];
    out[2] = tables.Red[(c + 409 * e) / 256 - ClipTables::kRedLow];
}

qint64 Groups(int width, int pixelsPerGroup)
{
    // Rounds up, in 64 bits: width 5 in groups of 4 gives (5 + 3) / 4 = 2.
    return (qint64{width} + pixelsPerGroup - 1) / pixelsPerGroup;
}

template <int PixelsPerGroup, int BytesPerGroup>
qint64 PackedBytes(int width, int height)
{
    if (width < 1 || height < 1)
        return -1;
    const qint64 rowBytes = Groups(width, PixelsPerGroup) * BytesPerGroup;
    // The limit is divided instead of testing the product, because a signed overflow would already
    // be undefined. The check above keeps height from being 0.
    if (rowBytes > std::numeric_limits<qint64>::max() / height)
        return -1;
    return rowBytes * height;
}

template <int Block>
qint64 PlanarBytes(int width, int height)
{
    if (width < Block || height < Block)
        return -1;
    // A 5 x 5 frame with block 2 takes 25 + 2 * 2 * 2 = 33 bytes. Even the largest int sides fit
    // in 64 bits.
    return qint64{width} * height + 2 * qint64{width / Block} * (height / Block);
}

qint64 Padded(qint64 bytes)
{
    return (bytes + 3) / 4 * 4;
}

}  // namespace

qint64 NV12FrameBytes(int width, int height)
{
    if (width < 2 || height < 2)
        return -1;
    // Uses the same strides as ConvertNV12 and must change with it: 5 x 5 takes 8 * 5 luma bytes
    // and 4 * 2 chroma bytes, 48 in all.
    return Padded(width) * height + Padded(2 * qint64{width / 2}) * (height / 2);
}

void ConvertIYU1(const std::uint8_t* data, TPVBitmap& target, bool topDown)
{
    static constexpr int kLuma[] = {1, 2, 4, 5};
    ConvertPacked(
        data, target, topDown, 4, 6,
        [](const std::uint8_t* g, int j, int& y, int& u, int& v) {
            y = g[kLuma[j]];
            u = g[0];
            v = g[3];
        },
        StoreFloating);
}

void ConvertIYU2(const std::uint8_t* data, TPVBitmap& target, bool topDown)
{
    ConvertPacked(
        data, target, topDown, 1, 3,
        [](const std::uint8_t* g, int, int& y, int& u, int& v) {
            u = g[0];
            y = g[1];
            v = g[2];
        },
        StoreFloating);
}

void ConvertUYVY(const std::uint8_t* data, TPVBitmap& target, bool topDown)
{
    ConvertPacked(
        data, target, topDown, 2, 4,
        [](const std::uint8_t* g, int j, int& y, int& u, int& v) {
            u = g[0];
            y = g[j == 0 ? 1 : 3];
            v = g[2];
        },
        StoreFloating);
}

void ConvertYVYU(const std::uint8_t* data, TPVBitmap& target, bool topDown)
{
    ConvertPacked(
        data, target, topDown, 2, 4,
        [](const std::uint8_t* g, int j, int& y, int& u, int& v) {
            y = g[j == 0 ? 0 : 2];
            v = g[1];
            u = g[3];
        },
        StoreFloating);
}

void ConvertY41P(const std::uint8_t* data, TPVBitmap& target, bool topDown)
{
    static constexpr int kLuma[] = {1, 3, 5, 7, 8, 9, 10, 11};
    ConvertPacked(
        data, target, topDown, 8, 12,
        [](const std::uint8_t* g, int j, int& y, int& u, int& v) {
            // Luma and chroma alternate in the first eight bytes and luma alone fills the last
            // four: pixel 5 takes luma byte 9 and chroma bytes 4 and 6.
            y = g[kLuma[j]];
            u = g[j < 4 ? 0 : 4];
            v = g[j < 4 ? 2 : 6];
        },
        StoreFloating);
}

void ConvertY211(const std::uint8_t* data, TPVBitmap& target, bool topDown)
{
    ConvertPacked(
        data, target, topDown, 4, 4,
        [](const std::uint8_t* g, int j, int& y, int& u, int& v) {
            y = g[j < 2 ? 0 : 2];
            u = g[1];
            v = g[3];
        },
        StoreFloating);
}

void ConvertCLJR(const std::uint8_t* data, TPVBitmap& target, bool topDown)
{
    ConvertPacked(
        data, target, topDown, 4, 4,
        [](const std::uint8_t* g, int j, int& y, int& u, int& v) {
            const std::uint32_t word =
                g[0] | std::uint32_t{g[1]} << 8 | std::uint32_t{g[2]} << 16 | std::uint32_t{g[3]} << 24;
            const auto luma = static_cast<int>(word >> (12 + 5 * j) & 0x1F);
            const auto blue = static_cast<int>(word >> 6 & 0x3F);
            const auto red = static_cast<int>(word & 0x3F);
            // Repeating the high bits reaches the full range: luma 31 becomes 248 | 7 = 255, where
            // the shift alone would stop at 248.
            y = luma << 3 | luma >> 2;
            u = blue << 2 | blue >> 4;
            v = red << 2 | red >> 4;
        },
        StoreFloating);
}

void ConvertYVU9(const std::uint8_t* data, TPVBitmap& target, bool topDown)
{
    ConvertPlanar(data, target, topDown, 4, false);
}

void ConvertYV12(const std::uint8_t* data, TPVBitmap& target, bool topDown)
{
    ConvertPlanar(data, target, topDown, 2, false);
}

void ConvertI420(const std::uint8_t* data, TPVBitmap& target, bool topDown)
{
    ConvertPlanar(data, target, topDown, 2, true);
}

void ConvertYUY2(const std::uint8_t* data, TPVBitmap& target, bool topDown)
{
    const ClipTables& tables = Tables();
    ConvertPacked(
        data, target, topDown, 2, 4,
        [](const std::uint8_t* g, int j, int& y, int& u, int& v) {
            y = g[j == 0 ? 0 : 2];
            u = g[1];
            v = g[3];
        },
        [&tables](int y, int u, int v, std::uint8_t* out) { StoreInteger(tables, y, u, v, out); });
}

void ConvertNV12(const std::uint8_t* data, TPVBitmap& target, bool topDown)
{
    const ClipTables& tables = Tables();
    const int width = target.GetWidth();
    const int height = target.GetHeight();
    const qint64 stride = Padded(width);
    const qint64 pairs = width / 2;
    // Rounded separately from the luma stride, as the two can differ: width 5 has a luma stride of
    // 8, but its 2 pairs take 4 bytes.
    const qint64 chromaStride = Padded(2 * pairs);
    const qint64 chromaRows = height / 2;
    const std::uint8_t* chroma = data + stride * height;
    for (int i = 0; i < height; ++i) {
        std::uint8_t* out = TargetRow(target, i, topDown);
        const std::uint8_t* luma = data + stride * i;
        const std::uint8_t* chromaRow = chroma + std::min<qint64>(i / 2, chromaRows - 1) * chromaStride;
        for (int x = 0; x < width; ++x) {
            // At width 5, x 4 gives pair 2, which is held to 1. This needs a width of at least 2,
            // as NV12FrameBytes demands.
            const std::uint8_t* pair = chromaRow + 2 * std::min<qint64>(x / 2, pairs - 1);
            StoreInteger(tables, luma[x], pair[0], pair[1], out + 3 * x);
        }
    }
}

void BuildYUVClipTables()
{
    Tables();
}

std::vector<TPVFrameConverter> YUVFrameConverters()
{
    const auto packedTwo = PackedBytes<2, 4>;
    // The template arguments have to equal the group sizes that the converter passes to
    // ConvertPacked, or its block for ConvertPlanar. A mismatch still compiles, but the size check
    // then no longer covers what the converter reads.
    return {
        {MakeFourCC('I', '4', '2', '0'), ConvertI420, PlanarBytes<2>},
        {MakeFourCC('I', 'Y', 'U', 'V'), ConvertI420, PlanarBytes<2>},
        {MakeFourCC('Y', 'V', '1', '2'), ConvertYV12, PlanarBytes<2>},
        {MakeFourCC('Y', 'V', 'U', '9'), ConvertYVU9, PlanarBytes<4>},
        {MakeFourCC('I', 'Y', 'U', '1'), ConvertIYU1, PackedBytes<4, 6>},
        {MakeFourCC('I', 'Y', 'U', '2'), ConvertIYU2, PackedBytes<1, 3>},
        {MakeFourCC('Y', 'U', 'Y', '2'), ConvertYUY2, packedTwo},
        {MakeFourCC('Y', 'U', 'N', 'V'), ConvertYUY2, packedTwo},
        {MakeFourCC('U', 'Y', 'V', 'Y'), ConvertUYVY, packedTwo},
        {MakeFourCC('U', 'Y', 'N', 'V'), ConvertUYVY, packedTwo},
        {MakeFourCC('c', 'y', 'u', 'v'), ConvertUYVY, packedTwo, true},
        {MakeFourCC('Y', 'V', 'Y', 'U'), ConvertYVYU, packedTwo},
        {MakeFourCC('Y', '4', '1', 'P'), ConvertY41P, PackedBytes<8, 12>, true},
        {MakeFourCC('Y', '2', '1', '1'), ConvertY211, PackedBytes<4, 4>},
        {MakeFourCC('C', 'L', 'J', 'R'), ConvertCLJR, PackedBytes<4, 4>},
    };
}
