// Icons, cursors, the portable maps, Targa and wireless bitmaps: files made by Qt's writers, by other tools or by hand
// read back, round trips where the format has a writer, and damaged files refused.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"
#include "imaging/stream.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

class QtPictureCodecs : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return folder_.filePath(name); }

    // The local QFile closes when the function returns, which flushes the bytes before a test
    // opens the same path for reading.
    void WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // An icon of one image of the given size and colour, as Qt's writer makes it.
    static QByteArray QtIcon(int side, QRgb colour)
    {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // EXPECT is used because ASSERT can only stand in a function that returns void.
        EXPECT_TRUE(QImageWriter(&buffer, "ico").write(image));
        return bytes;
    }

    // One icon file holding the images of both, with the header's type 1 (icon) or 2 (cursor).
    static QByteArray JoinIcons(const QByteArray& a, const QByteArray& b, int type)
    {
        // An icon file starts with a 6-byte header and one 16-byte entry for each image, so two
        // images need 38 bytes before the first pixel data. The header's first two bytes stay 0;
        // the type goes at byte 2 and the count at byte 4.
        QByteArray joined(6 + 32, '\0');
        qToLittleEndian<quint16>(static_cast<quint16>(type), joined.data() + 2);
        qToLittleEndian<quint16>(2, joined.data() + 4);
        // Where the next image's data will start: 38 for the first image, then 38 plus the first
        // one's size.
        int offset = joined.size();
        int slot = 0;
        for (const QByteArray* icon : {&a, &b}) {
            // The only entry of a single icon begins at byte 6; within it the data size is at byte
            // 8 and the data's place in the file at byte 12.
            const auto size = qFromLittleEndian<quint32>(icon->constData() + 6 + 8);
            const auto at = qFromLittleEndian<quint32>(icon->constData() + 6 + 12);
            // The entry is copied whole, so side and depth stay as Qt wrote them. Only the data's
            // place must change, because it now lies behind two entries and perhaps another image.
            QByteArray entry = icon->mid(6, 16);
            qToLittleEndian<quint32>(static_cast<quint32>(offset), entry.data() + 12);
            // Sixteen bytes replace sixteen, so the directory keeps its length and the offsets
            // already worked out stay right.
            joined.replace(6 + 16 * slot++, 16, entry);
            joined += icon->mid(at, size);
            offset += static_cast<int>(size);
        }
        return joined;
    }

    QTemporaryDir folder_;
};

TEST_F(QtPictureCodecs, IconsAndCursorsCountAndReadEachImage)
{
    // Size, colour and opacity all differ, so the checks below can tell which of the two images
    // was read.
    const QByteArray small = QtIcon(16, qRgba(255, 0, 0, 255)), large = QtIcon(32, qRgba(0, 0, 255, 128));
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        const QString name = type == 1 ? "two.ico" : "two.cur";
        WriteFile(name, JoinIcons(small, large, type));
        EXPECT_EQ(GetFrameCount(Path(name)), 2);

        TPVBitmap picture;
        auto io = TPictavoIO::CreateForBitmap(picture);
        ASSERT_TRUE(io->LoadFromFile(Path(name)));
        EXPECT_EQ(io->Params.FileType, type == 1 ? kFileTypeICO : kFileTypeCUR);
        EXPECT_EQ(io->Params.FrameCount, 2);
        EXPECT_EQ(picture.GetWidth(), 16);
        EXPECT_EQ(picture.GetPixelAsRGB(3, 3).r, 255);

        // The same reader is used again: the index set in its Params chooses the image for the
        // next load. Indexes count from 0, and the first load above, with none set, gave the
        // 16-pixel image.
        io->Params.SetFrameIndex(1);
        ASSERT_TRUE(io->LoadFromFile(Path(name)));
        EXPECT_EQ(picture.GetWidth(), 32);
        EXPECT_EQ(picture.GetPixelAsRGB(3, 3).b, 255);
        // Checked with ASSERT because the next line reads through the pointer.
        ASSERT_NE(picture.AlphaChannel, nullptr);
        EXPECT_NEAR(picture.AlphaChannel->Scanline(3)[3], 128, 1);

        // Index 2 is one past the last image, and must fail rather than fall back to another one.
        io->Params.SetFrameIndex(2);
        EXPECT_FALSE(io->LoadFromFile(Path(name)));
    }
}

