#include "imaging/copy_and_search.h"
#include "imaging/library_errors.h"
#include "imaging/zlib_streams.h"
#include "tools_and_files.h"

#include <QBuffer>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using namespace tools_and_files;

// Bytes that compress a little but not much, so that large inputs fill several buffers of output.
QByteArray Pattern(int size)
{
    QByteArray bytes(size, '\0');
    quint32 state = 12345;
    for (int i = 0; i < size; ++i) {
        state = state * 1103515245 + 12345;
        bytes[i] = static_cast<char>(i % 3 == 0 ? (state >> 16) : i % 7);
    }
    return bytes;
}

QByteArray Deflated(const QByteArray& bytes, int level)
{
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    QByteArray packed(static_cast<qsizetype>(size), '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                        reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uLong>(bytes.size()), level),
              Z_OK);
    packed.resize(static_cast<qsizetype>(size));
    return packed;
}

QByteArray Compressed(const QByteArray& plain, int level)
{
    QByteArray packed;
    QBuffer buffer(&packed);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream dest(buffer);
    TZCompressionStream stream(dest, level);
    // Pieces of odd sizes, so that writes cross the stream's buffers.
    for (qsizetype at = 0; at < plain.size(); at += 7777)
        EXPECT_EQ(stream.Write(plain.constData() + at, qMin<qsizetype>(7777, plain.size() - at)),
                  qMin<qsizetype>(7777, plain.size() - at));
    EXPECT_EQ(stream.Position(), plain.size());
    stream.Finish();
    return packed;
}

// Everything the stream hands out, read in pieces of the given size.
QByteArray ReadAll(TZDecompressionStream& stream, int piece)
{
    QByteArray all;
    QByteArray chunk(piece, '\0');
    for (;;) {
        const qint64 got = stream.Read(chunk.data(), piece);
        if (got <= 0)
            break;
        all.append(chunk.constData(), got);
    }
    return all;
}

}  // namespace

