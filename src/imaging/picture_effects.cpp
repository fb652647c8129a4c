/*
 * Applies three effects to pv24RGB pictures in place: a lens, concentric waves and a bump map lit
 * by a spot. Another format or an empty picture is left unchanged. The lens and the waves fetch
 * pixels from elsewhere in the picture, so they read a PixelCopy and put their result back at the
 * end. The bump map changes each pixel where it stands, but first takes the grey heights that its
 * slopes need. Progress goes out as percentages while the loops run.
 */
#include "imaging/picture_effects.h"

#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/number_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

/// Trunc towards zero into an int, saturating; not-a-number gives 0.
int TruncToInt(double value)
{
    // Not-a-number is the one value unequal to itself. It must go first, since it would fail both
    // range tests below and reach the cast, which is undefined for it.
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

/// The picture's rows as a block of its own.
struct PixelCopy {
    // Rows are packed without gaps, so pixel (x, y) starts at byte (y * width + x) * 3, however
    // the bitmap lays out its own rows.
    explicit PixelCopy(TPVBitmap& bitmap)
        : width(bitmap.GetWidth()), height(bitmap.GetHeight()), data(static_cast<std::size_t>(width) * height * 3)
    {
        for (int y = 0; y < height; ++y)
            std::memcpy(Row(y), bitmap.Scanline(y), static_cast<std::size_t>(width) * 3);
    }
    std::uint8_t* Row(int y) { return &data[static_cast<std::size_t>(y) * width * 3]; }
    const std::uint8_t* Pixel(int x, int y) const { return &data[(static_cast<std::size_t>(y) * width + x) * 3]; }
    // These must stay declared before data: members are initialised in this order, and the size of
    // data is computed from them.
    int width, height;
    std::vector<std::uint8_t> data;
};

// The caller keeps last between calls and starts it at -1, so that 0 is reported too.
void ReportOnce(const ProgressRec& progress, int value, int& last)
{
    if (progress.OnProgress && value != last) {
        last = value;
        progress.Report(value);
    }
}

}  // namespace

// Maps the point (u, v), measured from the lens centre, to the point (dx, dy) whose colour it
// shows. The surface is half an ellipsoid with half-axes a, b and the smaller of the two as its
// height. The point must lie inside the ellipse, or z2 is negative and its root is not a number.
void LensRefraction(double& dx, double& dy, double refraction, double a, double b, double u, double v)
{
    const double r = std::min(a, b);
    const double z2 = (1 - u * u / (a * a) - v * v / (b * b)) * r * r;
    // The sign of refraction only chooses the side of the plane the surface lies on; its magnitude
    // is the index n.
    const double z = refraction > 0 ? std::sqrt(z2) : -std::sqrt(z2);
    const double n = std::fabs(refraction);
    const double alpha = std::numbers::pi / 2 - std::cos(u / std::sqrt(u * u + z * z));
    // The magnitude of n must be at least 1 to keep the argument of asin within -1 to 1; LensRect
    // turns smaller ones away.
    dx = u - z * std::tan(alpha - std::asin(std::sin(alpha) / n));
    const double beta = std::numbers::pi / 2 - std::acos(v / std::sqrt(z * z + v * v));
    dy = v - z * std::tan(beta - std::asin(std::sin(beta) / n));
}

void LensRect(TPVBitmap& bitmap, int x, int y, int width, int height, double refraction, const ProgressRec& progress)
{
    // The negated comparison also turns away a refraction that is not a number.
    if (bitmap.GetPixelFormat() != pv24RGB || bitmap.IsEmpty() || !(std::fabs(refraction) >= 1))
        return;
    const int pictureWidth = bitmap.GetWidth();
    const int pictureHeight = bitmap.GetHeight();
    const int hw = width / 2;
    const int hh = height / 2;
    const auto clampX = [&](long long value) {
        return static_cast<int>(std::clamp<long long>(value, 0, pictureWidth - 1));
    };
    const auto clampY = [&](long long value) {
        return static_cast<int>(std::clamp<long long>(value, 0, pictureHeight - 1));
    };
    // The sums are made in 64 bits so that extreme coordinates cannot overflow before they are
    // clamped. The lens is then fitted to the clipped rectangle: x 10 with width 100 gives left 0
    // and right 60, so its centre moves to column 30.
    const int left = clampX(static_cast<long long>(x) - hw);
    const int top = clampY(static_cast<long long>(y) - hh);
    const int right = clampX(static_cast<long long>(x) + hw);
    const int bottom = clampY(static_cast<long long>(y) + hh);
    const int n = right - left;
    const int m = bottom - top;
    if (n <= 0 || m <= 0)
        return;
    const double a = n / 2.0;
    const double b = m / 2.0;
    // The whole picture is copied, not just the rectangle, because a source pixel may lie right of
    // the rectangle or below it.
    const PixelCopy copy(bitmap);
    std::vector<std::uint8_t> result(static_cast<std::size_t>(n) * m * 3);
    int last = -1;
    for (int k = 0; k < n; ++k) {
        // Half a pixel is added to measure from pixel centres: with n 60, u runs from -29.5 to
        // 29.5.
        const double u = k - a + 0.5;
        for (int i = 0; i < m; ++i) {
            // v points upwards while i counts down, so the top row has the largest v.
            const double v = -(i - b) - 0.5;
            int sourceX = left + k;
            int sourceY = top + i;
            // True strictly inside the ellipse, which keeps z2 above zero in LensRefraction.
            // Pixels outside keep their own position and are copied unchanged.
            if (b * b - b * b * u * u / (a * a) > v * v) {
                double dx = 0, dy = 0;
                LensRefraction(dx, dy, refraction, a, b, u, v);
                // Adding a turns the offset from the centre back into a column of the rectangle.
                // The inner clamp bounds that column, the outer minimum keeps the sum with left
                // inside the picture.
                sourceX = std::min(left + IntClamp(TruncToInt(dx + a), 0, pictureWidth - 1), pictureWidth - 1);
                sourceY = std::min(top + IntClamp(TruncToInt(b - dy), 0, pictureHeight - 1), pictureHeight - 1);
            }
            std::memcpy(&result[(static_cast<std::size_t>(i) * n + k) * 3], copy.Pixel(sourceX, sourceY), 3);
        }
        ReportOnce(progress, static_cast<int>(std::trunc((k + 1) * 100.0 / n)), last);
    }
    for (int i = 0; i < m; ++i)
        std::memcpy(bitmap.Scanline(top + i) + static_cast<std::size_t>(left) * 3,
                    &result[static_cast<std::size_t>(i) * n * 3], static_cast<std::size_t>(n) * 3);
}

