/*
 * Draws lines, shapes and text on a RasterCanvas in one of two ways. Without useGdiPlus_ the
 * drawing calls are passed on to the canvas; with it the shapes become painter paths, which
 * SmoothFigure draws under its own clip and transform through FillPath and StrokePath. Text goes
 * to the canvas either way. The smooth way needs the drawing that the constructor opens and
 * EndDrawing closes, and keeps its own pen position and translation. The free functions near the
 * end work out ellipse boxes and arcs without a painter.
 */
#include "imaging/drawing_canvas.h"

#include "imaging/bitmap.h"
#include "imaging/geometry_helpers.h"
#include "imaging/number_helpers.h"
#include "imaging/raster_image.h"
#include "imaging/run_time.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr double kDegreesPerRadian = 57.295779513082320877;

/// Outlines are centred on pixel centres (see the header).
constexpr QPointF kStrokeOffset(0.5, 0.5);

/// The parameter angle of an ellipse with half axes a and b at which it meets the ray of the given angle (degrees,
/// counter-clockwise): the painter's arcs are measured by that parameter.
double EllipseParameter(double degrees, double a, double b)
{
    if (a <= 0 || b <= 0 || a == b)
        return degrees;
    // The point at parameter t is (a cos t, b sin t), so the tangent of the ray's angle has to be
    // stretched by a / b. With a = 2 and b = 1 the ray at 45 degrees meets the ellipse at
    // parameter 63.4.
    const double radians = degrees / kDegreesPerRadian;
    double parameter = std::atan2(a * std::sin(radians), b * std::cos(radians)) * kDegreesPerRadian;
    // Keep the parameter on the same turn as the angle, so that sweeps between two of them keep their length.
    while (parameter - degrees > 180)
        parameter -= 360;
    while (degrees - parameter > 180)
        parameter += 360;
    return parameter;
}

/// Adds a clockwise arc of the box to the path, joined to what the path holds.
void AddArc(QPainterPath& path, SmoothArc arc)
{
    // A corner size below 0 counts as 0.
    arc.Box.setWidth(std::max(arc.Box.width(), 0.0));
    arc.Box.setHeight(std::max(arc.Box.height(), 0.0));
    const double a = arc.Box.width() / 2;
    const double b = arc.Box.height() / 2;
    // SmoothArc counts clockwise and the painter counter-clockwise, hence the signs: on a circle,
    // start 180 with sweep 90 becomes from -180 with sweep -90.
    const double start = -arc.StartDegrees;
    const double end = start - arc.SweepDegrees;
    if (a <= 0 || b <= 0) {
        // A flat box: the arc runs along its one line, from the start point to the end point.
        for (const double degrees : {start, end}) {
            const double radians = degrees / kDegreesPerRadian;
            const QPointF point = arc.Box.center() + QPointF(a * std::cos(radians), -b * std::sin(radians));
            if (path.elementCount() == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        return;
    }
    const double from = EllipseParameter(start, a, b);
    double sweep = EllipseParameter(end, a, b) - from;
    // A whole turn is set outright, as its two ends are the same point. Any other clockwise arc
    // needs a negative sweep, so one that comes out at 0 or above is taken back by a turn.
    if (arc.SweepDegrees >= 360)
        sweep = -360;
    else if (arc.SweepDegrees > 0 && sweep >= 0)
        sweep -= 360;
    // Only the first arc moves the pen. For later ones arcTo draws a straight line to their start,
    // which gives RoundRect its sides.
    if (path.elementCount() == 0)
        path.arcMoveTo(arc.Box, from);
    path.arcTo(arc.Box, from, sweep);
}

QPainterPath LinePath(const QPoint* points, int count)
{
    QPainterPath path;
    path.moveTo(points[0]);
    for (int i = 1; i < count; ++i)
        path.lineTo(points[i]);
    return path;
}

}  // namespace

TPVCanvas::TPVCanvas(RasterCanvas& canvas, bool antiAlias, bool useGdiPlus, const QPaintDevice* device)
    : canvas_(canvas), pen_(&canvas.Pen), brush_(&canvas.Brush), device_(device)
{
    useGdiPlus_ = useGdiPlus && GdiPlusEnabled();
    // OpenSmooth fails only for a null image and before BeginDraw, so the throw leaves no drawing
    // open. That matters because the destructor does not run then.
    if (useGdiPlus_ && !OpenSmooth())
        throw std::runtime_error("Cannot create TPVCanvas. GdipCreateFromHDC failed.");
    // Mode 5 is stored as 4 and turns antialiasing on in SmoothFigure; mode 2 is stored as 1 and
    // leaves it off.
    SetSmoothingMode(antiAlias ? 5 : 2);
}

TPVCanvas::~TPVCanvas()
{
    if (OnDestroy)
        OnDestroy(*this);
    EndDrawing();
}

bool TPVCanvas::OpenSmooth()
{
    if (canvas_.Image().Image().isNull())
        return false;
    canvas_.BeginDraw();
    graphicsOpen_ = true;
    return true;
}

void TPVCanvas::EndDrawing()
{
    if (!graphicsOpen_)
        return;
    graphicsOpen_ = false;
    if (canvas_.Drawing())
        canvas_.EndDraw();
}

void TPVCanvas::SetSmoothingMode(int mode)
{
    if (useGdiPlus_ && mode >= 1 && mode <= 6)
        smoothingMode_ = mode - 1;
}

void TPVCanvas::SmoothFigure(const std::function<void(QPainter&)>& draw)
{
    if (!graphicsOpen_ || canvas_.Image().Image().isNull())
        return;
    // The picture may have ended every drawing on it when it changed its size or format.
    if (!canvas_.Drawing())
        canvas_.BeginDraw();
    QPainter& painter = canvas_.Painter();
    const QTransform onPixels = painter.transform();
    const QImage& image = canvas_.Image().Image();
    // The clip is in image pixels, so it is set while the transform is reset; under the translated
    // transform it would move along with the figure.
    QRect clip(0, 0, image.width(), image.height());
    if (!canvas_.ClipRect().isEmpty())
        clip &= canvas_.ClipRect();
    painter.save();
    painter.resetTransform();
    painter.setClipRect(clip);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing, smoothingMode_ == 2 || smoothingMode_ >= 4);
    // The canvas's own moves of the viewport origin are in the world translation already.
    painter.setTransform(QTransform::fromTranslate(worldDx_, worldDy_) * onPixels *
                         QTransform::fromTranslate(-viewportMoved_.x(), -viewportMoved_.y()));
    draw(painter);
    painter.restore();
}

