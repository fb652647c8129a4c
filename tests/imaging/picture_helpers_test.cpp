// The picture helper routines: loads with a size hint, saves, conversions, file sizes, and turns and flips of files,
// the lossless ones checked against the JPEG library's command-line transformer and read back by the EXIF tool.
#include "camera_raw_file.h"
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/library_errors.h"
#include "imaging/picture_helpers.h"
#include "imaging/picture_io.h"
#include "imaging/raster_image.h"
#include "tests/imaging/tools_and_files.h"

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

using tools_and_files::PictureDifference;
using tools_and_files::ReadFileBytes;
using tools_and_files::RunTool;

class PictureHelpers : public tools_and_files::FolderTest {
protected:
    // Builds a path inside the test's own folder; the file need not exist yet.
    QString Path(const QString& name) const { return folder_.filePath(name); }

    /// A picture with detail everywhere, so that any misplaced block shows.
    static void Paint(TPVBitmap& picture, int width, int height)
    {
        // A failed ASSERT here leaves Paint alone; the calling test goes on.
        ASSERT_TRUE(picture.Allocate(width, height, pv24RGB));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.SetPixel24(
                    x, y,
                    static_cast<std::uint32_t>((x * 7 + y) % 256 << 16 | (y * 5) % 256 << 8 | ((x ^ y) * 3) % 256));
    }

    // The format follows fileType, not the extension of the name. A failed save is recorded, but
    // the path is returned all the same, so later steps of the test still run.
    QString WritePicture(const QString& name, int width, int height, int fileType)
    {
        TPVBitmap picture;
        Paint(picture, width, height);
        const auto io = TPictavoIO::CreateForBitmap(picture);
        EXPECT_TRUE(io->SaveToFile(Path(name), fileType)) << name.toStdString();
        return Path(name);
    }

    /// The JPEG file with an EXIF block whose one entry says "turn right to stand upright" (6).
    static void AddOrientation6(const QString& path)
    {
        QByteArray jpeg = ReadFileBytes(path);
        // Inserted at offset 2, straight after the two bytes that open every JPEG. The block's
        // length field is 0x22 = 34 and counts itself but not the two marker bytes, which makes 36
        // in all. That size is passed explicitly because the data holds zero bytes, where a plain
        // C string would end. The literal is split before "Exif" since the E would otherwise be
        // read as another hex digit of \x22.
        jpeg.insert(2, QByteArray("\xFF\xE1\x00\x22"
                                  "Exif\0\0"
                                  "MM\x00\x2A\x00\x00\x00\x08"
                                  "\x00\x01"
                                  "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                                  "\x00\x00\x00\x00",
                                  36));
        tools_and_files::WriteFileBytes(path, jpeg);
    }

    // Names the JPEG reader outright, so a file with other content fails here whatever its
    // extension. After a failure the bitmap is still returned, not null.
    static std::unique_ptr<TPVBitmap> Decode(const QString& path)
    {
        auto picture = std::make_unique<TPVBitmap>();
        const auto io = TPictavoIO::CreateForBitmap(*picture);
        EXPECT_TRUE(io->LoadFromFile(path, kFileTypeJPEG)) << path.toStdString();
        return picture;
    }

    /// The EXIF orientation and thumbnail size as the EXIF tool reads them; 0 where it finds none.
    struct ExifFacts {
        int Orientation = 0;
        // A default QSize is -1 x -1, so a file without a preview differs from any real size.
        QSize Thumbnail;
    };
    ExifFacts ReadExif(const QString& path)
    {
        ExifFacts facts;
        const auto tags = RunTool("exiv2", {"-K", "Exif.Image.Orientation", "-Pv", path});
        // Without the tag the tool prints no value, and toInt() turns the empty text into 0.
        facts.Orientation = tags.Out.trimmed().toInt();
        // The previews it lists: "Preview 1: image/jpeg, 160x120 pixels, ...".
        const auto previews = RunTool("exiv2", {"-pp", path});
        static const QRegularExpression size("image/jpeg, (\\d+)x(\\d+) pixels");
        // Takes the first JPEG preview listed and ignores any later ones.
        if (const QRegularExpressionMatch match = size.match(QString::fromUtf8(previews.Out)); match.hasMatch())
            facts.Thumbnail = QSize(match.captured(1).toInt(), match.captured(2).toInt());
        return facts;
    }
};

