/*
 * Tests resampling from the inside out: first the lists of weighted source pixels, then the kernel
 * values behind them, then whole pictures in one-bit, grey, palette and colour formats.
 * Whole-picture results are compared with hand-worked rows, with a floating-point interpolation,
 * or with a slow two-pass sum that uses the same contribution lists. The lists are thus trusted by
 * the two-pass comparison and must be pinned by their own test. Colour samples are read in blue,
 * green, red order, three to a pixel.
 */
#include "imaging/fast_resampling.h"
#include "imaging/filtered_resampling.h"
#include "imaging/global_settings.h"
#include "tests/imaging/resampling_pictures.h"
#include "tests/imaging/support/library_context_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

namespace {

// The temporary folder is a member of the fixture, so it outlives the pictures that a test body
// holds as locals, including those kept in a file, and is removed only after they are gone.
class FilteredResamplingTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QTemporaryDir folder;
};

using Rows = std::vector<std::vector<int>>;

// The same eight filters have their kernel values checked below. The bilinear, bicubic and
// projection filters are not listed here and have cases of their own.
constexpr TResampleFilter kTableFilters[] = {rfTriangle, rfHermite,  rfBell,    rfBSpline,
                                             rfLanczos3, rfMitchell, rfNearest, rfLinear};

// The seed fixes the bytes, so an in-memory and an in-file picture made with the same size and
// seed have identical content. Tests rely on this to compare the two kinds of storage. Only the 3
// * width sample bytes of a row are written, not any padding after them.
std::unique_ptr<TPVBitmap> RandomColour(int width, int height, unsigned seed, bool inFile = false)
{
    auto picture = MakePicture(width, height, pv24RGB, inFile);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture->Scanline(y);
        for (int i = 0; i < 3 * width; ++i)
            row[i] = static_cast<std::uint8_t>(random());
    }
    return picture;
}

TEST_F(FilteredResamplingTest, ContributionsPutTheEndsOnTheEndsAndMirrorAtTheEdges)
{
    // Target i lies at i * (2 - 1) / (5 - 1) in the source, so the first and last pixels coincide.
    // Target 1 lies at 0.25 and gets 0.75 * 256 = 192 and 0.25 * 256 = 64. Pixels of zero weight
    // are left out of the list, hence the single entry at either end.
    const auto enlarge = BuildContributions(2, 5, rfTriangle);
    ASSERT_EQ(enlarge.size(), 5u);
    auto pairs = [](const std::vector<TResampleContribution>& list) {
        std::vector<std::pair<int, int>> result;
        for (const auto& entry : list)
            result.emplace_back(entry.Pixel, entry.Weight);
        return result;
    };
    using Pairs = std::vector<std::pair<int, int>>;
    EXPECT_EQ(pairs(enlarge[0]), (Pairs{{0, 256}}));
    EXPECT_EQ(pairs(enlarge[1]), (Pairs{{0, 192}, {1, 64}}));
    EXPECT_EQ(pairs(enlarge[4]), (Pairs{{1, 256}}));

    // B-spline weights 1/6, 2/3, 1/6: outside the row they come back from inside it.
    const auto spline = BuildContributions(5, 5, rfBSpline);
    // Rounded to 8 fraction bits the weights are 43, 171 and 43, which add up to 257 and not 256.
    // A pass must therefore divide by the sum of the weights. The mirroring differs by side: pixel
    // -1 comes back as 1, but pixel 5 comes back as 4.
    EXPECT_EQ(pairs(spline[0]), (Pairs{{1, 43}, {0, 171}, {1, 43}}));
    EXPECT_EQ(pairs(spline[4]), (Pairs{{3, 43}, {4, 171}, {4, 43}}));

    // Reducing widens the kernel by the scale: 9 to 3 (scale 1/4) takes weights of k(d / 4) / 4.
    const auto reduce = BuildContributions(9, 3, rfTriangle);
    // Target 1 is centred on pixel 4, which gets 256 / 4 = 64. Pixel 1 is 3 away: k(0.75) is 0.25,
    // and 0.25 / 4 * 256 gives 16. Pixels 0 and 8 would weigh 0 and are absent.
    EXPECT_EQ(pairs(reduce[1]), (Pairs{{1, 16}, {2, 32}, {3, 48}, {4, 64}, {5, 48}, {6, 32}, {7, 16}}));
}

