// The portable maps' reader through the loader's stream form. The first byte asks for the file's own pixel format or
// colour; the rest is the file.
// As for the other formats, the limit on a file's pixels is lowered to a million.
#include "fuzz/fuzz_program.h"
#include "fuzz/picture_reading.h"

using namespace picture_reading;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    LowerPixelLimit();
    if (size < 2)
        return 0;
    const char* file = reinterpret_cast<const char*>(data) + 1;
    const qint64 length = static_cast<qint64>(size - 1);

    TPVBitmap bitmap;
    TPictavoIO io;
    io.SetAttachedBitmap(&bitmap);
    io.Params.NativePixelFormat = (data[0] & 1) != 0;
    const TPVFileFormatInfo& format = ReaderOf(kFileTypePXM);
    TPVIOParams params(io.Params);
    if (!ReadHeader(format, file, length, params))
        return 0;
    LoadAndCheck(io, bitmap, file, length, kFileTypePXM);
    return 0;
}
