// The image view's mouse and keyboard: the interaction modes, what a press, a drag and a release do in each, the
// automatic scrolling while a drag runs outside the picture (a timer steps it, since the release must still come
// through), the cursors and the keys a dialog would otherwise take.
#include "imaging/bitmap.h"
#include "imaging/drag_geometry.h"
#include "ui/imaging/pictavo_view.h"
#include "ui/imaging/view_cursors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Milliseconds between two steps of the scroll timer, so at most about 33 steps a second.
constexpr int kAutoScrollInterval = 30;

// The keys for which keyPressEvent asks OnSpecialKey whether the owner wants them. Tab and Backtab
// are asked about earlier too, in event().
bool IsSpecialKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: return true;
    default: return false;
    }
}

// Opposite corners lie on the same diagonal and so share a cursor. pvNoGrip falls through to -1,
// which is no cursor, so mouseMoveEvent tests for pvNoGrip before it calls this.
int GripCursor(TPVGrip grip)
{
    switch (grip) {
    case pvTopLeft:
    case pvBottomRight: return crViewMove2;
    case pvTopRight:
    case pvBottomLeft: return crViewMove1;
    case pvLeftSide:
    case pvRightSide: return crViewMoveX;
    case pvTopSide:
    case pvBottomSide: return crViewMoveY;
    default: return -1;
    }
}

}  // namespace

// ---- Modes and cursors ----

void TPictavoView::SetMouseInteract(TPVMouseInteract value)
{
    // Asking for the current mode returns before anything is touched, so an unfinished polygon
    // goes on. For a real change the clean-up below still runs with mouseInteract_ at the old
    // value.
    const TPVMouseInteract old = mouseInteract_;
    if (value == old)
        return;
    TPVSelection& selection = Selection();
    if (selection.DrawingPolygon && (old & miSelectPolygon)) {
        // A polygon being drawn is cut off where it stands.
        SyncSelectionSize();
        selection.DropLastPoint();
        selection.ClearMask();
        selection.SelectionToMask();
        selection.DrawingPolygon = false;
        selection.DrawingLasso = false;
        rubberShown_ = false;
        SelectionChangedRepaint();
    }
    // The rules see both the old and the wanted set of modes and may hand back a different one.
    // What follows must use that result, not the caller's value; LayerModesChanged gets it while
    // mouseInteract_ still holds the old modes.
    value = ApplyMouseInteractRules(old, value);
    LayerModesChanged(value);
    mouseInteract_ = value;
    Update();
}

// The modes are bits and several can be set, so one match is enough. miSelectZoom is not in the
// set: its rectangle lasts only for one drag, and mouseMoveEvent shows no grip or move cursors for
// it.
bool TPictavoView::IsSelectionMode() const
{
    return mouseInteract_ & (miSelect | miSelectPolygon | miSelectCircle | miSelectMagicWand | miSelectLasso);
}

// Sets the resting cursor, the one RestoreCursor goes back to. shownCursor_ is written as well, so
// that a later SetTempCursor compares against what the viewport really shows.
void TPictavoView::SetCursor(int value)
{
    if (OnSetCursor)
        OnSetCursor(*this, value);
    cursor_ = value;
    shownCursor_ = value;
    viewport()->setCursor(ViewCursor(value));
}

// Shows a cursor for a while and leaves cursor_ alone, so RestoreCursor can find its way back.
// OnSetCursor is told on every call, but the viewport is touched only when the cursor differs,
// which matters because mouse moves call this constantly.
void TPictavoView::SetTempCursor(int value, bool alsoScreen)
{
    if (OnSetCursor)
        OnSetCursor(*this, value);
    if (value != shownCursor_) {
        shownCursor_ = value;
        viewport()->setCursor(ViewCursor(value));
    }
    // Qt keeps override cursors on a stack. The flag lets one be pushed at a time, so that the
    // single pop in RestoreCursor balances it; a second push would leave the whole application
    // with the wrong cursor.
    if (alsoScreen && !screenCursorSet_) {
        QApplication::setOverrideCursor(ViewCursor(value));
        screenCursorSet_ = true;
    }
}

// Goes through SetTempCursor, so OnSetCursor hears of the return too. It may be called with
// nothing to restore: the override is popped only if the flag says one was pushed.
void TPictavoView::RestoreCursor()
{
    SetTempCursor(cursor_, false);
    if (screenCursorSet_) {
        QApplication::restoreOverrideCursor();
        screenCursorSet_ = false;
    }
}

// ---- Points ----

