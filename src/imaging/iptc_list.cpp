/*
 * Keeps a list of IPTC datasets and converts it to and from two byte forms. Info holds the numbers
 * and length of an item and Buffer its bytes at the same index, so both must grow and shrink
 * together. SaveToStream and LoadFromStream use a plain little-endian list, while SaveToBuffer and
 * LoadFromBuffer use the big-endian tagged form found in picture files, bare or inside a Photoshop
 * resource. Changes to the list set UserChanged, and a parse by LoadFromBuffer clears it at the
 * end, since what came from a file is not an edit.
 */
#include "imaging/iptc_list.h"

#include "imaging/stream.h"
#include "imaging/stream_helpers.h"

#include <QtEndian>

#include <cstdlib>
#include <limits>
#include <utility>

namespace {

constexpr char kTagMark = 0x1C;
constexpr qint64 kShortTag = 5;     // mark, record, dataset, 2 length bytes
constexpr qint64 kExtendedTag = 9;  // and the 4 bytes of an extended length
// The top bit of the 16-bit length field marks an extended length, which leaves 15 bits for a
// short one.
constexpr qint32 kLongestShortLength = 32767;
constexpr QByteArrayView kResourceSignature("Photoshop 3.0", 13);
constexpr QByteArrayView kIptcResource("8BIM\x04\x04", 6);
// Where SaveToBuffer leaves room for the size: 13 signature bytes, a zero, 6 bytes of resource
// mark and number, and 2 for the empty name.
constexpr qsizetype kResourceSizeOffset = 22;

void AppendBig16(QByteArray& out, quint16 value)
{
    out.append(static_cast<char>(value >> 8)).append(static_cast<char>(value & 0xFF));
}

void AppendBig32(QByteArray& out, quint32 value)
{
    AppendBig16(out, static_cast<quint16>(value >> 16));
    AppendBig16(out, static_cast<quint16>(value & 0xFFFF));
}

quint32 Big32(const uchar* bytes)
{
    return qFromBigEndian<quint32>(bytes);
}

// The position just past the resource's name (a length byte and its text, padded to even) and its 4-byte size, or
// −1 when the buffer holds no IPTC resource or ends inside its header.
qint64 IptcResourceData(const QByteArray& bytes)
{
    const qsizetype found = bytes.indexOf(kIptcResource);
    if (found < 0)
        return -1;
    qint64 position = found + kIptcResource.size();
    if (position >= bytes.size())
        return -1;
    const qint64 nameLength = static_cast<uchar>(bytes[position]);
    // Rounds the length byte plus the name up to even: a name of 0 bytes takes 2, one of 3 takes 4
    // and one of 4 takes 6.
    position += (nameLength + 2) & ~qint64{1};
    position += 4;
    return position <= bytes.size() ? position : -1;
}

void WriteLittle32(TPVStream& stream, qint32 value)
{
    const qint32 little = qToLittleEndian(value);
    stream.Write(&little, 4);
}

bool ReadLittle32(TPVStream& stream, qint32& value)
{
    qint32 little = 0;
    if (stream.Read(&little, 4) != 4)
        return false;
    value = qFromLittleEndian(little);
    return true;
}

}  // namespace

int TPVIPTCInfoList::AddItem(int recordNumber, int dataSet, const void* data, int length)
{
    // QByteArray takes a negative length as a request to measure a zero-terminated text, so it
    // must not get one. The bytes are copied, and the caller keeps its own.
    length = qMax(length, 0);
    Buffer.emplace_back(static_cast<const char*>(data), length);
    Info.push_back({recordNumber, dataSet, length});
    UserChanged = true;
    return GetCount() - 1;
}

void TPVIPTCInfoList::Clear()
{
    Buffer.clear();
    Info.clear();
    UserChanged = true;
}

void TPVIPTCInfoList::Assign(const TPVIPTCInfoList* source)
{
    if (!source)
        return;
    if (source != this) {
        Buffer = source->Buffer;
        Info = source->Info;
    }
    UserChanged = true;
}

// Writes a zero, the count, then three numbers and the data for each item: two items of 4 and 10
// bytes take 8 + 24 + 14 = 46 bytes.
void TPVIPTCInfoList::SaveToStream(TPVStream& stream) const
{
    WriteLittle32(stream, 0);
    WriteLittle32(stream, GetCount());
    for (int i = 0; i < GetCount(); ++i) {
        WriteLittle32(stream, Info[i].RecordNumber);
        WriteLittle32(stream, Info[i].DataSet);
        WriteLittle32(stream, Info[i].Length);
        stream.Write(Buffer[i].constData(), Buffer[i].size());
    }
}

