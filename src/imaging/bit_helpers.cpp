/*
 * Does bit-level arithmetic for pictures: mask and size calculations, bit reversal, and copying,
 * inverting and expanding rows of one-bit pixels. The reversal and expansion functions look whole
 * bytes up in tables, while CopyBits shifts a run in a buffer and merges it into the destination
 * through masks. Apart from the constant tables the functions share no state, and callers supply
 * buffers that are large enough.
 */
#include "imaging/bit_helpers.h"

#include <array>
#include <cstring>
#include <vector>

int CountMaskBits(uint32_t mask)
{
    if (mask == 0)
        return 0;
    int bit = 0;
    while (bit < 31 && (mask & (1u << bit)) == 0)
        ++bit;
    int count = 0;
    // The limit of 32 ends the count for a mask such as FFFFFFFF before a shift by 32, which would
    // be undefined.
    while (bit < 32 && (mask & (1u << bit)) != 0) {
        ++count;
        ++bit;
    }
    return count;
}

int BitsForCount(uint32_t n)
{
    if (n == 0)
        return -1;
    int highest = 31;
    while ((n & (1u << highest)) == 0)
        --highest;
    // n & (n − 1) is 0 for a power of two, which needs no extra bit: 8 gives 3, while 9 also has
    // highest bit 3 and gives 4.
    return (n & (n - 1)) == 0 ? highest : highest + 1;
}

int64_t RowBytes(int32_t width, int32_t bitCount, int32_t alignment)
{
    if (width < 0 || bitCount < 0 || alignment < 8)
        return -1;
    // Widening before the multiplication keeps the product exact. Five pixels of 24 bits are 120
    // bits: 16 bytes at an alignment of 32, 15 at an alignment of 8.
    const int64_t bits = int64_t{width} * bitCount;
    if (alignment == 32)
        return ((bits + 31) >> 5) * 4;
    return ((bits + alignment - 1) / alignment) * (alignment / 8);
}

bool CheckedSizeProduct(int64_t a, int64_t b, int64_t& product)
{
    if (a < 0 || b < 0)
        return false;
    // The product is meaningful only when true is returned; an overflow leaves the wrapped value
    // in it, a negative input leaves it untouched.
    return !__builtin_mul_overflow(a, b, &product);
}

uint32_t ColorsFromBits(int32_t bitsPerSample, int32_t samplesPerPixel)
{
    uint32_t colours = 1;
    // The remainder of a negative count is negative; as a shift it keeps its low five bits, as the processor does.
    const unsigned shift = static_cast<unsigned>(bitsPerSample % 32) & 31u;
    // With 8 bits and 3 samples this gives 256 × 256 × 256 = 16777216; a sample count below 1
    // leaves 1.
    for (int32_t i = 0; i < samplesPerPixel; ++i)
        colours *= uint32_t{1} << shift;
    return colours;
}

namespace {

// Built at compile time; entry 12 hex is 48 hex, for example.
constexpr std::array<uint8_t, 256> kReversedBits = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned v = 0; v < 256; ++v) {
        unsigned r = 0;
        for (int b = 0; b < 8; ++b)
            if (v & (1u << b))
                r |= 0x80u >> b;
        table[v] = static_cast<uint8_t>(r);
    }
    return table;
}();

// Entry v holds the eight 24-bit pixels of the source byte v.
const std::array<std::array<uint8_t, 24>, 256>& ExpansionTable()
{
    // Filled on the first call and then reused. Entry A0 hex is a white, a black and a white
    // pixel, then five black ones.
    static const auto table = [] {
        std::array<std::array<uint8_t, 24>, 256> t{};
        for (unsigned v = 0; v < 256; ++v)
            for (int j = 0; j < 8; ++j)
                std::memset(t[v].data() + j * 3, (v & (0x80u >> j)) ? 255 : 0, 3);
        return t;
    }();
    return table;
}

}  // namespace

void ReverseBitsInByte(uint8_t* value)
{
    *value = kReversedBits[*value];
}

void ReverseBits32(uint32_t* value)
{
    // Each byte is reversed and the four change places, so 00000001 becomes 80000000.
    const uint32_t v = *value;
    *value = uint32_t{kReversedBits[v & 0xFF]} << 24 | uint32_t{kReversedBits[(v >> 8) & 0xFF]} << 16 |
             uint32_t{kReversedBits[(v >> 16) & 0xFF]} << 8 | kReversedBits[v >> 24];
}