QPoint TPictavoView::LimitToLayer(QPoint p)
{
    // The selection's size is brought up to date before its width and height are read as limits
    // below.
    SyncSelectionSize();
    const TPVSelection& selection = Selection();
    const int left = LayerToClientX(0);
    const int top = LayerToClientY(0);
    const int right = LayerToClientX(selection.ImageWidth());
    const int bottom = LayerToClientY(selection.ImageHeight());
    // The right and bottom limits are the client positions of the image's width and height, one
    // past the last pixel, so a drag can take in the last column and row. If layer x 0 lies at
    // client 10 and x 100 at 110, a point at 200 becomes 110. std::max keeps the upper limit from
    // falling below the lower, for which std::clamp is undefined.
    return {std::clamp(p.x(), left, std::max(left, right)), std::clamp(p.y(), top, std::max(top, bottom))};
}

// Unlike LimitToLayer, this stops at the last pixel drawn. With OffsetX 20 and DrawnWidth 300 the
// range is 20 to 319; with nothing drawn it shrinks to the offset itself, so the clamp still has a
// valid range.
QPoint TPictavoView::LimitToVisible(QPoint p)
{
    const TPVViewGeometry& g = Geometry();
    return {std::clamp(p.x(), g.OffsetX, g.OffsetX + std::max(g.DrawnWidth - 1, 0)),
            std::clamp(p.y(), g.OffsetY, g.OffsetY + std::max(g.DrawnHeight - 1, 0))};
}

// Takes the distance the view has scrolled. Scrolling by +10 shifts the picture 10 pixels to the
// left on the screen, so points that belong to the picture are reduced by the same amount.
void TPictavoView::OffsetMouseHistory(int dx, int dy)
{
    lastRaw_ -= QPoint(dx, dy);
    lastLimited_ -= QPoint(dx, dy);
    rubber_.setP2(rubber_.p2() - QPoint(dx, dy));
}

// ---- Automatic scrolling ----

bool TPictavoView::AutoScrollToMouse()
{
    if (!AutoScroll)
        return false;
    // The mouse's last position while the button is held: the events keep coming outside the view while it is
    // grabbed, and the timer steps the scroll between them.
    const QPoint p = lastRaw_;
    const TPVViewGeometry& g = Geometry();
    const int left = g.OffsetX;
    const int right = g.OffsetX + g.DrawnWidth - 1;
    const int top = g.OffsetY;
    const int bottom = g.OffsetY + g.DrawnHeight - 1;
    // The distance past the edge is also the step, so the scroll runs faster the farther out the
    // mouse is. With visible columns 0 to 399, a mouse at 412 gives 12, one at -5 gives -5, and
    // one inside gives 0.
    const int dx = p.x() < left ? p.x() - left : p.x() > right ? p.x() - right : 0;
    const int dy = p.y() < top ? p.y() - top : p.y() > bottom ? p.y() - bottom : 0;
    if (dx == 0 && dy == 0)
        return false;
    const QPoint before(ViewX(), ViewY());
    SetViewXY(before.x() + dx, before.y() + dy);
    // The real shift is measured, not assumed, because the view may stop short of the request:
    // asked for 12 with only 5 left, it moves 5. Shifting the stored points by 12 would then pull
    // them off their places on the picture. No shift at all returns false, which makes the timer
    // stop.
    const QPoint moved = QPoint(ViewX(), ViewY()) - before;
    if (moved.isNull())
        return false;
    // The press and the last point keep their places on the picture.
    downRaw_ -= moved;
    downLimited_ -= moved;
    downVisible_ -= moved;
    OffsetMouseHistory(moved.x(), moved.y());
    // OffsetMouseHistory has just shifted this point as well, but the mouse itself has not moved
    // on the screen, so its position is put back. lastLimited_ stays shifted: the difference to
    // the new point is how far a moved selection must follow the scroll.
    lastRaw_ = p;
    return true;
}

// Starts or stops the timer according to where the mouse is. It reads lastRaw_, so DragTo stores
// the new point before calling it.
void TPictavoView::FollowMouseForScroll()
{
    const TPVViewGeometry& g = Geometry();
    const QRect visible(g.OffsetX, g.OffsetY, g.DrawnWidth, g.DrawnHeight);
    const bool outside = AutoScroll && mouseCaptured_ && !visible.contains(lastRaw_);
    if (!outside) {
        if (autoScrollTimer_)
            autoScrollTimer_->stop();
        return;
    }
    if (!autoScrollTimer_) {
        // Made on first need and then reused. The view is its parent and deletes it, which is why
        // the other users test the pointer or run only from the timer itself.
        autoScrollTimer_ = new QTimer(this);
        autoScrollTimer_->setInterval(kAutoScrollInterval);
        connect(autoScrollTimer_, &QTimer::timeout, this, [this] { AutoScrollStep(); });
    }
    // Starting a running QTimer begins its interval anew. With mouse moves arriving faster than
    // the interval, an unconditional start would keep putting the step off.
    if (!autoScrollTimer_->isActive())
        autoScrollTimer_->start();
}