TEST_F(FilteredResamplingTest, KernelsHaveTheirStatedValues)
{
    // The points are chosen on different pieces of each kernel and on its borders. Bell, for
    // instance, gives 0.75 - 0.25² = 0.6875 near the centre and 0.5 * (1 - 1.5)² = 0.125 further
    // out. The nearest kernel is open at -0.5 and closed at 0.5, so a pixel exactly halfway is
    // counted on one side only.
    const struct {
        TResampleFilter filter;
        double x;
        double value;
    } cases[] = {
        {rfTriangle, 0.25, 0.75},   {rfHermite, 0.5, 0.5},       {rfBell, 0.25, 0.6875}, {rfBell, 1.0, 0.125},
        {rfBSpline, 0.0, 2.0 / 3},  {rfBSpline, 1.5, 1.0 / 48},  {rfLanczos3, 0.0, 1.0}, {rfLanczos3, 1.0, 0.0},
        {rfMitchell, 0.0, 8.0 / 9}, {rfMitchell, 1.0, 1.0 / 18}, {rfNearest, -0.5, 0.0}, {rfNearest, 0.5, 1.0},
        {rfLinear, -1.0, 0.0},      {rfLinear, -0.25, 0.75},     {rfLanczos3, 3.0, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ResampleKernel(c.filter, c.x), c.value, 1e-15) << int(c.filter) << " at " << c.x;
    // This is sinc(0.5) * sinc(0.5 / 3), a point where neither factor is 0 or 1.
    EXPECT_NEAR(ResampleKernel(rfLanczos3, 0.5), 0.6079271018540267, 1e-15);
}

TEST_F(FilteredResamplingTest, EnlargingARowWithTheTriangleInterpolates)
{
    auto source = Grey8({{0, 200}});
    auto target = MakePicture(5, 1, pv8g);
    ResampleKeepingAlpha(*source, *target, rfTriangle);
    EXPECT_EQ(Samples(*target), (Rows{{0, 50, 100, 150, 200}}));

    auto bits = OneBit({{1, 0}});
    auto grey = MakePicture(5, 1, pv24RGB);
    ResampleMonochrome(*bits, *grey, rfTriangle);
    // A set bit counts as 255. The quotients are truncated, not rounded: 255 * 192 / 256 is
    // 191.25, and the middle 127.5 becomes 127.
    EXPECT_EQ(Samples(*grey), (Rows{{255, 255, 255, 191, 191, 191, 127, 127, 127, 63, 63, 63, 0, 0, 0}}));
}

TEST_F(FilteredResamplingTest, AUniformPictureStaysUniformUnderEveryFilter)
{
    // Weights whose rounded sum misses 256 would shift a flat picture by a level or more if they
    // were not divided out. Collecting the samples in a set shows any stray level at once, and
    // 40000 also needs the full unsigned 16-bit range.
    for (const TResampleFilter filter : kTableFilters) {
        const struct {
            TPVPixelFormat format;
            int value;
        } pictures[] = {{pv24RGB, 201}, {pv8g, 17}, {pv16g, 40000}};
        for (const auto& [format, value] : pictures) {
            auto source = Uniform(41, 29, format, value);
            auto target = MakePicture(9, 13, format);
            ResampleWithFilter(*source, *target, nullptr, nullptr, {}, filter);
            std::set<int> seen;
            for (const auto& row : Samples(*target))
                seen.insert(row.begin(), row.end());
            EXPECT_EQ(seen, std::set<int>{value}) << int(filter) << " format " << int(format);
        }
    }
}

// A plain reference: linear interpolation in doubles with the first and last pixels on the first and last pixels.
double LinearReference(const std::vector<std::vector<double>>& plane, double x, double y)
{
    // The left neighbour stops at the last pixel but one, so that x0 + 1 stays inside the plane.
    // At x = 6 of 7 columns, x0 is 5 and the fraction becomes 1, which yields the last pixel
    // exactly. The plane needs at least two rows and two columns.
    const int x0 = std::min(static_cast<int>(x), static_cast<int>(plane[0].size()) - 2);
    const int y0 = std::min(static_cast<int>(y), static_cast<int>(plane.size()) - 2);
    const double fx = x - x0;
    const double fy = y - y0;
    return (1 - fy) * ((1 - fx) * plane[y0][x0] + fx * plane[y0][x0 + 1]) +
           fy * ((1 - fx) * plane[y0 + 1][x0] + fx * plane[y0 + 1][x0 + 1]);
}

TEST_F(FilteredResamplingTest, EnlargingWithTheTriangleMatchesPlainLinearInterpolation)
{
    const int width = 7;
    const int height = 5;
    auto source = RandomColour(width, height, 5);
    auto target = MakePicture(20, 13, pv24RGB);
    ResampleWithFilter(*source, *target, nullptr, nullptr, {}, rfTriangle);
    const auto sourceRows = Samples(*source);
    const auto targetRows = Samples(*target);
    int worst = 0;
    for (int channel = 0; channel < 3; ++channel) {
        std::vector<std::vector<double>> plane(height, std::vector<double>(width));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                plane[y][x] = sourceRows[y][3 * x + channel];
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 20; ++x) {
                // Target column 19 maps to source column 6 and target row 12 to source row 4, the
                // same end-on-end placement that the contribution lists use.
                const double expected = LinearReference(plane, x * (width - 1) / 19.0, y * (height - 1) / 12.0);
                worst = std::max(worst,
                                 static_cast<int>(std::lround(std::fabs(targetRows[y][3 * x + channel] - expected))));
            }
    }
    // Weights of 8 fraction bits and a truncation in each pass.
    EXPECT_LE(worst, 2);
}

