// A zlib stream from any bytes, with a first size taken from the first two: the block must hold exactly what a plain
// inflate of the same bytes gives, and a stream that cannot be inflated must throw, and nothing else.
#include "imaging/inflate_buffer.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

std::optional<std::vector<unsigned char>> Reference(const uint8_t* data, size_t size)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        std::abort();
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    std::vector<unsigned char> out;
    unsigned char chunk[16384];
    int result = Z_OK;
    do {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    } while (result == Z_OK);
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 16384)
        return 0;
    const int estimate = data[0] << 8 | data[1];
    const auto expected = Reference(data + 2, size - 2);
    void* output = nullptr;
    int length = -1;
    try {
        InflateBuffer(data + 2, static_cast<int>(size - 2), output, estimate, length);
    } catch (const EZDecompressionError&) {
        if (expected || output != nullptr || length != -1)
            std::abort();
        return 0;
    }
    if (!expected || static_cast<size_t>(length) != expected->size() ||
        (length > 0 && std::memcmp(output, expected->data(), expected->size()) != 0))
        std::abort();
    std::free(output);
    return 0;
}