// One tick: scroll towards the mouse, then repeat the drag at the same client point, so the
// selection grows or moves although no mouse event came. It ends itself when the capture is gone
// or the view can scroll no farther.
void TPictavoView::AutoScrollStep()
{
    if (!mouseCaptured_) {
        autoScrollTimer_->stop();
        return;
    }
    const QPoint p = lastRaw_;
    if (!AutoScrollToMouse()) {
        autoScrollTimer_->stop();
        return;
    }
    AutoScrollDragTo(p, QApplication::keyboardModifiers());
}

void TPictavoView::AutoScrollDragTo(QPoint p, Qt::KeyboardModifiers modifiers)
{
    // The drag goes on at the same place of the screen, which now shows another part of the picture.
    const bool switched = mouseBaseSwitched_;
    // There is one slot for the application's base. Saving again while the base is already
    // switched would store pvsbClientArea there and lose the real value.
    if (!switched)
        savedSelectionBase_ = SelectionBase;
    mouseBaseSwitched_ = true;
    // A tick comes outside the mouse handlers, so the switch they make must be made here too:
    // DragTo hands client coordinates to methods such as SelectRectAt and AddSelectionPoint.
    SelectionBase = pvsbClientArea;
    DragTo(p, modifiers);
    SelectionBase = savedSelectionBase_;
    mouseBaseSwitched_ = switched;
}

// ---- Mouse ----

