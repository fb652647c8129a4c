// Blends, wipes, corner slides, row moves, random points and boxes, centre wipes and zooms, and the soft wipes.

#include "imaging/bitmap.h"
#include "imaging/number_helpers.h"
#include "imaging/transition_engine.h"
#include "imaging/transition_families.h"
#include "imaging/transition_steps.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Draws one step of a transition from a source picture to a target picture into a frame that later
// steps build on. The engine overload gathers the pictures and passes control to the main draw
// function, which clamps the step to 0 to 1024, restores the source or target where an effect
// starts from one, then switches on the transition number. Blends, pushes and soft wipes rewrite
// the whole frame. Random points and boxes add to what earlier steps left, so they depend on the
// caller's running count and random generator.
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGray = 0x808080;

// frame = (a × (1024 − w) + b × w) >> 10 for every byte; a or b may be a constant colour (null picture).
void BlendRows(TransitionPictures& p, TPVBitmap* a, TPVBitmap* b, TRGB colour, unsigned w)
{
    // The constant row is built only when a picture is null, and that one row then serves each y.
    const std::vector<std::uint8_t> colourRow = a && b ? std::vector<std::uint8_t>() : ColourRow(colour, p.width);
    for (int y = 0; y < p.height; ++y) {
        const std::uint8_t* ra = a ? a->Scanline(y) : colourRow.data();
        const std::uint8_t* rb = b ? b->Scanline(y) : colourRow.data();
        // A weight of 0 gives exactly a and 1024 exactly b. The length is in bytes, three to a
        // pixel.
        BlendBytes(ra, rb, p.frame.Scanline(y), 3 * p.width, static_cast<int>(w));
    }
}

void VerticalLine(TransitionPictures& p, int x)
{
    // The alternate line straddles the edge at x - 1 and x, the plain one starts on it. At the
    // ends of a wipe x can be 0 or the full width, so part or all of the line may lie outside the
    // frame; no clipping is done here.
    if (p.alternate)
        FillBlock(p.frame, x - 1, 0, 2, p.height, TColorToRGB(clGray));
    else
        FillBlock(p.frame, x, 0, 1, p.height, TColorToRGB(clRed));
}

void HorizontalLine(TransitionPictures& p, int y)
{
    if (p.alternate)
        FillBlock(p.frame, 0, y - 1, p.width, 2, TColorToRGB(clGray));
    else
        FillBlock(p.frame, 0, y, p.width, 1, TColorToRGB(clRed));
}

// Columns [0, c) from one picture's columns starting at a, the rest from the other's starting at b.
void JoinColumns(TransitionPictures& p, TPVBitmap& left, int leftFrom, int c, TPVBitmap& right, int rightFrom)
{
    // c has to lie between 0 and the width. The two copies then meet at c and cover each column
    // once, so effects 17 to 20 need no reset beforehand.
    CopyBlock(p.frame, 0, 0, left, leftFrom, 0, c, p.height);
    CopyBlock(p.frame, c, 0, right, rightFrom, 0, p.width - c, p.height);
}

void JoinRows(TransitionPictures& p, TPVBitmap& top, int topFrom, int r, TPVBitmap& bottom, int bottomFrom)
{
    // r plays the part that c has in JoinColumns, with the same range, here for effects 21 to 24.
    CopyBlock(p.frame, 0, 0, top, 0, topFrom, p.width, r);
    CopyBlock(p.frame, 0, r, bottom, 0, bottomFrom, p.width, p.height - r);
}

void RandomPoints(TransitionPictures& p, unsigned s, int& drawnCount, TPVTransitionRandom& random)
{
    const int W = p.width;
    // The number of points per row due by step s grows with the square of s. For W = 100 it is 142
    // at step 512 and 569 at step 1024, well above W because points may repeat and many draws are
    // needed to reach nearly all columns.
    const long long total = Round(static_cast<double>(static_cast<long long>(W) * s) * (s / 180.0) / 1024.0);
    const long long n = total - drawnCount;
    // The count holds the points per row drawn so far, so each step adds only the difference. A
    // step that goes back gives a negative n and draws nothing, but still lowers the count.
    drawnCount = static_cast<int>(total);
    if (n <= 0 || W <= 0)
        return;
    const int extra = p.alternate ? 5 : 0;
    std::optional<TPVLoopCount> passes;
    if (p.engine)
        passes.emplace(*p.engine);
    for (int y = 0; y < p.height; ++y) {
        std::uint8_t* out = p.frame.Scanline(y);
        const std::uint8_t* in = p.target.Scanline(y);
        for (long long i = 0; i < n; ++i) {
            if (passes)
                passes->Pass();
            // x indexes the row unchecked, so Random(W) has to stay within 0 to W - 1. One number
            // is taken per point, row by row; another order would give another pattern from the
            // same generator state.
            const int x = static_cast<int>(random.Random(W));
            // Alternate points are runs of six pixels, cut off at the right edge: with W = 100 and
            // x = 97 only columns 97 to 99 are copied.
            const int last = std::min(x + extra, W - 1);
            std::copy(in + 3 * x, in + 3 * (last + 1), out + 3 * x);
        }
    }
}

