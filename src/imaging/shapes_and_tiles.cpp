/*
 * Turns shape numbers into regions, paints them, and builds and repeats small pattern images.
 * Outlines are tables of fractions scaled into a box, except that hearts and the cross are put
 * together from simpler regions. FillShape clips to such a region and fills the box through it.
 * CreatePatternBitmap draws one repeat of a numbered style on a fresh 24-bit image, using
 * FillShape for some motifs, and TileDraw lays an image out in rows. Pending drawing on an image
 * is finished before its pixels are read or handed on.
 */
#include "imaging/shapes_and_tiles.h"

#include "imaging/drawing_canvas.h"
#include "imaging/number_helpers.h"
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"
#include "imaging/system_services.h"

#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <stdexcept>

namespace {

struct ShapePoint {
    long double x;
    long double y;
};

constexpr ShapePoint kStar5[] = {{0.5L, 0},      {0.62L, 0.36L}, {1, 0.36L},     {0.7L, 0.59L},
                                 {0.81L, 0.95L}, {0.5L, 0.73L},  {0.19L, 0.95L}, {0.31L, 0.59L},
                                 {0, 0.36L},     {0.39L, 0.36L}, {0.5L, 0}};
constexpr ShapePoint kStar6[] = {{0.5L, 0},       {0.625L, 0.25L}, {0.9L, 0.25L},   {0.75L, 0.5L}, {0.9L, 0.75L},
                                 {0.625L, 0.75L}, {0.5L, 1},       {0.375L, 0.75L}, {0.1L, 0.75L}, {0.25L, 0.5L},
                                 {0.1L, 0.25L},   {0.375L, 0.25L}, {0.5L, 0}};
constexpr ShapePoint kArrow[] = {{0, 0},    {0.4L, 0},    {0.3L, 0.1L}, {1, 0.8L},
                                 {0.8L, 1}, {0.1L, 0.3L}, {0, 0.4L},    {0, 0}};
constexpr ShapePoint kBolt[] = {{1, 0.19L},     {0.61L, 0.01L}, {0.41L, 0.29L}, {0.49L, 0.31L},
                                {0.23L, 0.55L}, {0.33L, 0.6L},  {0, 1},         {0.51L, 0.69L},
                                {0.46L, 0.65L}, {0.78L, 0.45L}, {0.66L, 0.39L}, {1, 0.19L}};
constexpr ShapePoint kExplosion[] = {{0.33L, 0},     {0.5L, 0.26L},  {0.62L, 0.11L}, {0.67L, 0.28L}, {0.99L, 0.1L},
                                     {0.78L, 0.35L}, {1, 0.39L},     {0.84L, 0.54L}, {0.99L, 0.66L}, {0.75L, 0.64L},
                                     {0.78L, 0.81L}, {0.65L, 0.71L}, {0.61L, 1},     {0.51L, 0.69L}, {0.38L, 0.89L},
                                     {0.35L, 0.66L}, {0.17L, 0.83L}, {0.22L, 0.59L}, {0, 0.61L},     {0.19L, 0.48L},
                                     {0.04L, 0.37L}, {0.22L, 0.34L}, {0.16L, 0.2L},  {0.35L, 0.25L}, {0.33L, 0.01L}};
constexpr ShapePoint kFeathered[] = {
    {0.85L, 1},       {0.8L, 0.95L},    {0.8L, 0.85L}, {0.775L, 0.825L}, {0.775L, 0.925L}, {0.725L, 0.875L},
    {0.725L, 0.775L}, {0.7L, 0.75L},    {0.7L, 0.85L}, {0.65L, 0.8L},    {0.65L, 0.7L},    {0.15L, 0.2L},
    {0.15L, 0.3L},    {0, 0.15L},       {0, 0},        {0.15L, 0},       {0.3L, 0.15L},    {0.2L, 0.15L},
    {0.7L, 0.65L},    {0.8L, 0.65L},    {0.85L, 0.7L}, {0.75L, 0.7L},    {0.775L, 0.725L}, {0.875L, 0.725L},
    {0.925L, 0.775L}, {0.825L, 0.775L}, {0.85L, 0.8L}, {0.95L, 0.8L},    {1, 0.85L},       {0.85L, 0.85L},
    {0.85L, 1}};

// How a table meets a box that is not square: in the largest centred square, in a centred box
// narrowed to the height only when it is wider, or stretched over the box as given.
enum class Fitting { Square, NoWiderThanHigh, Whole };

/// a × b / c rounded half away from zero, as the system's integer scaling does; -1 when c is 0.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product is taken in 64 bits because it can exceed an int before the division. MulDiv(10,
    // 66, 100) is (660 + 50) / 100 = 7, and MulDiv(-5, 1, 2) is -((5 + 1) / 2) = -3.
    const long long product = static_cast<long long>(a) * b;
    const long long half = std::llabs(c) / 2;
    const long long rounded = (product >= 0) == (c > 0) ? (std::llabs(product) + half) / std::llabs(c)
                                                        : -((std::llabs(product) + half) / std::llabs(c));
    return static_cast<int>(rounded);
}

