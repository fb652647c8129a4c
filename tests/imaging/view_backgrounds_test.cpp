// The views' backgrounds: what each style paints where the picture leaves room, the shadows that need the pixels or a
// picture of some size, and the wallpaper tiled exactly to the corner.
#include "imaging/raster_image.h"
#include "imaging/view_backgrounds.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

constexpr QRgb kMarker = 0x123456;

struct Surface {
    RasterImage image;
    explicit Surface(int width = 60, int height = 40)
    {
        image.SetBits(24);
        image.SetSize(width, height);
        image.Image().fill(QColor::fromRgb(kMarker));
    }
    QRgb At(int x, int y) { return image.Image().pixel(x, y) & 0xFFFFFF; }
    /// Paints with the image rectangle (left, top, right, bottom).
    void Paint(const TPVViewBackground& background, TColor colour, bool withBitmap, QRect picture)
    {
        DrawBackground(image.Canvas(), withBitmap, false, background, colour, 0, 0, image.Width(), image.Height(),
                       picture.left(), picture.top(), picture.right() + 1, picture.bottom() + 1);
        image.Canvas().FinishDrawing();
    }
};

QRgb Rgb(TColor colour)
{
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

}  // namespace

TEST(ViewBackgroundsTest, ShadowStylesNeedThePixelsAndAPictureOfSomeSize)
{
    // A soft shadow without the pixels paints nothing at all.
    Surface soft;
    soft.Paint({.Style = pvbsSoftShadow}, 0x00FF00, false, QRect(10, 10, 20, 10));
    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 60; x += 3)
            ASSERT_EQ(soft.At(x, y), kMarker) << x << "," << y;
    // With them it fills and darkens below and right of the picture.
    soft.Paint({.Style = pvbsSoftShadow}, 0xFFFFFF, true, QRect(10, 10, 20, 10));
    EXPECT_EQ(soft.At(55, 5), 0xFFFFFFu);
    EXPECT_LT(qRed(soft.At(32, 21)), 255);

    // A crop shadow beside a picture one pixel wide: only the fill.
    Surface thin;
    thin.Paint({.Style = pvbsCropShadow}, 0xFFFFFF, true, QRect(20, 10, 1, 15));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(thin.At(x, y), 0xFFFFFFu) << x << "," << y;
    // A wider one casts the strips.
    thin.Paint({.Style = pvbsCropShadow}, 0xFFFFFF, true, QRect(20, 10, 10, 15));
    EXPECT_LT(qRed(thin.At(31, 20)), 255);
    EXPECT_LT(qRed(thin.At(28, 26)), 255);
}

TEST(ViewBackgroundsTest, CroppedTakesTheButtonFaceAndTheChessboardAlternatesFromTheCorner)
{
    Surface cropped;
    cropped.Paint({.Style = pvbsCropped}, 0x0000FF, true, QRect(20, 10, 20, 20));
    EXPECT_EQ(cropped.At(2, 2), Rgb(ButtonFaceColour()));
    EXPECT_NE(cropped.At(2, 2), 0xFF0000u);
    // The sunken edge lies just outside the picture.
    EXPECT_NE(cropped.At(19, 15), Rgb(ButtonFaceColour()));

    Surface chess;
    chess.Paint({.Style = pvbsChessboard, .ChessSize = 8}, 0x000000, true, QRect(0, 0, 60, 40));
    EXPECT_EQ(chess.At(0, 0), 0x000000u);
    EXPECT_EQ(chess.At(7, 7), 0x000000u);
    EXPECT_EQ(chess.At(8, 0), 0xFFFFFFu);
    EXPECT_EQ(chess.At(0, 8), 0xFFFFFFu);
    EXPECT_EQ(chess.At(8, 8), 0x000000u);
}

TEST(ViewBackgroundsTest, ATiledWallpaperCoversTheAreaExactlyToItsBottomRightCorner)
{
    QImage paper(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            paper.setPixel(x, y, qRgb(x * 30, y * 50, 99));
    Surface surface(50, 33);
    surface.Paint({.WallPaper = paper, .WallPaperStyle = pvwoTile}, 0xFFFFFF, true, QRect(0, 0, 1, 1));
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(surface.At(x, y), paper.pixel(x % 7, y % 5) & 0xFFFFFF) << x << "," << y;
}
