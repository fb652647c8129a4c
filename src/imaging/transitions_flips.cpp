// Page flips and cube rotations: picture halves and faces stretched flat or drawn in perspective, the parts that
// face away from the viewer shaded towards the background.

#include "imaging/bitmap.h"
#include "imaging/number_helpers.h"
#include "imaging/projective_drawing.h"
#include "imaging/transition_families.h"
#include "imaging/transition_steps.h"

#include <QRect>

#include <algorithm>
#include <array>

namespace {

constexpr TColor clBlack = 0;

void Projected(TPVBitmap& picture, TPVBitmap& frame, const std::array<int, 8>& c)
{
    DrawProjected(picture, frame, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], -1, -1, true, 255);
}

// A half of a picture drawn as if it were a picture of its own. A half of no width (a frame one pixel wide) is drawn
// as a black pixel.
void Projected(TPVBitmap& picture, const QRect& half, TPVBitmap& frame, const std::array<int, 8>& c)
{
    if (half.isEmpty()) {
        TPVBitmap black(1, 1, pv24RGB);
        Projected(black, frame, c);
        return;
    }
    DrawProjected(picture, half, frame, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], -1, -1, true, 255);
}

// Darkens the side of the fold that faces away, then draws the fold line with the black pen.
void PageShade(TransitionPictures& p, int x, int s, bool forward)
{
    const int w = std::min(1024, static_cast<int>(s < 512 ? Round(s + 512.0) : Round(1024.0 - s + 512.0)));
    const TRGB c = TColorToRGB(p.background);
    if (forward) {
        if (s < 512)
            ShadeBand(p.frame, false, x + 1, p.width, c, w);
        else
            ShadeBand(p.frame, false, 0, x, c, w);
    } else {
        if (s < 512)
            ShadeBand(p.frame, false, 0, x + 1, c, w);
        else
            ShadeBand(p.frame, false, x, p.width, c, w);
    }
    FillBlock(p.frame, x, 0, 1, p.height, TColorToRGB(clBlack));
}

void PageFlip(TransitionPictures& p, int s, bool forward)
{
    const int W = p.width, H = p.height, half = W / 2, rest = W - half;
    int fold = 0;
    if (forward) {
        CopyBlock(p.frame, half, 0, p.target, half, 0, rest, H);
        if (s > 512) {
            const int b = MulDiv(W, s - 512, 512) / 2;
            if (!p.alternate)
                CopyBlock(p.frame, 0, 0, p.source, 0, 0, half, H);
            StretchBlock(p.frame, half - b, 0, b, H, p.target, 0, 0, half, H);
            fold = half - b;
        } else {
            const int b = MulDiv(W, 512 - s, 1024);
            StretchBlock(p.frame, half, 0, b, H, p.source, half, 0, rest, H);
            fold = half + b;
        }
    } else {
        CopyBlock(p.frame, 0, 0, p.target, 0, 0, half, H);
        if (s > 512) {
            const int b = MulDiv(W, s - 512, 512) / 2;
            CopyBlock(p.frame, half, 0, p.source, half, 0, rest, H);
            StretchBlock(p.frame, half, 0, b, H, p.target, half, 0, rest, H);
            fold = half + b;
        } else {
            const int c = MulDiv(W, s, 1024);
            StretchBlock(p.frame, c, 0, half - c, H, p.source, 0, 0, half, H);
            fold = c;
        }
    }
    if (!p.alternate)
        PageShade(p, fold, s, forward);
}

void PageFlip3D(TransitionPictures& p, int s, bool forward)
{
    const int W = p.width, H = p.height, half = W / 2;
    const int n = s > 512 ? 1024 - s : s;
    const int a = MulDiv(H, n, 5120);
    const int e = a / 2;
    const TRGB background = TColorToRGB(p.background);
    FillBlock(p.frame, 0, 0, W, H, background);
    const QRect left(0, 0, half, H), right(half, 0, W - half, H);
    int fold = 0;
    if (forward) {
        Projected(p.source, left, p.frame, {e, e, half, a, half, H - a, e, H - e});
        Projected(p.target, right, p.frame, {half, a, W - e, e, W - e, H - e, half, H - a});
        if (s <= 512) {
            const int d = MulDiv(W, 512 - s, 1024);
            Projected(p.source, right, p.frame, {half, a, half + d, 0, half + d, H, half, H - a});
            fold = half + d;
        } else {
            const int d = MulDiv(W, s - 512, 512) / 2;
            Projected(p.target, left, p.frame, {half - d, 0, half, a, half, H - a, half - d, H});
            fold = half - d;
        }
    } else {
        Projected(p.target, left, p.frame, {e, 0, half, a, half, H - a, e, H});
        Projected(p.source, right, p.frame, {half, a, W - e, 0, W - e, H, half, H - a});
        if (s <= 512) {
            const int c = MulDiv(W, s, 1024);
            Projected(p.source, left, p.frame, {c, 0, half, a, half, H - a, c, H});
            fold = c;
        } else {
            const int c = MulDiv(W, s - 512, 512) / 2;
            Projected(p.target, right, p.frame, {half, a, half + c, 0, half + c, H, half, H - a});
            fold = half + c;
        }
    }
    PageShade(p, fold, s, forward);
    if (!p.alternate)
        WashBlock(p.frame, half, 0, 1, H, background, MulDiv(n, 255, 1024));
}

