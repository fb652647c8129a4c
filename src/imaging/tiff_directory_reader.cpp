#include "imaging/tiff_directory_reader.h"

#include "imaging/byte_order.h"
#include "imaging/ordered_stream.h"
#include "imaging/tiff_field_types.h"

#include <bit>
#include <cstring>
#include <limits>
#include <unordered_set>

static_assert(std::endian::native == std::endian::little, "value fields are kept as the bytes of a host integer");

namespace {

constexpr int64_t kMaxInt64 = std::numeric_limits<int64_t>::max();

int64_t DataSize(int64_t count, int size)
{
    int64_t bytes = 0;
    return __builtin_mul_overflow(count, int64_t{size}, &bytes) ? kMaxInt64 : bytes;
}

uint64_t SwapElement(uint64_t bits, uint16_t type)
{
    switch (type) {
    case tftShort:
    case tftSShort: return SwapWord(static_cast<uint16_t>(bits));
    case tftLong:
    case tftSLong:
    case tftFloat:
    case tftIfd: return SwapDWord(static_cast<uint32_t>(bits));
    case tftRational:
    case tftSRational:
        // Numerator and denominator are two numbers: each is turned, and the numerator stays in the low half.
        return uint64_t{SwapDWord(static_cast<uint32_t>(bits >> 32))} << 32 | SwapDWord(static_cast<uint32_t>(bits));
    case tftDouble:
    case tftLong8:
    case tftSLong8:
    case tftIfd8: return SwapInt64(bits);
    default: return bits;
    }
}

}  // namespace

void TPVTIFFIFDReader::Assign(const TPVTIFFIFDReader& source)
{
    if (&source != this)
        *this = source;
}

void TPVTIFFIFDReader::LoadClassicEntries(const char* records, int count)
{
    entries_.assign(static_cast<size_t>(count > 0 ? count : 0), Entry{});
    for (Entry& entry : entries_) {
        uint32_t entryCount = 0;
        uint32_t value = 0;
        std::memcpy(&entry.Tag, records, 2);
        std::memcpy(&entry.Type, records + 2, 2);
        std::memcpy(&entryCount, records + 4, 4);
        std::memcpy(&value, records + 8, 4);
        entry.Count = static_cast<int32_t>(entryCount);
        entry.Value = value;
        records += 12;
    }
}

void TPVTIFFIFDReader::FreeEntries()
{
    entries_.clear();
    entries_.shrink_to_fit();
}

int64_t TPVTIFFIFDReader::StreamSize()
{
    return Stream ? Stream->Size() : 0;
}

bool TPVTIFFIFDReader::ReadIFD(int index, int& directoryCount, int64_t firstOffset)
{
    FreeEntries();
    directoryCount = 0;
    if (!Stream)
        return false;
    const bool swap = !LittleEndian;
    const int64_t size = Stream->Size();
    const int64_t entrySize = IsBigTIFF ? 20 : 12;
    // Offsets count from the base; one at or past what the stream holds beyond the base leads nowhere.
    const uint64_t room = size > BasePosition ? static_cast<uint64_t>(size - BasePosition) : 0;
    std::unordered_set<uint64_t> seen;
    QByteArray raw;
    uint64_t current = static_cast<uint64_t>(firstOffset);
    while (current < room) {
        seen.insert(current);
        const int64_t start = BasePosition + static_cast<int64_t>(current);
        if (Stream->Seek(start, SeekOrigin::Beginning) != start)
            break;
        const uint64_t count =
            IsBigTIFF ? ReadQWordOrdered(*Stream, swap) & 0xFFFFFFFFu : ReadWordOrdered(*Stream, swap);
        if (count == 0)
            break;
        const int64_t entriesStart = start + (IsBigTIFF ? 8 : 2);
        const int64_t whole = size > entriesStart ? (size - entriesStart) / entrySize : 0;
        if (directoryCount == index) {
            // Only the entries that the stream holds whole are read, however many the directory claims.
            const int64_t loaded = std::min<int64_t>(static_cast<int64_t>(count), whole);
            raw = QByteArray(static_cast<qsizetype>(loaded * entrySize), '\0');
            Stream->Read(raw.data(), raw.size());
        }
        const int64_t end = entriesStart + static_cast<int64_t>(count) * entrySize;
        if (end >= size)
            break;
        Stream->Seek(end, SeekOrigin::Beginning);
        uint64_t next = IsBigTIFF ? ReadQWordOrdered(*Stream, swap) : ReadDWordOrdered(*Stream, swap);
        if (next < 8 || next >= room || seen.contains(next))
            next = 0;
        ++directoryCount;
        if (next == 0)
            break;
        current = next;
    }
    if (raw.isEmpty())
        return false;

    const qsizetype n = raw.size() / entrySize;
    entries_.resize(n);
    for (qsizetype k = 0; k < n; ++k) {
        const char* record = raw.constData() + k * entrySize;
        Entry& entry = entries_[k];
        uint16_t tag, type;
        std::memcpy(&tag, record, 2);
        std::memcpy(&type, record + 2, 2);
        entry.Tag = SwapWordIf(tag, swap);
        entry.Type = SwapWordIf(type, swap);
        if (IsBigTIFF) {
            uint64_t count;
            std::memcpy(&count, record + 4, 8);
            std::memcpy(&entry.Value, record + 12, 8);
            entry.Count = static_cast<int64_t>(SwapQWordIf(count, swap));
        } else {
            uint32_t count;
            std::memcpy(&count, record + 4, 4);
            std::memcpy(&entry.Value, record + 8, 4);
            entry.Count = static_cast<int32_t>(SwapDWordIf(count, swap));
        }
        if (swap && !FitsInline(entry))
            entry.Value = IsBigTIFF ? SwapInt64(entry.Value) : SwapDWord(static_cast<uint32_t>(entry.Value));
    }
    return true;
}

