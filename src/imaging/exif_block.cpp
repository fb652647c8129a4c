/*
 * Converts between the parameters' EXIF group and a TIFF-structured block of bytes. All reading
 * goes through ReadBlock, which expects the block at position 0, so callers whose block lies
 * further into a stream wrap it in an OffsetStream. LoadExifFromSegment and LoadRawExifAndPreview
 * read into fresh parameters and merge the result with CopyExifInfo, while ReadTIFFStream and
 * LoadTIFFParams fill the caller's parameters directly. WriteTIFFStream works from the leaves up:
 * tag data first, then the directories that point to it, and last the offset fields that had to be
 * left at 0.
 */
#include "imaging/exif_block.h"

#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/ordered_stream.h"
#include "imaging/picture_codecs.h"
#include "imaging/picture_geometry.h"
#include "imaging/tiff_directory_reader.h"
#include "imaging/tiff_directory_writer.h"
#include "imaging/tiff_field_types.h"

#include <QBuffer>

#include <cstring>
#include <vector>

namespace {

constexpr uint16_t kExifPointer = 34665;
constexpr uint16_t kGpsPointer = 34853;
constexpr uint16_t kInteropPointer = 40965;
constexpr uint16_t kMakerNote = 37500;
constexpr uint16_t kImageDescription = 270;
constexpr uint16_t kOrientation = 274;
constexpr uint16_t kXMP = 700;
constexpr uint16_t kThumbnailOffset = 513;
constexpr uint16_t kThumbnailLength = 514;
constexpr int kThumbnailLimit = 400;

/// Tags of the picture's own structure in the first directory, which say nothing once the EXIF block is apart from
/// the pictures they described; the pointers are remade by the writer.
bool IsStructureTag(uint16_t tag)
{
    // Asked both when reading and when writing, so a tag listed here neither enters the group nor
    // leaves it. The maker note and XMP are listed because they travel in fields of their own and
    // the writer adds their entries itself; a copy in the group would give the directory the same
    // tag twice.
    switch (tag) {
    case 254:
    case 255:
    case 256:
    case 257:
    case 258:
    case 259:
    case 262:
    case 273:
    case 277:
    case 278:
    case 279:
    case 284:
    case 317:
    case 320:
    case 322:
    case 323:
    case 324:
    case 325:
    case 330:
    case 338:
    case 339:
    case kThumbnailOffset:
    case kThumbnailLength:
    case kXMP:
    case 33723:
    case 34377:
    case 34675:
    case kExifPointer:
    case kGpsPointer:
    case kInteropPointer:
    case kMakerNote: return true;
    default: return false;
    }
}

/// Where the writer puts a tag of the group: the first directory for the general ones, the EXIF directory else.
bool BelongsInExifDirectory(uint16_t tag)
{
    // Has to come before the general test, whose last part (36864 and up) would otherwise claim
    // these tags for the EXIF directory.
    if (tag >= 40091 && tag <= 40095)  // the Windows texts
        return false;
    return tag == 33434 || tag == 33437 || (tag >= 34850 && tag <= 34867) || tag >= 36864;
}

/// A view of a stream whose position 0 is the base's position in it, so that positions read from a block count from
/// the block's start.
class OffsetStream final : public TPVStream {
public:
    OffsetStream(TPVStream& stream, qint64 base) : stream_(stream), base_(base) {}
    qint64 Read(void* buffer, qint64 count) override { return stream_.Read(buffer, count); }
    qint64 Write(const void* buffer, qint64 count) override { return stream_.Write(buffer, count); }
    qint64 Seek(qint64 offset, SeekOrigin origin) override
    {
        // An offset from the beginning is the one kind that depends on the base. With base 100, a
        // seek to 8 goes to 108 in the wrapped stream and is answered as 8 again.
        if (origin == SeekOrigin::Beginning)
            offset += base_;
        const qint64 at = stream_.Seek(offset, origin);
        return at < base_ ? -1 : at - base_;
    }
    qint64 Remaining() override { return stream_.Remaining(); }

private:
    // The wrapped stream is borrowed and its position shared: reading or seeking through the view
    // moves the stream itself.
    TPVStream& stream_;
    qint64 base_;
};

/// Restores a stream's position when it goes.
struct PositionKeeper {
    // The destructor restores the position on every return path, so the stream must outlive the
    // keeper. At also serves callers as the base of their OffsetStream.
    TPVStream& Stream;
    qint64 At;
    explicit PositionKeeper(TPVStream& stream) : Stream(stream), At(stream.Position()) {}
    ~PositionKeeper() { Stream.Seek(At, SeekOrigin::Beginning); }
};

/// Every entry of the directory loaded into the reader, into the tag set in little-endian form.
void TakeTags(TPVTIFFIFDReader& reader, QMap<uint16_t, TPVExifTag>& tags, bool skipStructure)
{
    for (int i = 0; i < reader.EntryCount(); ++i) {
        const uint16_t tag = reader.GetTag(i);
        const uint16_t type = reader.GetTagType(i);
        const int size = TIFFTypeSize(type);
        // The reader answers a tag by its first entry; a later duplicate says nothing more.
        if (reader.FindTag(tag) != i || size == 0 || (skipStructure && IsStructureTag(tag)))
            continue;
        std::vector<uint64_t> elements;
        // An entry with a count of 0 is kept with empty data, but one whose elements cannot be
        // read is dropped.
        if (reader.GetTagCount(i) > 0 && reader.ReadIntegerArray(tag, elements) <= 0)
            continue;
        TPVExifTag value;
        value.Type = type;
        value.Data.resize(static_cast<qsizetype>(elements.size()) * size);
        // Elements arrive as 64-bit integers; the low bytes come first in memory on a
        // little-endian machine, so copying the first size bytes gives the stored form. A two-byte
        // 6 becomes the bytes 6, 0, whatever the byte order of the file.
        for (size_t k = 0; k < elements.size(); ++k)
            std::memcpy(value.Data.data() + k * size, &elements[k], static_cast<size_t>(size));
        // Inserting replaces an earlier value. The first directory and the EXIF directory share
        // one map, so for a tag found in both, the one from the EXIF directory, read later, stays.
        tags.insert(tag, value);
    }
}

/// The JPEG stream as a thumbnail; empty when it does not decode or is larger than the limit.
void DecodeThumbnail(const QByteArray& jpeg, TPVBitmap& thumbnail)
{
    // Emptied first, so that each early return below leaves no earlier picture behind.
    thumbnail.FreeImage(true);
    TPVIOParams probe;
    TPVMemStream header(jpeg.constData(), jpeg.size());
    // The first pass asks for the parameters alone, so an oversized picture is turned away before
    // its pixels are decoded. Each side is tested by itself: 400 x 400 passes, 401 x 10 does not.
    if (!ReadJpeg(nullptr, header, probe, {}, true) || probe.Width > kThumbnailLimit || probe.Height > kThumbnailLimit)
        return;
    TPVIOParams read;
    TPVMemStream stream(jpeg.constData(), jpeg.size());
    if (!ReadJpeg(&thumbnail, stream, read, {}, false))
        thumbnail.FreeImage(true);
}

/// Reads the block at position 0 of the stream; the offsets of every directory count from there.
bool ReadBlock(TPVStream& stream, TPVIOParams& params, TPVBitmap* thumbnail)
{
    char header[8];
    if (stream.Seek(0, SeekOrigin::Beginning) != 0 || stream.Read(header, 8) != 8)
        return false;
    // The byte-order mark alone decides here; the two bytes after it are not compared, so the
    // variants that FindTIFFHeader accepts can be read too.
    const bool little = header[0] == 'I' && header[1] == 'I';
    if (!little && !(header[0] == 'M' && header[1] == 'M'))
        return false;
    uint32_t first;
    // Copied in the machine's order and swapped below for an "MM" block: the bytes 0, 0, 0, 8 load
    // as 0x08000000 and become 8.
    std::memcpy(&first, header + 4, 4);
    TPVTIFFIFDReader reader;
    reader.Stream = &stream;
    reader.LittleEndian = little;
    int directories = 0;
    if (!reader.ReadIFD(0, directories, little ? first : __builtin_bswap32(first)))
        return false;

    TPVExifGroup& exif = params.Exif;
    TakeTags(reader, exif.Tags, true);
    QByteArray text;
    reader.ReadString(kImageDescription, true, text);
    if (!text.isEmpty())
        params.ImageDescription = QString::fromUtf8(text);
    QByteArray xmp;
    reader.ReadBytes(kXMP, xmp);
    params.SetXMP(xmp);
    params.SetOrientation(static_cast<int>(reader.ReadInteger(kOrientation, 0, 1)));

    // Uses a reader of its own for the directory pointed to, since the outer reader must stay on
    // the first directory for the next pointer. A missing pointer or an unreadable directory just
    // returns, and the rest of the block is still read.
    const auto subDirectory = [&](uint16_t pointer, QMap<uint16_t, TPVExifTag>& tags) {
        const int64_t at = reader.ReadInteger(pointer, 0, 0);
        if (at <= 0)
            return;
        TPVTIFFIFDReader sub;
        sub.Stream = &stream;
        sub.LittleEndian = little;
        int count = 0;
        if (!sub.ReadIFD(0, count, at))
            return;
        TakeTags(sub, tags, true);
        if (pointer != kExifPointer)
            return;
        const int note = sub.FindTag(kMakerNote);
        const int64_t noteSize = note < 0 ? 0 : sub.GetTagDataSize(note);
        // A value of up to four bytes sits in the entry itself, so the entry's value is an offset
        // only above that size.
        if (noteSize > 4) {
            const int64_t noteAt = static_cast<int64_t>(sub.GetTagValue(note));
            if (stream.Seek(noteAt, SeekOrigin::Beginning) == noteAt)
                params.MakerNote.ReadFromStream(stream, noteSize, little, noteAt);
        }
    };
    // Cleared before the EXIF directory is read, so a block without a maker note does not keep the
    // one from an earlier load.
    params.MakerNote.Clear();
    subDirectory(kExifPointer, exif.Tags);
    subDirectory(kGpsPointer, exif.GpsTags);
    exif.HasData = true;

    if (thumbnail) {
        thumbnail->FreeImage(true);
        TPVTIFFIFDReader second;
        second.Stream = &stream;
        second.LittleEndian = little;
        int count = 0;
        if (second.ReadIFD(1, count, little ? first : __builtin_bswap32(first))) {
            const int64_t at = second.ReadInteger(kThumbnailOffset, 0, 0);
            const int64_t length = second.ReadInteger(kThumbnailLength, 0, 0);
            const int64_t size = stream.Size();
            // Checked before the buffer is allocated, and by subtraction so that a huge length
            // cannot overflow a sum. In a block of 1000 bytes with the thumbnail at 900, a length
            // of 100 passes and 101 does not.
            if (at > 0 && length > 0 && at <= size && length <= size - at) {
                QByteArray jpeg(static_cast<qsizetype>(length), '\0');
                if (stream.Seek(at, SeekOrigin::Beginning) == at && stream.Read(jpeg.data(), length) == length)
                    DecodeThumbnail(jpeg, *thumbnail);
            }
        }
    }
    return true;
}

/// A tag of the group as an entry: its data in the value field when it fits, else at the next even position.
void AddGroupTag(TPVStream& stream, int64_t base, TPVTIFFIFDWriter& writer, uint16_t tag, const TPVExifTag& value,
                 bool& error)
{
    const int size = TIFFTypeSize(value.Type);
    if (size == 0)
        return;
    // The division drops an incomplete last element: 5 bytes of a two-byte type give a count of 2
    // and 4 bytes written.
    const uint32_t count = static_cast<uint32_t>(value.Data.size() / size);
    const int64_t bytes = int64_t{count} * size;
    if (bytes <= 4) {
        // Starts at 0 so that the bytes a short value leaves unused are written as zeros.
        uint32_t field = 0;
        std::memcpy(&field, value.Data.constData(), static_cast<size_t>(bytes));
        writer.AddTag(tag, value.Type, count, field);
        return;
    }
    const uint32_t at = AlignStreamToWord(stream, error);
    if (stream.Write(value.Data.constData(), bytes) != bytes)
        error = true;
    // Entries hold offsets from the block's start, not stream positions: with the block at 100,
    // data written at 126 is entered as 26.
    writer.AddTag(tag, value.Type, count, static_cast<uint32_t>(at - base));
}

/// The directory at the next even position: count, sorted entries, next-directory offset. Its offset in the block.
uint32_t WriteDirectory(TPVStream& stream, int64_t base, TPVTIFFIFDWriter& writer, uint32_t next, bool& error)
{
    // TIFF wants entries in ascending tag order, while the pointers, maker note and XMP are added
    // after the group's tags.
    writer.SortTags();
    const uint32_t at = static_cast<uint32_t>(AlignStreamToWord(stream, error) - base);
    // Two bytes of count, 12 for each entry and 4 for the next offset: three entries make 42
    // bytes.
    QByteArray bytes(2 + 12 * writer.GetCount() + 4, '\0');
    const uint16_t count = static_cast<uint16_t>(writer.GetCount());
    std::memcpy(bytes.data(), &count, 2);
    for (int i = 0; i < writer.GetCount(); ++i)
        std::memcpy(bytes.data() + 2 + 12 * i, &writer.GetTag(i), 12);
    std::memcpy(bytes.data() + 2 + 12 * writer.GetCount(), &next, 4);
    if (stream.Write(bytes.constData(), bytes.size()) != bytes.size())
        error = true;
    return at;
}

// Overwrites four bytes that were written earlier, then returns to where writing had got to, so
// that later data is appended and not laid over the block.
void PatchDWord(TPVStream& stream, int64_t at, uint32_t value, bool& error)
{
    const int64_t end = stream.Position();
    if (stream.Seek(at, SeekOrigin::Beginning) != at || stream.Write(&value, 4) != 4)
        error = true;
    stream.Seek(end, SeekOrigin::Beginning);
}

// Hands out the owning pointer itself, which is never null here and holds an emptied bitmap, so a
// load that finds no thumbnail leaves none from before.
std::unique_ptr<TPVBitmap>& ThumbnailOf(TPVIOParams& params)
{
    if (!params.ExifThumbnail)
        params.ExifThumbnail = std::make_unique<TPVBitmap>();
    params.ExifThumbnail->FreeImage(true);
    return params.ExifThumbnail;
}

/// The orientation tag of the group, 1 when it has none.
int ExifOrientation(const TPVIOParams& params)
{
    // A missing tag yields a default value with no data, which the size test below turns into 1.
    const TPVExifTag value = params.Exif.Tags.value(kOrientation);
    if (value.Type != tftShort || value.Data.size() < 2)
        return 1;
    // The unsigned casts keep a byte above 127 from spreading its sign over the result. The bytes
    // 6, 0 give 6.
    return static_cast<uint8_t>(value.Data[0]) | static_cast<uint8_t>(value.Data[1]) << 8;
}

/// Picture number index of the TIFF structure, read only when it is no larger than a thumbnail.
void ReadPreview(TPVStream& block, int index, TPVBitmap& bitmap)
{
    TPVIOParams probe;
    // The index is set on both parameter objects, since the probe and the real read each choose
    // the picture afresh, from position 0.
    probe.SetFrameIndex(index);
    block.Seek(0, SeekOrigin::Beginning);
    if (!ReadTiff(nullptr, block, probe, {}, true) || probe.Width > kThumbnailLimit || probe.Height > kThumbnailLimit)
        return;
    TPVIOParams read;
    read.SetFrameIndex(index);
    block.Seek(0, SeekOrigin::Beginning);
    if (!ReadTiff(&bitmap, block, read, {}, false))
        bitmap.FreeImage(true);
}

}  // namespace