void WaveEffect(TPVBitmap& bitmap, int amplitude, int waveLength, int phase, bool reflective,
                const ProgressRec& progress)
{
    // A wave length of zero would divide by zero in the sine below.
    if (bitmap.GetPixelFormat() != pv24RGB || bitmap.IsEmpty() || amplitude == 0 || waveLength == 0)
        return;
    const int w = bitmap.GetWidth();
    const int h = bitmap.GetHeight();
    const PixelCopy copy(bitmap);
    TPVBitmap result(w, h, pv24RGB);
    if (result.IsEmpty())
        return;
    const double cx = (w - 1) / 2.0;
    const double cy = (h - 1) / 2.0;
    const double hw = w / 2.0;
    const double hh = h / 2.0;
    // The shorter side is stretched to match the longer, so the waves are ellipses in the
    // picture's proportions. At 200 x 100, sy is 2, and 50 rows from the centre count as far as
    // 100 columns.
    double sx = 1, sy = 1;
    if (hw < hh)
        sx = hh / hw;
    else if (hw > hh)
        sy = hw / hh;
    const double phi = phase * std::numbers::pi / 180;
    // Rows count from the bottom of the picture here, in the copy and in the result alike.
    const auto sample = [&](int x, int y, int channel) -> double {
        // With a width or height of 1, the right or upper neighbour lies outside the picture and
        // counts as black.
        if (x < 0 || x >= w || y < 0 || y >= h)
            return 0;
        return copy.Pixel(x, h - 1 - y)[channel];
    };
    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = result.Scanline(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const double ex = (x - cx) * sx;
            const double ey = (y - cy) * sy;
            const double d = std::sqrt(ex * ex + ey * ey);
            // One full wave spans twice waveLength: a value of 10 repeats every 20 units of
            // distance.
            double k = std::sin(d / (2.0 * waveLength) * 2 * std::numbers::pi + phi);
            double px, py;
            if (reflective) {
                // Here k scales the offset from the centre: 1 leaves a pixel in place and 0
                // fetches the centre. In the other branch k is a shift, added equally to both
                // axes.
                k = std::fabs(k) * amplitude;
                px = cx + ex * k / sx;
                py = cy + ey * k / sy;
            } else {
                k = k * amplitude;
                px = cx + (k + ex) / sx;
                py = cy + (k + ey) / sy;
            }
            const int tx = TruncToInt(px);
            const int ty = TruncToInt(py);
            // Stopping at w - 2 leaves room for the neighbour at ix + 1.
            const int ix = std::max(0, std::min(tx, w - 2));
            const int iy = std::max(0, std::min(ty, h - 2));
            double fx = px - std::trunc(px);
            double fy = py - std::trunc(py);
            // A negative position has a negative fraction; -0.25 becomes 0.75, so the blending
            // weights stay between 0 and 1.
            if (fx < 0)
                fx += 1;
            if (fy < 0)
                fy += 1;
            for (int c = 0; c < 3; ++c) {
                const double value = (1 - fy) * ((1 - fx) * sample(ix, iy, c) + fx * sample(ix + 1, iy, c)) +
                                     fy * ((1 - fx) * sample(ix, iy + 1, c) + fx * sample(ix + 1, iy + 1, c));
                out[3 * x + c] = static_cast<std::uint8_t>(std::clamp(TruncToInt(value), 0, 255));
            }
        }
        progress.Report(static_cast<int>(std::trunc(y * 100.0 / h)));
    }
    // Each row reports what was done before it; the last report says the whole picture is done.
    progress.Report(100);
    // The picture is replaced only now, so it stays as it was if the result could not be
    // allocated.
    bitmap.AssignImage(result);
}

