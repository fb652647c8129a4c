#include "imaging/bit_helpers.h"
#include "imaging/bitmap.h"
#include "imaging/cubic_convolution.h"
#include "imaging/global_settings.h"
#include "imaging/rotation.h"
#include "tests/imaging/support/library_context_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

class RotationTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QTemporaryDir folder;
};

// One pixel's bytes (one byte, 0 or 1, for pv1g).
using Pixel = std::vector<std::uint8_t>;

Pixel PixelAt(TPVBitmap& bitmap, int x, int y)
{
    const std::uint8_t* row = bitmap.Scanline(y);
    if (bitmap.GetPixelFormat() == pv1g)
        return {static_cast<std::uint8_t>(GetBit(row, x))};
    const int bytes = bitmap.GetBitCount() / 8;
    return Pixel(row + x * bytes, row + (x + 1) * bytes);
}

// Every pixel different from every other in pictures of fewer than 255 pixels (pv1g: a pattern of bits that no turn
// maps onto itself).
void FillDistinct(TPVBitmap& bitmap)
{
    const int bytes = bitmap.GetBitCount() / 8;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        std::uint8_t* row = bitmap.Scanline(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x) {
            if (bitmap.GetPixelFormat() == pv1g)
                SetBit(row, x, (x * x + 3 * y) % 5 < 2);
            else
                for (int k = 0; k < bytes; ++k)
                    row[x * bytes + k] = static_cast<std::uint8_t>(1 + x + bitmap.GetWidth() * y + 7 * k);
        }
    }
}

// The pixels after a counter-clockwise turn by quarters quarter turns, from the definition of a turn: a pixel at
// (x, y) of a W x H picture goes to (y, W - 1 - x).
std::vector<std::vector<Pixel>> Turned(TPVBitmap& bitmap, int quarters)
{
    std::vector<std::vector<Pixel>> grid(static_cast<std::size_t>(bitmap.GetHeight()));
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            grid[y].push_back(PixelAt(bitmap, x, y));
    for (int q = 0; q < quarters; ++q) {
        const std::size_t h = grid.size(), w = grid[0].size();
        std::vector<std::vector<Pixel>> next(w, std::vector<Pixel>(h));
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t x = 0; x < w; ++x)
                next[w - 1 - x][y] = grid[y][x];
        grid = std::move(next);
    }
    return grid;
}

std::vector<std::vector<Pixel>> Grid(TPVBitmap& bitmap)
{
    return Turned(bitmap, 0);
}

TEST_F(RotationTest, WholeTurnsMoveEveryPixelExactlyInEveryFormat)
{
    const struct {
        double angle;
        int quarters;
    } turns[] = {{90, 1}, {450, 1}, {-270, 1}, {180, 2}, {-180, 2}, {270, 3}, {-90, 3}, {0, 0}, {360, 0}, {-720, 0}};
    for (TPVPixelFormat format : {pv1g, pv8p, pv8g, pv16g, pv24RGB, pvRGB48, pv32RGB})
        for (bool file : {false, true})
            for (const auto& [angle, quarters] : turns) {
                SCOPED_TRACE(testing::Message() << "format " << int(format) << ", file " << file << ", " << angle);
                TPVBitmap source;
                source.MemoryThreshold = file ? 0 : 1 << 20;
                ASSERT_TRUE(source.Allocate(37, 3, format));  // Quarter turns write 16 rows at a time.
                FillDistinct(source);
                if (format == pv8p)
                    source.SetPaletteColor(7, 0x123456);
                TPVBitmap target;
                target.MemoryThreshold = source.MemoryThreshold;
                int reports = 0;
                RotateInto(
                    source, target, 0, nullptr, [&](void*, int) { ++reports; }, angle);
                EXPECT_EQ(target.GetPixelFormat(), format);
                EXPECT_EQ(Grid(target), Turned(source, quarters));
                EXPECT_EQ(reports, 0);
                if (format == pv8p) {
                    EXPECT_EQ(target.GetPalette()[7], (TPVRGB{0x56, 0x34, 0x12}));
                }
            }
}

TEST_F(RotationTest, QuarterTurnOfThreeByTwoPutsTheRightColumnOnTop)
{
    TPVBitmap source(3, 2, pv24RGB);
    FillDistinct(source);
    TPVBitmap target;
    RotateInto(source, target, 0, nullptr, {}, 90);
    ASSERT_EQ(target.GetWidth(), 2);
    ASSERT_EQ(target.GetHeight(), 3);
    EXPECT_EQ(PixelAt(target, 0, 0), PixelAt(source, 2, 0));
    EXPECT_EQ(PixelAt(target, 1, 0), PixelAt(source, 2, 1));
}

