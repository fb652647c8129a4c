// "Crop Image": the rectangle it starts with, the arrow keys that move and widen it by a pixel, the refusal of no
// rectangle, and the file it writes.
#include "foundation/settings/editor_settings.h"
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/picture_helpers.h"
#include "imaging/picture_io.h"
#include "platform/program_state.h"
#include "tests/ui/support/window_test.h"
#include "ui/editor/picture_crop_dialog.h"
#include "ui/imaging/pictavo_view.h"

#include <QFileInfo>
#include <QTest>

#include <cstring>
#include <memory>

namespace {

// The crops are checked through files: a picture is written, cropped by a scripted dialog, decoded
// again and compared with a part of the source.
class PictureCropDialogTest : public ProgramTest {
protected:
    /// 100 × 50, every pixel its own colour.
    QString WritePicture(const QString& name, int fileType)
    {
        TPVBitmap picture;
        EXPECT_TRUE(picture.Allocate(100, 50, pv24RGB));
        // Red is 2x and green is 5y, at most 198 and 245, so both fit in a byte and together
        // identify the pixel. A crop that is off by one therefore never matches. Blue may wrap: at
        // (99, 49) it is 444 & 0xFF, or 188.
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x)
                picture.SetPixel24(x, y, static_cast<std::uint32_t>(x * 2) << 16 | (y * 5) << 8 | ((x + y) * 3 & 0xFF));
        EXPECT_TRUE(TPictavoIO::CreateForBitmap(picture)->SaveToFile(Path(name), fileType));
        return Path(name);
    }

    static std::unique_ptr<TPVBitmap> Decode(const QString& path)
    {
        auto picture = std::make_unique<TPVBitmap>();
        EXPECT_TRUE(TPictavoIO::CreateForBitmap(*picture)->LoadFromFile(path)) << path.toStdString();
        // The comparison below counts three bytes per pixel, so whatever format the file was
        // decoded to is first brought to 24 bits.
        EXPECT_TRUE(picture->ConvertToAllowedFormat(1u << pv24RGB, true));
        return picture;
    }

    /// The part of the picture from (x, y), w × h.
    static bool SameAsPart(TPVBitmap& part, TPVBitmap& whole, int x, int y, int w, int h)
    {
        // The size is compared first, because the loop would otherwise read past the rows of a
        // smaller part.
        if (part.GetWidth() != w || part.GetHeight() != h)
            return false;
        // Rows are compared one at a time and only for w * 3 bytes, since a scanline may be
        // followed by padding. The caller must choose a rectangle that lies inside the whole
        // picture.
        for (int row = 0; row < h; ++row)
            if (std::memcmp(part.Scanline(row), whole.Scanline(y + row) + x * 3, static_cast<std::size_t>(w) * 3))
                return false;
        return true;
    }

    // The view belongs to the open dialog, so the reference is good only inside the script that
    // drives it.
    static TPictavoView& View(WindowDriver& d) { return *d.Find<TdlgCropImage>("dlgCropImage").ImageView; }
};

TEST_F(PictureCropDialogTest, StartsInTheMiddleAndTheArrowKeysMoveAndWidenItByAPixel)
{
    const QString source = WritePicture("source.png", kFileTypePNG);
    const ExpectedDialog dialog([&](WindowDriver& d) {
        // For 100 × 50 a fifth is 20 and 10. The start is (20, 10) and the size 60 × 30, which
        // makes (79, 39) the last pixel included.
        EXPECT_EQ(d.Window().windowTitle(), "Crop Image (20, 10, 79, 39)") << "the middle three fifths";
        const struct {
            Qt::Key Key;
            Qt::KeyboardModifiers Modifiers;
            const char* Caption;
        } presses[] = {
            {Qt::Key_Right, Qt::NoModifier, "Crop Image (21, 10, 80, 39)"},
            {Qt::Key_Down, Qt::NoModifier, "Crop Image (21, 11, 80, 40)"},
            {Qt::Key_Left, Qt::NoModifier, "Crop Image (20, 11, 79, 40)"},
            {Qt::Key_Up, Qt::NoModifier, "Crop Image (20, 10, 79, 39)"},
            {Qt::Key_Right, Qt::ShiftModifier, "Crop Image (20, 10, 80, 39)"},
            {Qt::Key_Down, Qt::ShiftModifier, "Crop Image (20, 10, 80, 40)"},
            {Qt::Key_Left, Qt::ShiftModifier, "Crop Image (19, 10, 80, 40)"},
            {Qt::Key_Up, Qt::ShiftModifier, "Crop Image (19, 9, 80, 40)"},
        };
        // The presses build on each other, so a caption is right only if all moves before it were.
        // Plain arrows shift both edges; with Shift only the edge on the arrow's side moves
        // outwards, as when the left one goes from 20 to 19 and the right one stays at 80.
        for (const auto& press : presses) {
            d.PressOn("ImageView", press.Key, press.Modifiers);
            EXPECT_EQ(d.Window().windowTitle(), press.Caption);
        }
        d.Accept();
    });
    // Because both ends are included, the file measures 80 - 19 + 1 = 62 by 40 - 9 + 1 = 32
    // pixels.
    ASSERT_TRUE(PromptToCropImage(source, Path("cropped.png")));
    // 19 to 80 and 9 to 40, both inclusive.
    EXPECT_TRUE(SameAsPart(*Decode(Path("cropped.png")), *Decode(source), 19, 9, 62, 32));
}

