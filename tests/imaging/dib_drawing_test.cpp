/*
 * Checks how packed pictures are turned into images and drawn on a canvas. Picture wraps rows and
 * colours held by the test, PackedPictureImage converts them, and DrawDibDrawWrap draws them
 * through a context that must be opened first and closed last. Drawings go onto a grey image, so
 * pixels that a call should leave alone can be told from those it wrote.
 */
#include "imaging/dib_drawing.h"
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

/// Rows of a 2 × 2 24-bit picture, bottom row first: bottom red, green; top blue, white.
const std::vector<std::uint8_t> kBottomUp24 = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
// The same picture with its two rows swapped, for use with a negative height. Each row is 6 bytes
// of pixels, in blue, green, red order, and 2 bytes of padding.
const std::vector<std::uint8_t> kTopDown24 = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};

// Lives as long as the program, so a picture made with the default argument never outlasts its
// empty colour table.
const std::vector<std::uint32_t> kNoColours;

/// A picture on the caller's rows and colours, which must outlive it.
PackedPicture Picture(int width, int height, int bits, const std::vector<std::uint8_t>& rows,
                      const std::vector<std::uint32_t>& colours = kNoColours)
{
    PackedPicture picture;
    picture.Header.Width = width;
    picture.Header.Height = height;
    picture.Header.BitCount = static_cast<std::uint16_t>(bits);
    // The header states exactly as many colours as the table holds; a test that needs the two to
    // disagree must change ClrUsed afterwards. Header fields not set here keep their defaults.
    picture.Header.ClrUsed = static_cast<std::uint32_t>(colours.size());
    picture.Colors = colours;
    picture.Bits = rows;
    return picture;
}

// The grey differs from every colour the tests draw, so a pixel that is still grey was not
// written.
std::unique_ptr<RasterImage> GreyImage(int width, int height)
{
    auto image = std::make_unique<RasterImage>();
    EXPECT_TRUE(image->SetSize(width, height));
    image->Image().fill(QColor(128, 128, 128));
    return image;
}

// Forces alpha to 255, so the comparisons rest on the three colour channels alone.
QRgb At(RasterImage& image, int x, int y)
{
    return image.Image().pixel(x, y) | 0xFF000000u;
}

TEST(DibDrawing, PicturesOfEveryDepthComeOutTopDown)
{
    const std::vector<std::uint32_t> twoColours = {0x000000, 0xFFFFFF};
    const std::vector<std::uint32_t> sixteen(16, 0x0000FF);
    const std::vector<std::uint8_t> oneBit = {0x40, 0, 0, 0, 0x80, 0, 0, 0};  // bottom: 0 1, top: 1 0
    // The high nibble is the left pixel: 0x01 gives indices 0, 1 in the bottom row and 0x10 gives
    // 1, 0 in the top row. Index 1 is green and the others are blue, so the top left pixel is
    // green.
    const std::vector<std::uint8_t> fourBit = {0x01, 0, 0, 0, 0x10, 0, 0, 0};
    std::vector<std::uint32_t> fourColours = sixteen;
    fourColours[1] = 0x00FF00;
    // Low byte first, the bottom row is 0x7C00 (red) and 0x001F (blue), the top row 0x03E0 (green)
    // and 0x7FFF (white). A full five-bit channel of 31 is expected as 31 * 8 = 248, or 0xF8, not
    // widened to 255.
    const std::vector<std::uint8_t> sixteenBit = {0x00, 0x7C, 0x1F, 0x00, 0xE0, 0x03, 0xFF, 0x7F};
    const std::vector<std::uint8_t> eightBit = {1, 0, 0, 0};
    // The fourth byte of each pixel is 0, yet opaque colours are expected: it must not be taken
    // for alpha.
    const std::vector<std::uint8_t> thirtyTwo = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
    const struct {
        const char* name;
        PackedPicture picture;
        QRgb topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {"24 bottom up", Picture(2, 2, 24, kBottomUp24), 0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00},
        {"24 top down", Picture(2, -2, 24, kTopDown24), 0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00},
        {"32", Picture(2, 2, 32, thirtyTwo), 0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00},
        {"16", Picture(2, 2, 16, sixteenBit), 0xFF00F800, 0xFFF8F8F8, 0xFFF80000, 0xFF0000F8},
        {"8", Picture(2, 1, 8, eightBit, twoColours), 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000},
        {"4", Picture(2, 2, 4, fourBit, fourColours), 0xFF00FF00, 0xFF0000FF, 0xFF0000FF, 0xFF00FF00},
        {"1", Picture(2, 2, 1, oneBit, twoColours), 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF},
    };
    for (const auto& [name, picture, topLeft, topRight, bottomLeft, bottomRight] : cases) {
        SCOPED_TRACE(name);
        const QImage image = PackedPictureImage(picture);
        ASSERT_FALSE(image.isNull());
        // The 8-bit case has a single row, so bottom is 0 there and its expected top and bottom
        // colours are the same.
        const int bottom = image.height() - 1;
        EXPECT_EQ(image.pixel(0, 0), topLeft);
        EXPECT_EQ(image.pixel(1, 0), topRight);
        EXPECT_EQ(image.pixel(0, bottom), bottomLeft);
        EXPECT_EQ(image.pixel(1, bottom), bottomRight);
    }
}

