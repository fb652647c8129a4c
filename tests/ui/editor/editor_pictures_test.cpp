// The editor's pictures in the real editor: inserted, compressed, converted and pasted through the image library, and
// shown as the library stores them.
#include "foundation/settings/editor_settings.h"
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/picture_helpers.h"
#include "imaging/picture_io.h"
#include "imaging/raster_image.h"
#include "tests/imaging/camera_raw_file.h"
#include "tests/support/program_test.h"
#include "tests/support/virtual_screen.h"
#include "tests/ui/editor/editor_test_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// In the helpers that return nothing, a failed ASSERT ends the helper and not the test that called
// it, so the test runs on with the failure recorded. WritePicture and Decode use EXPECT and return
// a value even when the library reports failure.
class EditorPicturesTest : public EditorWindowTest {
protected:
    /// A picture with smooth colour and sharp edges, written by the library in the format of the name.
    QString WritePicture(const QString& name, int width, int height, int fileType)
    {
        TPVBitmap picture;
        EXPECT_TRUE(picture.Allocate(width, height, pv24RGB));
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = picture.Scanline(y);
            for (int x = 0; x < width; ++x) {
                // The two ramps stay below 255 because the divisor is the size itself: in a
                // picture 6000 wide, the last column gives 5999 * 255 / 6000 = 254.
                row[x * 3] = static_cast<std::uint8_t>(x * 255 / width);
                row[x * 3 + 1] = static_cast<std::uint8_t>(y * 255 / height);
                // Blocks of 97 by 61 pixels alternate between 20 and 230. At (97, 0) the sum is 1,
                // so 230; at (97, 61) it is 2, so 20. A picture no larger than one block, such as
                // 60 × 40, gets 20 throughout and has no sharp edge.
                row[x * 3 + 2] = (x / 97 + y / 61) % 2 ? 230 : 20;
            }
        }
        // The folder must exist before the save below; mkpath also succeeds when an earlier
        // picture has already made it.
        QDir().mkpath(Path("pics"));
        const auto io = TPictavoIO::CreateForBitmap(picture);
        EXPECT_TRUE(io->SaveToFile(Path("pics/" + name), fileType)) << name.toStdString();
        return Path("pics/" + name);
    }

    // The result is never null. A failed load is recorded as a test failure and the caller gets
    // the bitmap in whatever state the load left it.
    static std::unique_ptr<TPVBitmap> Decode(const QString& path)
    {
        auto picture = std::make_unique<TPVBitmap>();
        const auto io = TPictavoIO::CreateForBitmap(*picture);
        EXPECT_TRUE(io->LoadFromFile(path)) << path.toStdString();
        return picture;
    }

    // Compares decoded rows byte by byte, three bytes to the pixel, so both bitmaps must hold
    // 24-bit pixels. Padding at the end of a row is left out, and the sizes are compared first so
    // that memcmp stays within both bitmaps.
    static bool SamePixels(TPVBitmap& a, TPVBitmap& b)
    {
        if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
            return false;
        for (int y = 0; y < a.GetHeight(); ++y)
            if (std::memcmp(a.Scanline(y), b.Scanline(y), static_cast<std::size_t>(a.GetWidth()) * 3) != 0)
                return false;
        return true;
    }

    /// Inserts the file through the picture command and its chooser, as the user does.
    void InsertThroughTheCommand(const QString& file)
    {
        const qsizetype before = Html().Pictures().size();
        // The answer to the chooser has to be in place before the action is triggered, and the
        // count above must be taken before it too, since the wait below looks for exactly one
        // picture more.
        prompts.ExpectChoice("Insert Image", file);
        Action("actPictureFromFile").trigger();
        ASSERT_TRUE(Show().WaitFor([&] { return Html().Pictures().size() == before + 1; }, "the inserted picture"));
    }

    /// Shows the picture of that place at the size given, as the picture's properties do.
    void ShowAtSize(int index, int width, int height)
    {
        ASSERT_TRUE(Html().SelectPicture(index));
        // The picture's attributes are read whole, changed in two fields and written back, so the
        // source and the rest go back as they were read.
        HtmlPicture picture = Html().SelectedPicture();
        picture.Width = width;
        picture.Height = height;
        Html().SetPictureAttributes(picture);
        ASSERT_TRUE(Show().WaitFor(
            [&] {
                // The list is fetched afresh on each poll and its length checked before the index
                // is used, as the document may not list the picture at that moment.
                const QList<HtmlPicture> shown = Html().Pictures();
                return shown.size() > index && shown[index].Width == width && shown[index].Height == height;
            },
            "the picture at its new size"));
    }

    // Succeeds when the list of embedded files differs from the one before the command. Call it
    // where at least one picture must get a new file; if compression changes nothing, the wait
    // runs out and fails.
    void Compress()
    {
        const QStringList before = frame->EmbeddedImages();
        ASSERT_TRUE(Action("actCompressPictures").isEnabled());
        Action("actCompressPictures").trigger();
        ASSERT_TRUE(Show().WaitFor([&] { return frame->EmbeddedImages() != before; }, "the compressed pictures"));
    }

    /// The window as it looks, with the document that the engine draws painted in.
    bool SaveScreenshot(const QString& name)
    {
        QPixmap picture = window.grab();
        QPainter painter(&picture);
        // The control's origin is mapped to window coordinates, so the snapshot lands exactly over
        // the control in the grabbed picture.
        const QRect area(Html().mapTo(&window, QPoint(0, 0)), Html().size());
        painter.drawImage(area.topLeft(), Html().Snapshot());
        painter.end();
        return picture.save(Screenshot(name), "PNG");
    }

    // Brings the editor to the state that the picture commands start from. The focus comes last
    // because WaitForDocument shows and activates the window, and a widget in a hidden window
    // cannot take the focus.
    void StartEditing()
    {
        Initialize();
        frame->SetHTMLBody("<html><body><p>Pictures:</p></body></html>");
        WaitForDocument("Pictures:");
        Html().setFocus();
        ASSERT_TRUE(Show().WaitFor([&] { return frame->HTMLActive(); }, "the document's focus"));
    }
};

