// The multi-image view's selection, mouse, keyboard and check boxes.
//
// The selection is kept by record: the selected record and the records of a multi-selection in the order they were
// chosen, with a set beside the list so that asking whether an image is selected costs no walk. Indexes are what the
// callers and the events see; a record that leaves the list leaves the selection with it.
#include "ui/imaging/pictavo_mview.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace {

// How soon a drag that scrolled the view at an edge is handled again while the button stays down.
constexpr int kAutoScrollInterval = 30;
// The band along each edge within which a drag scrolls, and how far the mouse must have gone from the press first.
constexpr int kAutoScrollEdge = 20;
constexpr int kAutoScrollStart = 10;
// The region rectangle's colour ($85664F as a TColor) and how opaque its fill and its outline are.
const QColor kRegionColour(0x4F, 0x66, 0x85);
constexpr int kRegionFillAlpha = 128;

constexpr Qt::KeyboardModifiers kCtrlOrShift = Qt::ControlModifier | Qt::ShiftModifier;

// The direction of MoveSelected for a navigation key; -1 for any other key.
int KeyDirection(int key)
{
    // The numbers are the case labels of MoveSelected and must be changed together with them.
    switch (key) {
    case Qt::Key_PageUp: return 7;
    case Qt::Key_PageDown: return 6;
    case Qt::Key_End: return 5;
    case Qt::Key_Home: return 4;
    case Qt::Key_Left: return 0;
    case Qt::Key_Up: return 2;
    case Qt::Key_Right: return 1;
    case Qt::Key_Down: return 3;
    default: return -1;
    }
}

}  // namespace

// ---- The selection ----

int TPictavoMView::SelectedImage() const
{
    // The index is looked up from the record at each call, so it stays right when images before
    // the selected one come or go.
    return IndexOfRecord(selected_);
}

// An index out of range is ignored and does not clear the selection: MoveSelected leans on this
// when it asks for -1 from the first image or for one past the last. Clearing is the work of
// Deselect.
void TPictavoMView::SetSelectedImage(int index)
{
    if (Playing() || index < 0 || index >= GetImageCount())
        return;
    // With modifierHeld_ set, the same index goes on to SelectIndex, where choosing a listed image
    // again takes it out of a multi-selection.
    if (index == SelectedImage() && !modifierHeld_)
        return;
    SelectIndex(index);
    rangeAnchor_ = index;
    UpdateEx(false, true);
}

// Selects one image and leaves the repaint to the caller. In multi-selection the outcome hangs on
// two flags the callers set around the call: without modifierHeld_ the image replaces the list;
// with it a new image is added, and a listed one is dropped, or kept if keepSelected_ is set too.
void TPictavoMView::SelectIndex(int index)
{
    // Reset before the early return, so that a refused call reports no change. HandleMouseRelease
    // reads this flag to tell whether the press has already done the selecting.
    changed_ = false;
    if (Playing() || index < 0 || index >= GetImageCount())
        return;
    ReleaseSelectedBitmap(true);
    const TPVMRecordId id = RecordIdOf(index);
    if (enableMultiSelect_) {
        DropGoneFromSelection();
        const bool listed = selectionSet_.count(id) > 0;
        if (!modifierHeld_) {
            // Choosing the image that is already the whole list rebuilds the same list, so that
            // alone is no change; the comparison with selected_ further down may still make it
            // one.
            const bool alone = selection_.size() == 1 && listed;
            ClearSelectionList();
            AddToSelection(id);
            changed_ = !alone;
        } else if (listed && (!(MultiSelectionOptions & pvmoLeaveOneSelected) || selection_.size() > 1)) {
            // The deselect event goes out while the record is still listed, so a handler that asks
            // sees the image as selected.
            DoImageDeselect(index);
            RemoveFromSelection(id);
            changed_ = true;
            // Without keepSelected_ the view is left with no selected image although others may
            // still be listed, and no select event follows. With it the record is added again,
            // which moves it to the end of the list: from 4, 7, 9, choosing 4 gives 7, 9, 4.
            if (!keepSelected_) {
                selected_ = kNoRecord;
                return;
            }
            AddToSelection(id);
        } else if (!listed) {
            AddToSelection(id);
            changed_ = true;
        }
    }
    // Covers what the list cannot show: single selection, where the list is not touched, and a
    // listed image that becomes the selected one.
    if (selected_ != id)
        changed_ = true;
    selected_ = id;
    ReleaseSelectedBitmap(false);
    CallBitmapChangeEvents();
    DoImageSelect(index);
}

