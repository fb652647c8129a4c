#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/transition_engine.h"
#include "imaging/transition_steps.h"
#include "tests/imaging/support/transition_run.h"
#include "tests/support/program_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr TColor kGreyBackground = 0x405060;  // red 0x60, green 0x50, blue 0x40

// Three pictures of one size: a source and a target of different patterns, and a frame that starts as the source.
struct Pictures {
    std::unique_ptr<TPVBitmap> source, target, frame;
    TransitionPictures view;
    int drawnCount = 0;
    TPVTransitionRandom random;

    Pictures(int w, int h, bool alternate = false, TColor background = kGreyBackground)
        : source(Pattern(w, h, 0)), target(Pattern(w, h, 101)),
          frame(Pattern(w, h, 0)), view{*source, *target, *frame, w, h, background, alternate}
    {
    }

    static std::unique_ptr<TPVBitmap> Pattern(int w, int h, int seed)
    {
        auto bitmap = std::make_unique<TPVBitmap>(w, h, pv24RGB);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 3 * w; ++x)
                bitmap->Scanline(y)[x] = static_cast<std::uint8_t>((x * 37 + y * 11 + seed) % 251);
        return bitmap;
    }
    static void Solid(TPVBitmap& bitmap, std::uint8_t value)
    {
        for (int y = 0; y < bitmap.GetHeight(); ++y)
            std::fill(bitmap.Scanline(y), bitmap.Scanline(y) + 3 * bitmap.GetWidth(), value);
    }

    void Step(int transition, int step, bool redrawAll = false)
    {
        if (IsBlendWipeStep(transition))
            DrawBlendWipeStep(view, transition, step, redrawAll, drawnCount, random);
        else if (IsPageCubeStep(transition))
            DrawPageCubeStep(view, transition, step, redrawAll);
        else
            DrawExpandEffect(view, transition, step);
    }

    std::uint8_t F(int x, int y, int c = 0) { return frame->Scanline(y)[3 * x + c]; }
    std::uint8_t S(int x, int y, int c = 0) { return source->Scanline(y)[3 * x + c]; }
    std::uint8_t T(int x, int y, int c = 0) { return target->Scanline(y)[3 * x + c]; }
    bool ColumnIs(TPVBitmap& picture, int x, int from = -1)
    {
        if (from < 0)
            from = x;
        for (int y = 0; y < view.height; ++y)
            for (int c = 0; c < 3; ++c)
                if (F(x, y, c) != picture.Scanline(y)[3 * from + c])
                    return false;
        return true;
    }
    bool FrameIs(TPVBitmap& picture)
    {
        for (int x = 0; x < view.width; ++x)
            if (!ColumnIs(picture, x))
                return false;
        return true;
    }
};

TEST(TransitionBlendsTest, CrossDissolveAndFadesFollowTheIntegerFormulas)
{
    Pictures p(13, 7);
    p.Step(1, 512);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(p.F(x, y, c), (p.S(x, y, c) + p.T(x, y, c)) / 2) << x << ", " << y;
    p.Step(1, 1024);
    EXPECT_TRUE(p.FrameIs(*p.target));
    p.Step(1, 0);
    EXPECT_TRUE(p.FrameIs(*p.source));

    // Fade out then in: at 511 the fade out at 1022, at 512 exactly the background.
    const int background[3] = {0x40, 0x50, 0x60};
    p.Step(4, 511);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(p.F(5, 3, c), (background[c] * 1022 + p.S(5, 3, c) * 2) >> 10);
    p.Step(4, 512);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(p.F(5, 3, c), background[c]);
    p.Step(3, 256);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(p.F(2, 6, c), (background[c] * 768 + p.T(2, 6, c) * 256) >> 10);
}

