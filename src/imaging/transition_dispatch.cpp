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

    // ---- Page flips and cube rotations (engine steps) ----

    // ---- Pan and zoom (engine step) ----
    case pvttPanZoom:
        return DrawPanZoomStep;

        // ---- Expands, wipes, slides, shrinks, curved wipes and pushes (drawn) ----

        // ---- Bars, shreds, speckles, blinds and boxes (drawn) ----

        // ---- Diagonal, polygon, rotating, sweep and twist effects (drawn) ----

        // ---- Shape, word, puzzle and pacman effects (drawn) ----

    default: return nullptr;
    }
}
