#pragma once

#include "imaging/colour_helpers.h"

class RasterCanvas;
class RasterImage;

// Painters that darken the background around a picture shown in a view, so that it seems lifted off the page: two
// strips, right of and below the picture, and a soft shadow all around it.
//
// The strip painters change the pixels that lie inside the 24-bit image behind the canvas in the image's memory, and
// all others (or every one, when no image is given) through the canvas, which clips them. The colour argument of all
// three is accepted and used by none: a solid strip takes the canvas's brush, which the caller sets to the colour.

/// How a strip is drawn. Other values draw nothing.
enum class ShadowStripKind { Solid = 1, Soft = 2, GreyGradient = 3 };

/// The strip to the right of a picture, columns x1 .. x2 by rows y1 .. y2.
void DrawShadowStripRight(RasterCanvas& canvas, RasterImage* image, int x1, int y1, int x2, int y2, int kind,
                          TColor colour);
/// The strip below a picture, columns x1 .. x2 by rows y1 .. y2.
void DrawShadowStripBottom(RasterCanvas& canvas, RasterImage* image, int x1, int y1, int x2, int y2, int kind,
                           TColor colour);

/// Darkens a 24-bit image within five pixels around the picture that covers columns left .. right - 1 and rows
/// top .. bottom - 1, most just below and right of it; the picture's own pixels, and those outside the image, stay.
/// Images of another depth are left alone.
void DrawSoftShadowAround(RasterImage& image, int left, int top, int right, int bottom, TColor colour);
