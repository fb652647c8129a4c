#include "imaging/projective_drawing.h"

#include "imaging/bitmap.h"
#include "imaging/number_helpers.h"

#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>

void DrawProjected(TPVBitmap& source, TPVBitmap& target, int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3,
                   int low, int high, bool blend, int opacity)
{
    if (source.GetPixelFormat() != pv24RGB || target.GetPixelFormat() != pv24RGB || source.IsEmpty() ||
        target.IsEmpty())
        return;
    const int maxX = std::max({x0, x1, x2, x3});
    const int maxY = std::max({y0, y1, y2, y3});
    if (opacity == 0 || x0 == x1 || y2 == y0 || maxX == -1 || maxY == -1)
        return;
    const double mx = maxX + 1.0;
    const double my = maxY + 1.0;
    const QPolygonF quad(
        {QPointF(x0 / mx, y0 / my), QPointF(x1 / mx, y1 / my), QPointF(x2 / mx, y2 / my), QPointF(x3 / mx, y3 / my)});
    QTransform forward;
    if (!QTransform::squareToQuad(quad, forward))
        return;
    // The adjoint maps the normalised quadrilateral back onto the unit square, up to the projective scale.
    const QTransform back = forward.adjoint();
    const double A = back.m11(), B = back.m21(), C = back.m31();
    const double D = back.m12(), E = back.m22(), F = back.m32();
    const double G = back.m13(), H = back.m23(), I = back.m33();

    const int sourceWidth = source.GetWidth();
    const int sourceHeight = source.GetHeight();
    const bool fading = low >= 0 && high >= 0;
    const bool topDown = y0 < y3;
    TPVBitmap* sourceAlpha = source.GetAlphaChannel();
    TPVBitmap* targetAlpha = blend ? nullptr : target.GetAlphaChannel();
    if (!sourceAlpha || (!blend && !targetAlpha))
        return;
    const int firstX = std::max(std::min({x0, x1, x2, x3}), 0);
    const int lastX = std::min(maxX, target.GetWidth() - 1);
    const int firstY = std::max(std::min({y0, y1, y2, y3}), 0);
    const int lastY = std::min(maxY, target.GetHeight() - 1);
    bool wroteTranslucent = false;
    for (int y = firstY; y <= lastY; ++y) {
        const double v = y / my;
        std::uint8_t* out = target.Scanline(y);
        std::uint8_t* outAlpha = targetAlpha ? targetAlpha->Scanline(y) : nullptr;
        for (int x = firstX; x <= lastX; ++x) {
            const double u = x / mx;
            double w = G * u + H * v + I;
            if (w == 0)
                w = 1;
            const double sx = sourceWidth * (A * u + B * v + C) / w + 0.5;
            const double sy = sourceHeight * (D * u + E * v + F) / w + 0.5;
            if (!(sx >= 0 && sx < sourceWidth && sy >= 0 && sy < sourceHeight))
                continue;
            const int px = static_cast<int>(sx);
            const int py = static_cast<int>(sy);
            const std::uint8_t* s = source.Scanline(py) + 3 * static_cast<std::size_t>(px);
            const int sa = sourceAlpha->Scanline(py)[px];
            std::uint8_t* t = out + 3 * static_cast<std::size_t>(x);
            if (blend) {
                int a;
                if (fading) {
                    const int ramp = py * 255 / sourceHeight;
                    a = std::clamp(IntClamp(std::min({topDown ? 255 - ramp : ramp, sa, opacity}), low, high), 0, 255);
                } else {
                    a = std::clamp(std::min(opacity, sa), 0, 255);
                }
                // t + floor(a × (s − t) / 256); the shift floors negative products too.
                for (int c = 0; c < 3; ++c)
                    t[c] = static_cast<std::uint8_t>(t[c] + ((a * (s[c] - t[c])) >> 8));
            } else {
                t[0] = s[0];
                t[1] = s[1];
                t[2] = s[2];
                int a;
                if (fading) {
                    const double k =
                        topDown ? 1 - static_cast<double>(py) / sourceHeight : static_cast<double>(py) / sourceHeight;
                    a = IntClamp(std::min({static_cast<int>(k * sa), sa, opacity}), low, high);
                } else {
                    a = std::min(sa, opacity);
                }
                outAlpha[x] = static_cast<std::uint8_t>(std::clamp(a, 0, 255));
                wroteTranslucent = wroteTranslucent || outAlpha[x] != 255;
            }
        }
    }
    if (targetAlpha && (fading || wroteTranslucent))
        targetAlpha->Full = false;
}
