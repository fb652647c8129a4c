// The vector view on a real window, driven by real mouse and key events: objects created by clicks and drags,
// selected, resized by their grips, polylines built and edited point by point, texts and memos edited in place, the
// objects drawn with their layers, fast drawing while a button is held, and the measurement hint.
#include "imaging/bitmap.h"
#include "tests/ui/support/window_driver.h"
#include "ui/imaging/pictavo_vect.h"
#include "ui/imaging/text_control_widget.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives a white picture exactly as large as the viewport, so before any zoom client and picture
// coordinates are equal and untouched pixels are recognisable as white. The exposure is checked
// with EXPECT because ASSERT can't be used in a function that returns a value.
std::unique_ptr<TPictavoVect> ShownView(int width = 320, int height = 240)
{
    auto view = std::make_unique<TPictavoVect>();
    view->SetBorderStyle(TPVView::bsNone);
    view->SetScrollBars(TPictavoView::ssNone);
    view->resize(width, height);
    TPVBitmap& picture = *view->GetPVBitmap();
    picture.Allocate(width, height, pv24RGB);
    picture.Fill(static_cast<double>(0xFFFFFF));
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->Update();
    return view;
}

// A move has no button of its own, so the held buttons go in the buttons argument. Sending the
// event straight to the widget also allows points outside it, such as x = 360 in a view 320 wide,
// and returns after the move was handled.
void Move(QWidget* target, QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent move(QEvent::MouseMove, p, target->mapToGlobal(p), Qt::NoButton, buttons, modifiers);
    QCoreApplication::sendEvent(target, &move);
}

// Sends four moves between press and release, since the view reacts to the path and not only to
// its ends. The product is formed before the division: an offset of (80, 70) gives (20, 18) at the
// first step, and the fourth lands exactly on the end point.
void Drag(TPictavoVect& view, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = view.viewport();
    QTest::mousePress(target, Qt::LeftButton, modifiers, from);
    for (int step = 1; step <= 4; ++step)
        Move(target, from + (to - from) * step / 4, Qt::LeftButton, modifiers);
    QTest::mouseRelease(target, Qt::LeftButton, modifiers, to);
}

void Click(TPictavoVect& view, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, at);
}

// Keys of another keyboard layout: their Unicode text, no Latin key code; an input method commits the rest.
void TypeUnicode(QWidget& target, const QString& keys, const QString& committed)
{
    // The key code is 0, so the editor can use nothing but the text the event carries.
    for (QChar typed : keys) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(typed));
        QCoreApplication::sendEvent(&target, &press);
    }
    QInputMethodEvent commit;
    commit.setCommitString(committed);
    QCoreApplication::sendEvent(&target, &commit);
}

// Returns the handle without selecting the box or changing the mouse mode; tests that need grips
// select it themselves.
int AddBox(TPictavoVect& view, int x1, int y1, int x2, int y2)
{
    TPVVObject box;
    box.Kind = pvokBOX;
    box.X1 = x1;
    box.Y1 = y1;
    box.X2 = x2;
    box.Y2 = y2;
    box.BrushStyle = bsSolid;
    return view.AddNewObject(box);
}

// Reads the stored corners as they are, unordered, so a line whose first end lies to the right of
// its second is reported that way. The handle has to be valid, as the pointer is used unchecked.
TPVVRect Corners(TPictavoVect& view, int hobj)
{
    const TPVVObject* o = view.GetObj(hobj);
    return {o->X1, o->Y1, o->X2, o->Y2};
}

TEST(PictavoVectMouse, OneCreatingItemAtATime)
{
    auto view = ShownView();
    // Two creating items can't be active together: of box and line only the line remains. The
    // unstamp flag is no creating item, so it stays beside the line in the next step.
    view->SetMouseInteractVt(miPutBox | miPutLine);
    EXPECT_EQ(view->GetMouseInteractVt(), miPutLine);
    view->SetMouseInteractVt(miPutLine | miUnStampMode);
    EXPECT_EQ(view->GetMouseInteractVt(), miPutLine | miUnStampMode);
    // A new item replaces the old one.
    view->SetMouseInteractVt(miPutLine | miObjectSelect);
    EXPECT_EQ(view->GetMouseInteractVt(), miObjectSelect);
    // The view's own modes leave only the measuring items, and a creating item ends the view's modes.
    view->SetMouseInteractVt(miArea);
    view->SetMouseInteract(miZoom);
    EXPECT_EQ(view->GetMouseInteractVt(), miArea);
    view->SetMouseInteractVt(miPutBox);
    EXPECT_EQ(view->GetMouseInteractVt(), miPutBox);
    EXPECT_EQ(view->GetMouseInteract(), 0u);
}

