#include "imaging/filtered_resampling.h"
#include "imaging/global_settings.h"
#include "imaging/interpolated_resampling.h"
#include "imaging/library_context.h"
#include "resampling_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

namespace {

using Rows = std::vector<std::vector<int>>;

constexpr int kBilinear = 0;
constexpr int kBicubic = 1;

// A picture of 8 or 16 bits a sample (pv8g, pv24RGB, pv16g, pvRGB48) from rows of samples.
std::unique_ptr<TPVBitmap> FromRows(const Rows& rows, TPVPixelFormat format)
{
    const int channels = format == pv24RGB || format == pvRGB48 ? 3 : 1;
    const bool words = format == pv16g || format == pvRGB48;
    auto picture = MakePicture(static_cast<int>(rows[0].size()) / channels, static_cast<int>(rows.size()), format);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        std::uint8_t* row = picture->Scanline(static_cast<int>(y));
        for (std::size_t i = 0; i < rows[y].size(); ++i) {
            if (words) {
                const auto word = static_cast<std::uint16_t>(rows[y][i]);
                std::memcpy(row + 2 * i, &word, 2);
            } else {
                row[i] = static_cast<std::uint8_t>(rows[y][i]);
            }
        }
    }
    return picture;
}

Rows Words(TPVBitmap& picture, int channels)
{
    Rows rows;
    for (int y = 0; y < picture.GetHeight(); ++y) {
        const std::uint8_t* row = picture.Scanline(y);
        std::vector<int> values(static_cast<std::size_t>(picture.GetWidth()) * channels);
        for (std::size_t i = 0; i < values.size(); ++i) {
            std::uint16_t word;
            std::memcpy(&word, row + 2 * i, 2);
            values[i] = word;
        }
        rows.push_back(values);
    }
    return rows;
}

std::unique_ptr<TPVBitmap> Random(int width, int height, TPVPixelFormat format, unsigned seed)
{
    auto picture = MakePicture(width, height, format);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture->Scanline(y);
        for (int i = 0; i < picture->GetRowLen(); ++i)
            row[i] = static_cast<std::uint8_t>(random());
    }
    return picture;
}

Rows Resampled(TPVBitmap& source, int width, int height, int mode, TPVBitmap* alpha = nullptr)
{
    auto target = MakePicture(width, height, source.GetPixelFormat());
    const TPVPixelFormat format = source.GetPixelFormat();
    if (format == pv16g || format == pvRGB48) {
        EXPECT_TRUE(ResampleInterpolated16(source, *target, nullptr, {}, mode));
        return Words(*target, format == pvRGB48 ? 3 : 1);
    }
    EXPECT_TRUE(ResampleInterpolated(source, *target, alpha, nullptr, {}, mode));
    return Samples(*target);
}

}  // namespace

TEST(InterpolatedResamplingTest, HalvingGivesTheMeanOfEachBlockRoundedHalfToEven)
{
    // Blocks whose means are 0.5, 1.5, 2.5 and 2.75.
    const Rows grey{{0, 0, 1, 1, 2, 2, 2, 3}, {1, 1, 2, 2, 3, 3, 3, 3}};
    for (const int mode : {kBilinear, kBicubic}) {
        EXPECT_EQ(Resampled(*FromRows(grey, pv8g), 4, 1, mode), (Rows{{0, 2, 2, 3}}));
        EXPECT_EQ(Resampled(*FromRows(grey, pv16g), 4, 1, mode), (Rows{{0, 2, 2, 3}}));
    }
    // Each channel alone: blue 0.5, green 1.5, red 250.5.
    const Rows colour{{0, 1, 250, 1, 2, 251}, {0, 1, 250, 1, 2, 251}};
    EXPECT_EQ(Resampled(*FromRows(colour, pv24RGB), 1, 1, kBilinear), (Rows{{0, 2, 250}}));
    EXPECT_EQ(Resampled(*FromRows(colour, pvRGB48), 1, 1, kBicubic), (Rows{{0, 2, 250}}));
}