void TPictavoMView::Deselect()
{
    DeselectNoUpdate();
    UpdateEx(false, false);
}

// Lets a caller that selects something else straight afterwards, such as DragSelect, avoid a
// repaint of the empty state in between.
void TPictavoMView::DeselectNoUpdate()
{
    ReleaseSelectedBitmap(true);
    if (enableMultiSelect_)
        ClearSelectionList();
    else if (SelectedImage() >= 0)
        DoImageDeselect(SelectedImage());
    // In single mode ClearSelectionList is not called, yet the list may still hold records from a
    // time when multi-selection was on, as SetEnableMultiSelect does not empty it.
    selection_.clear();
    selectionSet_.clear();
    selected_ = kNoRecord;
}

void TPictavoMView::UnselectImage(int index)
{
    const TPVMRecordId id = RecordIdOf(index);
    if (id == kNoRecord)
        return;
    // Taking out the selected image leaves the view without one; no other listed image takes its
    // place.
    if (id == selected_) {
        ReleaseSelectedBitmap(true);
        DropCachedThumb(index);
        RemoveFromSelection(id);
        selected_ = kNoRecord;
    } else {
        RemoveFromSelection(id);
    }
    DoImageDeselect(index);
    UpdateEx(false, false);
}

bool TPictavoMView::IsSelected(int index) const
{
    // Both places are asked because in single mode the selected record is not put into the set.
    // Gone records need no pruning first, since the question starts from the index of a present
    // one.
    const TPVMRecordId id = RecordIdOf(index);
    return id != kNoRecord && (id == selected_ || selectionSet_.count(id) > 0);
}

int TPictavoMView::GetMultiSelectedCount() const
{
    // Pruned first, or the count would include records that were deleted since the last look.
    DropGoneFromSelection();
    if (enableMultiSelect_)
        return static_cast<int>(selection_.size());
    return SelectedImage() >= 0 ? 1 : 0;
}

int TPictavoMView::GetMultiSelectedImage(int n) const
{
    DropGoneFromSelection();
    // The number n follows the order of choosing until SortSelection puts the list in index order.
    // Out of range gives -1.
    if (enableMultiSelect_)
        return n >= 0 && n < static_cast<int>(selection_.size()) ? IndexOfRecord(selection_[n]) : -1;
    return n == 0 ? SelectedImage() : -1;
}

void TPictavoMView::SortSelection()
{
    // The prune must come before the sort: a deleted record has no index, so it would take a place
    // among the others that means nothing.
    DropGoneFromSelection();
    std::sort(selection_.begin(), selection_.end(),
              [this](TPVMRecordId a, TPVMRecordId b) { return IndexOfRecord(a) < IndexOfRecord(b); });
}

void TPictavoMView::SetEnableMultiSelect(bool value)
{
    if (value == enableMultiSelect_)
        return;
    enableMultiSelect_ = value;
    Update();
}

bool TPictavoMView::CanChangeSelection()
{
    // The answer starts as true, so a view without a handler, or one being destroyed, permits the
    // change. The mouse and key handlers ask here; SetSelectedImage and SelectIndex do not.
    bool allow = true;
    if (OnSelectionChanging && !Destroying())
        OnSelectionChanging(*this, allow);
    return allow;
}

void TPictavoMView::AddToSelection(TPVMRecordId id)
{
    // The set decides whether the record is new, which keeps duplicates out of the list and the
    // two holding the same records.
    if (selectionSet_.insert(id).second)
        selection_.push_back(id);
}

void TPictavoMView::RemoveFromSelection(TPVMRecordId id)
{
    // The set has just confirmed that the record is listed, so the search finds it and erase gets
    // a valid position.
    if (selectionSet_.erase(id) > 0)
        selection_.erase(std::find(selection_.begin(), selection_.end(), id));
}

void TPictavoMView::ClearSelectionList()
{
    // After this the records copied below all have an index to hand to the deselect event.
    DropGoneFromSelection();
    // The events may look at the selection: they see it whole, and it is emptied after the last of them.
    const std::vector<TPVMRecordId> listed = selection_;
    for (const TPVMRecordId id : listed)
        DoImageDeselect(IndexOfRecord(id));
    selection_.clear();
    selectionSet_.clear();
}