// Fits the box first, then scales the table into it. For kArrow's (1, 0.8) in a 50 by 30 box at
// (0, 0), the side is 30, left becomes 10, and the corner lands at (10 + 29, 23) = (39, 23).
QRegion TableRegion(std::span<const ShapePoint> table, bool mirrorX, bool mirrorY, Fitting fitting, int left, int top,
                    int width, int height)
{
    if (fitting == Fitting::Square) {
        const int side = std::min(width, height);
        left += (width - side) / 2;
        top += (height - side) / 2;
        width = height = side;
    } else if (fitting == Fitting::NoWiderThanHigh && height < width) {
        left += (width - height) / 2;
        width = height;
    }
    QPolygon polygon;
    for (const ShapePoint& point : table) {
        const long double x = mirrorX ? 1 - point.x : point.x;
        const long double y = mirrorY ? 1 - point.y : point.y;
        // The factor is width - 1 so that fraction 1 falls on the last column of the box, not one
        // past it.
        polygon << QPoint(left + static_cast<int>(Round(static_cast<double>((width - 1) * x))),
                          top + static_cast<int>(Round(static_cast<double>((height - 1) * y))));
    }
    return QRegion(polygon, Qt::WindingFill);
}

// Angle 0 points up and angles grow clockwise on a screen, so 90 lies to the right of the centre.
// The radius passes through 16 bits and has to stay within 32767.
QPoint PolarPoint(QPoint centre, int radius, double angle)
{
    const std::int16_t r = static_cast<std::int16_t>(radius);
    const double a = (angle - 90) * std::numbers::pi / 180;
    return {centre.x() + static_cast<int>(Round(std::cos(a) * r)),
            centre.y() + static_cast<int>(Round(std::sin(a) * r))};
}

// x2 and y2 are exclusive, as in BoxRegion, while QRect's two-corner constructor includes its
// second corner; hence the - 1.
QRegion EllipseRegion(int x1, int y1, int x2, int y2)
{
    return QRegion(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), QRegion::Ellipse);
}