TEST(InterpolatedResamplingTest, EnlargingSamplesAtTheRightAndBottomBoundaries)
{
    // Target column 0 takes the mean of source columns 0 and 1, columns 1 to 3 take column 1; rows likewise.
    const Rows source{{10, 30}, {50, 90}};
    const Rows expected{{45, 60, 60, 60}, {70, 90, 90, 90}, {70, 90, 90, 90}, {70, 90, 90, 90}};
    EXPECT_EQ(Resampled(*FromRows(source, pv8g), 4, 4, kBilinear), expected);
    EXPECT_EQ(Resampled(*FromRows(source, pv16g), 4, 4, kBilinear), expected);
    // Enlarging one way and reducing the other: across, then down.
    EXPECT_EQ(Resampled(*FromRows(source, pv8g), 4, 1, kBilinear), (Rows{{45, 60, 60, 60}}));
    EXPECT_EQ(Resampled(*FromRows(source, pv8g), 1, 4, kBilinear), (Rows{{45}, {70}, {70}, {70}}));
}

TEST(InterpolatedResamplingTest, BilinearEnlargementTakesTheColourOfTheMoreOpaqueCorner)
{
    // Corners 0 to 3 are source pixels (0, 0), (1, 0), (0, 1), (1, 1); target pixel (0, 0) samples between all four.
    const Rows source{{0, 0, 200, 0, 200, 0}, {200, 0, 0, 100, 100, 100}};
    struct Case {
        std::vector<int> Alphas;
        std::vector<int> Expected;
    };
    const Case cases[] = {
        {{255, 0, 0, 0}, {0, 0, 200}},          // corner 0 alone
        {{255, 0, 255, 255}, {100, 100, 100}},  // corner 3, the last one above another
        {{0, 0, 0, 255}, {100, 100, 100}},
        {{128, 128, 128, 128}, {75, 75, 75}},  // equal: the plain blend
    };
    for (const Case& c : cases) {
        auto alpha = Grey8({{c.Alphas[0], c.Alphas[1]}, {c.Alphas[2], c.Alphas[3]}});
        const Rows rows = Resampled(*FromRows(source, pv24RGB), 4, 4, kBilinear, alpha.get());
        EXPECT_EQ(std::vector<int>(rows[0].begin(), rows[0].begin() + 3), c.Expected) << c.Alphas[0] << c.Alphas[1];
        // Bicubic enlargement and grey pictures take no notice of the alpha.
        const Rows bicubic = Resampled(*FromRows(source, pv24RGB), 4, 4, kBicubic, alpha.get());
        EXPECT_EQ(bicubic, Resampled(*FromRows(source, pv24RGB), 4, 4, kBicubic));
    }
}

TEST(InterpolatedResamplingTest, OneRowSourceAndEqualSizes)
{
    // A one-row source gives every target row the same samples, in both modes.
    const Rows row{{0, 40, 255, 90, 10}};
    for (const int mode : {kBilinear, kBicubic}) {
        const Rows tall = Resampled(*FromRows(row, pv8g), 12, 3, mode);
        EXPECT_EQ(tall[0], tall[1]);
        EXPECT_EQ(tall[0], tall[2]);
        if (mode == kBilinear) {
            EXPECT_EQ(tall[0], Resampled(*FromRows(row, pv8g), 12, 1, mode)[0]);
        }
    }
    // Equal sizes reproduce the source exactly at every depth.
    for (const TPVPixelFormat format : {pv8g, pv24RGB, pv16g, pvRGB48}) {
        auto source = Random(7, 5, format, 11);
        for (const int mode : {kBilinear, kBicubic}) {
            auto target = MakePicture(7, 5, format);
            if (format == pv16g || format == pvRGB48)
                ASSERT_TRUE(ResampleInterpolated16(*source, *target, nullptr, {}, mode));
            else
                ASSERT_TRUE(ResampleInterpolated(*source, *target, nullptr, nullptr, {}, mode));
            EXPECT_EQ(Samples(*target), Samples(*source)) << format << " mode " << mode;
        }
    }
}