void RandomBoxes(TransitionPictures& p, unsigned s, int& drawnCount, TPVTransitionRandom& random)
{
    const int b = p.alternate ? 16 : 8;
    const long long boxes = (static_cast<long long>(p.width) * p.height) / (b * b);
    // Same growth as in RandomPoints, but counted in boxes over the whole picture. At 640 × 480
    // there are 4800 boxes of 8 × 8, so 6827 are due by step 512 and 27307 by step 1024.
    const long long total = Round(static_cast<double>(s * boxes) * (s / 180.0) / 1024.0);
    const long long n = total - drawnCount;
    drawnCount = static_cast<int>(total);
    std::optional<TPVLoopCount> passes;
    if (p.engine)
        passes.emplace(*p.engine);
    for (long long i = 0; i < n; ++i) {
        if (passes)
            passes->Pass();
        // Clearing the low three bits rounds down to a multiple of 8, so 637 becomes 632. Boxes of
        // 16 use the same grid of 8 and can therefore half overlap; boxes near the right or bottom
        // edge can reach past it.
        const int x = random.Random(p.width) & ~7;
        const int y = random.Random(p.height) & ~7;
        CopyBlock(p.frame, x, y, p.target, x, y, b, b);
    }
}

struct CentreRect {
    int x, y, w, h;
};

CentreRect Centre(TransitionPictures& p, unsigned s)
{
    const unsigned hw = static_cast<unsigned>(p.width) / 2;
    const unsigned hh = static_cast<unsigned>(p.height) / 2;
    // The size is scaled from the full width and height, not from twice the half, so odd sizes are
    // still covered completely. For a width of 101, step 512 gives x = 25 and w = 50, and step
    // 1024 gives x = 0 and w = 101.
    return {static_cast<int>(hw - ((s * hw) >> 10)), static_cast<int>(hh - ((s * hh) >> 10)),
            static_cast<int>((s * static_cast<unsigned>(p.width)) >> 10),
            static_cast<int>((s * static_cast<unsigned>(p.height)) >> 10)};
}

void SoftWipe(TransitionPictures& p, bool vertical, bool forward, unsigned s)
{
    const int size = vertical ? p.height : p.width;
    const int B = p.alternate ? size / 4 : size / 8;
    // E is the column or row where the band ends. It travels size + B, so that the band has left
    // the picture completely at the far end. With size 800, B = 100 and a forward step of 512, E
    // is 450: weight 1024 up to 350, 512 at 400 and 0 from 450 on.
    const int E = MulDiv(B + size, forward ? s : 1024 - s, 1024);
    // Going backward, the source is the moving picture and E shrinks as the step grows, so the
    // target appears from the far edge.
    TPVBitmap& moving = forward ? p.target : p.source;
    TPVBitmap& other = forward ? p.source : p.target;
    // The weight of the moving picture by column (or row); a band of no width gives 0 everywhere.
    std::vector<unsigned> weights(static_cast<std::size_t>(size));
    for (int j = 0; j < size; ++j)
        weights[static_cast<std::size_t>(j)] =
            j > E ? 0u : static_cast<unsigned>(std::clamp(MulDiv(1024, E - j, B), 0, 1024));
    // The weights fall with j: all of the moving picture up to the band, none after it.
    int full = 0;
    // In the example above full becomes 351 and none 450, so only columns 351 to 449 need
    // blending. The scan relies on the weights never rising with j.
    while (full < size && weights[static_cast<std::size_t>(full)] == 1024)
        ++full;
    int none = full;
    while (none < size && weights[static_cast<std::size_t>(none)] != 0)
        ++none;
    for (int y = 0; y < p.height; ++y) {
        std::uint8_t* out = p.frame.Scanline(y);
        const std::uint8_t* q = other.Scanline(y);
        const std::uint8_t* m = moving.Scanline(y);
        if (vertical) {
            const unsigned w = weights[static_cast<std::size_t>(y)];
            // A vertical wipe has one weight for the whole row, so rows outside the band are plain
            // copies.
            if (w == 1024 || w == 0) {
                std::memcpy(out, w ? m : q, 3 * static_cast<std::size_t>(p.width));
                continue;
            }
            BlendBytes(q, m, out, 3 * p.width, static_cast<int>(w));
        } else {
            // The three parts, moving picture, band and other picture, meet at full and none and
            // fill the row without gaps.
            std::memcpy(out, m, 3 * static_cast<std::size_t>(full));
            for (int x = full; x < none; ++x) {
                const unsigned w = weights[static_cast<std::size_t>(x)];
                for (int k = 3 * x; k < 3 * x + 3; ++k)
                    out[k] = static_cast<std::uint8_t>((q[k] * (1024 - w) + m[k] * w) >> 10);
            }
            std::memcpy(out + 3 * none, q + 3 * none, 3 * static_cast<std::size_t>(p.width - none));
        }
    }
}

}  // namespace

