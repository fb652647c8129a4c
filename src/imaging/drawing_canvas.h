#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/raster_canvas.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QPaintDevice;
class TPVBitmap;

// One drawing surface for the library's shapes and overlays, in two modes. In the smooth mode the figures go through
// an anti-aliasing painter, with translucent colours; in the plain mode they go to the raster canvas it wraps, with
// that canvas's classic geometry. Which mode a canvas draws in is decided once, when it is made: smooth when the
// creator asks for it and the smooth drawing is enabled (GdiPlusEnabled). Text goes through the wrapped canvas in both.
//
// The smooth drawing is started and stopped by the views and controls that draw with it, which count themselves as
// its users (GdiPlusStartupRef, GdiPlusShutdownRef); the count lives in the library's settings object.
//
// The pen and brush keep their settings twice: in the wrapped canvas's pen and brush, which the plain mode draws with,
// and in a smooth pen and brush (their handles), which exist only while the smooth drawing is enabled. A setting
// reaches a smooth handle only when one exists; pens and brushes made before the smooth drawing started get one at
// their next RecreateHandle.
//
// Decisions:
// - Smooth geometry. Fills cover the pixels whose area the figure covers: pixel (x, y) is the square from (x, y) to
//   (x + 1, y + 1), so the smooth FillRect of (10, 10, 20, 20), which is 9 × 9 at (10, 10), covers exactly the pixels
//   10 to 18. Outlines are centred on pixel centres, so that a one-pixel line between whole coordinates covers one
//   row of whole pixels rather than two half-covered ones. A smooth Rectangle's outline therefore covers the same
//   pixels as the plain one, and its fill one pixel less on the right and bottom.
// - The smooth painter is the wrapped canvas's own: the smooth canvas opens a drawing on it when it is made and ends it
//   when it is freed (or when EndDrawing is called). On 1-bit and 8-bit pictures the drawn pixels reach the picture's
//   indices when that drawing ends.
// - TranslateTransform moves both the smooth figures (by the exact distances) and the wrapped canvas's viewport origin
//   (by the truncated ones), which the text and the plain figures follow. The smooth figures are moved once: the
//   viewport origin that the canvas itself moved is not applied to them as well. ResetTransform puts the smooth
//   figures back and leaves the viewport origin where it is.
// - An arc between two exactly opposite directions sweeps half of the ellipse, as the plain mode draws it.
// - A rounded-rectangle corner of width or height 0 is a straight piece or a point, so that a rounded rectangle with
//   corners of size 0 is a plain rectangle.
// - The wrapped canvas keeps no right-to-left text flags, so TextRect never moves its text for right-to-left reading.

/// How the smooth pen joins the segments of a figure; the codes are the stored ones.
enum TPVLineJoin : std::uint8_t {
    LineJoinMiter = 0,
    LineJoinBevel = 1,
    LineJoinRound = 2,
    LineJoinMiterClipped = 3,
};

// The smooth drawing's users
/// Counts a user and starts the smooth drawing when it is not started and the settings allow it.
void GdiPlusStartupRef();
/// Releases a user; the last one stops the smooth drawing. True while it is still started.
bool GdiPlusShutdownRef();
bool GdiPlusLoaded();
/// The settings allow the smooth drawing (UseGdiPlus) and it is started.
bool GdiPlusEnabled();

class TPVPen {
public:
    /// Colour, width and style from the wrapped pen when given, else white, 1 and solid; opaque.
    explicit TPVPen(RasterPen* vclPen = nullptr);

    /// Alpha, red, green and blue from the high byte down; alpha 0 while the style is psClear.
    std::uint32_t GetARGB() const;
    /// Makes the smooth pen anew from the settings.
    void RecreateHandle();
    /// The smooth pen, or null while there is none.
    const QPen* Handle() const { return handle_ ? &*handle_ : nullptr; }

    TColor Color() const { return color_; }
    std::uint8_t Alpha() const { return alpha_; }
    float Width() const { return width_; }
    PenStyle Style() const { return style_; }
    TPVLineJoin LineJoin() const { return lineJoin_; }

