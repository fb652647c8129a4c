// The image view's selection and mouse modes on a real window, driven by real mouse events: drags make the
// selections the getters report, clicks zoom and deselect, drags scroll and scroll on their own at the edge, and the
// selection stream and the ants work on the view.
#include "imaging/bitmap.h"
#include "imaging/processing_component.h"
#include "imaging/stream.h"
#include "ui/imaging/pictavo_view.h"
#include "ui/imaging/view_cursors.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives a view that is already on the screen. Without border and scroll bars, a client pixel is
// the same picture pixel at 100 % and origin 0, which is why the tests can use mouse positions as
// picture coordinates.
std::unique_ptr<TPictavoView> ShownView(int width, int height, int pictureWidth, int pictureHeight)
{
    auto view = std::make_unique<TPictavoView>();
    view->SetBorderStyle(TPVView::bsNone);
    view->SetScrollBars(TPictavoView::ssNone);
    view->resize(width, height);
    TPVBitmap& picture = *view->GetPVBitmap();
    picture.Allocate(pictureWidth, pictureHeight, pv24RGB);
    // Squares of 8 pixels in two colours, so the picture isn't plain under the outline and the
    // grips.
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x)
            picture.SetPixel24(x, y, ((x / 8 + y / 8) % 2) ? 0x4070A0 : 0x90B8D8);
    view->show();
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and can't stand in
    // a function that returns one.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->Update();
    return view;
}

// Sends a move with the buttons and modifiers held, for which QTest::mouseMove has no arguments.
// The event's own button is NoButton, as for any move in Qt, and it is handled before the call
// returns, so the next line may check the result.
void Move(QWidget* target, QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent move(QEvent::MouseMove, p, target->mapToGlobal(p), Qt::NoButton, buttons, modifiers);
    QCoreApplication::sendEvent(target, &move);
}

// Presses at from, moves there in steps and releases, with the modifiers held throughout.
void Drag(TPictavoView& view, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
          Qt::MouseButton button = Qt::LeftButton)
{
    QWidget* target = view.viewport();
    QTest::mousePress(target, button, modifiers, from);
    // Each position is worked out from the start and not from the last one, so rounding doesn't
    // add up and the fourth step is exactly the end. From (120, 30) to (150, 50), the second step
    // is (135, 40).
    for (int step = 1; step <= 4; ++step)
        Move(target, from + (to - from) * step / 4, button, modifiers);
    QTest::mouseRelease(target, button, modifiers, to);
}

// Left, top, right and bottom, all inclusive and in the units that SelectionBase selects. Most
// tests set picture pixels first; at 100 % and origin 0 client pixels give the same numbers.
std::array<int, 4> Edges(TPictavoView& view)
{
    return {view.GetSelectionLeft(), view.GetSelectionTop(), view.GetSelectionRight(), view.GetSelectionBottom()};
}

// The saved bytes also serve to compare two states of a selection as a whole, which the edges
// alone can't do. The array is declared before the buffer that writes into it, so it outlives it.
QByteArray SavedSelection(TPictavoView& view)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(buffer);
    view.SaveSelectionToStream(stream);
    return bytes;
}

