#pragma once

#include "imaging/pixel_formats.h"
#include "imaging/progress_record.h"

#include <cstdint>
#include <memory>

class RasterImage;

// Raster images as the library exchanges them with outside code: their depths, row lengths, whole copies and the
// widening of one-bit pictures to 24 bits.

/// The depths a raster image may be asked for. A raster image holds 1, 8, 24 or 32 bits; the others are named so that
/// depths read from elsewhere can be answered.
enum class RasterDepth : std::uint8_t { Device, Bits1, Bits4, Bits8, Bits15, Bits16, Bits24, Bits32, Custom };

/// Bits a pixel: 1, 4, 8, 15, 16, 24 or 32; 0 for the device's own and for a custom depth.
int PixelFormatBits(RasterDepth depth);
/// The library's pixel format for a depth: pv1g for one bit, pv8p for 4 and 8 bits, pv24RGB for every other.
TPVPixelFormat VclPixelFormatToPV(RasterDepth depth);
/// The bytes of one row at the depth, padded to whole 32-bit words; 0 for a depth without bits.
std::int64_t VclRowBytes(int width, RasterDepth depth);
/// The depth of a raster image; Device while it has none.
RasterDepth RasterImageDepth(const RasterImage& image);

/// Makes dest a 24-bit image of the one-bit source's size, each set bit white and each clear bit black, reporting
/// after row k of H the percent trunc(100 / (H + 0.5) x k). False, with dest untouched, when the source is not one
/// bit, or when the memory cannot be had.
bool ExpandTBitmap1To24(RasterImage& source, RasterImage& dest, const ProgressRec& progress = {});
/// Makes dest an exact copy of source: size, depth, colour table and every byte of every row. An empty source gives a
/// 1 x 1 image of its depth. False when the memory cannot be had.
bool CopyTBitmapPixels(RasterImage& source, RasterImage& dest);
/// A new image made by CopyTBitmapPixels; null when the memory cannot be had.
std::unique_ptr<RasterImage> CloneTBitmap(RasterImage& source);
