/*
 * Draws lines, shapes and text on a RasterImage, choosing between two routes. One-pixel lines are
 * stepped and combined pixel by pixel through ThinLine and PlotPenPixel, while fills, wide pens,
 * arcs and text go through Figure to a QPainter. Both routes write to Target(), which is the image
 * itself, or a 32-bit copy while a drawing is open on indexed pixels. BeginDraw and EndDraw count
 * the nesting in depth_; the outermost pair opens the painter and, through MapBack, closes it and
 * turns changed pixels into palette indices. Transform, origin and clip are read afresh for each
 * figure, so changing them in mid-drawing affects only what follows.
 */
#include "imaging/raster_canvas.h"

#include "imaging/bit_helpers.h"
#include "imaging/raster_image.h"

#include <QFontMetrics>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// On-and-off runs of one-pixel styled lines, in pixels, as the classic line drawing lays them out.
struct DashPattern {
    // Runs alternate from an "on" run at index 0, so an even index is drawn and an odd one is a
    // gap. The pointer refers to the static tables below and is null when count is 0.
    const int* runs;
    int count;
};

constexpr int kDash[] = {18, 6};
constexpr int kDot[] = {3, 3};
constexpr int kDashDot[] = {9, 6, 3, 6};
constexpr int kDashDotDot[] = {9, 3, 3, 3, 3, 3};

DashPattern PatternFor(PenStyle style)
{
    switch (style) {
    case psDash: return {kDash, 2};
    case psDot: return {kDot, 2};
    case psDashDot: return {kDashDot, 4};
    case psDashDotDot: return {kDashDotDot, 6};
    // Solid and inside-frame pens get an empty pattern, which ThinLine takes as drawing every
    // pixel. psClear would too, so callers turn it away beforehand.
    default: return {nullptr, 0};
    }
}

/// Whether the pixel at this step of the pattern is drawn (on) or a gap.
bool DashOn(const DashPattern& pattern, int phase)
{
    // The pattern must not be empty, since the total length is used as a divisor; ThinLine tests
    // count first. For the runs 9, 6, 3, 6 the length is 24: phase 10 leaves 1 in the run of 6, a
    // gap, and phase 16 leaves 1 in the run of 3, which is drawn.
    int length = 0;
    for (int i = 0; i < pattern.count; ++i)
        length += pattern.runs[i];
    phase %= length;
    for (int i = 0; i < pattern.count; ++i) {
        if (phase < pattern.runs[i])
            return i % 2 == 0;
        phase -= pattern.runs[i];
    }
    return true;
}

// The two types hold their channels in opposite order: TColor has red in the lowest byte, QRgb has
// blue there. The TColor 0x0000FF, red, becomes 0xFFFF0000.
QRgb ToRgb(TColor color)
{
    const TColor c = ColorToRGB(color);
    return qRgb(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF);
}

// The inverse order of ToRgb; alpha is dropped, so the result stays within 24 bits.
TColor ToTColor(QRgb rgb)
{
    return static_cast<TColor>(qRed(rgb)) | static_cast<TColor>(qGreen(rgb)) << 8 |
           static_cast<TColor>(qBlue(rgb)) << 16;
}

/// The mode's result for pen P over destination D, on the 24 colour bits.
QRgb CombinePixel(PenMode mode, QRgb pen, QRgb dest)
{
    const std::uint32_t p = pen & 0xFFFFFF;
    const std::uint32_t d = dest & 0xFFFFFF;
    std::uint32_t r = d;
    switch (mode) {
    case pmBlack: r = 0; break;
    case pmWhite: r = 0xFFFFFF; break;
    case pmNop: r = d; break;
    case pmNot: r = ~d; break;
    case pmCopy: r = p; break;
    case pmNotCopy: r = ~p; break;
    case pmMergePenNot: r = p | ~d; break;
    case pmMaskPenNot: r = p & ~d; break;
    case pmMergeNotPen: r = ~p | d; break;
    case pmMaskNotPen: r = ~p & d; break;
    case pmMerge: r = p | d; break;
    case pmNotMerge: r = ~(p | d); break;
    case pmMask: r = p & d; break;
    case pmNotMask: r = ~(p & d); break;
    case pmXor: r = p ^ d; break;
    case pmNotXor: r = ~(p ^ d); break;
    }
    // The complements also flip the top byte, so it is cut off and replaced by full alpha. With
    // pmNot, a destination of 0x00FF00 gives 0xFFFF00FF.
    return 0xFF000000u | (r & 0xFFFFFF);
}

