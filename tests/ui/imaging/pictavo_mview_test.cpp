// The multi-image view's core on a real view: the list operations and what they do to the selection, the records'
// identity, the scroll bars, the paint lock and the thumb drag.
#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/multi_picture_io.h"
#include "imaging/mview_texts.h"
#include "imaging/raster_image.h"
#include "imaging/thumbnail_caches.h"
#include "ui/imaging/pictavo_mview.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

/// A raster image of one colour.
std::unique_ptr<RasterImage> Picture(int width, int height, QColor colour)
{
    // The depth is set before the size and the fill comes last, because it needs the allocated
    // pixels.
    auto image = std::make_unique<RasterImage>();
    image->SetBits(24);
    image->SetSize(width, height);
    image->Image().fill(colour);
    return image;
}

/// A shown view of 400 x 300 with count images of 60 x 40 in cells of 100 x 100.
std::unique_ptr<TPictavoMView> ShownView(int count, int gridWidth = -1)
{
    auto view = std::make_unique<TPictavoMView>();
    view->resize(400, 300);
    view->SetGridWidth(gridWidth);
    for (int i = 0; i < count; ++i) {
        // The red part tells the images apart: image 1 is (10, 100, 200), image 2 is (20, 100,
        // 200). It wraps at 256, so image 26 gets 4.
        auto picture = Picture(60, 40, QColor(10 * i % 256, 100, 200));
        view->AppendBitmap(picture.get());
    }
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    return view;
}

/// The colour shown at a logical point of the view's viewport.
QColor Shown(TPictavoMView& view, int x, int y)
{
    // The grab paints the viewport and has the screen's resolution, so a logical point is scaled
    // first: at a ratio of 2, x = 108 is read at 216. Without it the colour tests would look at
    // other places on a high-density screen.
    const QImage shot = view.viewport()->grab().toImage();
    const double ratio = shot.devicePixelRatio();
    return shot.pixelColor(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
}

/// What the view's viewport shows.
QImage Shot(TPictavoMView& view)
{
    return view.viewport()->grab().toImage();
}

// Runs every rule on a fresh view of five images. The selection follows the record if it survives;
// otherwise it stays at its index, or moves to the new last one. With image 3 selected, deleting
// image 1 leaves index 2 selected and the same record there.
TEST(PictavoMViewList, DeletingKeepsTheSelectedImageOrItsPlace)
{
    struct Case {
        const char* What;
        int Selected;  ///< -1 for none
        int Deleted;
        int SelectedAfter;
    };
    const Case cases[] = {
        {"the selected last image: the new last one", 4, 4, 3},
        {"before the selection: the same image, one lower", 3, 1, 2},
        {"after the selection: unchanged", 1, 3, 1},
        {"the selected image in the middle: the one moving in", 2, 2, 2},
        {"with nothing selected: nothing", -1, 2, -1},
    };
    for (const Case& c : cases) {
        auto view = ShownView(5);
        if (c.Selected < 0)
            view->Deselect();
        else
            view->SetSelectedImage(c.Selected);
        // With nothing selected this asks for index -1; the result is then left unused. The
        // comparison below is also skipped when the selected image itself was deleted, as its
        // record is gone.
        const TPVMRecordId kept = view->RecordIdOf(c.Selected);
        view->DeleteImage(c.Deleted);
        EXPECT_EQ(view->GetImageCount(), 4) << c.What;
        EXPECT_EQ(view->SelectedImage(), c.SelectedAfter) << c.What;
        if (c.Selected != c.Deleted && c.Selected >= 0) {
            EXPECT_EQ(view->RecordIdOf(view->SelectedImage()), kept) << c.What;
        }
    }
}

// Writing the four first records as a, b, c, d and the inserted one as n, the list goes from n a b
// c d to n a c d after the delete, and to d a c n after the swap. The identity moves with the
// image while its index changes.
TEST(PictavoMViewList, RecordsKeepTheirIdentityAcrossInsertsDeletesAndSwaps)
{
    auto view = ShownView(4);
    std::vector<TPVMRecordId> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(view->RecordIdOf(i));
    view->InsertImageNoSelect(0);
    EXPECT_EQ(view->IndexOfRecord(ids[0]), 1);
    EXPECT_EQ(view->IndexOfRecord(ids[3]), 4);
    // Index 2 holds the second of the first records since the insert at 0 moved them up by one.
    view->DeleteImage(2);  // ids[1]
    EXPECT_EQ(view->IndexOfRecord(ids[1]), -1) << "gone";
    EXPECT_EQ(view->IndexOfRecord(ids[2]), 2);
    view->SwapImages(0, 3);
    EXPECT_EQ(view->IndexOfRecord(ids[3]), 0);
    const TPVMRecordId fresh = view->RecordIdOf(3);
    for (TPVMRecordId id : ids)
        EXPECT_NE(fresh, id);
    // Clearing must not start the numbering again: something that still holds an old identity,
    // such as a late load, would otherwise find a new image under it.
    view->Clear();
    view->InsertImageNoSelect(0);
    for (TPVMRecordId id : ids)
        EXPECT_NE(view->RecordIdOf(0), id) << "never given again, also after Clear";
    EXPECT_EQ(view->IndexOfRecord(ids[0]), -1);
}

TEST(PictavoMViewList, CreateImageGetsTheNewIndexAlsoWithoutSelection)
{
    auto view = ShownView(3);
    std::vector<int> created;
    view->OnCreateImage = [&](TPictavoMView&, int index) { created.push_back(index); };
    view->InsertImageNoSelect(1);
    view->InsertImage(0);
    view->InsertImageNoSelect(99);
    // The handler gets the index where the image really went: the list has five images when 99 is
    // asked for, so that one is appended at 5.
    EXPECT_EQ(created, (std::vector<int>{1, 0, 5}));
    // The selection stays with its image when one is inserted before it, so that its picture goes back to it.
    view->SetSelectedImage(3);
    const TPVMRecordId selected = view->RecordIdOf(3);
    view->InsertImageNoSelect(0);
    EXPECT_EQ(view->SelectedImage(), 4);
    EXPECT_EQ(view->RecordIdOf(4), selected);
}

TEST(PictavoMViewPaint, AHeldPaintLockPaintsNothingAndTheReleaseUpdatesOnce)
{
    auto view = ShownView(3);
    // The first paint has to be over before the count is taken, or it could come later and be
    // mistaken for one caused by the release.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->RenderCount() > 0; }));
    view->LockPaint();
    const int before = view->RenderCount();
    view->viewport()->repaint();
    // A change of the cell size would normally call for a paint, so the view has something to
    // catch up on when the lock goes.
    view->SetThumbWidth(80);
    view->viewport()->repaint();
    EXPECT_EQ(view->RenderCount(), before) << "nothing painted under the lock";
    // The return value is the number of locks still held; at 0 painting is allowed again.
    EXPECT_EQ(view->UnlockPaint(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->RenderCount() == before + 1; }));
    // Two more rounds of the event loop give a second, unwanted paint the chance to arrive; the
    // wait above stops as soon as the count is reached and would miss it.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->RenderCount(), before + 1) << "one paint after the release";
}

