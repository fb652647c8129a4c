#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"
#include "imaging/selection_mask.h"

#include <QDir>
#include <QPoint>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;

std::unique_ptr<RasterImage> MakeImage(int width, int height, int bits = 24)
{
    auto image = std::make_unique<RasterImage>();
    EXPECT_TRUE(image->SetBits(bits));
    EXPECT_TRUE(image->SetSize(width, height));
    return image;
}

TColor PixelAt(RasterImage& image, int x, int y)
{
    const QRgb c = std::as_const(image.Image()).pixel(x, y);
    return static_cast<TColor>(qRed(c)) | static_cast<TColor>(qGreen(c)) << 8 | static_cast<TColor>(qBlue(c)) << 16;
}

/// The image as text, one line a row: '.' for black, '#' for anything else.
std::string Drawn(RasterImage& image)
{
    std::string text;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x)
            text += PixelAt(image, x, y) == 0 ? '.' : '#';
        text += '\n';
    }
    return text;
}

/// A mask of the given depth with the rectangle x1 … x2, y1 … y2 selected and the box set around it.
std::unique_ptr<TPVMask> RectangleMask(int width, int height, int bits, int x1, int y1, int x2, int y2)
{
    auto mask = std::make_unique<TPVMask>();
    mask->AllocateBits(width, height, bits);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            mask->SetPixel(x, y, 255);
    return mask;
}

TEST(SelectionMaskDrawingTest, OutlineAtZoomOneIsExactlyTheOnePixelBorderInMovingDashes)
{
    for (int bits : {1, 8}) {
        SCOPED_TRACE(bits);
        auto mask = RectangleMask(12, 10, bits, 3, 2, 8, 6);
        auto image = MakeImage(12, 10);
        RasterCanvas& canvas = image->Canvas();
        canvas.Pen.Style = psDash;
        canvas.Pen.Mode = pmXor;
        std::array<int, 4> drawn{};
        const int phase = 3;
        mask->DrawOutline(canvas, 0, 0, 12, 10, 0, 0, 12, 10, phase, kRed, kBlue, &drawn);
        EXPECT_EQ(Drawn(*image), "............\n"
                                 "............\n"
                                 "...######...\n"
                                 "...#....#...\n"
                                 "...#....#...\n"
                                 "...#....#...\n"
                                 "...######...\n"
                                 "............\n"
                                 "............\n"
                                 "............\n");
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x)
                if (PixelAt(*image, x, y) != 0) {
                    EXPECT_EQ(PixelAt(*image, x, y), ((x + y + phase) & 7) < 4 ? kBlue : kRed) << x << ", " << y;
                }
        EXPECT_EQ(drawn, (std::array<int, 4>{4, 3, 9, 7}));
        EXPECT_EQ(canvas.Pen.Style, psSolid);
        EXPECT_EQ(canvas.Pen.Mode, pmCopy);
        EXPECT_FALSE(mask->IsEmpty());
        EXPECT_EQ(mask->X2, 8);
    }
}

