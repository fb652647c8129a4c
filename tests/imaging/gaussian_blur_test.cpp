/*
 * Checks the Gaussian kernel, the row convolutions and the blur of whole pictures and rectangles
 * against hand-worked numbers and against PlainBlur, a direct reference. FillPattern gives
 * pictures of one size and format the same content, and Pixels copies them out as packed bytes, so
 * results from different storage, thread counts and entry points can be compared byte for byte.
 * The picture tests use a fixture that points the settings at a temporary folder, where the
 * file-stored picture can put its rows.
 */
#include "imaging/bitmap.h"
#include "imaging/gaussian_blur.h"
#include "imaging/global_settings.h"
#include "tests/imaging/support/library_context_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

std::vector<std::uint8_t> Row(std::initializer_list<int> values)
{
    return {values.begin(), values.end()};
}

std::vector<std::uint8_t> Pixels(TPVBitmap& bitmap)
{
    const int bytes = bitmap.GetWidth() * bitmap.GetBitCount() / 8;
    std::vector<std::uint8_t> all;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const std::uint8_t* row = bitmap.Scanline(y);
        all.insert(all.end(), row, row + bytes);
    }
    return all;
}

/// Fills the picture with a pattern that no blur leaves unchanged.
void FillPattern(TPVBitmap& bitmap)
{
    const int bytes = bitmap.GetWidth() * bitmap.GetBitCount() / 8;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        std::uint8_t* row = bitmap.Scanline(y);
        for (int i = 0; i < bytes; ++i)
            row[i] = static_cast<std::uint8_t>((i * 37 + y * 91) % 256);
    }
}

class GaussianBlurTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QTemporaryDir folder;
};

TEST(GaussianKernelTest, TheRadiusEndsWhereTheWeightsRoundToZero)
{
    // At sigma 1, tap 4 weighs about 8.8 of 65536 and tap 5 about 0.1, which rounds to zero, so
    // the radius is 4. The two widest kernels stop at 100 instead, where their weights are still
    // above zero.
    const struct {
        double sigma;
        int radius;
    } cases[] = {{0.5, 2}, {1, 4}, {3, 13}, {40, 100}, {60, 100}};
    for (const auto& [sigma, radius] : cases) {
        TGaussianKernel kernel;
        BuildGaussianKernel(kernel, sigma);
        EXPECT_EQ(kernel.Radius, radius) << sigma;
        // Each of the 201 taps may be off by half a unit from rounding, 100.5 in all, hence the
        // tolerance of 101.
        EXPECT_NEAR(std::accumulate(kernel.Weights.begin(), kernel.Weights.end(), 0), 65536, 101) << sigma;
        for (int k = 1; k <= 100; ++k)
            ASSERT_EQ(kernel.Weight(k), kernel.Weight(-k)) << sigma << " tap " << k;
        EXPECT_DOUBLE_EQ(kernel.Values[100], 1.0);
    }
}

TEST(GaussianKernelTest, RowsBlurWithRoundedFixedPointWeightsAndRepeatTheirEnds)
{
    // Sigma 0.5 weighs the taps 17, 6976, 51549, 6976, 17.
    TGaussianKernel kernel;
    BuildGaussianKernel(kernel, 0.5);
    ASSERT_EQ(kernel.Weight(0), 51549);
    ASSERT_EQ(kernel.Weight(1), 6976);
    ASSERT_EQ(kernel.Weight(2), 17);

    const auto source = Row({255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0});
    // Pixel 5 keeps 51549 x 255 / 65536 = 200.6, rounded to 201, and each neighbour gets 6976 x
    // 255 / 65536 = 27.1. Two pixels away, weight 17 leaves 0.07, which rounds to 0.
    std::vector<std::uint8_t> target(source.size());
    ConvolveRow8(kernel, source.data(), target.data(), int(source.size()));
    // The first pixel also stands for the two taps before it: (17 + 6976 + 51549) x 255 / 65536.
    EXPECT_EQ(target, Row({228, 27, 0, 0, 27, 201, 27, 0, 0, 0, 0}));

    // Three channels blur apart from each other.
    const auto colour = Row({0, 0, 255, 255, 0, 0, 0, 255, 0});
    // The last argument of ConvolveRow24 counts pixels, not bytes. The first channel reads 0, 255,
    // 0 and becomes 27, 201, 27; the third reads 255, 0, 0 and becomes 228, 27, 0.
    std::vector<std::uint8_t> blurred(colour.size());
    ConvolveRow24(kernel, colour.data(), blurred.data(), 3);
    EXPECT_EQ(blurred, Row({27, 0, 228, 201, 27, 27, 27, 228, 0}));

    // With one pixel, every tap reads it. The weights add up to 65535, so the sum comes to 98.998
    // and the rounding brings it back to 99.
    std::uint8_t single = 99, out = 0;
    ConvolveRow8(kernel, &single, &out, 1);
    EXPECT_EQ(out, 99);
}

