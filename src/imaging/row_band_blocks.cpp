/*
 * Splits a long run of rows into blocks so that progress can be reported from the calling thread
 * between them.
 */
#include "imaging/row_band_blocks.h"

#include "imaging/processor_cores.h"
#include "imaging/row_bands.h"

#include <algorithm>

void ShareRowsOutInBlocks(TPVBitmap& source, TPVBitmap& dest, int first, int end, int minimumRows,
                          const std::function<void(int bandFirst, int bandEnd)>& work,
                          const std::function<void(int done)>& rowDone)
{
    // Leaves room for two smallest bands a core: with minimumRows 16 and 8 cores a block is 256
    // rows; small products are raised to 64.
    const int block = std::max(64, 2 * std::max(minimumRows, 1) * GetProcessorCoreCount());
    for (int start = first; start < end; start += block) {
        const int count = std::min(block, end - start);
        ShareRowsOut(source, dest, count, minimumRows,
                     [&](int bandFirst, int bandEnd) { work(start + bandFirst, start + bandEnd); });
        if (rowDone)
            for (int y = start; y < start + count; ++y)
                rowDone(y - first + 1);
    }
}