TEST(PictavoVectMouse, AClickStampsTheDefaultObjectUnlessUnstamped)
{
    auto view = ShownView();
    int created = -1;
    // The handler starts from -1, so a 0 afterwards proves that the event was raised with the
    // first object's handle.
    view->OnNewObject = [&](TPictavoVect&, int hobj) { created = hobj; };
    view->SetMouseInteractVt(miPutBox);
    Click(*view, {50, 40});
    ASSERT_EQ(view->ObjectCount(), 1);
    EXPECT_EQ(created, 0);
    const TPVVRect r = Corners(*view, 0);
    // Corners are inclusive, so 64 pixels starting at 50 end at 113, and starting at 40 at 103.
    EXPECT_EQ(r, (TPVVRect{50, 40, 113, 103}));  // the default 64 x 64 box at the click
    EXPECT_TRUE(view->IsSelObject(0));

    // With the unstamp flag a press and release at one point create nothing, and the count stays
    // at one.
    view->SetMouseInteractVt(miPutBox | miUnStampMode);
    Click(*view, {150, 140});
    EXPECT_EQ(view->ObjectCount(), 1);
    // A drag still creates, from the press to the release.
    Drag(*view, {150, 100}, {200, 130});
    ASSERT_EQ(view->ObjectCount(), 2);
    EXPECT_EQ(Corners(*view, 1), (TPVVRect{150, 100, 200, 130}));
}

TEST(PictavoVectMouse, ADefaultObjectThatCannotBeSizedIsPlacedWhereTheDragEnds)
{
    auto view = ShownView();
    // The style leaves out the flag that allows sizing. The 100 by 70 pixels of the drag are then
    // ignored, and the default 64 by 64 box is put at the release point: 120 + 63 = 183 and 90 +
    // 63 = 153.
    view->Objects().DefaultObject().Style = pvosSelectable | pvosMovable | pvosVisible;
    view->SetMouseInteractVt(miPutEllipse);
    Drag(*view, {20, 20}, {120, 90});
    ASSERT_EQ(view->ObjectCount(), 1);
    EXPECT_EQ(Corners(*view, 0), (TPVVRect{120, 90, 183, 153}));
}

TEST(PictavoVectMouse, ABoxDraggedPastTheEdgeScrollsAndKeepsItsStartOnThePicture)
{
    auto view = ShownView();
    view->SetZoom(200);  // the picture is twice the view's size
    view->SetMouseInteractVt(miPutBox);
    QWidget* target = view->viewport();
    // The picture point under the press is noted before anything scrolls, because client position
    // 100 shows a different point afterwards.
    const QPoint pressed(view->ClientToBitmapX(100), view->ClientToBitmapY(100));
    const int viewX = view->ViewX();
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, {100, 100});
    // Each move beyond the right edge scrolls the view towards the mouse.
    for (int step = 0; step < 3; ++step)
        Move(target, {360, 150}, Qt::LeftButton);
    // The mouse at 360 is 41 pixels beyond the last column, 319, and each move scrolls by that
    // distance, 123 in all. No event loop runs between the moves, so a timer can't add steps of
    // its own.
    EXPECT_EQ(view->ViewX(), viewX + 3 * 41);
    // The rubber box still starts at the pressed point of the picture and ends at the edge under the mouse.
    EXPECT_EQ(view->RubberStart(), QPoint(100 - 3 * 41, 100));
    EXPECT_EQ(view->ClientToBitmapX(view->RubberStart().x()), pressed.x());
    EXPECT_EQ(view->RubberEnd(), QPoint(319, 150));
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, {360, 150});
    ASSERT_EQ(view->ObjectCount(), 1);
    // The end of the box is the last visible column, 319, and not the mouse at 360; the height is
    // taken from the mouse unchanged.
    EXPECT_EQ(Corners(*view, 0),
              (TPVVRect{pressed.x(), pressed.y(), view->ClientToBitmapX(319), view->ClientToBitmapY(150)}));
}

