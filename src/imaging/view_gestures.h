#pragma once

#include <QPointF>

#include <cstdint>
#include <optional>
#include <vector>

// The touch gestures of the image view: which are on and how they behave (TPVViewerGestures), and the arithmetic that
// turns a gesture's values into the view's new zoom, origin or the current layer's new position or angle.
//
// The arithmetic is one plain function, ProcessGesture, over the view's values at the moment and the state remembered
// at the gesture's start, so that it runs without a widget and without a touch screen: the view hands it what the
// toolkit's pinch and pan gestures report and applies what comes back.
//
// Decisions:
// - A zoom gesture's Value is the distance between the fingers. The toolkit's pinch reports the scale since the start
//   rather than a distance, and the view hands that on with a starting distance of 1; the zoom is the ratio of the two
//   either way.
// - A rotation's Value is the angle turned since the gesture began, in degrees, as the toolkit's pinch reports it;
//   the result is added to the layer's angle at the start.
// - A pan's Location is the point the fingers are at, in the view's own pixels.
// - "Within SnapDistance" includes the distance itself: 105 % snaps to 100 % with a distance of 5.
// - Options are switched on and off through SetEnabled, which switches the exclusive ones off; Enabled itself stays a
//   plain field, so both Pan and LayerMove may be on at once by setting it, and then a pan moves the view.

/// What a gesture message says about its phase: bits 1, 2 and 4 of the gesture's flags.
enum TPVGestureFlag : std::uint8_t {
    pvgfBegin = 1,
    pvgfInertia = 2,
    pvgfEnd = 4,
};
using TPVGestureFlags = std::uint8_t;

/// Which gesture a message carries; the platform's identifier minus 1.
enum class TPVGestureID : std::uint8_t {
    pvgiBegin = 0,
    pvgiEnd = 1,
    pvgiZoom = 2,
    pvgiPan = 3,
    pvgiRotate = 4,
    pvgiTwoFingerTap = 5,
    pvgiPressAndTap = 6,
};

/// How one gesture behaves. The four kinds add their limits.
class TPVGestureOptions {
public:
    TPVGestureOptions() = default;
    TPVGestureOptions(const TPVGestureOptions&) = delete;
    TPVGestureOptions& operator=(const TPVGestureOptions&) = delete;

    /// Stores the value; switching on also switches off every option in the exclusive list (and no further).
    void SetEnabled(bool value);
    /// Switches other off whenever this one is switched on.
    void AddExclusive(TPVGestureOptions* other);

    bool Enabled = false;
    /// Also act on the messages that follow the lift of the fingers.
    bool AllowInertia = false;
    /// The computed value is multiplied by it.
    double Multiplier = 1.0;
    bool Snap = false;
    /// How near the value must be to snap.
    double SnapDistance = 0;

private:
    std::vector<TPVGestureOptions*> exclusive_;
};

/// Limits the origin a pan computes (or the position of the layer it moves).
class TPVGesturePanOptions : public TPVGestureOptions {
public:
    std::int32_t MinX = INT32_MIN;
    std::int32_t MinY = INT32_MIN;
    std::int32_t MaxX = INT32_MAX;
    std::int32_t MaxY = INT32_MAX;
};
class TPVGestureLayerMoveOptions : public TPVGesturePanOptions {};

/// Limits the zoom (in per cent) or the angle (in degrees) a gesture computes.
class TPVGestureZoomOptions : public TPVGestureOptions {
public:
    double Max = 8000;
    double Min = 1;
};
class TPVGestureLayerRotateOptions : public TPVGestureZoomOptions {};

/// The view's gestures, all off when made.
class TPVViewerGestures {
public:
    TPVViewerGestures();
    TPVViewerGestures(const TPVViewerGestures&) = delete;
    TPVViewerGestures& operator=(const TPVViewerGestures&) = delete;

    bool AnyEnabled() const;

    TPVGesturePanOptions Pan;
    TPVGestureZoomOptions Zoom;
    TPVGestureLayerRotateOptions LayerRotate;
    TPVGestureLayerMoveOptions LayerMove;
};

/// One gesture message, as the view gets it.
struct TPVGestureInput {
    TPVGestureID ID = TPVGestureID::pvgiBegin;
    TPVGestureFlags Flags = 0;
    QPointF Location;
    /// The finger distance of a zoom, the angle turned of a rotation (see the header's opening).
    double Value = 0;
};

/// The view as a gesture finds it.
struct TPVGestureViewState {
    double ZoomX = 100;
    double ZoomY = 100;
    int ViewX = 0;
    int ViewY = 0;
    /// Whether there is a current layer to move or turn.
    bool HasLayer = false;
    int PosX = 0;
    int PosY = 0;
    double Rotate = 0;
};

/// What the view remembers from a gesture's start.
struct TPVGestureState {
    double StartDistance = 0;
    double StartZoom = 100;
    QPointF StartLocation;
    int StartViewX = 0;
    int StartViewY = 0;
    int StartPosX = 0;
    int StartPosY = 0;
    double StartRotate = 0;
};

/// What the view is to do. A begin message only fills the state and is not handled, so the toolkit goes on with it.
struct TPVGestureResult {
    bool Handled = false;
    std::optional<double> Zoom;  ///< SetZoom.
    std::optional<int> ViewX;    ///< SetViewX.
    std::optional<int> ViewY;    ///< SetViewY.
    /// The current layer's PosX and PosY; the view updates after setting them.
    std::optional<int> LayerPosX;
    std::optional<int> LayerPosY;
    std::optional<double> LayerRotate;  ///< SetRotate of the current layer; the view updates after it.
};

/// Acts on one gesture message: a begin message fills the state, any other computes from it. A message carrying the
/// inertia flag counts only when its option allows inertia. Nothing is handled while no option is on.
TPVGestureResult ProcessGesture(const TPVViewerGestures& gestures, TPVGestureState& state, const TPVGestureInput& input,
                                const TPVGestureViewState& view);

/// The zoom a pinch gives: distance / start distance x start zoom, limited, multiplied, and snapped to 100 when near.
double GestureZoom(const TPVGestureZoomOptions& options, double startDistance, double distance, double startZoom);
/// The layer's angle a rotation gives: start + turned, limited, multiplied, and snapped to a multiple of 45 when near.
double GestureLayerRotate(const TPVGestureLayerRotateOptions& options, double startRotate, double turned);
/// The angle made a multiple of 45 degrees when it lies within distance of one, after being reduced to one turn
/// (0 to below 360, or -360 to below 0 for a negative angle); otherwise unchanged. 358 with 5 gives 360.
double SnapAngleTo45(double angle, double distance);