TEST(InterpolatedResamplingTest, BicubicOvershootIsClampedAtBothDepths)
{
    // A bright square on black: the cubic curve overshoots above the top and below 0 around its edges.
    Rows square(6, std::vector<int>(6, 0));
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            square[y][x] = 255;
    Rows deep = square;
    for (auto& r : deep)
        for (int& v : r)
            v = v ? 65535 : 0;
    for (const auto& [rows, format, top] : {std::tuple{square, pv8g, 255}, std::tuple{deep, pv16g, 65535}}) {
        for (const auto& [w, h] : {std::pair{24, 24}, std::pair{24, 6}, std::pair{6, 24}}) {
            const Rows result = Resampled(*FromRows(rows, format), w, h, kBicubic);
            int highest = 0;
            int lowest = top;
            for (const auto& r : result) {
                highest = std::max(highest, *std::max_element(r.begin(), r.end()));
                lowest = std::min(lowest, *std::min_element(r.begin(), r.end()));
            }
            // A wrapped overshoot would show as a dark pixel inside the square's plateau.
            EXPECT_EQ(highest, top) << w << " x " << h;
            EXPECT_EQ(lowest, 0);
            EXPECT_EQ(result[h / 2 - 1][w / 2 - 1], top) << w << " x " << h;
        }
    }
}

TEST(InterpolatedResamplingTest, BicubicRowPassIsClampedBeforeTheColumnPass)
{
    // A bright bar two pixels long on one row: across the bar the row pass gives 318.75, clamped to the top; down,
    // the column pass weights that row with 0.625 at the half, so the clamp before it shows in the result.
    for (const auto& [format, top, expected] : {std::tuple{pv8g, 255, 159}, std::tuple{pv16g, 65535, 40959}}) {
        Rows bar(6, std::vector<int>(6, 0));
        bar[2][2] = bar[2][3] = top;
        const Rows result = Resampled(*FromRows(bar, format), 24, 24, kBicubic);
        // Target pixel 9 ends at source position 2.5 along both directions.
        EXPECT_EQ(result[9][9], expected) << format;
    }
}

TEST(InterpolatedResamplingTest, ReportsEachRowAndRefusesOtherFormats)
{
    auto source = Random(5, 3, pv24RGB, 2);
    auto target = MakePicture(4, 8, pv24RGB);
    std::vector<int> percents;
    ASSERT_TRUE(ResampleInterpolated(
        *source, *target, nullptr, nullptr, [&](void*, int percent) { percents.push_back(percent); }, kBicubic));
    EXPECT_EQ(percents, (std::vector<int>{12, 25, 37, 50, 62, 75, 87, 100}));

    auto other = MakePicture(5, 3, pv32RGB);
    auto otherTarget = MakePicture(2, 2, pv32RGB);
    EXPECT_FALSE(ResampleInterpolated(*other, *otherTarget, nullptr, nullptr, {}, kBilinear));
    EXPECT_FALSE(ResampleInterpolated16(*other, *otherTarget, nullptr, {}, kBilinear));
    auto grey = MakePicture(2, 2, pv8g);
    EXPECT_FALSE(ResampleInterpolated(*source, *grey, nullptr, nullptr, {}, kBilinear));
    EXPECT_FALSE(ResampleInterpolated16(*source, *target, nullptr, {}, kBilinear));
}

TEST(InterpolatedResamplingTest, FilteredResamplerHandsItsInterpolatingFiltersOver)
{
    // The settings' default filter is never used for them.
    TPVLibraryContext library;
    library.Settings().DefaultResampleFilter = rfMitchell;
    for (const TPVPixelFormat format : {pv8g, pv24RGB, pv16g, pvRGB48}) {
        auto source = Random(9, 6, format, 3);
        for (const auto& [filter, mode] : {std::pair{rfBilinear, kBilinear}, std::pair{rfBicubic, kBicubic}}) {
            auto filtered = MakePicture(20, 4, format);
            auto alpha = Random(9, 6, pv8g, 4);
            ResampleWithFilter(*source, *filtered, alpha.get(), nullptr, {}, filter);
            auto direct = MakePicture(20, 4, format);
            if (format == pv16g || format == pvRGB48)
                ResampleInterpolated16(*source, *direct, nullptr, {}, mode);
            else
                ResampleInterpolated(*source, *direct, alpha.get(), nullptr, {}, mode);
            EXPECT_EQ(Samples(*filtered), Samples(*direct)) << format << " mode " << mode;
        }
    }
}
