/*
 * Checks the building blocks of the effects against results worked out by hand or in a simpler
 * way: rounding and scaling, random numbers and orders, regions made from rectangles, letters or
 * bitmaps, and drawing and stretching between pictures. Pixels are compared as bytes, so the tests
 * that draw into a picture call EndPainting before they read its rows. One word test needs a
 * library context, whose settings the code under test corrects in place.
 */
#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/transition_helpers.h"
#include "imaging/transition_picture.h"
#include "imaging/transition_pictures.h"
#include "imaging/transition_word_region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace {

// Goes row by row because rows are padded: Width() * 3 bytes are pixels, and the padding is left
// as it is.
void Fill(TPVTransitionPicture& picture, std::uint8_t value)
{
    for (int y = 0; y < picture.Height(); ++y)
        std::fill_n(picture.Row(y), picture.Width() * 3, value);
}

}  // namespace

// Halves go away from zero: 5 * 1 / 2 = 2.5 gives 3, and -2.5 gives -3. The last case has a
// product of 4 * 10^18, which needs 64 bits although the result fits an int.
TEST(TransitionHelpers, MulDivRoundsToTheNearestAndGivesZeroForNoDivisor)
{
    const struct {
        int a, b, c, expected;
    } cases[] = {{400, 50, 100, 200}, {10, 1, 3, 3},  {20, 1, 3, 7}, {-20, 1, 3, -7},
                 {5, 1, 2, 3},        {-5, 1, 2, -3}, {7, 9, 0, 0},  {2000000000, 2000000000, 2000000000, 2000000000}};
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
}

// The percentage is taken of the longer side and the other follows in proportion: 300 x 400 at 33
// gives 400 * 33 / 100 = 132, then 132 * 300 / 400 = 99. Sides of zero must come out as zero and
// not end in a division by zero.
TEST(TransitionHelpers, ProgressExtentsScaleByTheLargerSide)
{
    const struct {
        TPVTransitionRect rect;
        int percent;
        TPVProgressExtents expected;
    } cases[] = {{{0, 0, 400, 300}, 0, {400, 300, 0, 0}},      {{0, 0, 400, 300}, 100, {400, 300, 400, 300}},
                 {{0, 0, 400, 300}, 50, {400, 300, 200, 150}}, {{0, 0, 300, 400}, 33, {300, 400, 99, 132}},
                 {{10, 20, 10, 20}, 50, {0, 0, 0, 0}},         {{0, 0, 0, 8}, 50, {0, 8, 0, 4}}};
    for (const auto& c : cases) {
        const TPVProgressExtents e = ProgressExtents(c.rect, c.percent);
        EXPECT_EQ(e.W, c.expected.W);
        EXPECT_EQ(e.H, c.expected.H);
        EXPECT_EQ(e.ScaledW, c.expected.ScaledW) << c.rect.Right << " x " << c.rect.Bottom << " at " << c.percent;
        EXPECT_EQ(e.ScaledH, c.expected.ScaledH) << c.rect.Right << " x " << c.rect.Bottom << " at " << c.percent;
    }
}

// The seed steps modulo 2^32, and the answer is the high half of seed times n, which lies from 0
// to n - 1. A call with n = 0 answers 0 but still moves the seed, so the numbers after it depend
// on it.
TEST(TransitionHelpers, TheGeneratorFollowsItsRecurrence)
{
    TPVTransitionRandom random;
    random.Seed = 12345;
    std::uint32_t seed = 12345;
    for (int n : {100, 1, 0, 1000000, 7}) {
        seed = seed * 134775813u + 1u;
        const int expected = n > 0 ? static_cast<int>((static_cast<std::uint64_t>(seed) * n) >> 32) : 0;
        EXPECT_EQ(random.Random(n), expected) << n;
        EXPECT_EQ(random.Seed, seed);
    }
    random.Seed = 0;
    EXPECT_EQ(random.Random(10), 0) << "seed 1 gives the high bits of 10";
    EXPECT_EQ(random.Seed, 1u);
    // The seed is now 1 * 134775813 + 1 = 134775814; the ull keeps the product in 64 bits.
    EXPECT_EQ(random.Random(0x7FFFFFFF), static_cast<int>((134775814ull * 0x7FFFFFFF) >> 32));
}

