/*
 * Checks a canvas that draws either plain or smooth, that is with blended edges and translucent
 * fills, by painting on small white images and reading the pixels back. The fixture starts the
 * smooth drawing before each test, so a test begins with one counted user; that count and the
 * UseGdiPlus switch are shared settings which decide whether a request for a smooth canvas is met.
 * Drawing tests go from a white image through a canvas to single pixels, or to the box and count
 * of the changed ones. Colours are given with red in the lowest byte and read back as alpha, red,
 * green, blue, so 0x0000FF comes back as 0xFFFF0000. The box and angle helpers for ellipses, round
 * corners and arcs are also checked by their numbers.
 */
#include "imaging/bitmap.h"
#include "imaging/drawing_canvas.h"
#include "imaging/global_settings.h"
#include "imaging/raster_image.h"
#include "imaging/text_labels.h"
#include "tests/imaging/support/library_context_test.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>

namespace {

// Opaque white, the form in which At returns an untouched pixel; the two have to agree on the
// alpha byte or nothing would count as unpainted.
constexpr QRgb kWhitePixel = 0xFFFFFFFF;

// The size is checked with EXPECT and not ASSERT, since a fatal assertion can only be used in a
// function that returns void.
std::unique_ptr<RasterImage> WhiteImage(int width, int height)
{
    auto image = std::make_unique<RasterImage>();
    EXPECT_TRUE(image->SetSize(width, height));
    image->Image().fill(Qt::white);
    return image;
}

// Forces the alpha byte to FF, so comparisons depend on the colour alone, whatever drawing left in
// the alpha byte.
QRgb At(RasterImage& image, int x, int y)
{
    return image.Image().pixel(x, y) | 0xFF000000u;
}

/// The box around the pixels that are no longer white, and how many they are.
struct Painted {
    QRect Box;
    int Count = 0;
};

Painted PaintedPixels(RasterImage& image)
{
    Painted painted;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (At(image, x, y) != kWhitePixel) {
                // A default QRect is null, and uniting a null rectangle with another gives the
                // other, so the first painted pixel sets the box and later ones widen it. With
                // nothing painted the box stays null.
                painted.Box |= QRect(x, y, 1, 1);
                ++painted.Count;
            }
    return painted;
}

/// A canvas whose pen and brush are opaque black, drawing smooth or plain.
std::unique_ptr<TPVCanvas> BlackCanvas(RasterImage& image, bool smooth)
{
    auto canvas = std::make_unique<TPVCanvas>(image.Canvas(), true, smooth);
    canvas->Pen().SetColor(0);
    canvas->Brush().SetColor(0);
    return canvas;
}

class DrawingCanvasTest : public LibraryContextTest {
protected:
    // A fatal failure here skips the test body, so no test runs without a valid temporary folder.
    // The reference taken at the end is the one that the tests' own calls to start and shut down
    // count from.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Settings().TemporaryFolder = folder.path() + "/";
        GdiPlusStartupRef();
    }

    // Deletes its directory when destroyed, so as a member it lasts for the whole test.
    QTemporaryDir folder;
};

TEST_F(DrawingCanvasTest, TheSmoothDrawingStaysStartedUntilItsLastUserGoes)
{
    // The second user after the one from SetUp. The first shutdown leaves one user and returns
    // true, the next leaves none, returns false and unloads.
    GdiPlusStartupRef();
    EXPECT_TRUE(GdiPlusShutdownRef());
    EXPECT_TRUE(GdiPlusEnabled());
    EXPECT_FALSE(GdiPlusShutdownRef());
    EXPECT_FALSE(GdiPlusLoaded());

    // Switched off, a user is only counted, and a canvas asked to draw smooth draws plain.
    Settings().UseGdiPlus = false;
    GdiPlusStartupRef();
    // The count is kept even while switched off: 1 from SetUp, plus 1, minus 2, plus 1 gives 1.
    EXPECT_EQ(Settings().GdiPlusUsers, 1);
    EXPECT_FALSE(GdiPlusLoaded());
    auto image = WhiteImage(4, 4);
    EXPECT_FALSE(TPVCanvas(image->Canvas(), true, true).UsesGdiPlus());
}

