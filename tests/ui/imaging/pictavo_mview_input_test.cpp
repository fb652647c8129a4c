// The multi-image view's selection, mouse, keyboard and check boxes on a real window, driven by real mouse and key
// events: clicks, Ctrl- and Shift-clicks, a region drag that scrolls the view at its bottom edge, the paging keys and
// the check boxes.
#include "imaging/bitmap.h"
#include "ui/imaging/pictavo_mview.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kCell = 60;
constexpr int kBorder = 4;
constexpr int kStep = kCell + kBorder;

// A shown view of count plain pictures, four columns of 60 x 60 cells, 3.5 rows high.
std::unique_ptr<TPictavoMView> ShownView(int count)
{
    auto view = std::make_unique<TPictavoMView>();
    view->SetBorderStyle(TPVView::bsNone);
    view->SetScrollBars(TPictavoMView::ssNone);
    view->SetThumbWidth(kCell);
    view->SetThumbHeight(kCell);
    view->SetGridWidth(4);
    view->resize(4 * kStep + kBorder, 3 * kStep + kStep / 2);
    for (int i = 0; i < count; ++i) {
        TPVBitmap picture;
        picture.Allocate(40, 30, pv24RGB);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                picture.SetPixel24(x, y, 0x102030u * static_cast<unsigned>(i % 7 + 1));
        view->InsertImageNoSelect(view->GetImageCount());
        view->SetPVBitmap(view->GetImageCount() - 1, &picture);
    }
    view->Deselect();
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    return view;
}

// The middle of the cell of an image, in the view's client coordinates.
QPoint CellCentre(TPictavoMView& view, int index)
{
    return {view.GetImageX(index) - view.ViewX() + kCell / 2, view.GetImageY(index) - view.ViewY() + kCell / 2};
}

void Click(TPictavoMView& view, int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, CellCentre(view, index));
}

std::vector<int> Selection(TPictavoMView& view)
{
    std::vector<int> selected;
    for (int n = 0; n < view.GetMultiSelectedCount(); ++n)
        selected.push_back(view.GetMultiSelectedImage(n));
    return selected;
}

// What the user-input events reported, in order.
struct Events {
    explicit Events(TPictavoMView& view)
    {
        view.OnImageSelect = [this](TPictavoMView&, int index) { Selected.push_back(index); };
        view.OnImageDeselect = [this](TPictavoMView&, int index) { Deselected.push_back(index); };
    }
    std::vector<int> Selected;
    std::vector<int> Deselected;
};

