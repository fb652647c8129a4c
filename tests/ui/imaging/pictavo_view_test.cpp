// The image view on a real window: it shows its picture at any zoom and origin with the geometry's own arithmetic,
// scrolls by its bars and zooms by the wheel about the mouse, paints its backgrounds (also before it ever had a
// picture), hands its picture to its components and undoes through them, and tells the attached components once that
// it goes.
#include "imaging/bitmap.h"
#include "imaging/library_context.h"
#include "imaging/picture_io.h"
#include "imaging/processing_component.h"
#include "imaging/raster_image.h"
#include "tests/imaging/support/test_processing_view.h"
#include "ui/imaging/pictavo_view.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Pixel (x, y) of the pattern, in RGB order: red and green the low bytes of x and y, blue their high bytes mixed, so
// that every pixel of a large picture is told apart from its neighbours and from those a page away.
std::uint32_t PatternColour(int x, int y)
{
    return (static_cast<std::uint32_t>(x & 0xFF) << 16) | (static_cast<std::uint32_t>(y & 0xFF) << 8) |
           static_cast<std::uint32_t>(((x >> 8) + (y >> 8) * 47) & 0xFF);
}

void FillPattern(TPVBitmap& bitmap, int width, int height)
{
    bitmap.Allocate(width, height, pv24RGB);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.Scanline(y);
        const auto g = static_cast<std::uint8_t>(y & 0xFF);
        const int high = (y >> 8) * 47;
        for (int x = 0; x < width; ++x, row += 3) {
            row[0] = static_cast<std::uint8_t>(((x >> 8) + high) & 0xFF);
            row[1] = g;
            row[2] = static_cast<std::uint8_t>(x & 0xFF);
        }
    }
}

std::unique_ptr<TPictavoView> ShownView(int width, int height, int pictureWidth, int pictureHeight)
{
    auto view = std::make_unique<TPictavoView>();
    view->SetBorderStyle(TPVView::bsNone);
    view->resize(width, height);
    if (pictureWidth > 0)
        FillPattern(*view->GetPVBitmap(), pictureWidth, pictureHeight);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->Update();
    return view;
}

QImage Shown(TPictavoView& view)
{
    return view.viewport()->grab().toImage();
}

QRgb ShownAt(TPictavoView& view, int x, int y)
{
    const QImage image = Shown(view);
    const double ratio = image.devicePixelRatio();
    return image.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio)) & 0xFFFFFF;
}

/// Whether the client points show the bitmap pixels that the view's conversions name. At twice the scale and below
/// 100 % a device pixel shows finer detail than its logical pixel: one of the bitmap pixels that the logical pixel
/// covers.
void ExpectShowsPattern(TPictavoView& view, const std::vector<QPoint>& points)
{
    const QImage image = Shown(view);
    const double ratio = image.devicePixelRatio();
    const int slack = ratio > 1 && view.Zoom() < 100 ? static_cast<int>(std::ceil(100 / view.Zoom())) : 0;
    for (const QPoint& p : points) {
        const int bx = view.ClientToBitmapX(p.x()), by = view.ClientToBitmapY(p.y());
        const QRgb shown = image.pixel(static_cast<int>(p.x() * ratio), static_cast<int>(p.y() * ratio)) & 0xFFFFFF;
        bool found = false;
        for (int dy = -slack; dy <= slack && !found; ++dy)
            for (int dx = -slack; dx <= slack && !found; ++dx)
                found = shown == PatternColour(bx + dx, by + dy);
        EXPECT_TRUE(found) << "client " << p.x() << "," << p.y() << " shows " << shown << " for bitmap " << bx << ","
                           << by << " (" << PatternColour(bx, by) << ") at zoom " << view.Zoom() << " origin "
                           << view.ViewX() << "," << view.ViewY();
    }
}

void Wheel(QWidget& target, QPoint at, int delta)
{
    QWheelEvent event(QPointF(at), QPointF(target.mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&target, &event);
}

QString ScreenshotPath(const QString& name)
{
    return qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath()) + '/' + name;
}

void SaveScreenshotOf(QWidget& widget, const QString& name)
{
    widget.grab().save(ScreenshotPath(QStringLiteral("%1@%2x.png").arg(name).arg(widget.devicePixelRatio())), "PNG");
}

}  // namespace

// ---- Geometry on a real view ----

