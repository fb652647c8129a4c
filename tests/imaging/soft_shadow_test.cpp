/*
 * Checks the soft shadow that is drawn beneath a picture from its alpha channel, once for a whole
 * bitmap and once around a rectangle. Picture builds an opaque square on a transparent ground, and
 * Alpha and Colours flatten a bitmap row by row, so that pixel (x, y) stands at y times the width
 * plus x. Expected values are worked out by hand or taken from a second run with full intensity,
 * which gives the undivided shadow that the other runs are measured against.
 */
#include "imaging/bitmap.h"
#include "imaging/soft_shadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kRedFill = 0x0000FF;  // a fill takes a colour with red in the low byte
const TRGB kBlue = CreateRGB(0, 0, 255);

/// A picture of one colour, transparent except for the opaque inclusive square from first to last.
std::unique_ptr<TPVBitmap> Picture(TPVPixelFormat format, int size, int first, int last)
{
    auto bitmap = std::make_unique<TPVBitmap>(size, size, format);
    // For the formats other than 24-bit the fill is the pixel value 1, which is white in a one-bit
    // picture and nearly black in an 8-bit grey one.
    bitmap->Fill(format == pv24RGB ? kRedFill : 1);
    TPVBitmap& alpha = *bitmap->GetAlphaChannel();
    alpha.Fill(0);
    alpha.FillRect(first, first, last, last, 255);
    return bitmap;
}

std::vector<std::uint8_t> Alpha(TPVBitmap& bitmap)
{
    std::vector<std::uint8_t> values;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            values.push_back(bitmap.GetAlphaChannel()->GetPixel8(x, y));
    return values;
}

std::vector<std::uint32_t> Colours(TPVBitmap& bitmap)
{
    std::vector<std::uint32_t> values;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x) {
            const TPVRGB c = bitmap.GetPixelAsRGB(x, y);
            // Packs red into the high byte, the reverse of what Fill takes: a picture filled with
            // 0x0000FF reads here as 0xFF0000.
            values.push_back(c.r << 16 | c.g << 8 | c.b);
        }
    return values;
}

TEST(SoftShadowTest, TheExtentCoversTwiceTheOffsetAndFiveRadii)
{
    // Twice the larger offset, sign ignored, plus five radii, with the fraction dropped and at
    // least 1. For -4, 2 and 1.5 that is 8 + 7.5 = 15.5, so 15.
    const struct {
        int offsetX, offsetY;
        double radius;
        int extent;
    } cases[] = {{3, 3, 3, 21}, {0, 0, 0, 1}, {-4, 2, 1.5, 15}, {1, -7, 0.1, 14}};
    for (const auto& [x, y, radius, extent] : cases)
        EXPECT_EQ(SoftShadowExtent(x, y, radius), extent) << x << ", " << y << ", " << radius;
}

TEST(SoftShadowTest, AnOpaquePictureGetsAShadowOnlyWhenItsCanvasGrows)
{
    TPVBitmap opaque(10, 10, pv24RGB);
    opaque.Fill(kRedFill);
    const ShadowParameters shadow{.Radius = 1, .OffsetX = 2, .OffsetY = 2, .ShadowColor = kBlue};
    // The picture covers its whole canvas and leaves no transparent pixel for a shadow to show
    // through, so size, colours and alpha stay as they were.
    AddSoftShadowToBitmap(opaque, shadow, nullptr, {});
    EXPECT_EQ(opaque.GetWidth(), 10);
    EXPECT_EQ(Colours(opaque), std::vector<std::uint32_t>(100, 0xFF0000));
    EXPECT_EQ(Alpha(opaque), std::vector<std::uint8_t>(100, 255));

    TPVBitmap grown(10, 10, pv24RGB);
    grown.Fill(kRedFill);
    int reports = 0;
    ShadowParameters adapting = shadow;
    adapting.AdaptSize = true;
    AddSoftShadowToBitmap(grown, adapting, nullptr, [&](void*, int) { ++reports; });
    // Extent 2 x 2 + 5 = 9: the picture sits at (4, 4) in a canvas of 19 x 19.
    ASSERT_EQ(grown.GetWidth(), 19);
    ASSERT_EQ(grown.GetHeight(), 19);
    // Progress is reported 38 times, which is twice the 19 rows of the grown canvas.
    EXPECT_EQ(reports, 38);
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 19; ++x)
            if (x >= 4 && x <= 13 && y >= 4 && y <= 13) {
                // The members of TPVRGB run blue, green, red, so {0, 0, 255} is red here and the
                // blue shadow reads as {255, 0, 0}.
                ASSERT_EQ(grown.GetPixelAsRGB(x, y), (TPVRGB{0, 0, 255})) << x << ", " << y;
                ASSERT_EQ(grown.GetAlphaPixel(x, y), 255) << x << ", " << y;
            }
    // The shadow falls below and right of the picture, where the canvas was transparent.
    EXPECT_EQ(grown.GetPixelAsRGB(14, 14), (TPVRGB{255, 0, 0}));
    EXPECT_GT(grown.GetAlphaPixel(14, 14), 100);
    // The offset to the right outweighs the distance: x = 15 lies two pixels beyond the picture
    // and x = 3 just one, yet the shadow is stronger at 15.
    EXPECT_GT(grown.GetAlphaPixel(15, 10), grown.GetAlphaPixel(3, 10));
    EXPECT_EQ(grown.GetAlphaPixel(0, 0), 0);
    EXPECT_EQ(grown.GetPixelAsRGB(0, 0), (TPVRGB{0, 0, 0}));
    // The mask now holds values below 255 and may no longer be marked as full.
    EXPECT_FALSE(grown.GetAlphaChannel()->Full);
}