TEST(TransitionBlendsTest, WipesAtHalfWayOnAThousandColumns)
{
    struct Case {
        int transition;
        int firstTarget, endTarget;  // target columns [first, end), source elsewhere
        int line;                    // red column of the variants with a line, else -1
    };
    for (const Case& c : {Case{5, 0, 500, -1}, Case{6, 0, 500, 500}, Case{7, 500, 1000, -1}, Case{8, 500, 1000, 500}}) {
        Pictures p(1000, 4);
        p.Step(c.transition, 512, true);
        for (int x = 0; x < 1000; ++x) {
            if (x == c.line) {
                EXPECT_EQ(p.F(x, 2, 2), 255) << c.transition;
                EXPECT_EQ(p.F(x, 2, 0), 0) << c.transition;
            } else {
                const bool target = x >= c.firstTarget && x < c.endTarget;
                ASSERT_TRUE(p.ColumnIs(target ? *p.target : *p.source, x)) << c.transition << " column " << x;
            }
        }
    }
    // Top to bottom on 1000 rows: half the rows.
    Pictures v(3, 1000);
    v.Step(9, 512, true);
    EXPECT_EQ(v.F(1, 499), v.T(1, 499));
    EXPECT_EQ(v.F(1, 500), v.S(1, 500));
}

TEST(TransitionBlendsTest, SoftWipeBlendsItsBandAndIgnoresABandOfNoWidth)
{
    Pictures p(800, 3);
    p.Step(219, 512);
    for (int x = 0; x <= 350; ++x)
        ASSERT_TRUE(p.ColumnIs(*p.target, x)) << x;
    for (int x = 351; x <= 449; ++x) {
        const int w = static_cast<int>((1024LL * (450 - x) + 50) / 100);
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(p.F(x, 1, c), (p.S(x, 1, c) * (1024 - w) + p.T(x, 1, c) * w) >> 10) << x;
    }
    for (int x = 450; x < 800; ++x)
        ASSERT_TRUE(p.ColumnIs(*p.source, x)) << x;

    // From the right the source keeps the left side.
    p.Step(220, 512);
    EXPECT_TRUE(p.ColumnIs(*p.source, 0));
    EXPECT_TRUE(p.ColumnIs(*p.target, 799));

    // A frame narrower than 8 columns has a band of no width: the frame stays the picture the wipe starts from.
    for (int transition : {219, 220, 221, 222}) {
        Pictures small(5, 5);
        small.Step(transition, 700);
        EXPECT_TRUE(small.FrameIs(transition == 219 || transition == 221 ? *small.source : *small.target))
            << transition;
    }
}

TEST(TransitionBlendsTest, RandomBoxesAndPointsCountWhatTheyDrew)
{
    Pictures p(100, 100);
    p.Step(26, 0);
    EXPECT_TRUE(p.FrameIs(*p.source));
    p.Step(26, 1024);
    EXPECT_EQ(p.drawnCount, 887);
    // Every box lies on the 8-pixel grid: a pixel that changed has all of its 8 × 8 cell changed.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool changed = p.F(x, y) == p.T(x, y);
            ASSERT_EQ(changed, p.F(x & ~7, y & ~7) == p.T(x & ~7, y & ~7)) << x << ", " << y;
        }

    // Points: the count at a step is Round(W × s × (s / 180) / 1024), and only the next step's excess is drawn.
    Pictures points(640, 2);
    points.random.Seed = 12345;
    points.Step(25, 0);
    points.Step(25, 512);
    EXPECT_EQ(points.drawnCount, 910);  // 640 × 512 × 2.8444 / 1024
    const std::uint32_t seed = points.random.Seed;
    points.Step(25, 512);
    EXPECT_EQ(points.random.Seed, seed);  // nothing more to draw
}

TEST(TransitionBlendsTest, RowMovesAssembleTheirColumnsAndRows)
{
    Pictures p(100, 10);
    p.Step(20, 512);  // c = 50: the source's left half stays, the target's left half comes in from the right
    for (int x = 0; x < 50; ++x)
        ASSERT_TRUE(p.ColumnIs(*p.source, x)) << x;
    for (int x = 50; x < 100; ++x)
        ASSERT_TRUE(p.ColumnIs(*p.target, x, x - 50)) << x;
    p.Step(17, 256);  // c = 25: the target's last 25 columns, then the source pushed right
    EXPECT_TRUE(p.ColumnIs(*p.target, 0, 75));
    EXPECT_TRUE(p.ColumnIs(*p.source, 25, 0));
    EXPECT_TRUE(p.ColumnIs(*p.source, 99, 74));

    Pictures rows(4, 100);
    rows.Step(24, 256);  // r = 75: the source's last 75 rows on top, the target's own rows below
    EXPECT_EQ(rows.F(1, 0), rows.S(1, 25));
    EXPECT_EQ(rows.F(1, 74), rows.S(1, 99));
    EXPECT_EQ(rows.F(1, 75), rows.T(1, 75));
}