TEST(PictavoViewTest, ShowsThePictureAtTheZoomAndOriginWithTheGeometrysOwnConversions)
{
    auto view = ShownView(200, 150, 400, 300);
    for (double zoom : {1.0, 25.0, 33.0, 100.0, 150.0, 1600.0}) {
        view->SetZoom(zoom);
        const QPoint max = view->GetMaxViewXY();
        view->SetViewXY(max.x() / 2, max.y() / 3);
        // The view converts with the plain arithmetic over its own geometry.
        for (int x : {0, 7, 99, 150}) {
            EXPECT_EQ(view->ClientToBitmapX(x), ClientToBitmapX(view->Geometry(), x));
            EXPECT_EQ(view->BitmapToClientY(x), BitmapToClientY(view->Geometry(), x));
        }
        const TPVViewGeometry& g = view->Geometry();
        if (g.DrawnWidth > 0)
            ExpectShowsPattern(*view, {{g.OffsetX, g.OffsetY},
                                       {g.OffsetX + g.DrawnWidth / 2, g.OffsetY + g.DrawnHeight / 3},
                                       {std::min(g.OffsetX + g.DrawnWidth, g.ViewWidth) - 1,
                                        std::min(g.OffsetY + g.DrawnHeight, g.ViewHeight) - 1}});
    }
}

// The view tells when it takes a new size, by then laid out at it, and when it takes and loses the keyboard focus.
TEST(PictavoViewTest, TellsOfANewSizeAndOfTheFocusComingAndGoing)
{
    QWidget window;
    window.resize(400, 300);
    auto* view = new TPictavoView(&window);
    view->resize(200, 150);
    auto* other = new QLineEdit(&window);
    other->move(0, 260);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QStringList told;
    int widthSeen = 0;
    view->OnResize = [&](TPVView&) {
        told << "resize";
        widthSeen = view->GetViewWidth();
    };
    view->OnEnter = [&](TPVView&) { told << "enter"; };
    view->OnExit = [&](TPVView&) { told << "exit"; };
    view->resize(300, 150);
    EXPECT_EQ(widthSeen, view->viewport()->width());
    view->setFocus();
    other->setFocus();
    EXPECT_EQ(told, QStringList({"resize", "enter", "exit"}));
}

// The margins of a fitted picture: the shadow styles' own, else the frame's width or half of what the frame takes.
TEST(PictavoViewTest, FrameMarginsComeFromTheBackgroundStyleOrTheFrame)
{
    TPictavoView view;
    view.resize(200, 150);
    view.SetBackgroundStyle(pvbsSoftShadow);
    EXPECT_EQ(view.GetFrameMargins(true, false), QPoint(9, 9));
    view.SetBackgroundStyle(pvbsCropShadow);
    EXPECT_EQ(view.GetFrameMargins(false, true), QPoint(5, 5));
    view.SetBackgroundStyle(pvbsSolid);
    const int frame = view.frameWidth();
    EXPECT_GT(frame, 0);
    EXPECT_EQ(view.GetFrameMargins(true, false), QPoint(frame, (150 - view.GetViewHeight()) / 2));
    view.SetBorderStyle(TPVView::bsNone);
    EXPECT_EQ(view.GetFrameMargins(true, true), QPoint(0, 0));
}

TEST(PictavoViewTest, FitsAOnePixelPictureAt100AndAPictureAsLargeAsTheViewCannotScroll)
{
    auto tiny = ShownView(120, 90, 1, 1);
    tiny->AutoFit = true;
    tiny->SetZoom(50);
    tiny->Update();
    EXPECT_EQ(tiny->Zoom(), 100);

    // As large as the control, whose frame leaves a smaller client area.
    auto framed = std::make_unique<TPictavoView>();
    framed->resize(200, 150);
    FillPattern(*framed->GetPVBitmap(), 200, 150);
    framed->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(framed.get()));
    framed->Update();
    EXPECT_LT(framed->viewport()->width(), 200);
    EXPECT_EQ(framed->GetMaxViewXY(), QPoint(0, 0));
    EXPECT_FALSE(framed->IsScrollable());
}