TEST_F(DrawingCanvasTest, PensAndBrushesFollowTheSmoothDrawingWhateverTheCanvasMode)
{
    auto image = WhiteImage(4, 4);
    // Handles exist because the smooth drawing is loaded, even though this canvas does not use it.
    TPVCanvas plain(image->Canvas(), true, false);
    EXPECT_FALSE(plain.UsesGdiPlus());
    EXPECT_NE(plain.Pen().Handle(), nullptr);
    EXPECT_NE(plain.Brush().Handle(), nullptr);

    // Made before the smooth drawing started: no handles until they are made anew.
    GdiPlusShutdownRef();
    TPVPen pen;
    TPVBrush brush;
    GdiPlusStartupRef();
    // Starting the smooth drawing does not reach pens that already exist, and SetColor does not
    // make a handle either. The colour is kept, though, and RecreateHandle builds the new handle
    // from it.
    EXPECT_EQ(pen.Handle(), nullptr);
    pen.SetColor(0x0000FF);
    EXPECT_EQ(pen.Handle(), nullptr);
    pen.RecreateHandle();
    ASSERT_NE(pen.Handle(), nullptr);
    EXPECT_EQ(pen.Handle()->color().rgba(), 0xFFFF0000u);
    brush.RecreateHandle();
    EXPECT_NE(brush.Handle(), nullptr);

    // Settings reach the wrapped pen and brush: the width in whole pixels.
    plain.Pen().SetWidth(2.9f);
    plain.Pen().SetStyle(psDot);
    plain.Pen().SetMode(pmXor);
    plain.Brush().SetStyle(bsCross);
    // 2.9 is cut to 2, not rounded to 3, while the smooth handle checked below keeps the fraction.
    EXPECT_EQ(image->Canvas().Pen.Width, 2);
    EXPECT_EQ(image->Canvas().Pen.Style, psDot);
    EXPECT_EQ(image->Canvas().Pen.Mode, pmXor);
    EXPECT_EQ(image->Canvas().Brush.Style, bsCross);
    EXPECT_FLOAT_EQ(plain.Pen().Handle()->widthF(), 2.9f);
}

TEST_F(DrawingCanvasTest, SmoothRectanglesAreOnePixelSmallerThanPlainOnes)
{
    // Right and bottom are exclusive, and smooth fills stop one pixel earlier still: from 10 to
    // 20, plain covers columns 10 to 19 and smooth 10 to 18. The second case gives the corners in
    // reverse and must fill the same pixels.
    const struct {
        bool smooth;
        TPVRect rect;
        QRect filled;
    } cases[] = {
        {true, {10, 10, 20, 20}, QRect(10, 10, 9, 9)},
        {true, {20, 20, 10, 10}, QRect(10, 10, 9, 9)},
        {false, {10, 10, 20, 20}, QRect(10, 10, 10, 10)},
    };
    for (const auto& [smooth, rect, filled] : cases) {
        SCOPED_TRACE(testing::Message() << (smooth ? "smooth " : "plain ") << rect.Left << "," << rect.Top);
        auto image = WhiteImage(32, 32);
        {
            auto canvas = BlackCanvas(*image, smooth);
            canvas->FillRect(rect);
        }
        const Painted painted = PaintedPixels(*image);
        EXPECT_EQ(painted.Box, filled);
        // A count equal to the area of the box shows that the fill has no gaps; the box alone
        // would not.
        EXPECT_EQ(painted.Count, filled.width() * filled.height());
        EXPECT_EQ(At(*image, 12, 12), 0xFF000000u);
    }
}

TEST_F(DrawingCanvasTest, OnlySmoothFiguresAreTranslucent)
{
    for (bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "smooth" : "plain");
        auto image = WhiteImage(16, 16);
        TPVCanvas canvas(image->Canvas(), true, smooth);
        canvas.Brush().SetColor(0x0000FF);
        canvas.Brush().SetAlpha(128);
        canvas.FillRect(2, 2, 12, 12);
        // Red at alpha 128 over white leaves 255 × (1 − 128 / 255) = 127 in green and blue. The
        // plain canvas ignores the alpha and leaves 0. Red is 255 either way, and the tolerance of
        // 1 allows for rounding in the blend.
        const QRgb pixel = At(*image, 5, 5);
        EXPECT_EQ(qRed(pixel), 255);
        EXPECT_NEAR(qGreen(pixel), smooth ? 127 : 0, 1);
        EXPECT_NEAR(qBlue(pixel), smooth ? 127 : 0, 1);
    }
}

