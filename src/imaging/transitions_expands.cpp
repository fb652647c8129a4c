// Expands, wipes, build-ups, unrolls, slides, shrinks, quarters, curved wipes and pushes: rectangular or rounded
// parts of the target stretched, copied or uncovered by the step's percentage.

#include "imaging/bitmap.h"
#include "imaging/transition_families.h"
#include "imaging/transition_steps.h"

#include <QPainterPath>
#include <QPolygon>
#include <QRegion>

#include <algorithm>

namespace {

// The region of a rounded rectangle with exclusive right and bottom edges, its corners quarters of an ellipse of the
// given size (limited to the rectangle's own size).
QRegion RoundedRegion(int left, int top, int right, int bottom, int ellipseW, int ellipseH)
{
    // The right and bottom edges are exclusive, so equal edges already mean an empty region.
    if (right <= left || bottom <= top)
        return {};
    // Qt takes radii, so the ellipse size is halved. Limiting it to the rectangle first keeps two
    // neighbouring corners from overlapping: an ellipse of 800 on a height of 301 gives ry =
    // 150.5, which turns the whole side into one curve.
    const double rx = std::min(ellipseW, right - left) / 2.0;
    const double ry = std::min(ellipseH, bottom - top) / 2.0;
    QPainterPath path;
    path.addRoundedRect(QRectF(left, top, right - left, bottom - top), rx, ry);
    // The curve becomes a polygon with whole-number points, because QRegion is built from integer
    // coordinates.
    return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
}

int RollThickness(int size, int scaled)
{
    // The roll grows from nothing, keeps a tenth of the size, then shrinks to nothing. For size
    // 500, scaled 60 gives 30, 250 gives 50 and 450 gives 25. Twice the result never exceeds size
    // - scaled, so the strip that the unrolls read beyond the roll stays inside the picture.
    if (scaled < size / 5)
        return scaled / 2;
    if (size < scaled + size / 5)
        return (size - scaled) / 2;
    return size / 10;
}

}  // namespace

bool IsExpandEffect(int transition)
{
    // These ranges have to match the cases in DrawExpandEffect; a number without a case there
    // leaves the frame as it is.
    return (transition >= 31 && transition <= 84) || (transition >= 151 && transition <= 158);
}

