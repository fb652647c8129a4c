/*
 * Checks the buffered streams over small streams that record what reaches them, and over real
 * devices. The reading tests compare delivered bytes with a numbered pattern and count source
 * reads, so they show both where the buffer thinks it stands and when it refills. The writing
 * tests follow bytes from the buffer to the target, through full buffers, flushes, seeks and
 * refusals. Where the source or target is examined after the stream's end, an inner scope destroys
 * the stream first, because its destructor still acts on what lies beneath.
 */
#include "imaging/buffered_streams.h"
#include "imaging/library_errors.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

namespace {

// Byte i holds i % 251. As 251 is prime and 8192 % 251 is 160, data taken from the wrong buffer
// load does not match by chance.
QByteArray Numbered(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

// A memory stream that counts the calls that reach it, and can claim more bytes than it holds.
class CountingSource : public TPVMemStream {
public:
    // A claimed size below zero, the default, means that the true size is reported.
    CountingSource(const QByteArray& bytes, qint64 claimedSize = -1)
        : TPVMemStream(bytes.constData(), bytes.size()), Claimed(claimedSize)
    {
    }
    qint64 Read(void* buffer, qint64 count) override
    {
        ++Reads;
        return TPVMemStream::Read(buffer, count);
    }
    qint64 Seek(qint64 offset, SeekOrigin origin) override
    {
        // Answers from the claim without moving the position, so later reads still deliver the
        // real bytes. With 50 bytes and a claim of 100, a seek to the end answers 100.
        if (Claimed >= 0 && origin == SeekOrigin::End)
            return Claimed + offset;
        return TPVMemStream::Seek(offset, origin);
    }
    qint64 Claimed;
    int Reads = 0;
};

// A target that takes only so many bytes in all, as a full disk does, and records each write.
class LimitedTarget : public TPVStream {
public:
    // Room is what may still be taken. It shrinks with writes, and a test can raise or clear it
    // midway to free or fill the target.
    explicit LimitedTarget(qint64 room) : Room(room) {}
    qint64 Read(void*, qint64) override { return 0; }
    qint64 Write(const void* buffer, qint64 count) override
    {
        // Records the count that was asked for, not the count taken, so a test sees how large the
        // passed-on block was.
        Calls.push_back(count);
        // Running out of room gives a short count and no exception: with room for 5000, a write of
        // 8192 returns 5000 and the next returns 0.
        const qint64 taken = qMin(count, Room);
        Taken.append(static_cast<const char*>(buffer), taken);
        Room -= taken;
        return taken;
    }
    qint64 Seek(qint64, SeekOrigin) override { return Taken.size(); }

    qint64 Room;
    QByteArray Taken;
    std::vector<qint64> Calls;
};

TEST(BufferedReadStream, ARelativeStreamStartsAtItsBaseAndPutsTheSourceBackAfterTheLastByteRead)
{
    const QByteArray bytes = Numbered(30000);
    CountingSource source(bytes);
    source.Seek(100, SeekOrigin::Beginning);
    {
        // The relative stream takes the source's position, 100, as its zero, so its size is 30000
        // - 100 = 29900.
        TPVBufferedReadStream stream(source, 8192, true);
        EXPECT_EQ(stream.Seek(0, SeekOrigin::Beginning), 0);
        char got[10];
        ASSERT_EQ(stream.Read(got, 10), 10);
        EXPECT_EQ(QByteArray(got, 10), bytes.mid(100, 10));
        EXPECT_EQ(stream.Position(), 10);
        EXPECT_EQ(stream.Size(), 29900);
        EXPECT_EQ(stream.Remaining(), 29890);
    }
    // The buffer had read ahead of the ten bytes delivered; the destructor moves the source back
    // to 100 + 10.
    EXPECT_EQ(source.Position(), 110);
}

TEST(BufferedReadStream, SeeksAreClampedToTheSourceAndAnsweredFromTheBase)
{
    const QByteArray bytes = Numbered(1000);
    // For a relative stream the answer is the clamped source position minus the base of 100. An
    // offset of -200 aims at source byte -100, is clamped to 0 and answers -100; 8500 is clamped
    // to 1000 and answers 900.
    const struct {
        bool relative;
        qint64 offset;
        SeekOrigin origin;
        qint64 answer;
        int nextByte;  ///< The source byte that a read then delivers, or -1 for none.
    } cases[] = {
        {false, -26, SeekOrigin::End, 974, 974},      {false, 10, SeekOrigin::End, 1000, -1},
        {false, -5, SeekOrigin::Beginning, 0, 0},     {true, -5, SeekOrigin::Beginning, -5, 95},
        {true, -200, SeekOrigin::Beginning, -100, 0}, {true, 3, SeekOrigin::Current, 3, 103},
        {true, 8500, SeekOrigin::Beginning, 900, -1},  // clamped at the source's end
    };
    for (const auto& c : cases) {
        CountingSource source(bytes);
        source.Seek(100, SeekOrigin::Beginning);
        TPVBufferedReadStream stream(source, 8192, c.relative);
        // Puts the absolute stream at the byte where the relative one starts.
        if (!c.relative)
            stream.Seek(100, SeekOrigin::Beginning);
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.answer) << c.offset;
        char byte = 0;
        // A seek clamped to the end leaves nothing to read, so the count must be 0 there.
        EXPECT_EQ(stream.Read(&byte, 1), c.nextByte < 0 ? 0 : 1) << c.offset;
        if (c.nextByte >= 0) {
            EXPECT_EQ(static_cast<unsigned char>(byte), c.nextByte % 251) << c.offset;
        }
    }
}

TEST(BufferedReadStream, ALongReadRefillsAndASeekInsideTheBufferReadsNothing)
{
    const QByteArray bytes = Numbered(30000);
    CountingSource source(bytes);
    TPVBufferedReadStream stream(source, 8192, false);
    // The constructor already fills the buffer once.
    EXPECT_EQ(source.Reads, 1);

    QByteArray got(20000, '\0');
    ASSERT_EQ(stream.Read(got.data(), 20000), 20000);
    EXPECT_EQ(got, bytes.left(20000));
    // Three loads of 8192 cover 24576 bytes, enough for the 20000 asked for.
    EXPECT_EQ(source.Reads, 3);

    // The third load holds bytes 16384 to 24575, so 19900 is still in memory and the read count
    // stays at 3.
    EXPECT_EQ(stream.Seek(-100, SeekOrigin::Current), 19900);
    char byte = 0;
    ASSERT_EQ(stream.Read(&byte, 1), 1);
    EXPECT_EQ(byte, bytes[19900]);
    EXPECT_EQ(source.Reads, 3);

    // Reading past the end delivers what is there, then nothing.
    QByteArray rest(20000, '\0');
    // One byte was read at 19900, so the position is 19901 and 10099 bytes are left.
    EXPECT_EQ(stream.Read(rest.data(), 20000), 30000 - 19901);
    EXPECT_EQ(stream.Read(rest.data(), 1), 0);
}

TEST(BufferedReadStream, NonPositiveCountsMoveNothingAndWritingRaises)
{
    const QByteArray bytes = Numbered(100);
    CountingSource source(bytes);
    TPVBufferedReadStream stream(source, 8192, false);
    char byte = 0;
    EXPECT_EQ(stream.Read(&byte, 0), 0);
    // A negative count is treated like zero: no exception, and the position stays put.
    EXPECT_EQ(stream.Read(&byte, -3), 0);
    EXPECT_EQ(stream.Position(), 0);
    try {
        stream.Write("x", 1);
        // Reached when nothing was thrown; without it a silent write would pass the test.
        FAIL() << "a write went through";
    } catch (const EPVException& error) {
        EXPECT_EQ(error.Message(), "TPVBufferedReadStream cannot write!");
    }
}

TEST(BufferedReadStream, ASourceThatDeliversLessThanItsSizeGivesOnlyItsOwnBytes)
{
    const QByteArray bytes = Numbered(50);
    // The source claims 100 bytes but holds 50. The read has to stop when the source delivers
    // nothing more, instead of trusting the size or filling up with stale buffer bytes.
    CountingSource source(bytes, 100);
    TPVBufferedReadStream stream(source, 8192, false);
    QByteArray got(100, '\0');
    EXPECT_EQ(stream.Read(got.data(), 100), 50);
    EXPECT_EQ(got.left(50), bytes);
}

TEST(BufferedWriteStream, PassesOnFullBuffersAndKeepsTheRestUntilFlushed)
{
    LimitedTarget target(1 << 20);
    TPVBufferedWriteStream stream(target, 8192);
    const QByteArray bytes = Numbered(9000);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stream.Write(bytes.constData() + 3000 * i, 3000), 3000);
        // After two writes 6000 bytes wait and the target has seen no call. The third fills the
        // buffer, one block of 8192 goes out, and 9000 - 8192 = 808 bytes stay behind.
        EXPECT_EQ(target.Calls.size(), i < 2 ? 0u : 1u) << i;
    }
    EXPECT_EQ(target.Calls.front(), 8192);
    EXPECT_EQ(stream.Count, 808);
    stream.Flush();
    EXPECT_EQ(target.Taken, bytes);
    EXPECT_EQ(stream.Write(bytes.constData(), 0), 0);
}