TEST_F(PictureHelpers, AJpegWithAWantedSizeIsDecodedReducedAndWithoutOneAtFullSize)
{
    const QString jpeg = WritePicture("big.jpg", 1600, 1200, kFileTypeJPEG);
    struct Case {
        int wantedWidth, wantedHeight, width, height, dctMethod;
    };
    // The decoder can reduce by 2, 4 or 8, and the result must still cover the wanted size. For
    // 100 x 80 an eighth, 200 x 150, is enough. For 300 x 300 an eighth is too small, while a
    // quarter, 400 x 300, just reaches the height. If either wanted side is zero or negative there
    // is no hint, and the full size comes back. The DCT method is 1 just for the reduction by 8.
    for (const Case c : {Case{100, 80, 200, 150, 1}, Case{300, 300, 400, 300, 0}, Case{0, 80, 1600, 1200, 0},
                         Case{100, -5, 1600, 1200, 0}}) {
        TPictavoIO io;
        ASSERT_TRUE(LoadImageFromFile(io, jpeg, c.wantedWidth, c.wantedHeight, false)) << c.wantedWidth;
        EXPECT_EQ(IOAttachedImageSize(io), QSize(c.width, c.height)) << c.wantedWidth << "x" << c.wantedHeight;
        EXPECT_EQ(io.Params.JpegDCTMethod, c.dctMethod) << c.wantedWidth << "x" << c.wantedHeight;
    }
}

TEST_F(PictureHelpers, ACameraRawFileComesFromItsThumbnailAtHalfOrAtFullSizeByTheWantedSize)
{
    const QString raw = Path("shot.nef");
    ASSERT_TRUE(camera_raw_file::WriteRawFile(raw));
    using namespace camera_raw_file;
    struct Case {
        int wantedWidth, wantedHeight;
        QSize size;
    };
    // The expected sizes are the constants of the helper that writes the file, while the wanted
    // sizes are plain numbers picked to fall into the three ranges. Whoever changes those
    // constants has to check that each request still falls into its own range.
    for (const Case c : {Case{120, 90, {kThumbWidth, kThumbHeight}}, Case{1000, 800, {kWidth / 2, kHeight / 2}},
                         Case{2000, 1000, {kWidth, kHeight}}}) {
        TPictavoIO io;
        ASSERT_TRUE(LoadImageFromFile(io, raw, c.wantedWidth, c.wantedHeight, false)) << c.wantedWidth;
        EXPECT_EQ(IOAttachedImageSize(io), c.size) << c.wantedWidth << "x" << c.wantedHeight;
    }
}

TEST_F(PictureHelpers, APictureTwoPixelsThinOrAFailedReadIsAFailedLoad)
{
    // One side of 2 pixels or fewer is enough to fail, whichever side it is; 3 x 3 below is the
    // smallest square that passes. The files are named by width, which differs in all three cases.
    for (const QSize size : {QSize(2, 500), QSize(500, 2), QSize(1, 1)}) {
        const QString png =
            WritePicture(QString("thin%1.png").arg(size.width()), size.width(), size.height(), kFileTypePNG);
        TPictavoIO io;
        EXPECT_FALSE(LoadImageFromFile(io, png, -1, -1, false)) << size.width() << "x" << size.height();
        EXPECT_FALSE(io.Aborting());  // the reader itself succeeded
        // The false result does not discard the picture: it stays attached at its true size. A
        // caller can therefore tell this case from a failed read by Aborting().
        EXPECT_EQ(IOAttachedImageSize(io), size);
    }
    const QString three = WritePicture("three.png", 3, 3, kFileTypePNG);
    TPictavoIO io;
    EXPECT_TRUE(LoadImageFromFile(io, three, -1, -1, false));

    // A cut-off file: the reader sets Aborting, and that is a failure too.
    const QByteArray whole = ReadFileBytes(WritePicture("whole.png", 40, 40, kFileTypePNG));
    const QString cut = Write("cut.png", whole.left(whole.size() / 2));
    TPictavoIO damaged;
    EXPECT_FALSE(LoadImageFromFile(damaged, cut, -1, -1, false));
    EXPECT_TRUE(damaged.Aborting());
}

