/*
 * Checks three drawing helpers: pattern tiles by style number, tiling a canvas with a bitmap, and
 * regions by shape number. Simple tiles are compared pixel by pixel with lists of boxes from
 * Tiles, while filled or curved ones are probed at chosen points. Regions are tested through their
 * bounding boxes and single points, and CreateShapeRegion then serves as the reference for what
 * FillShape paints. PixelAt turns image pixels into the colour form that the helpers take, so both
 * sides compare directly.
 */
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"
#include "imaging/shapes_and_tiles.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr TColor kInk = 0x204080;  // red 0x80, green 0x40, blue 0x20
constexpr TColor kPaper = 0xF0E0D0;
constexpr TColor kRed = 0x0000FF;

// QRgb holds red in its high colour byte and TColor in its low one, so the channels are put
// together again in reverse order.
TColor PixelAt(RasterImage& image, int x, int y)
{
    const QRgb c = std::as_const(image.Image()).pixel(x, y);
    return static_cast<TColor>(qRed(c)) | static_cast<TColor>(qGreen(c)) << 8 | static_cast<TColor>(qBlue(c)) << 16;
}

// Where boxes overlap, the later one in the list wins. Style 39 depends on this: its red column 73
// crosses the ink line in row 24.
struct Box {
    int x0, y0, x1, y1;  // right and bottom just outside
    TColor colour = kInk;
};

/// A tile written out from the drawing rules: its size and the boxes and single pixels in ink.
struct ExpectedTile {
    int style;
    // A value of -1 asks for the style's default. Style 27 is 120 wide by default and 8 wide for a
    // size of 9.
    int size, spacing, thickness;
    int width, height;
    std::vector<Box> boxes;
};

// dx is 1 for a diagonal going down to the right and -1 for one going down to the left; pixel i
// lies at (x + i * dx, y + i).
std::vector<Box> Diagonal(int x, int y, int dx, int count)
{
    std::vector<Box> pixels;
    for (int i = 0; i < count; ++i)
        pixels.push_back({x + i * dx, y + i, x + i * dx + 1, y + i + 1});
    return pixels;
}