void TPictavoView::mousePressEvent(QMouseEvent* event)
{
    TPVView::mousePressEvent(event);
    const QPoint p = event->position().toPoint();
    const Qt::MouseButton button = event->button();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool alt = modifiers & Qt::AltModifier;
    TPVSelection& selection = Selection();

    if (window()->isVisible() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    // Saved before the returns below and before rfNone is set further down, so mouseReleaseEvent
    // has the true filter to go back to.
    savedZoomFilter_ = ZoomFilter();
    // A right press during a left drag is ignored. Going on would overwrite downButton_ and the
    // press points, and the release of the left button would no longer be recognized.
    if (button == Qt::RightButton && (event->buttons() & Qt::LeftButton))
        return;
    const bool rightSelectsLayers = button == Qt::RightButton && (selection.Options & pvsoRightButtonSelectLayers);
    // Buttons other than the left one count only in zoom mode, or, for the right one, when it may
    // select layers. After this point the press is captured, and mouseReleaseEvent undoes the
    // capture and the filter.
    if (button != Qt::LeftButton && !(mouseInteract_ & miZoom) && !rightSelectsLayers)
        return;

    viewport()->grabMouse();
    mouseCaptured_ = true;
    // With DelayZoomFilter the picture is drawn unfiltered while the button is held, so repaints
    // during the drag cost less. Scrolling keeps its filter.
    if (!(mouseInteract_ & miScroll) && DelayZoomFilter)
        SetZoomFilter(rfNone);
    // Until the end of the handler, selection coordinates are client coordinates, whatever base
    // the application uses. The base is put back at the bottom, so a return in between would leave
    // it switched.
    savedSelectionBase_ = SelectionBase;
    SelectionBase = pvsbClientArea;
    mouseBaseSwitched_ = true;
    SyncSelectionSize();
    downRaw_ = p;
    downLimited_ = LimitToLayer(p);
    downVisible_ = LimitToVisible(p);
    lastRaw_ = p;
    lastLimited_ = downLimited_;
    // The view's position at the press. Scrolling by hand is computed from it each time, not added
    // up move by move, so rounding does not pile up.
    downOrigin_ = QPoint(ViewX(), ViewY());
    downButton_ = button;
    mouseMoved_ = false;
    selectionChanged_ = false;
    pressOnSelection_ = false;
    layerTaken_ = false;
    selection.CountAtMouseDown = static_cast<int>(selection.Polygon.Points.size());
    // With pvsoDisableNewSelection a shown selection can still be moved or resized, but a press
    // beside it starts no new one.
    const bool blocked = (selection.Options & pvsoDisableNewSelection) && selection.Shown;
    const auto before = [&] { RaiseSelectionEvent(OnBeforeSelectionChange); };
    const auto changing = [&] { RaiseSelectionEvent(OnSelectionChanging); };
    const bool layerModes = mouseInteract_ & (miMoveLayers | miResizeLayers | miRotateLayers);

    // A selection is made over the pictures as they are shown: a turned layer is turned in its bitmap first.
    const bool selecting =
        mouseInteract_ & (miSelectPolygon | miSelectLasso | miSelect | miSelectCircle | miSelectMagicWand);
    if (button == Qt::LeftButton && selecting)
        LayersFixRotations(-1);

    // Several mode bits may be set, and the first branch that matches takes the press, so the
    // order of this chain is the precedence of the modes.
    if (button == Qt::LeftButton && (mouseInteract_ & (miSelectPolygon | miSelectLasso))) {
        before();
        // MoveState 0 means the press landed on the selection, and DragTo then moves it; the
        // release sets it back to -1. pressOnSelection_ remembers the fact apart from it, to tell
        // a click on the selection from a click beside it.
        selection.MoveState = GetMoveSelectionState(p.x(), p.y(), shift);
        pressOnSelection_ = selection.MoveState == 0;
        if (!pressOnSelection_ && !blocked) {
            QPoint point = p;
            const auto& points = selection.Polygon.Points;
            // The snap needs a previous corner in the same outline: an empty list has none, and
            // after a separator a new outline begins. That corner is stored in layer coordinates
            // and is converted first, as the mouse point is in client coordinates.
            if ((alt || selection.ForceSquare) && !points.empty() && !TPVSelectionPolygon::IsSeparator(points.back())) {
                int x = point.x(), y = point.y();
                SnapLineAngle(LayerToClientX(points.back().x()), LayerToClientY(points.back().y()), x, y);
                point = QPoint(x, y);
            }
            // Only the first corner decides what becomes of the old selection. Later presses add
            // corners to the same polygon and must not clear it. With Shift the earlier outlines
            // stay and a new one is begun.
            if (!selection.DrawingPolygon) {
                if (shift && selection.AllowMultiple)
                    BreakSelection();
                else if (!(selection.Options & pvsoDisableOneClickDeselect))
                    DeSelect();
            }
            AddSelectionPoint(point.x(), point.y());
            // In polygon mode this stays set after the button is released, so that the next press
            // goes on with the same outline. A lasso is finished by its release.
            selection.DrawingPolygon = true;
            selection.DrawingLasso = (mouseInteract_ & miSelectLasso) != 0;
            changing();
        }
    } else if (button == Qt::LeftButton && (mouseInteract_ & miSelect)) {
        before();
        // Grips come before moving, since they lie on the selection's edge. Shift skips them, so
        // that an additional selection can be started right there.
        const TPVGrip grip = shift ? pvNoGrip : GetSelectionGripAt(p.x(), p.y());
        if (grip == pvNoGrip) {
            selection.MoveState = GetMoveSelectionState(p.x(), p.y(), shift);
            pressOnSelection_ = selection.MoveState == 0;
            if (!pressOnSelection_ && !blocked) {
                selection.RectDrag = true;
                // An AspectRatio of 0 stands for a fixed size: the rectangle exists from the press
                // on, and the drag only carries it about. With other values it first appears when
                // the mouse moves.
                if (selection.AspectRatio == 0)
                    SelectRectAt(p.x(), p.y(), shift);
                changing();
            }
        } else {
            const TPVSelectionPolygon& polygon = selection.Polygon;
            // The right and bottom sides are stored one less than X2 and Y2: a selection with X1
            // 10 and X2 20 starts as 10 and 19.
            selection.GripStart = {polygon.X1, polygon.Y1, polygon.X2 - 1, polygon.Y2 - 1};
            selection.GripDrag = grip;
        }
    } else if (button == Qt::LeftButton && (mouseInteract_ & miSelectZoom)) {
        selection.RectDrag = true;
        changing();
        // The rectangle drawn in this mode only says where to zoom. The user's selection is put
        // aside here, and the release brings it back with RestoreSelection.
        SaveSelection();
    } else if (button == Qt::LeftButton && (mouseInteract_ & miSelectCircle)) {
        before();
        selection.MoveState = GetMoveSelectionState(p.x(), p.y(), shift);
        pressOnSelection_ = selection.MoveState == 0;
        if (!pressOnSelection_ && !blocked) {
            selection.EllipseDrag = true;
            selection.Polygon.Shown = true;
            if (selection.AspectRatio == 0)
                SelectEllipseAt(p.x(), p.y(), shift);
            changing();
        }
    } else if (button == Qt::LeftButton && (mouseInteract_ & miSelectMagicWand)) {
        // The press only finds out whether it hit the selection. The wand itself works on release,
        // in mouseReleaseEvent.
        before();
        selection.MoveState = GetMoveSelectionState(p.x(), p.y(), shift);
        pressOnSelection_ = selection.MoveState == 0;
    } else if ((button == Qt::LeftButton || rightSelectsLayers) && layerModes) {
        layerTaken_ = LayerMouseDown(p, button, modifiers);
    }
    // The hand is set for the whole screen as well, so it stays when the drag leaves the view. The
    // release must call RestoreCursor to take it off again.
    if (button == Qt::LeftButton && (mouseInteract_ & miScroll) && IsScrollable())
        SetTempCursor(crViewHand, true);
    SelectionBase = savedSelectionBase_;
    mouseBaseSwitched_ = false;
}

// One step of a running drag, shared by mouseMoveEvent and the scroll timer. The caller must have
// set SelectionBase to pvsbClientArea. The state left by the press selects the branch.
void TPictavoView::DragTo(QPoint p, Qt::KeyboardModifiers modifiers)
{
    TPVSelection& selection = Selection();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const QPoint limited = LimitToLayer(p);
    lastRaw_ = p;
    if ((mouseInteract_ & miScroll) && downButton_ == Qt::LeftButton) {
        // The picture follows the hand: with the view at 100, a press at x 200 and the mouse now
        // at 150, a rate of 1 gives 100 - (-50) = 150.
        SetViewXY(downOrigin_.x() - static_cast<int>((p.x() - downRaw_.x()) * MouseScrollRate),
                  downOrigin_.y() - static_cast<int>((p.y() - downRaw_.y()) * MouseScrollRate));
    } else if (selection.GripDrag != pvNoGrip) {
        FollowMouseForScroll();
        const bool keep = alt || selection.ForceSquare || selection.AspectRatio > 0;
        // The grip returned is kept for the next step, since the resize may hand back another than
        // it was given.
        selection.GripDrag =
            selection.ResizeSelectionByGrip(selection.GripDrag, ClientToLayerX(p.x()), ClientToLayerY(p.y()), keep);
        selectionChanged_ = true;
        RaiseSelectionEvent(OnSelectionChanging);
        SelectionChangedRepaint();
    } else if (selection.MoveState == 0) {
        if (selection.Options & pvsoCanScroll)
            FollowMouseForScroll();
        // Each end is converted to layer coordinates before subtracting, so the steps add up
        // exactly. Converting the small client difference instead could lose movement at high
        // zoom, where one mouse pixel is less than a layer pixel.
        const int dx = ClientToLayerX(limited.x()) - ClientToLayerX(lastLimited_.x());
        const int dy = ClientToLayerY(limited.y()) - ClientToLayerY(lastLimited_.y());
        selection.MoveSelection(dx, dy, (selection.Options & pvsoCutBorders) != 0);
        selectionChanged_ = true;
        RaiseSelectionEvent(OnSelectionChanging);
        SelectionChangedRepaint();
    } else if (selection.RectDrag) {
        FollowMouseForScroll();
        SelectRectAt(p.x(), p.y(), shift);
    } else if (selection.DrawingPolygon) {
        FollowMouseForScroll();
        rubberShown_ = false;
        AddSelectionPoint(p.x(), p.y());
        RaiseSelectionEvent(OnSelectionChanging);
    } else if (selection.EllipseDrag) {
        FollowMouseForScroll();
        SelectEllipseAt(p.x(), p.y(), shift);
    } else if (layerTaken_) {
        LayerMouseMove(p, modifiers);
    }
    // Stored last, because the moving branch above still needs the previous point.
    lastLimited_ = limited;
}

void TPictavoView::mouseMoveEvent(QMouseEvent* event)
{
    TPVView::mouseMoveEvent(event);
    const QPoint p = event->position().toPoint();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool alt = modifiers & Qt::AltModifier;
    TPVSelection& selection = Selection();
    savedSelectionBase_ = SelectionBase;
    mouseBaseSwitched_ = true;
    SelectionBase = pvsbClientArea;
    // Taken before DragTo or the code below overwrites lastRaw_; the moving scroll compares with
    // it.
    const QPoint previous = lastRaw_;

    if (mouseCaptured_ && (event->buttons() & (Qt::LeftButton | Qt::RightButton))) {
        // Once set it stays set until the next press, so a drag that returns to its start still
        // counts as a drag, not as a click.
        if (p != downRaw_)
            mouseMoved_ = true;
        DragTo(p, modifiers);
    } else {
        // While a polygon waits for its next corner the cursor is left alone. Otherwise the order
        // is grip, then move, then the cross with a plus, and last the resting cursor.
        if (!selection.DrawingPolygon || selection.DrawingLasso) {
            if (IsSelectionMode()) {
                const TPVGrip grip = shift ? pvNoGrip : GetSelectionGripAt(p.x(), p.y());
                if (OnMouseInResizingGrip) {
                    // The application's own coordinates hold while its handler runs.
                    const TPVSelectionBase inMouse = SelectionBase;
                    SelectionBase = savedSelectionBase_;
                    OnMouseInResizingGrip(*this, grip);
                    SelectionBase = inMouse;
                }
                if (grip != pvNoGrip)
                    SetTempCursor(GripCursor(grip), false);
                else if (GetMoveSelectionState(p.x(), p.y(), shift) == 0)
                    SetTempCursor(crViewMove, false);
                else if (shift && selection.AllowMultiple && (cursor_ == crViewCross3 || cursor_ == crViewCross2))
                    SetTempCursor(cursor_ == crViewCross3 ? crViewCross3Plus : crViewCross2Plus, false);
                else
                    RestoreCursor();
            } else if (mouseInteract_ & (miMoveLayers | miResizeLayers | miRotateLayers)) {
                const int cursor = LayerCursorAt(p, modifiers);
                if (cursor >= 0)
                    SetTempCursor(cursor, false);
                else
                    RestoreCursor();
            }
        }
        if (selection.DrawingPolygon && !selection.DrawingLasso && !selection.Polygon.Points.empty() &&
            !TPVSelectionPolygon::IsSeparator(selection.Polygon.Points.back())) {
            const QPoint& last = selection.Polygon.Points.back();
            const QPoint from(LayerToClientX(last.x()), LayerToClientY(last.y()));
            int x = p.x(), y = p.y();
            if (alt || selection.ForceSquare)
                SnapLineAngle(from.x(), from.y(), x, y);
            // The area covers the old line and the new one, so the old one is wiped. Lines may run
            // up or left, hence normalized(); the extra pixel on each side takes in the line's
            // edge.
            const QRect dirty =
                QRect(rubber_.p1(), rubber_.p2()).normalized().united(QRect(from, QPoint(x, y)).normalized());
            rubber_ = QLine(from, QPoint(x, y));
            rubberShown_ = true;
            viewport()->update(dirty.adjusted(-1, -1, 1, 1));
            RaiseSelectionEvent(OnSelectionChanging);
        }
        if ((mouseInteract_ & miMovingScroll) && p != previous) {
            const int width = std::max(GetViewWidth(), 1);
            const int height = std::max(GetViewHeight(), 1);
            const QPoint maxXY = GetMaxViewXY();
            const double x = std::clamp(p.x(), 0, width - 1);
            const double y = std::clamp(p.y(), 0, height - 1);
            // The mouse's place in the view is mapped to the scroll range: at x 200 of 400 with a
            // maximum of 1000, (0.5 - 0.02) * 1.05 * 1000 = 504. At x 0 it gives -21 and at 399 it
            // gives 1026, a little past both ends.
            SetViewXYSmooth(static_cast<int>((x / width - 0.02) * 1.05 * maxXY.x()),
                            static_cast<int>((y / height - 0.02) * 1.05 * maxXY.y()));
        }
        lastRaw_ = p;
        lastLimited_ = LimitToLayer(p);
    }
    if (selection.Mask.IsPixelSet(ClientToLayerX(p.x()), ClientToLayerY(p.y())))
        RaiseSelectionEvent(OnMouseInSel);
    SelectionBase = savedSelectionBase_;
    mouseBaseSwitched_ = false;
}

void TPictavoView::mouseReleaseEvent(QMouseEvent* event)
{
    TPVView::mouseReleaseEvent(event);
    // Only the button that began the capture ends it; releases of ignored presses stop here and
    // leave the drag running.
    if (!mouseCaptured_ || event->button() != downButton_)
        return;
    const QPoint p = event->position().toPoint();
    const Qt::MouseButton button = event->button();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    TPVSelection& selection = Selection();
    ClearInteractionHint();
    if (autoScrollTimer_)
        autoScrollTimer_->stop();
    const QPoint limited = LimitToLayer(p);
    savedSelectionBase_ = SelectionBase;
    SelectionBase = pvsbClientArea;
    mouseBaseSwitched_ = true;
    SyncSelectionSize();
    const bool moved = mouseMoved_;
    const bool addKeeps = shift && selection.AllowMultiple;
    const bool blocked = (selection.Options & pvsoDisableNewSelection) && selection.Shown;
    const bool oneClickDeselects = !(selection.Options & pvsoDisableOneClickDeselect);
    bool changed = selectionChanged_;
    // Turns the finished outline into the mask. With Shift and AllowMultiple the old mask is kept
    // and the new shape joins it; otherwise it is cleared first.
    const auto rebuild = [&] {
        if (!addKeeps)
            selection.ClearMask();
        selection.SelectionToMask();
    };

    // A zoom takes a click: both points, limited to the layer, must be the same. With miScroll
    // also set, a left drag therefore fails this test and reaches the scrolling branch.
    if ((mouseInteract_ & miZoom) && limited == downLimited_ && !IsEmpty()) {
        double zoom = Zoom();
        if (button == Qt::LeftButton) {
            // The press put up the hand, and the scrolling branch that normally removes it is
            // skipped for a click.
            if (mouseInteract_ & miScroll)
                RestoreCursor();
            zoom = ZoomInStep(zoom);
            if (OnZoomIn)
                OnZoomIn(*this, zoom);
        } else if (button == Qt::RightButton) {
            zoom = ZoomOutStep(zoom);
            if (OnZoomOut)
                OnZoomOut(*this, zoom);
        }
        if (zoom != ZoomX() || zoom != ZoomY())
            ZoomAt(p.x(), p.y(), zoom, false);
        selection.DrawingPolygon = false;
        rubberShown_ = false;
    } else if (button == Qt::LeftButton && (mouseInteract_ & miScroll) && IsScrollable()) {
        SetViewXY(downOrigin_.x() - static_cast<int>((p.x() - downRaw_.x()) * MouseScrollRate),
                  downOrigin_.y() - static_cast<int>((p.y() - downRaw_.y()) * MouseScrollRate));
        RestoreCursor();
    } else if (button == Qt::LeftButton && (mouseInteract_ & miSelectZoom)) {
        // The zoom reads the rectangle just drawn, so it must come before the saved selection is
        // restored over it.
        ZoomToSelection(ZoomSelectionKeepsAspect, true);
        selection.RectDrag = false;
        RestoreSelection(true, 1);
    } else if (button == Qt::LeftButton && (mouseInteract_ & miSelect)) {
        // A fixed-size rectangle is made by the press itself, so a click keeps it (as a click keeps a fixed ellipse).
        const bool fixedMade = selection.RectDrag && selection.AspectRatio == 0;
        if (moved || selection.GripDrag != pvNoGrip || selection.MoveState == 0 || fixedMade) {
            if (selection.RectDrag || selection.GripDrag != pvNoGrip) {
                selection.RectDrag = false;
                selection.GripDrag = pvNoGrip;
                rebuild();
            }
            selection.RectDrag = false;
            selection.GripDrag = pvNoGrip;
            // A moved selection replaces its mask even with Shift held; keeping the old mask would
            // leave a copy at the place it came from.
            if (selection.RectMove) {
                selection.RectMove = false;
                selection.ClearMask();
                selection.SelectionToMask();
            }
            selection.MoveState = -1;
            SetUpdateReason(3);
            Update();
            changed = true;
        } else {
            selection.RectDrag = false;
            if (selection.Shown && oneClickDeselects) {
                DeSelect();
                changed = true;
            }
        }
    } else if (button == Qt::LeftButton && (mouseInteract_ & miSelectCircle)) {
        // A plain click beside the selection makes no ellipse and only deselects, if that is
        // allowed. A fixed size goes to the other branch, since its ellipse was already made by
        // the press.
        if (!moved && !pressOnSelection_ && selection.AspectRatio != 0) {
            selection.EllipseDrag = false;
            if (oneClickDeselects) {
                DeSelect();
                changed = true;
            }
        } else {
            if (selection.EllipseDrag) {
                selection.EllipseDrag = false;
                rebuild();
            }
            selection.MoveState = -1;
            SetUpdateReason(3);
            Update();
            changed = true;
        }
    } else if (button == Qt::RightButton || (button == Qt::LeftButton && !(mouseInteract_ & miSelectLasso))) {
        if (mouseInteract_ & miSelectPolygon) {
            if (selection.MoveState == 0) {
                selection.MoveState = -1;
                changed = true;
            }
            SetUpdateReason(3);
            Update();
        } else if (mouseInteract_ & miSelectMagicWand) {
            if (!pressOnSelection_) {
                if (!blocked) {
                    SelectMagicWand(p.x(), p.y(), addKeeps ? 1 : 0);
                    changed = true;
                }
            } else {
                selection.MoveState = -1;
                changed = true;
            }
            SetUpdateReason(3);
            Update();
        }
    } else if (button == Qt::LeftButton && (mouseInteract_ & miSelectLasso)) {
        if (!moved && !pressOnSelection_) {
            selection.DrawingPolygon = selection.DrawingLasso = false;
            if (oneClickDeselects)
                DeSelect();
        } else if (selection.DrawingLasso) {
            selection.DrawingPolygon = selection.DrawingLasso = false;
            rebuild();
        }
        selection.DrawingPolygon = selection.DrawingLasso = false;
        selection.MoveState = -1;
        SetUpdateReason(3);
        Update();
        changed = true;
    }

    // Catches moves finished in modes whose branch above has not rebuilt the mask. The rectangle
    // branch has already cleared RectMove, so it is not done twice.
    if (button == Qt::LeftButton && selection.RectMove) {
        selection.RectMove = false;
        selection.ClearMask();
        selection.SelectionToMask();
        changed = true;
    }
    if (mouseInteract_ & (miMoveLayers | miResizeLayers | miRotateLayers))
        LayerMouseUp(p, button, moved);
    // The drag state is cleared before OnSelectionChange is raised, so its handler finds no drag
    // in progress. DrawingPolygon is not among these fields, because a polygon goes on over
    // several clicks.
    selection.RectDrag = false;
    selection.EllipseDrag = false;
    selection.GripDrag = pvNoGrip;
    selection.MoveState = -1;
    SelectionChangedRepaint();
    if (changed)
        RaiseSelectionEvent(OnSelectionChange);
    if (button == Qt::RightButton && (selection.Options & pvsoRightButtonTerminatePolySelect) &&
        selection.DrawingPolygon)
        EndPolygonSelection(shift, false);
    if (DelayZoomFilter && ZoomFilter() != savedZoomFilter_)
        SetZoomFilter(savedZoomFilter_);
    SelectionBase = savedSelectionBase_;
    mouseBaseSwitched_ = false;
    mouseCaptured_ = false;
    layerTaken_ = false;
    downButton_ = Qt::NoButton;
    // On a release Qt's buttons() no longer includes the released button, so the grab is given up
    // only when no other is held.
    if (!(event->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)))
        viewport()->releaseMouse();
}