// The two passes written out plainly from the contribution lists, channel by channel, in the order the rules give.
Rows PlainTwoPass(const Rows& source, int width, int targetWidth, int targetHeight, TResampleFilter filter)
{
    const int height = static_cast<int>(source.size());
    const auto columns = BuildContributions(width, targetWidth, filter);
    const auto rows = BuildContributions(height, targetHeight, filter);
    auto clampIndex = [](int index, int size) { return std::clamp(index, 0, size - 1); };
    Rows work(height, std::vector<int>(3 * targetWidth));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < targetWidth; ++x)
            for (int channel = 0; channel < 3; ++channel) {
                int sum = 0;
                int total = 0;
                for (const auto& entry : columns[x]) {
                    sum += entry.Weight * source[y][3 * clampIndex(entry.Pixel, width) + channel];
                    total += entry.Weight;
                }
                // The clamp must come before the value is stored: kernels with negative lobes can
                // push a sum below 0 or above 255. A list whose weights cancel out is divided by
                // 256 instead of zero.
                work[y][3 * x + channel] = std::clamp(sum / (total == 0 ? 256 : total), 0, 255);
            }
    Rows result(targetHeight, std::vector<int>(3 * targetWidth));
    for (int y = 0; y < targetHeight; ++y)
        for (int s = 0; s < 3 * targetWidth; ++s) {
            int sum = 0;
            int total = 0;
            for (const auto& entry : rows[y]) {
                sum += entry.Weight * work[clampIndex(entry.Pixel, height)][s];
                total += entry.Weight;
            }
            // With a zero weight total this pass differs from the first one, because the sum is
            // shifted as an unsigned number. A sum of -256 becomes 0xFFFFFF after the shift and
            // ends as 255, where the column pass would give -256 / 256 = -1 and so 0.
            result[y][s] = total == 0
                               ? static_cast<int>(std::min<std::uint32_t>(static_cast<std::uint32_t>(sum) >> 8, 255))
                               : std::clamp(sum / total, 0, 255);
        }
    return result;
}