// The event needs two things: nothing visible is missing, and something was missing since it was
// last raised. The second image has neither picture nor file name, so it holds the event back
// until SetImage gives it content. The third repaint then finds nothing new and stays silent.
TEST(PictavoMViewPaint, AllDisplayedComesOnceEveryVisibleImageHasItsContent)
{
    auto view = std::make_unique<TPictavoMView>();
    view->resize(400, 300);
    int displayed = 0;
    view->OnAllDisplayed = [&](TPictavoMView&) { ++displayed; };
    auto picture = Picture(60, 40, QColor(0, 0, 255));
    view->AppendBitmap(picture.get());
    view->InsertImageNoSelect(1);  // no content and nothing to load it from
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->viewport()->repaint();
    EXPECT_EQ(displayed, 0) << "one visible image has nothing to show";
    view->SetImage(1, picture.get());
    view->viewport()->repaint();
    EXPECT_EQ(displayed, 1);
    view->viewport()->repaint();
    EXPECT_EQ(displayed, 1) << "not again while nothing was missing";
}

TEST(PictavoMViewPaint, DrawsEachImageInItsCell)
{
    // Grid width 0 puts the images in one row, where cell i starts at 4 + 104 * i. The picture in
    // the second cell covers x from 128 to 187 and y from 34 to 73, so the point (158, 54) lies
    // well inside it.
    auto view = ShownView(3, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->RenderCount() > 0; }));
    // The second cell starts at 4 + 104; its 60 x 40 image is centred in 100 x 100.
    EXPECT_EQ(Shown(*view, 108 + 50, 4 + 50), QColor(10, 100, 200));
    EXPECT_EQ(Shown(*view, 4 + 50, 4 + 50), QColor(0, 100, 200));
    EXPECT_TRUE(view->HasCachedThumb(1));
}

// ---- Scroll bars ----

