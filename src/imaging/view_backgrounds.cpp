/*
 * Paints what lies behind and around the image in a view. DrawBackground fills the area in the
 * chosen style, adds an edge or shadow around the image rectangle where the style has one, and for
 * most styles lays the wallpaper over the result last. Drawing goes either through the canvas
 * (brush, pen or painter) or straight into the bitmap's rows; before direct access the canvas's
 * pending drawing is finished. BackgroundMargin gives the room that the edge and shadow styles
 * take beside the image.
 */
#include "imaging/view_backgrounds.h"

#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/raster_image.h"
#include "imaging/shadow_painters.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace {

// A TColor holds red in its low byte, so 0x0000FF becomes QColor(255, 0, 0). ColorToRGB comes
// first because the shifts need plain colour bytes.
QColor ToQColor(TColor colour)
{
    const TColor c = ColorToRGB(colour);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TColor Inverse(TColor colour)
{
    // The mask drops the top byte that the complement sets: 0xFFFFFF gives 0 and 0x808080 gives
    // 0x7F7F7F.
    return ~ColorToRGB(colour) & 0xFFFFFF;
}

// Fills up to x2 and y2, which callers pass as start plus size. The brush set here stays on the
// canvas, so later code that depends on a brush must set its own.
void Fill(RasterCanvas& canvas, TColor colour, BrushStyle style, int x1, int y1, int x2, int y2)
{
    canvas.Brush = {colour, style};
    canvas.FillRect(x1, y1, x2, y2);
}

// Writes the chessboard straight into the 24-bit rows: the top-left square in colour, alternating every size pixels
// along a row and every size rows down, both counted from (x, y).
void DirectChessboard(RasterImage& image, TColor colour, int size, int x, int y, int width, int height,
                      const QRect& clip)
{
    const TColor a = ColorToRGB(colour), b = Inverse(colour);
    const std::uint8_t ca[3] = {std::uint8_t(a >> 16), std::uint8_t(a >> 8), std::uint8_t(a)};
    const std::uint8_t cb[3] = {std::uint8_t(b >> 16), std::uint8_t(b >> 8), std::uint8_t(b)};
    // Cutting the area to the image keeps the row pointers inside the bitmap. It also keeps row -
    // y and col - x from going negative, so the divisions below count squares evenly from the
    // origin.
    QRect area = QRect(x, y, width, height).intersected(QRect(0, 0, image.Width(), image.Height()));
    // An empty clip rectangle means no clipping, not that nothing may be drawn.
    if (!clip.isEmpty())
        area = area.intersected(clip);
    if (area.isEmpty() || size <= 0)
        return;
    for (int row = area.top(); row <= area.bottom(); ++row) {
        std::uint8_t* p = image.Row(row) + area.left() * 3;
        const bool rowStartsA = ((row - y) / size) % 2 == 0;
        for (int col = area.left(); col <= area.right(); ++col, p += 3) {
            // Equal parity of column and row picks the colour. With size 8, the pixel at x + 8, y
            // lies in column 1 of row 0 and gets the inverse; at x + 8, y + 8 both are odd, so it
            // gets the colour again.
            const bool useA = (((col - x) / size) % 2 == 0) == rowStartsA;
            // Bytes in memory are blue, green, red.
            const std::uint8_t* c = useA ? ca : cb;
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
        }
    }
}

void BrushChessboard(RasterCanvas& canvas, TColor colour, BrushStyle style, int size, int x, int y, int width,
                     int height)
{
    // With a size of 0 the loops below would never reach the width or height.
    if (size <= 0)
        return;
    for (int col = 0; col * size < width; ++col)
        for (int row = 0; row * size < height; ++row) {
            const bool inverse = (col + row) % 2 == 0;
            const int x1 = x + col * size, y1 = y + row * size;
            // The last squares are cut at the area's edge: width 20 with size 8 gives columns 8, 8
            // and 4 wide.
            Fill(canvas, inverse ? Inverse(colour) : colour, style, x1, y1, std::min(x1 + size, x + width),
                 std::min(y1 + size, y + height));
        }
}

void Chessboard(RasterCanvas& canvas, bool withBitmap, const TPVViewBackground& background, TColor colour, int x, int y,
                int width, int height)
{
    RasterImage& image = canvas.Image();
    // Direct writing handles only three-byte pixels and solid squares; other depths, hatched
    // squares and canvases without a bitmap go through the brush.
    if (withBitmap && image.Bits() == 24 && background.ChessBrushStyle == bsSolid) {
        canvas.FinishDrawing();
        QRect clip = canvas.ClipRect();
        DirectChessboard(image, colour, background.ChessSize, x, y, width, height, clip);
        return;
    }
    BrushChessboard(canvas, colour, background.ChessBrushStyle, background.ChessSize, x, y, width, height);
}

// Lays the paper from the canvas origin (0, 0); width and height bound the stretched and tiled
// forms, while the normal form draws the paper once at its own size.
void WallPaper(RasterCanvas& canvas, const TPVViewBackground& background, int width, int height)
{
    const QImage& paper = background.WallPaper;
    // The tile loops step by the paper's size, so it must be positive for them to end.
    if (paper.isNull() || paper.width() <= 0 || paper.height() <= 0)
        return;
    canvas.BeginDraw();
    // The canvas may have no painter to offer; EndDraw still has to balance BeginDraw then, so it
    // stands outside this test.
    if (canvas.CanPaint()) {
        QPainter& painter = canvas.Painter();
        painter.save();
        if (!canvas.ClipRect().isEmpty())
            painter.setClipRect(canvas.ClipRect());
        switch (background.WallPaperStyle) {
        case pvwoNormal: painter.drawImage(0, 0, paper); break;
        case pvwoStretch: painter.drawImage(QRect(0, 0, width, height), paper); break;
        // Source and target are cut alike, so edge tiles are cropped rather than squeezed: paper
        // 100 wide over 250 gives tiles of 100, 100 and 50.
        case pvwoTile:
            for (int ty = 0; ty < height; ty += paper.height())
                for (int tx = 0; tx < width; tx += paper.width())
                    painter.drawImage(
                        QRect(tx, ty, std::min(paper.width(), width - tx), std::min(paper.height(), height - ty)),
                        paper, QRect(0, 0, std::min(paper.width(), width - tx), std::min(paper.height(), height - ty)));
            break;
        }
        painter.restore();
    }
    canvas.EndDraw();
}

void SunkenEdge(RasterCanvas& canvas, int left, int top, int right, int bottom)
{
    // Two rings: the outer one shadow and highlight, the inner one dark shadow and light.
    DrawBevel(canvas, left, top, right, bottom, 0x808080, 0xFFFFFF);
    DrawBevel(canvas, left + 1, top + 1, right - 1, bottom - 1, 0x404040, 0xE3E3E3);
}

}  // namespace

