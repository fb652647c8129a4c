/*
 * Round-trips data through zlib's compressor and InflateBuffer, then feeds InflateBuffer damaged
 * input. Deflated packs the bytes, and Inflated unpacks them with a chosen first size and takes
 * ownership of the malloc block, which it has to free. On success the call sets both output and
 * length; when it throws EZDecompressionError, both keep the values they had before.
 */
#include "imaging/inflate_buffer.h"

#include <QByteArray>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>

namespace {

QByteArray Deflated(const QByteArray& bytes, int level = Z_DEFAULT_COMPRESSION)
{
    // compressBound is the worst case for this many bytes, so compress2 cannot run out of room. It
    // then overwrites size with the real length, to which the array is cut.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    QByteArray packed(static_cast<qsizetype>(size), '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
              static_cast<uLong>(bytes.size()), level);
    packed.resize(static_cast<qsizetype>(size));
    return packed;
}

QByteArray Inflated(const QByteArray& packed, int estimate)
{
    void* output = nullptr;
    int length = -1;
    EXPECT_EQ(InflateBuffer(packed.constData(), static_cast<int>(packed.size()), output, estimate, length), 0);
    QByteArray bytes(static_cast<const char*>(output), length);
    std::free(output);
    return bytes;
}

QByteArray Pattern(int size)
{
    QByteArray bytes(size, '\0');
    // At 70000 bytes the largest product is 69999 * 7919 = 554322081, which still fits an int.
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7919) >> (i % 5));
    return bytes;
}

}  // namespace

TEST(InflateBuffer, GivesTheWholeStreamWhateverTheFirstSize)
{
    // Far beyond the estimate (a highly compressible 3 MB from a few kilobytes), exactly at it, and below it.
    const QByteArray zeros(3 * 1024 * 1024, '\0');
    const QByteArray mixed = Pattern(70000);
    struct {
        QByteArray bytes;
        int estimate;
    } cases[] = {
        {zeros, 0}, {zeros, 1}, {mixed, 0}, {mixed, 70000}, {mixed, 1 << 20}, {QByteArray("x"), 0},
    };
    for (const auto& [bytes, estimate] : cases)
        EXPECT_EQ(Inflated(Deflated(bytes), estimate), bytes) << bytes.size() << " from " << estimate;

    // An empty stream gives no block; bytes after the stream's end are not read.
    void* output = reinterpret_cast<void*>(1);
    // The -1 and the pointer value 1 are markers: nullptr and 0 afterwards can only have been
    // written by the call.
    int length = -1;
    const QByteArray empty = Deflated({});
    InflateBuffer(empty.constData(), static_cast<int>(empty.size()), output, 0, length);
    EXPECT_EQ(output, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(Inflated(Deflated(mixed) + QByteArray(40, 'z'), 0), mixed);
}

TEST(InflateBuffer, DamagedStreamsThrowAndLeaveTheOutputAlone)
{
    const QByteArray good = Deflated(Pattern(5000));
    QByteArray badCheck = good;
    // The last byte belongs to the Adler-32 sum that closes a zlib stream. The deflate data before
    // it still decodes in full, so just the final check can reject this case.
    badCheck[badCheck.size() - 1] = static_cast<char>(badCheck[badCheck.size() - 1] ^ 0x55);
    QByteArray raw = good.mid(2);  // deflate data without the zlib header
    const QByteArray cases[] = {good.left(good.size() / 2), good.left(2), badCheck, raw, QByteArray(), "plain text"};
    for (const QByteArray& packed : cases) {
        void* output = reinterpret_cast<void*>(0x10);
        int length = 77;
        EXPECT_THROW(InflateBuffer(packed.constData(), static_cast<int>(packed.size()), output, 0, length),
                     EZDecompressionError)
            << packed.size();
        EXPECT_EQ(output, reinterpret_cast<void*>(0x10));
        EXPECT_EQ(length, 77);
    }
    void* output = nullptr;
    int length = 0;
    EXPECT_THROW(InflateBuffer(good.constData(), -1, output, 0, length), EZDecompressionError);
}
