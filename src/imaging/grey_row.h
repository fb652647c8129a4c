#pragma once

#include <cstdint>

/// The grey level (wr x R + wg x G + wb x B) div 100 of each pixel of a row of blue, green, red bytes. The weights
/// must not be negative and must add up to at most 100, which keeps every sum within 16 bits.
void ColourRowToGrey8(const std::uint8_t* source, std::uint8_t* dest, int width, int wr, int wg, int wb);
