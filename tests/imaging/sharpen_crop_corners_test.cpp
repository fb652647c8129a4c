/*
 * Compares SharpenRect and RoundCorners with slow reference versions that apply the rule pixel by
 * pixel, and checks cropping and alpha bounding boxes on small hand-set pictures. SharpenRect and
 * CropBitmap change the picture they are given, so the expected bytes or a copy of the source are
 * taken before the call. The pictures come from a seeded generator, so a failing case repeats
 * exactly. Whole results are compared as flat byte vectors, which also catches writes outside the
 * requested rectangle.
 */
#include "imaging/bitmap.h"
#include "imaging/picture_geometry.h"
#include "imaging/sharpen_crop_corners.h"

#include <QPoint>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Fills the rows from one running linear congruential sequence, so equal sizes and seeds give
// equal pictures. The low bits of such a sequence repeat quickly, hence the shift that takes bits
// 16 to 23. The picture must have three bytes per pixel.
std::unique_ptr<TPVBitmap> Noise(int width, int height, std::uint32_t seed = 11)
{
    auto bitmap = std::make_unique<TPVBitmap>(width, height, pv24RGB);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap->Scanline(y);
        for (int i = 0; i < 3 * width; ++i) {
            seed = seed * 1103515245u + 12345u;
            row[i] = static_cast<std::uint8_t>(seed >> 16);
        }
    }
    return bitmap;
}

// Copies 3 * width bytes from each row, so row padding never enters the result and channel c of
// pixel (x, y) is at 3 * (y * w + x) + c. SharpenedByHand relies on that layout.
std::vector<std::uint8_t> Bytes(TPVBitmap& bitmap)
{
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const std::uint8_t* row = bitmap.Scanline(y);
        bytes.insert(bytes.end(), row, row + 3 * bitmap.GetWidth());
    }
    return bytes;
}

/// The unsharp mask pixel by pixel: the box's mean without the pixel's row and column, each pixel summed anew.
std::vector<std::uint8_t> SharpenedByHand(TPVBitmap& bitmap, int x1, int y1, int x2, int y2, int window, int intensity)
{
    const int w = bitmap.GetWidth(), hgt = bitmap.GetHeight(), h = window / 2;
    std::vector<std::uint8_t> out = Bytes(bitmap);
    for (int y = y1; y < std::min(y2, hgt); ++y)
        for (int x = x1; x < std::min(x2, w); ++x) {
            const int left = std::max(0, x - h), right = std::min(w - 1, x + h);
            const int top = std::max(0, y - h), bottom = std::min(hgt - 1, y + h);
            // The box has right - left + 1 columns and loses the pixel's own, likewise for rows.
            // With window 3 an inner pixel has 2 * 2 = 4 neighbours, the corner (0, 0) just 1.
            const int count = (right - left) * (bottom - top);
            // Happens when the half window is 0 or the picture is one pixel wide or high; the
            // pixel keeps its value and the division below is not reached.
            if (count == 0)
                continue;
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int j = top; j <= bottom; ++j)
                    for (int k = left; k <= right; ++k)
                        if (j != y && k != x)
                            sum += bitmap.Scanline(j)[3 * k + c];
                const int p = bitmap.Scanline(y)[3 * x + c];
                // The mean is cut to an integer before the difference is scaled. With p = 100, sum
                // = 271, count = 3 and intensity 20 the mean is 90, giving 10 * 2.0 + 100 = 120;
                // intensity -15 gives 85. The neighbours are read from the unchanged bitmap, never
                // from out.
                const int v = static_cast<int>(std::trunc((p - sum / count) * (intensity / 10.0) + p));
                out[static_cast<std::size_t>(3 * (y * w + x) + c)] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
            }
        }
    return out;
}