// The painter's counterpart of CombinePixel. The two must agree, because a shape's fill goes
// through the painter while its thin outline goes through CombinePixel.
QPainter::CompositionMode CompositionFor(PenMode mode)
{
    switch (mode) {
    case pmBlack: return QPainter::RasterOp_ClearDestination;
    case pmWhite: return QPainter::RasterOp_SetDestination;
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmNotCopy: return QPainter::RasterOp_NotSource;
    case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    // Not P and not D equals not (P or D); pmNotMask below uses the same identity the other way
    // round.
    case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    // This serves pmCopy. pmNop also lands here, but Figure returns before asking for its mode.
    default: return QPainter::CompositionMode_SourceOver;
    }
}

Qt::BrushStyle QtBrushStyle(BrushStyle style)
{
    switch (style) {
    case bsSolid: return Qt::SolidPattern;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    default: return Qt::NoBrush;
    }
}

Qt::PenStyle QtPenStyle(PenStyle style)
{
    switch (style) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

/// The box of two corners given in either order, as the figures take it: columns left .. right - 1.
QRect OrderedBox(int x1, int y1, int x2, int y2)
{
    // QRect's right and bottom are inclusive, hence the - 1. Corners 10 and 4 give columns 4 to 9,
    // a width of 6; two equal coordinates give width 0, which the figures see as isEmpty.
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
}

/// The parameter angle, in degrees, at which the ellipse of half axes a and b meets the ray towards (dx, dy) (dy up).
double EllipseAngle(double dx, double dy, double a, double b)
{
    if (dx == 0 && dy == 0)
        return 0;
    // Scaling dy by a and dx by b turns the ray's angle into the ellipse's parameter. With a = 20
    // and b = 10 the ray to (20, 10) gives atan2(200, 200), 45 degrees, though its plain angle is
    // about 26.6. The floor of 0.5 keeps a flat ellipse from wiping out one of the two components.
    double degrees = std::atan2(dy * std::max(a, 0.5), dx * std::max(b, 0.5)) * 180 / std::numbers::pi;
    if (degrees < 0)
        degrees += 360;
    return degrees;
}

}  // namespace

// Only a reference is kept, so the image must outlive the canvas: the destructor may still map an
// open drawing back into it.
RasterCanvas::RasterCanvas(RasterImage& image) : image_(image) {}

RasterCanvas::~RasterCanvas()
{
    FinishDrawing();
}

QImage& RasterCanvas::Target()
{
    // The choice depends on depth_, not on the painter, so OpenPainter already gets work_ from
    // here on indexed pixels.
    return image_.Bits() <= 8 && depth_ > 0 ? work_ : image_.Image();
}

void RasterCanvas::BeginDraw()
{
    // The depth is raised before OpenPainter runs, because Target() needs it above 0 to choose the
    // working copy.
    if (depth_++ == 0)
        OpenPainter();
}

void RasterCanvas::EndDraw()
{
    // An EndDraw without an open drawing is ignored. This also covers callers whose drawing was
    // closed under them by FinishDrawing.
    if (depth_ == 0)
        return;
    if (--depth_ == 0)
        MapBack();
}

void RasterCanvas::FinishDrawing()
{
    if (depth_ == 0)
        return;
    depth_ = 0;
    MapBack();
}

void RasterCanvas::OpenPainter()
{
    // Without pixels no painter is made, yet the depth still counts, so the pairs stay balanced.
    // Figures therefore test painter_ after BeginDraw.
    if (image_.Image().isNull())
        return;
    if (image_.Bits() <= 8)
        work_ = std::as_const(image_.Image()).convertToFormat(QImage::Format_RGB32);
    painter_ = std::make_unique<QPainter>(&Target());
}

