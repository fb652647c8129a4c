/*
 * Draws on small raster images through their canvas and checks the pixels that come out, from
 * single lines and pen modes to text and bevels. A test takes a black image from MakeImage, sets
 * the pen and brush of its canvas, draws, and reads the result with PixelAt, as text with Picture,
 * or as raw bytes with Row where palette indexes matter. Pen, brush, pen position, origin,
 * transform and clip are state of the canvas and last from call to call, so the cases run in loops
 * each start with a new image.
 */
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// TColor keeps red in the lowest byte and blue in the third, the reverse of Qt's QRgb.
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kWhite = 0xFFFFFF;

/// A raster image of the given depth, all pixels 0 (black).
std::unique_ptr<RasterImage> MakeImage(int width, int height, int bits = 24)
{
    auto image = std::make_unique<RasterImage>();
    EXPECT_TRUE(image->SetBits(bits));
    EXPECT_TRUE(image->SetSize(width, height));
    return image;
}

TColor PixelAt(RasterImage& image, int x, int y)
{
    // QImage looks indexed pixels up in their colour table, so this gives a colour at any depth.
    // The channels are then put into TColor's order, to be compared with the constants above.
    const QRgb c = std::as_const(image.Image()).pixel(x, y);
    return static_cast<TColor>(qRed(c)) | static_cast<TColor>(qGreen(c)) << 8 | static_cast<TColor>(qBlue(c)) << 16;
}

/// The image drawn as text, one line a row: '.' for black, '#' for the colour asked about, '?' for anything else.
std::string Picture(RasterImage& image, TColor colour)
{
    std::string text;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const TColor c = PixelAt(image, x, y);
            // Black is tested first, so asking about black would never give a '#'.
            text += c == 0 ? '.' : c == colour ? '#' : '?';
        }
        text += '\n';
    }
    return text;
}