TEST_F(RotationTest, VirtualPictureTurnsLikeAStoredOne)
{
    TPVBitmap source;
    source.OnGetPixel = [](TPVBitmap&, int x, std::uint8_t* pixel, int row) {
        pixel[0] = static_cast<std::uint8_t>(x);
        pixel[1] = static_cast<std::uint8_t>(row);
        pixel[2] = 200;
    };
    ASSERT_TRUE(source.Allocate(5, 3, pv24RGB));
    for (double angle : {90.0, 180.0}) {
        TPVBitmap target;
        RotateInto(source, target, 0, nullptr, {}, angle);
        EXPECT_EQ(Grid(target), Turned(source, angle == 90 ? 1 : 2)) << angle;
    }
}

TEST_F(RotationTest, GeneralAngleGrowsTheCanvasAndKeepsTheBackgroundOutside)
{
    for (TPVPixelFormat format : {pv24RGB, pv1g})
        for (bool file : {false, true}) {
            SCOPED_TRACE(testing::Message() << "format " << int(format) << ", file " << file);
            TPVBitmap source;
            source.MemoryThreshold = file ? 0 : 1 << 20;
            ASSERT_TRUE(source.Allocate(10, 10, format));
            if (format == pv1g)
                source.Fill(1);
            else
                FillDistinct(source);
            TPVBitmap target;
            target.MemoryThreshold = source.MemoryThreshold;
            std::vector<int> reports;
            RotateInto(
                source, target, 0xFFFFFF, nullptr, [&](void*, int percent) { reports.push_back(percent); }, 45);
            ASSERT_EQ(target.GetWidth(), 14);  // Round(2 x 7.07...)
            ASSERT_EQ(target.GetHeight(), 14);
            EXPECT_FALSE(target.Full);

            // The corners lie outside the turned square; pv1g leaves them clear, the others take the background.
            const Pixel outside = format == pv1g ? Pixel{0} : Pixel{0xFF, 0xFF, 0xFF};
            for (const auto& [x, y] : {std::pair{0, 0}, {13, 0}, {0, 13}, {13, 13}})
                EXPECT_EQ(PixelAt(target, x, y), outside) << x << "," << y;
            // Every other pixel is a copy of a source pixel, and the centre stays in the middle.
            std::vector<Pixel> sourcePixels;
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x)
                    sourcePixels.push_back(PixelAt(source, x, y));
            int copied = 0;
            for (int y = 0; y < 14; ++y)
                for (int x = 0; x < 14; ++x) {
                    const Pixel p = PixelAt(target, x, y);
                    if (p == outside)
                        continue;
                    ++copied;
                    EXPECT_NE(std::find(sourcePixels.begin(), sourcePixels.end(), p), sourcePixels.end());
                }
            EXPECT_GT(copied, 90);
            if (format == pv1g) {
                EXPECT_EQ(PixelAt(target, 7, 7), Pixel{1});
            }
            // Progress once for each new percentage, from the first row.
            ASSERT_FALSE(reports.empty());
            EXPECT_EQ(reports.front(), 0);
            EXPECT_EQ(reports.back(), 13 * 100 / 14);
            EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
        }
}

TEST_F(RotationTest, AlmostWholeAngleTakesTheGeneralPath)
{
    TPVBitmap source(4, 2, pv8g);
    FillDistinct(source);
    TPVBitmap target;
    int reports = 0;
    RotateInto(
        source, target, 0, nullptr, [&](void*, int) { ++reports; }, 90.5);
    EXPECT_EQ(target.GetWidth(), 2);
    EXPECT_EQ(target.GetHeight(), 4);
    EXPECT_GT(reports, 0);
}

TEST_F(RotationTest, InPlaceTurnKeepsAlphaProfileAndFullFlag)
{
    TPVBitmap bitmap(3, 2, pv24RGB);
    bitmap.Fill(0xFFFFFF);
    ASSERT_TRUE(bitmap.Full);
    const QByteArray profile("a stored profile's bytes");
    bitmap.ColorProfile.SetRaw(profile);
    bitmap.GetAlphaChannel()->SetPixel8(2, 0, 7);

    RotateNearest(bitmap, 0, nullptr, {}, -90);
    EXPECT_EQ(bitmap.GetWidth(), 2);
    EXPECT_EQ(bitmap.GetHeight(), 3);
    EXPECT_TRUE(bitmap.Full);
    EXPECT_EQ(bitmap.ColorProfile.Raw(), profile);
    // The alpha channel is the caller's to turn.
    ASSERT_TRUE(bitmap.AlphaChannel);
    EXPECT_EQ(bitmap.AlphaChannel->GetWidth(), 3);
    EXPECT_EQ(bitmap.AlphaChannel->GetPixel8(2, 0), 7);

    RotateNearest(bitmap, 0, nullptr, {}, 30);
    EXPECT_FALSE(bitmap.Full);
}

