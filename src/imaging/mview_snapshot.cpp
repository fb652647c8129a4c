/*
 * Writes a multi-image view's state to a stream and reads it back, older layouts included.
 * SaveMViewSnapshot writes a plain header and sends the body either straight to the stream or
 * through a compressor; LoadMViewSnapshot reads the header, picks the matching source and fills a
 * local snapshot that replaces the caller's only at the end. WriteBody and ReadBody must handle
 * the same fields in the same order, since nothing in the data names a field. The stores come
 * before the entries because each entry's positions are checked against the store counts.
 */
#include "imaging/mview_snapshot.h"

#include "imaging/io_params.h"
#include "imaging/library_errors.h"
#include "imaging/mview_texts.h"
#include "imaging/stream_helpers.h"
#include "imaging/virtual_image_list.h"
#include "imaging/zlib_streams.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <unordered_set>

// Defined here, where the image list's header is included: the snapshot owns its stores through
// unique_ptr, which needs the complete type to destroy them, and the snapshot's own header only
// forward-declares it.
TPVMSnapshot::TPVMSnapshot() = default;
TPVMSnapshot::~TPVMSnapshot() = default;
TPVMSnapshot::TPVMSnapshot(TPVMSnapshot&&) noexcept = default;
TPVMSnapshot& TPVMSnapshot::operator=(TPVMSnapshot&&) noexcept = default;