bool IsExifData(const char* data, int64_t length)
{
    // Five bytes are compared, the text and its terminating zero; the sixth has to be present but
    // may hold any value.
    return data && length >= 6 && std::memcmp(data, "Exif", 5) == 0;
}

int64_t FindTIFFHeader(TPVStream& stream)
{
    PositionKeeper keep(stream);
    QByteArray bytes(131072, '\0');
    // A failed read counts as no bytes, so the loop does not run and the answer is -1.
    const qint64 got = std::max<qint64>(0, stream.Read(bytes.data(), bytes.size()));
    const int64_t size = stream.Size();
    // Stops where fewer than eight bytes are left, the size of the header examined at each
    // position.
    for (qint64 at = 0; at + 8 <= got; ++at) {
        const char* h = bytes.constData() + at;
        const bool little = h[0] == 'I' && h[1] == 'I';
        if (!little && !(h[0] == 'M' && h[1] == 'M'))
            continue;
        uint16_t magic;
        uint32_t first;
        std::memcpy(&magic, h + 2, 2);
        std::memcpy(&first, h + 4, 4);
        if (!little) {
            magic = static_cast<uint16_t>(magic << 8 | magic >> 8);
            first = __builtin_bswap32(first);
        }
        // The two letters turn up by chance in other data, so the number after them and an offset
        // inside the stream must agree as well. A header right at the start gives 0, which is a
        // find; only -1 means none.
        if ((magic == 42 || magic == 20306 || magic == 21330) && first < size)
            return at;
    }
    return -1;
}

