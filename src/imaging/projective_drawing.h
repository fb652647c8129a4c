#pragma once

#include <QRect>

class TPVBitmap;

// Drawing a pv24RGB picture into a convex quadrilateral of another through a perspective mapping: the source's
// top-left, top-right, bottom-right and bottom-left corners land on the corners 0 to 3. The transitions' page flips,
// cube faces and reflections are drawn this way.
//
// Each target pixel of the corners' bounding box (clipped to the target) is mapped back into the source; a pixel
// that falls outside the source is left as it was. Blending draws onto the target's pixels with an alpha of at most
// opacity (the source's alpha where smaller); copying writes the source pixel and puts the alpha into the target's
// alpha channel. With low and high both 0 or more the alpha also fades from the top of the source to its bottom (from
// the bottom to the top when corner 0 lies below corner 3, a flipped reflection) and is clamped into low .. high.

/// Nothing is drawn for an opacity of 0, when x0 = x1 or y2 = y0, when the largest corner x or y is -1, or when the
/// corners make no quadrilateral. Both pictures must be pv24RGB; others are left alone.
void DrawProjected(TPVBitmap& source, TPVBitmap& target, int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3,
                   int low, int high, bool blend, int opacity);
/// The same with the rectangle of the source (clipped to it) in the source's place, as if it were a picture of its
/// own: the page flips draw halves of their pictures this way without copying them.
void DrawProjected(TPVBitmap& source, QRect sourceRect, TPVBitmap& target, int x0, int y0, int x1, int y1, int x2,
                   int y2, int x3, int y3, int low, int high, bool blend, int opacity);
