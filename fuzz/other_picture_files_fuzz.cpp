// The readers of the further picture formats (icons, cursors, the portable maps, Targa, wireless and raw bitmaps, PCX
// and multi-page PCX)
// through the loader's stream form, and the EXIF orientation reset of the lossless JPEG transforms. The first byte
// chooses the reader and the frame read; the rest is the file. As for the main formats, a picture of more than a
// million pixels is not decoded.
#include "fuzz/fuzz_program.h"
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/jpeg_transform.h"
#include "imaging/picture_io.h"
#include "imaging/stream.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    if (size < 2)
        return 0;
    static constexpr int kReaders[8] = {kFileTypeICO,  kFileTypeCUR,       kFileTypePXM, kFileTypeTarga,
                                        kFileTypeWBMP, kFileTypeRawBitmap, kFileTypePCX, kFileTypeNone};
    const std::uint8_t choice = data[0];
    const char* file = reinterpret_cast<const char*>(data) + 1;
    const qint64 length = static_cast<qint64>(size - 1);
    int fileType = kReaders[choice & 7];
    if (fileType == kFileTypePCX && (choice & 64))
        fileType = kFileTypeMultiPagePCX;
    if (fileType == kFileTypeNone) {
        QByteArray jpeg(file, static_cast<qsizetype>(length));
        ResetJpegExifOrientation(jpeg);
        if (jpeg.size() != length)
            std::abort();
        return 0;
    }

    TPVBitmap bitmap;
    TPictavoIO io;
    io.SetAttachedBitmap(&bitmap);
    io.Params.NativePixelFormat = (choice & 8) != 0;
    io.Params.SetFrameIndex((choice >> 4) & 3);

    const TPVFileFormatInfo* format = FindFileFormatByType(fileType);
    if (!format || !format->ReadFunction)
        std::abort();
    TPVMemStream header(file, length);
    TPVIOParams params(io.Params);
    if (!format->ReadFunction(nullptr, header, params, {}, true))
        return 0;
    if (static_cast<std::int64_t>(params.OriginalWidth) * params.OriginalHeight > 1'000'000)
        return 0;

    TPVMemStream stream(file, length);
    const bool loaded = io.LoadFromStreamFormat(stream, fileType);
    if (loaded == io.Aborting())
        std::abort();
    if (loaded && (bitmap.IsEmpty() || bitmap.GetWidth() != io.Params.Width || bitmap.GetHeight() != io.Params.Height))
        std::abort();
    if (loaded)
        bitmap.GetPixelAsRGB(bitmap.GetWidth() - 1, bitmap.GetHeight() - 1);
    return 0;
}
