/*
 * Turns touch messages into a new zoom, origin, layer position or layer angle. ProcessGesture
 * stores the view's values in TPVGestureState on a begin message and computes later results from
 * that stored start, so rounding does not build up between messages. The caller must therefore
 * keep one state for the whole gesture and apply the returned values itself.
 */
#include "imaging/view_gestures.h"

#include <algorithm>
#include <cmath>

namespace {

double Limited(double value, double lo, double hi)
{
    // If the limits cross, hi wins; std::clamp would be undefined there.
    return std::min(std::max(value, lo), hi);
}

bool Within(double value, double target, double distance)
{
    return std::abs(value - target) <= distance;
}

// The option that a message's gesture belongs to counts for an inertia message only when it allows inertia.
bool Counts(const TPVGestureOptions& options, const TPVGestureInput& input)
{
    return !(input.Flags & pvgfInertia) || options.AllowInertia;
}

int PanCoordinate(const TPVGesturePanOptions& options, double start, double startOrigin, double location, bool vertical)
{
    const double lo = vertical ? options.MinY : options.MinX;
    const double hi = vertical ? options.MaxY : options.MaxX;
    // The origin moves against the finger: start 100, origin 40 and location 70 give 70.
    // Multiplier scales the whole limited origin, not just the movement, so the result can lie
    // outside the limits.
    return static_cast<int>(std::trunc(Limited(start + startOrigin - location, lo, hi) * options.Multiplier));
}

int LayerCoordinate(const TPVGestureLayerMoveOptions& options, int startPos, double start, double location, double zoom,
                    bool vertical)
{
    const double lo = vertical ? options.MinY : options.MinX;
    const double hi = vertical ? options.MaxY : options.MaxX;
    // The layer moves with the finger, and the movement is divided by the zoom to get layer
    // pixels: from 100 to 130 at 200 % moves a layer at 10 to 25. Snapping to 0 comes before the
    // multiplier.
    double value = Limited(startPos - std::trunc((start - location) / (zoom / 100)), lo, hi);
    if (options.Snap && Within(value, 0, options.SnapDistance))
        value = 0;
    return static_cast<int>(std::trunc(value * options.Multiplier));
}

void Pan(const TPVViewerGestures& gestures, const TPVGestureState& state, const TPVGestureInput& input,
         const TPVGestureViewState& view, TPVGestureResult& result)
{
    const QPointF start = state.StartLocation;
    const QPointF at = input.Location;
    // The second branch asks for Pan to be off, so an inertia message that Pan refuses does not
    // move the layer instead.
    if (gestures.Pan.Enabled && Counts(gestures.Pan, input)) {
        result.ViewX = PanCoordinate(gestures.Pan, start.x(), state.StartViewX, at.x(), false);
        result.ViewY = PanCoordinate(gestures.Pan, start.y(), state.StartViewY, at.y(), true);
        result.Handled = true;
    } else if (!gestures.Pan.Enabled && gestures.LayerMove.Enabled && Counts(gestures.LayerMove, input) &&
               view.HasLayer) {
        const TPVGestureLayerMoveOptions& move = gestures.LayerMove;
        result.LayerPosX = LayerCoordinate(move, state.StartPosX, start.x(), at.x(), view.ZoomX, false);
        result.LayerPosY = LayerCoordinate(move, state.StartPosY, start.y(), at.y(), view.ZoomY, true);
        result.Handled = true;
    }
}

}  // namespace

void TPVGestureOptions::SetEnabled(bool value)
{
    Enabled = value;
    // The others' fields are written directly, so their own exclusive lists play no part.
    // Switching off leaves the others as they are.
    if (value)
        for (TPVGestureOptions* other : exclusive_)
            other->Enabled = false;
}

void TPVGestureOptions::AddExclusive(TPVGestureOptions* other)
{
    // The pointer is not owned and must stay valid as long as this object uses it. The link runs
    // one way, so mutual exclusion takes two calls.
    exclusive_.push_back(other);
}

