// A navigator beside its image view: its rectangle follows the view's zoom and origin, dragging it with the mouse
// scrolls the view once for each move, and either view may be freed or detached first.
#include "imaging/bitmap.h"
#include "imaging/number_helpers.h"
#include "imaging/picture_io.h"
#include "tests/ui/support/window_driver.h"
#include "ui/imaging/pictavo_view.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Pixel (x, y) of the pattern: red x, green y, blue their mix, so that neighbours differ.
std::uint32_t PatternColour(int x, int y)
{
    // Integer division keeps each ramp inside its byte: x = 799 gives 254 and so does y = 599, so
    // neither spills into the next channel. Blue switches between 0x40 and 0xC0 in squares of 40
    // pixels.
    return (static_cast<std::uint32_t>(x * 255 / 800) << 16) | (static_cast<std::uint32_t>(y * 255 / 600) << 8) |
           static_cast<std::uint32_t>((x / 40 + y / 40) % 2 ? 0xC0 : 0x40);
}

// The window owns both views through its layout, so the fixture keeps plain pointers and deletes
// nothing itself. A test that deletes a view must set its pointer to null or to a new view, since
// the helpers below go through the pointers.
class PictavoViewNavigator : public testing::Test {
protected:
    void SetUp() override
    {
        window.resize(380, 170);
        auto* layout = new QHBoxLayout(&window);
        main = new TPictavoView;
        nav = new TPictavoView;
        main->setObjectName("viewMain");
        nav->setObjectName("viewNavigator");
        // The sizes are fixed so that the layout can't change the numbers: 160 / 800 and 120 / 600
        // are both 0.2, so one navigator pixel stands for five picture pixels on each axis.
        main->setFixedSize(200, 150);
        nav->setFixedSize(160, 120);
        main->SetBorderStyle(TPVView::bsNone);
        nav->SetBorderStyle(TPVView::bsNone);
        layout->addWidget(main);
        layout->addWidget(nav, 0, Qt::AlignTop);
        TPVBitmap& picture = *main->GetPVBitmap();
        picture.Allocate(800, 600, pv24RGB);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                picture.SetPixel24(x, y, PatternColour(x, y));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // SetPixel24 wrote straight into the bitmap, so the view is updated before a test reads
        // anything from it.
        main->Update();
    }
    /// The navigator's rectangle, inclusive, in bitmap pixels.
    QRect Rectangle() const
    {
        // A QRect made from two points includes both, so its width is right - left + 1, which
        // suits getters that report the last selected pixel.
        return QRect(QPoint(nav->GetSelectionLeft(), nav->GetSelectionTop()),
                     QPoint(nav->GetSelectionRight(), nav->GetSelectionBottom()));
    }
    /// What the main view shows, in bitmap pixels, inclusive.
    QRect Visible() const
    {
        // The far edge is converted one pixel past the end and then reduced by one. With an origin
        // of 300 and 180 visible pixels at 100 %, the end converts to 480 and the last visible
        // pixel is 479.
        const TPVViewGeometry& g = main->Geometry();
        return QRect(QPoint(main->ClientToBitmapX(g.OffsetX), main->ClientToBitmapY(g.OffsetY)),
                     QPoint(main->ClientToBitmapX(g.OffsetX + g.VisibleWidth) - 1,
                            main->ClientToBitmapY(g.OffsetY + g.VisibleHeight) - 1));
    }
    QPoint OnNavigator(QPoint bitmap) const
    {
        // This depends on the navigator's current zoom, so call it only once the views are linked.
        // At 20 %, picture pixel 40 lands on navigator pixel 8.
        return {nav->BitmapToClientX(bitmap.x()), nav->BitmapToClientY(bitmap.y())};
    }

    QWidget window;
    TPictavoView* main = nullptr;
    TPictavoView* nav = nullptr;
};

TEST_F(PictavoViewNavigator, TheRectangleFollowsTheViewsZoomAndOrigin)
{
    main->SetNavigator(nav);
    EXPECT_TRUE(nav->IsNavigator());
    EXPECT_EQ(main->Navigator(), nav);
    // The navigator shows the view's own bitmap object, not a copy, so the pointers themselves are
    // compared.
    EXPECT_EQ(nav->GetPVBitmap(), main->GetPVBitmap());
    EXPECT_DOUBLE_EQ(nav->Zoom(), 20);  // the whole picture fitted
    // The view keeps room for its scroll bars.
    const QSize shown(main->viewport()->width(), main->viewport()->height());
    EXPECT_EQ(Rectangle(), QRect(QPoint(0, 0), shown));

    main->SetViewXY(300, 200);
    EXPECT_EQ(Rectangle(), QRect(QPoint(300, 200), shown));
    // At 200 % each picture pixel takes two screen pixels, so the rectangle covers half as many on
    // each axis.
    main->SetZoom(200);
    EXPECT_EQ(Rectangle(), Visible());
    EXPECT_EQ(Rectangle().size(), shown / 2);
    // An origin far beyond the end is held back to the last possible one. The corners are checked
    // apart, the lower right one against the picture's last pixel and not against Visible().
    main->SetViewXY(10000, 10000);
    EXPECT_EQ(Rectangle().topLeft(), Visible().topLeft());
    EXPECT_EQ(Rectangle().bottomRight(), QPoint(799, 599));  // within the picture
    main->ZoomAt(50, 40, 50, false);
    EXPECT_EQ(Rectangle(), Visible());
    EXPECT_EQ(Rectangle().size(), shown * 2);
}

