/*
 * Loads the directories of a TIFF file into an editable form, lets pages and entries be deleted,
 * replaced or copied between handlers, and writes the result as a new file. Entries keep the
 * file's byte order in memory too. Long data, sub-directories and strips are reached through a
 * table of blocks, whose index replaces the file offset in the entry. Strip bytes are not read at
 * load: their blocks note source, offset and length, so the source has to stay readable until
 * writing, which turns indices back into file positions.
 */
#include "imaging/tiff_page_handler.h"

#include "imaging/byte_order.h"
#include "imaging/ordered_stream.h"
#include "imaging/run_time.h"
#include "imaging/stream_helpers.h"
#include "imaging/tiff_field_types.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

namespace {

constexpr uint16_t kStripOffsets = 273;
constexpr uint16_t kCompression = 259;
constexpr uint16_t kJpegInterchange = 513;
constexpr uint16_t kCompressionOldJpeg = 6;

/// EXIF inside a page, interoperability inside EXIF: real files nest two deep.
constexpr int kMaxDirectoryDepth = 8;
/// What a directory record costs in the memory budget beyond its entries.
constexpr int64_t kDirectoryCost = 64;
constexpr int64_t kStripBlockCost = 48;
constexpr int64_t kCopyChunk = int64_t{1} << 20;

constexpr bool kHostBigEndian = Q_BYTE_ORDER == Q_BIG_ENDIAN;

/// A file opened for the handler alone, which its strip blocks read from for as long as any of them lives.
class OwnedFileStream : public TPVStream {
public:
    explicit OwnedFileStream(const QString& fileName) : File(fileName), Stream(File) {}
    bool Open() { return File.open(QIODevice::ReadOnly); }
    qint64 Read(void* buffer, qint64 count) override { return Stream.Read(buffer, count); }
    qint64 Write(const void*, qint64) override { return 0; }
    qint64 Seek(qint64 offset, SeekOrigin origin) override { return Stream.Seek(offset, origin); }
    qint64 Remaining() override { return Stream.Remaining(); }

private:
    QFile File;
    TPVDeviceStream Stream;
};

}  // namespace

// One piece of data that an entry refers to by index. Type tells which of the fields below count.
// A Freed block has let go of its data but keeps its slot, so the indices held elsewhere stay
// valid.
struct TPVTIFFHandler::Block {
    enum class Kind { Freed, Bytes, Entries, Strip };
    Kind Type = Kind::Freed;
    QByteArray Data;                    ///< Bytes: the entry's data in the file's byte order.
    TPVTIFFEntryList List;              ///< Entries: a sub-directory.
    std::shared_ptr<TPVStream> Source;  ///< Strip: where its bytes are.
    int64_t Offset = 0;
    int64_t Length = 0;
};

// Shared by the ReadPage calls of one Load, the nested ones included, so that the limits cover the
// whole file and not each directory.
struct TPVTIFFHandler::LoadState {
    int64_t StreamSize = 0;
    int64_t Budget = 0;  ///< Bytes still allowed in memory.
    // Positions of the directories met so far, pages and sub-directories together.
    std::set<int64_t> Visited;
    std::shared_ptr<TPVStream> Source;

    bool Spend(int64_t bytes)
    {
        if (bytes < 0 || bytes > Budget)
            return false;
        Budget -= bytes;
        return true;
    }
};

TPVTIFFHandler::TPVTIFFHandler() = default;

TPVTIFFHandler::~TPVTIFFHandler()
{
    Clear();
}

// The load result is dropped: after a failure the pointer is still set and the handler has no
// pages, whereas a successful load gives at least one.
std::unique_ptr<TPVTIFFHandler> TPVTIFFHandler::CreateFromFile(const QString& fileName)
{
    auto handler = std::make_unique<TPVTIFFHandler>();
    handler->LoadFromFile(fileName);
    return handler;
}

// The strips refer to the stream without owning it, so it has to outlive their use here and in
// handlers that copied them.
std::unique_ptr<TPVTIFFHandler> TPVTIFFHandler::CreateFromStream(TPVStream& stream)
{
    auto handler = std::make_unique<TPVTIFFHandler>();
    handler->LoadFromStream(stream);
    return handler;
}

// ---- Byte order ----

uint16_t TPVTIFFHandler::ToFile16(uint16_t value) const
{
    // Swapping twice restores the value, so the same call converts from the file's order as well
    // as to it; the entry getters rely on that.
    return SwapWordIf(value, BigEndian != kHostBigEndian);
}

uint32_t TPVTIFFHandler::ToFile32(uint32_t value) const
{
    return SwapDWordIf(value, BigEndian != kHostBigEndian);
}

uint16_t TPVTIFFHandler::EntryTag(const TPVTIFFHandlerEntry& entry) const
{
    return ToFile16(entry.Tag);
}

uint16_t TPVTIFFHandler::EntryType(const TPVTIFFHandlerEntry& entry) const
{
    return ToFile16(entry.FieldType);
}

uint32_t TPVTIFFHandler::EntryCount(const TPVTIFFHandlerEntry& entry) const
{
    return ToFile32(entry.Count);
}