TEST_F(DrawingCanvasTest, SmoothRectangleOutlinesCoverThePlainOutline)
{
    auto image = WhiteImage(32, 32);
    {
        auto canvas = BlackCanvas(*image, true);
        canvas->Brush().SetColor(0x00FF00);
        canvas->Rectangle(10, 10, 20, 20);
    }
    // The pen makes up for the pixel that a smooth fill lacks: the outline lies on columns and
    // rows 10 and 19, so the whole figure is 10 × 10, as a plain rectangle is.
    EXPECT_EQ(PaintedPixels(*image).Box, QRect(10, 10, 10, 10));
    EXPECT_EQ(At(*image, 10, 15), 0xFF000000u);
    EXPECT_EQ(At(*image, 19, 15), 0xFF000000u);
    EXPECT_EQ(At(*image, 15, 15), 0xFF00FF00u);
}

TEST_F(DrawingCanvasTest, SmoothEllipseBoxesMakeRoomForWidePens)
{
    // The box is one less than the difference of the corners, as long as that is not below the
    // pen's width; each direction is judged by itself. In the last case the width 30 − 10 − 1 = 19
    // stays, but the height 13 − 10 − 1 = 2 is less than the pen's 4, so the top moves from 10 to
    // 8 and the height becomes 3.
    const struct {
        int l, t, r, b;
        float width;
        QRectF box;
    } cases[] = {
        {10, 10, 20, 20, 1, QRectF(10, 10, 9, 9)},
        {10, 10, 11, 11, 3, QRectF(8, 8, 3, 3)},
        {10, 10, 30, 30, 3, QRectF(10, 10, 19, 19)},
        {10, 10, 30, 13, 4, QRectF(10, 8, 19, 3)},
    };
    for (const auto& [l, t, r, b, width, box] : cases)
        EXPECT_EQ(SmoothEllipseBox(l, t, r, b, width), box) << l << "," << t << "," << r << "," << b << " w" << width;
}

TEST_F(DrawingCanvasTest, EllipsesFillTheirBoxInBothModes)
{
    for (bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "smooth" : "plain");
        auto image = WhiteImage(40, 40);
        {
            auto canvas = BlackCanvas(*image, smooth);
            canvas->Ellipse(5, 5, 35, 35);
        }
        const Painted painted = PaintedPixels(*image);
        EXPECT_EQ(At(*image, 20, 20), 0xFF000000u);
        EXPECT_EQ(At(*image, 6, 6), kWhitePixel);
        // The corners 5 and 35 span pixels 5 to 34; one more pixel is allowed on each side for
        // blended edges. The lower bound of 29 below leaves room for a smooth figure one pixel
        // narrower than 30.
        EXPECT_TRUE(QRect(4, 4, 32, 32).contains(painted.Box)) << painted.Box.x() << "," << painted.Box.width();
        EXPECT_GE(painted.Box.width(), 29);
    }
}

