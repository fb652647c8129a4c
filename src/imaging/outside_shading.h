#pragma once

class RasterCanvas;

// Dimming everything around a rectangle of a view (the part of a picture that a crop will keep stays bright).

/// Four bands of translucent black (alpha 150 of 255) over the area (x0, y0, w, h) around the inner rectangle (l, t,
/// r, b), placed as the smooth drawing places filled rectangles: a rectangle from Left to Right covers Right − Left −
/// 1 columns, and so for rows. Nothing unless l < r and t < b, and nothing on a canvas without pixels.
void ShadeOutsideRect(RasterCanvas& canvas, int x0, int y0, int w, int h, int l, int t, int r, int b);
