// The readers of the further picture formats (icons, cursors, the portable maps, Targa, wireless and raw bitmaps, PCX,
// multi-page PCX and both kinds of metafile)
// through the loader's stream form, and the EXIF orientation reset of the lossless JPEG transforms. The first byte
// chooses the reader, the frame read and the size asked; the rest is the file. As for the main formats, a picture of
// more than a million pixels is not decoded.
#include "fuzz/fuzz_program.h"
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/jpeg_transform.h"
#include "imaging/picture_io.h"
#include "imaging/stream.h"

#include <cstdlib>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    if (size < 2)
        return 0;
    static constexpr int kReaders[] = {kFileTypeICO,  kFileTypeCUR,       kFileTypePXM, kFileTypeTarga,
                                       kFileTypeWBMP, kFileTypeRawBitmap, kFileTypePCX, kFileTypeMultiPagePCX,
                                       kFileTypeWMF,  kFileTypeEMF,       kFileTypeNone};
    constexpr int kChoices = static_cast<int>(std::size(kReaders));
    const std::uint8_t choice = data[0];
    const char* file = reinterpret_cast<const char*>(data) + 1;
    const qint64 length = static_cast<qint64>(size - 1);
    const int fileType = kReaders[choice % kChoices];
    const int rest = choice / kChoices;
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
    io.Params.NativePixelFormat = (rest & 1) != 0;
    io.Params.SetFrameIndex(rest >> 1 & 3);
    // Metafiles are drawn at a size asked, or their own.
    io.Params.Width = rest & 8 ? 64 : 0;
    io.Params.Height = rest & 16 ? 48 : 0;

    const TPVFileFormatInfo* format = FindFileFormatByType(fileType);
    if (!format || !format->ReadFunction)
        std::abort();
    TPVMemStream header(file, length);
    TPVIOParams params(io.Params);
    if (!format->ReadFunction(nullptr, header, params, {}, true))
        return 0;
    if (static_cast<std::int64_t>(params.OriginalWidth) * params.OriginalHeight > 1'000'000 ||
        static_cast<std::int64_t>(params.Width) * params.Height > 1'000'000)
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
