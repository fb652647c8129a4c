/*
 * Holds the fixed tables of effect names and answers lookups into the one for transitions. A
 * transition is known by its number, counted from 1, and that number alone picks its entry, so the
 * order of the table is part of its meaning. A name request goes through the entry lookup, which
 * is the one place that checks the number, and then turns the entry's UTF-8 text into a QString; a
 * number outside the table ends in a null pointer or a null string, not in an error. The pan and
 * zoom names form a separate table of plain strings with no lookup function beside it. Both tables
 * are constant, so lookups change no shared state and may come in any order.
 */
#include "imaging/transition_types.h"

// An entry's position is its transition number less one. The step functions choose their drawing
// by the same number: 31 to 84 begin at "Expand from Left" and end at "Curved Wipe from Bottom
// Right", 186 to 189 are the four page flips, and 219 to 222 are the soft wipes. Inserting,
// removing or sorting entries would therefore give every later transition the name and numbers of
// another one, while the drawing stayed as it was. A new entry can go only at the end, with the
// array size and the limit in TransitionEntry raised along with it.
const std::array<TEffect, 249> TransitionList = {{
    {"Cross Fade", 0, 1},                                      // pvttCrossDissolve
    {"Fade Out", 18, 0},                                       // pvttFadeOut
    {"Fade In", 18, 0},                                        // pvttFadeIn
    {"Fade Out then In", 0, 0},                                // pvttFadeOutIn
    {"Wipe Left to Right", 1, 1},                              // pvttLeftRight1
    {"Wipe Left to Right 2", 1, 1},                            // pvttLeftRight2
    {"Wipe Right to Left", 1, 1},                              // pvttRightLeft1
    {"Wipe Right to Left 2", 1, 1},                            // pvttRightLeft2
    {"Wipe Top to Bottom", 1, 1},                              // pvttUpDown1
    {"Wipe Top to Bottom 2", 1, 1},                            // pvttUpDown2
    {"Wipe Bottom to Top", 1, 1},                              // pvttDownUp1
    {"Wipe Bottom to Top 2", 1, 1},                            // pvttDownUp2
    {"Slide from Top Left", 9, 0},                             // pvttFromUpLeft
    {"Slide from Top Right", 9, 0},                            // pvttFromUpRight
    {"Slide from Bottom Left", 9, 0},                          // pvttFromBottomLeft
    {"Slide from Bottom Right", 9, 0},                         // pvttFromBottomRight
    {"Push Left to Right", 10, 0},                             // pvttMoveLeftRight1
    {"Slide Out Left to Right", 9, 0},                         // pvttMoveLeftRight2
    {"Push Right to Left", 10, 0},                             // pvttMoveRightLeft1
    {"Slide Out Right to Left", 9, 0},                         // pvttMoveRightLeft2
    {"Push Top to Bottom", 10, 0},                             // pvttMoveUpDown1
    {"Slide Out Top to Bottom", 9, 0},                         // pvttMoveUpDown2
    {"Push Bottom to Top", 10, 0},                             // pvttMoveDownUp1
    {"Slide Out Bottom to Top", 9, 0},                         // pvttMoveDownUp2
    {"Random Points", 14, 1},                                  // pvttRandomPoints
    {"Random Boxes", 14, 1},                                   // pvttRandomBoxes
    {"Wipe Out from Center", 1, 1},                            // pvttCenter1
    {"Wipe In to Center", 1, 1},                               // pvttCenter2
    {"Expand Out from Center", 12, 0},                         // pvttCenterZoom1
    {"Expand In to Center", 12, 0},                            // pvttCenterZoom2
    {"Expand from Left", 12, 0},                               // pvttExpandFromLeft
    {"Expand from Right", 12, 0},                              // pvttExpandFromRight
    {"Expand from Top", 12, 0},                                // pvttExpandFromTop
    {"Expand from Bottom", 12, 0},                             // pvttExpandFromBottom
    {"Expand from Top Left", 12, 0},                           // pvttExpandFromTopLeft
    {"Expand from Top Right", 12, 0},                          // pvttExpandFromTopRight
    {"Expand from Bottom Left", 12, 0},                        // pvttExpandFromBottomLeft
    {"Expand from Bottom Right", 12, 0},                       // pvttExpandFromBottomRight
    {"Expand in from Left", 12, 0},                            // pvttExpandInFromLeft
    {"Expand in from Right", 12, 0},                           // pvttExpandInFromRight
    {"Expand in from Top", 12, 0},                             // pvttExpandInFromTop
    {"Expand in from Bottom", 12, 0},                          // pvttExpandInFromBottom
    {"Expand in to Vertical Center", 12, 0},                   // pvttExpandInToVerticalCenter
    {"Expand in to Horizon", 12, 0},                           // pvttExpandInToHorizon
    {"Expand in from Sides", 12, 0},                           // pvttExpandInFromSides
    {"Expand in from Top and Bottom", 12, 0},                  // pvttExpandInFromTopAndBottom
    {"Expand out from Horizon", 12, 0},                        // pvttExpandOutFromHorizon
    {"Expand out from Vertical Center", 12, 0},                // pvttExpandOutFromVerticalCenter
    {"Wipe from Top Left", 1, 1},                              // pvttWipeFromTopLeft
    {"Wipe from Top Right", 1, 1},                             // pvttWipeFromTopRight
    {"Wipe from Bottom Left", 1, 1},                           // pvttWipeFromBottomLeft
    {"Wipe from Bottom Right", 1, 1},                          // pvttWipeFromBottomRight
    {"Wipe in from Top and Bottom", 1, 1},                     // pvttWipeInFromTopAndBottom
    {"Wipe from Horizon", 1, 1},                               // pvttWipeFromHorizon
    {"Wipe in from Sides", 1, 1},                              // pvttWipeInFromSides
    {"Wipe out from Vertical Center", 1, 1},                   // pvttWipeOutFromVerticalCenter
    {"Build up from Left", 17, 0},                             // pvttBuildUpFromLeft
    {"Build up from Right", 17, 0},                            // pvttBuildUpFromRight
    {"Build up from Top", 17, 0},                              // pvttBuildUpFromTop
    {"Build up from Bottom", 17, 0},                           // pvttBuildUpFromBottom
    {"Unroll from Left", 2, 1},                                // pvttUnrollFromLeft
    {"Unroll from Right", 2, 1},                               // pvttUnrollFromRight
    {"Unroll from Top", 2, 1},                                 // pvttUnrollFromTop
    {"Unroll from Bottom", 2, 1},                              // pvttUnrollFromBottom
    {"Slide in from Left", 9, 0},                              // pvttSlideInFromLeft
    {"Slide in from Right", 9, 0},                             // pvttSlideInFromRight
    {"Slide in from Top", 9, 0},                               // pvttSlideInFromTop
    {"Slide in from Bottom", 9, 0},                            // pvttSlideInFromBottom
    {"Shrink to Top Left", 11, 0},                             // pvttShrinkToTopLeft
    {"Shrink to Top Right", 11, 0},                            // pvttShrinkToTopRight
    {"Shrink to Bottom Left", 11, 0},                          // pvttShrinkToBottomLeft
    {"Shrink to Bottom Right", 11, 0},                         // pvttShrinkToBottomRight
    {"Shrink to Center", 11, 0},                               // pvttShrinkToCenter
    {"Quarters Wipe in to Center", 1, 1},                      // pvttQuartersWipeInToCenter
    {"Quarters Expand to Center", 12, 0},                      // pvttQuartersExpandToCenter
    {"Quarters Slide in to Center", 9, 0},                     // pvttQuartersSlideInToCenter
    {"Curved Wipe from Left", 3, 1},                           // pvttCurvedWipeFromLeft
    {"Curved Wipe from Right", 3, 1},                          // pvttCurvedWipeFromRight
    {"Curved Wipe from Top", 3, 1},                            // pvttCurvedWipeFromTop
    {"Curved Wipe from Bottom", 3, 1},                         // pvttCurvedWipeFromBottom
    {"Curved Wipe from Top Left", 3, 1},                       // pvttCurvedWipeFromTopLeft
    {"Curved Wipe from Top Right", 3, 1},                      // pvttCurvedWipeFromTopRight
    {"Curved Wipe from Bottom Left", 3, 1},                    // pvttCurvedWipeFromBottomLeft
    {"Curved Wipe from Bottom Right", 3, 1},                   // pvttCurvedWipeFromBottomRight
    {"Bars in from Left", 8, 1},                               // pvttBarsInFromLeft
    {"Bars in from Right", 8, 1},                              // pvttBarsInFromRight
    {"Bars from Top", 8, 1},                                   // pvttBarsFromTop
    {"Bars from Bottom", 8, 1},                                // pvttBarsFromBottom
    {"Bars Left then Right", 8, 1},                            // pvttBarsLeftThenRight
    {"Bars Right then Left", 8, 1},                            // pvttBarsRightThenLeft
    {"Bars Top then Bottom", 8, 1},                            // pvttBarsTopThenBottom
    {"Bars Bottom then Top", 8, 1},                            // pvttBarsBottomThenTop
    {"Bars from both Sides", 8, 1},                            // pvttBarsFromBothSides
    {"Bars from Top and Bottom", 8, 1},                        // pvttBarsFromTopAndBottom
    {"Shredded from Left", 7, 1},                              // pvttShreddedFromLeft
    {"Shredded from Right", 7, 1},                             // pvttShreddedFromRight
    {"Shredded from Top", 7, 1},                               // pvttShreddedFromTop
    {"Shredded from Bottom", 7, 1},                            // pvttShreddedFromBottom
    {"Shredded from Top and Left", 7, 1},                      // pvttShreddedFromTopAndLeft
    {"Shredded from Top and Right", 7, 1},                     // pvttShreddedFromTopAndRight
    {"Shredded from Bottom and Left", 7, 1},                   // pvttShreddedFromBottomAndLeft
    {"Shredded from Bottom and Right", 7, 1},                  // pvttShreddedFromBottomAndRight
    {"Shredded from Horizon and Left", 7, 1},                  // pvttShreddedFromHorizonAndLeft
    {"Shredded from Horizon and Right", 7, 1},                 // pvttShreddedFromHorizonAndRight
    {"Shredded from Top and Vertical Center", 7, 1},           // pvttShreddedFromTopAndVerticalCenter
    {"Shredded from Bottom and Vertical Center", 7, 1},        // pvttShreddedFromBottomAndVerticalCenter
    {"Shredded from Center", 7, 1},                            // pvttShreddedFromCenter
    {"Shredded to Center", 7, 1},                              // pvttShreddedToCenter
    {"Shredded in to Horizon", 7, 1},                          // pvttShreddedInToHorizon
    {"Shredded in to Vertical Center", 7, 1},                  // pvttShreddedInToVerticalCenter
    {"Shredded out from Horizon", 7, 1},                       // pvttShreddedOutFromHorizon
    {"Shredded out from Vertical Center", 7, 1},               // pvttShreddedOutFromVerticalCenter
    {"Expanding Rectangles", 13, 1},                           // pvttExpandingRectangles
    {"Expanding Triangles", 13, 1},                            // pvttExpandingTriangles
    {"Expanding Circles", 13, 1},                              // pvttExpandingCircles
    {"Expanding Diamonds", 13, 1},                             // pvttExpandingDiamonds
    {"Circular Wipe from Center", 5, 1},                       // pvttCircularWipeFromCenter
    {"Circular Wipe to Center", 5, 1},                         // pvttCircularWipeToCenter
    {"Crisscross Wipe from Top Left", 8, 1},                   // pvttCrisscrossWipeFromTopLeft
    {"Crisscross Wipe from Top Right", 8, 1},                  // pvttCrisscrossWipeFromTopRight
    {"Crisscross Wipe from Bottom Left", 8, 1},                // pvttCrisscrossWipeFromBottomLeft
    {"Crisscross Wipe from Bottom Right", 8, 1},               // pvttCrisscrossWipeFromBottomRight
    {"Crisscross Wipe Bounce from Top Left", 8, 1},            // pvttCrisscrossWipeBounceFromTopLeft
    {"Crisscross Wipe Bounce from Top Right", 8, 1},           // pvttCrisscrossWipeBounceFromTopRight
    {"Crisscross Wipe Bounce from Bottom Left", 8, 1},         // pvttCrisscrossWipeBounceFromBottomLeft
    {"Crisscross Wipe Bounce from Bottom Right", 8, 1},        // pvttCrisscrossWipeBounceFromBottomRight
    {"Crisscross Wipe from Left Right and Top", 8, 1},         // pvttCrisscrossWipeFromLeftRightAndTop
    {"Crisscross Wipe from Left Right and Bottom", 8, 1},      // pvttCrisscrossWipeFromLeftRightAndBottom
    {"Crisscross Wipe from Left Top and Bottom", 8, 1},        // pvttCrisscrossWipeFromLeftTopAndBottom
    {"Crisscross Wipe from Top Left Right and Bottom", 8, 1},  // pvttCrisscrossWipeFromTopLeftRightAndBottom
    {"Crisscross Wipe from Right Top and Bottom", 8, 1},       // pvttCrisscrossWipeFromRightTopAndBottom
    {"Crisscross Wipe from Bottom Left Top Right", 8, 1},      // pvttCrisscrossWipeFromBottomLeftTopRight
    {"Wipe diagonal from Top Left", 4, 1},                     // pvttWipeDiagonalFromTopLeft
    {"Wipe diagonal from Top Right", 4, 1},                    // pvttWipeDiagonalFromTopRight
    {"Wipe diagonal from Bottom Left", 4, 1},                  // pvttWipeDiagonalFromBottomLeft
    {"Wipe diagonal from Bottom Right", 4, 1},                 // pvttWipeDiagonalFromBottomRight
    {"Diagonal Sweep Clockwise", 15, 1},                       // pvttDiagonalSweepClockwise
    {"Diagonal Sweep Counter-Clockwise", 15, 1},               // pvttDiagonalSweepCounterClockwise
    {"Half Sweep Clockwise", 15, 1},                           // pvttSweepClockwise
    {"Half Sweep Counter-Clockwise", 15, 1},                   // pvttSweepCounterClockwise
    {"Starburst Clockwise", 15, 1},                            // pvttStarburstClockwiseFromCenter
    {"Starburst Counter-Clockwise", 15, 1},                    // pvttStarburstCounterClockwiseFromCenter
    {"Rotational Rectangle Clockwise", 15, 0},                 // pvttRotationalRectangle
    {"Rotational Rectangle Counter-Clockwise", 15, 0},         // pvttRotationalRectangleCounterClockwise
    {"Rotational Star Clockwise", 15, 1},                      // pvttRotationalStar
    {"Rotational Star Counter-Clockwise", 15, 1},              // pvttRotationalStarCounterClockwise
    {"Speckled Wipe from Left", 2, 1},                         // pvttSpeckledWipeFromLeft
    {"Speckled Wipe from Right", 2, 1},                        // pvttSpeckledWipeFromRight
    {"Speckled Wipe from Top", 2, 1},                          // pvttSpeckledWipeFromTop
    {"Speckled Wipe from Bottom", 2, 1},                       // pvttSpeckledWipeFromBottom
    {"Push Left and Slide out", 10, 0},                        // pvttPushLeftAndSlideOut
    {"Push Right and Slide out", 10, 0},                       // pvttPushRightAndSlideOut
    {"Push up and Slide out", 10, 0},                          // pvttPushUpAndSlideOut
    {"Push down and Slide out", 10, 0},                        // pvttPushDownAndSlideOut
    {"Push and Squeeze Left", 10, 0},                          // pvttPushAndSqueezeLeft
    {"Push and Squeeze Right", 10, 0},                         // pvttPushAndSqueezeRight
    {"Push and Squeeze up", 10, 0},                            // pvttPushAndSqueezeUp
    {"Push and Squeeze down", 10, 0},                          // pvttPushAndSqueezeDown
    {"Horizontal Blinds", 17, 1},                              // pvttHorizontalBlinds
    {"Vertical Blinds", 17, 1},                                // pvttVerticalBlinds
    {"Uneven Blinds from Left", 17, 1},                        // pvttUnevenBlindsFromLeft
    {"Uneven Blinds from Right", 17, 1},                       // pvttUnevenBlindsFromRight
    {"Uneven Blinds from Top", 17, 1},                         // pvttUnevenBlindsFromTop
    {"Uneven Blinds from Bottom", 17, 1},                      // pvttUnevenBlindsFromBottom
    {"Wide Bars from the Left", 8, 1},                         // pvttRectanglesFromTheLeft
    {"Wide Bars from the Right", 8, 1},                        // pvttRectanglesFromTheRight
    {"Wide Bars from the Top", 8, 1},                          // pvttRectanglesFromTheTop
    {"Wide Bars from the Bottom", 8, 1},                       // pvttRectanglesFromTheBottom
    {"Spiralling Rectangle Clockwise", 15, 0},                 // pvttSpirallingRectangleClockwise
    {"Spiralling Rectangle Counter-Clockwise", 15, 0},         // pvttSpirallingRectangleCounterClockwise
    {"Arrow Wipe from Left", 4, 1},                            // pvttArrowWipeFromLeft
    {"Arrow Wipe from Right", 4, 1},                           // pvttArrowWipeFromRight
    {"Arrow Wipe from Top", 4, 1},                             // pvttArrowWipeFromTop
    {"Arrow Wipe from Bottom", 4, 1},                          // pvttArrowWipeFromBottom
    {"Horizontal Bow Tie Wipe", 4, 1},                         // pvttHorizontalBowTieWipe
    {"Vertical Bow Tie Wipe", 4, 1},                           // pvttVerticalBowTieWipe
    {"Diagonal Cross from Center", 5, 1},                      // pvttDiagonalCrossFromCenter
    {"Diagonal Cross to Center", 5, 1},                        // pvttDiagonalCrossToCenter
    {"Zigzag Wipe from Horizon", 4, 1},                        // pvttZigzagWipeFromHorizon
    {"Zigzag Wipe from Vertical Center", 4, 1},                // pvttZigzagWipeFromVerticalCenter
    {"Diamond Wipe from Center", 5, 1},                        // pvttDiamondWipeFromCenter
    {"Diamond Wipe to Center", 5, 1},                          // pvttDiamondWipeToCenter
    {"Diamond Wipe In and Out", 6, 1},                         // pvttDiagonalBoxWipe
    {"Rotational Triangular Wipe", 15, 1},                     // pvttTriangularWipe
    {"Random Big Boxes", 14, 1},                               // pvttRandomBigBoxes
    {"Page Flip", 0, 0},                                       // pvttPageFlip
    {"3D Page Flip", 0, 0},                                    // pvttPageFlip2
    {"Reverse Page Flip", 0, 0},                               // pvttReversePageFlip
    {"3D Reverse Page Flip", 0, 0},                            // pvttReversePageFlip2
    {"Zigzag Wipe To Horizon", 4, 1},                          // pvttZigzagWipeToHorizon
    {"Zigzag Wipe To Vertical Center", 4, 1},                  // pvttZigzagWipeToVerticalCenter
    {"Random Hearts", 14, 1},                                  // pvttRandomHearts
    {"Random 5 Pointed Stars", 14, 1},                         // pvttRandomStar5s
    {"Random 6 Pointed Stars", 14, 1},                         // pvttRandomStar6s
    {"Random Explosions", 14, 1},                              // pvttRandomExplosions
    {"Expanding Hearts", 13, 1},                               // pvttExpandingHearts
    {"Expanding 5 Pointed Stars", 13, 1},                      // pvttExpandingStar5
    {"Expanding 6 Pointed Stars", 13, 1},                      // pvttExpandingStar6
    {"Expanding Explosions", 13, 1},                           // pvttExpandingExplosions
    {"Expanding Lightning Bolts", 13, 1},                      // pvttExpandingLightningBolts
    {"Heart Wipe from Center", 5, 1},                          // pvttHeartWipeOut
    {"Heart Wipe to Center", 5, 1},                            // pvttHeartWipeIn
    {"5 Pointed Star Wipe from Center", 5, 1},                 // pvttStar5WipeOut
    {"5 Pointed Star Wipe to Center", 5, 1},                   // pvttStar5WipeIn
    {"6 Pointed Star Wipe from Center", 5, 1},                 // pvttStar6WipeOut
    {"6 Pointed Star Wipe to Center", 5, 1},                   // pvttStar6WipeIn
    {"Explosion Wipe from Center", 5, 1},                      // pvttExplosionWipeOut
    {"Explosion Wipe to Center", 5, 1},                        // pvttExplosionWipeIn
    {"Cross Wipe from Center", 5, 1},                          // pvttCrossWipeOut
    {"Cross Wipe to Center", 5, 1},                            // pvttCrossWipeIn
    {"Heart Wipe In and Out", 6, 1},                           // pvttHeartWipeInAndOut
    {"5 Pointed Star Wipe In and Out", 6, 1},                  // pvttStar5WipeInAndOut
    {"6 Pointed Star Wipe In and Out", 6, 1},                  // pvttStar6WipeInAndOut
    {"Explosion Wipe In and Out", 6, 1},                       // pvttExplosionWipeInAndOut
    {"Cube Rotate from Left", 0, 1},                           // pvttCubeRotateFromLeft
    {"Cube Rotate from Right", 0, 1},                          // pvttCubeRotateFromRight
    {"Cube Rotate from Top", 0, 1},                            // pvttCubeRotateFromTop
    {"Cube Rotate from Bottom", 0, 1},                         // pvttCubeRotateFromBottom
    {"Soft Wipe from Left", 2, 1},                             // pvttSoftWipeFromLeft
    {"Soft Wipe from Right", 2, 1},                            // pvttSoftWipeFromRight
    {"Soft Wipe from Top", 2, 1},                              // pvttSoftWipeFromTop
    {"Soft Wipe from Bottom", 2, 1},                           // pvttSoftWipeFromBottom
    {"Twist In", 4, 1},                                        // pvttAngledTwistIn
    {"Twist Out", 4, 1},                                       // pvttAngledTwistOut
    {"Multiple Twist In", 4, 1},                               // pvttMultipleAngledTwistIn
    {"Multiple Twist Out", 4, 1},                              // pvttMultipleAngledTwistOut
    {"Random Puzzle Pieces", 14, 1},                           // pvttRandomPuzzlePieces
    {"Pacman Devours from Left", 2, 1},                        // pvttPacmanFromLeft
    {"Pacman Devours from Right", 2, 1},                       // pvttPacmanFromRight
    {"Pacman Devours Three Rows", 2, 1},                       // pvttPacman3Row
    {"Pacman Devours Four Rows", 2, 1},                        // pvttPacman4Row
    {"Two Simultaneous Rows of Pacman", 2, 1},                 // pvttPacman2SimRow
    {"Four Simultaneous Rows of Pacman", 2, 1},                // pvttPacman4SimRow
    {"Six Simultaneous Rows of Pacman", 2, 1},                 // pvttPacman6SimRow
    {"Full Sweep Clockwise", 15, 1},                           // pvttFullSweepClockwise
    {"Expanding Sweep Clockwise", 15, 1},                      // pvttExpandingSweepClockwise
    {"3D Cube Rotate from Left", 0, 1},                        // pvttCubeRotateFromLeft2
    {"3D Cube Rotate from Right", 0, 1},                       // pvttCubeRotateFromRight2
    {"3D Cube Rotate from Top", 0, 1},                         // pvttCubeRotateFromTop2
    {"3D Cube Rotate from Bottom", 0, 1},                      // pvttCubeRotateFromBottom2
    {"Random Boxes with Word", 16, 0},                         // pvttRandomBoxesWithWord
    {"Random Letters of Word", 16, 0},                         // pvttRandomWord
    {"Expanding Letters of Word", 16, 0},                      // pvttExpandingWord
    {"Word Wipe from Center", 16, 0},                          // pvttWordWipeOut
    {"Word Wipe to Center", 16, 0},                            // pvttWordWipeIn
    {"Word Wipe In and Out", 16, 0},                           // pvttWordWipeInAndOut
    {"Half Sweep with Word", 16, 0},                           // pvttWordHalfSweep
    {"Full Sweep with Word", 16, 0},                           // pvttWordFullSweep
    {"Expanding Sweep with Word", 16, 0},                      // pvttWordFullExpandingSweep
}};

