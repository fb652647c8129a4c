#pragma once

#include <cstdint>

class TPVBitmap;

// Whole-picture routines over the rows of a TPVBitmap.

/// For a pv24RGB picture: every pixel whose alpha value is 0 takes the colour (an RGB-order integer: blue in bits 0-7,
/// red in bits 16-23). A picture without an alpha channel gets a fully opaque one, so no pixel changes. Other formats
/// are left alone.
void FillTransparentPixels(TPVBitmap& bitmap, std::uint32_t colour);
/// Inverts every bit of each row over the row length rounded down to an even number of bytes.
void InvertBitmapBits(TPVBitmap& bitmap);
/// Whether width, height and the presence of an alpha channel agree and every byte of every row (padding included) is
/// equal, and the same for the alpha channels. Rows of different lengths are not equal.
bool BitmapsEqual(TPVBitmap& a, TPVBitmap& b);