TEST_F(PictureHelpers, TheReaderComesFromTheNameOrTheContentAndAFrameByItsIndex)
{
    const QString misnamed = Path("really-a-png.jpg");
    ASSERT_TRUE(QFile::copy(WritePicture("source.png", 40, 30, kFileTypePNG), misnamed));
    // Two objects, so that the failed load leaves nothing behind for the second one.
    TPictavoIO byName, byContent;
    // The last argument chooses the reader by the file's name. Here that is the JPEG reader, which
    // cannot read PNG data; with false the content decides, and the load succeeds.
    EXPECT_FALSE(LoadImageWithOptions(byName, misnamed, -1, -1, false, -1, true));
    EXPECT_TRUE(LoadImageWithOptions(byContent, misnamed, -1, -1, false, -1, false));
    EXPECT_EQ(IOAttachedImageSize(byContent), QSize(40, 30));

    // A TIFF of two pages: the second by its index, the first without one.
    const QString tiff = WritePicture("pages.tif", 40, 30, kFileTypeTIFF);
    TPVBitmap second;
    Paint(second, 20, 10);
    const auto writer = TPictavoIO::CreateForBitmap(second);
    // Makes the save add a page to the existing file. Without it the second picture would not be
    // the file's page 1.
    writer->Params.TIFFAppend = true;
    ASSERT_TRUE(writer->SaveToFile(tiff, kFileTypeTIFF));
    TPictavoIO first, page;
    ASSERT_TRUE(LoadImageFrameFromFile(first, tiff, false, -1));
    EXPECT_EQ(IOAttachedImageSize(first), QSize(40, 30));
    // Pages count from 0, so 1 is the second page; -1 above stands for no index.
    ASSERT_TRUE(LoadImageFrameFromFile(page, tiff, false, 1));
    EXPECT_EQ(IOAttachedImageSize(page), QSize(20, 10));
}

TEST_F(PictureHelpers, RasterImagesLoadSaveAndResample)
{
    // A bitmap file ignores the size hint; a JPEG takes it.
    const QString bmp = WritePicture("X.BMP", 64, 48, kFileTypeBMP);
    RasterImage fromBmp;
    // The hint of 10 x 10 has no effect on this format: all 64 x 48 pixels arrive.
    ASSERT_TRUE(LoadBitmapFromFile(fromBmp, bmp, 10, 10, false));
    EXPECT_EQ(fromBmp.Image().size(), QSize(64, 48));
    const QString jpeg = WritePicture("photo.jpg", 800, 600, kFileTypeJPEG);
    RasterImage thumb;
    // The image already has a size and a fill, both of which the load replaces: 800 x 600 reduced
    // by 8 is 100 x 75, the smallest reduction that covers 36 x 30.
    SetBitmapSizeAndFill(thumb, 36, 30, 0x0000FF);
    ASSERT_TRUE(LoadBitmapFromFile(thumb, jpeg, 36, 30, false));
    EXPECT_EQ(thumb.Image().size(), QSize(100, 75));

    // A side of -1 follows from the other one: 100 * 30 / 75 = 40. When both are given, as in the
    // next call, the picture is stretched to them and its proportions change.
    ResampleBitmap(thumb, -1, 30, rfFastLinear, false);
    EXPECT_EQ(thumb.Image().size(), QSize(40, 30));
    ResampleBitmap(thumb, 36, 30, rfLanczos3, false);
    EXPECT_EQ(thumb.Image().size(), QSize(36, 30));
    ResampleBitmap(thumb, -5, -5, rfLanczos3, false);  // no size: the picture stays
    EXPECT_EQ(thumb.Image().size(), QSize(36, 30));

    RasterImage filled;
    SetBitmapSizeAndFill(filled, 10, 10, 0x0000FF);  // red as a TColor
    EXPECT_EQ(filled.Image().pixel(9, 9) & 0xFFFFFF, 0xFF0000u);
    // kColourNone changes the size without painting. Pixel (9, 9) lies in both the old and the new
    // area, so it must keep its red.
    SetBitmapSizeAndFill(filled, 12, 10, kColourNone);
    EXPECT_EQ(filled.Image().size(), QSize(12, 10));
    EXPECT_EQ(filled.Image().pixel(9, 9) & 0xFFFFFF, 0xFF0000u);  // left as it was

    // A 32-bit raster image is written at 24 bits.
    RasterImage deep;
    ASSERT_TRUE(deep.SetBits(32));
    SetBitmapSizeAndFill(deep, 8, 8, 0x00FF00);
    // The change to 24 bits is made on the image passed in, not on a copy, so the caller's own
    // object has 24 bits afterwards.
    ASSERT_TRUE(SaveBitmapToFile(deep, Path("deep.png"), 0));
    EXPECT_EQ(deep.Bits(), 24);
    EXPECT_EQ(QImage(Path("deep.png")).pixel(3, 3) & 0xFFFFFF, 0x00FF00u);

    TPVBitmap picture;
    Paint(picture, 30, 20);
    // The upper-case extension must still select JPEG, which Decode confirms by using the JPEG
    // reader. The data is lossy even at quality 95, hence a small tolerance and not 0.
    ASSERT_TRUE(SavePVBitmapToFile(picture, Path("crop.JPG"), 95));
    EXPECT_LE(PictureDifference(*Decode(Path("crop.JPG")), picture, true), 2);
    ASSERT_TRUE(SavePVBitmapToFile(picture, Path("crop.png"), 0));
    EXPECT_EQ(QImage(Path("crop.png")).size(), QSize(30, 20));
}

