#pragma once

#include "imaging/pixel_formats.h"

#include <cstdint>

// One colour between 24-bit sRGB and the library's 24-bit CIE L*a*b* pixel under a D65 white, and whole rows of
// them. The pixel holds L* × 2.55 in its first byte and a* and b* as signed bytes in the next two; as a 32-bit value
// that is L in bits 0–7, a in bits 8–15 and b in bits 16–23, the bytes of the pixel read as a little-endian number.
//
// The exact bytes are the result: RGBToLab truncates toward zero and keeps the low byte (so a* beyond ±127 wraps, as
// stored pictures have it), LabToRGB rounds halves to even and clamps. The row routines give the same bytes as the
// single-colour ones for every input; they only look the powers up instead of computing them for each pixel. Between
// three-byte pixels a row may be converted where it is (the two pointers the same).

/// The L*a*b* pixel of a colour; black is 0, 0, 0.
std::uint32_t RGBToLab(TPVRGB rgb);
/// The colour of an L*a*b* pixel; L 255 with a = b = 0 is white.
TPVRGB LabToRGB(std::uint32_t lab);

/// Width pixels of three bytes blue, green, red into three bytes L, a, b.
void RGBRowToLab(const std::uint8_t* rgb, std::uint8_t* lab, int width);
/// Width L*a*b* pixels into blue, green, red, with a fourth byte of 255 when bytesPerPixel is 4.
void LabRowToRGB(const std::uint8_t* lab, std::uint8_t* rgb, int width, int bytesPerPixel);