TEST(PictavoMViewInput, ClicksCtrlAndShiftClicksSelectAsTheUserMeans)
{
    auto view = ShownView(16);
    view->SetEnableMultiSelect(true);
    Events events(*view);

    Click(*view, 2);
    EXPECT_EQ(Selection(*view), std::vector<int>({2}));
    EXPECT_EQ(view->SelectedImage(), 2);
    EXPECT_EQ(events.Selected, std::vector<int>({2}));

    Click(*view, 5, Qt::ControlModifier);
    EXPECT_EQ(Selection(*view), std::vector<int>({2, 5}));
    events.Deselected.clear();
    Click(*view, 5, Qt::ControlModifier);
    EXPECT_EQ(Selection(*view), std::vector<int>({2}));
    EXPECT_EQ(events.Deselected, std::vector<int>({5}));
    EXPECT_EQ(view->SelectedImage(), -1) << "a Ctrl-click that removes leaves no current image";

    // Shift extends from the anchor (the last plain click) to the clicked image, and keeps the anchor.
    Click(*view, 2);
    Click(*view, 7, Qt::ShiftModifier);
    EXPECT_EQ(Selection(*view), std::vector<int>({2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(view->SelectedImage(), 7);
    Click(*view, 0, Qt::ShiftModifier);
    EXPECT_EQ(Selection(*view), std::vector<int>({2, 1, 0}));
    EXPECT_EQ(view->RangeAnchor(), 2);

    // With the rectangle option, Shift selects the rows and columns between the two: columns 1 to 2, rows 0 to 2.
    view->MultiSelectionOptions = TPictavoMView::pvmoRegionOnShift;
    Click(*view, 1);
    Click(*view, 10, Qt::ShiftModifier);
    std::vector<int> rectangle = Selection(*view);
    std::sort(rectangle.begin(), rectangle.end());
    EXPECT_EQ(rectangle, std::vector<int>({1, 2, 5, 6, 9, 10}));
    EXPECT_EQ(view->RangeAnchor(), 1);

    // A click on one image of a multi-selection leaves it the only one at the release.
    Click(*view, 6);
    EXPECT_EQ(Selection(*view), std::vector<int>({6}));
}

TEST(PictavoMViewInput, TheLastSelectedImageStaysWithLeaveOneSelected)
{
    auto view = ShownView(8);
    view->SetEnableMultiSelect(true);
    view->MultiSelectionOptions = TPictavoMView::pvmoLeaveOneSelected;
    Click(*view, 3);
    Click(*view, 3, Qt::ControlModifier);
    EXPECT_EQ(Selection(*view), std::vector<int>({3}));
    EXPECT_EQ(view->SelectedImage(), 3);
    Click(*view, 4, Qt::ControlModifier);
    Click(*view, 3, Qt::ControlModifier);
    EXPECT_EQ(Selection(*view), std::vector<int>({4}));
}

TEST(PictavoMViewInput, TheSecondPressOfADoubleClickChangesNothing)
{
    auto view = ShownView(8);
    view->SetEnableMultiSelect(true);
    Events events(*view);
    Click(*view, 1);
    Click(*view, 4, Qt::ControlModifier);
    events.Selected.clear();
    events.Deselected.clear();
    // A double click comes as a press, a release, the double-click press and a release.
    const QPoint at = CellCentre(*view, 4) + QPoint(12, 12);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    // The first click of the pair removes 4, as any Ctrl-click; the second press brings nothing back.
    EXPECT_EQ(Selection(*view), std::vector<int>({1}));
    EXPECT_EQ(events.Deselected, std::vector<int>({4}));
    EXPECT_TRUE(events.Selected.empty());
}

TEST(PictavoMViewInput, AProgramsSelectionRaisesNoSelectEvent)
{
    auto view = ShownView(8);
    Events events(*view);
    view->SetSelectedImage(5);
    EXPECT_EQ(view->SelectedImage(), 5);
    EXPECT_TRUE(events.Selected.empty());
    Click(*view, 2);
    EXPECT_EQ(events.Selected, std::vector<int>({2}));
}

TEST(PictavoMViewInput, ThePagingKeysMoveTheSelection)
{
    auto view = ShownView(40);
    view->setFocus();
    Events events(*view);
    // Three whole rows fit: a page is twelve images, and Page Down from nothing ends on the first page's last.
    QTest::keyClick(view.get(), Qt::Key_PageDown);
    EXPECT_EQ(view->SelectedImage(), 11);
    QTest::keyClick(view.get(), Qt::Key_PageDown);
    EXPECT_EQ(view->SelectedImage(), 23);
    EXPECT_EQ(view->GetVisibility(23), 2) << "scrolled into view";
    QTest::keyClick(view.get(), Qt::Key_End);
    EXPECT_EQ(view->SelectedImage(), 39);
    EXPECT_EQ(view->GetVisibility(39), 2);
    QTest::keyClick(view.get(), Qt::Key_Up);
    EXPECT_EQ(view->SelectedImage(), 35);
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(view->SelectedImage(), 34);
    QTest::keyClick(view.get(), Qt::Key_PageUp);
    EXPECT_EQ(view->SelectedImage(), 22);
    QTest::keyClick(view.get(), Qt::Key_Home);
    EXPECT_EQ(view->SelectedImage(), 0);
    EXPECT_EQ(view->ViewY(), 0);
    QTest::keyClick(view.get(), Qt::Key_Down);
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_EQ(view->SelectedImage(), 5);
    EXPECT_EQ(events.Selected, std::vector<int>({11, 23, 39, 35, 34, 22, 0, 4, 5}));
}

TEST(PictavoMViewInput, ARegionDragScrollsPastTheBottomEdgeAndSelectsTheCellsItCovers)
{
    auto view = ShownView(40);
    view->SetEnableMultiSelect(true);
    view->MultiSelectionOptions = TPictavoMView::pvmoRegion;
    view->ShowRegionRectangle = true;
    int viewChanges = 0;
    view->OnViewChange = [&](TPictavoMView&, int) { ++viewChanges; };
    QWidget* target = view->viewport();
    const QPoint start = CellCentre(*view, 1);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(target, start + QPoint(30, 40));
    // The region shows as a translucent rectangle over the cells, and only while it is dragged.
    const QPoint inside = start + QPoint(15, 20);
    const qreal ratio = target->devicePixelRatioF();
    const QImage dragged = target->grab().toImage();
    const QColor tinted = dragged.pixelColor((QPointF(inside) * ratio).toPoint());
    dragged.save(QStringLiteral("%1/mview-region-drag@%2x.png")
                     .arg(qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath()))
                     .arg(ratio));
    QTest::mouseMove(target, QPoint(start.x() + 50, view->viewport()->height() + 25));
    // The button stays down below the view: it keeps scrolling by itself until the end.
    const QPoint max = view->GetMaxViewXY();
    ASSERT_GT(max.y(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->ViewY() == max.y(); }, 10000));
    EXPECT_GE(viewChanges, 2);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier,
                        QPoint(start.x() + 50, view->viewport()->height() + 25));
    view->SetViewXY(0, 0);
    const QColor plain = target->grab().toImage().pixelColor((QPointF(inside) * ratio).toPoint());
    EXPECT_NE(tinted, plain);
    EXPECT_LT(std::abs(tinted.blue() - (plain.blue() + 0x85) / 2), 3) << "half of the region's colour";
    // Columns 1 and 2, from the first row to the last.
    std::vector<int> selected = Selection(*view);
    std::sort(selected.begin(), selected.end());
    std::vector<int> expected;
    for (int row = 0; row < 10; ++row)
        for (int col : {1, 2})
            expected.push_back(row * 4 + col);
    EXPECT_EQ(selected, expected);
}