TEST_F(PictureHelpers, ConversionsAndFileSizes)
{
    const QString png = WritePicture("a.png", 40, 30, kFileTypePNG);
    const QByteArray before = ReadFileBytes(png);
    // Source and target are the same file: the call succeeds and leaves the bytes alone.
    EXPECT_TRUE(ConvertImageFile(png, png, 80, false));
    EXPECT_EQ(ReadFileBytes(png), before);

    // Names that differ only in case are two files here: the second one is written, the first left.
    EXPECT_TRUE(ConvertImageFile(png, Path("A.png"), 80, false));
    EXPECT_EQ(ReadFileBytes(png), before);
    EXPECT_EQ(QImage(Path("A.png")).size(), QSize(40, 30));
    EXPECT_TRUE(ConvertImageFile(png, Path("a.jpg"), 90, false));
    EXPECT_EQ(GetImageFileSize(Path("a.jpg")), QPoint(40, 30));

    int width = 0, height = 0, depth = 0;
    ASSERT_TRUE(GetImageFileInfo(png, width, height, depth));
    EXPECT_EQ(depth, 24);
    const QString text = Write("notes.txt", "not a picture at all\n");
    // A file that is no picture gives -1 for both sides. Converting it must fail without leaving a
    // target file behind.
    EXPECT_EQ(GetImageFileSize(text), QPoint(-1, -1));
    EXPECT_FALSE(ConvertImageFile(text, Path("notes.jpg"), 80, false));
    EXPECT_FALSE(QFileInfo::exists(Path("notes.jpg")));

    // The editor counts clockwise, the file routines counter-clockwise, so 90 becomes 270. 0
    // becomes 360 and not 0, which is a whole turn rather than an angle of nothing; the two are
    // treated differently by RotateImageFile when the target is another file.
    for (const auto& [clockwise, counter] : {std::pair{90, 270}, {0, 360}, {450, 90}, {270, 90}, {360, 0}})
        EXPECT_EQ(CounterClockwiseAngle(clockwise), counter) << clockwise;
}

