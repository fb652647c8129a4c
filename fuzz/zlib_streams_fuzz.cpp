// Any bytes as zlib data, read through the decompression stream in pieces and with a limit taken from the first
// bytes: what it hands out must be what a plain inflate of the same bytes gives, cut at the limit or at the fault;
// whole data must end it, and leave its source just after the data. The bytes themselves also go through the
// compression stream and must read back unchanged.
#include "imaging/zlib_streams.h"

#include <QBuffer>

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Reference {
    std::vector<unsigned char> Out;
    bool Whole = false;
    size_t Used = 0;  ///< Input bytes that the whole data took.
};

Reference Inflated(const uint8_t* data, size_t size)
{
    Reference reference;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        std::abort();
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    unsigned char chunk[16384];
    int result = Z_OK;
    do {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        reference.Out.insert(reference.Out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    } while (result == Z_OK && reference.Out.size() < (8u << 20));
    reference.Whole = result == Z_STREAM_END;
    reference.Used = size - stream.avail_in;
    inflateEnd(&stream);
    return reference;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > 16384)
        return 0;
    const int piece = 1 + data[0] % 64 * 97;
    const qint64 limit = data[1] < 128 ? -1 : (data[1] - 128) * 4099;
    const uint8_t* zlibData = data + 2;
    const size_t zlibSize = size - 2;
    const Reference reference = Inflated(zlibData, zlibSize);
    if (!reference.Whole && reference.Out.size() >= (8u << 20))
        return 0;  // a plain inflate that would not stop: nothing to compare with

    TPVMemStream source(zlibData, static_cast<qint64>(zlibSize));
    TZDecompressionStream stream(source);
    stream.OutputLimit = limit;
    std::vector<unsigned char> out;
    std::vector<unsigned char> buffer(static_cast<size_t>(piece));
    for (qint64 got; (got = stream.Read(buffer.data(), piece)) > 0;)
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);

    // Never more than the limit, and always the start of what a plain inflate gives.
    if (out.size() > reference.Out.size() || (limit >= 0 && static_cast<qint64>(out.size()) > limit) ||
        (!out.empty() && std::memcmp(out.data(), reference.Out.data(), out.size()) != 0))
        std::abort();
    const bool fits = limit < 0 || static_cast<qint64>(reference.Out.size()) <= limit;
    if (reference.Whole && fits) {
        if (!stream.Ended() || stream.Damaged() || out.size() != reference.Out.size() ||
            source.Position() != static_cast<qint64>(reference.Used))
            std::abort();
    } else if (!stream.Damaged() || stream.Ended()) {
        std::abort();
    }
    // Back to the start: the same bytes again.
    if (stream.Seek(0, SeekOrigin::Beginning) == 0) {
        const qint64 take = static_cast<qint64>(std::min<size_t>(out.size(), 5000));
        std::vector<unsigned char> again(static_cast<size_t>(take) + 1);
        if (stream.Read(again.data(), take) != take || (take > 0 && std::memcmp(again.data(), out.data(), take) != 0))
            std::abort();
    }

    // The compression stream at the level the third byte picks, read back through the decompression stream.
    QByteArray packed;
    {
        QBuffer device(&packed);
        device.open(QIODevice::WriteOnly);
        TPVDeviceStream dest(device);
        TZCompressionStream writer(dest, data[2] % 4);
        for (size_t at = 0; at < size; at += static_cast<size_t>(piece))
            if (writer.Write(data + at, static_cast<qint64>(std::min(size - at, static_cast<size_t>(piece)))) <= 0)
                std::abort();
        writer.Finish();
    }
    TPVMemStream packedSource(packed.constData(), packed.size());
    TZDecompressionStream reader(packedSource);
    std::vector<unsigned char> back(size + 1);
    if (reader.Read(back.data(), static_cast<qint64>(back.size())) != static_cast<qint64>(size) ||
        std::memcmp(back.data(), data, size) != 0 || !reader.Ended() || reader.Damaged())
        std::abort();
    return 0;
}