std::vector<ExpectedTile> Tiles()
{
    // The long line tiles hold ink for one period at their start and paper for the rest of the
    // 4000 columns or 3000 rows. In style 6, spacing 5 and thickness 3 give ink in rows 0 to 5 and
    // 8 to 10.
    std::vector<ExpectedTile> tiles = {
        {0, -1, -1, -1, 5, 5, {}},
        {1, -1, -1, -1, 4000, 1, {{0, 0, 3, 1}}},
        {2, -1, -1, -1, 1, 3000, {{0, 0, 1, 3}}},
        {3, -1, -1, -1, 4000, 1, {{0, 0, 2, 1}, {6, 0, 8, 1}}},
        {4, -1, -1, -1, 1, 3000, {{0, 0, 1, 2}, {0, 6, 1, 8}}},
        {5, -1, -1, -1, 4000, 1, {{0, 0, 4, 1}, {8, 0, 10, 1}}},
        {6, -1, 5, 3, 1, 3000, {{0, 0, 1, 6}, {0, 8, 1, 11}}},
        {7, -1, -1, -1, 4000, 1, {{0, 0, 2, 1}, {6, 0, 8, 1}, {12, 0, 14, 1}}},
        {8, -1, -1, -1, 1, 3000, {{0, 0, 1, 2}, {0, 6, 1, 8}, {0, 12, 1, 14}}},
        {9, -1, -1, -1, 4000, 1, {{0, 0, 6, 1}, {10, 0, 14, 1}, {18, 0, 20, 1}}},
        {10, -1, -1, -1, 1, 3000, {{0, 0, 1, 6}, {0, 10, 1, 14}, {0, 18, 1, 20}}},
        {11, -1, -1, -1, 4000, 4, {{0, 0, 18, 1}}},
        {12, 7, 2, 2, 4, 3000, {{0, 0, 2, 7}}},
        {13, -1, -1, -1, 4000, 8, {{0, 0, 10, 1}, {0, 4, 15, 5}}},
        {14, -1, -1, -1, 8, 3000, {{0, 0, 1, 10}, {4, 0, 5, 15}}},
        {15, -1, -1, -1, 4000, 20, {{0, 0, 5, 1}, {0, 5, 10, 6}, {0, 10, 15, 11}, {0, 15, 10, 16}}},
        {16, -1, -1, -1, 20, 3000, {{0, 0, 1, 5}, {5, 0, 6, 10}, {10, 0, 11, 15}, {15, 0, 16, 10}}},
        {21, -1, -1, -1, 5, 11, {{0, 10, 5, 11}}},
        {22, -1, 4, 2, 6, 5, {{4, 0, 6, 5}}},
        {23, -1, -1, -1, 21, 21, Diagonal(0, 0, 1, 21)},
        {24, -1, -1, -1, 21, 21, Diagonal(20, 0, -1, 21)},
        {25, -1, -1, -1, 15, 15, {{0, 14, 15, 15}, {14, 0, 15, 15}}},
        {27, -1, -1, -1, 120, 1, {{60, 0, 120, 1}}},
        {27, 9, -1, -1, 8, 1, {{4, 0, 8, 1}}},
        {28, -1, -1, 3, 1, 6, {{0, 3, 1, 6}}},
        {31, -1, -1, 2, 4, 4, {{2, 0, 4, 2}, {0, 2, 2, 4}}},
        {39, -1, -1, -1, 4000, 25, {{0, 24, 4000, 25}, {73, 0, 74, 25, kRed}}},
    };
    // Style 17: row r reaches 10 + r, then back from the middle row.
    ExpectedTile wedge{17, -1, -1, -1, 4000, 30, {}};
    // Row 0 is 10 wide, row 15 is the widest with 25, row 16 has 24 and row 29 has 11, so the two
    // ends differ by one.
    for (int r = 0; r < 30; ++r)
        wedge.boxes.push_back({0, r, 10 + (r <= 15 ? r : 30 - r), r + 1});
    tiles.push_back(wedge);
    // The second diagonal starts one row down, at (25, 1), and ends at (1, 25). It meets the first
    // in the pixel (13, 13).
    ExpectedTile cross{26, -1, -1, -1, 26, 26, Diagonal(0, 0, 1, 26)};
    for (const Box& b : Diagonal(25, 1, -1, 25))
        cross.boxes.push_back(b);
    tiles.push_back(cross);
    return tiles;
}