// Const because the queries call it; it changes the list, the set and the remembered pair, but not
// what the selection means to a caller.
void TPictavoMView::DropGoneFromSelection() const
{
    // A record deleted without a change of the selection (a bulk delete) leaves it here: the list's count and next
    // id tell cheaply whether any record went since the last look.
    const std::pair<int, TPVMRecordId> now{GetImageCount(), Records().NextId()};
    // Both numbers are needed: one image deleted and another added leaves the count at, say, 10,
    // but the next id has moved on from 11 to 12, so the list is still walked.
    if (now == selectionPruned_)
        return;
    // Stored even when nothing turns out to be gone, so that the next call with the same pair
    // returns at once.
    selectionPruned_ = now;
    std::erase_if(selection_, [this](TPVMRecordId id) {
        if (IndexOfRecord(id) >= 0)
            return false;
        selectionSet_.erase(id);
        return true;
    });
}

void TPictavoMView::DoImageSelect(int index)
{
    // Silent unless UserAction() holds; the mouse handlers and keyPressEvent open a
    // UserActionScope before they reach the selection.
    if (UserAction() && OnImageSelect)
        OnImageSelect(*this, index);
}

void TPictavoMView::DoImageDeselect(int index)
{
    if (UserAction() && !Destroying() && OnImageDeselect)
        OnImageDeselect(*this, index);
}

void TPictavoMView::DoAfterEvent(TPVAfterEvent event)
{
    if (OnAfterEvent)
        OnAfterEvent(*this, event);
}

void TPictavoMView::NotifyViewChange()
{
    if (UserAction() && OnViewChange)
        OnViewChange(*this, 0);
}

// ---- Selecting by the mouse ----

void TPictavoMView::SelectAt(int x, int y, Qt::KeyboardModifiers shift)
{
    // Saved because Ctrl or Shift raises the flag for this call alone; both ways out put the old
    // value back.
    const bool savedModifier = modifierHeld_;
    if (shift & kCtrlOrShift)
        modifierHeld_ = true;
    if (!(MultiSelectionOptions & pvmoRegion) || QPoint(x, y) == press_.Point) {
        const int m = ImageAtPosEx(x, y, true, false);
        if (m < 0) {
            modifierHeld_ = savedModifier;
            return;
        }
        const int from = SelectedImage();
        if (enableMultiSelect_ && (shift & Qt::ShiftModifier) && from >= 0 && (m != from || modifierHeld_))
            SelectRange(from, m);
        // Chosen after the images of the range, so that the one under the mouse ends as the
        // selected image and the last of the list.
        SelectIndex(m);
    } else {
        if (!modifierHeld_)
            DeselectNoUpdate();
        // The point is moved from view to content coordinates, the same in which press_.Content is
        // kept.
        SelectRegion(QPoint(x + ViewX(), y + ViewY()));
    }
    if (VisibleSelection())
        UpdateEx(false, false);
    CallBitmapChangeEvents();
    modifierHeld_ = savedModifier;
}

void TPictavoMView::SelectRange(int from, int to)
{
    if (MultiSelectionOptions & pvmoRegionOnShift) {
        // The two images are opposite corners of a block of cells. With 5 columns, 6 is row 1,
        // column 1 and 13 is row 2, column 3, so the block is columns 1 to 3 of rows 1 and 2. The
        // maximum keeps the divisions from a column count of zero.
        const int columns = std::max(GetColumnCount(), 1);
        const int row0 = std::min(from / columns, to / columns), row1 = std::max(from / columns, to / columns);
        const int col0 = std::min(from % columns, to % columns), col1 = std::max(from % columns, to % columns);
        for (int row = row0; row <= row1; ++row)
            for (int col = col0; col <= col1; ++col) {
                const int index = ImageAtGridPos(row, col);
                // The last row may be partly filled, so a cell of the block can lie past the last
                // image. The two corners are left to the caller.
                if (index != from && index != to && index < GetImageCount() && !IsSelected(index))
                    SelectIndex(index);
            }
        return;
    }
    const int step = to > from ? 1 : -1;
    for (int index = from + step; index != to; index += step)
        if (!IsSelected(index))
            SelectIndex(index);
}

