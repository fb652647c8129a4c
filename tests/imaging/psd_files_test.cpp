// Photoshop pictures written by other programs: flat colour, grey and transparent files from the image converter,
// pixels compared with the source; a layered file from the image editor, read as its composite; and damaged, huge
// and foreign files refused.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"
#include "imaging/stream.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PsdFiles : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return folder_.filePath(name); }

    // Runs the program with a home of its own in the folder, where it may keep its settings.
    void Run(const QString& program, const QStringList& arguments) const
    {
        // Searches the PATH and gives an empty string if the program is missing, which fails the
        // test and does not skip it.
        const QString path = QStandardPaths::findExecutable(program);
        ASSERT_FALSE(path.isEmpty()) << program.toStdString() << " is needed";
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", folder_.path());
        environment.insert("XDG_CONFIG_HOME", folder_.path() + "/config");
        environment.insert("XDG_CACHE_HOME", folder_.path() + "/cache");
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder_.path());
        // Error messages of the program go straight to the tests' own error output, where they
        // help to explain a failure.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(path, arguments);
        // False when the program fails to start, runs longer than two minutes, crashes or returns
        // an error code. The ASSERT leaves only Run, so the calling test continues and fails again
        // where it reads the file.
        ASSERT_TRUE(process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0)
            << program.toStdString();
    }

    // A file that can't be opened gives the same empty array as an empty file, so a missing one
    // shows only in the checks that follow.
    QByteArray ReadFile(const QString& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Calls the PSD reader directly, without detecting the format first, so that bytes which are
    // no PSD file reach it too.
    static bool ReadBytes(const QByteArray& bytes, TPVBitmap& bitmap, TPVIOParams& params)
    {
        TPVMemStream stream(bytes.constData(), bytes.size());
        return FindFileFormatByType(kFileTypePSD)->ReadFunction(&bitmap, stream, params, {}, false);
    }

    // Pixels of the picture that differ from the image's.
    static int WrongPixels(TPVBitmap& bitmap, const QImage& image)
    {
        // Runs over the image's size, not the bitmap's. A bitmap that is too large would go
        // unnoticed, so sizes need a check of their own.
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb want = image.pixel(x, y);
                const TPVRGB got = bitmap.GetPixelAsRGB(x, y);
                wrong += got.r != qRed(want) || got.g != qGreen(want) || got.b != qBlue(want);
            }
        return wrong;
    }

    // Created anew for each test, as the fixture is, and deleted with its files at the end.
    QTemporaryDir folder_;
};

TEST_F(PsdFiles, FlatGreyAndTransparentFilesGiveTheSourcePixels)
{
    // The odd widths make rows that don't end on a multiple of four bytes: 41 pixels of three
    // bytes are 123. A mistake in row padding would shift the pixels.
    QImage colour(41, 17, QImage::Format_RGB32);
    QImage grey(23, 9, QImage::Format_Grayscale8);
    QImage clear(19, 11, QImage::Format_ARGB32);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 41; ++x) {
            // Red and green reach 240 at most; the product can reach 40 x 16 x 7 = 4480 and is cut
            // to its low byte.
            colour.setPixel(x, y, qRgb(x * 6, y * 15, (x * y * 7) & 255));
            if (x < 23 && y < 9)
                grey.setPixel(x, y, qRgb(x * 11, x * 11, x * 11));
            // Alpha rises by 25 a row, from 0 in row 0 to 225 in row 9, and row 10 is fully opaque
            // for the colour check at the end.
            if (x < 19 && y < 11)
                clear.setPixel(x, y, qRgba(200, x * 13, 40, y == 10 ? 255 : y * 25));
        }
    ASSERT_TRUE(colour.save(Path("colour.png")));
    ASSERT_TRUE(grey.save(Path("grey.png")));
    ASSERT_TRUE(clear.save(Path("clear.png")));
    Run("convert", {"colour.png", "-depth", "8", "colour.psd"});
    Run("convert", {"grey.png", "-depth", "8", "-type", "Grayscale", "grey.psd"});
    Run("convert", {"clear.png", "-depth", "8", "clear.psd"});

    EXPECT_EQ(DetectFileFormat(Path("colour.psd")), kFileTypePSD);
    EXPECT_EQ(GetFrameCount(Path("colour.psd")), 1);
    TPictavoIO io;
    TPVBitmap bitmap;
    io.SetAttachedBitmap(&bitmap);
    ASSERT_TRUE(io.LoadFromFileAuto(Path("colour.psd")));
    EXPECT_EQ(io.Params.FileType, kFileTypePSD);
    EXPECT_EQ(io.Params.Width, 41);
    EXPECT_EQ(io.Params.Height, 17);
    EXPECT_EQ(io.Params.BitsPerSample, 8);
    EXPECT_EQ(bitmap.GetPixelFormat(), pv24RGB);
    EXPECT_EQ(WrongPixels(bitmap, colour), 0);

    TPVIOParams params;
    // Asks for the file's own pixel format, so the grey picture stays at one sample a pixel.
    params.NativePixelFormat = true;
    ASSERT_TRUE(ReadBytes(ReadFile("grey.psd"), bitmap, params));
    EXPECT_EQ(bitmap.GetPixelFormat(), pv8g);
    EXPECT_EQ(params.SamplesPerPixel, 1);
    EXPECT_EQ(WrongPixels(bitmap, grey), 0);

    TPVIOParams clearParams;
    ASSERT_TRUE(ReadBytes(ReadFile("clear.psd"), bitmap, clearParams));
    // Looks at the field itself, which shows whether the reader brought an alpha channel.
    ASSERT_NE(bitmap.AlphaChannel, nullptr);
    int wrongAlpha = 0;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 19; ++x)
            wrongAlpha += bitmap.AlphaChannel->GetPixelAsRGB(x, y).g != qAlpha(clear.pixel(x, y));
    EXPECT_EQ(wrongAlpha, 0);
    // Colour is compared where the pixel is opaque, as the converter changes that of translucent ones.
    EXPECT_EQ(bitmap.GetPixelAsRGB(5, 10), (TPVRGB{40, 5 * 13, 200}));
}