TEST(PatternTiles, DefaultAndGivenTilesMatchTheirRulesPixelByPixel)
{
    for (const ExpectedTile& expected : Tiles()) {
        SCOPED_TRACE("style " + std::to_string(expected.style));
        auto tile =
            CreatePatternBitmap(expected.style, kInk, kPaper, expected.size, expected.spacing, expected.thickness);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->Bits(), 24);
        ASSERT_EQ(tile->Width(), expected.width);
        ASSERT_EQ(tile->Height(), expected.height);
        // Counts all mismatches but reports the first three, since a wrong tile can have up to
        // 120000 of them.
        int wrong = 0;
        for (int y = 0; y < tile->Height(); ++y)
            for (int x = 0; x < tile->Width(); ++x) {
                TColor want = kPaper;
                for (const Box& b : expected.boxes)
                    if (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1)
                        want = b.colour;
                if (PixelAt(*tile, x, y) != want && wrong++ < 3)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(PatternTiles, EveryStyleHasItsTileAndOthersNone)
{
    // The index is the style number, so the order of the pairs matters. Styles 0 to 39 must each
    // return a tile; the numbers on either side return null.
    const std::pair<int, int> sizes[40] = {
        {5, 5},     {4000, 1},  {1, 3000},  {4000, 1}, {1, 3000},  {4000, 1},  {1, 3000},  {4000, 1},
        {1, 3000},  {4000, 1},  {1, 3000},  {4000, 4}, {4, 3000},  {4000, 8},  {8, 3000},  {4000, 20},
        {20, 3000}, {4000, 30}, {30, 3000}, {4000, 5}, {5, 3000},  {5, 11},    {11, 5},    {21, 21},
        {21, 21},   {15, 15},   {26, 26},   {120, 1},  {1, 120},   {120, 120}, {120, 120}, {120, 120},
        {120, 120}, {25, 25},   {25, 25},   {16, 10},  {236, 156}, {60, 60},   {60, 60},   {4000, 25}};
    for (int style = 0; style < 40; ++style) {
        SCOPED_TRACE(style);
        auto tile = CreatePatternBitmap(style, kInk, kPaper, -1, -1, -1);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->Width(), sizes[style].first);
        EXPECT_EQ(tile->Height(), sizes[style].second);
    }
    EXPECT_EQ(CreatePatternBitmap(40, kInk, kPaper, -1, -1, -1), nullptr);
    EXPECT_EQ(CreatePatternBitmap(-1, kInk, kPaper, -1, -1, -1), nullptr);
}

TEST(PatternTiles, FilledShapesStayInsideTheirTiles)
{
    // The gradient runs from ink at the left to paper, the rest of the strip is paper.
    auto ramp = CreatePatternBitmap(19, kInk, kPaper, -1, -1, -1);
    EXPECT_EQ(PixelAt(*ramp, 0, 2), kInk);
    EXPECT_EQ(PixelAt(*ramp, 30, 2), kPaper);
    EXPECT_EQ(PixelAt(*ramp, 3999, 4), kPaper);
    auto down = CreatePatternBitmap(20, kInk, kPaper, -1, -1, -1);
    EXPECT_EQ(PixelAt(*down, 2, 0), kInk);
    EXPECT_EQ(PixelAt(*down, 2, 2999), kPaper);

    // Diagonal stripes: both triangles in ink, the band between them paper.
    auto stripes = CreatePatternBitmap(29, kInk, kPaper, -1, -1, 10);
    EXPECT_EQ(PixelAt(*stripes, 1, 8), kInk);
    EXPECT_EQ(PixelAt(*stripes, 18, 2), kInk);
    EXPECT_EQ(PixelAt(*stripes, 8, 1), kPaper);
    auto other = CreatePatternBitmap(30, kInk, kPaper, -1, -1, 10);
    EXPECT_EQ(PixelAt(*other, 1, 1), kInk);
    EXPECT_EQ(PixelAt(*other, 12, 12), kInk);
    EXPECT_EQ(PixelAt(*other, 18, 18), kPaper);
    EXPECT_EQ(PixelAt(*other, 10, 5), kPaper);
    auto diamond = CreatePatternBitmap(32, kInk, kPaper, -1, -1, 10);
    EXPECT_EQ(PixelAt(*diamond, 10, 10), kInk);
    EXPECT_EQ(PixelAt(*diamond, 1, 1), kPaper);

    // Staggered dots: one at the top between the spacings, one below to the right.
    auto dots = CreatePatternBitmap(35, kInk, kPaper, 8, 5, -1);
    // The width is two dots and two spacings, 2 * 8 + 2 * 5 = 26, and the height is two dots, 16.
    ASSERT_EQ(dots->Width(), 26);
    ASSERT_EQ(dots->Height(), 16);
    EXPECT_EQ(PixelAt(*dots, 9, 4), kInk);
    EXPECT_EQ(PixelAt(*dots, 21, 12), kInk);
    EXPECT_EQ(PixelAt(*dots, 2, 12), kPaper);

    // Hearts: the spacing is raised to Size div 2 + 1.
    auto hearts = CreatePatternBitmap(36, kInk, kPaper, 10, 1, -1);
    // The spacing asked for is 1, but 10 / 2 + 1 = 6 is used, which makes the tile 32 wide.
    ASSERT_EQ(hearts->Width(), 2 * 6 + 2 * 10);
    ASSERT_EQ(hearts->Height(), 20);
    EXPECT_EQ(PixelAt(*hearts, 6 + 5, 6), kInk);
    EXPECT_EQ(PixelAt(*hearts, 10 + 12 + 5, 10 + 6), kInk);
    EXPECT_EQ(PixelAt(*hearts, 0, 19), kPaper);

    auto star = CreatePatternBitmap(37, kInk, kPaper, -1, -1, -1);
    EXPECT_EQ(PixelAt(*star, 5 + 25, 5 + 30), kInk);
    EXPECT_EQ(PixelAt(*star, 5 + 2, 5 + 2), kPaper);
    auto bolt = CreatePatternBitmap(38, kInk, kPaper, -1, -1, -1);
    int inked = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const bool ink = PixelAt(*bolt, x, y) == kInk;
            inked += ink;
            if (ink) {
                EXPECT_TRUE(x >= 5 && x < 55 && y >= 5 && y < 55) << x << ", " << y;
            }
        }
    // The loop above would also pass for a tile without ink, so a minimum amount is required.
    EXPECT_GT(inked, 200);

    // A thick diagonal.
    auto thick = CreatePatternBitmap(33, kInk, kPaper, -1, -1, -1);
    EXPECT_EQ(PixelAt(*thick, 12, 12), kInk);
    EXPECT_EQ(PixelAt(*thick, 20, 4), kPaper);
}