// Selects the images whose cells the rectangle touches, by hopping from cell to cell instead of
// testing each pixel. Both corners are in content coordinates, so the region stays on the images
// when the view scrolls during the drag.
void TPictavoMView::SelectRegion(QPoint current)
{
    const QRect region = QRect(press_.Content, current).normalized() & QRect(0, 0, INT_MAX, INT_MAX);
    // From the left edge of one cell to that of the next: with thumbnails 100 wide and a border of
    // 10, a cell that starts at 10 sends the walk on to 120.
    const int stepX = ThumbWidth() + HorizBorder();
    const int stepY = ThumbHeight() + VertBorder();
    for (int y = std::max(region.top(), 0); y <= region.bottom();) {
        int nextRow = y + 1;
        for (int x = std::max(region.left(), 0); x <= region.right();) {
            // The cell under the point says where the next one starts; the image counts only inside its cell.
            const int cell = ImageAtPosEx(x, y, false, false);
            const int inside = ImageAtPosEx(x, y, false, true);
            if (inside >= 0 && !IsSelected(inside))
                SelectIndex(inside);
            // No cell here to measure from, so the walk feels its way one pixel to the right.
            if (cell < 0) {
                ++x;
                continue;
            }
            // The next row starts below the cells met in this one; if none was met it stays at y +
            // 1. Both maximums with a plus one ensure that the loops move on.
            nextRow = std::max(nextRow, GetImageY(cell) + stepY);
            x = std::max(x + 1, GetImageX(cell) + stepX);
        }
        y = nextRow;
    }
}

// ---- Mouse ----

void TPictavoMView::mousePressEvent(QMouseEvent* event)
{
    TPVView::mousePressEvent(event);
    UserActionScope scope(*this);
    HandleMousePress(event->position().toPoint(), event->button(), event->modifiers());
    DoAfterEvent(pvaeMouseDown);
}

void TPictavoMView::HandleMousePress(QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // The flag is set by mouseDoubleClickEvent, which then comes through here. Returning before
    // press_ is filled leaves Pressed false, so HandleMouseRelease stops early as well.
    if (doubleClicked_) {
        doubleClicked_ = false;
        return;
    }
    if (window()->isVisible() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    const int inCell = ImageAtPosEx(p.x(), p.y(), true, true);
    // The state of the press is recorded before the choices below, because moves and the release
    // need it even when the press selects nothing.
    press_ = {};
    press_.Point = p;
    press_.View = QPoint(ViewX(), ViewY());
    press_.Content = p + press_.View;
    press_.Image = ImageAtPosEx(p.x(), p.y(), true, false);
    press_.WasSelected = inCell >= 0 && IsSelected(inCell);
    // A plain press on an image that is already selected may be the start of a drag of the whole
    // selection, so reducing the selection to that image waits for the release.
    press_.SelectAlone = press_.WasSelected && !(modifiers & kCtrlOrShift) ? press_.Image : -1;
    press_.LastPassed = press_.Image;
    press_.LastInCell = inCell;
    press_.Pressed = true;
    changed_ = false;
    leftHeld_ = button == Qt::LeftButton;
    // A right click on an unselected image acts as a plain left click; on a selected one the
    // selection is left as it is.
    if (button == Qt::RightButton && (MultiSelectionOptions & pvmoSelectOnRightClick) && !press_.WasSelected) {
        button = Qt::LeftButton;
        modifiers = Qt::NoModifier;
    }
    if (button != Qt::LeftButton || (MultiSelectionOptions & pvmoSelectOnMouseUp))
        return;
    // The check box comes before selection and before the CanChangeSelection question, so ticking
    // a box leaves the selection alone.
    if (CheckboxAtPos(p.x(), p.y()) >= 0) {
        ClickCheckbox(p.x(), p.y());
        return;
    }
    if (!(MouseInteract & mmiSelect) || !CanChangeSelection())
        return;
    // The range is rebuilt from the anchor, which stays where it was: anchor 3 and a Shift click
    // on 7 give 3 to 7, and a further one on 5 gives 3 to 5. keepSelected_ prevents an image that
    // is already listed from being toggled off on the way.
    if ((modifiers & Qt::ShiftModifier) && enableMultiSelect_) {
        const bool savedKeep = keepSelected_;
        modifierHeld_ = false;
        keepSelected_ = true;
        DeselectNoUpdate();
        SelectIndex(rangeAnchor_ >= 0 ? rangeAnchor_ : 0);
        SelectAt(p.x(), p.y(), Qt::ShiftModifier);
        keepSelected_ = savedKeep;
        press_.RangeDone = true;
    } else if (press_.WasSelected) {
        rangeAnchor_ = press_.Image;
        // Ctrl on a selected image takes it out at the press only under pvmoOptimizeForDragging;
        // otherwise the release does it through SelectAt.
        if ((modifiers & Qt::ControlModifier) && (MultiSelectionOptions & pvmoOptimizeForDragging) &&
            GetMultiSelectedCount() > 1)
            UnselectImage(press_.Image);
    } else {
        rangeAnchor_ = press_.Image;
        SelectAt(p.x(), p.y(), modifiers);
    }
}

void TPictavoMView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click: it changes nothing, and the release after it neither.
    doubleClicked_ = true;
    press_.Pressed = false;
    mousePressEvent(event);
}

