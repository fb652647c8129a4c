/*
 * Widens packed rows pixel by pixel, from left to right, into 3-byte colours or one-byte indices.
 * Dest must not overlap source, because wider output would overwrite pixels not yet read.
 */
#include "imaging/raster_row_depths.h"

namespace {

unsigned Word(const std::uint8_t* at)
{
    // Joining single bytes works at odd addresses and on any host byte order: 0x34, 0x12 gives
    // 0x1234.
    return at[0] | unsigned{at[1]} << 8;
}

}  // namespace

void Rgb555RowToBGR(const std::uint8_t* source, std::uint8_t* dest, int width)
{
    for (int x = 0; x < width; ++x, source += 2, dest += 3) {
        const unsigned v = Word(source);
        dest[0] = static_cast<std::uint8_t>((v & 31) * 8);
        dest[1] = static_cast<std::uint8_t>(((v >> 5) & 31) * 8);
        // The mask drops the unused bit 15; 0x7C00 gives 0, 0, 248.
        dest[2] = static_cast<std::uint8_t>(((v >> 10) & 31) * 8);
    }
}

void Rgb565RowToBGR(const std::uint8_t* source, std::uint8_t* dest, int width)
{
    for (int x = 0; x < width; ++x, source += 2, dest += 3) {
        const unsigned v = Word(source);
        dest[0] = static_cast<std::uint8_t>((v & 31) * 8);
        dest[1] = static_cast<std::uint8_t>(((v >> 5) & 63) * 4);
        dest[2] = static_cast<std::uint8_t>((v >> 11) * 8);
    }
}

void NibbleRowToIndices(const std::uint8_t* source, std::uint8_t* dest, int width)
{
    // Bytes 0x12, 0x34 with width 3 give 1, 2, 3; the last low nibble is ignored.
    for (int x = 0; x < width; ++x)
        dest[x] = static_cast<std::uint8_t>(x % 2 == 0 ? source[x / 2] >> 4 : source[x / 2] & 15);
}

void BitRowToIndices(const std::uint8_t* source, std::uint8_t* dest, int width)
{
    for (int x = 0; x < width; ++x)
        dest[x] = static_cast<std::uint8_t>((source[x / 8] >> (7 - x % 8)) & 1);
}