// Make takes the highest index, not the count: 11 gives the twelve items 0 to 11. So 29 fills all
// thirty places, and 30 is refused.
TEST(TransitionHelpers, TheRandomOrderIsAPermutationOfAtMostThirty)
{
    TPVTransitionRandom random;
    TPVRandomOrder order;
    order.Make(11, random);
    std::set<int> seen;
    for (int i = 0; i <= 11; ++i)
        seen.insert(order.Item(i));
    EXPECT_EQ(seen, std::set<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    order.Make(29, random);
    try {
        order.Make(30, random);
        ADD_FAILURE() << "no error";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "Too large for random array");
    }
}

// Compares the builder with a QRegion summed up from the same rectangles. Before the first
// rectangle the bounds are inside out, with left and top at the largest int, and there is no
// region at all.
TEST(TransitionHelpers, AComplexRegionGrowsByFiveHundredAndIsTheUnionOfItsRectangles)
{
    TComplexRegion builder;
    EXPECT_FALSE(builder.CreateRegion()) << "no region, not an empty one";
    EXPECT_EQ(builder.Bounds(), (TPVTransitionRect{2147483647, 2147483647, -2147483647, -2147483647}));
    QRegion expected;
    for (int i = 0; i < 1000; ++i) {
        const int x = (i * 37) % 400, y = (i * 53) % 300;
        // AddRect takes the right and bottom edges, QRect a width and a height: for i = 12 both
        // mean 5 x 2 pixels at (44, 36).
        builder.AddRect(x, y, x + 3 + i % 5, y + 2 + i % 3);
        expected += QRect(x, y, 3 + i % 5, 2 + i % 3);
        // The 500th rectangle still fits the first block; the 501st makes room for 500 more.
        if (i == 499) {
            EXPECT_EQ(builder.Capacity(), 500);
        } else if (i == 500) {
            EXPECT_EQ(builder.Capacity(), 1000);
        }
    }
    const std::optional<QRegion> region = builder.CreateRegion();
    ASSERT_TRUE(region);
    EXPECT_EQ(*region, expected);
    EXPECT_EQ(builder.Count(), 1000);
    builder.Clear();
    EXPECT_EQ(builder.Capacity(), 0);
    builder.AddRect(5, 5, 5, 9);
    ASSERT_TRUE(builder.CreateRegion()) << "a rectangle without area still makes a region";
    EXPECT_TRUE(builder.CreateRegion()->isEmpty());
}

// No region means that nothing is drawn, not that the drawing is unclipped. QRegion(2, 1, 3, 2)
// covers x from 2 to 4 and y from 1 to 2, so the pixels just outside must keep their 10.
TEST(TransitionHelpers, DrawingThroughARegionCopiesTheTargetOnlyThere)
{
    TPVTransitionPicture frame, target;
    frame.Resize(10, 8);
    target.Resize(10, 8);
    Fill(frame, 10);
    Fill(target, 200);
    DrawThroughRegion(frame, 10, 8, std::nullopt, target);
    frame.EndPainting();
    EXPECT_EQ(frame.Row(3)[0], 10) << "no region leaves the frame";

    DrawThroughRegion(frame, 10, 8, QRegion(2, 1, 3, 2), target);
    frame.EndPainting();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(frame.Row(y)[3 * x + 1], inside ? 200 : 10) << x << ", " << y;
        }
}