TEST(PictavoMViewScroll, BarsComeWithTheContentAndGoWithIt)
{
    auto view = ShownView(40);  // 3 columns, 14 rows
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    // Computed from the client width, because the vertical bar has taken its share of the 400
    // pixels. A border of 4 comes first and each column takes 100 + 4.
    EXPECT_EQ(view->GetColumnCount(), (view->ClientWidth() - 4) / 104);
    view->SetViewXY(0, 100000);
    EXPECT_EQ(view->ViewY(), view->GetMaxViewXY().y()) << "clamped";
    EXPECT_GT(view->ViewY(), 0);
    // One row replaces the fourteen, so the vertical position reached above no longer exists and
    // must fall back to 0.
    view->SetGridWidth(0);
    EXPECT_TRUE(view->horizontalScrollBar()->isVisible()) << "one row";
    EXPECT_FALSE(view->verticalScrollBar()->isVisible());
    EXPECT_EQ(view->ViewY(), 0);
    view->SetViewX(2000);
    // With the content smaller than the client area both bars go and the view returns to (0, 0).
    view->SetThumbWidth(5);
    view->SetThumbHeight(5);
    // Cells of 5 pixels with a border of 1 bring 40 images to about 240 pixels in one row, less
    // than the view's 400. The position 2000 set before has to be given up with the bars.
    view->SetHorizBorder(1);
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(view->verticalScrollBar()->isVisible());
    EXPECT_EQ(view->ViewX(), 0);
    EXPECT_EQ(view->ViewY(), 0);
    EXPECT_EQ(view->GetMaxViewXY(), QPoint(0, 0));
}

/// Drags the vertical bar's thumb by dy with the mouse, calling during() while the button is down.
void DragThumb(TPictavoMView& view, int dy, const std::function<void()>& during)
{
    QScrollBar* bar = view.verticalScrollBar();
    // The bar's description of itself, as the bar gives it to its style, which places the thumb by it.
    QStyleOptionSlider option;
    // The scroll bar does not offer its own way to fill this option publicly, so it is filled by
    // hand from the bar's values. It must agree with the bar, or the computed rectangle would miss
    // the thumb.
    option.initFrom(bar);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    const QPoint start = thumb.center();
    // The press has to hit the thumb itself; on the groove beside it the bar would page or jump
    // instead of starting a drag.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, start);
    // The pointer goes down in four parts, 15, 30, 45 and 60 for a dy of 60, so the bar sees a
    // movement and not one leap.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(bar, start + QPoint(0, dy * step / 4));
    // Called after the last move and before the release, which is the one moment where tracking
    // and not tracking differ.
    during();
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, start + QPoint(0, dy));
}

TEST(PictavoMViewScroll, AThumbDragWithTrackingOffMovesTheViewOnReleaseOnly)
{
    auto view = ShownView(60);
    std::vector<int> changes;
    view->OnViewChange = [&](TPictavoMView&, int change) { changes.push_back(change); };
    view->VScrollBarParams.TrackThumb = false;
    view->SetViewXY(0, 0);
    DragThumb(*view, 60, [&] {
        EXPECT_TRUE(view->verticalScrollBar()->isSliderDown());
        // The thumb has moved already while the view has not; with tracking off the bar's slider
        // position and the view's position part until the button is released.
        EXPECT_EQ(view->ViewY(), 0) << "not while dragging";
    });
    EXPECT_GT(view->ViewY(), 0) << "on release";
    EXPECT_FALSE(changes.empty()) << "the user moved the view";
    const int released = view->ViewY();

    view->VScrollBarParams.TrackThumb = true;
    // No view position is negative, so the value also shows that the callback ran. The second drag
    // starts where the first one ended, hence the comparison with the released position and not
    // with 0.
    int during = -1;
    DragThumb(*view, 40, [&] { during = view->ViewY(); });
    EXPECT_GT(during, released) << "with tracking the view follows the thumb";

    // The bar's end shows the content's last row.
    view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    // The bar's maximum and the view's furthest position must agree; if the bar ended earlier, the
    // last row could not be reached with it.
    EXPECT_EQ(view->ViewY(), view->GetMaxViewXY().y());
    view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(view->ViewY(), 0);
}

TEST(PictavoMViewScroll, TheWheelMovesOneCellAndOnlyTheUserRaisesViewChange)
{
    auto view = ShownView(60);
    int changes = 0;
    view->OnViewChange = [&](TPictavoMView&, int) { ++changes; };
    view->SetViewY(50);
    view->SetViewY(0);
    EXPECT_EQ(changes, 0) << "program calls raise nothing";
    // An angle of 120 is one notch of a usual wheel, and a negative one turns towards the user,
    // which moves the view down by a cell and its border: 100 + 4 = 104.
    QWheelEvent down(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &down);
    EXPECT_EQ(view->ViewY(), 104);
    EXPECT_EQ(changes, 1);
    QWheelEvent up(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &up);
    EXPECT_EQ(view->ViewY(), 0);
    // A touchpad's finer steps move a cell once they add up to a notch.
    for (int i = 0; i < 3; ++i) {
        // Three events of -40 add up to -120. After two the sum is -80 and the view stays at 0;
        // the third completes the notch and moves it to 104. The view has to keep the remainder
        // between events.
        QWheelEvent fine(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -40), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &fine);
        EXPECT_EQ(view->ViewY(), i < 2 ? 0 : 104) << i;
    }
}

// ---- Cells ----

