/*
 * Turns mouse and key events of the vector view into changes to its objects. A press reads the
 * interaction flags and notes the action in creationKind_, grip_, pickedPoint_ or pickedSegment_.
 * Moves go through DragObjectsTo, which stretches a rubber shape or changes objects at once, and
 * the release builds the object, settles the selection and clears that state. Polylines and angles
 * are added at their first click instead and stay open over several presses through
 * polylineHandle_ and angleHandle_. Mouse positions are client pixels while objects are stored in
 * bitmap pixels of their layer, so the steps convert between the two.
 */
#include "imaging/bitmap.h"
#include "imaging/drag_geometry.h"
#include "imaging/number_helpers.h"
#include "imaging/point_distances.h"
#include "ui/imaging/pictavo_vect.h"
#include "ui/imaging/view_cursors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

// What the left button and the keys do in the vector view: creating objects by dragging or clicking, building
// polylines and angles point by point, measuring, selecting, moving and resizing with grips, and editing the points of
// a polyline. The view's own handling (zoom, scroll, selections) runs first in each handler.

namespace {

// For these kinds the pairing of X with Y matters, so the release must not put their corners in
// order. A line from (10, 50) to (40, 20) would become (10, 20) to (40, 50) and slope the other
// way.
bool KeepsEnds(TPVVObjectKind kind)
{
    return kind == pvokLINE || kind == pvokRULER || kind == pvokPOLYLINE || kind == pvokLINELABEL;
}

// Kinds with two ends and no box: they get grips 1 and 2 but no side grips, and dragging an end
// can snap its angle. A polyline is left out because it is resized by its box.
bool IsLineKind(TPVVObjectKind kind)
{
    return kind == pvokLINE || kind == pvokRULER || kind == pvokLINELABEL;
}

int RoundInt(double value)
{
    return static_cast<int>(Round(value));
}

// Inverted on purpose: the first point replaces all four sides, as min(1000000, 5) and
// max(-1000000, 5) both give 5. This holds while coordinates stay within a million of zero.
constexpr TPVVRect kEmptyBox{1000000, 1000000, -1000000, -1000000};

// Gives null for an empty selection, so callers test the result before use.
TPVVObject* FirstSelected(TPVVectorObjects& objects)
{
    return objects.SelObjectCount() > 0 ? objects.GetObj(objects.GetSelObject(0)) : nullptr;
}

// Swaps each axis by itself, which keeps the box but loses which corner was the first one.
void OrderCorners(TPVVObject& o)
{
    if (o.X1 > o.X2)
        std::swap(o.X1, o.X2);
    if (o.Y1 > o.Y2)
        std::swap(o.Y1, o.Y2);
}

}  // namespace

// ---- Coordinates ----

QPoint TPictavoVect::LayerBitmapToClient(int layer, QPoint bitmap)
{
    // A layer index outside the list falls through to the view's own conversion below, so a
    // default object with an odd layer number still gets a position.
    if (layer >= 0 && layer < Layers().Count())
        return {LayerBitmapToClientX(layer, bitmap.x()), LayerBitmapToClientY(layer, bitmap.y())};
    return {BitmapToClientX(bitmap.x()), BitmapToClientY(bitmap.y())};
}

QPoint TPictavoVect::ClientToLayerBitmap(int layer, QPoint client)
{
    if (layer >= 0 && layer < Layers().Count())
        return {LayerClientToBitmapX(layer, client.x()), LayerClientToBitmapY(layer, client.y())};
    return {ClientToBitmapX(client.x()), ClientToBitmapY(client.y())};
}

QRect TPictavoVect::GetLayerScreenRect(int layer)
{
    // Layer 0 and unknown layers use the rectangle of the drawn image; other layers use their own
    // screen rectangle.
    const TPVViewGeometry& g = Geometry();
    const QRect image(g.OffsetX, g.OffsetY, g.DrawnWidth, g.DrawnHeight);
    if (layer <= 0 || layer >= Layers().Count())
        return image;
    const TPVLayerRect& r = Layers().Layer(layer).ScreenRect;
    // Both corners belong to a QRect built from two points, so {0, 0, -1, -1} is an empty
    // rectangle. A layer with such a rectangle falls back to the image.
    const QRect screen(QPoint(r[0], r[1]), QPoint(r[2], r[3]));
    return screen.isValid() ? screen : image;
}

int TPictavoVect::LayerAtPos(int x, int y)
{
    // Where no layer is found the point counts as layer 0, so the hit tests and pressLayer_ get an
    // index that is not negative.
    const int layer = FindLayerAt(x, y, false);
    return layer < 0 ? 0 : layer;
}

QPoint TPictavoVect::ClampToLayer(QPoint client, int layer)
{
    const QRect r = GetLayerScreenRect(layer);
    // std::clamp needs its lower limit at or below the upper one, which an empty rectangle breaks;
    // the point is then returned as it came.
    if (r.isEmpty())
        return client;
    return {std::clamp(client.x(), r.left(), r.right()), std::clamp(client.y(), r.top(), r.bottom())};
}

// ---- Choosing the item ----

void TPictavoVect::SetMouseInteractVt(TPVMouseInteractVt value)
{
    // Whatever was in progress is dropped before the flags change, because the handlers read the
    // flags and the state together.
    ResetInteraction();
    const TPVMouseInteractVt old = mouseInteractVt_;
    mouseInteractVt_ = ChooseMouseInteractVt(old, value);
    // miUnStampMode only modifies the other items, so it must not count as one here. The measuring
    // items work on the view's own selections and leave its interaction alone; any other item
    // switches it off.
    const TPVMouseInteractVt items = mouseInteractVt_ & ~miUnStampMode;
    if (items & ~(miArea | miLineLen))
        TPictavoView::SetMouseInteract(0);
    // No mouse position is known at this moment, so the hint starts in the middle of the view and
    // follows the mouse from the next move.
    if (mouseInteractVt_ & (miArea | miLineLen)) {
        lastMeasured_ = 0;
        hintActive_ = true;
        ShowMeasureHint(GetViewWidth() / 2, GetViewHeight() / 2);
    } else {
        HideMeasureHint();
        hintActive_ = false;
        hintShown_ = false;
        ClearInteractionHint();
    }
    if ((old & miEditPolyline) || (mouseInteractVt_ & miEditPolyline))
        RepaintObjects();
}

// The counterpart of SetMouseInteractVt: turning on an interaction of the plain view takes away
// the object items, but keeps the measuring items and the unstamp flag. Zero leaves the object
// items as they are.
void TPictavoVect::SetMouseInteract(TPVMouseInteract value)
{
    TPictavoView::SetMouseInteract(value);
    if (value != 0)
        mouseInteractVt_ &= miArea | miLineLen | miUnStampMode;
    ResetInteraction();
}

// Forgets the action in progress without deleting anything. A polyline or angle begun by clicks
// stays among the objects with the points it has, because only its handle is dropped.
void TPictavoVect::ResetInteraction()
{
    hoveredExtended_ = -1;
    creationKind_ = pvokNONE;
    grip_ = 0;
    polylineHandle_ = -1;
    angleHandle_ = -1;
    SetRubber(TRubber::None);
    if (editingHandle_ >= 0) {
        EndTextEdit();
        editingHandle_ = -1;
        RepaintObjects();
    }
}

// ---- Hit tests ----

double TPictavoVect::GetObjDistance(int hobj, int x, int y)
{
    // The point is in bitmap pixels of the object's layer, not in client pixels. A missing object
    // gives -1, which callers must tell apart from 0, a point on the object.
    const TPVVObject* o = objects_.GetObj(hobj);
    if (!o)
        return -1;
    return ObjectDistance(*o, x, y, o->Kind == pvokBITMAP ? objects_.GetBitmapByIndex(o->BitmapIndex) : nullptr);
}