TEST(TransitionFlipsTest, PageFlipAtMidTurnAndAtTheEnd)
{
    Pictures p(40, 20);
    p.Step(186, 512, true);
    // The turning page has no width: the source's left half, the target's right half, the fold line between.
    for (int x = 0; x < 40; ++x) {
        if (x == 20) {
            EXPECT_EQ(p.F(x, 5), 0);
            continue;
        }
        ASSERT_TRUE(p.ColumnIs(x < 20 ? *p.source : *p.target, x)) << x;
    }
    p.Step(186, 1024);
    for (int x = 1; x < 40; ++x)
        ASSERT_TRUE(p.ColumnIs(*p.target, x)) << x;

    // A quarter of the way the columns past the fold are darkened by 768.
    Pictures q(40, 20);
    q.Step(186, 256, true);
    const int background[3] = {0x40, 0x50, 0x60};
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(q.F(39, 3, c), (q.T(39, 3, c) * 768 + background[c] * 256) >> 10);
    EXPECT_EQ(q.F(30, 3), 0);  // fold at half + MulDiv(40, 256, 1024)
}

TEST(TransitionFlipsTest, PerspectivePageFlipAtMidTurnHasItsDepth)
{
    Pictures p(100, 100);
    p.Step(187, 512, true);
    // Depth a = 10, e = 5: the corners outside the pages show the background, the spine is the fold line.
    EXPECT_EQ(p.F(0, 0, 2), 0x60);
    EXPECT_EQ(p.F(99, 99, 0), 0x40);
    // The black fold line at the spine, washed with the background at MulDiv(512, 255, 1024) = 128.
    EXPECT_EQ(p.F(50, 50, 0), (0x40 * 128 + 127) / 255);
    EXPECT_NE(p.F(25, 50), 0x40);  // the left page
    // The spine's column at (half, a) lies on both pages' edges, above that the background shows.
    EXPECT_EQ(p.F(49, 2, 2), 0x60);
}

TEST(TransitionFlipsTest, CubeRotationsKeepTheirFacesUndarkenedAtTheEnds)
{
    for (int transition : {215, 216, 217, 218}) {
        Pictures p(60, 40);
        p.Step(transition, 0);
        EXPECT_TRUE(p.FrameIs(*p.source)) << transition;
        p.Step(transition, 1024);
        EXPECT_TRUE(p.FrameIs(*p.target)) << transition;
    }
    // From the left at half way: the target's face (30 columns) at weight Round(512 + 256.67) = 769.
    Pictures p(60, 40);
    Pictures::Solid(*p.target, 200);
    p.Step(215, 512);
    EXPECT_EQ(p.F(10, 10, 0), (200 * 769 + 0x40 * 255) >> 10);

    // White on white never overflows a byte.
    for (int transition : {215, 216, 217, 218, 237, 238, 239, 240})
        for (int s = 0; s <= 1024; s += 128) {
            Pictures w(30, 20, false, 0xFFFFFF);
            Pictures::Solid(*w.source, 255);
            Pictures::Solid(*w.target, 255);
            w.Step(transition, s);
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 30; ++x)
                    ASSERT_EQ(w.F(x, y), 255) << transition << " at " << s;
        }
}

