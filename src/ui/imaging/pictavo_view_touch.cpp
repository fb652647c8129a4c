#include "imaging/system_services.h"
#include "ui/imaging/pictavo_view.h"

#include <QGestureEvent>
#include <QPanGesture>
#include <QPinchGesture>

// The view takes the toolkit's pinch and pan gestures, which it grabs when made: a pinch gives a zoom message (its
// scale since the start as the finger distance) and a rotation message (the angle turned, counter-clockwise
// positive as the library's angles are), a pan a pan message (its offset from the start as the location). The
// arithmetic is ProcessGesture's; here the messages are made and the result applied.

namespace {

TPVGestureFlags FlagsOf(const QGesture& gesture)
{
    switch (gesture.state()) {
    case Qt::GestureStarted: return pvgfBegin;
    case Qt::GestureFinished:
    case Qt::GestureCanceled: return pvgfEnd;
    default: return 0;
    }
}

}  // namespace

void TPictavoView::SetUpGestures()
{
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    viewport()->grabGesture(Qt::PinchGesture);
    viewport()->grabGesture(Qt::PanGesture);
}

bool TPictavoView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Gesture && GestureEvent(*static_cast<QGestureEvent*>(event)))
        return true;
    return TPVView::viewportEvent(event);
}

bool TPictavoView::GestureEvent(QGestureEvent& event)
{
    if (!Gestures.AnyEnabled() || !GesturesAvailable())
        return false;
    bool handled = false;
    if (auto* pinch = static_cast<QPinchGesture*>(event.gesture(Qt::PinchGesture))) {
        const TPVGestureFlags flags = FlagsOf(*pinch);
        const QPointF at = viewport()->mapFromGlobal(pinch->centerPoint());
        // A gesture that the view does not take at its start never comes back to it, so it takes every pinch
        // while the zoom or the rotation is on; the begin messages themselves are left unhandled as the arithmetic
        // says.
        bool taken = (Gestures.Zoom.Enabled || Gestures.LayerRotate.Enabled) && (flags & pvgfBegin);
        if (flags & pvgfBegin) {
            DoGesture({.ID = TPVGestureID::pvgiZoom, .Flags = pvgfBegin, .Location = at, .Value = 1});
            DoGesture({.ID = TPVGestureID::pvgiRotate, .Flags = pvgfBegin, .Location = at, .Value = 0});
        }
        const QPinchGesture::ChangeFlags changed = pinch->changeFlags();
        const auto step = static_cast<TPVGestureFlags>(flags & ~pvgfBegin);
        if (changed & QPinchGesture::ScaleFactorChanged)
            taken |= DoGesture(
                {.ID = TPVGestureID::pvgiZoom, .Flags = step, .Location = at, .Value = pinch->totalScaleFactor()});
        // The toolkit counts its angle clockwise on the screen.
        if (changed & QPinchGesture::RotationAngleChanged)
            taken |= DoGesture(
                {.ID = TPVGestureID::pvgiRotate, .Flags = step, .Location = at, .Value = -pinch->totalRotationAngle()});
        if (taken)
            event.accept(pinch);
        handled |= taken;
    }
    if (auto* pan = static_cast<QPanGesture*>(event.gesture(Qt::PanGesture))) {
        const TPVGestureFlags flags = FlagsOf(*pan);
        bool taken = (Gestures.Pan.Enabled || Gestures.LayerMove.Enabled) && (flags & pvgfBegin);
        if (flags & pvgfBegin)
            DoGesture({.ID = TPVGestureID::pvgiPan, .Flags = pvgfBegin, .Location = {}});
        taken |= DoGesture({.ID = TPVGestureID::pvgiPan,
                            .Flags = static_cast<TPVGestureFlags>(flags & ~pvgfBegin),
                            .Location = pan->offset()});
        if (taken)
            event.accept(pan);
        handled |= taken;
    }
    return handled;
}

bool TPictavoView::DoGesture(const TPVGestureInput& input)
{
    if (!Gestures.AnyEnabled() || !GesturesAvailable())
        return false;
    if (OnPictavoGesture)
        OnPictavoGesture(*this, input.Flags, input.ID, input.Location.toPoint(), input.Value);
    const TPVGestureResult result = ProcessGesture(Gestures, gestureState_, input, GestureViewState());
    ApplyGesture(result);
    return result.Handled;
}

TPVGestureViewState TPictavoView::GestureViewState()
{
    TPVGestureViewState state{.ZoomX = ZoomX(), .ZoomY = ZoomY(), .ViewX = ViewX(), .ViewY = ViewY()};
    if (Layers().Count() > 0) {
        const TPVLayer& layer = GetCurrentLayer();
        // A locked layer stays where it is, as it does under the mouse.
        state.HasLayer = !layer.Locked;
        state.PosX = layer.PosX;
        state.PosY = layer.PosY;
        state.Rotate = layer.GetRotate();
    }
    return state;
}

void TPictavoView::ApplyGesture(const TPVGestureResult& result)
{
    if (result.Zoom)
        SetZoom(*result.Zoom);
    if (result.ViewX)
        SetViewX(*result.ViewX);
    if (result.ViewY)
        SetViewY(*result.ViewY);
    if (!result.LayerPosX && !result.LayerPosY && !result.LayerRotate)
        return;
    TPVLayer& layer = GetCurrentLayer();
    if (result.LayerPosX)
        layer.PosX = *result.LayerPosX;
    if (result.LayerPosY)
        layer.PosY = *result.LayerPosY;
    if (result.LayerRotate)
        layer.SetRotate(*result.LayerRotate);
    Update();
}