int TPVTIFFIFDReader::FindTag(uint16_t tag) const
{
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].Tag == tag)
            return static_cast<int>(i);
    return -1;
}

int64_t TPVTIFFIFDReader::GetTagCount(int i) const
{
    return entries_.empty() ? 0 : entries_.at(i).Count;
}

uint16_t TPVTIFFIFDReader::GetTagType(int i) const
{
    return entries_.empty() ? 0 : entries_.at(i).Type;
}

uint64_t TPVTIFFIFDReader::GetTagValue(int i) const
{
    return entries_.empty() ? 0 : entries_.at(i).Value;
}

int64_t TPVTIFFIFDReader::GetTagDataSize(int i) const
{
    return entries_.empty() ? 0 : DataSize(entries_.at(i).Count, TIFFTypeSize(entries_.at(i).Type));
}

bool TPVTIFFIFDReader::FitsInline(const Entry& entry) const
{
    return DataSize(entry.Count, TIFFTypeSize(entry.Type)) <= InlineSize;
}

std::optional<QByteArray> TPVTIFFIFDReader::EntryData(const Entry& entry)
{
    const int64_t bytes = DataSize(entry.Count, TIFFTypeSize(entry.Type));
    if (bytes <= 0)
        return QByteArray();
    if (bytes <= InlineSize)
        return QByteArray(reinterpret_cast<const char*>(&entry.Value), static_cast<qsizetype>(bytes));
    const int64_t size = StreamSize();
    if (entry.Count >= size || bytes > size)
        return std::nullopt;
    QByteArray data(static_cast<qsizetype>(bytes), '\0');
    if (entry.Value < static_cast<uint64_t>(kMaxInt64 - BasePosition)) {
        const int64_t at = BasePosition + static_cast<int64_t>(entry.Value);
        if (Stream->Seek(at, SeekOrigin::Beginning) == at)
            Stream->Read(data.data(), data.size());
    }
    return data;
}

uint64_t TPVTIFFIFDReader::ElementAt(const Entry& entry, const char* data) const
{
    uint64_t bits = 0;
    std::memcpy(&bits, data, static_cast<size_t>(TIFFTypeSize(entry.Type)));
    return LittleEndian ? bits : SwapElement(bits, entry.Type);
}

uint64_t TPVTIFFIFDReader::ReadTagData(int i, int64_t element)
{
    const Entry& entry = entries_.at(i);
    const int size = TIFFTypeSize(entry.Type);
    if (element < 0 || element >= entry.Count || size == 0)
        return 0;
    int64_t offset = 0;
    char bytes[8] = {};
    // An element that lies beyond 2^63 bytes lies beyond every stream, where bytes read as zero.
    if (__builtin_mul_overflow(element, int64_t{size}, &offset))
        return 0;
    if (FitsInline(entry)) {
        std::memcpy(bytes, reinterpret_cast<const char*>(&entry.Value) + offset, static_cast<size_t>(size));
    } else if (Stream && entry.Value < static_cast<uint64_t>(kMaxInt64 - BasePosition - offset)) {
        const int64_t at = BasePosition + static_cast<int64_t>(entry.Value) + offset;
        if (Stream->Seek(at, SeekOrigin::Beginning) == at)
            Stream->Read(bytes, size);
    }
    return ElementAt(entry, bytes);
}

