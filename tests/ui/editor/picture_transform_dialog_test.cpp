// "Transform Image": the answer for each choice, the preview that follows the choice on the loaded picture, and the
// colour box that only a turn by an odd angle needs.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/picture_io.h"
#include "imaging/processing_component.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/color_combo_box.h"
#include "ui/editor/picture_transform_dialog.h"
#include "ui/imaging/pictavo_view.h"

#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <cstring>

namespace {

class PictureTransformDialogTest : public ProgramTest {
protected:
    /// 80 × 40: a red left half and a blue right half, with a green top row, so that every turn and mirror shows.
    QString WritePicture()
    {
        TPVBitmap picture;
        EXPECT_TRUE(picture.Allocate(80, 40, pv24RGB));
        // Green is tested first, so rows 0 to 3 are green over the full width and the red and blue
        // halves begin at row 4.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 80; ++x)
                picture.SetPixel24(x, y, y < 4 ? 0x00FF00 : x < 40 ? 0xFF0000 : 0x0000FF);
        const auto io = TPictavoIO::CreateForBitmap(picture);
        EXPECT_TRUE(io->SaveToFile(Path("wide.png"), kFileTypePNG));
        return Path("wide.png");
    }

    static TPictavoView& View(WindowDriver& dialog)
    {
        return *dialog.Find<TdlgRotateImage>("dlgRotateImage").ImageView;
    }
    // Returns the bitmap inside the view, not a copy, so a reference taken once shows the later
    // previews too.
    static TPVBitmap& Shown(WindowDriver& dialog) { return *View(dialog).GetPVBitmap(); }
    // Packs the channels as 0xRRGGBB, the same order as the numbers given to SetPixel24, so the
    // two can be compared.
    static std::uint32_t Rgb(TPVRGB pixel) { return std::uint32_t(pixel.r) << 16 | pixel.g << 8 | pixel.b; }

    // Takes the position as fractions from 0 to 1, so the same call works before and after a turn.
    // It scales to the last index, which keeps 1.0 inside the picture: for a width of 80, 0.5
    // gives 39 and 1.0 gives 79.
    static std::uint32_t At(TPVBitmap& picture, double fx, double fy)
    {
        return Rgb(picture.GetPixel24(static_cast<int>(fx * (picture.GetWidth() - 1)),
                                      static_cast<int>(fy * (picture.GetHeight() - 1))));
    }

    static QByteArray Bytes(TPVBitmap& picture)
    {
        QByteArray bytes;
        // Copies row by row and only the pixels, because padding at the end of a scanline could
        // differ between equal pictures. It relies on three bytes per pixel.
        for (int y = 0; y < picture.GetHeight(); ++y)
            bytes.append(reinterpret_cast<const char*>(picture.Scanline(y)), picture.GetWidth() * 3);
        return bytes;
    }

    /// Named for the scale it is taken at, beside the others.
    QString Screenshot(const QString& name) const
    {
        // A scale of 1.5 adds "@1.5x" to the name, while an unset scale or "1" adds nothing, so
        // runs at different scales do not overwrite each other.
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name +
               (scale.isEmpty() || scale == "1" ? QString() : "@" + scale + "x") + ".png";
    }

