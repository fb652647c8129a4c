#include "imaging/view_gestures.h"

#include <gtest/gtest.h>

namespace {

TPVGestureInput Message(TPVGestureID id, TPVGestureFlags flags, double value, QPointF location = {})
{
    return {.ID = id, .Flags = flags, .Location = location, .Value = value};
}

TEST(ViewGestures, AllStartOffAndPanAndLayerMoveSwitchEachOtherOff)
{
    TPVViewerGestures gestures;
    EXPECT_FALSE(gestures.AnyEnabled());
    EXPECT_EQ(gestures.Zoom.Max, 8000);
    EXPECT_EQ(gestures.Pan.MinX, INT32_MIN);
    EXPECT_TRUE(gestures.LayerMove.Snap);
    EXPECT_FALSE(gestures.Pan.Snap);

    gestures.Pan.SetEnabled(true);
    gestures.LayerMove.SetEnabled(true);
    EXPECT_FALSE(gestures.Pan.Enabled);
    EXPECT_TRUE(gestures.LayerMove.Enabled);
    gestures.Pan.SetEnabled(true);
    EXPECT_TRUE(gestures.Pan.Enabled);
    EXPECT_FALSE(gestures.LayerMove.Enabled);
    // Switching off touches nobody else, and the zoom is in no list.
    gestures.Zoom.SetEnabled(true);
    gestures.Pan.SetEnabled(false);
    EXPECT_FALSE(gestures.LayerMove.Enabled);
    EXPECT_TRUE(gestures.Zoom.Enabled);
    EXPECT_TRUE(gestures.AnyEnabled());
}

TEST(ViewGestures, ZoomIsTheDistanceRatioLimitedMultipliedAndSnappedNearOneHundred)
{
    const struct {
        double distance, multiplier, min, max;
        bool snap;
        double expected;
    } cases[] = {
        {2.06, 1, 1, 8000, true, 100},    // 103 % snaps
        {2.10, 1, 1, 8000, true, 100},    // 105 %: the distance itself is within
        {2.12, 1, 1, 8000, true, 106},    // just outside
        {2.06, 1, 1, 8000, false, 103},   // no snapping
        {0.01, 1, 1, 8000, true, 1},      // the lower limit
        {400, 1, 1, 8000, true, 8000},    // the upper limit
        {400, 0.5, 1, 8000, true, 4000},  // multiplied after the limit
        {1.0, 2, 1, 8000, true, 100},     // 50 x 2 lands on 100
        {2.00, 1, 150, 8000, true, 150},  // the limit wins over what would snap
    };
    for (const auto& c : cases) {
        TPVGestureZoomOptions options;
        options.Snap = c.snap;
        options.SnapDistance = 5;
        options.Multiplier = c.multiplier;
        options.Min = c.min;
        options.Max = c.max;
        EXPECT_NEAR(GestureZoom(options, 2.0, c.distance, 100), c.expected, 1e-9) << c.distance << " x" << c.multiplier;
    }
}

TEST(ViewGestures, AngleSnapsToTheNearestMultipleOf45WithinOneTurn)
{
    const struct {
        double angle, distance, expected;
    } cases[] = {
        {358, 5, 360},   {2, 5, 0},     {47, 5, 45},   {50, 5, 45}, {51, 5, 51},   {718, 5, 360},
        {-358, 5, -360}, {-93, 5, -90}, {-20, 5, -20}, {0, 0, 0},   {100, 0, 100}, {90, 0, 90},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SnapAngleTo45(c.angle, c.distance), c.expected) << c.angle;
}

TEST(ViewGestures, ABeginMessageRemembersTheStartAndTheNextOnesComputeFromIt)
{
    TPVViewerGestures gestures;
    TPVGestureState state;
    gestures.Zoom.SetEnabled(true);
    TPVGestureViewState view{.ZoomX = 50, .ZoomY = 80};

    TPVGestureResult begun = ProcessGesture(gestures, state, Message(TPVGestureID::pvgiZoom, pvgfBegin, 1.0), view);
    EXPECT_FALSE(begun.Handled);
    EXPECT_FALSE(begun.Zoom);
    view.ZoomX = 75;  // the zoom in between does not count; the start's does
    TPVGestureResult step = ProcessGesture(gestures, state, Message(TPVGestureID::pvgiZoom, 0, 2.06), view);
    EXPECT_TRUE(step.Handled);
    EXPECT_DOUBLE_EQ(*step.Zoom, 100);  // 103 % snaps
    EXPECT_DOUBLE_EQ(*ProcessGesture(gestures, state, Message(TPVGestureID::pvgiZoom, 0, 2.5), view).Zoom, 125);
    EXPECT_DOUBLE_EQ(*ProcessGesture(gestures, state, Message(TPVGestureID::pvgiZoom, pvgfEnd, 4.0), view).Zoom, 200);

    // The zoom allows inertia by default; switched off, an inertia message is left to the toolkit.
    gestures.Zoom.AllowInertia = false;
    EXPECT_FALSE(ProcessGesture(gestures, state, Message(TPVGestureID::pvgiZoom, pvgfInertia, 3.0), view).Handled);

    // A zoom with the zoom gesture off, and anything while every gesture is off, does nothing.
    gestures.Zoom.SetEnabled(false);
    gestures.LayerRotate.SetEnabled(true);
    EXPECT_FALSE(ProcessGesture(gestures, state, Message(TPVGestureID::pvgiZoom, 0, 3.0), view).Handled);
    gestures.LayerRotate.SetEnabled(false);
    TPVGestureState untouched;
    ProcessGesture(gestures, untouched, Message(TPVGestureID::pvgiZoom, pvgfBegin, 9.0), view);
    EXPECT_EQ(untouched.StartDistance, 0);
}

TEST(ViewGestures, PanMovesTheViewAgainstTheFingersAndLayerMoveTheLayerByBitmapPixels)
{
    TPVViewerGestures gestures;
    TPVGestureState state;
    const TPVGestureViewState view{
        .ZoomX = 200, .ZoomY = 50, .ViewX = 300, .ViewY = 40, .HasLayer = true, .PosX = 10, .PosY = 20};
    const auto pan = [&](TPVGestureFlags flags, QPointF at) {
        return ProcessGesture(gestures, state, Message(TPVGestureID::pvgiPan, flags, 0, at), view);
    };

    gestures.Pan.SetEnabled(true);
    pan(pvgfBegin, {100, 100});
    TPVGestureResult moved = pan(0, {130, 90});
    ASSERT_TRUE(moved.Handled);
    EXPECT_EQ(*moved.ViewX, 270);
    EXPECT_EQ(*moved.ViewY, 50);
    EXPECT_FALSE(moved.LayerPosX);
    // The limits come before the multiplier, and the result is truncated.
    gestures.Pan.MinX = 280;
    gestures.Pan.Multiplier = 0.5;
    EXPECT_EQ(*pan(0, {130, 90}).ViewX, 140);
    EXPECT_EQ(*pan(0, {130, 90}).ViewY, 25);
    gestures.Pan.Multiplier = 1;
    gestures.Pan.MinX = INT32_MIN;

    // With both on by the fields, the pan moves the view and not the layer.
    gestures.LayerMove.Enabled = true;
    EXPECT_TRUE(pan(0, {130, 90}).ViewX);
    EXPECT_FALSE(pan(0, {130, 90}).LayerPosX);

    // The layer moves by screen pixels over the zoom of each axis, and snaps to 0 when near.
    gestures.LayerMove.SetEnabled(true);
    TPVGestureResult layer = pan(0, {130, 90});
    ASSERT_TRUE(layer.Handled);
    EXPECT_FALSE(layer.ViewX);
    EXPECT_EQ(*layer.LayerPosX, 25);              // 10 + 30 / 2
    EXPECT_EQ(*layer.LayerPosY, 0);               // 20 - 10 / 0.5 = 0
    EXPECT_EQ(*pan(0, {83, 91}).LayerPosX, 0);    // 10 - trunc(17 / 2) = 2, within 5 of 0
    EXPECT_EQ(*pan(0, {63, 100}).LayerPosX, -8);  // 10 - trunc(37 / 2)
    gestures.LayerMove.Snap = false;
    EXPECT_EQ(*pan(0, {83, 91}).LayerPosX, 2);

    // The layer move takes no inertia by default, and there must be a layer.
    EXPECT_FALSE(pan(pvgfInertia, {83, 91}).Handled);
    TPVGestureViewState none = view;
    none.HasLayer = false;
    EXPECT_FALSE(ProcessGesture(gestures, state, Message(TPVGestureID::pvgiPan, 0, 0, {83, 91}), none).Handled);
}

TEST(ViewGestures, ARotationAddsToTheLayersStartingAngleAndSnaps)
{
    TPVViewerGestures gestures;
    TPVGestureState state;
    gestures.LayerRotate.SetEnabled(true);
    TPVGestureViewState view{.HasLayer = true, .Rotate = 10};
    const auto turn = [&](TPVGestureFlags flags, double degrees) {
        return ProcessGesture(gestures, state, Message(TPVGestureID::pvgiRotate, flags, degrees), view);
    };

    EXPECT_FALSE(turn(pvgfBegin, 0).Handled);
    view.Rotate = 99;                                  // only the start counts
    EXPECT_DOUBLE_EQ(*turn(0, 348).LayerRotate, 360);  // 358 snaps to 360, which the layer stores as 0
    EXPECT_DOUBLE_EQ(*turn(0, 20).LayerRotate, 30);
    EXPECT_DOUBLE_EQ(*turn(0, -60).LayerRotate, -45);
    gestures.LayerRotate.Max = 20;
    EXPECT_DOUBLE_EQ(*turn(0, 20).LayerRotate, 20);
    gestures.LayerRotate.Snap = false;
    gestures.LayerRotate.Multiplier = 2;
    EXPECT_DOUBLE_EQ(*turn(pvgfEnd, 5).LayerRotate, 30);
    EXPECT_FALSE(turn(pvgfInertia, 5).Handled);
}

}  // namespace