TEST(PictavoViewTest, TheSameZoomRaisesOnlyOnViewChangingAndTheOriginIsClamped)
{
    auto view = ShownView(200, 150, 1000, 800);
    view->SetZoom(200);
    QApplication::processEvents();
    Shown(*view);
    std::vector<int> changing, changed;
    view->OnViewChanging = [&](TPictavoView&, int change, double) { changing.push_back(change); };
    view->OnViewChange = [&](TPictavoView&, int change) { changed.push_back(change); };
    const int renders = view->RenderCount();
    view->SetZoom(200);
    Shown(*view);
    EXPECT_EQ(changing, std::vector<int>{2});
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(view->RenderCount(), renders);

    view->SetViewXY(-20, -1);
    EXPECT_EQ(QPoint(view->ViewX(), view->ViewY()), QPoint(0, 0));
    view->SetViewXY(1000000, 1000000);
    EXPECT_EQ(QPoint(view->ViewX(), view->ViewY()), view->GetMaxViewXY());
    EXPECT_GT(view->ViewX(), 0);
}

TEST(PictavoViewTest, ZoomAtKeepsTheBitmapPointUnderTheMouseOnBothAxesWithTheirOwnZooms)
{
    auto view = ShownView(300, 200, 2000, 2000);
    view->SetZoomX(150);
    view->SetZoomY(300);
    view->SetViewXY(400, 900);
    view->SetZoomY(200);  // the two zooms differ before and after
    const int bx = view->ClientToBitmapX(70), by = view->ClientToBitmapY(50);
    view->ZoomAt(70, 50, 400, false);
    EXPECT_EQ(view->ClientToBitmapX(70), bx);
    EXPECT_EQ(view->ClientToBitmapY(50), by);
    ExpectShowsPattern(*view, {{70, 50}});
}

TEST(PictavoViewTest, AZoomedSizeThatRoundsToNothingPaintsTheBackgroundOnly)
{
    auto view = ShownView(100, 80, 2, 2);
    view->SetBackground(0x00FF00);
    view->SetZoom(25);
    EXPECT_EQ(view->Geometry().ExtentX, 0);
    EXPECT_EQ(view->GetRenderInfo().DrawnWidth, 0);
    EXPECT_EQ(ShownAt(*view, 50, 40), 0x00FF00u);
}

// ---- Real input: the wheel and the scroll bars ----

TEST(PictavoViewTest, TheWheelZoomsAboutTheMouseAndTheBarsScrollWithoutAMouseMode)
{
    auto view = ShownView(320, 240, 3000, 2000);
    view->MouseWheelParams.ZoomAtCursor = true;
    view->SetViewXY(500, 400);
    const QPoint mouse(90, 70);
    // Each notch keeps the bitmap pixel under the mouse there; below 100 % a client pixel covers several bitmap
    // pixels, and the point stays within them. Four notches out, then eight in.
    for (int notch = 0; notch < 12; ++notch) {
        const int bx = view->ClientToBitmapX(mouse.x()), by = view->ClientToBitmapY(mouse.y());
        const double before = view->Zoom();
        Wheel(*view->viewport(), mouse, notch < 4 ? 120 : -120);
        EXPECT_EQ(view->Zoom() < before, notch < 4);
        const int cover = view->Zoom() < 100 ? static_cast<int>(100 / view->Zoom()) : 0;
        EXPECT_NEAR(view->ClientToBitmapX(mouse.x()), bx, cover) << notch;
        EXPECT_NEAR(view->ClientToBitmapY(mouse.y()), by, cover) << notch;
    }
    EXPECT_GT(view->Zoom(), 100);
    ExpectShowsPattern(*view, {mouse, {5, 5}, {300, 200}});

    // A click on the bar's track pages the view, and the picture follows.
    view->SetZoom(100);
    view->SetViewXY(0, 0);
    QScrollBar* bar = view->horizontalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const int before = view->ViewX();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() - 30, bar->height() / 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->ViewX() != before; }));
    EXPECT_NEAR(view->ViewX(), before + view->Geometry().ViewWidth, 2);
    ExpectShowsPattern(*view, {{10, 10}, {250, 100}});
    QScrollBar* vbar = view->verticalScrollBar();
    vbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(view->ViewY(), 1);
    vbar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(view->ViewY(), view->GetMaxViewXY().y());
    ExpectShowsPattern(*view, {{10, 10}, {250, view->Geometry().ViewHeight - 1}});
}

TEST(PictavoViewTest, AScrollOfAFewPixelsShowsTheSamePixelsAsAWholeRender)
{
    auto view = ShownView(240, 180, 1500, 1200);
    view->SetZoom(300);
    Shown(*view);
    for (const QPoint step : {QPoint(8, 0), QPoint(0, 8), QPoint(-5, 3), QPoint(17, -11)}) {
        view->SetViewXY(view->ViewX() + step.x() + 40, view->ViewY() + step.y() + 40);
        Shown(*view);
        view->SetViewXY(view->ViewX() + step.x(), view->ViewY() + step.y());
        const QImage moved = Shown(*view);
        view->InvalidateRectDirty(view->viewport()->rect());
        view->Update();
        EXPECT_EQ(Shown(*view), moved) << step.x() << "," << step.y();
    }
}

