#pragma once

#include "imaging/progress_record.h"

#include <cstdint>

class TPVBitmap;

// Rotation by three shears, and the nearest-pixel rotation of one-bit and 8-bit pictures, with the quarter turns both
// start from. Angles are in degrees; positive angles turn the picture counter-clockwise on the screen (rows run
// downwards). Each routine turns the picture in place: the result replaces the rows and the size, the alpha channel
// stays as it is (callers turn it separately and put it back), and a pv8p palette is kept.
//
// The shear rotation first takes the angle to three decimals and brings it into -45 .. 45 by exact quarter turns, so
// a whole multiple of 90 degrees never blends. The rest is three shears: rows to the side, columns up or down, rows to
// the side again, each moving a row (or column) by a whole offset and blending every pixel with its left (or upper)
// neighbour by the fraction left over. Weights are fractions of 4096, and a blended sample is
//   ClampToByte((a * f + b * (4096 - f) + 2048) div 4096)
// with f the weight of the neighbour a and b the pixel itself. The 2048 rounds to the nearest level; rounding the
// quotient once more, halves to even, would lift every odd sample by one even where nothing is blended (f = 0), and a
// turned picture would drift in colour, so the quotient is taken whole.
// Fractions lie between -2048 and 2048, so a negative weight extrapolates and the clamp keeps the sample a byte. The
// canvas grows with each shear; the last one gives the size of the result.
//
// The nearest-pixel rotation keeps its own truncated sine and cosine (four decimals) and its own canvas size, which
// layers and pictures turned before rely on: a picture may come out a pixel narrower than its exact bounding box.

/// Quarter turns into target, allocated as wide as the source is high and the other way round, in the source's format:
/// clockwise target (x, y) = source (y, H - 1 - x), counter-clockwise target (x, y) = source (W - 1 - y, x). The 24
/// versions take pv24RGB sources, the 8 versions pv8g and pv8p; other sources leave the target alone.
void Rotate90CW24(TPVBitmap& source, TPVBitmap& target);
void Rotate90CCW24(TPVBitmap& source, TPVBitmap& target);
void Rotate90CW8(TPVBitmap& source, TPVBitmap& target);
void Rotate90CCW8(TPVBitmap& source, TPVBitmap& target);

/// Reports value when the event is set and value differs from lastReported, which then takes it. Start lastReported
/// at -1 for a rotation that has reported nothing yet.
void ReportProgressOnce(int value, const ProgressRec& progress, int& lastReported);

/// Turns a pv24RGB picture by three shears, blending when antiAlias is set. background is an RGB-order integer (blue
/// in bits 0-7, red in bits 16-23). A pv1g picture goes to RotateBitmap1 with the background bit (set when red,
/// green and blue are all non-zero); other formats are left alone, and so is every picture for an angle of 0.
/// Progress in whole percent over the three shears, each value once.
void RotateShear24(TPVBitmap& bitmap, bool antiAlias, void* sender, double angle, std::uint32_t background,
                   const TPVProgressEvent& onProgress);
/// The same on one byte a pixel (pv8g, pv8p, an alpha channel) with a byte background; other formats are left alone.
/// Progress after every row and column of the shears.
void RotateShear8(TPVBitmap& bitmap, bool antiAlias, std::uint8_t background, double angle,
                  const TPVProgressEvent& onProgress, void* sender);

/// Nearest-pixel rotation of a pv1g picture: exactly 90 a counter-clockwise quarter turn, -90 and 270 a clockwise
/// one, 180 and -180 a half turn, any other angle the mapping of the header with backgroundBit where no source pixel
/// lands. Progress after each target row of that mapping, when the percentage changes. Other formats are left alone.
void RotateBitmap1(TPVBitmap& bitmap, bool backgroundBit, const ProgressRec& progress, double angle);
/// The same for pv8g and pv8p pictures and alpha channels, with a byte background and no progress.
void RotateBitmap8(TPVBitmap& bitmap, std::uint8_t background, double angle);

/// Turns a picture and its alpha channel by angle, filling the uncovered area with background (a TColor; system
/// colours are resolved) and the alpha channel's with 0. antiAliasMode 0, and every format but pv24RGB and pv1g, take
/// the nearest-pixel rotation of any format; modes 2 and 3 (bilinear, bicubic) on a pv24RGB picture and an angle that
/// is not a whole multiple of 90 the smooth rotation; everything else the shear rotation with blending, whose alpha
/// channel turns by shears too (by nearest pixel under a pv1g picture). Progress is that of the picture, and in the
/// shear rotation that of its alpha channel as well. Nothing for an angle of 0.
void RotatePicture(TPVBitmap& bitmap, double angle, int antiAliasMode, std::uint32_t background,
                   const TPVProgressEvent& onProgress, void* sender);