TEST(PictavoMViewCells, SelectedCellsInTheFilledAndTheFramedStyle)
{
    auto view = ShownView(3, 0);
    view->SetRoundSelectionFrame(false);
    view->SetSelectionColor(0x0000FF);  // red
    // Normal and selected cells get the same green, so in the framed style the selection can be
    // seen by its frame alone. In colours given as numbers the lowest byte is red, so 0x0000FF
    // above is red and this is green.
    view->SetThumbnailsBackground(0x00FF00);
    view->SetThumbnailsBackgroundSelected(0x00FF00);
    view->SetSelectedImage(1);
    const QColor cell(0, 255, 0);
    // The frame lies on the cell's edge and one pixel outside; the second cell starts at 108.
    EXPECT_EQ(Shown(*view, 107, 50), QColor(255, 0, 0)) << "a frame around the selected cell";
    EXPECT_EQ(Shown(*view, 110, 50), cell);
    EXPECT_EQ(Shown(*view, 3, 50), MViewColour(0xFF00000F)) << "none around the others";
    EXPECT_EQ(Shown(*view, 4, 50), cell);

    // The fill must win over the green set for selected cells, which would otherwise make this
    // style look like an unselected cell.
    view->SetSelectionStyle(TPictavoMView::pvssFilled);
    const QColor highlight = MViewColour(0xFF00000D);
    EXPECT_EQ(Shown(*view, 110, 50), highlight) << "the highlight colour";
    EXPECT_EQ(Shown(*view, 108, 50), highlight) << "no frame";
    EXPECT_EQ(Shown(*view, 107, 50), MViewColour(0xFF00000F));
    EXPECT_EQ(Shown(*view, 10, 50), cell) << "the others as they were";
}

TEST(PictavoMViewCells, AShadowedThumbnailKeptOverItsCellLooksAsWhenFirstDrawnInEachColour)
{
    // A view of three shadowed thumbnails in framed cells, two with texts, painted for the first time with the given
    // image selected.
    const auto view = [](int selected) {
        // The view is never shown; taking its picture paints it all the same, so the first Shot is
        // the first time its thumbnails are drawn.
        auto made = std::make_unique<TPictavoMView>();
        made->resize(400, 300);
        made->SetGridWidth(0);
        made->SoftShadow.Enabled = true;
        made->SetThumbnailsBackground(0x00FF00);
        made->SetThumbnailsBackgroundSelected(0xFF0000);
        for (int i = 0; i < 3; ++i) {
            // The third picture is upright and higher than its cell, so it is shrunk and its
            // shadow falls differently from those of the two wide ones.
            auto picture = Picture(i == 2 ? 40 : 60, i == 2 ? 200 : 40, QColor(200, 60 * i, 0));
            made->AppendBitmap(picture.get());
        }
        made->GetInfoText(0)->SetCaption(QStringLiteral("$PVM_IMAGE_DIMENSIONS$"));
        made->GetTopText(2)->SetCaption(QStringLiteral("a caption over the frame"));
        made->SetSelectedImage(selected);
        return made;
    };
    auto first = view(1);
    const QImage drawn = Shot(*first);
    // Without kept thumbnails the second picture would simply be drawn anew and the comparison
    // would say nothing about reusing them.
    ASSERT_TRUE(first->HasCachedThumb(0) && first->HasCachedThumb(2));
    EXPECT_EQ(Shot(*first), drawn) << "drawn again from the thumbnails kept over their cells";
    // Cell 1 goes back to the normal background and cell 2 takes the selected one. A soft shadow
    // blends with what is below it, so a kept thumbnail that still carried its old background
    // would differ from a view that had image 2 selected from the start.
    first->SetSelectedImage(2);
    EXPECT_EQ(Shot(*first), Shot(*view(2))) << "laid again over the colours of the new selection";
}