TEST(SharpenCropCornersTest, SharpenTakesTheMeanWithoutThePixelsRowAndColumnInsideTheRectangle)
{
    // Covers the full picture, a rectangle reaching past it, an inner one, a window wider than the
    // picture, and a single pixel with negative intensity. x2 and y2 are exclusive.
    const struct {
        int x1, y1, x2, y2, window, intensity;
    } cases[] = {{0, 0, 23, 170, 3, 20},
                 {0, 0, 99, 999, 5, 7},
                 {4, 3, 15, 111, 8, 35},
                 {0, 0, 23, 170, 64, 10},
                 {2, 2, 3, 3, 2, -15}};
    for (const auto& [x1, y1, x2, y2, window, intensity] : cases) {
        // Tall enough that the rows are shared out among the cores.
        auto bitmap = Noise(23, 170);
        const std::vector<std::uint8_t> expected = SharpenedByHand(*bitmap, x1, y1, x2, y2, window, intensity);
        std::vector<int> reports;
        // SharpenRect takes y2 before x2, the reverse of the case table; both are integers, so a
        // swap would still compile.
        SharpenRect(
            *bitmap, x1, y1, nullptr, [&](void*, int percent) { reports.push_back(percent); }, window, intensity, y2,
            x2);
        EXPECT_TRUE(Bytes(*bitmap) == expected) << x1 << ", " << y1 << ", " << x2 << ", " << y2 << " window " << window;
        // One report is expected for each row inside the picture: the third case runs from 3 to
        // 111 and gives 108. The size is asserted first because back() needs a non-empty vector.
        const int rows = std::min(y2, 170) - y1;
        ASSERT_EQ(static_cast<int>(reports.size()), rows);
        EXPECT_EQ(reports.back(), 100);
        EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    }
}

TEST(SharpenCropCornersTest, SharpenLeavesPixelsWithNothingToSumAsTheyAre)
{
    // Windows 1 and 0 have a half width of 0, and the one-pixel-thin pictures have no neighbour
    // off the pixel's row and column. Intensity 0 does have neighbours, but scales the difference
    // to nothing.
    const struct {
        int width, height, window, intensity;
    } cases[] = {{20, 20, 1, 50}, {20, 20, 0, 50}, {1, 100, 5, 50}, {100, 1, 5, 50}, {20, 20, 5, 0}};
    for (const auto& [width, height, window, intensity] : cases) {
        auto bitmap = Noise(width, height);
        const std::vector<std::uint8_t> before = Bytes(*bitmap);
        SharpenRect(*bitmap, 0, 0, nullptr, {}, window, intensity, height, width);
        EXPECT_TRUE(Bytes(*bitmap) == before) << width << " x " << height << " window " << window;
    }
}

TEST(SharpenCropCornersTest, AlphaBoundingBoxAndClippedCrops)
{
    TPVBitmap plain(8, 6, pv24RGB);
    EXPECT_EQ(GetAlphaBoundingBox(plain), (InclusiveBox{0, 0, 7, 5}));
    TPVBitmap& alpha = *plain.GetAlphaChannel();
    alpha.Fill(0);
    // With nothing visible the box is (width, height, -1, -1), so its right lies left of its left
    // and it counts as empty.
    EXPECT_EQ(GetAlphaBoundingBox(plain), (InclusiveBox{8, 6, -1, -1}));
    // An alpha of 1 is enough to count. The two points give different edges: (2, 4) sets left and
    // bottom, (5, 1) sets top and right.
    alpha.SetPixel8(2, 4, 1);
    alpha.SetPixel8(5, 1, 200);
    EXPECT_EQ(GetAlphaBoundingBox(plain), (InclusiveBox{2, 1, 5, 4}));

    // A palette picture keeps its palette and its alpha channel; the rectangle is clipped to the picture.
    TPVBitmap indexed(6, 5, pv8p);
    indexed.SetPaletteColor(3, 0x102030);
    indexed.SetPixel8(4, 4, 3);
    indexed.GetAlphaChannel()->SetPixel8(4, 4, 99);
    // Both corners are inclusive, so clipping leaves columns 3 to 5 and rows 2 to 4. The marked
    // pixel (4, 4) therefore moves to (1, 2).
    ASSERT_TRUE(CropBitmap(indexed, 3, 2, 50, 50));
    ASSERT_EQ(indexed.GetWidth(), 3);
    ASSERT_EQ(indexed.GetHeight(), 3);
    EXPECT_EQ(indexed.GetPixelFormat(), pv8p);
    EXPECT_EQ(indexed.GetPixel8(1, 2), 3);
    EXPECT_EQ(indexed.GetPixelAsRGB(1, 2), CreateRGB(0x10, 0x20, 0x30));
    ASSERT_TRUE(indexed.HasAlphaChannel());
    EXPECT_EQ(indexed.GetAlphaChannel()->GetWidth(), 3);
    EXPECT_EQ(indexed.GetAlphaPixel(1, 2), 99);
    EXPECT_EQ(indexed.GetAlphaPixel(0, 0), 255);

    // Nothing inside, or an empty box: the picture stays whole.
    for (const InclusiveBox& box : {InclusiveBox{10, 10, 20, 20}, InclusiveBox{-9, -9, -1, -1},
                                    InclusiveBox{3, 3, 2, 4}, InclusiveBox{6, 5, -1, -1}}) {
        // The last box is the one GetAlphaBoundingBox yields for a wholly transparent 6 x 5
        // picture, so cropping to it must fail without touching the pixels.
        auto bitmap = Noise(6, 5);
        const std::vector<std::uint8_t> before = Bytes(*bitmap);
        EXPECT_FALSE(CropBitmap(*bitmap, box.Left, box.Top, box.Right, box.Bottom)) << box.Left << ", " << box.Top;
        EXPECT_TRUE(Bytes(*bitmap) == before);
        EXPECT_TRUE(ClipCropBox(*bitmap, box.Left, box.Top, box.Right, box.Bottom).IsEmpty());
    }
    auto bitmap = Noise(6, 5);
    const TRGB corner = bitmap->GetPixel24(0, 4);
    // Clips to the single pixel (0, 4), whose colour was read beforehand because the crop replaces
    // the picture.
    ASSERT_TRUE(CropBitmap(*bitmap, -4, 4, 0, 9));
    EXPECT_EQ(bitmap->GetWidth(), 1);
    EXPECT_EQ(bitmap->GetHeight(), 1);
    EXPECT_EQ(bitmap->GetPixel24(0, 0), corner);
}

