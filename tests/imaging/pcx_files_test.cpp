// PCX pictures and multi-page PCX files: round trips of each kind the writer makes, a hand-made four-plane file, a
// multi-page file counted and read page by page, and damaged files refused.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Checks PCX support by passing real files through the load and save calls of TPictavoIO, which
// works on the bitmap it was created for. Pictures come from Fill, are saved, and are then loaded
// back and compared, or read as raw bytes to be joined into a multi-page file or damaged. One
// header is built by hand, byte by byte. The files lie in a temporary folder owned by the fixture,
// so each test starts with an empty one.
class PcxFiles : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return folder_.filePath(name); }

    QByteArray ReadFile(const QString& name) const
    {
        QFile file(Path(name));
        // A file that cannot be opened gives the same empty array as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        // A failed open ends only this helper; the calling test goes on, with the failure
        // recorded.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Long runs and bytes of the two top bits set, which must be written as runs of one.
    static void Fill(TPVBitmap& picture, int width, int height)
    {
        ASSERT_TRUE(picture.Allocate(width, height, pv24RGB));
        // Pictures up to 70 wide are one flat colour; at width 101, columns 70 to 100 vary.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.SetPixel24(
                    x, y, x < 70 ? 0xC0C0C0 : static_cast<std::uint32_t>((x * 37) << 16 | (y * 11) << 8 | 0xC5));
    }

    QTemporaryDir folder_;
};

TEST_F(PcxFiles, EachKindRoundTrips)
{
    for (TPVPixelFormat format : {pv1g, pv8p, pv24RGB}) {
        SCOPED_TRACE(format);
        TPVBitmap original;
        // At one bit a pixel, 101 pixels fill 12 bytes and 5 bits of a 13th, so rows with spare
        // bits are covered too.
        Fill(original, 101, 9);
        // Converted before saving, so that loaded pixels are compared with the reduced colours,
        // not the 24-bit ones.
        original.SetPixelFormat(format);
        auto io = TPictavoIO::CreateForBitmap(original);
        io->Params.SetDpiX(150);
        io->Params.SetDpiY(75);
        ASSERT_TRUE(io->SaveToFile(Path("a.pcx")));

        TPVBitmap loaded;
        auto reader = TPictavoIO::CreateForBitmap(loaded);
        reader->Params.NativePixelFormat = true;
        ASSERT_TRUE(reader->LoadFromFile(Path("a.pcx")));
        EXPECT_EQ(reader->Params.FileType, kFileTypePCX);
        EXPECT_EQ(reader->Params.DpiX, 150);
        EXPECT_EQ(reader->Params.DpiY, 75);
        EXPECT_EQ(loaded.GetPixelFormat(), format);
        ASSERT_EQ(loaded.GetWidth(), 101);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 101; ++x)
                ASSERT_EQ(loaded.GetPixelAsRGB(x, y), original.GetPixelAsRGB(x, y)) << x << "," << y;
    }
}

TEST_F(PcxFiles, FourPlanesTakeTheHeadersColours)
{
    // 10 × 1, four planes of one bit, unencoded: pixel x has colour index x (bit p of the index in plane p).
    QByteArray file(128, '\0');
    file[0] = 10, file[1] = 5, file[2] = 0, file[3] = 1;
    // The last column, not the width: 9 − 0 + 1 = 10. The last row stays 0, which makes one row.
    qToLittleEndian<quint16>(9, file.data() + 8);
    for (int i = 0; i < 16; ++i)
        file[16 + i * 3] = static_cast<char>(i * 16), file[17 + i * 3] = static_cast<char>(255 - i),
                      file[18 + i * 3] = 7;
    file[65] = 4;
    qToLittleEndian<quint16>(2, file.data() + 66);
    for (int p = 0; p < 4; ++p) {
        int bits = 0;
        // Pixel 0 is the top bit. In plane 0 the odd x set bits 14, 12, 10, 8 and 6, giving the
        // bytes 0x55 and 0x40.
        for (int x = 0; x < 10; ++x)
            bits |= (x >> p & 1) << (15 - x);
        file.append(static_cast<char>(bits >> 8)).append(static_cast<char>(bits));
    }
    WriteFile("ega.pcx", file);
    TPVBitmap picture;
    auto io = TPictavoIO::CreateForBitmap(picture);
    ASSERT_TRUE(io->LoadFromFile(Path("ega.pcx")));
    ASSERT_EQ(picture.GetWidth(), 10);
    // Blue comes first in TPVRGB, red first in the file: index 3 is stored as 48, 252, 7 and
    // expected as {7, 252, 48}.
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(picture.GetPixelAsRGB(x, 0),
                  (TPVRGB{7, static_cast<std::uint8_t>(255 - x), static_cast<std::uint8_t>(x * 16)}));
}