void CopyExifInfo(const TPVIOParams& source, TPVIOParams& dest, bool copyThumbnail)
{
    dest.Exif = source.Exif;
    const QByteArray description = source.ImageDescription.toUtf8();
    // Done after the whole group is copied, since it overrides the tag that came with it. The
    // stored text includes its terminating zero, so "Cat" takes four bytes; an empty description
    // removes the tag.
    if (description.isEmpty())
        dest.Exif.Tags.remove(kImageDescription);
    else
        dest.Exif.Tags.insert(kImageDescription, TPVExifTag{tftAscii, description + '\0'});
    dest.MakerNote.Assign(source.MakerNote);
    if (copyThumbnail) {
        dest.ExifThumbnail.reset();
        if (source.ExifThumbnail)
            dest.ExifThumbnail = TPVBitmap::CreateCopy(*source.ExifThumbnail);
    }
}

bool ReadTIFFStream(TPVStream& stream, TPVIOParams& params, TPVBitmap* thumbnail)
{
    // Without a PositionKeeper, the stream is left wherever reading ended.
    OffsetStream block(stream, stream.Position());
    return ReadBlock(block, params, thumbnail);
}

bool WriteTIFFStream(TPVStream& stream, const TPVIOParams& params)
{
    const int64_t base = stream.Position();
    bool error = false;
    // The last four bytes, the first directory's offset, are not known yet and are patched at base
    // + 4 once that directory is written.
    const char header[8] = {'I', 'I', 42, 0, 0, 0, 0, 0};
    if (stream.Write(header, 8) != 8)
        return false;

    // Both are filled in one pass: data longer than four bytes goes to the stream at once, while
    // the entries wait here until WriteDirectory.
    TPVTIFFIFDWriter general;
    TPVTIFFIFDWriter exif;
    for (auto it = params.Exif.Tags.cbegin(); it != params.Exif.Tags.cend(); ++it)
        if (!IsStructureTag(it.key()))
            AddGroupTag(stream, base, BelongsInExifDirectory(it.key()) ? exif : general, it.key(), it.value(), error);
    if (params.MakerNote.NoteBytes().size() > 12) {
        const uint32_t at = AlignStreamToWord(stream, error);
        TPVTagsHandler note(params.MakerNote);
        // Gives the handler a stream whose positions count from the block's start, as the offsets
        // inside the block do.
        OffsetStream block(stream, base);
        const int64_t size = note.WriteToStream(block, 0);
        if (size > 0)
            exif.AddTag(kMakerNote, tftUndefined, static_cast<uint32_t>(size), static_cast<uint32_t>(at - base));
    }
    // The EXIF directory has to be written before the first one, whose entry needs its offset.
    // With no entries, neither directory nor pointer is made.
    if (exif.GetCount() > 0)
        general.AddTag(kExifPointer, tftLong, 1, WriteDirectory(stream, base, exif, 0, error));
    if (!params.Exif.GpsTags.isEmpty()) {
        TPVTIFFIFDWriter gps;
        for (auto it = params.Exif.GpsTags.cbegin(); it != params.Exif.GpsTags.cend(); ++it)
            AddGroupTag(stream, base, gps, it.key(), it.value(), error);
        general.AddTag(kGpsPointer, tftLong, 1, WriteDirectory(stream, base, gps, 0, error));
    }
    if (!params.XMP.isEmpty())
        general.AddByteArrayTag(stream, kXMP, error, params.XMP, tftByte);
    // Written once all its entries are known; nothing may be added to it afterwards, as the patch
    // for the thumbnail finds its last field by the entry count.
    const uint32_t first = WriteDirectory(stream, base, general, 0, error);
    PatchDWord(stream, base + 4, first, error);

    if (params.ExifThumbnail && !params.ExifThumbnail->IsEmpty()) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        TPVDeviceStream encoded(buffer);
        TPVIOParams options;
        options.JpegQuality = params.JpegQuality;
        // Encoded in memory first, so a thumbnail that cannot be encoded leaves the stream
        // untouched; the block then simply has no second directory and the write still succeeds.
        if (WriteJpeg(*params.ExifThumbnail, encoded, options, {})) {
            const uint32_t at = AlignStreamToWord(stream, error);
            if (stream.Write(jpeg.constData(), jpeg.size()) != jpeg.size())
                error = true;
            TPVTIFFIFDWriter second;
            second.AddShortTag(259, 6);
            second.AddLongTag(kThumbnailOffset, static_cast<uint32_t>(at - base));
            second.AddLongTag(kThumbnailLength, static_cast<uint32_t>(jpeg.size()));
            // Its offset goes into the first directory's last field: with that directory at 200
            // and 10 entries, the field is at 200 + 2 + 120 = 322 from the base.
            const uint32_t next = WriteDirectory(stream, base, second, 0, error);
            // The first directory's next-directory offset is its last field.
            PatchDWord(stream, base + first + 2 + 12 * general.GetCount(), next, error);
        }
    }
    return !error;
}

