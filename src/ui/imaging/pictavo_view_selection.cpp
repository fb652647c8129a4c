// The image view's selection: the calls that make and change it in client or bitmap pixels, the selection stream, and
// the drawing of the marching ants, the outlines being drawn and the grips over the copy of the back buffer.
#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/number_helpers.h"
#include "imaging/raster_image.h"
#include "imaging/selection_copies.h"
#include "ui/imaging/pictavo_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

QColor ToQColor(TColor color)
{
    return QColor::fromRgba(TColorToARGB(color, 255));
}

}  // namespace

// ---- The model and its coordinates ----

TPVSelection& TPictavoView::Selection()
{
    // The object is made on first use, so a view that never selects carries none. Code that must
    // not create one, such as IsSelected() and the paint code, tests selection_ itself.
    if (!selection_)
        selection_ = std::make_unique<TPVSelection>();
    return *selection_;
}

// Falls back to current_ when the current layer has no bitmap of its own. The result can still be
// null, so callers check it before use.
TPVBitmap* TPictavoView::SelectionBitmap()
{
    TPVBitmap* bitmap = GetLayerBitmap(GetLayersCurrent());
    return bitmap ? bitmap : current_;
}

QPoint TPictavoView::SelectionLayerPos()
{
    const TPVLayer& layer = GetCurrentLayer();
    return {layer.PosX, layer.PosY};
}

// Called before work that reads or changes the mask, so that its size follows the bitmap of the
// current layer. Without a bitmap the size becomes 0 by 0.
void TPictavoView::SyncSelectionSize()
{
    TPVBitmap* bitmap = SelectionBitmap();
    Selection().SetImageSize(bitmap ? bitmap->GetWidth() : 0, bitmap ? bitmap->GetHeight() : 0);
}

// The current layer's own conversions: its position, and its display size when that differs from its bitmap's.
int TPictavoView::ClientToLayerX(int x)
{
    return LayerClientToBitmapX(GetLayersCurrent(), x);
}

int TPictavoView::ClientToLayerY(int y)
{
    return LayerClientToBitmapY(GetLayersCurrent(), y);
}

int TPictavoView::LayerToClientX(int x)
{
    return LayerBitmapToClientX(GetLayersCurrent(), x);
}

int TPictavoView::LayerToClientY(int y)
{
    return LayerBitmapToClientY(GetLayersCurrent(), y);
}

// The common last step after a change. Clearing outlineValid_ makes the next paint trace the mask
// again and stops the ants timer from repainting just the old outline's bounds.
void TPictavoView::SelectionChangedRepaint()
{
    outlineValid_ = false;
    // The inverted and marked-outside selections are drawn into the back buffer; the outlines only over its copy.
    if (selection_ && (selection_->Options & (pvsoFilled | pvsoMarkOuter)))
        backDirty_ = true;
    // Comes before the lock test, so the timer starts or stops with the selection's state even
    // while painting is locked.
    UpdateAntsTimer();
    if (paintLock_ == 0)
        viewport()->update();
}

void TPictavoView::RaiseSelectionEvent(const ViewNotifyEvent& event)
{
    if (!event)
        return;
    // While the mouse code works in client pixels, the handler sees the coordinates the application chose.
    const TPVSelectionBase current = SelectionBase;
    if (mouseBaseSwitched_)
        SelectionBase = savedSelectionBase_;
    event(*this);
    // The base in force before the call returns here, so mouse code goes on in client pixels after
    // the handler has run.
    SelectionBase = current;
}

// ---- What the processing component asks ----

bool TPictavoView::IsSelected()
{
    // Answers from selection_ without creating it, so asking has no side effect.
    return selection_ && selection_->Shown;
}

// Hands out the live mask by reference, after its size has been matched to the current bitmap.
TPVMask& TPictavoView::GetSelectionMask()
{
    SyncSelectionSize();
    return Selection().Mask;
}

std::span<const QPoint> TPictavoView::GetPolySelPoints()
{
    return Selection().Polygon.Points;
}

// The layer's position goes along with the selection, and LoadSelection() passes the position
// current at load time.
void TPictavoView::SaveSelectionToStream(TPVStream& stream)
{
    SyncSelectionSize();
    Selection().SaveToStream(stream, SelectionLayerPos());
}

void TPictavoView::LoadSelectionFromStream(TPVStream& stream, int mode)
{
    LoadSelection(stream, mode);
}

bool TPictavoView::LoadSelection(TPVStream& stream, int mode)
{
    SyncSelectionSize();
    // LockUpdate() must be matched on both ways out: a failed load unlocks without a refresh, a
    // good one unlocks after the repaint has been asked for.
    LockUpdate();
    if (!Selection().LoadFromStream(stream, mode, SelectionLayerPos())) {
        UnlockUpdateNoRefresh();
        return false;
    }
    // A rubber line left from an outline in progress has no place over the loaded selection.
    rubberShown_ = false;
    SelectionChangedRepaint();
    SetUpdateReason(3);
    UnlockUpdate();
    return true;
}