TEST(PictavoVectMouse, WhileTheMouseRestsPastTheEdgeTheScrollCarriesTheDragOnToThePictureUnderIt)
{
    auto view = ShownView();
    WindowDriver window(*view);
    view->SetZoom(200);  // the picture is twice the view's size: 320 pixels to scroll each way
    view->SetMouseInteractVt(miPutBox);
    QWidget* target = view->viewport();
    const QPoint pressed(view->ClientToBitmapX(100), view->ClientToBitmapY(100));
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, {100, 100});
    // One move past the right edge, then the mouse rests there with the button held.
    Move(target, {360, 150}, Qt::LeftButton);
    // At 200 per cent the picture is 640 pixels wide in a view of 320, so 320 is the furthest
    // scroll position. The view has to get there by itself, as no second move is sent.
    ASSERT_TRUE(window.WaitFor([&] { return view->ViewX() == 320; }, "the view scrolled to the picture's right end"));
    // The timer has to stop once nothing is left to scroll, even though the button is still held
    // and the mouse still outside.
    EXPECT_TRUE(window.WaitFor([&] { return !view->AutoScrollTimer()->isActive(); }, "the scroll stopped at the end"));
    // The rubber box keeps its start on the pressed point and ends on the picture's last column, under the mouse.
    EXPECT_EQ(view->ClientToBitmapX(view->RubberStart().x()), pressed.x());
    EXPECT_EQ(view->RubberEnd(), QPoint(319, 150));
    // Client column 319 plus the scroll of 320 is 639, and half of that, rounded down, is picture
    // column 319.
    EXPECT_EQ(view->ClientToBitmapX(view->RubberEnd().x()), 319);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, {360, 150});
    ASSERT_EQ(view->ObjectCount(), 1);
    EXPECT_EQ(Corners(*view, 0), (TPVVRect{pressed.x(), pressed.y(), 319, view->ClientToBitmapY(150)}));

    // A grip dragged past the left edge: the box's corner follows the picture under the resting mouse.
    view->SetMouseInteractVt(miObjectSelect);
    // Only the new box is selected, so that the grip looked up below can belong to no other
    // object.
    view->UnSelAllObjects();
    view->AddSelObject(0);
    view->Update();
    const TPVVRect before = Corners(*view, 0);
    // The view is still scrolled to the right, so the grip's client position is calculated from
    // the stored corner instead of being written as a number.
    const QPoint grip(view->BitmapToClientX(before.Left), view->BitmapToClientY(before.Top));
    ASSERT_EQ(view->FindGripAt(grip.x(), grip.y()), 1);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, grip);
    // The y of the grip is kept, so just the left edge may change; the checks of Top and Right
    // rely on that.
    Move(target, {-30, grip.y()}, Qt::LeftButton);
    ASSERT_TRUE(window.WaitFor([&] { return view->ViewX() == 0; }, "the view scrolled to the picture's left end"));
    EXPECT_TRUE(window.WaitFor([&] { return !view->AutoScrollTimer()->isActive(); }, "the scroll stopped at the end"));
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, {-30, grip.y()});
    const TPVVRect after = Corners(*view, 0);
    // The mouse lies 30 client pixels, 15 picture pixels, left of the picture's first column.
    EXPECT_EQ(after.Left, -15);
    EXPECT_EQ(after.Top, before.Top);
    EXPECT_EQ(after.Right, before.Right);

    // The view's own selection, which the area item measures, goes on growing as in any view.
    view->SetMouseInteractVt(miArea);
    view->SetMouseInteract(miSelect);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, {100, 100});
    // The first move stays inside the view and opens the selection; the second leaves it and
    // starts the scrolling.
    Move(target, {200, 150}, Qt::LeftButton);
    Move(target, {360, 150}, Qt::LeftButton);
    ASSERT_TRUE(window.WaitFor([&] { return view->ViewX() == 320; }, "the view scrolled to the picture's right end"));
    // Before the release, the rectangle reaches the picture's last column under the mouse.
    EXPECT_EQ(view->GetSelectionLeft(), 50);
    EXPECT_EQ(view->GetSelectionRight(), 319);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, {360, 150});
    EXPECT_EQ(view->ObjectCount(), 1);
}

TEST(PictavoVectMouse, APressSelectsTheNearestObjectHoweverFar)
{
    auto view = ShownView();
    view->SetMouseInteractVt(miObjectSelect);
    // Without objects there is no nearest one, and the click selects nothing.
    Click(*view, {10, 10});
    EXPECT_EQ(view->SelObjectCount(), 0);
    const int far = AddBox(*view, 250, 180, 300, 220);
    AddBox(*view, 280, 10, 310, 40);
    // The click is 240 pixels left of the first box and 10 below it, but 270 left of the second
    // and 190 below that, so the first one wins although neither is hit.
    Click(*view, {10, 230});
    ASSERT_EQ(view->SelObjectCount(), 1);
    EXPECT_EQ(view->GetSelObject(0), far);
}

TEST(PictavoVectMouse, APressOnASelectedObjectDecidesAtTheRelease)
{
    auto view = ShownView();
    const int a = AddBox(*view, 20, 20, 80, 80);
    const int b = AddBox(*view, 150, 20, 210, 80);
    view->SetMouseInteractVt(miObjectSelect);
    view->AddSelObject(a);
    view->AddSelObject(b);
    // Clicking one of two selected objects without moving leaves that one selected alone. While
    // the button is down the press could still begin a move of both, so the choice has to wait.
    Click(*view, {50, 50});
    ASSERT_EQ(view->SelObjectCount(), 1);
    EXPECT_EQ(view->GetSelObject(0), a);
    view->AddSelObject(b);
    // With Shift the click takes the object out of the selection and leaves the other one in it.
    Click(*view, {180, 50}, Qt::ShiftModifier);
    ASSERT_EQ(view->SelObjectCount(), 1);
    EXPECT_EQ(view->GetSelObject(0), a);
}

