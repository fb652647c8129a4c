#pragma once

#include "imaging/pixel_formats.h"

#include <cstdint>

// Colour records and the conversions between the library's colour forms. A TRGB is three bytes in pixel order blue,
// green, red, the layout of a 24-bit pixel; it is the one colour triple of the library, TPVRGB, under the name the
// processing routines use; an RGB-order integer holds those bytes read as a little-endian number
// (blue in bits 0–7, red in bits 16–23); a TColor holds red in bits 0–7 and blue in bits 16–23, and a high byte of
// FF names a system colour by its index in the low byte.

using TRGB = TPVRGB;

using TColor = uint32_t;

/// The percentages of red, green and blue in a grey level; the library's settings hold them.
struct GreyWeights {
    int Red = 21;
    int Green = 71;
    int Blue = 8;
};

inline TRGB CreateRGB(uint8_t r, uint8_t g, uint8_t b)
{
    return {.b = b, .g = g, .r = r};
}
inline bool SameRGB(TRGB a, TRGB b)
{
    return a == b;
}
/// The plain colour of a TColor: a system colour is first resolved to the desktop's palette.
TColor ColorToRGB(TColor color);
TRGB TColorToRGB(TColor color);
/// Alpha, red, green and blue from the high byte down, the layout painters take.
uint32_t TColorToARGB(TColor color, uint8_t alpha);
/// Exchanges bytes 0 and 2 and clears byte 3: a TColor becomes an RGB-order integer and back.
inline uint32_t SwapRedBlue(uint32_t value)
{
    return (value & 0xFF) << 16 | (value & 0xFF00) | (value >> 16 & 0xFF);
}
/// (wR × R + wG × G + wB × B) div 100.
inline int RGBToGray(TRGB colour, const GreyWeights& weights = {})
{
    return (weights.Red * colour.r + weights.Green * colour.g + weights.Blue * colour.b) / 100;
}
/// The entry with the smallest |ΔR| + |ΔG| + |ΔB| to an RGB-order colour, the first on ties; 0 for an empty palette.
int NearestPaletteIndex(const TRGB* palette, int count, uint32_t colour);
/// Exchanges red and blue of count triples.
void SwapRedBlueTriples(TRGB* triples, int count);