bool IsBlendWipeStep(int transition)
{
    // These ranges have to match the cases in DrawBlendWipeStep; a number without a case there
    // draws nothing.
    return (transition >= 1 && transition <= 30) || (transition >= 219 && transition <= 222);
}

void DrawBlendWipeStep(TransitionPictures& p, int transition, int step, bool redrawAll, int& drawnCount,
                       TPVTransitionRandom& random)
{
    // The clamp also protects the unsigned 1024 - s used below, which would wrap round to a huge
    // value for a step above 1024.
    const unsigned s = static_cast<unsigned>(std::clamp(step, 0, 1024));
    const int W = p.width;
    const int H = p.height;
    if (W <= 0 || H <= 0)
        return;
    const bool reset = s == 0 || redrawAll;
    // Effects that start from the source picture: at every reset (wipes, most slides, centre wipes out), or at
    // step 0 only (the slide from the top left, the random boxes).
    const bool resets = (transition >= 5 && transition <= 12) || (transition >= 14 && transition <= 16) ||
                        transition == 25 || transition == 27 || transition == 29;
    // The wipes copy a target area that only grows, so a move back to a lower step needs redrawAll
    // to bring the source back around it.
    if ((resets && reset) || ((transition == 13 || transition == 26) && s == 0))
        CopyWhole(p.frame, p.source);
    // Here a source rectangle shrinks over the target, so the target has to be laid down again at
    // each step to cover the larger rectangle of the step before.
    if (transition == 28 || transition == 30)
        CopyWhole(p.frame, p.target);

    const TRGB background = TColorToRGB(p.background);
    switch (transition) {
    case 1:  // cross dissolve
        BlendRows(p, &p.source, &p.target, background, s);
        break;
    case 2:  // fade out
        BlendRows(p, &p.source, nullptr, background, s);
        break;
    case 3:  // fade in
        BlendRows(p, nullptr, &p.target, background, s);
        break;
    case 4:  // fade out, then in
        // Each half runs through the full weight range: step 256 is halfway to the background, 512
        // is pure background and 768 is halfway to the target.
        if (s < 512)
            BlendRows(p, &p.source, nullptr, background, 2 * s);
        else
            BlendRows(p, nullptr, &p.target, background, 2 * s - 1024);
        break;
    case 5:  // wipe left to right
    case 6: {
        // With W = 800, step 256 gives 200 columns, and step 1024 gives exactly W. The unsigned
        // product stays within 32 bits while W is below 4194304.
        const int w = static_cast<int>((s * static_cast<unsigned>(W)) >> 10);
        CopyBlock(p.frame, 0, 0, p.target, 0, 0, w, H);
        if (transition == 6)
            VerticalLine(p, w);
        break;
    }
    case 7:  // wipe right to left
    case 8: {
        const int x = static_cast<int>(Round(W * (1024.0 - s) / 1024.0));
        const int w = static_cast<int>(Round(s * static_cast<double>(W) / 1024.0));
        CopyBlock(p.frame, x, 0, p.target, x, 0, w, H);
        if (transition == 8)
            VerticalLine(p, x);
        break;
    }
    case 9:  // wipe top to bottom
    case 10: {
        const int h = static_cast<int>(Round(s * static_cast<double>(H) / 1024.0));
        CopyBlock(p.frame, 0, 0, p.target, 0, 0, W, h);
        if (transition == 10)
            HorizontalLine(p, h);
        break;
    }
    case 11:  // wipe bottom to top
    case 12: {
        const int y = static_cast<int>(Round(H * (1024.0 - s) / 1024.0));
        const int h = static_cast<int>(Round(s * static_cast<double>(H) / 1024.0));
        CopyBlock(p.frame, 0, y, p.target, 0, y, W, h);
        if (transition == 12)
            HorizontalLine(p, y);
        break;
    }
    case 13:  // corner slides
    case 14:
    case 15:
    case 16: {
        const int dx = static_cast<int>(((1024 - s) * static_cast<unsigned>(W)) >> 10);
        const int dy = static_cast<int>(((1024 - s) * static_cast<unsigned>(H)) >> 10);
        // The signs pick the corner: 13 enters from the top left, 14 top right, 15 bottom left and
        // 16 bottom right. At W = 800 and step 256, dx is 600; at step 1024 both offsets are 0 and
        // the target lies in place.
        const int x = transition == 13 || transition == 15 ? -dx : dx;
        const int y = transition == 13 || transition == 14 ? -dy : dy;
        CopyBlock(p.frame, x, y, p.target, 0, 0, W, H);
        break;
    }
    case 17: {  // push left to right
        const int c = static_cast<int>((s * static_cast<unsigned>(W)) >> 10);
        // Both pictures move. With W = 800 and c = 200, target columns 600 to 799 fill the left
        // and source columns 0 to 599 follow from column 200.
        JoinColumns(p, p.target, W - c, c, p.source, 0);
        break;
    }
    case 18: {  // slide out left to right
        const int c = static_cast<int>((s * static_cast<unsigned>(W)) >> 10);
        // The target starts at its own column 0 and so lies still, while the source moves off to
        // the right.
        JoinColumns(p, p.target, 0, c, p.source, 0);
        break;
    }
    case 19: {  // push right to left
        const int c = static_cast<int>(((1024 - s) * static_cast<unsigned>(W)) >> 10);
        JoinColumns(p, p.source, W - c, c, p.target, 0);
        break;
    }
    case 20: {  // slide out right to left: the source stays, the target comes in from the right
        const int c = static_cast<int>(((1024 - s) * static_cast<unsigned>(W)) >> 10);
        JoinColumns(p, p.source, 0, c, p.target, 0);
        break;
    }
    case 21: {  // push top to bottom
        const int r = static_cast<int>((s * static_cast<unsigned>(H)) >> 10);
        JoinRows(p, p.target, H - r, r, p.source, 0);
        break;
    }
    case 22: {  // slide out top to bottom
        const int r = static_cast<int>((s * static_cast<unsigned>(H)) >> 10);
        JoinRows(p, p.target, 0, r, p.source, 0);
        break;
    }
    case 23: {  // push bottom to top
        const int r = static_cast<int>(((1024 - s) * static_cast<unsigned>(H)) >> 10);
        JoinRows(p, p.source, H - r, r, p.target, 0);
        break;
    }
    case 24: {  // slide out bottom to top
        const int r = static_cast<int>(((1024 - s) * static_cast<unsigned>(H)) >> 10);
        // Starting the target at row r keeps it in place while the source moves up; starting it at
        // 0, as in 23, would make it a push.
        JoinRows(p, p.source, H - r, r, p.target, r);
        break;
    }
    case 25:  // random points
        if (s > 0)
            RandomPoints(p, s, drawnCount, random);
        break;
    case 26:  // random boxes
        if (s > 0)
            RandomBoxes(p, s, drawnCount, random);
        break;
    case 27: {  // wipe out from centre
        const CentreRect r = Centre(p, s);
        CopyBlock(p.frame, r.x, r.y, p.target, r.x, r.y, r.w, r.h);
        break;
    }
    case 28: {  // wipe in to centre
        // The reversed step makes the source fill the frame at step 0 and vanish at 1024.
        const CentreRect r = Centre(p, 1024 - s);
        CopyBlock(p.frame, r.x, r.y, p.source, r.x, r.y, r.w, r.h);
        break;
    }
    case 29: {  // expand out from centre
        const CentreRect r = Centre(p, s);
        StretchBlock(p.frame, r.x, r.y, r.w, r.h, p.target, 0, 0, W, H);
        break;
    }
    case 30: {  // expand in to centre
        const CentreRect r = Centre(p, 1024 - s);
        StretchBlock(p.frame, r.x, r.y, r.w, r.h, p.source, 0, 0, W, H);
        break;
    }
    // The flags are vertical, then forward: 219 runs from the left, 220 from the right, 221 from
    // the top and 222 from the bottom.
    case 219: SoftWipe(p, false, true, s); break;
    case 220: SoftWipe(p, false, false, s); break;
    case 221: SoftWipe(p, true, true, s); break;
    case 222: SoftWipe(p, true, false, s); break;
    default: break;
    }
}

void DrawBlendWipeStep(TPVTransitionEffects& engine)
{
    TransitionPictures pictures = PicturesOf(engine);
    // The count and the generator go in by reference, so their new state is there for the next
    // step.
    DrawBlendWipeStep(pictures, engine.Transition, engine.Step, engine.RedrawAll, engine.DrawnCount, engine.Random);
}