// ---- Settings ----

void TPictavoView::SetSelectionOptions(TPVSelectionOptions value)
{
    Selection().SetOptions(value);
    // Set whatever the new options are. SelectionChangedRepaint() marks the back buffer only when
    // pvsoFilled or pvsoMarkOuter is on now, so switching them off would otherwise leave the old
    // fill in the buffer.
    backDirty_ = true;
    SelectionChangedRepaint();
    SetUpdateReason(3);
    Update();
}

void TPictavoView::SetSelectionAspectRatio(double value)
{
    TPVSelection& selection = Selection();
    const TPVSelectionOptions before = selection.Options;
    // Setting a ratio can change the options as a side effect. The old ones are put back and the
    // new ones sent through SetSelectionOptions(), so the change takes the same path, with its
    // redraw, as one made directly. If the options stay the same, nothing is repainted.
    if (selection.SetAspectRatio(value) && selection.Options != before) {
        const TPVSelectionOptions after = selection.Options;
        selection.Options = before;
        SetSelectionOptions(after);
    }
}

void TPictavoView::SetAntsColor1(TColor color)
{
    Selection().Polygon.AntsColor1 = color;
    SelectionChangedRepaint();
}

void TPictavoView::SetAntsColor2(TColor color)
{
    Selection().Polygon.AntsColor2 = color;
    SelectionChangedRepaint();
}

void TPictavoView::SetSelectionGripStyle(TColor penColor, TColor brushColor, Qt::BrushStyle brushStyle, int size,
                                         bool sideGrips, int shape)
{
    gripPenColor_ = penColor;
    gripBrushColor_ = brushColor;
    gripBrushStyle_ = brushStyle;
    // This is half a grip's side: 4 gives a rectangle of 8 by 8 around the point. A negative size
    // becomes 0. The same value is the reach used in GetSelectionGripAt().
    gripSize_ = std::max(size, 0);
    sideGrips_ = sideGrips;
    gripShape_ = shape;
    SelectionChangedRepaint();
}

// ---- Making and changing the selection ----

bool TPictavoView::Select(int x1, int y1, int x2, int y2, int operation)
{
    SyncSelectionSize();
    // With any other base the coordinates are taken as bitmap pixels already and go on unchanged.
    if (SelectionBase == pvsbClientArea) {
        x1 = ClientToLayerX(x1);
        y1 = ClientToLayerY(y1);
        x2 = ClientToLayerX(x2);
        y2 = ClientToLayerY(y2);
    }
    // On refusal nothing is repainted and the caller gets false.
    if (!Selection().Select(x1, y1, x2, y2, operation))
        return false;
    SelectionChangedRepaint();
    return true;
}

// Runs for each new mouse position and builds the rectangle afresh from downRaw_, the press point
// in client pixels, instead of growing the previous one.
void TPictavoView::SelectRectAt(int x, int y, bool shift)
{
    AutoScrollToMouse();
    SyncSelectionSize();
    TPVSelection& selection = Selection();
    int x1 = downRaw_.x(), y1 = downRaw_.y(), x2 = x, y2 = y;
    // A ratio of 0 stands for a fixed size: the press point is ignored and the rectangle is
    // centred on the pointer. A FixedWidth of 100 at 150 percent is 150 client pixels, so it runs
    // from x - 75 to x + 75.
    if (selection.AspectRatio == 0) {
        const int halfW = static_cast<int>(selection.FixedWidth * ZoomX() / 100) / 2;
        const int halfH = static_cast<int>(selection.FixedHeight * ZoomY() / 100) / 2;
        x1 = x - halfW;
        y1 = y - halfH;
        x2 = x + halfW;
        y2 = y + halfH;
    }
    int operation = 0;
    if (shift && selection.AllowMultiple) {
        // A point count that differs from the one at mouse down means an earlier move of this drag
        // has already added its rectangle. It is taken away first, so the drag leaves one new
        // rectangle beside the older ones instead of one per move.
        if (static_cast<int>(selection.Polygon.Points.size()) != selection.CountAtMouseDown)
            selection.RemoveLastPolygon();
        operation = 1;
    }
    // The key is read at each call, so pressing or releasing Alt in mid-drag changes the shape at
    // the next move.
    const bool alt = QApplication::keyboardModifiers() & Qt::AltModifier;
    selection.BuildRect(ClientToLayerX(x1), ClientToLayerY(y1), ClientToLayerX(x2), ClientToLayerY(y2), operation,
                        alt || selection.ForceSquare, !(selection.Options & pvsoSizeable));
    // Raised once the new rectangle is in place, so the handler can read it, and before the
    // repaint is asked for.
    RaiseSelectionEvent(OnSelectionChanging);
    SelectionChangedRepaint();
}

