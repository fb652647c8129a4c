// The image view's frame playback, its queued calls from other threads and media objects, the transition engine's
// events and its touch gestures, on a real view: frames come from a file the image converter writes, touches from the
// test's touch screen.
#include "imaging/bitmap.h"
#include "imaging/picture_io.h"
#include "imaging/transition_engine.h"
#include "tests/imaging/tools_and_files.h"
#include "ui/imaging/pictavo_view.h"

#include <QPointingDevice>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <thread>

namespace {

using tools_and_files::RunTool;

std::unique_ptr<TPictavoView> ShownView(int width = 200, int height = 150)
{
    auto view = std::make_unique<TPictavoView>();
    view->SetBorderStyle(TPVView::bsNone);
    view->resize(width, height);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    return view;
}

class PictavoViewPlayback : public tools_and_files::FolderTest {
protected:
    // Three frames of 8 x 6, red, green and blue, with delays of 10, 50 and 0 hundredths, as the converter writes them.
    QString MakeAnimation()
    {
        const std::array<double, 3> fills = {0xFF0000, 0x00FF00, 0x0000FF};
        const std::array<const char*, 3> delays = {"10", "50", "0"};
        QStringList arguments;
        for (int i = 0; i < 3; ++i) {
            TPVBitmap frame;
            EXPECT_TRUE(frame.Allocate(8, 6, pv24RGB));
            frame.Fill(fills[i]);
            colours_[i] = frame.GetPixelAsRGB(0, 0);
            const QString name = folder_.filePath(QStringLiteral("f%1.png").arg(i));
            EXPECT_TRUE(TPictavoIO::CreateForBitmap(frame)->SaveToFile(name));
            arguments << "-delay" << delays[i] << name;
        }
        const QString path = folder_.filePath("anim.gif");
        EXPECT_EQ(RunTool("convert", arguments << path).ExitCode, 0);
        return path;
    }
    void Load(TPictavoView& view, const QString& path)
    {
        ASSERT_TRUE(view.GetIO().LoadFromFile(path));
        view.Update();
        view.ImageChange();
    }
    /// The frame the view shows, by its colour; -1 for none of them.
    int ShownFrame(TPictavoView& view)
    {
        const TPVRGB p = view.GetPVBitmap()->GetPixelAsRGB(4, 3);
        for (int i = 0; i < 3; ++i)
            if (p.r == colours_[i].r && p.g == colours_[i].g && p.b == colours_[i].b)
                return i;
        return -1;
    }
    /// What the timer does when it runs out, now.
    static void RunOut(const QTimer& timer) { QMetaObject::invokeMethod(const_cast<QTimer*>(&timer), "timeout"); }

    std::array<TPVRGB, 3> colours_{};
};

TEST_F(PictavoViewPlayback, ArmsTheTimerWithEachFramesOwnDelayAndLoops)
{
    const QString gif = MakeAnimation();
    auto view = ShownView();
    Load(*view, gif);
    int changes = 0;
    view->OnImageChange = [&](TPictavoView&) { ++changes; };
    const QTimer& timer = view->PlayTimer();
    EXPECT_FALSE(timer.isActive());

    view->SetPlaying(true);
    const struct {
        int frame, interval;
    } steps[] = {{0, 100}, {1, 500}, {2, 100}, {0, 100}, {1, 500}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.frame);
        EXPECT_EQ(ShownFrame(*view), step.frame);
        EXPECT_EQ(view->GetIO().Params.FrameIndex, step.frame);
        ASSERT_TRUE(timer.isActive());
        EXPECT_EQ(timer.interval(), step.interval);
        RunOut(timer);
    }
    EXPECT_EQ(changes, 5);
    EXPECT_TRUE(view->Playing());

    view->SetPlaying(false);
    EXPECT_FALSE(timer.isActive());
    view->SetPlaying(true);
    EXPECT_TRUE(timer.isActive());
    view->ClearImage();
    EXPECT_FALSE(timer.isActive());
}

TEST_F(PictavoViewPlayback, WithoutLoopingStopsOnTheFirstFrameAgain)
{
    const QString gif = MakeAnimation();
    auto view = ShownView();
    Load(*view, gif);
    view->PlayLoop = false;
    view->SetPlaying(true);
    for (int i = 0; i < 3; ++i)
        RunOut(view->PlayTimer());
    EXPECT_EQ(ShownFrame(*view), 0);
    EXPECT_FALSE(view->Playing());
    EXPECT_FALSE(view->PlayTimer().isActive());
}

TEST_F(PictavoViewPlayback, APictureOfOneFrameStartsNoTimer)
{
    MakeAnimation();
    auto view = ShownView();
    Load(*view, folder_.filePath("f1.png"));
    view->SetPlaying(true);
    EXPECT_FALSE(view->PlayTimer().isActive());
    EXPECT_EQ(ShownFrame(*view), 1);
}