void RasterCanvas::MapBack()
{
    // The painter has to end before its device is read back, and before work_ is released below.
    painter_.reset();
    if (image_.Bits() > 8 || work_.isNull()) {
        work_ = QImage();
        return;
    }
    QImage& image = image_.Image();
    const QVector<QRgb>& table = image_.ColorTable();
    std::vector<TRGB> palette;
    palette.reserve(table.size());
    for (QRgb c : table)
        palette.push_back(CreateRGB(qRed(c), qGreen(c), qBlue(c)));
    // The colour table may have changed since the last drawing, so remembered matches hold for one
    // mapping only. Within it, each distinct new colour is searched once.
    nearest_.clear();
    const bool oneBit = image_.Bits() == 1;
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* row = image.scanLine(y);
        const QRgb* drawn = reinterpret_cast<const QRgb*>(std::as_const(work_).constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int index = oneBit ? GetBit(row, x) : row[x];
            // Alpha is forced on both sides of the comparison, so that only the colour decides
            // whether a pixel changed.
            const QRgb now = drawn[x] | 0xFF000000u;
            // An index past the end of the table has no colour to compare with and goes through
            // the nearest-entry search.
            if (index < table.size() && (table[index] | 0xFF000000u) == now)
                continue;
            auto found = nearest_.find(now);
            if (found == nearest_.end()) {
                const std::uint32_t packed = static_cast<std::uint32_t>(qRed(now)) << 16 |
                                             static_cast<std::uint32_t>(qGreen(now)) << 8 | qBlue(now);
                found = nearest_.emplace(now, NearestPaletteIndex(palette.data(), int(palette.size()), packed)).first;
            }
            if (oneBit)
                SetBit(row, x, found->second != 0);
            else
                row[x] = static_cast<std::uint8_t>(found->second);
        }
    }
    work_ = QImage();
}

QPainter& RasterCanvas::Painter()
{
    if (!painter_)
        throw std::logic_error("RasterCanvas::Painter outside BeginDraw and EndDraw, or on an empty image");
    // Qt applies the leftmost matrix first. The half-pixel shifts make pixel centres land where
    // Map puts the pixel: with a scale of 2 and origin (10, 0), the centre (3.5, 4.5) goes to (3,
    // 4), (6, 8), (16, 8) and finally (16.5, 8.5), the centre of pixel (16, 8).
    painter_->setTransform(QTransform::fromTranslate(-0.5, -0.5) * transform_ *
                           QTransform::fromTranslate(origin_.x() + 0.5, origin_.y() + 0.5));
    return *painter_;
}

QPoint RasterCanvas::Map(int x, int y) const
{
    // The transformed point is rounded to whole pixels before the origin is added.
    return transform_.map(QPoint(x, y)) + origin_;
}

QRect RasterCanvas::PixelClip()
{
    const QRect whole(0, 0, image_.Width(), image_.Height());
    // An empty clip_ means no clipping, but a clip lying wholly outside the image gives an empty
    // result here, and then nothing is drawn.
    return clip_.isEmpty() ? whole : whole.intersected(clip_);
}

void RasterCanvas::ApplyPen(QPainter& painter, bool withPen) const
{
    if (!withPen || Pen.Style == psClear) {
        painter.setPen(Qt::NoPen);
        return;
    }
    QPen pen(QColor(ToRgb(Pen.Color)));
    // Qt treats a pen of width 0 as cosmetic, outside the transform, so the width starts at 1.
    pen.setWidth(std::max(1, Pen.Width));
    pen.setStyle(QtPenStyle(Pen.Style));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
}

void RasterCanvas::ApplyBrush(QPainter& painter, bool withBrush) const
{
    if (!withBrush || QtBrushStyle(Brush.Style) == Qt::NoBrush)
        painter.setBrush(Qt::NoBrush);
    else
        painter.setBrush(QBrush(QColor(ToRgb(Brush.Color)), QtBrushStyle(Brush.Style)));
}

