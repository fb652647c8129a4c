/*
 * Keeps JPEG marker segments in two parallel vectors, stores and reloads them in a little-endian
 * stream form, and orders them for writing. Index i in Streams and in Types is the same marker, so
 * every change has to touch both. Sort relies on CompareMarkers and SwapMarkers, then makes a
 * second pass over the APP1 markers.
 */
#include "imaging/marker_list.h"

#include "imaging/number_helpers.h"
#include "imaging/stream.h"
#include "imaging/stream_helpers.h"

#include <QtEndian>

#include <utility>

namespace {

constexpr quint8 kApp1 = 225;
constexpr quint8 kApp2 = 226;
constexpr qint64 kLongestMarker = 65535;

// A colour profile chunk: "ICC_PROFILE", a zero byte, the chunk's sequence number from 1 and the chunk count.
bool IsProfileChunk(const QByteArray& data)
{
    // Requiring 14 bytes guarantees that the sequence number at index 12 and the chunk count at
    // index 13 exist, so CompareMarkers can index the data directly.
    return data.size() > 13 && data.startsWith(QByteArrayView("ICC_PROFILE\0", 12));
}

bool IsExif(const QByteArray& data)
{
    return data.startsWith(QByteArrayView("Exif\0", 5));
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

int TPVMarkerList::IndexOfType(quint8 type) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (Types[i] == type)
            return i;
    return -1;
}

void TPVMarkerList::AddMarker(quint8 type, const void* data, quint16 length)
{
    // The bytes are copied, so the caller's buffer need not outlive the call. The 16-bit length
    // keeps a marker within the size LoadFromStream accepts.
    Streams.emplace_back(static_cast<const char*>(data), length);
    Types.push_back(type);
}

void TPVMarkerList::SetMarker(int index, quint8 type, const void* data, quint16 length)
{
    Streams[index] = QByteArray(static_cast<const char*>(data), length);
    Types[index] = type;
}

void TPVMarkerList::DeleteMarker(int index)
{
    Streams.erase(Streams.begin() + index);
    Types.erase(Types.begin() + index);
}

void TPVMarkerList::DeleteMarkersOfType(quint8 type)
{
    // Searches again after each removal, because deleting a marker shifts the indexes of those
    // behind it.
    for (int index = IndexOfType(type); index >= 0; index = IndexOfType(type))
        DeleteMarker(index);
}

void TPVMarkerList::Clear()
{
    Streams.clear();
    Types.clear();
}

void TPVMarkerList::Assign(const TPVMarkerList* source)
{
    if (!source || source == this)
        return;
    Streams = source->Streams;
    Types = source->Types;
}

void TPVMarkerList::SaveToStream(TPVStream& stream) const
{
    const quint8 version = 0;
    stream.Write(&version, 1);
    WriteLittle32(stream, GetCount());
    for (int i = 0; i < GetCount(); ++i) {
        stream.Write(&Types[i], 1);
        WriteLittle32(stream, GetMarkerLength(i));
        stream.Write(Streams[i].constData(), Streams[i].size());
    }
}

bool TPVMarkerList::LoadFromStream(TPVStream& stream)
{
    Clear();
    quint8 version = 0;
    qint32 count = 0;
    if (stream.Read(&version, 1) != 1 || !ReadLittle32(stream, count))
        return false;
    for (qint32 i = 0; i < count; ++i) {
        quint8 type = 0;
        qint32 length = 0;
        QByteArray data;
        // The length is tested before ReadExactly is asked for the data, so a damaged length above
        // 65535 ends loading at once.
        if (stream.Read(&type, 1) != 1 || !ReadLittle32(stream, length) || length > kLongestMarker ||
            !ReadExactly(stream, length, data))
            return false;
        // Both vectors grow only after the whole marker has been read, which keeps them equally
        // long when loading stops early.
        Streams.push_back(std::move(data));
        Types.push_back(type);
    }
    return true;
}

int TPVMarkerList::CompareMarkers(int a, int b) const
{
    if (Types[a] != Types[b])
        return Types[a] < Types[b] ? -1 : 1;
    // The casts keep sequence numbers above 127 positive where char is signed. Chunk 3 against
    // chunk 1 gives 2, so chunk 1 comes first.
    if (Types[a] == kApp2 && IsProfileChunk(Streams[a]) && IsProfileChunk(Streams[b]))
        return static_cast<quint8>(Streams[a][12]) - static_cast<quint8>(Streams[b][12]);
    return 0;
}

void TPVMarkerList::SwapMarkers(int a, int b)
{
    std::swap(Streams[a], Streams[b]);
    std::swap(Types[a], Types[b]);
}

void TPVMarkerList::Sort()
{
    SortIndexed(
        GetCount(), [this](int a, int b) { return CompareMarkers(a, b); }, [this](int a, int b) { SwapMarkers(a, b); });
    // Looked up after sorting, when the APP1 markers stand together and this is the first of them.
    const int first = IndexOfType(kApp1);
    if (first < 0)
        return;
    for (int i = first + 1; i < GetCount(); ++i)
        if (Types[i] == kApp1 && IsExif(Streams[i]))
            SwapMarkers(i, first);
}