TEST_F(GaussianBlurTest, APictureIsBlurredByRowsThenColumnsWithProgressForEach)
{
    TPVBitmap bitmap(11, 7, pv24RGB);
    bitmap.SetPixel24(5, 3, 0xFFFFFF);
    std::vector<int> reported;
    int sender = 0;
    GaussianBlur(
        bitmap, &sender,
        [&](void* from, int percent) {
            EXPECT_EQ(from, &sender);
            reported.push_back(percent);
        },
        0.5);
    // The peak is the centre weight applied twice: 255 -> 201 -> 158.
    EXPECT_EQ(bitmap.GetPixel24(5, 3), (TPVRGB{158, 158, 158}));
    EXPECT_EQ(bitmap.GetPixel24(4, 3), (TPVRGB{21, 21, 21}));  // 27 along the row, then the centre weight
    // The row pass leaves 27 at (4, 3); the column pass then gives the row above 27 x 6976 / 65536
    // = 2.9, rounded to 3.
    EXPECT_EQ(bitmap.GetPixel24(4, 2), (TPVRGB{3, 3, 3}));
    EXPECT_EQ(bitmap.GetPixel24(0, 0), (TPVRGB{0, 0, 0}));
    ASSERT_EQ(reported.size(), 18u);  // 7 rows and 11 columns
    EXPECT_EQ(reported.front(), 0);
    // Entry 7 is the first column, 700 / 18 = 38. The last report is 1700 / 18 = 94, so 100 is not
    // reached.
    EXPECT_EQ(reported[7], 7 * 100 / 18);
    EXPECT_EQ(reported.back(), 17 * 100 / 18);
}

TEST_F(GaussianBlurTest, OtherFormatsAndNoSigmaLeaveThePictureAlone)
{
    TPVBitmap palette(8, 8, pv8p);
    FillPattern(palette);
    const auto before = Pixels(palette);
    int reports = 0;
    GaussianBlur(
        palette, nullptr, [&](void*, int) { ++reports; }, 2);
    EXPECT_EQ(Pixels(palette), before);

    TPVBitmap grey(8, 8, pv8g);
    FillPattern(grey);
    const auto greyBefore = Pixels(grey);
    GaussianBlur(
        grey, nullptr, [&](void*, int) { ++reports; }, 0);
    GaussianBlur(
        grey, nullptr, [&](void*, int) { ++reports; }, -1);
    GaussianBlurRect8(grey, 0, 0, 0, 7, 7);
    EXPECT_EQ(Pixels(grey), greyBefore);
    EXPECT_EQ(reports, 0);

    TPVBitmap colour(8, 8, pv24RGB);
    FillPattern(colour);
    const auto colourBefore = Pixels(colour);
    GaussianBlurRect8(colour, 0, 0, 2, 7, 7);
    EXPECT_EQ(Pixels(colour), colourBefore);
}

TEST_F(GaussianBlurTest, AFileStoredPictureBlursAsOneInMemory)
{
    // A file-stored picture is blurred a row at a time on one thread, through rows that are mapped one at a time.
    TPVBitmap memory(150, 40, pv8g);
    TPVBitmap file;
    file.SetLocationField(pvFile);
    file.MemoryThreshold = 0;
    ASSERT_TRUE(file.Allocate(150, 40, pv8g));
    // Rows can stay in memory when no file can be made, and the comparison would then set memory
    // against memory, so the location is asserted.
    ASSERT_EQ(file.Location(), pvFile);
    FillPattern(memory);
    FillPattern(file);
    GaussianBlur(memory, nullptr, {}, 2.5);
    GaussianBlur(file, nullptr, {}, 2.5);
    EXPECT_EQ(Pixels(file), Pixels(memory));
}

