// The data of an APP1 segment from any bytes: the EXIF block's directories, its maker note and its thumbnail are read,
// and what was read is written again as a block that must read once more.
#include "imaging/bitmap.h"
#include "imaging/exif_block.h"
#include "imaging/io_params.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    QByteArray segment = QByteArray("Exif\0\0", 6) + QByteArray(reinterpret_cast<const char*>(data), size);
    TPVIOParams params;
    if (!LoadExifFromSegment(segment.constData(), segment.size(), params))
        std::abort();
    const QByteArray again = SaveExifToBuffer(params, true);
    TPVIOParams read;
    if (!again.isEmpty() && !LoadExifFromSegment(again.constData(), again.size(), read))
        std::abort();
    return 0;
}
