/*
 * Implements streams over a Qt device, over memory and over nothing but two counters. Position,
 * Size and the base Remaining are built on Seek alone, so a stream that overrides Seek has them
 * too, with -1 standing for unknown. Size really moves the position and puts it back, while the
 * device and memory streams work out Remaining without moving.
 */
#include "imaging/stream.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>

#include <cstring>

qint64 TPVStream::Remaining()
{
    const qint64 position = Position();
    const qint64 size = Size();
    return position < 0 || size < 0 ? -1 : qMax<qint64>(0, size - position);
}

qint64 TPVStream::Position()
{
    return Seek(0, SeekOrigin::Current);
}

qint64 TPVStream::Size()
{
    // On a sequential device the seek to the end answers -1, which becomes the size; the seek back
    // is refused as well, so nothing has moved.
    const qint64 position = Position();
    const qint64 end = Seek(0, SeekOrigin::End);
    Seek(position, SeekOrigin::Beginning);
    return end;
}

TPVDeviceStream::TPVDeviceStream(QIODevice& device) : Device(device) {}

qint64 TPVDeviceStream::Read(void* buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    const qint64 read = Device.read(static_cast<char*>(buffer), count);
    // A device error looks like the end of the data: callers see only a count smaller than they
    // asked for.
    return read < 0 ? 0 : read;
}

qint64 TPVDeviceStream::Write(const void* buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    const qint64 written = Device.write(static_cast<const char*>(buffer), count);
    return written < 0 ? 0 : written;
}

qint64 TPVDeviceStream::Seek(qint64 offset, SeekOrigin origin)
{
    // A sequential device can only be asked where it is; a real move is refused.
    if (Device.isSequential())
        return origin == SeekOrigin::Current && offset == 0 ? Device.pos() : -1;
    qint64 target = offset;
    if (origin == SeekOrigin::Current)
        target += Device.pos();
    else if (origin == SeekOrigin::End)
        target += Device.size();
    else if (origin != SeekOrigin::Beginning)
        return -1;
    if (target < 0 || !Device.seek(target))
        return -1;
    return target;
}

qint64 TPVDeviceStream::Remaining()
{
    if (Device.isSequential())
        return -1;
    return qMax<qint64>(0, Device.size() - Device.pos());
}

// Leaves the buffer untouched yet reports the full count, and like a write it raises the size when
// it passes the end.
qint64 TNulStream::Read(void*, qint64 count)
{
    StreamPos += count;
    Advance();
    return count;
}

qint64 TNulStream::Write(const void*, qint64 count)
{
    StreamPos += count;
    Advance();
    return count;
}

bool TPVStream::SetSize(qint64)
{
    return false;
}

bool TPVDeviceStream::SetSize(qint64 size)
{
    if (size < 0)
        return false;
    if (auto* file = qobject_cast<QFileDevice*>(&Device))
        return file->resize(size);
    // A buffer not open for writing keeps its size and gives false.
    if (auto* bytes = qobject_cast<QBuffer*>(&Device); bytes && bytes->isWritable()) {
        bytes->buffer().resize(size);
        return true;
    }
    return false;
}

bool TNulStream::SetSize(qint64 size)
{
    if (size < 0)
        return false;
    StreamSize = size;
    // Lowering the size pulls the position back with it: at 100, a size of 40 leaves the position
    // at 40.
    StreamPos = qMin(StreamPos, size);
    return true;
}

qint64 TNulStream::Seek(qint64 offset, SeekOrigin origin)
{
    switch (origin) {
    case SeekOrigin::Beginning:
        StreamPos = offset;
        Advance();
        break;
    case SeekOrigin::Current:
        StreamPos += offset;
        Advance();
        break;
    case SeekOrigin::End:
        // With a size of 100, an offset of -30 gives 70 and the size stays 100; an offset of 20
        // gives 120 and raises the size to 120.
        StreamPos = StreamSize + offset;
        Advance();
        break;
    }
    return StreamPos;
}

void TNulStream::Advance()
{
    if (StreamPos >= StreamSize)
        StreamSize = StreamPos;
}

TPVMemStream::TPVMemStream(const void* buffer, qint64 size)
    : Buffer(static_cast<const char*>(buffer)), BufferSize(size < 0 ? 0 : size)
{
}

qint64 TPVMemStream::Read(void* buffer, qint64 count)
{
    // The position may lie past the end, which makes the difference negative; the clamp turns that
    // into 0. With 10 bytes, a read of 5 at position 8 gives 2, and at position 15 none.
    const qint64 n = qMax<qint64>(0, qMin(count, BufferSize - Pos));
    if (n > 0)
        std::memcpy(buffer, Buffer + Pos, static_cast<size_t>(n));
    Pos += n;
    return n;
}

qint64 TPVMemStream::Write(const void*, qint64)
{
    return 0;
}

qint64 TPVMemStream::Seek(qint64 offset, SeekOrigin origin)
{
    qint64 target = offset;
    if (origin == SeekOrigin::Current)
        target += Pos;
    else if (origin == SeekOrigin::End)
        target += BufferSize;
    else if (origin != SeekOrigin::Beginning)
        return -1;
    // A refused seek leaves Pos as it was.
    if (target < 0)
        return -1;
    Pos = target;
    return Pos;
}

qint64 TPVMemStream::Remaining()
{
    return qMax<qint64>(0, BufferSize - Pos);
}
