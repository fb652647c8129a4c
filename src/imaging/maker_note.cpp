/*
 * Reads a camera maker's note out of a stream into a normalised copy and rebuilds a note from that
 * copy with fresh offsets. ReadFromStream keeps the raw bytes in Data, lets IdentifyMaker pick the
 * layout row, then gathers entries and data into noteBytes_, which the Reader sees through
 * noteBuffer_ and NoteStream. WriteToStream works from noteBytes_, DeviceInfo and
 * Reader.LittleEndian, so those three must belong to the same note. Reader.LittleEndian has to be
 * set before LoadEntries runs, because the entries' inline values are prepared according to it.
 * The code treats little-endian as the host's order.
 */
#include "imaging/maker_note.h"

#include "imaging/byte_order.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr int64_t kMaxEntries = 256;
constexpr int64_t kMaxWrittenNote = 65000;

// The length is passed explicitly because signatures contain zero bytes, at which a plain C string
// would end.
TPVEXIFMakerNoteDeviceInfo Row(const char* signature, int length, uint8_t offsetMode, uint8_t headerKind,
                               uint8_t byteOrderMode)
{
    TPVEXIFMakerNoteDeviceInfo row;
    row.Signature = QByteArray(signature, length);
    row.OffsetMode = offsetMode;
    row.HeaderKind = headerKind;
    row.ByteOrderMode = byteOrderMode;
    return row;
}

/// Bytes per element of a note's field type; codes without a size count as bytes.
int NoteElementSize(uint16_t type)
{
    switch (type) {
    case 3:
    case 8: return 2;
    case 4:
    case 9:
    case 11: return 4;
    case 5:
    case 10:
    case 12: return 8;
    default: return 1;
    }
}

/// Turns each element of the block by its type: rationals as two 32-bit numbers, doubles as one 64-bit number.
void SwapElements(char* data, int64_t size, uint16_t type)
{
    // A rational is two separate 32-bit numbers, so its halves are turned in place and keep their
    // order: bytes 1 2 3 4 5 6 7 8 become 4 3 2 1 8 7 6 5. A double would become 8 7 6 5 4 3 2 1.
    const int element = (type == 5 || type == 10) ? 4 : NoteElementSize(type);
    if (element == 1)
        return;
    // An incomplete element at the end of the block stays as it is.
    for (int64_t at = 0; at + element <= size; at += element)
        for (int k = 0; k < element / 2; ++k)
            std::swap(data[at + k], data[at + element - 1 - k]);
}

uint16_t Word(const char* at, bool swap)
{
    uint16_t value;
    // Copied rather than read through a pointer cast, since positions inside a note need not be
    // aligned.
    std::memcpy(&value, at, 2);
    return SwapWordIf(value, swap);
}

uint32_t DWord(const char* at, bool swap)
{
    uint32_t value;
    std::memcpy(&value, at, 4);
    return SwapDWordIf(value, swap);
}

void PutWord(QByteArray& out, int64_t at, uint16_t value, bool swap)
{
    value = SwapWordIf(value, swap);
    std::memcpy(out.data() + at, &value, 2);
}

void PutDWord(QByteArray& out, int64_t at, uint32_t value, bool swap)
{
    value = SwapDWordIf(value, swap);
    std::memcpy(out.data() + at, &value, 4);
}

// Mirrors a 12-byte record of the normalised copy and is copied to and from it with memcpy, so the
// order and sizes of the fields must not change.
struct NoteEntry {
    uint16_t Tag = 0;
    uint16_t Type = 0;
    uint32_t Count = 0;
    uint32_t Value = 0;
};

}  // namespace

const std::vector<TPVEXIFMakerNoteDeviceInfo>& KnownMakerNoteDevices()
{
    static const std::vector<TPVEXIFMakerNoteDeviceInfo> rows = {
        Row("SONY CAM \0\0\0", 12, 0, 0, 0),     Row("SONY DSC \0\0\0", 12, 0, 0, 0),
        Row("Nikon\0\x02\x10\0\0", 10, 1, 1, 1), Row("QVC\0\0\0", 6, 0, 0, 3),
        Row("EPSON\0\x01\0", 8, 0, 0, 0),        Row("Nikon\0\x01\0", 8, 0, 0, 0),
        Row("Panasonic\0\0\0", 12, 0, 0, 0),     Row("FUJIFILM", 8, 1, 2, 2),
        Row("LEICA\0\0\0", 8, 1, 0, 0),          Row("OLYMP\0\x02\0", 8, 2, 0, 0),
    };
    return rows;
}

