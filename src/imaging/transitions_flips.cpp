// Page flips and cube rotations: picture halves and faces stretched flat or drawn in perspective, the parts that
// face away from the viewer shaded towards the background.

#include "imaging/bitmap.h"
#include "imaging/number_helpers.h"
#include "imaging/projective_drawing.h"
#include "imaging/row_bands.h"
#include "imaging/transition_families.h"
#include "imaging/transition_steps.h"

#include <QRect>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr TColor clBlack = 0;

// A face of a 3D step, set up once for the bands of the frame's rows: a picture, or a half of one drawn as if it were a
// picture of its own (the page flips draw halves this way without copying them). A half of no width (a frame one
// pixel wide) is drawn as a black pixel.
class Face {
public:
    Face(TPVBitmap& picture, const QRect& half, TPVBitmap& frame, const std::array<int, 8>& c)
    {
        TPVBitmap* drawn = &picture;
        QRect rect = half;
        if (half.isEmpty()) {
            black_ = std::make_unique<TPVBitmap>(1, 1, pv24RGB);
            drawn = black_.get();
            rect = QRect(0, 0, 1, 1);
        }
        blend_.emplace(*drawn, rect, frame, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], -1, -1, 255);
    }
    Face(TPVBitmap& picture, TPVBitmap& frame, const std::array<int, 8>& c)
        : Face(picture, QRect(0, 0, picture.GetWidth(), picture.GetHeight()), frame, c)
    {
    }

    void DrawRows(int first, int end) const { blend_->DrawRows(first, end); }
    bool SafeFromThreads() const { return blend_->SafeFromThreads(); }

private:
    std::unique_ptr<TPVBitmap> black_;
    std::optional<TPVProjectedBlend> blend_;
};

using Faces = std::vector<std::unique_ptr<Face>>;

// Rows of the frame a band takes at least.
constexpr int kRowsABand = 16;

// Does the work of a 3D step for bands of the frame's rows, shared out among the cores when every face's picture may
// be read from several threads. Every part of the step (the fill, the faces, the shading, the fold line) changes only
// the rows it is given and reads no row of the frame but its own, so a band gets the same bytes alone; and a band's
// rows stay in the cache from the fill to the shading.
void ShareFrameRows(TransitionPictures& p, const Faces& faces, const std::function<void(int first, int end)>& work)
{
    const bool shared =
        std::all_of(faces.begin(), faces.end(), [](const auto& face) { return face->SafeFromThreads(); });
    if (shared)
        ShareRowsOut(p.frame, p.frame, p.height, kRowsABand, work);
    else
        work(0, p.height);
}

// Darkens the side of the fold that faces away, then draws the fold line with the black pen; on the frame rows first
// .. end - 1.
void PageShade(TransitionPictures& p, int x, int s, bool forward, int first, int end)
{
    const int w = std::min(1024, static_cast<int>(s < 512 ? Round(s + 512.0) : Round(1024.0 - s + 512.0)));
    const TRGB c = TColorToRGB(p.background);
    if (forward) {
        if (s < 512)
            ShadeBand(p.frame, false, x + 1, p.width, c, w, first, end);
        else
            ShadeBand(p.frame, false, 0, x, c, w, first, end);
    } else {
        if (s < 512)
            ShadeBand(p.frame, false, 0, x + 1, c, w, first, end);
        else
            ShadeBand(p.frame, false, x, p.width, c, w, first, end);
    }
    FillBlock(p.frame, x, first, 1, end - first, TColorToRGB(clBlack));
}