    void SetColor(TColor color);
    /// The opacity of the smooth pen, 255 opaque; the wrapped pen has none.
    void SetAlpha(std::uint8_t alpha);
    /// The smooth pen takes the width as it is, the wrapped pen its whole pixels.
    void SetWidth(float width);
    /// Dashes of the smooth pen and the wrapped pen's style. The smooth pen's colour is set again as well, so that a
    /// pen that was clear is visible again under any other style.
    void SetStyle(PenStyle style);
    /// The wrapped pen's raster mode; smooth pens have none.
    void SetMode(PenMode mode);
    void SetLineJoin(TPVLineJoin join);
    /// The wrapped pen takes over all of the given pen's settings; the smooth pen and these settings stay.
    void SetHandle(const RasterPen& pen);

private:
    bool SmoothHandle() const;
    void ApplyColor();
    void ApplyDashes();
    void ApplyLineJoin();

    std::optional<QPen> handle_;
    RasterPen* vclPen_;
    TColor color_ = 0xFFFFFF;
    std::uint8_t alpha_ = 255;
    float width_ = 1;
    PenStyle style_ = psSolid;
    TPVLineJoin lineJoin_ = LineJoinMiter;
};

/// What the smooth drawing fills with: the brush, and for a hatch its background (transparent when alpha is 0).
struct SmoothBrush {
    QBrush Fill;
    QColor Background;
};

class TPVBrush {
public:
    /// Colour and style from the wrapped brush when given, else white and solid; opaque, hatches on a transparent
    /// black background.
    explicit TPVBrush(RasterBrush* vclBrush = nullptr);

    /// Alpha, red, green and blue from the high byte down; alpha 0 while the style is bsClear.
    std::uint32_t GetARGB() const;
    /// Makes the smooth brush anew: a solid fill for bsSolid and bsClear, a hatch for bsHorizontal to bsDiagCross,
    /// none for any other style.
    void RecreateHandle();
    /// The smooth brush, or null while there is none.
    const SmoothBrush* Handle() const { return handle_ ? &*handle_ : nullptr; }

    TColor Color() const { return color_; }
    std::uint8_t Alpha() const { return alpha_; }
    BrushStyle Style() const { return style_; }

    void SetColor(TColor color);
    /// The opacity of the smooth brush, 255 opaque; the wrapped brush has none.
    void SetAlpha(std::uint8_t alpha);
    void SetStyle(BrushStyle style);

    /// The background of hatches and its opacity. They have no setters: a change takes effect at the next
    /// RecreateHandle.
    TColor BackColor = 0;
    std::uint8_t BackAlpha = 0;

private:
    void Renew();

    std::optional<SmoothBrush> handle_;
    RasterBrush* vclBrush_;
    TColor color_ = 0xFFFFFF;
    std::uint8_t alpha_ = 255;
    BrushStyle style_ = bsSolid;
};

/// A rectangle as the canvas's figures take it: right and bottom lie just outside.
struct TPVRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

class TPVCanvas {
public:
    /// A canvas on the raster canvas, which must outlive it. It draws smooth when useGdiPlus is set and the smooth
    /// drawing is enabled, anti-aliased when antiAlias is set. device is the device the drawing is meant for, kept for
    /// the creator; the drawing goes to the raster canvas's pixels. Throws std::runtime_error when a smooth canvas
    /// cannot paint on the raster canvas's image (an image without pixels).
    TPVCanvas(RasterCanvas& canvas, bool antiAlias, bool useGdiPlus, const QPaintDevice* device = nullptr);
    /// Calls OnDestroy first, then ends the smooth drawing if it is still open.
    ~TPVCanvas();
    TPVCanvas(const TPVCanvas&) = delete;
    TPVCanvas& operator=(const TPVCanvas&) = delete;

    /// The wrapped canvas.
    RasterCanvas& GetHandle() { return canvas_; }
    /// The wrapped canvas's font and font colour.
    QFont& GetFont() { return canvas_.Font; }
    TColor& FontColor() { return canvas_.FontColor; }
    TPVPen& Pen() { return pen_; }
    TPVBrush& Brush() { return brush_; }
    bool UsesGdiPlus() const { return useGdiPlus_; }
    const QPaintDevice* Device() const { return device_; }
    /// Ends the smooth drawing, so that everything drawn is in the pixels; later smooth figures draw nothing. Nothing
    /// in the plain mode.
    void EndDrawing();

    /// Smooth mode: the smoothing mode m − 1 (0 default, 1 high speed, 2 high quality, 3 none, 4 and 5 anti-aliased);
    /// another m changes nothing. Plain mode: nothing.
    void SetSmoothingMode(int mode);
    /// The smoothing mode in use: 0 to 5 as SetSmoothingMode sets it, -1 in the plain mode.
    int SmoothingMode() const { return smoothingMode_; }