TPVBackgroundStyle ViewBackgroundStyle(Qt::BrushStyle style)
{
    switch (style) {
    case Qt::HorPattern: return pvbsHorizontal;
    case Qt::VerPattern: return pvbsVertical;
    case Qt::FDiagPattern: return pvbsFDiagonal;
    case Qt::BDiagPattern: return pvbsBDiagonal;
    case Qt::CrossPattern: return pvbsCross;
    case Qt::DiagCrossPattern: return pvbsDiagCross;
    // Brush styles without a counterpart, not only the solid one, fall back to solid.
    default: return pvbsSolid;
    }
}

TColor ButtonFaceColour()
{
    return ColorToRGB(kButtonFaceColor);
}

// The cropped style takes its margin from the settings, by direction; the shadow styles have fixed
// ones. The answer -1 marks a style without a margin of its own, which a setting of 0 could not
// express.
int BackgroundMargin(TPVBackgroundStyle style, bool horizontal)
{
    const TPVPictavoGlobalSettings& s = CurrentLibraryContext().Settings();
    switch (style) {
    case pvbsCropped: return horizontal ? s.EdgeWidth : s.EdgeHeight;
    case pvbsCropShadow: return 5;
    case pvbsSoftShadow: return 9;
    default: return -1;
    }
}