QRegion BoxRegion(int x1, int y1, int x2, int y2)
{
    if (x2 <= x1 || y2 <= y1)
        return {};
    return QRegion(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
}

// Two overlapping circles, a triangle down to the tip and a box that closes the gap between them,
// all in the largest centred square. For a side of 100 at (0, 0), the circles are 52 wide and
// share columns 48 to 51, the triangle joins (5, 40), (95, 40) and (50, 100), and the box covers
// 26 to 73 by 26 to 51.
QRegion HeartRegion(int left, int top, int width, int height)
{
    const int s = std::min(width, height);
    left += (width - s) / 2;
    top += (height - s) / 2;
    const int d = s / 2;
    const int e = s / 4;
    const int g = d + 2;
    const int r = g / 2;
    QRegion region = EllipseRegion(left, top, left + g, top + g);
    region += EllipseRegion(left + s - g, top, left + s, top + g);
    const QPoint origin(left, top);
    const QPoint p1 = origin + PolarPoint({e, e}, r - 1, 233.14);
    const QPoint p2 = origin + PolarPoint({s - e, e}, r - 1, 126.86);
    region += QRegion(QPolygon({p1, p2, QPoint(left + d, top + s)}), Qt::WindingFill);
    region += BoxRegion(left + r, top + r, left + s - r, top + g);
    return region;
}

// An upright and a crossbar of equal thickness g, the whole at most three quarters as wide as
// high. In a 100 by 100 box at (0, 0) the width becomes 75 from column 12 and g is 15; the upright
// takes columns 42 to 56, the crossbar rows 28 to 42.
QRegion CrossRegion(int left, int top, int width, int height)
{
    const int d = static_cast<int>(Round(0.75 * height));
    if (d < width) {
        left += (width - d) / 2;
        width = d;
    }
    const int g = static_cast<int>(std::min(Round(0.2 * width), Round(0.22 * height)));
    const int x = left + (width - g) / 2;
    const int y = top + static_cast<int>(Round((height - g) * 0.33));
    return BoxRegion(x, top, x + g, top + height) + BoxRegion(left, y, left + width, y + g);
}

QColor QtColour(TColor color)
{
    const TColor plain = ColorToRGB(color);
    return QColor(plain & 0xFF, plain >> 8 & 0xFF, plain >> 16 & 0xFF);
}

Qt::BrushStyle QtPattern(BrushStyle style)
{
    switch (style) {
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    // bsClear ends up here as solid too, so a caller has to rule it out first, as FillShape does.
    default: return Qt::SolidPattern;
    }
}

/// The region (in the canvas's coordinates) less what lies outside the canvas's own clip, which is in pixels.
QRegion WithinCanvasClip(const RasterCanvas& canvas, const QPainter& painter, const QRegion& region)
{
    if (canvas.ClipRect().isEmpty())
        return region;
    bool invertible = false;
    const QTransform back = painter.transform().inverted(&invertible);
    // The painter takes its clip in canvas coordinates, so the pixel rectangle goes back through
    // the inverse transform: with a shift of 10, pixels 20 to 29 become 10 to 19. A transform
    // without an inverse leaves the region as it is.
    return invertible ? region.intersected(back.map(QRegion(canvas.ClipRect()))) : region;
}

}  // namespace

// Only the low seven bits of the number count, so 129 gives the same shape as 1. Numbers 17 to 127
// give an empty region, which FillShape takes as nothing to draw.
QRegion CreateShapeRegion(int number, int left, int top, int width, int height)
{
    switch (number & 0x7F) {
    case 0: return TableRegion(kStar5, false, false, Fitting::Square, left, top, width, height);
    case 1: return TableRegion(kStar6, false, false, Fitting::Square, left, top, width, height);
    case 2: return TableRegion(kArrow, false, false, Fitting::Square, left, top, width, height);
    case 3: return TableRegion(kArrow, true, false, Fitting::Square, left, top, width, height);
    case 4: return TableRegion(kArrow, false, true, Fitting::Square, left, top, width, height);
    case 5: return TableRegion(kArrow, true, true, Fitting::Square, left, top, width, height);
    case 6: return TableRegion(kBolt, false, false, Fitting::NoWiderThanHigh, left, top, width, height);
    case 7: return TableRegion(kBolt, true, false, Fitting::NoWiderThanHigh, left, top, width, height);
    case 8: return TableRegion(kExplosion, false, false, Fitting::Whole, left, top, width, height);
    case 9: return TableRegion(kExplosion, true, true, Fitting::Whole, left, top, width, height);
    case 10: return CrossRegion(left, top, width, height);
    case 11: return TableRegion(kFeathered, false, false, Fitting::Square, left, top, width, height);
    case 12: return TableRegion(kFeathered, true, false, Fitting::Square, left, top, width, height);
    case 13: return TableRegion(kFeathered, false, true, Fitting::Square, left, top, width, height);
    case 14: return TableRegion(kFeathered, true, true, Fitting::Square, left, top, width, height);
    case 15: return HeartRegion(left, top, width, height);
    // Two overlapping hearts, each in 66 percent of the box. In a 100 by 100 box at (0, 0) they
    // are 66 on a side and start at (0, 5) and (34, 29).
    case 16: {
        const int w = MulDiv(width, 66, 100);
        const int h = MulDiv(height, 66, 100);
        return HeartRegion(left, top + MulDiv(height, 5, 100), w, h) +
               HeartRegion(left + MulDiv(width, 34, 100), top + MulDiv(height, 34, 100) - MulDiv(height, 5, 100), w, h);
    }
    default: return {};
    }
}

