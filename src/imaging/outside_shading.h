#pragma once

class RasterCanvas;

// Dimming everything around a rectangle of a view (the part of a picture that a crop will keep stays bright).

/// Four bands of black at alpha 150 of 255 over the area (x0, y0, w, h) around the inner rectangle (l, t, r, b),
/// drawn by a smooth canvas on the raster canvas (a plain one, with opaque bands, while the smooth drawing is not
/// started). Every input but x0 and y0 is first taken one further, and the bands are filled as that canvas fills
/// rectangles. Nothing unless l < r and t < b, and nothing on an image without pixels.
void ShadeOutsideRect(RasterCanvas& canvas, int x0, int y0, int w, int h, int l, int t, int r, int b);