QByteArray SaveExifToBuffer(const TPVIOParams& params, bool withHeader)
{
    QByteArray block;
    QBuffer buffer(&block);
    // Opened for both ways and seekable, as the writer goes back to patch offsets.
    buffer.open(QIODevice::ReadWrite);
    TPVDeviceStream stream(buffer);
    if (!WriteTIFFStream(stream, params))
        return {};
    buffer.close();
    // The length is given because the literal contains zeros, at which the text would otherwise
    // end. The offsets in the block do not count these six bytes.
    return withHeader ? QByteArray("Exif\0\0", 6) + block : block;
}

bool LoadExifFromSegment(const char* data, int64_t length, TPVIOParams& params)
{
    if (!IsExifData(data, length))
        return false;
    // Skips the six header bytes, so that position 0 is the byte-order mark from which the offsets
    // count.
    TPVMemStream stream(data + 6, length - 6);
    TPVIOParams read;
    std::unique_ptr<TPVBitmap>& thumbnail = ThumbnailOf(params);
    ReadBlock(stream, read, thumbnail.get());
    // The thumbnail is not copied because it was decoded straight into the bitmap of params. The
    // general description and XMP of params stay as they were; the description read lands in the
    // EXIF tag.
    CopyExifInfo(read, params, false);
    params.Exif.HasData = true;
    params.SetOrientation(ExifOrientation(params));
    if (!thumbnail->IsEmpty())
        ApplyOrientation(*thumbnail, ExifOrientation(params));
    return true;
}