// Depending on the entry this is inline data, a block index or, until ReadPage has replaced it, a
// file offset. Inline elements shorter than four bytes start at the field's first byte, so they
// are read through GetElement instead.
uint32_t TPVTIFFHandler::EntryValue(const TPVTIFFHandlerEntry& entry) const
{
    return ToFile32(entry.Value);
}

// Computed in 64 bits, since the count alone can reach 4,294,967,295. An unknown type has element
// size 0 and so no data, whatever its count.
int64_t TPVTIFFHandler::EntryDataSize(const TPVTIFFHandlerEntry& entry) const
{
    return int64_t{EntryCount(entry)} * TIFFTypeSize(EntryType(entry));
}

// ---- Kinds of entries ----

TIFFOffsetTags TPVTIFFHandler::GetOffsetTags(int tag) const
{
    // Pairs a tag whose elements are positions of data with the tag that holds the lengths: 273
    // with 279, 324 with 325, 513 with 514. The length tag itself gets the empty pair, so it is
    // treated as plain data.
    switch (tag) {
    case 273: return {273, 279};
    case 324: return {324, 325};
    case 513: return {513, 514};
    case 48320:
    case 48322:
        if (Version == 444)
            return {tag, tag + 1};
        break;
    default: break;
    }
    return {};
}

bool TPVTIFFHandler::IsSubIFDTag(int tag)
{
    return tag == 34665 || tag == 34853 || tag == 40965;
}

bool TPVTIFFHandler::IsOffsetsEntry(const TPVTIFFHandlerEntry& entry) const
{
    const int tag = EntryTag(entry);
    return GetOffsetTags(tag).Offsets == tag;
}

// A sub-directory tag holding one 32-bit offset; any other form (a list of offsets, a SHORT) is kept as plain data,
// since its value field could not take the offset the directory is written at.
bool TPVTIFFHandler::IsSubDirectoryEntry(const TPVTIFFHandlerEntry& entry) const
{
    const uint16_t type = EntryType(entry);
    return IsSubIFDTag(EntryTag(entry)) && EntryCount(entry) == 1 && (type == tftLong || type == tftIfd);
}

bool TPVTIFFHandler::HoldsBlock(const TPVTIFFHandlerEntry& entry) const
{
    return EntryDataSize(entry) > 4;
}

// ---- Blocks ----

int TPVTIFFHandler::AddBlock(Block block)
{
    // Slots are appended and not reused before Clear, and each block is allocated on its own, so
    // an index and a pointer to a block both survive later additions.
    Blocks.push_back(std::make_unique<Block>(std::move(block)));
    return static_cast<int>(Blocks.size() - 1);
}

TPVTIFFHandler::Block* TPVTIFFHandler::BlockAt(uint32_t index)
{
    if (index >= Blocks.size() || Blocks[index]->Type == Block::Kind::Freed)
        return nullptr;
    return Blocks[index].get();
}

void TPVTIFFHandler::FreeBlock(uint32_t index)
{
    if (index < Blocks.size())
        *Blocks[index] = Block{};
}

TPVTIFFEntryList* TPVTIFFHandler::SubDirectory(const TPVTIFFHandlerEntry& entry)
{
    if (!IsSubDirectoryEntry(entry))
        return nullptr;
    Block* block = BlockAt(EntryValue(entry));
    return block && block->Type == Block::Kind::Entries ? &block->List : nullptr;
}

// Turns an entry into a LONG list of block indices. One index goes straight into the value field;
// three make 12 bytes and need a block of their own. An earlier data block must be freed
// beforehand, since its index is overwritten here.
void TPVTIFFHandler::SetElementIndices(TPVTIFFHandlerEntry& entry, const std::vector<uint32_t>& indices)
{
    entry.FieldType = ToFile16(tftLong);
    entry.Count = ToFile32(static_cast<uint32_t>(indices.size()));
    if (indices.size() <= 1) {
        entry.Value = ToFile32(indices.empty() ? 0 : indices[0]);
        return;
    }
    Block block;
    block.Type = Block::Kind::Bytes;
    block.Data.resize(static_cast<qsizetype>(indices.size() * 4));
    auto* out = reinterpret_cast<uint32_t*>(block.Data.data());
    for (size_t k = 0; k < indices.size(); ++k)
        out[k] = ToFile32(indices[k]);
    entry.Value = ToFile32(static_cast<uint32_t>(AddBlock(std::move(block))));
}

// ---- Lookups ----

int TPVTIFFHandler::FindTagInList(const TPVTIFFEntryList& list, int tag) const
{
    // Among duplicates the first one is found. The -1 for a missing tag may be passed on:
    // DeleteEntry ignores it and GetElement gives 0.
    for (size_t i = 0; i < list.size(); ++i)
        if (EntryTag(list[i]) == tag)
            return static_cast<int>(i);
    return -1;
}

int TPVTIFFHandler::FindPageTag(int page, int tag) const
{
    if (page < 0 || page >= PageCount())
        return -1;
    return FindTagInList(Pages[page], tag);
}