void TPictavoMView::mouseMoveEvent(QMouseEvent* event)
{
    TPVView::mouseMoveEvent(event);
    UserActionScope scope(*this);
    leftHeld_ = event->buttons() & Qt::LeftButton;
    HandleMouseMove(event->position().toPoint(), event->buttons(), event->modifiers());
}

void TPictavoMView::HandleMouseMove(QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // Kept for AutoScrollStep, which repeats the move here, and for the free corner of the region
    // rectangle.
    lastMouse_ = p;
    const bool captured = press_.Pressed && buttons != Qt::NoButton;
    if (captured && (MouseInteract & mmiSelect) && enableMultiSelect_) {
        DragSelect(p, modifiers);
        // When dragging itself scrolls the view, scrolling at the edges would pull against
        // FollowMouse.
        if (!(MouseInteract & mmiScroll))
            AutoScrollAt(p);
    }
    if (captured && (MouseInteract & mmiScroll) && p != press_.Point) {
        FollowMouse(p);
        NotifyViewChange();
    }
    if (!captured && showThumbnailHint_ && DisplayMode() == mdGrid) {
        const int index = ImageAtPosEx(p.x(), p.y(), true, true);
        const QString hint = index >= 0 ? GetImageHint(index) : QString();
        // The tool tip is touched only when the text changes; moving about within one image leaves
        // it in place.
        if (hint != hintText_) {
            hintText_ = hint;
            QToolTip::hideText();
            viewport()->setToolTip(hint);
        }
    }
}

void TPictavoMView::DragSelect(QPoint p, Qt::KeyboardModifiers modifiers)
{
    // With pvmoOptimizeForDragging a drag from a selected image is meant to carry the selection,
    // so it must not alter it.
    if ((press_.WasSelected && (MultiSelectionOptions & pvmoOptimizeForDragging)) || !CanChangeSelection())
        return;
    const int under = ImageAtPosEx(p.x(), p.y(), true, false);
    const int inCell = ImageAtPosEx(p.x(), p.y(), true, true);
    const bool region = MultiSelectionOptions & pvmoRegion;
    // The selection is worked out again when the mouse reaches another image, not at each move. A
    // region also reacts to entering or leaving a cell, since the nearest image may stay the same
    // while the rectangle starts or ceases to touch it.
    if ((under != press_.LastPassed && under != -1) || (region && inCell != press_.LastInCell)) {
        press_.LastPassed = under;
        press_.LastInCell = inCell;
        const bool savedModifier = modifierHeld_, savedKeep = keepSelected_;
        const bool ctrl = modifiers & Qt::ControlModifier;
        keepSelected_ = true;
        modifierHeld_ = ctrl;
        // Without Ctrl the selection is built afresh from the pressed image, so it shrinks when
        // the mouse turns back: pressed on 2 and dragged to 5 gives 2 to 5, back to 4 gives 2 to
        // 4. With Ctrl the earlier selection stays and is added to.
        if (!ctrl)
            DeselectNoUpdate();
        SelectIndex(press_.Image >= 0 ? press_.Image : 0);
        modifierHeld_ = savedModifier;
        SelectAt(p.x(), p.y(), modifiers | Qt::ShiftModifier);
        keepSelected_ = savedKeep;
        // Tells a release under pvmoSelectOnMouseUp that the drag has selected already; selecting
        // at the point again would undo it.
        press_.RangeDone = true;
    }
    if (region && ShowRegionRectangle) {
        regionShown_ = true;
        viewport()->update();
    }
}

