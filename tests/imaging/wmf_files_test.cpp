// Windows metafiles: a small hand-made file (a red rectangle on a 40 × 20 frame) drawn at its own size and at a size
// asked, and damaged files refused.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"
#include "tools_and_files.h"

#include <gtest/gtest.h>

namespace {

// A placeable metafile of 40 × 20 units at 96 units an inch: a solid red brush, a null pen and the rectangle from
// (10, 5) to (30, 15).
const QByteArray kRectangle = QByteArray::fromHex(
    "d7cdc69a000000000000280014006000000000004d57010009000003340000000200080000000000050000000b0200000000050000000c02"
    "1400280007000000fc020000ff0000000000040000002d01000008000000fa0205000000000000000000040000002d010100070000001b04"
    "0f001e0005000a00030000000000");

class WmfFiles : public tools_and_files::FolderTest {};

TEST_F(WmfFiles, DrawnAtItsOwnSizeOrTheOneAsked)
{
    const QString name = Write("rect.wmf", kRectangle);
    const struct {
        int wantedWidth, wantedHeight, width, height;
    } cases[] = {{0, 0, 40, 20}, {80, 0, 80, 40}, {0, 10, 20, 10}, {60, 60, 60, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wantedWidth * 100 + c.wantedHeight);
        TPVBitmap picture;
        auto io = TPictavoIO::CreateForBitmap(picture);
        io->Params.Width = c.wantedWidth;
        io->Params.Height = c.wantedHeight;
        ASSERT_TRUE(io->LoadFromFile(name));
        EXPECT_EQ(io->Params.FileType, kFileTypeWMF);
        EXPECT_EQ(io->Params.OriginalWidth, 40);
        ASSERT_EQ(picture.GetWidth(), c.width);
        ASSERT_EQ(picture.GetHeight(), c.height);
        EXPECT_EQ(picture.GetPixelAsRGB(c.width / 2, c.height / 2), (TPVRGB{0, 0, 255}));
        EXPECT_EQ(picture.GetPixelAsRGB(1, 1), (TPVRGB{255, 255, 255}));
    }
}

// The page is painted in the component's background colour; what the file draws covers it.
TEST_F(WmfFiles, DrawnOnTheBackgroundColour)
{
    TPVBitmap picture;
    auto io = TPictavoIO::CreateForBitmap(picture);
    io->Background = 0x00FF00;
    ASSERT_TRUE(io->LoadFromFile(Write("rect.wmf", kRectangle)));
    EXPECT_EQ(picture.GetPixelAsRGB(1, 1), (TPVRGB{0, 255, 0}));
    EXPECT_EQ(picture.GetPixelAsRGB(picture.GetWidth() / 2, picture.GetHeight() / 2), (TPVRGB{0, 0, 255}));
}

TEST_F(WmfFiles, DamagedFilesAreRefused)
{
    QByteArray huge = kRectangle;
    huge[10] = huge[11] = '\x7F';  // a frame of 32767 × 32767 units at 96 an inch
    huge[20] = static_cast<char>(huge[20] ^ '\x7F' ^ '\x28');
    huge[21] = static_cast<char>(huge[21] ^ '\x7F');
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"empty.wmf", QByteArray()}, {"noise.wmf", QByteArray(64, '\x55')}, {"huge.wmf", huge}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPVBitmap picture;
        auto io = TPictavoIO::CreateForBitmap(picture);
        io->Params.Width = 20000;
        io->Params.Height = 20000;
        EXPECT_FALSE(io->LoadFromFile(Write(c.name, c.bytes)));
    }
}

}  // namespace