TEST(SelectionMaskDrawingTest, OutlineLeavesOutTheViewEdgesThatTheSelectionRunsPast)
{
    struct Case {
        const char* name;
        int srcX, srcY, srcWidth, srcHeight;
        const char* picture;
    };
    // The selection is columns 0 … 4 and rows 0 … 4 of an 8 × 8 mask, shown at zoom 1 on a 6 × 6 view.
    const Case cases[] = {
        {"whole selection in view", 0, 0, 6, 6,
         "#####.\n"
         "#...#.\n"
         "#...#.\n"
         "#...#.\n"
         "#####.\n"
         "......\n"},
        {"scrolled past its left and top", 2, 2, 6, 6,
         "......\n"
         "..#...\n"
         ".##...\n"
         "......\n"
         "......\n"
         "......\n"},
        {"cut by the view's right and bottom", 0, 0, 3, 3,
         "##....\n"
         "#.....\n"
         "#.....\n"
         "......\n"
         "......\n"
         "......\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mask = RectangleMask(8, 8, 1, 0, 0, 4, 4);
        auto image = MakeImage(6, 6);
        mask->DrawOutline(image->Canvas(), 0, 0, c.srcWidth, c.srcHeight, c.srcX, c.srcY, c.srcWidth, c.srcHeight, 0,
                          kRed, kBlue, nullptr);
        EXPECT_EQ(Drawn(*image), c.picture);
    }
}

TEST(SelectionMaskDrawingTest, OutlineFollowsTheZoomAndTheCanvasOrigin)
{
    // At zoom 2 each mask pixel covers 2 × 2 view pixels; the border is the outer ring of the zoomed rectangle.
    auto mask = RectangleMask(6, 6, 1, 1, 1, 3, 2);
    auto image = MakeImage(14, 10);
    image->Canvas().SetViewportOrigin({1, 1});
    mask->DrawOutline(image->Canvas(), 0, 0, 12, 12, 0, 0, 6, 6, 0, kRed, kBlue, nullptr);
    EXPECT_EQ(Drawn(*image), "..............\n"
                             "..............\n"
                             "..............\n"
                             "...######.....\n"
                             "...#....#.....\n"
                             "...#....#.....\n"
                             "...######.....\n"
                             "..............\n"
                             "..............\n"
                             "..............\n");
}

TEST(SelectionMaskDrawingTest, ViewsThatMapNothingDrawNothing)
{
    struct Case {
        const char* name;
        int zoomWidth, zoomHeight, srcWidth, srcHeight;
        bool emptyBox;
    };
    const Case cases[] = {
        {"zoom 20000:1", 20000, 20000, 1, 1, false},
        {"zoom 20000:1 across only", 20000, 8, 1, 8, false},
        {"no source columns", 8, 8, 0, 8, false},
        {"no source rows", 8, 8, 8, 0, false},
        {"no view", 0, 8, 8, 8, false},
        {"empty box", 8, 8, 8, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mask = RectangleMask(8, 8, 1, 0, 0, 7, 7);
        if (c.emptyBox)
            mask->Clear();
        auto image = MakeImage(16, 16);
        image->Image().fill(QColor(10, 20, 30));
        const QImage before = image->Image().copy();
        std::array<int, 4> drawn = {-1, -1, -1, -1};
        mask->DrawOutline(image->Canvas(), 0, 0, c.zoomWidth, c.zoomHeight, 0, 0, c.srcWidth, c.srcHeight, 0, kRed,
                          kBlue, &drawn);
        mask->DrawInverted(image->Canvas(), 0, 0, c.zoomWidth, c.zoomHeight, 0, 0, c.srcWidth, c.srcHeight);
        mask->PaintOutside(*image, 0, 0, c.zoomWidth, c.zoomHeight, 0, 0, c.srcWidth, c.srcHeight, 255, kRed);
        EXPECT_EQ(image->Image(), before);
        EXPECT_EQ(drawn, (std::array<int, 4>{-1, -1, -1, -1}));
        EXPECT_EQ(mask->ZoomBufferWidth, 0);
    }
}

TEST(SelectionMaskDrawingTest, ZoomBufferIsRemadeForEveryNewViewShape)
{
    // Views of equal area but other shapes need other row lengths and row counts.
    auto mask = RectangleMask(64, 64, 1, 0, 0, 63, 63);
    auto image = MakeImage(64, 64);
    for (auto [w, h] : {std::pair{32, 1}, std::pair{1, 32}, std::pair{4, 8}, std::pair{8, 4}}) {
        mask->DrawOutline(image->Canvas(), 0, 0, w, h, 0, 0, 64, 64, 0, kRed, kBlue, nullptr);
        EXPECT_EQ(mask->ZoomBufferWidth, w);
        EXPECT_EQ(mask->ZoomBufferHeight, h);
        EXPECT_EQ(static_cast<int>(mask->ZoomRows.size()), h);
        EXPECT_EQ(static_cast<int64_t>(mask->ZoomBuffer.size()), (w + 31) / 32 * 4 * h);
    }
}

TEST(SelectionMaskDrawingTest, InvertedDrawingInvertsOnlyWhereAOneBitMaskIsSet)
{
    // At zoom 2 each mask pixel inverts a 2 × 2 block.
    auto mask = RectangleMask(4, 3, 1, 1, 0, 2, 1);
    mask->SetPixel(1, 1, 0);
    auto image = MakeImage(8, 6);
    image->Image().fill(QColor(10, 20, 30));
    mask->DrawInverted(image->Canvas(), 0, 0, 8, 6, 0, 0, 4, 3);
    const TColor plain = 10 | 20 << 8 | 30 << 16;
    const TColor inverted = plain ^ 0xFFFFFFu;
    const std::vector<std::string> expected = {"..####..", "..####..", "....##..", "....##..", "........", "........"};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(PixelAt(*image, x, y), expected[y][x] == '#' ? inverted : plain) << x << ", " << y;

    auto eightBit = RectangleMask(4, 3, 8, 0, 0, 3, 2);
    const QImage before = image->Image().copy();
    eightBit->DrawInverted(image->Canvas(), 0, 0, 8, 6, 0, 0, 4, 3);
    EXPECT_EQ(image->Image(), before);
}

/// A 24-bit image whose pixel (x, y) has blue x, green y and red 200.
std::unique_ptr<RasterImage> PlacedImage(int width, int height)
{
    auto image = MakeImage(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image->Row(y) + 3 * x;
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 200;
        }
    return image;
}

std::array<int, 3> BytesAt(RasterImage& image, int x, int y)
{
    const uint8_t* p = image.Row(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

TEST(SelectionMaskDrawingTest, PaintOutsideShadesOnlyTheUnselectedPixels)
{
    struct Case {
        const char* name;
        int opacity;
        TColor color;
    };
    const Case cases[] = {{"checkerboard", -1, kBlue}, {"opaque colour", 255, 0x203040}, {"half", 128, 0xFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int bits : {1, 8}) {
            SCOPED_TRACE(bits);
            auto mask = RectangleMask(8, 6, bits, 2, 1, 5, 3);
            auto image = PlacedImage(8, 6);
            mask->PaintOutside(*image, 0, 0, 8, 6, 0, 0, 8, 6, c.opacity, c.color);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 8; ++x) {
                    const std::array<int, 3> before = {x, y, 200};
                    const std::array<int, 3> colour = {int(c.color >> 16 & 0xFF), int(c.color >> 8 & 0xFF),
                                                       int(c.color & 0xFF)};
                    std::array<int, 3> expected = before;
                    if (x >= 2 && x <= 5 && y >= 1 && y <= 3)
                        expected = before;
                    else if (c.opacity == -1)
                        expected = (x + y) % 2 == 0 ? std::array<int, 3>{97, 97, 97} : before;
                    else
                        for (int k = 0; k < 3; ++k)
                            expected[k] =
                                static_cast<int>(c.opacity / 255.0 * colour[k] + (1 - c.opacity / 255.0) * before[k]);
                    EXPECT_EQ(BytesAt(*image, x, y), expected) << x << ", " << y;
                }
        }
    }
}

TEST(SelectionMaskDrawingTest, PaintOutsideCutsOffAViewThatStartsAboveOrLeftOfTheBitmap)
{
    // Zoom 2, the view scrolled 4 pixels left and 2 up: bitmap column j shows mask column (j + 4) / 2 and row i mask
    // row (i + 2) / 2. Only mask column 3 is selected, so bitmap columns 2 and 3 stay, every other one takes the
    // colour, and nothing is painted past the view's own rectangle (its last column is bitmap column 11).
    auto mask = RectangleMask(8, 8, 1, 3, 0, 3, 7);
    auto image = PlacedImage(20, 6);
    mask->PaintOutside(*image, -4, -2, 16, 16, 0, 0, 8, 8, 255, 0x000000);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool kept = x == 2 || x == 3 || x > 11;
            EXPECT_EQ(BytesAt(*image, x, y), kept ? (std::array<int, 3>{x, y, 200}) : (std::array<int, 3>{0, 0, 0}))
                << x << ", " << y;
        }
}

TEST(SelectionMaskDrawingTest, AViewReachingPastTheMaskReadsItsLastColumn)
{
    // An eight-bit mask four pixels wide has no row padding, so a column past its edge would be the first pixel of
    // the next stored row. Row 1 is selected whole and row 0 not at all; a view two mask widths across shows the
    // selection's last column again where it reaches past the edge, as the row's own last pixel, never row 0's.
    auto mask = std::make_unique<TPVMask>();
    mask->AllocateBits(4, 2, 8);
    for (int x = 0; x < 4; ++x)
        mask->SetPixel(x, 1, 255);
    auto image = PlacedImage(8, 2);
    mask->PaintOutside(*image, 0, 0, 8, 2, 0, 0, 8, 2, 255, 0x000000);
    EXPECT_EQ(BytesAt(*image, 4, 1), (std::array<int, 3>{4, 1, 200}));
    EXPECT_EQ(BytesAt(*image, 5, 1), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(BytesAt(*image, 3, 0), (std::array<int, 3>{0, 0, 0}));
}

TEST(SelectionMaskDrawingTest, PaintOutsideLeavesOtherDepthsAlone)
{
    auto mask = RectangleMask(4, 4, 1, 1, 1, 2, 2);
    auto image = MakeImage(4, 4, 32);
    image->Image().fill(QColor(1, 2, 3));
    const QImage before = image->Image().copy();
    mask->PaintOutside(*image, 0, 0, 4, 4, 0, 0, 4, 4, -1, 0);
    EXPECT_EQ(image->Image(), before);
}

TEST(SelectionMaskDrawingTest, OutlineOfARoundSelectionOverAPicture)
{
    // A disc with a notch, drawn at zoom 3 over a soft gradient: the border must follow the curve and the notch
    // without gaps and without marks inside.
    auto mask = std::make_unique<TPVMask>();
    mask->AllocateBits(60, 40, 1);
    std::vector<QPoint> points;
    for (int k = 0; k < 48; ++k) {
        const double a = k * 2 * 3.14159265358979 / 48;
        const double r = k >= 10 && k <= 14 ? 8 : 17;
        points.emplace_back(30 + static_cast<int>(r * std::cos(a)), 20 + static_cast<int>(r * std::sin(a)));
    }
    mask->FillPolygon(1, points);
    auto image = MakeImage(180, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 180; ++x) {
            uint8_t* p = image->Row(y) + 3 * x;
            p[0] = static_cast<uint8_t>(120 + x / 3);
            p[1] = static_cast<uint8_t>(100 + y / 2);
            p[2] = static_cast<uint8_t>(90);
        }
    mask->PaintOutside(*image, 0, 0, 180, 120, 0, 0, 60, 40, -1, 0);
    mask->DrawOutline(image->Canvas(), 0, 0, 180, 120, 0, 0, 60, 40, 0, 0x000000, 0xFFFFFF, nullptr);
    // Every set pixel of the zoomed mask that has an unset neighbour is drawn black or white, and no other. View
    // pixel j shows mask pixel (j × 5461) >> 14, 5461 being a third in 14 fraction bits, truncated.
    auto set = [&](int x, int y) { return mask->IsPixelSet((x * 5461) >> 14, (y * 5461) >> 14); };
    int border = 0;
    for (int y = 1; y < 119; ++y)
        for (int x = 1; x < 179; ++x) {
            if (!set(x, y))
                continue;
            bool edge = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    edge = edge || !set(x + dx, y + dy);
            const TColor c = PixelAt(*image, x, y);
            EXPECT_EQ(edge, c == 0 || c == 0xFFFFFF) << x << ", " << y;
            border += edge;
        }
    EXPECT_GT(border, 300);
    const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
    if (!folder.isEmpty() && QDir(folder).exists()) {
        EXPECT_TRUE(image->Image().scaled(540, 360).save(folder + "/selection-outline.png"));
    }
}

}  // namespace