TEST_F(PictureCropDialogTest, ADragWithTheMouseDrawsTheRectangleInThePicturesPixels)
{
    const QString source = WritePicture("source.png", kFileTypePNG);
    const ExpectedDialog dialog([&](WindowDriver& d) {
        // Positions are translated by the view itself, so the test does not depend on its zoom or
        // on where it centres the picture.
        TPictavoView& view = View(d);
        QWidget* viewport = view.viewport();
        // From picture pixel (5, 5) to (45, 30), wherever the view places the picture.
        const QPoint from(view.BitmapToClientX(5), view.BitmapToClientY(5));
        const QPoint to(view.BitmapToClientX(45), view.BitmapToClientY(30));
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        // The pointer travels in four steps, as in a real drag, and the last step lands exactly on
        // the end point.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(viewport, from + (to - from) * step / 4);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        // The caption is waited for before the selection is read, as it need not have changed when
        // the button is released.
        EXPECT_TRUE(d.WaitFor([&] { return d.Window().windowTitle() != "Crop Image (20, 10, 79, 39)"; }, "the drag"));
        EXPECT_EQ(view.GetSelectionLeft(), 5);
        EXPECT_EQ(view.GetSelectionTop(), 5);
        d.Accept();
    });
    ASSERT_TRUE(PromptToCropImage(source, Path("dragged.png")));
    const auto part = Decode(Path("dragged.png"));
    // The part is compared over its own size, so the top left corner has to be exact while the far
    // edges are left to the tolerance below.
    EXPECT_TRUE(SameAsPart(*part, *Decode(source), 5, 5, part->GetWidth(), part->GetHeight()));
    // From 5 to 45 is 40 pixels, or 41 if the end pixel is included, and the rounding between view
    // and picture may also cost one.
    EXPECT_NEAR(part->GetWidth(), 40, 1);
    EXPECT_NEAR(part->GetHeight(), 25, 1);
}

TEST_F(PictureCropDialogTest, NoRectangleIsRefusedAndACancelledCropWritesNothing)
{
    const QString source = WritePicture("source.png", kFileTypePNG);
    const ExpectedDialog dialog([&](WindowDriver& d) {
        TPictavoView& view = View(d);
        // A rectangle of no width is none.
        view.DeSelect();
        // Left and right are both 30, so the height of 30 must not be enough to make it a
        // selection.
        view.Select(30, 10, 30, 40);
        prompts.Expect("You have not made a valid selection");
        d.Click("btnOK");
        EXPECT_TRUE(d.Window().isVisible()) << "the dialog stays";
        d.Cancel();
    });
    EXPECT_FALSE(PromptToCropImage(source, Path("cropped.png")));
    EXPECT_FALSE(QFileInfo::exists(Path("cropped.png")));
}

TEST_F(PictureCropDialogTest, AJpegTargetIsWrittenAtTheSettingsQualityOr90ForAValueOfNineOrLess)
{
    // A value from the range that is replaced by 90, so the written file can be compared with a
    // reference saved at 90.
    Instance<TImageSettings>().JPEGQuality = 5;
    const QString source = WritePicture("source.bmp", kFileTypeBMP);
    // The script accepts at once, which crops the rectangle the dialog starts with: 60 × 30 from
    // (20, 10).
    const ExpectedDialog dialog([](WindowDriver& d) { d.Accept(); });
    ASSERT_TRUE(PromptToCropImage(source, Path("cropped.jpg")));

    // The same part written by hand at 90.
    auto part = std::make_unique<TPVBitmap>();
    ASSERT_TRUE(part->Allocate(60, 30, pv24RGB));
    Decode(source)->CopyRectTo(*part, 20, 10, 0, 0, 60, 30);
    ASSERT_TRUE(SavePVBitmapToFile(*part, Path("reference.jpg"), 90));
    const auto written = Decode(Path("cropped.jpg"));
    const auto reference = Decode(Path("reference.jpg"));
    // JPEG changes the pixels, so the result is compared with another JPEG of the same part and
    // not with the source. Equal pixels then mean that the same quality was used.
    EXPECT_TRUE(SameAsPart(*written, *reference, 0, 0, 60, 30));
}

}  // namespace
