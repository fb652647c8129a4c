#pragma once

#include "imaging/stream.h"

#include <memory>

// Streams that put a block of memory in front of another stream, so that readers and writers that move a few bytes at
// a time touch the file, memory or field beneath in whole blocks. Neither owns the stream it wraps: the caller frees
// that after the wrapper.

/// Reads ahead and serves reads and seeks from its buffer; it cannot write. Made relative, it calls the source's
/// position at construction 0, and the bytes before it stay reachable through negative positions. When it is freed the
/// source stands just after the last byte handed out, not after the bytes read ahead. The source must be able to seek
/// and must not change its size while it is wrapped: its size is taken once.
class TPVBufferedReadStream : public TPVStream {
public:
    TPVBufferedReadStream(TPVStream& source, qint32 bufferSize, bool relative);
    ~TPVBufferedReadStream() override;
    TPVBufferedReadStream(const TPVBufferedReadStream&) = delete;
    TPVBufferedReadStream& operator=(const TPVBufferedReadStream&) = delete;

    /// Delivers up to count bytes, fewer at the end of the source; 0 for a count of 0 or less.
    qint64 Read(void* buffer, qint64 count) override;
    /// Raises EPVException "TPVBufferedReadStream cannot write!".
    qint64 Write(const void* buffer, qint64 count) override;
    /// Clamps the target to the source's bytes and answers it relative to the base. A target inside the bytes read
    /// ahead costs nothing; any other reads a new buffer there at once.
    qint64 Seek(qint64 offset, SeekOrigin origin) override;
    qint64 Remaining() override;

    void SetBufferSize(qint32 size);
    /// Reads the buffer anew from the source at AbsolutePosition.
    void Fill();

    TPVStream& Source;
    qint32 BufferSize = 0;
    std::unique_ptr<char[]> Buffer;
    qint64 AbsolutePosition = 0;  ///< Absolute position in the source of the next byte a read delivers.
    qint32 BufferIndex = 0;       ///< Index in Buffer of the byte at AbsolutePosition.
    qint64 SourceSize = 0;
    qint64 Base = 0;  ///< The source position that this stream calls 0.

private:
    // How many bytes the last fill really brought: a source that delivers fewer than it said it holds must not
    // have the rest of the buffer taken for its bytes.
    qint32 Filled = 0;
};

/// Collects writes and passes them on in full buffers; it cannot read. A seek, a position or size query, Flush and
/// destruction pass on what waits.
///
/// A target that takes fewer bytes than it was given makes Flush raise EStreamWriteError and keeps the bytes that
/// did not go, and Write then answers only what it could take, so a file cut short is never counted as written.
/// Writers call Flush before they free the stream: the destructor flushes too, but a failure there cannot be raised.
class TPVBufferedWriteStream : public TPVStream {
public:
    TPVBufferedWriteStream(TPVStream& target, qint32 bufferSize);
    ~TPVBufferedWriteStream() override;
    TPVBufferedWriteStream(const TPVBufferedWriteStream&) = delete;
    TPVBufferedWriteStream& operator=(const TPVBufferedWriteStream&) = delete;

    /// Raises EPVException "TPVBufferedWriteStream cannot read!".
    qint64 Read(void* buffer, qint64 count) override;
    /// Answers the bytes taken: count, unless the target refused a full buffer on the way.
    qint64 Write(const void* buffer, qint64 count) override;
    /// Flushes, then seeks the target, whose answer is the answer.
    qint64 Seek(qint64 offset, SeekOrigin origin) override;

    /// Writes the waiting bytes to the target in one call.
    void Flush();

    TPVStream& Target;
    std::unique_ptr<char[]> Buffer;
    qint32 BufferSize = 0;
    qint32 Count = 0;  ///< Bytes waiting in Buffer.
};