// Returns the nearest visible object on the layer under the client point (x, y), not necessarily
// one that covers it; callers that need a true hit also ask for distance 0. With no candidate the
// result is kAllObjects and the distance is 0, so the handle has to be checked first.
int TPictavoVect::FindObjectAt(int x, int y, bool selectableOnly, double* distance)
{
    const int layer = LayerAtPos(x, y);
    const QPoint p = ClientToLayerBitmap(layer, {x, y});
    const QRect screen = GetLayerScreenRect(layer);
    const QPoint v1 = ClientToLayerBitmap(layer, screen.topLeft()),
                 v2 = ClientToLayerBitmap(layer, screen.bottomRight());
    const std::vector<int>& order = objects_.PaintingOrder();
    int best = kAllObjects;
    double bestDistance = 0;
    // Walks from the topmost object down. With the strict comparison at the end, equal distances
    // go to the upper object: of two boxes that both lie under the mouse, the second has 0 < 0 and
    // loses.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const TPVVObject* o = objects_.GetObj(*it);
        if (!o || o->Layer != static_cast<std::uint32_t>(layer) || !(o->Style & pvosVisible))
            continue;
        if (selectableOnly && !(o->Style & pvosSelectable))
            continue;
        // The object's box first: what lies farther than the nearest so far cannot win.
        int left = std::min(o->X1, o->X2), right = std::max(o->X1, o->X2);
        int top = std::min(o->Y1, o->Y2), bottom = std::max(o->Y1, o->Y2);
        // The stored box of an angle need not hold its arms, so the points are added. An
        // unfinished angle has X1 = 1000000 and X2 = -1000000, which min and max above turn into a
        // huge box, so it goes on to the exact distance.
        if (o->Kind == pvokANGLE)
            for (const QPoint& a : o->AnglePoints)
                if (a.x() != kAnglePointUnset) {
                    left = std::min(left, a.x());
                    right = std::max(right, a.x());
                    top = std::min(top, a.y());
                    bottom = std::max(bottom, a.y());
                }
        // The label may stand away from its line, so its rectangle widens the box; otherwise a
        // click on the label could be ruled out early.
        if (o->Kind == pvokLINELABEL) {
            left = std::min(left, o->LabelRect.Left);
            right = std::max(right, o->LabelRect.Right);
            top = std::min(top, o->LabelRect.Top);
            bottom = std::max(bottom, o->LabelRect.Bottom);
        }
        // Objects wholly outside the part of the layer on screen are passed over, so the nearest
        // object is one whose box is at least partly in view.
        if (!RectsIntersect(left, top, right, bottom, std::min(v1.x(), v2.x()), std::min(v1.y(), v2.y()),
                            std::max(v1.x(), v2.x()), std::max(v1.y(), v2.y())))
            continue;
        // The drawn edge may reach half a pen outside the box, plus one pixel of slack. With pen
        // width 4 this is 3, so a point 10 pixels from the box may be 7 from the object, and it is
        // skipped once something at 7 or nearer is known.
        const double pen = o->PenWidth / 2.0 + 1;
        const double dx = p.x() < left ? left - p.x() : p.x() > right ? p.x() - right : 0;
        const double dy = p.y() < top ? top - p.y() : p.y() > bottom ? p.y() - bottom : 0;
        if (best != kAllObjects && std::hypot(dx, dy) - pen >= bestDistance)
            continue;
        const double d = GetObjDistance(*it, p.x(), p.y());
        if (d < 0)
            continue;
        if (best == kAllObjects || d < bestDistance) {
            best = *it;
            bestDistance = d;
        }
    }
    if (distance)
        *distance = bestDistance;
    return best;
}

// Grip numbers: 1 is the first corner or end, 2 the second, 3 the body, 4 top right, 5 bottom
// left, 6 left, 7 right, 8 top, 9 bottom, and 10 to 12 the points of an angle; 0 means nothing.
// DragObjectsTo, ResizeObj and the cursor table in mouseMoveEvent rely on the same numbers.
// selIndex receives a position in the selection, not an object handle.
int TPictavoVect::FindGripAt(int x, int y, int* selIndex)
{
    if (selIndex)
        *selIndex = kNoObject;
    const int layer = LayerAtPos(x, y);
    TPVVectorDrawer& drawer = Drawer();
    drawer.GripHalfSize = 5;
    const std::vector<int>& selection = objects_.Selection();
    for (std::size_t i = 0; i < selection.size(); ++i) {
        const TPVVObject* o = objects_.GetObj(selection[i]);
        if (!o || o->Layer != static_cast<std::uint32_t>(layer))
            continue;
        const QPoint c1 = LayerBitmapToClient(layer, {o->X1, o->Y1});
        QPoint c2 = LayerBitmapToClient(layer, {o->X2, o->Y2});
        if (o->Kind == pvokBITMAP) {
            // A picture covers whole zoomed pixels.
            const QPoint next = LayerBitmapToClient(layer, {o->X2 + 1, o->Y2 + 1});
            // The edge is the last client pixel before the next bitmap column: if column X2 + 1
            // starts at 20, the grip sits at 19. At 100 percent the plain conversion already gives
            // it.
            if (ZoomX() != 100)
                c2.setX(next.x() - 1);
            if (ZoomY() != 100)
                c2.setY(next.y() - 1);
        }
        // r keeps the order of the ends, so that grip 1 stays with X1, Y1 even on a line drawn
        // backwards; box is the ordered copy for the overlap test.
        const TPVVRect r{c1.x(), c1.y(), c2.x(), c2.y()};
        const QRect box = QRect(QPoint(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom)),
                                QPoint(std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)));
        const QPoint b = ClientToLayerBitmap(layer, {x, y});
        int grip = 0;
        if (o->Kind == pvokANGLE) {
            for (int k = 0; k < 3; ++k) {
                const QPoint a = o->AnglePoints[k];
                if (a.x() == kAnglePointUnset)
                    continue;
                const QPoint c = LayerBitmapToClient(layer, a);
                if (drawer.IsOverGrip(c.x(), c.y(), x, y))
                    grip = 10 + k;
            }
            // The body counts only when no point was hit, so an arm's end can be grabbed although
            // it also lies on the arm.
            if (grip == 0 && GetObjDistance(selection[i], b.x(), b.y()) < 1)
                grip = 3;
        } else if (box.adjusted(-6, -6, 6, 6).intersects(GetLayerScreenRect(layer))) {
            // The ends are tried before the body, since the body test would also succeed at an end
            // and turn a resize into a move.
            if (drawer.IsOverGrip(r.Left, r.Top, x, y))
                grip = 1;
            else if (drawer.IsOverGrip(r.Right, r.Bottom, x, y))
                grip = 2;
            else if (GetObjDistance(selection[i], b.x(), b.y()) < 1)
                grip = 3;
            // These tests are not chained with else, so a later hit replaces an earlier one.
            // Corner and side grips thus win over the body, and on an object so small that grips
            // overlap, the last one that matches is taken.
            if (!IsLineKind(o->Kind)) {
                const int mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
                if (drawer.IsOverGrip(r.Right, r.Top, x, y))
                    grip = 4;
                if (drawer.IsOverGrip(r.Left, r.Bottom, x, y))
                    grip = 5;
                if (drawer.IsOverGrip(r.Left, my, x, y))
                    grip = 6;
                if (drawer.IsOverGrip(r.Right, my, x, y))
                    grip = 7;
                if (drawer.IsOverGrip(mx, r.Top, x, y))
                    grip = 8;
                if (drawer.IsOverGrip(mx, r.Bottom, x, y))
                    grip = 9;
            }
            // The label stands for the second end of its line: grabbing it anywhere drags X2, Y2
            // while the first end stays put.
            if (o->Kind == pvokLINELABEL && b.x() >= o->LabelRect.Left && b.x() <= o->LabelRect.Right &&
                b.y() >= o->LabelRect.Top && b.y() <= o->LabelRect.Bottom)
                grip = 2;
        }
        // The order of these two rules matters. An object that is neither sizeable nor movable
        // goes from grip 2 to 3 and then to 0, while a movable one that cannot be resized moves
        // when its corner is dragged.
        if (grip != 0 && !(o->Style & pvosSizeable))
            grip = 3;
        if (grip == 3 && !(o->Style & pvosMovable))
            grip = 0;
        // The first selected object with a hit wins; one that ends at 0 lets the search go on.
        if (grip != 0) {
            if (selIndex)
                *selIndex = static_cast<int>(i);
            return grip;
        }
    }
    return 0;
}