TEST(PictavoVectMouse, GripDragsOrderBoxCornersAndKeepLineEnds)
{
    auto view = ShownView();
    const int box = AddBox(*view, 50, 50, 100, 100);
    view->SetMouseInteractVt(miObjectSelect);
    view->AddSelObject(box);
    view->Update();
    // The upper left grip is pulled beyond the opposite corner at (100, 100). The result is
    // ordered again: 130 and 100 become left 100 and right 130, so a box keeps its left edge left
    // of its right one.
    Drag(*view, {50, 50}, {130, 120});
    EXPECT_EQ(Corners(*view, box), (TPVVRect{100, 100, 130, 120}));

    TPVVObject line;
    line.Kind = pvokLINE;
    line.X1 = 50;
    line.Y1 = 150;
    line.X2 = 100;
    line.Y2 = 200;
    const int l = view->AddNewObject(line);
    view->UnSelAllObjects();
    view->AddSelObject(l);
    view->Update();
    // The same movement on a line leaves the ends where they are in the record: the first is now
    // (130, 210), the second still (100, 200). Exchanging them would turn the line round, which
    // matters when its ends have different shapes.
    Drag(*view, {50, 150}, {130, 210});
    EXPECT_EQ(Corners(*view, l), (TPVVRect{130, 210, 100, 200}));

    // Grip 3 moves the object.
    view->UnSelAllObjects();
    view->AddSelObject(box);
    // The drag begins in the middle of the box, (115, 110) between (100, 100) and (130, 120). Ten
    // pixels right and twenty down are added to both corners, so the size stays the same.
    Drag(*view, {115, 110}, {125, 130});
    EXPECT_EQ(Corners(*view, box), (TPVVRect{110, 120, 140, 140}));
}

TEST(PictavoVectMouse, PolylinesEndWithADoubleClickOrEscape)
{
    auto view = ShownView();
    view->SetMouseInteractVt(miPutPolyLine);
    QWidget* target = view->viewport();
    Click(*view, {20, 20});
    Move(target, {60, 30}, Qt::NoButton);
    Click(*view, {60, 30});
    Click(*view, {90, 80});
    // The double click falls on the point already placed at (90, 80). It ends the polyline without
    // adding that point again, so three remain.
    QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, {90, 80});
    ASSERT_EQ(view->ObjectCount(), 1);
    EXPECT_EQ(view->Objects().GetObjPolylinePointCount(0), 3);
    EXPECT_TRUE(view->IsSelObject(0));
    // The first move after the double click is ignored: it starts no rubber line, no new polyline.
    Move(target, {150, 150}, Qt::NoButton);
    EXPECT_EQ(view->CreationKind(), pvokNONE);

    // After the ignored move an ordinary click begins the next polyline, which is how a finished
    // one is followed by another in the same mode.
    Click(*view, {200, 20});
    Click(*view, {220, 60});
    // Escape ends the polyline but does not discard it: the two points clicked so far become an
    // object.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    ASSERT_EQ(view->ObjectCount(), 2);
    EXPECT_EQ(view->Objects().GetObjPolylinePointCount(1), 2);
    EXPECT_EQ(view->CreationKind(), pvokNONE);
}

TEST(PictavoVectMouse, CtrlDeletesAPickedPolylinePointButLeavesTwo)
{
    auto view = ShownView();
    TPVVObject poly;
    poly.Kind = pvokPOLYLINE;
    poly.Points = {{20, 20}, {100, 20}, {100, 100}};
    poly.X1 = 20;
    poly.Y1 = 20;
    poly.X2 = 100;
    poly.Y2 = 100;
    // The bounds of the points equal the object's corners, so the points are shown at the
    // coordinates given and the clicks below can use the same numbers.
    poly.PointsLeft = 20;
    poly.PointsTop = 20;
    poly.PointsRight = 100;
    poly.PointsBottom = 100;
    const int h = view->AddNewObject(poly);
    view->AddSelObject(h);
    view->SetMouseInteractVt(miEditPolyline);
    // Clicks are compared with the screen points, which are filled while painting. Without a
    // finished painting the list checked below would not hold the three points yet.
    view->Update();
    QCoreApplication::processEvents();
    ASSERT_EQ(view->GetObj(h)->ScreenPoints.size(), 3u);
    Click(*view, {100, 20}, Qt::ControlModifier);
    EXPECT_EQ(view->Objects().GetObjPolylinePointCount(h), 2);
    // One point is gone, so the view is painted again before the next click to bring the screen
    // points up to date.
    view->Update();
    QCoreApplication::processEvents();
    Click(*view, {100, 100}, Qt::ControlModifier);
    // A polyline needs two points, so the second deletion is refused and the object stays as it
    // was.
    EXPECT_EQ(view->Objects().GetObjPolylinePointCount(h), 2);
    // A click on a segment inserts a point there.
    Click(*view, {60, 60});
    EXPECT_EQ(view->Objects().GetObjPolylinePointCount(h), 3);
}

TEST(PictavoVectDrawing, ObjectsAreCoveredByTheLayersAboveThem)
{
    auto view = ShownView(200, 150);
    TPVVObject box;
    box.Kind = pvokBOX;
    box.X1 = 20;
    box.Y1 = 20;
    box.X2 = 60;
    box.Y2 = 60;
    box.BrushStyle = bsSolid;
    box.BrushColor = 0x0000FF;
    view->AddNewObject(box);
    const int layer = view->LayersAdd();
    // Layer 0 is the view's own picture, so the first one added has index 1.
    ASSERT_EQ(layer, 1);
    view->GetLayer(1).Bitmap->Fill(static_cast<double>(0x00FF00));
    view->Update();
    QCoreApplication::processEvents();
    QImage shown = view->viewport()->grab().toImage();
    // The box still belongs to layer 0, and the green layer above hides it completely.
    EXPECT_EQ(shown.pixelColor(40, 40), QColor(0, 255, 0));
    // Changing the object's layer is enough to bring it above the green; it is neither added again
    // nor moved.
    view->GetObj(0)->Layer = 1;
    view->Update();
    QCoreApplication::processEvents();
    shown = view->viewport()->grab().toImage();
    // The colour 0x0000FF appears as pure red, because the lowest byte of a colour is its red
    // part.
    EXPECT_EQ(shown.pixelColor(40, 40), QColor(255, 0, 0));
}

