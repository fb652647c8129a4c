/*
 * Checks how a requested size becomes a real one and how the resampling functions apply it.
 * ComputeNewSize is tested alone with a table; ResampleBitmap and ResampleBitmapTo are then given
 * sizes that need those rules, the first changing its picture and the second filling a target.
 * ResizeBitmapTo takes its size from the target, and ResampleInPlace takes it as arguments. Most
 * pictures hold one value throughout, so any filter must give that value back and the checks can
 * centre on size, format, alpha channel and profile.
 */
#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/resample_to_size.h"
#include "resampling_pictures.h"
#include "tests/imaging/support/library_context_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using Rows = std::vector<std::vector<int>>;

class ResampleToSizeTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QTemporaryDir folder;
};

TEST_F(ResampleToSizeTest, SizeRules)
{
    struct Case {
        int width, height, origWidth, origHeight;
        bool fit;
        int expectedWidth, expectedHeight;
    };
    // A side of -1 follows the other one: 100 x 300 / 400 = 75. Fitting uses the smaller factor:
    // 1000 / 400 = 2.5 against 1000 / 300 = 3.33 gives 1000 x 750. In the fifth case 100 x 400 /
    // 300 = 133.33 is cut to 133. For a 400 x 1 original, width 1 would give height 1 / 400, which
    // is raised to 1. The last case multiplies INT_MAX by itself, which needs more than 32 bits,
    // and the result is held at INT_MAX.
    const Case cases[] = {
        {100, -1, 400, 300, false, 100, 75},      // height in proportion
        {-1, 150, 400, 300, false, 200, 150},     // width in proportion
        {100, 100, 400, 300, true, 100, 75},      // fitted into the box
        {1000, 1000, 400, 300, true, 1000, 750},  // fitting enlarges
        {-1, 100, 400, 300, true, 133, 100},      // a side below 1 turns fitting off
        {-50, 20, 400, 300, false, 50, 20},       // absolute values
        {0, 0, 400, 300, false, 400, 300},        // 0 keeps the side
        {0, -1, 400, 300, false, 400, 300},
        {1, -1, 400, 1, false, 1, 1},       // at least one pixel
        {-1, -1, 400, 300, false, -1, -1},  // two negative sides stay
        {-5, -7, 400, 300, true, -5, -7},
        {-1, INT_MAX, INT_MAX, 1, false, INT_MAX, INT_MAX},  // no overflow on the way
    };
    for (const Case& c : cases) {
        // ComputeNewSize overwrites its first two arguments, so it works on copies and the table
        // still supplies the failure message.
        int width = c.width;
        int height = c.height;
        ComputeNewSize(width, height, c.origWidth, c.origHeight, c.fit);
        EXPECT_EQ(width, c.expectedWidth) << c.width << " x " << c.height;
        EXPECT_EQ(height, c.expectedHeight) << c.width << " x " << c.height;
    }
}

TEST_F(ResampleToSizeTest, ResamplingABitmapTakesTheComputedSize)
{
    auto picture = Uniform(400, 300, pv24RGB, 77);
    ASSERT_TRUE(ResampleBitmap(*picture, 100, -1, rfNone, false, {}, nullptr));
    EXPECT_EQ(picture->GetWidth(), 100);
    EXPECT_EQ(picture->GetHeight(), 75);
    EXPECT_EQ(picture->GetPixelFormat(), pv24RGB);
    // Samples lists three bytes a pixel, so index 60 is the first byte of pixel 20.
    EXPECT_EQ(Samples(*picture)[40][60], 77);

    auto fitted = Uniform(400, 300, pv8g, 5);
    ASSERT_TRUE(ResampleBitmap(*fitted, 100, 100, rfTriangle, true, {}, nullptr));
    EXPECT_EQ(fitted->GetWidth(), 100);
    EXPECT_EQ(fitted->GetHeight(), 75);

    auto same = Uniform(40, 30, pv8g, 5);
    // False here means that nothing was done: the size already matches. An empty picture gives the
    // same answer.
    EXPECT_FALSE(ResampleBitmap(*same, 40, 30, rfTriangle, false, {}, nullptr));
    TPVBitmap empty;
    EXPECT_FALSE(ResampleBitmap(empty, 10, 10, rfTriangle, false, {}, nullptr));

    // The target of a resample keeps the source's embedded profile, and two negative sides give no picture.
    auto profiled = Uniform(40, 30, pv24RGB, 9);
    profiled->ColorProfile.SetRaw(QByteArray("profile bytes"));
    TPVBitmap target;
    // The negative width counts as 20 because the other side is positive. The source must keep its
    // width of 40.
    ASSERT_TRUE(ResampleBitmapTo(*profiled, target, -20, 15, rfBilinear, false, {}, nullptr));
    EXPECT_EQ(target.GetWidth(), 20);
    EXPECT_EQ(target.ColorProfile.Raw(), QByteArray("profile bytes"));
    EXPECT_EQ(profiled->GetWidth(), 40);
    // With both sides negative no size can be computed; the call fails and the target still holds
    // the earlier picture.
    EXPECT_FALSE(ResampleBitmapTo(*profiled, target, -2, -3, rfBilinear, false, {}, nullptr));
    EXPECT_EQ(target.GetWidth(), 20);
}