TEST(CubicConvolution, PassesThroughTheMiddleSamplesAndClamps)
{
    EXPECT_DOUBLE_EQ(CubicInterpolate(10, 20, 30, 40, 0, 0, 255), 20);
    EXPECT_DOUBLE_EQ(CubicInterpolate(10, 20, 30, 40, 1, 0, 255), 30);
    EXPECT_DOUBLE_EQ(CubicInterpolate(0, 0, 255, 255, 0.5, 0, 255), 127.5);
    EXPECT_DOUBLE_EQ(CubicInterpolate(0, 255, 255, 255, 0.5, 0, 255), 255);  // 286.875 before the clamp
    EXPECT_DOUBLE_EQ(CubicInterpolate(255, 0, 0, 0, 0.5, 0, 255), 0);        // -31.875
    for (double t : {0.0, 0.25, 0.5, 0.9}) {
        const auto w = CubicWeights(t);
        EXPECT_DOUBLE_EQ(w[0] + w[1] + w[2] + w[3], 1) << t;
        EXPECT_DOUBLE_EQ(w[0] * 1 + w[1] * 2 + w[2] * 3 + w[3] * 4, CubicInterpolate(1, 2, 3, 4, t, 0, 9)) << t;
    }
}

// Columns of the given grey values, every row alike.
void FillColumns(TPVBitmap& bitmap, const std::vector<int>& columns)
{
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x) {
            const auto v = static_cast<std::uint32_t>(columns[x]);
            if (bitmap.GetPixelFormat() == pv24RGB)
                bitmap.SetPixel24(x, y, v * 0x010101u);
            else
                bitmap.SetPixel8(x, y, static_cast<std::uint8_t>(v));
        }
}

// Row 1, whose neighbours above and below all lie inside the source.
std::vector<int> MiddleRow(TPVBitmap& bitmap)
{
    std::vector<int> values;
    for (int x = 0; x < bitmap.GetWidth(); ++x)
        values.push_back(bitmap.GetPixelAsRGB(x, 1).g);
    return values;
}

// Turned by 0 degrees, the interpolating rotations give a picture one pixel smaller each way whose pixels sample the
// source halfway between its pixels, so each is a known blend of its neighbours.
TEST_F(RotationTest, SmoothRotationBlendsNeighboursAsItsKernelSays)
{
    const std::vector<int> step = {0, 0, 255, 255, 255, 255};
    const std::vector<int> flat = {200, 200, 200, 200};
    const struct {
        TPVPixelFormat format;
        int mode;
        std::vector<int> columns, expected;
    } cases[] = {
        {pv24RGB, kRotateBilinear, step, {0, 127, 255, 255, 255}},  // 127.5 truncated
        {pv24RGB, kRotateBicubic, step, {0, 128, 255, 255, 255}},   // -31.875, 127.5 to even, 286.875
        // One pixel outside, the colour rotation repeats the border; the one-byte rotation takes the background.
        {pv24RGB, kRotateBicubic, flat, {200, 200, 200}},
        {pv8g, kRotateBicubic, flat, {225, 200, 225}},
        {pv8g, kRotateBilinear, step, {0, 127, 255, 255, 255}},
        {pv24RGB, 1, flat, {0, 0, 0}},  // No such mode: the pixels stay as allocated.
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << int(c.format) << ", mode " << c.mode);
        TPVBitmap source(static_cast<int>(c.columns.size()), 4, c.format);
        FillColumns(source, c.columns);
        TPVBitmap target;
        if (c.format == pv24RGB) {
            std::vector<int> reports;
            RotateSmoothInto(
                source, target, 0, nullptr, [&](void*, int percent) { reports.push_back(percent); }, c.mode, 0);
            EXPECT_EQ(reports, (std::vector<int>{0, 33, 66}));
        } else {
            RotateSmoothInto8(source, target, 0, c.mode, 0);
        }
        ASSERT_EQ(target.GetWidth(), source.GetWidth() - 1);
        ASSERT_EQ(target.GetHeight(), 3);
        EXPECT_EQ(target.GetPixelFormat(), c.format);
        EXPECT_EQ(MiddleRow(target), c.expected);
    }
}