TEST(PictavoMViewInput, AClickOnACheckBoxTicksItWithoutSelecting)
{
    auto view = ShownView(8);
    view->SetCheckboxes(TPictavoMView::pvcbTopLeft);
    view->viewport()->repaint();  // the boxes are measured when first drawn
    std::vector<int> clicked;
    view->OnCheckboxClick = [&](TPictavoMView&, int index, bool& checked) {
        clicked.push_back(index);
        if (index == 6)
            checked = false;  // the handler refuses this one
    };
    const auto boxOf = [&](int index) {
        const QRect cell(view->GetImageX(index), view->GetImageY(index), kCell, kCell);
        return view->GetCheckboxRect(cell, true).center();
    };
    Click(*view, 0);
    ASSERT_EQ(view->SelectedImage(), 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, boxOf(5));
    EXPECT_TRUE(view->GetChecked(5));
    EXPECT_EQ(view->SelectedImage(), 0) << "the box is not the image";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, boxOf(6));
    EXPECT_FALSE(view->GetChecked(6));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, boxOf(5));
    EXPECT_FALSE(view->GetChecked(5));
    EXPECT_EQ(clicked, std::vector<int>({5, 6, 5}));
    EXPECT_EQ(view->CheckboxAtPos(CellCentre(*view, 5).x(), CellCentre(*view, 5).y()), -1);
    view->SetCheckboxes(TPictavoMView::pvcbNone);
    EXPECT_EQ(view->CheckboxAtPos(boxOf(5).x(), boxOf(5).y()), -1);
    EXPECT_FALSE(view->GetChecked(99));
}

