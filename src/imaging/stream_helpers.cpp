/*
 * Stores strings and lists as a 32-bit little-endian count followed by the data, and reads them
 * back. The counts come from the stream itself, so they are checked against Remaining, where that
 * is known, before memory is set aside for them. The readers that answer a bool build their result
 * aside and hand it over only when it is complete: on false the caller's value is unchanged, but
 * the stream's position may have moved.
 */
#include "imaging/stream_helpers.h"

#include <QtEndian>

namespace {

// A stream that cannot tell its size gets its bytes in blocks of this size, each block only after the last one came.
constexpr qint64 kReadBlock = 1 << 20;

void WriteInt32(TPVStream& stream, qint32 value)
{
    const qint32 little = qToLittleEndian(value);
    stream.Write(&little, 4);
}

bool ReadInt32(TPVStream& stream, qint32& value)
{
    qint32 little = 0;
    if (stream.Read(&little, 4) != 4)
        return false;
    value = qFromLittleEndian(little);
    return true;
}

}  // namespace

// The flag is set but never cleared, so one flag, false at the start, can cover a whole run of
// writes.
void SafeStreamWrite(TPVStream& stream, bool& failed, const void* buffer, qint64 count)
{
    if (stream.Write(buffer, count) < count)
        failed = true;
}

bool ReadExactly(TPVStream& stream, qint64 count, QByteArray& bytes)
{
    if (count < 0)
        return false;
    const qint64 remaining = stream.Remaining();
    if (remaining >= 0 && count > remaining)
        return false;
    QByteArray result;
    while (result.size() < count) {
        // A known rest has already been found large enough, so one read takes it all. Otherwise
        // memory grows only as data arrives: 2.5 MiB comes as 1, 1 and 0.5 MiB, and a count far
        // too large costs at most one block beyond what came. A block that comes short fails the
        // whole read.
        const qint64 block = remaining >= 0 ? count : qMin(kReadBlock, count - result.size());
        const qsizetype start = result.size();
        result.resize(start + block);
        const qint64 read = stream.Read(result.data() + start, block);
        if (read != block)
            return false;
    }
    bytes = std::move(result);
    return true;
}

QByteArray ReadStreamRest(TPVStream& stream)
{
    QByteArray bytes;
    const qint64 remaining = stream.Remaining();
    // A known rest below 2 GiB is read in one go, and the second resize cuts the array to what
    // came. The loop below then takes whatever is left, or everything when the size is unknown or
    // larger.
    if (remaining > 0 && remaining < (qint64(1) << 31)) {
        bytes.resize(static_cast<qsizetype>(remaining));
        bytes.resize(static_cast<qsizetype>(qMax<qint64>(0, stream.Read(bytes.data(), remaining))));
    }
    char chunk[65536];
    for (qint64 got; (got = stream.Read(chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, static_cast<qsizetype>(got));
    return bytes;
}

void WriteStringToStream(TPVStream& stream, const QByteArray& text)
{
    WriteInt32(stream, static_cast<qint32>(text.size()));
    stream.Write(text.constData(), text.size());
}

bool ReadStringFromStream(TPVStream& stream, QByteArray& text)
{
    qint32 length = 0;
    QByteArray bytes;
    // A negative length is refused by ReadExactly.
    if (!ReadInt32(stream, length) || !ReadExactly(stream, length, bytes))
        return false;
    text = std::move(bytes);
    return true;
}

void WriteWideStringToStream(TPVStream& stream, const QString& text)
{
    WriteInt32(stream, static_cast<qint32>(text.size()));
    for (const QChar unit : text) {
        const quint16 little = qToLittleEndian(unit.unicode());
        stream.Write(&little, 2);
    }
}

bool ReadWideStringFromStream(TPVStream& stream, QString& text)
{
    qint32 count = 0;
    QByteArray bytes;
    // The count is in UTF-16 units, not bytes. It is widened before doubling, as a count above
    // 1073741823 would overflow 32 bits.
    if (!ReadInt32(stream, count) || count < 0 || !ReadExactly(stream, qint64{count} * 2, bytes))
        return false;
    QString result(count, Qt::Uninitialized);
    for (qint32 i = 0; i < count; ++i)
        result[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    text = std::move(result);
    return true;
}

// The list ("ab", "") takes 14 bytes: 4 for the count, 4 + 2 for the first string and 4 for the
// empty one.
void WriteStringListToStream(TPVStream& stream, const QByteArrayList& list)
{
    WriteInt32(stream, static_cast<qint32>(list.size()));
    for (const QByteArray& text : list)
        WriteStringToStream(stream, text);
}

bool ReadStringListFromStream(TPVStream& stream, QByteArrayList& list)
{
    qint32 count = 0;
    if (!ReadInt32(stream, count) || count < 0)
        return false;
    // Every string takes at least its four length bytes.
    const qint64 remaining = stream.Remaining();
    // A count of 1000 needs at least 4000 bytes, so it is refused at once when 3999 remain. When
    // the rest is unknown, the loop stops at the first string that does not come whole.
    if (remaining >= 0 && qint64{count} * 4 > remaining)
        return false;
    QByteArrayList result;
    for (qint32 i = 0; i < count; ++i) {
        QByteArray text;
        if (!ReadStringFromStream(stream, text))
            return false;
        result.append(std::move(text));
    }
    list = std::move(result);
    return true;
}

// Unlike the strings above, a line carries no length; CR LF ends it on every platform.
void WriteLineToStream(TPVStream& stream, const QByteArray& text)
{
    stream.Write(text.constData(), text.size());
    stream.Write("\r\n", 2);
}
