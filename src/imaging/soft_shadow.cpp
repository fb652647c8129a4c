#include "imaging/soft_shadow.h"

#include "imaging/bitmap.h"
#include "imaging/gaussian_blur.h"
#include "imaging/number_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Area {
    int X1 = 0;
    int Y1 = 0;
    int X2 = -1;
    int Y2 = -1;

    int Width() const { return X2 - X1 + 1; }
    int Height() const { return Y2 - Y1 + 1; }
    bool Empty() const { return X2 < X1 || Y2 < Y1; }
};

Area ClampedArea(TPVBitmap& bitmap, int x1, int y1, int x2, int y2)
{
    const int right = bitmap.GetWidth() - 1;
    const int bottom = bitmap.GetHeight() - 1;
    return {std::clamp(x1, 0, right), std::clamp(y1, 0, bottom), std::clamp(x2, 0, right), std::clamp(y2, 0, bottom)};
}

/// Moves the area of the picture by (dx, dy) inside it: what leaves the picture is lost, and what the moved pixels
/// leave uncovered becomes 0. Through a copy, so that the two places may overlap.
void MoveArea(TPVBitmap& plane, const Area& area, int dx, int dy)
{
    TPVBitmap held(area.Width(), area.Height(), plane.GetPixelFormat());
    if (held.IsEmpty())
        return;
    plane.CopyRectTo(held, area.X1, area.Y1, 0, 0, area.Width(), area.Height());
    plane.FillRect(area.X1, area.Y1, area.X2, area.Y2, 0);
    held.CopyRectTo(plane, 0, 0, area.X1 + dx, area.Y1 + dy, area.Width(), area.Height());
}

/// Grows the canvas by extent pixels across and down, the picture centred; the new area is 0 in the picture and
/// transparent in its alpha channel. A canvas that cannot grow stays as it was.
void GrowCanvasCentred(TPVBitmap& bitmap, int extent)
{
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    bitmap.SetWidth(width + extent);
    bitmap.SetHeight(height + extent);
    if (bitmap.GetWidth() != width + extent || bitmap.GetHeight() != height + extent)
        return;
    const Area old{0, 0, width - 1, height - 1};
    MoveArea(bitmap, old, extent / 2, extent / 2);
    if (TPVBitmap* alpha = bitmap.GetAlphaChannel())
        MoveArea(*alpha, old, extent / 2, extent / 2);
}

/// The alpha values of the area, row after row.
std::vector<std::uint8_t> CopyAlpha(TPVBitmap& alpha, const Area& area)
{
    std::vector<std::uint8_t> kept(static_cast<std::size_t>(area.Width()) * area.Height());
    for (int y = area.Y1; y <= area.Y2; ++y)
        std::memcpy(&kept[static_cast<std::size_t>(y - area.Y1) * area.Width()], alpha.Scanline(y) + area.X1,
                    area.Width());
    return kept;
}

struct Composition {
    TRGB Color;
    /// What the shadow's alpha is divided by where it falls on transparent pixels: 3 at intensity 0, 1 at 100.
    double Divisor = 1;
    /// One-bit pictures take the shadow's alpha undivided.
    bool MonoUndivided = false;

    std::uint8_t ShadowAlpha(std::uint8_t s) const
    {
        return Divisor == 1 ? s : static_cast<std::uint8_t>(std::trunc(s / Divisor));
    }
};

double IntensityDivisor(int intensity)
{
    return 3 - std::clamp(intensity, 0, 100) / 100.0 * 2;
}

std::uint8_t Blend(double a, double b, double weightOfA)
{
    return static_cast<std::uint8_t>(std::trunc(a * weightOfA + (1 - weightOfA) * b));
}

void ComposeColourPixel(std::uint8_t* pixel, std::uint8_t& alpha, std::uint8_t a0, const Composition& shadow)
{
    const std::uint8_t s = alpha;
    if (a0 != 0 || a0 == s) {
        if (a0 == 0 || a0 == 255) {
            alpha = a0;
            return;
        }
        const double o = s / 255.0;
        const double w = a0 / 255.0;
        const std::uint8_t colour[3] = {shadow.Color.b, shadow.Color.g, shadow.Color.r};
        for (int c = 0; c < 3; ++c) {
            const std::uint8_t under = Blend(colour[c], pixel[c], o);
            pixel[c] = Blend(pixel[c], under, w);
        }
        alpha = static_cast<std::uint8_t>(std::trunc((w + o * (1 - w)) * 255));
        return;
    }
    pixel[0] = shadow.Color.b;
    pixel[1] = shadow.Color.g;
    pixel[2] = shadow.Color.r;
    alpha = shadow.ShadowAlpha(s);
}

