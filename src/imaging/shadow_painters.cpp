/*
 * Paints drop shadows beside a picture, either as a strip along one side or as a blurred halo
 * around a rectangle. The two strip painters choose solid, soft or grey gradient from their kind
 * argument, and a value matching none of these paints nothing. Soft strips and the halo scale down
 * the pixels already there, so painting twice over the same background darkens it twice. Solid and
 * gradient strips do not read the background. The halo works only on a 24-bit image's memory,
 * while soft strips fall back to the canvas for pixels outside such an image.
 */
#include "imaging/shadow_painters.h"

#include "imaging/bitmap.h"
#include "imaging/gaussian_blur.h"
#include "imaging/number_helpers.h"
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"

#include <algorithm>
#include <cmath>

namespace {

/// Multiplies the three channels of the pixel by the factor, in the image's memory when the pixel lies inside it,
/// else through the canvas.
void Darken(RasterCanvas& canvas, RasterImage* image, int x, int y, double factor)
{
    const auto scaled = [factor](std::uint8_t v) { return static_cast<std::uint8_t>(std::trunc(v * factor)); };
    // The same x and y address both image and canvas, so the two must share an origin. The bounds
    // test keeps the direct write inside the row.
    if (image && image->Bits() == 24 && x >= 0 && y >= 0 && x < image->Width() && y < image->Height()) {
        std::uint8_t* pixel = image->Row(y) + 3 * x;
        for (int c = 0; c < 3; ++c)
            pixel[c] = scaled(pixel[c]);
        image->Changed();
        return;
    }
    const std::int64_t read = canvas.GetPixel(x, y);
    // A negative result is no colour, so the pixel is left alone.
    if (read < 0)
        return;
    const TRGB rgb = TColorToRGB(static_cast<TColor>(read));
    canvas.SetPixel(x, y, scaled(rgb.r) | scaled(rgb.g) << 8 | static_cast<TColor>(scaled(rgb.b)) << 16);
}

/// The soft strip's factor e^(-0.1 - t^2 / 6) with t = distance / (thickness / 3), the distance counted from the
/// strip's outer edge: about 0.2 next to the picture, 0.87 at the outer edge of a strip six pixels wide.
double SoftFactor(int distance, int thickness)
{
    const double sigma = thickness / 3.0;
    const double t = distance / sigma;
    // Squaring t drops the sign of the distance, so callers may pass it negative.
    return std::exp(-0.1 - t * t / 6);
}

/// exp(x) / e x 255, truncated.
int GreyLevel(double x)
{
    // An x of 1 gives 255, 0 gives 93 and -2 gives 12.
    return static_cast<int>(std::trunc(std::exp(x) / std::exp(1.0) * 255));
}

void SetGrey(RasterCanvas& canvas, int x, int y, int v)
{
    const auto level = static_cast<TColor>(std::clamp(v, 0, 255));
    canvas.SetPixel(x, y, level | level << 8 | level << 16);
}

}  // namespace

void DrawShadowStripRight(RasterCanvas& canvas, RasterImage* image, int x1, int y1, int x2, int y2, int kind, TColor)
{
    const int w = x2 - x1 + 1;
    const int h = y2 - y1 + 1;
    if (w <= 0 || h <= 0)
        return;
    switch (static_cast<ShadowStripKind>(kind)) {
    case ShadowStripKind::Solid: canvas.FillRect(x1, y1 + w, x2, y2 + 1); break;
    case ShadowStripKind::Soft:
        canvas.BeginDraw();
        for (int f = 0; f < w; ++f) {
            const double factor = SoftFactor(w - f, w);
            // Each column ends one row below the previous one, giving a slanted end: with w = 6
            // the last row runs from y2 - 3 to y2 + 2.
            for (int y = y1 + w; y <= y2 - w + f + 3; ++y)
                Darken(canvas, image, x1 + f, y, factor);
        }
        canvas.EndDraw();
        break;
    case ShadowStripKind::GreyGradient: {
        canvas.BeginDraw();
        int k = 0;
        for (int i = 0; i <= h; ++i) {
            // Falls from 255 at the first row to 93 a third of the way down. The lighter of limit
            // and column level wins, so below that point the column ramp alone decides.
            const int limit = ClampToByte(GreyLevel(double(h - 3 * i) / h));
            // Cuts the lower left corner diagonally: with w = 6 and h = 90, k is 1 at row 86 and 5
            // at row 90.
            if (i > h - w + 1)
                ++k;
            for (int j = k; j <= w; ++j)
                SetGrey(canvas, x1 + j, y1 + i, std::max(GreyLevel(double(j) / w), limit));
        }
        canvas.EndDraw();
        break;
    }
    }
}

