// The picture file readers: JPEG, PNG, BMP, GIF and TIFF through the loader's stream form. The first byte chooses the
// reader (or detection by content), the native pixel format, the JPEG scale and the frame read; the rest is the file.
// The parameters are read first; the library refuses a picture of more than a million pixels, its limit lowered for
// the run, so that a short input cannot make the run ask for gigabytes.
#include "fuzz/fuzz_program.h"
#include "fuzz/picture_reading.h"

using namespace picture_reading;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    LowerPixelLimit();
    if (size < 2)
        return 0;
    static constexpr int kReaders[8] = {kFileTypeNone, kFileTypeJPEG, kFileTypePNG,  kFileTypeBMP,
                                        kFileTypeGIF,  kFileTypeTIFF, kFileTypeNone, kFileTypeNone};
    const std::uint8_t choice = data[0];
    const char* file = reinterpret_cast<const char*>(data) + 1;
    const qint64 length = static_cast<qint64>(size - 1);

    TPVMemStream probe(file, length);
    int fileType = kReaders[choice & 7];
    if (fileType == kFileTypeNone)
        fileType = DetectStreamFormat(probe);
    if (fileType == kFileTypeNone)
        return 0;

    TPVBitmap bitmap;
    TPictavoIO io;
    io.SetAttachedBitmap(&bitmap);
    io.Params.NativePixelFormat = (choice & 8) != 0;
    io.Params.JpegScale = (choice >> 4) % 5;
    io.Params.SetFrameIndex(choice >> 6);
    io.Params.Width = 50;
    io.Params.Height = 40;

    // Detection may name a format that has no reader.
    const TPVFileFormatInfo* format = FindFileFormatByType(fileType);
    if (!format || !format->ReadFunction)
        return 0;
    TPVIOParams params(io.Params);
    if (!ReadHeader(*format, file, length, params))
        return 0;

    LoadAndCheck(io, bitmap, file, length, fileType);
    return 0;
}
