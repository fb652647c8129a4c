// A layers file opened by the input/output component without a view: a refused file leaves its picture as it was,
// byte for byte; an accepted one was detected as a layers file and its parameters give the background layer's size.
#include "fuzz/fuzz_program.h"
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/global_settings.h"
#include "imaging/picture_io.h"
#include "imaging/stream.h"

#include <cstdlib>

namespace {

QByteArray Raw(TPVBitmap& bitmap)
{
    QByteArray bytes(bitmap.RawRecordSize(), '\0');
    bitmap.SaveRawToStream(bytes.data(), bytes.size(), nullptr, false);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    GetGlobalSettings().MaxFilePixels = std::int64_t{1} << 20;
    TPVBitmap picture(7, 5, pv24RGB);
    picture.Fill(0x123456);
    picture.SetAlphaPixel(1, 1, 7);
    const QByteArray before = Raw(picture);
    auto io = TPictavoIO::CreateForBitmap(picture);
    TPVMemStream stream(data, static_cast<qint64>(size));
    const bool detected = DetectStreamFormat(stream) == kFileTypeLayers;
    if (!io->LoadFromStreamFormat(stream, kFileTypeLayers)) {
        if (Raw(picture) != before)
            std::abort();
        return 0;
    }
    if (!detected || io->Params.Width != io->Params.OriginalWidth || io->Params.Height != io->Params.OriginalHeight)
        std::abort();
    return 0;
}