void TPictavoView::SelectEllipseAt(int x, int y, bool shift)
{
    AutoScrollToMouse();
    SyncSelectionSize();
    TPVSelection& selection = Selection();
    // The press point is the centre and the pointer's distance from it gives the radii, unlike the
    // rectangle, where it is a corner.
    QPoint start = downRaw_;
    int rx = 0, ry = 0;
    const int dx = std::abs(x - start.x());
    const int dy = std::abs(y - start.y());
    const bool alt = QApplication::keyboardModifiers() & Qt::AltModifier;
    // The order of these tests matters: a fixed size wins over everything, Alt or ForceSquare
    // counts only with a ratio of -1, and a positive ratio takes the larger distance as rx. With
    // dx 40, dy 100 and a ratio of 0.5, rx is 100 and ry is 50.
    if (selection.AspectRatio == 0) {
        start = QPoint(x, y);
        rx = static_cast<int>(selection.FixedWidth / 2 * ZoomX() / 100);
        ry = static_cast<int>(selection.FixedHeight / 2 * ZoomY() / 100);
    } else if ((alt || selection.ForceSquare) && selection.AspectRatio == -1) {
        rx = ry = std::max(dx, dy);
    } else if (selection.AspectRatio > 0) {
        rx = std::max(dx, dy);
        ry = static_cast<int>(Round(rx * selection.AspectRatio));
    } else {
        rx = dx;
        ry = dy;
    }
    // As in SelectRectAt(), the ellipse from the previous move is dropped before the new one is
    // added. BreakSelection() then separates it from the outlines that stay. Without Shift all
    // outlines go.
    if (shift && selection.AllowMultiple) {
        if (static_cast<int>(selection.Polygon.Points.size()) != selection.CountAtMouseDown)
            selection.RemoveLastPolygon();
        selection.BreakSelection();
    } else {
        selection.ClearPolygons();
    }
    // The radii were measured in client pixels and are scaled back here: 75 at 150 percent becomes
    // 50 bitmap pixels.
    selection.AddEllipse(ClientToLayerX(start.x()), ClientToLayerY(start.y()), static_cast<int>(rx * 100 / ZoomX()),
                         static_cast<int>(ry * 100 / ZoomY()));
    RaiseSelectionEvent(OnSelectionChanging);
    SelectionChangedRepaint();
}

void TPictavoView::AddSelectionPoint(int x, int y)
{
    SyncSelectionSize();
    TPVSelection& selection = Selection();
    if (SelectionBase == pvsbClientArea) {
        // The upper limit is the width itself, not the last column: in an image 100 wide, x may be
        // 0 to 100, since an outline's far edge lies one past the last pixel. Points given in
        // bitmap pixels are not limited here.
        x = std::clamp(ClientToLayerX(x), 0, selection.ImageWidth());
        y = std::clamp(ClientToLayerY(y), 0, selection.ImageHeight());
    }
    selection.AddPoint(x, y);
    SelectionChangedRepaint();
}

void TPictavoView::BreakSelection()
{
    Selection().BreakSelection();
}

void TPictavoView::EndPolygonSelection(bool shift, bool dropLast)
{
    SyncSelectionSize();
    TPVSelection& selection = Selection();
    // The last point has to go before the outline is turned into the mask, or it would still shape
    // the result.
    if (dropLast)
        selection.DropLastPoint();
    // With Shift and AllowMultiple the mask keeps its contents; otherwise it is emptied so that
    // the new outline starts from nothing.
    if (!(shift && selection.AllowMultiple))
        selection.ClearMask();
    // DrawPolygonOutline() leaves the last outline open while DrawingPolygon is set, so the flag
    // must fall for the shape to be closed on screen.
    selection.DrawingPolygon = false;
    selection.DrawingLasso = false;
    selection.SelectionToMask();
    rubberShown_ = false;
    SelectionChangedRepaint();
    SetUpdateReason(3);
    Update();
    // Raised last, when the mask is built and the drawing flags are cleared, so the handler sees
    // the finished selection.
    RaiseSelectionEvent(OnSelectionChange);
}