TEST(RasterCanvasTest, LinesLeaveOutTheirLastPointAndFollowTheirStyle)
{
    struct Case {
        const char* name;
        PenStyle style;
        BrushStyle brush;
        QPoint from, to;
        // The end point is left out whichever way the line runs: from 1 to 6 it covers columns 1
        // to 5, from 6 to 1 columns 6 down to 2. Dots are three pixels on and three off.
        const char* row0;  // the first row afterwards ('+' is the brush colour)
    } const cases[] = {
        {"solid", psSolid, bsClear, {1, 0}, {6, 0}, ".#####......"},
        {"backwards", psSolid, bsClear, {6, 0}, {1, 0}, "..#####....."},
        {"dotted", psDot, bsClear, {0, 0}, {12, 0}, "###...###..."},
        {"dotted gaps in the brush colour", psDot, bsSolid, {0, 0}, {12, 0}, "###+++###+++"},
        {"clear", psClear, bsClear, {0, 0}, {12, 0}, "............"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = MakeImage(12, 3);
        RasterCanvas& canvas = image->Canvas();
        canvas.Pen.Color = kRed;
        canvas.Pen.Style = c.style;
        canvas.Brush.Style = c.brush;
        // Set in every case, including those with a clear brush, so a '+' there would show that
        // the brush style was ignored.
        canvas.Brush.Color = kBlue;
        canvas.MoveTo(c.from.x(), c.from.y());
        canvas.LineTo(c.to.x(), c.to.y());
        // The pen position moves to the end point although that pixel is not painted, so a
        // following LineTo would begin with it. This holds for the clear pen too.
        EXPECT_EQ(canvas.PenPos(), c.to);
        std::string row;
        for (int x = 0; x < 12; ++x) {
            const TColor p = PixelAt(*image, x, 0);
            row += p == 0 ? '.' : p == kRed ? '#' : p == kBlue ? '+' : '?';
        }
        EXPECT_EQ(row, c.row0);
    }

    // A diagonal steps one pixel in each direction and stops short of its end.
    auto image = MakeImage(5, 5);
    image->Canvas().Pen.Color = kWhite;
    image->Canvas().MoveTo(0, 0);
    image->Canvas().LineTo(4, 4);
    EXPECT_EQ(Picture(*image, kWhite), "#....\n.#...\n..#..\n...#.\n.....\n");
}

TEST(RasterCanvasTest, PenModesCombineWithThePixelsBeneath)
{
    // Together the two values contain all four pairings of a pen bit with a bit beneath, so no two
    // of the sixteen modes give the same result. For example, pmMask gives 0x03050A and pmXor
    // 0x3C5AA5.
    constexpr TColor pen = 0x0F0F0F;
    constexpr TColor under = 0x3355AA;
    struct Case {
        PenMode mode;
        // A complement also sets the bits above the 24 of a colour, hence the masks; pmMaskNotPen
        // needs none, as the AND with under clears them.
        TColor expected;
    } const cases[] = {
        {pmBlack, 0},
        {pmWhite, 0xFFFFFF},
        {pmNop, under},
        {pmNot, ~under & 0xFFFFFF},
        {pmCopy, pen},
        {pmNotCopy, ~pen & 0xFFFFFF},
        {pmMergePenNot, (pen | ~under) & 0xFFFFFF},
        {pmMaskPenNot, pen & ~under & 0xFFFFFF},
        {pmMergeNotPen, (~pen | under) & 0xFFFFFF},
        {pmMaskNotPen, ~pen & under},
        {pmMerge, pen | under},
        {pmNotMerge, ~(pen | under) & 0xFFFFFF},
        {pmMask, pen & under},
        {pmNotMask, ~(pen & under) & 0xFFFFFF},
        {pmXor, pen ^ under},
        {pmNotXor, ~(pen ^ under) & 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        auto image = MakeImage(8, 8);
        RasterCanvas& canvas = image->Canvas();
        // The ground is laid down before the pen mode is set, so it is plain under in every case.
        canvas.Brush.Color = under;
        canvas.FillRect(0, 0, 8, 8);
        canvas.Pen.Color = pen;
        canvas.Pen.Mode = c.mode;
        // A one-pixel line and a wide rectangle outline take the same mode.
        canvas.MoveTo(0, 0);
        // With the end point left out, this paints just the pixel at 0,0.
        canvas.LineTo(1, 0);
        EXPECT_EQ(PixelAt(*image, 0, 0), c.expected);
        canvas.Pen.Width = 3;
        canvas.Brush.Style = bsClear;
        canvas.Rectangle(3, 3, 7, 7);
        // This corner belongs to both the top and the left side. It must be combined only once:
        // with pmXor a second pass would bring the old colour back.
        EXPECT_EQ(PixelAt(*image, 3, 3), c.expected);
        EXPECT_EQ(PixelAt(*image, 0, 5), under);
    }
}

TEST(RasterCanvasTest, ShapesCoverTheirBoxWithoutItsRightAndBottomEdges)
{
    auto image = MakeImage(8, 6);
    RasterCanvas& canvas = image->Canvas();
    canvas.Pen.Color = kWhite;
    canvas.Brush.Color = kRed;
    canvas.Rectangle(6, 5, 1, 1);  // corners in either order
    // The box is columns 1 to 5 and rows 1 to 4, as column 6 and row 5 are left out. Picture shows
    // the fill only as '?', so its red is checked separately.
    EXPECT_EQ(Picture(*image, kWhite), "........\n"
                                       ".#####..\n"
                                       ".#???#..\n"
                                       ".#???#..\n"
                                       ".#####..\n"
                                       "........\n");
    EXPECT_EQ(PixelAt(*image, 2, 2), kRed);

    auto filled = MakeImage(6, 4);
    filled->Canvas().Brush.Color = kWhite;
    filled->Canvas().FillRect(1, 1, 4, 3);
    filled->Canvas().FillRect(5, 0, 5, 4);  // no width: nothing
    EXPECT_EQ(Picture(*filled, kWhite), "......\n.###..\n.###..\n......\n");

    // An ellipse and a rounded rectangle stay inside their box and touch all four sides.
    for (int shape = 0; shape < 2; ++shape) {
        SCOPED_TRACE(shape);
        auto round = MakeImage(20, 20);
        RasterCanvas& c = round->Canvas();
        c.Pen.Color = kWhite;
        c.Brush.Style = bsClear;
        if (shape == 0)
            c.Ellipse(3, 4, 15, 13);
        else
            c.RoundRect(3, 4, 15, 13, 6, 6);
        // The starting values lie outside the image, so a figure that paints nothing fails the
        // four checks.
        int left = 99, top = 99, right = -1, bottom = -1;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (PixelAt(*round, x, y) != 0) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        // The box runs from 3,4 to 15,13 with its right and bottom edges left out, which makes 14
        // and 12 the last column and row painted.
        EXPECT_EQ(left, 3);
        EXPECT_EQ(top, 4);
        EXPECT_EQ(right, 14);
        EXPECT_EQ(bottom, 12);
        EXPECT_EQ(PixelAt(*round, 9, 8), 0u);  // a clear brush leaves the inside alone
    }
}

TEST(RasterCanvasTest, PolygonsFillEvenOddAndArcsRunCounterClockwise)
{
    auto image = MakeImage(10, 10);
    RasterCanvas& canvas = image->Canvas();
    // Without an outline, white pixels can only come from the fill.
    canvas.Pen.Style = psClear;
    canvas.Brush.Color = kWhite;
    const QPoint square[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    canvas.Polygon(square, 4);
    EXPECT_EQ(PixelAt(*image, 4, 4), kWhite);
    EXPECT_EQ(PixelAt(*image, 9, 9), 0u);

    // From the right point to the top point: the upper right quarter only.
    auto arc = MakeImage(21, 21);
    RasterCanvas& c = arc->Canvas();
    c.Pen.Color = kWhite;
    // The first four numbers are the box, the next two the start point and the last two the end
    // point. Here the arc starts at the middle of the right side and ends at the middle of the
    // top; run clockwise it would cover the other three quarters.
    c.Arc(0, 0, 21, 21, 20, 10, 10, 0);
    int upperRight = 0, elsewhere = 0;
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            if (PixelAt(*arc, x, y) != 0)
                ++(x >= 10 && y <= 10 ? upperRight : elsewhere);
    // A quarter of a circle of radius 10 is about 16 pixels long, so more than 10 shows a real arc
    // without fixing its exact pixels.
    EXPECT_GT(upperRight, 10);
    EXPECT_EQ(elsewhere, 0);

    // Between opposite points: the half above.
    auto half = MakeImage(21, 21);
    half->Canvas().Pen.Color = kWhite;
    half->Canvas().Arc(0, 0, 21, 21, 20, 10, 0, 10);
    int below = 0, above = 0;
    // Row 11 still counts as above, which lets the ends of the arc fall one row under the middle.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            if (PixelAt(*half, x, y) != 0)
                ++(y > 11 ? below : above);
    EXPECT_GT(above, 20);
    EXPECT_EQ(below, 0);
}

TEST(RasterCanvasTest, IndexedPixelsTakeTheNearestEntryAndUndrawnOnesKeepTheirIndex)
{
    auto image = MakeImage(6, 2, 8);
    QVector<QRgb> table(256, qRgb(0, 0, 0));
    table[1] = qRgb(250, 0, 0);
    table[2] = qRgb(0, 0, 250);
    table[3] = qRgb(250, 0, 0);  // the same colour as entry 1
    image->SetColorTable(table);
    // Index 3 has the same colour as index 1. If drawing elsewhere turned the whole image into
    // colours and back, this pixel would come back as 1, which the check further down would catch.
    image->Row(1)[5] = 3;
    RasterCanvas& canvas = image->Canvas();
    canvas.Brush.Color = 0x0000F0;  // red 240: nearest to entries 1 and 3, the first wins
    canvas.FillRect(0, 0, 3, 1);
    canvas.Pen.Color = 0xE00000;  // blue 224
    canvas.MoveTo(3, 0);
    canvas.LineTo(6, 0);
    const std::uint8_t* row0 = image->Row(0);
    EXPECT_EQ(std::vector<int>(row0, row0 + 6), (std::vector<int>{1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(image->Row(1)[5], 3);
    // Reading gives the colour in the table, red 250, and not the index.
    EXPECT_EQ(canvas.GetPixel(5, 1), 0x0000FA);

    // Inside an open drawing the rows are mapped back when it ends; a pixel written alone goes straight in.
    canvas.BeginDraw();
    canvas.Brush.Color = 0xFA0000;
    canvas.FillRect(0, 1, 2, 2);
    // Within the drawing the canvas already reports the new colour; the index in the row is
    // checked only after EndDraw, when it is 2.
    EXPECT_EQ(canvas.GetPixel(0, 1), 0xFA0000);
    canvas.EndDraw();
    EXPECT_EQ(image->Row(1)[0], 2);
    canvas.SetPixel(4, 1, 0x0000FF);
    // Pure red is not in the table, so the single pixel also takes the nearest entry, the first of
    // the two reds.
    EXPECT_EQ(image->Row(1)[4], 1);

    // One-bit pixels likewise, through their two colours.
    auto mono = MakeImage(10, 1, 1);
    mono->Canvas().Brush.Color = 0xC0C0C0;
    mono->Canvas().FillRect(2, 0, 4, 1);
    // The leftmost pixel is the highest bit, so columns 2 and 3 give 0011 0000. The light grey
    // went to the entry with index 1.
    EXPECT_EQ(mono->Row(0)[0], 0x30);
}

TEST(RasterCanvasTest, OriginTransformAndClipMoveAndLimitEveryFigure)
{
    auto image = MakeImage(6, 4);
    RasterCanvas& canvas = image->Canvas();
    canvas.Brush.Color = kWhite;
    canvas.SetViewportOrigin({2, 1});
    canvas.FillRect(0, 0, 1, 1);
    canvas.SetPixel(1, 0, kWhite);
    EXPECT_EQ(Picture(*image, kWhite), "......\n..##..\n......\n......\n");
    // The origin applies to reading as well: -2,-1 is the image's top left pixel. 10,0 becomes
    // column 12, outside the six columns, and gives -1 instead of a colour.
    EXPECT_EQ(canvas.GetPixel(-2, -1), 0);
    EXPECT_EQ(canvas.GetPixel(10, 0), -1);

    // Rows turned upside down: row 0 is drawn on the last row, by every kind of figure.
    auto flipped = MakeImage(6, 4);
    RasterCanvas& f = flipped->Canvas();
    // The transform maps y to 3 - y, so row 0 becomes row 3 and row 1 becomes row 2. It has to
    // work on whole pixels: taken as an area, the strip from y 0 to 1 would land between 2 and 3,
    // which is row 2.
    f.SetWorldTransform(QTransform(1, 0, 0, -1, 0, 3));
    f.Brush.Color = kWhite;
    f.Pen.Color = kWhite;
    f.FillRect(0, 0, 2, 1);
    f.MoveTo(3, 0);
    f.LineTo(5, 0);
    f.SetPixel(0, 1, kWhite);
    EXPECT_EQ(Picture(*flipped, kWhite), "......\n......\n#.....\n##.##.\n");

    auto clipped = MakeImage(6, 2);
    // QRect takes a width and a height here, so columns 1 and 2 stay open, both to the fill in row
    // 0 and to the line in row 1.
    clipped->Canvas().SetClipRect(QRect(1, 0, 2, 2));
    clipped->Canvas().Brush.Color = kWhite;
    clipped->Canvas().FillRect(0, 0, 6, 1);
    clipped->Canvas().Pen.Color = kWhite;
    clipped->Canvas().MoveTo(0, 1);
    clipped->Canvas().LineTo(6, 1);
    EXPECT_EQ(Picture(*clipped, kWhite), ".##...\n.##...\n");
}

TEST(RasterCanvasTest, ThePainterIsOpenOnlyInsideADrawingAndBlendsOnThePixels)
{
    auto image = MakeImage(4, 2);
    RasterCanvas& canvas = image->Canvas();
    EXPECT_FALSE(canvas.CanPaint());
    EXPECT_THROW(canvas.Painter(), std::logic_error);
    // Set before the drawing opens, the origin must also reach the painter: its rectangle at 0,0
    // covers columns 1 and 2.
    canvas.SetViewportOrigin({1, 0});
    canvas.BeginDraw();
    // Drawings nest. The first EndDraw below leaves the painter open, and only the one that
    // matches the outer BeginDraw closes it.
    canvas.BeginDraw();
    ASSERT_TRUE(canvas.CanPaint());
    canvas.Painter().fillRect(QRect(0, 0, 2, 1), QColor(255, 255, 255, 128));
    canvas.EndDraw();
    EXPECT_TRUE(canvas.CanPaint());
    canvas.EndDraw();
    EXPECT_FALSE(canvas.CanPaint());
    EXPECT_EQ(PixelAt(*image, 0, 0), 0u);
    // White at an opacity of 128 in 255 over black gives 128, or 0x80, in each channel.
    EXPECT_EQ(PixelAt(*image, 1, 0), 0x808080u);
    EXPECT_EQ(PixelAt(*image, 2, 0), 0x808080u);

    RasterImage empty;
    // An image without a size has nothing to paint on, so the pair of calls and the fill between
    // them must pass without effect.
    empty.Canvas().BeginDraw();
    EXPECT_FALSE(empty.Canvas().CanPaint());
    empty.Canvas().FillRect(0, 0, 5, 5);
    empty.Canvas().EndDraw();
}

TEST(RasterCanvasTest, TextIsDrawnInsideItsExtentOnTheBrushColour)
{
    auto image = MakeImage(80, 30);
    RasterCanvas& canvas = image->Canvas();
    canvas.Brush.Color = kBlue;
    canvas.FontColor = kWhite;
    const QSize extent = canvas.TextExtent("Hg");
    ASSERT_GT(extent.width(), 0);
    ASSERT_GT(extent.height(), 0);
    canvas.TextOut(5, 3, "Hg");
    // Inside the extent, whatever is not exactly the brush colour counts as text, which includes
    // the blended edges of smoothed letters.
    int text = 0, background = 0, outside = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool inside = x >= 5 && x < 5 + extent.width() && y >= 3 && y < 3 + extent.height();
            const TColor p = PixelAt(*image, x, y);
            if (!inside)
                outside += p != 0;
            else if (p == kBlue)
                ++background;
            else
                ++text;
        }
    EXPECT_GT(text, 5);
    EXPECT_GT(background, text);
    EXPECT_EQ(outside, 0);
    // TextOut moves the pen to the right by the width of the text and keeps it at the top, so more
    // text could follow from there.
    EXPECT_EQ(canvas.PenPos(), QPoint(5 + extent.width(), 3));
}

TEST(RasterCanvasTest, BevelDrawsLightLeftAndTopAndDarkBottomAndRight)
{
    auto image = MakeImage(6, 5);
    // None of these pen settings may show in the bevel: a wide, dotted or combining pen would
    // leave gaps or other colours in the text below.
    image->Canvas().Pen = {.Color = kBlue, .Width = 4, .Style = psDot, .Mode = pmXor};
    DrawBevel(image->Canvas(), 1, 1, 4, 3, kWhite, kRed);
    std::string drawn;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const TColor p = PixelAt(*image, x, y);
            drawn += p == kWhite ? 'L' : p == kRed ? 'D' : p == 0 ? '.' : '?';
        }
    // The dark side owns the bottom left corner, the top right corner is painted by neither side,
    // and the inside keeps its black.
    EXPECT_EQ(drawn, "......"
                     ".LLL.."
                     ".L..D."
                     ".DDDD."
                     "......");
}

}  // namespace
