// The processing preview dialog on a real window: its pages open and apply, the preview follows the settings (at
// once, after the deferred wait, or on Preview), results stack into one undo step, Reset, the layout, and the first
// eight pages' own behaviour.
#include "imaging/bitmap.h"
#include "imaging/convolution_filter.h"
#include "imaging/filter_registry.h"
#include "imaging/preview_dialog_params.h"
#include "imaging/processing_component.h"
#include "tests/ui/support/window_test.h"
#include "ui/imaging/hsv_box.h"
#include "ui/imaging/pictavo_view.h"
#include "ui/imaging/preview_dialog.h"
#include "ui/imaging/ruler_box.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

namespace {

QString ScreenshotPath(const QString& home, const QString& name)
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", home) + '/' + name;
}

/// Pixel (x, y) of the pattern: neighbours differ, and no channel is 0 or 255, so that every effect shows.
std::uint32_t PatternColour(int x, int y)
{
    return static_cast<std::uint32_t>(40 + x % 150) << 16 | static_cast<std::uint32_t>(40 + y % 150) << 8 |
           static_cast<std::uint32_t>(60 + (x * 7 + y * 13) % 120);
}

void FillPattern(TPVBitmap& bitmap, int width, int height)
{
    bitmap.Allocate(width, height, pv24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel24(x, y, PatternColour(x, y));
}

bool SamePicture(TPVBitmap& a, TPVBitmap& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetPixelAsRGB(x, y) != b.GetPixelAsRGB(x, y))
                return false;
    return true;
}

class PreviewDialogTest : public ProgramTest {
protected:
    PreviewDialogTest()
    {
        InitFilterRegistry();
        ProvidePreviewDialogs();
    }
    ~PreviewDialogTest() override { FreeFilterRegistry(); }

    /// A shown dialog with the offered pages on a pattern picture of the size.
    std::unique_ptr<TfPreviews> Open(std::uint32_t effects, int width = 120, int height = 90,
                                     const std::function<void(TPVPreviewDialogSetup&)>& adjust = {})
    {
        TPVPreviewDialogSetup setup{.Component = component, .Params = component.DialogParams(), .History = history};
        setup.Effects = effects;
        setup.Size = {548, 454};
        if (adjust)
            adjust(setup);
        auto dialog = std::make_unique<TfPreviews>(setup);
        FillPattern(dialog->SourcePicture(), width, height);
        dialog->SourcePictureChanged();
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    static TPVBitmap& Preview(TfPreviews& dialog) { return *dialog.PreviewView().GetPVBitmap(); }

    TPictavoProc component;
    QStringList history;
};

/// Lets the deferred preview's timer fire now, as its 250 ms would.
void FireTimer(QTimer& timer)
{
    ASSERT_TRUE(timer.isActive());
    ASSERT_EQ(timer.interval(), 250);
    timer.stop();
    ASSERT_TRUE(QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection));
}

/// Drags the grip of a horizontal ruler with the left button to the pixel along the ruler.
void DragGrip(TRulerBox& ruler, int grip, int toPixel)
{
    QPoint from;
    for (int y = 0; y < ruler.height() && from.isNull(); ++y)
        if (ruler.GetGripAt(ruler.GetGripPixelPos(grip), y) == grip)
            from = {ruler.GetGripPixelPos(grip), y};
    ASSERT_FALSE(from.isNull());
    QTest::mousePress(&ruler, Qt::LeftButton, {}, from);
    const QPoint to(toPixel, from.y());
    QMouseEvent move(QEvent::MouseMove, to, ruler.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&ruler, &move);
    QTest::mouseRelease(&ruler, Qt::LeftButton, {}, to);
}

}  // namespace

