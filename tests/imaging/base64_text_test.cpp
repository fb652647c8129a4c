#include "imaging/base64_text.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

QByteArray Base64Lines(const QByteArray& source, int lineLength, qint64 from = 0)
{
    TPVMemStream input(source.constData(), source.size());
    input.Seek(from, SeekOrigin::Beginning);
    QByteArray text;
    QBuffer buffer(&text);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream output(buffer);
    WriteStreamBase64(input, output, lineLength);
    return text;
}

}  // namespace

TEST(Base64Text, GroupsArePaddedByTheBytesTheyHold)
{
    const uint8_t bytes[] = {'M', 'a', 'n'};
    const struct {
        int count;
        const char* text;
    } cases[] = {{1, "TQ=="}, {2, "TWE="}, {3, "TWFu"}};
    for (const auto& [count, text] : cases) {
        char group[4];
        EncodeBase64Group(bytes, group, count);
        EXPECT_EQ(QByteArray(group, 4), text) << count;
    }
    const uint8_t high[] = {0xFB, 0xFF, 0xBF};
    char group[4];
    EncodeBase64Group(high, group, 3);
    EXPECT_EQ(QByteArray(group, 4), "+/+/");
}

TEST(Base64Text, StreamsGoOutInLinesThatEachEndWithALineEnd)
{
    QByteArray source(5000, '\0');
    for (int i = 0; i < source.size(); ++i)
        source[i] = static_cast<char>(i * 31 + i / 7);

    const QByteArray line57 = Base64Lines(source.left(57), 76);
    EXPECT_EQ(line57, source.left(57).toBase64() + "\r\n");
    EXPECT_EQ(line57.size(), 78);
    const QByteArray lines58 = Base64Lines(source.left(58), 76);
    EXPECT_TRUE(lines58.endsWith("\r\n" + source.mid(57, 1).toBase64() + "\r\n"));
    EXPECT_TRUE(lines58.endsWith("==\r\n"));
    EXPECT_EQ(Base64Lines({}, 76), "");

    // Long sources from their current position: whole lines of 76 characters, decoding back to the bytes.
    const QByteArray text = Base64Lines(source, 76, 10);
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.back(), "");
    for (qsizetype i = 0; i + 2 < lines.size(); ++i)
        ASSERT_EQ(lines[i].size(), 77) << i;
    EXPECT_EQ(QByteArray::fromBase64(QByteArray(text).replace("\r\n", "")), source.mid(10));
    // A line length that is no multiple of four rounds up to whole groups.
    EXPECT_EQ(Base64Lines(source.left(9), 5),
              source.left(6).toBase64() + "\r\n" + source.mid(6, 3).toBase64() + "\r\n");
}