// Runs one painter-drawn figure inside its own drawing, with settings saved and restored so that a
// caller's open painter keeps its own. With usesPen the pen's mode governs the fill as well as the
// outline, and pmNop skips both.
void RasterCanvas::Figure(const std::function<void(QPainter&)>& draw, bool usesPen)
{
    if (usesPen && Pen.Mode == pmNop)
        return;
    BeginDraw();
    if (painter_) {
        QPainter& painter = *painter_;
        painter.save();
        // The clip is in pixels, so it is set while the transform is the identity; Painter() below
        // then installs the world transform for the figure.
        painter.resetTransform();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setClipRect(PixelClip());
        painter.setCompositionMode(usesPen ? CompositionFor(Pen.Mode) : QPainter::CompositionMode_SourceOver);
        draw(Painter());
        painter.restore();
    }
    EndDraw();
}

// Reads from Target(), so pixels drawn in a still open drawing are seen, in their full colour and
// not yet reduced to the palette. The clip does not limit reads. Colours fit in 24 bits, so -1
// cannot be mistaken for one.
std::int64_t RasterCanvas::GetPixel(int x, int y)
{
    const QPoint p = Map(x, y);
    if (!QRect(0, 0, image_.Width(), image_.Height()).contains(p))
        return -1;
    return ToTColor(std::as_const(Target()).pixel(p));
}

void RasterCanvas::SetPixel(int x, int y, TColor color)
{
    const QPoint p = Map(x, y);
    if (!PixelClip().contains(p))
        return;
    // One pixel does not justify converting the whole image to 32 bits and back. While a drawing
    // is open the index must not be written here, as MapBack would compare it with the working
    // copy and overwrite it.
    if (image_.Bits() <= 8 && depth_ == 0) {
        // No drawing open: the index goes straight into the row.
        const QRgb rgb = ToRgb(color);
        std::vector<TRGB> palette;
        for (QRgb c : image_.ColorTable())
            palette.push_back(CreateRGB(qRed(c), qGreen(c), qBlue(c)));
        const int index = NearestPaletteIndex(palette.data(), int(palette.size()),
                                              static_cast<std::uint32_t>(qRed(rgb)) << 16 |
                                                  static_cast<std::uint32_t>(qGreen(rgb)) << 8 | qBlue(rgb));
        std::uint8_t* row = image_.Row(p.y());
        if (image_.Bits() == 1)
            SetBit(row, p.x(), index != 0);
        else
            row[p.x()] = static_cast<std::uint8_t>(index);
        return;
    }
    Target().setPixel(p, ToRgb(color));
}

// Takes pixel coordinates already mapped, and applies the pen mode by hand. Gap pixels of a dashed
// line come through here too, so they follow the same mode.
void RasterCanvas::PlotPenPixel(int x, int y, QRgb pen, const QRect& clip)
{
    if (!clip.contains(x, y))
        return;
    QImage& target = Target();
    target.setPixel(x, y, CombinePixel(Pen.Mode, pen, target.pixel(x, y)));
}

