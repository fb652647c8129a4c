// The JPEG 2000 readers, of the JP2 file and of the bare code stream, through the loader's stream form. The first byte
// chooses the reader and the native pixel format; the rest is the file. As for the other formats, the library refuses
// a picture of more than a million pixels, its limit lowered for the run.
#include "fuzz/fuzz_program.h"
#include "fuzz/picture_reading.h"

#include <cstdlib>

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
    const int fileType = choice & 1 ? kFileTypeJPEG2000CodeStream : kFileTypeJPEG2000;

    TPVBitmap bitmap;
    TPictavoIO io;
    io.SetAttachedBitmap(&bitmap);
    io.Params.NativePixelFormat = (choice & 2) != 0;

    const TPVFileFormatInfo& format = ReaderOf(fileType);
    TPVIOParams params(io.Params);
    if (!ReadHeader(format, file, length, params))
        return 0;

    const bool loaded = LoadAndCheck(io, bitmap, file, length, fileType);
    if (!loaded && !bitmap.IsEmpty())
        std::abort();
    if (loaded && bitmap.HasAlphaChannel())
        bitmap.GetAlphaPixel(bitmap.GetWidth() - 1, bitmap.GetHeight() - 1);
    return 0;
}