TEST(PictavoVectDrawing, PensFollowTheSizeTheirLayerIsShownAt)
{
    auto view = ShownView(200, 150);
    // Smoothed edges would give mixed colours, and the count below accepts pure red only.
    view->SetObjAntialias(false);
    ASSERT_EQ(view->LayersAdd(), 1);
    TPVLayer& half = view->GetLayer(1);
    // The layer has 200 by 150 pixels of its own but is shown at 100 by 75. Objects on it are
    // placed in the layer's pixels, so the line at y = 80 from 20 to 180 appears at y = 40 from 10
    // to 90.
    half.Bitmap->Allocate(200, 150, pv24RGB);
    half.Bitmap->Fill(static_cast<double>(0xFFFFFF));
    half.Width = 100;  // shown at half its size
    half.Height = 75;
    TPVVObject line;
    line.Kind = pvokLINE;
    line.Layer = 1;
    line.X1 = 20;
    line.Y1 = 80;
    line.X2 = 180;
    line.Y2 = 80;
    line.PenWidth = 8;
    line.PenColor = 0x0000FF;
    view->AddNewObject(line);
    // Counts the red pixels in column 50, which the shown line crosses, so the result is the
    // thickness of the pen on screen.
    auto redRows = [&] {
        view->Update();
        QCoreApplication::processEvents();
        const QImage shown = view->viewport()->grab().toImage();
        int rows = 0;
        for (int y = 0; y < shown.height(); ++y)
            rows += shown.pixelColor(50, y) == QColor(255, 0, 0);
        return rows;
    };
    // Eight of the layer's pixels are four of the view's, on screen as after merging the line into the layer.
    EXPECT_EQ(redRows(), 4);
    view->CopyObjectsToBack(false, true);
    // The object is removed after merging, so the second count can only come from the pixels
    // written into the layer. If it stayed, it would cover them and the check would prove nothing.
    view->RemoveAllObjects();
    EXPECT_EQ(redRows(), 4);
}

TEST(PictavoVectDrawing, ShadowsWaitForTheButtonToBeReleased)
{
    auto view = ShownView();
    const int h = AddBox(*view, 50, 50, 100, 100);
    view->GetObj(h)->SoftShadow.Enabled = true;
    view->GetObj(h)->SoftShadow.OffsetX = 5;
    view->Update();
    // repaint draws before it returns, so the counter read next belongs to this painting.
    view->viewport()->repaint();
    EXPECT_EQ(view->Drawer().ObjectsThroughBitmap, 1);
    view->SetMouseInteractVt(miObjectSelect);
    QWidget* target = view->viewport();
    // The press is far from the box and changes only that a button is down, which is the condition
    // for fast drawing.
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, {200, 200});
    Move(target, {210, 210}, Qt::LeftButton);
    view->Update();
    view->viewport()->repaint();
    EXPECT_TRUE(view->FastDrawing());
    // The shadow is what sends an object through a temporary bitmap. During fast drawing it is
    // left out, so the counter falls to 0.
    EXPECT_EQ(view->Drawer().ObjectsThroughBitmap, 0);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, {210, 210});
    // Fast drawing doesn't have to end with the release itself, so the test waits for it before
    // painting again and expecting the shadow back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->FastDrawing(); }));
    view->viewport()->repaint();
    EXPECT_EQ(view->Drawer().ObjectsThroughBitmap, 1);
}

TEST(PictavoVectDrawing, MergingIntoTheLayersMakesThemTrueColourAndKeepsTheObjects)
{
    auto view = ShownView(120, 100);
    TPVBitmap& picture = *view->GetPVBitmap();
    // The picture is made again as 8-bit grey, which can't hold the red of the box; merging has to
    // convert it first.
    picture.Allocate(120, 100, pv8g);
    picture.Fill(255);
    view->Update();
    const int h = AddBox(*view, 10, 10, 50, 50);
    view->GetObj(h)->BrushColor = 0x0000FF;
    view->CopyObjectsToBack(true, true);
    // The layer's bitmap is fetched after merging, so the checks look at what the layer holds by
    // then.
    TPVBitmap& merged = *view->GetLayer(0).Bitmap;
    EXPECT_EQ(merged.GetPixelFormat(), pv24RGB);
    EXPECT_EQ(merged.GetPixel24(30, 30).r, 255);
    EXPECT_EQ(merged.GetPixel24(30, 30).g, 0);
    EXPECT_EQ(view->ObjectCount(), 1);
}