bool LoadRawExifAndPreview(TPVStream& stream, TPVIOParams& params, bool withXMP)
{
    PositionKeeper keep(stream);
    TPVIOParams read;
    TPVBitmap first;
    TPVBitmap second;
    std::unique_ptr<TPVBitmap>& thumbnail = ThumbnailOf(params);
    OffsetStream block(stream, keep.At);
    ReadBlock(block, read, nullptr);
    CopyExifInfo(read, params, false);
    params.Exif.HasData = true;
    if (withXMP)
        params.SetXMP(read.XMP);
    // A picture that is missing, unreadable or over the limit stays empty, and the other one is
    // then considered without comparing widths.
    ReadPreview(block, 0, first);
    ReadPreview(block, 1, second);
    // The preview is the smaller picture; two of the same width give none.
    if (!first.IsEmpty() && (second.IsEmpty() || first.GetWidth() < second.GetWidth()) && !first.IsAllZero())
        thumbnail->Assign(first);
    else if (!second.IsEmpty() && (first.IsEmpty() || second.GetWidth() < first.GetWidth()) && !second.IsAllZero())
        thumbnail->Assign(second);
    return true;
}

bool LoadTIFFParams(TPVStream& stream, TPVIOParams& params)
{
    PositionKeeper keep(stream);
    // Called for its effect: params gets an empty thumbnail, and the null passed to ReadBlock
    // keeps the second directory from being read.
    ThumbnailOf(params);
    OffsetStream block(stream, keep.At);
    ReadBlock(block, params, nullptr);
    return true;
}
