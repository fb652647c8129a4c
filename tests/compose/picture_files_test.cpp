// The message's picture files on the image library: what it reads, pictures too small to convert, and pictures that
// other programs put on the clipboard.
#include "compose/embedded_pictures.h"
#include "compose/picture_files.h"
#include "foundation/errors.h"
#include "foundation/settings/editor_settings.h"
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/picture_io.h"
#include "tests/support/program_test.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class PictureFilesTest : public ProgramTest {
protected:
    // Points the temporary picture folder into the test's own directory, so that a test can look
    // for leftovers such as Images/rule.jpg.
    PictureFilesTest() { Instance<TImageSettings>().TemporaryImagesFolder = Path("Images"); }

    // Writes a picture of one flat colour and returns its full path. Name and file type are given
    // separately, so the caller must keep them in step. A failure in here does not stop the test,
    // because the ASSERT macros need a function that returns void.
    QString Picture(const QString& name, int width, int height, int fileType)
    {
        TPVBitmap picture;
        EXPECT_TRUE(picture.Allocate(width, height, pv24RGB));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.SetPixel24(x, y, 0x336699);
        QDir().mkpath(Path("pics"));
        const auto io = TPictavoIO::CreateForBitmap(picture);
        EXPECT_TRUE(io->SaveToFile(Path("pics/" + name), fileType)) << name.toStdString();
        return Path("pics/" + name);
    }

    // A file that cannot be opened gives an empty array, so two missing files would compare as
    // equal.
    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(PictureFilesTest, TheLibrarysFormatsAreReadableAndOtherFilesAreNot)
{
    const QString pcx = Picture("scan.pcx", 30, 20, kFileTypePCX);
    EXPECT_TRUE(IsReadablePicture(pcx));
    EXPECT_TRUE(HoldsPicture(pcx));
    EXPECT_TRUE(IsReadablePicture(Picture("chart.bmp", 30, 20, kFileTypeBMP)));
    // The name claims PNG while the content is text, so an answer based on the extension alone
    // would fail here.
    const QString text = WriteFile("pics/notes.png", "these are words, not pixels");
    EXPECT_FALSE(IsReadablePicture(text));
    EXPECT_FALSE(HoldsPicture(text));
    EXPECT_FALSE(IsReadablePicture(Path("pics/missing.png")));
    EXPECT_TRUE(ReadablePictureMasks().contains("*.pcx"));
}

// A spacer of one pixel, or a rule one pixel high, counts as no picture to the library's loader: converting or
// shrinking it fails, and the picture stays as it was.
TEST_F(PictureFilesTest, PicturesTwoPixelsThinStayAsTheyWere)
{
    const QString spacer = Picture("spacer.tif", 1, 1, kFileTypeTIFF);
    const QString rule = Picture("rule.bmp", 400, 1, kFileTypeBMP);
    // Read before any conversion is tried, to show later that the file on disk was not rewritten.
    const QByteArray ruleBytes = Bytes(rule);
    EXPECT_EQ(PreparePictureForHTML(spacer, false), spacer);
    EXPECT_THROW(ResizePictureForHTML(rule, 200, 10, false, false), EError);
    EmbeddedPictures pictures;
    pictures.EmbeddedImages = {rule};
    // Asks for half the rule's 400 pixels of width, so there is something to shrink and the
    // refusal comes from the height.
    QList<ShownPicture> shown{{.Source = rule, .Width = 200, .Height = 10}};
    EXPECT_FALSE(pictures.CompressPictures(shown, true));
    EXPECT_EQ(pictures.EmbeddedImages, QStringList{rule});
    EXPECT_EQ(Bytes(rule), ruleBytes);
    EXPECT_FALSE(QFileInfo::exists(Path("Images/rule.jpg")));
}

TEST_F(PictureFilesTest, ClipboardDataThatHoldsNoPictureLeavesThePicture)
{
    TPVBitmap picture;
    ASSERT_TRUE(picture.Allocate(3, 3, pv24RGB));
    // The source is 8 by 6 and the target 3 by 3, so the width alone tells whether a load replaced
    // the picture.
    const QByteArray whole = Bytes(Picture("clip.bmp", 8, 6, kFileTypeBMP));
    // A BMP file starts with a 14-byte file header, followed by the info header, usually 40 bytes.
    // The cases are a bare signature, a file cut inside the info header, clipboard data without
    // the file header cut at 20 bytes, no data at all, and a whole bitmap passed off as PNG.
    for (const auto& [data, kind] : {std::pair{QByteArray("BM"), ClipboardPictureKind::Bitmap},
                                     {whole.left(30), ClipboardPictureKind::Bitmap},
                                     {whole.mid(14, 20), ClipboardPictureKind::Bitmap},
                                     {QByteArray(), ClipboardPictureKind::Png},
                                     {whole, ClipboardPictureKind::Png}}) {
        EXPECT_FALSE(LoadClipboardPicture(picture, data, kind)) << data.size();
        EXPECT_EQ(picture.GetWidth(), 3);
    }
    // Clipboard bitmaps come without the 14-byte file header, so it is cut off here.
    ASSERT_TRUE(LoadClipboardPicture(picture, whole.mid(14), ClipboardPictureKind::Bitmap));
    EXPECT_EQ(picture.GetWidth(), 8);
    // Picture fills with 0x336699; checking each channel catches red and blue being swapped.
    const TPVRGB pixel = picture.GetPixelAsRGB(2, 2);
    EXPECT_EQ(pixel.r, 0x33);
    EXPECT_EQ(pixel.g, 0x66);
    EXPECT_EQ(pixel.b, 0x99);
    EXPECT_THROW(SavePastedPicture(QByteArray("BM"), ClipboardPictureKind::Bitmap, false), EError);
}

}  // namespace