void TPictavoView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like the first; a polygon then ends without the point it added.
    mousePressEvent(event);
    TPVSelection& selection = Selection();
    if (selection.DrawingPolygon && !selection.DrawingLasso)
        EndPolygonSelection(event->modifiers() & Qt::ShiftModifier, true);
}

// ---- Keyboard ----

bool TPictavoView::event(QEvent* event)
{
    // Polish comes before the widget is first shown. Without mouse tracking Qt sends moves only
    // while a button is down, and the hover half of mouseMoveEvent would not run.
    if (event->type() == QEvent::Polish) {
        viewport()->setCursor(ViewCursor(cursor_));
        // The cursor follows the grips and the selection without a button held.
        viewport()->setMouseTracking(true);
    }
    // Tab would move the focus before the view sees it: the special-key query decides first.
    if (event->type() == QEvent::KeyPress && OnSpecialKey) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            bool handled = false;
            OnSpecialKey(*this, key->key(), key->modifiers(), handled);
            if (handled) {
                // Returning true here means keyPressEvent is not reached for this key, so
                // OnVirtualKey has to be raised on the spot.
                if (OnVirtualKey)
                    OnVirtualKey(*this, key->key(), key->modifiers(), true);
                key->accept();
                return true;
            }
        }
    }
    return TPVView::event(event);
}