void BumpMapRect(TPVBitmap& bitmap, int lightX, int lightY, int lightWidth, int lightHeight, int imagePercent,
                 std::uint32_t lightColor, int x1, int y1, int x2, int y2, const ProgressRec& progress)
{
    if (bitmap.GetPixelFormat() != pv24RGB || bitmap.IsEmpty() || lightWidth == 0 || lightHeight == 0)
        return;
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    // x2 and y2 are exclusive: 0 to 10 covers columns 0 to 9.
    const int lastX = std::min(x2, bitmap.GetWidth()) - 1;
    const int lastY = std::min(y2, bitmap.GetHeight()) - 1;
    if (lastX < x1 || lastY < y1)
        return;
    // The spot of light: full at the centre, fading to nothing at the table's edge circle. Every entry but the
    // centre's is below 256, and the centre takes the mean of two neighbours, so the table holds bytes.
    const auto spot = [](int i, int j) {
        const double di = (i - 128) / 128.0;
        const double dj = (j - 128) / 128.0;
        return static_cast<int>(std::trunc(256 * std::max(0.0, 1 - std::sqrt(di * di + dj * dj))));
    };
    std::vector<std::uint8_t> light(256 * 256);
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j)
            light[i * 256 + j] = static_cast<std::uint8_t>(std::min(spot(i, j), 255));
    // The centre itself would give 256, which does not fit a byte. Both diagonal neighbours give
    // 253, and so does their mean.
    light[128 * 256 + 128] = static_cast<std::uint8_t>((spot(129, 129) + spot(127, 127)) >> 1);
    const TPVPictavoGlobalSettings& settings = bitmap.LibraryContext().Settings();
    const int columns = lastX - x1 + 1;
    const int rows = lastY - y1 + 1;
    // The heights are taken before any pixel changes; otherwise the slopes would be measured
    // against rows already lit.
    std::vector<int> grey(static_cast<std::size_t>(columns) * rows);
    for (int y = y1; y <= lastY; ++y) {
        const std::uint8_t* line = bitmap.Scanline(y);
        for (int x = x1; x <= lastX; ++x) {
            const std::uint8_t* p = line + 3 * static_cast<std::size_t>(x);
            grey[static_cast<std::size_t>(y - y1) * columns + (x - x1)] =
                (settings.GreyWeightRed * p[2] + settings.GreyWeightGreen * p[1] + settings.GreyWeightBlue * p[0]) /
                100;
        }
    }
    const auto g = [&](int x, int y) { return grey[static_cast<std::size_t>(y - y1) * columns + (x - x1)]; };
    const double lightChannel[3] = {static_cast<double>(lightColor & 0xFF), static_cast<double>(lightColor >> 8 & 0xFF),
                                    static_cast<double>(lightColor >> 16 & 0xFF)};
    for (int y = y1; y <= lastY; ++y) {
        std::uint8_t* line = bitmap.Scanline(y);
        for (int x = x1; x <= lastX; ++x) {
            // Neighbours are held inside the rectangle, so at its border the slope spans one pixel
            // instead of two, and nothing outside grey is read.
            const int gx = g(std::min(x + 1, lastX), y) - g(std::max(x - 1, x1), y);
            const int gy = g(x, std::min(y + 1, lastY)) - g(x, std::max(y - 1, y1));
            // Scales the distance from the light so that lightWidth becomes 128, half the table.
            // With lightX 100 and lightWidth 50, column 125 gives 64.
            const int jx = TruncToInt(static_cast<double>(x - lightX) / lightWidth * 128);
            const int jy = TruncToInt(static_cast<double>(y - lightY) / lightHeight * 128);
            // The slope shifts the lookup, so relief brightens or darkens a pixel. On flat ground,
            // jx 64 and jy 0 read entry (64, 128), which is 128, half light. Clamping keeps far
            // pixels on the table's rim, whose entries are 2 at most.
            const int l = light[ClampToByte(gx - jx + 128) * 256 + ClampToByte(gy - jy + 128)];
            std::uint8_t* p = line + 3 * static_cast<std::size_t>(x);
            for (int c = 0; c < 3; ++c) {
                // A weighted mix of picture and light: p 100, imagePercent 60, l 128 and a light
                // channel of 255 give 60 + 51.2, rounded to 111.
                const double value =
                    p[c] * imagePercent / 100.0 + l * (100 - imagePercent) / 100.0 * lightChannel[c] / 255;
                // An imagePercent outside 0 to 100 can push the value far out of range. The first
                // clamp makes it fit an int, and ClampToByte then brings -1 to 0 and 256 to 255.
                p[c] = static_cast<std::uint8_t>(
                    ClampToByte(static_cast<int>(std::clamp<long long>(Round(value), -1, 256))));
            }
        }
        progress.Report(static_cast<int>(std::trunc((y - y1 + 1) * 100 / (rows - 0.5))));
    }
}