TEST(TileDraw, RefusesAnEmptyTileAndCoversTheAreaFromTheCorner)
{
    RasterImage target;
    target.SetBits(24);
    target.SetSize(14, 9);
    RasterImage empty;
    try {
        TileDraw(target.Canvas(), 12, 7, &empty);
        // Reached only if TileDraw returns without throwing. The null tile below must be refused
        // with the same exception type.
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Invalid Source Bitmap");
    }
    EXPECT_THROW(TileDraw(target.Canvas(), 12, 7, nullptr), std::invalid_argument);

    // A 5 × 5 tile with one marked corner: the marks land at the six stated points.
    RasterImage tile;
    tile.SetBits(24);
    tile.SetSize(5, 5);
    tile.Canvas().Brush.Color = kPaper;
    tile.Canvas().FillRect(0, 0, 5, 5);
    tile.Canvas().SetPixel(0, 0, kInk);
    TileDraw(target.Canvas(), 12, 7, &tile);
    // The pixels are read from the image itself, so drawing on the canvas is ended first.
    target.Canvas().FinishDrawing();
    std::vector<std::pair<int, int>> marks;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 14; ++x)
            if (PixelAt(target, x, y) == kInk)
                marks.emplace_back(x, y);
    // Copies start at columns 0, 5 and 10 within the width of 12 and at rows 0 and 5 within the
    // height of 7. The list runs row by row, as the loops above collect it.
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {5, 0}, {10, 0}, {0, 5}, {5, 5}, {10, 5}};
    EXPECT_EQ(marks, expected);
}