TEST_F(DrawingCanvasTest, ACornerSizeOfTwentyMakesThreeArcsOnePixelLarger)
{
    // Keeps only the boxes, in the order upper left, upper right, lower right, lower left, so that
    // they can be compared as one array.
    const auto boxes = [](int x1, int y1, int x2, int y2, int cw, int ch) {
        std::array<QRectF, 4> result;
        const auto arcs = SmoothRoundRectArcs(x1, y1, x2, y2, cw, ch);
        for (int i = 0; i < 4; ++i)
            result[i] = arcs[i].Box;
        return result;
    };
    // W = 99 and H = 49 place the last three.
    EXPECT_EQ(boxes(0, 0, 100, 50, 20, 20), (std::array<QRectF, 4>{QRectF(0, 0, 20, 20), QRectF(78, 0, 21, 21),
                                                                   QRectF(78, 28, 21, 21), QRectF(0, 28, 21, 21)}));
    // At 19 nothing is enlarged: the left edge is 99 − 19 = 80 and the top 49 − 19 = 30. At 20 the
    // size becomes 21, giving 99 − 21 = 78 and 49 − 21 = 28. The corners are reversed here, which
    // must make no difference.
    EXPECT_EQ(boxes(100, 50, 0, 0, 19, 19), (std::array<QRectF, 4>{QRectF(0, 0, 19, 19), QRectF(80, 0, 19, 19),
                                                                   QRectF(80, 30, 19, 19), QRectF(0, 30, 19, 19)}));
    // Width and height are judged apart: the 20 grows to 21, the 10 stays, so the lower arcs start
    // at 49 − 10 = 39.
    EXPECT_EQ(boxes(0, 0, 100, 50, 20, 10), (std::array<QRectF, 4>{QRectF(0, 0, 20, 10), QRectF(78, 0, 21, 10),
                                                                   QRectF(78, 39, 21, 10), QRectF(0, 39, 21, 10)}));
    const auto arcs = SmoothRoundRectArcs(0, 0, 100, 50, 20, 20);
    // Angles run clockwise from the right point, so 180 is the left point. Each arc starts where a
    // clockwise walk round the outline enters its corner.
    EXPECT_EQ(arcs[0].StartDegrees, 180);
    EXPECT_EQ(arcs[1].StartDegrees, 270);
    EXPECT_EQ(arcs[2].StartDegrees, 0);
    EXPECT_EQ(arcs[3].StartDegrees, 90);

    // Drawn: the corner stays clear, the middle of each side is covered; corners of size 0 are a plain rectangle.
    for (int corner : {20, 0}) {
        SCOPED_TRACE(corner);
        auto image = WhiteImage(60, 40);
        {
            auto canvas = BlackCanvas(*image, true);
            canvas->RoundRect(5, 5, 55, 35, corner, corner);
        }
        // The corner pixel has to be white exactly when the corner is rounded, so one line serves
        // both sizes.
        EXPECT_EQ(At(*image, 5, 5) == kWhitePixel, corner != 0);
        EXPECT_EQ(At(*image, 30, 5), 0xFF000000u);
        EXPECT_EQ(At(*image, 30, 20), 0xFF000000u);
        EXPECT_EQ(PaintedPixels(*image).Box, QRect(5, 5, 50, 30));
    }
}

TEST_F(DrawingCanvasTest, ArcsRunCounterClockwiseFromTheFirstDirectionToTheSecond)
{
    // On the circle of the box (0, 0)–(40, 40): the right point, the top point and the left point.
    const struct {
        QPoint from, to;
        float start, sweep;
        bool upperRight, upperLeft, lowerLeft, lowerRight;  // the quarters the arc passes
    } cases[] = {
        {{40, 20}, {20, 0}, -90, 90, true, false, false, false},
        {{20, 0}, {40, 20}, 0, 270, false, true, true, true},
        {{40, 20}, {0, 20}, -180, 180, true, true, false, false},
    };
    for (const auto& [from, to, start, sweep, upperRight, upperLeft, lowerLeft, lowerRight] : cases) {
        SCOPED_TRACE(testing::Message() << from.x() << "," << from.y() << " to " << to.x() << "," << to.y());
        const SmoothArc arc = SmoothArcOf(0, 0, 40, 40, from.x(), from.y(), to.x(), to.y());
        // An arc's box is one larger than the difference of its coordinates, unlike the ellipse's
        // box, which is one smaller.
        EXPECT_EQ(arc.Box, QRectF(0, 0, 41, 41));
        EXPECT_NEAR(arc.StartDegrees, start, 1e-4);
        EXPECT_NEAR(arc.SweepDegrees, sweep, 1e-4);

        for (bool smooth : {true, false}) {
            SCOPED_TRACE(smooth ? "smooth" : "plain");
            auto image = WhiteImage(42, 42);
            {
                auto canvas = BlackCanvas(*image, smooth);
                canvas->Arc(0, 0, 40, 40, from.x(), from.y(), to.x(), to.y());
            }
            // Near the point at 45° into each quarter.
            const auto drawnNear = [&](int x, int y) {
                // With radius 20 the 45° points lie about 14 from the centre, hence 6 and 34.
                // Searching 3 × 3 pixels tolerates a shift of one pixel between the modes.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (At(*image, x + dx, y + dy) != kWhitePixel)
                            return true;
                return false;
            };
            EXPECT_EQ(drawnNear(34, 6), upperRight);
            EXPECT_EQ(drawnNear(6, 6), upperLeft);
            EXPECT_EQ(drawnNear(6, 34), lowerLeft);
            EXPECT_EQ(drawnNear(34, 34), lowerRight);
        }
    }
}

