/*
 * Draws two kinds of framed text box with the same steps: set the font, measure the text, settle
 * the corner, fill, bevel, write. The label works on the raster canvas directly and saves the
 * pixels beneath first; the information box draws through a TPVCanvas wrapper, saves nothing and
 * is not held back at the right or bottom.
 */
#include "imaging/text_labels.h"

#include "imaging/drawing_canvas.h"
#include "imaging/raster_image.h"

#include <algorithm>

namespace {

constexpr int kBoxMargin = 12;
constexpr int kFillInset = 6;
constexpr int kTextInset = 9;
constexpr TColor kPaleYellow = 0x60FFFF;  // red 255, green 255, blue 96
constexpr std::uint8_t kInfoBoxAlpha = 128;

/// Copies the canvas pixels of the box at (x, y) into image, which becomes 24 bits of the box's size.
void SavePixels(RasterCanvas& canvas, int x, int y, int width, int height, RasterImage& image)
{
    // When the image cannot take the format or size, no pixels are copied, and the caller goes on
    // drawing.
    if (!image.SetBits(24) || !image.SetSize(width, height))
        return;
    QImage& pixels = image.Image();
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const std::int64_t colour = canvas.GetPixel(x + column, y + row);
            // A negative result stands for no pixel and is stored as black. TColor keeps red in
            // its lowest byte, hence the shifts.
            const TColor c = colour < 0 ? 0 : static_cast<TColor>(colour);
            pixels.setPixel(column, row, qRgb(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF));
        }
    }
}

}  // namespace

void DrawTextLabel(RasterCanvas& canvas, int& x, int& y, const TextLabel& label, RasterImage& saveBitmap)
{
    // The font has to be set before the text is measured, since the box size follows from it.
    canvas.Font = label.Font;
    canvas.FontColor = label.FontColor;
    canvas.Brush = label.Brush;
    const QSize text = canvas.TextExtent(label.Text);
    const int boxWidth = text.width() + kBoxMargin;
    const int boxHeight = text.height() + kBoxMargin;
    // The upper limit is applied last and wins: with an area 100 wide and a box of 60, x = 50
    // becomes 39.
    x = std::min(std::max(x, 0), label.AreaWidth - 1 - boxWidth);
    y = std::min(std::max(y, 0), label.AreaHeight - 1 - boxHeight);

    // Must come before any drawing, or the copy would hold the label itself. It covers the whole
    // box, including the 6-pixel strip at the left and top that is not filled.
    SavePixels(canvas, x, y, boxWidth, boxHeight, saveBitmap);
    canvas.BeginDraw();
    canvas.FillRect(x + kFillInset, y + kFillInset, x + boxWidth, y + boxHeight);
    DrawBevel(canvas, x + kFillInset, y + kFillInset, x + boxWidth - 1, y + boxHeight - 1, label.TopLeftColor,
              label.BottomRightColor);
    canvas.TextOut(x + kTextInset, y + kTextInset, label.Text);
    canvas.EndDraw();
}

void DrawInfoBox(RasterCanvas& canvas, int& x, int& y, const QString& text, const QString& widthText)
{
    // A canvas without pixels has nothing to draw on, and the box reports nothing.
    TPVCanvas box(canvas, true, !canvas.Image().Image().isNull());
    QFont font("Arial");
    font.setPointSize(9);
    box.GetFont() = font;
    box.FontColor() = 0;
    box.Brush().SetColor(kPaleYellow);
    box.Brush().SetStyle(bsSolid);
    box.Brush().SetAlpha(kInfoBoxAlpha);
    // The widthText is measured but not drawn, so it can only widen the box; the height comes from
    // text alone.
    const int boxWidth = std::max(box.TextWidth(text), box.TextWidth(widthText)) + kBoxMargin;
    const int boxHeight = box.TextHeight(text) + kBoxMargin;
    x = std::max(x, 0);
    y = std::max(y, 0);

    box.FillRect(x + kFillInset, y + kFillInset, x + boxWidth, y + boxHeight);
    DrawBevel(box, x + kFillInset, y + kFillInset, x + boxWidth - 1, y + boxHeight - 1, kLabelLightEdge,
              kLabelDarkEdge);
    box.Brush().SetStyle(bsClear);
    box.TextOut(x + kTextInset, y + kTextInset, text);
}
