// Lossless JPEG transforms, checked against the JPEG library's own command-line transformer and by what Qt's reader
// finds in the results.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/jpeg_transform.h"
#include "imaging/picture_io.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class JpegTransforms : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 37 × 23 leaves partial blocks at the right and bottom edges.
        TPVBitmap picture;
        ASSERT_TRUE(picture.Allocate(37, 23, pv24RGB));
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x)
                picture.SetPixel24(x, y, static_cast<std::uint32_t>(x * 6 << 16 | y * 10 << 8 | (x + y) * 3));
        auto io = TPictavoIO::CreateForBitmap(picture);
        ASSERT_TRUE(io->SaveToFile(Path("plain.jpg"), kFileTypeJPEG));
        source_ = Path("source.jpg");
        WriteFile(source_, WithSegments(ReadFile(Path("plain.jpg"))));
    }

    QString Path(const QString& name) const { return folder_.filePath(name); }

    static QByteArray ReadFile(const QString& name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void WriteFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The JPEG with a comment and a big-endian EXIF block whose one entry says "turn right to stand upright" (6).
    static QByteArray WithSegments(QByteArray jpeg)
    {
        const QByteArray comment = QByteArray("\xFF\xFE\x00\x0Aremark!!", 12);
        const QByteArray exif = QByteArray("\xFF\xE1\x00\x22"
                                           "Exif\0\0"
                                           "MM\x00\x2A\x00\x00\x00\x08"
                                           "\x00\x01"
                                           "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                                           "\x00\x00\x00\x00",
                                           36);
        jpeg.insert(2, exif + comment);
        return jpeg;
    }

    static std::unique_ptr<TPVBitmap> Load(const QString& name)
    {
        auto picture = std::make_unique<TPVBitmap>();
        auto io = TPictavoIO::CreateForBitmap(*picture);
        EXPECT_TRUE(io->LoadFromFile(name, kFileTypeJPEG)) << name.toStdString();
        return picture;
    }

    static bool SamePixels(TPVBitmap& a, TPVBitmap& b)
    {
        if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
            return false;
        for (int y = 0; y < a.GetHeight(); ++y)
            for (int x = 0; x < a.GetWidth(); ++x) {
                const TPVRGB p = a.GetPixelAsRGB(x, y), q = b.GetPixelAsRGB(x, y);
                if (p.r != q.r || p.g != q.g || p.b != q.b)
                    return false;
            }
        return true;
    }

    static int Jpegtran(const QStringList& arguments)
    {
        QProcess process;
        process.start("jpegtran", arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // What the metadata tool prints for the file, with the given options.
    static std::string Exiv2(const QStringList& arguments)
    {
        QProcess process;
        process.start("exiv2", arguments);
        if (!process.waitForFinished(30000))
            return {};
        return process.readAllStandardOutput().trimmed().toStdString();
    }

    QTemporaryDir folder_;
    QString source_;
};

TEST_F(JpegTransforms, EachTransformMatchesTheLibrarysToolWithEdgesTrimmed)
{
    const struct {
        int transform;
        QStringList tool;
        int width, height;
    } cases[] = {
        {kJpegTransformFlipLeftRight, {"-flip", "horizontal"}, 32, 23},
        {kJpegTransformFlipTopBottom, {"-flip", "vertical"}, 37, 16},
        {kJpegTransformTranspose, {"-transpose"}, 23, 37},
        {kJpegTransformTransverse, {"-transverse"}, 16, 32},
        {kJpegTransformRotate90, {"-rotate", "90"}, 16, 37},
        {kJpegTransformRotate180, {"-rotate", "180"}, 32, 16},
        {kJpegTransformRotate270, {"-rotate", "270"}, 23, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.transform);
        const QString ours = Path(QString("ours%1.jpg").arg(c.transform));
        const QString theirs = Path(QString("theirs%1.jpg").arg(c.transform));
        ASSERT_TRUE(JpegLosslessTransformFile(source_, ours, c.transform, false, kJpegCopyAll, {}, false));
        ASSERT_EQ(Jpegtran(QStringList{"-trim", "-copy", "all"} + c.tool + QStringList{"-outfile", theirs, source_}),
                  0);
        const auto a = Load(ours), b = Load(theirs);
        EXPECT_EQ(a->GetWidth(), c.width);
        EXPECT_EQ(a->GetHeight(), c.height);
        EXPECT_TRUE(SamePixels(*a, *b));
    }
}

TEST_F(JpegTransforms, CutGreyAndSegmentChoices)
{
    // A cut whose corner is off the 16-pixel grid starts on it; its far edges stay.
    ASSERT_TRUE(JpegLosslessTransformFile(source_, Path("cut.jpg"), kJpegTransformCut, false, kJpegCopyNone,
                                          QRect(20, 18, 10, 4), true));
    ASSERT_EQ(Jpegtran({"-crop", "14x6+16+16", "-outfile", Path("toolcut.jpg"), source_}), 0);
    EXPECT_TRUE(SamePixels(*Load(Path("cut.jpg")), *Load(Path("toolcut.jpg"))));
    EXPECT_FALSE(JpegLosslessTransformFile(source_, Path("none.jpg"), kJpegTransformCut, false, kJpegCopyNone,
                                           QRect(50, 50, 4, 4), false));

    // Comments only: the comment stays, the EXIF block goes.
    ASSERT_TRUE(JpegLosslessTransformFile(source_, Path("comments.jpg"), kJpegTransformRotate180, true,
                                          kJpegCopyComments, {}, false));
    const QByteArray comments = ReadFile(Path("comments.jpg"));
    EXPECT_TRUE(comments.contains("remark!!"));
    EXPECT_FALSE(comments.contains("Exif"));
    QImageReader grey(Path("comments.jpg"));
    EXPECT_TRUE(grey.read().isGrayscale());

    // Everything copied: with updateExif the turned picture says it stands upright; without, it keeps the source's 6.
    ASSERT_TRUE(
        JpegLosslessTransformFile(source_, Path("upright.jpg"), kJpegTransformRotate90, false, kJpegCopyAll, {}, true));
    ASSERT_TRUE(
        JpegLosslessTransformFile(source_, Path("kept.jpg"), kJpegTransformRotate90, false, kJpegCopyAll, {}, false));
    EXPECT_EQ(QImageReader(source_).transformation(), QImageIOHandler::TransformationRotate90);
    EXPECT_EQ(QImageReader(Path("upright.jpg")).transformation(), QImageIOHandler::TransformationNone);
    EXPECT_EQ(QImageReader(Path("kept.jpg")).transformation(), QImageIOHandler::TransformationRotate90);
    EXPECT_TRUE(ReadFile(Path("upright.jpg")).contains("remark!!"));
}

TEST_F(JpegTransforms, RenewedExifHasAnUprightOrientationAndANewThumbnail)
{
    // The thumbnail is made from the picture read back at an eighth: 16 × 37 turned reads as 2 × 5, the 14 × 6 cut as
    // 2 × 1, the flip as 5 × 2, each then widened to 160 pixels. Without copied segments the block is made anew; a cut
    // keeps no orientation of its own.
    const struct {
        int transform, copySegments;
        bool grey;
        QRect cut;
        const char* thumbnail;
        const char* orientation;
    } cases[] = {
        {kJpegTransformRotate90, kJpegCopyAll, false, {}, "160x400", "1"},
        {kJpegTransformRotate90, kJpegCopyComments, true, {}, "160x400", "1"},
        {kJpegTransformFlipTopBottom, kJpegCopyNone, false, {}, "160x64", "1"},
        {kJpegTransformCut, kJpegCopyNone, false, QRect(20, 18, 10, 4), "160x80", ""},
        {kJpegTransformCut, kJpegCopyAll, true, QRect(20, 18, 10, 4), "160x80", "6"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        const QString dest = Path(QString("renewed%1.jpg").arg(n++));
        ASSERT_TRUE(JpegLosslessTransformFile(source_, dest, c.transform, c.grey, c.copySegments, c.cut, true));
        EXPECT_THAT(Exiv2({"-pp", dest}), ::testing::HasSubstr(std::string(", ") + c.thumbnail + " pixels,"));
        EXPECT_EQ(Exiv2({"-Pv", "-g", "Exif.Image.Orientation", dest}), c.orientation);
        EXPECT_EQ(ReadFile(dest).count(QByteArray("Exif\0\0", 6)), 1);
        EXPECT_EQ(ReadFile(dest).contains("remark!!"), c.copySegments != kJpegCopyNone);
        // The picture itself is the one the plain transform makes.
        ASSERT_TRUE(
            JpegLosslessTransformFile(source_, dest + ".plain.jpg", c.transform, c.grey, c.copySegments, c.cut, false));
        EXPECT_TRUE(SamePixels(*Load(dest), *Load(dest + ".plain.jpg")));
    }
}

TEST_F(JpegTransforms, FailuresLeaveNoFileBehind)
{
    WriteFile(Path("text.jpg"), "not a picture at all");
    EXPECT_FALSE(
        JpegLosslessTransformFile(Path("text.jpg"), Path("out.jpg"), kJpegTransformRotate90, false, 2, {}, true));
    EXPECT_FALSE(
        JpegLosslessTransformFile(Path("missing.jpg"), Path("out.jpg"), kJpegTransformRotate90, false, 2, {}, true));
    EXPECT_FALSE(JpegLosslessTransformFile(source_, Path("out.jpg"), 9, false, 2, {}, true));
    EXPECT_FALSE(
        JpegLosslessTransformFile(source_, Path("no/such/folder/out.jpg"), kJpegTransformRotate90, false, 2, {}, true));
    EXPECT_FALSE(QFile::exists(Path("out.jpg")));

    // In place: a failure puts the file back as it was, a success rotates it; neither leaves its copy, and a name
    // already taken by another file is passed over.
    EXPECT_FALSE(JpegLosslessTransformInPlace(Path("text.jpg"), kJpegTransformRotate90, false, 2, {}, true));
    EXPECT_EQ(ReadFile(Path("text.jpg")), "not a picture at all");
    EXPECT_FALSE(QFile::exists(Path("text.jpg0")));
    WriteFile(source_ + "0", "someone else's");
    ASSERT_TRUE(JpegLosslessTransformInPlace(source_, kJpegTransformRotate90, false, 2, {}, true));
    EXPECT_EQ(Load(source_)->GetWidth(), 16);
    EXPECT_EQ(ReadFile(source_ + "0"), "someone else's");
    EXPECT_FALSE(QFile::exists(source_ + "1"));
}

}  // namespace
