/*
 * Checks byte swapping on plain values, ordered reads that consume one memory stream front to
 * back, and the padding of a stream to an even position, both where the zero byte can be written
 * and where it cannot.
 */
#include "imaging/byte_order.h"
#include "imaging/ordered_stream.h"

#include <QBuffer>

#include <gtest/gtest.h>

TEST(OrderedStream, SwapsOnlyWhenAskedAndReadsInTheFilesOrder)
{
    EXPECT_EQ(SwapWordIf(0x1234, true), 0x3412);
    EXPECT_EQ(SwapWordIf(0x1234, false), 0x1234);
    EXPECT_EQ(SwapDWordIf(0x11223344, true), 0x44332211u);
    EXPECT_EQ(SwapDWordIf(0x11223344, false), 0x11223344u);
    EXPECT_EQ(SwapQWordIf(0x0102030405060708, true), 0x0807060504030201u);
    EXPECT_EQ(SwapQWordIf(0x0102030405060708, false), 0x0102030405060708u);

    // One word, one double word, one quad word and a lone byte: 2 + 4 + 8 + 1 = 15, so the
    // literal's own terminator stays outside the stream.
    const char bytes[] = "\x01\x02\x01\x02\x03\x04\x01\x02\x03\x04\x05\x06\x07\x08\xAA";
    TPVMemStream stream(bytes, 15);
    EXPECT_EQ(ReadWordOrdered(stream, true), 0x0102);
    EXPECT_EQ(ReadDWordOrdered(stream, true), 0x01020304u);
    // With false the first byte is the lowest, so 01 to 08 read as 0x08...01.
    EXPECT_EQ(ReadQWordOrdered(stream, false), 0x0807060504030201u);
    // What the stream cannot deliver counts as zero.
    EXPECT_EQ(ReadDWordOrdered(stream, false), 0xAAu);
    // The short read before this used up the last byte.
    EXPECT_EQ(ReadWordOrdered(stream, true), 0);
}

TEST(OrderedStream, AlignsAnOddPositionWithOneZeroByte)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    TPVDeviceStream stream(buffer);
    stream.Write("1234567", 7);
    bool error = false;
    EXPECT_EQ(AlignStreamToWord(stream, error), 8u);
    // The explicit length keeps the padding zero in the comparison.
    EXPECT_EQ(bytes, QByteArray("1234567\0", 8));
    EXPECT_EQ(AlignStreamToWord(stream, error), 8u);
    EXPECT_EQ(bytes.size(), 8);
    EXPECT_FALSE(error);

    // A stream that takes nothing: the error is set, and the answer is still the next even position.
    const char nothing[] = "abc";
    TPVMemStream readOnly(nothing, 3);
    // Position 3 is odd, so a byte is due and 4 is the answer.
    readOnly.Seek(3, SeekOrigin::Beginning);
    EXPECT_EQ(AlignStreamToWord(readOnly, error), 4u);
    EXPECT_TRUE(error);
}