TEST_F(FilteredResamplingTest, TheColourPassesGiveWhatThePlainSumsGive)
{
    // The sizes mix reductions, enlargements, a change of a single pixel each way and a very tall
    // source. Each case runs from memory and from a file, and both must equal the plain sums to
    // the last digit.
    const struct {
        TResampleFilter filter;
        int width, height, targetWidth, targetHeight;
    } cases[] = {
        {rfLanczos3, 203, 61, 64, 19}, {rfMitchell, 203, 61, 64, 19}, {rfBSpline, 97, 40, 211, 77},
        {rfLanczos3, 30, 30, 97, 101}, {rfBell, 64, 9, 63, 8},        {rfHermite, 11, 500, 5, 7},
    };
    for (const auto& c : cases) {
        for (const bool inFile : {false, true}) {
            auto source = RandomColour(c.width, c.height, c.width * 7 + c.targetWidth, inFile);
            auto target = MakePicture(c.targetWidth, c.targetHeight, pv24RGB);
            ResampleWithFilter(*source, *target, nullptr, nullptr, {}, c.filter);
            EXPECT_EQ(Samples(*target),
                      PlainTwoPass(Samples(*source), c.width, c.targetWidth, c.targetHeight, c.filter))
                << int(c.filter) << " " << c.width << "x" << c.height << " in file " << inFile;
        }
    }
}

TEST_F(FilteredResamplingTest, LanczosOvershootIsClampedAtBothEnds)
{
    // The step from black to white lies at source position 5.5, and 5.5 * 30 / 11 is 15. Targets
    // 14 to 16 belong to the transition and are left unchecked; away from it, ringing of up to 10
    // levels is accepted.
    auto source = Grey8({{0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255}});
    auto target = MakePicture(31, 1, pv8g);
    ResampleKeepingAlpha(*source, *target, rfLanczos3);
    const auto row = Samples(*target)[0];
    // The edge lies at target 15: beside it the kernel's lobes overshoot, and further out they ring.
    for (const int x : {12, 13})
        EXPECT_EQ(row[x], 0) << x;
    for (const int x : {17, 18, 19})
        EXPECT_EQ(row[x], 255) << x;
    for (int x = 0; x < 14; ++x)
        EXPECT_LE(row[x], 10) << "no dark overshoot wraps round to white, at " << x;
    for (int x = 17; x < 31; ++x)
        EXPECT_GE(row[x], 245) << "no bright overshoot wraps round to black, at " << x;
}

TEST_F(FilteredResamplingTest, BandsOnSeveralThreadsGiveWhatOneThreadGives)
{
    // A source in a temporary file is read on one thread; in memory on one per core, even when some get no rows.
    for (const int height : {1, 2, 3, 10, 97}) {
        auto inMemory = RandomColour(23, height, height);
        auto inFile = RandomColour(23, height, height, true);
        auto threaded = MakePicture(11, 7, pv24RGB);
        auto single = MakePicture(11, 7, pv24RGB);
        // Heights below the number of cores leave some bands without rows, and a filter that
        // reaches past a band's border shows whether neighbouring rows are read correctly.
        ResampleWithFilter(*inMemory, *threaded, nullptr, nullptr, {}, rfMitchell);
        ResampleWithFilter(*inFile, *single, nullptr, nullptr, {}, rfMitchell);
        EXPECT_EQ(Samples(*threaded), Samples(*single)) << height;
    }
}

TEST_F(FilteredResamplingTest, ProgressEndsJustBelowAHundred)
{
    auto source = RandomColour(10, 10, 1);
    auto target = MakePicture(10, 10, pv24RGB);
    std::vector<int> reported;
    ResampleWithFilter(
        *source, *target, nullptr, nullptr, [&](void*, int percent) { reported.push_back(percent); }, rfTriangle);
    ASSERT_FALSE(reported.empty());
    // No closing 100 is sent, so a caller that waits for it would never see the end.
    EXPECT_EQ(reported.back(), 97);
    // Sorted and free of repeats together mean that the reported values strictly rise.
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(std::set<int>(reported.begin(), reported.end()).size(), reported.size()) << "only changes are reported";
}

TEST_F(FilteredResamplingTest, OnePixelFillsAndAnEmptySourceLeavesTheTarget)
{
    // A one-pixel source has no distance between its first and last pixel to scale by, so its
    // colour is expected in every target pixel, even with a wide kernel.
    auto dot = MakePicture(1, 1, pv24RGB);
    const std::uint8_t blueGreenRed[] = {30, 60, 90};
    std::memcpy(dot->Scanline(0), blueGreenRed, 3);
    auto target = MakePicture(3, 2, pv24RGB);
    ResampleWithFilter(*dot, *target, nullptr, nullptr, {}, rfLanczos3);
    const std::vector<int> row = {30, 60, 90, 30, 60, 90, 30, 60, 90};
    EXPECT_EQ(Samples(*target), (Rows{row, row}));

    // The target still holds the fill from the step above, which is what makes an untouched
    // picture recognisable.
    auto empty = MakePicture(0, 0, pv24RGB);
    ResampleWithFilter(*empty, *target, nullptr, nullptr, {}, rfLanczos3);
    EXPECT_EQ(Samples(*target), (Rows{row, row}));
}