void TPictavoView::SelectMagicWand(int x, int y, int operation)
{
    SyncSelectionSize();
    TPVBitmap* bitmap = SelectionBitmap();
    // Leaves before the wait cursor is set. Qt stacks override cursors, so each set needs its
    // restore, and no return may come between the two.
    if (!bitmap)
        return;
    if (SelectionBase == pvsbClientArea) {
        x = ClientToLayerX(x);
        y = ClientToLayerY(y);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool changed = Selection().SelectMagicWand(*bitmap, x, y, operation);
    QApplication::restoreOverrideCursor();
    if (changed)
        SelectionChangedRepaint();
}

void TPictavoView::SelectionToMask()
{
    SyncSelectionSize();
    Selection().SelectionToMask();
    SelectionChangedRepaint();
}

void TPictavoView::DeSelect()
{
    TPVSelection& selection = Selection();
    // Read before the selection is dropped, because the cursor is restored only if something was
    // on show.
    const bool wasShown = selection.Shown || selection.Polygon.Shown;
    SyncSelectionSize();
    selection.DeSelect();
    rubberShown_ = false;
    if (wasShown)
        RestoreCursor();
    SelectionChangedRepaint();
    SetUpdateReason(3);
    Update();
}

void TPictavoView::MoveSelectionBy(int dx, int dy)
{
    SyncSelectionSize();
    Selection().MoveSelectionBy(dx, dy);
    SelectionChangedRepaint();
}

int TPictavoView::GetSelectionLeft()
{
    return Selection().GetSelectionLeft();
}

int TPictavoView::GetSelectionTop()
{
    return Selection().GetSelectionTop();
}

int TPictavoView::GetSelectionRight()
{
    return Selection().GetSelectionRight();
}

int TPictavoView::GetSelectionBottom()
{
    return Selection().GetSelectionBottom();
}

int TPictavoView::GetPolySelCount()
{
    return static_cast<int>(Selection().Polygon.Points.size());
}

bool TPictavoView::CopySelectionToBitmap(TPVBitmap& dest, bool fillBackground)
{
    SyncSelectionSize();
    TPVSelection& selection = Selection();
    // During a drag, a resize or a move the mask may not match the outline, so it is made again
    // from the points. Without points the mask is used as it stands.
    if ((selection.RectDrag || selection.GripDrag != pvNoGrip || selection.MoveState == 0 || selection.RectMove) &&
        !selection.Polygon.Points.empty()) {
        selection.ClearMask();
        selection.SelectionToMask();
    }
    TPVBitmap* source = SelectionBitmap();
    TPVMask& mask = selection.Mask;
    // Fails before dest has been touched, so the caller's bitmap keeps its contents.
    if (!source || mask.IsEmpty())
        return false;
    if (fillBackground) {
        CopySelectionWithBackground(*source, dest, mask, static_cast<int>(ColorToRGB(Background())));
        return true;
    }
    // The mask's bounds include their last pixel: X1 of 10 and X2 of 19 make a width of 10.
    const int width = mask.X2 - mask.X1 + 1;
    const int height = mask.Y2 - mask.Y1 + 1;
    // Allocation comes first because it fixes the size and format that the palette and pixels are
    // copied into. The alpha step follows the pixel copy, as it works on the finished rectangle.
    dest.Allocate(width, height, source->GetPixelFormat());
    source->CopyPaletteTo(dest);
    source->CopyRectTo(dest, mask.X1, mask.Y1, 0, 0, width, height);
    mask.CopyAlphaWithMask(dest, *source, true, false);
    return true;
}

void TPictavoView::ZoomToSelection(bool keepAspect, bool raiseZoomIn)
{
    if (!IsSelected())
        return;
    // The bounds are taken now because DeSelect() below drops the selection they come from.
    const int left = GetSelectionLeft();
    const int top = GetSelectionTop();
    const int width = GetSelectionRight() - left + 1;
    const int height = GetSelectionBottom() - top + 1;
    // A selection less than two pixels wide or high is left as it is, and the zoom does not
    // change.
    if (width < 2 || height < 2)
        return;
    DeSelect();
    // The smaller of the two ratios lets the whole selection fit. A selection of 200 by 100 in a
    // view of 800 by 600 gives 400 and 600 percent, so 400 is used.
    double zoom = std::min(GetViewHeight() * 100.0 / height, GetViewWidth() * 100.0 / width);
    if (raiseZoomIn && OnZoomIn)
        OnZoomIn(*this, zoom);
    // Without keepAspect each axis fills the view by its own ratio, and the single zoom worked out
    // above goes unused.
    if (keepAspect) {
        SetZoom(zoom);
    } else {
        SetZoomX(GetViewWidth() * 100.0 / width);
        SetZoomY(GetViewHeight() * 100.0 / height);
    }
    // The zoom is read back, so the position suits the value really in force. Continuing the 400
    // percent example with top at 30: the selection starts at 120 and is 400 high, leaving (600 -
    // 400) / 2 = 100 above it, so the view goes to 20.
    const int viewX =
        static_cast<int>(left * ZoomX() / 100) - (GetViewWidth() - static_cast<int>(width * ZoomX() / 100)) / 2;
    const int viewY =
        static_cast<int>(top * ZoomY() / 100) - (GetViewHeight() - static_cast<int>(height * ZoomY() / 100)) / 2;
    SetViewXY(viewX, viewY);
}

void TPictavoView::ShowSelection(bool draw)
{
    // Only the outline's flag changes here. IsSelected() and DrawSelectionFill() go by the
    // selection's own Shown.
    Selection().Polygon.Shown = true;
    if (draw)
        SelectionChangedRepaint();
}

void TPictavoView::HideSelection(bool repaint)
{
    // The mask and any fill in the back buffer stay. With selection drawing enabled, a running
    // ants timer stops at its next tick or at the next paint, when UpdateAntsTimer() finds the
    // flag down.
    Selection().Polygon.Shown = false;
    outlineValid_ = false;
    if (repaint && paintLock_ == 0)
        viewport()->update();
}

void TPictavoView::SaveSelection()
{
    SyncSelectionSize();
    Selection().SaveSelection(SelectionLayerPos());
}

bool TPictavoView::RestoreSelection(bool pop, int mode)
{
    SyncSelectionSize();
    LockUpdate();
    // The current layer position is passed in, as it was when saving. The lock and its two ways
    // out follow LoadSelection().
    const bool restored = Selection().RestoreSelection(pop, mode, SelectionLayerPos());
    if (!restored) {
        UnlockUpdateNoRefresh();
        return false;
    }
    SelectionChangedRepaint();
    SetUpdateReason(3);
    UnlockUpdate();
    return true;
}

TPVGrip TPictavoView::GetSelectionGripAt(int x, int y)
{
    TPVSelection& selection = Selection();
    // Grips exist only on a shown, sizeable rectangle that is not still being dragged out.
    // IsRectangle() also guards the loop below, which reads four points without checking the
    // count.
    if (!selection.Polygon.Shown || !(selection.Options & pvsoSizeable) || !selection.IsRectangle() ||
        selection.RectDrag)
        return pvNoGrip;
    std::array<QPoint, 4> corners;
    for (int i = 0; i < 4; ++i) {
        const QPoint& p = selection.Polygon.Points[i];
        corners[i] = QPoint(LayerToClientX(p.x()), LayerToClientY(p.y()));
    }
    return SelectionGripAt(corners, x, y, gripSize_);
}

// Takes client pixels whatever SelectionBase says.
int TPictavoView::GetMoveSelectionState(int x, int y, bool shift)
{
    return Selection().GetMoveState(ClientToLayerX(x), ClientToLayerY(y), shift);
}

// ---- The ants ----

void TPictavoView::UpdateAntsTimer()
{
    // Tests selection_ directly so that a view without a selection neither creates one nor runs a
    // timer.
    const bool run = HasParentWindow() && selection_ && selection_->Polygon.Shown && selection_->Polygon.Animated;
    if (!run) {
        if (antsTimer_)
            antsTimer_->stop();
        return;
    }
    if (!antsTimer_) {
        // Made when first needed and parented to the view, so Qt deletes it along with the view.
        antsTimer_ = new QTimer(this);
        connect(antsTimer_, &QTimer::timeout, this, [this] { AntsTick(); });
    }
    // Set on each call because DrawSelectionOverlay() may have measured a new interval.
    antsTimer_->setInterval(antsInterval_);
    if (!antsTimer_->isActive())
        antsTimer_->start();
}

void TPictavoView::AntsTick()
{
    DrawSelection(true);
}

// Draws nothing itself: it moves the phase and asks for a paint, in which DrawSelectionOverlay()
// does the work.
void TPictavoView::DrawSelection(bool fromTimer)
{
    if (!HasParentWindow() || !SelectionDrawingEnabled || !selection_)
        return;
    TPVSelection& selection = *selection_;
    if (!selection.Polygon.Shown) {
        UpdateAntsTimer();
        return;
    }
    // The ants stand still while an outline is being drawn or the selection is being moved, and
    // calls from outside the timer do not advance them.
    if (fromTimer && selection.Polygon.Animated && !selection.IsDrawing() && selection.MoveState != 0) {
        selection.Polygon.Phase = (selection.Polygon.Phase + 1) % 10;
        ++maskOutlinePhase_;
    }
    if (paintLock_ > 0 || (fromTimer && autoScrollTimer_ && autoScrollTimer_->isActive()))
        return;
    // Only the outline's pixels change: the copy of the back buffer under them is all that is painted again.
    if (fromTimer && outlineValid_ && !outlineBounds_.isEmpty()) {
        // Tells the coming paint that it was asked for by the timer and may reuse the traced
        // outline. DrawSelectionOverlay() clears the flag again.
        antsRepaint_ = true;
        viewport()->update(outlineBounds_.adjusted(-1, -1, 1, 1));
    } else {
        viewport()->update();
    }
}

void TPictavoView::BuildMaskOutline()
{
    outline_.clear();
    outlineBounds_ = QRect();
    // The geometry is noted and the outline marked valid before the early returns, so an empty
    // result counts as traced too. DrawSelectionOverlay() compares this copy with the current
    // geometry to see whether the view has moved.
    outlineGeometry_ = geometry_;
    outlineValid_ = true;
    TPVMask& mask = Selection().Mask;
    const TPVViewGeometry& g = geometry_;
    const int w = g.DrawnWidth;
    const int h = g.DrawnHeight;
    if (mask.IsEmpty() || w <= 0 || h <= 0)
        return;
    // The mask sampled at each drawn client pixel, with a cell around it: a cell beyond a view edge that the
    // picture continues past repeats its neighbour (no border there), one beyond the picture is unselected.
    const int imageW = mask.Width;
    const int imageH = mask.Height;
    // Both tables have one extra entry at either end, so position i is stored at i + 1. A drawn
    // width of 3 covers -1 to 3, five entries.
    std::vector<int> columns(w + 2), rows(h + 2);
    for (int i = -1; i <= w; ++i)
        columns[i + 1] = ClientToLayerX(g.OffsetX + i);
    for (int j = -1; j <= h; ++j)
        rows[j + 1] = ClientToLayerY(g.OffsetY + j);
    // If columns[0] is 41 in an image 100 wide, the picture goes on to the left and cell -1
    // repeats cell 0, so no edge appears there. If it is -1, the cell stays outside and a
    // selection touching the picture's border gets its line.
    const auto clampColumn = [&](int i) {
        if (i == -1 && columns[0] >= 0 && columns[0] < imageW)
            return 0;
        if (i == w && columns[w + 1] >= 0 && columns[w + 1] < imageW)
            return w - 1;
        return i;
    };
    const auto clampRow = [&](int j) {
        if (j == -1 && rows[0] >= 0 && rows[0] < imageH)
            return 0;
        if (j == h && rows[h + 1] >= 0 && rows[h + 1] < imageH)
            return h - 1;
        return j;
    };
    std::vector<std::uint8_t> cells(static_cast<size_t>(w + 2) * (h + 2), 0);
    const auto cell = [&](int i, int j) -> std::uint8_t& {
        return cells[static_cast<size_t>(j + 1) * (w + 2) + i + 1];
    };
    if (!mask.HasBits())
        return;
    const bool bytes = mask.BitsPerPixel == 8;
    for (int j = -1; j <= h; ++j) {
        const int by = rows[clampRow(j) + 1];
        if (by < 0 || by >= imageH)
            continue;
        const std::uint8_t* row = mask.GetScanline(by);
        for (int i = -1; i <= w; ++i) {
            const int bx = columns[clampColumn(i) + 1];
            // Any non-zero byte counts as selected, however weak. With one bit per pixel the
            // highest bit comes first: bx 10 is byte 1, tested with 0x80 >> 2 = 0x20.
            if (bx >= 0 && bx < imageW)
                cell(i, j) = (bytes ? row[bx] : row[bx >> 3] & (0x80 >> (bx & 7))) != 0;
        }
    }
    // Each edge between a set and an unset cell is drawn on the set side; runs along a line join into one segment.
    for (int j = 0; j <= h; ++j) {
        int runStart = -1, runSide = 0;
        // The loop runs one step past the last cell, where side stays 0, so a run reaching the
        // right edge is closed too. With cells 2 to 4 set in row 5 alone, j = 5 has side 1 and j =
        // 6 has side 2, and both give a line from 2 to 4 on row 5.
        for (int i = 0; i <= w; ++i) {
            int side = 0;
            if (i < w && cell(i, j - 1) != cell(i, j))
                side = cell(i, j) ? 1 : 2;
            if (side != runSide) {
                if (runSide != 0) {
                    const int y = g.OffsetY + (runSide == 1 ? j : j - 1);
                    outline_.emplace_back(g.OffsetX + runStart, y, g.OffsetX + i - 1, y);
                }
                runStart = i;
                runSide = side;
            }
        }
    }
    // The same scan turned by a quarter for vertical edges. A single selected pixel yields four
    // lines of no length in all, which the drawing code treats as points.
    for (int i = 0; i <= w; ++i) {
        int runStart = -1, runSide = 0;
        for (int j = 0; j <= h; ++j) {
            int side = 0;
            if (j < h && cell(i - 1, j) != cell(i, j))
                side = cell(i, j) ? 1 : 2;
            if (side != runSide) {
                if (runSide != 0) {
                    const int x = g.OffsetX + (runSide == 1 ? i : i - 1);
                    outline_.emplace_back(x, g.OffsetY + runStart, x, g.OffsetY + j - 1);
                }
                runStart = j;
                runSide = side;
            }
        }
    }
    for (const QLine& line : outline_)
        outlineBounds_ = outlineBounds_.united(QRect(line.p1(), line.p2()).normalized());
}

void TPictavoView::DashedLine(QPainter& painter, const QLine& line, int& dashCounter)
{
    const TPVSelectionPolygon& polygon = Selection().Polygon;
    const int length = std::max(std::abs(line.dx()), std::abs(line.dy())) + 1;
    // The whole line is laid down in the second colour, then the first colour's dashes go over it,
    // so the gaps are never transparent.
    painter.setPen(QPen(ToQColor(polygon.AntsColor2), 1));
    painter.drawLine(line);
    QPen dashes(ToQColor(polygon.AntsColor1), 1, Qt::CustomDashLine, Qt::FlatCap);
    dashes.setDashPattern({4, 4});
    dashes.setDashOffset(dashCounter % 8);
    painter.setPen(dashes);
    painter.drawLine(line);
    // The pattern carries on around corners: a line of 10 pixels started at 3 leaves (3 + 10) % 8
    // = 5 for the next one.
    dashCounter = (dashCounter + length) % 8;
}

void TPictavoView::DrawGrips(QPainter& painter, const QRect& box)
{
    const TPVSelection& selection = Selection();
    painter.setPen(QPen(ToQColor(gripPenColor_), 1));
    painter.setBrush(QBrush(ToQColor(gripBrushColor_), gripBrushStyle_));
    std::vector<QPoint> grips;
    // The caller draws grips only for a rectangle, so these points are its corners. The side grips
    // come from the middles of the box.
    for (const QPoint& p : selection.Polygon.Points)
        grips.emplace_back(LayerToClientX(p.x()), LayerToClientY(p.y()));
    if (sideGrips_) {
        const int midX = (box.left() + box.right()) / 2;
        const int midY = (box.top() + box.bottom()) / 2;
        grips.insert(grips.end(), {QPoint(midX, box.top()), QPoint(box.right(), midY), QPoint(midX, box.bottom()),
                                   QPoint(box.left(), midY)});
    }
    for (const QPoint& p : grips) {
        const QRect r(p.x() - gripSize_, p.y() - gripSize_, 2 * gripSize_, 2 * gripSize_);
        if (gripShape_ == 1)
            painter.drawEllipse(r);
        else
            painter.drawRect(r);
    }
    painter.setBrush(Qt::NoBrush);
}

void TPictavoView::DrawPolygonOutline(QPainter& painter)
{
    TPVSelection& selection = Selection();
    const TPVSelectionPolygon& polygon = selection.Polygon;
    const std::vector<QPoint>& points = polygon.Points;
    if (points.empty())
        return;
    // Starting from the phase moves the dashes along the whole outline at each tick.
    int dash = polygon.Phase;
    const auto client = [&](const QPoint& p) { return QPoint(LayerToClientX(p.x()), LayerToClientY(p.y())); };
    if (selection.IsRectangle()) {
        const int left = LayerToClientX(polygon.X1);
        const int top = LayerToClientY(polygon.Y1);
        // X2 and Y2 lie one past the last selected pixel. At 100 percent with no offset, X1 of 10
        // and X2 of 20 are drawn from 10 to 19.
        const int right = LayerToClientX(polygon.X2) - 1;
        const int bottom = LayerToClientY(polygon.Y2) - 1;
        selectionScreenRect_ = QRect(QPoint(left, top), QPoint(right, bottom));
        const QPoint corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        for (int i = 0; i < 4; ++i) {
            const int next = (i + 1) % 4;
            DashedLine(painter, QLine(corners[i], corners[next]), dash);
            // For a rectangle the handler gets the corner just reached, so the indexes run 1, 2,
            // 3, 0. For other outlines it gets the point where the segment starts.
            if (OnDrawPolygon)
                OnDrawPolygon(*this, polygon, next, painter, corners[next].x(), corners[next].y());
        }
        return;
    }
    // The list holds several outlines divided by separator points, and first is the index where
    // the current one begins.
    size_t first = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const bool last = i + 1 == points.size();
        if (TPVSelectionPolygon::IsSeparator(points[i])) {
            // A separator closes the outline before it if that has at least two points. With
            // points 0 to 2 and a separator at 3, a line runs from 2 back to 0; a lone point draws
            // nothing.
            if (i > first + 1)
                DashedLine(painter, QLine(client(points[i - 1]), client(points[first])), dash);
            first = i + 1;
            continue;
        }
        if (!last && !TPVSelectionPolygon::IsSeparator(points[i + 1])) {
            const QPoint a = client(points[i]);
            DashedLine(painter, QLine(a, client(points[i + 1])), dash);
            if (OnDrawPolygon)
                OnDrawPolygon(*this, polygon, static_cast<int>(i), painter, a.x(), a.y());
        }
        // The final outline has no separator after it and is closed here, except while its points
        // are still being placed.
        if (last && !selection.DrawingPolygon && i > first)
            DashedLine(painter, QLine(client(points[i]), client(points[first])), dash);
    }
}