void CopyBits(uint8_t* dest, const uint8_t* src, int destBit, int srcBit, int bitCount, int srcLength)
{
    if (bitCount < 1 || destBit < 0 || srcBit < 0)
        return;
    // The source bytes that the run needs, shifted so that its first bit lands on bit destBit mod 8 of the first
    // buffer byte; then the first and last destination bytes are merged through masks.
    const int srcByte = srcBit >> 3;
    const int srcShift = srcBit & 7;
    const int destShift = destBit & 7;
    // For srcBit 3, destBit 6 and 4 bits, the run lies in one source byte but touches two
    // destination bytes, since 6 + 4 passes 8.
    const int needed = (srcShift + bitCount + 7) >> 3;
    const int available = srcLength < 0 ? 0 : (needed < srcLength ? needed : srcLength);
    const int destBytes = (destShift + bitCount + 7) >> 3;

    // The spare zero bytes let bitsAt read source[index + 1] after the last needed byte. Working
    // from this copy also lets src and dest overlap.
    std::vector<uint8_t> source(static_cast<size_t>(needed) + 2, 0);
    std::memcpy(source.data(), src + srcByte, static_cast<size_t>(available));
    // The eight buffer bits from bit pos on, most significant first; bits before the buffer are 0.
    const auto bitsAt = [&source](int pos) -> unsigned {
        // This happens for the first byte when destShift exceeds srcShift: with shifts 6 and 3 the
        // position is −3, and source bit 3 moves to bit 6.
        if (pos < 0)
            return unsigned{source[0]} >> -pos;
        const size_t index = static_cast<size_t>(pos >> 3);
        const int offset = pos & 7;
        return ((unsigned{source[index]} << offset) | (unsigned{source[index + 1]} >> (8 - offset))) & 0xFF;
    };
    std::vector<uint8_t> shifted(static_cast<size_t>(destBytes));
    for (int k = 0; k < destBytes; ++k)
        shifted[static_cast<size_t>(k)] = static_cast<uint8_t>(bitsAt(k * 8 - destShift + srcShift));

    uint8_t* out = dest + (destBit >> 3);
    const unsigned headMask = 0xFFu >> destShift;  // bits of the first byte that belong to the run
    const int tailBits = (destShift + bitCount) & 7;
    // In the same example the head mask is 03 and the tail mask C0, so two bits change in each
    // byte. A run inside one byte gets both masks.
    const unsigned tailMask = tailBits == 0 ? 0xFFu : (0xFFu << (8 - tailBits)) & 0xFF;
    for (int k = 0; k < destBytes; ++k) {
        unsigned mask = 0xFF;
        if (k == 0)
            mask &= headMask;
        if (k == destBytes - 1)
            mask &= tailMask;
        out[k] = static_cast<uint8_t>((out[k] & ~mask) | (shifted[static_cast<size_t>(k)] & mask));
    }
}

void CopyBitRun(uint8_t* dest, const uint8_t* src, int destBit, int srcBit, int bitCount, int /*srcLength*/)
{
    if (bitCount < 1 || destBit < 0 || srcBit < 0)
        return;
    // Bits are read and written in turn without a buffer, so src must hold the entire run and
    // should not overlap dest.
    for (int i = 0; i < bitCount; ++i)
        SetBit(dest, destBit + i, GetBit(src, srcBit + i));
}

void InvertBytes(uint8_t* buffer, int length)
{
    for (int i = 0; i < length; ++i)
        buffer[i] = static_cast<uint8_t>(~buffer[i]);
}

void ExpandBitRow(const uint8_t* src, uint8_t* dest, int width)
{
    const auto& table = ExpansionTable();
    const int whole = width >> 3;
    for (int i = 0; i < whole; ++i, dest += 24)
        std::memcpy(dest, table[src[i]].data(), 24);
    // For a width of 10, one whole byte gives 24 bytes and the next gives 6. At a multiple of 8
    // the byte after the row is not read.
    if (const int rest = width & 7)
        std::memcpy(dest, table[src[whole]].data(), static_cast<size_t>(rest) * 3);
}
