// The HD Photo reader through the registry, the parameters alone: an answer of true must come with a size the file
// may have, and the stream must be left where it stood.
#include "fuzz/fuzz_program.h"
#include "fuzz/picture_reading.h"

#include <cstdlib>

using namespace picture_reading;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    LowerPixelLimit();
    const TPVFileFormatInfo& format = ReaderOf(kFileTypeHDPhoto);
    TPVIOParams params;
    TPVMemStream stream(data, static_cast<qint64>(size));
    const bool read = format.ReadFunction(nullptr, stream, params, {}, true);
    if (stream.Position() != 0)
        std::abort();
    if (read && (params.Width <= 0 || params.Height <= 0 || params.FileType != kFileTypeHDPhoto))
        std::abort();
    return 0;
}