TEST(ShapeRegions, FitTheirRectangleAsTheyAreNumbered)
{
    // The star keeps its proportions: it takes a centred square of side 50, which starts at column
    // (100 - 50) / 2 = 25.
    const QRect star = CreateShapeRegion(0, 0, 0, 100, 50).boundingRect();
    // The region leaves out the right and bottom edges of the outline, and a single apex pixel with them.
    EXPECT_EQ(star.left(), 25);
    EXPECT_LE(star.top(), 1);
    EXPECT_TRUE(QRect(25, 0, 50, 50).contains(star));
    EXPECT_GE(star.right(), 72);

    EXPECT_TRUE(CreateShapeRegion(200, 0, 0, 100, 50).isEmpty());
    EXPECT_TRUE(CreateShapeRegion(17, 0, 0, 100, 50).isEmpty());
    // 143 is 128 + 15 and gives the same region as 15, whereas 200, which is 128 + 72, gives an
    // empty one.
    EXPECT_EQ(CreateShapeRegion(143, 3, 4, 60, 40), CreateShapeRegion(15, 3, 4, 60, 40));
    EXPECT_FALSE(CreateShapeRegion(15, 3, 4, 60, 40).isEmpty());

    // Unlike the star and the bolt, this shape is stretched over the full width of the rectangle.
    const QRect explosion = CreateShapeRegion(8, 0, 0, 100, 50).boundingRect();
    EXPECT_LE(explosion.left(), 5);
    EXPECT_GE(explosion.right(), 97);
    EXPECT_LE(explosion.top(), 1);
    EXPECT_GE(explosion.bottom(), 47);
    const QRect bolt = CreateShapeRegion(6, 0, 0, 100, 50).boundingRect();
    EXPECT_LE(bolt.left(), 26);
    EXPECT_TRUE(QRect(25, 0, 50, 50).contains(bolt));
    EXPECT_GE(bolt.right(), 72);

    // Mirror images: the arrow to the top-left corner and its left-right twin.
    EXPECT_TRUE(CreateShapeRegion(2, 0, 0, 50, 50).contains(QPoint(2, 2)));
    // In columns 0 to 49 the mirror image of column 2 is 49 - 2 = 47.
    EXPECT_TRUE(CreateShapeRegion(3, 0, 0, 50, 50).contains(QPoint(47, 2)));
    EXPECT_FALSE(CreateShapeRegion(3, 0, 0, 50, 50).contains(QPoint(2, 2)));
    EXPECT_TRUE(CreateShapeRegion(5, 0, 0, 50, 50).contains(QPoint(47, 47)));

    // The cross: bars of Round(0.2 × 30) = 6 in a 30 × 40 rectangle.
    const QRegion cross = CreateShapeRegion(10, 0, 0, 30, 40);
    // The upright bar covers columns 12 to 17, as (30 - 6) / 2 = 12. The crossbar already holds
    // row 12, higher than a bar centred in 40 rows would start.
    EXPECT_TRUE(cross.contains(QPoint(12, 0)));
    EXPECT_TRUE(cross.contains(QPoint(17, 39)));
    EXPECT_FALSE(cross.contains(QPoint(11, 0)));
    EXPECT_TRUE(cross.contains(QPoint(0, 12)));
    EXPECT_FALSE(cross.contains(QPoint(0, 0)));

    // Two hearts overlap: the lower one reaches the bottom right.
    const QRegion hearts = CreateShapeRegion(16, 0, 0, 100, 100);
    EXPECT_TRUE(hearts.boundingRect().right() >= 95);
    EXPECT_TRUE(hearts.boundingRect().left() <= 2);
    // The rectangle starts at (10, 10), so a shape that ignores its position would stick out of
    // it.
    for (int n : {1, 4, 7, 9, 11, 12, 13, 14}) {
        EXPECT_FALSE(CreateShapeRegion(n, 10, 10, 80, 60).isEmpty()) << n;
        EXPECT_TRUE(QRect(10, 10, 80, 60).contains(CreateShapeRegion(n, 10, 10, 80, 60).boundingRect())) << n;
    }
}

TEST(ShapeRegions, FillShapeFillsOnlyInsideAndLeavesTheCanvasUnclipped)
{
    RasterImage image;
    image.SetBits(24);
    image.SetSize(40, 40);
    RasterCanvas& canvas = image.Canvas();
    canvas.Brush.Color = kPaper;
    canvas.FillRect(0, 0, 40, 40);
    canvas.Brush.Color = kInk;
    FillShape(canvas, 0, 0, 0, 40, 40);
    // The region is built again with the same numbers and decides for each pixel whether it must
    // be ink or paper.
    const QRegion star = CreateShapeRegion(0, 0, 0, 40, 40);
    canvas.FinishDrawing();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(PixelAt(image, x, y), star.contains(QPoint(x, y)) ? kInk : kPaper) << x << ", " << y;
    // If the shape were still set as the clip, a pixel outside it would keep its paper colour.
    // Painting the corner shows that the canvas draws everywhere again.
    canvas.FillRect(0, 0, 1, 1);
    canvas.FinishDrawing();
    EXPECT_EQ(PixelAt(image, 0, 0), kInk);
    // Nothing is checked after this call with shape number 99; it just has to return.
    FillShape(canvas, 99, 0, 0, 40, 40);
}

}  // namespace