TPVViewerGestures::TPVViewerGestures()
{
    Pan.AllowInertia = true;
    Zoom.AllowInertia = true;
    Zoom.Snap = true;
    Zoom.SnapDistance = 5;
    // LayerRotate inherits the zoom limits 1 to 8000, which would cut off negative angles; these
    // bounds open the range.
    LayerRotate.Max = 1.7E308;
    LayerRotate.Min = -1.7E308;
    LayerRotate.Snap = true;
    LayerRotate.SnapDistance = 5;
    LayerMove.Snap = true;
    LayerMove.SnapDistance = 5;
    Pan.AddExclusive(&LayerMove);
    LayerMove.AddExclusive(&Pan);
}

bool TPVViewerGestures::AnyEnabled() const
{
    return Pan.Enabled || Zoom.Enabled || LayerRotate.Enabled || LayerMove.Enabled;
}

double GestureZoom(const TPVGestureZoomOptions& options, double startDistance, double distance, double startZoom)
{
    // A start distance of 0 would divide by zero, so the start zoom is kept. Otherwise 150 / 100 x
    // 80 gives 120.
    double zoom = startDistance != 0 ? distance / startDistance * startZoom : startZoom;
    zoom = Limited(zoom, options.Min, options.Max) * options.Multiplier;
    // Snapping comes after the multiplier, so it compares the final zoom.
    if (options.Snap && Within(zoom, 100, options.SnapDistance))
        zoom = 100;
    return zoom;
}

double SnapAngleTo45(double angle, double distance)
{
    // fmod keeps the sign, so a negative angle is compared with negative multiples. Step 8 is the
    // full turn, which lets angles just below 360 snap up.
    const double reduced = std::fmod(angle, 360.0);
    const double step = angle < 0 ? -45.0 : 45.0;
    // The first multiple within reach wins, so with a distance of 30 an angle of 25 snaps to 0
    // although 45 is nearer. A snapped angle loses its full turns, 725 with 5 giving 0, while 780
    // comes back as 780.
    for (int k = 0; k <= 8; ++k)
        if (Within(reduced, k * step, distance))
            return k * step;
    return angle;
}

double GestureLayerRotate(const TPVGestureLayerRotateOptions& options, double startRotate, double turned)
{
    // The turn counts from the gesture's start: 40 + 8 = 48 snaps to 45 with a distance of 5.
    double angle = Limited(startRotate + turned, options.Min, options.Max) * options.Multiplier;
    if (options.Snap)
        angle = SnapAngleTo45(angle, options.SnapDistance);
    return angle;
}

TPVGestureResult ProcessGesture(const TPVViewerGestures& gestures, TPVGestureState& state, const TPVGestureInput& input,
                                const TPVGestureViewState& view)
{
    TPVGestureResult result;
    // With no option on, a begin message leaves the state untouched too.
    if (!gestures.AnyEnabled())
        return result;
    // The end flag is not tested, so a closing message is computed like any update.
    const bool begin = input.Flags & pvgfBegin;
    switch (input.ID) {
    case TPVGestureID::pvgiZoom:
        if (begin) {
            state.StartDistance = input.Value;
            // The horizontal zoom is the base of the single zoom returned, even when the axes
            // differ.
            state.StartZoom = view.ZoomX;
        } else if (gestures.Zoom.Enabled && Counts(gestures.Zoom, input)) {
            result.Zoom = GestureZoom(gestures.Zoom, state.StartDistance, input.Value, state.StartZoom);
            result.Handled = true;
        }
        break;
    case TPVGestureID::pvgiPan:
        if (begin) {
            // View origin and layer position are both stored, because whether Pan or LayerMove
            // acts is decided at each later message.
            state.StartLocation = input.Location;
            state.StartViewX = view.ViewX;
            state.StartViewY = view.ViewY;
            state.StartPosX = view.PosX;
            state.StartPosY = view.PosY;
        } else {
            Pan(gestures, state, input, view, result);
        }
        break;
    case TPVGestureID::pvgiRotate:
        if (begin) {
            state.StartRotate = view.Rotate;
        } else if (gestures.LayerRotate.Enabled && Counts(gestures.LayerRotate, input) && view.HasLayer) {
            result.LayerRotate = GestureLayerRotate(gestures.LayerRotate, state.StartRotate, input.Value);
            result.Handled = true;
        }
        break;
    default: break;
    }
    return result;
}