void TPictavoView::DrawSelectionOverlay(QPainter& painter)
{
    const bool fromTimer = antsRepaint_;
    // Taken and cleared before any return, so a later paint from another cause cannot pass for a
    // timer repaint.
    antsRepaint_ = false;
    if (!SelectionDrawingEnabled || !selection_)
        return;
    TPVSelection& selection = *selection_;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (selection.Polygon.Shown) {
        const bool rectangle = selection.IsRectangle();
        const QRect box(QPoint(LayerToClientX(selection.Polygon.X1), LayerToClientY(selection.Polygon.Y1)),
                        QPoint(LayerToClientX(selection.Polygon.X2), LayerToClientY(selection.Polygon.Y2)));
        // A finished selection is shown by the edge of its mask; one still being drawn, or one
        // without a mask, by its polygon.
        const bool maskOutline = !selection.Mask.IsEmpty() && !selection.IsDrawing();
        if (maskOutline) {
            if (!(SkipMaskOutlineWhileScrolling && ScrollCounter() > 0)) {
                QElapsedTimer clock;
                clock.start();
                const TPVViewGeometry& g = geometry_;
                // Tracing the mask is the costly part, so it is skipped when the timer asked for
                // the paint and neither position, zoom nor view size has changed.
                if (!outlineValid_ || !fromTimer || outlineGeometry_.ViewX != g.ViewX ||
                    outlineGeometry_.ViewY != g.ViewY || outlineGeometry_.ZoomX != g.ZoomX ||
                    outlineGeometry_.ZoomY != g.ZoomY || outlineGeometry_.ViewWidth != g.ViewWidth ||
                    outlineGeometry_.ViewHeight != g.ViewHeight)
                    BuildMaskOutline();
                // Dashes of four pixels along the diagonals, moved by the phase.
                const QColor colorA = ToQColor(selection.Polygon.AntsColor2);
                const QColor colorB = ToQColor(selection.Polygon.AntsColor1);
                QPen solid(colorA, 1);
                QPen dashes(colorB, 1, Qt::CustomDashLine, Qt::FlatCap);
                dashes.setDashPattern({4, 4});
                const int phase = maskOutlinePhase_ % 8;
                for (const QLine& line : outline_) {
                    if (line.p1() == line.p2()) {
                        // A dash pattern draws nothing along a line of no length: one pixel takes its colour.
                        painter.setPen(QPen((line.x1() + line.y1() + 8 - phase) % 8 < 4 ? colorB : colorA, 1));
                        painter.drawPoint(line.p1());
                        continue;
                    }
                    painter.setPen(solid);
                    painter.drawLine(line);
                    // The offset depends on where the line starts, so separate segments share one
                    // moving pattern. With x1 + y1 of 13 and a phase of 3 it is (13 + 8 - 3) % 8 =
                    // 2. The single-pixel case above uses the same sum, colouring 0 to 3 as dash.
                    dashes.setDashOffset((line.x1() + line.y1() + 8 - phase) % 8);
                    painter.setPen(dashes);
                    painter.drawLine(line);
                }
                if (rectangle)
                    selectionScreenRect_ = QRect(box.topLeft(), box.bottomRight() - QPoint(1, 1));
                // A negative AntsTiming limits drawing to that percentage of the time. At -10, a
                // paint of 30 ms gives an interval of 300 ms, while 15 ms would give 150 and is
                // raised to 210. UpdateAntsTimer() below applies it.
                if (AntsTiming < 0) {
                    const qint64 t = clock.elapsed();
                    antsInterval_ = std::max<int>(210, static_cast<int>(t * 100 / -AntsTiming));
                }
            }
        } else {
            DrawPolygonOutline(painter);
        }
        // The grips disappear while the rectangle is being drawn or moved and return when that
        // ends.
        if (rectangle && (selection.Options & pvsoSizeable) && !selection.RectDrag && !selection.RectMove &&
            selection.MoveState != 0)
            DrawGrips(painter, box);
        if (rectangle)
            DrawSelectionGrid(painter, box.left(), box.top(), box.right(), box.bottom());
    }
    if (rubberShown_) {
        // Inverts the pixels beneath, so the line shows on any picture whatever the pen's colour.
        // It is the last thing drawn before restore() puts the normal mode back.
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLine(rubber_);
    }
    painter.restore();
    UpdateAntsTimer();
}