TEST(SoftShadowTest, IntensityDividesTheShadowOverTransparentPixels)
{
    auto full = Picture(pv24RGB, 30, 10, 17);
    AddSoftShadowToBitmap(*full, {.Radius = 2, .OffsetX = 3, .OffsetY = 1, .ShadowColor = kBlue, .Intensity = 100},
                          nullptr, {});
    const std::vector<std::uint8_t> shadow = Alpha(*full);

    // The divisors fit 3 - intensity / 50 with the intensity held between 0 and 100: 50 gives 2,
    // -20 counts as 0 and gives 3, and 150 counts as 100 and gives 1.
    const struct {
        int intensity;
        double divisor;
    } cases[] = {{0, 3}, {50, 2}, {-20, 3}, {150, 1}};
    for (const auto& [intensity, divisor] : cases) {
        auto bitmap = Picture(pv24RGB, 30, 10, 17);
        AddSoftShadowToBitmap(*bitmap,
                              {.Radius = 2, .OffsetX = 3, .OffsetY = 1, .ShadowColor = kBlue, .Intensity = intensity},
                              nullptr, {});
        const std::vector<std::uint8_t> alpha = Alpha(*bitmap);
        for (int i = 0; i < 900; ++i) {
            // Row i / 30 and column i % 30 inside 10 to 17 mean the opaque square itself, whose
            // alpha the shadow must not change.
            const bool own = i / 30 >= 10 && i / 30 <= 17 && i % 30 >= 10 && i % 30 <= 17;
            // The quotient is cut, not rounded: a shadow of 200 with divisor 3 becomes 66.
            const int expected = own ? 255 : static_cast<int>(std::trunc(shadow[i] / divisor));
            ASSERT_EQ(alpha[i], expected) << intensity << " at " << i;
        }
    }
    EXPECT_GT(shadow[21 * 30 + 21], 0);
    EXPECT_EQ(full->GetPixelAsRGB(21, 21), (TPVRGB{255, 0, 0}));  // the shadow colour
    EXPECT_EQ(shadow[0], 0);
    EXPECT_EQ(full->GetPixelAsRGB(0, 0), (TPVRGB{0, 0, 255}));  // nothing falls here: the picture's own colour
}

TEST(SoftShadowTest, PartlyTransparentPixelsBlendWithTheShadowBeneath)
{
    // Half transparent everywhere: the blurred alpha is 128 too, so the black shadow lies under every pixel.
    TPVBitmap bitmap(20, 20, pv24RGB);
    bitmap.Fill(0xFFFFFF);
    bitmap.GetAlphaChannel()->Fill(128);
    AddSoftShadowToBitmap(bitmap, {.Radius = 0.5, .OffsetX = 0, .OffsetY = 0}, nullptr, {});
    // Under the pixel the shadow is white x (1 - 128/255), about 127; the pixel over it about 128 + 63.
    const TPVRGB blended = bitmap.GetPixelAsRGB(10, 10);
    // The sample lies in the middle, where the blur reaches no border, and the tolerance of 1
    // leaves room for rounding.
    EXPECT_NEAR(blended.r, 191, 1);
    EXPECT_EQ(blended.r, blended.b);
    EXPECT_NEAR(bitmap.GetAlphaPixel(10, 10), 191, 1);
}

