#include "imaging/params_tags_injection.h"

#include "imaging/buffered_streams.h"
#include "imaging/exif_block.h"
#include "imaging/io_params.h"
#include "imaging/maker_note.h"
#include "imaging/stream.h"
#include "imaging/temp_file_names.h"
#include "imaging/tiff_directory_reader.h"
#include "imaging/tiff_field_types.h"
#include "imaging/tiff_page_handler.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>

namespace {

constexpr std::array<std::uint16_t, 23> kStandardTags = {270,   271,   272,   274,   282,   283,   296,  305,
                                                         306,   315,   318,   319,   529,   531,   532,  18246,
                                                         18249, 33432, 40091, 40092, 40093, 40094, 40095};
constexpr std::uint16_t kExifPointer = 34665;
constexpr std::uint16_t kGpsPointer = 34853;
constexpr std::uint16_t kMakerNote = 37500;
constexpr std::uint16_t kResolutionUnitInches = 2;

constexpr qint32 kReadBuffer = 65536;
constexpr qint64 kCopyChunk = qint64{1} << 20;
/// The furthest a classic offset reaches.
constexpr qint64 kOffsetLimit = std::numeric_limits<std::uint32_t>::max();

QByteArray Little16(std::uint16_t value)
{
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    return QByteArray(bytes, 2);
}

QByteArray Little32(std::uint32_t value)
{
    return Little16(static_cast<std::uint16_t>(value & 0xFFFF)) + Little16(static_cast<std::uint16_t>(value >> 16));
}

/// The parameters' EXIF group and maker note, with the values that the parameters keep apart from the group put in.
void FillMetadata(const TPVIOParams& params, TPVIOParams& metadata)
{
    metadata.Exif = params.Exif;
    metadata.MakerNote.Assign(params.MakerNote);
    QMap<std::uint16_t, TPVExifTag>& tags = metadata.Exif.Tags;
    const QByteArray description = params.ImageDescription.toUtf8();
    if (!description.isEmpty())
        tags.insert(270, {tftAscii, description + '\0'});
    if (params.Orientation >= 1 && params.Orientation <= 8)
        tags.insert(274, {tftShort, Little16(static_cast<std::uint16_t>(params.Orientation))});
    if (params.DpiX > 0)
        tags.insert(282, {tftRational, Little32(static_cast<std::uint32_t>(params.DpiX)) + Little32(1)});
    if (params.DpiY > 0)
        tags.insert(283, {tftRational, Little32(static_cast<std::uint32_t>(params.DpiY)) + Little32(1)});
    if (params.DpiX > 0 || params.DpiY > 0)
        tags.insert(296, {tftShort, Little16(kResolutionUnitInches)});
}

/// What the EXIF block writer makes of the metadata, loaded for its entries. Its entries are little-endian, as the
/// writer writes them.
struct ExifBlock {
    QByteArray Bytes;
    std::unique_ptr<TPVMemStream> Stream;  ///< What the handler was loaded from; it lives as long as the handler.
    TPVTIFFHandler Handler;