TEST(PictavoViewSelection, ADragMakesTheRectangleTheGettersReport)
{
    auto view = ShownView(240, 180, 240, 180);
    view->SetMouseInteract(miSelect);
    // The handlers see the coordinates the application chose, although the mouse code works in client pixels.
    view->SelectionBase = pvsbBitmap;
    int changes = 0;
    // Counts finished selections: the whole drag, with its two moves, must add just one, at the
    // release.
    view->OnSelectionChange = [&](TPictavoView& sender) {
        ++changes;
        EXPECT_EQ(sender.SelectionBase, pvsbBitmap);
    };
    view->OnSelectionChanging = [&](TPictavoView& sender) { EXPECT_EQ(sender.SelectionBase, pvsbBitmap); };

    QWidget* target = view->viewport();
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
    Move(target, QPoint(50, 50), Qt::LeftButton, Qt::NoModifier);
    Move(target, QPoint(80, 70), Qt::LeftButton, Qt::NoModifier);
    // During the drag the polygon answers: its exclusive right and bottom less one.
    EXPECT_EQ(Edges(*view), (std::array<int, 4>{20, 30, 79, 69}));
    // The mask is made at the release, so until then the getters can't take the edges from it.
    EXPECT_TRUE(view->Selection().Mask.IsEmpty());
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, QPoint(80, 70));
    EXPECT_TRUE(view->IsSelected());
    EXPECT_EQ(Edges(*view), (std::array<int, 4>{20, 30, 79, 69}));
    // The release at (80, 70) is exclusive: column 79 is the last one inside, column 80 the first
    // outside.
    EXPECT_TRUE(view->GetSelectionMask().IsPixelSet(79, 69));
    EXPECT_FALSE(view->GetSelectionMask().IsPixelSet(80, 69));
    EXPECT_EQ(changes, 1);

    // Shift adds a second rectangle; Alt makes the dragged one a square.
    Drag(*view, QPoint(120, 30), QPoint(150, 50), Qt::ShiftModifier);
    // A pixel of each rectangle is tested, since the edges alone report the box around both, 20 to
    // 149 by 30 to 69, and would be the same if the gap were filled.
    EXPECT_TRUE(view->GetSelectionMask().IsPixelSet(25, 35));
    EXPECT_TRUE(view->GetSelectionMask().IsPixelSet(149, 49));
    EXPECT_EQ(Edges(*view), (std::array<int, 4>{20, 30, 149, 69}));
    // The drag is 40 wide and 10 high, and the longer side counts, so the square runs from 100 to
    // 139 on both axes. Without Shift it replaces what was selected.
    Drag(*view, QPoint(100, 100), QPoint(140, 110), Qt::AltModifier);
    EXPECT_EQ(Edges(*view), (std::array<int, 4>{100, 100, 139, 139}));
    EXPECT_FALSE(view->GetSelectionMask().IsPixelSet(25, 35));

    // A click removes the selection, unless the options forbid it.
    view->SetSelectionOptions(view->SelectionOptions() | pvsoDisableOneClickDeselect);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(view->IsSelected());
    // The same click is repeated with the option cleared, so only the option can make the
    // difference.
    view->SetSelectionOptions(view->SelectionOptions() & ~TPVSelectionOptions(pvsoDisableOneClickDeselect));
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(view->IsSelected());
}

TEST(PictavoViewSelection, DraggingTheSelectionMovesItAndItsGripsResizeIt)
{
    auto view = ShownView(240, 180, 240, 180);
    view->SetMouseInteract(miSelect);
    view->SelectionBase = pvsbBitmap;
    // Select takes an exclusive right and bottom: this covers 20 to 59 by 20 to 49, a size of 40
    // by 30.
    view->Select(20, 20, 60, 50);
    // Over the selection the move cursor shows, over a grip the grip's.
    Move(view->viewport(), QPoint(40, 30), Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(view->ShownCursor(), crViewMove);
    // The lower right grip sits at the exclusive corner (60, 50), just outside the last selected
    // pixel.
    Move(view->viewport(), QPoint(60, 50), Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(view->ShownCursor(), crViewMove2);

    // The press is inside the selection, so the drag moves it by (30, 10) and keeps its size of 40
    // by 30.
    Drag(*view, QPoint(40, 30), QPoint(70, 40));
    EXPECT_EQ(Edges(*view), (std::array<int, 4>{50, 30, 89, 59}));
    // After the move the grip is at (90, 60). Resizing includes the pixel under the mouse, so the
    // edges end at 120 and 65, while a newly drawn rectangle ends one pixel before the mouse.
    Drag(*view, QPoint(90, 60), QPoint(120, 65));
    EXPECT_EQ(Edges(*view), (std::array<int, 4>{50, 30, 120, 65}));
}

TEST(PictavoViewSelection, WithAspectRatioZeroAClickMakesAFixedSizeSelectionAroundIt)
{
    auto view = ShownView(240, 180, 240, 180);
    view->SetMouseInteract(miSelect);
    // A ratio of 0 makes the fixed width and height count, and then a click without a drag is
    // enough.
    view->SetSelectionAspectRatio(0);
    view->Selection().FixedWidth = 60;
    view->Selection().FixedHeight = 40;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 80));
    EXPECT_TRUE(view->IsSelected());
    // Half the size goes to each side of the click: 100 - 30 = 70 and 100 + 30 - 1 = 129 across,
    // 80 - 20 = 60 and 80 + 20 - 1 = 99 down.
    EXPECT_EQ(Edges(*view), (std::array<int, 4>{70, 60, 129, 99}));
    EXPECT_FALSE(view->SelectionOptions() & pvsoSizeable) << "a fixed size has no grips";
}

