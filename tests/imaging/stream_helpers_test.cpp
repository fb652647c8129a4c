/*
 * Writes strings, lists and lines into byte arrays and compares them with exact byte literals,
 * then reads such records back through a memory stream. Damaged records and a process's output go
 * through the same readers, which must answer false and leave the caller's variable alone. The
 * remaining tests step through the stream classes themselves, where a position or a count left by
 * one call is what the next line checks.
 */
#include "imaging/stream_helpers.h"

#include <QBuffer>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// A stream that takes only so many bytes in all, as a full disk does.
class LimitedStream : public TPVStream {
public:
    explicit LimitedStream(qint64 room) : Room(room) {}
    qint64 Read(void*, qint64) override { return 0; }
    qint64 Write(const void*, qint64 count) override
    {
        // With Room at 6, a write of 4 takes 4 and leaves 2, and the next write of 4 takes only 2.
        const qint64 taken = qMin(count, Room);
        Room -= taken;
        return taken;
    }
    qint64 Seek(qint64, SeekOrigin) override { return 0; }

    qint64 Room;
};

// Runs the writer on a stream over a local byte array and returns what arrived, so a test can
// compare a whole record in one expression.
QByteArray Written(const std::function<void(TPVStream&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(buffer);
    write(stream);
    return bytes;
}

}  // namespace

TEST(StreamHelpers, StringsGoOutWithALittleEndianLengthAndComeBack)
{
    EXPECT_EQ(Written([](TPVStream& s) { WriteStringToStream(s, ""); }), QByteArray("\0\0\0\0", 4));
    // The size is given because the literal holds zero bytes, at which a plain conversion from a C
    // string would stop.
    EXPECT_EQ(Written([](TPVStream& s) { WriteStringToStream(s, "abc"); }), QByteArray("\3\0\0\0abc", 7));
    // The length counts UTF-16 units, not bytes: two characters give 2 and then four bytes.
    EXPECT_EQ(Written([](TPVStream& s) { WriteWideStringToStream(s, QString::fromUtf8("aé")); }),
              QByteArray("\2\0\0\0a\0\xE9\0", 8));
    EXPECT_EQ(Written([](TPVStream& s) { WriteLineToStream(s, "%PDF"); }), QByteArray("%PDF\r\n"));

    // An empty string and one with a zero byte show that only the length ends a string.
    const QByteArrayList list{"one", "", QByteArray("\0\xFF", 2)};
    // The last character lies outside the 16-bit range and takes two units, so this text counts 8
    // units.
    const QString wide = QString::fromUtf8("Grüße \U0001F600");
    QByteArray record = Written([&](TPVStream& s) {
        WriteStringListToStream(s, list);
        WriteWideStringToStream(s, wide);
        // Reads back correctly only if the list and the wide string before it consumed exactly
        // their own bytes.
        WriteStringToStream(s, "tail");
    });
    TPVMemStream reader(record.constData(), record.size());
    QByteArrayList listBack;
    QString wideBack;
    QByteArray tail;
    ASSERT_TRUE(ReadStringListFromStream(reader, listBack));
    ASSERT_TRUE(ReadWideStringFromStream(reader, wideBack));
    ASSERT_TRUE(ReadStringFromStream(reader, tail));
    EXPECT_EQ(listBack, list);
    EXPECT_EQ(wideBack, wide);
    EXPECT_EQ(tail, "tail");
    EXPECT_EQ(reader.Remaining(), 0);
}

TEST(StreamHelpers, ALengthTheStreamCannotDeliverIsAReadError)
{
    const struct {
        const char* name;
        QByteArray record;
    } damaged[] = {
        {"negative", QByteArray("\xFF\xFF\xFF\xFF", 4)},
        {"beyond the end", QByteArray("\5\0\0\0abc", 7)},
        {"two thousand million", QByteArray("\xFF\xFF\xFF\x7F", 4)},
        {"cut inside the length", QByteArray("\3\0", 2)},
    };
    for (const auto& [name, record] : damaged) {
        QByteArray text = "kept";
        QString wide = "kept";
        QByteArrayList list{"kept"};
        // One stream for each reader, since a read moves the position.
        TPVMemStream a(record.constData(), record.size()), b(record.constData(), record.size()),
            c(record.constData(), record.size());
        EXPECT_FALSE(ReadStringFromStream(a, text)) << name;
        EXPECT_FALSE(ReadWideStringFromStream(b, wide)) << name;
        EXPECT_FALSE(ReadStringListFromStream(c, list)) << name;
        EXPECT_EQ(text, "kept");
        EXPECT_EQ(wide, "kept");
        EXPECT_EQ(list, QByteArrayList{"kept"});
    }
    // A list whose third string is cut short leaves the list as it was.
    QByteArray cut("\3\0\0\0\1\0\0\0a\1\0\0\0b\4\0\0\0c", 20);
    // The record claims three strings. The third claims four bytes but has two, the c and the
    // literal's closing zero, which the size of 20 takes in.
    TPVMemStream stream(cut.constData(), cut.size());
    QByteArrayList list{"kept"};
    EXPECT_FALSE(ReadStringListFromStream(stream, list));
    EXPECT_EQ(list, QByteArrayList{"kept"});
}

