#include "imaging/row_bands.h"

#include "imaging/bitmap.h"
#include "imaging/processor_cores.h"
#include "imaging/resampling_support.h"

#include <algorithm>
#include <cstdint>

bool RowsSafeFromThreads(const TPVBitmap& bitmap)
{
    return !bitmap.IsVirtual() && bitmap.Location() != pvFile;
}

void ShareRowsOut(TPVBitmap& source, TPVBitmap& dest, int height, int minimumRows,
                  const std::function<void(int first, int end)>& work)
{
    int bands = 1;
    if (RowsSafeFromThreads(source) && RowsSafeFromThreads(dest)) {
        bands = std::clamp(height / std::max(1, minimumRows), 1, GetProcessorCoreCount());
        for (TPVBitmap* picture : {&source, &dest})
            for (int y = 0; y < picture->GetHeight() && bands > 1; ++y)
                if (!picture->Scanline(y))
                    bands = 1;
    }
    if (bands == 1) {
        work(0, height);
        return;
    }
    const auto band = [&](int b) {
        work(static_cast<int>(static_cast<std::int64_t>(height) * b / bands),
             static_cast<int>(static_cast<std::int64_t>(height) * (b + 1) / bands));
    };
    ThreadGroup helpers;
    for (int b = 1; b < bands; ++b)
        helpers.Start([&band, b] { band(b); });
    band(0);
    helpers.Join();
}