TEST(TransitionFlipsTest, PerspectiveCubeFromTheLeftStartsWithTheSourceOnTheWholeFrame)
{
    // The target's face has no width; the source's covers every pixel (drawn at opacity 255 of 256).
    Pictures p(50, 30);
    Pictures::Solid(*p.source, 200);
    p.Step(237, 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(p.F(x, y, c), 200, 1) << x << ", " << y;
}

TEST(TransitionExpandsTest, EndsShowTheTargetAndStartsShowNothing)
{
    for (int t = 31; t <= 76; ++t) {
        Pictures p(40, 30);
        p.Step(t, 0);
        if (t <= 56 || (t >= 65 && t <= 68)) {
            EXPECT_TRUE(p.FrameIs(*p.source)) << t << " at 0";
        }
        p.Step(t, 100);
        EXPECT_TRUE(p.FrameIs(*p.target)) << t << " at 100";
    }
    // On an odd frame the members built from halves leave the middle column or row as it was.
    for (int t : {45, 46, 53, 55, 74, 75}) {
        Pictures p(41, 31);
        p.Step(t, 100);
        const bool columns = t == 45 || t == 55 || t >= 74;
        const bool rows = t == 46 || t == 53 || t >= 74;
        if (columns) {
            EXPECT_EQ(p.F(20, 3), p.S(20, 3)) << t;
            EXPECT_EQ(p.F(0, 3), p.T(0, 3)) << t;
        }
        if (rows) {
            EXPECT_EQ(p.F(3, 15), p.S(3, 15)) << t;
            EXPECT_EQ(p.F(3, 0), p.T(3, 0)) << t;
        }
    }
}

TEST(TransitionExpandsTest, ExpandInFromLeftAndTheUnrollsThickness)
{
    // Expand in from the left at 50 on 400 columns: the target's right 200 columns over (-200, 0, 600, H), so frame
    // column x shows target column about 200 + (x + 200) / 3.
    Pictures p(400, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            std::fill(p.target->Scanline(y) + 3 * x, p.target->Scanline(y) + 3 * x + 3,
                      static_cast<std::uint8_t>(x / 2));
    p.Step(39, 50);
    for (int x : {0, 100, 200, 399})
        EXPECT_NEAR(p.F(x, 150), (200 + (x + 200) / 3) / 2, 1) << x;

    // Unroll from the left on 500 columns over a black source: the roll's last column stays inside W' + r.
    for (auto [percent, thickness] : {std::pair{10, 25}, {50, 50}, {90, 25}}) {
        Pictures u(500, 20);
        Pictures::Solid(*u.frame, 0);
        Pictures::Solid(*u.target, 180);
        u.Step(61, percent);
        const int w2 = 5 * percent;
        EXPECT_EQ(u.F(w2 + thickness - 1, 10), 180) << percent;
        EXPECT_EQ(u.F(w2 + thickness + 1, 10), 0) << percent;
    }
}

TEST(TransitionExpandsTest, AlternateExpandWashesTheUncoveredPart)
{
    Pictures p(400, 30, true);
    Pictures::Solid(*p.target, 210);
    p.Step(31, 50);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(p.F(300, 10, c), (p.S(300, 10, c) * 180 + 127) / 255);
        EXPECT_EQ(p.F(200, 10, c), (p.S(200, 10, c) * 180 + 127) / 255);
    }
    EXPECT_EQ(p.F(100, 10), 210);  // the target squeezed into the left half, unwashed
}

TEST(TransitionExpandsTest, PushesCompoundOverTheStepsAndEndOnTheTarget)
{
    for (int t : {151, 152, 153, 154, 155, 156, 157, 158}) {
        Pictures few(60, 40), many(60, 40);
        for (int pc : {50, 100})
            few.Step(t, pc);
        for (int pc : {10, 20, 30, 40, 50, 60, 70, 80, 90, 100})
            many.Step(t, pc);
        EXPECT_TRUE(few.FrameIs(*few.target)) << t;
        EXPECT_TRUE(many.FrameIs(*many.target)) << t;
    }
    Pictures two(60, 40), three(60, 40);
    two.Step(151, 50);
    for (int pc : {25, 50})
        three.Step(151, pc);
    EXPECT_FALSE(two.ColumnIs(*three.frame, 5));
    EXPECT_TRUE(two.ColumnIs(*two.source, 0, 30));  // one jump of 30 columns
}

TEST(TransitionExpandsTest, CurvedWipesCoverTheFrameAtTheEnd)
{
    for (int t = 77; t <= 84; ++t) {
        Pictures p(64, 48);
        p.Step(t, 0);
        EXPECT_TRUE(p.FrameIs(*p.source)) << t;
        p.Step(t, 50);
        EXPECT_FALSE(p.FrameIs(*p.source)) << t;
        p.Step(t, 100);
        EXPECT_TRUE(p.FrameIs(*p.target)) << t;
    }
}

TEST(TransitionStepsTest, EveryEffectRunsOnTinyFramesAtEveryStep)
{
    std::vector<int> effects;
    for (int t = 1; t <= 84; ++t)
        effects.push_back(t);
    for (int t : {151, 152, 153, 154, 155, 156, 157, 158, 186, 187, 188, 189,
                  215, 216, 217, 218, 219, 220, 221, 222, 237, 238, 239, 240})
        effects.push_back(t);
    for (bool alternate : {false, true})
        for (auto [w, h] : {std::pair{1, 1}, {8, 8}, {3, 1}, {1, 9}})
            for (int t : effects) {
                Pictures p(w, h, alternate);
                const bool drawn = IsExpandEffect(t);
                for (int s = 0; s <= 1024; s += 32)
                    p.Step(t, drawn ? s * 100 / 1024 : s, s == 0);
                SUCCEED();
            }
}

}  // namespace