void TPVCanvas::StrokePath(QPainter& painter, const QPainterPath& path) const
{
    // The half pixel shifts the outline alone; FillPath leaves the path where it is. A pen without
    // a handle or with a fully transparent colour draws nothing.
    if (const QPen* pen = pen_.Handle(); pen && pen->color().alpha() > 0)
        painter.strokePath(path.translated(kStrokeOffset), *pen);
}

void TPVCanvas::FillPath(QPainter& painter, const QPainterPath& path) const
{
    const SmoothBrush* brush = brush_.Handle();
    if (!brush)
        return;
    if (brush->Fill.style() != Qt::SolidPattern && brush->Background.alpha() > 0)
        painter.fillPath(path, brush->Background);
    painter.fillPath(path, brush->Fill);
}

void TPVCanvas::SetPenPos(QPoint point)
{
    penPos_ = point;
    if (!useGdiPlus_)
        canvas_.MoveTo(point.x(), point.y());
}

void TPVCanvas::MoveTo(int x, int y)
{
    SetPenPos({x, y});
}

void TPVCanvas::LineTo(int x, int y)
{
    if (!useGdiPlus_) {
        canvas_.LineTo(x, y);
        return;
    }
    DrawLine(penPos_.x(), penPos_.y(), x, y);
    SetPenPos({x, y});
}

void TPVCanvas::DrawLine(int x1, int y1, int x2, int y2)
{
    const QPoint points[] = {{x1, y1}, {x2, y2}};
    if (!useGdiPlus_) {
        canvas_.Polygon(points, 2);
        return;
    }
    SmoothFigure([&](QPainter& painter) { StrokePath(painter, LinePath(points, 2)); });
}

void TPVCanvas::FillRect(const TPVRect& rect)
{
    if (!useGdiPlus_) {
        canvas_.FillRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
        return;
    }
    int left = rect.Left, top = rect.Top, right = rect.Right, bottom = rect.Bottom;
    OrderCorners(left, top, right, bottom);
    // A width is one less than the difference of the sides: 10 to 20 fills 9, and sides 1 apart or
    // equal fill nothing.
    if (right - left - 1 <= 0 || bottom - top - 1 <= 0)
        return;
    SmoothFigure([&](QPainter& painter) {
        QPainterPath path;
        path.addRect(QRectF(left, top, right - left - 1, bottom - top - 1));
        FillPath(painter, path);
    });
}

void TPVCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (!useGdiPlus_) {
        canvas_.Rectangle(x1, y1, x2, y2);
        return;
    }
    OrderCorners(x1, y1, x2, y2);
    const QRectF box(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
    // Sides 1 apart give width 0, which is still drawn as an outline without a fill; equal sides
    // give -1 and draw nothing.
    if (box.width() < 0 || box.height() < 0)
        return;
    SmoothFigure([&](QPainter& painter) {
        QPainterPath path;
        path.addRect(box);
        if (!box.isEmpty())
            FillPath(painter, path);
        StrokePath(painter, path);
    });
}

void TPVCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (!useGdiPlus_) {
        canvas_.Ellipse(x1, y1, x2, y2);
        return;
    }
    const QRectF box = SmoothEllipseBox(x1, y1, x2, y2, pen_.Width()).normalized();
    SmoothFigure([&](QPainter& painter) {
        QPainterPath path;
        path.addEllipse(box);
        FillPath(painter, path);
        StrokePath(painter, path);
    });
}

void TPVCanvas::RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight)
{
    if (!useGdiPlus_) {
        canvas_.RoundRect(x1, y1, x2, y2, cornerWidth, cornerHeight);
        return;
    }
    QPainterPath path;
    for (const SmoothArc& arc : SmoothRoundRectArcs(x1, y1, x2, y2, cornerWidth, cornerHeight))
        AddArc(path, arc);
    path.closeSubpath();
    SmoothFigure([&](QPainter& painter) {
        FillPath(painter, path);
        StrokePath(painter, path);
    });
}

void TPVCanvas::Polygon(const QPoint* points, int count)
{
    if (!useGdiPlus_) {
        canvas_.Polygon(points, count);
        return;
    }
    if (count < 2)
        return;
    QPainterPath path = LinePath(points, count);
    path.closeSubpath();
    path.setFillRule(Qt::OddEvenFill);
    SmoothFigure([&](QPainter& painter) {
        // Outline first, unlike the other figures: the fill then covers the inner part of a wide
        // outline.
        StrokePath(painter, path);
        FillPath(painter, path);
    });
}

void TPVCanvas::Polyline(const QPoint* points, int count)
{
    if (!useGdiPlus_) {
        canvas_.Polyline(points, count);
        return;
    }
    if (count < 2)
        return;
    SmoothFigure([&](QPainter& painter) { StrokePath(painter, LinePath(points, count)); });
}

void TPVCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (!useGdiPlus_) {
        canvas_.Arc(x1, y1, x2, y2, x3, y3, x4, y4);
        return;
    }
    // Corners in either order give the same box.
    SmoothArc arc = SmoothArcOf(x1, y1, x2, y2, x3, y3, x4, y4);
    // Replaces the box alone, since the angles depend on the centre, which is the same for either
    // order of the corners. 10 and 20 give a width of 11, both included.
    arc.Box = QRectF(QPointF(std::min(x1, x2), std::min(y1, y2)), QSizeF(std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1));
    QPainterPath path;
    AddArc(path, arc);
    SmoothFigure([&](QPainter& painter) { StrokePath(painter, path); });
}

void TPVCanvas::TextOut(int x, int y, const QString& text)
{
    canvas_.TextOut(x, y, text);
}

void TPVCanvas::TextRect(const TPVRect& rect, int x, int y, const QString& text)
{
    canvas_.TextRect(rect.Left, rect.Top, rect.Right, rect.Bottom, x, y, text, brush_.Style() != bsClear);
}

void TPVCanvas::TextRectTransparent(const TPVRect& rect, int x, int y, const QString& text)
{
    canvas_.TextRect(rect.Left, rect.Top, rect.Right, rect.Bottom, x, y, text, false);
}

void TPVCanvas::TranslateTransform(double dx, double dy)
{
    // The canvas moves by whole pixels, with the fraction cut off. For 2.5 it moves by 2, and
    // SmoothFigure takes these 2 off again and applies 2.5.
    const QPoint whole(static_cast<int>(dx), static_cast<int>(dy));
    if (useGdiPlus_) {
        worldDx_ += dx;
        worldDy_ += dy;
        viewportMoved_ += whole;
    }
    canvas_.MoveViewportOrigin(whole.x(), whole.y());
}

void TPVCanvas::ResetTransform()
{
    // viewportMoved_ stays, because the canvas origin is not moved back here and SmoothFigure
    // still has to take those moves off.
    worldDx_ = 0;
    worldDy_ = 0;
}