TEST_F(PictureHelpers, TurnsAndFlipsOfOtherPicturesDecode)
{
    const QString png = WritePicture("pic.png", 40, 20, kFileTypePNG);
    // An angle of 0 to another name fails and writes nothing, while the same angle in place
    // succeeds, as there is nothing to do.
    EXPECT_FALSE(RotateImageFile(png, Path("other.png"), 80, 0, 3, true, 0xFFFFFF));
    EXPECT_FALSE(QFileInfo::exists(Path("other.png")));
    EXPECT_TRUE(RotateImageFile(png, png, 80, 0, 3, true, 0xFFFFFF));

    ASSERT_TRUE(RotateImageFile(png, Path("turned.png"), 80, 45, 3, true, 0x0000FF));
    const QImage turned(Path("turned.png"));
    // At 45 degrees a 40 x 20 picture needs about (40 + 20) * 0.707 = 42 columns, so the canvas
    // has to grow. The corners it gains take the background colour, again given as a TColor with
    // red in the low byte.
    EXPECT_GT(turned.width(), 40);
    EXPECT_EQ(turned.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);  // the background fills the corners

    ASSERT_TRUE(RotateImageFile(png, Path("quarter.png"), 80, 90, 3, true, 0));
    EXPECT_EQ(QImage(Path("quarter.png")).size(), QSize(20, 40));
    ASSERT_TRUE(FlipImageFile(png, Path("flipped.png"), 80, 0, true));
    const QImage source(png), flipped(Path("flipped.png"));
    // Mode 0 mirrors left to right: column 0 comes from column 39 and the row stays the same.
    EXPECT_EQ(flipped.pixel(0, 5), source.pixel(39, 5));
    // A missing source is reported as false, not as an exception.
    EXPECT_FALSE(RotateImageFile(Path("missing.png"), Path("never.png"), 80, 45, 3, true, 0));

    // A whole turn into another format writes that format.
    ASSERT_TRUE(RotateImageFile(png, Path("whole.bmp"), 80, 360, 3, true, 0));
    EXPECT_EQ(DetectFileFormat(Path("whole.bmp")), kFileTypeBMP);
    EXPECT_EQ(QImage(Path("whole.bmp")).pixel(7, 3), source.pixel(7, 3));
}

// The JPEG library's transformer on the same input: the oracle of the block turns.
QString Jpegtran(const QString& source, const QString& target, const QStringList& operation)
{
    // "-perfect" makes the tool fail on partial blocks instead of leaving them unturned, and
    // "-copy all" carries the metadata over. A failure gives an empty string, which callers can
    // test before decoding.
    const auto run = RunTool("jpegtran", QStringList{"-perfect", "-copy", "all"} + operation +
                                             QStringList{"-outfile", target, source});
    return run.ExitCode == 0 ? target : QString();
}

TEST_F(PictureHelpers, QuarterTurnsOfWholeBlocksAreTheBlockTransformAndFourOfThemGiveTheOriginal)
{
    // Both sides are multiples of 16, so the blocks are whole even when chroma is stored at half
    // resolution. A size that breaks this would make the exact comparisons below fail.
    const QString original = WritePicture("original.jpg", 1024, 768, kFileTypeJPEG);
    AddOrientation6(original);
    ASSERT_EQ(ReadExif(original).Orientation, 6);
    const auto originalPixels = Decode(original);
    const QString photo = Path("photo.jpg");
    ASSERT_TRUE(QFile::copy(original, photo));
    for (int turn = 1; turn <= 4; ++turn) {
        const QString before = Path(QString("before%1.jpg").arg(turn));
        // The turn below overwrites the photo, so the transformer needs a copy of the state before
        // it.
        ASSERT_TRUE(QFile::copy(photo, before));
        // The editor's 90 degrees clockwise, in place.
        ASSERT_TRUE(RotateImageFile(photo, photo, 80, CounterClockwiseAngle(90), 3, true, 0xFFFFFF)) << turn;
        const QString expected = Jpegtran(before, Path(QString("expected%1.jpg").arg(turn)), {"-rotate", "90"});
        ASSERT_FALSE(expected.isEmpty());
        // Exactly 0: a re-encoded picture would not match the block transform pixel for pixel.
        EXPECT_EQ(PictureDifference(*Decode(photo), *Decode(expected)), 0) << turn;
        const ExifFacts exif = ReadExif(photo);
        EXPECT_EQ(exif.Orientation, 1) << turn;
        // The thumbnail stays 160 wide and its height follows the turned picture: 160 * 1024 / 768
        // = 213 upright, 160 * 768 / 1024 = 120 lying. A thumbnail that was not renewed would keep
        // the old shape.
        EXPECT_EQ(exif.Thumbnail, turn % 2 == 1 ? QSize(160, 213) : QSize(160, 120)) << turn;
    }
    // The original still carries orientation 6 and the photo now says 1, so this equality also
    // depends on Decode returning the pixels as stored, without turning them by the tag.
    EXPECT_EQ(PictureDifference(*Decode(photo), *originalPixels), 0);

    // 450 is a quarter turn counter-clockwise; a flip is the block flip.
    ASSERT_TRUE(RotateImageFile(original, Path("left.jpg"), 80, 450, 3, true, 0));
    EXPECT_EQ(PictureDifference(*Decode(Path("left.jpg")),
                                *Decode(Jpegtran(original, Path("left-expected.jpg"), {"-rotate", "270"}))),
              0);
    // Mode 1 exchanges top and bottom, the transformer's "vertical".
    ASSERT_TRUE(FlipImageFile(original, Path("mirror.jpg"), 80, 1, true));
    EXPECT_EQ(PictureDifference(*Decode(Path("mirror.jpg")),
                                *Decode(Jpegtran(original, Path("mirror-expected.jpg"), {"-flip", "vertical"}))),
              0);
}