TEST(PictavoViewSelection, ClicksInZoomModeStepTheZoom)
{
    auto view = ShownView(200, 150, 400, 300);
    view->SetMouseInteract(miZoom);
    // Left goes up to the next step and right goes down to the one below, also from a zoom between
    // two steps such as 75 or 150. At 2 % a right click finds no lower step and changes nothing.
    const struct {
        double from;
        Qt::MouseButton button;
        double expected;
    } cases[] = {
        {75, Qt::LeftButton, 100}, {100, Qt::LeftButton, 200}, {150, Qt::RightButton, 100}, {2, Qt::RightButton, 2}};
    for (const auto& c : cases) {
        // The zoom is set anew for each case, so no case depends on the result of the one before.
        view->SetZoom(c.from);
        QTest::mouseClick(view->viewport(), c.button, Qt::NoModifier, QPoint(100, 75));
        EXPECT_EQ(view->Zoom(), c.expected) << c.from;
    }
}

TEST(PictavoViewSelection, ModesExcludeEachOtherInTheTablesOrder)
{
    auto view = ShownView(100, 100, 50, 50);
    view->SetMouseInteract(miZoom | miSelectPolygon);
    EXPECT_EQ(view->GetMouseInteract(), TPVMouseInteract(miSelectPolygon));
    view->SetMouseInteract(miMoveLayers | miResizeLayers);
    // Rotating is asked for while moving and resizing are already on. The view keeps moving and
    // rotating and drops resizing, so the mode read back can be smaller than the one set.
    view->SetMouseInteract(miMoveLayers | miResizeLayers | miRotateLayers);
    EXPECT_EQ(view->GetMouseInteract(), TPVMouseInteract(miMoveLayers | miRotateLayers));
}

TEST(PictavoViewSelection, ScrollDragsScrollAndSelectionDragsScrollOnTheirOwnAtTheEdge)
{
    auto view = ShownView(200, 150, 800, 600);
    view->SetMouseInteract(miScroll);
    // The picture goes with the mouse: dragging it 50 left and 40 up raises the origin by 50 and
    // 40.
    Drag(*view, QPoint(150, 100), QPoint(100, 60));
    EXPECT_EQ(view->ViewX(), 50);
    EXPECT_EQ(view->ViewY(), 40);

    // A rectangle dragged past the right edge: the view scrolls while the button stays down, and stops at the
    // release.
    view->SetViewXY(0, 0);
    view->SetMouseInteract(miSelect);
    QWidget* target = view->viewport();
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    Move(target, QPoint(120, 80), Qt::LeftButton, Qt::NoModifier);
    // x = 230 is outside the view, which is 200 wide. This starts the timer that scrolls on while
    // the mouse rests.
    Move(target, QPoint(230, 80), Qt::LeftButton, Qt::NoModifier);
    ASSERT_TRUE(view->AutoScrollTimer() && view->AutoScrollTimer()->isActive());
    // Waiting runs the event loop, which the timer needs to tick. The 20 seconds are only a limit
    // for slow machines; the wait ends as soon as the origin reaches 120.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->ViewX() >= 120; }, 20000));
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, QPoint(230, 80));
    EXPECT_FALSE(view->AutoScrollTimer()->isActive());
    // The origin is kept and compared again after the pending events have run, so a late tick
    // would show.
    const int stoppedAt = view->ViewX();
    // The rectangle runs from the press's place on the picture to the picture under the mouse.
    EXPECT_EQ(view->GetSelectionLeft(), 20);
    // The mouse's place is converted with the origin reached by then: at 120 it would be picture
    // pixel 350 and the right edge 349. The left edge must stay at 20 although that pixel has
    // scrolled out of sight.
    EXPECT_EQ(view->GetSelectionRight(), view->ClientToBitmapX(230) - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->ViewX(), stoppedAt);

    // A selection dragged to the bottom edge moves on with the scroll.
    view->SetViewXY(0, 0);
    view->SelectionBase = pvsbBitmap;
    view->Select(10, 10, 50, 40);
    // The press is inside the selection, so this drag carries it along and doesn't draw a new one.
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    Move(target, QPoint(30, 190), Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->ViewY() >= 100; }, 20000));
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, QPoint(30, 190));
    // Only a lower limit is checked, since the distance scrolled depends on how many ticks came
    // before the release. The height stays exact: rows 10 to 39 are 30 rows, a difference of 29.
    EXPECT_GE(view->GetSelectionTop(), 100);
    EXPECT_EQ(view->GetSelectionBottom() - view->GetSelectionTop(), 29);
}

