// Converting one row between bit depths, for writers of pictures with fewer bits a pixel.

#include "imaging/black_white.h"
#include "imaging/colour_quantizer.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Bytes the pixels of a row fill, without padding, a last partial byte rounded up: 9 pixels take 2
// bytes at 1 bit and 5 at 4 bits. Another depth gives 0.
int TargetRowBytes(int width, int bits)
{
    switch (bits) {
    case 1: return (width + 7) / 8;
    case 4: return (width + 1) / 2;
    case 8: return width;
    case 24: return width * 3;
    default: return 0;
    }
}

int Bit(const std::uint8_t* row, int x)
{
    return row[x >> 3] >> (7 - (x & 7)) & 1;
}

int Nibble(const std::uint8_t* row, int x)
{
    return x & 1 ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
}

void PutEntry(std::uint8_t* to, const TRGB& entry)
{
    to[0] = entry.b;
    to[1] = entry.g;
    to[2] = entry.r;
}

}  // namespace

// Returns the target row's byte count whether or not it wrote anything, so a call with a null
// target only asks for the size. A pair of depths without a case leaves target untouched and still
// returns that count.
int ConvertRowDepth(const std::uint8_t* source, std::uint8_t* target, int sourceBits, TPVQuantizer* quantizer,
                    int paletteHigh, const TRGB* palette, int width, int targetBits)
{
    const int bytes = TargetRowBytes(std::max(width, 0), targetBits);
    if (!source || !target || width <= 0)
        return bytes;
    // Every index a row can hold has an entry; those beyond the palette given are black.
    std::array<TRGB, 256> entries{};
    // paletteHigh is the last index, not a count: 15 gives 16 entries, and -1 gives none.
    const int count = palette ? std::clamp(paletteHigh + 1, 0, 256) : 0;
    std::copy_n(palette ? palette : entries.data(), count, entries.begin());
    auto indexOf = [&](const std::uint8_t* p) {
        const std::uint32_t colour = p[0] | p[1] << 8 | p[2] << 16;
        return quantizer ? quantizer->GetColorIndex(colour) : NearestPaletteIndex(entries.data(), count, colour);
    };
    // Equal depths copy the indexes unchanged, without the palette; memmove also allows source and
    // target to overlap.
    if (sourceBits == targetBits && (sourceBits == 1 || sourceBits == 4 || sourceBits == 8 || sourceBits == 24)) {
        std::memmove(target, source, static_cast<std::size_t>(bytes));
        return bytes;
    }
    switch (sourceBits * 100 + targetBits) {
    case 104:
        // The nibbles are ORed in, even x in the high half, so target must hold zeros before the
        // call.
        for (int x = 0; x < width; ++x)
            target[x >> 1] |= static_cast<std::uint8_t>(Bit(source, x) << (x & 1 ? 0 : 4));
        break;
    case 108:
        for (int x = 0; x < width; ++x)
            target[x] = static_cast<std::uint8_t>(Bit(source, x));
        break;
    case 124:
        for (int x = 0; x < width; ++x)
            PutEntry(target + 3 * x, entries[static_cast<std::size_t>(Bit(source, x))]);
        break;
    case 408:
        for (int x = 0; x < width; ++x)
            target[x] = static_cast<std::uint8_t>(Nibble(source, x));
        break;
    case 424:
        for (int x = 0; x < width; ++x)
            PutEntry(target + 3 * x, entries[static_cast<std::size_t>(Nibble(source, x))]);
        break;
    case 801:
        // Cleared first, as only nonzero indexes set a bit below; any index but 0 becomes 1.
        std::memset(target, 0, static_cast<std::size_t>(bytes));
        for (int x = 0; x < width; ++x)
            if (source[x])
                target[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        break;
    case 824:
        for (int x = 0; x < width; ++x)
            PutEntry(target + 3 * x, entries[source[x]]);
        break;
    case 2404:
        for (int x = 0; x < width; ++x)
            target[x >> 1] |= static_cast<std::uint8_t>((indexOf(source + 3 * x) & 0x0F) << (x & 1 ? 0 : 4));
        break;
    case 2408:
        for (int x = 0; x < width; ++x)
            target[x] = static_cast<std::uint8_t>(indexOf(source + 3 * x));
        break;
    case 3224:
        // Works in place too: pixel x is written at 3x and read at 4x, so no write reaches a pixel
        // still to be read.
        for (int x = 0; x < width; ++x)
            std::memmove(target + 3 * x, source + 4 * x, 3);
        break;
    default: break;
    }
    return bytes;
}