TEST_F(EditorPicturesTest, ALargePhotoIsCompressedToItsShownSizeAsTheLibraryResamplesIt)
{
    const QString photo = WritePicture("photo.jpg", 6000, 4000, kFileTypeJPEG);
    StartEditing();
    // The photo is ten times the shown size in each direction and has the same 3:2 shape, so 600 ×
    // 400 needs neither cropping nor stretching.
    InsertThroughTheCommand(photo);
    ASSERT_EQ(frame->EmbeddedImages(), QStringList{photo}) << "a JPEG goes as it is";
    ShowAtSize(0, 600, 400);
    Compress();

    const QString working = frame->EmbeddedImages().first();
    // The working copy must be another file: the user's photo is not to be overwritten by its
    // smaller version.
    EXPECT_NE(working, photo);
    EXPECT_TRUE(working.endsWith(".jpg"));
    const auto shrunk = Decode(working);
    EXPECT_EQ(shrunk->GetWidth(), 600);
    EXPECT_EQ(shrunk->GetHeight(), 400);

    // The same steps by hand: load at full size, Lanczos to the shown size, save at the editor's quality.
    RasterImage reference;
    // The reader and writer is bound to this bitmap, so the load fills it, the resampling shrinks
    // it in place and the save writes the shrunken pixels.
    const auto io = TPictavoIO::CreateForTBitmap(reference);
    ASSERT_TRUE(LoadImageFromFile(*io, photo, -1, -1, false));
    ResampleBitmap(reference, 600, 400, rfLanczos3, false);
    ASSERT_TRUE(SaveImageToFile(*io, Path("reference.jpg"), Instance<TImageSettings>().GetJPEGQuality()));
    // Both sides are decoded from JPEG files. Comparing with the bitmap in memory would fail on
    // the loss of the encoding, while two files made by the same steps at the same quality decode
    // to equal pixels.
    EXPECT_TRUE(SamePixels(*shrunk, *Decode(Path("reference.jpg"))));
    ASSERT_TRUE(Html().WaitForMirror());
    EXPECT_TRUE(frame->GetMessageBody(false, false).contains(QFileInfo(working).fileName()));
    // value(0) gives a default picture while the list is empty, so the poll may run before the
    // document has the new file.
    ASSERT_TRUE(Show().WaitFor([&] { return Html().Pictures().value(0).Width == 600; }, "the working copy shown"));
    EXPECT_TRUE(SaveScreenshot("editor_compressed.png"));
}