// Finds one element in the value field or in the entry's Bytes block: element 1 of a two-SHORT
// entry is at byte 2 of the field. The result is nullptr for an unknown type, an element past the
// count, and a block of another kind or too short.
uint8_t* TPVTIFFHandler::GetElementPointer(TPVTIFFHandlerEntry& entry, int64_t element)
{
    const int size = TIFFTypeSize(EntryType(entry));
    if (size == 0 || element < 0 || element >= EntryCount(entry))
        return nullptr;
    if (EntryDataSize(entry) <= 4)
        return reinterpret_cast<uint8_t*>(&entry.Value) + element * size;
    Block* block = BlockAt(EntryValue(entry));
    if (!block || block->Type != Block::Kind::Bytes || (element + 1) * size > block->Data.size())
        return nullptr;
    return reinterpret_cast<uint8_t*>(block->Data.data()) + element * size;
}

// Reads one integer element, converted from file order; in an offsets entry of a loaded page that
// is a block index. A missing entry or element and a type without a case below give 0, which
// callers cannot tell from a stored zero.
int64_t TPVTIFFHandler::GetElement(const TPVTIFFEntryList& list, int entryIndex, int64_t element)
{
    if (entryIndex < 0 || entryIndex >= static_cast<int>(list.size()))
        return 0;
    auto& entry = const_cast<TPVTIFFHandlerEntry&>(list[entryIndex]);
    const uint8_t* p = GetElementPointer(entry, element);
    if (!p)
        return 0;
    switch (EntryType(entry)) {
    case tftByte:
    case tftAscii:
    case tftUndefined: return *p;
    case tftSByte: return static_cast<int8_t>(*p);
    case tftShort:
    case tftSShort: {
        uint16_t value;
        std::memcpy(&value, p, 2);
        return ToFile16(value);
    }
    case tftLong:
    case tftSLong: {
        uint32_t value;
        std::memcpy(&value, p, 4);
        return ToFile32(value);
    }
    default: return 0;
    }
}

int64_t TPVTIFFHandler::GetTagElement(const TPVTIFFEntryList& list, int tag, int64_t element)
{
    return GetElement(list, FindTagInList(list, tag), element);
}

void TPVTIFFHandler::SortPage(int page)
{
    if (page >= 0 && page < PageCount())
        SortEntries(Pages[page]);
}

void TPVTIFFHandler::SortEntries(TPVTIFFEntryList& list)
{
    // Stable, so duplicate tags keep their order and FindTagInList finds the same one after
    // sorting.
    std::stable_sort(list.begin(), list.end(), [this](const TPVTIFFHandlerEntry& a, const TPVTIFFHandlerEntry& b) {
        return EntryTag(a) < EntryTag(b);
    });
}

// ---- Loading ----

bool TPVTIFFHandler::LoadFromFile(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return false;
    auto file = std::make_shared<OwnedFileStream>(fileName);
    if (!file->Open()) {
        Clear();
        return false;
    }
    // The strip blocks share ownership of the file object. It stays open after this call, and even
    // after this handler is gone if another one copied its strips.
    return Load(*file, file);
}

bool TPVTIFFHandler::LoadFromStream(TPVStream& stream)
{
    return Load(stream, std::shared_ptr<TPVStream>(&stream, [](TPVStream*) {}));
}

bool TPVTIFFHandler::ReadHeader(TPVStream& stream)
{
    char header[8];
    if (stream.Read(header, 8) != 8)
        return false;
    const bool little = header[0] == 'I' && header[1] == 'I';
    const bool big = header[0] == 'M' && header[1] == 'M';
    // Set before the conversions below, which depend on it: the version bytes 00 2A read as 42
    // only in big-endian order.
    BigEndian = big;
    uint16_t version;
    uint32_t first;
    std::memcpy(&version, header + 2, 2);
    std::memcpy(&first, header + 4, 4);
    Version = ToFile16(version);
    FirstOffset = ToFile32(first);
    if (!little && !big)
        return false;
    stream.Seek(FirstOffset, SeekOrigin::Beginning);
    return Version == 42 || Version == 444;
}

bool TPVTIFFHandler::Load(TPVStream& stream, std::shared_ptr<TPVStream> source)
{
    Clear();
    BigEndian = false;
    Version = 42;
    LoadState state;
    state.StreamSize = stream.Size();
    // The memory allowance grows with the input: a 1,000-byte file may use 4,000 + 1,048,576
    // bytes. Without it, many entries pointing at the same data could multiply a small file into a
    // huge load.
    state.Budget = 4 * state.StreamSize + (int64_t{1} << 20);
    state.Source = source;
    stream.Seek(0, SeekOrigin::Beginning);
    bool ok = ReadHeader(stream) && FirstOffset != 0 && FirstOffset < state.StreamSize;
    int64_t offset = FirstOffset;
    // A next offset that is zero, past the end or already visited ends the chain quietly and keeps
    // the pages read so far. A page that cannot be read discards them all.
    while (ok && offset != 0 && offset < state.StreamSize && !state.Visited.contains(offset)) {
        state.Visited.insert(offset);
        TPVTIFFEntryList list;
        uint32_t next = 0;
        ok = ReadPage(stream, offset, list, state, 0, next);
        if (ok)
            Pages.push_back(std::move(list));
        offset = next;
    }
    if (!ok) {
        Clear();
        BigEndian = false;
        Version = 42;
        return false;
    }
    Source = std::move(source);
    return true;
}

