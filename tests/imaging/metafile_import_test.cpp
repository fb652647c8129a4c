// Metafiles imported at a size: both kinds drawn at the width asked with the height in proportion (or the reverse),
// on the component's background, and other pictures refused without touching the picture.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/picture_io.h"
#include "tools_and_files.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A placeable metafile of 40 × 20 units at 96 units an inch with a red rectangle from (10, 5) to (30, 15).
const QByteArray kWmfRectangle = QByteArray::fromHex(
    "d7cdc69a000000000000280014006000000000004d57010009000003340000000200080000000000050000000b0200000000050000000c02"
    "1400280007000000fc020000ff0000000000040000002d01000008000000fa0205000000000000000000040000002d010100070000001b04"
    "0f001e0005000a00030000000000");
// An enhanced metafile with bounds of 40 × 20 pixels and the same rectangle.
const QByteArray kEmfRectangle = QByteArray::fromHex(
    "0100000058000000000000000000000027000000130000000000000000000000220400001102000020454d4600000100b4000000060000"
    "000200000000000000000000000000000000040000000300000e010000cb00000027000000180000000100000000000000ff0000000000"
    "0000250000000c00000001000000250000000c000000080000802b000000180000000a000000050000001e0000000f0000000e00000014"
    "000000000000001000000014000000");

void FillGrey(TPVBitmap& bitmap, int width, int height)
{
    ASSERT_TRUE(bitmap.Allocate(width, height, pv24RGB));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel24(x, y, 0x808080);
}

class MetafileImport : public tools_and_files::FolderTest {};

TEST_F(MetafileImport, DrawnAtTheSizeAskedOnTheBackground)
{
    // The names do not say the kind: the content does.
    const QString wmf = Write("drawing.wmf", kWmfRectangle);
    const QString emf = Write("drawing.bin", kEmfRectangle);
    const struct {
        QString file;
        int width, height, wantWidth, wantHeight;
    } cases[] = {{wmf, 80, -1, 80, 40}, {wmf, -1, 10, 20, 10}, {wmf, 0, 0, 40, 20},
                 {wmf, 30, 30, 30, 30}, {emf, 80, -1, 80, 40}, {emf, -1, 40, 80, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE((c.file.right(11) + QString(" %1 x %2").arg(c.width).arg(c.height)).toStdString());
        TPVBitmap picture;
        auto io = TPictavoIO::CreateForBitmap(picture);
        io->Background = 0x00FF00;
        ASSERT_TRUE(io->ImportMetaFile(c.file, c.width, c.height));
        EXPECT_FALSE(io->Aborting());
        EXPECT_EQ(io->Params.FileType, c.file == wmf ? kFileTypeWMF : kFileTypeEMF);
        ASSERT_EQ(picture.GetWidth(), c.wantWidth);
        ASSERT_EQ(picture.GetHeight(), c.wantHeight);
        EXPECT_EQ(picture.GetPixelAsRGB(c.wantWidth / 2, c.wantHeight / 2), (TPVRGB{0, 0, 255}));
        EXPECT_EQ(picture.GetPixelAsRGB(0, 0), (TPVRGB{0, 255, 0}));
    }
}

TEST_F(MetafileImport, OtherPicturesAndMissingFilesAreRefused)
{
    TPVBitmap png;
    FillGrey(png, 4, 4);
    ASSERT_TRUE(png.SaveToFile(folder_.filePath("picture.png")));
    ASSERT_TRUE(QFile::copy(folder_.filePath("picture.png"), folder_.filePath("picture.wmf")));  // named as a metafile
    for (const QString name : {"picture.wmf", "picture.png", "missing.emf"}) {
        SCOPED_TRACE(name.toStdString());
        TPVBitmap picture;
        FillGrey(picture, 3, 2);
        int finished = 0;
        auto io = TPictavoIO::CreateForBitmap(picture);
        io->OnFinishWork = [&](TPictavoIO*) { ++finished; };
        EXPECT_FALSE(io->ImportMetaFile(folder_.filePath(name), 80));
        EXPECT_TRUE(io->Aborting());
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(picture.GetWidth(), 3);
        EXPECT_EQ(picture.GetPixelAsRGB(1, 1), (TPVRGB{128, 128, 128}));
    }
}

}  // namespace
