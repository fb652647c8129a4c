#include "imaging/bitmap.h"
#include "imaging/picture_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

std::unique_ptr<TPVBitmap> Gradient(int width, int height)
{
    auto bitmap = std::make_unique<TPVBitmap>(width, height, pv24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = bitmap->Scanline(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(x * 255 / std::max(width - 1, 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / std::max(height - 1, 1));
            p[2] = static_cast<std::uint8_t>((x * 7 + y * 13) % 256);
        }
    return bitmap;
}

std::vector<std::uint8_t> Bytes(TPVBitmap& bitmap)
{
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        bytes.insert(bytes.end(), bitmap.Scanline(y), bitmap.Scanline(y) + 3 * bitmap.GetWidth());
    return bytes;
}

TEST(PictureEffectsTest, EffectsWithoutStrengthLeaveThePicture)
{
    auto picture = Gradient(40, 30);
    const std::vector<std::uint8_t> before = Bytes(*picture);
    LensRect(*picture, 20, 15, 20, 16, 0.5);
    LensRect(*picture, 20, 15, 20, 16, -0.99);
    EXPECT_EQ(Bytes(*picture), before);
    WaveEffect(*picture, 0, 10, 0, false);
    WaveEffect(*picture, 5, 0, 0, true);
    EXPECT_EQ(Bytes(*picture), before);
    BumpMapRect(*picture, 10, 10, 0, 20, 50, 0xFFFFFF, 0, 0, 40, 30);
    BumpMapRect(*picture, 10, 10, 20, 0, 50, 0xFFFFFF, 0, 0, 40, 30);
    EXPECT_EQ(Bytes(*picture), before);
    // All of the picture and none of the light.
    BumpMapRect(*picture, 10, 10, 20, 20, 100, 0xFFFFFF, 0, 0, 40, 30);
    EXPECT_EQ(Bytes(*picture), before);
    // Other formats are left alone.
    TPVBitmap grey(5, 5, pv8g);
    grey.Fill(50);
    LensRect(grey, 2, 2, 4, 4, 2);
    WaveEffect(grey, 3, 4, 0, false);
    BumpMapRect(grey, 0, 0, 5, 5, 0, 0xFFFFFF, 0, 0, 5, 5);
    EXPECT_EQ(grey.GetPixel8(2, 2), 50);
}

TEST(PictureEffectsTest, ALensOfRefractionOneMapsEveryPixelOntoItselfAndAStrongerOneMagnifiesTheCentre)
{
    auto picture = Gradient(41, 31);
    const std::vector<std::uint8_t> before = Bytes(*picture);
    std::vector<int> progress;
    LensRect(*picture, 20, 15, 30, 20, 1, ProgressRec{.OnProgress = [&](void*, int p) { progress.push_back(p); }});
    EXPECT_EQ(Bytes(*picture), before);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);

    LensRect(*picture, 20, 15, 30, 20, 2);
    EXPECT_NE(Bytes(*picture), before);
    // Outside the area nothing moves.
    for (int x = 0; x < 41; ++x)
        EXPECT_EQ(picture->GetPixel24(x, 0), Gradient(41, 31)->GetPixel24(x, 0));
    EXPECT_EQ(picture->GetPixel24(3, 15), Gradient(41, 31)->GetPixel24(3, 15));
}

TEST(PictureEffectsTest, LensRefractionTakesTheCosineHorizontallyAndTheArcCosineVertically)
{
    double dx = 0, dy = 0;
    const double a = 10, b = 8, u = 3.5, v = -2.5, n = 1.7;
    LensRefraction(dx, dy, n, a, b, u, v);
    const double z = std::sqrt((1 - u * u / (a * a) - v * v / (b * b)) * b * b);
    const double alpha = std::numbers::pi / 2 - std::cos(u / std::sqrt(u * u + z * z));
    const double beta = std::numbers::pi / 2 - std::acos(v / std::sqrt(z * z + v * v));
    EXPECT_DOUBLE_EQ(dx, u - z * std::tan(alpha - std::asin(std::sin(alpha) / n)));
    EXPECT_DOUBLE_EQ(dy, v - z * std::tan(beta - std::asin(std::sin(beta) / n)));
    // A hollow lens has the sphere below.
    LensRefraction(dx, dy, -n, a, b, u, v);
    EXPECT_DOUBLE_EQ(dy, v + z * std::tan(beta - std::asin(std::sin(beta) / n)));
}

TEST(PictureEffectsTest, WavesSampleTheCopyBilinearlyAroundTheCentre)
{
    // Amplitude 1 with a sine of 1 everywhere (phase 90, an endless wavelength): each position moves by one pixel in x
    // and in y, rows counted from the bottom, so the result is the picture shifted diagonally.
    auto picture = Gradient(9, 9);
    auto source = Gradient(9, 9);
    std::vector<int> progress;
    WaveEffect(*picture, 1, 1000000000, 90, false,
               ProgressRec{.OnProgress = [&](void*, int p) { progress.push_back(p); }});
    EXPECT_EQ(progress.front(), 0);
    ASSERT_EQ(progress.size(), 10u);
    EXPECT_EQ(progress[8], 88);  // Trunc(8 × 100 / 9), before the last row
    EXPECT_EQ(progress.back(), 100);
    // Bottom-up (x, y) samples bottom-up (x + 1, y + 1), the last positions held at column and row 7 (W − 2).
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(picture->GetPixel24(x, 8 - y), source->GetPixel24(std::min(x + 1, 7), 8 - std::min(y + 1, 7)))
                << x << ", " << y;
}

TEST(PictureEffectsTest, TheBumpMapLightsFlatAreasByTheDistanceToTheLight)
{
    // A flat grey picture: no gradient, so the light is L[128 − jx][128 − jy]; under the light's centre that is the
    // table's centre, the mean of its two diagonal neighbours.
    TPVBitmap flat(20, 20, pv24RGB);
    flat.Fill(0);
    BumpMapRect(flat, 10, 10, 20, 20, 0, 0xFF8000, 0, 0, 20, 20);
    const TPVRGB centre = flat.GetPixel24(10, 10);
    const int spot = static_cast<int>(256 * (1 - std::sqrt(2.0) / 128));  // L[129][129] = L[127][127]
    EXPECT_EQ(centre.r, spot);
    EXPECT_EQ(centre.g, static_cast<int>(std::nearbyint(spot * 128.0 / 255)));
    EXPECT_EQ(centre.b, 0);
    // Farther from the light there is less of it.
    EXPECT_EQ(flat.GetPixel24(0, 0).r, static_cast<int>(256 * std::max(0.0, 1 - std::sqrt(2.0) * 64 / 128)));
    // Half the picture, half the light: ClampToByte(Round(c / 2 + light / 2 × colour / 255)).
    TPVBitmap half(20, 20, pv24RGB);
    half.Fill(0x646464);
    BumpMapRect(half, 10, 10, 20, 20, 50, 0xFFFFFF, 5, 5, 15, 15);
    EXPECT_EQ(half.GetPixel24(10, 10).r, static_cast<int>(std::nearbyint(50 + spot / 2.0)));
    EXPECT_EQ(half.GetPixel24(4, 4).r, 100);  // outside the rectangle
}

}  // namespace
