/*
 * Inflates a zlib stream into one growing block of the C heap. InflateBuffer picks the first size
 * and the growth step, Run alternates inflate with Grow until the stream ends, and Take trims the
 * block and passes it on. Until Take, the Inflater owns the block, so an exception frees it
 * together with the zlib state.
 */
#include "imaging/inflate_buffer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

// The block starts at the estimate and then at least doubles, so that a stream that inflates far beyond its estimate
// costs a few reallocations, not one for every input length's worth of output. Only the final length is seen.

namespace {

constexpr std::size_t kLargestOutput = std::numeric_limits<int>::max();

class Inflater {
public:
    Inflater()
    {
        if (inflateInit(&stream_) != Z_OK)
            throw EZDecompressionError("The inflater cannot start");
    }
    ~Inflater()
    {
        inflateEnd(&stream_);
        std::free(block_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    void Run(const void* input, std::size_t inputLength, std::size_t firstSize, std::size_t step)
    {
        stream_.next_in = static_cast<Bytef*>(const_cast<void*>(input));
        stream_.avail_in = static_cast<uInt>(inputLength);
        Grow(firstSize);
        for (;;) {
            const int result = inflate(&stream_, Z_NO_FLUSH);
            if (result == Z_STREAM_END)
                break;
            if (result != Z_OK && result != Z_BUF_ERROR)
                throw EZDecompressionError(stream_.msg ? stream_.msg : "The zlib stream is damaged");
            // Room left in the block without the stream's end means that the input ran out; a full
            // block only has to grow.
            if (stream_.avail_out != 0)
                throw EZDecompressionError("The zlib stream is cut short");
            if (size_ >= kLargestOutput)
                throw EZDecompressionError("The zlib stream inflates beyond the largest block");
            // With an estimate of 100 and 300 input bytes the step is 512, so the block grows from
            // 100 to 612, then doubles to 1224.
            Grow(std::min(kLargestOutput, size_ + std::max(step, size_)));
        }
    }

    // Hands the block over, cut to the inflated length.
    void* Take(int& length)
    {
        const std::size_t used = size_ - stream_.avail_out;
        void* block = block_;
        if (used == 0) {
            std::free(block);
            block = nullptr;
        } else if (used < size_) {
            // A failed shrink leaves the old block valid, so it is handed over at its larger size.
            if (void* shorter = std::realloc(block, used))
                block = shorter;
        }
        // From here the caller owns the block, and the destructor frees null, which does nothing.
        block_ = nullptr;
        length = static_cast<int>(used);
        return block;
    }

private:
    void Grow(std::size_t size)
    {
        // The write position is kept as an offset because realloc may move the block.
        const std::size_t used = size_ - stream_.avail_out;
        void* larger = std::realloc(block_, size == 0 ? 1 : size);
        if (larger == nullptr)
            throw EZDecompressionError("No memory for the inflated stream");
        // Stored only after success: when realloc fails, block_ still holds the old block for the
        // destructor to free.
        block_ = larger;
        size_ = size;
        stream_.next_out = static_cast<Bytef*>(block_) + used;
        stream_.avail_out = static_cast<uInt>(size - used);
    }

    z_stream stream_{};
    void* block_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace

int InflateBuffer(const void* input, int inputLength, void*& output, int outputEstimate, int& outputLength)
{
    // A length of zero passes here, and Run then reports the stream as cut short.
    if (inputLength < 0 || (input == nullptr && inputLength > 0))
        throw EZDecompressionError("The zlib stream has no bytes");
    const std::size_t step = (static_cast<std::size_t>(inputLength) + 255) / 256 * 256;
    const std::size_t firstSize = outputEstimate > 0 ? static_cast<std::size_t>(outputEstimate)
                                                     : std::min(std::max<std::size_t>(step, 256), kLargestOutput);
    Inflater inflater;
    inflater.Run(input, static_cast<std::size_t>(inputLength), firstSize, std::max<std::size_t>(step, 256));
    output = inflater.Take(outputLength);
    return 0;
}