// The Reader points at this object's own stream, which is why the copy constructor and assignment
// go through Assign instead of copying members: a copied Reader would still read the other
// handler's note.
TPVTagsHandler::TPVTagsHandler() : noteBuffer_(&noteBytes_), NoteStream(noteBuffer_)
{
    noteBuffer_.open(QIODevice::ReadOnly);
    Reader.Stream = &NoteStream;
}

TPVTagsHandler::TPVTagsHandler(const TPVTagsHandler& other) : TPVTagsHandler()
{
    Assign(other);
}

TPVTagsHandler& TPVTagsHandler::operator=(const TPVTagsHandler& other)
{
    Assign(other);
    return *this;
}

void TPVTagsHandler::Clear()
{
    Reader.FreeEntries();
    Reader.LittleEndian = true;
    Reader.BasePosition = 0;
    Reader.IsBigTIFF = false;
    Reader.InlineSize = 4;
    Data.clear();
    DeviceInfo = TPVEXIFMakerNoteDeviceInfo();
    // The buffer is closed while its byte array changes and reopened afterwards, which also puts
    // it back at position 0. Assign and SetNoteBytes do the same.
    noteBuffer_.close();
    noteBytes_.clear();
    noteBuffer_.open(QIODevice::ReadOnly);
}

void TPVTagsHandler::Assign(const TPVTagsHandler& source)
{
    if (&source == this)
        return;
    Clear();
    noteBuffer_.close();
    noteBytes_ = source.noteBytes_;
    noteBuffer_.open(QIODevice::ReadOnly);
    // Clear has reset the order to little-endian, so the source's order must be restored before
    // LoadEntries uses it.
    Reader.LittleEndian = source.Reader.LittleEndian;
    LoadEntries();
    Data = source.Data;
    DeviceInfo = source.DeviceInfo;
}

void TPVTagsHandler::SetData(const QByteArray& block)
{
    Data = block;
}

// Data, DeviceInfo and the Reader's byte order are left alone; a caller that needs another order
// sets it first.
void TPVTagsHandler::SetNoteBytes(const QByteArray& bytes)
{
    noteBuffer_.close();
    noteBytes_ = bytes;
    noteBuffer_.open(QIODevice::ReadOnly);
    LoadEntries();
}

void TPVTagsHandler::IdentifyMaker()
{
    DeviceInfo = TPVEXIFMakerNoteDeviceInfo();
    for (const TPVEXIFMakerNoteDeviceInfo& row : KnownMakerNoteDevices()) {
        const qsizetype length = std::min(Data.size(), row.Signature.size());
        // A match on a shortened signature does not get a truncated note through: ReadFromStream
        // steps over the signature's full length and then finds no room for a directory.
        if (std::memcmp(Data.constData(), row.Signature.constData(), static_cast<size_t>(length)) == 0) {
            DeviceInfo = row;
            return;
        }
    }
}