TEST_F(PictavoViewNavigator, DraggingTheRectangleScrollsTheViewOncePerMove)
{
    main->SetNavigator(nav);
    main->SetViewXY(100, 100);
    int changes = 0;
    // A scroll caused by the navigator moves the navigator's rectangle in turn. If that set the
    // view again, the count would run ahead of the moves.
    main->OnViewChange = [&](TPictavoView&, int change) {
        EXPECT_EQ(change, 0);
        ++changes;
    };
    QWidget* target = nav->viewport();
    // The press lands in the middle of the rectangle, so the moves that follow drag it.
    QPoint at = OnNavigator(Rectangle().center());
    QTest::mousePress(target, Qt::LeftButton, {}, at);
    for (int i = 1; i <= 4; ++i) {
        // The position adds up over the loop: after the fourth move the mouse is 20 and 12 pixels
        // from the press, and the view's origin is at 200 and 160.
        at += QPoint(5, 3);
        QTest::mouseMove(target, at);
        EXPECT_EQ(changes, i) << "one view change for each move, and no echo";
        // 5 and 3 navigator pixels at 20 % are 25 and 15 picture pixels.
        EXPECT_EQ(main->ViewX(), 100 + 25 * i);
        EXPECT_EQ(main->ViewY(), 100 + 15 * i);
        EXPECT_EQ(Rectangle().topLeft(), QPoint(main->ViewX(), main->ViewY()));
    }
    QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    EXPECT_EQ(Rectangle(), Visible());

    // Each axis goes by its own zoom.
    main->OnViewChange = nullptr;
    main->SetZoomX(200);
    main->SetZoomY(50);
    at = OnNavigator(Rectangle().center());
    const QRect before = Rectangle();
    QTest::mousePress(target, Qt::LeftButton, {}, at);
    // The drag is measured in navigator pixels, so -5 is -25 picture pixels on both axes, whatever
    // the main view's zooms are.
    QTest::mouseMove(target, at + QPoint(-5, -5));
    QTest::mouseRelease(target, Qt::LeftButton, {}, at + QPoint(-5, -5));
    EXPECT_EQ(Rectangle().topLeft(), before.topLeft() - QPoint(25, 25));
    // The view's origin counts zoomed pixels, so the rectangle's left is doubled at 200 % and its
    // top halved at 50 %. A top of 75 gives 37.5, which becomes 38.
    EXPECT_EQ(main->ViewX(), Rectangle().left() * 2);
    EXPECT_EQ(main->ViewY(), Round(Rectangle().top() * 0.5));  // halves to even
}