TEST(PictavoMViewCells, ACellMadeWithItsBorderAndSlotLooksAtEveryScrollPositionAsOneDrawnEachTime)
{
    // A hook that draws nothing keeps every cell on the way it is drawn at each paint: its colour, thumbnail, texts
    // and border drawn one by one onto the background filled first. Without it a loaded cell is one copy of an image
    // that holds its border and the space around it; near the painted device's top and left edge, where the
    // anti-aliased frame is clipped, and for the focused selection's 2-pixel frame, the frame is drawn each time.
    for (const bool round : {true, false}) {
        auto view = std::make_unique<TPictavoMView>();
        view->resize(420, 300);
        view->SetModernStyling(true, 120, 100);
        view->SetRoundSelectionFrame(round);
        view->SetCheckboxes(TPictavoMView::pvcbTopLeft);
        for (int i = 0; i < 12; ++i) {
            auto picture = Picture(i % 3 == 2 ? 40 : 90, i % 3 == 2 ? 90 : 50, QColor(200, 20 * i, 90));
            view->AppendBitmap(picture.get());
            view->GetBottomText(i)->SetCaption(QStringLiteral("picture %1.jpg").arg(i));
        }
        view->SetSelectedImage(4);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->activateWindow();
        view->setFocus();
        // The handler is taken away again after the picture, so the next Shot goes back to the
        // copied cells. What it is compared with is thus made by the same view in the same state.
        const auto drawnEachTime = [&] {
            view->OnImageDraw2 = [](TPictavoMView&, int, int, int, const QRect&, QPainter&) {};
            const QImage shot = Shot(*view);
            view->OnImageDraw2 = nullptr;
            return shot;
        };
        // Positions 0 to 12 are tried one by one, as there the upper edge cuts through the border
        // and the frame; then steps of 13 go on from 25 to 129, past a whole row.
        for (int y = 0; y < 130; y += y < 12 ? 1 : 13) {
            view->SetViewY(y);
            // This first picture at a position lets missing cells be made, so that the one
            // compared below can come from the copies.
            Shot(*view);
            EXPECT_EQ(Shot(*view), drawnEachTime()) << "round " << round << " at " << y;
        }
        // The focused selection has a frame of its own, so cells kept while the view had the focus
        // must not be used unchanged after it has lost it.
        view->clearFocus();
        EXPECT_EQ(Shot(*view), drawnEachTime()) << "round " << round << " without focus";
        // A text taller than its cell reaches into the space below it, which the next row's slots would cover.
        QFont large = view->GetTopText(1)->Font;
        // Letters of 140 pixels cannot fit into a cell 100 pixels high, so the text runs over its
        // lower edge.
        large.setPixelSize(140);
        view->GetTopText(1)->Font = large;
        view->GetTopText(1)->SetCaption(QStringLiteral("W"));
        view->SetViewY(0);
        Shot(*view);
        EXPECT_EQ(Shot(*view), drawnEachTime()) << "round " << round << " with a text beyond its cell";
    }
}

TEST(PictavoMViewCells, ASmallImageAtItsOwnSizeCentredALargeOneShrunk)
{
    auto view = ShownView(0, 0);
    // At 30 x 20 it fits the cell and is not enlarged; it is centred by (100 - 30) / 2 = 35 and
    // (100 - 20) / 2 = 40. The wide one is divided by 4 to fill the width, which gives 100 x 25,
    // and its offset of 37.5 becomes 37.
    auto small = Picture(30, 20, QColor(255, 0, 0));
    auto wide = Picture(400, 100, QColor(0, 0, 255));
    view->AppendBitmap(small.get());
    view->AppendBitmap(wide.get());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->HasCachedThumb(0) && view->HasCachedThumb(1); }));
    EXPECT_EQ(view->GetImageRect(0), QRect(0, 0, 30, 20));
    EXPECT_EQ(view->GetImageRect(1), QRect(0, 0, 100, 25)) << "the aspect kept";
    EXPECT_EQ(view->GetImageSourceWidth(1), 400);
    // The small one in the first cell (4, 4): centred at (4 + 35, 4 + 40), in its sunken frame.
    const QColor face = MViewColour(0xFF00000F);
    EXPECT_EQ(Shown(*view, 4 + 35, 4 + 40), QColor(255, 0, 0));
    EXPECT_EQ(Shown(*view, 4 + 34, 4 + 40), QColor(128, 128, 128));
    EXPECT_EQ(Shown(*view, 4 + 33, 4 + 40), face);
    EXPECT_EQ(Shown(*view, 4 + 64, 4 + 59), QColor(255, 0, 0));
    // The sunken frame is grey on the left and top and white on the right and bottom, one pixel
    // outside the picture: columns 34 and 65 around the picture's 35 to 64.
    EXPECT_EQ(Shown(*view, 4 + 65, 4 + 59), QColor(255, 255, 255));
    EXPECT_EQ(Shown(*view, 4 + 66, 4 + 59), face);
    // The wide one, 100 x 25, across the second cell from y = 4 + 37.
    EXPECT_EQ(Shown(*view, 108, 4 + 37), QColor(0, 0, 255));
    // The last column, 108 + 99, and the last row, 37 + 24 = 61 within the cell. This picture
    // takes the full width, so its frame is checked above it and not at the sides.
    EXPECT_EQ(Shown(*view, 207, 4 + 61), QColor(0, 0, 255));
    EXPECT_EQ(Shown(*view, 150, 4 + 36), QColor(128, 128, 128));
    EXPECT_EQ(Shown(*view, 150, 4 + 35), face);
}