void DrawExpandEffect(TransitionPictures& pictures, int transition, int percent)
{
    // Apart from the washed expands, nothing below restores the source, so whatever the frame
    // already holds stays visible outside the parts drawn at this step.
    const TPVProgressExtents x = ProgressExtents({0, 0, pictures.width, pictures.height}, std::clamp(percent, 0, 100));
    const int W = x.W, H = x.H, W2 = x.ScaledW, H2 = x.ScaledH;
    if (W <= 0 || H <= 0)
        return;
    TPVBitmap& F = pictures.frame;
    TPVBitmap& T = pictures.target;
    // The helpers take the target's coordinates first and the frame's last, the reverse of
    // StretchBlock and CopyBlock.
    auto stretch = [&](int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh) {
        StretchBlock(F, dx, dy, dw, dh, T, sx, sy, sw, sh);
    };
    auto copy = [&](int sx, int sy, int w, int h, int dx, int dy) { CopyBlock(F, dx, dy, T, sx, sy, w, h); };
    // One position serves both pictures, so the target is uncovered where it finally belongs.
    auto place = [&](int sx, int sy, int w, int h) { CopyBlock(F, sx, sy, T, sx, sy, w, h); };

    // The alternate expands show the source with the uncovered part washed towards black.
    const bool washed = pictures.alternate && transition >= 31 && transition <= 34;
    // The source is copied afresh at each step; washing the old frame again would darken it
    // cumulatively.
    if (washed)
        CopyWhole(F, pictures.source);

    switch (transition) {
    case 31: stretch(0, 0, W, H, 0, 0, W2, H); break;
    case 32: stretch(0, 0, W, H, W - W2, 0, W2, H); break;
    case 33: stretch(0, 0, W, H, 0, 0, W, H2); break;
    case 34: stretch(0, 0, W, H, 0, H - H2, W, H2); break;
    case 35: stretch(0, 0, W, H, 0, 0, W2, H2); break;
    case 36: stretch(0, 0, W, H, W - W2, 0, W2, H2); break;
    case 37: stretch(0, 0, W, H, 0, H - H2, W2, H2); break;
    case 38: stretch(0, 0, W, H, W - W2, H - H2, W2, H2); break;
    // A part of the target is enlarged beyond the frame and settles to its true size. With W = 400
    // and W2 = 100, target columns 300 to 399 are stretched over -300 to 399; at W2 = W the copy
    // is one to one.
    case 39: stretch(W - W2, 0, W2, H, W2 - W, 0, 2 * W - W2, H); break;
    case 40: stretch(0, 0, W2, H, 0, 0, 2 * W - W2, H); break;
    case 41: stretch(0, H - H2, W, H2, 0, H2 - H, W, 2 * H - H2); break;
    case 42: stretch(0, 0, W, H2, 0, 0, W, 2 * H - H2); break;
    // The middle part overhangs equally on both sides: with the same numbers it covers -300 to
    // 699.
    case 43: stretch((W - W2) / 2, 0, W2, H, W2 - W, 0, 3 * W - 2 * W2, H); break;
    case 44: stretch(0, (H - H2) / 2, W, H2, 0, H2 - H, W, 3 * H - 2 * H2); break;
    case 45:
        stretch(0, 0, W / 2, H, 0, 0, W2 / 2, H);
        stretch(W / 2, 0, W / 2, H, W - W2 / 2, 0, W2 / 2, H);
        break;
    case 46:
        stretch(0, 0, W, H / 2, 0, 0, W, H2 / 2);
        stretch(0, H / 2, W, H / 2, 0, H - H2 / 2, W, H2 / 2);
        break;
    case 47: stretch(0, 0, W, H, 0, (H - H2) / 2, W, H2); break;
    case 48: stretch(0, 0, W, H, (W - W2) / 2, 0, W2, H); break;

    case 49: place(0, 0, W2, H2); break;
    case 50: place(W - W2, 0, W2, H2); break;
    case 51: place(0, H - H2, W2, H2); break;
    case 52: place(W - W2, H - H2, W2, H2); break;
    case 53:
        place(0, 0, W, H2 / 2);
        place(0, H - H2 / 2, W, H2 / 2);
        break;
    case 54: place(0, (H - H2) / 2, W, H2); break;
    case 55:
        place(0, 0, W2 / 2, H);
        place(W - W2 / 2, 0, W2 / 2, H);
        break;
    case 56: place((W - W2) / 2, 0, W2, H); break;

    case 57: {
        place(W - W2, 0, W2, H);
        // The strip next to the uncovered part, at most a tenth of the width, is smeared over the
        // rest. With W = 400 and W2 = 100, columns 260 to 299 fill 0 to 299. Near the end the
        // limit at 0 keeps the strip inside the picture.
        const int x0 = std::max(0, W - W2 - W / 10);
        stretch(x0, 0, W - W2 - x0, H, 0, 0, W - W2, H);
        break;
    }
    case 58: {
        place(0, 0, W2, H);
        stretch(W2, 0, std::min(W - W2, W / 10), H, W2, 0, W - W2, H);
        break;
    }
    case 59: {
        place(0, H - H2, W, H2);
        const int y0 = std::max(0, H - H2 - H / 10);
        stretch(0, y0, W, H - H2 - y0, 0, 0, W, H - H2);
        break;
    }
    case 60: {
        place(0, 0, W, H2);
        stretch(0, H2, W, std::min(H - H2, H / 10), 0, H2, W, H - H2);
        break;
    }

    case 61: {
        const int r = RollThickness(W, W2);
        // The roll shows the target strip just beyond it, mirrored. With W = 500 and W2 = 250, r
        // is 50 and columns 300 to 349 appear reversed in 250 to 299. The -1 is needed because a
        // QRect made from two points includes both corners. W2 + r never falls as W2 grows, so
        // each step covers the roll of the step before.
        StretchMirrored(F, W2, 0, W2 + r, H, T, QRect(QPoint(W2 + r, 0), QPoint(W2 + 2 * r - 1, H - 1)), true, false);
        place(0, 0, W2, H);
        break;
    }
    case 62: {
        const int r = RollThickness(W, W2);
        const int e = W - W2;
        StretchMirrored(F, e - r, 0, e, H, T, QRect(QPoint(e - 2 * r, 0), QPoint(e - r - 1, H - 1)), true, false);
        place(e, 0, W2, H);
        break;
    }
    case 63: {
        const int r = RollThickness(H, H2);
        StretchMirrored(F, 0, H2, W, H2 + r, T, QRect(QPoint(0, H2 + r), QPoint(W - 1, H2 + 2 * r - 1)), false, true);
        place(0, 0, W, H2);
        break;
    }
    case 64: {
        const int r = RollThickness(H, H2);
        const int e = H - H2;
        StretchMirrored(F, 0, e - r, W, e, T, QRect(QPoint(0, e - 2 * r), QPoint(W - 1, e - r - 1)), false, true);
        place(0, e, W, H2);
        break;
    }

    // The whole target slides in from outside: with W = 400 and W2 = 100 it starts at -300, so its
    // last 100 columns show at the left.
    case 65: copy(0, 0, W, H, W2 - W, 0); break;
    case 66: copy(0, 0, W, H, W - W2, 0); break;
    case 67: copy(0, 0, W, H, 0, H2 - H); break;
    case 68: copy(0, 0, W, H, 0, H - H2); break;

    // These work like 39 to 44 in both directions at once: 69 to 72 hold one corner fixed and 73
    // the centre.
    case 69: stretch(0, 0, W2, H2, 0, 0, 2 * W - W2, 2 * H - H2); break;
    case 70: stretch(W - W2, 0, W2, H2, W2 - W, 0, 2 * W - W2, 2 * H - H2); break;
    case 71: stretch(0, H - H2, W2, H2, 0, H2 - H, 2 * W - W2, 2 * H - H2); break;
    case 72: stretch(W - W2, H - H2, W2, H2, W2 - W, H2 - H, 2 * W - W2, 2 * H - H2); break;
    case 73: stretch((W - W2) / 2, (H - H2) / 2, W2, H2, W2 - W, H2 - H, 3 * W - 2 * W2, 3 * H - 2 * H2); break;

    case 74: {
        const int cx = W2 / 2, cy = H2 / 2;
        place(0, 0, cx, cy);
        place(0, H - cy, cx, cy);
        place(W - cx, H - cy, cx, cy);
        place(W - cx, 0, cx, cy);
        break;
    }
    case 75: {
        const int cx = W2 / 2, cy = H2 / 2, hx = W / 2, hy = H / 2;
        stretch(0, 0, hx, hy, 0, 0, cx, cy);
        stretch(0, hy, hx, hy, 0, H - cy, cx, cy);
        stretch(hx, hy, hx, hy, W - cx, H - cy, cx, cy);
        stretch(hx, 0, hx, hy, W - cx, 0, cx, cy);
        break;
    }
    case 76: {
        const int cx = W2 / 2, cy = H2 / 2, hx = W / 2, hy = H / 2;
        // Each quarter enters from a different side: top left from the left, top right from above,
        // bottom right from the right and bottom left from below.
        copy(0, 0, hx, hy, cx - hx, 0);
        copy(hx, 0, hx, hy, hx, cy - hy);
        copy(hx, hy, hx, hy, W - cx, hy);
        copy(0, hy, hx, hy, 0, H - cy);
        break;
    }

    // The far end of the shape starts at -2 * W with a radius of W, so its curve stays out of
    // sight and only the leading edge looks round. At full extent the leading curve begins at
    // column W, which leaves the frame completely uncovered.
    case 77: CopyThroughRegion(F, T, RoundedRegion(-2 * W, 0, 2 * W2, H + 1, 2 * W, 2 * W)); break;
    case 78: CopyThroughRegion(F, T, RoundedRegion(W - 2 * W2, 0, 3 * W, H + 1, 2 * W, 2 * W)); break;
    case 79: CopyThroughRegion(F, T, RoundedRegion(0, -2 * H, W + 1, 2 * H2, 2 * H, 2 * H)); break;
    case 80: CopyThroughRegion(F, T, RoundedRegion(0, H - 2 * H2, W + 1, 3 * H, 2 * H, 2 * H)); break;
    // The factor of one and a half carries the rounded corner past the frame's corner. At full
    // extent the arc is centred near the middle of the frame with radii W and H, so the opposite
    // corner lies inside it.
    case 81: CopyThroughRegion(F, T, RoundedRegion(-W, -H, (3 * W2) / 2, (3 * H2) / 2, 2 * W, 2 * H)); break;
    case 82: CopyThroughRegion(F, T, RoundedRegion(W - (3 * W2) / 2, -H, 2 * W, (3 * H2) / 2, 2 * W, 2 * H)); break;
    case 83: CopyThroughRegion(F, T, RoundedRegion(-W, H - (3 * H2) / 2, (3 * W2) / 2, 2 * H, 2 * W, 2 * H)); break;
    case 84:
        CopyThroughRegion(F, T, RoundedRegion(W - (3 * W2) / 2, H - (3 * H2) / 2, 2 * W, 2 * H, 2 * W, 2 * H));
        break;

    // The pushes move what the frame already shows, so their motion compounds from step to step.
    case 151:
        // The shift has to come before the new strip, or the strip would be moved too. Frame and
        // source are the same picture and can overlap, so CopyBlock must not overwrite pixels it
        // has yet to read.
        CopyBlock(F, 0, 0, F, W2, 0, W - W2, H);
        copy(0, 0, W2, H, W - W2, 0);
        break;
    case 152:
        CopyBlock(F, W2, 0, F, 0, 0, W - W2, H);
        copy(W - W2, 0, W2, H, 0, 0);
        break;
    case 153:
        CopyBlock(F, 0, 0, F, 0, H2, W, H - H2);
        copy(0, 0, W, H2, 0, H - H2);
        break;
    case 154:
        CopyBlock(F, 0, H2, F, 0, 0, W, H - H2);
        copy(0, H - H2, W, H2, 0, 0);
        break;
    case 155:
        // The frame is squeezed instead of shifted, including the target strips that earlier steps
        // added.
        StretchBlock(F, 0, 0, W - W2, H, F, 0, 0, W, H);
        copy(0, 0, W2, H, W - W2, 0);
        break;
    case 156:
        StretchBlock(F, W2, 0, W - W2, H, F, 0, 0, W, H);
        copy(W - W2, 0, W2, H, 0, 0);
        break;
    case 157:
        StretchBlock(F, 0, 0, W, H - H2, F, 0, 0, W, H);
        copy(0, 0, W, H2, 0, H - H2);
        break;
    case 158:
        StretchBlock(F, 0, H2, W, H - H2, F, 0, 0, W, H);
        copy(0, H - H2, W, H2, 0, 0);
        break;
    default: break;
    }

    if (washed) {
        // The opacity rises fast at first and then levels off: 0 at 0 percent, 75 at 50 and 100 at
        // 100. The whole-number division makes it change only every ten percent.
        const int opacity = 100 - (10 - percent / 10) * (10 - percent / 10);
        const TRGB black = TColorToRGB(0);
        switch (transition) {
        // The washed block is exactly what the stretch above left uncovered, so the target itself
        // is not darkened.
        case 31: WashBlock(F, W2, 0, W - W2, H, black, opacity); break;
        case 32: WashBlock(F, 0, 0, W - W2, H, black, opacity); break;
        case 33: WashBlock(F, 0, H2, W, H - H2, black, opacity); break;
        case 34: WashBlock(F, 0, 0, W, H - H2, black, opacity); break;
        default: break;
        }
    }
}

void DrawExpandStep(TPVTransitionEffects& engine)
{
    TransitionPictures pictures = PicturesOf(engine);
    // This family follows Percent, not Step, and keeps no count of its own between steps.
    DrawExpandEffect(pictures, engine.Transition, engine.Percent);
}