void DrawShadowStripBottom(RasterCanvas& canvas, RasterImage* image, int x1, int y1, int x2, int y2, int kind, TColor)
{
    const int l = x2 - x1 + 1;
    const int t = y2 - y1 + 1;
    if (l <= 0 || t <= 0)
        return;
    switch (static_cast<ShadowStripKind>(kind)) {
    case ShadowStripKind::Solid: canvas.FillRect(x1 + t, y1, x2 + 1, y2); break;
    case ShadowStripKind::Soft:
        canvas.BeginDraw();
        for (int c = 0; c < t; ++c) {
            // The distance is negative here, from -t in the row at y1 to -1 in the last.
            const double factor = SoftFactor(c - t, t);
            // The right end slants too: with t = 6 the last column moves from x2 - 5 to x2.
            for (int x = x1 + t; x <= x2 - t + c + 1; ++x)
                Darken(canvas, image, x, y1 + c, factor);
        }
        canvas.EndDraw();
        break;
    case ShadowStripKind::GreyGradient: {
        canvas.BeginDraw();
        int k = 0;
        for (int i = 0; i <= l; ++i) {
            const int limit = ClampToByte(GreyLevel(double(l - 3 * i) / l));
            // The same diagonal cut as in the right strip, with columns and rows exchanged.
            if (i > l - t + 1)
                ++k;
            for (int j = k; j <= t; ++j)
                SetGrey(canvas, x1 + i, y1 + j, std::max(GreyLevel(double(j) / t), limit));
        }
        canvas.EndDraw();
        break;
    }
    }
}

void DrawSoftShadowAround(RasterImage& image, int left, int top, int right, int bottom, TColor)
{
    constexpr int kMargin = 5;
    if (image.Bits() != 24)
        return;
    const int w = right - left + 1;
    const int h = bottom - top + 1;
    if (w <= 0 || h <= 0)
        return;
    // The picture and the three columns and rows after it, blurred: mask (x - left + 5, y - top + 5) is pixel (x, y).
    TPVBitmap mask(w + 2 * kMargin, h + 2 * kMargin, pv8g);
    if (mask.IsEmpty())
        return;
    mask.Fill(0);
    mask.FillRect(kMargin, kMargin, w + kMargin + 1, h + kMargin + 1, 255);
    GaussianBlurRect8(mask, 0, 0, kMargin / 2.0, mask.GetHeight() - 1, mask.GetWidth() - 1);

    // Clipping to the image also keeps the mask index valid, between 0 and h + 9.
    for (int y = std::max(top - kMargin, 0); y <= std::min(bottom + kMargin, image.Height() - 1); ++y) {
        std::uint8_t* row = image.Row(y);
        const std::uint8_t* maskRow = mask.Scanline(y - top + kMargin);
        for (int x = std::max(left - kMargin, 0); x <= std::min(right + kMargin, image.Width() - 1); ++x) {
            // The picture's own pixels stay untouched; column right and row bottom count as
            // outside it and are shaded.
            if (x >= left && x < right && y >= top && y < bottom)
                continue;
            // Mask 0 keeps a pixel and 255 blackens it; 127 turns a channel of 200 into 100.
            const double keep = 1 - maskRow[x - left + kMargin] / 255.0;
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = static_cast<std::uint8_t>(std::trunc(row[3 * x + c] * keep));
        }
    }
    image.Changed();
}
