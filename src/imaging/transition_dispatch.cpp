/*
 * Maps an effect number to the function that draws one step of it, and sorts the effects into two
 * ways of painting. The engine's PaintFrame asks IsEngineStep first. On true it runs the routine
 * from TransitionRoutine directly; on false it goes through DrawMaskedStep, which lays the source
 * picture into the frame and sets Percent before running the routine. Both functions depend on
 * their argument alone and keep no state, but they must agree: an effect moved between an engine
 * block and a drawn block of the switch needs the matching change in the number ranges.
 */
#include "imaging/transition_families.h"

// Which routine draws which effect. Each family has its block; a value without an entry has no routine, and running
// it throws "Unknown Transition!".

bool IsEngineStep(TPVTransitionType type)
{
    // The test works on the enumerators' numeric values and not on the switch below, so
    // renumbering the enum changes the answer without any compile error. For example 189 is an
    // engine step and 190 is not.
    const int v = type;
    // The four ranges span 30 + 4 + 8 + 4 = 46 numbers, as many as there are labels in the first
    // two blocks of the switch; pan and zoom is tested by name.
    return (v >= 1 && v <= 30) || (v >= 186 && v <= 189) || (v >= 215 && v <= 222) || (v >= 237 && v <= 240) ||
           v == pvttPanZoom;
}

