// The preview dialog call of the processing component: what it hands the dialog, how it writes the dialog's result
// back, and that it finishes on every way out. The dialog here is the tests' own, which changes its source picture
// as a script says and answers OK or Cancel.
#include "imaging/bitmap.h"
#include "imaging/preview_dialog_call.h"
#include "imaging/preview_dialog_params.h"
#include "imaging/processing_component.h"
#include "tests/imaging/support/test_processing_view.h"
#include "tests/support/program_test.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

/// What the tests' dialog saw and does.
struct DialogScript {
    std::function<void(TPVBitmap& source)> Change;  ///< Applied to the source picture before the answer.
    bool Ok = true;
    bool LockPreview = false;
    QString UndoCaption = "Contrast/Brightness";
    QSize Size{600, 500};
    // What the call handed over.
    int Made = 0;
    // Empty until the first dialog is made, so a test may dereference it only after a call that
    // opened one.
    std::optional<TPVPreviewDialogSetup> Setup;
    // A copy, because the dialog owns its source picture and takes it along when it is destroyed.
    // It stays null if the call never reports a source picture.
    std::unique_ptr<TPVBitmap> Received;
};

// Stands in for the real dialog and shows no window. The call fills SourcePicture, announces it
// through SourcePictureChanged, then runs Execute. What a test wants to read later goes into the
// script, which outlives the dialog.
class ScriptedDialog : public TPVPreviewDialog {
public:
    explicit ScriptedDialog(DialogScript& script) : script_(script) {}
    TPVBitmap& SourcePicture() override { return source_; }
    // The copy is taken here and not in Execute, so it shows the picture as handed over, before
    // Change touches it.
    void SourcePictureChanged() override { script_.Received = TPVBitmap::CreateCopy(source_); }
    bool Execute() override
    {
        // The change is applied whatever the answer, so a Cancel also leaves a changed source
        // picture behind for the call to ignore.
        if (script_.Change)
            script_.Change(source_);
        return script_.Ok;
    }
    QString UndoCaption() override { return script_.UndoCaption; }
    bool LockPreview() override { return script_.LockPreview; }
    QSize DialogSize() override { return script_.Size; }

private:
    DialogScript& script_;
    TPVBitmap source_;
};

class ScriptedDialogs : public TPVPreviewDialogs {
public:
    DialogScript Script;
    std::unique_ptr<TPVPreviewDialog> MakePreviewDialog(const TPVPreviewDialogSetup& setup) override
    {
        ++Script.Made;
        // Each new dialog replaces the setup of the one before, so after two calls the tests see
        // the second call's settings.
        Script.Setup.emplace(setup);
        return std::make_unique<ScriptedDialog>(Script);
    }
};

// Gives each test a 40 x 30 pattern picture in a view attached to the component, the scripted
// dialogs in place of the program's, and a count of the finish events.
class PreviewDialogCall : public ProgramTest {
protected:
    PreviewDialogCall()
    {
        view.Picture().Assign(*PatternBitmap(40, 30));
        proc.SetAttachedPictavo(&view);
        proc.OnFinishWork = [this](TPictavoProc&) { ++finished; };
    }

    // Declared before script, which refers into it: members are initialised in the order of their
    // declaration. For the same reason view comes before proc, so that proc is destroyed first,
    // while its attached view still exists.
    ScriptedDialogs& dialogs = Provide<TPVPreviewDialogs, ScriptedDialogs>();
    DialogScript& script = dialogs.Script;
    TestProcessingView view;
    TPictavoProc proc;
    int finished = 0;
};

}  // namespace

TEST(PreviewDialogStartSize, TakesTheGivenSizeThenTheRememberedOneThenTheFormsAtTheScreensDpi)
{
    TIPDialogParams params;
    // Width and height are settled separately. A given value above zero wins, even 1; with -1 or 0
    // the remembered value counts, and if that is 0 too, the form's 548 or 454 scaled by dpi / 96.
    // At 144 dpi the remembered 700 stays unscaled, while the height becomes 454 x 1.5 = 681.
    const struct {
        int width, height, rememberedWidth, rememberedHeight;
        double dpi;
        QSize expected;
    } cases[] = {
        {-1, -1, 0, 0, 120, {685, 567}},  // 548 x 1.25 and 454 x 1.25 truncated
        {-1, -1, 0, 0, 96, {548, 454}},     {-1, -1, 700, 0, 144, {700, 681}},
        {640, 0, 700, 520, 96, {640, 520}}, {1, 1, 700, 520, 96, {1, 1}},
    };
    for (const auto& c : cases) {
        params.DIALOG_WIDTH = c.rememberedWidth;
        params.DIALOG_HEIGHT = c.rememberedHeight;
        EXPECT_EQ(PreviewDialogStartSize(c.width, c.height, params, c.dpi), c.expected)
            << c.width << " " << c.rememberedWidth << " " << c.dpi;
    }
}