TEST(PictavoMViewCells, AnUpdateKeepsTheThumbnailsUnlessTheLookChanged)
{
    auto view = ShownView(3, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->HasCachedThumb(2); }));
    // Releasing the update lock after an insert, and the explicit Update after it, both refresh
    // the view; neither may throw away thumbnails that still fit the look.
    view->LockUpdate();
    view->InsertImageNoSelect(3);
    view->UnlockUpdate();
    view->Update();
    EXPECT_TRUE(view->HasCachedThumb(0)) << "nothing of the look changed";
    // A gap of 10 on both sides leaves 80 pixels, so the 60 pixel picture keeps its size; the
    // thumbnails still have to go, as the look has changed.
    view->SetSideGap(10);
    EXPECT_FALSE(view->HasCachedThumb(0)) << "drawn again at the new size";
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->HasCachedThumb(0); }));
    EXPECT_EQ(view->GetImageRect(0).width(), 60);
    // Now 100 - 2 * 25 = 50 pixels are left, so 60 x 40 shrinks to 50 x 33, the height rounded
    // down from 33.3.
    view->SetSideGap(25);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->HasCachedThumb(0); }));
    EXPECT_EQ(view->GetImageRect(0), QRect(0, 0, 50, 33)) << "fitted into the narrower area";
    // A caption in the info band leaves less room for the image of its cell alone.
    view->SetThumbHeight(40);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->HasCachedThumb(0) && view->HasCachedThumb(1); }));
    EXPECT_EQ(view->GetImageRect(1), QRect(0, 0, 50, 33));
    // With a cell height of 40 the picture's 33 rows just fitted. The info text takes some of that
    // height from cell 1, so the height limits its picture there, while cell 0 keeps the limit by
    // width.
    view->GetInfoText(1)->SetCaption(QStringLiteral("a caption"));
    view->viewport()->repaint();
    EXPECT_TRUE(view->HasCachedThumb(1));
    EXPECT_EQ(view->GetImageRect(1).height(), 40 - view->InfoTextHeight(1)) << "drawn again, lower";
    EXPECT_EQ(view->GetImageRect(0), QRect(0, 0, 50, 33)) << "the others as they were";
}

// Compares what is left of a 400 x 200 picture: the fast type has it until the thumbnail is drawn,
// the thumbnail type reduces it on the way in, and the normal type, which a new view has, keeps it
// whole. In the first two the source size must be remembered separately, since no kept picture has
// it any more.
TEST(PictavoMViewCells, StoreTypesKeepWhatTheySay)
{
    auto wide = Picture(400, 200, QColor(0, 0, 255));
    {
        auto view = ShownView(0, 0);
        view->SetStoreType(pvtFastThumb);
        view->AppendBitmap(wide.get());
        EXPECT_TRUE(view->HasStoredImage(0));
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->HasCachedThumb(0); }));
        EXPECT_FALSE(view->HasStoredImage(0)) << "a drawn image keeps only its cached thumbnail";
        EXPECT_EQ(view->GetImageSourceWidth(0), 400);
        EXPECT_EQ(view->DrawingFilter(), rfFastLinear);
    }
    {
        auto view = ShownView(0, 0);
        view->SetStoreType(pvtThumb);
        view->AppendBitmap(wide.get());
        // Taking the bitmap is paired with ReleaseBitmap once its size has been read; it has to be
        // checked for null first, as an image without a picture has none to give.
        TPVBitmap* stored = view->GetBitmap(0);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(QSize(stored->GetWidth(), stored->GetHeight()), QSize(100, 50)) << "reduced to the cell";
        view->ReleaseBitmap(0, false);
        EXPECT_EQ(view->GetImageSourceWidth(0), 400);
        EXPECT_EQ(view->GetImageSourceHeight(0), 200);
    }
    {
        auto view = ShownView(0, 0);
        view->AppendBitmap(wide.get());
        TPVBitmap* stored = view->GetBitmap(0);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->GetWidth(), 400) << "pvtNormal keeps it whole";
        view->ReleaseBitmap(0, false);
    }
}

TEST(PictavoMViewCells, AnImageNotLoadedYetShowsItsTypesIconFromTheCache)
{
    auto view = ShownView(0, 0);
    view->InsertImageNoSelect(0);
    view->SetImageFileName(0, QStringLiteral("/nowhere/holiday.jpg"));
    view->InsertImageNoSelect(1);
    view->SetImageFileName(1, QStringLiteral("/nowhere/README"));
    // The canvas is wide enough for the cells, and drawing on it directly passes by the paint
    // event, so the calls below decide exactly how often each icon is asked for.
    QImage canvas(330, 120, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    view->DrawThumbnail(painter, 0, false);
    EXPECT_EQ(view->IconCache().IndexOf(QStringLiteral(".jpg~F")), 0) << "made once for the extension";
    view->DrawThumbnail(painter, 1, false);
    view->DrawThumbnail(painter, 1, false);
    // Drawn twice and still not counted: without an extension there is no key under which another
    // file could share the icon.
    EXPECT_EQ(view->IconCache().Count(), 1) << "a file without extension gets a fresh icon each time";
    painter.end();
    canvas.save(qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath()) + "/mview-loading-icons.png");
    EXPECT_NE(canvas.pixelColor(4 + 50, 4 + 50), MViewColour(0xFF00000F)) << "the icon in the middle of the cell";
    EXPECT_NE(canvas.pixelColor(108 + 50, 4 + 50), MViewColour(0xFF00000F));
    EXPECT_EQ(canvas.pixelColor(4 + 50 - 30, 4 + 50 - 30), MViewColour(0xFF00000F)) << "the icon's clear corners";
    // Setting the field is enough: the cache is asked right after it, with no paint in between. A
    // kept icon would otherwise go on showing the look without a shadow.
    view->SoftShadow.Enabled = true;
    EXPECT_EQ(view->IconCache().IndexOf(QStringLiteral(".jpg~F")), -1) << "a new shadow empties the cache";
}

