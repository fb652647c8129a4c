#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/number_helpers.h"
#include "imaging/transition_families.h"

#include <algorithm>

namespace {

// The edge at progress s of 1024 between its place at the start and at the end.
int Interpolate(int from, int to, int s)
{
    return static_cast<int>(from - s * ((from - to) / 1024.0));
}

}  // namespace

void DrawPanZoomStep(TPVTransitionEffects& engine)
{
    TPVBitmap* picture = engine.PanZoomBitmap;
    if (!picture)
        return;
    const int pw = picture->GetWidth();
    const int ph = picture->GetHeight();
    const int fw = engine.FrameWidth;
    const int fh = engine.FrameHeight;
    const TPVTransitionRect& from = engine.PanZoomStart;
    const TPVTransitionRect& to = engine.PanZoomEnd;
    const int s = engine.Step;

    int x = Interpolate(from.Left, to.Left, s);
    int y = Interpolate(from.Top, to.Top, s);
    int w = Interpolate(from.Right, to.Right, s) - x;
    int h = Interpolate(from.Bottom, to.Bottom, s) - y;

    // Keep the rectangle inside the picture: the size first, then the place.
    bool clamped = false;
    auto limit = [&clamped](int& value, int bound) {
        if (value != bound) {
            value = bound;
            clamped = true;
        }
    };
    if (x < 0)
        limit(x, 0);
    if (w > pw)
        limit(w, pw);
    if (x + w > pw)
        limit(x, pw - w);
    if (y < 0)
        limit(y, 0);
    if (h > ph)
        limit(h, ph);
    if (y + h > ph)
        limit(y, ph - h);
    // A rectangle without area shows nothing; the frame keeps the previous step.
    if (w <= 0 || h <= 0)
        return;

    int ox = 0, oy = 0, ow = fw, oh = fh;
    if (clamped) {
        if (static_cast<double>(w) / fw > static_cast<double>(h) / fh) {
            ow = fw;
            oh = static_cast<int>(Round(static_cast<double>(h) * fw / w));
        } else {
            oh = fh;
            ow = static_cast<int>(Round(static_cast<double>(w) * fh / h));
        }
        ox = static_cast<int>(fw / 2.0 - ow / 2.0);
        oy = static_cast<int>(fh / 2.0 - oh / 2.0);
        engine.PaintViewBackground();
    }

    std::array<int, 8>& shown = engine.PanZoomShown;
    if (s == 0 || engine.RedrawAll || shown[0] == 0 || shown[7] == 0 || clamped)
        shown = {x, x, y, y, y + h, y + h, x + w, x + w};

    // The drawn edges never move back against the direction of travel, so that rounding does not make the picture
    // tremble.
    const int xl = to.Left < from.Left ? std::min(x, shown[0]) : std::max(x, shown[1]);
    const int yt = to.Top < from.Top ? std::min(y, shown[2]) : std::max(y, shown[3]);
    const int xr = to.Right < from.Right ? std::min(xl + w, shown[6]) : std::max(xl + w, shown[7]);
    const int yb = to.Bottom < from.Bottom ? std::min(yt + h, shown[4]) : std::max(yt + h, shown[5]);

    if (xr > xl && yb > yt && ow > 0 && oh > 0) {
        engine.Frame.EndPainting();
        picture->DrawToPVBitmap(engine.Frame.Bitmap(), ox, oy, ow, oh, xl, yt, xr - xl, yb - yt, 255,
                                static_cast<TResampleFilter>(GetGlobalSettings().PanZoomFilter));
    }

    shown[0] = std::min(shown[0], xl);
    shown[1] = std::max(shown[1], xl);
    shown[2] = std::min(shown[2], yt);
    shown[3] = std::max(shown[3], yt);
    shown[4] = std::min(shown[4], yb);
    shown[5] = std::max(shown[5], yb);
    shown[6] = std::min(shown[6], xr);
    shown[7] = std::max(shown[7], xr);
}