// The result may be null, and both callers test it before the call. A routine gets nothing but the
// engine, so where one serves several effects it has to read the engine's Transition to tell which
// is running.
TPVTransitionRoutine TransitionRoutine(TPVTransitionType type)
{
    // The order of labels and blocks has no effect on the result, and a value listed twice does
    // not compile. So an effect changes family by moving its label, not by adding a second one.
    switch (type) {
    // ---- Blends, wipes, slides and pushes (engine steps) ----
    case pvttCrossDissolve:
    // Engine steps are also called at Step 0, with Percent still at the 0 that Start gave it and
    // without the source copied into the frame beforehand. What the frame shows at the first tick
    // is up to the routine.
    case pvttFadeOut:
    case pvttFadeIn:
    case pvttFadeOutIn:
    case pvttLeftRight1:
    case pvttLeftRight2:
    case pvttRightLeft1:
    case pvttRightLeft2:
    case pvttUpDown1:
    case pvttUpDown2:
    case pvttDownUp1:
    case pvttDownUp2:
    case pvttFromUpLeft:
    case pvttFromUpRight:
    case pvttFromBottomLeft:
    case pvttFromBottomRight:
    case pvttMoveLeftRight1:
    case pvttMoveLeftRight2:
    case pvttMoveRightLeft1:
    case pvttMoveRightLeft2:
    case pvttMoveUpDown1:
    case pvttMoveUpDown2:
    case pvttMoveDownUp1:
    case pvttMoveDownUp2:
    case pvttRandomPoints:
    case pvttRandomBoxes:
    case pvttCenter1:
    case pvttCenter2:
    case pvttCenterZoom1:
    case pvttCenterZoom2:
    case pvttSoftWipeFromLeft:
    case pvttSoftWipeFromRight:
    case pvttSoftWipeFromTop:
    case pvttSoftWipeFromBottom: return DrawBlendWipeStep;

    // ---- Page flips and cube rotations (engine steps) ----
    case pvttPageFlip:
    case pvttPageFlip2:
    case pvttReversePageFlip:
    case pvttReversePageFlip2:
    case pvttCubeRotateFromLeft:
    case pvttCubeRotateFromRight:
    case pvttCubeRotateFromTop:
    case pvttCubeRotateFromBottom:
    case pvttCubeRotateFromLeft2:
    case pvttCubeRotateFromRight2:
    case pvttCubeRotateFromTop2:
    case pvttCubeRotateFromBottom2: return DrawPageCubeStep;

    // ---- Pan and zoom (engine step) ----
    case pvttPanZoom:
        // For this effect Start fills neither Source nor Target, it only sizes them; the picture
        // to draw is the engine's PanZoomBitmap. It is also the highest number Start accepts, so
        // an enumerator placed after it could not be started.
        return DrawPanZoomStep;

        // ---- Expands, wipes, slides, shrinks, curved wipes and pushes (drawn) ----
    case pvttExpandFromLeft:
    // From here on the routines are first called at Step 1 or later, since DrawMaskedStep returns
    // early at Step 0 with the plain source in the frame. The frame is not refreshed between later
    // steps, so what a routine drew stays until it is drawn over.
    case pvttExpandFromRight:
    case pvttExpandFromTop:
    case pvttExpandFromBottom:
    case pvttExpandFromTopLeft:
    case pvttExpandFromTopRight:
    case pvttExpandFromBottomLeft:
    case pvttExpandFromBottomRight:
    case pvttExpandInFromLeft:
    case pvttExpandInFromRight:
    case pvttExpandInFromTop:
    case pvttExpandInFromBottom:
    case pvttExpandInToVerticalCenter:
    case pvttExpandInToHorizon:
    case pvttExpandInFromSides:
    case pvttExpandInFromTopAndBottom:
    case pvttExpandOutFromHorizon:
    case pvttExpandOutFromVerticalCenter:
    case pvttWipeFromTopLeft:
    case pvttWipeFromTopRight:
    case pvttWipeFromBottomLeft:
    case pvttWipeFromBottomRight:
    case pvttWipeInFromTopAndBottom:
    case pvttWipeFromHorizon:
    case pvttWipeInFromSides:
    case pvttWipeOutFromVerticalCenter:
    case pvttBuildUpFromLeft:
    case pvttBuildUpFromRight:
    case pvttBuildUpFromTop:
    case pvttBuildUpFromBottom:
    case pvttUnrollFromLeft:
    case pvttUnrollFromRight:
    case pvttUnrollFromTop:
    case pvttUnrollFromBottom:
    case pvttSlideInFromLeft:
    case pvttSlideInFromRight:
    case pvttSlideInFromTop:
    case pvttSlideInFromBottom:
    case pvttShrinkToTopLeft:
    case pvttShrinkToTopRight:
    case pvttShrinkToBottomLeft:
    case pvttShrinkToBottomRight:
    case pvttShrinkToCenter:
    case pvttQuartersWipeInToCenter:
    case pvttQuartersExpandToCenter:
    case pvttQuartersSlideInToCenter:
    case pvttCurvedWipeFromLeft:
    case pvttCurvedWipeFromRight:
    case pvttCurvedWipeFromTop:
    case pvttCurvedWipeFromBottom:
    case pvttCurvedWipeFromTopLeft:
    case pvttCurvedWipeFromTopRight:
    case pvttCurvedWipeFromBottomLeft:
    case pvttCurvedWipeFromBottomRight:
    case pvttPushLeftAndSlideOut:
    case pvttPushRightAndSlideOut:
    case pvttPushUpAndSlideOut:
    case pvttPushDownAndSlideOut:
    case pvttPushAndSqueezeLeft:
    case pvttPushAndSqueezeRight:
    case pvttPushAndSqueezeUp:
    case pvttPushAndSqueezeDown:
        return DrawExpandStep;

    // ---- Bars, shreds, speckles, blinds and boxes (drawn) ----
    case pvttBarsInFromLeft:
    // Step follows elapsed time and not the number of ticks, so a slow frame can take it from 100
    // straight to 140. A routine cannot count on seeing each value, nor on being called with 1024.
    case pvttBarsInFromRight:
    case pvttBarsFromTop:
    case pvttBarsFromBottom:
    case pvttBarsLeftThenRight:
    case pvttBarsRightThenLeft:
    case pvttBarsTopThenBottom:
    case pvttBarsBottomThenTop:
    case pvttBarsFromBothSides:
    case pvttBarsFromTopAndBottom:
    case pvttShreddedFromLeft:
    case pvttShreddedFromRight:
    case pvttShreddedFromTop:
    case pvttShreddedFromBottom:
    case pvttShreddedFromTopAndLeft:
    case pvttShreddedFromTopAndRight:
    case pvttShreddedFromBottomAndLeft:
    case pvttShreddedFromBottomAndRight:
    case pvttShreddedFromHorizonAndLeft:
    case pvttShreddedFromHorizonAndRight:
    case pvttShreddedFromTopAndVerticalCenter:
    case pvttShreddedFromBottomAndVerticalCenter:
    case pvttShreddedFromCenter:
    case pvttShreddedToCenter:
    case pvttShreddedInToHorizon:
    case pvttShreddedInToVerticalCenter:
    case pvttShreddedOutFromHorizon:
    case pvttShreddedOutFromVerticalCenter:
    case pvttExpandingRectangles:
    case pvttCrisscrossWipeFromTopLeft:
    case pvttCrisscrossWipeFromTopRight:
    case pvttCrisscrossWipeFromBottomLeft:
    case pvttCrisscrossWipeFromBottomRight:
    case pvttCrisscrossWipeBounceFromTopLeft:
    case pvttCrisscrossWipeBounceFromTopRight:
    case pvttCrisscrossWipeBounceFromBottomLeft:
    case pvttCrisscrossWipeBounceFromBottomRight:
    case pvttCrisscrossWipeFromLeftRightAndTop:
    case pvttCrisscrossWipeFromLeftRightAndBottom:
    case pvttCrisscrossWipeFromLeftTopAndBottom:
    case pvttCrisscrossWipeFromTopLeftRightAndBottom:
    case pvttCrisscrossWipeFromRightTopAndBottom:
    case pvttCrisscrossWipeFromBottomLeftTopRight:
    case pvttSpeckledWipeFromLeft:
    case pvttSpeckledWipeFromRight:
    case pvttSpeckledWipeFromTop:
    case pvttSpeckledWipeFromBottom:
    case pvttHorizontalBlinds:
    case pvttVerticalBlinds:
    case pvttUnevenBlindsFromLeft:
    case pvttUnevenBlindsFromRight:
    case pvttUnevenBlindsFromTop:
    case pvttUnevenBlindsFromBottom:
    case pvttRectanglesFromTheLeft:
    case pvttRectanglesFromTheRight:
    case pvttRectanglesFromTheTop:
    case pvttRectanglesFromTheBottom:
    case pvttRandomBigBoxes:
    case pvttRandomBoxesWithWord: return DrawBarsStep;

    // ---- Diagonal, polygon, rotating, sweep and twist effects (drawn) ----
    case pvttExpandingTriangles:
    case pvttExpandingDiamonds:
    case pvttWipeDiagonalFromTopLeft:
    case pvttWipeDiagonalFromTopRight:
    case pvttWipeDiagonalFromBottomLeft:
    case pvttWipeDiagonalFromBottomRight:
    case pvttDiagonalSweepClockwise:
    case pvttDiagonalSweepCounterClockwise:
    case pvttSweepClockwise:
    case pvttSweepCounterClockwise:
    case pvttStarburstClockwiseFromCenter:
    case pvttStarburstCounterClockwiseFromCenter:
    case pvttRotationalRectangle:
    case pvttRotationalRectangleCounterClockwise:
    case pvttRotationalStar:
    case pvttRotationalStarCounterClockwise:
    case pvttSpirallingRectangleClockwise:
    case pvttSpirallingRectangleCounterClockwise:
    case pvttArrowWipeFromLeft:
    case pvttArrowWipeFromRight:
    case pvttArrowWipeFromTop:
    case pvttArrowWipeFromBottom:
    case pvttHorizontalBowTieWipe:
    case pvttVerticalBowTieWipe:
    case pvttDiagonalCrossFromCenter:
    case pvttDiagonalCrossToCenter:
    case pvttZigzagWipeFromHorizon:
    case pvttZigzagWipeFromVerticalCenter:
    case pvttDiamondWipeFromCenter:
    case pvttDiamondWipeToCenter:
    case pvttTriangularWipe:
    case pvttZigzagWipeToHorizon:
    case pvttZigzagWipeToVerticalCenter:
    case pvttFullSweepClockwise:
    case pvttExpandingSweepClockwise:
    case pvttWordHalfSweep:
    case pvttWordFullSweep:
    case pvttWordFullExpandingSweep: return DrawPolygonStep;
    // The return above closes the polygon labels, so a label added below it goes to the twist
    // routine although both groups share one heading.
    case pvttAngledTwistIn:
    case pvttAngledTwistOut:
    case pvttMultipleAngledTwistIn:
    case pvttMultipleAngledTwistOut: return DrawTwistStep;

    // ---- Shape, word, puzzle and pacman effects (drawn) ----
    case pvttExpandingCircles:
    case pvttCircularWipeFromCenter:
    case pvttCircularWipeToCenter:
    case pvttDiagonalBoxWipe:
    case pvttRandomHearts:
    case pvttRandomStar5s:
    case pvttRandomStar6s:
    case pvttRandomExplosions:
    case pvttExpandingHearts:
    case pvttExpandingStar5:
    case pvttExpandingStar6:
    case pvttExpandingExplosions:
    case pvttExpandingLightningBolts:
    case pvttHeartWipeOut:
    case pvttHeartWipeIn:
    case pvttStar5WipeOut:
    case pvttStar5WipeIn:
    case pvttStar6WipeOut:
    case pvttStar6WipeIn:
    case pvttExplosionWipeOut:
    case pvttExplosionWipeIn:
    case pvttCrossWipeOut:
    case pvttCrossWipeIn:
    case pvttHeartWipeInAndOut:
    case pvttStar5WipeInAndOut:
    case pvttStar6WipeInAndOut:
    case pvttExplosionWipeInAndOut:
    case pvttRandomPuzzlePieces:
    case pvttPacmanFromLeft:
    case pvttPacmanFromRight:
    case pvttPacman3Row:
    case pvttPacman4Row:
    case pvttPacman2SimRow:
    case pvttPacman4SimRow:
    case pvttPacman6SimRow:
    // Names do not decide the family: these word effects are drawn as shapes, while
    // pvttRandomBoxesWithWord goes to DrawBarsStep and the three word sweeps go to
    // DrawPolygonStep.
    case pvttRandomWord:
    case pvttExpandingWord:
    case pvttWordWipeOut:
    case pvttWordWipeIn:
    case pvttWordWipeInAndOut: return DrawShapeStep;

    // With a default label compilers usually do not warn about an enumerator that has no case, so
    // a forgotten effect shows up only at run time. A drawn one then shows the source at Step 0
    // and throws at the first later step; the timer handler catches that and ends the transition.
    default: return nullptr;
    }
}
