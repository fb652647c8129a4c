// The preview dialog's wave, morph, rotate, FFT, gamma, sharpen, resize and soft-shadow pages in the real dialog:
// each opens and applies, and their controls follow each other as the user types.
#include "imaging/bitmap.h"
#include "imaging/preview_dialog_call.h"
#include "imaging/preview_dialog_params.h"
#include "imaging/processing_component.h"
#include "tests/imaging/support/test_processing_view.h"
#include "tests/ui/support/window_driver.h"
#include "ui/imaging/pictavo_view.h"
#include "ui/imaging/preview_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Packs red into bits 16 to 23, green into 8 to 15 and blue into the lowest byte, each wrapped to
// a byte. At (10, 20) red is 30, green 100 and blue 70 + 260 = 330, which wraps to 74, giving
// 0x1E644A. Direct neighbours differ, so a picture shifted by a single pixel no longer matches.
std::uint32_t PatternColour(int x, int y)
{
    return (static_cast<std::uint32_t>((x * 3) & 0xFF) << 16) | (static_cast<std::uint32_t>((y * 5) & 0xFF) << 8) |
           static_cast<std::uint32_t>((x * 7 + y * 13) & 0xFF);
}

/// The dialog offering the pages of effects for a pattern picture, shown.
struct OpenDialog {
    /// The picture's pixels are the pattern; prepare may give it more, such as an alpha channel.
    /// kept: the settings that an earlier opening left.
    OpenDialog(std::uint32_t effects, int width, int height, const std::function<void(TPVBitmap&)>& prepare = {},
               const TIPDialogParams* kept = nullptr)
    {
        if (kept)
            params = *kept;
        // The tests read params and history back from this object after OK, so the dialog works on
        // these members and not on private ones. Kept settings therefore have to be in params
        // before the dialog is built from it.
        dialog = std::make_unique<TfPreviews>(TPVPreviewDialogSetup{
            .Component = component, .Params = params, .History = history, .Effects = effects, .Size = {548, 454}});
        TPVBitmap& source = dialog->SourcePicture();
        source.Allocate(width, height, pv24RGB);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                source.SetPixel24(x, y, PatternColour(x, y));
        // Runs after the pattern is drawn and before the dialog is told of the picture, so that an
        // alpha channel added here already counts when the page sets up its controls.
        if (prepare)
            prepare(source);
        // The pixels were written straight into the dialog's own bitmap, so the dialog has to be
        // told once they are complete, and before the window is driven.
        dialog->SourcePictureChanged();
        window = std::make_unique<WindowDriver>(*dialog);
    }

    template <typename T>
    T& Control(const char* name)
    {
        return window->Find<T>(name);
    }

    /// Presses OK; answers the source picture, which then holds the result.
    TPVBitmap& Ok()
    {
        // The returned reference is to a bitmap that the dialog holds, so it may be used only
        // while this OpenDialog lives.
        window->Click("OkButton");
        return dialog->SourcePicture();
    }

    // The order of the members matters: they are destroyed from the last to the first, so the
    // driver goes before the dialog it drives, and the dialog before the component, settings and
    // history it was given.
    TPictavoProc component;
    TIPDialogParams params;
    QStringList history;
    std::unique_ptr<TfPreviews> dialog;
    std::unique_ptr<WindowDriver> window;
};

bool IsPattern(TPVBitmap& picture, int width, int height)
{
    // The size is compared first: a resized picture counts as changed, and the loops below then
    // read no pixel outside the bitmap.
    if (picture.GetWidth() != width || picture.GetHeight() != height)
        return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (const TPVRGB p = picture.GetPixel24(x, y);
                (static_cast<std::uint32_t>(p.r) << 16 | p.g << 8 | p.b) != PatternColour(x, y))
                return false;
    return true;
}