// Finds a transition's entry by position, with one comparison of the range and no search. The
// pointer leads into the constant table itself, so it stays valid as long as the program runs,
// must not be deleted, and is the same for each call with the same number. The result is null for
// a number outside 1 to 249, 0 included, and a caller has to test for that before reading a field,
// as TransitionName does.
const TEffect* TransitionEntry(TPVTransitionType type)
{
    // Both ends need the test, because operator[] of std::array is not required to check its
    // index. Type 0 would give index -1, which becomes a huge unsigned value, and type 250 would
    // give index 249, one past the last entry. The upper limit is written out here and does not
    // follow the array's size: if the table grows and this number stays, the new entries are
    // answered with null, and if the table shrinks, the test lets numbers through that lie behind
    // its end.
    if (type < 1 || type > 249)
        return nullptr;
    // Numbers count from 1 and array positions from 0, hence the subtraction. Type 1 reads index
    // 0, "Cross Fade"; type 31 reads index 30, "Expand from Left"; type 249 reads index 248,
    // "Expanding Sweep with Word". The address of the element is returned, not a copy, which is
    // possible because the table outlives each caller.
    return &TransitionList[type - 1];
}

// Gives the English text of the table as it stands; no translation is applied here. Each call
// converts the text anew into a string of its own, so the caller may change or keep the result
// without touching the table. An unknown number gives a null QString, for which isNull and isEmpty
// are both true, so a caller can tell it from a real name without checking the range first.
QString TransitionName(TPVTransitionType type)
{
    // The range is left to TransitionEntry, so that the limits are not repeated here and a name
    // can be had for exactly those numbers that have an entry.
    const TEffect* entry = TransitionEntry(type);
    // The test for null has to come before Name is read, since the entry is missing for numbers
    // such as 0 or 250. fromUtf8 decodes the bytes as UTF-8 whatever the system's locale is, so a
    // name with letters beyond ASCII must be stored in the table as UTF-8; the present ones are
    // plain ASCII, for which the two agree.
    return entry ? QString::fromUtf8(entry->Name) : QString();
}