// Reads one directory and replaces its file offsets by block indices in two passes: first the
// entries' data and sub-directories, then the strips, whose lengths may stand in a later entry.
// The next offset is only reported: Load follows it, nested calls ignore it. After a failure the
// blocks added so far remain until Load clears the handler.
bool TPVTIFFHandler::ReadPage(TPVStream& stream, int64_t start, TPVTIFFEntryList& list, LoadState& state, int depth,
                              uint32_t& nextOffset)
{
    nextOffset = 0;
    if (start < 0 || start + 2 > state.StreamSize || !state.Spend(kDirectoryCost))
        return false;
    stream.Seek(start, SeekOrigin::Beginning);
    const bool swap = BigEndian != kHostBigEndian;
    const int count = ReadWordOrdered(stream, swap);
    const int64_t entriesEnd = start + 2 + int64_t{12} * count;
    if (entriesEnd > state.StreamSize || !state.Spend(int64_t{12} * count))
        return false;
    TPVTIFFEntryList raw(count);
    if (count > 0 && stream.Read(raw.data(), int64_t{12} * count) != int64_t{12} * count)
        return false;
    // The stream stands right behind the entries here. A file that ends at this point is accepted,
    // and the page counts as the last.
    if (entriesEnd + 4 <= state.StreamSize)
        nextOffset = ReadDWordOrdered(stream, swap);

    list.reserve(count);
    for (TPVTIFFHandlerEntry entry : raw) {
        const int64_t size = EntryDataSize(entry);
        if (size > 4) {
            const int64_t offset = EntryValue(entry);
            // Data has to lie inside the file and within the budget before memory is taken: at
            // offset 900 of a 1,000-byte file, 100 bytes pass and 101 fail.
            if (size >= state.StreamSize || offset + size > state.StreamSize || !state.Spend(size))
                return false;
            Block block;
            block.Type = Block::Kind::Bytes;
            block.Data.resize(static_cast<qsizetype>(size));
            stream.Seek(offset, SeekOrigin::Beginning);
            if (stream.Read(block.Data.data(), size) != size)
                return false;
            entry.Value = ToFile32(static_cast<uint32_t>(AddBlock(std::move(block))));
        } else if (IsSubDirectoryEntry(entry)) {
            list.push_back(entry);
            const int64_t offset = GetElement(list, static_cast<int>(list.size() - 1), 0);
            list.pop_back();
            // A sub-directory met before (itself, or one above it) would have to be held twice.
            if (depth + 1 > kMaxDirectoryDepth || state.Visited.contains(offset))
                return false;
            state.Visited.insert(offset);
            Block block;
            block.Type = Block::Kind::Entries;
            uint32_t ignored = 0;
            if (!ReadPage(stream, offset, block.List, state, depth + 1, ignored))
                return false;
            entry.Value = ToFile32(static_cast<uint32_t>(AddBlock(std::move(block))));
        }
        list.push_back(entry);
    }

    for (size_t i = 0; i < list.size(); ++i) {
        if (!IsOffsetsEntry(list[i]))
            continue;
        const int index = static_cast<int>(i);
        const int byteCountsTag = GetOffsetTags(EntryTag(list[i])).ByteCounts;
        const uint32_t elements = EntryCount(list[i]);
        // An entry of unknown type has size 0, so its count has not been charged yet; this bounds
        // the reserve and the loop below. A count of 1,000 costs 48,000 bytes.
        if (!state.Spend(int64_t{elements} * kStripBlockCost))
            return false;
        std::vector<uint32_t> indices;
        indices.reserve(elements);
        for (uint32_t k = 0; k < elements; ++k) {
            // Without a length tag this is 0, and the strip becomes an empty block, not an error.
            const int64_t length = GetTagElement(list, byteCountsTag, k);
            const int64_t offset = GetElement(list, index, k);
            if (length < 0 || offset + length > state.StreamSize)
                return false;
            Block block;
            block.Type = Block::Kind::Strip;
            block.Source = state.Source;
            block.Offset = offset;
            block.Length = length;
            indices.push_back(static_cast<uint32_t>(AddBlock(std::move(block))));
        }
        if (HoldsBlock(list[i]))
            FreeBlock(EntryValue(list[i]));
        SetElementIndices(list[i], indices);
    }

    // Old-style JPEG: the picture is the interchange stream; the strips and tables that point into it go.
    if (GetTagElement(list, kCompression, 0) == kCompressionOldJpeg && FindTagInList(list, kStripOffsets) >= 0 &&
        FindTagInList(list, kJpegInterchange) >= 0) {
        // The inner loop repeats the search so that duplicates go too. The interchange stream has
        // a block of its own and survives; WritePage supplies a new strip entry when the page is
        // written.
        for (const int tag : {273, 519, 520, 521})
            for (int j = FindTagInList(list, tag); j >= 0; j = FindTagInList(list, tag))
                DeleteEntry(list, j, true);
    }

    SortEntries(list);
    return true;
}

// ---- Changing ----

void TPVTIFFHandler::Clear()
{
    for (int page = PageCount() - 1; page >= 0; --page)
        DeletePage(page);
    Pages.clear();
    Blocks.clear();
    Source.reset();
}

void TPVTIFFHandler::DeletePage(int page)
{
    if (page < 0 || page >= PageCount())
        return;
    TPVTIFFEntryList& list = Pages[page];
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
        DeleteEntry(list, i, true);
    Pages.erase(Pages.begin() + page);
}

