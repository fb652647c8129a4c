/*
 * Translates between depth codes, bit counts and library pixel formats, and copies or widens whole
 * raster images. CloneTBitmap relies on CopyTBitmapPixels, which, like ExpandTBitmap1To24, first
 * brings dest to the needed size and depth and then writes its rows.
 */
#include "imaging/raster_image_helpers.h"

#include "imaging/bit_helpers.h"
#include "imaging/raster_image.h"

#include <cmath>
#include <cstring>

int PixelFormatBits(RasterDepth depth)
{
    switch (depth) {
    case RasterDepth::Bits1: return 1;
    case RasterDepth::Bits4: return 4;
    case RasterDepth::Bits8: return 8;
    case RasterDepth::Bits15: return 15;
    case RasterDepth::Bits16: return 16;
    case RasterDepth::Bits24: return 24;
    case RasterDepth::Bits32: return 32;
    default: return 0;
    }
}

TPVPixelFormat VclPixelFormatToPV(RasterDepth depth)
{
    switch (depth) {
    case RasterDepth::Bits1: return pv1g;
    case RasterDepth::Bits4:
    case RasterDepth::Bits8: return pv8p;
    default: return pv24RGB;
    }
}

std::int64_t VclRowBytes(int width, RasterDepth depth)
{
    // One-bit rows of 33 pixels need 33 bits, which pad to 64, so the result is 8 bytes.
    return RowBytes(width, PixelFormatBits(depth), 32);
}

RasterDepth RasterImageDepth(const RasterImage& image)
{
    switch (image.Bits()) {
    case 1: return RasterDepth::Bits1;
    case 8: return RasterDepth::Bits8;
    case 24: return RasterDepth::Bits24;
    case 32: return RasterDepth::Bits32;
    default: return RasterDepth::Device;
    }
}

bool ExpandTBitmap1To24(RasterImage& source, RasterImage& dest, const ProgressRec& progress)
{
    if (source.Bits() != 1)
        return false;
    const int width = source.Width();
    const int height = source.Height();
    // Shrinking to one pixel first means the depth change converts a single pixel instead of a
    // whole picture that is about to be overwritten. Source must be another image, since dest
    // loses its pixels here.
    if (!dest.SetSize(1, 1) || !dest.SetBits(24) || !dest.SetSize(width, height))
        return false;
    for (int y = 0; y < height; ++y) {
        ExpandBitRow(source.Row(y), dest.Row(y), width);
        // The added 0.5 keeps the last row below 100: four rows report 22, 44, 66 and 88.
        progress.Report(static_cast<int>(std::trunc(100 / (height + 0.5) * (y + 1))));
    }
    return true;
}

bool CopyTBitmapPixels(RasterImage& source, RasterImage& dest)
{
    if (&source == &dest)
        return true;
    // A source without a depth takes dest's, and 24 if neither has one; such a source also has no
    // pixels, so it ends in the branch below.
    const int bits = source.Bits() ? source.Bits() : dest.Bits() ? dest.Bits() : 24;
    if (source.Width() == 0 || source.Height() == 0)
        return dest.SetSize(1, 1) && dest.SetBits(bits);
    if (source.Width() != dest.Width() || source.Height() != dest.Height() || bits != dest.Bits()) {
        if (!dest.SetSize(1, 1) || !dest.SetBits(bits) || !dest.SetSize(source.Width(), source.Height()))
            return false;
    }
    // A copy whose indices pointed into another colour table would not be a copy.
    if (bits <= 8)
        dest.SetColorTable(source.ColorTable());
    // Equal width and depth give equal row lengths, so one block copy covers all rows with their
    // padding: 3 rows of 5 pixels at 24 bits are 3 x 16 = 48 bytes.
    const qsizetype bytes = source.BytesPerLine() * source.Height();
    std::memcpy(dest.Row(0), source.Row(0), static_cast<std::size_t>(bytes));
    return true;
}

std::unique_ptr<RasterImage> CloneTBitmap(RasterImage& source)
{
    auto copy = std::make_unique<RasterImage>();
    if (!CopyTBitmapPixels(source, *copy))
        return nullptr;
    return copy;
}