TEST_F(RotationTest, SmoothRotationFillsBeyondTheBorderWithTheBackground)
{
    for (int mode : {kRotateBilinear, kRotateBicubic})
        for (bool file : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", file " << file);
            TPVBitmap bitmap;
            bitmap.MemoryThreshold = file ? 0 : 1 << 20;
            ASSERT_TRUE(bitmap.Allocate(21, 11, pv24RGB));
            bitmap.Fill(0x102030);  // Red 0x30, green 0x20, blue 0x10.
            bitmap.GetAlphaChannel();
            RotateFiltered(bitmap, 0x0000FF, mode, nullptr, {}, 30);  // Red background.
            ASSERT_EQ(bitmap.GetWidth(), 22);                         // Round(0.5 x 10 + 0.866 x 20)
            ASSERT_EQ(bitmap.GetHeight(), 19);                        // Round(0.866 x 10 + 0.5 x 20)
            EXPECT_EQ(bitmap.GetPixelAsRGB(0, 0), (TPVRGB{0, 0, 0xFF}));
            EXPECT_EQ(bitmap.GetPixelAsRGB(21, 18), (TPVRGB{0, 0, 0xFF}));
            EXPECT_EQ(bitmap.GetPixelAsRGB(11, 9), (TPVRGB{0x10, 0x20, 0x30}));
            EXPECT_EQ(bitmap.AlphaChannel->GetWidth(), 21);  // The caller turns it.

            TPVBitmap& alpha = *bitmap.AlphaChannel;
            RotateSmooth8(alpha, 0, mode, 30);
            ASSERT_EQ(alpha.GetWidth(), 22);
            EXPECT_TRUE(alpha.IsAlpha);
            EXPECT_EQ(alpha.GetPixel8(0, 0), 0);
            EXPECT_EQ(alpha.GetPixel8(11, 9), 255);
        }
}

TEST_F(RotationTest, SmoothRotationLeavesOtherFormatsAlone)
{
    TPVBitmap source(4, 4, pv8g);
    TPVBitmap target(2, 2, pv24RGB);
    RotateSmoothInto(source, target, 0, nullptr, {}, kRotateBilinear, 10);
    EXPECT_EQ(target.GetWidth(), 2);
    TPVBitmap colour(4, 4, pv24RGB);
    RotateSmoothInto8(colour, target, 0, kRotateBilinear, 10);
    EXPECT_EQ(target.GetWidth(), 2);
}

// The bilinear rotation by its definition: the backward map about the two centres, corners at the truncated position
// and one on with fractions from the floor, the border repeated one pixel out and the background beyond.
std::vector<std::uint8_t> PlainBilinear(TPVBitmap& source, int newWidth, int newHeight, const std::uint8_t* background,
                                        double angle)
{
    const int width = source.GetWidth(), height = source.GetHeight();
    const auto radians = static_cast<double>(angle * 3.141592653589793238462643383279502884L / 180);
    const double sine = std::sin(radians), cosine = std::cos(radians);
    const double sx = (width - 1) / 2.0, sy = (height - 1) / 2.0;
    const double tx = (newWidth - 1) / 2.0, ty = (newHeight - 1) / 2.0;
    const auto at = [&](long long a, long long b, int c) -> int {
        if (a < -1 || a > width || b < -1 || b > height)
            return background[c];
        return source.Scanline(
            static_cast<int>(std::clamp<long long>(b, 0, height - 1)))[std::clamp<long long>(a, 0, width - 1) * 3 + c];
    };
    std::vector<std::uint8_t> out;
    for (int j = 0; j < newHeight; ++j)
        for (int i = 0; i < newWidth; ++i) {
            const double x = ((i - tx) * cosine + sx) - (j - ty) * sine;
            const double y = ((i - tx) * sine + sy) + (j - ty) * cosine;
            const auto x0 = static_cast<long long>(std::trunc(x)), y0 = static_cast<long long>(std::trunc(y));
            const double fx = x - std::floor(x), fy = y - std::floor(y);
            for (int c = 0; c < 3; ++c) {
                const double top = at(x0, y0, c) + (at(x0 + 1, y0, c) - at(x0, y0, c)) * fx;
                const double bottom = at(x0, y0 + 1, c) + (at(x0 + 1, y0 + 1, c) - at(x0, y0 + 1, c)) * fx;
                out.push_back(static_cast<std::uint8_t>(std::clamp(std::trunc(top + (bottom - top) * fy), 0.0, 255.0)));
            }
        }
    return out;
}