// Each of the first eight pages, offered alone: no tabs, its caption on the window, a setting changed through its
// controls and applied to the source on OK, with its description in the history.
TEST_F(PreviewDialogTest, EachPageAloneShowsNoTabsGivesItsCaptionAndAppliesOnOk)
{
    const struct {
        std::uint32_t effect;
        const char* caption;
        const char* description;
        std::function<void(WindowDriver&)> change;
    } cases[] = {
        {ppeContrast, "Contrast", "Contrast 30 Brightness 0",
         [](WindowDriver& w) { w.Find<QSlider>("TrackBar1").setValue(30); }},
        {ppeHSL, "HSL", "HSL 90 0 0", [](WindowDriver& w) { w.Type("Edit4", "90"); }},
        {ppeRGB, "RGB", "RGB 0 0 -40", [](WindowDriver& w) { w.Find<QSlider>("TrackBar8").setValue(-40); }},
        {ppeUserFilter, "User filter", "Filter 0/00/00/00/00/01/00/00/00/0",
         [](WindowDriver& w) {
             w.Find<QSpinBox>("FilterValue11").setValue(0);
             w.Find<QSpinBox>("FilterValue12").setValue(1);
         }},
        {ppeHSV, "HSV", "HSV 0 0 -30", [](WindowDriver& w) { w.Find<QSlider>("TrackBar11").setValue(-30); }},
        {ppeEqualization, "Equalization", "Threshold 0,0,0 255,255,255 HistEqualize 0,0,0 255,255,255 (Equalize)",
         [](WindowDriver& w) { w.Click("SpeedButton3"); }},
        {ppeBumpMap, "Bump map", "Bumpmap 60 45 60 60 0 255,255,255", [](WindowDriver&) {}},
        {ppeLens, "Lens", "Lens 60 45 60 60 1.7", [](WindowDriver&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        history.clear();
        auto dialog = Open(c.effect);
        WindowDriver window(*dialog);
        auto& pages = window.Find<QTabWidget>("PageControl1");
        EXPECT_FALSE(pages.tabBar()->isVisible());
        EXPECT_EQ(dialog->windowTitle(), c.caption);
        const auto before = TPVBitmap::CreateCopy(dialog->SourcePicture());
        c.change(window);
        window.Click("OkButton");
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_FALSE(SamePicture(dialog->SourcePicture(), *before));
        EXPECT_EQ(history, QStringList{c.description});
    }
    // Bit 0 offers every page, in tabs.
    auto dialog = Open(ppeAllPages);
    WindowDriver window(*dialog);
    EXPECT_TRUE(window.Find<QTabWidget>("PageControl1").tabBar()->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Preview");
}

TEST_F(PreviewDialogTest, WithLockPreviewABurstOfMovesGivesOnePreviewAndWithoutItNoneUntilPreview)
{
    auto dialog = Open(ppeContrast, 120, 90, [](TPVPreviewDialogSetup& s) { s.LockPreview = true; });
    WindowDriver window(*dialog);
    EXPECT_FALSE(window.Find<QPushButton>("PreviewButton").isVisible());
    const int previews = dialog->PreviewCount();
    for (int i = 0; i < 10; ++i)
        window.PressOn("TrackBar1", Qt::Key_Right);
    EXPECT_EQ(window.Find<QLineEdit>("Edit1").text(), "10");
    EXPECT_EQ(dialog->PreviewCount(), previews);
    FireTimer(dialog->PreviewTimer());
    EXPECT_EQ(dialog->PreviewCount(), previews + 1);
    EXPECT_FALSE(dialog->PreviewTimer().isActive());

    // Unlocked: nothing until Preview is pressed.
    window.Tick("chkLockPreview", false);
    const int unlocked = dialog->PreviewCount();
    for (int i = 0; i < 10; ++i)
        window.PressOn("TrackBar12", Qt::Key_Right);
    EXPECT_FALSE(dialog->PreviewTimer().isActive());
    EXPECT_EQ(dialog->PreviewCount(), unlocked);
    window.Click("PreviewButton");
    EXPECT_EQ(dialog->PreviewCount(), unlocked + 1);
}

// Copy Result to Source twice and OK: the picture of the component that opened the dialog changes by three
// applications in one undo step, captioned with the page's caption three times; Lock Preview ticked at OK is kept.
TEST_F(PreviewDialogTest, ResultToSourceStacksIntoOneUndoStepAndOkKeepsLockPreview)
{
    TPictavoView view;
    FillPattern(*view.GetPVBitmap(), 60, 40);
    view.Update();
    TPictavoProc& proc = view.GetProc();
    proc.SetPreviewsParams(prppShowResetButton);
    const auto before = TPVBitmap::CreateCopy(*view.GetPVBitmap());
    const ExpectedDialog script([](WindowDriver& dialog) {
        dialog.Find<QSlider>("TrackBar12").setValue(10);
        dialog.Click("ResultToSourceButton");
        // The page's controls go back to the stored settings after each copy.
        EXPECT_EQ(dialog.Find<QSlider>("TrackBar12").value(), 0);
        dialog.Find<QSlider>("TrackBar12").setValue(10);
        dialog.Click("ResultToSourceButton");
        dialog.Find<QSlider>("TrackBar12").setValue(10);
        dialog.Tick("chkLockPreview");
        dialog.Click("OkButton");
    });
    ASSERT_TRUE(proc.DoPreviews(ppeContrast, true, -1, -1, -1, -1));
    ASSERT_EQ(proc.UndoCount(), 1);
    EXPECT_EQ(proc.GetUndoCaption(0), "Contrast/Brightness,Contrast/Brightness,Contrast/Brightness");
    EXPECT_EQ(view.GetPVBitmap()->GetPixelAsRGB(3, 2).r, before->GetPixelAsRGB(3, 2).r + 30);
    EXPECT_EQ(proc.PreviewTexts, QStringList(3, "Contrast 0 Brightness 10"));
    EXPECT_TRUE(proc.GetPreviewsParams() & prppDefaultLockPreview);
    proc.Undo();
    EXPECT_TRUE(SamePicture(*view.GetPVBitmap(), *before));
}

TEST_F(PreviewDialogTest, ResetWithHardResetRestoresTheFactorySettings)
{
    component.DialogParams().CONTRAST_CONTRAST = 40;
    component.DialogParams().HSL_H = 20;
    auto dialog = Open(ppeAllPages);
    WindowDriver window(*dialog);
    EXPECT_EQ(window.Find<QSlider>("TrackBar1").value(), 40);
    window.Click("ResetButton");
    EXPECT_EQ(window.Find<QSlider>("TrackBar1").value(), 0);
    EXPECT_EQ(component.DialogParams().HSL_H, 0);
    // Every page is read again when next shown.
    window.Find<QTabWidget>("PageControl1").setCurrentIndex(2);
    EXPECT_EQ(window.Find<QSlider>("TrackBar2").value(), 0);
}

TEST_F(PreviewDialogTest, WideningTheFormBy100WidensEachViewBy50AndMovesThePreviewBy50)
{
    auto dialog = Open(ppeContrast);
    TPictavoView& source = dialog->SourceView();
    TPictavoView& preview = dialog->PreviewView();
    const int sourceWidth = source.width();
    const int previewLeft = preview.x();
    EXPECT_EQ(preview.width(), sourceWidth);
    dialog->resize(dialog->width() + 100, dialog->height());
    QTest::qWait(0);
    WindowDriver(*dialog).WaitFor([&] { return source.width() != sourceWidth; }, "the views to widen");
    EXPECT_EQ(source.width(), sourceWidth + 50);
    EXPECT_EQ(preview.width(), sourceWidth + 50);
    EXPECT_EQ(preview.x(), previewLeft + 50);
}

// The preview is the visible part of the source with the effect: scrolling the source renders the newly visible part
// and applies the effect again.
TEST_F(PreviewDialogTest, ScrollingTheSourceRendersTheNewlyVisiblePartAndAppliesAgain)
{
    component.DialogParams().CONTRAST_BRIGHTNESS = 20;
    auto dialog = Open(ppeContrast, 900, 700);
    TPictavoView& source = dialog->SourceView();
    source.SetZoom(100);
    const int previews = dialog->PreviewCount();
    source.SetViewXY(300, 200);
    EXPECT_GT(dialog->PreviewCount(), previews);
    const TPictavoView::RenderInfo shown = source.GetRenderInfo();
    ASSERT_EQ(shown.BitmapX, 300);
    ASSERT_EQ(shown.BitmapY, 200);
    TPVBitmap& preview = Preview(*dialog);
    EXPECT_EQ(preview.GetWidth(), shown.DrawnWidth);
    for (const auto& [x, y] : {std::pair{0, 0}, {17, 33}}) {
        const TRGB original = dialog->SourcePicture().GetPixelAsRGB(300 + x, 200 + y);
        EXPECT_EQ(preview.GetPixelAsRGB(x, y).r, original.r + 20) << x << "," << y;
    }
}

// Dragging the threshold's upper grip below the lower one takes the lower one with it; with only Red checked only
// the red limits change.
TEST_F(PreviewDialogTest, EqualizationGripsNeverCrossAndRedAloneChangesOnlyRed)
{
    auto dialog = Open(ppeEqualization);
    WindowDriver window(*dialog);
    auto& channels = window.Find<QListWidget>("CheckListBox1");
    channels.item(3)->setCheckState(Qt::Unchecked);
    channels.item(0)->setCheckState(Qt::Checked);
    auto& threshold = static_cast<TRulerBox&>(window.Find<QWidget>("RulerBox1"));
    threshold.SetGripsPos(0, 150);
    // The upper grip dragged by the mouse to the left of the lower one.
    DragGrip(threshold, 1, threshold.GetGripPixelPos(0) - 20);
    ASSERT_LT(threshold.GripsPos(1), 150);
    EXPECT_EQ(threshold.GripsPos(0), threshold.GripsPos(1));
    const int limit = static_cast<int>(threshold.GripsPos(1));
    EXPECT_EQ(window.Find<QLabel>("Label16").text(), QString::number(limit));
    EXPECT_EQ(window.Find<QLabel>("Label17").text(), QString::number(limit));
    window.Click("OkButton");
    const TIPDialogParams& params = component.DialogParams();
    const auto red = static_cast<std::uint8_t>(limit);
    EXPECT_EQ(params.EQUALIZATION_THRESHOLDDOWN, CreateRGB(red, 0, 0));
    EXPECT_EQ(params.EQUALIZATION_THRESHOLDUP, CreateRGB(red, 255, 255));
    EXPECT_EQ(history.value(0), QString("Threshold %1,0,0 %1,255,255 HistEqualize 0,0,0 255,255,255").arg(limit));
}

// A file without the filter header, or cut short, leaves the current filter and says so; a filter file loads.
TEST_F(PreviewDialogTest, LoadingAFileThatIsNoFilterFileKeepsTheFilter)
{
    auto dialog = Open(ppeUserFilter);
    WindowDriver window(*dialog);
    auto& presets = window.Find<QListWidget>("ListBox1");
    QTest::mouseClick(presets.viewport(), Qt::LeftButton, {}, presets.visualItemRect(presets.item(1)).center());
    EXPECT_EQ(window.Find<QSpinBox>("Edit20").value(), 9);  // the blur
    TFilter3x3 edges;
    edges.Values = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
    const auto record = FilterToBytes(edges);
    QByteArray good("\x01\x03\x03", 3);
    good.append(reinterpret_cast<const char*>(record.data()), record.size());
    const struct {
        const char* name;
        QByteArray content;
    } refused[] = {{"wrong.flt", QByteArray("\x02\x03\x03", 3) + good.mid(3)}, {"short.flt", good.left(30)}};
    for (const auto& file : refused) {
        prompts.ExpectChoice("Load filter", WriteFile(file.name, file.content));
        prompts.Expect("not a filter file");
        window.Click("Button4");
        EXPECT_EQ(window.Find<QSpinBox>("Edit20").value(), 9) << file.name;
        EXPECT_EQ(window.Find<QSpinBox>("FilterValue11").value(), 1) << file.name;
    }
    prompts.ExpectChoice("Load filter", WriteFile("edges.flt", good));
    window.Click("Button4");
    EXPECT_EQ(window.Find<QSpinBox>("FilterValue11").value(), 8);
    EXPECT_EQ(window.Find<QSpinBox>("Edit20").value(), 0);
    // And it saves what it shows.
    prompts.ExpectChoice("Save filter", Path("saved"));
    window.Click("Button5");
    EXPECT_EQ(ReadFile(Path("saved.flt")), good);
}

TEST_F(PreviewDialogTest, TheStartingSizeIsTheOneGivenAndNoLessThanTheFormsOwn)
{
    auto dialog = Open(ppeContrast, 120, 90, [](TPVPreviewDialogSetup& s) { s.Size = {685, 567}; });
    EXPECT_EQ(dialog->size(), QSize(685, 567));
    EXPECT_EQ(dialog->minimumSize(), QSize(548, 454));
}

TEST_F(PreviewDialogTest, ScreenshotsOfTheFirstEightPages)
{
    auto dialog = Open(ppeAllPages, 320, 240);
    auto* tabs = dialog->findChild<QTabWidget*>("PageControl1");
    const char* names[] = {"contrast", "hsv", "hsl", "rgb", "user-filter", "equalization", "bump-map", "lens"};
    for (int tab = 0; tab < 8; ++tab) {
        tabs->setCurrentIndex(tab);
        QTest::qWait(0);
        EXPECT_TRUE(SaveScreenshot(
            *dialog,
            ScreenshotPath(Path(),
                           QString("preview-dialog-%1@%2x.png").arg(names[tab]).arg(dialog->devicePixelRatio()))));
    }
}

// The source view zooms and scrolls on the colour pages; on the pages that place an effect on the picture it only
// scrolls and is fitted, so that a point chosen in the preview maps straight to the picture.
TEST_F(PreviewDialogTest, TheSourceZoomsOnColourPagesAndIsFittedOnPlacedEffects)
{
    auto dialog = Open(ppeAllPages, 900, 700);
    TPictavoView& source = dialog->SourceView();
    EXPECT_EQ(source.GetMouseInteract(), miZoom | miScroll);
    // A click in zoom mode zooms in, and the preview follows the newly visible part.
    const double fitted = source.Zoom();
    const int previews = dialog->PreviewCount();
    QTest::mouseClick(source.viewport(), Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_GT(source.Zoom(), fitted);
    EXPECT_GT(dialog->PreviewCount(), previews);
    auto* tabs = dialog->findChild<QTabWidget*>("PageControl1");
    tabs->setCurrentIndex(7);  // Lens
    EXPECT_EQ(source.GetMouseInteract(), unsigned{miScroll});
    EXPECT_EQ(source.Zoom(), fitted);
}

// Cancel after results went to the dialog's source leaves the caller's picture and its undo list.
TEST_F(PreviewDialogTest, CancelAfterCopyingResultsLeavesThePictureAndTheUndoList)
{
    TPictavoView view;
    FillPattern(*view.GetPVBitmap(), 60, 40);
    view.Update();
    TPictavoProc& proc = view.GetProc();
    const auto before = TPVBitmap::CreateCopy(*view.GetPVBitmap());
    int finished = 0;
    proc.OnFinishWork = [&](TPictavoProc&) { ++finished; };
    const ExpectedDialog script([](WindowDriver& dialog) {
        dialog.Find<QSlider>("TrackBar1").setValue(60);
        dialog.Click("ResultToSourceButton");
        dialog.Click("CancelButton");
    });
    EXPECT_FALSE(proc.DoPreviews(ppeContrast, true, -1, -1, -1, -1));
    EXPECT_TRUE(SamePicture(*view.GetPVBitmap(), *before));
    EXPECT_EQ(proc.UndoCount(), 0);
    EXPECT_EQ(proc.DialogParams().CONTRAST_CONTRAST, 0);
    EXPECT_EQ(finished, 1);
}

// A click in the preview takes a colour or a position from it: the HSV page's base colour, the bump map's light and
// the lens.
TEST_F(PreviewDialogTest, AClickInThePreviewTakesTheBaseColourOrPlacesTheEffect)
{
    auto dialog = Open(ppeAllPages, 300, 200);
    WindowDriver window(*dialog);
    auto* tabs = dialog->findChild<QTabWidget*>("PageControl1");
    TPictavoView& preview = dialog->PreviewView();
    const QPoint click(preview.BitmapToClientX(30), preview.BitmapToClientY(20));
    for (const auto& [tab, left, top] : {std::tuple{6, "Edit22", "Edit23"}, {7, "Edit27", "Edit28"}}) {
        tabs->setCurrentIndex(tab);
        QTest::mouseClick(preview.viewport(), Qt::LeftButton, {}, click);
        const QPoint expected = dialog->SourcePointAt(click);
        EXPECT_EQ(window.Find<QSpinBox>(left).value(), expected.x()) << tab;
        EXPECT_EQ(window.Find<QSpinBox>(top).value(), expected.y()) << tab;
    }
    tabs->setCurrentIndex(1);  // HSV
    QTest::mouseClick(preview.viewport(), Qt::LeftButton, {}, click);
    const TRGB colour = Preview(*dialog).GetPixelAsRGB(30, 20);
    auto& base = static_cast<THSVBox&>(window.Find<QWidget>("HSVBox3"));
    EXPECT_EQ(CreateRGB(base.Red(), base.Green(), base.Blue()), colour);
}

// Previews report no progress; the final application reports to the progress event of the component that opened the
// dialog, with that component as the sender.
TEST_F(PreviewDialogTest, OnlyTheFinalApplicationReportsProgressToTheCaller)
{
    std::vector<int> reported;
    component.OnProgress = [&](void* sender, int percent) {
        EXPECT_EQ(sender, &component);
        reported.push_back(percent);
    };
    auto dialog = Open(ppeHSL, 200, 150, [](TPVPreviewDialogSetup& s) { s.LockPreview = true; });
    WindowDriver window(*dialog);
    window.Find<QSlider>("TrackBar2").setValue(40);
    FireTimer(dialog->PreviewTimer());
    EXPECT_TRUE(reported.empty());
    window.Click("OkButton");
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), 100);
}