// Runs on the press when SelectOnMouseDown is set, and on the release otherwise. A press on an
// object already selected is put off to the release, because it may start a drag of the whole
// selection. With three objects selected, dragging one moves all three, while a plain click on it
// leaves just that one selected.
void TPictavoVect::SelectAtPoint(Qt::KeyboardModifiers modifiers, int x, int y, bool onPress)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    const int hobj = FindObjectAt(x, y, true);
    auto deselectAll = [&](int except) {
        // Goes through a copy, so a selection changed during the notices cannot upset the loop.
        for (int h : std::vector<int>(objects_.Selection()))
            if (h != except)
                DoUserDeselectObject(h);
        // This clears the excepted object too; the exception only spares it the notice, and the
        // caller has to select it again.
        objects_.UnSelAllObjects();
    };
    if (hobj == kAllObjects) {
        if (!shift)
            deselectAll(kNoObject);
    } else if (objects_.IsSelObject(hobj) && SelectOnMouseDown && onPress) {
        // Nothing changes yet; mouseReleaseEvent sees the flag and calls again with onPress false
        // if the mouse did not drag.
        pressOnSelected_ = true;
    } else if (!objects_.IsSelObject(hobj)) {
        if (!shift)
            deselectAll(kNoObject);
        objects_.AddSelObjectNotify(hobj);
        DoUserSelectObject(hobj);
    } else if (shift) {
        // The notice goes out while the object is still selected, whereas a newly selected object
        // is added before its notice.
        DoUserDeselectObject(hobj);
        objects_.RemoveSelObject(hobj);
    } else {
        deselectAll(hobj);
        objects_.AddSelObjectNotify(hobj);
    }
    RepaintObjects();
}

// ---- Changing objects ----

void TPictavoVect::MoveObj(int hobj, int dx, int dy)
{
    // Shifting the box is enough for a polyline, whose points are stored in their own coordinates
    // and mapped onto the box. An angle holds real positions, so its points move too, except those
    // still marked unset.
    TPVVObject* o = objects_.GetObj(hobj);
    if (!o)
        return;
    o->X1 += dx;
    o->X2 += dx;
    o->Y1 += dy;
    o->Y2 += dy;
    if (o->Kind == pvokANGLE)
        for (QPoint& a : o->AnglePoints)
            if (a.x() != kAnglePointUnset)
                a += QPoint(dx, dy);
}

// Adds the signed steps to the edges and lets them cross; the release puts the corners in order.
// With keepAspect the other dimension follows from the proportions in DragStartRect, which must
// have been stored at the press. Using the start size keeps rounding from building up over many
// steps.
void TPictavoVect::ResizeObj(int hobj, int dLeft, int dTop, int dRight, int dBottom, bool keepAspect, int grip)
{
    TPVVObject* o = objects_.GetObj(hobj);
    if (!o)
        return;
    o->X1 += dLeft;
    o->Y1 += dTop;
    o->X2 += dRight;
    o->Y2 += dBottom;
    if (!keepAspect)
        return;
    const int w0 = o->DragStartRect.Right - o->DragStartRect.Left;
    const int h0 = o->DragStartRect.Bottom - o->DragStartRect.Top;
    // Corner and side grips let the width decide the height.
    if (grip == 1 || grip == 2 || grip == 4 || grip == 5 || grip == 6 || grip == 7) {
        // A start width of zero would divide by zero, and a zero product would collapse the
        // height; in both cases the free resize stands. The product is taken in 64 bits so it
        // cannot overflow an int.
        if (w0 == 0 || static_cast<long long>(o->X2 - o->X1) * h0 == 0)
            return;
        // Starting from 200 by 100, a width of 300 gives 300 * 100 / 200 = 150 as the new height.
        const int g = RoundInt(static_cast<double>(o->X2 - o->X1) * h0 / w0);
        // The top grips hold the bottom edge still, the others hold the top edge.
        if (grip == 1 || grip == 4)
            o->Y1 = o->Y2 - g;
        else
            o->Y2 = o->Y1 + g;
    } else if (grip == 8 || grip == 9) {
        // For the top and bottom grips the height decides the width. Grip 8 holds the right edge
        // still and grip 9 the left one.
        if (h0 == 0 || static_cast<long long>(o->Y2 - o->Y1) * w0 == 0)
            return;
        const int g = RoundInt(static_cast<double>(o->Y2 - o->Y1) * w0 / h0);
        if (grip == 8)
            o->X1 = o->X2 - g;
        else
            o->X2 = o->X1 + g;
    }
}

void TPictavoVect::AddPolylinePoint(int hobj, int x, int y)
{
    TPVVObject* o = objects_.GetObj(hobj);
    if (!o)
        return;
    // A repeat of the last point is dropped. The second press of a double click usually falls on
    // the point just placed and so adds no point before the polyline is finished.
    if (!o->Points.empty() && o->Points.back() == QPoint(x, y))
        return;
    // A drag adds a point for each move, so room is at least doubled when it runs out: a full list
    // of 6 gets space for 14.
    if (o->Points.size() == o->Points.capacity())
        o->Points.reserve(2 * (o->Points.size() + 1));
    o->Points.push_back({x, y});
    o->X1 = std::min(o->X1, x);
    o->Y1 = std::min(o->Y1, y);
    o->X2 = std::max(o->X2, x);
    o->Y2 = std::max(o->Y2, y);
    // Drawn box and stored box are kept equal while the polyline is being built, so its points map
    // onto the box one to one.
    o->PointsLeft = o->X1;
    o->PointsTop = o->Y1;
    o->PointsRight = o->X2;
    o->PointsBottom = o->Y2;
}

// Needed after points have moved or gone. It measures the points twice, as drawn and as stored,
// and replaces both boxes together so the scale between them survives. If stored 0 to 10 is drawn
// over 0 to 20 and the end moves to 15, it is drawn at 30; the new boxes are 0 to 15 and 0 to 30,
// still a factor of two.
void TPictavoVect::UpdatePolylineBounds(TPVVObject& o)
{
    if (o.Points.empty())
        return;
    TPVVRect drawn = kEmptyBox, stored = kEmptyBox;
    for (const QPoint& p : o.Points) {
        const QPoint d = PolylinePointInBox(o, p);
        drawn = {std::min(drawn.Left, d.x()), std::min(drawn.Top, d.y()), std::max(drawn.Right, d.x()),
                 std::max(drawn.Bottom, d.y())};
        stored = {std::min(stored.Left, p.x()), std::min(stored.Top, p.y()), std::max(stored.Right, p.x()),
                  std::max(stored.Bottom, p.y())};
    }
    // Written only after the loop, since PolylinePointInBox maps points through the boxes the
    // object has now.
    o.X1 = drawn.Left;
    o.Y1 = drawn.Top;
    o.X2 = drawn.Right;
    o.Y2 = drawn.Bottom;
    o.PointsLeft = stored.Left;
    o.PointsTop = stored.Top;
    o.PointsRight = stored.Right;
    o.PointsBottom = stored.Bottom;
}

void TPictavoVect::FinishPolyline()
{
    // The handle and the creation kind are cleared before any notice goes out, so a handler finds
    // the view idle. This also happens when the object no longer exists.
    TPVVObject* o = objects_.GetObj(polylineHandle_);
    const int hobj = polylineHandle_;
    polylineHandle_ = -1;
    creationKind_ = pvokNONE;
    SetRubber(TRubber::None);
    if (!o)
        return;
    // The default object takes over the box, which gives its size to an object later placed with a
    // plain click.
    TPVVObject& d = objects_.DefaultObject();
    d.X1 = o->X1;
    d.Y1 = o->Y1;
    d.X2 = o->X2;
    d.Y2 = o->Y2;
    objects_.AddSelObjectNotify(hobj);
    MarkObjectsChanged();
    DoVectorialChanged();
    DoNewObject(hobj);
    RepaintObjects();
}