TEST(PictavoVectDrawing, TheDrawEventsMayDrawAnObjectThemselves)
{
    auto view = ShownView(200, 150);
    const int mine = AddBox(*view, 20, 20, 80, 80);
    const int other = AddBox(*view, 100, 20, 160, 80);
    view->GetObj(mine)->BrushColor = view->GetObj(other)->BrushColor = 0x0000FF;
    std::vector<int> before, after;
    // Setting handled tells the view to leave this object to the handler. Here the handler claims
    // the first box and draws nothing, so the white picture has to remain in its place.
    view->OnBeforeDrawObject = [&](TPictavoVect&, int hobj, TPVBitmap&, TPVCanvas&, const TPVVRect& rect, bool,
                                   bool& handled) {
        before.push_back(hobj);
        handled = hobj == mine;
        EXPECT_EQ(rect.Left, hobj == mine ? 20 : 100);
    };
    // The second event comes for handled objects too and passes on what the first handler
    // answered.
    view->OnAfterDrawObject = [&](TPictavoVect&, int hobj, TPVBitmap&, TPVCanvas&, const TPVVRect&, bool,
                                  bool& handled) {
        after.push_back(hobj);
        EXPECT_EQ(handled, hobj == mine);
    };
    view->Update();
    QCoreApplication::processEvents();
    // Compared before the grab below, because the grab paints once more and adds further entries
    // to both lists.
    EXPECT_EQ(before, (std::vector<int>{mine, other}));
    EXPECT_EQ(after, before);
    const QImage shown = view->viewport()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(50, 50), QColor(255, 255, 255));
    EXPECT_EQ(shown.pixelColor(130, 50), QColor(255, 0, 0));
}

TEST(PictavoVectDrawing, MergingRaisesTheDrawEventsForEveryObjectItDraws)
{
    auto view = ShownView(200, 150);
    const int mine = AddBox(*view, 20, 20, 80, 80);
    const int other = AddBox(*view, 100, 20, 160, 80);
    view->GetObj(mine)->BrushColor = view->GetObj(other)->BrushColor = 0x0000FF;
    // Kept as a reference so that the handlers can tell by address whether they draw on the
    // picture itself or on a temporary one.
    TPVBitmap& picture = *view->GetLayer(0).Bitmap;
    // One entry for each event, in the order heard: whose it was, whether it came before or after
    // the drawing, whether the alpha was being drawn, and on which bitmap.
    struct Heard {
        int Handle;
        bool After;
        bool Alpha;
        bool OnThePicture;
    };
    std::vector<Heard> heard;
    view->OnBeforeDrawObject = [&](TPictavoVect&, int hobj, TPVBitmap& target, TPVCanvas&, const TPVVRect& rect,
                                   bool alpha, bool& handled) {
        heard.push_back({hobj, false, alpha, &target == &picture});
        // Corners in the target's pixels: the picture's own, or the temporary picture's.
        if (&target == &picture) {
            EXPECT_EQ(rect.Left, hobj == mine ? 20 : 100);
        }
        handled = hobj == mine;
    };
    view->OnAfterDrawObject = [&](TPictavoVect&, int hobj, TPVBitmap& target, TPVCanvas&, const TPVVRect&, bool alpha,
                                  bool& handled) {
        heard.push_back({hobj, true, alpha, &target == &picture});
        EXPECT_EQ(handled, hobj == mine);
    };
    // Straight onto the picture: one pair of events for each object, in painting order.
    view->CopyObjectsToBack(false, true);
    // Two objects with two events each: entries 0 and 1 belong to the first box, 2 and 3 to the
    // second, and the odd ones are the events after drawing.
    ASSERT_EQ(heard.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(heard[i].Handle, i < 2 ? mine : other) << i;
        EXPECT_EQ(heard[i].After, i % 2 == 1) << i;
        EXPECT_FALSE(heard[i].Alpha) << i;
        EXPECT_TRUE(heard[i].OnThePicture) << i;
    }
    // The handled object was left to the handler, which drew nothing.
    EXPECT_EQ(picture.GetPixel24(50, 50).g, 255);
    EXPECT_EQ(picture.GetPixel24(130, 50).g, 0);

    // An object with a soft shadow is drawn twice through a temporary picture, once for its colours and once for its
    // alpha, and the events come with each drawing.
    picture.Fill(static_cast<double>(0xFFFFFF));
    view->GetObj(other)->SoftShadow.Enabled = true;
    heard.clear();
    view->CopyObjectsToBack(true, true);
    // The first box still gives two events and the one with the shadow four, six in all. Entries 2
    // and 3 are its colours, 4 and 5 its alpha, and just the first two are drawn on the picture.
    ASSERT_EQ(heard.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(heard[i].Handle, i < 2 ? mine : other) << i;
        EXPECT_EQ(heard[i].Alpha, i >= 4) << i;
        EXPECT_EQ(heard[i].OnThePicture, i < 2) << i;
    }
    EXPECT_EQ(picture.GetPixel24(50, 50).g, 255);
    EXPECT_EQ(picture.GetPixel24(130, 50).g, 0);
    EXPECT_EQ(view->ObjectCount(), 2);
}