TEST(ZlibStreams, CompressAtEachLevelAndReadBackInAnyPieces)
{
    const QByteArray plain = Pattern(300'000);
    const struct {
        int level;
        int zlibLevel;
    } levels[] = {{zcNone, Z_NO_COMPRESSION},
                  {zcFastest, Z_BEST_SPEED},
                  {zcDefault, Z_DEFAULT_COMPRESSION},
                  {zcMax, Z_BEST_COMPRESSION},
                  {17, Z_DEFAULT_COMPRESSION}};
    for (const auto& c : levels) {
        const QByteArray packed = Compressed(plain, c.level);
        // The same bytes as zlib's own one-call compression at the matching level; stored blocks follow the
        // pieces written, so without compression only the size tells the level.
        if (c.level == zcNone)
            EXPECT_GT(packed.size(), plain.size());
        else
            EXPECT_EQ(packed, Deflated(plain, c.zlibLevel)) << c.level;
        for (const int piece : {1, 4096, 70'000}) {
            if (piece == 1 && c.level != zcDefault)
                continue;
            TPVMemStream source(packed.constData(), packed.size());
            TZDecompressionStream stream(source);
            EXPECT_EQ(ReadAll(stream, piece), plain) << c.level << " " << piece;
            EXPECT_TRUE(stream.Ended());
            EXPECT_FALSE(stream.Damaged());
        }
    }

    // Nothing written still gives a whole zlib stream, of nothing; so does a stream freed without Finish.
    EXPECT_EQ(Compressed({}, zcDefault), Deflated({}, Z_DEFAULT_COMPRESSION));
    QByteArray packed;
    {
        QBuffer buffer(&packed);
        buffer.open(QIODevice::WriteOnly);
        TPVDeviceStream dest(buffer);
        TZCompressionStream stream(dest, zcDefault);
        stream.Write(plain.constData(), 1000);
    }
    EXPECT_EQ(packed, Deflated(plain.left(1000), Z_DEFAULT_COMPRESSION));
}

TEST(ZlibStreams, NeitherTellsWhatRemainsSoCopiesAreNotClamped)
{
    const QByteArray plain = Pattern(50'000);
    const QByteArray packed = Deflated(plain, Z_DEFAULT_COMPRESSION);
    TPVMemStream source(packed.constData(), packed.size());
    TZDecompressionStream stream(source);
    EXPECT_EQ(stream.Remaining(), -1);
    EXPECT_EQ(stream.Size(), -1);

    // More plain bytes than the source holds compressed: a copy that clamped by a size would stop short.
    QByteArray copied;
    QBuffer buffer(&copied);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream dest(buffer);
    ASSERT_GT(40'000, packed.size());
    EXPECT_EQ(CopyStreamBytes(dest, stream, 40'000), 40'000);
    EXPECT_EQ(copied, plain.left(40'000));
    EXPECT_EQ(stream.Position(), 40'000);

    TNulStream nul;
    TZCompressionStream writer(nul, zcDefault);
    EXPECT_EQ(writer.Remaining(), -1);
    EXPECT_EQ(writer.Write(plain.constData(), 10), 10);
    EXPECT_EQ(writer.Position(), 10);
    EXPECT_EQ(writer.Seek(0, SeekOrigin::End), -1);
    EXPECT_EQ(writer.Read(copied.data(), 1), 0);
}

TEST(ZlibStreams, DecompressionSeeksAndLeavesTheSourceAfterTheData)
{
    const QByteArray plain = Pattern(200'000);
    const QByteArray file = Deflated(plain, Z_DEFAULT_COMPRESSION) + "TAIL";
    TPVMemStream source(file.constData(), file.size());
    {
        TZDecompressionStream stream(source);
        char four[4];
        EXPECT_EQ(stream.Seek(150'000, SeekOrigin::Beginning), 150'000);
        ASSERT_EQ(stream.Read(four, 4), 4);
        EXPECT_EQ(QByteArray(four, 4), plain.mid(150'000, 4));
        // Back: the data starts over from where the stream began.
        EXPECT_EQ(stream.Seek(-150'000, SeekOrigin::Current), 4);
        ASSERT_EQ(stream.Read(four, 4), 4);
        EXPECT_EQ(QByteArray(four, 4), plain.mid(4, 4));
        EXPECT_EQ(stream.Seek(0, SeekOrigin::End), -1);
        EXPECT_EQ(stream.Seek(300'000, SeekOrigin::Beginning), -1);
        EXPECT_TRUE(stream.Ended());
    }
    // The source was read in blocks, yet stands just after the zlib data.
    char tail[8];
    ASSERT_EQ(source.Read(tail, sizeof tail), 4);
    EXPECT_EQ(QByteArray(tail, 4), "TAIL");
}

TEST(ZlibStreams, DamagedDataGivesWhatCameBeforeTheFaultAndNoMore)
{
    const QByteArray plain = Pattern(100'000);
    const QByteArray packed = Deflated(plain, Z_DEFAULT_COMPRESSION);
    QByteArray flipped = packed;
    flipped[packed.size() / 2] = static_cast<char>(flipped[packed.size() / 2] ^ 0x55);
    QByteArray badChecksum = packed;
    badChecksum[packed.size() - 1] = static_cast<char>(badChecksum[packed.size() - 1] ^ 1);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"no zlib header", QByteArray("\x12\x34", 2) + packed.mid(2)},
        {"cut short", packed.left(packed.size() / 3)},
        {"flipped bits", flipped},
        {"wrong checksum", badChecksum},
        {"a preset dictionary", QByteArray("\x78\xBB\0\0\0\1", 6) + packed.mid(2)},
    };
    for (const auto& c : cases) {
        // The bytes are copied into a block of their own size, so a read past them shows under the sanitizers.
        const std::unique_ptr<char[]> exact(new char[static_cast<size_t>(c.bytes.size()) + 1]);
        std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
        TPVMemStream source(exact.get(), c.bytes.size());
        TZDecompressionStream stream(source);
        const QByteArray got = ReadAll(stream, 8192);
        EXPECT_TRUE(stream.Damaged()) << c.what;
        EXPECT_FALSE(stream.Ended()) << c.what;
        EXPECT_LE(got.size(), plain.size()) << c.what;
        char more;
        EXPECT_EQ(stream.Read(&more, 1), 0) << c.what;
    }
    // What came before the cut is the true start of the data.
    TPVMemStream source(packed.constData(), packed.size() / 3);
    TZDecompressionStream stream(source);
    const QByteArray start = ReadAll(stream, 5000);
    EXPECT_GT(start.size(), 0);
    EXPECT_EQ(start, plain.left(start.size()));
}

TEST(ZlibStreams, OutputLimitBoundsWhatADenseStreamInflatesTo)
{
    // 64 MiB of zeros compress to some 64 KiB.
    const QByteArray zeros(64 << 20, '\0');
    const QByteArray packed = Deflated(zeros, Z_BEST_COMPRESSION);
    ASSERT_LT(packed.size(), 100'000);
    const struct {
        qint64 limit;
        qint64 handedOut;
        bool damaged;
    } cases[] = {{1 << 20, 1 << 20, true}, {zeros.size(), zeros.size(), false}, {0, 0, true}};
    for (const auto& c : cases) {
        TPVMemStream source(packed.constData(), packed.size());
        TZDecompressionStream stream(source);
        stream.OutputLimit = c.limit;
        qint64 total = 0;
        char chunk[65536];
        for (qint64 got; (got = stream.Read(chunk, sizeof chunk)) > 0;)
            total += got;
        EXPECT_EQ(total, c.handedOut) << c.limit;
        EXPECT_EQ(stream.Damaged(), c.damaged) << c.limit;
        EXPECT_EQ(stream.Position(), c.handedOut) << c.limit;
    }
}

TEST(ZlibStreams, ADestinationThatTakesLessFailsTheCompression)
{
    const QByteArray plain = Pattern(400'000);
    // Room for less than the first buffer: Write answers 0 once the stream meets the full destination.
    {
        FullTarget target(1000);
        TZCompressionStream stream(target, zcNone);
        qint64 taken = 0;
        for (int at = 0; at < plain.size(); at += 10'000)
            taken += stream.Write(plain.constData() + at, 10'000);
        EXPECT_LT(taken, plain.size());
        EXPECT_TRUE(stream.Failed());
        EXPECT_EQ(stream.Write(plain.constData(), 10), 0);
        EXPECT_THROW(stream.Finish(), EStreamWriteError);
        EXPECT_THROW(stream.Finish(), EStreamWriteError);
    }
    // All the writes fit the stream's buffer, so only the end meets the full destination; freeing the stream
    // afterwards without Finish raises nothing.
    {
        FullTarget target(10);
        TZCompressionStream stream(target, zcDefault);
        EXPECT_EQ(stream.Write(plain.constData(), 5000), 5000);
        EXPECT_THROW(stream.Finish(), EStreamWriteError);
    }
    {
        FullTarget target(10);
        TZCompressionStream stream(target, zcDefault);
        EXPECT_EQ(stream.Write(plain.constData(), 5000), 5000);
    }
    // Exactly enough room succeeds.
    const qint64 need = Deflated(plain.left(5000), Z_DEFAULT_COMPRESSION).size();
    FullTarget target(need);
    TZCompressionStream stream(target, zcDefault);
    EXPECT_EQ(stream.Write(plain.constData(), 5000), 5000);
    EXPECT_NO_THROW(stream.Finish());
    EXPECT_EQ(target.Taken, need);
    EXPECT_EQ(stream.Write(plain.constData(), 1), 0);  // finished
}