void TPVTIFFHandler::DeletePageTag(int page, int entryIndex, bool freeStripData)
{
    if (page >= 0 && page < PageCount())
        DeleteEntry(Pages[page], entryIndex, freeStripData);
}

// Removes an entry together with its blocks. The flag decides about this entry's own strips alone;
// a nested directory is deleted entry by entry, strips included. An index outside the list does
// nothing.
void TPVTIFFHandler::DeleteEntry(TPVTIFFEntryList& list, int entryIndex, bool freeStripData)
{
    if (entryIndex < 0 || entryIndex >= static_cast<int>(list.size()))
        return;
    const TPVTIFFHandlerEntry entry = list[entryIndex];
    if (freeStripData && IsOffsetsEntry(entry)) {
        const uint32_t elements = EntryCount(entry);
        for (uint32_t k = 0; k < elements; ++k) {
            const auto index = static_cast<uint32_t>(GetElement(list, entryIndex, k));
            // Strips are freed first, while the index list naming them still exists. Blocks of
            // other kinds are passed over, since a value may merely happen to equal their index.
            if (Block* block = BlockAt(index); block && block->Type == Block::Kind::Strip)
                FreeBlock(index);
        }
    }
    if (TPVTIFFEntryList* sub = SubDirectory(entry)) {
        for (int i = static_cast<int>(sub->size()) - 1; i >= 0; --i)
            DeleteEntry(*sub, i, true);
        FreeBlock(EntryValue(entry));
    } else if (HoldsBlock(entry)) {
        FreeBlock(EntryValue(entry));
    }
    list.erase(list.begin() + entryIndex);
}

// Stores one number as the tag's only value. The new entry is built before the old one is deleted,
// so an unsupported type changes nothing. It is appended to the list, and WriteToStream sorts a
// page before writing it.
void TPVTIFFHandler::SetTag(TPVTIFFEntryList& list, int tag, double value, uint16_t fieldType)
{
    TPVTIFFHandlerEntry entry;
    entry.Tag = ToFile16(static_cast<uint16_t>(tag));
    entry.FieldType = ToFile16(fieldType);
    entry.Count = ToFile32(1);
    auto* field = reinterpret_cast<uint8_t*>(&entry.Value);
    Block block;
    block.Type = Block::Kind::Bytes;
    switch (fieldType) {
    case tftByte:
    case tftSByte: field[0] = static_cast<uint8_t>(static_cast<int64_t>(value)); break;
    case tftShort:
    case tftSShort: {
        // Short data starts at the field's first byte: in a big-endian file, 1 is stored as 00 01
        // there. Converted as a 32-bit number, the 01 would land in the fourth byte.
        const uint16_t v = ToFile16(static_cast<uint16_t>(static_cast<int64_t>(value)));
        std::memcpy(field, &v, 2);
        break;
    }
    case tftLong:
    case tftSLong:
    case tftIfd: entry.Value = ToFile32(static_cast<uint32_t>(static_cast<int64_t>(value))); break;
    case tftRational:
    case tftSRational: {
        // The fixed denominator keeps four decimals: 72.5 becomes 725000/10000.
        const uint32_t parts[2] = {ToFile32(static_cast<uint32_t>(RoundHalfEven(value * 10000))), ToFile32(10000)};
        block.Data = QByteArray(reinterpret_cast<const char*>(parts), 8);
        break;
    }
    case tftFloat: {
        const float f = static_cast<float>(value);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        entry.Value = ToFile32(bits);
        break;
    }
    case tftDouble: {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        bits = SwapQWordIf(bits, BigEndian != kHostBigEndian);
        block.Data = QByteArray(reinterpret_cast<const char*>(&bits), 8);
        break;
    }
    default:
        // A type this form cannot fill leaves the tag as it was.
        return;
    }
    DeleteEntry(list, FindTagInList(list, tag), true);
    if (!block.Data.isEmpty())
        entry.Value = ToFile32(static_cast<uint32_t>(AddBlock(std::move(block))));
    list.push_back(entry);
}

// The terminating zero is stored and counted: "abc" takes four bytes and stays inline, "abcd"
// takes five and gets a block. An empty text becomes a single zero byte.
void TPVTIFFHandler::SetTag(TPVTIFFEntryList& list, int tag, const QByteArray& text)
{
    QByteArray data = text;
    data.append('\0');
    TPVTIFFHandlerEntry entry;
    entry.Tag = ToFile16(static_cast<uint16_t>(tag));
    entry.FieldType = ToFile16(tftAscii);
    entry.Count = ToFile32(static_cast<uint32_t>(data.size()));
    DeleteEntry(list, FindTagInList(list, tag), true);
    if (data.size() <= 4) {
        std::memcpy(&entry.Value, data.constData(), data.size());
    } else {
        Block block;
        block.Type = Block::Kind::Bytes;
        block.Data = data;
        entry.Value = ToFile32(static_cast<uint32_t>(AddBlock(std::move(block))));
    }
    list.push_back(entry);
}

