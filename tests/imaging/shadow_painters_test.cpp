/*
 * Paints shadows beside and around a picture on white images and reads the pixels back.
 * DrawViewStrips draws the right and bottom strips, either with the image passed along or through
 * the canvas alone, and the kind number selects soft, solid, gradient or no paint. The expected
 * levels come from the falloff formulas, with fractions cut off.
 */
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"
#include "imaging/shadow_painters.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

/// A white 24-bit image.
std::unique_ptr<RasterImage> WhiteImage(int width, int height)
{
    auto image = std::make_unique<RasterImage>();
    EXPECT_TRUE(image->SetBits(24));
    EXPECT_TRUE(image->SetSize(width, height));
    image->Image().fill(Qt::white);
    return image;
}

// Reads red alone, which tells the brightness of grey pixels only; the gradient test therefore
// checks first that the three channels agree.
int Level(RasterImage& image, int x, int y)
{
    return qRed(std::as_const(image.Image()).pixel(x, y));
}

/// Where the view draws a picture covering columns 5 .. 19 and rows 5 .. 14: the strips begin right after it.
void DrawViewStrips(RasterImage& image, bool intoMemory, int kind)
{
    RasterCanvas& canvas = image.Canvas();
    // right and bottom are the first column and row past the picture, whose last pixel is (19,
    // 14).
    const int left = 5, top = 5, right = 20, bottom = 15;
    DrawShadowStripRight(canvas, intoMemory ? &image : nullptr, right, top, right + 5, bottom + 3, kind, 0);
    DrawShadowStripBottom(canvas, intoMemory ? &image : nullptr, left, bottom, right + 4, bottom + 5, kind, 0);
}

TEST(ShadowPaintersTest, SoftStripsDarkenEachPixelOnceAndMostNextToThePicture)
{
    auto image = WhiteImage(40, 30);
    DrawViewStrips(*image, true, 2);
    // Collecting the levels shows any pixel that both strips darken near the corner: 221 darkened
    // again by its factor of 0.868 would give about 191, which is not in the expected set.
    std::set<int> levels;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const int level = Level(*image, x, y);
            if (x < 20 && y < 15) {
                ASSERT_EQ(level, 255) << x << ", " << y;  // the picture itself
            }
            levels.insert(level);
        }
    // Six factors, e^(-0.1 - t^2 / 6) for t = 3, 2.5, ... 0.5; a pixel darkened twice would lie below the first.
    EXPECT_EQ(levels, (std::set<int>{51, 81, 118, 158, 195, 221, 255}));
    EXPECT_EQ(Level(*image, 20, 11), 51);
    EXPECT_EQ(Level(*image, 25, 11), 221);
    EXPECT_EQ(Level(*image, 20, 10), 255);  // the right strip starts its own width below the top
    EXPECT_EQ(Level(*image, 11, 15), 51);
    EXPECT_EQ(Level(*image, 10, 15), 255);

    // Through the canvas alone the strips come out the same.
    auto throughCanvas = WhiteImage(40, 30);
    DrawViewStrips(*throughCanvas, false, 2);
    EXPECT_EQ(throughCanvas->Image(), image->Image());
}

TEST(ShadowPaintersTest, SolidStripsFillWithTheBrushAndGradientsPaintGrey)
{
    auto solid = WhiteImage(40, 30);
    // Red is the low byte of this colour, so 0x000080 must read back as qRgb(0x80, 0, 0).
    solid->Canvas().Brush.Color = 0x000080;
    DrawViewStrips(*solid, true, 1);
    int filled = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            filled += std::as_const(solid->Image()).pixel(x, y) == qRgb(0x80, 0, 0);
    // Right: columns 20 .. 24 by rows 11 .. 18; below: columns 11 .. 24 by rows 15 .. 19.
    EXPECT_EQ(filled, 5 * 8 + 14 * 5 - 5 * 4);

    auto gradient = WhiteImage(40, 30);
    DrawViewStrips(*gradient, true, 3);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const QRgb c = std::as_const(gradient->Image()).pixel(x, y);
            ASSERT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << x << ", " << y;
        }
    EXPECT_EQ(Level(*gradient, 20, 5), 255);
    // Row 19 is 4 rows below the strip's start at row 15. 255 * e^(-1/3) is 182.7, cut to 182.
    EXPECT_EQ(Level(*gradient, 20, 19), 182);  // e^(4 / 6) / e x 255

    for (int kind : {0, 4}) {
        auto none = WhiteImage(40, 30);
        DrawViewStrips(*none, true, kind);
        EXPECT_EQ(none->Image(), WhiteImage(40, 30)->Image()) << kind;
    }
}

TEST(ShadowPaintersTest, ASoftShadowDarkensAroundThePictureAndLeavesItAlone)
{
    auto image = WhiteImage(40, 30);
    const int left = 10, top = 8, right = 25, bottom = 20;
    DrawSoftShadowAround(*image, left, top, right, bottom, 0);
    int darkest = 255, darkestX = 0, darkestY = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const int level = Level(*image, x, y);
            const bool picture = x >= left && x < right && y >= top && y < bottom;
            const bool near = x >= left - 5 && x <= right + 5 && y >= top - 5 && y <= bottom + 5;
            // Besides the picture, everything more than 5 pixels away from it must stay white.
            if (picture || !near) {
                ASSERT_EQ(level, 255) << x << ", " << y;
            }
            if (level < darkest) {
                darkest = level;
                darkestX = x;
                darkestY = y;
            }
        }
    EXPECT_LT(darkest, 128);
    EXPECT_TRUE(darkestX >= right || darkestY >= bottom) << darkestX << ", " << darkestY;
    // Compares the first column outside the picture on each side, 25 and 9: the shadow is heavier
    // at the right, and the next check shows the same for the bottom against the top.
    EXPECT_LT(Level(*image, right, 14), Level(*image, left - 1, 14));
    EXPECT_LT(Level(*image, 17, bottom), Level(*image, 17, top - 1));

    // At the image's corner the pixels beyond it are skipped.
    auto corner = WhiteImage(12, 12);
    // The shadow reaches beyond all four sides of this 12 by 12 image, to negative coordinates at
    // the top left and past column and row 11 at the other end.
    DrawSoftShadowAround(*corner, 0, 0, 8, 8, 0);
    EXPECT_LT(Level(*corner, 9, 9), 255);
    EXPECT_EQ(Level(*corner, 3, 3), 255);
}

}  // namespace