TEST_F(EditorPicturesTest, PcxMetafileAndCameraRawPicturesBecomeJpegWorkingCopies)
{
    const QString pcx = WritePicture("scan.pcx", 120, 80, kFileTypePCX);
    // A placeable metafile of 40 × 20 units: a red rectangle on white.
    const QString wmf = WriteFile(
        "pics/drawing.wmf",
        QByteArray::fromHex("d7cdc69a000000000000280014006000000000004d57010009000003340000000200080000000000050000000b"
                            "0200000000050000000c021400280007000000fc020000ff0000000000040000002d01000008000000fa020500"
                            "0000000000000000040000002d010100070000001b040f001e0005000a00030000000000"));
    const QString raw = Path("pics/shot.nef");
    ASSERT_TRUE(camera_raw_file::WriteRawFile(raw));
    StartEditing();
    // The order matters below: the metafile goes in last, so it is picture 2 for ShowAtSize and
    // the last entry of the embedded files.
    for (const QString& file : {pcx, raw, wmf})
        InsertThroughTheCommand(file);

    // The PCX and the raw file are converted as they come; a metafile stays until the pictures are compressed.
    const QStringList inserted = frame->EmbeddedImages();
    ASSERT_EQ(inserted.size(), 3);
    // A converted picture keeps its base name, takes the ending .jpg and lands in the Images
    // folder that the base fixture sets for temporary pictures.
    EXPECT_EQ(inserted[0], Path("Images/scan.jpg"));
    EXPECT_EQ(inserted[1], Path("Images/shot.jpg"));
    EXPECT_EQ(inserted[2], wmf);
    EXPECT_EQ(Decode(inserted[0])->GetWidth(), 120);
    EXPECT_EQ(Decode(inserted[1])->GetWidth(), camera_raw_file::kWidth);
    // The metafile is shown at twice its 40 × 20 units, and the JPEG made from it must have the
    // shown size, 80 × 40.
    ShowAtSize(2, 80, 40);
    Compress();
    const QString drawing = frame->EmbeddedImages().last();
    EXPECT_EQ(drawing, Path("Images/drawing.jpg"));
    const auto converted = Decode(drawing);
    EXPECT_EQ(converted->GetWidth(), 80);
    EXPECT_EQ(converted->GetHeight(), 40);
    // (40, 20) is the centre of the 80 × 40 picture, well inside the rectangle. The limits ask for
    // a clear red and leave room for the loss of JPEG; the sum of green and blue is computed as
    // int and cannot wrap.
    const TPVRGB middle = converted->GetPixelAsRGB(40, 20);
    EXPECT_GT(middle.r, 200);
    EXPECT_LT(middle.g + middle.b, 80);
    for (const QString& path : frame->EmbeddedImages())
        EXPECT_EQ(DetectFileFormat(path), kFileTypeJPEG) << path.toStdString();
}

