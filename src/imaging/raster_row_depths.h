#pragma once

#include <cstdint>

// Rows of the shallow and 16-bit raster depths, widened to the library's pixel formats. A 16-bit pixel is one
// little-endian word; with 15 bits used it holds 5 bits each of red, green and blue from bit 14 down, with 16 bits
// 5, 6 and 5. Each channel is scaled by a plain shift, so the brightest value of a channel gives 248 or 252, not 255.

/// Width 15-bit pixels to pv24RGB pixels (blue, green, red).
void Rgb555RowToBGR(const std::uint8_t* source, std::uint8_t* dest, int width);
/// Width 16-bit pixels to pv24RGB pixels.
void Rgb565RowToBGR(const std::uint8_t* source, std::uint8_t* dest, int width);
/// Width four-bit indices, the high nibble first, to one byte each.
void NibbleRowToIndices(const std::uint8_t* source, std::uint8_t* dest, int width);
/// Width one-bit indices, the most significant bit first, to one byte each (0 or 1).
void BitRowToIndices(const std::uint8_t* source, std::uint8_t* dest, int width);
