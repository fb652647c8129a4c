/*
 * Draws one step of a picture transition by building the area through which engine.Target shows
 * and painting it into engine.Frame. DrawShapeStep looks engine.Transition up in a table of wipes,
 * then in a table of bands between two outlines, and otherwise fills a mask with a grid or hands
 * over to DrawPacman. Steps whose new area may not contain the previous one copy engine.Source
 * into Frame first; the others draw on top of what Frame already holds. The random grids borrow
 * the engine's random seed and put it back, and the pacman mouth keeps its position and time in
 * the engine between steps.
 */
#include "imaging/global_settings.h"
#include "imaging/number_helpers.h"
#include "imaging/transition_families.h"
#include "imaging/transition_mask.h"
#include "imaging/transition_word_region.h"
#include "platform/clock.h"

#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>

// Shape, puzzle and pacman effects: the target shows through shapes grown from or shrunk to the centre, grown
// between an outer and an inner outline, scattered in grids or chosen at random, through puzzle pieces, or behind
// pacman figures eating the source row by row.

namespace {

bool Alternate()
{
    return GetGlobalSettings().AlternateTransitions;
}

int RoundInt(double value)
{
    return static_cast<int>(Round(value));
}

constexpr int kEllipseKind = 101;  // an ellipse or a rounded rectangle
// Shape has no case for this kind and would pass it on to CreateShapeRegionInRect, so
// InAndOutRegion catches it first.
constexpr int kDiamondKind = 102;
constexpr int kWordKind = 100;  // the transition word

// How a word effect cuts its word: the letters by percentage between From and To, or the whole word.
struct WordCut {
    int Percent = 0;
    int From = 0;
    int To = 100;
    // CreateWordRegion takes these last two in the opposite order, Whole first. An initialiser
    // list such as {p, 0, 50, false, false} follows the order here.
    bool CellHeight = true;
    bool Whole = false;
};

// Right and bottom lie just outside the rectangle: edges 0 and 10 cover pixels 0 to 9, so
// rectangles sharing an edge neither overlap nor leave a gap.
QRect EdgeRect(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

QRegion Ellipse(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return {};
    return QRegion(EdgeRect(left, top, right, bottom), QRegion::Ellipse);
}

// A rectangle whose corners are quarters of an ellipse of the given width and height (at most the rectangle's).
QRegion RoundedRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    if (right <= left || bottom <= top)
        return {};
    // addRoundedRect takes radii, hence the halves: a corner ellipse 180 wide gives an rx of 90.
    const double rx = std::clamp(ellipseWidth, 0, right - left) / 2.0;
    const double ry = std::clamp(ellipseHeight, 0, bottom - top) / 2.0;
    QPainterPath path;
    path.addRoundedRect(QRectF(EdgeRect(left, top, right, bottom)), rx, ry);
    return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
}

QRegion Diamond(QPoint a, QPoint b, QPoint c, QPoint d)
{
    return QRegion(QPolygon({a, b, c, d}), Qt::WindingFill);
}

// A rectangle of no size holds no shape, whatever its kind.
QRegion Shape(int kind, int left, int top, int right, int bottom, const WordCut& cut = {})
{
    if (right <= left || bottom <= top)
        return {};
    // A word that yields no region counts as an empty shape: an outward wipe then shows no target,
    // while an inward one shows it everywhere.
    if (kind == kWordKind)
        return CreateWordRegion({left, top, right, bottom}, cut.Percent, cut.From, cut.To, cut.Whole, cut.CellHeight)
            .value_or(QRegion());
    if (kind == kEllipseKind)
        return Ellipse(left, top, right, bottom);
    return CreateShapeRegionInRect(kind, {left, top, right, bottom});
}

// Kinds whose outlines are not nested from step to step start each step from the source.
bool NotNested(int kind)
{
    return kind == 10 || kind == 16 || kind == kWordKind;
}

int HeartKind()
{
    // The same pair as kindOf(-1) in DrawShapeStep; the two must change together, or wipes and
    // grids would draw different hearts.
    return Alternate() ? 16 : 15;
}

// ---- Shape wipes ----

QRegion ShapeWipeRegion(double scale, bool in, int kind, const TPVProgressExtents& ex, const WordCut& cut)
{
    const int w = ex.W;
    const int h = ex.H;
    const int sw = ex.ScaledW;
    const int sh = ex.ScaledH;
    const int d = w / 2;
    const int e = h / 2;
    // Outward, the shape itself is the region, reaching ScaledW and ScaledH (times the scale) to
    // each side of the centre (d, e).
    if (!in) {
        // The corner ellipses take nine tenths of each side: sw = 100 gives a rectangle 200 wide
        // with corners 180 wide, leaving 20 pixels of straight edge.
        if (kind == kEllipseKind)
            return RoundedRect(d - sw, e - sh, d + sw, e + sh, sw * 9 / 5, sh * 9 / 5);
        if (scale == 1)
            return Shape(kind, d - sw, e - sh, d + sw, e + sh, cut);
        const int g = RoundInt(scale * sw);
        const int k = RoundInt(scale * sh);
        return Shape(kind, d - g, e - k, d + g, e + k, cut);
    }
    // Inward, inner is the part that still shows the source, and the region is the rest of the
    // frame.
    QRegion inner;
    if (kind == kEllipseKind) {
        inner = RoundedRect(sw - d, sh - e, 3 * d - sw, 3 * e - sh, (w - sw) * 9 / 5, (h - sh) * 9 / 5);
    } else if (scale != 1 || kind == kWordKind) {
        // The scale widens inner on top of its plain size. With w = 400, sw = 200 and scale 3, m
        // is 300 and inner runs from -300 to 700, 500 to each side of the centre at 200. When sw
        // reaches w, m is 0 and inner has no width, so the target fills the frame.
        const int m = RoundInt(scale * (w - sw)) / 2;
        const int t = RoundInt(scale * (h - sh)) / 2;
        inner = Shape(kind, sw - d - m, sh - e - t, 3 * d + m - sw, 3 * e + t - sh, cut);
    } else {
        inner = Shape(kind, sw - d, sh - e, 3 * d - sw, 3 * e - sh, cut);
    }
    return QRegion(0, 0, w, h).xored(inner);
}

QRegion InAndOutRegion(double scale, int kind, const TPVProgressExtents& ex, int percent)
{
    const int b = ex.W / 2;
    const int c = ex.H / 2;
    const int d = ex.ScaledW / 2;
    const int e = ex.ScaledH / 2;
    // Here h is the right edge, not the height. For an odd W it is one less than W, which keeps
    // both outlines symmetric about (b, c).
    const int h = 2 * b;
    // The outer diamond moves out by d and e while the inner one moves in by as much. At d = 0
    // they coincide and cancel; at d = b and e = c the outer one just touches the frame's corners
    // and the inner one has shrunk to the centre.
    if (kind == kDiamondKind)
        return Diamond({-d, c}, {b, -e}, {h + d, c}, {b, 2 * c + e})
            .xored(Diamond({d, c}, {b, e}, {h - d, c}, {b, 2 * c - e}));
    // Only the outer outline is scaled, as it has to pass the frame's corners; the inner one just
    // has to close on the centre.
    const int l = RoundInt(scale * d);
    const int m = RoundInt(scale * e);
    // The word's two outlines cut their letters on two schedules.
    const WordCut outer{percent, 0, 50};
    const WordCut inner{percent, 10, 80};
    return Shape(kind, -l, -m, h + l, 2 * c + m, outer).xored(Shape(kind, d, e, h - d, 2 * c - e, inner));
}

// ---- Grids of shapes ----

// The same shape of half size r at every centre: made once and moved.
void AddExpandingShapes(TPVLoopCount& loop, TPVTransitionMask& mask, double scale, int kind, int p, int w, int h,
                        const WordCut& cut = {})
{
    // Half the side of a square cell; the centres lie 2 * a apart.
    const int a = std::min(w, h) / 10 + 1;
    // At 100 percent r is half of scale * a. With a = 40 and the circles' scale of 3 that is 60,
    // more than the 57 or so from a cell's centre to its corner, so the circles close every gap.
    // Shapes with notches need a larger scale.
    const int r = MulDiv(RoundInt(scale * a), p, 200);
    if (r <= 0)
        return;
    const QRegion shape = Shape(kind, -r, -r, r, r, cut);
    // The loops go on while a cell's near edge is inside the frame, so the last column and row
    // cover the far edges.
    for (int x = a; x - a < w; x += 2 * a)
        for (int y = a; y - a < h; y += 2 * a) {
            loop.Pass();
            mask.Add(shape.translated(x, y));
        }
}

// Cells chosen at random with the picture's fixed seed, so that a cell chosen once stays chosen.
void AddRandomShapes(TPVTransitionEffects& engine, TPVLoopCount& loop, TPVTransitionMask& mask, double pitch,
                     int divisor, int kind, int w, int h, const WordCut& cut = {})
{
    const int p = engine.Percent;
    // With a smaller side of 700 and a divisor of 14, r is 51; a pitch of 0.4 then gives d = 20,
    // so shapes 102 wide stand 40 apart and overlap heavily.
    const int r = std::min(w, h) / divisor + 1;
    // On small frames the pitch times the size rounds to 0; a step of 1 still walks the grid.
    const int d = std::max(static_cast<int>(pitch * r), 1);
    const QRegion shape = Shape(kind, -r, -r, r, r, cut);
    const std::uint32_t saved = engine.Random.Seed;
    engine.Random.Seed = engine.BitmapHandle;
    for (int x = d; x - d < w; x += 2 * d)
        for (int y = d; y - d < h; y += 2 * d) {
            loop.Pass();
            // Each cell draws one number whether it is shown or not: a cell that draws 37 appears
            // from 38 percent on. Skipping a draw, or changing the order of the loops between
            // steps, would hand later cells other numbers.
            if (engine.Random.Random(100) < p)
                mask.Add(shape.translated(x, y));
        }
    // Putting the seed back keeps these draws from disturbing the sequence of the engine's other
    // random numbers.
    engine.Random.Seed = saved;
}

// ---- Puzzle pieces ----

// A piece about (0, 0): the square with its four knobs, added or cut out by the parity of its column and row.
QRegion PuzzlePiece(int c, int k, int n, bool sameParity)
{
    QRegion piece(-c, -c, 2 * c, 2 * c);
    // A knob overlaps its square by n and fits the cut of its neighbour, which has the other
    // parity. With c = 45, k = 15 and n = 3, the right knob of an "other" piece spans 42 to 72;
    // the "same" piece 90 further right cuts -48 to -18, which is the same place. Changing one
    // ellipse means changing its partner.
    if (sameParity) {
        piece += Ellipse(-k, n - c - 2 * k, k, n - c);
        piece -= Ellipse(-c - n, -k, -c - n + 2 * k, k);
        piece += Ellipse(-k, c - n, k, c - n + 2 * k);
        piece -= Ellipse(c + n - 2 * k, -k, c + n, k);
    } else {
        piece -= Ellipse(-k, -c - n, k, -c - n + 2 * k);
        piece += Ellipse(n - c - 2 * k, -k, n - c, k);
        piece -= Ellipse(-k, c + n - 2 * k, k, c + n);
        piece += Ellipse(c - n, -k, c - n + 2 * k, k);
    }
    return piece;
}

void AddPuzzlePieces(TPVTransitionEffects& engine, TPVLoopCount& loop, TPVTransitionMask& mask, int w, int h)
{
    const int p = engine.Percent;
    const int c = std::min(w, h) / (Alternate() ? 16 : 8) + 1;
    // On tiny frames k is 0, the knobs are empty and the pieces are plain squares.
    const int k = c / 3;
    const int n = c / 15;
    const QRegion same = PuzzlePiece(c, k, n, true);
    const QRegion other = PuzzlePiece(c, k, n, false);
    const std::uint32_t saved = engine.Random.Seed;
    engine.Random.Seed = engine.BitmapHandle;
    int i = 0;
    // Starting 2 * k early pushes the left and top cuts of the first pieces out of the frame,
    // where no neighbour could fill them: with c = 45, k = 15 and n = 3 the first cut spans -33 to
    // -3.
    for (int x = c - 2 * k; x - c < w; x += 2 * c, ++i) {
        int j = 0;
        for (int y = c - 2 * k; y - c < h; y += 2 * c, ++j) {
            loop.Pass();
            if (engine.Random.Random(100) < p)
                mask.Xor(((i % 2) == (j % 2) ? same : other).translated(x, y));
        }
    }
    engine.Random.Seed = saved;
}

// ---- Pacman ----

struct PacmanMember {
    int Rows;
    bool Simultaneous;
    bool Reversed;
};

PacmanMember PacmanOf(TPVTransitionType type)
{
    switch (type) {
    case pvttPacmanFromRight: return {1, false, true};
    case pvttPacman3Row: return {3, false, false};
    case pvttPacman4Row: return {4, false, false};
    case pvttPacman2SimRow: return {2, true, false};
    case pvttPacman4SimRow: return {4, true, false};
    case pvttPacman6SimRow: return {6, true, false};
    default: return {1, false, false};
    }
}

// The region is the eaten strip behind the head, plus a round head centred on its leading edge,
// minus the mouth. The parameter a is the distance travelled, turned into an x position when the
// figure moves left.
QRegion PacmanRow(TPVLoopCount& loop, int y, int a, bool left, bool afterAnother, int mouth, int w, int rh)
{
    const int r = rh / 2;
    int fx;
    QRegion region;
    if (!left) {
        fx = a + r;
        region = QRegion(EdgeRect(0, y, a, y + rh));
    } else {
        a = w - a;
        fx = a - r;
        region = QRegion(EdgeRect(a, y, w, y + rh));
    }
    region += Ellipse(a - r, y, a + r, y + rh + 1);
    int y1;
    int y2;
    // Positions 0 to 3 run wide open, half open, nearly closed, half open. For a row 128 high the
    // mouth's front edge spans -32 to 160, 32 to 96, 60 to 68 and 32 to 96 from the row's top.
    switch (mouth) {
    case 0:
        y1 = y - MulDiv(rh, 1, 4);
        y2 = y + rh + MulDiv(rh, 1, 4);
        break;
    case 2:
        y1 = y + MulDiv(rh, 15, 32);
        y2 = y + MulDiv(rh, 17, 32);
        break;
    default:
        y1 = y + MulDiv(rh, 1, 4);
        y2 = y + MulDiv(rh, 3, 4);
        break;
    }
    // The mouth is cut after strip and head are joined, and before the finished rows and the dots
    // are added, so that it takes nothing from those.
    region -= QRegion(QPolygon({QPoint(a, y + rh / 2), QPoint(fx, y1), QPoint(fx, y2)}), Qt::WindingFill);
    if (afterAnother && y > 0)
        region += QRegion(EdgeRect(0, 0, w, y));
    if (!Alternate()) {
        const int pr = rh / 12;
        const int yc = y + rh / 2;
        // On narrow, low frames the spacing would be 0; a spacing of 1 still ends.
        const int o = std::max({w / 10, 3 * pr, 1});
        if (pr > 0)
            for (int t = o / 2; t < w; t += o) {
                loop.Pass();
                // Only dots ahead of the head are drawn; those it has passed are gone, as if
                // eaten.
                if (left ? t < fx : t > fx)
                    region += Ellipse(t - pr, yc - pr, t + pr, yc + pr);
            }
    }
    return region;
}

void DrawPacman(TPVTransitionEffects& engine, const TPVProgressExtents& ex)
{
    const qint64 now = TickCount();
    // A false EffectRestart marks the first step: mouth and clock start over and the flag is set,
    // so the mouth runs on until the flag is cleared elsewhere.
    if (!engine.EffectRestart) {
        engine.PacmanMouth = 0;
        engine.PacmanTick = now;
        engine.EffectRestart = true;
    } else if (now - engine.PacmanTick > 100) {
        // The mouth moves by clock time rather than by percentage, and by one position at most per
        // step, however long the step took.
        engine.PacmanMouth = (engine.PacmanMouth + 1) % 4;
        engine.PacmanTick = now;
    }
    const PacmanMember m = PacmanOf(engine.Transition);
    const int p = engine.Percent;
    const int w = ex.W;
    // The extra pixel makes up for the division: 100 pixels in 3 rows give 34 each, 102 in all,
    // where 33 would leave the last line uncovered.
    const int rh = ex.H / m.Rows + 1;
    TPVLoopCount loop(engine);
    QRegion region;
    if (m.Simultaneous) {
        const int a = MulDiv(w, p, 100);
        for (int i = 0; i < m.Rows; ++i)
            region += PacmanRow(loop, i * rh, a, m.Reversed || i % 2 == 1, false, engine.PacmanMouth, w, rh);
    } else {
        // Each row gets an equal share of the percentage. With 3 rows s is 33, so at 50 percent
        // row 1 is 17/33 of the way across, going left as odd rows do.
        const int s = 100 / m.Rows;
        int i = 0;
        // The limit on i gives the rounding remainder to the last row; without it, 99 percent
        // would start a fourth row out of 3.
        while (i < m.Rows - 1 && p >= (i + 1) * s)
            ++i;
        const int a = MulDiv(w, p - i * s, s);
        region = PacmanRow(loop, i * rh, a, m.Reversed || i % 2 == 1, true, engine.PacmanMouth, w, rh);
    }
    // Mouth and dots change from step to step, so each step starts from the source.
    engine.Frame.CopyFrom(engine.Source);
    DrawThroughRegion(engine.Frame, engine.FrameWidth, engine.FrameHeight, region, engine.Target);
}

}  // namespace