TEST_F(FilteredResamplingTest, InterpolatingFiltersResampleAPalettePictureInColour)
{
    // A palette picture is resampled in colour, and its target becomes colour.
    auto indexed = MakePicture(4, 2, pv8p);
    indexed->SetPaletteColor(1, 0x102030);
    std::memset(indexed->Scanline(0), 1, 4);
    std::memset(indexed->Scanline(1), 1, 4);
    auto indexedTarget = MakePicture(2, 1, pv8p);
    ResampleWithFilter(*indexed, *indexedTarget, nullptr, nullptr, {}, rfBilinear);
    ASSERT_EQ(indexedTarget->GetPixelFormat(), pv24RGB);
    EXPECT_EQ(Samples(*indexedTarget), (Rows{{0x30, 0x20, 0x10, 0x30, 0x20, 0x10}}));
}

TEST_F(FilteredResamplingTest, NearestCopiesBitsAtTheirPositionsAndHandsThePaletteOn)
{
    // Doubling the width repeats each source bit once, and the target's second row repeats the
    // only source row.
    auto bits = OneBit({{1, 0, 1, 1, 0}});
    auto ten = MakePicture(10, 2, pv1g);
    std::vector<int> reported;
    ResampleNearest(bits.get(), ten.get(), nullptr, [&](void*, int percent) { reported.push_back(percent); });
    const std::vector<int> row = {1, 1, 0, 0, 1, 1, 1, 1, 0, 0};
    EXPECT_EQ(Samples(*ten), (Rows{row, row}));
    EXPECT_EQ(reported, (std::vector<int>{0, 40}));

    auto indexed = MakePicture(2, 2, pv8p);
    // The new target gets entry 7 only through the resampling call. Without the palette its copied
    // indices would be right but would show other colours.
    indexed->SetPaletteColor(7, 0xABCDEF);
    indexed->Scanline(0)[1] = 7;
    auto larger = MakePicture(4, 3, pv8p);
    ResampleNearest(indexed.get(), larger.get(), nullptr, {});
    EXPECT_EQ(Samples(*larger)[0], (std::vector<int>{0, 0, 7, 7}));
    TPVRGB colour;
    larger->GetPaletteColor(7, colour);
    EXPECT_EQ(colour, (TPVRGB{0xEF, 0xCD, 0xAB}));

    // A target of another depth is not written past its rows.
    auto grey = Uniform(4, 3, pv8g, 5);
    ResampleNearest(RandomColour(2, 2, 1).get(), grey.get(), nullptr, {});
    EXPECT_EQ(Samples(*grey), Samples(*Uniform(4, 3, pv8g, 5)));
}

TEST_F(FilteredResamplingTest, OneBitSourcesDispatchByFilter)
{
    // Each target pixel covers four source bits: 1111 and 0111. With rfProjectBW a single 0
    // decides the group, giving 1 and 0; with rfProjectWB a single 1 does, giving 1 and 1.
    auto line = OneBit({{1, 1, 1, 1, 0, 1, 1, 1}});
    auto projected = MakePicture(2, 1, pv1g);
    ResampleMonochrome(*line, *projected, rfProjectBW);
    EXPECT_EQ(Samples(*projected), (Rows{{1, 0}}));
    ResampleMonochrome(*line, *projected, rfProjectWB);
    EXPECT_EQ(Samples(*projected), (Rows{{1, 1}}));

    auto fast = MakePicture(2, 1, pv24RGB);
    auto bicubic = MakePicture(2, 1, pv24RGB);
    ResampleFastLinearMono(*line, *fast, nullptr, {});
    // For a one-bit source the bicubic filter is expected to take the fast linear route, so the
    // two results must be identical and not merely close.
    ResampleMonochrome(*line, *bicubic, rfBicubic);
    EXPECT_EQ(Samples(*bicubic), Samples(*fast));
}

}  // namespace