TEST_F(ResampleToSizeTest, ResizeChoosesTheResamplerAndCarriesTheAlphaChannel)
{
    // One-bit sources stay one-bit only with the projection filters.
    struct Case {
        TResampleFilter filter;
        TPVPixelFormat expected;
    };
    for (const Case& c : {Case{rfProjectBW, pv1g}, Case{rfProjectWB, pv1g}, Case{rfTriangle, pv24RGB},
                          Case{rfFastLinear, pv24RGB}, Case{rfNone, pv1g}}) {
        SCOPED_TRACE(int(c.filter));
        // The target is made as pv1g each time, so a pv24RGB result shows that the resize changed
        // the target's format. rfNone only picks existing pixels and needs no grey levels, so it
        // stays one-bit.
        auto bits = OneBit(Rows(8, std::vector<int>(8, 1)));
        auto target = MakePicture(4, 4, pv1g);
        ResizeBitmapTo(*bits, *target, c.filter, {}, nullptr);
        EXPECT_EQ(target->GetPixelFormat(), c.expected);
        EXPECT_EQ(target->GetWidth(), 4);
    }

    // The alpha channel is resampled with the picture and keeps its opaque flag, for nearest and filtered alike.
    for (const TResampleFilter filter : {rfNone, rfLanczos3}) {
        SCOPED_TRACE(int(filter));
        // The last argument stores this source in a temporary file, so both filters also read from
        // that storage.
        auto picture = Uniform(8, 6, pv24RGB, 40, true);
        picture->GetAlphaChannel()->Fill(255);
        auto translucent = Uniform(8, 6, pv8g, 100);
        picture->GetAlphaChannel()->AssignImage(*translucent);
        // Cleared last, after the fill and the assignment, so that neither can set it again. A
        // true flag in the target would claim opacity although every alpha value is 100.
        picture->AlphaChannel->Full = false;
        auto target = MakePicture(4, 3, pv24RGB);
        ResizeBitmapTo(*picture, *target, filter, {}, nullptr);
        ASSERT_TRUE(target->HasAlphaChannel());
        EXPECT_EQ(Samples(*target->AlphaChannel), Rows(3, std::vector<int>(4, 100)));
        EXPECT_FALSE(target->AlphaChannel->Full);
        // Sample 5 is the third byte of pixel 1, so the colour is checked apart from the alpha
        // value of 100.
        EXPECT_EQ(Samples(*target)[1][5], 40);
    }

    // The same size is a whole copy.
    auto source = Grey8({{1, 2, 3}, {4, 5, 6}});
    source->GetAlphaChannel()->Fill(255);
    auto copy = MakePicture(3, 2, pv8g);
    ResizeBitmapTo(*source, *copy, rfTriangle, {}, nullptr);
    EXPECT_EQ(Samples(*copy), (Rows{{1, 2, 3}, {4, 5, 6}}));
    ASSERT_TRUE(copy->HasAlphaChannel());
    EXPECT_TRUE(copy->AlphaChannel->Full);
}

TEST_F(ResampleToSizeTest, ResampleInPlaceScalesPictureAndAlpha)
{
    auto picture = Uniform(8, 6, pv24RGB, 200);
    picture->GetAlphaChannel()->Fill(255);
    ResampleInPlace(*picture, rfNone, 4, 3, {}, nullptr);
    EXPECT_EQ(picture->GetWidth(), 4);
    EXPECT_EQ(picture->GetHeight(), 3);
    // Four pixels of three bytes make the 12 samples in a row.
    EXPECT_EQ(Samples(*picture), Rows(3, std::vector<int>(12, 200)));
    ASSERT_TRUE(picture->HasAlphaChannel());
    EXPECT_EQ(picture->AlphaChannel->GetWidth(), 4);
    EXPECT_TRUE(picture->AlphaChannel->Full);

    // The function's result is not checked here; a width of 0 must simply leave the picture 4
    // pixels wide.
    ResampleInPlace(*picture, rfBicubic, 0, 3, {}, nullptr);
    EXPECT_EQ(picture->GetWidth(), 4);
}

}  // namespace
