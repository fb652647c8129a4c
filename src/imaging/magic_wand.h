#pragma once

#include <QPoint>

#include <vector>

class TPVBitmap;
class TPVMask;

// The magic wand: the pixels whose colour is close to that of a clicked pixel (the seed). A pixel matches when it lies
// inside the bitmap and each of its red, green and blue differs from the seed's by at most the tolerance; colours are
// read as GetPixelAsRGB gives them, so every pixel format is accepted. The two filling routines take the region of
// matching pixels 4-connected to the seed (left, right, up and down neighbours); the global one takes every matching
// pixel. With maxFilter each region pixel also takes its eight neighbours (one pixel of growth).
//
// A seed outside the bitmap does nothing in every routine. Memory: one bit a pixel for the matches and one for the
// region, and for the outline a grid four times finer than the region's bounding box at two bits a cell (about four
// bytes a pixel of that box).

/// The outline of the seed's region as a polygon on pixel edges, enclosing the region: it starts at the top-left of
/// the region's outer outline and runs first to the right along the top edge. A vertex stands wherever the outline
/// turns; an outer corner, which the outline cuts diagonally on its finer grid, gives the same vertex twice (a single
/// pixel gives its four corners, each twice), an inner corner once. Holes are not outlined. With maxFilter the region
/// grows by a pixel only within its bounding box. Empty for a seed outside the bitmap or a region without pixels.
std::vector<QPoint> MagicWandPolygon(TPVBitmap& bitmap, int x, int y, int tolerance, bool maxFilter);

/// Sets the mask's value of every pixel of the seed's region (with maxFilter also of its neighbours inside the
/// bitmap). The mask is not cleared first.
void MagicWandFillMask(TPVBitmap& bitmap, int x, int y, int value, TPVMask& mask, int tolerance, bool maxFilter);

/// Sets the mask's value of every pixel of the bitmap that matches the seed's colour, connected to it or not.
void MagicWandGlobalMask(TPVBitmap& bitmap, int x, int y, int value, TPVMask& mask, int tolerance);