// Names in fixed groups by position, counted from 0: pans at 0 to 17, zooms in at 18 to 22, zooms
// out at 23 to 27, full zooms in at 28 to 36, full zooms out at 37 to 45. Each zoom out stands in
// the same order as its zoom in, so the counterpart lies 5 further on (20 and 25 are both Center)
// or 9 further on for the full zooms (32 and 41). A name with a slash covers two directions in one
// entry. Missing strings at the end would compile and leave null pointers, so the size must match
// the list.
const std::array<const char*, 46> PanZoomEffectNames = {
    "Pan from Top Left to Bottom Right",
    "Pan from Top Right to Bottom Left",
    "Pan from Bottom Left to Top Right",
    "Pan from Bottom Right to Top Left",
    "Pan from Top Left to Center",
    "Pan from Top Right to Center",
    "Pan from Bottom Left to Center",
    "Pan from Bottom Right to Center",
    "Pan from Center to Top Left",
    "Pan from Center to Top Right",
    "Pan from Center to Bottom Left",
    "Pan from Center to Bottom Right",
    "Pan from Left to Right/Top to Bottom",
    "Pan from Left to Center/Top to Center",
    "Pan from Right to Center/Bottom to Center",
    "Pan from Right to Left/Bottom to Top",
    "Pan from Center to Left/Center to Top",
    "Pan from Center to Right/Center to Bottom",
    "Zoom in to Top Left",
    "Zoom in to Top Right",
    "Zoom in to Center",
    "Zoom in to Bottom Left",
    "Zoom in to Bottom Right",
    "Zoom out from Top Left",
    "Zoom out from Top Right",
    "Zoom out from Center",
    "Zoom out from Bottom Left",
    "Zoom out from Bottom Right",
    "Full Zoom in to Top Left",
    "Full Zoom in to Top",
    "Full Zoom in to Top Right",
    "Full Zoom in to Left",
    "Full Zoom in to Center",
    "Full Zoom in to Right",
    "Full Zoom in to Bottom Left",
    "Full Zoom in to Bottom",
    "Full Zoom in to Bottom Right",
    "Full Zoom out from Top Left",
    "Full Zoom out from Top",
    "Full Zoom out from Top Right",
    "Full Zoom out from Left",
    "Full Zoom out from Center",
    "Full Zoom out from Right",
    "Full Zoom out from Bottom Left",
    "Full Zoom out from Bottom",
    "Full Zoom out from Bottom Right",
};
