/*
 * Works on a TPVBitmap one row at a time through Scanline, to recolour, invert or compare it. The
 * two routines that change pixels finish by releasing the mapped rows. The comparison first checks
 * the pictures' own rows, then applies the same row check to their alpha channels.
 */
#include "imaging/bitmap_helpers.h"

#include "imaging/bit_helpers.h"
#include "imaging/bitmap.h"

#include <cstring>
#include <vector>

void FillTransparentPixels(TPVBitmap& bitmap, std::uint32_t colour)
{
    if (bitmap.GetPixelFormat() != pv24RGB)
        return;
    TPVBitmap* alpha = bitmap.GetAlphaChannel();
    // Full marks a channel with no value below 255, so there is no zero to look for.
    if (!alpha || alpha->Full)
        return;
    const int width = bitmap.GetWidth();
    // Each cast keeps the low byte: 0x00FF8000 gives blue 0, green 128, red 255.
    const auto blue = static_cast<std::uint8_t>(colour);
    const auto green = static_cast<std::uint8_t>(colour >> 8);
    const auto red = static_cast<std::uint8_t>(colour >> 16);
    std::vector<std::uint8_t> alphaRow(static_cast<std::size_t>(width));
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        // In file storage a row address holds only until the next one is asked for, so the alpha row is copied out.
        std::memcpy(alphaRow.data(), alpha->Scanline(y), alphaRow.size());
        std::uint8_t* row = bitmap.Scanline(y);
        for (int x = 0; x < width; ++x)
            if (alphaRow[x] == 0) {
                row[3 * x] = blue;
                row[3 * x + 1] = green;
                row[3 * x + 2] = red;
            }
    }
    bitmap.ReleaseAllMappedRows();
}

void InvertBitmapBits(TPVBitmap& bitmap)
{
    // An odd last byte stays as it is: a row length of 75 inverts 74 bytes.
    const int bytes = bitmap.GetRowLen() / 2 * 2;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        InvertBytes(bitmap.Scanline(y), bytes);
    bitmap.ReleaseAllMappedRows();
}

namespace {

bool RowsEqual(TPVBitmap& a, TPVBitmap& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetRowLen() != b.GetRowLen())
        return false;
    const auto length = static_cast<std::size_t>(a.GetRowLen());
    std::vector<std::uint8_t> row(length);
    for (int y = 0; y < a.GetHeight(); ++y) {
        // Copied out first: two file-stored pictures may share one mapping buffer between calls.
        std::memcpy(row.data(), a.Scanline(y), length);
        if (std::memcmp(row.data(), b.Scanline(y), length) != 0)
            return false;
    }
    return true;
}

}  // namespace

bool BitmapsEqual(TPVBitmap& a, TPVBitmap& b)
{
    // Comparing presence first means that both channels exist when they are dereferenced below.
    if (a.HasAlphaChannel() != b.HasAlphaChannel() || !RowsEqual(a, b))
        return false;
    return !a.HasAlphaChannel() || RowsEqual(*a.AlphaChannel, *b.AlphaChannel);
}