namespace {

const QByteArray kSignature = QByteArrayLiteral("MVIEWSNAPSHOT");

// The largest cell side a snapshot may give; anything above is not a view's.
constexpr std::int32_t kLargestThumb = 65'535;

void WriteByte(TPVStream& stream, bool& failed, std::uint8_t value)
{
    SafeStreamWrite(stream, failed, &value, 1);
}

void WriteInt32(TPVStream& stream, bool& failed, std::int32_t value)
{
    // The least significant byte goes first on every machine: 258 is written as 02 01 00 00.
    const std::int32_t little = qToLittleEndian(value);
    SafeStreamWrite(stream, failed, &little, 4);
}

void WriteDouble(TPVStream& stream, bool& failed, double value)
{
    // The double's bits are copied into an integer so that their order can be fixed; memcpy does
    // this without breaking the aliasing rules. 1.0 has the bits 3FF0000000000000 and is written
    // as six zero bytes, then F0 3F.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    bits = qToLittleEndian(bits);
    SafeStreamWrite(stream, failed, &bits, 8);
}

bool ReadByte(TPVStream& stream, std::uint8_t& value)
{
    return stream.Read(&value, 1) == 1;
}

// Takes only 0 and 1: a byte such as 2 is refused rather than read as true, which stops the
// reading early when the data is damaged or out of step.
bool ReadFlag(TPVStream& stream, bool& value)
{
    std::uint8_t byte = 0;
    if (!ReadByte(stream, byte) || byte > 1)
        return false;
    value = byte == 1;
    return true;
}

bool ReadInt32(TPVStream& stream, std::int32_t& value)
{
    std::int32_t little = 0;
    // A short read fails before value is set, so a field cut off by the end of the data leaves its
    // target as it was.
    if (stream.Read(&little, 4) != 4)
        return false;
    value = qFromLittleEndian(little);
    return true;
}

bool ReadDouble(TPVStream& stream, double& value)
{
    std::uint64_t bits = 0;
    if (stream.Read(&bits, 8) != 8)
        return false;
    bits = qFromLittleEndian(bits);
    std::memcpy(&value, &bits, 8);
    return true;
}

// Accepts 1 to 65,535. With 0, a negative side or 65,536 it fails and value keeps what it had.
bool ReadThumbSide(TPVStream& stream, int& value)
{
    std::int32_t side = 0;
    if (!ReadInt32(stream, side) || side < 1 || side > kLargestThumb)
        return false;
    value = side;
    return true;
}

// A missing text is written as a fresh record for its position, so an entry has three text records
// in any case and the reader needs no flag for them.
void WriteText(TPVStream& stream, const std::shared_ptr<TPVMText>& text, TPVMTextPos position)
{
    if (text)
        text->SaveToStream(stream);
    else
        TPVMText(nullptr, position).SaveToStream(stream);
}

/// The store position of an entry: -1, or an index of the store not taken by another image.
bool ReadStorePosition(TPVStream& stream, int count, std::unordered_set<int>& taken, int& position)
{
    std::int32_t value = 0;
    if (!ReadInt32(stream, value) || value < -1 || value >= count)
        return false;
    // insert reports false for a position that an earlier entry took. With a count of 3, the
    // values 0, 1 and 2 pass once each, while -1 skips the set and may be repeated by any number
    // of entries.
    if (value >= 0 && !taken.insert(value).second)
        return false;
    position = value;
    return true;
}

// Writes what follows the header, in the order of version 7. Failures gather in one flag while the
// writing goes on to the last entry, so the result is known only at the end.
bool WriteBody(TPVStream& stream, const TPVMSnapshot& snapshot, TPVVirtualImageList& images, TPVVirtualImageList* cache,
               TPVMSnapshotExtension* extension)
{
    bool failed = false;
    WriteInt32(stream, failed, snapshot.ThumbWidth);
    WriteInt32(stream, failed, snapshot.ThumbHeight);
    WriteInt32(stream, failed, snapshot.UpperGap);
    WriteInt32(stream, failed, snapshot.BottomGap);
    WriteInt32(stream, failed, snapshot.SideGap);
    WriteInt32(stream, failed, snapshot.TextMargin);
    WriteByte(stream, failed, std::uint8_t(snapshot.StoreType));
    // Nothing in the data tells whether an extension wrote here, or how much. A snapshot written
    // with one must be read with one that takes exactly the same bytes, or everything after it is
    // read from the wrong place.
    if (extension)
        extension->WriteSnapshotExtension(stream, kMViewSnapshotVersion);
    failed |= !images.SaveToStream(stream);
    // This flag makes ReadBody create its cache, and that cache makes ReadEntry expect a thumbnail
    // position. The entries below must therefore test the same pointer.
    WriteByte(stream, failed, cache ? 1 : 0);
    if (cache)
        failed |= !cache->SaveToStream(stream);
    WriteInt32(stream, failed, std::int32_t(snapshot.Entries.size()));
    for (const TPVMSnapshotImage& entry : snapshot.Entries) {
        WriteInt32(stream, failed, entry.StoredImage);
        if (cache)
            WriteInt32(stream, failed, entry.CachedThumb);
        WriteInt32(stream, failed, std::int32_t(entry.Background));
        WriteWideStringToStream(stream, entry.Source);
        WriteInt32(stream, failed, entry.ID);
        WriteDouble(stream, failed, entry.DisplayTime);
        WriteInt32(stream, failed, entry.Tag);
        WriteText(stream, entry.TopText, pvmtpTop);
        WriteText(stream, entry.InfoText, pvmtpInfo);
        WriteText(stream, entry.BottomText, pvmtpBottom);
        WriteByte(stream, failed, entry.Checked ? 1 : 0);
        WriteByte(stream, failed, entry.Params ? 1 : 0);
        if (entry.Params)
            failed |= !entry.Params->SaveToStream(stream);
    }
    return !failed;
}

bool ReadText(TPVStream& stream, TPVMTextOwner* owner, TPVMTextPos position, std::shared_ptr<TPVMText>& text)
{
    auto read = std::make_shared<TPVMText>(owner, position);
    if (!read->LoadFromStream(stream))
        return false;
    text = std::move(read);
    return true;
}

// Reads one entry in the layout of the snapshot's version. Fields that an older version lacks keep
// the defaults of TPVMSnapshotImage, such as a Tag of 0. The stores must be loaded already, and
// the same two sets must be passed for all entries of a snapshot, since they remember the
// positions used so far.
bool ReadEntry(TPVStream& stream, const TPVMSnapshot& snapshot, std::unordered_set<int>& takenImages,
               std::unordered_set<int>& takenThumbs, TPVMTextOwner* owner, TPVMSnapshotImage& entry)
{
    const int version = snapshot.Version;
    if (!ReadStorePosition(stream, snapshot.Images->Count(), takenImages, entry.StoredImage))
        return false;
    if (snapshot.Cache && !ReadStorePosition(stream, snapshot.Cache->Count(), takenThumbs, entry.CachedThumb))
        return false;
    std::int32_t background = 0;
    if (!ReadInt32(stream, background))
        return false;
    entry.Background = TColor(background);
    if (version == 1) {
        QByteArray source;
        if (!ReadStringFromStream(stream, source))
            return false;
        // The bytes are decoded with the local 8-bit encoding, so what characters outside ASCII
        // become depends on the system that reads them.
        entry.Source = QString::fromLocal8Bit(source);
    } else if (!ReadWideStringFromStream(stream, entry.Source)) {
        return false;
    }
    if (!ReadInt32(stream, entry.ID))
        return false;
    if (version < 5) {
        std::int32_t time = 0;
        if (!ReadInt32(stream, time))
            return false;
        // A whole number is finite once it is a double, so only the double form below has to be
        // checked for infinities and NaN.
        entry.DisplayTime = time;
    } else if (!ReadDouble(stream, entry.DisplayTime) || !std::isfinite(entry.DisplayTime)) {
        return false;
    }
    if (version >= 6 && !ReadInt32(stream, entry.Tag))
        return false;
    if (!ReadText(stream, owner, pvmtpTop, entry.TopText) || !ReadText(stream, owner, pvmtpInfo, entry.InfoText) ||
        !ReadText(stream, owner, pvmtpBottom, entry.BottomText))
        return false;
    if (version >= 7 && !ReadFlag(stream, entry.Checked))
        return false;
    if (version >= 4) {
        bool hasParams = false;
        if (!ReadFlag(stream, hasParams))
            return false;
        if (hasParams) {
            auto params = std::make_shared<TPVIOParams>();
            if (!params->LoadFromStream(stream))
                return false;
            entry.Params = std::move(params);
        }
    }
    return true;
}

// The version must be set in the snapshot beforehand, as it selects the fields to expect. Fields
// are stored as they arrive, so after a failure the snapshot is half filled and must be dropped by
// the caller.
bool ReadBody(TPVStream& stream, TPVMSnapshot& snapshot, TPVMTextOwner* owner, bool useFile,
              TPVMSnapshotExtension* extension)
{
    const int version = snapshot.Version;
    if (!ReadThumbSide(stream, snapshot.ThumbWidth) || !ReadThumbSide(stream, snapshot.ThumbHeight))
        return false;
    if (version >= 3) {
        std::int32_t upper = 0, bottom = 0;
        if (!ReadInt32(stream, upper) || !ReadInt32(stream, bottom))
            return false;
        snapshot.HasGaps = true;
        snapshot.UpperGap = upper;
        snapshot.BottomGap = bottom;
    }
    if (version >= 7) {
        std::int32_t side = 0, margin = 0;
        if (!ReadInt32(stream, side) || !ReadInt32(stream, margin))
            return false;
        snapshot.HasSideGap = true;
        snapshot.SideGap = side;
        snapshot.TextMargin = margin;
    }
    if (version >= 4) {
        std::uint8_t storeType = 0;
        if (!ReadByte(stream, storeType) || storeType > 2)
            return false;
        snapshot.HasStoreType = true;
        snapshot.StoreType = storeType;
    }
    if (extension && !extension->ReadSnapshotExtension(stream, version))
        return false;
    snapshot.Images = std::make_unique<TPVVirtualImageList>(QByteArrayLiteral("ILIST"), useFile);
    if (!snapshot.Images->LoadFromStream(stream))
        return false;
    bool hasCache = false;
    if (!ReadFlag(stream, hasCache))
        return false;
    if (hasCache) {
        snapshot.Cache = std::make_unique<TPVVirtualImageList>(QByteArrayLiteral("ICACHE"), useFile);
        if (!snapshot.Cache->LoadFromStream(stream))
            return false;
    }
    std::int32_t count = 0;
    if (!ReadInt32(stream, count) || count < 0)
        return false;
    // The entries are read one by one, so that a false count costs no more than the entries really there.
    std::unordered_set<int> takenImages, takenThumbs;
    for (std::int32_t i = 0; i < count; ++i) {
        TPVMSnapshotImage entry;
        if (!ReadEntry(stream, snapshot, takenImages, takenThumbs, owner, entry))
            return false;
        snapshot.Entries.push_back(std::move(entry));
    }
    return true;
}

}  // namespace

