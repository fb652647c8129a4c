// A TIFF-structured file from any bytes, behind bytes of something else, given the tags and EXIF data of a
// photograph: a file that cannot be read whole must stay byte for byte as it was, with the stream where it stood, and a
// rewritten one must carry the tags and the EXIF directory in its main directory.
#include "imaging/io_params.h"
#include "imaging/params_tags_injection.h"
#include "imaging/stream.h"
#include "imaging/tiff_directory_reader.h"
#include "imaging/tiff_field_types.h"

#include <QBuffer>

#include <cstdlib>

namespace {

QByteArray Little(uint32_t value, int bytes)
{
    QByteArray data;
    for (int k = 0; k < bytes; ++k)
        data += static_cast<char>(value >> (8 * k));
    return data;
}

TPVIOParams Photograph()
{
    TPVIOParams params;
    params.Exif.HasData = true;
    params.Exif.Tags.insert(271, {tftAscii, QByteArray("Panasonic", 10)});
    params.Exif.Tags.insert(318, {tftRational, Little(313, 4) + Little(1000, 4) + Little(329, 4) + Little(1000, 4)});
    params.Exif.Tags.insert(33434, {tftRational, Little(1, 4) + Little(250, 4)});
    params.Exif.GpsTags.insert(1, {tftAscii, QByteArray("N", 2)});
    const QByteArray note = QByteArray("Panasonic\0\0\0", 12) + Little(1, 2) + Little(0x51, 2) + Little(tftAscii, 2) +
                            Little(8, 4) + Little(12 + 2 + 12 + 4, 4) + Little(0, 4) + QByteArray("LUMIX G\0", 8);
    TPVMemStream stream(note.constData(), note.size());
    params.MakerNote.ReadFromStream(stream, note.size(), true, 0);
    params.ImageDescription = "fuzz";
    params.SetDpiX(300);
    return params;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Rewriting copies every strip, which overlapping strips of a large input make quadratic; small inputs only.
    if (size > 8192)
        return 0;
    static const TPVIOParams params = Photograph();
    const QByteArray before = QByteArray("lead") + QByteArray(reinterpret_cast<const char*>(data), size);
    QByteArray bytes = before;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    TPVDeviceStream stream(buffer);
    stream.Seek(4, SeekOrigin::Beginning);
    if (!InjectParamsTags(stream, params)) {
        if (bytes != before || stream.Position() != 4)
            std::abort();
        return 0;
    }
    if (!bytes.startsWith("lead") || stream.Position() != bytes.size())
        std::abort();
    // The main directory is read as any reader would; the pages as a whole need not load again, since an old-style
    // JPEG page is written with the scan entry that readers of such pages expect.
    TPVMemStream written(bytes.constData() + 4, bytes.size() - 4);
    TPVTIFFIFDReader reader;
    reader.Stream = &written;
    reader.LittleEndian = bytes.mid(4, 2) == "II";
    const uint32_t first = static_cast<uint8_t>(bytes[8]) << (reader.LittleEndian ? 0 : 24) |
                           static_cast<uint8_t>(bytes[9]) << (reader.LittleEndian ? 8 : 16) |
                           static_cast<uint8_t>(bytes[10]) << (reader.LittleEndian ? 16 : 8) |
                           static_cast<uint8_t>(bytes[11]) << (reader.LittleEndian ? 24 : 0);
    int directories = 0;
    if (!reader.ReadIFD(0, directories, first) || reader.FindTag(271) < 0 || reader.FindTag(270) < 0 ||
        reader.FindTag(34665) < 0)
        std::abort();
    return 0;
}