void DrawShapeStep(TPVTransitionEffects& engine)
{
    const int p = engine.Percent;
    const TPVProgressExtents ex = ProgressExtents(engine.FrameRect(), p);
    const int w = ex.W;
    const int h = ex.H;
    const TPVTransitionType type = engine.Transition;

    const bool alt = Alternate();
    struct Wipe {
        TPVTransitionType Type;
        double Scale;
        double AlternateScale;
        // True when the target closes in from the edges, false when it grows from the centre.
        bool In;
        int Kind;  // -1: the heart of the settings, -2: the explosion of the settings
        int From = 0;
        int To = 100;
    };
    static constexpr Wipe kWipes[] = {
        {pvttCircularWipeFromCenter, 1, 1, false, kEllipseKind},
        {pvttCircularWipeToCenter, 1, 1, true, kEllipseKind},
        {pvttHeartWipeOut, 1.3, 1.3, false, -1},
        {pvttHeartWipeIn, 1.3, 1.3, true, -1},
        {pvttStar5WipeOut, 1.6, 1.6, false, 0},
        {pvttStar5WipeIn, 1.6, 1.6, true, 0},
        {pvttStar6WipeOut, 1.3, 1.3, false, 1},
        {pvttStar6WipeIn, 1.3, 1.3, true, 1},
        {pvttExplosionWipeOut, 1, 1, false, -2},
        {pvttExplosionWipeIn, 1, 1, true, -2},
        {pvttCrossWipeOut, 3.6, 3.6, false, 10},
        {pvttCrossWipeIn, 3.5, 3.5, true, 10},
        {pvttWordWipeOut, 3, 6, false, kWordKind, 0, 60},
        {pvttWordWipeIn, 3, 6, true, kWordKind, 60, 100},
    };
    auto kindOf = [alt](int kind) { return kind == -1 ? (alt ? 16 : 15) : kind == -2 ? (alt ? 9 : 8) : kind; };
    for (const Wipe& wipe : kWipes)
        if (wipe.Type == type) {
            const int kind = kindOf(wipe.Kind);
            // Without the copy, target pixels of an earlier step would stay visible where the new
            // outline no longer covers them.
            if (NotNested(kind))
                engine.Frame.CopyFrom(engine.Source);
            const WordCut cut{p, wipe.From, wipe.To};
            DrawThroughRegion(engine.Frame, engine.FrameWidth, engine.FrameHeight,
                              ShapeWipeRegion(alt ? wipe.AlternateScale : wipe.Scale, wipe.In, kind, ex, cut),
                              engine.Target);
            return;
        }

    struct InAndOut {
        TPVTransitionType Type;
        double Scale;
        double AlternateScale;
        int Kind;
    };
    static constexpr InAndOut kInAndOut[] = {
        {pvttDiagonalBoxWipe, 1, 1, kDiamondKind}, {pvttHeartWipeInAndOut, 1.6, 1.6, -1},
        {pvttStar5WipeInAndOut, 2.4, 2.4, 0},      {pvttStar6WipeInAndOut, 1.6, 1.6, 1},
        {pvttExplosionWipeInAndOut, 1.1, 1.1, -2}, {pvttWordWipeInAndOut, 4, 8, kWordKind},
    };
    for (const InAndOut& io : kInAndOut)
        if (io.Type == type) {
            const int kind = kindOf(io.Kind);
            // The cross, the other kind that is not nested, has no entry in this table.
            if (kind == 16 || kind == kWordKind)
                engine.Frame.CopyFrom(engine.Source);
            DrawThroughRegion(engine.Frame, engine.FrameWidth, engine.FrameHeight,
                              InAndOutRegion(alt ? io.AlternateScale : io.Scale, kind, ex, p), engine.Target);
            return;
        }

    TPVTransitionMask mask(w, h);
    TPVLoopCount loop(engine);
    switch (type) {
    case pvttExpandingCircles: AddExpandingShapes(loop, mask, 3, kEllipseKind, p, w, h); break;
    case pvttExpandingHearts:
        // Random hearts need no such copy even with kind 16, since their size stays the same and
        // further cells only join in.
        if (HeartKind() == 16)
            engine.Frame.CopyFrom(engine.Source);
        AddExpandingShapes(loop, mask, 3, HeartKind(), p, w, h);
        break;
    case pvttExpandingStar5: AddExpandingShapes(loop, mask, 4, 0, p, w, h); break;
    case pvttExpandingStar6: AddExpandingShapes(loop, mask, 4, 1, p, w, h); break;
    case pvttExpandingExplosions: AddExpandingShapes(loop, mask, 4, kindOf(-2), p, w, h); break;
    case pvttExpandingLightningBolts: AddExpandingShapes(loop, mask, 6, Alternate() ? 7 : 6, p, w, h); break;
    case pvttRandomHearts: AddRandomShapes(engine, loop, mask, 0.2, 12, HeartKind(), w, h); break;
    case pvttRandomStar5s: AddRandomShapes(engine, loop, mask, 0.4, 14, 0, w, h); break;
    case pvttRandomStar6s: AddRandomShapes(engine, loop, mask, 0.4, 14, 1, w, h); break;
    // Even and odd steps use different outlines, and without a copy of the source both add up in
    // the frame.
    case pvttRandomExplosions: AddRandomShapes(engine, loop, mask, 0.5, 18, p % 2 == 0 ? 8 : 9, w, h); break;
    case pvttRandomPuzzlePieces: AddPuzzlePieces(engine, loop, mask, w, h); break;
    case pvttRandomWord:
        // Single letters nest from step to step; a longer word changes its letter and starts from the source.
        if (GetGlobalSettings().WordTransitionParams.Word.size() > 1)
            engine.Frame.CopyFrom(engine.Source);
        AddRandomShapes(engine, loop, mask, alt ? 0.2 : 0.4, 14, kWordKind, w, h, WordCut{p, 0, 50, false, false});
        break;
    case pvttExpandingWord:
        engine.Frame.CopyFrom(engine.Source);
        AddExpandingShapes(loop, mask, alt ? 12 : 6, kWordKind, p, w, h, WordCut{p, 0, 50});
        break;
    case pvttPacmanFromLeft:
    case pvttPacmanFromRight:
    case pvttPacman3Row:
    case pvttPacman4Row:
    case pvttPacman2SimRow:
    case pvttPacman4SimRow:
    // DrawPacman has already drawn the frame, so the mask is left unused.
    case pvttPacman6SimRow: DrawPacman(engine, ex); return;
    default: return;
    }
    mask.DrawThrough(engine.Frame, engine.Target);
}
