/*
 * Draws one step of a transition made of rectangles. DrawBarsStep derives the extents for the
 * current percent, has BuildRegion fill a new mask and copies the target into the frame through
 * it. BuildRegion looks the transition up in two tables first, which supply mode numbers for the
 * bar and shred builders, and handles the remaining types in a switch. The mask lives for one
 * step; what must last longer, such as the random generator and the strip order, is held by the
 * engine.
 */
#include "imaging/global_settings.h"
#include "imaging/transition_families.h"
#include "imaging/transition_mask.h"
#include "imaging/transition_word_region.h"

#include <algorithm>

// Bars, shreds, speckles, blinds and boxes: the target shows through many rectangles, collected in a coverage mask
// for the step and copied through it. The frame keeps what earlier steps drew.

namespace {

// The setting changes the grain of a pattern, not its course: thicker bars, shreds and strips, but
// smaller speckles and random boxes. In small frames integer division can round the difference
// away.
bool Alternate()
{
    return GetGlobalSettings().AlternateTransitions;
}

// Interleaved bars of thickness e growing by the extents X (rows) and Y (columns). Up to W (or H) the even bars grow;
// beyond it the even bars are full and the odd bars grow.
void AddBars(TPVLoopCount& loop, TPVTransitionMask& mask, int x, int y, int w, int h, int hMode, int vMode)
{
    // Example: a frame of 400 by 300 gives bars of 300 / 50 + 1 = 7 pixels, or 6 * 4 + 1 = 25 with
    // the alternate setting. The added 1 keeps e above 0, without which the loops below would not
    // advance.
    int e = std::min(w, h) / 50;
    if (Alternate())
        e *= 4;
    e += 1;
    if (hMode != 0) {
        // One extent drives both phases, so a caller that wants both passes up to twice the width.
        // Example: with w 400, x 300 draws the even bars 300 wide; x 500 fills them and draws the
        // odd bars 100 wide.
        const bool second = x > w;
        // In the second phase f stands on an odd bar, and the even bar before it is filled in the
        // same pass. That is why the bound is h + e: with h 300 and e 7, the even bar at 294 is
        // filled by the pass at f 301, already below the frame.
        for (int f = second ? e : 0; f < h + e; f += 2 * e) {
            loop.Pass();
            if (!second) {
                // Modes 1 and 2 keep to one side in both phases, right and left. Mode 4 starts on
                // the left and ends on the right, mode 5 the reverse. Mode 3 grows even bars from
                // the right and odd bars from the left at once, so it is complete at x = w and has
                // no case in the second phase.
                switch (hMode) {
                case 1:
                case 5: mask.Add(w - x, f, w, f + e); break;
                case 2:
                case 4: mask.Add(0, f, x, f + e); break;
                case 3:
                    mask.Add(w - x, f, w, f + e);
                    mask.Add(0, f + e, x, f + 2 * e);
                    break;
                default: break;
                }
            } else {
                switch (hMode) {
                case 1:
                case 4: mask.Add(2 * w - x, f, w, f + e); break;
                case 2:
                case 5: mask.Add(0, f, x - w, f + e); break;
                default: break;
                }
                mask.Add(0, f - e, w, f);
            }
        }
    }
    if (vMode != 0) {
        // Columns follow the same scheme: mode 1 grows from the bottom, mode 2 from the top, and
        // modes 4 and 5 change sides between the phases. Both axes add to one mask, so a
        // crisscross shows the target wherever either axis has reached.
        const bool second = y > h;
        for (int c = second ? e : 0; c < w + e; c += 2 * e) {
            loop.Pass();
            if (!second) {
                switch (vMode) {
                case 1:
                case 5: mask.Add(c, h - y, c + e, h); break;
                case 2:
                case 4: mask.Add(c, 0, c + e, y); break;
                case 3:
                    mask.Add(c, h - y, c + e, h);
                    mask.Add(c + e, 0, c + 2 * e, y);
                    break;
                default: break;
                }
            } else {
                switch (vMode) {
                case 1:
                case 4: mask.Add(c, 2 * h - y, c + e, h); break;
                case 2:
                case 5: mask.Add(c, 0, c + e, y - h); break;
                default: break;
                }
                mask.Add(c - e, 0, c, h);
            }
        }
    }
}

// Strips of random length around the extents; the jitter is drawn anew at every step and vanishes at the end.
void AddShreds(TPVLoopCount& loop, TPVTransitionMask& mask, TPVTransitionRandom& random, int x, int y, int w, int h,
               int hMode, int vMode)
{
    // A frame of 400 by 300 gives strips of 2 pixels, or 3 with the alternate setting.
    int e = std::min(w, h) / 200;
    if (Alternate())
        e *= 2;
    e += 1;
    if (hMode != 0) {
        // At x = w the jitter has to be gone, or some strips would stop short in the last step and
        // leave parts of the old picture.
        const int j = x < w ? w / 10 : 0;
        for (int row = 0; row < h; row += e) {
            loop.Pass();
            // Subtracting j spreads the lengths to both sides of x: with w 400 and x 200, j is 40
            // and the lengths lie between 160 and 240.
            const int m = random.Random(2 * j) + x - j;
            const int bottom = row + e + h % e;
            const int half = m / 2;
            // Modes 1 and 2 grow from the right and the left edge. Mode 3 grows from the middle
            // outwards and mode 4 from both edges inwards, with half of m on each side.
            switch (hMode) {
            case 1: mask.Add(w - m, row, w, bottom); break;
            case 2: mask.Add(0, row, m, bottom); break;
            case 3:
                mask.Add(w / 2 - half, row, w / 2, bottom);
                mask.Add(w / 2, row, w / 2 + half, bottom);
                break;
            case 4:
                mask.Add(w - half, row, w, bottom);
                mask.Add(0, row, half, bottom);
                break;
            default: break;
            }
        }
    }
    if (vMode != 0) {
        const int j = y < h ? h / 10 : 0;
        for (int col = 0; col < w; col += e) {
            loop.Pass();
            const int m = y + random.Random(2 * j) - j;
            const int right = col + e + w % e;
            const int half = m / 2;
            switch (vMode) {
            case 1: mask.Add(col, h - m, right, h); break;
            case 2: mask.Add(col, 0, right, m); break;
            case 3:
                mask.Add(col, h / 2 - half, right, h / 2);
                mask.Add(col, h / 2, right, h / 2 + half);
                break;
            case 4:
                mask.Add(col, h - half, right, h);
                mask.Add(col, 0, right, half);
                break;
            default: break;
            }
        }
    }
}

// Whether cell k (1 nearest the solid edge) of a speckle zone is drawn: likely near the edge, rare beyond the limit.
bool SpeckleCell(TPVLoopCount& loop, TPVTransitionRandom& random, int k, int limit)
{
    loop.Pass();
    const int r = random.Random(k);
    // The chance falls with the distance k: about 2 in k up to the limit, 1 in k beyond it. With
    // limit 15, cell 8 is drawn roughly one time in four and cell 20 one time in twenty.
    return k <= limit ? r <= 1 : r == 0;
}

// A solid part grown by the extents plus random cells in a zone ahead of it.
void AddSpeckles(TPVLoopCount& loop, TPVTransitionMask& mask, TPVTransitionRandom& random, int x, int y, int w, int h,
                 int hMode, int vMode)
{
    // The minimum of 2 matters twice: the loops below step by c / 2 and would stand still at 0,
    // and c is also a divisor.
    auto cellOf = [](int zone) { return std::max(Alternate() ? zone / 40 : zone / 20, 2); };
    if (hMode != 0) {
        // Example: w 1000 gives a zone of 100 pixels and cells of 5, so n is 20 and the limit 15,
        // three quarters of the zone. Once x reaches w, the zone and n are 0 and just the solid
        // part remains.
        const int g = x < w ? w / 10 : 0;
        const int c = cellOf(g);
        const int n = g / c;
        const int limit = (3 * g) / (4 * c);
        // Rows advance by half a cell, so neighbouring rows of cells overlap.
        for (int row = 0; row < h; row += c / 2) {
            loop.Pass();
            if (hMode == 1) {
                mask.Add(w - x, row, w, row + c);
                // Cell 1 touches the solid part; higher numbers lie further ahead of it, here to
                // the left.
                for (int k = n; k >= 1; --k)
                    if (SpeckleCell(loop, random, k, limit))
                        mask.Add(w - x - c * k, row, w - x - c * k + c, row + c);
            } else {
                mask.Add(0, row, x, row + c);
                for (int k = n; k >= 1; --k)
                    if (SpeckleCell(loop, random, k, limit))
                        mask.Add(x + c * (k - 1), row, x + c * k, row + c);
            }
        }
    }
    if (vMode != 0) {
        const int g = y < h ? h / 10 : 0;
        const int c = cellOf(g);
        const int n = g / c;
        const int limit = (3 * g) / (4 * c);
        for (int col = 0; col < w; col += c / 2) {
            loop.Pass();
            // Mode 1 rises from the bottom edge with its cells above the solid part; the other
            // mode comes down from the top.
            if (vMode == 1) {
                mask.Add(col, h - y, col + c, h);
                for (int k = n; k >= 1; --k)
                    if (SpeckleCell(loop, random, k, limit))
                        mask.Add(col, h - y - c * k, col + c, h - y - c * k + c);
            } else {
                mask.Add(col, 0, col + c, y);
                for (int k = n; k >= 1; --k)
                    if (SpeckleCell(loop, random, k, limit))
                        mask.Add(col, y + c * (k - 1), col + c, y + c * k);
            }
        }
    }
}

// The double flags belong to rows that need both phases of AddBars. Rows with mode 3 on either
// axis use single extents on both: that mode fills the frame in one phase, so the other axis may
// stop after its even bars.
struct BarsCall {
    TPVTransitionType Type;
    bool DoubleX;  // the extent X is 2W' rather than W'
    bool DoubleY;
    bool UseX;
    bool UseY;
    int HMode;
    int VMode;
};

// The bars and crisscross members: (X, Y, HMode, VMode) of each.
constexpr BarsCall kBars[] = {
    {pvttBarsInFromLeft, true, false, true, false, 2, 0},
    {pvttBarsInFromRight, true, false, true, false, 1, 0},
    {pvttBarsFromTop, false, true, false, true, 0, 2},
    {pvttBarsFromBottom, false, true, false, true, 0, 1},
    {pvttBarsLeftThenRight, true, false, true, false, 4, 0},
    {pvttBarsRightThenLeft, true, false, true, false, 5, 0},
    {pvttBarsTopThenBottom, false, true, false, true, 0, 4},
    {pvttBarsBottomThenTop, false, true, false, true, 0, 5},
    {pvttBarsFromBothSides, false, false, true, false, 3, 0},
    {pvttBarsFromTopAndBottom, false, false, false, true, 0, 3},
    {pvttCrisscrossWipeFromTopLeft, true, true, true, true, 2, 2},
    {pvttCrisscrossWipeFromTopRight, true, true, true, true, 1, 2},
    {pvttCrisscrossWipeFromBottomLeft, true, true, true, true, 2, 1},
    {pvttCrisscrossWipeFromBottomRight, true, true, true, true, 1, 1},
    {pvttCrisscrossWipeBounceFromTopLeft, true, true, true, true, 4, 4},
    {pvttCrisscrossWipeBounceFromTopRight, true, true, true, true, 5, 4},
    {pvttCrisscrossWipeBounceFromBottomLeft, true, true, true, true, 4, 5},
    {pvttCrisscrossWipeBounceFromBottomRight, true, true, true, true, 5, 5},
    {pvttCrisscrossWipeFromLeftRightAndTop, false, false, true, true, 3, 2},
    {pvttCrisscrossWipeFromLeftRightAndBottom, false, false, true, true, 3, 1},
    {pvttCrisscrossWipeFromLeftTopAndBottom, false, false, true, true, 2, 3},
    {pvttCrisscrossWipeFromTopLeftRightAndBottom, false, false, true, true, 3, 3},
    {pvttCrisscrossWipeFromRightTopAndBottom, false, false, true, true, 1, 3},
};

// Shreds complete in a single phase, so there are no flags for doubling an extent.
struct ShredCall {
    TPVTransitionType Type;
    bool UseX;
    bool UseY;
    int HMode;
    int VMode;
};

// The mode numbers are those of AddShreds. Here 3 and 4 mean outwards from the middle and inwards
// from the edges, unlike in the bars table.
constexpr ShredCall kShreds[] = {
    {pvttShreddedFromLeft, true, false, 2, 0},
    {pvttShreddedFromRight, true, false, 1, 0},
    {pvttShreddedFromTop, false, true, 0, 2},
    {pvttShreddedFromBottom, false, true, 0, 1},
    {pvttShreddedFromTopAndLeft, true, true, 2, 2},
    {pvttShreddedFromTopAndRight, true, true, 1, 2},
    {pvttShreddedFromBottomAndLeft, true, true, 2, 1},
    {pvttShreddedFromBottomAndRight, true, true, 1, 1},
    {pvttShreddedFromHorizonAndLeft, true, true, 2, 3},
    {pvttShreddedFromHorizonAndRight, true, true, 1, 3},
    {pvttShreddedFromTopAndVerticalCenter, true, true, 3, 2},
    {pvttShreddedFromBottomAndVerticalCenter, true, true, 3, 1},
    {pvttShreddedFromCenter, true, true, 3, 3},
    {pvttShreddedToCenter, true, true, 4, 4},
    {pvttShreddedInToHorizon, false, true, 0, 4},
    {pvttShreddedInToVerticalCenter, true, false, 4, 0},
    {pvttShreddedOutFromHorizon, false, true, 0, 3},
    {pvttShreddedOutFromVerticalCenter, true, false, 3, 0},
};

void BuildRegion(TPVTransitionEffects& engine, TPVTransitionMask& mask, const TPVProgressExtents& ex)
{
    TPVLoopCount loop(engine);
    const int p = engine.Percent;
    const int w = ex.W;
    const int h = ex.H;
    const TPVTransitionType type = engine.Transition;

    for (const BarsCall& b : kBars)
        if (b.Type == type) {
            const int x = b.UseX ? (b.DoubleX ? 2 * ex.ScaledW : ex.ScaledW) : 0;
            const int y = b.UseY ? (b.DoubleY ? 2 * ex.ScaledH : ex.ScaledH) : 0;
            AddBars(loop, mask, x, y, w, h, b.HMode, b.VMode);
            return;
        }
    for (const ShredCall& s : kShreds)
        if (s.Type == type) {
            AddShreds(loop, mask, engine.Random, s.UseX ? ex.ScaledW : 0, s.UseY ? ex.ScaledH : 0, w, h, s.HMode,
                      s.VMode);
            return;
        }

    switch (type) {
    // One mask holds bars from the right and bottom, the other bars from the left and top, and
    // only their overlap is kept. The first overlaps are where right meets top and left meets
    // bottom, so the picture opens from those two corners.
    case pvttCrisscrossWipeFromBottomLeftTopRight: {
        TPVTransitionMask other(w, h);
        AddBars(loop, mask, 2 * ex.ScaledW, 2 * ex.ScaledH, w, h, 1, 1);
        AddBars(loop, other, 2 * ex.ScaledW, 2 * ex.ScaledH, w, h, 2, 2);
        mask.Intersect(other);
        break;
    }
    // Both extents are passed, but a mode of 0 switches its axis off.
    case pvttSpeckledWipeFromLeft: AddSpeckles(loop, mask, engine.Random, ex.ScaledW, ex.ScaledH, w, h, 2, 0); break;
    case pvttSpeckledWipeFromRight: AddSpeckles(loop, mask, engine.Random, ex.ScaledW, ex.ScaledH, w, h, 1, 0); break;
    case pvttSpeckledWipeFromTop: AddSpeckles(loop, mask, engine.Random, ex.ScaledW, ex.ScaledH, w, h, 0, 2); break;
    case pvttSpeckledWipeFromBottom: AddSpeckles(loop, mask, engine.Random, ex.ScaledW, ex.ScaledH, w, h, 0, 1); break;

    case pvttExpandingRectangles: {
        // Boxes grow from centres 2 * n apart; at 100 percent a equals n, so they touch and cover
        // the frame. The loops run while a cell's near edge is inside: with w 400 and n 31, the
        // last centre is 403 and its cell starts at 372.
        const int n = std::min(w, h) / 10 + 1;
        const int a = MulDiv(n, p, 100);
        for (int x = n; x - n < w; x += 2 * n)
            for (int y = n; y - n < h; y += 2 * n) {
                loop.Pass();
                mask.Add(x - a, y - a, x + a, y + a);
            }
        break;
    }
    case pvttHorizontalBlinds: {
        // Each slat is 2 * n high and opens from its middle line both ways; h 300 gives slats of
        // 16 pixels.
        const int n = h / 40 + 1;
        const int a = MulDiv(n, p, 100);
        for (int y = n; y - n < h; y += 2 * n) {
            loop.Pass();
            mask.Add(0, y - a, w, y + a);
        }
        break;
    }
    case pvttVerticalBlinds: {
        const int n = w / 40 + 1;
        const int a = MulDiv(n, p, 100);
        for (int x = n; x - n < w; x += 2 * n) {
            loop.Pass();
            mask.Add(x - a, 0, x + a, h);
        }
        break;
    }
    case pvttUnevenBlindsFromLeft:
    case pvttUnevenBlindsFromRight: {
        // The pitch itself grows with the progress, so the blinds stand elsewhere at each step and
        // add up unevenly in the frame. Example: with w 400, pitch 200 and p 50, the blinds cover
        // 0 to 100 and 200 to 300.
        const int pitch = ex.ScaledW;
        // With a pitch of 0 the loops below would never advance.
        if (pitch <= 0)
            break;
        const int a = MulDiv(pitch, p, 100);
        if (type == pvttUnevenBlindsFromLeft)
            for (int x = 0; x < w; x += pitch) {
                loop.Pass();
                mask.Add(x, 0, x + a, h);
            }
        else
            for (int x = w; x > 0; x -= pitch) {
                loop.Pass();
                mask.Add(x - a, 0, x, h);
            }
        break;
    }
    case pvttUnevenBlindsFromTop:
    case pvttUnevenBlindsFromBottom: {
        const int pitch = ex.ScaledH;
        if (pitch <= 0)
            break;
        const int a = MulDiv(pitch, p, 100);
        if (type == pvttUnevenBlindsFromTop)
            for (int y = 0; y < h; y += pitch) {
                loop.Pass();
                mask.Add(0, y, w, y + a);
            }
        else
            for (int y = h; y > 0; y -= pitch) {
                loop.Pass();
                mask.Add(0, y - a, w, y);
            }
        break;
    }
    case pvttRectanglesFromTheLeft:
    case pvttRectanglesFromTheRight:
    case pvttRectanglesFromTheTop:
    case pvttRectanglesFromTheBottom: {
        const int count = Alternate() ? 6 : 12;
        // The strips take turns, each with a share of 8 percent for 12 strips or 16 for 6. Both
        // add up to 96, so all strips are complete at 100.
        const int s = 100 / count;
        const bool horizontal = type == pvttRectanglesFromTheLeft || type == pvttRectanglesFromTheRight;
        // The added 1 makes up for the remainder of the division: at a size of 310, 12 strips of
        // 26 reach 312.
        const int t = (horizontal ? h : w) / count + 1;
        const int length = horizontal ? w : h;
        // A true flag means that the order exists already. It has to last through the effect,
        // since a new order would move half-grown strips to other places.
        if (!engine.EffectRestart) {
            engine.RandomOrder.Make(count - 1, engine.Random);
            engine.EffectRestart = true;
        }
        for (int i = 0; i < count; ++i) {
            const int b = engine.RandomOrder.Item(i);
            // Example for 12 strips at p 20: the first two in the order are full, the third has
            // used 4 of its 8 percent and is half as long as the frame, and the rest have not
            // started.
            const int extent = s * (i + 1) < p ? length : s * i < p ? MulDiv(length, p - s * i, s) : 0;
            if (extent <= 0)
                continue;
            switch (type) {
            case pvttRectanglesFromTheLeft: mask.Add(0, b * t, extent, (b + 1) * t); break;
            case pvttRectanglesFromTheRight: mask.Add(w - extent, b * t, w, (b + 1) * t); break;
            case pvttRectanglesFromTheTop: mask.Add(b * t, 0, (b + 1) * t, extent); break;
            default: mask.Add(b * t, h - extent, (b + 1) * t, h); break;
            }
        }
        break;
    }
    case pvttRandomBigBoxes: {
        // The same seed at every step: the same boxes are drawn, only the threshold rises.
        const std::uint32_t saved = engine.Random.Seed;
        // The handle serves as the seed, so the pattern holds as long as the handle stays the same
        // during the effect.
        engine.Random.Seed = engine.BitmapHandle;
        const int m = std::min(w, h) / 20;
        const int c = (Alternate() ? m / 2 : m) + 1;
        for (int x = c; x - c < w; x += 2 * c)
            for (int y = c; y - c < h; y += 2 * c) {
                loop.Pass();
                // The draw is made for every box, chosen or not, which keeps each box tied to the
                // same number at every step. A box that draws 37 appears from 38 percent on.
                if (engine.Random.Random(100) < p)
                    mask.Add(x - c, y - c, x + c, y + c);
            }
        // Restoring the seed keeps the fixed pattern from disturbing the sequence that other draws
        // continue.
        engine.Random.Seed = saved;
        break;
    }
    case pvttRandomBoxesWithWord: {
        // Boxes chosen as for the big boxes, around the word first and inside it from 61 % on.
        const std::uint32_t saved = engine.Random.Seed;
        engine.Random.Seed = engine.BitmapHandle;
        const int m = std::min(w, h) / 400;
        const int b = (Alternate() ? m / 2 : m) + 1;
        // The threshold runs up twice, once for each part: p 30 and p 80 both give 50. With the
        // same seed, the second run picks its boxes in the same order as the first.
        const int threshold = p < 61 ? MulDiv(p, 100, 60) : MulDiv(p - 60, 100, 40);
        int chosen = 0;
        for (int x = b; x - b < w; x += 2 * b)
            for (int y = b; y - b < h; y += 2 * b) {
                loop.Pass();
                if (engine.Random.Random(100) < threshold) {
                    mask.Add(x - b, y - b, x + b, y + b);
                    ++chosen;
                }
            }
        engine.Random.Seed = saved;
        const TPVTransitionRect rect{MulDiv(w, 5, 100), MulDiv(h, 5, 100), MulDiv(w, 95, 100), MulDiv(h, 95, 100)};
        // With wholeWord set, the percent arguments do not affect the text. If nothing was drawn,
        // the empty region stands for a word without any area.
        const QRegion word = CreateWordRegion(rect, p, 0, 100, true, true).value_or(QRegion());
        // No box passes at p 0, where the threshold is 0; the mask then receives the word itself.
        if (chosen == 0) {
            mask.Add(word);
        } else if (p < 61) {
            // The word is cut out of the boxes, so it stays visible as old picture while its
            // surroundings change.
            mask.Remove(word);
        } else {
            // From here on just the inside of the word is drawn. The surroundings come from the
            // earlier steps, whose result the frame still holds.
            TPVTransitionMask inside(w, h);
            inside.Add(word);
            mask.Intersect(inside);
        }
        break;
    }
    default: break;
    }
}

}  // namespace

// Steps build on one another because the frame is not cleared here: effects whose rectangles move
// between steps, or that draw in two parts, depend on the calls made before.
void DrawBarsStep(TPVTransitionEffects& engine)
{
    const TPVProgressExtents ex = ProgressExtents(engine.FrameRect(), engine.Percent);
    TPVTransitionMask mask(ex.W, ex.H);
    BuildRegion(engine, mask, ex);
    mask.DrawThrough(engine.Frame, engine.Target);
}