void SaveScreenshot(QWidget& window, const QString& name)
{
    // One temporary folder serves the whole run and is removed at its end. A folder named by the
    // environment variable takes its place and must already exist, since saving an image creates
    // no folders.
    static QTemporaryDir scratch;
    const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS", scratch.path());
    EXPECT_TRUE(window.grab().save(folder + '/' + QString("%1@%2x.png").arg(name).arg(window.devicePixelRatio())));
}

TEST(PreviewEffectPagesDialog, EachPageOpensAppliesAndDescribesWhatItDid)
{
    // Whether a page leaves a history line and whether it alters pixels are separate matters: a
    // rotation by 0 and a gamma of 1 are recorded although the picture stays as it was. The soft
    // shadow does neither here, because the pattern picture has no alpha channel.
    const struct {
        std::uint32_t effect;
        const char* page;
        const char* description;  ///< Empty: nothing applied.
        bool changes;
    } cases[] = {{ppeWave, "WavePage", "Wave 10 10 0 0", true},
                 {ppeMorphFilters, "MorphPage", "Morph 1 0", true},
                 {ppeRotate, "RotatePage", "Rotate 0", false},
                 {ppeFFT, "FftPage", "FFT  GRAYSCALE  (-1,-1,-1,-1)", true},
                 {ppeGammaCorrection, "GammaPage", "GammaCorrection 1 RGB", false},
                 {ppeSharpen, "SharpenPage", "Sharpen 1 4", true},
                 {ppeResize, "ResizePage", "Resize 50%", true},
                 {ppeSoftShadow, "SoftShadowPage", "", false}};
    for (const auto& [effect, page, description, changes] : cases) {
        // A new dialog for each case starts with an empty history and default settings, so the
        // exact comparison below sees the line of this page alone.
        OpenDialog open(effect, 120, 90);
        auto& tabs = open.Control<QTabWidget>("PageControl1");
        ASSERT_NE(tabs.currentWidget(), nullptr) << page;
        EXPECT_EQ(tabs.currentWidget()->objectName(), page);
        SaveScreenshot(*open.dialog, QString("preview-page-%1").arg(page));
        TPVBitmap& result = open.Ok();
        EXPECT_EQ(open.dialog->result(), QDialog::Accepted) << page;
        EXPECT_EQ(!IsPattern(result, 120, 90), changes) << page;
        if (*description)
            EXPECT_EQ(open.history, QStringList{description}) << page;
        else
            EXPECT_TRUE(open.history.isEmpty()) << page << ": " << open.history.join('|').toStdString();
    }
}

TEST(PreviewEffectPagesDialog, TheRotationEditTurnsByWholeDegreesAndShowsTheBackgroundForOddTurns)
{
    OpenDialog open(ppeRotate, 80, 60);
    auto& edit = open.Control<QLineEdit>("edtRotate");
    auto& panel = open.Control<QWidget>("pnlBackgroundColor");
    EXPECT_TRUE(panel.isHidden());
    open.window->Type("edtRotate", "90");
    // The slider counts hundredths of a degree, so 90 degrees are 9000.
    EXPECT_EQ(open.Control<QSlider>("TrackBarRotate").value(), 9000);
    EXPECT_TRUE(panel.isHidden()) << "a quarter turn uncovers nothing";
    open.window->Type("edtRotate", "45");
    EXPECT_FALSE(panel.isHidden());
    SaveScreenshot(*open.dialog, "preview-page-RotatePage-45");
    open.window->Type("edtRotate", "12.6");
    // The edit rounds 12.6 to 13, while the slider keeps the typed value as 1260. The history and
    // the stored angle below follow the rounded 13.
    EXPECT_EQ(edit.text(), "13");
    EXPECT_EQ(open.Control<QSlider>("TrackBarRotate").value(), 1260);
    TPVBitmap& result = open.Ok();
    EXPECT_EQ(open.history, QStringList{"Rotate 13"});
    // Turned by 13 degrees, the 80 by 60 picture needs about 80 * sin 13 + 60 * cos 13 = 18 + 58 =
    // 76 rows, so the result must be higher than the source.
    EXPECT_GT(result.GetHeight(), 60);
    EXPECT_EQ(open.params.ROTATE_ANGLE, 13);
}

