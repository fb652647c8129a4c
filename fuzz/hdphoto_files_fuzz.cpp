// The HD Photo reader through the loader's stream form, the whole picture. The first byte chooses the native pixel
// format and whether the frame's thumbnail is asked for; the rest is the file. As for the other formats, the library
// refuses a picture of more than a million pixels, its limit lowered for the run.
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

    TPVBitmap bitmap;
    TPictavoIO io;
    io.SetAttachedBitmap(&bitmap);
    io.Params.NativePixelFormat = (choice & 1) != 0;
    io.Params.FrameThumbnail = (choice & 2) != 0;

    const bool loaded = LoadAndCheck(io, bitmap, file, length, kFileTypeHDPhoto);
    if (!loaded && !bitmap.IsEmpty())
        std::abort();
    return 0;
}