namespace {

std::unique_ptr<TPVBitmap> Solid(int w, int h, std::uint8_t value)
{
    auto bitmap = std::make_unique<TPVBitmap>(w, h, pv24RGB);
    Pictures::Solid(*bitmap, value);
    return bitmap;
}

class TransitionEngineStepsTest : public ProgramTest {};

TEST_F(TransitionEngineStepsTest, TheEngineDrawsTheseFamiliesThroughItsDispatch)
{
    auto source = Pictures::Pattern(64, 48, 0);
    auto target = Pictures::Pattern(64, 48, 101);
    TPVTransitionEffects engine;
    TPVTransitionStart start;
    start.Transition = pvttCrossDissolve;
    start.Source = source.get();
    start.Target = target.get();
    ASSERT_TRUE(engine.Start(start));
    engine.Step = 512;
    engine.PaintFrame();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 3 * 64; ++x)
            ASSERT_EQ(engine.Frame.Row(y)[x], (source->Scanline(y)[x] + target->Scanline(y)[x]) / 2);
    engine.Stop();

    // A drawn effect gets its percentage: the wipe from the top left at 50 % shows the target's top left quarter.
    start.Transition = pvttWipeFromTopLeft;
    ASSERT_TRUE(engine.Start(start));
    engine.PaintFrame();
    engine.RedrawAll = false;
    engine.Step = 512;
    engine.PaintFrame();
    EXPECT_EQ(engine.Frame.Row(23)[3 * 31], target->Scanline(23)[3 * 31]);
    EXPECT_EQ(engine.Frame.Row(24)[3 * 32], source->Scanline(24)[3 * 32]);
    engine.Stop();
}

TEST_F(TransitionEngineStepsTest, EveryEffectOfTheseFamiliesRunsThroughTheEngineOnTinyFrames)
{
    std::vector<int> effects;
    for (int t = 1; t <= 250; ++t)
        if (IsBlendWipeStep(t) || IsPageCubeStep(t) || IsExpandEffect(t))
            effects.push_back(t);
    ASSERT_EQ(effects.size(), 34u + 12u + 62u);
    for (bool alternate : {false, true})
        for (auto [w, h] : {std::pair{1, 1}, {8, 8}})
            for (int t : effects) {
                AlternateTransitionsScope scope(alternate);
                auto source = Solid(w, h, 30);
                auto target = Solid(w, h, 220);
                TPVTransitionEffects engine;
                TPVTransitionStart start;
                start.Transition = static_cast<TPVTransitionType>(t);
                start.Source = source.get();
                start.Target = target.get();
                ASSERT_TRUE(engine.Start(start)) << t;
                for (int s = 0; s <= 1024; s += 32) {
                    engine.Step = s;
                    engine.PaintFrame();
                    engine.RedrawAll = false;
                }
                engine.Stop();
            }
}

}  // namespace