// On the tests' screen, xclip owns the clipboard with a PNG that ImageMagick wrote, with a bitmap file as programs here
// put one, and with the packed bitmap behind its 14-byte file header; the editor, started on that screen in a child,
// pastes each with the Paste command or with Ctrl+V.
TEST(EditorPicturesOfOtherPrograms, ArePastedFromTheClipboardAsJpegWorkingCopies)
{
    const VirtualScreen screen({1280, 800});
    ASSERT_EQ(screen.Error(), "");
    QProcess child;
    child.setProcessEnvironment(screen.Environment());
    // With both channels merged, one read below collects the child's messages and its error output
    // in their order.
    child.setProcessChannelMode(QProcess::MergedChannels);
    EndWithTestProcess(child);
    // The test program starts itself again for a single test. That test is disabled so that an
    // ordinary run, which has no such screen, passes it by; the first argument makes the child run
    // it all the same.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests",
                 "--gtest_filter=EditorPicturesTest.DISABLED_PastesWhatAnotherProgramOwnsOnTheClipboard"});
    const bool finished = child.waitForFinished(120'000 * kTimeOutScale);
    if (!finished) {
        // After the kill the process is waited for, so that it has ended before its output is read
        // and the QProcess is destroyed.
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    // The child's output is passed on, so that its failed expectations can be read in the log of
    // this test.
    std::fputs(output.constData(), stdout);
    std::fflush(stdout);
    // The exit code alone is not enough: GoogleTest also returns 0 when the filter matches no
    // test, for example after the child test is renamed. The summary line proves that one test ran
    // and passed.
    EXPECT_TRUE(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                output.contains("[  PASSED  ] 1 test."));
}

// The child of the test above, on the tests' screen.
TEST_F(EditorPicturesTest, DISABLED_PastesWhatAnotherProgramOwnsOnTheClipboard)
{
    // Smooth ramps that tell the rows, the columns and the channels apart, as a PPM that ImageMagick turns into the
    // other programs' files.
    constexpr int kWidth = 64, kHeight = 48;
    // Each channel has its own pattern: red is 0 to 252 across (63 * 4), green 0 to 255 down (47 *
    // 255 / 47), blue a constant 60. A flipped picture, swapped channels or a shifted row
    // therefore gives large differences.
    const auto expected = [](int x, int y) { return TPVRGB{.b = 60, .g = uint8_t(y * 255 / 47), .r = uint8_t(x * 4)}; };
    // The binary PPM is this text header followed at once by three raw bytes per pixel, red first,
    // with rows from top to bottom: 64 * 48 * 3 = 9216 bytes.
    QByteArray ppm = QStringLiteral("P6\n%1 %2\n255\n").arg(kWidth).arg(kHeight).toLatin1();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const TPVRGB pixel = expected(x, y);
            ppm.append(char(pixel.r)).append(char(pixel.g)).append(char(pixel.b));
        }
    const QString source = WriteFile("pics/source.ppm", ppm);
    const auto convert = [&](const QString& target) {
        QProcess run;
        // TrueColor keeps ImageMagick from writing a palette or grey picture. A program that
        // cannot be started makes waitForFinished return false, so the ASSERT at the caller
        // reports it.
        run.start("convert", {source, "-type", "TrueColor", target});
        return run.waitForFinished(30'000) && run.exitCode() == 0;
    };
    ASSERT_TRUE(convert(Path("pics/clip.png")));
    ASSERT_TRUE(convert("BMP3:" + Path("pics/clip.bmp")));
    const QByteArray bitmapFile = ReadFile("pics/clip.bmp");
    ASSERT_TRUE(bitmapFile.startsWith("BM"));
    // The file header that goes away here holds the offset of the pixels, so whoever reads the
    // rest has to work out from the info header where they begin.
    const QString packed = WriteFile("pics/clip.dib", bitmapFile.mid(14));

    StartEditing();
    struct Case {
        const char* type;
        QString file;
        bool byCommand;
    };
    // The last two cases offer different bytes under the same type, so the type alone does not
    // tell the editor whether a file header is there.
    const Case cases[] = {{"image/png", Path("pics/clip.png"), true},
                          {"image/bmp", Path("pics/clip.bmp"), false},
                          {"image/bmp", packed, false}};
    for (const Case& c : cases) {
        const std::string what = QFileInfo(c.file).fileName().toStdString();
        QProcess owner;
        EndWithTestProcess(owner);
        // With -quiet, xclip stays in the foreground and serves the clipboard from this process.
        // Otherwise it would go to the background and terminate() below would not reach the owner.
        owner.start("xclip", {"-quiet", "-selection", "clipboard", "-t", c.type, "-i", c.file});
        ASSERT_TRUE(owner.waitForStarted()) << what;
        QClipboard& clipboard = *QApplication::clipboard();
        // A started process does not yet own the clipboard. The paste has to wait until this
        // program sees a foreign owner that offers the type of the case.
        ASSERT_TRUE(Show().WaitFor(
            [&] {
                const QMimeData* data = clipboard.mimeData();
                return !clipboard.ownsClipboard() && data && data->hasFormat(c.type);
            },
            "the other program's clipboard"))
            << what;

        const qsizetype before = frame->EmbeddedImages().size();
        if (c.byCommand) {
            // The enabled state of Paste is brought up to date for the new clipboard before it is
            // read.
            frame->UpdateEditorButtons();
            ASSERT_TRUE(Action("actPaste").isEnabled()) << what;
            Action("actPaste").trigger();
        } else {
            HtmlInput().setFocus();
            Show().Press(Qt::Key_V, Qt::ControlModifier);
        }
        ASSERT_TRUE(Show().WaitFor([&] { return frame->EmbeddedImages().size() == before + 1; }, "the pasted picture"))
            << what;
        // The old owner must be gone before the next round: the second and third cases both offer
        // image/bmp, and the wait for the clipboard could otherwise be met by the previous
        // picture.
        owner.terminate();
        owner.waitForFinished();

        const QString pasted = frame->EmbeddedImages().last();
        EXPECT_TRUE(QFileInfo(pasted).fileName().startsWith("image")) << pasted.toStdString();
        ASSERT_EQ(DetectFileFormat(pasted), kFileTypeJPEG) << what;
        const auto picture = Decode(pasted);
        ASSERT_EQ(picture->GetWidth(), kWidth) << what;
        ASSERT_EQ(picture->GetHeight(), kHeight) << what;
        // Keeps the largest difference of any channel of any pixel, so a bad picture yields one
        // failure with its size instead of thousands.
        int worst = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const TPVRGB got = picture->GetPixelAsRGB(x, y), want = expected(x, y);
                worst = std::max({worst, std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
            }
        EXPECT_LE(worst, 8) << what << ": the picture's pixels, within the loss of JPEG";
    }
    ASSERT_TRUE(Show().WaitFor([&] { return Html().Pictures().size() == 3; }, "three pictures in the document"));
    EXPECT_TRUE(SaveScreenshot("editor_pasted.png"));
}

TEST_F(EditorPicturesTest, DataThatHoldsNoPictureIsNoPictureToPaste)
{
    StartEditing();
    auto* broken = new QMimeData;
    // The type and the first two letters promise a bitmap, but the rest is text, so the paste has
    // to find out from the data itself.
    broken->setData("image/bmp", "BM not a bitmap");
    // The clipboard takes ownership of the data object, so the test must not delete it.
    QApplication::clipboard()->setMimeData(broken);
    EXPECT_FALSE(frame->PastePicture(true));
    EXPECT_TRUE(frame->EmbeddedImages().isEmpty());
}

TEST_F(EditorPicturesTest, APictureTurnedByItsExifOrientationShowsAsStored)
{
    // 60 × 40 as stored, with an EXIF block that says "turn right to stand upright" (6): upright it would be 40 × 60.
    const QString plain = WritePicture("plain.jpg", 60, 40, kFileTypeJPEG);
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray jpeg = file.readAll();
    // The block goes right behind the two bytes that start a JPEG. The length 36 is needed because
    // the literal holds zero bytes, and without it the array would end after two. The literal is
    // split after \x22 because the E of Exif is a hex digit and would be read into the escape.
    jpeg.insert(2, QByteArray("\xFF\xE1\x00\x22"
                              "Exif\0\0"
                              "MM\x00\x2A\x00\x00\x00\x08"
                              "\x00\x01"
                              "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                              "\x00\x00\x00\x00",
                              36));
    const QString turned = WriteFile("pics/turned.jpg", jpeg);
    // This name holds a literal %20, a space and a #. Encoded, it becomes
    // turned%2520as%20named%20%232.jpg; decoding it twice would turn the %20 into a space and miss
    // the file.
    const QString oddName = WriteFile("pics/turned%20as named #2.jpg", jpeg);
    Initialize();
    frame->SetHTMLBasePath(Path("pics/"));
    // By its name in the base folder, by its full path, and as a file address, also of a name that addresses encode.
    frame->SetHTMLBody(QString("<html><body><p>Turned:</p><img src=\"turned.jpg\"><img src=\"%1\"><img src=\"%2\">"
                               "<img src=\"%3\"></body></html>")
                           .arg(turned, QUrl::fromLocalFile(turned).toString(QUrl::FullyEncoded),
                                QUrl::fromLocalFile(oddName).toString(QUrl::FullyEncoded)));
    WaitForDocument("Turned:");
    ASSERT_TRUE(Show().WaitFor(
        [&] {
            // The tags give no width or height, so a size above zero tells that the picture has
            // been loaded and that the size comes from its file.
            const QList<HtmlPicture> shown = Html().Pictures();
            return shown.size() == 4 && std::all_of(shown.begin(), shown.end(),
                                                    [](const HtmlPicture& p) { return p.Width > 0 && p.Height > 0; });
        },
        "the four pictures loaded"));
    const QList<HtmlPicture> shown = Html().Pictures();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shown[i].Width, 60) << shown[i].Source.toStdString();
        EXPECT_EQ(shown[i].Height, 40) << shown[i].Source.toStdString();
    }
    EXPECT_TRUE(SaveScreenshot("editor_orientation.png"));
}

}  // namespace