TEST(SoftShadowTest, OneBitPicturesTakeABlackShadowAndOtherFormatsKeepTheMask)
{
    const ShadowParameters shadow{.Radius = 1.5, .OffsetX = 2, .OffsetY = 2, .ShadowColor = kBlue, .Intensity = 0};
    auto colour = Picture(pv24RGB, 24, 8, 13);
    ShadowParameters plain = shadow;
    // Full intensity divides by 1, so s holds the bare shadow, while the pictures below use
    // intensity 0 and its divisor of 3.
    plain.Intensity = 100;
    AddSoftShadowToBitmap(*colour, plain, nullptr, {});
    const std::vector<std::uint8_t> s = Alpha(*colour);  // the shadow itself, where the picture was transparent

    auto mono = Picture(pv1g, 24, 8, 13);
    AddSoftShadowToBitmap(*mono, shadow, nullptr, {});
    auto monoRect = Picture(pv1g, 24, 8, 13);
    AddSoftShadowRect(*monoRect, shadow, 8, 8, 13, 13);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const int i = y * 24 + x;
            const bool own = x >= 8 && x <= 13 && y >= 8 && y <= 13;
            // One bit knows no shades: the slightest shadow turns a pixel black, and how strong it
            // is shows in the alpha alone.
            const std::uint8_t white = own || s[i] == 0 ? 255 : 0;
            ASSERT_EQ(mono->GetPixelAsRGB(x, y).r, white) << x << ", " << y;
            ASSERT_EQ(mono->GetAlphaPixel(x, y), own ? 255 : s[i] / 3) << x << ", " << y;
            // Around a rectangle the one-bit shadow is not divided by the intensity.
            ASSERT_EQ(monoRect->GetAlphaPixel(x, y), own ? 255 : s[i]) << x << ", " << y;
        }

    auto grey = Picture(pv8g, 24, 8, 13);
    AddSoftShadowToBitmap(*grey, shadow, nullptr, {});
    // The grey value 1 from Picture is unchanged, so in this format the shadow goes into the alpha
    // channel alone.
    EXPECT_EQ(grey->GetPixel8(2, 2), 1);
    EXPECT_EQ(grey->GetAlphaPixel(20, 20), s[20 * 24 + 20]);
    // This is a corner of the opaque square, where the blur takes in transparent neighbours and
    // falls below 255.
    EXPECT_LT(grey->GetAlphaPixel(8, 8), 255);  // the mask, not the picture's own alpha
}

TEST(SoftShadowTest, AroundARectangleTheShadowIsTheWholePicturesOne)
{
    const ShadowParameters shadow{.Radius = 1, .OffsetX = 2, .OffsetY = -1, .ShadowColor = kBlue, .Intensity = 60};
    auto whole = Picture(pv24RGB, 40, 15, 22);
    AddSoftShadowToBitmap(*whole, shadow, nullptr, {});
    auto around = Picture(pv24RGB, 40, 15, 22);
    // The extent is 2 x 2 + 5 x 1 = 9. Around the square from 15 to 22 that reaches from 6 to 31,
    // inside the canvas of 40, so nothing is cut off and the two ways can be compared pixel by
    // pixel.
    EXPECT_EQ(AddSoftShadowRect(*around, shadow, 15, 15, 22, 22), 9);
    EXPECT_EQ(Colours(*around), Colours(*whole));
    EXPECT_EQ(Alpha(*around), Alpha(*whole));
    // Without this the equalities above would also hold if neither call had drawn anything.
    EXPECT_NE(Alpha(*around), Alpha(*Picture(pv24RGB, 40, 15, 22)));
}

TEST(SoftShadowTest, ARectangleWithoutRadiusTakesTheBoxBlur)
{
    auto bitmap = Picture(pv24RGB, 40, 18, 21);
    bitmap->GetAlphaChannel()->FillRect(36, 36, 39, 39, 255);  // another object, beyond the extent
    EXPECT_EQ(
        AddSoftShadowRect(*bitmap, {.Radius = 0, .OffsetX = 0, .OffsetY = 0, .ShadowColor = kBlue}, 18, 18, 21, 21),
        10);
    // Left of the object the 3 x 3 window holds two of its pixels: 2 x 255 / 9.
    EXPECT_EQ(bitmap->GetAlphaPixel(17, 18), 56);
    EXPECT_EQ(bitmap->GetPixelAsRGB(17, 18), (TPVRGB{255, 0, 0}));
    // Diagonally off the corner the window holds one opaque pixel, 255 / 9, cut to 28. Two pixels
    // away it holds none.
    EXPECT_EQ(bitmap->GetAlphaPixel(17, 17), 28);
    EXPECT_EQ(bitmap->GetAlphaPixel(16, 18), 0);
    // Next to the other object the alpha stays 0: lying outside the treated area, it casts no
    // shadow.
    EXPECT_EQ(bitmap->GetAlphaPixel(35, 36), 0);
    EXPECT_EQ(bitmap->GetAlphaPixel(36, 36), 255);
    // Without a radius the extent is 10 plus twice the offset, hence 12 here and 10 above.
    EXPECT_EQ(AddSoftShadowRect(*bitmap, {.Radius = 0, .OffsetX = 1, .OffsetY = 1}, 18, 18, 21, 21), 12);
}

}  // namespace
