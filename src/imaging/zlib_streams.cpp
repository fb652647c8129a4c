/*
 * Wraps zlib's deflate and inflate behind the library's stream interface, each side keeping a
 * block of compressed bytes and a running count of plain ones. Going out, Write feeds the caller's
 * bytes to Deflate, which passes the block to WriteOut whenever it fills, and Finish drives the
 * same loop until zlib reports the end. Coming in, Read lends the caller's memory to Inflate,
 * which refills the block from the source when it runs dry. Faults stick: after failed_ or
 * damaged_ is set, later transfers yield nothing, though a backward Seek clears damaged_ through
 * Restart.
 */
#include "imaging/zlib_streams.h"

#include "imaging/library_errors.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr qint64 kBlock = 65'536;
// One call to zlib takes at most this many bytes, so that the counts fit its unsigned int.
constexpr qint64 kLargestStep = std::numeric_limits<int>::max();

// The list's values are not zlib's own levels: zcMax is 3 but gives level 9, while a plain 9
// passed in falls through to the default level.
int ZlibLevel(int level)
{
    switch (level) {
    case zcNone: return Z_NO_COMPRESSION;
    case zcFastest: return Z_BEST_SPEED;
    case zcMax: return Z_BEST_COMPRESSION;
    default: return Z_DEFAULT_COMPRESSION;
    }
}

}  // namespace

// zlib's inner state points back at its z_stream and next_in or next_out points into Buffer, so
// neither may move while the stream lives. Z starts zeroed because the init calls read its
// allocator fields, and null there selects zlib's own allocator.
struct TZStreamState {
    z_stream Z{};
    std::vector<unsigned char> Buffer = std::vector<unsigned char>(static_cast<size_t>(kBlock));
    bool Ready = false;
    qint64 Count = 0;  ///< Plain bytes taken or handed out.
};

TZCompressionStream::TZCompressionStream(TPVStream& dest, int level)
    : dest_(dest), state_(std::make_unique<TZStreamState>())
{
    // A failed init counts as a failed write from the start, so Write and Finish never reach an
    // unprepared deflater.
    state_->Ready = deflateInit(&state_->Z, ZlibLevel(level)) == Z_OK;
    failed_ = !state_->Ready;
    state_->Z.next_out = state_->Buffer.data();
    state_->Z.avail_out = static_cast<uInt>(kBlock);
}

TZCompressionStream::~TZCompressionStream()
{
    // Finish must run before deflateEnd, which throws away whatever the deflater still holds; the
    // destination therefore has to be alive here.
    try {
        Finish();
    } catch (const EStreamWriteError&) {
        // The writer that cared has called Finish itself and seen the failure.
    }
    if (state_->Ready)
        deflateEnd(&state_->Z);
}

qint64 TZCompressionStream::Read(void*, qint64)
{
    return 0;
}

bool TZCompressionStream::WriteOut()
{
    z_stream& z = state_->Z;
    // With 1,000 bytes of room left, 65,536 - 1,000 = 64,536 bytes wait. An empty block writes
    // nothing, so a destination is not asked to take 0 bytes.
    const qint64 waiting = kBlock - z.avail_out;
    if (waiting > 0 && dest_.Write(state_->Buffer.data(), waiting) != waiting)
        failed_ = true;
    z.next_out = state_->Buffer.data();
    z.avail_out = static_cast<uInt>(kBlock);
    return !failed_;
}

// Runs the deflater over what waits in next_in, writing every full buffer; with Z_FINISH until the data's end.
bool TZCompressionStream::Deflate(int flush)
{
    z_stream& z = state_->Z;
    for (;;) {
        const int result = deflate(&z, flush);
        if (result == Z_STREAM_ERROR) {
            failed_ = true;
            return false;
        }
        if (result == Z_STREAM_END)
            return WriteOut();
        // A full block may hide more output inside the deflater, so it goes round again even when
        // the input is used up. If nothing was left after all, that round gives Z_BUF_ERROR, which
        // is no fault and ends at the check below.
        if (z.avail_out == 0) {
            if (!WriteOut())
                return false;
            continue;
        }
        // Room is left, so the deflater has taken all its input; only the end needs more rounds.
        if (flush != Z_FINISH)
            return true;
    }
}

qint64 TZCompressionStream::Write(const void* buffer, qint64 count)
{
    if (failed_ || finished_ || count <= 0)
        return 0;
    z_stream& z = state_->Z;
    const auto* data = static_cast<const unsigned char*>(buffer);
    qint64 left = count;
    while (left > 0) {
        // 5,000,000,000 bytes go in as two steps of 2,147,483,647 and one of 705,032,706.
        const qint64 step = std::min(left, kLargestStep);
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(step);
        if (!Deflate(Z_NO_FLUSH))
            return 0;
        data += step;
        left -= step;
    }
    z.next_in = nullptr;
    // Counted only once all steps are through, so a failed Write leaves the position where it was.
    state_->Count += count;
    return count;
}

qint64 TZCompressionStream::Seek(qint64 offset, SeekOrigin origin)
{
    if ((origin == SeekOrigin::Current && offset == 0) || (origin == SeekOrigin::Beginning && offset == state_->Count))
        return state_->Count;
    return -1;
}