    bool Make(const TPVIOParams& metadata)
    {
        QBuffer buffer(&Bytes);
        buffer.open(QIODevice::ReadWrite);
        TPVDeviceStream written(buffer);
        if (!WriteTIFFStream(written, metadata))
            return false;
        buffer.close();
        Stream = std::make_unique<TPVMemStream>(Bytes.constData(), Bytes.size());
        return Handler.LoadFromStream(*Stream) && Handler.PageCount() > 0;
    }
};

/// Sets the block's entry into the list of the file, turned into the file's byte order.
void CopyEntryData(TPVTIFFHandler& block, TPVTIFFHandlerEntry entry, TPVTIFFHandler& file, TPVTIFFEntryList& list)
{
    const int64_t size = block.EntryDataSize(entry);
    const std::uint8_t* data = block.GetElementPointer(entry, 0);
    if (!data || size <= 0)
        return;
    file.SetTagData(list, block.EntryTag(entry), block.EntryType(entry),
                    QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
}

/// Replaces the file's sub-directory of the entry's tag by a copy of the block's.
void CopySubDirectory(TPVTIFFHandler& block, const TPVTIFFHandlerEntry& entry, TPVTIFFHandler& file,
                      TPVTIFFEntryList& page)
{
    TPVTIFFEntryList* source = block.SubDirectory(entry);
    if (!source)
        return;
    TPVTIFFEntryList* target = file.SetSubDirectory(page, block.EntryTag(entry));
    for (const TPVTIFFHandlerEntry& inner : *source)
        // The writer makes no directory inside these two.
        if (!block.SubDirectory(inner))
            CopyEntryData(block, inner, file, *target);
}

/// Puts the block's standard tags and its EXIF and GPS directories into the file's main directory; true when the
/// EXIF directory was replaced.
bool PutMetadata(TPVTIFFHandler& block, TPVTIFFHandler& file)
{
    bool exifReplaced = false;
    TPVTIFFEntryList& page = file.Page(0);
    for (const TPVTIFFHandlerEntry& entry : block.Page(0)) {
        const std::uint16_t tag = block.EntryTag(entry);
        if (tag == kExifPointer || tag == kGpsPointer) {
            CopySubDirectory(block, entry, file, page);
            exifReplaced = exifReplaced || tag == kExifPointer;
        } else if (std::binary_search(kStandardTags.begin(), kStandardTags.end(), tag)) {
            CopyEntryData(block, entry, file, page);
        }
    }
    return exifReplaced;
}

/// Writes the maker note again where the new file holds it, so that offsets counting from the file's start point into
/// it. False when the writing failed; a note that is not there, or would no longer fit its place, is left alone.
bool PlaceMakerNote(TPVStream& file, bool bigEndian, const TPVTagsHandler& source)
{
    char header[8];
    if (file.Seek(0, SeekOrigin::Beginning) != 0 || file.Read(header, 8) != 8)
        return false;
    std::uint32_t first = 0;
    for (int k = 0; k < 4; ++k)
        first |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(header[bigEndian ? 7 - k : 4 + k])) << (8 * k);
    TPVTIFFIFDReader mainDirectory;
    mainDirectory.Stream = &file;
    mainDirectory.LittleEndian = !bigEndian;
    int directories = 0;
    if (!mainDirectory.ReadIFD(0, directories, first))
        return true;
    const int64_t exifAt = mainDirectory.ReadInteger(kExifPointer, 0, 0);
    TPVTIFFIFDReader exif;
    exif.Stream = &file;
    exif.LittleEndian = !bigEndian;
    if (exifAt <= 0 || !exif.ReadIFD(0, directories, exifAt))
        return true;
    const int index = exif.FindTag(kMakerNote);
    if (index < 0)
        return true;
    const auto at = static_cast<int64_t>(exif.GetTagValue(index));
    const int64_t size = exif.GetTagDataSize(index);

    TPVTagsHandler note(source);
    // A note without an order of its own follows its surroundings, which are now the file's.
    if (bigEndian && note.DeviceInfo.HeaderKind != 1 && note.DeviceInfo.ByteOrderMode == 0)
        note.DeviceInfo.ByteOrderMode = 3;
    TNulStream measure;
    measure.StreamPos = at;
    if (note.WriteToStream(measure, 0) != size)
        return true;
    return file.Seek(at, SeekOrigin::Beginning) == at && note.WriteToStream(file, 0) == size;
}

/// A stream that takes no byte beyond a limit: a write that would pass it writes nothing, so a file whose strips
/// overlap many times over cannot fill the disk before its size is found too large.
class BoundedStream final : public TPVStream {
public:
    BoundedStream(TPVStream& stream, qint64 limit) : stream_(stream), limit_(limit) {}
    qint64 Read(void* buffer, qint64 count) override { return Moved(stream_.Read(buffer, count)); }
    qint64 Write(const void* buffer, qint64 count) override
    {
        return count > limit_ - position_ ? 0 : Moved(stream_.Write(buffer, count));
    }
    qint64 Seek(qint64 offset, SeekOrigin origin) override
    {
        if (origin == SeekOrigin::Current && offset == 0)
            return position_;
        const qint64 at = stream_.Seek(offset, origin);
        if (at >= 0)
            position_ = at;
        return at;
    }
    qint64 Remaining() override { return stream_.Remaining(); }

private:
    qint64 Moved(qint64 count)
    {
        position_ += std::max<qint64>(count, 0);
        return count;
    }

    TPVStream& stream_;
    qint64 limit_;
    qint64 position_ = 0;  ///< Kept here, since asking a file for its position flushes what it buffers.
};

/// A private temporary file that goes when this does.
struct ScratchFile {
    QString Name = NewTempFileName();
    QFile File;
    TPVDeviceStream Stream{File};
    BoundedStream Bounded{Stream, kOffsetLimit};

    bool Open()
    {
        if (Name.isEmpty())
            return false;
        File.setFileName(Name);
        return File.open(QIODevice::ReadWrite);
    }

    ~ScratchFile()
    {
        File.close();
        if (!Name.isEmpty())
            QFile::remove(Name);
    }
};

/// Makes the new file in the scratch file from the one at the stream's position; false when the file cannot be read
/// whole or the new one not be written.
bool MakeNewFile(TPVStream& stream, const TPVIOParams& params, ScratchFile& scratch)
{
    // The handler reads the file in small pieces; the buffer makes its position 0 the file's start.
    TPVBufferedReadStream source(stream, kReadBuffer, true);
    TPVTIFFHandler file;
    if (!file.LoadFromStream(source) || file.PageCount() == 0)
        return false;
    TPVIOParams metadata;
    FillMetadata(params, metadata);
    ExifBlock block;
    if (!block.Make(metadata))
        return false;
    const bool exifReplaced = PutMetadata(block.Handler, file);
    if (!scratch.Open() || !file.WriteToStream(scratch.Bounded, -1))
        return false;
    return !exifReplaced || metadata.MakerNote.NoteBytes().isEmpty() ||
           PlaceMakerNote(scratch.Stream, file.BigEndian, metadata.MakerNote);
}

/// Copies the new file over the old one at start and cuts what is left of the old one.
bool CopyBack(TPVStream& from, TPVStream& to, qint64 start)
{
    const qint64 size = from.Size();
    if (size <= 0 || from.Seek(0, SeekOrigin::Beginning) != 0 || to.Seek(start, SeekOrigin::Beginning) != start)
        return false;
    QByteArray chunk(static_cast<qsizetype>(std::min(size, kCopyChunk)), '\0');
    for (qint64 done = 0; done < size;) {
        const qint64 n = std::min(kCopyChunk, size - done);
        if (from.Read(chunk.data(), n) != n || to.Write(chunk.constData(), n) != n)
            return false;
        done += n;
    }
    const qint64 end = start + size;
    if (to.Size() > end)
        to.SetSize(end);
    return to.Seek(end, SeekOrigin::Beginning) == end;
}

}  // namespace

bool InjectParamsTags(TPVStream& stream, const TPVIOParams& params)
{
    const qint64 start = stream.Position();
    if (start < 0)
        return false;
    ScratchFile scratch;
    if (!MakeNewFile(stream, params, scratch)) {
        stream.Seek(start, SeekOrigin::Beginning);
        return false;
    }
    return CopyBack(scratch.Stream, stream, start);
}
