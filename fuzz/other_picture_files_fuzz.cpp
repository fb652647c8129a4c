// The readers of the further picture formats (icons, cursors, the portable maps, Targa, wireless and raw bitmaps, PCX,
// multi-page PCX and both kinds of metafile)
// through the loader's stream form, and the EXIF orientation reset of the lossless JPEG transforms. The first byte
// chooses the reader, the frame read and the size asked; the rest is the file. As for the main formats, the library
// refuses a picture of more than a million pixels, its limit lowered for the run.
#include "fuzz/fuzz_program.h"
#include "fuzz/picture_reading.h"
#include "imaging/jpeg_transform.h"

#include <cstdlib>
#include <iterator>

using namespace picture_reading;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    LowerPixelLimit();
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

    const TPVFileFormatInfo& format = ReaderOf(fileType);
    TPVIOParams params(io.Params);
    if (!ReadHeader(format, file, length, params))
        return 0;

    LoadAndCheck(io, bitmap, file, length, fileType);
    return 0;
}
