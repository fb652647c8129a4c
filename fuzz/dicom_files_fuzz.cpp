// The DICOM reader through the loader's stream form. The first byte chooses the frame and whether the file's own
// pixel format is kept; the rest is the file. A frame of more than a million pixels is not decoded.
#include "fuzz/fuzz_program.h"
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"
#include "imaging/stream.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    if (size < 2)
        return 0;
    const std::uint8_t choice = data[0];
    const char* file = reinterpret_cast<const char*>(data) + 1;
    const qint64 length = static_cast<qint64>(size - 1);

    TPVBitmap bitmap;
    TPictavoIO io;
    io.SetAttachedBitmap(&bitmap);
    io.Params.NativePixelFormat = (choice & 1) != 0;
    io.Params.SetFrameIndex(choice >> 1);

    const TPVFileFormatInfo* format = FindFileFormatByType(kFileTypeDICOM);
    if (!format || !format->ReadFunction || !format->FrameCounter)
        std::abort();
    TPVMemStream counted(file, length);
    format->FrameCounter(counted);
    TPVMemStream header(file, length);
    TPVIOParams params(io.Params);
    if (!format->ReadFunction(nullptr, header, params, {}, true))
        return 0;
    if (static_cast<std::int64_t>(params.OriginalWidth) * params.OriginalHeight > 1'000'000)
        return 0;
    // The elements read travel with the parameters.
    TPVIOParams copy(params);
    if (copy.DICOMTags.Count() != params.DICOMTags.Count())
        std::abort();

    TPVMemStream stream(file, length);
    const bool loaded = io.LoadFromStreamFormat(stream, kFileTypeDICOM);
    if (loaded == io.Aborting())
        std::abort();
    if (loaded && (bitmap.IsEmpty() || bitmap.GetWidth() != io.Params.Width || bitmap.GetHeight() != io.Params.Height))
        std::abort();
    if (loaded)
        bitmap.GetPixelAsRGB(bitmap.GetWidth() - 1, bitmap.GetHeight() - 1);
    return 0;
}