TEST_F(GaussianBlurTest, ARectangleBlursAsAPictureOfItsOwnAndNothingAroundIt)
{
    TPVBitmap bitmap(90, 30, pv8g);
    FillPattern(bitmap);
    const auto before = Pixels(bitmap);

    // The rectangle (70, 5) - (85, 20) cut out and blurred whole.
    TPVBitmap alone(16, 16, pv8g);
    bitmap.CopyRectTo(alone, 70, 5, 0, 0, 16, 16);
    GaussianBlur(alone, nullptr, {}, 1.5);

    // The arguments run left, top, sigma, bottom, right, with both ends inside the rectangle: 20
    // is the last row and 85 the last column, 16 pixels each way from 5 and 70.
    GaussianBlurRect8(bitmap, 70, 5, 1.5, 20, 85);
    const auto after = Pixels(bitmap);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 90; ++x) {
            const bool inside = x >= 70 && x <= 85 && y >= 5 && y <= 20;
            // The match with alone shows that no pixel outside the rectangle feeds into it: its
            // own border pixels are repeated, as at the edge of a picture.
            const std::uint8_t expected = inside ? alone.GetPixel8(x - 70, y - 5) : before[y * 90 + x];
            ASSERT_EQ(after[y * 90 + x], expected) << x << ", " << y;
        }

    // Coordinates beyond the picture are clamped into it: the whole picture.
    TPVBitmap whole(90, 30, pv8g), clamped(90, 30, pv8g);
    FillPattern(whole);
    FillPattern(clamped);
    GaussianBlur(whole, nullptr, {}, 1.5);
    GaussianBlurRect8(clamped, -20, -3, 1.5, 400, 90);
    EXPECT_EQ(Pixels(clamped), Pixels(whole));
}

/// The blur by its definition: each tap read through a clamped index, rows first, then columns.
std::vector<std::uint8_t> PlainBlur(const std::vector<std::uint8_t>& pixels, int width, int height, int channels,
                                    double sigma)
{
    TGaussianKernel kernel;
    BuildGaussianKernel(kernel, sigma);
    const int r = kernel.Radius;
    // The row pass is stored rounded to bytes and the column pass reads those bytes. Keeping more
    // precision between the passes would change results that are compared exactly.
    std::vector<std::uint8_t> rows(pixels.size()), out(pixels.size());
    const auto at = [&](int x, int y, int c) { return (static_cast<std::size_t>(y) * width + x) * channels + c; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                // Half of 65536, so that the shift by 16 rounds to nearest. With weights adding up
                // to at most 65637, white gives 65637 x 255 + 32768, still below 256 x 65536, so
                // the cast does not wrap.
                std::int32_t sum = 32768;
                for (int k = -r; k <= r; ++k)
                    sum += kernel.Weight(k) * pixels[at(std::clamp(x + k, 0, width - 1), y, c)];
                rows[at(x, y, c)] = static_cast<std::uint8_t>(sum >> 16);
            }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                std::int32_t sum = 32768;
                for (int k = -r; k <= r; ++k)
                    sum += kernel.Weight(k) * rows[at(x, std::clamp(y + k, 0, height - 1), c)];
                out[at(x, y, c)] = static_cast<std::uint8_t>(sum >> 16);
            }
    return out;
}

TEST_F(GaussianBlurTest, EverySizeAndEdgeBlursAsTheDefinitionAtAnyNumberOfThreads)
{
    // Single pixels, single rows and columns, a kernel wider than the picture, rows longer than one block of sums,
    // and pictures tall enough to be shared out in bands.
    const struct {
        int width;
        int height;
        double sigma;
    } cases[] = {{1, 1, 2},   {1, 9, 1.5},  {13, 1, 0.5},   {3, 5, 9},
                 {37, 23, 1}, {221, 67, 5}, {700, 97, 2.5}, {5, 301, 3}};
    for (const TPVPixelFormat format : {pv8g, pv24RGB}) {
        const int channels = format == pv8g ? 1 : 3;
        for (const auto& [width, height, sigma] : cases) {
            TPVBitmap bitmap(width, height, format);
            FillPattern(bitmap);
            const auto expected = PlainBlur(Pixels(bitmap), width, height, channels, sigma);
            for (const int cores : {1, 7}) {
                Settings().ProcessorCoreCount = cores;
                TPVBitmap blurred(width, height, format);
                FillPattern(blurred);
                GaussianBlur(blurred, nullptr, {}, sigma);
                ASSERT_EQ(Pixels(blurred), expected)
                    << width << " x " << height << ", " << channels << " bytes, sigma " << sigma << ", " << cores;
            }
        }
    }

    // A rectangle tall enough for bands, away from the picture's edges, blurs as the definition on its pixels alone.
    Settings().ProcessorCoreCount = 7;
    TPVBitmap bitmap(160, 200, pv8g);
    FillPattern(bitmap);
    // Columns 30 to 130 are 101 and rows 20 to 169 are 150, both ends counted. This picture first
    // supplies the reference with its input and later receives the blurred area.
    TPVBitmap alone(101, 150, pv8g);
    bitmap.CopyRectTo(alone, 30, 20, 0, 0, 101, 150);
    const auto expected = PlainBlur(Pixels(alone), 101, 150, 1, 4);
    GaussianBlurRect8(bitmap, 30, 20, 4, 169, 130);
    bitmap.CopyRectTo(alone, 30, 20, 0, 0, 101, 150);
    EXPECT_EQ(Pixels(alone), expected);
}

}  // namespace