TEST(PictavoViewSelection, PolygonsEndOnADoubleClickAndEllipsesFollowTheDrag)
{
    auto view = ShownView(240, 180, 240, 180);
    view->SetMouseInteract(miSelectPolygon);
    QWidget* target = view->viewport();
    // A double click comes as a click and then a second press that is the double click.
    for (const QPoint& p : {QPoint(20, 20), QPoint(100, 20), QPoint(60, 90)})
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, p);
    // A move without a button comes between the last click and the double click. Neither it nor
    // the double click on the last corner may add a point, so the count stays at three.
    Move(target, QPoint(70, 100), Qt::NoButton, Qt::NoModifier);
    QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(60, 90));
    EXPECT_FALSE(view->Selection().DrawingPolygon);
    EXPECT_EQ(view->GetPolySelCount(), 3);
    // Both points are within the box around the triangle. At row 60 its left side is at about
    // column 43, so (25, 60) is outside, and a mask filled as a box would fail here.
    EXPECT_TRUE(view->GetSelectionMask().IsPixelSet(60, 40));
    EXPECT_FALSE(view->GetSelectionMask().IsPixelSet(25, 60));

    view->SetMouseInteract(miSelectCircle);
    // The ellipse is drawn from its centre: the press is the middle and the drag gives the radii,
    // 30 and 20, hence 90 to 149 by 70 to 109.
    Drag(*view, QPoint(120, 90), QPoint(150, 110));
    EXPECT_EQ(Edges(*view), (std::array<int, 4>{90, 70, 149, 109}));
}

TEST(PictavoViewSelection, ALassoFollowsTheDragAndAZoomRectangleZoomsToIt)
{
    auto view = ShownView(240, 180, 480, 360);
    view->SetMouseInteract(miSelectLasso);
    QWidget* target = view->viewport();
    // The press sets the first point and each of the three moves adds one. The release at the last
    // of these places adds none, which makes four.
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    for (const QPoint& p : {QPoint(100, 20), QPoint(100, 80), QPoint(20, 80)})
        Move(target, p, Qt::LeftButton, Qt::NoModifier);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, QPoint(20, 80));
    EXPECT_EQ(view->GetPolySelCount(), 4);
    EXPECT_EQ(Edges(*view), (std::array<int, 4>{20, 20, 99, 79}));

    // The zoom rectangle zooms so that it fills the view, and the lasso's selection comes back.
    view->SetMouseInteract(miSelectZoom);
    // The rectangle is 60 by 45 in a view of 240 by 180. Both axes ask for a factor of four, so
    // the zoom is exactly 400.
    Drag(*view, QPoint(40, 30), QPoint(100, 75));
    EXPECT_EQ(view->Zoom(), 400);
    EXPECT_EQ(Edges(*view), (std::array<int, 4>{20, 20, 99, 79}));
}

TEST(PictavoViewSelection, AMagicWandClickOutsideThePictureDoesNothing)
{
    auto view = ShownView(100, 100, 40, 30);
    view->SelectionBase = pvsbBitmap;
    for (int mode : {0, 1, 2}) {
        view->Selection().MagicWandMode = mode;
        // The picture is 40 by 30, so column 40 and row 30 are the first ones outside, and (39,
        // 29) below is the last pixel inside.
        view->SelectMagicWand(40, 5, 0);
        view->SelectMagicWand(5, 30, 0);
        EXPECT_FALSE(view->IsSelected()) << mode;
        view->SelectMagicWand(39, 29, 0);
        EXPECT_TRUE(view->IsSelected()) << mode;
        // Clears the selection so that the next mode starts with none; otherwise its check for no
        // selection would see this one.
        view->DeSelect();
    }
}

TEST(PictavoViewSelection, TheStreamLoadsIntoASmallerPictureAndRefusesDamage)
{
    auto view = ShownView(200, 150, 120, 100);
    view->SelectionBase = pvsbBitmap;
    view->Select(70, 60, 110, 90);
    const QByteArray bytes = SavedSelection(*view);

    auto smaller = ShownView(200, 150, 60, 50);
    TPVMemStream stream(bytes.constData(), bytes.size());
    ASSERT_TRUE(smaller->LoadSelection(stream, 1));
    // The saved rectangle, 70 to 109 by 60 to 89, lies wholly outside a picture of 60 by 50. It
    // keeps its size of 40 by 30 and is shifted back until it fits, which puts its corner at 60 -
    // 40 = 20 and 50 - 30 = 20.
    EXPECT_EQ(Edges(*smaller), (std::array<int, 4>{20, 20, 59, 49}));
    EXPECT_EQ(smaller->GetSelectionMask().Width, 60);

    const QByteArray before = SavedSelection(*smaller);
    // The last three bytes are missing, so the fault shows only near the end of the load. The old
    // selection must still be there byte for byte, so a load may not replace it before everything
    // has been read.
    TPVMemStream cut(bytes.constData(), bytes.size() - 3);
    EXPECT_FALSE(smaller->LoadSelection(cut, 0));
    EXPECT_EQ(SavedSelection(*smaller), before);
}