/// Transparency by the rule as stated: every curve point clears the whole rectangle to its corner.
std::vector<std::uint8_t> CornersByHand(int width, int height, int a, int b)
{
    TPVBitmap bitmap(width, height, pv24RGB);
    for (const QPoint& p : BezierPoints({0, b}, {0, 0}, {a, 0}, {a, 0}, a + b)) {
        // Radii may exceed the picture, as 20 and 30 do in the 7 x 9 case, so points are held
        // inside it. In a picture 100 wide, point (3, 2) clears columns 0 to 3 and 96 to 99 of
        // rows 0 to 2.
        const int x = std::min(p.x(), width - 1), y = std::min(p.y(), height - 1);
        for (int j = 0; j <= y; ++j)
            for (int k = 0; k <= x; ++k) {
                bitmap.SetAlphaPixel(k, j, 0);
                bitmap.SetAlphaPixel(width - 1 - k, j, 0);
            }
    }
    for (const QPoint& p :
         BezierPoints({width, height - b}, {width, height}, {width - a, height}, {width - a, height}, a + b)) {
        // Points here count from the far edges, hence the - 1 in the loops: in a 100 x 100 picture
        // (97, 98) clears columns 96 to 99 and rows 97 to 99. The lower bound of 1 keeps the
        // indices from going below 0.
        const int d = std::max(p.x(), 1), e = std::max(p.y(), 1);
        for (int j = height - 1; j >= e - 1; --j)
            for (int k = width - 1; k >= d - 1; --k) {
                bitmap.SetAlphaPixel(k, j, 0);
                bitmap.SetAlphaPixel(width - 1 - k, j, 0);
            }
    }
    std::vector<std::uint8_t> alpha;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            alpha.push_back(bitmap.GetAlphaPixel(x, y));
    return alpha;
}

TEST(SharpenCropCornersTest, RoundCornersClearsTheAreasOutsideTheCurves)
{
    TPVBitmap picture(100, 100, pv24RGB);
    RoundCorners(picture, 10, 10);
    ASSERT_TRUE(picture.HasAlphaChannel());
    for (const auto& [x, y] : {std::pair{0, 0}, {99, 99}, {99, 0}, {0, 99}})
        EXPECT_EQ(picture.GetAlphaPixel(x, y), 0) << x << ", " << y;
    EXPECT_EQ(picture.GetAlphaPixel(50, 0), 255);
    EXPECT_EQ(picture.GetAlphaPixel(50, 50), 255);
    EXPECT_FALSE(picture.GetAlphaChannel()->Full);

    const struct {
        int width, height, a, b;
    } cases[] = {{100, 100, 10, 10}, {40, 25, 12, 5}, {7, 9, 20, 30}, {1, 1, 3, 3}, {30, 30, -4, 6}};
    for (const auto& [width, height, a, b] : cases) {
        TPVBitmap bitmap(width, height, pv24RGB);
        RoundCorners(bitmap, a, b);
        std::vector<std::uint8_t> alpha;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                alpha.push_back(bitmap.GetAlphaPixel(x, y));
        EXPECT_TRUE(alpha == CornersByHand(width, height, a, b)) << width << " x " << height << ", " << a << ", " << b;
    }

    // A zero radius on one axis is enough to skip the work, and no alpha channel is created.
    TPVBitmap untouched(10, 10, pv24RGB);
    RoundCorners(untouched, 0, 5);
    EXPECT_FALSE(untouched.HasAlphaChannel());
}

}  // namespace