TEST_F(PreviewDialogCall, APictureOfOnePixelOpensNoDialogAnswersFalseAndStillFinishes)
{
    view.Picture().Allocate(1, 1, pv24RGB);
    EXPECT_FALSE(proc.DoPreviews(ppeAllPages, true, -1, -1, -1, -1));
    EXPECT_EQ(script.Made, 0);
    EXPECT_EQ(finished, 1);
}

TEST_F(PreviewDialogCall, CancelLeavesThePictureAndTheUndoListButFinishes)
{
    const auto before = TPVBitmap::CreateCopy(view.Picture());
    script.Ok = false;
    // Blackens the source picture before the Cancel. If the dialog worked on the view's own
    // picture and not on a copy, the comparison with before would fail.
    script.Change = [](TPVBitmap& source) { source.Fill(0); };
    EXPECT_FALSE(proc.DoPreviews(ppeContrast, true, -1, -1, -1, -1));
    EXPECT_EQ(script.Made, 1);
    EXPECT_TRUE(SamePixels(view.Picture(), *before));
    EXPECT_EQ(proc.UndoCount(), 0);
    EXPECT_EQ(finished, 1);
}

TEST_F(PreviewDialogCall, HandsTheDialogItsSettingsAndKeepsItsSizeAndLockPreviewForTheNextCall)
{
    proc.SetPreviewsParams(prppShowResetButton | prppResetSelectedTab);
    proc.SetBackground(0x123456);
    proc.FilterFolder = Path("filters");
    script.LockPreview = true;
    // The width is given but not the height, and a position is given, which is why the dialog is
    // expected at (10, 20) and not centred.
    ASSERT_TRUE(proc.DoPreviews(ppeContrast | ppeHSV, false, 500, -1, 10, 20));
    const TPVPreviewDialogSetup& setup = *script.Setup;
    EXPECT_EQ(setup.Effects, ppeContrast | ppeHSV);
    EXPECT_FALSE(setup.Sizeable);
    EXPECT_EQ(setup.Size.width(), 500);
    EXPECT_FALSE(setup.Centred);
    EXPECT_EQ(setup.Position, QPoint(10, 20));
    EXPECT_EQ(setup.Background, 0x123456u);
    // The setup is filled before the dialog runs, so the tick the script makes does not show here,
    // only in the next call's setup.
    EXPECT_FALSE(setup.LockPreview);
    EXPECT_TRUE(setup.ShowResetButton);
    EXPECT_FALSE(setup.HardReset);
    EXPECT_FALSE(setup.ResetAllPages);
    EXPECT_EQ(setup.FilterFolder, Path("filters"));
    EXPECT_EQ(setup.AttachedView, &view);
    // Ticked at OK: the next dialog starts locked; the dialog's size is remembered.
    EXPECT_EQ(proc.GetPreviewsParams(), prppShowResetButton | prppResetSelectedTab | prppDefaultLockPreview);
    // What is remembered is the size the dialog reports when it closes, 600 x 500, not the width
    // of 500 that was asked for.
    EXPECT_EQ(proc.DialogParams().DIALOG_WIDTH, 600);
    EXPECT_EQ(proc.DialogParams().DIALOG_HEIGHT, 500);
    // The second call starts locked from the first one's tick, and unticking it must clear the
    // flag again without touching the other two.
    script.LockPreview = false;
    ASSERT_TRUE(proc.DoPreviews(ppeContrast, true, -1, -1, -1, -1));
    EXPECT_TRUE(script.Setup->LockPreview);
    EXPECT_TRUE(script.Setup->Centred);
    EXPECT_EQ(script.Setup->Size, QSize(600, 500));
    EXPECT_EQ(proc.GetPreviewsParams(), prppShowResetButton | prppResetSelectedTab);
    EXPECT_EQ(finished, 2);
}

TEST_F(PreviewDialogCall, WithoutASelectionThePictureTakesTheResultsSizeInOneUndoStep)
{
    const auto before = TPVBitmap::CreateCopy(view.Picture());
    script.UndoCaption = "Rotate,Resize";
    // As a rotation by 90 degrees would: the result is 30 x 40.
    script.Change = [](TPVBitmap& source) {
        // The expected picture below is built by a second call of PatternBitmap(30, 40), so the
        // test relies on equal sizes giving equal patterns.
        const auto turned = PatternBitmap(30, 40);
        source.Assign(*turned);
    };
    ASSERT_TRUE(proc.DoPreviews(ppeAllPages, true, -1, -1, -1, -1));
    EXPECT_TRUE(SamePixels(*script.Received, *before));
    EXPECT_TRUE(SamePixels(view.Picture(), *PatternBitmap(30, 40)));
    ASSERT_EQ(proc.UndoCount(), 1);
    EXPECT_EQ(proc.GetUndoCaption(0), "Rotate,Resize");
    proc.Undo();
    EXPECT_TRUE(SamePixels(view.Picture(), *before));
}