// ---- Rubber shapes ----

void TPictavoVect::SetRubber(TRubber rubber)
{
    // Only a change from none to none is skipped. Setting the same shape again must still repaint,
    // because callers have moved rubberEnd_ in the meantime.
    if (rubber_ == TRubber::None && rubber == TRubber::None)
        return;
    rubber_ = rubber;
    viewport()->update();
}

void TPictavoVect::OffsetMouseHistory(int dx, int dy)
{
    TPictavoView::OffsetMouseHistory(dx, dy);
    // The picture moved by (dx, dy) under the mouse: the points that stand for places on it move back with it.
    const QPoint shift(dx, dy);
    // Drags are measured from pressPos_, so this makes them grow with the scroll: if it goes from
    // 100 to 80 while the mouse rests at 300, the distance rises from 200 to 220.
    pressPos_ -= shift;
    rubberEnd_ -= shift;
    lastPolylinePoint_ -= shift;
}

void TPictavoVect::DrawRubberShape(QPainter& painter)
{
    if (rubber_ == TRubber::None)
        return;
    // Drawn inverted over the picture, as a pen in "not" mode shows it.
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    // White in difference mode gives 255 minus the colour below, so a grey of 200 shows as 55.
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    // The open polyline continues from its last point. For an angle the move handler has already
    // put pressPos_ on the last point placed.
    const QPoint from = rubber_ == TRubber::PolylineLine ? lastPolylinePoint_ : pressPos_;
    switch (rubber_) {
    case TRubber::Line:
    case TRubber::PolylineLine:
    case TRubber::Angle: painter.drawLine(from, rubberEnd_); break;
    case TRubber::Box:
        // The corners are put in order so that a drag to the left or upwards also gives a valid
        // rectangle.
        painter.drawRect(QRect(QPoint(std::min(from.x(), rubberEnd_.x()), std::min(from.y(), rubberEnd_.y())),
                               QPoint(std::max(from.x(), rubberEnd_.x()), std::max(from.y(), rubberEnd_.y()))));
        break;
    case TRubber::Ellipse:
        painter.drawEllipse(QRect(QPoint(std::min(from.x(), rubberEnd_.x()), std::min(from.y(), rubberEnd_.y())),
                                  QPoint(std::max(from.x(), rubberEnd_.x()), std::max(from.y(), rubberEnd_.y()))));
        break;
    default: break;
    }
    // The ruler is drawn after the restore, with the painter's former settings and not inverted.
    painter.restore();
    if (rubber_ == TRubber::Ruler)
        DrawRubberRuler(painter, pressPos_, rubberEnd_);
}

// ---- Press ----