TEST(PictavoViewQueuedCalls, RunLaterOnTheViewsThreadInTheOrderPosted)
{
    auto view = ShownView();
    QStringList calls;
    view->SetOnProgress([&](void* sender, int percent) {
        EXPECT_EQ(sender, view.get());
        EXPECT_EQ(QThread::currentThread(), view->thread());
        calls << QStringLiteral("progress %1").arg(percent);
    });
    view->SetOnFinishWork([&] { calls << "finish"; });
    int media = 0;
    view->OnMediaFoundationNotify = [&](TPictavoView&, void* object, TPictavoView::TPVMediaFountationNotifyType type) {
        EXPECT_EQ(object, &media);
        calls << QStringLiteral("media %1").arg(type);
    };
    view->OnDShowNewFrame = [&](TPictavoView&) { calls << "frame"; };
    view->OnDShowEvent = [&](TPictavoView&) { calls << "event"; };
    TPVDirectShow& video = view->GetIO().DShow;
    video.NewFrameNotify = true;

    std::thread([&] { view->PostProgress(40); }).join();  // from a worker, as the components post it
    view->PostMediaNotify(nullptr, 1);                    // no object: nothing
    view->PostMediaNotify(&media, 0x102);
    // The video object has no graph in this build: its calls end at once and leave its flags as they were.
    view->PostVideoFrame(&video);
    view->PostVideoEvent(&video);
    view->PostVideoFrame(nullptr);
    view->PostUpdate();
    view->PostFinishWork();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls.contains("finish"); }));
    EXPECT_EQ(calls, QStringList({"progress 40", "media 2", "finish"}));
    EXPECT_TRUE(video.NewFrameNotify);
    EXPECT_FALSE(video.EndOfStream);
}

TEST(PictavoViewTransitionEvents, AreKeptInTheEngineWhichTheFirstSetterMakes)
{
    auto view = ShownView();
    EXPECT_FALSE(view->GetOnTransitionStep()) << "a getter makes no engine";
    EXPECT_EQ(view->Transitions(), nullptr);

    int stops = 0;
    view->SetOnTransitionStop([&](TPictavoView& sender) {
        EXPECT_EQ(&sender, view.get());
        ++stops;
    });
    TPVTransitionEffects* engine = view->Transitions();
    ASSERT_TRUE(engine);
    QList<int> steps;
    view->SetOnTransitionStep([&](TPictavoView&, int step) { steps << step; });
    view->SetOnTransitionPaint([&](TPictavoView&, TPVBitmap& bitmap, int transition, int step) {
        steps << transition << step << bitmap.GetWidth();
    });
    EXPECT_EQ(view->Transitions(), engine) << "one engine for the view's life";
    engine->OnStop()();
    engine->OnStep()(3);
    TPVBitmap bitmap;
    bitmap.Allocate(7, 1, pv24RGB);
    engine->OnPaint()(bitmap, 12, 4);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(steps, QList<int>({3, 12, 4, 7}));
    view->GetOnTransitionStop()(*view);
    view->GetOnTransitionStep()(*view, 5);
    view->GetOnTransitionPaint()(*view, bitmap, 1, 2);
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(steps, QList<int>({3, 12, 4, 7, 5, 1, 2, 7}));
    view->SetOnTransitionStop(nullptr);
    EXPECT_FALSE(engine->OnStop());
    EXPECT_FALSE(view->GetOnTransitionStop());
}

class PictavoViewTouch : public testing::Test {
protected:
    void SetUp() override
    {
        view = ShownView(200, 150);
        view->GetPVBitmap()->Allocate(800, 600, pv24RGB);
        view->GetPVBitmap()->Fill(0x808080);
        view->Update();
    }
    /// Two fingers on the view's picture, pressed, then spread or closed to each distance in turn. The toolkit's pinch
    /// starts at the first move, so the scale counts from the first distance.
    void Pinch(std::initializer_list<int> distances)
    {
        QWidget* target = view->viewport();
        const QPoint centre(100, 75);
        const auto at = [&](int d, int side) { return centre + QPoint(side * d / 2, 0); };
        QTest::touchEvent(target, device).press(0, at(20, -1)).press(1, at(20, 1));
        int last = 20;
        for (int d : distances) {
            QTest::touchEvent(target, device).move(0, at(d, -1)).move(1, at(d, 1));
            last = d;
        }
        QTest::touchEvent(target, device).release(0, at(last, -1)).release(1, at(last, 1));
    }
    /// Two fingers side by side, moved together by the steps.
    void Pan(QPoint step, int steps)
    {
        QWidget* target = view->viewport();
        QPoint a(80, 70), b(100, 70);
        QTest::touchEvent(target, device).press(0, a).press(1, b);
        for (int i = 0; i < steps; ++i) {
            a += step;
            b += step;
            QTest::touchEvent(target, device).move(0, a).move(1, b);
        }
        QTest::touchEvent(target, device).release(0, a).release(1, b);
    }