TEST(PictavoMViewCells, CheckBoxesSitInTheirCorner)
{
    auto view = ShownView(2);
    const QRect cell(10, 20, 100, 80);
    const QImage box = view->DrawCheckboxBitmap(true);
    // The box is drawn at the screen's resolution, while cell rectangles are logical, so its
    // pixels are divided by the ratio: 26 pixels at a ratio of 2 are 13.
    const QSize size(qRound(box.width() / box.devicePixelRatio()), qRound(box.height() / box.devicePixelRatio()));
    struct Case {
        TPictavoMView::TPVMCheckboxesType Corner;
        QPoint At;
    };
    // The cell reaches from 10 to 110 and from 20 to 100. A box keeps 4 pixels from both edges of
    // its corner, so it starts at (14, 24) at the top left, and at the right and bottom its own
    // size is taken off as well.
    const Case cases[] = {
        {TPictavoMView::pvcbTopLeft, {14, 24}},
        {TPictavoMView::pvcbTopRight, {110 - size.width() - 4, 24}},
        {TPictavoMView::pvcbBottomLeft, {14, 100 - size.height() - 4}},
        {TPictavoMView::pvcbBottomRight, {110 - size.width() - 4, 100 - size.height() - 4}},
    };
    for (const Case& c : cases) {
        view->SetCheckboxes(c.Corner);
        EXPECT_EQ(view->GetCheckboxRect(cell, false), QRect(c.At, size)) << c.Corner;
    }
    // One row of 400 is higher than the view, which makes a scroll position of 30 possible; the
    // assertion makes sure that it was not clamped. The boxes are still at the bottom right, the
    // last corner of the loop.
    view->SetThumbHeight(400);
    view->SetViewXY(0, 30);
    ASSERT_EQ(view->ViewY(), 30);
    EXPECT_EQ(view->GetCheckboxRect(cell, true),
              QRect(QPoint(110 - size.width() - 4, 100 - size.height() - 4 - 30), size))
        << "moved by the view position";
}

/// A shown view of one small image in a cell of the width, with a bottom text.
std::unique_ptr<TPictavoMView> TextView(int cellWidth, const QString& caption, std::uint8_t side)
{
    // Each call builds an equal view apart from cell width, caption and side, so a difference
    // between two pictures can come from the text alone.
    auto view = std::make_unique<TPictavoMView>();
    view->resize(200, 150);
    view->SetGridWidth(0);
    view->SetThumbWidth(cellWidth);
    auto picture = Picture(10, 10, QColor(0, 0, 0));
    view->AppendBitmap(picture.get());
    // Unselected, so that the focus changes nothing.
    view->Deselect();
    view->GetBottomText(0)->TruncationSide = side;
    view->GetBottomText(0)->SetCaption(caption);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    return view;
}

TEST(PictavoMViewCells, ATextWiderThanTheCellIsShortenedWithDotsAndOneCharacterNever)
{
    // What a cell shows is compared with cells whose text is never shortened (side 2), for each candidate.
    const QString text = QStringLiteral("Holidays in the mountains.jpg");
    for (const std::uint8_t side : {std::uint8_t{0}, std::uint8_t{1}}) {
        auto view = TextView(90, text, side);
        const QImage shown = Shot(*view);
        QString drawn;
        // Candidates are tried until one looks the same as the shortened text. For side 0 the kept
        // beginning grows with n; for side 1 the kept end shrinks. An empty result means that none
        // matched.
        for (qsizetype n = 0; n <= text.size() && drawn.isEmpty(); ++n) {
            const QString candidate =
                side == 0 ? text.left(n) + QStringLiteral("...") : QStringLiteral("...") + text.mid(n);
            if (Shot(*TextView(90, candidate, 2)) == shown)
                drawn = candidate;
        }
        ASSERT_FALSE(drawn.isEmpty()) << "side " << int(side) << ": a shortened text with its dots";
        // The whole name has 29 characters. A result must be shorter than that with its three dots
        // included, and must keep at least four characters besides them, so a cell showing little
        // more than dots would not pass.
        EXPECT_LT(drawn.size(), text.size()) << drawn.toStdString();
        EXPECT_GT(drawn.size(), 6) << drawn.toStdString();
    }
    // Two views built separately must give the same picture, or the search above could not find a
    // match by comparing pictures.
    EXPECT_EQ(Shot(*TextView(90, text, 2)), Shot(*TextView(90, text, 2))) << "the comparison is steady";
    EXPECT_NE(Shot(*TextView(90, text, 0)), Shot(*TextView(90, text, 2)));
    // A cell of 6 pixels is too narrow for the letter, yet shortening it would leave nothing but
    // dots, so both sides must look alike.
    EXPECT_EQ(Shot(*TextView(6, QStringLiteral("W"), 0)), Shot(*TextView(6, QStringLiteral("W"), 2)))
        << "one character stays whole";
    EXPECT_EQ(Shot(*TextView(90, QStringLiteral("a.jpg"), 0)), Shot(*TextView(90, QStringLiteral("a.jpg"), 2)))
        << "a text that fits stays whole";
}