void TPictavoView::keyPressEvent(QKeyEvent* event)
{
    bool handled = false;
    if (IsSpecialKey(event->key()) && OnSpecialKey)
        OnSpecialKey(*this, event->key(), event->modifiers(), handled);
    if (handled) {
        // The view takes the key for its owner, who acts on it through OnVirtualKey; nothing scrolls.
        event->accept();
    } else {
        TPVView::keyPressEvent(event);
    }
    // Shows at once that Shift will add to the selection, without waiting for a mouse move.
    // shownCursor_ is tested, not cursor_, so a grip or move cursor is not replaced.
    if ((event->modifiers() & Qt::ShiftModifier) && Selection().AllowMultiple) {
        if (shownCursor_ == crViewCross3)
            SetTempCursor(crViewCross3Plus, false);
        else if (shownCursor_ == crViewCross2)
            SetTempCursor(crViewCross2Plus, false);
    }
    if (OnVirtualKey)
        OnVirtualKey(*this, event->key(), event->modifiers(), true);
}

void TPictavoView::keyReleaseEvent(QKeyEvent* event)
{
    TPVView::keyReleaseEvent(event);
    // Takes back the plus once Shift is up, and only if a plus cursor is showing, so other
    // temporary cursors stay.
    if (!(event->modifiers() & Qt::ShiftModifier) && Selection().AllowMultiple &&
        (shownCursor_ == crViewCross3Plus || shownCursor_ == crViewCross2Plus))
        RestoreCursor();
    if (OnVirtualKey)
        OnVirtualKey(*this, event->key(), event->modifiers(), false);
}
