/*
 * Checks picture rotation at three levels: the shear routines, the nearest-pixel routines, and
 * RotatePicture, which picks one of them by mode, format and angle and turns the alpha channel as
 * well. Small pictures with known samples are rotated in place and read back as rows of integers,
 * then compared with worked values, with exact quarter turns built by Turned, or with the result
 * of another call. Since the source is overwritten, the expected rows are computed before the
 * rotation. Positive angles turn counter-clockwise.
 */
#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/rotation.h"
#include "imaging/shear_rotation.h"
#include "resampling_pictures.h"
#include "tests/imaging/support/library_context_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using Rows = std::vector<std::vector<int>>;

// Gives each test its own temporary folder and points the library settings at it. A failed
// assertion in SetUp keeps the test body from running.
class ShearRotationTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Settings().TemporaryFolder = folder.path() + "/";
    }

    // QTemporaryDir deletes the folder and its content on destruction, so a picture kept in a file
    // must not outlive the fixture.
    QTemporaryDir folder;
};

// Grey (1 + 37x + 91y) mod 256: every pixel of a small picture differs from the others.
std::unique_ptr<TPVBitmap> DistinctGrey(int width, int height, TPVPixelFormat format = pv8g, bool inFile = false)
{
    // A 4 x 3 picture holds 1 38 75 112, then 92 129 166 203, then 183 220 1 38; the worked rows
    // in the tests can be traced back to these. The format must have one byte per pixel.
    auto picture = MakePicture(width, height, format, inFile);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture->Scanline(y)[x] = static_cast<std::uint8_t>((1 + 37 * x + 91 * y) % 256);
    return picture;
}

// Blue, green, red of (1 + x + 16y, 101 + x + 16y, 201 + 7x + 16y), each mod 256.
std::unique_ptr<TPVBitmap> DistinctRGB(int width, int height, bool inFile = false)
{
    auto picture = MakePicture(width, height, pv24RGB, inFile);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture->Scanline(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<std::uint8_t>((1 + x + 16 * y) % 256);
            row[3 * x + 1] = static_cast<std::uint8_t>((101 + x + 16 * y) % 256);
            row[3 * x + 2] = static_cast<std::uint8_t>((201 + 7 * x + 16 * y) % 256);
        }
    }
    return picture;
}