void TPictavoMView::AutoScrollAt(QPoint p)
{
    const int width = ClientWidth(), height = ClientHeight();
    // The further outside the view the mouse is, the faster it scrolls, with 10 pixels as the
    // least: 90 above the top gives 30, 100 below the bottom gives 50. The line below takes this
    // as its minimum, so one step serves both directions.
    const int base = p.y() < 0 ? std::max(-p.y() / 3, 10) : std::max(std::max(0, p.y() - height) / 2, 10);
    const int step = p.x() < 0 ? std::max(-p.x() / 3, base) : std::max(std::max(0, p.x() - width) / 2, base);
    const QPoint max = GetMaxViewXY();
    int x = ViewX(), y = ViewY();
    // A press close to an edge must not scroll by itself; the mouse has to move away from the
    // press in that direction first.
    if (std::abs(p.y() - press_.Point.y()) > kAutoScrollStart) {
        if (p.y() < kAutoScrollEdge && y > 0)
            y -= step;
        else if (p.y() > height - kAutoScrollEdge && max.y() > 0 && y < max.y())
            y += step;
    }
    if (std::abs(p.x() - press_.Point.x()) > kAutoScrollStart) {
        if (p.x() < kAutoScrollEdge && x > 0)
            x -= step;
        else if (p.x() > width - kAutoScrollEdge && max.x() > 0 && x < max.x())
            x += step;
    }
    if (x == ViewX() && y == ViewY())
        return;
    SetViewXY(x, y);
    NotifyViewChange();
    // The drag goes on by itself while the button stays down, as if the mouse had moved where it is.
    if (!autoScrollTimer_) {
        // Made at the first need and owned by the view. It is single shot: a step that scrolls
        // starts it again, and one that has nothing left to scroll lets it run out.
        autoScrollTimer_ = new QTimer(this);
        autoScrollTimer_->setSingleShot(true);
        autoScrollTimer_->setInterval(kAutoScrollInterval);
        connect(autoScrollTimer_, &QTimer::timeout, this, [this] { AutoScrollStep(); });
    }
    autoScrollTimer_->start();
    if (!(ShowRegionRectangle && regionShown_))
        viewport()->repaint();
}

// Handles the last mouse position as a new move. The content has shifted under the resting mouse,
// so DragSelect may find another image there, and AutoScrollAt sets the timer again while there is
// more to scroll.
void TPictavoMView::AutoScrollStep()
{
    if (!press_.Pressed || !leftHeld_)
        return;
    try {
        UserActionScope scope(*this);
        HandleMouseMove(lastMouse_, Qt::LeftButton, Qt::NoModifier);
    } catch (...) {
        // A handler that fails ends the scrolling; the drag itself goes on.
    }
}

void TPictavoMView::FollowMouse(QPoint p)
{
    // Reckoned from the press and not from the previous move, so no error adds up: view at 200,
    // pressed at 300 and now at 250 gives 250.
    SetViewXY(press_.View.x() + press_.Point.x() - p.x(), press_.View.y() + press_.Point.y() - p.y());
}

void TPictavoMView::mouseReleaseEvent(QMouseEvent* event)
{
    TPVView::mouseReleaseEvent(event);
    UserActionScope scope(*this);
    leftHeld_ = event->buttons() & Qt::LeftButton;
    HandleMouseRelease(event->position().toPoint(), event->button(), event->modifiers());
    DoAfterEvent(pvaeMouseUp);
}

void TPictavoMView::HandleMouseRelease(QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (autoScrollTimer_)
        autoScrollTimer_->stop();
    if (ShowRegionRectangle) {
        regionShown_ = false;
        viewport()->update();
    }
    if (!press_.Pressed)
        return;
    // Cleared before the returns below, so a release that selects nothing still ends the drag.
    press_.Pressed = false;
    if (Playing() || DragStarted)
        return;
    // The same exchange as at the press, judged by WasSelected from that moment: by now the press
    // may have selected the image.
    if (button == Qt::RightButton && (MultiSelectionOptions & pvmoSelectOnRightClick) && !press_.WasSelected) {
        button = Qt::LeftButton;
        modifiers = Qt::NoModifier;
    }
    if (button != Qt::LeftButton)
        return;
    const bool onCheckbox = CheckboxAtPos(p.x(), p.y()) >= 0;
    if (MultiSelectionOptions & pvmoSelectOnMouseUp) {
        if (onCheckbox)
            ClickCheckbox(p.x(), p.y());
        else if (!press_.RangeDone && (MouseInteract & mmiSelect) && CanChangeSelection())
            SelectAt(p.x(), p.y(), modifiers);
    } else if (!changed_ && !onCheckbox && (MouseInteract & mmiSelect)) {
        // Reached when the press changed nothing. The selection put off at the press is made now:
        // the clicked image is left alone in the list, or SelectAt handles the click with its
        // modifiers.
        if (press_.WasSelected && (MultiSelectionOptions & pvmoOptimizeForDragging)) {
            if (press_.SelectAlone >= 0) {
                // Needed before SetSelectedImage, which would ignore the image if it were still
                // the selected one and leave the others listed.
                DeselectNoUpdate();
                SetSelectedImage(press_.SelectAlone);
            }
        } else if (CanChangeSelection()) {
            SelectAt(p.x(), p.y(), modifiers);
        }
    }
    if (MouseInteract & mmiScroll)
        FollowMouse(p);
}

