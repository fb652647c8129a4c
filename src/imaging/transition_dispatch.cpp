#include "imaging/transition_families.h"

// Which routine draws which effect. Each family has its block; a value without an entry has no routine, and running
// it throws "Unknown Transition!".

bool IsEngineStep(TPVTransitionType type)
{
    const int v = type;
    return (v >= 1 && v <= 30) || (v >= 186 && v <= 189) || (v >= 215 && v <= 222) || (v >= 237 && v <= 240) ||
           v == pvttPanZoom;
}

TPVTransitionRoutine TransitionRoutine(TPVTransitionType type)
{
    switch (type) {
    // ---- Blends, wipes, slides and pushes (engine steps) ----
    case pvttCrossDissolve:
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
        return DrawPanZoomStep;

        // ---- Expands, wipes, slides, shrinks, curved wipes and pushes (drawn) ----
    case pvttExpandFromLeft:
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

        // ---- Diagonal, polygon, rotating, sweep and twist effects (drawn) ----

        // ---- Shape, word, puzzle and pacman effects (drawn) ----

    default: return nullptr;
    }
}