TEST(PictavoViewTest, TheWindowOnTheScreenShowsTheBackBuffersPixelsAfterWholeSmallAndScrolledPaints)
{
    // The view sits inside a window, away from its corner, so that its pixels go to a place of the window's own.
    QWidget window;
    window.resize(400, 300);
    auto* view = new TPictavoView(&window);
    view->SetBorderStyle(TPVView::bsNone);
    view->setGeometry(37, 21, 240, 180);
    FillPattern(*view->GetPVBitmap(), 1500, 1200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto expectScreenShowsBuffer = [&](const char* after) {
        const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
        const QImage& buffer = view->GetBackBufferTBitmap().Image();
        const double ratio = screen.devicePixelRatio();
        const QPoint at = view->viewport()->mapTo(&window, QPoint(0, 0)) * ratio;
        // The offscreen screen grabs the window's size in its own pixels, which at twice the scale is a part of it.
        const QRect shown = QRect(at, buffer.size()).intersected(screen.rect());
        ASSERT_GT(shown.width() * shown.height(), 100 * 100) << after;
        EXPECT_EQ(screen.copy(shown).convertToFormat(QImage::Format_RGB32),
                  buffer.copy(shown.translated(-at)).convertToFormat(QImage::Format_RGB32))
            << after;
    };
    view->SetZoom(300);
    view->Update();
    view->viewport()->repaint();
    expectScreenShowsBuffer("a whole paint");
    view->SetViewXY(view->ViewX() + 8, view->ViewY() + 4);
    QApplication::processEvents();
    expectScreenShowsBuffer("a scroll");
    // A small repaint touches only its rectangle: the pixels there change, those around it stay.
    for (int y = 0; y < 1200; ++y)
        std::memset(view->GetPVBitmap()->Scanline(y), 0x5A, 1500 * 3);
    view->InvalidateRectDirty(QRect(50, 40, 30, 20));
    QApplication::processEvents();
    expectScreenShowsBuffer("a small repaint");
    const QImage& buffer = view->GetBackBufferTBitmap().Image();
    const double ratio = view->viewport()->devicePixelRatioF();
    EXPECT_EQ(buffer.pixel(static_cast<int>(60 * ratio), static_cast<int>(50 * ratio)) & 0xFFFFFF, 0x5A5A5Au);
    EXPECT_NE(buffer.pixel(static_cast<int>(20 * ratio), static_cast<int>(50 * ratio)) & 0xFFFFFF, 0x5A5A5Au);
}

TEST(PictavoViewTest, AThumbDraggedWithoutTrackingScrollsOnReleaseAndASmoothMoveReachesItsTarget)
{
    auto view = ShownView(320, 240, 3000, 2000);
    view->VScrollBarParams.TrackThumb = false;
    QScrollBar* bar = view->verticalScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(bar->maximum() / 2);
    EXPECT_EQ(view->ViewY(), 0);
    bar->setSliderDown(false);
    EXPECT_NEAR(view->ViewY(), view->GetMaxViewXY().y() / 2, view->GetMaxViewXY().y() / 50);

    // Each step goes an eighth of the way, rounded; the last pixels one at a time; then the move ends.
    int finished = 0;
    view->OnFinishSmoothTask = [&](TPictavoView&, int task) {
        EXPECT_EQ(task, TPictavoView::pvstScroll);
        ++finished;
    };
    view->SetViewXY(0, 0);
    view->SetViewXYSmooth(800, 0);
    EXPECT_TRUE(view->SmoothMoving());
    EXPECT_EQ(view->ViewX(), 100);
    view->SmoothScrollStep();
    EXPECT_EQ(view->ViewX(), 188);  // rnd(100 + 700 / 8) = rnd(187.5)
    for (int i = 0; i < 200 && view->SmoothMoving(); ++i)
        view->SmoothScrollStep();
    EXPECT_FALSE(view->SmoothMoving());
    EXPECT_EQ(view->ViewX(), 800);
    EXPECT_EQ(finished, 1);
}

// ---- Painting ----

TEST(PictavoViewTest, AViewThatNeverHadAPictureShowsItsBackground)
{
    auto view = ShownView(100, 80, 0, 0);
    EXPECT_EQ(view->GetPVBitmap()->GetWidth(), 0);
    view->SetBackground(0x0000FF);
    EXPECT_EQ(ShownAt(*view, 5, 5), 0xFF0000u);
    EXPECT_EQ(ShownAt(*view, 95, 75), 0xFF0000u);
    view->SetBackgroundStyle(pvbsChessboard);
    // Squares of 16 logical pixels at any scale, the first in the background colour.
    EXPECT_EQ(ShownAt(*view, 0, 0), 0xFF0000u);
    EXPECT_EQ(ShownAt(*view, 15, 15), 0xFF0000u);
    EXPECT_EQ(ShownAt(*view, 16, 0), 0x00FFFFu);
    EXPECT_EQ(ShownAt(*view, 16, 16), 0xFF0000u);
    SaveScreenshotOf(*view, "image-view-fresh");
}

TEST(PictavoViewTest, TheViewsBackgroundPaintsIntoAnyCanvasAndASoftShadowThereNothing)
{
    auto view = ShownView(100, 80, 50, 40);
    view->SetBackground(0x00FF00);
    RasterImage image;
    image.SetBits(24);
    image.SetSize(30, 20);
    image.Image().fill(Qt::black);
    TPictavoView::PaintViewBackground(*view, image.Canvas(), 30, 20);
    EXPECT_EQ(image.Image().pixel(29, 19) & 0xFFFFFF, 0x00FF00u);
    image.Image().fill(Qt::black);
    view->SetBackgroundStyle(pvbsSoftShadow);
    TPictavoView::PaintViewBackground(*view, image.Canvas(), 30, 20);
    EXPECT_EQ(image.Image().pixel(5, 5) & 0xFFFFFF, 0u);
}

TEST(PictavoViewTest, APaintLockCopiesNothingButStillRaisesOnPaint)
{
    auto view = ShownView(100, 80, 50, 40);
    Shown(*view);
    int paints = 0, canvases = 0;
    view->OnPaint = [&](TPictavoView&) { ++paints; };
    view->OnDrawCanvas = [&](TPictavoView&, QPainter&, const QRect&) { ++canvases; };
    const int copies = view->ScreenCopyCount();
    view->LockPaint();
    view->viewport()->repaint();
    EXPECT_EQ(view->ScreenCopyCount(), copies);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(canvases, 0);
    EXPECT_EQ(view->UnlockPaint(), 0);
    view->viewport()->repaint();
    EXPECT_GT(view->ScreenCopyCount(), copies);
    EXPECT_EQ(canvases, 1);
}

TEST(PictavoViewTest, ThePixelGridInvertsTheLinesBetweenPixelsFromItsZoomOn)
{
    auto view = ShownView(160, 120, 40, 30);
    view->SetPixelGrid(true);
    view->SetZoom(200);
    const QImage below = Shown(*view);
    view->SetZoom(800);
    view->SetViewXY(0, 0);
    const QImage grid = Shown(*view);
    const TPVViewGeometry& g = view->Geometry();
    // Column OffsetX is a grid line: the inverse of the pixel it crosses; one further in is the pixel itself.
    const int bx = view->ClientToBitmapX(g.OffsetX + 3), by = view->ClientToBitmapY(g.OffsetY + 3);
    const double r = grid.devicePixelRatio();
    EXPECT_EQ(grid.pixel(static_cast<int>((g.OffsetX + 3) * r), static_cast<int>(g.OffsetY * r)) & 0xFFFFFF,
              ~PatternColour(bx, by) & 0xFFFFFF);
    EXPECT_EQ(grid.pixel(static_cast<int>((g.OffsetX + 3) * r), static_cast<int>((g.OffsetY + 3) * r)) & 0xFFFFFF,
              PatternColour(bx, by));
    (void)below;
    SaveScreenshotOf(*view, "image-view-pixel-grid-800");
}

// A view keeps the library context it was made in: its pixel grid follows that context's settings, whichever
// context is current when it paints.
TEST(PictavoViewTest, AViewPaintsWithTheSettingsOfTheContextItWasMadeIn)
{
    TPVLibraryContext own;
    own.Settings().PixelGridMinZoom = 200;
    auto view = ShownView(160, 120, 40, 30);
    view->SetPixelGrid(true);
    {
        const TPVLibraryContext later;  // current from here on, with the grid from 400 per cent
        view->SetZoom(200);
        view->SetViewXY(0, 0);
        const QImage grid = Shown(*view);
        const TPVViewGeometry& g = view->Geometry();
        const int bx = view->ClientToBitmapX(g.OffsetX + 1), by = view->ClientToBitmapY(g.OffsetY + 1);
        const double r = grid.devicePixelRatio();
        EXPECT_EQ(grid.pixel(static_cast<int>((g.OffsetX + 1) * r), static_cast<int>(g.OffsetY * r)) & 0xFFFFFF,
                  ~PatternColour(bx, by) & 0xFFFFFF);
        view.reset();
    }
}

// ---- The base class and the components ----

TEST(PictavoViewTest, TheBaseClassKeepsItsFrameResolutionAndCallbacks)
{
    auto view = std::make_unique<TPictavoView>();
    EXPECT_EQ(view->DPIX(), 300);
    view->SetDPI(0, 150);
    EXPECT_EQ(view->DPIX(), 300);
    EXPECT_EQ(view->DPIY(), 150);
    EXPECT_EQ(view->BorderStyle(), TPVView::bsSingle);
    view->SetBorderStyle(TPVView::bsSingle);
    EXPECT_EQ(view->FrameRecreations(), 0);
    view->SetBorderStyle(TPVView::bsNone);
    EXPECT_EQ(view->FrameRecreations(), 1);
    EXPECT_EQ(view->frameWidth(), 0);

    // Each registration is called once when the view goes, with destroying true, and freed right after.
    std::vector<bool> calls;
    const auto first = view->AddBitmapChangeEvent([&](TPVViewLink*, bool destroying) { calls.push_back(destroying); });
    view->AddBitmapChangeEvent([&](TPVViewLink*, bool destroying) { calls.push_back(destroying); });
    view->CallBitmapChangeEvents();
    EXPECT_EQ(calls, (std::vector<bool>{false, false}));
    view->RemoveBitmapChangeEvent(first);
    view->RemoveBitmapChangeEvent(first);  // no longer there: nothing
    calls.clear();
    view.reset();
    EXPECT_EQ(calls, std::vector<bool>{true});

    // A view without callbacks goes calling nothing.
    auto plain = std::make_unique<TPictavoView>();
    EXPECT_EQ(plain->BitmapChangeEventCount(), 0);
    plain.reset();
}

TEST(PictavoViewTest, TheComponentsAreMadeOnFirstUseAndWorkOnTheViewsPicture)
{
    auto view = ShownView(120, 90, 30, 20);
    int progress = 0;
    view->SetOnProgress([&](void*, int) { ++progress; });
    EXPECT_FALSE(view->HasProc());
    TPictavoProc& proc = view->GetProc();
    EXPECT_EQ(&view->GetProc(), &proc);
    EXPECT_EQ(proc.AttachedPictavo(), view.get());
    EXPECT_EQ(proc.WorkBitmap(), view->GetPVBitmap());
    TPictavoIO& io = view->GetIO();
    EXPECT_EQ(&io.AttachedBitmap(), view->GetPVBitmap());
    EXPECT_EQ(io.AttachedPictavo(), view.get());
    EXPECT_EQ(view->BitmapChangeEventCount(), 2);
    // An outside bitmap shown by the view: both components follow.
    TPVBitmap outside(10, 10, pv24RGB);
    view->SetExternalBitmap(&outside);
    EXPECT_EQ(proc.WorkBitmap(), &outside);
    EXPECT_EQ(&io.AttachedBitmap(), &outside);
    view->SetExternalBitmap(nullptr);
    EXPECT_NE(view->GetPVBitmap(), &outside);
}

// The undo tests of the processing component, run again through the view's own component: a whole picture kept and
// restored as often as asked, the step chosen by position with its kind and tag, and redo.
TEST(PictavoViewTest, PictureUndoAndRedoRoundTripThroughTheViewsOwnComponent)
{
    auto view = ShownView(120, 90, 16, 12);
    TPictavoProc& proc = view->GetProc();
    proc.SetUndoLimit(3);
    TPVBitmap& picture = *view->GetPVBitmap();
    std::vector<std::unique_ptr<TPVBitmap>> states;
    for (int i = 0; i < 3; ++i) {
        picture.Fill(0x101010 * (i + 1));
        states.push_back(TPVBitmap::CreateCopy(picture));
        proc.UndoTag = 10 + i;
        proc.SaveUndoCaptioned(QStringLiteral("Step %1").arg(i), pvuImage);
    }
    picture.Fill(0xABCDEF);
    auto current = TPVBitmap::CreateCopy(picture);

    proc.UndoAt(1, true);
    EXPECT_TRUE(SamePixels(*view->GetPVBitmap(), *states[1]));
    EXPECT_EQ(proc.GetUndoSource(0), pvuImage);
    ASSERT_EQ(proc.RedoCount(), 1);
    // The view shows the restored picture.
    EXPECT_EQ(ShownAt(*view, 60, 45), 0x202020u);
    proc.Redo();
    EXPECT_TRUE(SamePixels(*view->GetPVBitmap(), *current));
    // The same step restores as often as asked.
    for (int i = 0; i < 3; ++i) {
        view->GetPVBitmap()->Fill(i * 0x111111);
        proc.Undo(false);
        EXPECT_TRUE(SamePixels(*view->GetPVBitmap(), *states[2]));
    }
    EXPECT_EQ(proc.UndoCount(), 3);
    // A picture step of another size brings its size back too.
    proc.ClearUndo();
    proc.SaveUndo(pvuImage);
    view->GetPVBitmap()->Allocate(40, 7, pv24RGB);
    view->Update();
    proc.Undo();
    EXPECT_EQ(view->GetPVBitmap()->GetWidth(), 16);
    EXPECT_TRUE(SamePixels(*view->GetPVBitmap(), *states[2]));
}

TEST(PictavoViewTest, DestroyingTheViewLeavesItsComponentsWithEmptyBitmaps)
{
    auto view = ShownView(120, 90, 16, 12);
    TPictavoProc proc;
    proc.SetAttachedPictavo(view.get());
    TPictavoIO io;
    io.SetAttachedPictavo(view.get());
    view->GetProc().SaveUndo(pvuImage);  // the view's own ones go with it
    view->GetIO();
    view.reset();
    EXPECT_EQ(proc.AttachedPictavo(), nullptr);
    ASSERT_NE(proc.WorkBitmap(), nullptr);
    EXPECT_TRUE(proc.WorkBitmap()->IsEmpty());
    EXPECT_EQ(io.AttachedPictavo(), nullptr);
    EXPECT_EQ(io.AttachedBitmap().GetWidth(), 0);
    // Under the address sanitizer a freed picture would show here.
    proc.WorkBitmap()->Allocate(3, 3, pv24RGB);
    proc.Clear();
}

TEST(PictavoViewTest, ClearImageLeavesAOnePixelPictureOfTheBackground)
{
    auto view = ShownView(100, 80, 50, 40);
    view->ImageChange();
    EXPECT_FALSE(view->IsClear());
    view->SetBackground(0x00FFFF);
    view->ClearImage();
    EXPECT_TRUE(view->IsClear());
    EXPECT_TRUE(view->IsEmpty());
    EXPECT_EQ(view->GetPVBitmap()->GetWidth(), 1);
    EXPECT_EQ(view->Transitions(), nullptr);
    EXPECT_EQ(ShownAt(*view, 10, 70), 0xFFFF00u);
}

// ---- Screenshots and the 100-megapixel picture ----

namespace {

// A picture of bright, distinct pixels: bands of colour that change every pixel.
void FillColourful(TPVBitmap& bitmap, int width, int height)
{
    bitmap.Allocate(width, height, pv24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel24(x, y,
                              (static_cast<std::uint32_t>(40 + x * 37 % 200) << 16) |
                                  (static_cast<std::uint32_t>(60 + y * 53 % 180) << 8) |
                                  static_cast<std::uint32_t>(90 + (x + y) * 29 % 160));
}

}  // namespace

TEST(PictavoViewTest, ScreenshotsOfTheBackgroundStylesAndThePixelGrid)
{
    QWidget sheet;
    auto* layout = new QGridLayout(&sheet);
    const struct {
        TPVBackgroundStyle Style;
        const char* Name;
    } styles[] = {
        {pvbsSolid, "Solid"},           {pvbsHorizontal, "Horizontal"}, {pvbsVertical, "Vertical"},
        {pvbsFDiagonal, "FDiagonal"},   {pvbsBDiagonal, "BDiagonal"},   {pvbsCross, "Cross"},
        {pvbsDiagCross, "DiagCross"},   {pvbsDiagonals, "Diagonals"},   {pvbsCropped, "Cropped"},
        {pvbsCropShadow, "CropShadow"}, {pvbsGradient, "Gradient"},     {pvbsSoftShadow, "SoftShadow"},
        {pvbsChessboard, "Chessboard"}, {pvbsPhotoLike, "PhotoLike"},
    };
    std::vector<TPictavoView*> views;
    int i = 0;
    for (const auto& s : styles) {
        auto* cell = new QWidget;
        auto* column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new QLabel(QString::fromLatin1(s.Name)));
        auto* view = new TPictavoView;
        view->setFixedSize(150, 110);
        FillColourful(*view->GetPVBitmap(), 70, 50);
        view->SetBackground(0xC08040);
        view->SetBackgroundStyle(s.Style);
        column->addWidget(view);
        layout->addWidget(cell, i / 5, i % 5);
        views.push_back(view);
        ++i;
    }
    // A cleared picture shows the tiled wallpaper over the whole view.
    {
        auto* cell = new QWidget;
        auto* column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new QLabel(QStringLiteral("Tiled wallpaper")));
        auto* view = new TPictavoView;
        view->setFixedSize(150, 110);
        QImage paper(24, 16, QImage::Format_RGB32);
        paper.fill(QColor(230, 230, 200));
        QPainter painter(&paper);
        painter.setPen(QColor(150, 120, 60));
        painter.drawEllipse(2, 2, 19, 11);
        painter.end();
        view->SetWallPaper(paper);
        view->SetWallPaperStyle(pvwoTile);
        view->ClearImage();
        column->addWidget(view);
        layout->addWidget(cell, i / 5, i % 5);
    }
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    for (TPictavoView* view : views)
        view->Update();
    SaveScreenshotOf(sheet, "image-view-backgrounds");

    auto grid = ShownView(320, 240, 60, 40);
    FillColourful(*grid->GetPVBitmap(), 60, 40);
    grid->SetPixelGrid(true);
    grid->HighlightedPixel = {4, 3};
    grid->SetZoom(800);
    grid->SetViewXY(0, 0);
    SaveScreenshotOf(*grid, "image-view-pixel-grid-800");
}