TEST(PictavoVectDrawing, HiddenObjectsKeepTheirGrips)
{
    auto view = ShownView(200, 150);
    const int h = AddBox(*view, 40, 40, 100, 100);
    view->GetObj(h)->BrushColor = 0x0000FF;
    // Clears the one flag and keeps the others, so the object can still be selected.
    view->GetObj(h)->Style &= ~pvosVisible;
    view->AddSelObject(h);
    view->Update();
    QCoreApplication::processEvents();
    const QImage shown = view->viewport()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(70, 70), QColor(255, 255, 255));
    // The check asks only for something other than white, so it does not depend on how a grip is
    // coloured.
    EXPECT_NE(shown.pixelColor(40, 40), QColor(255, 255, 255));  // the grip at the corner
    // Grips are not counted as drawn objects, so the counter stays at 0 although something was
    // painted.
    EXPECT_EQ(view->Drawer().ObjectsDrawn, 0);
}

TEST(PictavoVectMeasure, ADragMeasuresItsLengthAndAClickOnePixel)
{
    auto view = ShownView();
    double ended = -1;
    view->OnDragLenEnd = [&](TPictavoVect&, double value) { ended = value; };
    view->SetMouseInteractVt(miDragLen);
    // The length is taken from the signed differences plus one: 109 - 10 + 1 = 100 across and 9 -
    // 10 + 1 = 0 down, which makes exactly 100.
    Drag(*view, {10, 10}, {109, 9});
    EXPECT_DOUBLE_EQ(ended, 100);
    // The drag only measures: it leaves no object behind, and its hint ends with the release.
    EXPECT_EQ(view->ObjectCount(), 0);
    EXPECT_FALSE(view->MeasureHintActive());
    Click(*view, {50, 50});
    // A click gives 0 + 1 in both directions, so its length is the diagonal of one pixel and not
    // 0.
    EXPECT_DOUBLE_EQ(ended, std::sqrt(2.0));
}

TEST(PictavoVectMeasure, TheAreaHintStaysInsideTheView)
{
    auto view = ShownView();
    // A square with sides of 100, so the area is 10000 and can be compared with the exact text.
    view->Selection().Polygon.Points = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    QString presented;
    // The handler receives the text by reference before it is shown. The type is checked so that a
    // measurement of another kind can't overwrite the text kept for the area.
    view->OnPresentMeasure = [&](TPictavoVect&, QString& text, double, TPVVValType type) {
        if (type == pvvtAREA)
            presented = text;
    };
    view->SetMouseInteractVt(miArea);
    EXPECT_TRUE(view->MeasureHintActive());
    EXPECT_EQ(presented, QString::fromUtf8("10000.00 pixels²"));
    // A value of exactly 0 shows the one before.
    view->Selection().Polygon.Points = {{0, 0}, {100, 0}, {200, 0}};
    Move(view->viewport(), {315, 235}, Qt::NoButton);
    EXPECT_EQ(view->MeasureHintText(), QString::fromUtf8("10000.00 pixels²"));
    const QPoint at = view->MeasureHintPos();
    // The mouse is 5 pixels from the right and lower edges, so the hint has no room there. It
    // moves to the upper left of the mouse, by more than 20 pixels across and 10 down, but not
    // beyond the left edge.
    EXPECT_LT(at.x(), 315 - 20);
    EXPECT_LT(at.y(), 235 - 10);
    EXPECT_GE(at.x(), 0);
    // Back to a creating item: the hint goes.
    view->SetMouseInteractVt(miPutBox);
    EXPECT_FALSE(view->MeasureHintActive());
    EXPECT_TRUE(view->MeasureHintText().isEmpty());
}

TEST(PictavoVectEdit, TextsThatMayNotBeEditedOpenNoEditor)
{
    auto view = ShownView();
    TPVVObject text;
    text.Kind = pvokTEXT;
    text.X1 = 20;
    text.Y1 = 20;
    text.X2 = 150;
    text.Y2 = 50;
    text.Text = QStringLiteral("fixed");
    // This flag has to stop both ways into the editor, the F2 key on a selected object and the
    // double click.
    text.TextEditable = false;
    const int h = view->AddNewObject(text);
    view->SetMouseInteractVt(miObjectSelect);
    view->AddSelObject(h);
    QTest::keyClick(view.get(), Qt::Key_F2);
    EXPECT_FALSE(view->IsTextEditing());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, {60, 35});
    EXPECT_FALSE(view->IsTextEditing());
    // The same double click at the same point now opens the editor, which shows that the refusal
    // above came from the flag and not from a missed object.
    view->GetObj(h)->TextEditable = true;
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, {60, 35});
    EXPECT_TRUE(view->IsTextEditing());
}