TEST(BufferedWriteStream, ASeekWritesTheWaitingBytesFirstAndReadingRaises)
{
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadWrite);
    TPVDeviceStream target(device);
    TPVBufferedWriteStream stream(target, 8192);
    stream.Write("0123456789", 10);
    EXPECT_EQ(bytes.size(), 0);
    // The waiting bytes belong at the old position, so they must go out before the target moves;
    // otherwise they would land at offset 4.
    EXPECT_EQ(stream.Seek(4, SeekOrigin::Beginning), 4);
    EXPECT_EQ(bytes, "0123456789");
    EXPECT_EQ(target.Position(), 4);
    stream.Write("ab", 2);
    // Asking for the size also passes on the waiting "ab", as the next check shows. The size stays
    // 10 because the two bytes overwrite existing ones.
    EXPECT_EQ(stream.Size(), 10);
    EXPECT_EQ(bytes, "0123ab6789");
    try {
        char byte;
        stream.Read(&byte, 1);
        FAIL() << "a read went through";
    } catch (const EPVException& error) {
        EXPECT_EQ(error.Message(), "TPVBufferedWriteStream cannot read!");
    }
}

TEST(BufferedWriteStream, AShortWriteIsReportedAndTheRefusedBytesWait)
{
    LimitedTarget target(5000);
    const QByteArray bytes = Numbered(9000);
    {
        TPVBufferedWriteStream stream(target, 8192);
        EXPECT_EQ(stream.Write(bytes.constData(), 3000), 3000);
        EXPECT_EQ(stream.Write(bytes.constData() + 3000, 3000), 3000);
        // The third write fills the buffer, of which the target takes 5000 bytes: the call takes no more.
        EXPECT_EQ(stream.Write(bytes.constData() + 6000, 3000), 2192);
        // The refused 3192 bytes stay at the front of the buffer, and the 808 bytes of the third
        // write that found no place are left to the caller.
        EXPECT_EQ(stream.Count, 8192 - 5000);
        // With no room left the flush raises and must leave the count alone, so that a later flush
        // can try the same bytes again.
        EXPECT_THROW(stream.Flush(), EStreamWriteError);
        EXPECT_EQ(stream.Count, 8192 - 5000);
        // Even a seek that moves nowhere flushes first, so it raises too.
        EXPECT_THROW(stream.Seek(0, SeekOrigin::Current), EStreamWriteError);
        target.Room = 1 << 20;
        stream.Flush();
        // The 5000 bytes taken earlier and the 3192 that waited join up without a gap or a repeat.
        EXPECT_EQ(target.Taken, bytes.left(8192));
        // Leaves one byte waiting with no room for it, so the destructor has something that fails.
        target.Room = 0;
        stream.Write("x", 1);
    }  // the destructor's flush fails without raising
    EXPECT_EQ(target.Taken.size(), 8192);
}

TEST(BufferedWriteStream, AFullDeviceAndAPipeWithoutReaderFailTheFlush)
{
    QFile full("/dev/full");
    // Unbuffered, so that the device's refusal comes back from the write itself and not from a
    // later flush inside QFile.
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ::close(ends[0]);
    // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process;
    // ignored, it becomes an ordinary write error.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    QFile pipeEnd;
    ASSERT_TRUE(pipeEnd.open(ends[1], QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle));

    const QByteArray bytes = Numbered(10000);
    for (QFile* device : {&full, &pipeEnd}) {
        TPVDeviceStream target(*device);
        TPVBufferedWriteStream stream(target, 8192);
        EXPECT_EQ(stream.Write(bytes.constData(), 100), 100);
        EXPECT_THROW(stream.Flush(), EStreamWriteError) << device->fileName().toStdString();
        // The 100 refused bytes still wait, so the buffer has room for 8192 - 100 = 8092 more, and
        // the failed pass-on frees none.
        EXPECT_EQ(stream.Write(bytes.constData(), bytes.size()), 8092) << device->fileName().toStdString();
    }
    pipeEnd.close();
    std::signal(SIGPIPE, previous);
}

}  // namespace