// Paints the whole box with the canvas's brush and lets the clip cut out the shape, so hatched
// brushes work like solid ones. The early return comes before BeginDraw, and EndDraw runs even
// when the canvas cannot paint, which keeps the two paired.
void FillShape(RasterCanvas& canvas, int number, int left, int top, int width, int height)
{
    const QRegion region = CreateShapeRegion(number, left, top, width, height);
    if (region.isEmpty() || width <= 0 || height <= 0)
        return;
    canvas.BeginDraw();
    if (canvas.CanPaint()) {
        QPainter& painter = canvas.Painter();
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        // setClipRegion replaces the painter's current clip, so the canvas's own clip has to be
        // worked into the new region or the fill would spill past it.
        painter.setClipRegion(WithinCanvasClip(canvas, painter, region));
        if (canvas.Brush.Style != bsClear)
            painter.fillRect(QRect(left, top, width, height),
                             QBrush(QtColour(canvas.Brush.Color), QtPattern(canvas.Brush.Style)));
        painter.restore();
    }
    canvas.EndDraw();
}

namespace {

// Lengths of the strips whose mark sits at one end. The rest is background, so when tiled the mark
// returns only after 4000 columns or 3000 rows.
constexpr int kLong = 4000;
constexpr int kTall = 3000;

/// The tile's drawing in one place: horizontal runs, vertical runs and pixel spans, all in Color with a one-pixel pen.
class Tile {
public:
    // The order matters: the background is filled with back first, and only then are pen and brush
    // both switched to color, which the drawing methods below rely on. Sizes below 1 are raised to
    // 1.
    Tile(int width, int height, TColor color, TColor back) : image_(std::make_unique<RasterImage>()), color_(color)
    {
        image_->SetBits(24);
        image_->SetSize(std::max(width, 1), std::max(height, 1));
        canvas().Brush = {back, bsSolid};
        canvas().FillRect(0, 0, image_->Width(), image_->Height());
        canvas().Pen = {color, 1, psSolid, pmCopy};
        canvas().Brush = {color, bsSolid};
    }
    RasterCanvas& canvas() { return image_->Canvas(); }
    /// A horizontal line at row y over x0 … x1 - 1.
    void Row(int y, int x0, int x1)
    {
        canvas().MoveTo(x0, y);
        canvas().LineTo(x1, y);
    }
    void Column(int x, int y0, int y1)
    {
        canvas().MoveTo(x, y0);
        canvas().LineTo(x, y1);
    }
    // The end point is not drawn, so callers aim one pixel past the last one wanted.
    void Line(int x0, int y0, int x1, int y1)
    {
        canvas().MoveTo(x0, y0);
        canvas().LineTo(x1, y1);
    }
    /// Pixels [a, b) along the strip's length: across a one-pixel row, or down a one-pixel column.
    void Span(bool vertical, int a, int b)
    {
        if (vertical)
            canvas().FillRect(0, a, 1, b);
        else
            canvas().FillRect(a, 0, b, 1);
    }
    /// A horizontal (or, vertical, a vertical) line at offset `at` from 0 to `to`.
    void Run(bool vertical, int at, int to)
    {
        if (vertical)
            Column(at, 0, to);
        else
            Row(at, 0, to);
    }
    // Ends the drawing and gives the image away. The tile holds nothing afterwards and must not be
    // drawn on again.
    std::unique_ptr<RasterImage> Take()
    {
        image_->Canvas().FinishDrawing();
        return std::move(image_);
    }
    TColor color() const { return color_; }

private:
    std::unique_ptr<RasterImage> image_;
    TColor color_;
};

int Or(int value, int fallback)
{
    return value < 1 ? fallback : value;
}

}  // namespace