    /// Two fingers 140 pixels apart about the view's centre, pressed level, then turned counter-clockwise on the screen
    /// to each angle in degrees. The toolkit may count the angle from the press or from the first move, and the
    /// fingers land on whole pixels, so the angle turned is known to about a degree.
    void Turn(std::initializer_list<double> angles)
    {
        QWidget* target = view->viewport();
        const QPointF centre(100, 75);
        const auto at = [&](double degrees, int side) {
            const double a = qDegreesToRadians(degrees);
            return (centre + side * QPointF(70 * std::cos(a), -70 * std::sin(a))).toPoint();
        };
        QTest::touchEvent(target, device).press(0, at(0, -1)).press(1, at(0, 1));
        double last = 0;
        for (double d : angles) {
            QTest::touchEvent(target, device).move(0, at(d, -1)).move(1, at(d, 1));
            last = d;
        }
        QTest::touchEvent(target, device).release(0, at(last, -1)).release(1, at(last, 1));
    }

    // The test's touch screen, which the test owns; it goes after the view.
    std::unique_ptr<QPointingDevice> screen{QTest::createTouchDevice()};
    QPointingDevice* device = screen.get();
    std::unique_ptr<TPictavoView> view;
};

TEST_F(PictavoViewTouch, APinchZoomsByTheFingersDistanceAndSnapsNearOneHundred)
{
    view->SetZoom(50);
    Pinch({100, 150, 206});
    EXPECT_DOUBLE_EQ(view->Zoom(), 50) << "the zoom gesture is off";

    int gestures = 0;
    view->OnPictavoGesture = [&](TPictavoView&, TPVGestureFlags, TPVGestureID id, QPoint, double) {
        gestures += id == TPVGestureID::pvgiZoom;
    };
    view->Gestures.Zoom.SetEnabled(true);
    Pinch({100, 150, 206});
    EXPECT_DOUBLE_EQ(view->Zoom(), 100) << "103 % snaps";
    EXPECT_GT(gestures, 2);
    Pinch({100, 130, 150});
    EXPECT_DOUBLE_EQ(view->Zoom(), 150);
    view->Gestures.Zoom.Max = 120;
    Pinch({100, 150, 200});
    EXPECT_DOUBLE_EQ(view->Zoom(), 120);
}

TEST_F(PictavoViewTouch, ATwoFingerPanScrollsAgainstTheFingers)
{
    view->SetViewXY(300, 200);
    view->Gestures.Pan.SetEnabled(true);
    Pan({10, 5}, 4);
    EXPECT_EQ(view->ViewX(), 260);
    EXPECT_EQ(view->ViewY(), 180);
    // One finger stays the mouse: it draws a selection.
    view->SetMouseInteract(miSelect);
    QTest::touchEvent(view->viewport(), device).press(0, {20, 20});
    for (int i = 1; i <= 4; ++i)
        QTest::touchEvent(view->viewport(), device).move(0, QPoint(20, 20) + i * QPoint(15, 10));
    QTest::touchEvent(view->viewport(), device).release(0, {80, 60});
    EXPECT_TRUE(view->IsSelected());
    EXPECT_EQ(view->ViewX(), 260);

    // Moving the layer instead switches panning off.
    view->Gestures.LayerMove.SetEnabled(true);
    EXPECT_FALSE(view->Gestures.Pan.Enabled);
    Pan({10, 5}, 4);
    EXPECT_EQ(view->ViewX(), 260);
}

}  // namespace

namespace {

TEST_F(PictavoViewTouch, APanMovesTheCurrentLayerByPicturePixelsWhenLayerMoveIsOn)
{
    view->SetZoom(200);
    view->SetViewXY(0, 0);
    view->SetLayersCurrent(view->LayersAddSized(100, 80, pv24RGB, 50, 40));
    view->Gestures.LayerMove.SetEnabled(true);
    Pan({10, 5}, 4);
    EXPECT_EQ(view->GetCurrentLayer().PosX, 70);  // 40 screen pixels at 200 %
    EXPECT_EQ(view->GetCurrentLayer().PosY, 50);
    EXPECT_EQ(view->ViewX(), 0);
    view->GetCurrentLayer().Locked = true;
    Pan({10, 5}, 4);
    EXPECT_EQ(view->GetCurrentLayer().PosX, 70) << "a locked layer stays";
}

TEST_F(PictavoViewTouch, TurningTheFingersTurnsTheLayerAndSnapsToWholeTurns)
{
    view->SetLayersCurrent(view->LayersAddSized(100, 80, pv24RGB, 50, 40));
    TPVLayer& layer = view->GetCurrentLayer();
    layer.SetRotate(350);
    Turn({1, 4, 8});
    EXPECT_DOUBLE_EQ(layer.GetRotate(), 350) << "the rotation gesture is off";

    view->Gestures.LayerRotate.SetEnabled(true);
    Turn({1, 4, 8});
    EXPECT_DOUBLE_EQ(layer.GetRotate(), 0) << "about 358 snaps to 360, kept as 0";
    view->Gestures.LayerRotate.Snap = false;
    Turn({1, 10, 20});
    EXPECT_NEAR(layer.GetRotate(), 19.5, 1.5) << "counter-clockwise on the screen is positive";
}

}  // namespace