TEST(PictavoVectEdit, EnterKeepsTheTypedTextAndEscapeTakesBackTheLastChange)
{
    auto view = ShownView();
    view->SetMouseInteractVt(miPutText);
    Drag(*view, {20, 20}, {200, 50});
    ASSERT_EQ(view->ObjectCount(), 1);
    // A drawn text opens its editor at the release, with no further click.
    ASSERT_TRUE(view->IsTextEditing());
    TPVEdit& edit = view->TextEditor();
    ASSERT_TRUE(edit.isVisible());
    // The editor covers the object's corners as dragged: 200 - 20 = 180 wide and 50 - 20 = 30
    // high.
    EXPECT_EQ(edit.geometry(), QRect(20, 20, 180, 30));
    // The text mixes scripts and a currency sign, partly typed and partly committed by the input
    // method, so losing either path or any character changes the stored text.
    TypeUnicode(edit, QString::fromUtf8("Ωж€ "), QString::fromUtf8("你好"));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_FALSE(view->IsTextEditing());
    EXPECT_EQ(view->GetObj(0)->Text, QString::fromUtf8("Ωж€ 你好"));

    view->EditObject(0);
    ASSERT_TRUE(view->IsTextEditing());
    // Escape takes back the last change, the typing since the editor opened, and ends editing with what stays.
    QTest::keyClicks(&edit, QStringLiteral("abc"));
    // The text has just been opened again and the typing is appended to it, so there is both an
    // old part and a new part for Escape to tell apart.
    ASSERT_EQ(edit.text(), QString::fromUtf8("Ωж€ 你好abc"));
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_FALSE(view->IsTextEditing());
    EXPECT_EQ(view->GetObj(0)->Text, QString::fromUtf8("Ωж€ 你好"));
}

TEST(PictavoVectEdit, AutoSizedTextsFollowTheirText)
{
    auto view = ShownView();
    // Set on the default object before the text is created, because the new object takes the
    // property from there.
    view->Objects().DefaultObject().AutoSize = true;
    view->SetMouseInteractVt(miPutText);
    Click(*view, {20, 20});
    ASSERT_TRUE(view->IsTextEditing());
    TPVEdit& edit = view->TextEditor();
    QTest::keyClicks(&edit, QStringLiteral("wide text"));
    // The expected widths are measured with the editor's own font, so the test does not depend on
    // which fonts are installed.
    const QFontMetrics metrics(edit.font());
    const int typed = metrics.horizontalAdvance(QStringLiteral("wide text"));
    // While editing, the object is wider than its text by one "M", which leaves room for the next
    // character. Once Return ends editing, the extra width goes. One pixel of difference is
    // allowed for rounding.
    EXPECT_NEAR(view->GetObj(0)->X2 - 20, typed + metrics.horizontalAdvance(QStringLiteral("M")), 1);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_NEAR(view->GetObj(0)->X2 - 20, typed, 1);
}

TEST(PictavoVectEdit, TheEditorFollowsZoomAndScroll)
{
    auto view = ShownView();
    TPVVObject text;
    text.Kind = pvokTEXT;
    text.X1 = 20;
    text.Y1 = 20;
    text.X2 = 100;
    text.Y2 = 40;
    text.Text = QStringLiteral("x");
    view->SetScrollBars(TPictavoView::ssBoth);
    view->EditObject(view->AddNewObject(text));
    ASSERT_TRUE(view->IsTextEditing());
    EXPECT_EQ(view->TextEditor().geometry(), QRect(20, 20, 80, 20));
    view->SetZoom(200);
    ASSERT_TRUE(view->IsTextEditing());
    // The expected corner is asked from the view after the zoom and not written as a number, since
    // the zoom may also change the scroll position. The size is fixed: 80 by 20 doubled is 160 by
    // 40.
    const QPoint p = QPoint(view->BitmapToClientX(20), view->BitmapToClientY(20));
    // The editor may be moved only after pending events have run, so the check waits instead of
    // comparing at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->TextEditor().geometry() == QRect(p, QSize(160, 40)); }))
        << view->TextEditor().geometry().x() << ", " << view->TextEditor().geometry().y();
    view->SetViewXY(10, 6);
    const QPoint q = QPoint(view->BitmapToClientX(20), view->BitmapToClientY(20));
    // Makes sure that the view really scrolled. If it hadn't, the editor could pass the next check
    // without having followed anything.
    EXPECT_NE(q, p);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->TextEditor().geometry() == QRect(q, QSize(160, 40)); }));
}

TEST(PictavoVectEdit, MemosTakeTheHeightOfTheirText)
{
    auto view = ShownView();
    view->Objects().DefaultObject().AutoSize = true;
    view->SetMouseInteractVt(miPutMemo);
    // The drag is just 10 pixels high, so the height checked at the end can't come from the mouse.
    Drag(*view, {20, 20}, {200, 30});
    ASSERT_TRUE(view->IsTextEditing());
    TPVTextControlWidget& memo = view->MemoEditor();
    QTest::keyClicks(&memo, QStringLiteral("one"));
    // In a memo Return begins a new line, while in the one-line text editor it ends editing.
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClicks(&memo, QStringLiteral("two"));
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClicks(&memo, QStringLiteral("three"));
    // Return is taken by the text, so Escape is the key that closes the memo. The three lines
    // typed before it are kept, with single line feeds between them.
    QTest::keyClick(&memo, Qt::Key_Escape);
    EXPECT_FALSE(view->IsTextEditing());
    const TPVVObject* o = view->GetObj(0);
    EXPECT_EQ(o->Text, QStringLiteral("one\ntwo\nthree"));
    // The box began 10 pixels high and has grown beyond 30 to hold the three lines.
    EXPECT_GT(o->Y2 - o->Y1, 30);
}

}  // namespace
