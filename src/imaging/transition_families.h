#pragma once

#include "imaging/transition_engine.h"

// The drawing routines of the effect families, each in its own file (transitions_NAME.cpp). A routine draws one step
// of engine.Transition into engine.Frame; TransitionRoutine (transition_dispatch.cpp) says which routine draws which
// value. Keep the blocks in the order of the dispatch. A routine counts the passes of each of its loops over shapes,
// rows or cells with a TPVLoopCount, so that the test of every effect can hold them to the frame's pixels.

// ---- Blends, wipes, slides and pushes (engine steps) ----
/// Cross dissolve, fades, wipes with and without an edge line, corner slides, rows pushed or slid, random points and
/// boxes (counted in DrawnCount, drawn from Random), centre wipes and zooms, soft wipes: one Step of 0 to 1024.
void DrawBlendWipeStep(TPVTransitionEffects& engine);

// ---- Page flips and cube rotations (engine steps) ----
/// Flat and perspective page flips, forward and reverse, and flat and perspective cube rotations from four sides:
/// one Step of 0 to 1024.
void DrawPageCubeStep(TPVTransitionEffects& engine);

// ---- Pan and zoom (engine step) ----
/// Moves a viewing rectangle over PanZoomBitmap from PanZoomStart to PanZoomEnd and draws what it covers into the
/// whole frame.
void DrawPanZoomStep(TPVTransitionEffects& engine);

// ---- Expands, wipes, slides, shrinks, curved wipes and pushes (drawn) ----
/// Expands, wipes, build-ups, unrolls, slides in, shrinks, quarters, curved wipes, pushes and squeezes: one Percent
/// of 1 to 100 on a frame that keeps the previous step's drawing.
void DrawExpandStep(TPVTransitionEffects& engine);

// ---- Bars, shreds, speckles, blinds and boxes (drawn) ----
/// Reveals the target through interleaved bars, shredded strips, speckled edges, blinds, wide bars or boxes.
void DrawBarsStep(TPVTransitionEffects& engine);

// ---- Diagonal, polygon, rotating, sweep and twist effects (drawn) ----
/// Reveals the target through triangles, arrows, diamonds, zigzag bands, rotating polygons or sweeping wedges.
void DrawPolygonStep(TPVTransitionEffects& engine);
/// Draws the pictures twisted into parallelograms.
void DrawTwistStep(TPVTransitionEffects& engine);

// ---- Shape, word, puzzle and pacman effects (drawn) ----
/// Reveals the target through circles, hearts, stars and other shapes grown, shrunk or scattered, through puzzle
/// pieces, or behind pacman figures eating the source row by row.
void DrawShapeStep(TPVTransitionEffects& engine);