void TPVTagsHandler::ReadFromStream(TPVStream& stream, int64_t size, bool littleEndian, int64_t basePosition)
{
    Clear();
    if (size <= 1)
        return;
    try {
        // The size is the entry's count: more than the stream holds is no note at all.
        const int64_t remaining = stream.Remaining();
        // A negative remaining count skips the comparison; the short read further down then
        // catches a size that is too large.
        if ((remaining >= 0 && size > remaining) || size > std::numeric_limits<int32_t>::max())
            return;
        // Offsets of mode 0 are stream positions, so the note's start is subtracted from them
        // later: with the note at 1000, a value of 1100 means byte 100 of the note.
        const int64_t p0 = stream.Position();
        QByteArray note(static_cast<qsizetype>(size), '\0');
        if (stream.Read(note.data(), size) != size)
            return;
        Data = note;
        IdentifyMaker();
        const char* bytes = Data.constData();

        int64_t d = DeviceInfo.Signature.size();
        int64_t origin = 0;
        if (DeviceInfo.HeaderKind == 1) {
            if (d + 8 > size) {
                Clear();
                return;
            }
            std::memcpy(DeviceInfo.TIFFHeader, bytes + d, 8);
            // Offsets count from the TIFF header, not from the note's first byte. After a 10-byte
            // signature the origin is 10, the directory is read at 18, and a value of 50 means
            // byte 60 of the note.
            origin = d;
            d += 8;
        } else if (DeviceInfo.HeaderKind == 2) {
            if (d + 4 > size) {
                Clear();
                return;
            }
            // This offset counts from the note's first byte. It is unsigned and widened to 64
            // bits, so it cannot turn negative, and the check below catches one beyond the end.
            d = DWord(bytes + d, false);
        }
        if (d + 2 > size) {
            Clear();
            return;
        }

        bool little = littleEndian;
        switch (DeviceInfo.ByteOrderMode) {
        case 1: little = DeviceInfo.TIFFHeader[0] == 'I' && DeviceInfo.TIFFHeader[1] == 'I'; break;
        case 2: little = true; break;
        case 3: little = false; break;
        default: break;
        }
        const bool swap = !little;

        const int64_t n = Word(bytes + d, swap);
        d += 2;
        // Only a rough test, as it ignores the bytes before the entries. The loop below stops at
        // the last whole entry: in a 100-byte note whose entries begin at 14, a count of 8 passes
        // here but 7 entries are read.
        if (n > kMaxEntries || 12 * n > size) {
            Clear();
            return;
        }

        std::vector<NoteEntry> entries;
        QByteArray data;
        for (int64_t k = 0; k < n && d + 12 <= size; ++k, d += 12) {
            NoteEntry entry;
            entry.Tag = Word(bytes + d, swap);
            entry.Type = Word(bytes + d + 2, swap);
            entry.Count = DWord(bytes + d + 4, swap);
            entry.Value = DWord(bytes + d + 8, swap);
            // Widened before multiplying, since a 32-bit count times 8 can overflow 32 bits.
            const int64_t s = int64_t{entry.Count} * NoteElementSize(entry.Type);
            if (s > 4) {
                int64_t at = 0;
                switch (DeviceInfo.OffsetMode) {
                case 1: at = int64_t{entry.Value} + origin; break;
                case 2: at = int64_t{entry.Value} - basePosition; break;
                default: at = int64_t{entry.Value} - p0; break;
                }
                if (at < 0 || at + s > size) {
                    entry.Count = 0;
                    entry.Value = 0;
                } else {
                    // Relative to the data block for now; the block's place in the copy is known
                    // only once the entries have been counted.
                    entry.Value = static_cast<uint32_t>(data.size());
                    data.append(bytes + at, static_cast<qsizetype>(s));
                }
            }
            entries.push_back(entry);
        }

        // The count is that of the entries read, and the data follows them directly.
        const int64_t dataStart = 2 + 12 * static_cast<int64_t>(entries.size());
        QByteArray copy(static_cast<qsizetype>(dataStart), '\0');
        PutWord(copy, 0, static_cast<uint16_t>(entries.size()), false);
        for (size_t k = 0; k < entries.size(); ++k) {
            NoteEntry entry = entries[k];
            // Only out-of-line values are positions. With 3 entries the data starts at 2 + 36 =
            // 38, so an offset of 10 becomes 48. Inline values and entries emptied above stay
            // unchanged.
            if (int64_t{entry.Count} * NoteElementSize(entry.Type) > 4)
                entry.Value += static_cast<uint32_t>(dataStart);
            std::memcpy(copy.data() + 2 + 12 * k, &entry, 12);
        }
        copy.append(data);
        // Must come before SetNoteBytes, whose call to LoadEntries depends on it.
        Reader.LittleEndian = little;
        SetNoteBytes(copy);
    } catch (...) {
        // Drops whatever was filled in before the exception, so the caller does not meet a
        // half-read note.
        Clear();
        throw;
    }
}

void TPVTagsHandler::LoadEntries()
{
    if (noteBytes_.size() < 2)
        return;
    const int64_t n = Word(noteBytes_.constData(), false);
    // The copy may come from a caller, so its count is limited to the records that are really
    // there.
    const int64_t fits = std::min<int64_t>(n, (noteBytes_.size() - 2) / 12);
    // Works on a copy of the records, leaving noteBytes_ in host order for WriteToStream.
    QByteArray records(noteBytes_.constData() + 2, static_cast<qsizetype>(12 * fits));
    // The Reader finds data that fits in the value field in the file's order, as a file would hold it.
    for (int64_t k = 0; k < fits && !Reader.LittleEndian; ++k) {
        char* record = records.data() + 12 * k;
        // Positions of out-of-line data stay in host order; only inline values are turned back. A
        // big-endian short 5, stored as 0x00050000, gets its file bytes 00 05 00 00 again.
        if (int64_t{DWord(record + 4, false)} * NoteElementSize(Word(record + 2, false)) <= 4)
            PutDWord(records, 12 * k + 8, DWord(record + 8, false), true);
    }
    Reader.LoadClassicEntries(records.constData(), static_cast<int>(fits));
}