void TPictavoVect::mousePressEvent(QMouseEvent* event)
{
    TPictavoView::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool dbl = event->type() == QEvent::MouseButtonDblClick;
    // Remembered so that the first move after a double click is ignored.
    doubleClick_ = dbl;
    // Drags clamp to this layer, even when the mouse later passes over another one.
    pressLayer_ = LayerAtPos(pos.x(), pos.y());
    const QPoint clamped = ClampToLayer(pos, pressLayer_);
    if (event->button() != Qt::LeftButton || IsEmpty())
        return;
    leftDown_ = true;
    moved_ = false;
    pressOnSelected_ = false;
    if (editingHandle_ >= 0) {
        EndTextEdit();
        editingHandle_ = -1;
        RepaintObjects();
    }
    pickedSegment_ = -1;
    pickedPoint_ = -1;
    // The release closes this change. Between the clicks of a polyline or angle creationKind_
    // stays set, so the later clicks do not begin another.
    if (creationKind_ == pvokNONE)
        BeginObjectChange();
    pressPos_ = pos;
    TPVVObject& d = objects_.DefaultObject();
    const TPVMouseInteractVt mi = mouseInteractVt_;
    const bool snap = mods & (Qt::ControlModifier | Qt::AltModifier);
    // The order of the tests settles which item wins if several flags are set. The kinds chosen
    // here by creationKind_ alone get no object yet; the release adds it once its size is known.
    if (mi & (miPutLine | miDragLen))
        creationKind_ = pvokLINE;
    else if (mi & miPutLineLabel)
        creationKind_ = pvokLINELABEL;
    else if (mi & miPutRuler)
        creationKind_ = pvokRULER;
    else if (mi & miPutBox)
        creationKind_ = pvokBOX;
    else if (mi & miPutEllipse)
        creationKind_ = pvokELLIPSE;
    else if (mi & miPutBitmap)
        creationKind_ = pvokBITMAP;
    else if (mi & miPutText)
        creationKind_ = pvokTEXT;
    else if (mi & miPutMemo)
        creationKind_ = pvokMEMO;
    else if (mi & miPutExtendedObject)
        creationKind_ = pvokEXTENDED;
    else if ((mi & miPutAngle) && !dbl) {
        const int layer = static_cast<int>(d.Layer);
        // An angle takes three clicks: an arm's end, the vertex, the other end. The first click
        // adds the object with the other two points marked unset.
        if (angleHandle_ < 0) {
            creationKind_ = pvokANGLE;
            TPVVObject templ = d;
            templ.Kind = pvokANGLE;
            templ.AnglePoints[0] = ClientToLayerBitmap(layer, pos);
            templ.AnglePoints[1] = templ.AnglePoints[2] = QPoint(kAnglePointUnset, 0);
            templ.X1 = templ.Y1 = 1000000;
            templ.X2 = templ.Y2 = -1000000;
            angleHandle_ = objects_.AddNewObject(templ);
            if (TPVVObject* a = objects_.GetObj(angleHandle_)) {
                a->X1 = a->Y1 = 1000000;
                a->X2 = a->Y2 = -1000000;
            }
            objects_.UnSelAllObjects();
            MarkObjectsChanged();
            SetRubber(TRubber::Angle);
            RepaintObjects();
        } else if (TPVVObject* a = objects_.GetObj(angleHandle_)) {
            // The next free point: 1 while the vertex is unset, then 2.
            const int placed = a->AnglePoints[1].x() == kAnglePointUnset ? 1 : 2;
            QPoint point = ClientToLayerBitmap(static_cast<int>(a->Layer), pos);
            // Snapping is measured from the point placed before. pressPos_ then moves to the
            // snapped position so that the rubber arm starts where the point really is.
            if (snap) {
                int px = point.x(), py = point.y();
                SnapLineAngle(a->AnglePoints[placed - 1].x(), a->AnglePoints[placed - 1].y(), px, py);
                point = QPoint(px, py);
                pressPos_ = LayerBitmapToClient(static_cast<int>(a->Layer), point);
            }
            a->AnglePoints[placed] = point;
            if (placed == 2) {
                const QPoint v = a->AnglePoints[1];
                // The box is centred on the vertex. With ends (10, 40) and (50, 30) and vertex
                // (20, 60), hw is |20 - 50| = 30 and hh is |60 - 40| = 20, giving -10 to 50 across
                // and 40 to 80 down.
                const int hw = std::abs(v.x() - std::max(a->AnglePoints[0].x(), a->AnglePoints[2].x()));
                const int hh = std::abs(v.y() - std::max(a->AnglePoints[0].y(), a->AnglePoints[2].y()));
                a->X1 = v.x() - hw;
                a->X2 = v.x() + hw;
                a->Y1 = v.y() - hh;
                a->Y2 = v.y() + hh;
                d.X1 = a->X1;
                d.Y1 = a->Y1;
                d.X2 = a->X2;
                d.Y2 = a->Y2;
                const int hobj = angleHandle_;
                // Cleared before the notices, so the angle counts as finished for the handlers and
                // for the release that follows.
                angleHandle_ = -1;
                creationKind_ = pvokNONE;
                SetRubber(TRubber::None);
                objects_.AddSelObjectNotify(hobj);
                MarkObjectsChanged();
                DoVectorialChanged();
                DoNewObject(hobj);
            }
            RepaintObjects();
        }
    } else if (mi & miPutPolyLine) {
        const int layer = static_cast<int>(d.Layer);
        // The first click adds the object and its first point, and each later click adds one more.
        // Points come from the clamped position, so a polyline stays inside its layer.
        if (polylineHandle_ < 0) {
            creationKind_ = pvokPOLYLINE;
            TPVVObject templ = d;
            templ.Kind = pvokPOLYLINE;
            templ.Points.clear();
            templ.X1 = templ.Y1 = 1000000;
            templ.X2 = templ.Y2 = -1000000;
            // The inverted box in the template lets the first point set all four sides.
            polylineHandle_ = objects_.AddNewObject(templ);
            const QPoint b = ClientToLayerBitmap(layer, clamped);
            AddPolylinePoint(polylineHandle_, b.x(), b.y());
            lastPolylinePoint_ = clamped;
            objects_.UnSelAllObjects();
            MarkObjectsChanged();
        } else {
            QPoint point = clamped;
            if (snap) {
                int px = point.x(), py = point.y();
                // Snaps in client pixels against lastPolylinePoint_, the same way as the rubber
                // line in mouseMoveEvent, so the point lands where the line showed it.
                SnapLineAngle(lastPolylinePoint_.x(), lastPolylinePoint_.y(), px, py);
                point = QPoint(px, py);
            }
            const QPoint b = ClientToLayerBitmap(layer, point);
            AddPolylinePoint(polylineHandle_, b.x(), b.y());
            lastPolylinePoint_ = point;
            if (dbl)
                FinishPolyline();
        }
        RepaintObjects();
    } else if (mi & miEditPolyline) {
        pickedPoint_ = -1;
        if (objects_.SelObjectCount() == 1)
            if (const TPVVObject* o = FirstSelected(objects_); o && o->Kind == pvokPOLYLINE) {
                // ScreenPoints are client pixels, so the 3 pixel reach stays the same at every
                // zoom. The first point within reach is taken.
                for (std::size_t i = 0; i < o->ScreenPoints.size(); ++i)
                    if (std::abs(o->ScreenPoints[i].x() - clamped.x()) <= 3 &&
                        std::abs(o->ScreenPoints[i].y() - clamped.y()) <= 3) {
                        pickedPoint_ = static_cast<int>(i);
                        break;
                    }
                // Points go before segments: next to a corner the press drags the point instead of
                // adding a new one.
                if (pickedPoint_ < 0) {
                    const auto& sp = o->ScreenPoints;
                    const std::size_t n = sp.size();
                    // An open line of 4 points has 3 segments, i from 0 to 2. A closed one has a
                    // fourth, i = 3, which the remainder leads back to point 0.
                    for (std::size_t i = 0; i + 1 < n + (o->Closed ? 1 : 0) && n >= 2; ++i) {
                        const QPoint a = sp[i], b = sp[(i + 1) % n];
                        if (PointToSegmentDistance(clamped.x(), clamped.y(), a.x(), a.y(), b.x(), b.y()) < 1.5) {
                            pickedSegment_ = static_cast<int>(i);
                            break;
                        }
                    }
                }
            }
    } else if (mi & miObjectSelect) {
        if (dbl) {
            double distance = 0;
            const int hobj = FindObjectAt(pos.x(), pos.y(), true, &distance);
            if (hobj >= 0) {
                if (OnObjectDblClick)
                    OnObjectDblClick(*this, hobj);
                // Looked up after the handler has run, since the handler may have removed the
                // object.
                const TPVVObject* o = objects_.GetObj(hobj);
                // FindObjectAt also returns objects that are merely near, so distance 0 makes sure
                // the double click fell on the text itself.
                if (o && (o->Kind == pvokTEXT || o->Kind == pvokMEMO) && distance == 0) {
                    const bool was = objects_.IsSelObject(hobj);
                    for (int h : std::vector<int>(objects_.Selection()))
                        if (h != hobj)
                            DoUserDeselectObject(h);
                    objects_.UnSelAllObjects();
                    objects_.AddSelObjectNotify(hobj);
                    if (!was)
                        DoUserSelectObject(hobj);
                    // The release of this double click is then ignored and does not act on the
                    // selection.
                    leftDown_ = false;
                    EditObject(hobj);
                }
            }
        } else {
            // A press on a resize grip leaves the selection alone. On the body or on empty ground
            // the selection is settled first and the grip looked up again, so one press can both
            // select an object and begin to drag it.
            grip_ = FindGripAt(pos.x(), pos.y());
            if ((grip_ == 0 || grip_ == 3) && SelectOnMouseDown) {
                SelectAtPoint(mods, pos.x(), pos.y(), true);
                grip_ = FindGripAt(pos.x(), pos.y());
            }
            // Start boxes for the proportions in ResizeObj and for snapping line ends, taken for
            // the whole selection because all of it is dragged together.
            if (grip_ != 0)
                for (int h : objects_.Selection())
                    if (TPVVObject* o = objects_.GetObj(h))
                        o->DragStartRect = {o->X1, o->Y1, o->X2, o->Y2};
        }
    }
    if ((mi & miDragLen) && creationKind_ == pvokLINE) {
        // The hint shows the length while the button is held; the press measures the pixel under it.
        hintActive_ = true;
        lastMeasured_ = 0;
        ShowMeasureHint(pos.x(), pos.y());
    }
    // For creation items the end starts equal to pressPos_; the release takes that equality as a
    // click without a drag.
    rubberEnd_ = (mi & (miPutPolyLine | miEditPolyline)) ? clamped : pos;
    dragTotalX_ = dragTotalY_ = 0;
}

void TPictavoVect::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click is a press that carries the double-click state.
    mousePressEvent(event);
}

// ---- Move ----

