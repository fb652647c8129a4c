#pragma once

class TPVBitmap;

// Changing the size of a picture's canvas without scaling it: the old picture keeps its place at the alignment and
// the uncovered area takes a fill value. Alignments: horizontally 0 left, 1 centre, 2 right; vertically 0 top,
// 1 centre, 2 bottom. Centring puts the odd pixel of a difference on the right or bottom side, and a canvas that
// shrinks keeps the middle, the right or the bottom part of the picture in the same way.

/// Sets the canvas to newWidth x newHeight. The new area takes background (read by the picture's format as Fill reads
/// it: a colour for colour formats, a level for grey ones), and the alpha channel's new area, when the picture has an
/// alpha channel, takes alphaFill. A virtual picture only changes its size. Nothing for a side below 1 or an empty
/// picture; a canvas that cannot be had leaves the picture as it was.
void ResizeCanvas(TPVBitmap& bitmap, int newWidth, int newHeight, double background, int alphaFill, int horzAlign,
                  int vertAlign);

/// The canvas change of the image editor: nothing for a side below 1 or the picture's own size; an alphaFill below 255
/// first gives the picture an (opaque) alpha channel when it has none; then ResizeCanvas. Returns whether the canvas
/// changed.
bool ChangeCanvasSize(TPVBitmap& bitmap, int newWidth, int newHeight, int horzAlign, int vertAlign, double background,
                      int alphaFill);