bool TPictavoMView::viewportEvent(QEvent* event)
{
    const bool handled = TPVView::viewportEvent(event);
    if (event->type() == QEvent::Paint) {
        // Over the cells just painted: the region being dragged, then the notice.
        DrawRegionRectangle();
        DoAfterEvent(pvaePaint);
    }
    return handled;
}

// Called from viewportEvent during the viewport's paint event, as Qt requires for a QPainter on a
// widget, and after the base class so that the cells do not cover it.
void TPictavoMView::DrawRegionRectangle()
{
    if (!ShowRegionRectangle || !regionShown_ || !press_.Pressed || PaintLockCount() > 0)
        return;
    // The pressed corner is brought back to view coordinates at the present scroll position:
    // pressed at content 500 with the view now at 300, it is drawn at 200.
    const QRect region = QRect(press_.Content - QPoint(ViewX(), ViewY()), lastMouse_).normalized();
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = kRegionColour;
    fill.setAlpha(kRegionFillAlpha);
    painter.setBrush(fill);
    painter.setPen(QPen(kRegionColour, 1));
    painter.drawRect(region);
}

void TPictavoMView::SetShowThumbnailHint(bool value)
{
    showThumbnailHint_ = value;
    // The hint follows the mouse also while no button is held.
    if (value)
        viewport()->setMouseTracking(true);
}

// ---- Keyboard ----

void TPictavoMView::keyPressEvent(QKeyEvent* event)
{
    const int direction = KeyDirection(event->key());
    // The navigation keys are the view's own: they move the selection, never the scroll bars by themselves.
    if (direction < 0)
        TPVView::keyPressEvent(event);
    else
        event->accept();
    UserActionScope scope(*this);
    if (direction >= 0 && !Playing() && (KeyInteract & mkiMoveSelected) && CanChangeSelection()) {
        const bool savedModifier = modifierHeld_, savedKeep = keepSelected_;
        // A move with Ctrl or Shift adds to the selection; keepSelected_ makes stepping onto a
        // listed image select it again instead of dropping it.
        if (enableMultiSelect_ && (event->modifiers() & kCtrlOrShift))
            modifierHeld_ = keepSelected_ = true;
        MoveSelected(direction);
        NotifyViewChange();
        modifierHeld_ = savedModifier;
        keepSelected_ = savedKeep;
        // A plain move takes the anchor along; a move with Ctrl or Shift leaves it, so a later
        // Shift click still starts from the old place.
        if (enableMultiSelect_ && !(event->modifiers() & kCtrlOrShift))
            rangeAnchor_ = SelectedImage();
        UpdateEx(false, false);
    }
    DoAfterEvent(pvaeKeyDown);
}

void TPictavoMView::keyReleaseEvent(QKeyEvent* event)
{
    TPVView::keyReleaseEvent(event);
    DoAfterEvent(pvaeKeyUp);
}