void TPictavoVect::mouseMoveEvent(QMouseEvent* event)
{
    // A slight movement right after a double click would otherwise count as a drag.
    if (doubleClick_) {
        doubleClick_ = false;
        return;
    }
    const bool dragLen = (mouseInteractVt_ & miDragLen) && creationKind_ == pvokLINE && leftDown_;
    // Hidden while the view handles the move and shown again below at the new place. While a
    // length is being dragged the hint stays up and DragObjectsTo redraws it.
    if (!dragLen)
        HideMeasureHint();
    TPictavoView::mouseMoveEvent(event);
    const QPoint raw = event->position().toPoint();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool snap = mods & (Qt::ControlModifier | Qt::AltModifier);
    // A move event on the spot of the press is no drag; moved_ stays false and the release can
    // still count as a click.
    if (leftDown_ && raw == pressPos_)
        return;
    lastMouse_ = raw;
    if (leftDown_) {
        DragObjectsTo(raw, mods, true);
    } else {
        if (polylineHandle_ >= 0) {
            int x = raw.x(), y = raw.y();
            if (snap)
                SnapLineAngle(lastPolylinePoint_.x(), lastPolylinePoint_.y(), x, y);
            rubberEnd_ = QPoint(x, y);
            SetRubber(TRubber::PolylineLine);
        } else if (angleHandle_ >= 0) {
            rubberEnd_ = raw;
            if (const TPVVObject* a = objects_.GetObj(angleHandle_)) {
                // The arm being drawn starts at the last point placed. Its client position is
                // worked out again on each move, so it stays right after scrolling or zooming.
                const int last = a->AnglePoints[1].x() == kAnglePointUnset ? 0 : 1;
                pressPos_ = LayerBitmapToClient(static_cast<int>(a->Layer), a->AnglePoints[last]);
            }
            SetRubber(TRubber::Angle);
        } else if (OnObjectOver) {
            const int hobj = FindObjectAt(raw.x(), raw.y(), false);
            if (hobj >= 0)
                OnObjectOver(*this, hobj);
        }
        if (mouseInteractVt_ & miEditPolyline) {
            int cursor = -1;
            if (objects_.SelObjectCount() == 1)
                if (const TPVVObject* o = FirstSelected(objects_); o && o->Kind == pvokPOLYLINE) {
                    // With Ctrl held the cursor shows a minus, because releasing the button there
                    // removes the point.
                    for (const QPoint& sp : o->ScreenPoints)
                        if (std::abs(sp.x() - raw.x()) <= 3 && std::abs(sp.y() - raw.y()) <= 3)
                            cursor = (mods & Qt::ControlModifier) ? crViewCross3Minus : crViewMove;
                    const std::size_t n = o->ScreenPoints.size();
                    // Searched only when no point is near, the same precedence as on the press.
                    // The plus tells that a click here adds a point.
                    for (std::size_t i = 0; cursor < 0 && n >= 2 && i + 1 < n + (o->Closed ? 1 : 0); ++i) {
                        const QPoint a = o->ScreenPoints[i], b = o->ScreenPoints[(i + 1) % n];
                        if (PointToSegmentDistance(raw.x(), raw.y(), a.x(), a.y(), b.x(), b.y()) < 1.5)
                            cursor = crViewCross3Plus;
                    }
                }
            if (cursor < 0)
                RestoreCursor();
            else
                SetTempCursor(cursor, true);
        } else if (mouseInteractVt_ & miObjectSelect) {
            // Indexed by the grip number from FindGripAt; entry 0 is a filler, as 0 restores the
            // cursor. A new grip number needs an entry here and a wider limit below.
            static constexpr int kGripCursors[13] = {-1,          crViewMove2, crViewMove2, crViewMove,  crViewMove1,
                                                     crViewMove1, crViewMoveX, crViewMoveX, crViewMoveY, crViewMoveY,
                                                     crViewMove1, crViewMove1, crViewMove1};
            const int g = FindGripAt(raw.x(), raw.y());
            if (g <= 0 || g > 12)
                RestoreCursor();
            else
                SetTempCursor(kGripCursors[g], true);
        }
    }
    if (!dragLen)
        ShowMeasureHint(lastMouse_.x(), lastMouse_.y());
    // The hovered object matters only to plug-in objects, which hear the mouse enter, move and leave.
    const auto& order = objects_.PaintingOrder();
    // Saves the hit test when no plug-in object exists. An object already hovered keeps it going
    // so that its leave is still reported.
    const bool plugIns = hoveredExtended_ >= 0 || std::any_of(order.begin(), order.end(), [&](int h) {
                             const TPVVObject* o = objects_.GetObj(h);
                             return o && o->Kind == pvokEXTENDED && o->ExtendedObject;
                         });
    if (creationKind_ == pvokNONE && plugIns) {
        const int over = FindObjectAt(raw.x(), raw.y(), false);
        // Any value other than 0 means outside, so with nothing found nothing is hovered.
        // FindObjectAt gives the nearest object, and only distance 0 puts the mouse on it.
        double distance = 1;
        if (over >= 0)
            distance = GetObjDistance(over, ClientToLayerBitmap(LayerAtPos(raw.x(), raw.y()), raw).x(),
                                      ClientToLayerBitmap(LayerAtPos(raw.x(), raw.y()), raw).y());
        const int hovered = over >= 0 && distance == 0 ? over : -1;
        // The old object hears the leave before the new one hears the enter. The handle is -1 in
        // between and stays so over an object that is not a plug-in.
        if (hovered != hoveredExtended_) {
            if (TPVVObject* old = objects_.GetObj(hoveredExtended_ >= 0 ? hoveredExtended_ : kNoObject))
                if (old->ExtendedObject)
                    old->ExtendedObject->MouseLeave();
            hoveredExtended_ = -1;
            if (TPVVObject* now = objects_.GetObj(hovered >= 0 ? hovered : kNoObject))
                if (now->Kind == pvokEXTENDED && now->ExtendedObject) {
                    now->ExtendedObject->MouseEnter();
                    hoveredExtended_ = hovered;
                }
        }
        // Sent on the move that entered the object as well, right after the enter.
        if (TPVVObject* now = objects_.GetObj(hoveredExtended_ >= 0 ? hoveredExtended_ : kNoObject))
            if (now->ExtendedObject)
                now->ExtendedObject->MouseMove(mods, raw);
    }
}

// ---- Dragging ----

void TPictavoVect::ScrollTowardsMouse(bool scroll)
{
    // A drag step that itself comes from a scroll passes false, so a scroll does not set off
    // another from inside.
    if (!scroll)
        return;
    AutoScrollToMouse();
    // While the mouse rests outside the picture the timer goes on scrolling, and the drag with it.
    FollowMouseForScroll();
}

// Called when the picture scrolled under a resting mouse. Creating, grip and point drags take
// another step, while a selection box waits for the next real move.
void TPictavoVect::AutoScrollDragTo(QPoint p, Qt::KeyboardModifiers modifiers)
{
    // The view's own drags (the selections that the measuring items measure) go on as in any view.
    TPictavoView::AutoScrollDragTo(p, modifiers);
    // The mouse rests where it was, over the part of the picture that the scroll brought there.
    if (leftDown_ && (creationKind_ != pvokNONE || grip_ != 0 || pickedPoint_ >= 0))
        DragObjectsTo(p, modifiers, false);
}