TEST_F(PreviewDialogCall, WithASelectionTheDialogGetsItsBoxAndTheResultGoesBackThroughTheMask)
{
    const auto before = TPVBitmap::CreateCopy(view.Picture());
    // Left 5, top 6, width 10 and height 8: the selection covers columns 5 to 14 and rows 6 to 13.
    view.SelectBox(5, 6, 10, 8);
    script.Change = [](TPVBitmap& source) { source.Fill(0); };
    ASSERT_TRUE(proc.DoPreviews(ppeContrast, true, -1, -1, -1, -1));
    ASSERT_EQ(script.Received->GetWidth(), 10);
    ASSERT_EQ(script.Received->GetHeight(), 8);
    EXPECT_EQ(script.Received->GetPixel24(0, 0), before->GetPixel24(5, 6));
    EXPECT_EQ(view.Picture().GetWidth(), 40);
    // The first and last selected pixels and one inside must be black.
    for (const auto& [x, y] : {std::pair{5, 6}, {14, 13}, {9, 9}})
        EXPECT_EQ(view.Picture().GetPixelAsRGB(x, y), CreateRGB(0, 0, 0)) << x << "," << y;
    // Just left of the selection, just right of it, just below it, and the far corner: all must
    // keep their colours.
    for (const auto& [x, y] : {std::pair{4, 6}, {15, 13}, {5, 14}, {0, 0}})
        EXPECT_EQ(view.Picture().GetPixel24(x, y), before->GetPixel24(x, y)) << x << "," << y;
}

// A picture of palette indexes reaches the dialog in its own colours.
TEST_F(PreviewDialogCall, APalettePictureReachesTheDialogInItsOwnColours)
{
    TPVBitmap& picture = view.Picture();
    picture.Allocate(4, 2, pv8p);
    picture.SetPaletteColor(0, 0x0000FF);
    picture.SetPaletteColor(1, 0x00FF00);
    picture.SetPaletteColor(2, 0xFF0000);
    for (int x = 0; x < 4; ++x) {
        // Row 0 gets the indexes 0, 1, 2, 0 and row 1 only index 2, so the pixel (3, 1) tells the
        // rows apart: above it lies index 0.
        picture.SetPixel8(x, 0, static_cast<std::uint8_t>(x % 3));
        picture.SetPixel8(x, 1, 2);
    }
    // Only the handing over matters here, so the answer is Cancel and nothing is written back.
    script.Ok = false;
    proc.DoPreviews(ppeContrast, true, -1, -1, -1, -1);
    TPVBitmap& received = *script.Received;
    ASSERT_EQ(received.GetPixelFormat(), pv24RGB);
    EXPECT_EQ(received.GetPixelAsRGB(0, 0), CreateRGB(0, 0, 255));
    EXPECT_EQ(received.GetPixelAsRGB(1, 0), CreateRGB(0, 255, 0));
    EXPECT_EQ(received.GetPixelAsRGB(2, 0), CreateRGB(255, 0, 0));
    EXPECT_EQ(received.GetPixelAsRGB(3, 1), CreateRGB(255, 0, 0));
}

TEST_F(PreviewDialogCall, AnAlphaChannelGoesToTheDialogAndComesBackAtTheResultsSize)
{
    TPVBitmap& picture = view.Picture();
    TPVBitmap* alpha = picture.GetAlphaChannel();
    alpha->Fill(255);
    alpha->SetPixel8(2, 3, 40);
    // Cleared by hand to match the 40 just written; the end of the test expects it still cleared
    // after the round trip.
    alpha->Full = false;
    script.Change = [](TPVBitmap& source) {
        // A failed ASSERT leaves only this lambda. The dialog would still answer OK and the test
        // would go on to its own checks.
        ASSERT_TRUE(source.HasAlphaChannel());
        EXPECT_EQ(source.GetAlphaChannel()->GetPixel8(2, 3), 40);
        // The new size applies to the alpha channel as well: it is filled and marked after this,
        // and must come back 20 wide.
        source.Allocate(20, 10, pv24RGB);
        source.Fill(0);
        source.GetAlphaChannel()->Fill(255);
        source.GetAlphaChannel()->SetPixel8(1, 1, 7);
    };
    ASSERT_TRUE(proc.DoPreviews(ppeResize, true, -1, -1, -1, -1));
    ASSERT_EQ(picture.GetWidth(), 20);
    ASSERT_TRUE(picture.HasAlphaChannel());
    EXPECT_EQ(picture.GetAlphaChannel()->GetWidth(), 20);
    EXPECT_EQ(picture.GetAlphaChannel()->GetPixel8(1, 1), 7);
    EXPECT_FALSE(picture.GetAlphaChannel()->Full);
}

// Does without the fixture, so no dialogs are provided and no view is attached; the component
// works on its own bitmap. The finish event must still come exactly once.
TEST(PreviewDialogCallWithoutWindows, AnswersFalseAndFinishes)
{
    ProgramState program;
    TPictavoProc proc;
    proc.WorkBitmap()->Assign(*PatternBitmap(10, 10));
    int finished = 0;
    proc.OnFinishWork = [&](TPictavoProc&) { ++finished; };
    EXPECT_FALSE(proc.DoPreviews(ppeAllPages, true, -1, -1, -1, -1));
    EXPECT_EQ(finished, 1);
}