// Rows lie in memory from the last one up, so a drawing that took them in the wrong direction
// would come out upside down. The source rows hold 0, 10, 20 and 30; at twice the size, rows 6 and
// 7 hold 30.
TEST(TransitionHelpers, PicturesDrawIntoEachOtherTheRightWayUp)
{
    TPVTransitionPicture from, into;
    from.Resize(4, 4);
    into.Resize(8, 8);
    for (int y = 0; y < 4; ++y)
        std::fill_n(from.Row(y), 12, static_cast<std::uint8_t>(y * 10));
    into.DrawPicture(from, QRectF(0, 0, 8, 8), QRectF(0, 0, 4, 4));
    // Draws one pixel of the last row to the top right, which tells a wrong source row from a
    // wrong target row; column 0, checked next, is not touched.
    into.DrawPicture(from, QRectF(6, 0, 2, 1), QRectF(0, 3, 1, 1));
    into.EndPainting();
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(into.Row(y)[0], (y / 2) * 10) << y;
    EXPECT_EQ(into.Row(0)[3 * 7], 30) << "row 3 of the source at the top right";
    EXPECT_EQ(into.ToImage().pixel(0, 7) & 0xFF, 30u) << "the image of a picture has row 0 at the top";

    DrawAlphaRect(into, QRect(0, 0, 8, 8), 0xFFFFFF, 128);
    into.EndPainting();
    // Row 7 held 30, and white at alpha 128 adds 225 * 128 / 255 = 112, which makes 142, give or
    // take 1 for rounding.
    EXPECT_NEAR(into.Row(7)[0], 30 + (255 - 30) * 128 / 255, 1);
}

TEST(TransitionHelpers, AStretchOfAPictureIntoItselfIsTheStretchOfACopy)
{
    // The pushes and squeezes stretch the frame into itself; rows and columns must be read before they are written.
    constexpr int W = 50, H = 40;
    const struct {
        int dx, dy, dw, dh, sx, sy, sw, sh;
    } cases[] = {
        {0, 0, W, H - 13, 0, 0, W, H},      // squeezed upwards
        {0, 13, W, H - 13, 0, 0, W, H},     // squeezed downwards
        {0, 0, W, H, 0, 9, W, H - 18},      // widened from the middle rows
        {0, 5, W, 20, 0, 0, W, H},          // squeezed into the middle
        {7, 0, W - 7, H, 0, 0, W, H},       // squeezed to the right, columns moving
        {0, 0, W - 11, H, 0, 0, W, H},      // squeezed to the left
        {0, 0, W - 11, H - 5, 0, 0, W, H},  // both ways
    };
    // Bytes next to each other differ by 7 and neighbouring rows by 29, so a row or column read
    // after it was overwritten shows.
    auto pattern = [](TPVBitmap& picture) {
        picture.Allocate(W, H, pv24RGB);
        for (int y = 0; y < H; ++y)
            for (int i = 0; i < 3 * W; ++i)
                picture.Scanline(y)[i] = static_cast<std::uint8_t>(i * 7 + y * 29);
    };
    for (const auto& c : cases) {
        TPVBitmap itself, into, from;
        pattern(itself);
        pattern(into);
        pattern(from);
        StretchBlock(itself, c.dx, c.dy, c.dw, c.dh, itself, c.sx, c.sy, c.sw, c.sh);
        // This picture starts from the same pattern, so the comparison also covers the part
        // outside the target rectangle, which must stay as it was.
        StretchBlock(into, c.dx, c.dy, c.dw, c.dh, from, c.sx, c.sy, c.sw, c.sh);
        for (int y = 0; y < H; ++y)
            ASSERT_TRUE(std::equal(itself.Scanline(y), itself.Scanline(y) + 3 * W, into.Scanline(y)))
                << "row " << y << " of " << c.dx << ", " << c.dy << ", " << c.dw << ", " << c.dh;
    }
}

