// Enhanced metafiles: a small hand-made file (a red rectangle in bounds of 40 × 20 pixels) drawn at its own size and
// at a size asked, and damaged files refused.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"
#include "tools_and_files.h"

#include <gtest/gtest.h>

namespace {

// Header, a solid red brush selected, the null pen selected, the rectangle from (10, 5) to (30, 15), end of file.
const QByteArray kRectangle = QByteArray::fromHex(
    "0100000058000000000000000000000027000000130000000000000000000000220400001102000020454d4600000100b4000000060000"
    "000200000000000000000000000000000000040000000300000e010000cb00000027000000180000000100000000000000ff0000000000"
    "0000250000000c00000001000000250000000c000000080000802b000000180000000a000000050000001e0000000f0000000e00000014"
    "000000000000001000000014000000");

class EmfFiles : public tools_and_files::FolderTest {};

TEST_F(EmfFiles, DrawnAtItsOwnSizeOrTheOneAsked)
{
    const QString name = Write("rect.emf", kRectangle);
    const struct {
        int wantedWidth, wantedHeight, width, height;
    } cases[] = {{0, 0, 40, 20}, {80, 0, 80, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wantedWidth);
        TPVBitmap picture;
        auto io = TPictavoIO::CreateForBitmap(picture);
        io->Params.Width = c.wantedWidth;
        io->Params.Height = c.wantedHeight;
        ASSERT_TRUE(io->LoadFromFile(name));
        EXPECT_EQ(io->Params.FileType, kFileTypeEMF);
        ASSERT_EQ(picture.GetWidth(), c.width);
        ASSERT_EQ(picture.GetHeight(), c.height);
        EXPECT_EQ(picture.GetPixelAsRGB(c.width / 2, c.height / 2), (TPVRGB{0, 0, 255}));
        EXPECT_EQ(picture.GetPixelAsRGB(1, 1), (TPVRGB{255, 255, 255}));
    }
}

// The page is painted in the component's background colour; what the file draws covers it.
TEST_F(EmfFiles, DrawnOnTheBackgroundColour)
{
    TPVBitmap picture;
    auto io = TPictavoIO::CreateForBitmap(picture);
    io->Background = 0x00FF00;
    ASSERT_TRUE(io->LoadFromFile(Write("rect.emf", kRectangle)));
    EXPECT_EQ(picture.GetPixelAsRGB(1, 1), (TPVRGB{0, 255, 0}));
    EXPECT_EQ(picture.GetPixelAsRGB(picture.GetWidth() / 2, picture.GetHeight() / 2), (TPVRGB{0, 0, 255}));
}

TEST_F(EmfFiles, DamagedFilesAreRefused)
{
    QByteArray unsigned_ = kRectangle;
    unsigned_[40] = 'X';
    QByteArray hugeBounds = kRectangle;
    hugeBounds[18] = '\x7F';
    QByteArray farDescription = kRectangle;  // a description of 64 units at offset 0x100, past the end
    farDescription.replace(60, 8, QByteArray::fromHex("4000000000010000"));
    QByteArray unendedDescription = kRectangle;  // no count, and no zero unit after offset 0xB2
    unendedDescription.replace(60, 8, QByteArray::fromHex("00000000b2000000"));
    unendedDescription[kRectangle.size() - 1] = 1;
    // A description of one unit at the header's end: its first text ends there, its second does not.
    QByteArray oneText = kRectangle.left(88) + QByteArray(2, '\0');
    oneText.replace(60, 8, QByteArray::fromHex("0100000058000000"));
    QByteArray farPixelFormat = kRectangle;  // a header of 100 bytes that names a pixel format past the end
    farPixelFormat.replace(4, 4, QByteArray::fromHex("64000000"));
    farPixelFormat.replace(88, 8, QByteArray::fromHex("28000000a0000000"));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"short.emf", kRectangle.left(60)},  {"unsigned.emf", unsigned_},
                 {"bounds.emf", hugeBounds},          {"description.emf", farDescription},
                 {"unended.emf", unendedDescription}, {"noise.emf", QByteArray(200, '\x01')},
                 {"one-text.emf", oneText},           {"pixel-format.emf", farPixelFormat}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPVBitmap picture;
        auto io = TPictavoIO::CreateForBitmap(picture);
        EXPECT_FALSE(io->LoadFromFile(Write(c.name, c.bytes)));
    }
}

}  // namespace
