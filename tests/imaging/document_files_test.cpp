// PostScript and PDF pictures: other programs render the page of each kind of picture back to its pixels at its own
// resolution, an independent checker passes the PDF wherever in a stream it was written, the registry names both
// formats without a reader, and a stream that takes fewer bytes fails the save.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/global_settings.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"
#include "imaging/stream.h"
#include "tests/imaging/support/library_context_test.h"
#include "tools_and_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace tools_and_files;

// The renderers and checkers of documents, given time for large pages, their messages read with their output.
const ToolOptions kDocumentTool{.MergeErrors = true, .Seconds = 120};

class DocumentFiles : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        Settings().TemporaryFolder = folder_.path() + "/";
        for (const char* tool : {"gs", "pdftoppm", "qpdf"})
            ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " is needed";
    }

    QString Path(const QString& name) const { return folder_.filePath(name); }

    // Bands of flat colour, which run-length coding shortens, between bands of noise, which it cannot; few enough
    // colours that a palette picture keeps them all.
    static void Fill(TPVBitmap& picture, int width, int height, TPVPixelFormat format)
    {
        ASSERT_TRUE(picture.Allocate(width, height, pv24RGB));
        std::mt19937 random(7);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool noisy = (x / 9 + y / 5) % 2 == 0;
                const std::uint32_t level = noisy ? random() % 6 : (x / 9) % 6;
                picture.SetPixel24(x, y, level * 51 << 16 | (5 - level) * 51 << 8 | (y % 3) * 120);
            }
        picture.SetPixelFormat(format);
    }

    // The page as the program renders it at the resolution, read back; a null picture when it fails. The PDF
    // renderer smooths pictures that it scales by less than four, so the PDF is rendered at four times the
    // resolution, each pixel becoming a block of 4 x 4.
    QImage Rendered(const QString& file, int dpiX, int dpiY, bool pdf) const
    {
        const QString out = Path("rendered");
        QFile::remove(out + ".ppm");
        const ToolRun run =
            pdf ? RunTool("pdftoppm",
                          {"-rx", QString::number(dpiX * kPdfScale), "-ry", QString::number(dpiY * kPdfScale),
                           "-singlefile", file, out},
                          kDocumentTool)
                : RunTool("gs",
                          {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=ppmraw",
                           QString("-r%1x%2").arg(dpiX).arg(dpiY), "-sOutputFile=" + out + ".ppm", file},
                          kDocumentTool);
        EXPECT_EQ(run.ExitCode, 0) << run.Out.constData();
        return QImage(out + ".ppm").convertToFormat(QImage::Format_RGB32);
    }

    // Every pixel of the page, or every one of each block of scale x scale, has the picture's colour.
    static void ExpectSamePixels(const QImage& page, TPVBitmap& picture, int scale = 1)
    {
        ASSERT_EQ(page.width(), picture.GetWidth() * scale);
        ASSERT_EQ(page.height(), picture.GetHeight() * scale);
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QRgb rendered = page.pixel(x, y);
                const TPVRGB own = picture.GetPixelAsRGB(x / scale, y / scale);
                ASSERT_EQ(rendered & 0xFFFFFF, static_cast<QRgb>(own.r << 16 | own.g << 8 | own.b))
                    << x / scale << "," << y / scale;
            }
    }

    static constexpr int kPdfScale = 4;

    QTemporaryDir folder_;
};

}  // namespace

