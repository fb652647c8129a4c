// The colour dialog's custom colours from any settings text: whatever it holds, writing what was read and reading it
// again must give the same colours, each within 24 bits.
#include "imaging/custom_colours.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    CustomColours start;
    start.fill(0xFFFFFF);
    const CustomColours read =
        ReadCustomColours(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), start);
    for (const TColor colour : read)
        if (colour > 0xFFFFFF)
            std::abort();
    if (ReadCustomColours(CustomColoursText(read), {}) != read)
        std::abort();
    return 0;
}