bool SaveMViewSnapshot(TPVStream& stream, const TPVMSnapshot& snapshot, TPVVirtualImageList& images,
                       TPVVirtualImageList* cache, bool compressed, TPVMSnapshotExtension* extension)
{
    bool failed = false;
    WriteStringToStream(stream, kSignature);
    // The version and the compressed byte stay outside the compressed part: the reader needs them
    // before it can choose how to read the rest.
    WriteByte(stream, failed, kMViewSnapshotVersion);
    WriteByte(stream, failed, compressed ? 1 : 0);
    if (failed)
        return false;
    if (!compressed)
        return WriteBody(stream, snapshot, images, cache, extension);
    TZCompressionStream zip(stream, zcDefault);
    // The result is kept rather than returned at once, because Finish still has to complete the
    // compressed data. A write error thrown there becomes false, so the caller sees a failed save
    // in one form whether it compresses or not.
    const bool written = WriteBody(zip, snapshot, images, cache, extension);
    try {
        zip.Finish();
    } catch (const EStreamWriteError&) {
        return false;
    }
    return written && !zip.Failed();
}

// An early return leaves result alone but does not put the stream back to where it was.
// ApplySnapshotExtension is not called here: what the extension kept aside takes effect only when
// the caller applies it after a true result.
bool LoadMViewSnapshot(TPVStream& stream, TPVMSnapshot& result, TPVMTextOwner* owner, bool useFile,
                       TPVMSnapshotExtension* extension)
{
    QByteArray signature;
    if (!ReadStringFromStream(stream, signature) || signature != kSignature)
        return false;
    TPVMSnapshot snapshot;
    std::uint8_t version = 0;
    bool compressed = false;
    if (!ReadByte(stream, version) || version < 1 || version > kMViewSnapshotVersion || !ReadFlag(stream, compressed))
        return false;
    snapshot.Version = version;
    if (compressed) {
        TZDecompressionStream unzip(stream);
        if (!ReadBody(unzip, snapshot, owner, useFile, extension))
            return false;
        // The compressed data must end where the snapshot does, with its checksum: one cut short or damaged after
        // the last entry is no more trusted than one damaged before it.
        char after = 0;
        if (unzip.Read(&after, 1) != 0 || !unzip.Ended() || unzip.Damaged())
            return false;
    } else if (!ReadBody(stream, snapshot, owner, useFile, extension)) {
        return false;
    }
    result = std::move(snapshot);
    return true;
}
