/*
 * Draws text labels and info boxes on pictures with known pixels and checks where the box goes,
 * what it saves and what it paints. Both drawing calls take x and y by reference and hand back the
 * place actually used, so later checks count from the returned values. A label also fills a second
 * picture with the pixels its box covers. Expected sizes come from measuring the text on the same
 * canvas, so they hold for whatever font the system supplies.
 */
#include "imaging/drawing_canvas.h"
#include "imaging/global_settings.h"
#include "imaging/raster_image.h"
#include "imaging/text_labels.h"
#include "tests/imaging/support/library_context_test.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

/// A picture whose every pixel has its own colour, so that a copy of any part of it can be checked.
std::unique_ptr<RasterImage> PatternImage(int width, int height)
{
    auto image = std::make_unique<RasterImage>();
    EXPECT_TRUE(image->SetSize(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->Image().setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
    return image;
}

QRgb At(RasterImage& image, int x, int y)
{
    // The alpha byte is forced to 255, so that pixels compare by colour alone.
    return image.Image().pixel(x, y) | 0xFF000000u;
}

TextLabel Label(const QString& text, int areaWidth, int areaHeight)
{
    TextLabel label;
    label.Text = text;
    label.Font = QFont("Arial", 10);
    label.Brush = {.Color = 0x00FFFF, .Style = bsSolid};  // yellow
    label.AreaWidth = areaWidth;
    label.AreaHeight = areaHeight;
    // These colours keep red in the low byte and blue in the high one, the reverse of QRgb:
    // 0x0000FF here is read back from the picture as 0xFFFF0000.
    label.TopLeftColor = 0x0000FF;      // red
    label.BottomRightColor = 0xFF0000;  // blue
    return label;
}

class TextLabelsTest : public LibraryContextTest {
protected:
};

TEST_F(TextLabelsTest, ALabelStaysInsideItsAreaAndHandsBackWhereItWent)
{
    auto image = PatternImage(400, 300);
    RasterCanvas& canvas = image->Canvas();
    // The canvas must measure with the font that Label sets, or the expected box sizes would be
    // wrong.
    canvas.Font = QFont("Arial", 10);
    const QSize text = canvas.TextExtent("12.5 mm");
    const int boxWidth = text.width() + 12;
    const int boxHeight = text.height() + 12;
    // A box that would pass the right or bottom edge goes to area − 1 − box. In the last case that
    // is (boxWidth − 10) − 1 − boxWidth = −11, which is not brought back to 0, while the −5 of the
    // first case is.
    const struct {
        int x, y, areaWidth, areaHeight, expectedX, expectedY;
    } cases[] = {
        {-5, 3, 400, 300, 0, 3},
        {190, 290, 200, 300, 199 - boxWidth, 299 - boxHeight},
        {10, 10, boxWidth - 10, 300, -11, 10},  // too wide for the area: partly off the canvas
    };
    for (const auto& [x0, y0, areaWidth, areaHeight, expectedX, expectedY] : cases) {
        SCOPED_TRACE(testing::Message() << x0 << "," << y0 << " in " << areaWidth << "x" << areaHeight);
        RasterImage saved;
        int x = x0, y = y0;
        DrawTextLabel(canvas, x, y, Label("12.5 mm", areaWidth, areaHeight), saved);
        EXPECT_EQ(x, expectedX);
        EXPECT_EQ(y, expectedY);
        EXPECT_EQ(saved.Bits(), 24);
        EXPECT_EQ(QSize(saved.Width(), saved.Height()), QSize(boxWidth, boxHeight));
    }
}

TEST_F(TextLabelsTest, ALabelSavesThePixelsUnderItsBoxAndDrawsAFramedFill)
{
    auto image = PatternImage(300, 200);
    // A deep copy taken before drawing, since the label overwrites the pattern it is compared
    // with.
    const auto before = image->Image().copy();
    RasterImage saved;
    int x = 40, y = 30;
    DrawTextLabel(image->Canvas(), x, y, Label("Width 120 px", 300, 200), saved);
    const int boxWidth = saved.Width();
    const int boxHeight = saved.Height();

    for (int row = 0; row < boxHeight; ++row)
        for (int column = 0; column < boxWidth; ++column)
            ASSERT_EQ(saved.Image().pixel(column, row), before.pixel(x + column, y + row)) << column << "," << row;

    // The frame is smaller than the saved box: it starts 6 pixels in from the left and top and
    // ends on the box's last column and row. Of the 12 pixels added to the text's size, 6 are
    // therefore this margin and 6 lie within the frame.
    EXPECT_EQ(At(*image, x + 2, y + 2), before.pixel(x + 2, y + 2) | 0xFF000000u) << "the margin stays";
    EXPECT_EQ(At(*image, x + boxWidth - 2, y + boxHeight - 2), 0xFFFFFF00u) << "the fill";
    EXPECT_EQ(At(*image, x + 6, y + 10), 0xFFFF0000u) << "left edge";
    EXPECT_EQ(At(*image, x + 10, y + 6), 0xFFFF0000u) << "top edge";
    EXPECT_EQ(At(*image, x + 10, y + boxHeight - 1), 0xFF0000FFu) << "bottom edge";
    EXPECT_EQ(At(*image, x + boxWidth - 1, y + 10), 0xFF0000FFu) << "right edge";
    EXPECT_EQ(At(*image, x + boxWidth, y + 10), before.pixel(x + boxWidth, y + 10) | 0xFF000000u);

    // The text is there, in the label's font colour.
    bool textDrawn = false;
    // The search stays clear of the frame and asks for a single pure black pixel, because smoothed
    // glyph edges mix with the yellow fill.
    for (int row = y + 9; row < y + boxHeight - 3; ++row)
        for (int column = x + 9; column < x + boxWidth - 3; ++column)
            textDrawn |= At(*image, column, row) == 0xFF000000u;
    EXPECT_TRUE(textDrawn);
}

TEST_F(TextLabelsTest, AnInfoBoxIsAsWideAsItsWidthTextAndTranslucentOnlyWhenDrawnSmooth)
{
    for (bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "smooth" : "plain");
        const TPVLibraryContext library;  // the smooth drawing ends with the round
        // This call is all that sets the two rounds apart; without it the same DrawInfoBox gives
        // an opaque fill.
        if (smooth)
            GdiPlusStartupRef();
        auto image = std::make_unique<RasterImage>();
        ASSERT_TRUE(image->SetSize(300, 100));
        image->Image().fill(QColor(0, 0, 255));
        int x = -20, y = -1;
        // The first text is shown and the second only sets the width, which leaves an empty strip
        // on the right for sampling the fill. The negative position comes back as 0, 0, so box
        // coordinates are also picture coordinates below.
        DrawInfoBox(image->Canvas(), x, y, "x 12", "x 1200, y 1200");
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);

        RasterCanvas& canvas = image->Canvas();
        EXPECT_EQ(canvas.Font.family(), "Arial");
        EXPECT_EQ(canvas.Brush.Style, bsClear);
        // The box has left its font on the canvas, so these extents match the ones it was laid out
        // with.
        const int textWidth = canvas.TextExtent("x 12").width();
        const int boxWidth = canvas.TextExtent("x 1200, y 1200").width() + 12;
        const int boxHeight = canvas.TextExtent("x 12").height() + 12;
        ASSERT_GT(boxWidth, textWidth + 30);

        const QRgb fill = At(*image, boxWidth - 3, boxHeight / 2);
        if (smooth) {
            // The fill 255, 255, 96 is laid at alpha 128 over blue 0, 0, 255: red and green give
            // 255 × 128 / 255 = 128, and blue gives (12288 + 32385) / 255 = 175. The tolerance of
            // 1 allows for rounding in the blend.
            EXPECT_NEAR(qRed(fill), 128, 1);
            EXPECT_NEAR(qGreen(fill), 128, 1);
            EXPECT_NEAR(qBlue(fill), (96 * 128 + 255 * 127) / 255, 1);
        } else {
            EXPECT_EQ(fill, qRgb(255, 255, 96));
        }
        EXPECT_EQ(At(*image, boxWidth - 1, boxHeight / 2), 0xFF808080u) << "the grey right edge";
        EXPECT_EQ(At(*image, 10, 6), 0xFFFFFFFFu) << "the white top edge";
        EXPECT_EQ(At(*image, boxWidth, boxHeight / 2), 0xFF0000FFu) << "outside the box";
        // Only Text is written: past it the fill is even.
        for (int column = 9 + textWidth + 2; column < boxWidth - 2; ++column)
            for (int row = 8; row < boxHeight - 2; ++row)
                ASSERT_EQ(At(*image, column, row), fill) << column << "," << row;
    }
}

}  // namespace
