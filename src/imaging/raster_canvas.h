#pragma once

#include "imaging/colour_helpers.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class RasterImage;

// The drawing surface on a raster image: a pen, a brush and a font, and the figures the library and its canvas draw
// with them, on the very pixels the picture hands out by rows.
//
// Geometry follows the integer conventions that the library's figures and stored shapes are measured in: a line leaves
// out its last point, a rectangle or ellipse from (x1, y1) to (x2, y2) covers columns x1 to x2 - 1 and rows y1 to y2 -
// 1, and one-pixel lines are placed by our own integer stepping, so that a pixel lands where those figures expect it
// rather than where a painter's sub-pixel rules would put it. Wider pens, filled shapes, arcs and text go through one
// QPainter on the image.
//
// A painter cannot draw on 1-bit or 8-bit indexed pixels the way the library needs (nearest palette entry, no
// dithering), so on those the drawing happens on a 32-bit copy which is mapped back when the drawing ends: each changed
// pixel takes the nearest colour-table entry; an unchanged one keeps its index even where the table repeats a colour.
//
// Drawing runs between BeginDraw and EndDraw, which nest. A figure drawn outside them opens and closes its own drawing,
// so the rows always hold what was drawn when no drawing is open. Callers that draw many figures, or keep a painter
// open for their own smooth drawing (Painter()), bracket them. Anything that moves or reshapes the image ends the
// drawing first (RasterImage does this itself).

/// How a line is dashed. The codes are those the library's pens store.
enum PenStyle : std::uint8_t {
    psSolid = 0,
    psDash = 1,
    psDot = 2,
    psDashDot = 3,
    psDashDotDot = 4,
    psClear = 5,
    psInsideFrame = 6,
};

/// How pen pixels combine with the pixels beneath (P the pen colour, D the destination).
enum PenMode : std::uint8_t {
    pmBlack = 0,        ///< 0
    pmWhite = 1,        ///< 1
    pmNop = 2,          ///< D
    pmNot = 3,          ///< not D
    pmCopy = 4,         ///< P
    pmNotCopy = 5,      ///< not P
    pmMergePenNot = 6,  ///< P or not D
    pmMaskPenNot = 7,   ///< P and not D
    pmMergeNotPen = 8,  ///< not P or D
    pmMaskNotPen = 9,   ///< not P and D
    pmMerge = 10,       ///< P or D
    pmNotMerge = 11,    ///< not (P or D)
    pmMask = 12,        ///< P and D
    pmNotMask = 13,     ///< not (P and D)
    pmXor = 14,         ///< P xor D
    pmNotXor = 15,      ///< not (P xor D)
};

/// How a shape is filled. Hatches draw the brush colour over a transparent background.
enum BrushStyle : std::uint8_t {
    bsSolid = 0,
    bsClear = 1,
    bsHorizontal = 2,
    bsVertical = 3,
    bsFDiagonal = 4,
    bsBDiagonal = 5,
    bsCross = 6,
    bsDiagCross = 7,
};

struct RasterPen {
    TColor Color = 0;  ///< Black.
    int Width = 1;
    PenStyle Style = psSolid;
    PenMode Mode = pmCopy;
};

struct RasterBrush {
    TColor Color = 0xFFFFFF;  ///< White.
    BrushStyle Style = bsSolid;
};

class RasterCanvas {
public:
    explicit RasterCanvas(RasterImage& image);
    ~RasterCanvas();
    RasterCanvas(const RasterCanvas&) = delete;
    RasterCanvas& operator=(const RasterCanvas&) = delete;

    RasterImage& Image() { return image_; }

    // Drawing sessions
    void BeginDraw();
    /// Ends one BeginDraw; the outermost one ends the painter and maps indexed pixels back.
    void EndDraw();
    /// Ends every open drawing at once, whatever the nesting (before the image moves or changes shape).
    void FinishDrawing();
    bool Drawing() const { return depth_ > 0; }
    /// Whether a painter is open: between BeginDraw and EndDraw on an image that has pixels.
    bool CanPaint() const { return painter_ != nullptr; }
    /// The open painter, with the world transform and the viewport origin applied (throws std::logic_error unless
    /// CanPaint). Its settings are the caller's to set; the canvas sets its own again for each figure.
    QPainter& Painter();