TEST_F(QtPictureCodecs, PortableMapsKeepTheirDepthAndOtherToolsReadThem)
{
    const struct {
        TPVPixelFormat format;
        const char* name;
        int bits, samples;
    } cases[] = {{pv24RGB, "c.ppm", 8, 3}, {pv8g, "g.pgm", 8, 1}, {pv1g, "b.pbm", 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPVBitmap original;
        ASSERT_TRUE(original.Allocate(13, 7, pv24RGB));
        // Every other pixel is white; the rest carry x * 19 in green and y * 30 in blue. At most
        // these are 228 and 180, so neither spills into the next byte.
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x)
                original.SetPixel24(x, y, (x + y) % 2 ? 0xFFFFFF : static_cast<std::uint32_t>(x * 19 << 8 | y * 30));
        // Converting before saving means the comparison below is with pixels already reduced to
        // grey or one bit, so it can ask for exact equality.
        original.SetPixelFormat(c.format);
        auto io = TPictavoIO::CreateForBitmap(original);
        ASSERT_TRUE(io->SaveToFile(Path(c.name)));

        TPVBitmap loaded;
        auto reader = TPictavoIO::CreateForBitmap(loaded);
        // Without this flag the reader may widen the pixels, and the check of the format against
        // c.format would not hold.
        reader->Params.NativePixelFormat = true;
        ASSERT_TRUE(reader->LoadFromFile(Path(c.name)));
        EXPECT_EQ(reader->Params.FileType, kFileTypePXM);
        EXPECT_EQ(reader->Params.BitsPerSample, c.bits);
        EXPECT_EQ(reader->Params.SamplesPerPixel, c.samples);
        EXPECT_EQ(loaded.GetPixelFormat(), c.format);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(loaded.GetPixelAsRGB(x, y), original.GetPixelAsRGB(x, y)) << x << "," << y;
    }
    // The JPEG library's encoder takes our colour and grey maps.
    for (const char* name : {"c.ppm", "g.pgm"}) {
        QProcess cjpeg;
        cjpeg.start("cjpeg", {"-outfile", Path("out.jpg"), Path(name)});
        // This is also false when the program cannot be started, so the test needs cjpeg to be
        // installed. It reads the files that the loop above left in the folder.
        ASSERT_TRUE(cjpeg.waitForFinished(30000));
        EXPECT_EQ(cjpeg.exitCode(), 0) << name;
    }
}