// Both ends are mapped first, so the stepping and the dash lengths are in image pixels whatever
// the transform. dashPhase is carried in and out, letting the sides of one figure continue a
// single pattern.
void RasterCanvas::ThinLine(QPoint from, QPoint to, bool lastPoint, int& dashPhase)
{
    const QPoint a = Map(from.x(), from.y());
    const QPoint b = Map(to.x(), to.y());
    const QRect clip = PixelClip();
    const QRgb pen = ToRgb(Pen.Color);
    const DashPattern pattern = PatternFor(Pen.Style);
    // With a solid brush the gaps are painted in the brush colour; with any other brush they leave
    // the pixels beneath alone.
    const bool gapsFilled = Brush.Style == bsSolid;
    const QRgb gap = ToRgb(Brush.Color);
    const int dx = b.x() - a.x();
    const int dy = b.y() - a.y();
    const int steps = std::max(std::abs(dx), std::abs(dy));
    // Without its last point a line of length zero draws nothing: steps is 0 and last is -1. With
    // it, the one pixel is drawn, and the steps == 0 tests avoid a division by zero.
    const int last = lastPoint ? steps : steps - 1;
    for (int i = 0; i <= last; ++i) {
        // Each step moves one pixel along the longer axis; the shorter one follows the exact line, halves rounded
        // towards the end point.
        const int x = steps == 0 ? a.x() : a.x() + static_cast<int>(std::floor((2LL * i * dx + steps) / (2.0 * steps)));
        // For dx = 4 and dy = 2 there are 4 steps, and rows 0, 1, 1, 2 follow from floor(4 / 8),
        // floor(8 / 8), floor(12 / 8) and floor(16 / 8). The 2LL keeps the product from
        // overflowing an int.
        const int y = steps == 0 ? a.y() : a.y() + static_cast<int>(std::floor((2LL * i * dy + steps) / (2.0 * steps)));
        if (pattern.count == 0 || DashOn(pattern, dashPhase))
            PlotPenPixel(x, y, pen, clip);
        else if (gapsFilled)
            PlotPenPixel(x, y, gap, clip);
        // Counted for clipped pixels as well, so a clip does not shift the dashes.
        ++dashPhase;
    }
}

void RasterCanvas::LineTo(int x, int y)
{
    const QPoint from = penPos_;
    // Moved before the early return, so that an invisible pen still advances the position for the
    // next line.
    penPos_ = {x, y};
    if (Pen.Style == psClear || Pen.Mode == pmNop)
        return;
    if (Pen.Width <= 1) {
        BeginDraw();
        if (painter_) {
            // Each LineTo starts its dashes anew; Polyline keeps one phase across its segments.
            int phase = 0;
            ThinLine(from, {x, y}, false, phase);
        }
        EndDraw();
        return;
    }
    Figure(
        [&](QPainter& painter) {
            ApplyPen(painter, true);
            // The half-pixel offset runs the wide line through pixel centres, so its width spreads
            // evenly on both sides.
            painter.drawLine(QPointF(from) + QPointF(0.5, 0.5), QPointF(x + 0.5, y + 0.5));
        },
        true);
}

// Because each segment leaves out its end, a shared corner is plotted once, which matters for
// modes such as pmXor where a second plot would undo the first. The pen position is neither used
// nor moved.
void RasterCanvas::Polyline(const QPoint* points, int count)
{
    if (count < 2 || Pen.Style == psClear || Pen.Mode == pmNop)
        return;
    if (Pen.Width <= 1) {
        BeginDraw();
        if (painter_) {
            int phase = 0;
            for (int i = 1; i < count; ++i)
                ThinLine(points[i - 1], points[i], false, phase);
        }
        EndDraw();
        return;
    }
    Figure(
        [&](QPainter& painter) {
            ApplyPen(painter, true);
            QPolygonF line;
            for (int i = 0; i < count; ++i)
                line << QPointF(points[i]) + QPointF(0.5, 0.5);
            painter.drawPolyline(line);
        },
        true);
}

void RasterCanvas::FillRect(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    // Without a pen, and with smoothing switched off by Figure, the rectangle covers exactly the
    // pixels between its edges.
    Figure(
        [&](QPainter& painter) {
            ApplyBrush(painter, true);
            painter.setPen(Qt::NoPen);
            painter.drawRect(QRectF(left, top, right - left, bottom - top));
        },
        false);
}

// Uses the brush colour whatever the brush style, and overwrites without a pen mode, so the
// corners being put twice does no harm.
void RasterCanvas::FrameRect(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    const QRect rect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    const QRgb colour = ToRgb(Brush.Color);
    BeginDraw();
    if (painter_) {
        const QRect clip = PixelClip();
        auto put = [&](int x, int y) {
            const QPoint p = Map(x, y);
            if (clip.contains(p))
                Target().setPixel(p, colour);
        };
        for (int x = rect.left(); x <= rect.right(); ++x) {
            put(x, rect.top());
            put(x, rect.bottom());
        }
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            put(rect.left(), y);
            put(rect.right(), y);
        }
    }
    EndDraw();
}