    // Tools
    RasterPen Pen;
    RasterBrush Brush;
    QFont Font;
    TColor FontColor = 0;  ///< Black.

    // Coordinates
    /// Where logical (0, 0) lands on the pixels, added after the world transform.
    QPoint ViewportOrigin() const { return origin_; }
    void SetViewportOrigin(QPoint origin) { origin_ = origin; }
    void MoveViewportOrigin(int dx, int dy) { origin_ += QPoint(dx, dy); }
    /// A transform applied to every point before the viewport origin; identity unless set.
    const QTransform& WorldTransform() const { return transform_; }
    void SetWorldTransform(const QTransform& transform) { transform_ = transform; }
    void ResetWorldTransform() { transform_ = QTransform(); }
    /// Only pixels inside the rectangle (in pixels, a QRect with its right and bottom inclusive) change; an empty
    /// rectangle removes the clipping.
    void SetClipRect(const QRect& pixels) { clip_ = pixels; }
    const QRect& ClipRect() const { return clip_; }

    // Pixels (logical coordinates; outside the image a read gives -1 and a write does nothing)
    /// The pixel as a colour (0x00BBGGRR).
    std::int64_t GetPixel(int x, int y);
    void SetPixel(int x, int y, TColor color);

    // Lines
    QPoint PenPos() const { return penPos_; }
    void MoveTo(int x, int y) { penPos_ = {x, y}; }
    /// A line from the pen position to (x, y), without (x, y); the pen position moves there.
    void LineTo(int x, int y);
    /// Lines through the points, each without its last point.
    void Polyline(const QPoint* points, int count);

    // Shapes: fill with the brush, then draw the outline with the pen
    /// The brush over columns left .. right - 1 and rows top .. bottom - 1 (nothing when right <= left or bottom <=
    /// top); neither the pen nor its mode is used.
    void FillRect(int left, int top, int right, int bottom);
    /// A one-pixel frame of the brush colour around the same pixels as FillRect.
    void FrameRect(int left, int top, int right, int bottom);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Ellipse(int x1, int y1, int x2, int y2);
    void RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight);
    /// The closed polygon, filled even-odd, its outline closed back to the first point.
    void Polygon(const QPoint* points, int count);
    /// Counter-clockwise on the screen on the ellipse of the box, from the direction of (x3, y3) to that of (x4, y4).
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

    // Text, its top left at (x, y)
    /// The text in the font colour, on the brush colour unless the brush is clear.
    void TextOut(int x, int y, const QString& text);
    /// The text clipped to columns left .. right - 1 and rows top .. bottom - 1; with opaque, that area is first
    /// filled with the brush colour.
    void TextRect(int left, int top, int right, int bottom, int x, int y, const QString& text, bool opaque);
    QSize TextExtent(const QString& text) const;

private:
    QImage& Target();
    void OpenPainter();
    void MapBack();
    QPoint Map(int x, int y) const;
    QRect PixelClip();
    void ApplyPen(QPainter& painter, bool withPen) const;
    void ApplyBrush(QPainter& painter, bool withBrush) const;
    void PlotPenPixel(int x, int y, QRgb pen, const QRect& clip);
    void ThinLine(QPoint from, QPoint to, bool lastPoint, int& dashPhase);
    void Figure(const std::function<void(QPainter&)>& draw, bool usesPen);

    RasterImage& image_;
    QImage work_;  ///< The 32-bit copy of indexed pixels while drawing.
    std::unique_ptr<QPainter> painter_;
    int depth_ = 0;
    QPoint origin_;
    QTransform transform_;
    QRect clip_;
    QPoint penPos_;
    std::unordered_map<QRgb, int> nearest_;
};

/// A two-coloured frame with a solid one-pixel pen in copy mode: the left and top edges in the light colour, from the
/// bottom-left corner up and on to the top-right; the bottom and right edges in the dark colour, from the bottom-left
/// corner to the bottom-right and up to the top-right. Lines leave out their last point. The pen is left as the frame
/// drew it (solid, width 1, copy mode, the dark colour).
void DrawBevel(RasterCanvas& canvas, int x1, int y1, int x2, int y2, TColor lightColor, TColor darkColor);