// The pattern of bits (x^2 + 3y) mod 5 < 2, which no turn maps onto itself.
std::unique_ptr<TPVBitmap> DistinctBits(int width, int height)
{
    // For 4 x 3 the rows are 1100, 0000 and 1011.
    Rows rows(static_cast<std::size_t>(height), std::vector<int>(static_cast<std::size_t>(width)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = (x * x + 3 * y) % 5 < 2;
    return OneBit(rows);
}

// The samples after quarters counter-clockwise quarter turns, from the definition: target (x, y) of one turn is source
// (W - 1 - y, x). channels samples make one pixel.
Rows Turned(const Rows& rows, int quarters, int channels)
{
    Rows current = rows;
    // The double remainder brings negative counts into 0 to 3, so -1 becomes 3 turns.
    for (int q = 0; q < (quarters % 4 + 4) % 4; ++q) {
        const int height = static_cast<int>(current.size());
        // Needs at least one row. The width is counted in pixels, not samples, so that a pixel's
        // channels move together and keep their order.
        const int width = static_cast<int>(current[0].size()) / channels;
        Rows next(static_cast<std::size_t>(width), std::vector<int>(static_cast<std::size_t>(height * channels)));
        // Each pass swaps the sides: grey rows 1 38 75 and 92 129 166 become 75 166, then 38 129,
        // then 1 92.
        for (int y = 0; y < width; ++y)
            for (int x = 0; x < height; ++x)
                for (int c = 0; c < channels; ++c)
                    next[static_cast<std::size_t>(y)][static_cast<std::size_t>(x * channels + c)] =
                        current[static_cast<std::size_t>(x)][static_cast<std::size_t>((width - 1 - y) * channels + c)];
        current = next;
    }
    return current;
}

TEST_F(ShearRotationTest, ShearsGiveTheWorkedValues)
{
    // The three shears of small pictures, as they came out once every blend was rounded once.
    {
        auto grey = DistinctGrey(4, 3);
        // The third argument is the background level and the fourth the angle, while RotateShear24
        // takes the angle fourth and the background fifth. The types convert silently, so a mix-up
        // would compile.
        RotateShear8(*grey, true, 7, 30, {}, nullptr);
        EXPECT_EQ(Samples(*grey), (Rows{{7, 7, 60, 7, 7, 7},
                                        {19, 61, 132, 84, 21, 7},
                                        {0, 115, 192, 70, 36, 0},
                                        {81, 210, 247, 0, 8, 7},
                                        {7, 122, 16, 7, 7, 7}}));
    }
    {
        auto grey = DistinctGrey(4, 3);
        // With false nothing is blended: the expected rows hold only levels of the source and the
        // background 0, whereas true gives levels in between.
        RotateShear8(*grey, false, 0, -20, {}, nullptr);
        EXPECT_EQ(Samples(*grey), (Rows{{0, 92, 129, 38, 75, 112, 0, 0},
                                        {0, 183, 220, 166, 203, 0, 0, 0},
                                        {0, 0, 1, 38, 0, 0, 0, 0},
                                        {0, 0, 0, 0, 0, 0, 0, 0}}));
    }
    {
        auto rgb = DistinctRGB(3, 2, true);
        // Samples come as blue, green, red, so the background 0x1000FF shows up as 255, 0, 16.
        // This picture is also the one kept in a file.
        RotateShear24(*rgb, true, nullptr, -20, 0x1000FF, {});
        EXPECT_EQ(Samples(*rgb), (Rows{{255, 0, 16, 43, 84, 171, 88, 68, 142, 255, 0, 0, 255, 0, 16, 255, 0, 16},
                                       {255, 0, 16, 0, 141, 255, 0, 121, 233, 0, 147, 255, 247, 0, 3, 255, 0, 16},
                                       {255, 0, 16, 203, 26, 62, 77, 94, 183, 146, 57, 118, 240, 7, 30, 255, 0, 16},
                                       {255, 0, 16, 255, 0, 16, 255, 0, 16, 254, 1, 17, 255, 0, 16, 255, 0, 16}}));
    }
}

// A blend of a level with itself is that level: a uniform picture on a background of the same odd level stays
// uniform whatever the angle, in both depths.
TEST_F(ShearRotationTest, BlendingALevelWithItselfKeepsIt)
{
    for (const double angle : {30.0, -20.0, 7.5}) {
        SCOPED_TRACE(angle);
        auto grey = MakePicture(5, 4, pv8g, false);
        for (int y = 0; y < 4; ++y)
            std::fill_n(grey->Scanline(y), 5, std::uint8_t{7});
        RotateShear8(*grey, true, 7, angle, {}, nullptr);
        for (const auto& row : Samples(*grey))
            for (const int sample : row)
                ASSERT_EQ(sample, 7);

        auto rgb = MakePicture(5, 4, pv24RGB, false);
        for (int y = 0; y < 4; ++y)
            std::fill_n(rgb->Scanline(y), 15, std::uint8_t{101});
        // 0x65 is 101, the level of all three channels, so background and picture cannot be told
        // apart and any other sample is a rounding error.
        RotateShear24(*rgb, true, nullptr, angle, 0x656565, {});
        for (const auto& row : Samples(*rgb))
            for (const int sample : row)
                ASSERT_EQ(sample, 101);
    }
}

TEST_F(ShearRotationTest, WholeQuarterTurnsAreExactCopies)
{
    struct Case {
        double angle;
        int quarters;
    };
    // The second number is the equivalent count of counter-clockwise quarters: 450 is 360 + 90 and
    // gives 1, -90 gives 3, and -270 gives 1 again.
    for (const Case& c : {Case{90, 1}, Case{180, 2}, Case{270, 3}, Case{-90, 3}, Case{450, 1}, Case{-270, 1}}) {
        SCOPED_TRACE(c.angle);
        for (const bool inFile : {false, true}) {
            // The sides differ, so a turn that forgot to swap width and height would not match.
            auto rgb = DistinctRGB(3, 2, inFile);
            const Rows expected = Turned(Samples(*rgb), c.quarters, 3);
            RotateShear24(*rgb, true, nullptr, c.angle, 0xFFFFFF, {});
            EXPECT_EQ(Samples(*rgb), expected);
        }
        auto grey = DistinctGrey(3, 2);
        // Set beforehand to show that a whole quarter turn, which brings in no background, leaves
        // the flag alone.
        grey->Full = true;
        const Rows expected = Turned(Samples(*grey), c.quarters, 1);
        RotateShear8(*grey, true, 0, c.angle, {}, nullptr);
        EXPECT_EQ(Samples(*grey), expected);
        EXPECT_TRUE(grey->Full);
    }
}

TEST_F(ShearRotationTest, AlmostAQuarterTurnIsTheQuarterTurnOnAWiderCanvas)
{
    // 89.9999 keeps 89.999: one counter-clockwise quarter turn, then shears by -0.001 degrees, which move no pixel but
    // grow the canvas by two columns and a row.
    auto grey = DistinctGrey(4, 3);
    Rows expected = Turned(Samples(*grey), 1, 1);
    for (auto& row : expected)
        row.insert(row.end(), {0, 0});
    // The turned picture is 3 wide and 4 high, so with two more columns and one more row it
    // becomes 5 x 5. The added zeros are the background level passed below.
    expected.push_back({0, 0, 0, 0, 0});
    RotateShear8(*grey, false, 0, 89.9999, {}, nullptr);
    EXPECT_EQ(Samples(*grey), expected);
}

TEST_F(ShearRotationTest, AnglesAreTakenToThreeDecimalsOfOneTurn)
{
    // 400 is one full turn plus 40, so both calls must shear by the same angle.
    auto forty = DistinctRGB(5, 4);
    RotateShear24(*forty, true, nullptr, 40, 0, {});
    auto fourHundred = DistinctRGB(5, 4);
    RotateShear24(*fourHundred, true, nullptr, 400, 0, {});
    EXPECT_EQ(Samples(*fourHundred), Samples(*forty));

    // -100: one clockwise quarter turn, then -10 degrees.
    auto direct = DistinctRGB(5, 4);
    RotateShear24(*direct, true, nullptr, -100, 0, {});
    auto source = DistinctRGB(5, 4);
    // Rotate90CW24 writes into a second bitmap, unlike the shear routines, which replace the
    // picture they are given.
    TPVBitmap stepwise;
    Rotate90CW24(*source, stepwise);
    RotateShear24(stepwise, true, nullptr, -10, 0, {});
    EXPECT_EQ(Samples(*direct), Samples(stepwise));

    // 0.0004 still counts as a rotation, by 0 after three decimals: the picture stays as it was.
    auto tiny = DistinctRGB(5, 4);
    const Rows before = Samples(*tiny);
    RotateShear24(*tiny, true, nullptr, 0.0004, 0, {});
    EXPECT_EQ(Samples(*tiny), before);
}

TEST_F(ShearRotationTest, TheAlphaChannelAndPaletteStay)
{
    auto picture = DistinctGrey(4, 3, pv8p);
    picture->SetPaletteColor(5, 0x123456);
    picture->GetAlphaChannel()->Fill(200);
    RotateShear8(*picture, true, 0, 30, {}, nullptr);
    // Only the samples grow to the new canvas. The alpha channel keeps its old width of 4, so a
    // caller of RotateShear8 has to turn it separately, as RotatePicture does.
    EXPECT_EQ(picture->GetWidth(), 6);
    ASSERT_TRUE(picture->HasAlphaChannel());
    EXPECT_EQ(picture->AlphaChannel->GetWidth(), 4);
    TPVRGB colour;
    picture->GetPaletteColor(5, colour);
    // The palette entry was given as 0x123456 with red highest, and TPVRGB lists blue first.
    EXPECT_EQ(colour, (TPVRGB{0x56, 0x34, 0x12}));
}

TEST_F(ShearRotationTest, ProgressRunsOverTheThreeShears)
{
    // The 4 x 3 picture at 30 degrees: H 3, W1 6 and H2 5, so 14 steps.
    std::vector<int> values;
    const TPVProgressEvent record = [&](void*, int percent) { values.push_back(percent); };
    auto rgb = DistinctRGB(4, 3);
    RotateShear24(*rgb, true, nullptr, 30, 0, record);
    std::vector<int> expected;
    // Step i reports i * 100 / 14 in integers: 0, 7, 14, 21 and so on up to 92, so 100 is never
    // reported. The check for repeats mirrors a rule that a value is not sent twice, though these
    // 14 values all differ.
    for (int i = 0; i < 14; ++i)
        if (expected.empty() || expected.back() != i * 100 / 14)
            expected.push_back(i * 100 / 14);
    EXPECT_EQ(values, expected);

    values.clear();
    auto grey = DistinctGrey(4, 3);
    RotateShear8(*grey, true, 0, 30, record, nullptr);
    // Only the number of calls is checked here; the list was cleared above so that the colour run
    // does not count.
    EXPECT_EQ(values.size(), 14u);
}

TEST_F(ShearRotationTest, OneBitPicturesTurnByNearestPixelWithTheBackgroundBit)
{
    // The background is a set bit only when red, green and blue are all non-zero.
    auto white = DistinctBits(4, 3);
    RotateShear24(*white, true, nullptr, 30, 0x010101, {});
    EXPECT_EQ(Samples(*white), (Rows{{1, 0, 0, 0}, {1, 1, 1, 0}, {0, 0, 0, 0}, {1, 1, 1, 0}}));
    auto black = DistinctBits(4, 3);
    // Green is 0 in 0x0100FF, so the background bit is clear. The two results differ only at the
    // bottom left, the one target pixel that no source pixel reaches.
    RotateShear24(*black, true, nullptr, 30, 0x0100FF, {});
    EXPECT_EQ(Samples(*black), (Rows{{1, 0, 0, 0}, {1, 1, 1, 0}, {0, 0, 0, 0}, {0, 1, 1, 0}}));
}

TEST_F(ShearRotationTest, NearestPixelRotation)
{
    struct Case {
        double angle;
        Rows expected;
    };
    // The background 9 is not a level of either source picture, so each 9 marks a target pixel
    // without a source.
    const Case cases[] = {
        {30, {{38, 75, 75, 112}, {1, 38, 38, 75}, {92, 129, 129, 166}, {9, 183, 183, 220}}},
        {-45, {{9, 1, 1, 9}, {92, 38, 38, 9}, {129, 75, 75, 9}, {9, 203, 203, 149}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        // The rows for 30 degrees were worked from a 4 x 3 picture, those for -45 from a 5 x 2
        // one; a new case needs its size chosen here.
        auto grey = c.angle == 30 ? DistinctGrey(4, 3) : DistinctGrey(5, 2);
        RotateBitmap8(*grey, 9, c.angle);
        EXPECT_EQ(Samples(*grey), c.expected);
    }

    // The exact angles are exact turns, for bits past a byte too.
    struct Exact {
        double angle;
        int quarters;
    };
    for (const Exact& e : {Exact{90, 1}, Exact{-90, 3}, Exact{270, 3}, Exact{180, 2}, Exact{-180, 2}}) {
        SCOPED_TRACE(e.angle);
        // Ten bits take two bytes a row, so an error in stepping from one byte to the next would
        // show.
        auto bits = DistinctBits(10, 3);
        const Rows expectedBits = Turned(Samples(*bits), e.quarters, 1);
        // Here the background bit comes before the callback and the angle last. It is set, so a
        // background pixel slipping into an exact turn could show up.
        RotateBitmap1(*bits, true, {}, e.angle);
        EXPECT_EQ(Samples(*bits), expectedBits);
        auto grey = DistinctGrey(3, 2);
        const Rows expectedGrey = Turned(Samples(*grey), e.quarters, 1);
        RotateBitmap8(*grey, 0, e.angle);
        EXPECT_EQ(Samples(*grey), expectedGrey);
    }

    // The truncated cosine would leave a one-pixel picture no pixel at all.
    auto dot = DistinctGrey(1, 1);
    RotateBitmap8(*dot, 0, 0.001);
    EXPECT_EQ(dot->GetWidth(), 1);
    EXPECT_EQ(dot->GetHeight(), 1);
}

TEST_F(ShearRotationTest, RoutinesLeaveOtherFormatsAlone)
{
    // 24-bit pictures must pass unchanged through the 8-bit and 1-bit routines.
    auto rgb = DistinctRGB(4, 3);
    const Rows rgbBefore = Samples(*rgb);
    RotateShear8(*rgb, true, 0, 30, {}, nullptr);
    RotateBitmap8(*rgb, 0, 30);
    RotateBitmap1(*rgb, false, {}, 30);
    EXPECT_EQ(Samples(*rgb), rgbBefore);

    // 16-bit grey fits neither shear routine. A 4 x 3 picture turned by 30 degrees would have
    // grown, so an unchanged width shows that nothing was done.
    auto grey16 = MakePicture(4, 3, pv16g);
    RotateShear24(*grey16, true, nullptr, 30, 0, {});
    RotateShear8(*grey16, true, 0, 30, {}, nullptr);
    EXPECT_EQ(grey16->GetWidth(), 4);

    // One target serves both calls, and it stays empty only if neither writes to it.
    TPVBitmap target;
    Rotate90CW24(*grey16, target);
    Rotate90CW8(*rgb, target);
    EXPECT_TRUE(target.IsEmpty());
}

TEST_F(ShearRotationTest, PicturesChooseTheirRotationByModeFormatAndAngle)
{
    // Through the chosen routine directly, for the picture and for its alpha channel.
    struct Case {
        const char* name;
        TPVPixelFormat format;
        int mode;
        double angle;
        // Turns the picture and a separate copy of its alpha channel with the routines
        // RotatePicture should choose for the case.
        std::function<void(TPVBitmap&, TPVBitmap&)> expected;
    };
    // The lambdas below capture nothing and repeat this value as a literal, so both must be
    // changed together. The alpha channel takes background 0 instead, which makes the uncovered
    // corners transparent.
    const std::uint32_t white = 0xFFFFFF;
    const Case cases[] = {
        {"plain", pv24RGB, 0, 30,
         [](TPVBitmap& p, TPVBitmap& a) {
             RotateNearest(p, 0xFFFFFF, nullptr, {}, 30);
             RotateNearest(a, 0, nullptr, {}, 30);
         }},
        {"grey takes the plain one", pv8g, 1, 30,
         [](TPVBitmap& p, TPVBitmap& a) {
             // Mode 1 shears a 24-bit picture, but an 8-bit grey one goes to the nearest-pixel
             // routine.
             RotateNearest(p, 0xFFFFFF, nullptr, {}, 30);
             RotateNearest(a, 0, nullptr, {}, 30);
         }},
        {"bicubic", pv24RGB, 3, 30,
         [](TPVBitmap& p, TPVBitmap& a) {
             RotateFiltered(p, 0xFFFFFF, 3, nullptr, {}, 30);
             RotateSmooth8(a, 0, 3, 30);
         }},
        {"bicubic by quarters shears", pv24RGB, 3, -90,
         [](TPVBitmap& p, TPVBitmap& a) {
             // At whole quarters the shears copy pixels exactly, so even the bicubic mode goes
             // through them.
             RotateShear24(p, true, nullptr, -90, 0xFFFFFF, {});
             RotateShear8(a, true, 0, -90, {}, nullptr);
         }},
        {"shears", pv24RGB, 1, 30,
         [](TPVBitmap& p, TPVBitmap& a) {
             RotateShear24(p, true, nullptr, 30, 0xFFFFFF, {});
             RotateShear8(a, true, 0, 30, {}, nullptr);
         }},
        {"one bit", pv1g, 2, 30,
         [](TPVBitmap& p, TPVBitmap& a) {
             // The white background becomes a set bit, and the 8-bit alpha channel needs the 8-bit
             // routine.
             RotateBitmap1(p, true, {}, 30);
             RotateBitmap8(a, 0, 30);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called twice per case and must give identical pictures, since one goes through
        // RotatePicture and the other through the routines directly.
        auto make = [&] {
            auto picture = c.format == pv1g   ? DistinctBits(10, 6)
                           : c.format == pv8g ? DistinctGrey(10, 6)
                                              : DistinctRGB(10, 6);
            picture->GetAlphaChannel()->AssignImage(*DistinctGrey(10, 6));
            return picture;
        };
        auto picture = make();
        RotatePicture(*picture, c.angle, c.mode, white, {}, nullptr);
        auto expectedPicture = make();
        TPVBitmap expectedAlpha;
        // Copied out first, so that the alpha channel is turned on its own, whatever the picture's
        // routine does to the picture.
        expectedAlpha.Assign(*expectedPicture->AlphaChannel);
        c.expected(*expectedPicture, expectedAlpha);
        EXPECT_EQ(Samples(*picture), Samples(*expectedPicture));
        ASSERT_TRUE(picture->HasAlphaChannel());
        EXPECT_EQ(Samples(*picture->AlphaChannel), Samples(expectedAlpha));
    }

    // A quarter turn of a 3 x 2 picture by shears is the exact counter-clockwise turn, alpha channel alike.
    auto picture = DistinctRGB(3, 2);
    picture->GetAlphaChannel()->AssignImage(*DistinctGrey(3, 2));
    const Rows expected = Turned(Samples(*picture), 1, 3);
    const Rows expectedAlpha = Turned(Samples(*picture->AlphaChannel), 1, 1);
    RotatePicture(*picture, 90, 1, white, {}, nullptr);
    EXPECT_EQ(Samples(*picture), expected);
    EXPECT_EQ(Samples(*picture->AlphaChannel), expectedAlpha);
}

}  // namespace