TEST(PreviewEffectPagesDialog, ResizeOfHalfAPictureKeepingItsAspect)
{
    OpenDialog open(ppeResize, 400, 300);
    // From 100 % back to 50 %, as the user types it.
    open.window->Type("edtNewWidthPercent", "100");
    // Only the width's percentage is typed; the height follows because the aspect is kept.
    EXPECT_EQ(open.Control<QSpinBox>("edtNewHeight").value(), 300);
    open.window->Type("edtNewWidthPercent", "50");
    // Half of 400 by 300 is 200 by 150, and the pixel fields and the other percentage must all
    // agree with the one field that was typed.
    EXPECT_EQ(open.Control<QSpinBox>("edtNewWidth").value(), 200);
    EXPECT_EQ(open.Control<QSpinBox>("edtNewHeight").value(), 150);
    EXPECT_EQ(open.Control<QSpinBox>("edtNewHeightPercent").value(), 50);
    TPVBitmap& result = open.Ok();
    EXPECT_EQ(result.GetWidth(), 200);
    EXPECT_EQ(result.GetHeight(), 150);
    EXPECT_EQ(open.history, QStringList{"Resize 50%"});
}

TEST(PreviewEffectPagesDialog, SoftShadowWithoutAnAlphaChannelOffersNothing)
{
    OpenDialog open(ppeSoftShadow, 80, 60);
    EXPECT_FALSE(open.Control<QSpinBox>("edtShadowRadius").isEnabled());
    EXPECT_FALSE(open.Control<QWidget>("cmbShadowPosition").isEnabled());
    EXPECT_FALSE(open.Control<QSpinBox>("edtShadowOffset").isEnabled());
    // OK is still accepted with the controls disabled, but it must leave both the pixels and the
    // history alone.
    TPVBitmap& result = open.Ok();
    EXPECT_TRUE(IsPattern(result, 80, 60));
    EXPECT_TRUE(open.history.isEmpty());
}

TEST(PreviewEffectPagesDialog, SoftShadowOfATransparentPictureCastsItTowardsThePosition)
{
    // A picture with a transparent border: its shadow falls to the bottom right and widens the picture.
    OpenDialog open(ppeSoftShadow, 60, 40, [](TPVBitmap& source) {
        TPVBitmap* alpha = source.GetAlphaChannel();
        // The whole channel is made transparent first and the opaque block set afterwards; in the
        // other order the fill would wipe the block out.
        alpha->Fill(0);
        alpha->FillRect(10, 10, 49, 29, 255);
        alpha->Full = false;
    });
    EXPECT_TRUE(open.Control<QSpinBox>("edtShadowOffset").isEnabled());
    SaveScreenshot(*open.dialog, "preview-page-SoftShadowPage-alpha");
    TPVBitmap& result = open.Ok();
    EXPECT_EQ(open.history, QStringList{"Add Soft Shadow 3 3"});
    EXPECT_GT(result.GetWidth(), 60);
}

