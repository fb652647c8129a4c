// The JPEG 2000 readers, of the JP2 file and of the bare code stream, through the loader's stream form. The first byte
// chooses the reader and the native pixel format; the rest is the file. As for the other formats, a picture of more
// than a million pixels (here samples of all components, counted four to a pixel) is not decoded.
#include "fuzz/fuzz_program.h"
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"
#include "imaging/stream.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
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

    const TPVFileFormatInfo* format = FindFileFormatByType(fileType);
    if (!format || !format->ReadFunction)
        std::abort();
    TPVMemStream header(file, length);
    TPVIOParams params(io.Params);
    if (!format->ReadFunction(nullptr, header, params, {}, true))
        return 0;
    if (static_cast<double>(params.Width) * params.Height * std::max(params.SamplesPerPixel, 1) > 4'000'000)
        return 0;

    TPVMemStream stream(file, length);
    const bool loaded = io.LoadFromStreamFormat(stream, fileType);
    if (loaded == io.Aborting())
        std::abort();
    if (loaded && (bitmap.IsEmpty() || bitmap.GetWidth() != io.Params.Width || bitmap.GetHeight() != io.Params.Height))
        std::abort();
    if (!loaded && !bitmap.IsEmpty())
        std::abort();
    if (loaded) {
        bitmap.GetPixelAsRGB(bitmap.GetWidth() - 1, bitmap.GetHeight() - 1);
        if (bitmap.HasAlphaChannel())
            bitmap.GetAlphaPixel(bitmap.GetWidth() - 1, bitmap.GetHeight() - 1);
    }
    return 0;
}