TEST_F(DocumentFiles, EachKindOfPictureRendersToItsOwnPixels)
{
    // Sizes whose pages are whole points, since the encapsulated file's bounding box is; widths that do not fill
    // the last byte of a one-bit row.
    const struct {
        TPVPixelFormat format;
        int width, height, dpiX, dpiY;
    } cases[] = {{pv24RGB, 37, 23, 72, 72}, {pv8g, 40, 24, 144, 144}, {pv8p, 30, 21, 72, 72},
                 {pv1g, 46, 13, 144, 72},   {pv1g, 37, 11, 72, 72},   {pv16g, 20, 10, 72, 72}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << int(c.format) << " at " << c.dpiX << "x" << c.dpiY);
        TPVBitmap picture;
        Fill(picture, c.width, c.height, c.format);
        auto io = TPictavoIO::CreateForBitmap(picture);
        io->Params.SetDpiX(c.dpiX);
        io->Params.SetDpiY(c.dpiY);
        ASSERT_TRUE(io->SaveToFile(Path("page.eps")));
        EXPECT_EQ(io->Params.FileType, kFileTypePostScript);
        ASSERT_TRUE(io->SaveToFile(Path("page.pdf")));
        EXPECT_EQ(io->Params.FileType, kFileTypePDF);

        {
            SCOPED_TRACE("PostScript");
            ExpectSamePixels(Rendered(Path("page.eps"), c.dpiX, c.dpiY, false), picture);
        }
        {
            SCOPED_TRACE("PDF");
            ExpectSamePixels(Rendered(Path("page.pdf"), c.dpiX, c.dpiY, true), picture, kPdfScale);
        }
        const ToolRun check = RunTool("qpdf", {"--check", Path("page.pdf")}, kDocumentTool);
        EXPECT_EQ(check.ExitCode, 0) << check.Out.constData();
    }
}

TEST_F(DocumentFiles, ALargePictureIsWrittenInPieces)
{
    // Megabytes of colour samples, mostly noise, so that the PDF's compressed samples leave memory for the temporary
    // file and the PostScript data is coded in many pieces whose runs cross their borders.
    TPVBitmap picture;
    Fill(picture, 1500, 1300, pv24RGB);
    std::mt19937 random(11);
    QByteArray samples;
    for (int y = 0; y < 1300; ++y)
        for (int x = 0; x < 1500; ++x) {
            if ((x / 9 + y / 5) % 10 != 0)
                picture.SetPixel24(x, y, random() & 0xFFFFFF);
            const TPVRGB colour = picture.GetPixel24(x, y);
            samples.append(static_cast<char>(colour.r))
                .append(static_cast<char>(colour.g))
                .append(static_cast<char>(colour.b));
        }
    auto io = TPictavoIO::CreateForBitmap(picture);
    io->Params.SetDpiX(72);
    io->Params.SetDpiY(72);
    ASSERT_TRUE(io->SaveToFile(Path("large.ps")));
    ASSERT_TRUE(io->SaveToFile(Path("large.pdf")));
    ExpectSamePixels(Rendered(Path("large.ps"), 72, 72, false), picture);

    // The PDF's picture, object 2, decoded by the checker: the samples in full.
    const ToolRun check = RunTool("qpdf", {"--check", Path("large.pdf")}, kDocumentTool);
    EXPECT_EQ(check.ExitCode, 0) << check.Out.constData();
    const ToolRun decoded =
        RunTool("qpdf", {"--show-object=2", "--filtered-stream-data", Path("large.pdf")}, kDocumentTool);
    EXPECT_EQ(decoded.ExitCode, 0);
    EXPECT_TRUE(decoded.Out == samples) << decoded.Out.size();
    EXPECT_GT(QFileInfo(Path("large.pdf")).size(), 4 * 1024 * 1024);
    EXPECT_EQ(QDir(folder_.path()).entryList({"pvtemp*"}, QDir::Files), QStringList());
}