TEST(StreamHelpers, APipeThatClaimsAHugeStringFailsWithoutReservingIt)
{
    // A pipe cannot tell how much it holds; the claimed 2 GiB must not be allocated before the bytes arrive.
    QProcess process;
    // printf turns the octal escapes into FF FF FF 7F, a length of 2147483647, and only three
    // bytes follow.
    process.start("printf", {"\\377\\377\\377\\177abc"});
    ASSERT_TRUE(process.waitForFinished(10000));
    TPVDeviceStream stream(process);
    EXPECT_EQ(stream.Remaining(), -1);
    QByteArray text;
    EXPECT_FALSE(ReadStringFromStream(stream, text));
}

TEST(StreamHelpers, NulStreamCountsAndSafeWriteRemembersAShortWrite)
{
    TNulStream nul;
    char ten[10] = {};
    EXPECT_EQ(nul.Write(ten, 10), 10);
    EXPECT_EQ(nul.Seek(4, SeekOrigin::Beginning), 4);
    // Overwriting inside the counted range moves the position from 4 to 6 and leaves the size at
    // 10.
    nul.Write(ten, 2);
    EXPECT_EQ(nul.StreamPos, 6);
    EXPECT_EQ(nul.StreamSize, 10);
    EXPECT_EQ(nul.Size(), 10);
    EXPECT_EQ(nul.Seek(0, SeekOrigin::End), 10);
    // Seeking past the end grows the size: 10 + 5 makes both position and size 15.
    EXPECT_EQ(nul.Seek(5, SeekOrigin::Current), 15);
    EXPECT_EQ(nul.StreamSize, 15);
    EXPECT_EQ(nul.Seek(3, static_cast<SeekOrigin>(7)), 15);  // an unknown origin changes nothing
    EXPECT_EQ(nul.Read(ten, 3), 3);
    EXPECT_EQ(nul.StreamPos, 18);

    LimitedStream limited(6);
    bool failed = false;
    SafeStreamWrite(limited, failed, ten, 4);
    EXPECT_FALSE(failed);
    SafeStreamWrite(limited, failed, ten, 4);
    EXPECT_TRUE(failed);
    // There is room again, yet the flag must stay set, so a caller can check it once after a
    // series of writes.
    limited.Room = 100;
    SafeStreamWrite(limited, failed, ten, 4);
    EXPECT_TRUE(failed);
}

TEST(StreamHelpers, MemoryStreamReadsAndSeeksButNeverWrites)
{
    char buffer[] = "abcdef";
    TPVMemStream stream(buffer, 6);
    EXPECT_EQ(stream.Write("XY", 2), 0);
    EXPECT_STREQ(buffer, "abcdef");
    char read[4] = {};
    // Two bytes from the end of six is position 4, so a read of 3 delivers only "ef".
    EXPECT_EQ(stream.Seek(-2, SeekOrigin::End), 4);
    EXPECT_EQ(stream.Read(read, 3), 2);
    EXPECT_STREQ(read, "ef");
    EXPECT_EQ(stream.Size(), 6);
    // A target before the start answers -1 and keeps the position, here 6 after the read.
    EXPECT_EQ(stream.Seek(-1, SeekOrigin::Beginning), -1);
    EXPECT_EQ(stream.Position(), 6);
    // A position past the end is accepted, but nothing can be read there and Remaining stops at 0
    // instead of going negative.
    EXPECT_EQ(stream.Seek(10, SeekOrigin::Beginning), 10);
    EXPECT_EQ(stream.Read(read, 3), 0);
    EXPECT_EQ(stream.Remaining(), 0);
}