// One step of a drag, for a real move or a scroll. The branches go by precedence: creating, then a
// grip, then a polyline point, then the selection box. Creation mostly updates the rubber shape,
// while the grip and point branches change the objects straight away.
void TPictavoVect::DragObjectsTo(QPoint raw, Qt::KeyboardModifiers mods, bool scroll)
{
    const bool dragLen = (mouseInteractVt_ & miDragLen) && creationKind_ == pvokLINE;
    const bool snap = mods & (Qt::ControlModifier | Qt::AltModifier);
    // Creation and point drags stay inside the layer that was pressed. Grip drags and the
    // selection box use the raw position and may leave it.
    const QPoint pos = ClampToLayer(raw, pressLayer_);
    TPVVObject& d = objects_.DefaultObject();
    if (creationKind_ != pvokNONE && creationKind_ != pvokANGLE && creationKind_ != pvokPOLYLINE &&
        !(d.Style & pvosSizeable)) {
        moved_ = true;
        ScrollTowardsMouse(scroll);
        // An object of fixed size is not stretched but carried along: both ends follow the mouse,
        // so the release finds them equal and places the object there at its default size.
        pressPos_ = pos;
        rubberEnd_ = pos;
    } else if (creationKind_ != pvokNONE) {
        moved_ = true;
        ScrollTowardsMouse(scroll);
        switch (creationKind_) {
        case pvokLINE:
        case pvokLINELABEL: {
            int x = pos.x(), y = pos.y();
            if (snap)
                SnapLineAngle(pressPos_.x(), pressPos_.y(), x, y);
            rubberEnd_ = QPoint(x, y);
            SetRubber(TRubber::Line);
            if (dragLen)
                RedrawMeasureHint(raw.x(), raw.y());
            break;
        }
        case pvokBOX:
        case pvokELLIPSE:
        case pvokEXTENDED: {
            QPoint end = pos;
            if (snap) {
                const int dx = end.x() - pressPos_.x(), dy = end.y() - pressPos_.y();
                // The larger movement sets both sides: 30 across and 50 down give a square of 50.
                const int v = std::abs(dx) > std::abs(dy) ? dx : dy;
                end = pressPos_ + QPoint(v, v);
            }
            rubberEnd_ = end;
            SetRubber(creationKind_ == pvokELLIPSE ? TRubber::Ellipse : TRubber::Box);
            break;
        }
        case pvokBITMAP: {
            QPoint end = pos;
            TPVBitmap* picture = objects_.GetBitmapByIndex(d.BitmapIndex);
            // The width decides and the mouse's height is ignored: a picture of 400 by 300 drawn
            // 200 wide becomes 200 * 300 / 400 = 150 high. The width test guards the division.
            if (((mods & Qt::AltModifier) || d.KeepAspect) && picture && picture->GetWidth() > 0)
                end.setY(pressPos_.y() + RoundInt(static_cast<double>(end.x() - pressPos_.x()) * picture->GetHeight() /
                                                  picture->GetWidth()));
            rubberEnd_ = end;
            SetRubber(TRubber::Box);
            break;
        }
        case pvokTEXT:
        case pvokMEMO:
            rubberEnd_ = pos;
            SetRubber(TRubber::Box);
            break;
        case pvokRULER: {
            int x = pos.x(), y = pos.y();
            if (snap)
                SnapLineAngle(pressPos_.x(), pressPos_.y(), x, y);
            rubberEnd_ = QPoint(x, y);
            SetRubber(TRubber::Ruler);
            break;
        }
        case pvokPOLYLINE: {
            // Dragging draws freehand: every step adds a point to the object itself, with no
            // rubber shape.
            const QPoint b = ClientToLayerBitmap(static_cast<int>(d.Layer), pos);
            AddPolylinePoint(polylineHandle_, b.x(), b.y());
            lastPolylinePoint_ = pos;
            RepaintObjects();
            break;
        }
        case pvokANGLE:
            rubberEnd_ = pos;
            RepaintObjects();
            break;
        default: break;
        }
    } else if (grip_ != 0) {
        // The notice has to come before the objects are touched, and it is sent on each step of
        // the drag.
        DoBeforeVectorialChanged();
        moved_ = true;
        ScrollTowardsMouse(scroll);
        QPoint p = raw;
        TPVVObject* first = FirstSelected(objects_);
        // Snaps the dragged end around the other end. The end's wanted position is its start plus
        // the mouse movement; the snapped result is turned back into a mouse position, so the
        // common code below needs no special case. The first selected object sets the snap for the
        // whole selection.
        if (first && IsLineKind(first->Kind) && snap && (grip_ == 1 || grip_ == 2)) {
            const int layer = static_cast<int>(first->Layer);
            const QPoint other = grip_ == 1 ? QPoint(first->X2, first->Y2) : QPoint(first->X1, first->Y1);
            const QPoint start = grip_ == 1 ? QPoint(first->DragStartRect.Left, first->DragStartRect.Top)
                                            : QPoint(first->DragStartRect.Right, first->DragStartRect.Bottom);
            const QPoint pressBitmap = ClientToLayerBitmap(layer, pressPos_);
            QPoint target = ClientToLayerBitmap(layer, raw) - pressBitmap + start;
            int tx = target.x(), ty = target.y();
            SnapLineAngle(other.x(), other.y(), tx, ty);
            p = LayerBitmapToClient(layer, QPoint(tx, ty) - start + pressBitmap);
        }
        const int tx = RoundInt((p.x() - pressPos_.x()) * 100.0 / ZoomX());
        const int ty = RoundInt((p.y() - pressPos_.y()) * 100.0 / ZoomY());
        // The step is the new rounded total less the old one. At 400 percent a move of one client
        // pixel is 0.25; rounding each step would give 0 for ever, while the total reaches 1 after
        // four.
        const int stepX0 = tx - dragTotalX_, stepY0 = ty - dragTotalY_;
        dragTotalX_ = tx;
        dragTotalY_ = ty;
        // Only where the objects were and where they go is drawn again.
        const QRect before = SelectedObjectsRect();
        // Uses a copy because a handler of OnObjectMoveResize may change the selection during the
        // loop.
        for (int h : std::vector<int>(objects_.Selection())) {
            TPVVObject* o = objects_.GetObj(h);
            if (!o)
                continue;
            // Fresh copies of the step for each object, so the amounts used for one do not carry
            // over to the next.
            int sx = stepX0, sy = stepY0;
            const bool keep = (mods & Qt::AltModifier) || o->KeepAspect;
            if (OnObjectMoveResize)
                OnObjectMoveResize(*this, h, grip_, sx, sy);
            if (o->Style & pvosSizeable) {
                // Each grip moves just the edges it sits on, in the order left, top, right,
                // bottom; the angle grips shift a single point.
                switch (grip_) {
                case 1: ResizeObj(h, sx, sy, 0, 0, keep, 1); break;
                case 2: ResizeObj(h, 0, 0, sx, sy, keep, 2); break;
                case 4: ResizeObj(h, 0, sy, sx, 0, keep, 4); break;
                case 5: ResizeObj(h, sx, 0, 0, sy, keep, 5); break;
                case 6: ResizeObj(h, sx, 0, 0, 0, keep, 6); break;
                case 7: ResizeObj(h, 0, 0, sx, 0, keep, 7); break;
                case 8: ResizeObj(h, 0, sy, 0, 0, keep, 8); break;
                case 9: ResizeObj(h, 0, 0, 0, sy, keep, 9); break;
                case 10:
                case 11:
                case 12:
                    if (o->AnglePoints[grip_ - 10].x() != kAnglePointUnset)
                        o->AnglePoints[grip_ - 10] += QPoint(sx, sy);
                    break;
                default: break;
                }
            }
            // Moving depends on its own style flag, so an object of fixed size can still be
            // dragged by its body.
            if ((o->Style & pvosMovable) && grip_ == 3)
                MoveObj(h, sx, sy);
        }
        InvalidateRectDirty(before | SelectedObjectsRect());
    } else if (pickedPoint_ >= 0) {
        ScrollTowardsMouse(scroll);
        TPVVObject* o = FirstSelected(objects_);
        // The points may have changed since the press, so the index is checked again.
        if (o && pickedPoint_ < o->PointCount()) {
            const int tx = RoundInt((pos.x() - pressPos_.x()) * 100.0 / ZoomX());
            const int ty = RoundInt((pos.y() - pressPos_.y()) * 100.0 / ZoomY());
            const QPointF s = PolylineScale(*o);
            // Points are stored unscaled: on a polyline stretched to double width, a step of 10
            // pixels changes the stored x by 5. A scale of 0 is replaced by 1 to avoid dividing by
            // zero.
            o->Points[static_cast<std::size_t>(pickedPoint_)] +=
                QPoint(RoundInt((tx - dragTotalX_) / (s.x() != 0 ? s.x() : 1)),
                       RoundInt((ty - dragTotalY_) / (s.y() != 0 ? s.y() : 1)));
            dragTotalX_ = tx;
            dragTotalY_ = ty;
            UpdatePolylineBounds(*o);
            moved_ = true;
            RepaintObjects();
        }
    } else if (mouseInteractVt_ & miObjectSelect) {
        rubberEnd_ = raw;
        SetRubber(TRubber::Box);
        // Without Shift the selection is rebuilt on every step, so objects drop out when the box
        // shrinks; with Shift it only adds to what was selected.
        if (!(mods & Qt::ShiftModifier))
            objects_.UnSelAllObjects();
        const QPoint a = ClientToLayerBitmap(pressLayer_, pressPos_), b = ClientToLayerBitmap(pressLayer_, raw);
        objects_.SelectObjectsInRect(kAllObjects, std::min(a.x(), b.x()), std::min(a.y(), b.y()),
                                     std::max(a.x(), b.x()), std::max(a.y(), b.y()));
        SelectionChanged();
        RepaintObjects();
    }
}

// ---- Release ----

