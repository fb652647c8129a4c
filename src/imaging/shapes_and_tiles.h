#pragma once

#include "imaging/colour_helpers.h"

#include <QRegion>

#include <memory>

class RasterCanvas;
class RasterImage;

// Outlines of seventeen numbered shapes fitted to a rectangle, and the forty numbered background patterns with the
// routine that covers an area with copies of one pattern tile.
//
// Shapes: 0 five-pointed star, 1 six-pointed star, 2 to 5 arrows pointing to a corner, 6 and 7 lightning bolts, 8 and 9
// explosions, 10 a cross, 11 to 14 feathered arrows, 15 a heart, 16 two hearts. Bit 7 of a shape's number is ignored;
// any other number has no shape. The transitions cut pictures along them, and two of the patterns are made of them.
//
// Patterns: each style has a tile size and its own defaults of size, spacing and thickness, which a value below 1
// takes (the background dialog passes -1 for an empty field). Several tiles are one pixel thick: long narrow strips
// along the left or top edge, repeated down or across the area, and stripes of one pixel's height or width.

/// The region of the shape fitted to the rectangle; empty for a number that names no shape.
QRegion CreateShapeRegion(int number, int left, int top, int width, int height);
/// Fills the rectangle with the canvas's brush colour, clipped to the shape; nothing for a number that names no shape.
void FillShape(RasterCanvas& canvas, int number, int left, int top, int width, int height);

/// One 24-bit tile of background pattern style (0 to 39) in color on backColor; null for any other style.
std::unique_ptr<RasterImage> CreatePatternBitmap(int style, TColor color, TColor backColor, int size, int spacing,
                                                 int thickness);
/// Draws the graphic at every multiple of its width below width and of its height below height. Throws
/// std::invalid_argument "Invalid Source Bitmap" when there is no graphic or it has no pixels.
void TileDraw(RasterCanvas& canvas, int width, int height, RasterImage* graphic);
