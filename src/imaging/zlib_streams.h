#pragma once

#include "imaging/stream.h"

#include <memory>

// zlib (RFC 1950) compression and decompression as streams over another stream, for the blocks that the library
// stores compressed inside its own files: the layers, the vector objects and the multi-image snapshot. Neither owns
// the stream it works on; the caller frees that after this one.
//
// Neither can tell its size or what remains, so Remaining answers -1 and the copy routines read them to their end
// instead of clamping a count by a size. The position is the count of plain bytes taken or handed out.
//
// Decisions:
// - The compressing stream holds the compressed bytes until its buffer fills, and Finish writes the rest with the
//   stream's end. A destination that takes fewer bytes than it was given fails the stream: Write answers 0 from then
//   on and Finish raises EStreamWriteError, so a file cut short never counts as written. Writers call Finish before
//   they free the stream; the destructor finishes too, but cannot raise.
// - The decompressing stream reads its source in blocks of 64 KiB and inflates straight into the caller's buffer, so
//   memory stays the same whatever the data inflates to. When the zlib data ends, the source is moved back to the byte
//   after it, so that what follows in the source can be read next. Data that is damaged or cut short hands out the
//   bytes that came before the fault, then nothing; Damaged then tells why the stream ended early. A caller that knows
//   the most it expects sets OutputLimit: past it the stream hands out no more and counts as damaged.

/// The level list of the compressing stream; zcDefault is zlib's own default level.
enum TZCompressionLevel : int { zcNone = 0, zcFastest = 1, zcDefault = 2, zcMax = 3 };

struct TZStreamState;

class TZCompressionStream : public TPVStream {
public:
    /// Levels outside the list are taken as zcDefault.
    TZCompressionStream(TPVStream& dest, int level = zcDefault);
    ~TZCompressionStream() override;
    TZCompressionStream(const TZCompressionStream&) = delete;
    TZCompressionStream& operator=(const TZCompressionStream&) = delete;

    /// Reads nothing and answers 0.
    qint64 Read(void* buffer, qint64 count) override;
    /// Compresses the bytes; answers count, or 0 once the destination has refused bytes or the stream is finished.
    qint64 Write(const void* buffer, qint64 count) override;
    /// Only the position query, a seek by 0 from the current position (or to the current position from the start),
    /// answers: the plain bytes taken so far. Every other seek answers -1.
    qint64 Seek(qint64 offset, SeekOrigin origin) override;
    qint64 Remaining() override { return -1; }

    /// Ends the zlib data and writes what waits; raises EStreamWriteError when the destination took fewer bytes. A
    /// second call does nothing more (and raises again when the first failed).
    void Finish();
    /// Whether the destination has refused bytes.
    bool Failed() const { return failed_; }

private:
    bool Deflate(int flush);
    bool WriteOut();

    TPVStream& dest_;
    std::unique_ptr<TZStreamState> state_;
    bool failed_ = false;
    bool finished_ = false;
};

class TZDecompressionStream : public TPVStream {
public:
    /// Starts at the source's current position.
    explicit TZDecompressionStream(TPVStream& source);
    ~TZDecompressionStream() override;
    TZDecompressionStream(const TZDecompressionStream&) = delete;
    TZDecompressionStream& operator=(const TZDecompressionStream&) = delete;

    /// Hands out up to count plain bytes; fewer at the end of the data or at a fault.
    qint64 Read(void* buffer, qint64 count) override;
    /// Writes nothing and answers 0.
    qint64 Write(const void* buffer, qint64 count) override;
    /// Moves among the plain bytes: forward by reading and dropping them, backward by starting the data over, which
    /// needs a source that seeks. From the end no position is known: -1. Answers the new position, or -1 when the
    /// data ends before it or the source cannot go back.
    qint64 Seek(qint64 offset, SeekOrigin origin) override;
    qint64 Remaining() override { return -1; }

    /// Whether the data ended in a fault: damaged, cut short, or past OutputLimit.
    bool Damaged() const { return damaged_; }
    /// Whether the whole zlib data has been read, its checksum included.
    bool Ended() const { return ended_; }

    /// The most plain bytes the stream hands out; -1 for no limit (the default).
    qint64 OutputLimit = -1;

private:
    qint64 Inflate(unsigned char* out, qint64 count);
    bool Restart();
    void PutBackUnread();

    TPVStream& source_;
    std::unique_ptr<TZStreamState> state_;
    qint64 sourceStart_ = -1;
    bool damaged_ = false;
    bool ended_ = false;
};
