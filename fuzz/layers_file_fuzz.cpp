// A layers file opened by the input/output component without a view: a refused file leaves its picture as it was,
// byte for byte; an accepted one gives a picture at least as large as the background layer its parameters name.
#include "fuzz/fuzz_program.h"
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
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
    if (!detected || picture.GetWidth() < io->Params.Width || picture.GetHeight() < io->Params.Height)
        std::abort();
    return 0;
}
