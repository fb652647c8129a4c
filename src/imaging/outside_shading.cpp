/*
 * Darkens the surroundings of a rectangle with four translucent black fills, drawn through a
 * temporary canvas over the caller's.
 */
#include "imaging/outside_shading.h"

#include "imaging/drawing_canvas.h"
#include "imaging/raster_image.h"

namespace {

constexpr std::uint8_t kShadeAlpha = 150;

}  // namespace

void ShadeOutsideRect(RasterCanvas& canvas, int x0, int y0, int w, int h, int l, int t, int r, int b)
{
    if (!(l < r && t < b) || canvas.Image().Width() == 0 || canvas.Image().Height() == 0)
        return;
    TPVCanvas shade(canvas, false, true);
    shade.Brush().SetColor(0);
    shade.Brush().SetStyle(bsSolid);
    shade.Brush().SetAlpha(kShadeAlpha);
    ++w, ++h, ++l, ++t, ++r, ++b;
    // Given l = 10 and r = 20, the left band ends at 12, the right starts at 20, and the other two
    // run from 11 to 21.
    shade.FillRect(x0, y0, l + 1, y0 + h);
    shade.FillRect(r - 1, y0, x0 + w, y0 + h);
    shade.FillRect(l, y0, r, t + 1);
    shade.FillRect(l, b, r, y0 + h);
}