TEST(PictavoViewSelection, TheStreamConvertsBetweenLayersOfDifferentPositions)
{
    auto view = ShownView(200, 150, 200, 150);
    const int second = view->LayersAddSized(80, 60, pv24RGB, 30, 20);
    view->SetLayersCurrent(0);
    view->SelectionBase = pvsbBitmap;
    // Selected on layer 0, this covers 40 to 59 by 30 to 49.
    view->Select(40, 30, 60, 50);
    const QByteArray bytes = SavedSelection(*view);

    view->SetLayersCurrent(second);
    TPVMemStream stream(bytes.constData(), bytes.size());
    ASSERT_TRUE(view->LoadSelection(stream, 2));
    EXPECT_EQ(view->GetSelectionMask().Width, 80);
    EXPECT_EQ(view->GetSelectionMask().Height, 60);
    // The place on the screen stays and the layer's own position is taken off: 40 - 30 = 10 and 30
    // - 20 = 10, with the size of 20 by 20 kept.
    EXPECT_EQ(Edges(*view), (std::array<int, 4>{10, 10, 29, 29}));
    // The selection comes back as a mask alone, with no polygon points.
    EXPECT_EQ(view->GetPolySelCount(), 0);
}

TEST(PictavoViewSelection, UndoAndRedoOfTheSelectionGoThroughTheViewsOwnComponent)
{
    auto view = ShownView(200, 150, 200, 150);
    view->SelectionBase = pvsbBitmap;
    view->Select(10, 20, 50, 60);
    TPictavoProc& proc = view->GetProc();
    // The state is saved before the change it is to undo; saved after the second Select, Undo
    // would bring back the wrong rectangle.
    proc.SaveUndo(pvuSelection);
    view->Select(100, 100, 120, 130);
    proc.Undo(true);
    EXPECT_EQ(Edges(*view), (std::array<int, 4>{10, 20, 49, 59}));
    EXPECT_TRUE(view->IsSelected());
    proc.Redo();
    EXPECT_EQ(Edges(*view), (std::array<int, 4>{100, 100, 119, 129}));

    // Undone onto no selection, the view has none.
    view->DeSelect();
    // Having no selection is a state of its own that can be saved, and undoing to it must remove
    // the rectangle selected since.
    proc.SaveUndo(pvuSelection);
    view->Select(1, 1, 9, 9);
    proc.Undo();
    EXPECT_FALSE(view->IsSelected());
}