TEST(PictavoMViewInput, TheOptionsDecideWhenAndWhatAClickSelects)
{
    auto view = ShownView(16);
    view->SetEnableMultiSelect(true);
    QWidget* target = view->viewport();

    // Selecting at the release: the press alone changes nothing.
    view->MultiSelectionOptions = TPictavoMView::pvmoSelectOnMouseUp;
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, CellCentre(*view, 3));
    EXPECT_EQ(view->SelectedImage(), -1);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, CellCentre(*view, 3));
    EXPECT_EQ(Selection(*view), std::vector<int>({3}));

    // Kept for dragging: a press on a selected image keeps the others until the release, and Ctrl removes it at once.
    view->MultiSelectionOptions = TPictavoMView::pvmoOptimizeForDragging;
    Click(*view, 4, Qt::ControlModifier);
    Click(*view, 5, Qt::ControlModifier);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, CellCentre(*view, 4));
    EXPECT_EQ(Selection(*view), std::vector<int>({3, 4, 5}));
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, CellCentre(*view, 4));
    EXPECT_EQ(Selection(*view), std::vector<int>({4}));
    Click(*view, 6, Qt::ControlModifier);
    QTest::mousePress(target, Qt::LeftButton, Qt::ControlModifier, CellCentre(*view, 6));
    EXPECT_EQ(Selection(*view), std::vector<int>({4}));
    QTest::mouseRelease(target, Qt::LeftButton, Qt::ControlModifier, CellCentre(*view, 6));

    // The right button selects an unselected image, and leaves a selection that it presses alone.
    view->MultiSelectionOptions = TPictavoMView::pvmoSelectOnRightClick;
    Click(*view, 7, Qt::ControlModifier);
    QTest::mouseClick(target, Qt::RightButton, Qt::NoModifier, CellCentre(*view, 4));
    EXPECT_EQ(Selection(*view), std::vector<int>({4, 7}));
    QTest::mouseClick(target, Qt::RightButton, Qt::NoModifier, CellCentre(*view, 9));
    EXPECT_EQ(Selection(*view), std::vector<int>({9}));
    view->MultiSelectionOptions = 0;
    QTest::mouseClick(target, Qt::RightButton, Qt::NoModifier, CellCentre(*view, 10));
    EXPECT_EQ(Selection(*view), std::vector<int>({9}));

    // A handler that forbids changes keeps the selection; dragging the view still scrolls it.
    view->OnSelectionChanging = [](TPictavoMView&, bool& allow) { allow = false; };
    Click(*view, 2);
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_EQ(Selection(*view), std::vector<int>({9}));
    view->MouseInteract = TPictavoMView::mmiScroll | TPictavoMView::mmiSelect;
    const QPoint from = CellCentre(*view, 8);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(target, from - QPoint(0, 30));
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, from - QPoint(0, 30));
    EXPECT_EQ(view->ViewY(), 30);
    EXPECT_EQ(Selection(*view), std::vector<int>({9}));

    // An image that leaves the list in a bulk delete leaves the selection with it.
    view->OnSelectionChanging = nullptr;
    view->MouseInteract = TPictavoMView::mmiSelect;
    view->SetViewXY(0, 0);
    Click(*view, 1);
    Click(*view, 2, Qt::ControlModifier);
    Click(*view, 3, Qt::ControlModifier);
    ASSERT_TRUE(view->DeleteImageEx(2, true));
    EXPECT_EQ(Selection(*view), std::vector<int>({1, 2}));
    EXPECT_TRUE(view->IsSelected(2));
    EXPECT_FALSE(view->IsSelected(3));
}

}  // namespace
