#pragma once

// What the picture reader targets share: the registry's reader of a format, its parameters read from the header
// alone, and the load through the loader's stream form with the checks that every result must pass.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/global_settings.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"
#include "imaging/stream.h"

#include <cstdint>
#include <cstdlib>

namespace picture_reading {

/// The library's limit on the pixels a file may ask for, lowered for the run from a gigapixel, so that a short input
/// cannot make it ask for gigabytes while the readers' own checks of that limit are run.
constexpr std::int64_t kMostPixels = 1'000'000;

/// Lowers the limit; called on every input, since a reader's test of settings may have made new ones.
inline void LowerPixelLimit()
{
    GetGlobalSettings().MaxFilePixels = kMostPixels;
}

/// The registry's entry of the type; aborts when it has no reader, for every type a target names must have one.
inline const TPVFileFormatInfo& ReaderOf(int fileType)
{
    const TPVFileFormatInfo* format = FindFileFormatByType(fileType);
    if (!format || !format->ReadFunction)
        std::abort();
    return *format;
}

/// Reads the parameters alone into params, which hold what is asked; false when the reader refuses the header.
inline bool ReadHeader(const TPVFileFormatInfo& format, const char* file, qint64 length, TPVIOParams& params)
{
    TPVMemStream header(file, length);
    return format.ReadFunction(nullptr, header, params, {}, true);
}

/// Loads the file through the loader's stream form and answers whether it loaded. Aborts when the result contradicts
/// itself: loaded and aborting at once, or a picture that is empty or not of the size the parameters say; then reads
/// the last pixel, so that a picture smaller than it claims shows.
inline bool LoadAndCheck(TPictavoIO& io, TPVBitmap& bitmap, const char* file, qint64 length, int fileType)
{
    TPVMemStream stream(file, length);
    const bool loaded = io.LoadFromStreamFormat(stream, fileType);
    if (loaded == io.Aborting())
        std::abort();
    if (loaded && (bitmap.IsEmpty() || bitmap.GetWidth() != io.Params.Width || bitmap.GetHeight() != io.Params.Height))
        std::abort();
    if (loaded)
        bitmap.GetPixelAsRGB(bitmap.GetWidth() - 1, bitmap.GetHeight() - 1);
    return loaded;
}

}  // namespace picture_reading