TEST(PictavoViewSelection, AMoveLayersDragMovesTheLayerByTheDraggedBitmapPixels)
{
    auto view = ShownView(240, 180, 120, 90);
    const int layer = view->LayersAddSized(40, 30, pv24RGB, 30, 20);
    view->SetZoom(200);
    view->SetViewXY(0, 0);
    view->SetMouseInteract(miMoveLayers);
    view->viewport()->repaint();
    const QPoint from(view->BitmapToClientX(40), view->BitmapToClientY(30));
    Move(view->viewport(), from, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(view->ShownCursor(), crViewMove);
    Drag(*view, from, from + QPoint(20, 10));
    EXPECT_EQ(view->GetLayersCurrent(), layer);
    // The mouse moved 20 and 10 screen pixels, which at 200 % are 10 and 5 picture pixels: 30 + 10
    // = 40 and 20 + 5 = 25.
    EXPECT_EQ(view->GetCurrentLayer().PosX, 40);
    EXPECT_EQ(view->GetCurrentLayer().PosY, 25);
}

TEST(PictavoViewSelection, TheAntsMoveWithoutRebuildingTheOutline)
{
    auto view = ShownView(200, 150, 200, 150);
    view->SelectionBase = pvsbBitmap;
    view->Select(10, 10, 60, 40);
    // repaint draws before it returns, so the outline and the timer can be checked without running
    // the event loop.
    view->viewport()->repaint();
    ASSERT_TRUE(view->AntsTimer() && view->AntsTimer()->isActive());
    EXPECT_GE(view->AntsTimer()->interval(), 210);
    // A rectangle's outline is its four sides, inside the selection.
    ASSERT_EQ(view->MaskOutlineSegments().size(), 4u);
    // A copy, so both ends of the search below belong to one vector, which later painting can't
    // change.
    const std::vector<QLine> outline = view->MaskOutlineSegments();
    EXPECT_NE(std::find(outline.begin(), outline.end(), QLine(10, 10, 59, 10)), outline.end());
    EXPECT_NE(std::find(outline.begin(), outline.end(), QLine(59, 10, 59, 39)), outline.end());
    const QImage first = view->viewport()->grab().toImage();
    const int phase = view->MaskOutlinePhase();
    // The step is made by hand and not awaited. No events run between reading the phase and
    // checking it, so the timer can't add a step and the phase grows by exactly one.
    view->DrawSelection(true);
    view->viewport()->repaint();
    EXPECT_EQ(view->MaskOutlinePhase(), phase + 1);
    const QImage second = view->viewport()->grab().toImage();
    const qreal r = first.devicePixelRatio();
    bool dashesMoved = false;
    // Looks along the top side, row 10. One differing pixel is enough, as many keep their colour
    // when the dashes shift.
    for (int x = 10; x < 60; ++x)
        dashesMoved |= first.pixel(int(x * r), int(10 * r)) != second.pixel(int(x * r), int(10 * r));
    EXPECT_TRUE(dashesMoved);
    // Columns 12 to 51 and rows 12 to 31, clear of the outline on all four sides.
    const QRect inside(int(12 * r), int(12 * r), int(40 * r), int(20 * r));
    EXPECT_EQ(first.copy(inside), second.copy(inside)) << "inside, nothing changes";
    view->DeSelect();
    EXPECT_FALSE(view->AntsTimer()->isActive());
}

TEST(PictavoViewSelection, OnSpecialKeyGivesTheViewTheArrowKeys)
{
    auto view = ShownView(200, 150, 800, 600);
    view->setFocus();
    std::vector<int> keys;
    bool take = true;
    // Marking the key as handled claims it for the view, so it arrives in OnVirtualKey. Otherwise
    // Qt would use Tab to move the focus and the arrow could scroll.
    view->OnSpecialKey = [&](TPictavoView&, int, Qt::KeyboardModifiers, bool& handled) { handled = take; };
    view->OnVirtualKey = [&](TPictavoView&, int key, Qt::KeyboardModifiers, bool down) {
        // A key click is a press and a release; only presses are kept, so each key is listed once.
        if (down)
            keys.push_back(key);
    };
    QTest::keyClick(view.get(), Qt::Key_Right);
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Right, Qt::Key_Tab}));
    EXPECT_EQ(view->ViewX(), 0) << "a taken arrow does not scroll";
}

TEST(PictavoViewSelection, Screenshot)
{
    auto view = ShownView(320, 240, 320, 240);
    view->SelectionBase = pvsbBitmap;
    view->Select(30, 30, 150, 120);
    view->SetMouseInteract(miSelectPolygon);
    QWidget* target = view->viewport();
    // Shift is held for every click and for the double click that ends the polygon, so it is added
    // to the rectangle and both test pixels are in the mask.
    for (const QPoint& p : {QPoint(180, 60), QPoint(290, 90), QPoint(250, 210), QPoint(170, 180)})
        QTest::mouseClick(target, Qt::LeftButton, Qt::ShiftModifier, p);
    QTest::mouseDClick(target, Qt::LeftButton, Qt::ShiftModifier, QPoint(170, 180));
    view->viewport()->repaint();
    EXPECT_TRUE(view->GetSelectionMask().IsPixelSet(40, 40));
    EXPECT_TRUE(view->GetSelectionMask().IsPixelSet(230, 120));
    const QString dir = qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath());
    // The test checks only that the picture could be saved; how it looks is left to the person who
    // opens it.
    EXPECT_TRUE(view->grab().save(dir + QString("/view-selection@%1x.png").arg(view->devicePixelRatio())));

    // A rectangle on its own shows its grips.
    view->DeSelect();
    view->SelectionGridColumns = 3;
    view->SelectionGridRows = 3;
    view->Select(40, 40, 200, 160);
    view->viewport()->repaint();
    EXPECT_TRUE(view->grab().save(dir + QString("/view-selection-grips@%1x.png").arg(view->devicePixelRatio())));
}

}  // namespace
