#pragma once

#include "imaging/transition_engine.h"

// The drawing routines of the effect families, each in its own file (transitions_NAME.cpp). A routine draws one step
// of engine.Transition into engine.Frame; TransitionRoutine (transition_dispatch.cpp) says which routine draws which
// value. Keep the blocks in the order of the dispatch.

// ---- Blends, wipes, slides and pushes (engine steps) ----

// ---- Page flips and cube rotations (engine steps) ----

// ---- Pan and zoom (engine step) ----
/// Moves a viewing rectangle over PanZoomBitmap from PanZoomStart to PanZoomEnd and draws what it covers into the
/// whole frame.
void DrawPanZoomStep(TPVTransitionEffects& engine);

// ---- Expands, wipes, slides, shrinks, curved wipes and pushes (drawn) ----

// ---- Bars, shreds, speckles, blinds and boxes (drawn) ----

// ---- Diagonal, polygon, rotating, sweep and twist effects (drawn) ----

// ---- Shape, word, puzzle and pacman effects (drawn) ----