QRectF SmoothEllipseBox(int left, int top, int right, int bottom, float penWidth)
{
    int l = left, t = top, r = right, b = bottom;
    if (penWidth != 1) {
        // Half the pen width, with halves going to the even number: 3 gives 2, and so does 5. The
        // order of the steps below counts, as each reads the sides that earlier ones have moved.
        // Sides 0 and 2 with pen width 4: h is 2, r stays 2, l becomes -2, and the box is 3 wide.
        const int h = static_cast<int>(RoundHalfEven(penWidth / 2.0));
        if (l > r)
            l += h;
        if (l <= r && h >= r - l - 1)
            r = l + h;
        if (l > r && h >= l - r - 1)
            r = l - h;
        if (t > b)
            t += h;
        if (b >= t && h >= b - t - 1)
            b = t + h;
        if (t > b && h >= t - b - 1)
            b = t - h;
        if (l == r - h)
            l -= h;
        if (t == b - h)
            t -= h;
        if (l == r) {
            l -= h + 1;
            r -= h + 1;
        }
        if (t == b) {
            t -= h + 1;
            b -= h + 1;
        }
        // Reversed sides 10 and 0 with h 2: l went to 12 above and returns to 10, r becomes -1,
        // and the width is -12, which Ellipse normalizes.
        if (l > r) {
            l -= h;
            r = r - h + 1;
        }
    }
    return QRectF(l, t, r - l - 1, b - t - 1);
}

std::array<SmoothArc, 4> SmoothRoundRectArcs(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight)
{
    OrderCorners(x1, y1, x2, y2);
    int w = x2 - x1;
    int h = y2 - y1;
    const int cw = std::min(cornerWidth, w);
    const int ch = std::min(cornerHeight, h);
    int aw = cw;
    int ah = ch;
    std::array<SmoothArc, 4> arcs;
    // Built before the sizes change below, so the top left arc keeps the plain corner size. The
    // arcs follow each other clockwise, as RoundRect joins them in this order.
    arcs[0] = {QRectF(x1, y1, aw, ah), 180, 90};
    // A corner size of exactly 20 has always been drawn one pixel larger and one pixel further in; stored drawings
    // are measured with it.
    if (cw == 20) {
        aw = 21;
        --w;
    }
    if (ch == 20) {
        ah = 21;
        --h;
    }
    // From 0 to 100 with corner 10 the box starts at 89 and ends at 99; with corner 20 it starts
    // at 78, is 21 wide and ends at 99 too.
    arcs[1] = {QRectF(x1 + w - cw - 1, y1, aw, ah), 270, 90};
    arcs[2] = {QRectF(x1 + w - cw - 1, y1 + h - ch - 1, aw, ah), 0, 90};
    arcs[3] = {QRectF(x1, y1 + h - ch - 1, aw, ah), 90, 90};
    return arcs;
}

SmoothArc SmoothArcOf(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    const int cx = (x1 + x2) / 2;
    const int cy = (y1 + y2) / 2;
    const float start = static_cast<float>(LineAngle(cx, cy, x4, y4) * kDegreesPerRadian);
    float sweep = static_cast<float>(AngleAtVertex(x3, y3, cx, cy, x4, y4) * kDegreesPerRadian);
    // The law of cosines cannot tell a straight angle from none; two opposite directions are half the ellipse.
    using Wide = __int128;
    const Wide ux = Wide{x3} - cx, uy = Wide{y3} - cy;
    const Wide vx = Wide{x4} - cx, vy = Wide{y4} - cy;
    // A zero cross product means one line, and a negative dot product opposite directions. From
    // the centre (50, 50) to (100, 50) and (0, 50) they are 0 and -2500, so the sweep is 180.
    if (ux * vy == uy * vx && ux * vx + uy * vy < 0)
        sweep = 180;
    return {QRectF(x1, y1, x2 - x1 + 1, y2 - y1 + 1), -start, sweep};
}

// Both colours start at the lower left corner and the dark one is drawn second, so it wins where
// the lines meet. The pen is left solid, in copy mode and dark; its width is used as it stands.
void DrawBevel(TPVCanvas& canvas, int x1, int y1, int x2, int y2, TColor lightColor, TColor darkColor)
{
    TPVPen& pen = canvas.Pen();
    pen.SetMode(pmCopy);
    pen.SetStyle(psSolid);
    pen.SetColor(lightColor);
    canvas.MoveTo(x1, y2);
    canvas.LineTo(x1, y1);
    canvas.LineTo(x2, y1);
    pen.SetColor(darkColor);
    canvas.MoveTo(x1, y2);
    canvas.LineTo(x2, y2);
    canvas.LineTo(x2, y1);
}