bool TPVIPTCInfoList::LoadFromStream(TPVStream& stream)
{
    Clear();
    qint32 version = 0;
    qint32 count = 0;
    bool whole = ReadLittle32(stream, version) && ReadLittle32(stream, count);
    for (qint32 i = 0; whole && i < count; ++i) {
        TInfo info{};
        QByteArray data;
        whole = ReadLittle32(stream, info.RecordNumber) && ReadLittle32(stream, info.DataSet) &&
                ReadLittle32(stream, info.Length) && ReadExactly(stream, info.Length, data);
        // An item is added only when all its parts were read, which keeps the two lists in step.
        // After a failure the items before it remain, though the result is false.
        if (whole) {
            Buffer.push_back(std::move(data));
            Info.push_back(info);
        }
    }
    UserChanged = true;
    return whole;
}

QByteArray TPVIPTCInfoList::SaveToBuffer(bool photoshopHeader) const
{
    if (Info.empty())
        return {};
    QByteArray out;
    if (photoshopHeader) {
        out.append(kResourceSignature).append('\0').append(kIptcResource).append(2, '\0');
        AppendBig32(out, 0);
    } else {
        // The bare form opens with dataset 2:0 holding the 16-bit value 2. The loop below skips a
        // 2:0 item from the list, so that it does not appear twice.
        out.append(kTagMark).append(char{2}).append(char{0});
        AppendBig16(out, 2);
        AppendBig16(out, 2);
    }
    quint32 resourceSize = 0;
    for (int i = 0; i < GetCount(); ++i) {
        const TInfo& info = Info[i];
        if (info.Length == 0 || (info.RecordNumber == 2 && info.DataSet == 0))
            continue;
        out.append(kTagMark).append(static_cast<char>(info.RecordNumber)).append(static_cast<char>(info.DataSet));
        if (info.Length <= kLongestShortLength) {
            AppendBig16(out, static_cast<quint16>(info.Length));
            resourceSize += kShortTag;
        } else {
            // 0x80 0x04 says that the length follows in 4 bytes: 40000 is written as 80 04 00 00
            // 9C 40.
            out.append(static_cast<char>(0x80)).append(char{4});
            AppendBig32(out, static_cast<quint32>(info.Length));
            resourceSize += kExtendedTag;
        }
        out.append(Buffer[i]);
        resourceSize += static_cast<quint32>(info.Length);
    }
    // The padding byte is not counted in resourceSize. One item of 10 bytes gives a size of 15,
    // and the 26 + 15 = 41 bytes are padded to 42.
    if (out.size() % 2)
        out.append('\0');
    if (photoshopHeader)
        qToBigEndian(resourceSize, out.data() + kResourceSizeOffset);
    return out;
}

bool TPVIPTCInfoList::LoadFromBuffer(const char* buffer, qint64 size)
{
    Clear();
    if (!buffer || size <= 0)
        return false;
    // Wraps the caller's memory without a copy, so it must last until the return; AddItem copies
    // what is kept.
    const QByteArray bytes = QByteArray::fromRawData(buffer, size);
    qint64 position = 0;
    if (bytes.startsWith(kResourceSignature)) {
        position = IptcResourceData(bytes);
        if (position < 0) {
            UserChanged = false;
            return false;
        }
    }
    position = bytes.indexOf(kTagMark, position);
    // In a run of mark bytes the last one starts the tag, so 1C 1C 02 is read from the second
    // byte.
    while (position >= 0 && position + 1 < size && bytes[position + 1] == kTagMark)
        ++position;
    const auto* data = reinterpret_cast<const uchar*>(buffer);
    while (position >= 0 && position < size) {
        // At least the tag and one more byte, as the writer never writes a dataset without data.
        if (bytes[position] != kTagMark || size - position < kShortTag + 1)
            break;
        const int recordNumber = data[position + 1];
        const int dataSet = data[position + 2];
        qint64 length = qFromBigEndian<quint16>(data + position + 3);
        qint64 start = position + kShortTag;
        if (data[position + 3] & 0x80) {
            if (size - position < kExtendedTag)
                break;
            // The length is read as signed and its sign dropped, so FF FF FF FE counts as 2.
            // Widening first gives 80 00 00 00 a valid absolute value, which the limit below then
            // refuses.
            length = std::llabs(qint64{static_cast<qint32>(Big32(data + position + kShortTag))});
            start = position + kExtendedTag;
        }
        // Comparing with the bytes left avoids adding an unchecked length to start. A dataset that
        // does not fit ends the parse, and the items before it stay.
        if (length > size - start || length > std::numeric_limits<qint32>::max())
            break;
        AddItem(recordNumber, dataSet, data + start, static_cast<int>(length));
        position = start + length;
    }
    // AddItem and Clear have set the flag, so it is reset last. One dataset read is enough for
    // success, even if the parse stopped early.
    UserChanged = false;
    return !Info.empty();
}