// ---- The input/output companion ----

TEST(PictavoMViewCompanion, ParameterSetsFollowTheViewsList)
{
    // Declared outside the block, so it outlives the view it is attached to; the last check
    // depends on this order. The view also has a companion of its own, and both must follow the
    // same list.
    TPictavoMIO mio;
    {
        auto view = ShownView(3);
        TPictavoMIO& own = view->GetMIO();
        EXPECT_EQ(own.GetParamsCount(), 3);
        mio.SetAttachedMView(view.get());
        EXPECT_EQ(mio.GetParamsCount(), 3);
        for (int i = 0; i < 3; ++i)
            mio.GetParams(i)->JpegQuality = 10 + i;
        // The index is beyond the end, so the image becomes number 3 and takes its options from
        // image 2, whose quality is 12.
        view->InsertImage(99);
        EXPECT_EQ(mio.GetParamsCount(), 4);
        EXPECT_EQ(mio.GetParams(3)->JpegQuality, 12) << "the previous one's format options";
        view->SwapImages(0, 2);
        EXPECT_EQ(mio.GetParams(0)->JpegQuality, 12);
        EXPECT_EQ(mio.GetParams(2)->JpegQuality, 10);
        // The qualities were 12, 11, 10, 12 after the swap. Without the second they are 12, 10,
        // 12, so index 1 now has 10.
        view->DeleteImage(1);
        EXPECT_EQ(mio.GetParamsCount(), 3);
        EXPECT_EQ(mio.GetParams(1)->JpegQuality, 10);
        view->SetSelectedImage(0);
        view->Update();
        EXPECT_EQ(mio.GetParamsCount(), 3) << "other changes move nothing";
        view->Clear();
        EXPECT_EQ(mio.GetParamsCount(), 0);
        EXPECT_EQ(own.GetParamsCount(), 0);
        view->InsertImageNoSelect(0);
        EXPECT_EQ(mio.GetParamsCount(), 1);
    }
    // The view has to sign itself off from the companion when it is destroyed; otherwise a pointer
    // to a deleted view would stay behind.
    EXPECT_EQ(mio.AttachedMView(), nullptr) << "the view went: no registration left";
}

TEST(PictavoMViewCompanion, SortingSwapsTheParameterSetsWithTheImages)
{
    // Not shown: nothing loads, so the sets keep the names they are marked with.
    auto view = std::make_unique<TPictavoMView>();
    const QStringList names = {"c.png", "a.png", "d.png", "b.png"};
    for (const QString& name : names) {
        const int index = view->AppendFile("/photos/" + name, TPictavoMView::TPVMFileTexts{});
        // The set is marked with the name of its image, so after the sort a set that stayed in its
        // old place is found by comparing the two names.
        view->GetMIO().GetParams(index)->FileName = "/photos/" + name;
    }
    // The order c, a, d, b becomes a, b, c, d, which moves all the images from their places except
    // none of the sets may stay behind its image.
    view->Sort(pvsbFilename, true, true);
    EXPECT_EQ(view->GetImageFileName(0), "/photos/a.png");
    EXPECT_EQ(view->GetImageFileName(3), "/photos/d.png");
    for (int i = 0; i < view->GetImageCount(); ++i)
        EXPECT_EQ(view->GetMIO().GetParams(i)->FileName, view->GetImageFileName(i)) << i;
}

TEST(PictavoMViewCompanion, TheTransitionEngineIsMadeWithTheViewAndNeverRuns)
{
    auto view = ShownView(2);
    // Two images are present and the view has been painted by now, so the idle engine is not just
    // a matter of having nothing to show.
    EXPECT_FALSE(view->Transitions().Running());
    EXPECT_EQ(view->TransitionEffect, pvttNone);
    EXPECT_EQ(view->TransitionDuration, 1000);
}

}  // namespace