void PageShade(TransitionPictures& p, int x, int s, bool forward)
{
    PageShade(p, x, s, forward, 0, p.height);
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
    const QRect left(0, 0, half, H), right(half, 0, W - half, H);
    // The faces in the order drawn.
    Faces faces;
    const auto face = [&](TPVBitmap& picture, const QRect& rect, const std::array<int, 8>& c) {
        faces.push_back(std::make_unique<Face>(picture, rect, p.frame, c));
    };
    int fold = 0;
    if (forward) {
        face(p.source, left, {e, e, half, a, half, H - a, e, H - e});
        face(p.target, right, {half, a, W - e, e, W - e, H - e, half, H - a});
        if (s <= 512) {
            const int d = MulDiv(W, 512 - s, 1024);
            face(p.source, right, {half, a, half + d, 0, half + d, H, half, H - a});
            fold = half + d;
        } else {
            const int d = MulDiv(W, s - 512, 512) / 2;
            face(p.target, left, {half - d, 0, half, a, half, H - a, half - d, H});
            fold = half - d;
        }
    } else {
        face(p.target, left, {e, 0, half, a, half, H - a, e, H});
        face(p.source, right, {half, a, W - e, 0, W - e, H, half, H - a});
        if (s <= 512) {
            const int c = MulDiv(W, s, 1024);
            face(p.source, left, {c, 0, half, a, half, H - a, c, H});
            fold = c;
        } else {
            const int c = MulDiv(W, s - 512, 512) / 2;
            face(p.target, right, {half, a, half + c, 0, half + c, H, half, H - a});
            fold = half + c;
        }
    }
    ShareFrameRows(p, faces, [&](int first, int end) {
        FillBlock(p.frame, 0, first, W, end - first, background);
        for (const auto& f : faces)
            f->DrawRows(first, end);
        PageShade(p, fold, s, forward, first, end);
        if (!p.alternate)
            WashBlock(p.frame, half, first, 1, end - first, background, MulDiv(n, 255, 1024));
    });
}

// The turning-in face brightens from about a quarter to full, the face turning away darkens; on the frame rows first
// .. end - 1.
void CubeShade(TransitionPictures& p, bool rows, bool inFirst, int split, int s, int first, int end)
{
    const int in = std::min(1024, static_cast<int>(Round(s + 770.0 / 3)));
    const int out = std::min(1024, static_cast<int>(Round(1024.0 - s + 770.0 / 3)));
    const int limit = rows ? p.height : p.width;
    const TRGB c = TColorToRGB(p.background);
    ShadeBand(p.frame, rows, 0, split, c, inFirst ? in : out, first, end);
    ShadeBand(p.frame, rows, split, limit, c, inFirst ? out : in, first, end);
}

void CubeShade(TransitionPictures& p, bool rows, bool inFirst, int split, int s)
{
    CubeShade(p, rows, inFirst, split, s, 0, p.height);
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
    // The face drawn first and the one drawn over it, and where the shading splits the frame.
    Faces faces;
    int split = 0;
    switch (transition) {
    case 237: {
        const int b = d, c = MulDiv(H, 1024 - s, 4096), g = MulDiv(H, s, 4096);
        faces.push_back(std::make_unique<Face>(p.target, p.frame, std::array{0, c, b, 0, b, H, 0, H - c}));
        faces.push_back(std::make_unique<Face>(p.source, p.frame, std::array{b, 0, W, g, W, H - g, b, H}));
        split = b;
        break;
    }
    case 238: {
        const int b = W - d, c = MulDiv(H, s, 4096), g = MulDiv(H, 1024 - s, 4096);
        faces.push_back(std::make_unique<Face>(p.source, p.frame, std::array{0, c, b, 0, b, H, 0, H - c}));
        faces.push_back(std::make_unique<Face>(p.target, p.frame, std::array{b, 0, W, g, W, H - g, b, H}));
        split = b;
        break;
    }
    case 239: {
        const int b = d, c = MulDiv(W, 1024 - s, 4096), g = MulDiv(W, s, 4096);
        faces.push_back(std::make_unique<Face>(p.target, p.frame, std::array{c, 0, W - c, 0, W, b, 0, b}));
        faces.push_back(std::make_unique<Face>(p.source, p.frame, std::array{0, b, W, b, W - g, H, g, H}));
        split = b;
        break;
    }
    case 240: {
        const int b = H - d, c = MulDiv(W, s, 4096), g = MulDiv(W, 1024 - s, 4096);
        faces.push_back(std::make_unique<Face>(p.source, p.frame, std::array{c, 0, W - c, 0, W, b, 0, b}));
        faces.push_back(std::make_unique<Face>(p.target, p.frame, std::array{0, b, W, b, W - g, H, g, H}));
        split = b;
        break;
    }
    default: break;
    }
    const TRGB background = TColorToRGB(p.background);
    // The background is filled under the faces too: it shows where the faces leave the corners of the frame
    // uncovered, and a face is blended onto it even where opaque (each byte moves by floor(255 × (face − background) /
    // 256)), so every pixel depends on it. Each band is filled, drawn and shaded while its rows are in the cache.
    ShareFrameRows(p, faces, [&](int first, int end) {
        FillBlock(p.frame, 0, first, W, end - first, background);
        if (faces.empty())
            return;
        for (const auto& face : faces)
            face->DrawRows(first, end);
        CubeShade(p, vertical, transition == 237 || transition == 239, split, s, first, end);
    });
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