    QPoint PenPos() const { return penPos_; }
    void SetPenPos(QPoint point);
    void MoveTo(int x, int y);
    /// Smooth: a line from the pen position to (x, y); the pen position moves there. Plain: the wrapped canvas's
    /// LineTo, which leaves out (x, y), and this canvas's pen position stays.
    void LineTo(int x, int y);
    void DrawLine(int x1, int y1, int x2, int y2);

    /// Smooth: (Left, Top) and a size of Right − Left − 1 by Bottom − Top − 1, corners in either order. Plain: the
    /// wrapped canvas's FillRect.
    void FillRect(const TPVRect& rect);
    void FillRect(int left, int top, int right, int bottom) { FillRect(TPVRect{left, top, right, bottom}); }
    /// Fills, then draws the outline of, FillRect's rectangle.
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TPVRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TPVRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight);
    /// Smooth: the outline, then the even-odd fill over it.
    void Polygon(const QPoint* points, int count);
    void Polyline(const QPoint* points, int count);
    /// Counter-clockwise on the screen, on the ellipse of the box (x1, y1)–(x2, y2), from the direction of (x3, y3) to
    /// that of (x4, y4).
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

    // Text, through the wrapped canvas in both modes
    void TextOut(int x, int y, const QString& text);
    /// The text at (x, y), clipped to the rectangle, on the brush colour unless the brush is clear.
    void TextRect(const TPVRect& rect, int x, int y, const QString& text);
    /// As TextRect, never on the brush colour.
    void TextRectTransparent(const TPVRect& rect, int x, int y, const QString& text);
    QSize TextExtent(const QString& text) const { return canvas_.TextExtent(text); }
    int TextWidth(const QString& text) const { return TextExtent(text).width(); }
    int TextHeight(const QString& text) const { return TextExtent(text).height(); }

    /// Moves what is drawn next by (dx, dy).
    void TranslateTransform(double dx, double dy);
    /// Puts the smooth figures back to no translation; the wrapped canvas's viewport origin stays.
    void ResetTransform();

    /// Called first when the canvas is freed.
    std::function<void(TPVCanvas&)> OnDestroy;
    /// A picture that the creator hands to the canvas to hold for the canvas's life; the canvas itself never draws on
    /// it. A canvas on part of a picture holds the cut-out it draws into here.
    std::unique_ptr<TPVBitmap> Bitmap;

private:
    bool OpenSmooth();
    void SmoothFigure(const std::function<void(QPainter&)>& draw);
    void StrokePath(QPainter& painter, const QPainterPath& path) const;
    void FillPath(QPainter& painter, const QPainterPath& path) const;

    RasterCanvas& canvas_;
    TPVPen pen_;
    QPoint penPos_;
    TPVBrush brush_;
    bool useGdiPlus_ = false;
    bool graphicsOpen_ = false;
    int smoothingMode_ = -1;
    const QPaintDevice* device_ = nullptr;
    double worldDx_ = 0;
    double worldDy_ = 0;
    QPoint viewportMoved_;
};

// Smooth geometry, as the smooth figures place it
/// The ellipse box (left, top, width, height) for corners (left, top, right, bottom) and a pen of the width: corners
/// moved by half the pen width where the box is too narrow for it, so that the pen fits.
QRectF SmoothEllipseBox(int left, int top, int right, int bottom, float penWidth);

struct SmoothArc {
    QRectF Box;
    double StartDegrees = 0;  ///< Clockwise on the screen from the positive x axis.
    double SweepDegrees = 90;
};
/// The four corner arcs of a smooth rounded rectangle, in drawing order: top left, top right, bottom right, bottom
/// left. Corners in either order; a corner size of exactly 20 makes the last three arcs one pixel larger and one pixel
/// further in.
std::array<SmoothArc, 4> SmoothRoundRectArcs(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight);
/// The smooth arc of the box (x1, y1)–(x2, y2) from the direction of (x3, y3) to that of (x4, y4): it starts at the
/// direction of (x4, y4) and sweeps clockwise; a straight angle sweeps 180°.
SmoothArc SmoothArcOf(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

/// The two-coloured frame of DrawBevel for the raster canvas, on a canvas of either mode, with its pen in copy mode
/// and solid style: the left and top edges in the light colour, from the bottom-left corner up and on to the
/// top-right; the bottom and right edges in the dark colour, from the bottom-left corner to the bottom-right and up
/// to the top-right. The pen is left in the dark colour.
void DrawBevel(TPVCanvas& canvas, int x1, int y1, int x2, int y2, TColor lightColor, TColor darkColor);
