// Vector objects files and layers-and-objects files (the first byte chooses) read by the input/output component into
// a picture: a refused one leaves the picture as it was, byte for byte.
#include "fuzz/fuzz_program.h"
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/global_settings.h"
#include "imaging/picture_io.h"
#include "imaging/stream.h"

#include <cstdlib>
#include <cstring>

namespace {

QByteArray PictureState(TPVBitmap& bitmap)
{
    QByteArray bytes = QByteArray::number(bitmap.GetWidth()) + 'x' + QByteArray::number(bitmap.GetHeight()) + ':';
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        bytes.append(reinterpret_cast<const char*>(bitmap.Scanline(y)), bitmap.GetRowLen());
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    GetGlobalSettings().MaxFilePixels = std::int64_t{1} << 20;
    if (size < 1)
        return 0;
    const int type = (data[0] & 1) != 0 ? kFileTypeLayersAndObjects : kFileTypeVectorObjects;
    TPVBitmap picture(7, 5, pv24RGB);
    picture.Fill(0x2040A0);
    const QByteArray before = PictureState(picture);
    auto io = TPictavoIO::CreateForBitmap(picture);
    TPVMemStream stream(data + 1, static_cast<qint64>(size - 1));
    if (!io->LoadFromStreamFormat(stream, type)) {
        if (PictureState(picture) != before)
            std::abort();
        return 0;
    }
    if (io->Params.FileType != type || picture.IsEmpty())
        std::abort();
    return 0;
}