int64_t TPVTIFFIFDReader::ReadInteger(uint16_t tag, int64_t element, int64_t defaultValue)
{
    const int i = FindTag(tag);
    return i < 0 ? defaultValue : static_cast<int64_t>(ReadTagData(i, element));
}

double TPVTIFFIFDReader::ReadRational(uint16_t tag, int64_t element, double defaultValue)
{
    const int i = FindTag(tag);
    if (i < 0)
        return defaultValue;
    const uint64_t bits = ReadTagData(i, element);
    const auto numerator = static_cast<int32_t>(static_cast<uint32_t>(bits));
    const auto denominator = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
    return static_cast<double>(numerator) / (denominator == 0 ? 1 : denominator);
}

int64_t TPVTIFFIFDReader::ReadIntegerArray(uint16_t tag, std::vector<uint64_t>& block)
{
    block.clear();
    const int i = FindTag(tag);
    if (i < 0)
        return 0;
    const Entry& entry = entries_[i];
    const std::optional<QByteArray> data = EntryData(entry);
    if (!data || data->isEmpty())
        return 0;
    const int size = TIFFTypeSize(entry.Type);
    block.resize(static_cast<size_t>(entry.Count));
    for (int64_t k = 0; k < entry.Count; ++k)
        block[k] = ElementAt(entry, data->constData() + k * size);
    return entry.Count;
}

void TPVTIFFIFDReader::ReadBytes(uint16_t tag, QByteArray& bytes)
{
    bytes.clear();
    const int i = FindTag(tag);
    if (i < 0)
        return;
    const Entry& entry = entries_[i];
    // Count bytes, whatever the type; they sit in the value field exactly when the entry's data does.
    if (entry.Count <= 0 || TIFFTypeSize(entry.Type) == 0)
        return;
    std::optional<QByteArray> data = EntryData(entry);
    if (data)
        bytes = data->left(static_cast<qsizetype>(entry.Count));
}

std::optional<QByteArray> TPVTIFFIFDReader::ReadRawData(uint16_t tag)
{
    const int i = FindTag(tag);
    if (i < 0)
        return std::nullopt;
    const Entry& entry = entries_[i];
    if (entry.Count < 0)
        return std::nullopt;
    std::optional<QByteArray> data = EntryData(entry);
    if (data)
        data->truncate(static_cast<qsizetype>(entry.Count));
    return data;
}

void TPVTIFFIFDReader::ReadString(uint16_t tag, bool cutAtZero, QByteArray& text)
{
    text.clear();
    const int i = FindTag(tag);
    if (i < 0)
        return;
    const Entry& entry = entries_[i];
    const std::optional<QByteArray> data = EntryData(entry);
    if (!data || data->isEmpty())
        return;
    const int size = TIFFTypeSize(entry.Type);
    QByteArray result(static_cast<qsizetype>(entry.Count), '\0');
    for (int64_t k = 0; k < entry.Count; ++k)
        result[static_cast<qsizetype>(k)] = static_cast<char>(ElementAt(entry, data->constData() + k * size));
    if (cutAtZero) {
        const qsizetype zero = result.indexOf('\0');
        if (zero >= 0)
            result.truncate(zero);
    }
    text = std::move(result);
}

void TPVTIFFIFDReader::ReadWideString(uint16_t tag, QString& text)
{
    text.clear();
    const int i = FindTag(tag);
    if (i < 0)
        return;
    const Entry& entry = entries_[i];
    if (entry.Count < 2)
        return;
    const std::optional<QByteArray> data = EntryData(entry);
    if (!data || data->isEmpty())
        return;
    const int size = TIFFTypeSize(entry.Type);
    const int64_t length = (entry.Count - 2) / 2;
    QString result(static_cast<qsizetype>(length), Qt::Uninitialized);
    for (int64_t k = 0; k < length; ++k) {
        const uint64_t low = ElementAt(entry, data->constData() + 2 * k * size);
        const uint64_t high = ElementAt(entry, data->constData() + (2 * k + 1) * size);
        result[k] = QChar(static_cast<char16_t>(low + 256 * high));
    }
    text = std::move(result);
}