TEST_F(PictavoViewNavigator, DetachingOrFreeingEitherViewEndsTheLink)
{
    main->SetNavigator(nav, TPictavoView::kNavigatorWheelZoom);
    // The reference is taken while the views are linked and used again after the link ends, so it
    // must stay the same component with another bitmap attached.
    TPictavoIO& io = nav->GetIO();
    EXPECT_EQ(&io.AttachedBitmap(), main->GetPVBitmap());
    main->SetNavigator(nullptr);
    EXPECT_EQ(&io.AttachedBitmap(), nav->GetPVBitmap()) << "the navigator's component follows it to its own picture";
    EXPECT_FALSE(nav->IsNavigator());
    // With the handler empty, a later selection on the former navigator can't reach the view
    // through it.
    EXPECT_FALSE(nav->OnSelectionChanging);
    EXPECT_NE(nav->GetPVBitmap(), main->GetPVBitmap());
    EXPECT_EQ(main->Navigator(), nullptr);
    // Its wheel is its own again.
    const double zoom = main->Zoom();
    QWheelEvent wheel(QPointF(20, 20), nav->viewport()->mapToGlobal(QPointF(20, 20)), {}, {0, 120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    // sendEvent delivers the event before it returns, so the zoom can be compared at once.
    QApplication::sendEvent(nav->viewport(), &wheel);
    EXPECT_DOUBLE_EQ(main->Zoom(), zoom);

    // A view taken as the navigator of another leaves the first.
    TPictavoView other;
    main->SetNavigator(nav);
    // A navigator serves one view at a time: taking it for the second view must also clear the
    // first one's pointer.
    other.SetNavigator(nav);
    EXPECT_EQ(main->Navigator(), nullptr);
    EXPECT_EQ(other.Navigator(), nav);
    other.SetNavigator(nullptr);

    main->SetNavigator(nav);
    // Deleting the child also takes it out of the window. The main view has to forget it, or the
    // scroll below would reach a deleted widget.
    delete nav;
    nav = nullptr;
    EXPECT_EQ(main->Navigator(), nullptr);
    main->SetViewXY(40, 40);

    nav = new TPictavoView(&window);
    main->SetNavigator(nav);
    // Now the view goes first. The navigator was showing the view's bitmap, so it must fall back
    // to its own empty one, of width 0, before Update uses it.
    delete main;
    main = nullptr;
    EXPECT_FALSE(nav->IsNavigator());
    EXPECT_EQ(nav->GetPVBitmap()->GetWidth(), 0);
    nav->Update();
}

TEST_F(PictavoViewNavigator, ItsWheelZoomsTheViewAndItDimsAroundItsRectangle)
{
    main->SetNavigator(nav, TPictavoView::kNavigatorWheelZoom | TPictavoView::kNavigatorDimOutside);
    main->MouseWheelParams.Variation = 0;
    nav->MouseWheelParams.Variation = 0;
    // The step is added, not multiplied: the two wheel events of this test take the view from 100
    // to 125 and then to 150. The 25 is set on the navigator alone, which shows whose step counts.
    nav->MouseWheelParams.Value = 25;
    QWheelEvent wheel(QPointF(20, 20), nav->viewport()->mapToGlobal(QPointF(20, 20)), {}, {0, -120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(nav->viewport(), &wheel);
    EXPECT_DOUBLE_EQ(main->Zoom(), 125) << "by the navigator's own step";
    EXPECT_DOUBLE_EQ(nav->Zoom(), 20);
    EXPECT_EQ(Rectangle(), Visible());

    // With the navigator's zoom at the cursor, the picture point under its mouse keeps its place in the view.
    nav->MouseWheelParams.ZoomAtCursor = true;
    main->SetViewXY(300, 200);
    // The point's place in the view is noted before the zoom. Afterwards the same place must
    // convert back to the same picture point, give or take a pixel of rounding.
    const QPoint bitmap(350, 250), client(main->BitmapToClientX(350), main->BitmapToClientY(250));
    QWheelEvent atCursor(QPointF(OnNavigator(bitmap)), nav->viewport()->mapToGlobal(QPointF(OnNavigator(bitmap))), {},
                         {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(nav->viewport(), &atCursor);
    EXPECT_DOUBLE_EQ(main->Zoom(), 150);
    EXPECT_NEAR(main->ClientToBitmapX(client.x()), bitmap.x(), 1);
    EXPECT_NEAR(main->ClientToBitmapY(client.y()), bitmap.y(), 1);

    // Another layer made current is what the navigator shows.
    main->SetLayersCurrent(main->LayersAddSized(30, 20, pv24RGB, 0, 0));
    main->Update();
    EXPECT_EQ(nav->GetPVBitmap(), main->GetPVBitmap());
    main->SetLayersCurrent(0);
    main->Update();
    EXPECT_EQ(nav->GetPVBitmap(), main->GetPVBitmap());

    // At 125 % an origin of 250 puts the rectangle's corner at picture pixel 200, so the point
    // (40, 40) lies well outside it.
    main->SetZoom(125);
    main->SetViewXY(250, 250);
    const QImage shown = nav->viewport()->grab().toImage();
    const QPoint inside = OnNavigator(Rectangle().center()), outside = OnNavigator({40, 40});
    // The grabbed image is in device pixels while the points are in logical ones, so the points
    // are scaled before a pixel is read.
    const qreal ratio = shown.devicePixelRatio();
    const QRgb kept = shown.pixel((QPointF(inside) * ratio).toPoint()),
               dimmed = shown.pixel((QPointF(outside) * ratio).toPoint());
    // The colour is taken for the picture pixel that the navigator's pixel converts back to, since
    // five picture pixels share one there.
    const QRgb original = PatternColour(nav->ClientToBitmapX(outside.x()), nav->ClientToBitmapY(outside.y()));
    EXPECT_EQ(kept & 0xFFFFFF, PatternColour(nav->ClientToBitmapX(inside.x()), nav->ClientToBitmapY(inside.y())));
    // Dimming leaves 105 / 255 of each channel: a blue of 0x40, which is 64, comes out as about
    // 26.
    EXPECT_NEAR(qRed(dimmed), qRed(original) * 105 / 255, 2);
    EXPECT_NEAR(qBlue(dimmed), qBlue(original) * 105 / 255, 2);

    const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath());
    // The pixel ratio is part of the name, so runs at different scales don't overwrite each
    // other's picture.
    EXPECT_TRUE(SaveScreenshot(window, folder + QString("/navigator@%1x.png").arg(window.devicePixelRatio())));
}

}  // namespace