// Draws one repeat of a style from 0 to 39 and makes the caller its owner; any other number gives
// null, which TileDraw refuses with an exception. Thickness, spacing and size below 1 select
// defaults that differ from style to style.
std::unique_ptr<RasterImage> CreatePatternBitmap(int style, TColor color, TColor backColor, int size, int spacing,
                                                 int thickness)
{
    if (style < 0 || style > 39)
        return nullptr;
    // The strips come in pairs: an even style runs down the left edge where the odd one before it runs along the top.
    const auto strip = [&](bool vertical, int across) {
        return vertical ? Tile(across, kTall, color, backColor) : Tile(kLong, across, color, backColor);
    };
    switch (style) {
    case 0: return Tile(5, 5, color, backColor).Take();
    case 1:
    case 2: {
        // Style 1 is a single row with its first t pixels coloured, which repeats downwards into a
        // band at the left. Style 2 is a single column and gives a band at the top.
        const bool v = style == 2;
        const int t = Or(thickness, 3);
        Tile tile = v ? Tile(1, kTall, color, backColor) : Tile(kLong, 1, color, backColor);
        tile.Span(v, 0, t);
        return tile.Take();
    }
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10: {
        const bool v = style % 2 == 0;
        const int t = Or(thickness, 2);
        const int s = Or(spacing, 3 * t);
        Tile tile = v ? Tile(1, kTall, color, backColor) : Tile(kLong, 1, color, backColor);
        // Each pair of styles shares one arrangement: two thin lines, a thick and a thin one,
        // three thin ones, or three of falling thickness. The gap between neighbours is s - t
        // throughout. With t = 2 and s = 6, the last fills 0 to 5, 10 to 13 and 18 to 19, leaving
        // gaps of 4.
        switch ((style - 3) / 2) {
        case 0:
            tile.Span(v, 0, t);
            tile.Span(v, s, s + t);
            break;
        case 1:
            tile.Span(v, 0, 2 * t);
            tile.Span(v, t + s, 2 * t + s);
            break;
        case 2:
            tile.Span(v, 0, t);
            tile.Span(v, s, s + t);
            tile.Span(v, 2 * s, 2 * s + t);
            break;
        default:
            tile.Span(v, 0, 3 * t);
            tile.Span(v, 2 * t + s, 4 * t + s);
            tile.Span(v, 3 * t + 2 * s, 4 * t + 2 * s);
            break;
        }
        return tile.Take();
    }
    case 11:
    case 12: {
        const bool v = style == 12;
        const int t = Or(thickness, 1), s = Or(spacing, 3), z = Or(size, 18);
        Tile tile = strip(v, s + t);
        for (int i = 0; i < t; ++i)
            tile.Run(v, i, z);
        return tile.Take();
    }
    case 13:
    case 14: {
        const bool v = style == 14;
        const int t = Or(thickness, 1), s = Or(spacing, 3), z = Or(size, 15);
        const int a = s + t;
        Tile tile = strip(v, 2 * a);
        for (int i = 0; i < t; ++i) {
            tile.Run(v, i, MulDiv(z, 2, 3));
            tile.Run(v, a + i, z);
        }
        return tile.Take();
    }
    case 15:
    case 16: {
        const bool v = style == 16;
        const int t = Or(thickness, 1), s = Or(spacing, 4), z = Or(size, 15);
        const int a = s + t;
        // Four marks make one wave of lengths, by default 5, 10, 15 and 10; the next tile goes on
        // with 5.
        Tile tile = strip(v, 4 * a);
        for (int i = 0; i < t; ++i) {
            tile.Run(v, i, MulDiv(z, 1, 3));
            tile.Run(v, a + i, MulDiv(z, 2, 3));
            tile.Run(v, 2 * a + i, z);
            tile.Run(v, 3 * a + i, MulDiv(z, 2, 3));
        }
        return tile.Take();
    }
    case 17:
    case 18: {
        const bool v = style == 18;
        const int s = Or(spacing, 15), z = Or(size, 10);
        Tile tile = strip(v, 2 * s);
        // The length climbs from z to z + s and falls back to z + 1, since the next tile supplies
        // z itself. By default run 0 is 10 long, run 15 is 25 and run 29 is 11.
        for (int r = 0; r < 2 * s; ++r)
            tile.Run(v, r, z + (r <= s ? r : 2 * s - r));
        return tile.Take();
    }
    case 19:
    case 20: {
        const bool v = style == 20;
        const int z = Or(size, 30);
        Tile tile = strip(v, 5);
        GradientFillRect(v ? TPVRect{0, 0, 5, z} : TPVRect{0, 0, z, 5}, tile.canvas(), color, backColor, v);
        return tile.Take();
    }
    case 21:
    case 22: {
        const bool v = style == 22;
        const int t = Or(thickness, 1), s = Or(spacing, 10);
        const int u = t + s;
        Tile tile = v ? Tile(u, 5, color, backColor) : Tile(5, u, color, backColor);
        // The line takes the end of the tile, so the pattern opens with a gap: by default 0 to 9
        // is background and 10 the line.
        for (int k = u - 1; k >= u - t; --k)
            tile.Run(v, k, 5);
        return tile.Take();
    }
    case 23:
    case 24: {
        const int s = Or(spacing, 20);
        Tile tile(s + 1, s + 1, color, backColor);
        if (style == 23)
            tile.Line(0, 0, s + 1, s + 1);
        else
            tile.Line(s, 0, -1, s + 1);
        return tile.Take();
    }
    case 25: {
        const int t = Or(thickness, 1), s = Or(spacing, 14);
        const int n = t + s;
        Tile tile(n, n, color, backColor);
        for (int k = n - 1; k >= n - t; --k) {
            tile.Row(k, 0, n);
            tile.Column(k, 0, n);
        }
        return tile.Take();
    }
    case 26: {
        // The width is even whatever the spacing: 24 and 25 both give 26. The diagonals can then
        // meet in one pixel, here (13, 13), and the second one's start at (w, 0) falls on the next
        // tile's (0, 0).
        const int w = (Or(spacing, 25) | 1) + 1;
        Tile tile(w, w, color, backColor);
        tile.Line(0, 0, w, w);
        tile.Line(w, 0, 0, w);
        return tile.Take();
    }
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 32: {
        // t is half the repeat, taken from thickness, else from half the size, else 60.
        int t = thickness;
        if (t < 1)
            t = size / 2;
        if (t < 1)
            t = 60;
        const int w = style == 28 ? 1 : 2 * t;
        const int h = style == 27 ? 1 : 2 * t;
        Tile tile(w, h, color, backColor);
        RasterCanvas& c = tile.canvas();
        if (style == 27) {
            c.FillRect(t, 0, 2 * t, t);
        } else if (style == 28) {
            c.FillRect(0, t, t, 2 * t);
        } else if (style == 29 || style == 30) {
            c.Pen.Style = psClear;
            if (style == 29) {
                // The strip beside the diagonal meets the corner triangle of the neighbouring
                // tile, so the bands run on unbroken from tile to tile.
                const QPoint a[] = {{0, 0}, {2 * t, 2 * t}, {t, 2 * t}, {0, t}};
                const QPoint b[] = {{t, 0}, {2 * t, 0}, {2 * t, t}};
                c.Polygon(a, 4);
                c.Polygon(b, 3);
            } else {
                const QPoint a[] = {{2 * t, 0}, {0, 2 * t}, {t, 2 * t}, {2 * t, t}};
                const QPoint b[] = {{t, 0}, {0, 0}, {0, t}};
                c.Polygon(a, 4);
                c.Polygon(b, 3);
            }
        } else if (style == 31) {
            c.FillRect(t, 0, 2 * t, t);
            c.FillRect(0, t, t, 2 * t);
        } else {
            const QPoint a[] = {{t, 0}, {2 * t, t}, {t, 2 * t}, {0, t}};
            c.Polygon(a, 4);
        }
        return tile.Take();
    }
    case 33:
    case 34: {
        const int t = Or(thickness, 5), s = Or(spacing, 20);
        const int n = t + s;
        Tile tile(n, n, color, backColor);
        tile.canvas().Pen.Width = t;
        const int a = MulDiv(n, 1, 5), b = MulDiv(n, 4, 5);
        if (style == 33)
            tile.Line(a, a, b, b);
        else
            tile.Line(b, a, a, b);
        return tile.Take();
    }
    case 35:
    case 36: {
        const int z = std::max(Or(size, style == 35 ? 5 : 78), 4);
        const int s = std::max(Or(spacing, style == 35 ? 3 : 5), z / 2 + 1);
        // Two marks in staggered rows, the second shifted right by z + s, half the tile's width.
        // With z = 5 and s = 3 the tile is 16 by 10 and the marks start at (3, 0) and (11, 5).
        Tile tile(2 * s + 2 * z, 2 * z, color, backColor);
        RasterCanvas& c = tile.canvas();
        if (style == 35) {
            c.Pen.Style = psClear;
            c.Ellipse(s, 0, s + z, z);
            c.Ellipse(z + 2 * s, z, 2 * z + 2 * s, 2 * z);
        } else {
            FillShape(c, 15, s, 0, z, z);
            FillShape(c, 15, z + 2 * s, z, z, z);
        }
        return tile.Take();
    }
    case 37:
    case 38: {
        const int z = std::max(Or(size, 50), 5);
        const int s = Or(spacing, 10);
        Tile tile(z + s, z + s, color, backColor);
        FillShape(tile.canvas(), style == 37 ? 0 : 6, s / 2, s / 2, z, z);
        return tile.Take();
    }
    // Style 39 rules the last t rows of the tile and adds an upright red line. That line is drawn
    // last, so it covers the rules where they cross; by default it is column 73 of a tile 25 rows
    // high.
    default: {
        const int t = Or(thickness, 1), s = Or(spacing, 24);
        const int m = t + s;
        Tile tile(kLong, m, color, backColor);
        for (int k = m - 1; k >= m - t; --k)
            tile.Row(k, 0, kLong);
        tile.canvas().Pen.Color = 0x0000FF;
        for (int x = 3 * s + 1; x <= 3 * s + t; ++x)
            tile.Column(x, 0, m);
        return tile.Take();
    }
    }
}

// Lays copies of the graphic from (0, 0) until width and height are covered. Refusing an image
// without width or height also protects the loops, which would never end with a step of 0.
void TileDraw(RasterCanvas& canvas, int width, int height, RasterImage* graphic)
{
    if (graphic == nullptr || graphic->Width() <= 0 || graphic->Height() <= 0)
        throw std::invalid_argument("Invalid Source Bitmap");
    // Drawing still pending on the graphic's canvas has to reach its image before the pixels are
    // read below.
    graphic->Canvas().FinishDrawing();
    const QImage& tile = graphic->Image();
    canvas.BeginDraw();
    if (canvas.CanPaint()) {
        QPainter& painter = canvas.Painter();
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // This clip also cuts the last tiles: at width 100, a tile 30 wide starts at column 90 and
        // shows at most its first ten columns.
        if (!canvas.ClipRect().isEmpty())
            painter.setClipRegion(WithinCanvasClip(canvas, painter, QRegion(0, 0, width, height)));
        for (int y = 0; y < height; y += tile.height())
            for (int x = 0; x < width; x += tile.width())
                painter.drawImage(QPoint(x, y), tile);
        painter.restore();
    }
    canvas.EndDraw();
}
