// The tags of a TIFF-structured file from any bytes, behind bytes of something else: the stream must be left where it
// stood, and a refused file must leave the parameters as they were.
#include "fuzz/fuzz_program.h"
#include "imaging/io_params.h"
#include "imaging/params_tags_reading.h"
#include "imaging/stream.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    if (size < 1)
        return 0;
    // The first byte says how many bytes of something else come before the file.
    const qint64 start = std::min<qint64>(data[0] % 16, static_cast<qint64>(size) - 1);
    TPVMemStream stream(data + 1, static_cast<qint64>(size) - 1);
    if (stream.Seek(start, SeekOrigin::Beginning) != start)
        return 0;
    TPVIOParams params;
    params.ImageDescription = "before";
    params.SetDpiX(77);
    const bool read = ReadParamsTags(stream, params);
    if (stream.Position() != start)
        std::abort();
    if (!read && (params.ImageDescription != "before" || params.DpiX != 77 || !params.Exif.Tags.isEmpty()))
        std::abort();
    return 0;
}
