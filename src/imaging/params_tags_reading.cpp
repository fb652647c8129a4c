/*
 * Reads the metadata of a TIFF-structured file that starts at the stream's position into the
 * parameters. The header is checked first, then the main directory is read through a view that
 * shifts its offsets. The EXIF loader, the resolution and the library's annotation follow in that
 * order. All of them share one stream, so its position is put back to the start before the loader
 * runs and again at the end.
 */
#include "imaging/params_tags_reading.h"

#include "imaging/exif_block.h"
#include "imaging/global_settings.h"
#include "imaging/io_params.h"
#include "imaging/library_context.h"
#include "imaging/stream.h"
#include "imaging/tiff_directory_reader.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint16_t kXResolution = 282;
constexpr std::uint16_t kYResolution = 283;
constexpr std::uint16_t kResolutionUnit = 296;
constexpr int kUnitNone = 1;
constexpr int kUnitCentimetre = 3;

/// A view of a stream whose position 0 is the file's start, so that the offsets read from it count from there.
class FileView final : public TPVStream {
public:
    FileView(TPVStream& stream, qint64 base) : stream_(stream), base_(base) {}
    qint64 Read(void* buffer, qint64 count) override { return stream_.Read(buffer, count); }
    qint64 Write(const void*, qint64) override { return 0; }
    // Only offsets from the beginning are shifted, but the answer always counts from the base:
    // with base 100, seeking to 8 goes to 108 and returns 8. A place before the base gives -1.
    qint64 Seek(qint64 offset, SeekOrigin origin) override
    {
        if (origin == SeekOrigin::Beginning)
            offset += base_;
        const qint64 at = stream_.Seek(offset, origin);
        return at < base_ ? -1 : at - base_;
    }
    qint64 Remaining() override { return stream_.Remaining(); }

private:
    TPVStream& stream_;
    qint64 base_;
};

/// The resolution of the main directory in pixels per inch, into params when the file gives a usable one.
void ReadResolution(TPVTIFFIFDReader& directory, TPVIOParams& params)
{
    const int unit = static_cast<int>(directory.ReadInteger(kResolutionUnit, 0, 2));
    const double x = directory.ReadRational(kXResolution, 0, 0);
    const double y = directory.ReadRational(kYResolution, 0, 0);
    // Unit 1 gives only the ratio of the axes, not a density. The form !(x > 0) also turns away
    // NaN, which x <= 0 would let through.
    if (unit == kUnitNone || !(x > 0) || !(y > 0))
        return;
    const double factor = unit == kUnitCentimetre ? 2.54 : 1.0;
    // The limit keeps the conversion to int in range, and one axis beyond it leaves both unset.
    // For 118.11 per centimetre, 299.9994 plus 0.5 is cut to 300.
    if (x * factor < 1e6 && y * factor < 1e6) {
        params.DpiX = static_cast<int>(x * factor + 0.5);
        params.DpiY = static_cast<int>(y * factor + 0.5);
    }
}

}  // namespace

bool ReadParamsTags(TPVStream& stream, TPVIOParams& params)
{
    return ReadParamsTags(stream, params, CurrentLibraryContext().Settings());
}

// True means that the main directory was read, not that any tag was found in it.
bool ReadParamsTags(TPVStream& stream, TPVIOParams& params, const TPVPictavoGlobalSettings& settings)
{
    const qint64 start = stream.Position();
    if (start < 0)
        return false;
    unsigned char header[8] = {};
    const qint64 got = stream.Read(header, 8);
    stream.Seek(start, SeekOrigin::Beginning);
    if (got != 8)
        return false;
    const bool little = header[0] == 'I' && header[1] == 'I';
    const bool big = header[0] == 'M' && header[1] == 'M';
    // The number 42 is stored in the file's own byte order, so its two bytes change places between
    // II and MM.
    const bool classic = (little && header[2] == 42 && header[3] == 0) || (big && header[2] == 0 && header[3] == 42);
    const bool hdPhoto = little && header[2] == 0xBC && header[3] == 1;
    if (!classic && !hdPhoto)
        return false;
    std::uint32_t first = 0;
    // The lowest byte comes first in the sum: header[4] for II, header[7] for MM, so 00 00 00 08
    // in an MM file gives 8.
    for (int k = 0; k < 4; ++k)
        first |= static_cast<std::uint32_t>(header[little ? 4 + k : 7 - k]) << (8 * k);

    FileView file(stream, start);
    TPVTIFFIFDReader directory;
    directory.Stream = &file;
    directory.LittleEndian = little;
    int directories = 0;
    // An offset below 8 would point into the header itself.
    const bool read = first >= 8 && directory.ReadIFD(0, directories, first);
    if (!read) {
        stream.Seek(start, SeekOrigin::Beginning);
        return false;
    }
    // The block reader takes the file from where the stream stands.
    stream.Seek(start, SeekOrigin::Beginning);
    LoadTIFFParams(stream, params);
    // Runs after the loader, so a usable resolution from the directory has the last word.
    ReadResolution(directory, params);
    QByteArray library;
    directory.ReadBytes(static_cast<std::uint16_t>(settings.LibraryAnnotationTiffTag), library);
    if (!library.isEmpty())
        params.PictavoAnnot.SetFromBuffer(library.constData(), library.size());
    stream.Seek(start, SeekOrigin::Beginning);
    return true;
}