TEST_F(QtPictureCodecs, TargaFilesWrittenByHandAreRead)
{
    // 3 × 2, 24-bit, bottom-up: an uncompressed file (type 2) and the same pixels run-length coded (type 10).
    auto header = [](int type) {
        // A Targa header has 18 bytes: type at 2, width at 12, height at 14, bits per pixel at 16.
        // Width and height are two bytes each, low byte first, so small values need only one. Byte
        // 17 stays 0, which puts the bottom row first.
        QByteArray bytes(18, '\0');
        bytes[2] = static_cast<char>(type);
        bytes[12] = 3;
        bytes[14] = 2;
        bytes[16] = 24;
        return bytes;
    };
    const QByteArray bottom("\x00\x00\xFF\x00\x00\xFF\x00\x00\xFF", 9);  // red, in blue-green-red order
    const QByteArray top("\xFF\x00\x00\x00\xFF\x00\xFF\x00\x00", 9);     // blue, green, blue
    WriteFile("plain.tga", header(2) + bottom + top);
    // A packet's first byte holds its pixel count less one, and its top bit marks a run. 0x82 is
    // thus a run of 3 pixels sharing the one red value that follows, and 0x02 announces 3 pixels
    // written out.
    WriteFile("packed.tga", header(10) + QByteArray("\x82\x00\x00\xFF", 4) + QByteArray("\x02", 1) + top);
    for (const char* name : {"plain.tga", "packed.tga"}) {
        SCOPED_TRACE(name);
        TPVBitmap picture;
        auto io = TPictavoIO::CreateForBitmap(picture);
        ASSERT_TRUE(io->LoadFromFile(Path(name)));
        EXPECT_EQ(io->Params.FileType, kFileTypeTarga);
        ASSERT_EQ(picture.GetWidth(), 3);
        ASSERT_EQ(picture.GetHeight(), 2);
        // TPVRGB lists blue first, so this is the blue pixel at the left of the top row, although
        // that row comes last in the file.
        EXPECT_EQ(picture.GetPixelAsRGB(0, 0), (TPVRGB{255, 0, 0}));
        EXPECT_EQ(picture.GetPixelAsRGB(1, 0), (TPVRGB{0, 255, 0}));
        EXPECT_EQ(picture.GetPixelAsRGB(2, 1), (TPVRGB{0, 0, 255}));
    }
}

TEST_F(QtPictureCodecs, WirelessBitmapsRoundTripAtTheMiddleGrey)
{
    TPVBitmap original;
    ASSERT_TRUE(original.Allocate(11, 5, pv24RGB));
    // The dark part grows by two pixels a row, from none in row 0 to eight in row 4, so swapped
    // rows or mirrored bits would show.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 11; ++x)
            original.SetPixel24(x, y, x < y * 2 ? 0x202020 : 0xE0E0E0);
    auto io = TPictavoIO::CreateForBitmap(original);
    ASSERT_TRUE(io->SaveToFile(Path("a.wbmp")));
    TPVBitmap loaded;
    auto reader = TPictavoIO::CreateForBitmap(loaded);
    ASSERT_TRUE(reader->LoadFromFile(Path("a.wbmp")));
    EXPECT_EQ(reader->Params.FileType, kFileTypeWBMP);
    // One bit a pixel is all that is kept: 0x20 lies below the middle grey and comes back as 0,
    // 0xE0 lies above it and comes back as 255.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 11; ++x)
            ASSERT_EQ(loaded.GetPixelAsRGB(x, y).r, x < y * 2 ? 0 : 255) << x << "," << y;
}

TEST_F(QtPictureCodecs, DamagedFilesAreRefused)
{
    const QByteArray icon = QtIcon(16, qRgb(1, 2, 3));
    const struct {
        const char* name;
        // cut.ico ends 8 bytes after its 22 bytes of header and entry. cut.tga stops inside a run,
        // with two of the three colour bytes. In noise.wbmp the width is a number in 7-bit groups,
        // where a set top bit means more follow: five groups of ones make 35 bits, and no height
        // comes after.
        QByteArray bytes;
    } cases[] = {
        {"cut.ico", icon.left(30)},
        {"noise.cur", QByteArray(40, '\x7F')},
        {"cut.ppm", QByteArray("P6 100 100 255\n\x01\x02", 17)},
        {"huge.pgm", QByteArray("P5 100000 100000 255\n")},
        {"empty.tga", QByteArray()},
        {"cut.tga", QByteArray("\0\0\x0A\0\0\0\0\0\0\0\0\0\x03\0\x02\0\x18\0\x82\0\0", 21)},
        {"noise.wbmp", QByteArray("\x00\x00\xFF\xFF\xFF\xFF\x7F", 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.name, c.bytes);
        TPVBitmap picture;
        auto io = TPictavoIO::CreateForBitmap(picture);
        // No type is given, so a file may be refused while its format is being found or while it
        // is read; either way the reader must report that it is aborting.
        EXPECT_FALSE(io->LoadFromFile(Path(c.name)));
        EXPECT_TRUE(io->Aborting());
    }
}

}  // namespace