TEST_F(DrawingCanvasTest, ArcsOnAnEllipseEndOnTheRayOfTheirDirection)
{
    // From the right point to the direction of 45° up and right, which meets the ellipse at about (59, 2).
    for (bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "smooth" : "plain");
        auto image = WhiteImage(82, 42);
        {
            auto canvas = BlackCanvas(*image, smooth);
            canvas->Arc(0, 0, 80, 40, 80, 20, 60, 0);
        }
        // Looks at the top ten rows only, where the wanted part of the arc lies.
        const auto columnDrawn = [&](int x) {
            for (int y = 0; y < 10; ++y)
                if (At(*image, x, y) != kWhitePixel)
                    return true;
            return false;
        };
        // Tells the ray from the ellipse's own parameter: 45° taken as a parameter would end the
        // arc at 40 + 40 × cos 45°, about column 68, and leave column 62 white. Column 55 is past
        // the true end and must stay white.
        EXPECT_TRUE(columnDrawn(62));
        EXPECT_FALSE(columnDrawn(55));
    }
}

TEST_F(DrawingCanvasTest, AClearPenIsVisibleAgainUnderAnyOtherStyle)
{
    auto image = WhiteImage(20, 20);
    auto canvas = BlackCanvas(*image, true);
    canvas->Pen().SetStyle(psClear);
    // The clear style shows as an alpha of 0 in the pen's colour. Choosing another style has to
    // bring the alpha back to 255, or the second line would be as invisible as the first.
    EXPECT_EQ(canvas->Pen().GetARGB() >> 24, 0u);
    canvas->DrawLine(2, 5, 18, 5);
    EXPECT_EQ(PaintedPixels(*image).Count, 0);
    canvas->Pen().SetStyle(psSolid);
    EXPECT_EQ(canvas->Pen().GetARGB(), 0xFF000000u);
    canvas->DrawLine(2, 10, 18, 10);
    EXPECT_EQ(At(*image, 10, 10), 0xFF000000u);
}

TEST_F(DrawingCanvasTest, HatchesHaveATransparentBackgroundAndUnknownStylesNoSmoothBrush)
{
    auto image = WhiteImage(20, 20);
    auto canvas = BlackCanvas(*image, true);
    canvas->Brush().SetStyle(bsCross);
    canvas->FillRect(0, 0, 17, 17);
    const Painted hatched = PaintedPixels(*image);
    EXPECT_GT(hatched.Count, 0);
    // A smooth fill from 0 to 17 covers 16 × 16 pixels. Less than half may change, which a hatch
    // with a filled background would exceed.
    EXPECT_LT(hatched.Count, 16 * 16 / 2);

    canvas->Brush().SetStyle(static_cast<BrushStyle>(8));
    EXPECT_EQ(canvas->Brush().Handle(), nullptr);
    canvas->FillRect(0, 0, 20, 20);
    // Without a handle the fill paints nothing, although its rectangle is larger than the hatched
    // one, so the count stays the same.
    EXPECT_EQ(PaintedPixels(*image).Count, hatched.Count);
}

TEST_F(DrawingCanvasTest, TranslationsMoveSmoothFiguresOnceAndTextByTheViewport)
{
    auto image = WhiteImage(40, 40);
    auto canvas = BlackCanvas(*image, true);
    canvas->TranslateTransform(5, 3);
    canvas->FillRect(0, 0, 3, 3);
    // A shift applied twice, by the viewport and by the smooth transform, would put the fill at
    // (10, 6).
    EXPECT_EQ(PaintedPixels(*image).Box, QRect(5, 3, 2, 2));
    canvas->TranslateTransform(0.5, -0.9);
    // Each step is cut towards zero by itself: 0.5 and −0.9 both become 0. Rounding down, or
    // adding up first to 5.5 and 2.1, would change the origin.
    EXPECT_EQ(image->Canvas().ViewportOrigin(), QPoint(5, 3)) << "the viewport moves by whole pixels";

    canvas->ResetTransform();
    // The reset clears the smooth transform only and leaves the viewport where it was. The next
    // figure therefore lands at its own coordinates, and (25, 23), where a shifted one would
    // begin, stays white.
    EXPECT_EQ(image->Canvas().ViewportOrigin(), QPoint(5, 3));
    canvas->FillRect(20, 20, 23, 23);
    EXPECT_EQ(At(*image, 20, 20), 0xFF000000u);
    EXPECT_EQ(At(*image, 25, 23), kWhitePixel);
}