void TPictavoVect::mouseReleaseEvent(QMouseEvent* event)
{
    TPictavoView::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (event->button() != Qt::LeftButton)
        return;
    const bool wasDown = leftDown_;
    // Cleared before the early returns, so no path leaves the button marked as held.
    leftDown_ = false;
    if (!wasDown)
        return;
    // moved_ is needed beside the position, because a drag may end on the spot where it began.
    const bool click = pos == pressPos_ && !moved_;
    const TPVMouseInteractVt mi = mouseInteractVt_;
    // A release between the clicks of a polyline or angle finishes nothing; its state has to last
    // until the final click.
    if (polylineHandle_ < 0 && angleHandle_ < 0) {
        // In unstamp mode a plain click places nothing: an object has to be drawn out by dragging.
        // Selecting and measuring are not affected.
        const bool unstamped = click && (mi & miUnStampMode) && !(mi & (miObjectSelect | miLineLen | miArea));
        if (!unstamped) {
            if (editingHandle_ >= 0)
                return;
            if (creationKind_ != pvokNONE) {
                TPVVObject& d = objects_.DefaultObject();
                const int layer = static_cast<int>(d.Layer);
                const QPoint a = ClientToLayerBitmap(layer, pressPos_), b = ClientToLayerBitmap(layer, rubberEnd_);
                const bool sizeable = d.Style & pvosSizeable;
                // A click places an object of the default size at that point: with a last box of
                // 80 by 40, a click at (100, 50) gives (100, 50) to (180, 90). A drag sets a new
                // size, which the next click then uses.
                if (pressPos_ == rubberEnd_ || !sizeable) {
                    const int w = d.X2 - d.X1, h = d.Y2 - d.Y1;
                    d.X1 = a.x();
                    d.Y1 = a.y();
                    d.X2 = a.x() + w;
                    d.Y2 = a.y() + h;
                } else {
                    d.X1 = a.x();
                    d.Y1 = a.y();
                    d.X2 = b.x();
                    d.Y2 = b.y();
                }
                const TPVVObjectKind kind = creationKind_;
                d.Kind = kind;
                SetRubber(TRubber::None);
                // A measuring drag creates no object; it puts the hint away first and then hands
                // over the last length measured.
                if (mi & miDragLen) {
                    HideMeasureHint();
                    hintActive_ = false;
                    hintShown_ = false;
                    ClearInteractionHint();
                    if (OnDragLenEnd)
                        OnDragLenEnd(*this, lastMeasured_);
                } else {
                    // The notice before the change precedes the adding, and the selection is
                    // emptied first so that the new object ends up as the only one selected.
                    DoBeforeVectorialChanged();
                    const int hobj = objects_.AddNewObject(d);
                    objects_.UnSelAllObjects();
                    RepaintObjects();
                    DoNewObject(hobj);
                    objects_.AddSelObjectNotify(hobj);
                    MarkObjectsChanged();
                    // A text starts out in its editor, so the change notice is not sent from here.
                    if (kind == pvokTEXT || kind == pvokMEMO)
                        EditObject(hobj);
                    else
                        DoVectorialChanged();
                }
            } else if ((grip_ != 0 && !(click && grip_ == 3)) || !(mi & (miObjectSelect | miEditPolyline)) ||
                       rubberEnd_ != pressPos_ || moved_) {
                if (grip_ != 0 && moved_) {
                    // Corners are ordered only now, because during the drag the grip number names
                    // a fixed pair of edges. Swapping them halfway would make the opposite edge
                    // follow the mouse.
                    for (int h : objects_.Selection())
                        if (TPVVObject* o = objects_.GetObj(h); o && !KeepsEnds(o->Kind))
                            OrderCorners(*o);
                    DoVectorialChanged();
                }
            } else if (!SelectOnMouseDown || pressOnSelected_) {
                // Reached by a plain click, either with selecting left to the release or with the
                // press having landed on a selected object.
                SelectAtPoint(mods, pos.x(), pos.y(), false);
            }
            if (pickedPoint_ >= 0 && (mods & Qt::ControlModifier) && objects_.SelObjectCount() == 1) {
                TPVVObject* o = FirstSelected(objects_);
                // More than two points are required, so at least two remain after the removal.
                if (o && o->Kind == pvokPOLYLINE && o->PointCount() > 2 && pickedPoint_ < o->PointCount()) {
                    o->Points.erase(o->Points.begin() + pickedPoint_);
                    UpdatePolylineBounds(*o);
                    MarkObjectsChanged();
                    DoVectorialChanged();
                }
            }
            if (pickedSegment_ >= 0 && objects_.SelObjectCount() == 1) {
                TPVVObject* o = FirstSelected(objects_);
                if (o && o->Kind == pvokPOLYLINE) {
                    const QPoint b = ClientToLayerBitmap(static_cast<int>(o->Layer), pos);
                    const QPointF s = PolylineScale(*o);
                    // Reverses the mapping onto the box: with X1 = 100, a scale of 2 and
                    // PointsLeft = 10, a click at 140 is stored as 40 / 2 + 10 = 30.
                    const QPoint stored(RoundInt((b.x() - o->X1) / (s.x() != 0 ? s.x() : 1) + o->PointsLeft),
                                        RoundInt((b.y() - o->Y1) / (s.y() != 0 ? s.y() : 1) + o->PointsTop));
                    // Goes after the first point of the segment. For the closing segment of 4
                    // points, index 3, this is position 4, the end of the list.
                    o->Points.insert(o->Points.begin() + pickedSegment_ + 1, stored);
                    MarkObjectsChanged();
                    DoVectorialChanged();
                }
                pickedSegment_ = -1;
            }
            RepaintObjects();
            // Cleared even when the release changed nothing, so that the next press starts afresh.
            creationKind_ = pvokNONE;
            grip_ = 0;
            SetRubber(TRubber::None);
            if (moved_) {
                moved_ = false;
                InvalidateRectDirty(viewport()->rect());
            }
        }
        if (mi & miObjectSelect) {
            const int hobj = FindObjectAt(pos.x(), pos.y(), false);
            // Comes after the selection has been settled, so the handler sees its new state.
            if (hobj >= 0 && OnObjectClick)
                OnObjectClick(*this, hobj);
        }
    }
    EndObjectChange();
    // Searched again, because the work and handlers above may have added, moved or removed
    // objects.
    const int over = FindObjectAt(pos.x(), pos.y(), false);
    if (TPVVObject* o = objects_.GetObj(over >= 0 ? over : kNoObject))
        if (o->ExtendedObject)
            o->ExtendedObject->MouseUp(event->button(), mods, pos);
    ShowMeasureHint(pos.x(), pos.y());
    // The first repaint after the release draws in full quality again.
    if (FastDrawing())
        viewport()->update();
}

// ---- Keys ----

void TPictavoVect::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape ends the polyline but keeps it with the points placed so far.
        if (polylineHandle_ >= 0) {
            FinishPolyline();
            event->accept();
            return;
        }
        if (editingHandle_ >= 0) {
            ResetInteraction();
            event->accept();
            return;
        }
    }
    // Opens the editor for the first selected object if that is a text or memo; otherwise the key
    // goes on to the view.
    if (event->key() == Qt::Key_F2 && objects_.SelObjectCount() > 0) {
        const int hobj = objects_.GetSelObject(0);
        if (const TPVVObject* o = objects_.GetObj(hobj); o && (o->Kind == pvokTEXT || o->Kind == pvokMEMO)) {
            EditObject(hobj);
            event->accept();
            return;
        }
    }
    TPictavoView::keyPressEvent(event);
    if (objects_.SelObjectCount() == 1)
        if (TPVVObject* o = FirstSelected(objects_); o && o->Kind == pvokEXTENDED && o->ExtendedObject)
            o->ExtendedObject->KeyPress(event->text().isEmpty() ? char16_t(event->key() & 0xFFFF)
                                                                : event->text().at(0).unicode(),
                                        event->modifiers());
}

void TPictavoVect::keyReleaseEvent(QKeyEvent* event)
{
    TPictavoView::keyReleaseEvent(event);
}

void TPictavoVect::resizeEvent(QResizeEvent* event)
{
    TPictavoView::resizeEvent(event);
    // The viewport can change size while the widget does not, as when scroll bars appear. Acting
    // on that would break off a drag or a text being edited.
    if (size() == outerSize_)
        return;
    outerSize_ = size();
    ResetInteraction();
    RepaintObjects();
}
