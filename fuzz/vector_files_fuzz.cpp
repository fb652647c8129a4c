// Vector objects files and layers-and-objects files (the first byte chooses) read by the input/output component into
// a picture, their objects drawn in: a refused one leaves the picture as it was, byte for byte. Texts are drawn with
// the fonts of a desktop program, so the run has one.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/global_settings.h"
#include "imaging/picture_io.h"
#include "imaging/stream.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct DrawingProgram {
    QTemporaryDir Home;
    int Argc = 1;
    char Name[5] = "fuzz";
    char* Argv[2] = {Name, nullptr};
    std::unique_ptr<QGuiApplication> Application;

    DrawingProgram()
    {
        qputenv("HOME", Home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (Home.path() + "/.local/share").toUtf8());
        qputenv("XDG_CONFIG_HOME", (Home.path() + "/.config").toUtf8());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        Application = std::make_unique<QGuiApplication>(Argc, Argv);
    }
};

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
    // Never freed: the fonts' caches live as long as the application, and the run ends without taking it down.
    static const DrawingProgram* program = new DrawingProgram;
    (void)program;
    // A few bytes of either type may ask for a picture of any size up to the limit (a drawing's extent, a layer's
    // display size), and each of its pixels is drawn or resampled, which under the fuzzer's instrumentation costs up
    // to 30 microseconds: a million of them took half a minute. Pictures of 128 x 128 pixels reach every path.
    GetGlobalSettings().MaxFilePixels = std::int64_t{1} << 14;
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