// The letter's index is the part of the range 0 to 50 that has passed, times the length, cut: 25
// gives 2.5 and so C, 49 gives 4.9 and so E. From 50 on it is held at the last letter. Quotes ask
// for the whole text without them, and empty quotes give X.
TEST(WordRegion, ShowsOneLetterAtATimeUnlessQuotedOrWhole)
{
    const struct {
        const char* word;
        int percent;
        bool whole;
        const char* expected;
    } cases[] = {{"ABCDE", 0, false, "A"},     {"ABCDE", 25, false, "C"},     {"ABCDE", 49, false, "E"},
                 {"ABCDE", 50, false, "E"},    {"ABCDE", 100, false, "E"},    {"ABCDE", 10, false, "B"},
                 {"ABCDE", 25, true, "ABCDE"}, {"\"ABC\"", 25, false, "ABC"}, {"\"\"", 25, false, "X"},
                 {"Z", 30, false, "Z"}};
    for (const auto& c : cases)
        EXPECT_EQ(ChooseWordText(QString::fromUtf8(c.word), c.percent, 0, 50, c.whole), QString::fromUtf8(c.expected))
            << c.word << " at " << c.percent;
}

TEST(WordRegion, RepairsTheSettingsAndDrawsAtTheBoundedHeight)
{
    TPVLibraryContext library;
    // A reference, so that the repairs show: CreateWordRegion is passed no settings, but finds
    // these and writes the corrected values back.
    TPVWordTransitionParams& params = library.Settings().WordTransitionParams;
    params.Word.clear();
    params.FontName.clear();
    params.RenderHeight = 5;
    const std::optional<QRegion> region = CreateWordRegion({0, 0, 400, 500}, 50, 0, 100, true, true);
    EXPECT_EQ(params.Word, "A");
    EXPECT_EQ(params.FontName, "Arial");
    EXPECT_EQ(params.RenderHeight, 200);
    // The smaller of the rectangle's height and the setting counts, so a low rectangle gets a
    // letter of its own height.
    EXPECT_EQ(WordRenderHeight({0, 0, 400, 40}, 200), 40);
    EXPECT_EQ(WordRenderHeight({0, 0, 400, 500}, 200), 200);

    // The letter drawn at 200 pixels is scaled up into the 500 pixels, centred: it reaches far beyond 200.
    ASSERT_TRUE(region);
    const QRect bounds = region->boundingRect();
    EXPECT_GT(bounds.height(), 250);
    EXPECT_LE(bounds.bottom(), 500);
    EXPECT_NEAR(bounds.center().x(), 200, 40);

    const std::optional<QRegion> small = CreateWordRegion({10, 10, 50, 50}, 50, 0, 100, true, true);
    ASSERT_TRUE(small);
    // The region's rectangle is given by its edges, 10 to 50, and this QRect by its size, 40 x 40;
    // both are the same square.
    EXPECT_TRUE(QRect(10, 10, 40, 40).contains(small->boundingRect()));
    EXPECT_GT(small->boundingRect().height(), 15);

    // Either answer will do for a rectangle without area, so a caller has to expect both no region
    // and an empty one.
    const std::optional<QRegion> none = CreateWordRegion({20, 20, 20, 20}, 50, 0, 100, true, true);
    EXPECT_TRUE(!none || none->isEmpty()) << "no area";
}

// The last argument is the colour left out; any other pixel counts, the dark grey as well as the
// black. The 4 x 2 picture is doubled and moved to (10, 20): pixels 1 and 2 of row 0 start at 10 +
// 2 = 12 and are 4 wide, and pixel 3 of row 1 becomes 2 x 2 at (16, 22).
TEST(WordRegion, TheRegionOfAPictureIsItsRunsScaled)
{
    QImage picture(4, 2, QImage::Format_RGB888);
    picture.fill(Qt::white);
    picture.setPixel(1, 0, qRgb(0, 0, 0));
    picture.setPixel(2, 0, qRgb(0, 0, 0));
    picture.setPixel(3, 1, qRgb(9, 9, 9));
    const std::optional<QRegion> region = CreateRegionFromBitmap(picture, 10, 20, 8, 4, 0xFFFFFF);
    ASSERT_TRUE(region);
    EXPECT_EQ(*region, QRegion(12, 20, 4, 2) + QRegion(16, 22, 2, 2));
    picture.fill(Qt::white);
    // A picture wholly of the left-out colour gives no region, not an empty one.
    EXPECT_FALSE(CreateRegionFromBitmap(picture, 0, 0, 8, 4, 0xFFFFFF));
}
