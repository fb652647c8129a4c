/*
 * Copies and searches streams through bounded buffers, so memory use does not grow with the
 * stream's length. The copy settles how much to move before its loop starts, then alternates one
 * read with one write. The search slides a window forward and carries a short tail from one read
 * to the next.
 */
#include "imaging/copy_and_search.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

// $2FFFF bytes: three 64 KiB blocks less one.
constexpr std::int64_t kCopyBlock = 196'607;
constexpr std::int64_t kSearchBlock = 65'536;

}  // namespace

std::int64_t CopyStreamBytes(TPVStream& dest, TPVStream& source, std::int64_t count)
{
    bool toTheEnd = false;
    if (count == 0) {
        source.Seek(0, SeekOrigin::Beginning);
        count = source.Size();
        if (count < 0) {
            toTheEnd = true;
            count = 0;
        }
    }
    // Asked after the seek above, so a whole-source copy is measured from the start. A count
    // beyond what remains is cut down here instead of failing later as a short read.
    const std::int64_t remaining = source.Remaining();
    if (remaining >= 0)
        count = std::clamp<std::int64_t>(count, 0, remaining);
    count = std::max<std::int64_t>(count, 0);

    std::vector<char> buffer(static_cast<std::size_t>(toTheEnd ? kCopyBlock : std::min(count, kCopyBlock)));
    std::int64_t done = 0;
    while (toTheEnd || done < count) {
        const std::int64_t block = toTheEnd ? kCopyBlock : std::min(count - done, kCopyBlock);
        const std::int64_t got = source.Read(buffer.data(), block);
        if (toTheEnd && got <= 0)
            break;
        // With a known count, one read must fill the whole block. Bytes written before a throw
        // stay in the dest.
        if (!toTheEnd && got != block)
            throw EStreamReadError();
        if (dest.Write(buffer.data(), got) != got)
            throw EStreamWriteError();
        done += got;
    }
    return done;
}

std::int64_t FindBytesInStream(TPVStream& stream, const QByteArray& pattern, std::int64_t limit)
{
    std::int64_t start = stream.Position();
    if (start < 0 || start >= limit)
        return -1;
    if (pattern.isEmpty())
        return start;
    // A match must begin below limit, so no byte beyond limit - 1 + the pattern's length is of use.
    const std::int64_t keep = pattern.size() - 1;
    // With limit 100 and a 4-byte pattern, keep is 3 and end is 103, so a match at 99 can still be
    // read whole. The sum saturates because a limit near INT64_MAX would overflow.
    const std::int64_t end = limit > INT64_MAX - keep ? INT64_MAX : limit + keep;
    std::vector<char> window;
    window.reserve(static_cast<std::size_t>(kSearchBlock + keep));
    std::int64_t windowStart = start;
    const std::boyer_moore_horspool_searcher searcher(pattern.cbegin(), pattern.cend());
    while (windowStart < limit) {
        const std::int64_t wanted =
            std::min<std::int64_t>(kSearchBlock, end - windowStart - static_cast<std::int64_t>(window.size()));
        const std::size_t old = window.size();
        window.resize(old + static_cast<std::size_t>(std::max<std::int64_t>(wanted, 0)));
        const std::int64_t got = wanted > 0 ? stream.Read(window.data() + old, wanted) : 0;
        window.resize(old + static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
        const auto found = std::search(window.cbegin(), window.cend(), searcher);
        if (found != window.cend()) {
            const std::int64_t at = windowStart + (found - window.cbegin());
            if (at >= limit)
                return -1;
            // The window has usually read past the match, so the stream is moved back to the byte
            // after it.
            stream.Seek(at + pattern.size(), SeekOrigin::Beginning);
            return at;
        }
        // Tested only after the search, so that bytes carried over from the previous round have
        // been looked at.
        if (got <= 0)
            return -1;
        // Keep the tail that could still start a match.
        const std::size_t tail = std::min(window.size(), static_cast<std::size_t>(keep));
        // For a 4-byte pattern, a full window of 65536 bytes moves on by 65533. The 3 bytes kept
        // are too few to hold a match themselves but complete one that straddles two reads.
        windowStart += static_cast<std::int64_t>(window.size() - tail);
        window.erase(window.begin(), window.end() - static_cast<std::ptrdiff_t>(tail));
    }
    return -1;
}
