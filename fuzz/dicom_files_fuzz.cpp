// The DICOM reader through the loader's stream form. The first byte chooses the frame and whether the file's own
// pixel format is kept; the rest is the file. The library refuses a frame of more than a million pixels, its limit
// lowered for the run.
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
    io.Params.SetFrameIndex(choice >> 1);

    const TPVFileFormatInfo& format = ReaderOf(kFileTypeDICOM);
    if (!format.FrameCounter)
        std::abort();
    TPVMemStream counted(file, length);
    format.FrameCounter(counted);
    TPVIOParams params(io.Params);
    if (!ReadHeader(format, file, length, params))
        return 0;
    // The elements read travel with the parameters.
    TPVIOParams copy(params);
    if (copy.DICOMTags.Count() != params.DICOMTags.Count())
        std::abort();

    LoadAndCheck(io, bitmap, file, length, kFileTypeDICOM);
    return 0;
}
