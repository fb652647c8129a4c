/*
 * Checks the fast resampling functions against rows worked out by hand, or against a second path
 * that must give the same bytes. A test builds a source, makes a target whose size sets the scale,
 * calls the function and compares the samples of the target. Colour samples stand in the order
 * blue, green, red, three to a pixel. The fixture gives the library a temporary folder of its own
 * before each test.
 */
#include "imaging/fast_resampling.h"
#include "imaging/global_settings.h"
#include "tests/imaging/resampling_pictures.h"
#include "tests/imaging/support/library_context_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

class FastResamplingTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QTemporaryDir folder;
};

using Rows = std::vector<std::vector<int>>;

TEST_F(FastResamplingTest, EnlargingInterpolatesTowardsTheNextPixelAndTheLastTowardsItself)
{
    // Blue, green, red of two pixels; green falls by 49, and half of that rounds down.
    auto source = MakePicture(2, 1, pv24RGB);
    const std::uint8_t pixels[] = {10, 100, 200, 20, 51, 0};
    std::memcpy(source->Scanline(0), pixels, 6);
    auto target = MakePicture(4, 1, pv24RGB);
    // The four targets lie at 0, 0.5, 1 and 1.5 in the source. The second green is 100 - 24.5 =
    // 75.5, cut to 75; the fourth pixel has no right neighbour and repeats the last.
    ResampleFastLinear(*source, *target, nullptr, {});
    EXPECT_EQ(Samples(*target), (Rows{{10, 100, 200, 15, 75, 100, 20, 51, 0, 20, 51, 0}}));

    // Sixteen-bit samples need a wide product.
    auto words = Uniform(2, 1, pv16g, 0);
    const std::uint16_t white = 65535;
    std::memcpy(words->Scanline(0) + 2, &white, 2);
    auto wider = MakePicture(4, 1, pv16g);
    ResampleFastLinear16(*words, *wider, nullptr, {});
    // Half of 65535 is 32767.5, cut to 32767.
    EXPECT_EQ(Samples(*wider), (Rows{{0, 32767, 65535, 65535}}));
}

TEST_F(FastResamplingTest, ReducingAveragesRunsThatShareTheirEnds)
{
    // A run ends on the pixel the next one starts with: 4 columns to 2 give (10 + 20 + 60) / 3 =
    // 30, then 60 alone, and the last column's 200 is not used. In the second case each column
    // averages with its right neighbour, 15 and 30, the last stays 40, and the single target row
    // takes the first source row only.
    const struct {
        const char* what;
        Rows source;
        int width;
        int height;
        Rows expected;
    } cases[] = {
        {"columns 0 to 2, then 2 alone", {{10, 20, 60, 200}}, 2, 1, {{30, 60}}},
        {"a width kept at scale 1 still averages neighbours", {{10, 20, 40}, {30, 40, 80}}, 3, 1, {{15, 30, 40}}},
        {"one target pixel takes the first source pixel", {{10, 20, 60, 200}, {0, 0, 0, 0}}, 1, 1, {{10}}},
        {"rows average like columns", {{10}, {20}, {60}, {200}}, 1, 2, {{30}, {60}}},
    };
    for (const auto& c : cases) {
        auto source = Grey8(c.source);
        auto target = MakePicture(c.width, c.height, pv8g);
        ResampleFastLinear8(*source, *target, nullptr, {});
        EXPECT_EQ(Samples(*target), c.expected) << c.what;
    }
}

TEST_F(FastResamplingTest, AUniformPictureStaysUniformAndEmptyPicturesAreLeftAlone)
{
    for (const bool inFile : {false, true}) {
        // From 37 x 23 to 10 x 31 one direction shrinks while the other grows, so a rounding error
        // in either would push a sample off 77.
        auto source = Uniform(37, 23, pv24RGB, 77, inFile);
        auto target = MakePicture(10, 31, pv24RGB, inFile);
        ResampleFastLinear(*source, *target, nullptr, {});
        for (const auto& row : Samples(*target))
            EXPECT_EQ(std::set<int>(row.begin(), row.end()), std::set<int>{77}) << inFile;
    }
    auto empty = MakePicture(0, 0, pv24RGB);
    auto target = Uniform(3, 3, pv24RGB, 9);
    ResampleFastLinear(*empty, *target, nullptr, {});
    EXPECT_EQ(Samples(*target), Samples(*Uniform(3, 3, pv24RGB, 9)));
}