void TPictavoView::DrawSelectionGrid(QPainter& painter, int x1, int y1, int x2, int y2)
{
    if (SelectionGridColumns <= 1 && SelectionGridRows <= 1)
        return;
    const QRect box(QPoint(x1, y1), QPoint(x2, y2));
    painter.setPen(QPen(ToQColor(library_.Settings().SelectionGridColor), 1));
    for (int k = 1; k < SelectionGridColumns; ++k) {
        const int x = box.left() + static_cast<int>(static_cast<long long>(k) * box.width() / SelectionGridColumns);
        painter.drawLine(x, box.top(), x, box.bottom());
    }
    for (int k = 1; k < SelectionGridRows; ++k) {
        const int y = box.top() + static_cast<int>(static_cast<long long>(k) * box.height() / SelectionGridRows);
        painter.drawLine(box.left(), y, box.right(), y);
    }
}

void TPictavoView::DrawSelectionFill(TPVBitmap& dest, const TPVViewGeometry& g)
{
    // Goes by the selection's own Shown, not the polygon's, so HideSelection() does not take the
    // fill away.
    if (!SelectionDrawingEnabled || !selection_ || !selection_->Shown)
        return;
    TPVMask& mask = selection_->Mask;
    if (mask.IsEmpty())
        return;
    RasterImage* image = dest.GetVclBitmap();
    if (!image)
        return;
    const TPVSelectionOptions options = selection_->Options;
    if (options & pvsoFilled) {
        RasterCanvas& canvas = image->Canvas();
        mask.DrawInverted(canvas, g.OffsetX, g.OffsetY, g.DrawnWidth, g.DrawnHeight, g.BitmapX0, g.BitmapY0,
                          g.ShownWidth, g.ShownHeight);
        // Canvas drawing is finished before PaintOutside() works on the same image, since both
        // options can be on together.
        canvas.FinishDrawing();
    }
    if (options & pvsoMarkOuter)
        mask.PaintOutside(*image, g.OffsetX, g.OffsetY, g.DrawnWidth, g.DrawnHeight, g.BitmapX0, g.BitmapY0,
                          g.ShownWidth, g.ShownHeight, MarkOuterAmount, MarkOuterColor);
}