// Builds the whole note in memory and writes it in one call, so the returns for an empty or
// oversized note leave the stream untouched.
int64_t TPVTagsHandler::WriteToStream(TPVStream& stream, int64_t basePosition)
{
    if (noteBytes_.size() < 2)
        return 0;
    const int64_t start = stream.Position();
    const int64_t signatureLength = DeviceInfo.Signature.size();
    bool little = true;
    if (DeviceInfo.HeaderKind == 1)
        little = DeviceInfo.TIFFHeader[0] == 'I' && DeviceInfo.TIFFHeader[1] == 'I';
    else if (DeviceInfo.ByteOrderMode == 3)
        little = false;
    const bool swap = !little;
    // The data blocks in the copy are still in the order they were read in, and need turning only
    // when the output order differs.
    const bool turnData = little != Reader.LittleEndian;

    QByteArray out = DeviceInfo.Signature;
    if (DeviceInfo.HeaderKind == 1) {
        out.append(DeviceInfo.TIFFHeader, 8);
        // The directory is written straight after the 8-byte header, so the header's offset field
        // is set to 8 whatever it held before.
        PutDWord(out, signatureLength + 4, 8, swap);
    } else if (DeviceInfo.HeaderKind == 2) {
        out.append(4, '\0');
        // Counts from the note's first byte: after an 8-byte signature the directory stands at 12.
        PutDWord(out, signatureLength, static_cast<uint32_t>(signatureLength + 4), false);
    }

    const char* copy = noteBytes_.constData();
    const int64_t n = std::min<int64_t>(Word(copy, false), (noteBytes_.size() - 2) / 12);
    const int64_t directory = out.size();
    // Reserves the count, the entries and four more bytes that stay zero, which in a TIFF
    // directory means that no other directory follows. The entries are filled in below as their
    // data positions become known.
    out.append(static_cast<qsizetype>(2 + 12 * n + 4), '\0');
    PutWord(out, directory, static_cast<uint16_t>(n), swap);
    for (int64_t k = 0; k < n; ++k) {
        NoteEntry entry;
        std::memcpy(&entry, copy + 2 + 12 * k, 12);
        const int64_t s = int64_t{entry.Count} * NoteElementSize(entry.Type);
        char value[4];
        if (s > 4) {
            // Evenness is judged by the position in the stream, not within the note, so an odd
            // start is compensated too.
            if ((start + out.size()) % 2 != 0)
                out.append('\0');
            const int64_t position = start + out.size();
            int64_t offset = position;
            if (DeviceInfo.OffsetMode == 1)
                offset = position - start - (DeviceInfo.HeaderKind == 1 ? signatureLength : 0);
            else if (DeviceInfo.OffsetMode == 2)
                offset = position + basePosition;
            // Data that the copy cannot supply is written as zeros.
            QByteArray block(static_cast<qsizetype>(s), '\0');
            if (entry.Value <= noteBytes_.size())
                std::memcpy(block.data(), copy + entry.Value,
                            static_cast<size_t>(std::min<int64_t>(s, noteBytes_.size() - entry.Value)));
            if (turnData)
                SwapElements(block.data(), s, entry.Type);
            out.append(block);
            if (out.size() > kMaxWrittenNote)
                return 0;
            const uint32_t written = SwapDWordIf(static_cast<uint32_t>(offset), swap);
            std::memcpy(value, &written, 4);
        } else {
            // The value field holds the data: its bytes in the note's order, then turned to the output's.
            const uint32_t bytes = SwapDWordIf(entry.Value, !Reader.LittleEndian);
            std::memcpy(value, &bytes, 4);
            // Only the bytes in use are turned: the big-endian short 00 05 00 00 becomes 05 00 00
            // 00 in a little-endian note.
            if (turnData)
                SwapElements(value, s, entry.Type);
        }
        const int64_t slot = directory + 2 + 12 * k;
        PutWord(out, slot, entry.Tag, swap);
        PutWord(out, slot + 2, entry.Type, swap);
        PutDWord(out, slot + 4, entry.Count, swap);
        std::memcpy(out.data() + slot + 8, value, 4);
    }
    if ((start + out.size()) % 2 != 0)
        out.append('\0');
    // Checked again because entries with inline values do not reach the test in the loop, and the
    // padding may have added a byte.
    if (out.size() > kMaxWrittenNote)
        return 0;
    if (stream.Write(out.constData(), out.size()) != out.size()) {
        // Returns to where the note began, so that the caller's next write starts there.
        stream.Seek(start, SeekOrigin::Beginning);
        return 0;
    }
    return out.size();
}