TEST_F(FastResamplingTest, EqualSizesCopyTheSource)
{
    auto source = MakePicture(5, 3, pv24RGB);
    // The values differ from pixel to pixel and reach 248 at most, so they fit a byte. The
    // averaging above blends neighbours even in a width kept at scale 1, so a picture of equal
    // size has to bypass it.
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < 15; ++i)
            source->Scanline(y)[i] = static_cast<std::uint8_t>(17 * i + 5 * y);
    auto target = MakePicture(5, 3, pv24RGB);
    ResampleFastLinear(*source, *target, nullptr, {});
    EXPECT_EQ(Samples(*target), Samples(*source));
}

TEST_F(FastResamplingTest, AReductionSharedOutAmongTheCoresGivesTheBytesOfThePassThatReportsProgress)
{
    // Without a progress event a picture made smaller in height is averaged row by row on all cores; with one, it
    // goes through the work picture on one. Both must give the same bytes.
    const struct {
        TPVPixelFormat format;
        int sourceWidth, sourceHeight, width, height;
    } cases[] = {
        {pv24RGB, 601, 403, 150, 100},  // a quarter, with columns of five and of four
        {pv24RGB, 333, 500, 700, 123},  // wider but lower
        {pv24RGB, 120, 300, 50, 300},   // the same height still averages rows
        {pv24RGB, 2000, 700, 3, 2},     // long runs
        {pv8g, 500, 400, 77, 130},     {pv16g, 300, 310, 41, 90},
    };
    for (const auto& c : cases) {
        auto source = MakePicture(c.sourceWidth, c.sourceHeight, c.format);
        // Bytes in use per row, so that the pattern fills two-byte grey samples as well and stays
        // off any padding.
        const int rowBytes = c.sourceWidth * (c.format == pv24RGB ? 3 : c.format == pv16g ? 2 : 1);
        for (int y = 0; y < c.sourceHeight; ++y)
            for (int i = 0; i < rowBytes; ++i)
                source->Scanline(y)[i] = static_cast<std::uint8_t>((i * 131 + y * 71 + i * y) % 251);
        auto shared = MakePicture(c.width, c.height, c.format);
        auto reported = MakePicture(c.width, c.height, c.format);
        // Does nothing: its presence alone selects the path through the work picture.
        const auto progress = [](void*, int) {};
        if (c.format == pv24RGB) {
            ResampleFastLinear(*source, *shared, nullptr, {});
            ResampleFastLinear(*source, *reported, nullptr, progress);
        } else if (c.format == pv8g) {
            ResampleFastLinear8(*source, *shared, nullptr, {});
            ResampleFastLinear8(*source, *reported, nullptr, progress);
        } else {
            ResampleFastLinear16(*source, *shared, nullptr, {});
            ResampleFastLinear16(*source, *reported, nullptr, progress);
        }
        EXPECT_EQ(Samples(*shared), Samples(*reported))
            << c.sourceWidth << " x " << c.sourceHeight << " to " << c.width << " x " << c.height;
    }
}

TEST_F(FastResamplingTest, ReportsProgressAfterEveryRowOfBothPasses)
{
    // Ten source rows and ten target rows give ten reports for each pass. The last one is 92, so a
    // caller can't wait for 100.
    auto source = Uniform(4, 10, pv8g, 1);
    auto target = MakePicture(2, 10, pv8g);
    std::vector<int> reported;
    ResampleFastLinear8(*source, *target, nullptr, [&](void*, int percent) { reported.push_back(percent); });
    ASSERT_EQ(reported.size(), 20u);
    EXPECT_EQ(reported.front(), 0);
    EXPECT_EQ(reported.back(), 92);  // Trunc(19 x 100 / 20.5)
}

TEST_F(FastResamplingTest, OneBitPicturesInterpolateIntoGreyOrAverageWhenBothWaysShrink)
{
    auto source = OneBit({{1, 0}});
    auto target = MakePicture(4, 2, pv24RGB);
    ResampleFastLinearMono(*source, *target, nullptr, {});
    const std::vector<int> row = {255, 255, 255, 127, 127, 127, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Samples(*target), (Rows{row, row}));

    // The lower right block holds rows and columns 1 to 3, five of whose nine pixels are set.
    auto checkers = OneBit({{1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}});
    auto small = MakePicture(2, 2, pv24RGB);
    ResampleFastLinearMono(*checkers, *small, nullptr, {});
    // In the other three blocks half of the bits are set, which gives 127; five of nine give 255 x
    // 5 / 9 = 141.7, cut to 141.
    EXPECT_EQ(Samples(*small), (Rows{{127, 127, 127, 127, 127, 127}, {127, 127, 127, 141, 141, 141}}));
}