void TPictavoMView::MoveSelected(int direction)
{
    const int count = GetImageCount();
    if (count == 0)
        return;
    const int columns = GetColumnCount();
    // Only whole rows count: a height of 500, thumbnails 100 high and a border of 10 give 490 /
    // 110 = 4 rows, which with 4 columns makes a page of 16 images.
    const int page = columns * ((ClientHeight() - VertBorder()) / (VertBorder() + ThumbHeight()));
    const int selected = SelectedImage();
    const auto shown = [this] { return GetVisibility(SelectedImage()) == 2; };
    // Brings the image to the top edge, and its counterpart below to the bottom edge, so the view
    // moves no more than the direction of travel asks. Sideways scrolling follows only if the
    // image is still not fully shown.
    const auto scrollBack = [&] {
        if (shown())
            return;
        const int index = SelectedImage();
        SetViewY(GetImageY(index) - VertBorder());
        if (!shown())
            SetViewX(GetImageX(index) - HorizBorder());
    };
    const auto scrollForward = [&] {
        if (shown())
            return;
        const int index = SelectedImage();
        // An image at 1000, 100 high, with a border of 10 and a view height of 500 gives 610: its
        // lower edge then lies at 490, a border above the bottom.
        SetViewY(GetImageY(index) + ThumbHeight() + VertBorder() - ClientHeight());
        if (!shown())
            SetViewX(GetImageX(index) + ThumbWidth() + HorizBorder() - ClientWidth());
    };
    switch (direction) {
    case 0:
        // Left, Up and Page Up need an image to start from and do nothing without one, while Right
        // begins at the first image.
        if (selected < 0)
            return;
        SetSelectedImage(selected - 1);
        if (!shown()) {
            const int index = SelectedImage();
            SetViewXY(GetImageX(index) - HorizBorder(), GetImageY(index) - VertBorder());
        }
        break;
    case 1:
        SetSelectedImage(selected < 0 ? 0 : selected + 1);
        if (!shown()) {
            const int index = SelectedImage();
            SetViewXY(GetImageX(index) + ThumbWidth() + HorizBorder() - ClientWidth(),
                      GetImageY(index) + ThumbHeight() + VertBorder() - ClientHeight());
        }
        break;
    case 2:
        if (selected < 0)
            return;
        // A grid width of 0 makes Up and Down step by one image. Otherwise they go a whole row,
        // and stay put where the row above or below has no image in that column.
        if (GridWidth() == 0)
            SetSelectedImage(selected - 1);
        else if (selected - columns >= 0)
            SetSelectedImage(selected - columns);
        scrollBack();
        break;
    case 3:
        if (GridWidth() == 0)
            SetSelectedImage(selected + 1);
        else if (selected + columns < count)
            SetSelectedImage(selected + columns);
        scrollForward();
        break;
    case 4:
        SetSelectedImage(0);
        if (!shown())
            SetViewXY(0, 0);
        break;
    case 5:
        SetSelectedImage(count - 1);
        scrollForward();
        break;
    case 6:
        // Paging stops at the last image instead of being refused, as an index past the end would
        // be.
        SetSelectedImage(std::min(selected + page, count - 1));
        scrollForward();
        break;
    case 7:
        if (selected < 0)
            return;
        SetSelectedImage(std::max(selected - page, 0));
        scrollBack();
        break;
    default: break;
    }
}

// ---- Check boxes ----

void TPictavoMView::SetCheckboxes(TPVMCheckboxesType value)
{
    if (value == checkboxes_)
        return;
    checkboxes_ = value;
    viewport()->update();
}

bool TPictavoMView::GetChecked(int index) const
{
    const TPVMImage* record = Record(index);
    return record && record->Checked;
}

// Sets the state without OnCheckboxClick, which belongs to clicks alone. An index without a record
// is ignored.
void TPictavoMView::SetChecked(int index, bool value)
{
    TPVMImage* record = Record(index);
    if (!record || record->Checked == value)
        return;
    record->Checked = value;
    // Drawn at once: the box is painted over the cell's cached thumbnail, so only its cell is repainted.
    const QRect cell(GetImageX(index) - ViewX(), GetImageY(index) - ViewY(), ThumbWidth(), ThumbHeight());
    viewport()->repaint(cell & viewport()->rect());
}

int TPictavoMView::CheckboxAtPos(int x, int y)
{
    // With no boxes shown the answer is -1 everywhere, so clicks go on to the selection.
    if (checkboxes_ == pvcbNone)
        return -1;
    const int index = ImageAtPosEx(x, y, true, true);
    if (index < 0)
        return -1;
    const QRect cell(GetImageX(index), GetImageY(index), ThumbWidth(), ThumbHeight());
    const QRect box = GetCheckboxRect(cell, true);
    // Both edges count, as the box is drawn from its corner to its far edge.
    return !box.isEmpty() && box.adjusted(0, 0, 1, 1).contains(x, y) ? index : -1;
}

void TPictavoMView::ClickCheckbox(int x, int y)
{
    const int index = CheckboxAtPos(x, y);
    if (index < 0)
        return;
    // The handler runs before the new state is stored, so during the event GetChecked still gives
    // the old one.
    bool checked = !GetChecked(index);
    if (OnCheckboxClick)
        OnCheckboxClick(*this, index, checked);
    SetChecked(index, checked);
}
