#include "imaging/bitmap.h"
#include "imaging/transition_engine.h"
#include "tests/support/program_test.h"
#include "ui/imaging/pictavo_view.h"

#include <QEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

void Solid(TPVBitmap& bitmap, int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r)
{
    bitmap.Allocate(width, height, pv24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = bitmap.Scanline(y) + 3 * x;
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
}

// A view of 200 x 150 over a grey picture, and a green picture for the pan and zoom to move over.
class PictavoViewTransition : public ProgramTest {
protected:
    void SetUp() override
    {
        view = std::make_unique<TPictavoView>();
        view->SetBorderStyle(TPVView::bsNone);
        view->resize(200, 150);
        Solid(*view->GetPVBitmap(), 200, 150, 0x80, 0x80, 0x80);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->Update();
        Solid(green, 50, 40, 0, 0xFF, 0);
    }

    TPVTransitionEffects& StartGreen(bool updateOnStop)
    {
        TPVTransitionEffects& engine = view->CreateTransitionEffects();
        EXPECT_TRUE(engine.Start({.Transition = pvttPanZoom,
                                  .Duration = 100000,
                                  .UpdateOnStop = updateOnStop,
                                  .PanZoomBitmap = &green,
                                  .PanZoomStart = {0, 0, 50, 40},
                                  .PanZoomEnd = {0, 0, 50, 40}}));
        return engine;
    }

    QRgb ShownAt(int x, int y)
    {
        const QImage image = view->viewport()->grab().toImage();
        const double ratio = image.devicePixelRatio();
        return image.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio)) & 0xFFFFFF;
    }

    std::unique_ptr<TPictavoView> view;
    TPVBitmap green;
};

}  // namespace

TEST_F(PictavoViewTransition, ShowsTheEnginesFrameWhileItRunsAndItsPictureAfterAnUpdate)
{
    EXPECT_EQ(ShownAt(100, 75), 0x808080u);
    TPVTransitionEffects& engine = StartGreen(false);
    EXPECT_EQ(engine.FrameWidth, 200) << "the view's drawing size";
    EXPECT_EQ(engine.FrameHeight, 150);
    EXPECT_EQ(view->PaintLockCount(), 1);
    engine.TimerTick();
    EXPECT_EQ(ShownAt(100, 75), 0x00FF00u);
    EXPECT_EQ(ShownAt(199, 149), 0x00FF00u);
    if (const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS"); !folder.isEmpty())
        view->grab().save(folder + "/view_transition_frame.png");

    clock.Advance(100s);
    engine.TimerTick();
    EXPECT_FALSE(engine.Running());
    EXPECT_EQ(view->PaintLockCount(), 0);
    EXPECT_EQ(ShownAt(100, 75), 0x00FF00u) << "the last frame stays until the view repaints itself";
    view->Update();
    EXPECT_EQ(ShownAt(100, 75), 0x808080u);

    StartGreen(true).TimerTick();
    clock.Advance(100s);
    engine.TimerTick();
    EXPECT_EQ(ShownAt(100, 75), 0x808080u) << "UpdateOnStop repaints the view";
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

TEST_F(PictavoViewTransition, EachStepAsksForAPaint)
{
    TPVTransitionEffects& engine = StartGreen(false);
    PaintCounter counter;
    view->viewport()->installEventFilter(&counter);
    QCoreApplication::processEvents();
    const int before = counter.paints;
    engine.TimerTick();
    EXPECT_EQ(counter.paints, before) << "not painted at once";
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > before; }));
    engine.Stop();
    view->viewport()->removeEventFilter(&counter);
}

TEST_F(PictavoViewTransition, ClearingThePictureOrResizingStopsIt)
{
    int stops = 0;
    view->SetOnTransitionStop([&](TPictavoView&) { ++stops; });
    TPVTransitionEffects& engine = StartGreen(false);
    view->ClearImage();
    EXPECT_FALSE(engine.Running());
    EXPECT_EQ(view->PaintLockCount(), 0);
    EXPECT_EQ(stops, 1);

    StartGreen(false);
    view->resize(180, 140);
    QCoreApplication::processEvents();
    EXPECT_FALSE(engine.Running());
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(engine.Frame.Width(), 1) << "the pictures shrink";
}