TEST_F(FastResamplingTest, ProjectionKeepsThinLinesOfItsMode)
{
    Rows picture(4, std::vector<int>(16, 1));
    for (auto& row : picture)
        row[5] = 0;  // a black line one pixel wide
    auto source = OneBit(picture);
    auto black = MakePicture(4, 4, pv1g);
    // In black mode one black column among sixteen is enough to blacken a whole target column; in
    // white mode the same line vanishes.
    ProjectMonochrome(*source, *black, false, nullptr, {});
    for (const auto& row : Samples(*black))
        EXPECT_EQ(row, (std::vector<int>{1, 1, 0, 1}));
    auto white = MakePicture(4, 4, pv8g);
    ProjectMonochrome(*source, *white, true, nullptr, {});
    EXPECT_EQ(white->GetPixelFormat(), pv1g);
    for (const auto& row : Samples(*white))
        EXPECT_EQ(row, (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(FastResamplingTest, ProjectionOfColourCountsOnlyPixelsWhollyBelowOrAbove128)
{
    // Black mode gives 0 only when all three samples are below 128, white mode gives 1 only when
    // all three are above it. So 200, 200, 128 isn't white, and 0, 200, 0 is neither black in one
    // mode nor white in the other.
    const struct {
        std::uint8_t blue, green, red;
        int blackMode;
        int whiteMode;
    } cases[] = {
        {200, 200, 128, 1, 0},
        {127, 127, 127, 0, 0},
        {129, 129, 129, 1, 1},
        {0, 200, 0, 1, 0},
    };
    for (const auto& c : cases) {
        auto source = MakePicture(1, 1, pv24RGB);
        const std::uint8_t pixel[] = {c.blue, c.green, c.red};
        std::memcpy(source->Scanline(0), pixel, 3);
        for (const bool whiteMode : {false, true}) {
            auto target = MakePicture(1, 1, pv24RGB);
            ProjectToMonochrome(*source, *target, whiteMode, nullptr, {});
            ASSERT_EQ(target->GetPixelFormat(), pv1g);
            EXPECT_EQ(Samples(*target)[0][0], whiteMode ? c.whiteMode : c.blackMode)
                << int(c.blue) << " " << int(c.green) << " " << int(c.red) << " " << whiteMode;
        }
    }
}

TEST_F(FastResamplingTest, RectangleAveragingGivesGreyOfTheSetBits)
{
    const struct {
        const char* what;
        Rows source;
        // The corners stand as x1, y1, y2, x2, the order in which the call below takes them.
        int x1, y1, y2, x2;
        int width, height;
        std::vector<int> expected;  ///< The grey of each target pixel, row by row.
    } cases[] = {
        {"one of two bits, truncated", {{1, 0}}, 0, 0, 0, 1, 1, 1, {127}},
        {"the first column reaches one before the rectangle", {{1, 0, 0, 0}}, 1, 0, 0, 3, 1, 1, {85}},
        {"columns share their border", {{1, 1, 0, 0}}, 0, 0, 0, 3, 2, 1, {255, 85}},
        {"rows share their border", {{1}, {1}, {0}, {0}}, 0, 0, 3, 0, 1, 2, {255, 85}},
    };
    // Grey is 255 times the share of set bits: 1 of 2 gives 127 and 1 of 3 gives 85. Where two
    // target columns share a border, the first averages columns 0 and 1, the second columns 1 to
    // 3.
    for (const auto& c : cases) {
        auto source = OneBit(c.source);
        auto target = MakePicture(c.width, c.height, pv24RGB);
        ResampleRectAveraging(*source, c.x1, c.y1, *target, c.y2, c.x2);
        std::vector<int> grey;
        for (const auto& row : Samples(*target))
            for (std::size_t x = 0; x < row.size(); x += 3) {
                EXPECT_TRUE(row[x] == row[x + 1] && row[x] == row[x + 2]) << c.what;
                grey.push_back(row[x]);
            }
        EXPECT_EQ(grey, c.expected) << c.what;
    }
}

}  // namespace