TEST_F(RotationTest, ABilinearTurnOfAnySizeAndAngleIsItsDefinitionAtAnyNumberOfThreads)
{
    // Odd sizes, a single row, a turn past the half, and a picture tall enough for bands of rows on several threads.
    const struct {
        int width;
        int height;
        double angle;
    } cases[] = {{1, 7, 30}, {9, 1, -12.5}, {37, 23, 17.5}, {20, 31, 200}, {61, 211, -73}};
    const std::uint8_t background[3] = {0x11, 0x33, 0x66};  // blue, green, red of the colour 0x113366, red lowest
    for (const auto& [width, height, angle] : cases) {
        TPVBitmap source(width, height, pv24RGB);
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < width * 3; ++i)
                source.Scanline(y)[i] = static_cast<std::uint8_t>(i * 37 + y * 91 + i * y);
        for (const int cores : {1, 7}) {
            Settings().ProcessorCoreCount = cores;
            TPVBitmap target;
            RotateSmoothInto(source, target, 0x113366, nullptr, {}, kRotateBilinear, angle);
            ASSERT_FALSE(target.IsEmpty());
            std::vector<std::uint8_t> pixels;
            for (int y = 0; y < target.GetHeight(); ++y)
                pixels.insert(pixels.end(), target.Scanline(y), target.Scanline(y) + target.GetWidth() * 3);
            ASSERT_EQ(pixels, PlainBilinear(source, target.GetWidth(), target.GetHeight(), background, angle))
                << width << " x " << height << " by " << angle << " at " << cores;
        }
    }
}

TEST_F(RotationTest, ABilinearTurnInTilesIsItsDefinitionInMemoryAndInAFile)
{
    // Pictures that span several tiles of rows and columns, with a last tile cut short on both sides, corners that
    // reach the repeated border and the background just beyond it, and a file-stored target, which goes row by row.
    const struct {
        int width;
        int height;
        double angle;
    } cases[] = {{151, 71, 17.5}, {97, 133, 45}, {203, 5, -3.25}, {66, 65, 135}};
    const std::uint8_t background[3] = {0x11, 0x33, 0x66};
    for (const auto& [width, height, angle] : cases) {
        TPVBitmap source(width, height, pv24RGB);
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < width * 3; ++i)
                source.Scanline(y)[i] = static_cast<std::uint8_t>(i * 53 + y * 29 + i * y / 3);
        for (const bool inFile : {false, true})
            for (const int cores : {1, 5}) {
                Settings().ProcessorCoreCount = cores;
                TPVBitmap target;
                if (inFile)
                    target.MemoryThreshold = 0;
                RotateSmoothInto(source, target, 0x113366, nullptr, {}, kRotateBilinear, angle);
                ASSERT_FALSE(target.IsEmpty());
                ASSERT_EQ(target.Location(), inFile ? pvFile : pvMemory);
                std::vector<std::uint8_t> pixels;
                for (int y = 0; y < target.GetHeight(); ++y) {
                    const std::uint8_t* row = target.Scanline(y);
                    pixels.insert(pixels.end(), row, row + target.GetWidth() * 3);
                }
                ASSERT_EQ(pixels, PlainBilinear(source, target.GetWidth(), target.GetHeight(), background, angle))
                    << width << " x " << height << " by " << angle << " at " << cores << (inFile ? " in a file" : "");
            }
    }
}

TEST_F(RotationTest, ABilinearTurnIsItsDefinitionAtRandomSizesAnglesAndPixels)
{
    // The turn blends three samples of a pixel at once in vector lanes; the definition blends them one by one. Random
    // sizes, angles (fractions of a degree included) and pixels, from a fixed seed, look for any byte between them.
    std::mt19937 random(20261230);
    const std::uint8_t background[3] = {0x11, 0x33, 0x66};
    for (int trial = 0; trial < 24; ++trial) {
        const int width = std::uniform_int_distribution(2, 120)(random);
        const int height = std::uniform_int_distribution(2, 90)(random);
        const double angle = std::uniform_real_distribution(-360.0, 360.0)(random);
        TPVBitmap source(width, height, pv24RGB);
        std::uniform_int_distribution<int> level(0, 255);
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < width * 3; ++i)
                source.Scanline(y)[i] = static_cast<std::uint8_t>(level(random));
        Settings().ProcessorCoreCount = 1 + trial % 4;
        TPVBitmap target;
        RotateSmoothInto(source, target, 0x113366, nullptr, {}, kRotateBilinear, angle);
        ASSERT_FALSE(target.IsEmpty());
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < target.GetHeight(); ++y)
            pixels.insert(pixels.end(), target.Scanline(y), target.Scanline(y) + target.GetWidth() * 3);
        ASSERT_EQ(pixels, PlainBilinear(source, target.GetWidth(), target.GetHeight(), background, angle))
            << width << " x " << height << " by " << angle;
    }
}

}  // namespace
