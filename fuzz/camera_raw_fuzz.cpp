// The camera raw reader through the loader's stream form. The first byte chooses half size and the stored preview;
// the rest is the file. The library refuses a picture of more than a million pixels, its limit lowered for the run.
#include "fuzz/fuzz_program.h"
#include "fuzz/picture_reading.h"

using namespace picture_reading;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    LowerPixelLimit();
    if (size < 2)
        return 0;
    const std::uint8_t choice = data[0];
    const char* file = reinterpret_cast<const char*>(data) + 1;
    const qint64 length = static_cast<qint64>(size - 1);

    TPVBitmap bitmap;
    TPictavoIO io;
    io.SetAttachedBitmap(&bitmap);
    io.Params.RawHalfSize = (choice & 1) != 0;
    io.Params.SetUseEmbeddedThumbnail((choice & 2) != 0);

    const TPVFileFormatInfo& format = ReaderOf(kFileTypeCameraRAW);
    TPVIOParams params(io.Params);
    if (!ReadHeader(format, file, length, params))
        return 0;

    LoadAndCheck(io, bitmap, file, length, kFileTypeCameraRAW);
    return 0;
}