void TZCompressionStream::Finish()
{
    if (!finished_) {
        // Set before the work, so that a second call skips straight to the failure check.
        finished_ = true;
        if (!failed_) {
            state_->Z.next_in = nullptr;
            state_->Z.avail_in = 0;
            Deflate(Z_FINISH);
        }
    }
    if (failed_)
        throw EStreamWriteError();
}

TZDecompressionStream::TZDecompressionStream(TPVStream& source)
    : source_(source), state_(std::make_unique<TZStreamState>())
{
    sourceStart_ = source.Position();
    state_->Ready = inflateInit(&state_->Z) == Z_OK;
    damaged_ = !state_->Ready;
}

TZDecompressionStream::~TZDecompressionStream()
{
    if (state_->Ready)
        inflateEnd(&state_->Z);
}

void TZDecompressionStream::PutBackUnread()
{
    z_stream& z = state_->Z;
    // If 65,536 bytes were read and the zlib data ended after 1,000 of them, the source goes back
    // by 64,536. A negative sourceStart_ means the source gave no position, and then it is not
    // moved.
    if (z.avail_in > 0 && sourceStart_ >= 0)
        source_.Seek(-static_cast<qint64>(z.avail_in), SeekOrigin::Current);
    z.avail_in = 0;
}

// Inflates up to count bytes into out; stops at the data's end or at a fault, which it records.
qint64 TZDecompressionStream::Inflate(unsigned char* out, qint64 count)
{
    z_stream& z = state_->Z;
    qint64 done = 0;
    while (done < count && !ended_ && !damaged_) {
        if (z.avail_in == 0) {
            const qint64 got = source_.Read(state_->Buffer.data(), kBlock);
            // The loop stops once ended_ is set, so a source with nothing more to give here has
            // always run out too early, an empty source included.
            if (got <= 0 || got > kBlock) {
                damaged_ = true;  // cut short
                break;
            }
            z.next_in = state_->Buffer.data();
            z.avail_in = static_cast<uInt>(got);
        }
        const qint64 step = std::min(count - done, kLargestStep);
        z.next_out = out + done;
        z.avail_out = static_cast<uInt>(step);
        // Kept to tell a stalled inflater from one that merely used up its input, which also may
        // report Z_BUF_ERROR and just needs the next block.
        const uInt inBefore = z.avail_in;
        const int result = inflate(&z, Z_NO_FLUSH);
        const qint64 made = step - z.avail_out;
        done += made;
        if (result == Z_STREAM_END) {
            ended_ = true;
            PutBackUnread();
        } else if (result == Z_BUF_ERROR) {
            // No progress although there was room and input: nothing more can come.
            if (made == 0 && z.avail_in == inBefore && z.avail_in > 0)
                damaged_ = true;
        } else if (result != Z_OK) {
            damaged_ = true;
        }
    }
    z.next_out = nullptr;
    z.avail_out = 0;
    state_->Count += done;
    return done;
}

qint64 TZDecompressionStream::Read(void* buffer, qint64 count)
{
    if (count <= 0 || ended_ || damaged_)
        return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    if (OutputLimit < 0)
        return Inflate(out, count);
    // Count may already equal the limit: with 100 of 100 handed out, a Read of 10 is allowed 0
    // bytes and goes straight to the probe below.
    const qint64 allowed = std::max<qint64>(OutputLimit - state_->Count, 0);
    const qint64 done = Inflate(out, std::min(count, allowed));
    if (done == allowed && done < count && !ended_ && !damaged_) {
        // At the limit: the data must end here, or it holds more than the caller would take.
        unsigned char probe;
        if (Inflate(&probe, 1) > 0) {
            // Inflate counted the probe byte, but the caller never gets it, so the position must
            // not include it.
            --state_->Count;
            damaged_ = true;
        }
    }
    return done;
}

qint64 TZDecompressionStream::Write(const void*, qint64)
{
    return 0;
}

bool TZDecompressionStream::Restart()
{
    if (sourceStart_ < 0 || !state_->Ready || source_.Seek(sourceStart_, SeekOrigin::Beginning) != sourceStart_)
        return false;
    inflateReset(&state_->Z);
    // Bytes still in the block belong to the old position; dropping them makes the next Inflate
    // read from the start again.
    state_->Z.avail_in = 0;
    state_->Count = 0;
    ended_ = damaged_ = false;
    return true;
}

qint64 TZDecompressionStream::Seek(qint64 offset, SeekOrigin origin)
{
    qint64 target;
    if (origin == SeekOrigin::Beginning)
        target = offset;
    else if (origin == SeekOrigin::Current)
        target = state_->Count + offset;
    else
        return -1;
    if (target < 0)
        return -1;
    if (target < state_->Count && !Restart())
        return -1;
    std::vector<unsigned char> dropped;
    // Reaching 150,000 from 0 takes reads of 65,536, 65,536 and 18,928. They go through Read, so
    // OutputLimit holds for a seek too, and one that fails here leaves the position at the last
    // byte reached.
    while (state_->Count < target) {
        if (dropped.empty())
            dropped.resize(static_cast<size_t>(std::min(target - state_->Count, kBlock)));
        const qint64 want = std::min<qint64>(target - state_->Count, static_cast<qint64>(dropped.size()));
        if (Read(dropped.data(), want) != want)
            return -1;
    }
    return state_->Count;
}