/// Draws the shadow now in the alpha channel under the area of the picture, a0 holding the area's own alpha values.
void Compose(TPVBitmap& bitmap, TPVBitmap& alpha, const Area& area, const std::vector<std::uint8_t>& a0,
             const Composition& shadow)
{
    const TPVPixelFormat format = bitmap.GetPixelFormat();
    if (format != pv24RGB && format != pv1g)
        return;
    for (int y = area.Y1; y <= area.Y2; ++y) {
        std::uint8_t* row = bitmap.Scanline(y);
        std::uint8_t* alphaRow = alpha.Scanline(y);
        const std::uint8_t* kept = &a0[static_cast<std::size_t>(y - area.Y1) * area.Width()];
        for (int x = area.X1; x <= area.X2; ++x) {
            const std::uint8_t own = kept[x - area.X1];
            std::uint8_t& value = alphaRow[x];
            if (format == pv24RGB) {
                ComposeColourPixel(row + 3 * x, value, own, shadow);
            } else if (own != 0 || own == value) {
                value = own;
            } else {
                row[x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
                if (!shadow.MonoUndivided)
                    value = shadow.ShadowAlpha(value);
            }
        }
    }
    bitmap.Full = false;
}

/// The alpha channel, made when missing, and no longer marked fully opaque, since the shadow changes it.
TPVBitmap& ShadowAlphaChannel(TPVBitmap& bitmap)
{
    TPVBitmap& alpha = *bitmap.GetAlphaChannel();
    alpha.Full = false;
    return alpha;
}

}  // namespace

int SoftShadowExtent(int offsetX, int offsetY, double radius)
{
    return std::max(2 * std::max(std::abs(offsetX), std::abs(offsetY)) + static_cast<int>(std::trunc(radius * 5)), 1);
}

void AddSoftShadowToBitmap(TPVBitmap& bitmap, const ShadowParameters& shadow, void* sender,
                           const TPVProgressEvent& onProgress)
{
    if (bitmap.IsEmpty() || bitmap.IsAlpha || !bitmap.GetAlphaChannel())
        return;
    ShadowAlphaChannel(bitmap);
    if (shadow.AdaptSize)
        GrowCanvasCentred(bitmap, SoftShadowExtent(shadow.OffsetX, shadow.OffsetY, shadow.Radius));
    TPVBitmap& alpha = ShadowAlphaChannel(bitmap);
    const Area whole{0, 0, bitmap.GetWidth() - 1, bitmap.GetHeight() - 1};
    const std::vector<std::uint8_t> a0 = CopyAlpha(alpha, whole);
    GaussianBlur(alpha, sender, onProgress, shadow.Radius);
    if (shadow.OffsetX != 0 || shadow.OffsetY != 0)
        MoveArea(alpha, whole, shadow.OffsetX, shadow.OffsetY);
    Compose(bitmap, alpha, whole, a0, {.Color = shadow.ShadowColor, .Divisor = IntensityDivisor(shadow.Intensity)});
    alpha.Full = false;
}

int AddSoftShadowRect(TPVBitmap& bitmap, const ShadowParameters& shadow, int left, int top, int right, int bottom)
{
    const bool quickBlur = shadow.Radius == 0;
    const int extent = SoftShadowExtent(shadow.OffsetX, shadow.OffsetY, quickBlur ? 2 : shadow.Radius);
    if (bitmap.IsEmpty() || bitmap.IsAlpha || !bitmap.GetAlphaChannel())
        return extent;
    const int half = extent / 2;
    TPVBitmap& alpha = ShadowAlphaChannel(bitmap);
    // Everything the blur and the move change lies inside the composed area, so A0 is kept for that area only.
    const Area composed = ClampedArea(bitmap, left - extent, top - extent, right + extent, bottom + extent);
    const std::vector<std::uint8_t> a0 = CopyAlpha(alpha, composed);
    const Area blurred = ClampedArea(bitmap, left - half, top - half, right + half, bottom + half);
    if (quickBlur)
        BoxBlur3x3Rect8(alpha, blurred.X1, blurred.Y1, blurred.X2, blurred.Y2);
    else
        GaussianBlurRect8(alpha, blurred.X1, blurred.Y1, shadow.Radius, blurred.Y2, blurred.X2);
    if (shadow.OffsetX != 0 || shadow.OffsetY != 0)
        MoveArea(alpha, blurred, shadow.OffsetX, shadow.OffsetY);
    Compose(bitmap, alpha, composed, a0,
            {.Color = shadow.ShadowColor, .Divisor = IntensityDivisor(shadow.Intensity), .MonoUndivided = true});
    alpha.Full = false;
    return extent;
}

void BoxBlur3x3Rect8(TPVBitmap& bitmap, int x1, int y1, int x2, int y2)
{
    if (bitmap.GetPixelFormat() != pv8g || bitmap.IsEmpty() || x2 < x1 || y2 < y1)
        return;
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    // The rows y1 - 1 to y2 + 1 as they were, each with its edge pixel repeated once on both sides.
    const int first = std::max(y1 - 1, 0);
    const int last = std::min(y2 + 1, height - 1);
    const std::size_t stride = static_cast<std::size_t>(width) + 2;
    std::vector<std::uint8_t> source(stride * (last - first + 1));
    for (int y = first; y <= last; ++y) {
        std::uint8_t* copy = &source[(y - first) * stride];
        std::memcpy(copy + 1, bitmap.Scanline(y), width);
        copy[0] = copy[1];
        copy[width + 1] = copy[width];
    }
    for (int y = y1; y <= y2; ++y) {
        const std::uint8_t* rows[3];
        for (int d = -1; d <= 1; ++d)
            rows[d + 1] = &source[(std::clamp(y + d, 0, height - 1) - first) * stride + 1];
        std::uint8_t* target = bitmap.Scanline(y);
        for (int x = x1; x <= x2; ++x) {
            int sum = 0;
            for (const std::uint8_t* row : rows)
                sum += row[x - 1] + row[x] + row[x + 1];
            target[x] = static_cast<std::uint8_t>(ClampToByte(sum / 9));
        }
    }
    bitmap.Full = false;
}