TEST_F(PcxFiles, MultiPageFilesAreCountedAndReadByPage)
{
    QByteArray pages[2];
    for (int i = 0; i < 2; ++i) {
        TPVBitmap page;
        // Widths of 20 and 30 let the loaded width tell which page was read.
        Fill(page, 20 + i * 10, 5);
        auto io = TPictavoIO::CreateForBitmap(page);
        ASSERT_TRUE(io->SaveToFile(Path("page.pcx")));
        pages[i] = ReadFile("page.pcx");
    }
    // A 4-byte mark and three offsets, 16 bytes: page one starts at 16, page two at 16 plus the
    // size of page one, and the last offset stays 0 to end the list.
    QByteArray file(4 + 4 * 3, '\0');
    qToLittleEndian<quint32>(987654321, file.data());
    qToLittleEndian<quint32>(static_cast<quint32>(file.size()), file.data() + 4);
    qToLittleEndian<quint32>(static_cast<quint32>(file.size() + pages[0].size()), file.data() + 8);
    WriteFile("pages.dcx", file + pages[0] + pages[1]);
    EXPECT_EQ(GetFrameCount(Path("pages.dcx")), 2);

    TPVBitmap picture;
    auto io = TPictavoIO::CreateForBitmap(picture);
    for (int index : {0, 1}) {
        io->Params.SetFrameIndex(index);
        ASSERT_TRUE(io->LoadFromFile(Path("pages.dcx")));
        EXPECT_EQ(io->Params.FileType, kFileTypeMultiPagePCX);
        EXPECT_EQ(io->Params.FrameCount, 2);
        EXPECT_EQ(picture.GetWidth(), 20 + index * 10);
    }
    // Indices start at 0, so 2 is one past the last page and must fail, not fall back to another
    // page.
    io->Params.SetFrameIndex(2);
    EXPECT_FALSE(io->LoadFromFile(Path("pages.dcx")));
}

TEST_F(PcxFiles, DamagedFilesAreRefused)
{
    TPVBitmap original;
    Fill(original, 40, 30);
    auto io = TPictavoIO::CreateForBitmap(original);
    ASSERT_TRUE(io->SaveToFile(Path("good.pcx")));
    const QByteArray good = ReadFile("good.pcx");
    QByteArray noPlanes = good;
    noPlanes[65] = 0;
    QByteArray farPage(8, '\0');
    qToLittleEndian<quint32>(987654321, farPage.data());
    qToLittleEndian<quint32>(100000, farPage.data() + 4);
    // In turn: data that stops halfway, less than the 128-byte header, no colour planes, a page
    // offset of 100000 in an 8-byte file, and no bytes.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"cut.pcx", good.left(good.size() / 2)},
                 {"header.pcx", good.left(100)},
                 {"planes.pcx", noPlanes},
                 {"far.dcx", farPage},
                 {"empty.dcx", QByteArray()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.name, c.bytes);
        TPVBitmap picture;
        auto reader = TPictavoIO::CreateForBitmap(picture);
        EXPECT_FALSE(reader->LoadFromFile(Path(c.name)));
    }
}

}  // namespace