    static bool BackgroundShown(WindowDriver& dialog)
    {
        return dialog.Find<TColorComboBox>("cmbBackground").isVisible();
    }
};

TEST_F(PictureTransformDialogTest, AnswersTheCounterClockwiseAngleOrTheMirrorOfTheChoice)
{
    const QString file = WritePicture();
    // The angle is typed clockwise and answered counter-clockwise as 360 minus the value, without
    // reduction to one turn: 90 gives 270, -90 gives 450 and 0 gives 360.
    const struct {
        const char* Choice;
        const char* Degrees;  ///< typed into the angle; null leaves it
        int Expected;
    } cases[] = {
        {"rbRotate", nullptr, 270},
        {"rbRotate", "-90", 450},
        {"rbRotate", "360", 0},
        {"rbRotate", "0", 360},
        {"rbRotate", "45", 315},
        {"rbFlipHorizontal", nullptr, kTransformFlipHorizontal},
        {"rbFlipVertical", nullptr, kTransformFlipVertical},
    };
    for (const auto& c : cases) {
        const ExpectedDialog dialog([&](WindowDriver& d) {
            EXPECT_EQ(d.Window().windowTitle(), "Transform Image");
            EXPECT_EQ(d.Find<QSpinBox>("edtDegrees").value(), 90);
            if (c.Degrees)
                d.Type("edtDegrees", c.Degrees);
            d.Click(c.Choice);
            d.Accept();
        });
        // Starts from a colour the dialog does not open with, so the black found afterwards must
        // have been written by the call.
        TColor background = 0x123456;
        EXPECT_EQ(PromptToTransformImage(file, background), c.Expected)
            << c.Choice << " " << (c.Degrees ? c.Degrees : "");
        EXPECT_EQ(background, 0u) << "the colour box opens at black";
    }

    const ExpectedDialog cancelled([](WindowDriver& d) {
        d.Type("edtDegrees", "45");
        // Red is picked before Cancel so that the white expected below can be neither the user's
        // choice nor the black passed in.
        d.Pick("cmbBackground", "Red");
        d.Cancel();
    });
    TColor background = 0;
    EXPECT_EQ(PromptToTransformImage(file, background), kTransformCancelled);
    EXPECT_EQ(background, 0xFFFFFFu) << "white when cancelled";
}

TEST_F(PictureTransformDialogTest, ThePreviewFollowsTheChoiceOnThePictureAsLoaded)
{
    const QString file = WritePicture();
    const ExpectedDialog dialog([&](WindowDriver& d) {
        // Taken once and used to the end, so the previews must change this bitmap in place.
        TPVBitmap& shown = Shown(d);
        // The view is empty until the picture has been loaded, and the samples below need pixels
        // to read.
        ASSERT_TRUE(d.WaitFor([&] { return shown.GetWidth() > 0; }, "the preview"));
        // Turned right by a quarter as it opens (90 clockwise): the green top row is now the right column.
        EXPECT_LT(shown.GetWidth(), shown.GetHeight());
        // After the turn the picture is 40 wide, so 0.99 falls on column 38, inside the green band
        // of columns 36 to 39.
        EXPECT_EQ(At(shown, 0.99, 0.5), 0x00FF00u);
        EXPECT_EQ(At(shown, 0.5, 0.2), 0xFF0000u) << "the left half is on top";
        EXPECT_FALSE(BackgroundShown(d));

        d.Click("rbFlipHorizontal");
        EXPECT_GT(shown.GetWidth(), shown.GetHeight());
        // The mirror is made from the loaded picture and not from the turned preview before it:
        // the shape is wide again and the green row is still on top.
        EXPECT_EQ(At(shown, 0.2, 0.5), 0x0000FFu) << "blue is on the left";
        EXPECT_EQ(At(shown, 0.5, 0.0), 0x00FF00u);
        d.Click("rbFlipVertical");
        EXPECT_EQ(At(shown, 0.2, 0.5), 0xFF0000u);
        EXPECT_EQ(At(shown, 0.5, 1.0), 0x00FF00u) << "the green row is at the bottom";

        // Clicking the label is choosing to turn; a whole turn shows the picture as loaded, after any number of
        // previews in between.
        TPictavoProc& proc = View(d).GetProc();
        // Typing an angle also selects the turn, which was not the choice after the vertical
        // mirror.
        d.Type("edtDegrees", "360");
        EXPECT_TRUE(d.Find<QRadioButton>("rbRotate").isChecked());
        const QByteArray loaded = Bytes(shown);
        // A turn by 45 degrees resamples and enlarges the picture. If a preview were built on the
        // one before, the bytes could not return to those of the loaded picture.
        for (const char* degrees : {"180", "-90", "45", "360"})
            d.Type("edtDegrees", degrees);
        EXPECT_EQ(Bytes(shown), loaded);
        EXPECT_EQ(proc.UndoCount(), 1) << "the loaded picture is the one step";

        d.Type("edtDegrees", "45");
        EXPECT_TRUE(BackgroundShown(d));
        d.Pick("cmbBackground", "Yellow");
        // At 45 degrees the corner lies outside the turned picture, so it shows the fill colour
        // alone.
        EXPECT_EQ(At(shown, 0, 0), 0xFFFF00u) << "the corners take the colour";
        d.Click("rbFlipVertical");
        // Mirrors leave no corners to fill, so the colour box goes even though the angle is still
        // 45, and it returns with the turn.
        EXPECT_FALSE(BackgroundShown(d));
        QTest::mouseClick(&d.Find<QLabel>("lblDegrees"), Qt::LeftButton);
        EXPECT_TRUE(d.Find<QRadioButton>("rbRotate").isChecked());
        EXPECT_TRUE(BackgroundShown(d));
        d.SaveScreenshot(Screenshot("transform-image-45"));
        d.Cancel();
    });
    TColor background = 0;
    // The answer is not looked at: the checks are made inside the script, which ends by
    // cancelling.
    PromptToTransformImage(file, background);
}

}  // namespace