TEST_F(PictureHelpers, QuarterTurnsOfPartialBlocksKeepEveryPixelByReEncoding)
{
    // One pixel short of whole blocks on both sides, so a block transform could not move the edge
    // pixels to their places.
    const QString photo = WritePicture("odd.jpg", 1023, 767, kFileTypeJPEG);
    AddOrientation6(photo);
    const auto originalPixels = Decode(photo);
    for (int turn = 1; turn <= 4; ++turn) {
        // Each turn is the picture before it turned exactly, and only re-encoded: the detail of the test picture is
        // hard on JPEG, but a pixel moved by one would differ by far more.
        const auto before = Decode(photo);
        // The reference is turned in memory: 270 counter-clockwise, the same as the 90 clockwise
        // asked of the file below.
        before->Rotate(0, 0, 270);
        // The target is a second QString holding the same path, so this too is a turn in place.
        ASSERT_TRUE(RotateImageFile(photo, QString(photo), 92, CounterClockwiseAngle(90), 3, true, 0xFFFFFF));
        EXPECT_LE(PictureDifference(*Decode(photo), *before, true), 6) << turn;
        // Odd turns swap the sides. Not a single row or column may be trimmed to reach a whole
        // block.
        const QSize expected = turn % 2 == 1 ? QSize(767, 1023) : QSize(1023, 767);
        EXPECT_EQ(Decode(photo)->GetWidth(), expected.width()) << turn;
        EXPECT_EQ(Decode(photo)->GetHeight(), expected.height()) << turn;
        const ExifFacts exif = ReadExif(photo);
        EXPECT_EQ(exif.Orientation, 1) << turn;
        EXPECT_EQ(exif.Thumbnail.width(), 160) << turn;
        // 160 * 767 / 1023 is 119.96, so the height is rounded to 120, not cut to 119.
        EXPECT_EQ(exif.Thumbnail.height(), turn % 2 == 1 ? 213 : 120) << turn;
    }
    // Four encodings add up their losses, so the limit is twice that of a single turn.
    EXPECT_LE(PictureDifference(*Decode(photo), *originalPixels, true), 12);

    // The width must stay 1023 here too; dropping the partial block would make it smaller.
    ASSERT_TRUE(FlipImageFile(photo, Path("flipped.jpg"), 92, 0, true));
    EXPECT_EQ(Decode(Path("flipped.jpg"))->GetWidth(), 1023);
}

