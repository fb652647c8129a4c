#pragma once

#include "imaging/transition_pictures.h"

// The effect families that move, blend and fold whole pictures. The engine calls them with the number of its
// transition type. The blends, wipes, slides and pushes and the page flips and cube rotations are steps of the engine
// itself, on the full progress 0 to 1024; the expands, wipes, slides, shrinks, curved wipes and pushes are drawn
// effects, on the step's percentage 0 to 100, with a frame the engine has made a copy of the source at the first
// step. None of them clears the frame unless its effect says so: several add to what the previous step drew.

/// Whether the transition is one of the blends, wipes, slides and pushes (1 to 30 and the soft wipes 219 to 222).
bool IsBlendWipeStep(int transition);
/// Draws step 0 to 1024 of one of them. drawnCount is the engine's count of random points or boxes drawn so far in
/// this transition (0 at the start); random is the engine's generator, which the random points and boxes draw from.
void DrawBlendWipeStep(TransitionPictures& pictures, int transition, int step, bool redrawAll, int& drawnCount,
                       TPVTransitionRandom& random);

/// Whether the transition is a page flip or a cube rotation (186 to 189, 215 to 218, 237 to 240).
bool IsPageCubeStep(int transition);
/// Draws step 0 to 1024 of one of them.
void DrawPageCubeStep(TransitionPictures& pictures, int transition, int step, bool redrawAll);

/// Whether the transition is an expand, wipe, build-up, unroll, slide, shrink, quarter, curved wipe or push (31 to 84
/// and 151 to 158).
bool IsExpandEffect(int transition);
/// Draws percentage 0 to 100 of one of them.
void DrawExpandEffect(TransitionPictures& pictures, int transition, int percent);