// The turning-in face brightens from about a quarter to full, the face turning away darkens.
void CubeShade(TransitionPictures& p, bool rows, bool inFirst, int split, int s)
{
    const int in = std::min(1024, static_cast<int>(Round(s + 770.0 / 3)));
    const int out = std::min(1024, static_cast<int>(Round(1024.0 - s + 770.0 / 3)));
    const int limit = rows ? p.height : p.width;
    const TRGB c = TColorToRGB(p.background);
    ShadeBand(p.frame, rows, 0, split, c, inFirst ? in : out);
    ShadeBand(p.frame, rows, split, limit, c, inFirst ? out : in);
}

int IncomingExtent(TransitionPictures& p, bool vertical, int s)
{
    const int W = p.width, H = p.height;
    if (!vertical)
        return W < H ? MulDiv(MulDiv(H, s, 1024), W, H) : MulDiv(W, s, 1024);
    return W < H ? MulDiv(H, s, 1024) : MulDiv(MulDiv(W, s, 1024), H, W);
}

void CubeRotate(TransitionPictures& p, int transition, int s)
{
    const int W = p.width, H = p.height;
    const bool vertical = transition >= 217;
    const int d = IncomingExtent(p, vertical, s);
    switch (transition) {
    case 215:
        StretchBlock(p.frame, 0, 0, d, H, p.target, 0, 0, W, H);
        StretchBlock(p.frame, d, 0, W - d, H, p.source, 0, 0, W, H);
        if (!p.alternate)
            CubeShade(p, false, true, d, s);
        break;
    case 216: {
        const int e = W - d;
        StretchBlock(p.frame, 0, 0, e, H, p.source, 0, 0, W, H);
        StretchBlock(p.frame, e, 0, W - e, H, p.target, 0, 0, W, H);
        if (!p.alternate)
            CubeShade(p, false, false, e, s);
        break;
    }
    case 217:
        StretchBlock(p.frame, 0, 0, W, d, p.target, 0, 0, W, H);
        StretchBlock(p.frame, 0, d, W, H - d, p.source, 0, 0, W, H);
        if (!p.alternate)
            CubeShade(p, true, true, d, s);
        break;
    case 218: {
        const int e = H - d;
        StretchBlock(p.frame, 0, 0, W, e, p.source, 0, 0, W, H);
        StretchBlock(p.frame, 0, e, W, H - e, p.target, 0, 0, W, H);
        if (!p.alternate)
            CubeShade(p, true, false, e, s);
        break;
    }
    default: break;
    }
}

void CubeRotate3D(TransitionPictures& p, int transition, int s)
{
    const int W = p.width, H = p.height;
    const bool vertical = transition >= 239;
    const int d = IncomingExtent(p, vertical, s);
    FillBlock(p.frame, 0, 0, W, H, TColorToRGB(p.background));
    switch (transition) {
    case 237: {
        const int b = d, c = MulDiv(H, 1024 - s, 4096), g = MulDiv(H, s, 4096);
        Projected(p.target, p.frame, {0, c, b, 0, b, H, 0, H - c});
        Projected(p.source, p.frame, {b, 0, W, g, W, H - g, b, H});
        CubeShade(p, false, true, b, s);
        break;
    }
    case 238: {
        const int b = W - d, c = MulDiv(H, s, 4096), g = MulDiv(H, 1024 - s, 4096);
        Projected(p.source, p.frame, {0, c, b, 0, b, H, 0, H - c});
        Projected(p.target, p.frame, {b, 0, W, g, W, H - g, b, H});
        CubeShade(p, false, false, b, s);
        break;
    }
    case 239: {
        const int b = d, c = MulDiv(W, 1024 - s, 4096), g = MulDiv(W, s, 4096);
        Projected(p.target, p.frame, {c, 0, W - c, 0, W, b, 0, b});
        Projected(p.source, p.frame, {0, b, W, b, W - g, H, g, H});
        CubeShade(p, true, true, b, s);
        break;
    }
    case 240: {
        const int b = H - d, c = MulDiv(W, s, 4096), g = MulDiv(W, 1024 - s, 4096);
        Projected(p.source, p.frame, {c, 0, W - c, 0, W, b, 0, b});
        Projected(p.target, p.frame, {0, b, W, b, W - g, H, g, H});
        CubeShade(p, true, false, b, s);
        break;
    }
    default: break;
    }
}

}  // namespace

bool IsPageCubeStep(int transition)
{
    return (transition >= 186 && transition <= 189) || (transition >= 215 && transition <= 218) ||
           (transition >= 237 && transition <= 240);
}

void DrawPageCubeStep(TransitionPictures& p, int transition, int step, bool redrawAll)
{
    const int s = std::clamp(step, 0, 1024);
    if (p.width <= 0 || p.height <= 0)
        return;
    if (transition >= 186 && transition <= 189) {
        if (s == 0 || redrawAll)
            CopyWhole(p.frame, p.source);
        if (s == 0)
            return;
        if (transition == 186 || transition == 188)
            PageFlip(p, s, transition == 186);
        else
            PageFlip3D(p, s, transition == 187);
    } else if (transition >= 215 && transition <= 218) {
        CubeRotate(p, transition, s);
    } else if (transition >= 237 && transition <= 240) {
        CubeRotate3D(p, transition, s);
    }
}

void DrawPageCubeStep(TPVTransitionEffects& engine)
{
    TransitionPictures pictures = PicturesOf(engine);
    DrawPageCubeStep(pictures, engine.Transition, engine.Step, engine.RedrawAll);
}
