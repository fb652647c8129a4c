#include "imaging/bitmap_lab_conversion.h"

#include "imaging/bitmap.h"
#include "imaging/lab_colour.h"
#include "imaging/processor_cores.h"
#include "imaging/resampling_support.h"

#include <algorithm>
#include <cstdint>

namespace {

// Rows that several threads may read and write at once: not mapped from a file one at a time, nor built in a shared
// buffer.
bool RowsSafeFromThreads(const TPVBitmap& bitmap)
{
    return !bitmap.IsVirtual() && bitmap.Location() != pvFile;
}

}  // namespace

void ConvertLabRows(TPVBitmap& dest, TPVBitmap& source)
{
    const TPVPixelFormat from = source.GetPixelFormat();
    const TPVPixelFormat to = dest.GetPixelFormat();
    const bool toLab = from == pv24RGB && to == pvCIELab;
    const bool fromLab = from == pvCIELab && (to == pv24RGB || to == pv32RGB);
    if (!toLab && !fromLab)
        return;
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    const auto convert = [&](const std::uint8_t* s, std::uint8_t* d) {
        if (toLab)
            RGBRowToLab(s, d, width);
        else
            LabRowToRGB(s, d, width, to == pv32RGB ? 4 : 3);
    };

    // Each row is converted alone, so rows in memory are shared out among the cores in bands; the bytes are the same.
    // Only when every row is there: the work stops at the first row that is missing.
    constexpr int kRowsABand = 16;
    int bands = 1;
    if (RowsSafeFromThreads(source) && RowsSafeFromThreads(dest)) {
        bands = std::clamp(height / kRowsABand, 1, GetProcessorCoreCount());
        for (int y = 0; y < height && bands > 1; ++y)
            if (!source.Scanline(y) || !dest.Scanline(y))
                bands = 1;
    }
    if (bands == 1) {
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* s = source.Scanline(y);
            std::uint8_t* d = dest.Scanline(y);
            if (!s || !d)
                return;
            convert(s, d);
        }
        return;
    }
    const auto band = [&](int b) {
        const int first = static_cast<int>(static_cast<std::int64_t>(height) * b / bands);
        const int end = static_cast<int>(static_cast<std::int64_t>(height) * (b + 1) / bands);
        for (int y = first; y < end; ++y)
            convert(source.Scanline(y), dest.Scanline(y));
    };
    ThreadGroup helpers;
    for (int b = 1; b < bands; ++b)
        helpers.Start([&band, b] { band(b); });
    band(0);
    helpers.Join();
}