TEST_F(DocumentFiles, APdfWrittenAfterOtherDataIsWholeOnceCutOut)
{
    TPVBitmap picture;
    Fill(picture, 16, 8, pv24RGB);
    auto io = TPictavoIO::CreateForBitmap(picture);  // no resolution: the default 300 dpi
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    buffer.write(QByteArray(100, 'x'));
    TPVDeviceStream stream(buffer);
    ASSERT_TRUE(io->SaveToStreamFormat(stream, kFileTypePDF));
    {
        QFile file(Path("cut.pdf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(buffer.data().mid(100));
    }
    const ToolRun check = RunTool("qpdf", {"--check", Path("cut.pdf")}, kDocumentTool);
    EXPECT_EQ(check.ExitCode, 0) << check.Out.constData();
    EXPECT_TRUE(buffer.data().contains("/MediaBox [0 0 3.84 1.92 ]")) << buffer.data().left(2000).constData();
    ExpectSamePixels(Rendered(Path("cut.pdf"), 300, 300, true), picture, kPdfScale);
}

TEST_F(DocumentFiles, TheRegistryWritesBothAndCountsPdfPages)
{
    for (const char* extension : {"ps", "EPS"}) {
        const TPVFileFormatInfo* format = FindFileFormat(extension);
        ASSERT_NE(format, nullptr) << extension;
        EXPECT_EQ(format->FileType, kFileTypePostScript);
        EXPECT_EQ(format->ReadFunction, nullptr);
    }
    const TPVFileFormatInfo* pdf = FindFileFormat(".pdf");
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(pdf->FileType, kFileTypePDF);
    EXPECT_EQ(pdf->ReadFunction, nullptr);
    EXPECT_FALSE(IsKnownFileFormat("a.pdf"));
    EXPECT_FALSE(IsKnownFileFormat("a.eps"));
    EXPECT_FALSE(ReadableFileMasks().contains("pdf"));

    TPVBitmap picture;
    Fill(picture, 8, 8, pv8g);
    auto io = TPictavoIO::CreateForBitmap(picture);
    ASSERT_TRUE(io->SaveToFile(Path("one.pdf")));
    ASSERT_TRUE(io->SaveToFile(Path("one.ps")));
    TPVIOParams params;
    params.FileType = kFileTypePDF;
    EXPECT_EQ(DescribeImageFormat(params), "Portable Document Format (PDF)");

    // Neither is taken for a readable picture, and loading one fails as loading a format without a reader does.
    EXPECT_EQ(DetectFileFormat(Path("one.pdf")), kFileTypeNone);
    EXPECT_EQ(DetectFileFormat(Path("one.ps"), true), kFileTypeNone);
    EXPECT_FALSE(io->LoadFromFile(Path("one.pdf")));
    EXPECT_TRUE(io->Aborting());

    // No reader opens their pages, so each counts as one picture of a format the registry cannot read.
    EXPECT_EQ(GetFrameCount(Path("one.ps")), 1);
    const ToolRun joined = RunTool(
        "qpdf", {"--empty", "--pages", Path("one.pdf"), Path("one.pdf"), Path("one.pdf"), "--", Path("three.pdf")},
        kDocumentTool);
    ASSERT_EQ(joined.ExitCode, 0) << joined.Out.constData();
    EXPECT_EQ(GetFrameCount(Path("three.pdf")), 1);
}

TEST_F(DocumentFiles, AShortWriteFailsTheSave)
{
    TPVBitmap picture;
    Fill(picture, 300, 200, pv24RGB);
    auto io = TPictavoIO::CreateForBitmap(picture);
    for (const int fileType : {kFileTypePostScript, kFileTypePDF}) {
        SCOPED_TRACE(fileType);
        TNulStream measure;
        ASSERT_TRUE(io->SaveToStreamFormat(measure, fileType));
        const qint64 size = measure.StreamSize;
        ASSERT_GT(size, 1000);
        for (const qint64 room : {qint64(0), qint64(20), size / 2, size - 1}) {
            FullTarget target(room);
            EXPECT_FALSE(io->SaveToStreamFormat(target, fileType)) << room;
            EXPECT_TRUE(io->Aborting()) << room;
        }
        FullTarget whole(size);
        EXPECT_TRUE(io->SaveToStreamFormat(whole, fileType));
        EXPECT_EQ(whole.Taken, size);
    }
}