void DrawBackground(RasterCanvas& canvas, bool withBitmap, bool designTime, const TPVViewBackground& background,
                    TColor colour, int x, int y, int width, int height, int imageLeft, int imageTop, int imageRight,
                    int imageBottom)
{
    const int x2 = x + width, y2 = y + height;
    // Edges and shadows are drawn only around an image at least 2 pixels wide and high. The right
    // and bottom bounds are exclusive, so 10 to 12 counts as 2.
    const bool image2x2 = imageRight - imageLeft > 1 && imageBottom - imageTop > 1;
    const bool wallpaper = !background.WallPaper.isNull();
    TPVBackgroundStyle style = background.Style;
    // At design time the styles that draw around an image become a plain fill.
    if (designTime && (style == pvbsCropped || style == pvbsCropShadow || style == pvbsSoftShadow))
        style = pvbsSolid;
    // Clears the pen left by earlier drawing; the styles that draw lines set their own below.
    canvas.Pen = RasterPen{};
    switch (style) {
    case pvbsSolid: Fill(canvas, colour, bsSolid, x, y, x2, y2); break;
    case pvbsHorizontal:
    case pvbsVertical:
    case pvbsFDiagonal:
    case pvbsBDiagonal:
    case pvbsCross:
    case pvbsDiagCross: {
        // The hatch lines in the colour, on its inverse where a hatch leaves the surface open.
        Fill(canvas, Inverse(colour), bsSolid, x, y, x2, y2);
        // Relies on both enumerations listing the six hatches in the same order without gaps;
        // inserting a value in either one would select the wrong hatch.
        const BrushStyle hatch = static_cast<BrushStyle>(bsHorizontal + (style - pvbsHorizontal));
        Fill(canvas, colour, hatch, x, y, x2, y2);
        break;
    }
    case pvbsDiagonals:
        Fill(canvas, colour, bsSolid, x, y, x2, y2);
        canvas.Pen = RasterPen{.Color = Inverse(colour)};
        canvas.MoveTo(x, y);
        canvas.LineTo(x2, y2);
        canvas.MoveTo(x2, y);
        canvas.LineTo(x, y2);
        break;
    case pvbsCropped:
        Fill(canvas, ButtonFaceColour(), bsSolid, x, y, x2, y2);
        if (image2x2) {
            const auto& s = CurrentLibraryContext().Settings();
            // The bevel lies outside the image, as far out as BackgroundMargin reports for this
            // style.
            SunkenEdge(canvas, imageLeft - s.EdgeWidth, imageTop - s.EdgeHeight, imageRight + s.EdgeWidth,
                       imageBottom + s.EdgeHeight);
        }
        break;
    case pvbsCropShadow:
        Fill(canvas, colour, bsSolid, x, y, x2, y2);
        if (image2x2) {
            RasterImage* image = withBitmap ? &canvas.Image() : nullptr;
            // The strips may be written into the bitmap directly, so canvas drawing must be
            // complete first. They reach 5 pixels past the image, matching the margin for this
            // style.
            canvas.FinishDrawing();
            DrawShadowStripRight(canvas, image, imageRight, imageTop, imageRight + 5, imageBottom + 3, 2, colour);
            DrawShadowStripBottom(canvas, image, imageLeft, imageBottom, imageRight + 4, imageBottom + 5, 2, colour);
        }
        break;
    case pvbsGradient: {
        canvas.BeginDraw();
        if (canvas.CanPaint()) {
            QPainter& painter = canvas.Painter();
            painter.save();
            if (!canvas.ClipRect().isEmpty())
                painter.setClipRect(canvas.ClipRect());
            // Both ends share one x, so the colour changes only downwards, from the background
            // colour at y to GradientEnd at y2.
            QLinearGradient gradient(0, y, 0, y2);
            gradient.setColorAt(0, ToQColor(colour));
            gradient.setColorAt(1, ToQColor(background.GradientEnd));
            painter.fillRect(QRect(x, y, width, height), gradient);
            painter.restore();
        }
        canvas.EndDraw();
        break;
    }
    case pvbsSoftShadow:
        // This shadow needs the bitmap itself; without one nothing is painted, neither the fill
        // nor the wallpaper.
        if (!withBitmap)
            return;
        Fill(canvas, colour, bsSolid, x, y, x2, y2);
        if (image2x2) {
            canvas.FinishDrawing();
            DrawSoftShadowAround(canvas.Image(), imageLeft, imageTop, imageRight, imageBottom, colour);
        }
        break;
    case pvbsChessboard: Chessboard(canvas, withBitmap, background, colour, x, y, width, height); break;
    case pvbsPhotoLike:
        Fill(canvas, 0xB0B0B0, bsSolid, x, y, x2, y2);
        if (wallpaper)
            WallPaper(canvas, background, width, height);
        canvas.Pen = RasterPen{.Color = 0};
        // A clear brush makes the rectangle an outline only, one pixel outside the image.
        canvas.Brush = {0, bsClear};
        canvas.Rectangle(imageLeft - 1, imageTop - 1, imageRight + 1, imageBottom + 1);
        Chessboard(canvas, withBitmap, background, colour, imageLeft, imageTop, imageRight - imageLeft,
                   imageBottom - imageTop);
        if (wallpaper)
            WallPaper(canvas, background, imageRight - imageLeft, imageBottom - imageTop);
        // Returns early because this style has already laid its wallpaper; the common step below
        // would paint over the frame and the chessboard.
        return;
    }
    if (wallpaper)
        WallPaper(canvas, background, width, height);
}