TEST(PreviewEffectPagesDialog, AZoneDraggedOnTheSpectrumIsClearedAndKeptForTheNextOpening)
{
    OpenDialog open(ppeFFT, 160, 120);
    auto& spectrum = static_cast<TPictavoView&>(open.Control<QAbstractScrollArea>("PictavoView1"));
    TPVBitmap& preview = *open.dialog->PreviewView().GetPVBitmap();
    // A copy is needed because preview refers to the view's live bitmap, which the page changes;
    // comparing it with itself would prove nothing.
    auto before = TPVBitmap::CreateCopy(preview);
    // A drag around the centre of the spectrum, where its low frequencies lie, selects them.
    const int n = spectrum.GetPVBitmap()->GetWidth();
    // The corners are chosen in spectrum pixels and converted to viewport positions, so the drag
    // hits the same frequencies whatever the view's zoom or scroll position. Half the width serves
    // as the centre on both axes.
    const QPoint from(spectrum.BitmapToClientX(n / 2 - 6), spectrum.BitmapToClientY(n / 2 - 6));
    const QPoint to(spectrum.BitmapToClientX(n / 2 + 6), spectrum.BitmapToClientY(n / 2 + 6));
    const auto drag = [&] {
        QTest::mousePress(spectrum.viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(spectrum.viewport(), (from + to) / 2);
        QTest::mouseMove(spectrum.viewport(), to);
        QTest::mouseRelease(spectrum.viewport(), Qt::LeftButton, {}, to);
    };
    drag();
    // The steps that follow need a zone, so the test stops here if the drag made none.
    ASSERT_TRUE(spectrum.IsSelected());
    open.window->Click("Clear");
    EXPECT_FALSE(SamePixels(preview, *before)) << "the preview lost its low frequencies";
    EXPECT_TRUE(spectrum.IsSelected()) << "showing the spectrum keeps the zone";
    SaveScreenshot(*open.dialog, "preview-page-FftPage-zone");
    // Reset removes the zone and shows the picture as it was before; a zone drawn again is what OK keeps.
    open.window->Click("Button7");
    EXPECT_FALSE(spectrum.IsSelected());
    EXPECT_TRUE(SamePixels(preview, *before));
    drag();
    ASSERT_TRUE(spectrum.IsSelected());

    open.Ok();
    ASSERT_EQ(open.history.size(), 1);
    EXPECT_TRUE(open.history[0].startsWith("FFT  GRAYSCALE  (")) << open.history[0].toStdString();
    // An untouched page records -1 for each of the four bounds, so no -1 may appear once a zone
    // was drawn.
    EXPECT_FALSE(open.history[0].contains("-1"));
    // The drag began at n / 2 - 6; two pixels are allowed for rounding between client and bitmap
    // positions. With an n of 256 the drag starts at 122 and any left bound from 120 up passes.
    EXPECT_GE(open.params.FFT_LEFT(), n / 2 - 8);
    EXPECT_FALSE(open.params.SelectionStream().isEmpty());

    // The next opening shows the same zone.
    OpenDialog again(ppeFFT, 160, 120, {}, &open.params);
    auto& kept = static_cast<TPictavoView&>(again.Control<QAbstractScrollArea>("PictavoView1"));
    EXPECT_TRUE(kept.IsSelected());
    EXPECT_EQ(kept.GetSelectionMask().X1, open.params.FFT_LEFT());
}

TEST(PreviewEffectPagesDialog, AKeptRectangleOfTheSpectrumIsSelectedExactly)
{
    // Kept bounds are inclusive; the selection made from them has the same bounds, not one pixel less.
    TIPDialogParams kept;
    // Just the four bounds are set here and no selection stream, so the zone has to be built from
    // the numbers alone.
    kept.SetFFTLeft(20);
    kept.SetFFTTop(30);
    kept.SetFFTRight(40);
    kept.SetFFTBottom(50);
    OpenDialog open(ppeFFT, 160, 120, {}, &kept);
    auto& spectrum = static_cast<TPictavoView&>(open.Control<QAbstractScrollArea>("PictavoView1"));
    ASSERT_TRUE(spectrum.IsSelected());
    TPVMask& zone = spectrum.GetSelectionMask();
    // A QRect made from two corner points includes both, so this compares the bounds exactly: 20
    // to 40 is 21 columns.
    EXPECT_EQ(QRect(QPoint(zone.X1, zone.Y1), QPoint(zone.X2, zone.Y2)), QRect(QPoint(20, 30), QPoint(40, 50)));
    open.Ok();
    // Opening and confirming without a change must store the same bounds; otherwise the zone would
    // shrink with each opening.
    EXPECT_EQ(open.params.FFT_RIGHT(), 40);
    EXPECT_EQ(open.params.FFT_BOTTOM(), 50);
}

}  // namespace
