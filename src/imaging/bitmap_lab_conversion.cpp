/*
 * Converts picture rows between RGB and Lab, either into a second picture or over the same
 * storage. ShareRowsOut hands out ranges of rows, and each range fetches its own row pointers. An
 * unsupported pair of formats returns before any row is touched.
 */
#include "imaging/bitmap_lab_conversion.h"

#include "imaging/bitmap.h"
#include "imaging/lab_colour.h"
#include "imaging/row_bands.h"

void ConvertLabRows(TPVBitmap& dest, TPVBitmap& source)
{
    const TPVPixelFormat from = source.GetPixelFormat();
    const TPVPixelFormat to = dest.GetPixelFormat();
    const bool toLab = from == pv24RGB && to == pvCIELab;
    const bool fromLab = from == pvCIELab && (to == pv24RGB || to == pv32RGB);
    if (!toLab && !fromLab)
        return;
    const int width = source.GetWidth();
    ShareRowsOut(source, dest, source.GetHeight(), 16, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const std::uint8_t* s = source.Scanline(y);
            std::uint8_t* d = dest.Scanline(y);
            // Leaves only this range of rows; its remaining rows stay unconverted.
            if (!s || !d)
                return;
            if (toLab)
                RGBRowToLab(s, d, width);
            else
                LabRowToRGB(s, d, width, to == pv32RGB ? 4 : 3);
        }
    });
}

bool LabConvertsInPlace(TPVPixelFormat from, TPVPixelFormat to)
{
    // pv32RGB is excluded because its pixels are wider: writing four bytes for pixel 0 would
    // overwrite byte 3, where the unread pixel 1 starts.
    return (from == pv24RGB && to == pvCIELab) || (from == pvCIELab && to == pv24RGB);
}

void ConvertLabRowsInPlace(TPVBitmap& bitmap, TPVPixelFormat to)
{
    if (!LabConvertsInPlace(bitmap.GetPixelFormat(), to))
        return;
    // The check above leaves two pairs, so the target alone decides the direction.
    const bool toLab = to == pvCIELab;
    const int width = bitmap.GetWidth();
    ShareRowsOut(bitmap, bitmap, bitmap.GetHeight(), 16, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            std::uint8_t* row = bitmap.Scanline(y);
            if (!row)
                return;
            if (toLab)
                RGBRowToLab(row, row, width);
            else
                LabRowToRGB(row, row, width, 3);
        }
    });
}