TEST_F(DrawingCanvasTest, ASmoothCanvasNeedsPixelsToPaintOn)
{
    // Never given a size, so it has no pixels. The smooth canvas refuses it on construction, while
    // the plain one at the end accepts it.
    RasterImage empty;
    try {
        TPVCanvas canvas(empty.Canvas(), true, true);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cannot create TPVCanvas. GdipCreateFromHDC failed.");
    }
    EXPECT_NO_THROW(TPVCanvas(empty.Canvas(), true, false));
}

TEST_F(DrawingCanvasTest, BevelsDrawTheirTwoColoursInBothModes)
{
    for (bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "smooth" : "plain");
        auto image = WhiteImage(20, 20);
        {
            auto canvas = BlackCanvas(*image, smooth);
            DrawBevel(*canvas, 2, 2, 12, 10, 0x0000FF, 0xFF0000);
        }
        EXPECT_EQ(At(*image, 2, 6), 0xFFFF0000u);   // left: light
        EXPECT_EQ(At(*image, 7, 2), 0xFFFF0000u);   // top: light
        EXPECT_EQ(At(*image, 7, 10), 0xFF0000FFu);  // bottom: dark
        EXPECT_EQ(At(*image, 12, 6), 0xFF0000FFu);  // right: dark
        EXPECT_EQ(At(*image, 7, 6), kWhitePixel);
        if (!smooth) {
            // Lines leave out their last point: the top-right corner is not drawn.
            EXPECT_EQ(At(*image, 12, 2), kWhitePixel);
            // The bevel includes column 12 and row 10, so its border is that of 11 × 9 pixels: 36,
            // less the missing corner, makes 35.
            EXPECT_EQ(PaintedPixels(*image).Count, 35);
        }
    }
}

TEST_F(DrawingCanvasTest, ACanvasOnPartOfAPictureDrawsInThePicturesCoordinates)
{
    for (TPVPixelFormat format : {pv24RGB, pv8g}) {
        for (bool smooth : {true, false}) {
            SCOPED_TRACE(testing::Message() << (smooth ? "smooth " : "plain ") << int(format));
            TPVBitmap bitmap;
            ASSERT_TRUE(bitmap.Allocate(300, 200, format));
            bitmap.Fill(format == pv8g ? 255 : 0xFFFFFF);
            // Green stands for the brightness in both formats, as the test draws only black on
            // white.
            const auto grey = [&](int x, int y) { return int(bitmap.GetPixelAsRGB(x, y).g); };
            // The rectangle is given by its corners in reverse, yet the figures below use the
            // coordinates of the whole picture.
            auto canvas = CreateCanvasForRect(bitmap, {199, 149, 100, 50}, true, smooth);
            ASSERT_NE(canvas, nullptr);
            canvas->Pen().SetColor(0);
            canvas->MoveTo(100, 50);
            canvas->LineTo(199, 149);
            canvas->DrawLine(0, 199, 299, 199);  // wholly outside the rectangle
            EXPECT_EQ(grey(150, 100), 255) << "the picture changes when the canvas is freed";
            canvas.reset();

            // The ends are left out because only the plain mode fixes them exactly, which is
            // checked further down. The light neighbours to the right and below show that the line
            // is one pixel wide and not shifted.
            for (int k = 1; k < 99; ++k) {
                ASSERT_LT(grey(100 + k, 50 + k), 64) << k;
                ASSERT_GT(grey(101 + k, 50 + k), 128) << k;
                ASSERT_GT(grey(100 + k, 51 + k), 128) << k;
            }
            EXPECT_EQ(grey(99, 49), 255);
            EXPECT_EQ(grey(150, 199), 255);
            if (smooth)
                continue;
            EXPECT_EQ(grey(100, 50), 0);
            EXPECT_EQ(grey(199, 149), 255) << "a line leaves out its last point";
            int dark = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 300; ++x)
                    dark += grey(x, y) < 255;
            // The diagonal has 100 points from (100, 50) to (199, 149), less the last. Counting
            // over the whole picture also shows that the line on row 199 left no trace.
            EXPECT_EQ(dark, 99);
        }
    }
}