TEST_F(PictureHelpers, WholeTurnsCopyOrLeaveTheFileAndOtherAnglesAreRefused)
{
    const QString photo = WritePicture("photo.jpg", 64, 48, kFileTypeJPEG);
    const QByteArray bytes = ReadFileBytes(photo);
    // The time is kept next to the bytes, since rewriting the file with identical content would
    // leave the bytes equal but change the time.
    const QDateTime written = QFileInfo(photo).lastModified();
    for (const int angle : {360, 720, -360}) {
        EXPECT_TRUE(RotateImageFile(photo, photo, 80, angle, 3, true, 0)) << angle;
        // An empty target name means in place.
        EXPECT_TRUE(LosslessRotateJpegFile(photo, QString(), angle)) << angle;
    }
    EXPECT_EQ(ReadFileBytes(photo), bytes);
    EXPECT_EQ(QFileInfo(photo).lastModified(), written);
    // With another name in the same format a whole turn is a copy byte for byte, so quality 80 has
    // no effect.
    ASSERT_TRUE(RotateImageFile(photo, Path("copy.jpg"), 80, 720, 3, true, 0));
    EXPECT_EQ(ReadFileBytes(Path("copy.jpg")), bytes);

    // LosslessRotateJpegFile throws for an angle it cannot do. 0 is refused as well, although 360
    // is accepted above, and neither call may leave a target file behind.
    EXPECT_THROW(LosslessRotateJpegFile(photo, Path("x.jpg"), 45), EPVException);
    EXPECT_THROW(LosslessRotateJpegFile(photo, Path("x.jpg"), 0), EPVException);
    EXPECT_FALSE(QFileInfo::exists(Path("x.jpg")));
    // Negative angles count the other way: -270 equals 90, so 64 x 48 becomes 48 wide.
    EXPECT_TRUE(LosslessRotateJpegFile(photo, Path("x.jpg"), -270));
    EXPECT_EQ(Decode(Path("x.jpg"))->GetWidth(), 48);
}

TEST_F(PictureHelpers, NamesThatDifferOnlyInCaseStayTwoFiles)
{
    const QString lower = WritePicture("photo.jpg", 64, 48, kFileTypeJPEG);
    const QByteArray bytes = ReadFileBytes(lower);
    const QString upper = Path("Photo.jpg");
    // The target does not exist yet and differs from the source by one capital letter. Taking the
    // two for one file would turn the source in place, which the byte comparison would show.
    ASSERT_TRUE(RotateImageFile(lower, upper, 80, 90, 3, true, 0));
    EXPECT_EQ(ReadFileBytes(lower), bytes);
    EXPECT_EQ(Decode(upper)->GetWidth(), 48);

    // When both exist, the second is still the one written.
    ASSERT_TRUE(FlipImageFile(lower, upper, 80, 0, true));
    EXPECT_EQ(ReadFileBytes(lower), bytes);
    // The upper-case file was 48 wide after the turn. 64 shows that the flip read the lower-case
    // file and replaced the other.
    EXPECT_EQ(Decode(upper)->GetWidth(), 64);
    ASSERT_TRUE(LosslessRotateJpegFile(lower, upper, 180));
    EXPECT_EQ(ReadFileBytes(lower), bytes);

    // A second name of the same file is the same file, and the file is what is turned, through either name.
    const QString link = Path("link.jpg");
    ASSERT_TRUE(QFile::link(lower, link));
    // The target is a link to the source, so this is a turn in place: the real file becomes 48
    // wide and the link must remain a link, not be replaced by a regular file.
    ASSERT_TRUE(RotateImageFile(lower, link, 80, 90, 3, true, 0));
    EXPECT_EQ(Decode(lower)->GetWidth(), 48);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // Now through the link alone; the further quarter turn brings the width back to 64.
    ASSERT_TRUE(LosslessRotateJpegFile(link, QString(), 270));
    EXPECT_EQ(Decode(lower)->GetWidth(), 64);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // Covers the re-encoding path with the roles reversed: the link is the source and the real
    // file the target. 61 x 45 becomes 45 wide.
    const QString odd = WritePicture("odd.jpg", 61, 45, kFileTypeJPEG);
    const QString oddLink = Path("odd-link.jpg");
    ASSERT_TRUE(QFile::link(odd, oddLink));
    ASSERT_TRUE(RotateImageFile(oddLink, odd, 80, 90, 3, true, 0));  // re-encoded: 61 is no whole block
    EXPECT_EQ(Decode(odd)->GetWidth(), 45);
    EXPECT_TRUE(QFileInfo(oddLink).isSymLink());
}

}  // namespace