TEST(DibDrawing, PicturesThatClaimMoreThanTheyHoldAreRefused)
{
    // Two rows of 6 bytes padded to 8 take exactly these 16 bytes, so the unchanged picture fits
    // and a height of 3, needing 24, does not.
    const std::vector<std::uint8_t> rows(16, 0);
    const std::vector<std::uint32_t> colours(2, 0);
    const std::vector<std::uint32_t> threeColours(3, 0);
    // Changes one thing in a picture that is otherwise well formed, so that a refusal can only
    // come from that change.
    const auto with = [&](auto change) {
        PackedPicture picture = Picture(2, 2, 24, rows);
        change(picture);
        return picture;
    };
    const struct {
        const char* name;
        PackedPicture picture;
    } cases[] = {
        {"rows cut short", with([](PackedPicture& p) { p.Header.Height = 3; })},
        {"top-down rows cut short", with([](PackedPicture& p) { p.Header.Height = -3; })},
        {"too wide", with([](PackedPicture& p) { p.Header.Width = 0x7FFFFFFF; })},
        {"no width", with([](PackedPicture& p) { p.Header.Width = 0; })},
        {"no height", with([](PackedPicture& p) { p.Header.Height = 0; })},
        {"short header", with([](PackedPicture& p) { p.Header.Size = 12; })},
        {"two planes", with([](PackedPicture& p) { p.Header.Planes = 2; })},
        {"odd depth", with([](PackedPicture& p) { p.Header.BitCount = 7; })},
        {"compressed", with([](PackedPicture& p) { p.Header.Compression = 1; })},
        {"colour table cut short", Picture(2, 2, 8, rows, colours)},
        {"more colours than indices", Picture(2, 2, 1, rows, threeColours)},
    };
    auto canvasImage = GreyImage(8, 8);
    auto context = DrawDibOpenWrap();
    for (const auto& [name, picture] : cases) {
        SCOPED_TRACE(name);
        PackedPicture claimed = picture;
        // Picture takes ClrUsed from the table's length, so the false claim is made here: 4
        // colours stated, 2 held.
        if (std::string_view(name) == "colour table cut short")
            claimed.Header.ClrUsed = 4;
        EXPECT_TRUE(PackedPictureImage(claimed).isNull());
        EXPECT_FALSE(DrawDibDrawWrap(context.get(), canvasImage->Canvas(), claimed, {}));
    }
    // The rows are all zero, so a refused picture that was drawn even in part would leave black
    // pixels here.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(At(*canvasImage, x, y), 0xFF808080u);
    EXPECT_FALSE(DrawDibDrawWrap(nullptr, canvasImage->Canvas(), Picture(2, 2, 24, kBottomUp24), {}));
}

TEST(DibDrawing, ADrawingStretchesTheSourceRectangleOntoTheDestination)
{
    auto image = GreyImage(10, 10);
    auto context = DrawDibOpenWrap();
    const PackedPicture picture = Picture(2, 2, 24, kBottomUp24);
    ASSERT_TRUE(DrawDibDrawWrap(context.get(), image->Canvas(), picture,
                                {.DstX = 1, .DstY = 2, .DstWidth = 4, .DstHeight = 4}));
    // Each source pixel covers a 2 × 2 block: blue fills columns 1 and 2 of rows 2 and 3, and
    // green ends at column 4, row 5. Column 5 and column 0 lie just outside and stay grey.
    EXPECT_EQ(At(*image, 1, 2), 0xFF0000FFu);
    EXPECT_EQ(At(*image, 2, 3), 0xFF0000FFu);
    EXPECT_EQ(At(*image, 4, 2), 0xFFFFFFFFu);
    EXPECT_EQ(At(*image, 1, 5), 0xFFFF0000u);
    EXPECT_EQ(At(*image, 4, 5), 0xFF00FF00u);
    EXPECT_EQ(At(*image, 5, 5), 0xFF808080u);
    EXPECT_EQ(At(*image, 0, 2), 0xFF808080u);

    // A source reaching past the picture draws only the part inside it, where the source's scale puts it.
    ASSERT_TRUE(DrawDibDrawWrap(context.get(), image->Canvas(), picture,
                                {.DstX = 6, .DstY = 6, .SrcX = 1, .SrcY = 1, .SrcWidth = 2, .SrcHeight = 2}));
    // Source rows count from the top, so (1, 1) is the bottom right pixel, green. It is the only
    // one of the four requested pixels inside the picture; the places of the other three keep the
    // grey instead of being filled by stretching.
    EXPECT_EQ(At(*image, 6, 6), 0xFF00FF00u);
    EXPECT_EQ(At(*image, 7, 6), 0xFF808080u);
    EXPECT_EQ(At(*image, 6, 7), 0xFF808080u);

    EXPECT_EQ(DrawDibRealizeWrap(context.get(), image->Canvas(), false), 0);
    EXPECT_EQ(DrawDibRealizeWrap(nullptr, image->Canvas(), false), -1);
    // Closing takes the context over, so it has to follow the last call that uses it.
    EXPECT_TRUE(DrawDibCloseWrap(std::move(context)));
    EXPECT_FALSE(DrawDibCloseWrap(nullptr));
}

}  // namespace