// Fills the box first, then outlines it over the fill: wide pens inside the painter, thin ones
// afterwards through ThinLine.
void RasterCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    QRect box = OrderedBox(x1, y1, x2, y2);
    if (box.isEmpty())
        return;
    const bool thin = Pen.Width <= 1 || Pen.Style == psClear;
    Figure(
        [&](QPainter& painter) {
            ApplyBrush(painter, true);
            painter.setPen(Qt::NoPen);
            painter.drawRect(QRectF(box.left(), box.top(), box.width(), box.height()));
            if (thin)
                return;
            // Moves the pen's centre line inward so that its outer edge meets the box. For a
            // 20-pixel box at 0 and width 5 the inset is 2: the centre lines lie at 2.5 and 17.5,
            // and the stroke covers 0 to 20.
            const int inset = Pen.Style == psInsideFrame ? Pen.Width / 2 : 0;
            ApplyPen(painter, true);
            QPen pen = painter.pen();
            // ApplyPen sets round joins, which would round off the corners of a wide frame.
            pen.setJoinStyle(Qt::MiterJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(box.left() + 0.5 + inset, box.top() + 0.5 + inset, box.width() - 1 - 2 * inset,
                                    box.height() - 1 - 2 * inset));
        },
        true);
    if (thin && Pen.Style != psClear && Pen.Mode != pmNop) {
        BeginDraw();
        if (painter_) {
            int phase = 0;
            const QPoint corners[] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
            // Each side leaves its end corner to the next, so the corners are plotted once: a box
            // of 4 by 3 takes 3 + 2 + 3 + 2 = 10 pixels. The dashes run on around the frame.
            for (int i = 0; i < 4; ++i)
                ThinLine(corners[i], corners[(i + 1) % 4], false, phase);
        }
        EndDraw();
    }
}

void RasterCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    const QRect box = OrderedBox(x1, y1, x2, y2);
    if (box.isEmpty())
        return;
    const int inset = Pen.Style == psInsideFrame && Pen.Width > 1 ? Pen.Width / 2 : 0;
    Figure(
        [&](QPainter& painter) {
            ApplyBrush(painter, true);
            ApplyPen(painter, true);
            // The outline is centred on the outermost pixels of the box: half a pixel in from the
            // left and top, and one less in width and height.
            painter.drawEllipse(QRectF(box.left() + 0.5 + inset, box.top() + 0.5 + inset, box.width() - 1 - 2 * inset,
                                       box.height() - 1 - 2 * inset));
        },
        true);
}

void RasterCanvas::RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight)
{
    const QRect box = OrderedBox(x1, y1, x2, y2);
    if (box.isEmpty())
        return;
    // The corner sizes are full widths and heights of the corner ellipse, so they are halved to
    // radii. They are capped at the box: a corner width of 30 on a box 20 wide gives a radius of
    // 10.
    const double rx = std::min(std::abs(cornerWidth), box.width()) / 2.0;
    const double ry = std::min(std::abs(cornerHeight), box.height()) / 2.0;
    Figure(
        [&](QPainter& painter) {
            ApplyBrush(painter, true);
            ApplyPen(painter, true);
            painter.drawRoundedRect(QRectF(box.left() + 0.5, box.top() + 0.5, box.width() - 1, box.height() - 1), rx,
                                    ry);
        },
        true);
}

void RasterCanvas::Polygon(const QPoint* points, int count)
{
    if (count < 2)
        return;
    // A thin visible pen is left out of the painter's call and drawn by ThinLine below. A clear
    // pen counts as not thin, and ApplyPen then sets no pen for it.
    const bool thin = Pen.Width <= 1 && Pen.Style != psClear;
    Figure(
        [&](QPainter& painter) {
            QPolygonF shape;
            for (int i = 0; i < count; ++i)
                shape << QPointF(points[i]) + QPointF(0.5, 0.5);
            ApplyBrush(painter, true);
            ApplyPen(painter, !thin);
            painter.drawPolygon(shape, Qt::OddEvenFill);
        },
        true);
    if (thin && Pen.Mode != pmNop) {
        BeginDraw();
        if (painter_) {
            int phase = 0;
            // The modulo closes the outline: after the last point comes the first.
            for (int i = 0; i < count; ++i)
                ThinLine(points[i], points[(i + 1) % count], false, phase);
        }
        EndDraw();
    }
}

void RasterCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    const QRect box = OrderedBox(x1, y1, x2, y2);
    if (box.isEmpty())
        return;
    const QRectF ellipse(box.left() + 0.5, box.top() + 0.5, box.width() - 1, box.height() - 1);
    const QPointF centre = ellipse.center();
    const double a = ellipse.width() / 2;
    const double b = ellipse.height() / 2;
    // Screen rows grow downwards, so the vertical difference is reversed to give angles that run
    // counter-clockwise.
    const double start = EllipseAngle(x3 + 0.5 - centre.x(), centre.y() - (y3 + 0.5), a, b);
    const double end = EllipseAngle(x4 + 0.5 - centre.x(), centre.y() - (y4 + 0.5), a, b);
    double sweep = end - start;
    // The arc always runs forwards from start to end. From 300 to 30 degrees the difference is
    // -270, so the sweep is 90; equal directions give 360, the whole ellipse.
    if (sweep <= 0)
        sweep += 360;
    Figure(
        [&](QPainter& painter) {
            ApplyPen(painter, true);
            painter.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree: a sweep of 90 becomes 1440.
            painter.drawArc(ellipse, static_cast<int>(std::lround(start * 16)),
                            static_cast<int>(std::lround(sweep * 16)));
        },
        true);
}

QSize RasterCanvas::TextExtent(const QString& text) const
{
    const QFontMetrics metrics(Font);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void RasterCanvas::TextOut(int x, int y, const QString& text)
{
    const QSize extent = TextExtent(text);
    TextRect(x, y, x + extent.width(), y + extent.height(), x, y, text, Brush.Style != bsClear);
    // The pen position ends at the right of the text on the same y, where a further piece can
    // follow on.
    penPos_ = {x + extent.width(), y};
}

void RasterCanvas::TextRect(int left, int top, int right, int bottom, int x, int y, const QString& text, bool opaque)
{
    if (right <= left || bottom <= top)
        return;
    Figure(
        [&](QPainter& painter) {
            const QRectF area(left, top, right - left, bottom - top);
            // Narrows the clip that Figure set. The area is in logical coordinates, since the
            // world transform is already in force.
            painter.setClipRect(area, Qt::IntersectClip);
            if (opaque)
                painter.fillRect(area, QColor(ToRgb(Brush.Color)));
            // Smoothed glyph edges would only be mapped to stray palette entries on indexed pixels.
            QFont font = Font;
            if (image_.Bits() <= 8)
                font.setStyleStrategy(QFont::NoAntialias);
            painter.setFont(font);
            painter.setPen(QColor(ToRgb(FontColor)));
            // drawText wants the baseline, so the ascent is added to bring the top of the text to
            // y.
            painter.drawText(QPointF(x, y + QFontMetrics(Font).ascent()), text);
        },
        false);
}

void DrawBevel(RasterCanvas& canvas, int x1, int y1, int x2, int y2, TColor lightColor, TColor darkColor)
{
    // One outer drawing holds all four lines; otherwise each LineTo on indexed pixels would
    // convert the image and map it back.
    canvas.BeginDraw();
    canvas.Pen.Mode = pmCopy;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = lightColor;
    canvas.MoveTo(x1, y2);
    canvas.LineTo(x1, y1);
    canvas.LineTo(x2, y1);
    canvas.Pen.Color = darkColor;
    // The dark lines start again from the bottom-left corner and, drawn second, leave that pixel
    // dark.
    canvas.MoveTo(x1, y2);
    canvas.LineTo(x2, y2);
    canvas.LineTo(x2, y1);
    canvas.EndDraw();
}