TEST(PictavoViewTest, AHundredMegapixelPictureZoomsAndScrollsToEveryCornerShowingTheRightPixels)
{
    auto view = std::make_unique<TPictavoView>();
    view->SetBorderStyle(TPVView::bsNone);
    view->resize(640, 480);
    FillPattern(*view->GetPVBitmap(), 12000, 8400);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->Update();
    view->MouseWheelParams.ZoomAtCursor = true;

    const auto check = [&] {
        const TPVViewGeometry& g = view->Geometry();
        const int right = std::min(g.OffsetX + g.DrawnWidth, g.ViewWidth) - 1;
        const int bottom = std::min(g.OffsetY + g.DrawnHeight, g.ViewHeight) - 1;
        ExpectShowsPattern(*view, {{g.OffsetX, g.OffsetY},
                                   {right, bottom},
                                   {(g.OffsetX + right) / 2, (g.OffsetY + bottom) / 2},
                                   {g.OffsetX, bottom},
                                   {right, g.OffsetY}});
    };
    // ZoomAt from 1 % to 1,600 %.
    for (double zoom : {1.0, 5.0, 25.0, 100.0, 400.0, 1600.0}) {
        view->ZoomAt(300, 200, zoom, false);
        ASSERT_EQ(view->Zoom(), zoom);
        check();
    }
    // The wheel, out from 1,600 % to below 1 % (the view stops at the smallest zoom the wheel proposes).
    while (view->Zoom() > 1.5) {
        Wheel(*view->viewport(), {200, 150}, 120);
        if (view->Zoom() > 40 && view->Zoom() < 60)
            check();
    }
    check();
    // The four corners at 100 % and 1,600 %.
    for (double zoom : {100.0, 1600.0}) {
        view->SetZoom(zoom);
        const QPoint max = view->GetMaxViewXY();
        for (const QPoint corner : {QPoint(0, 0), QPoint(max.x(), 0), QPoint(0, max.y()), max}) {
            view->SetViewXY(corner.x(), corner.y());
            ASSERT_EQ(QPoint(view->ViewX(), view->ViewY()), corner);
            check();
        }
        // At the far corner the last drawn pixel is the picture's bottom-right one.
        const TPVViewGeometry& g = view->Geometry();
        EXPECT_EQ(view->ClientToBitmapX(g.OffsetX + g.DrawnWidth - 1), 11999);
        EXPECT_EQ(view->ClientToBitmapY(g.OffsetY + g.DrawnHeight - 1), 8399);
    }
}