/// A drawing of every kind of figure, as a view would draw them.
void DrawSampleFigures(RasterImage& image, bool smooth)
{
    image.Image().fill(Qt::white);
    {
        // The canvas lives in its own block, so it is gone before the info box and the label draw
        // on the same image directly.
        TPVCanvas canvas(image.Canvas(), true, smooth);
        TPVPen& pen = canvas.Pen();
        TPVBrush& brush = canvas.Brush();
        pen.SetColor(0x800000);
        brush.SetColor(0xF0D0A0);
        canvas.Rectangle(10, 10, 70, 50);
        pen.SetColor(0x0000C0);
        pen.SetWidth(3);
        brush.SetColor(0x00FFFF);
        canvas.Ellipse(80, 10, 140, 50);
        pen.SetWidth(1);
        pen.SetColor(0x008000);
        brush.SetColor(0x0080FF);
        brush.SetAlpha(128);
        canvas.RoundRect(150, 10, 250, 60, 20, 20);
        canvas.FillRect(200, 40, 240, 90);
        // Alpha, width and style stay set from figure to figure, so each has to be put back before
        // the next one that needs the default.
        brush.SetAlpha(255);
        pen.SetColor(0);
        pen.SetWidth(2);
        canvas.Arc(10, 60, 70, 120, 70, 90, 40, 60);
        canvas.Arc(80, 60, 140, 120, 140, 90, 80, 90);
        pen.SetWidth(1);
        pen.SetStyle(psDash);
        brush.SetColor(0xA00080);
        brush.SetStyle(bsDiagCross);
        const QPoint triangle[] = {{150, 110}, {250, 110}, {200, 70}};
        canvas.Polygon(triangle, 3);
        pen.SetStyle(psSolid);
        pen.SetWidth(2);
        pen.SetColor(0x606060);
        const QPoint zigzag[] = {{10, 130}, {40, 150}, {70, 130}, {100, 150}, {130, 130}};
        canvas.Polyline(zigzag, 5);
        DrawBevel(canvas, 150, 125, 250, 150, 0xC0C0C0, 0x404040);
        canvas.Brush().SetStyle(bsClear);
        canvas.TextOut(160, 130, smooth ? "Smooth" : "Plain");
    }
    int x = 10, y = 160;
    DrawInfoBox(image.Canvas(), x, y, "x 120, y 45", "x 1200, y 450");
    RasterImage saved;
    // Set again, so the label's place does not depend on what the call above left in x and y.
    x = 140;
    y = 160;
    TextLabel label;
    label.Text = "12.5 mm";
    label.Font = QFont("Tahoma", 9);
    label.Brush = {.Color = 0xE0FFFF, .Style = bsSolid};
    label.AreaWidth = image.Width();
    label.AreaHeight = image.Height();
    DrawTextLabel(image.Canvas(), x, y, label, saved);
}

TEST_F(DrawingCanvasTest, OnlyTheSmoothModeBlendsEdges)
{
    auto smooth = WhiteImage(260, 200);
    auto plain = WhiteImage(260, 200);
    DrawSampleFigures(*smooth, true);
    // Has to come after the smooth drawing: with the switch off, a canvas asked to draw smooth
    // draws plain and both pictures would match.
    Settings().UseGdiPlus = false;
    DrawSampleFigures(*plain, false);

    // The figures above the text: the plain mode draws its few colours only.
    const auto colours = [](RasterImage& image) {
        std::set<QRgb> found;
        // Rows from 122 on hold the bevel, the zigzag and the text, whose letters may bring shades
        // of their own. Above them the plain picture uses nine colours at most: white, four of the
        // pen and four of the brush.
        for (int y = 0; y < 122; ++y)
            for (int x = 0; x < image.Width(); ++x)
                found.insert(At(image, x, y));
        return found.size();
    };
    EXPECT_LT(colours(*plain), 16u);
    EXPECT_GT(colours(*smooth), 100u);

    // Writes the two pictures side by side for viewing, only when the variable names a folder. The
    // width is 260 + 10 + 260, so the second picture starts at 270.
    if (const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS"); !folder.isEmpty()) {
        QImage both(2 * 260 + 10, 200, QImage::Format_RGB32);
        both.fill(Qt::lightGray);
        QPainter painter(&both);
        painter.drawImage(0, 0, smooth->Image());
        painter.drawImage(270, 0, plain->Image());
        painter.end();
        EXPECT_TRUE(both.save(QDir(folder).filePath("drawing-canvas-modes.png")));
    }
}

}  // namespace
