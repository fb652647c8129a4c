/*
 * Puts a block of memory between a caller and another stream, one class for reading and one for
 * writing. When reading, AbsolutePosition and BufferIndex advance together, and Fill reloads the
 * block from the former once the latter reaches the end of the filled bytes. When writing, Write
 * gathers bytes until the block is full and Flush hands them on, keeping at the front whatever the
 * target refuses.
 */
#include "imaging/buffered_streams.h"

#include "imaging/library_errors.h"

#include <algorithm>
#include <cstring>

namespace {

// A buffer of no bytes would never move a read or a write along.
qint32 UsableBufferSize(qint32 size)
{
    return std::max<qint32>(size, 1);
}

}  // namespace

TPVBufferedReadStream::TPVBufferedReadStream(TPVStream& source, qint32 bufferSize, bool relative) : Source(source)
{
    AbsolutePosition = std::max<qint64>(0, Source.Position());
    Base = relative ? AbsolutePosition : 0;
    SourceSize = std::max<qint64>(0, Source.Size());
    SetBufferSize(bufferSize);
    Fill();
}

TPVBufferedReadStream::~TPVBufferedReadStream()
{
    Source.Seek(AbsolutePosition, SeekOrigin::Beginning);
}

void TPVBufferedReadStream::SetBufferSize(qint32 size)
{
    BufferSize = UsableBufferSize(size);
    Buffer = std::make_unique<char[]>(static_cast<size_t>(BufferSize));
}

// A failed seek or an exhausted source leaves Filled at 0, which Read takes as the end of the
// data. AbsolutePosition is not changed here, so BufferIndex 0 stands for it again.
void TPVBufferedReadStream::Fill()
{
    BufferIndex = 0;
    Filled = 0;
    const qint64 wanted = std::min<qint64>(std::max<qint64>(0, SourceSize - AbsolutePosition), BufferSize);
    if (wanted <= 0 || Source.Seek(AbsolutePosition, SeekOrigin::Beginning) != AbsolutePosition)
        return;
    // A source may deliver a block in parts, as a pipe or a decompressing stream does.
    while (Filled < wanted) {
        const qint64 got = Source.Read(Buffer.get() + Filled, wanted - Filled);
        if (got <= 0)
            break;
        Filled += static_cast<qint32>(got);
    }
}

qint64 TPVBufferedReadStream::Read(void* buffer, qint64 count)
{
    // A position at or past the end gives a count below 1, so the next test ends the call.
    count = std::min(count, SourceSize - AbsolutePosition);
    if (count < 1)
        return 0;
    auto* dest = static_cast<char*>(buffer);
    if (count == 1) {
        if (BufferIndex >= Filled) {
            Fill();
            if (Filled == 0)
                return 0;
        }
        *dest = Buffer[BufferIndex++];
        ++AbsolutePosition;
        return 1;
    }
    qint64 done = 0;
    // With 3 bytes left in the buffer and 10 wanted, the first pass copies 3, Fill brings the next
    // block, and the second pass copies the other 7 if the block holds them.
    for (;;) {
        const qint64 n = std::min<qint64>(count, std::max(0, Filled - BufferIndex));
        if (n > 0)
            std::memcpy(dest, Buffer.get() + BufferIndex, static_cast<size_t>(n));
        BufferIndex += static_cast<qint32>(n);
        AbsolutePosition += n;
        done += n;
        dest += n;
        count -= n;
        if (count == 0)
            return done;
        Fill();
        if (Filled == 0)
            return done;
    }
}

qint64 TPVBufferedReadStream::Write(const void*, qint64)
{
    throw EPVException("TPVBufferedReadStream cannot write!");
}

qint64 TPVBufferedReadStream::Seek(qint64 offset, SeekOrigin origin)
{
    qint64 target = AbsolutePosition;
    switch (origin) {
    case SeekOrigin::Beginning: target = Base + offset; break;
    case SeekOrigin::Current: target = AbsolutePosition + offset; break;
    case SeekOrigin::End: target = SourceSize + offset; break;
    }
    target = std::clamp<qint64>(target, 0, SourceSize);
    // The target's index in the present buffer: at position 100 with BufferIndex 4, a seek to 98
    // gives 2 and reads nothing. An index from Filled up to BufferSize is accepted too; the next
    // Read finds no bytes there and refills from AbsolutePosition.
    const qint64 here = BufferIndex + (target - AbsolutePosition);
    AbsolutePosition = target;
    if (here >= 0 && here < BufferSize)
        BufferIndex = static_cast<qint32>(here);
    else
        Fill();
    return AbsolutePosition - Base;
}

qint64 TPVBufferedReadStream::Remaining()
{
    return SourceSize - AbsolutePosition;
}

TPVBufferedWriteStream::TPVBufferedWriteStream(TPVStream& target, qint32 bufferSize)
    : Target(target), BufferSize(UsableBufferSize(bufferSize))
{
    Buffer = std::make_unique<char[]>(static_cast<size_t>(BufferSize));
}

TPVBufferedWriteStream::~TPVBufferedWriteStream()
{
    try {
        Flush();
    } catch (const EStreamWriteError&) {
        // The writer that cared has called Flush itself and seen the failure.
    }
}

void TPVBufferedWriteStream::Flush()
{
    if (Count <= 0)
        return;
    // A negative answer counts as nothing written. If 3 of 8 waiting bytes go, the other 5 move to
    // the front and Count is 5 when the error is raised.
    const qint64 written = std::clamp<qint64>(Target.Write(Buffer.get(), Count), 0, Count);
    if (written == Count) {
        Count = 0;
        return;
    }
    // What did not go stays waiting, so that nothing already taken is silently dropped.
    std::memmove(Buffer.get(), Buffer.get() + written, static_cast<size_t>(Count - written));
    Count -= static_cast<qint32>(written);
    throw EStreamWriteError();
}

qint64 TPVBufferedWriteStream::Read(void*, qint64)
{
    throw EPVException("TPVBufferedWriteStream cannot read!");
}

qint64 TPVBufferedWriteStream::Write(const void* buffer, qint64 count)
{
    const auto* data = static_cast<const char*>(buffer);
    qint64 left = std::max<qint64>(count, 0);
    while (left > 0) {
        // This is 0 when an earlier refusal left the buffer full; the pass then copies nothing and
        // goes straight to another Flush, which must make room first.
        const qint64 n = std::min<qint64>(BufferSize - Count, left);
        std::memcpy(Buffer.get() + Count, data, static_cast<size_t>(n));
        Count += static_cast<qint32>(n);
        data += n;
        left -= n;
        if (Count == BufferSize) {
            try {
                Flush();
            } catch (const EStreamWriteError&) {
                // What the target refused stays waiting and this call takes no more, so the caller sees a short
                // count; the next Flush tries those bytes again and raises while the target still refuses them.
                break;
            }
        }
    }
    return std::max<qint64>(count, 0) - left;
}

qint64 TPVBufferedWriteStream::Seek(qint64 offset, SeekOrigin origin)
{
    // Comes before the seek so that waiting bytes land at the old position; if it raises, the
    // target is not moved.
    Flush();
    return Target.Seek(offset, origin);
}