TEST_F(PsdFiles, LayeredFileOfTheImageEditorIsReadAsItsComposite)
{
    QImage base(20, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            base.setPixel(x, y, qRgb(x * 12, 30, y * 25));
    QImage patch(8, 4, QImage::Format_RGB32);
    patch.fill(qRgb(0, 255, 0));
    ASSERT_TRUE(base.save(Path("base.png")));
    ASSERT_TRUE(patch.save(Path("patch.png")));
    // Loads base.png, puts patch.png above it as a second layer at (3, 2) and saves both unmerged.
    // The file names are relative and work because Run starts the program in the test's folder.
    Run("gimp-console", {"-i", "-d", "-f", "-b",
                         "(let* ((image (car (file-png-load RUN-NONINTERACTIVE \"base.png\" \"base.png\")))"
                         " (layer (car (gimp-file-load-layer RUN-NONINTERACTIVE image \"patch.png\"))))"
                         " (gimp-image-insert-layer image layer 0 -1) (gimp-layer-set-offsets layer 3 2)"
                         " (file-psd-save RUN-NONINTERACTIVE image layer \"layered.psd\" \"layered.psd\" 0 0)"
                         " (gimp-image-delete image))",
                         "-b", "(gimp-quit 0)"});

    // What the two layers look like together: the 8 x 4 patch at (3, 2) covers columns 3 to 10 and
    // rows 2 to 5.
    QImage composite = base;
    for (int y = 2; y < 6; ++y)
        for (int x = 3; x < 11; ++x)
            composite.setPixel(x, y, qRgb(0, 255, 0));
    TPVBitmap bitmap;
    TPVIOParams params;
    // Asks for a frame the file doesn't have. The reader must still give the composite and report
    // a single frame.
    params.SetFrameIndex(2);
    ASSERT_TRUE(ReadBytes(ReadFile("layered.psd"), bitmap, params));
    EXPECT_EQ(params.FrameCount, 1);
    ASSERT_EQ(bitmap.GetWidth(), 20);
    ASSERT_EQ(bitmap.GetHeight(), 10);
    EXPECT_EQ(WrongPixels(bitmap, composite), 0);
}

TEST_F(PsdFiles, DamagedHugeAndForeignFilesAreRefused)
{
    QImage colour(30, 20, QImage::Format_RGB32);
    colour.fill(qRgb(10, 20, 30));
    ASSERT_TRUE(colour.save(Path("colour.png")));
    Run("convert", {"colour.png", "-depth", "8", "-compress", "RLE", "colour.psd"});
    const QByteArray good = ReadFile("colour.psd");
    ASSERT_GT(good.size(), 100);

    QByteArray version3 = good;
    // The version is the big-endian pair of bytes at offsets 4 and 5, so this turns 1 into 3.
    version3[5] = 3;
    // 30,000 pixels a side, with the few bytes of a tiny file after the header.
    QByteArray huge = good;
    huge[14] = huge[18] = '\x00';
    huge[15] = huge[19] = '\x00';
    // Height and width are four big-endian bytes each, from offsets 14 and 18. 0x7530 is 117 x 256
    // + 48 = 30,000.
    huge[16] = huge[20] = '\x75';
    huge[17] = huge[21] = '\x30';
    // A PNG file under the PSD mark is still decoded as PSD, which it is not.
    QByteArray foreign = ReadFile("colour.png");
    foreign.replace(0, 4, "8BPS");
    // Puts version 1 after the mark, so the first six bytes pass as PSD and the refusal must come
    // from what follows. The length is given because the text starts with a zero byte, where a
    // plain string would end.
    foreign.insert(4, QByteArray("\x00\x01", 2));

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"header only", good.left(26)},
        {"cut in half", good.left(good.size() / 2)},
        {"version 3", version3},
        {"huge", huge},
        {"PNG inside", foreign},
        {"PNG itself", ReadFile("colour.png")},
    };
    // Each case gets a fresh bitmap, so an empty one afterwards shows that this read left nothing
    // behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPVBitmap bitmap;
        TPVIOParams params;
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(ReadBytes(c.bytes, bitmap, params));
        EXPECT_TRUE(bitmap.IsEmpty());
        // Bounds the time of a refusal, above all for the huge case, whose pixels would take 2.7
        // billion bytes at three bytes each.
        EXPECT_LT(timer.elapsed(), 10000);
    }
}

}  // namespace
