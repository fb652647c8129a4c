// The icon and cursor readers through the loader's stream form. The first byte chooses the reader and the image read;
// the rest is the file.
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
    const int fileType = data[0] & 1 ? kFileTypeCUR : kFileTypeICO;

    TPVBitmap bitmap;
    TPictavoIO io;
    io.SetAttachedBitmap(&bitmap);
    io.Params.SetFrameIndex(data[0] >> 1 & 3);
    const TPVFileFormatInfo& format = ReaderOf(fileType);
    TPVIOParams params(io.Params);
    if (!ReadHeader(format, file, length, params))
        return 0;
    LoadAndCheck(io, bitmap, file, length, fileType);
    return 0;
}