// Stores little-endian elements in the file's byte order. An incomplete last element is cut off:
// seven bytes of SHORT give three elements. Without one whole element, or with an unknown type,
// the tag stays as it was.
void TPVTIFFHandler::SetTagData(TPVTIFFEntryList& list, int tag, uint16_t fieldType, const QByteArray& littleEndianData)
{
    const int size = TIFFTypeSize(fieldType);
    const int64_t count = size == 0 ? 0 : littleEndianData.size() / size;
    if (count == 0 || count > std::numeric_limits<uint32_t>::max())
        return;
    QByteArray data = littleEndianData.left(static_cast<qsizetype>(count * size));
    // A rational is two 32-bit numbers, each turned on its own.
    const int unit = fieldType == tftRational || fieldType == tftSRational ? 4 : size;
    // For a rational, 01 00 00 00 02 00 00 00 becomes 00 00 00 01 00 00 00 02. Reversing all eight
    // bytes at once would exchange numerator and denominator.
    if (BigEndian && unit > 1)
        for (qsizetype at = 0; at + unit <= data.size(); at += unit)
            std::reverse(data.data() + at, data.data() + at + unit);
    TPVTIFFHandlerEntry entry;
    entry.Tag = ToFile16(static_cast<uint16_t>(tag));
    entry.FieldType = ToFile16(fieldType);
    entry.Count = ToFile32(static_cast<uint32_t>(count));
    DeleteEntry(list, FindTagInList(list, tag), true);
    if (data.size() <= 4) {
        std::memcpy(&entry.Value, data.constData(), static_cast<size_t>(data.size()));
    } else {
        Block block;
        block.Type = Block::Kind::Bytes;
        block.Data = std::move(data);
        entry.Value = ToFile32(static_cast<uint32_t>(AddBlock(std::move(block))));
    }
    list.push_back(entry);
}

// Gives the tag a new, empty directory in place of any it had, and returns the list to fill.
// Blocks do not move, so the pointer holds until the entry is deleted.
TPVTIFFEntryList* TPVTIFFHandler::SetSubDirectory(TPVTIFFEntryList& list, int tag)
{
    if (!IsSubIFDTag(tag))
        return nullptr;
    DeleteEntry(list, FindTagInList(list, tag), true);
    Block block;
    block.Type = Block::Kind::Entries;
    const int index = AddBlock(std::move(block));
    TPVTIFFHandlerEntry entry;
    entry.Tag = ToFile16(static_cast<uint16_t>(tag));
    entry.FieldType = ToFile16(tftLong);
    entry.Count = ToFile32(1);
    entry.Value = ToFile32(static_cast<uint32_t>(index));
    list.push_back(entry);
    return &Blocks[index]->List;
}

void TPVTIFFHandler::CopyTag(int sourcePage, int sourceEntryIndex, TPVTIFFHandler& source, int targetPage)
{
    if (sourcePage < 0 || sourcePage >= source.PageCount() || targetPage < 0 || targetPage >= PageCount())
        return;
    CopyEntry(source.Pages[sourcePage], sourceEntryIndex, source, Pages[targetPage]);
}

// Copies an entry with the blocks it refers to and replaces the tag in the target. Bytes are taken
// over unchanged, hence both handlers need the same byte order. Strip blocks go on sharing the
// source stream. WriteEntry takes lengths from the target list, so 279 has to be copied along with
// 273.
void TPVTIFFHandler::CopyEntry(const TPVTIFFEntryList& sourceList, int sourceEntryIndex, TPVTIFFHandler& source,
                               TPVTIFFEntryList& targetList)
{
    if (sourceEntryIndex < 0 || sourceEntryIndex >= static_cast<int>(sourceList.size()) ||
        source.BigEndian != BigEndian || &sourceList == &targetList)
        return;
    // The source entry is taken before the target list changes: the two lists may be of one handler.
    TPVTIFFHandlerEntry entry = sourceList[sourceEntryIndex];
    const int tag = source.EntryTag(entry);
    const TIFFOffsetTags offsetTags = source.GetOffsetTags(tag);
    std::vector<uint32_t> indices;
    std::vector<Block> strips;
    if (offsetTags.Offsets == tag) {
        const uint32_t elements = source.EntryCount(entry);
        for (uint32_t k = 0; k < elements; ++k) {
            // An element without a strip keeps its place as a Freed block, so that later strips
            // still match their lengths; WriteStrip fills it with zeros.
            Block copy;
            const auto index = static_cast<uint32_t>(source.GetElement(sourceList, sourceEntryIndex, k));
            const int64_t length = source.GetTagElement(sourceList, offsetTags.ByteCounts, k);
            if (const Block* strip = source.BlockAt(index); strip && strip->Type == Block::Kind::Strip) {
                copy = *strip;
                copy.Length = std::min(copy.Length, length);
            }
            strips.push_back(std::move(copy));
        }
    }

    DeleteEntry(targetList, FindTagInList(targetList, tag), true);
    if (offsetTags.Offsets == tag) {
        for (Block& strip : strips)
            indices.push_back(static_cast<uint32_t>(AddBlock(std::move(strip))));
        SetElementIndices(entry, indices);
    } else if (const TPVTIFFEntryList* sub = source.SubDirectory(entry)) {
        Block block;
        block.Type = Block::Kind::Entries;
        const TPVTIFFEntryList subEntries = *sub;
        // The entry keeps the source's index until the loop is done, because SubDirectory finds
        // the list through it on each round.
        for (int i = 0; i < static_cast<int>(subEntries.size()); ++i)
            CopyEntry(*source.SubDirectory(entry), i, source, block.List);
        entry.Value = ToFile32(static_cast<uint32_t>(AddBlock(std::move(block))));
    } else if (source.HoldsBlock(entry)) {
        Block block;
        block.Type = Block::Kind::Bytes;
        if (const Block* data = source.BlockAt(source.EntryValue(entry)); data && data->Type == Block::Kind::Bytes)
            block.Data = data->Data;
        entry.Value = ToFile32(static_cast<uint32_t>(AddBlock(std::move(block))));
    }
    targetList.push_back(entry);
}

// ---- Writing ----

bool TPVTIFFHandler::SaveToFile(const QString& fileName, int page)
{
    // QSaveFile replaces the target only on commit, so a failed save leaves an existing file as it
    // was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    TPVDeviceStream stream(file);
    if (!WriteToStream(stream, page)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Writes the header and one page, or all pages if the number is out of range, such as -1.
// Positions count from the beginning of the stream, not from the header. The stream must be
// seekable, as offset fields are filled in after what they point to.
bool TPVTIFFHandler::WriteToStream(TPVStream& stream, int page)
{
    bool failed = false;
    const int64_t start = stream.Position();
    const char* order = BigEndian ? "MM" : "II";
    SafeStreamWrite(stream, failed, order, 2);
    const uint16_t version = ToFile16(Version);
    SafeStreamWrite(stream, failed, &version, 2);
    const uint32_t first = ToFile32(static_cast<uint32_t>(start + 8));
    SafeStreamWrite(stream, failed, &first, 4);

    std::vector<int> pages;
    if (page < 0 || page >= PageCount())
        for (int i = 0; i < PageCount(); ++i)
            pages.push_back(i);
    else
        pages.push_back(page);

    // The field that waits for the next directory's position: the header's at first, then the one
    // WritePage reports. The first directory needs no such step, as the header already names it.
    int64_t nextField = start + 4;
    for (size_t i = 0; i < pages.size(); ++i) {
        SortPage(pages[i]);
        if (i > 0) {
            // The next directory starts where the last one's data ended, at an even position as directories must.
            const uint32_t position = ToFile32(AlignStreamToWord(stream, failed));
            const int64_t end = stream.Position();
            stream.Seek(nextField, SeekOrigin::Beginning);
            SafeStreamWrite(stream, failed, &position, 4);
            stream.Seek(end, SeekOrigin::Beginning);
        }
        const int64_t end = WritePage(stream, Pages[pages[i]], nextField, failed);
        stream.Seek(end, SeekOrigin::Beginning);
    }
    const int64_t end = stream.Position();
    if (!pages.empty()) {
        const uint32_t zero = 0;
        stream.Seek(nextField, SeekOrigin::Beginning);
        SafeStreamWrite(stream, failed, &zero, 4);
        stream.Seek(end, SeekOrigin::Beginning);
    }
    return !failed;
}

// Writes one directory at the stream's position and returns where its data ends; the caller has to
// seek there. With ten entries at position 8, the next-directory field is at 130 and data starts
// at 134. That field is only reported through nextField, and the caller must fill it.
int64_t TPVTIFFHandler::WritePage(TPVStream& stream, TPVTIFFEntryList& list, int64_t& nextField, bool& failed)
{
    const int64_t directory = stream.Position();
    // An old-style JPEG page gets a StripOffsets entry pointing at its scan, made while the page is written.
    const bool addScanEntry = FindTagInList(list, kJpegInterchange) >= 0 && FindTagInList(list, kStripOffsets) < 0;
    // Counts the extra entry from the start, because the data area begins right behind the last
    // slot and cannot move later.
    const int n = static_cast<int>(list.size()) + (addScanEntry ? 1 : 0);
    const uint16_t count = ToFile16(static_cast<uint16_t>(n));
    SafeStreamWrite(stream, failed, &count, 2);
    nextField = directory + 2 + int64_t{12} * n;
    int64_t dataEnd = nextField + 4;
    int scanEntry = -1;
    // The list grows when the scan entry is added, so its size is tested on each round and the new
    // entry gets the last slot.
    for (int i = 0; i < static_cast<int>(list.size()) && i < n; ++i) {
        const int64_t slot = directory + 2 + int64_t{12} * i;
        stream.Seek(dataEnd, SeekOrigin::Beginning);
        // Only this copy receives file positions. The list keeps its block indices, so the page
        // can be edited or saved again.
        TPVTIFFHandlerEntry copy = list[i];
        int64_t scanPosition = -1;
        WriteEntry(stream, list, i, copy, scanPosition, failed);
        dataEnd = stream.Position();
        if (addScanEntry && scanEntry < 0 && scanPosition >= 0) {
            // The value is a finished file position, and the IFD type marks it as such: WriteEntry
            // would take a LONG under this tag for a block index.
            SetTag(list, kStripOffsets, static_cast<double>(scanPosition), tftIfd);
            scanEntry = static_cast<int>(list.size() - 1);
        }
        stream.Seek(slot, SeekOrigin::Beginning);
        SafeStreamWrite(stream, failed, &copy, 12);
    }
    // The entry existed for writing only. Its value is no block index, so DeleteEntry must not
    // look for strips through it.
    if (scanEntry >= 0)
        DeleteEntry(list, scanEntry, false);
    return dataEnd;
}

// Writes the entry's data at the stream's position and puts into copy what its slot needs. Strips
// come first, then the list of their positions if there are several; inline data passes through as
// it is. Only tag 513 sets scanPosition.
void TPVTIFFHandler::WriteEntry(TPVStream& stream, TPVTIFFEntryList& list, int index, TPVTIFFHandlerEntry& copy,
                                int64_t& scanPosition, bool& failed)
{
    const TPVTIFFHandlerEntry entry = list[index];
    const int tag = EntryTag(entry);
    QByteArray positions;
    if (IsOffsetsEntry(entry) && EntryType(entry) != tftIfd) {
        const int byteCountsTag = GetOffsetTags(tag).ByteCounts;
        const uint32_t elements = EntryCount(entry);
        positions.resize(qsizetype{elements} * 4);
        auto* out = reinterpret_cast<uint32_t*>(positions.data());
        for (uint32_t k = 0; k < elements; ++k) {
            const int64_t position = stream.Position();
            const int64_t length = GetTagElement(list, byteCountsTag, k);
            const int64_t scan = WriteStrip(stream, static_cast<uint32_t>(GetElement(list, index, k)), length,
                                            tag == kJpegInterchange && k == 0, failed);
            if (tag == kJpegInterchange && k == 0)
                scanPosition = position + scan;
            out[k] = ToFile32(static_cast<uint32_t>(position));
        }
        copy.FieldType = ToFile16(tftLong);
        if (elements == 1)
            copy.Value = out[0];
    } else if (TPVTIFFEntryList* sub = SubDirectory(entry)) {
        copy.Value = ToFile32(AlignStreamToWord(stream, failed));
        int64_t nextField = 0;
        const int64_t end = WritePage(stream, *sub, nextField, failed);
        // A nested directory has no successor, so its next field is closed at once.
        const uint32_t zero = 0;
        stream.Seek(nextField, SeekOrigin::Beginning);
        SafeStreamWrite(stream, failed, &zero, 4);
        stream.Seek(end, SeekOrigin::Beginning);
        return;
    }

    if (EntryDataSize(copy) > 4) {
        const uint32_t position = AlignStreamToWord(stream, failed);
        if (positions.isEmpty()) {
            const Block* block = BlockAt(EntryValue(entry));
            QByteArray data = block && block->Type == Block::Kind::Bytes ? block->Data : QByteArray();
            // Brings the data to exactly the size the count promises; missing bytes, or a whole
            // missing block, become zeros.
            data.resize(static_cast<qsizetype>(EntryDataSize(copy)), '\0');
            SafeStreamWrite(stream, failed, data.constData(), data.size());
        } else {
            SafeStreamWrite(stream, failed, positions.constData(), positions.size());
        }
        copy.Value = ToFile32(position);
    }
}

// Writes exactly the given length, so the directory's byte counts stay true: a 60-byte block with
// length 100 gives 60 copied bytes and 40 zeros. Returns where the scan marker starts within the
// strip, or the length if none was found or sought.
int64_t TPVTIFFHandler::WriteStrip(TPVStream& stream, uint32_t index, int64_t length, bool findScan, bool& failed)
{
    const Block* block = BlockAt(index);
    const bool isStrip = block && block->Type == Block::Kind::Strip && block->Source;
    const int64_t held = isStrip ? std::min(block->Length, length) : 0;
    int64_t scan = -1;
    bool lastWasFF = false;
    QByteArray chunk(static_cast<qsizetype>(std::min(std::max(length, int64_t{1}), kCopyChunk)), '\0');
    char* bytes = chunk.data();
    for (int64_t done = 0; done < length;) {
        const int64_t size = std::min(kCopyChunk, length - done);
        int64_t got = 0;
        if (done < held) {
            const int64_t want = std::min(size, held - done);
            if (block->Source->Seek(block->Offset + done, SeekOrigin::Beginning) == block->Offset + done)
                got = std::max<int64_t>(block->Source->Read(bytes, want), 0);
            // A short read marks the save as failed, but the strip is still written to its full
            // length.
            if (got != want)
                failed = true;
        }
        // What the block does not hold is written as zeros.
        std::memset(bytes + got, 0, static_cast<size_t>(size - got));
        if (findScan && scan < 0) {
            // FF DA is the JPEG start-of-scan marker, which two pieces may share. If the first
            // ended in FF and this one starts with DA at 1,048,576, the marker is at 1,048,575.
            if (lastWasFF && static_cast<uint8_t>(bytes[0]) == 0xDA)
                scan = done - 1;
            // The search leaves out the last byte so that p[1] stays inside the piece; an FF there
            // is remembered for the next round.
            for (const char* p = bytes;
                 scan < 0 &&
                 (p = static_cast<const char*>(std::memchr(p, 0xFF, static_cast<size_t>(bytes + size - 1 - p))));
                 ++p)
                if (static_cast<uint8_t>(p[1]) == 0xDA)
                    scan = done + (p - bytes);
            lastWasFF = static_cast<uint8_t>(bytes[size - 1]) == 0xFF;
        }
        SafeStreamWrite(stream, failed, bytes, size);
        done += size;
    }
    return scan < 0 ? length : scan;
}
