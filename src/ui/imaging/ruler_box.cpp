/*
 * Draws a ruler with draggable grips into an off-screen picture and paints that picture on the
 * widget. The setters that change its look or range store a value and call Update, which redraws
 * the grips, then the ruler, and schedules a paint. Drawing, hit testing and dragging share one
 * mapping between values and pixels, made of viewPos_, dotPerUnit_ and inverted_. A press picks
 * the grip, moves set its position, and a pointer held past either end lets the timer scroll the
 * view until the button is released.
 */
#include "ui/imaging/ruler_box.h"

#include "imaging/number_helpers.h"
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"
#include "ui/imaging/box_fonts.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr TColor kButtonFace = 0xFF00000F;
constexpr TColor kBlack = 0;
/// How often the view scrolls while a grip is dragged past an end.
constexpr int kScrollInterval = 15;

QColor QtColour(TColor color)
{
    // The colour is resolved by ColorToRGB first; red is then the lowest byte, so 0x0000FF gives
    // pure red.
    const TColor plain = ColorToRGB(color);
    return QColor(plain & 0xFF, plain >> 8 & 0xFF, plain >> 16 & 0xFF);
}

}  // namespace

TRulerBox::TRulerBox(QWidget* parent)
    : QWidget(parent), picture_(std::make_unique<RasterImage>()), background_(kButtonFace), rulerColor_(kButtonFace)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    picture_->SetBits(24);
    // The widget gets its size before the picture copies it. The picture and the first grip are in
    // place before setFont, because a font change can already redraw through changeEvent.
    resize(300, 40);
    picture_->SetSize(width(), height());
    grips_.push_back({0.0, background_, 0, viewMin_, viewMax_});
    scrollTimer_.setInterval(kScrollInterval);
    connect(&scrollTimer_, &QTimer::timeout, this, [this] { ScrollStepOnce(); });
    setFont(DefaultBoxFont());
    Update();
}

TRulerBox::~TRulerBox() = default;

const QImage& TRulerBox::Picture() const
{
    // A hidden box is resized without a resize event; it is drawn at its new size when it is next looked at.
    if (picture_->Width() != width() || picture_->Height() != height())
        const_cast<TRulerBox*>(this)->Update();
    // Pending drawing is finished before the image is handed out, so the caller sees the complete
    // picture.
    picture_->Canvas().FinishDrawing();
    return picture_->Image();
}

// Measured on the picture and not on the widget, so positions match what is drawn even if the
// widget has a new size already.
int TRulerBox::Length() const
{
    return rulerDir_ == rdHorizontal ? picture_->Width() : picture_->Height();
}

int TRulerBox::Along(QPoint point) const
{
    return rulerDir_ == rdHorizontal ? point.x() : point.y();
}

// The reverse of GetGripPixelPos, apart from rounding. With length 300, 3 dots per unit and the
// view at 10, pixel 60 is 60 / 3 + 10 = 30; on an inverted ruler it is (300 - 60) / 3 + 10 = 90.
double TRulerBox::PixelToValue(double pixel) const
{
    return (inverted_ ? Length() - pixel : pixel) / dotPerUnit_ + viewPos_;
}

// ---- Properties

void TRulerBox::SetViewPos(double value)
{
    viewPos_ = value;
    ClampView();
    Update();
}

void TRulerBox::SetDotPerUnit(double value)
{
    dotPerUnit_ = value;
    Update();
}

void TRulerBox::SetFrequency(double value)
{
    frequency_ = value;
    Update();
}

void TRulerBox::SetLabelFreq(double value)
{
    labelFreq_ = value;
    Update();
}

void TRulerBox::SetViewMin(double value)
{
    viewMin_ = value;
    // The view is clamped before the redraw. The new limit is also written to each grip, replacing
    // any limit it had; the grips' positions are not changed here.
    ClampView();
    for (TRulerGrip& grip : grips_)
        grip.Min = value;
    Update();
}

void TRulerBox::SetViewMax(double value)
{
    viewMax_ = value;
    ClampView();
    for (TRulerGrip& grip : grips_)
        grip.Max = value;
    Update();
}

void TRulerBox::SetBackground(TColor colour)
{
    background_ = colour;
    Update();
}

void TRulerBox::SetRulerColor(TColor colour)
{
    rulerColor_ = colour;
    Update();
}

void TRulerBox::SetGripBaseDim(int value)
{
    gripBaseDim_ = value;
    Update();
}

void TRulerBox::SetGripsDir(TGripsDir value)
{
    gripsDir_ = value;
    Update();
}

void TRulerBox::SetRuler(bool on)
{
    ruler_ = on;
    Update();
}

void TRulerBox::SetRulerDir(TRulerDir value)
{
    rulerDir_ = value;
    Update();
}

void TRulerBox::SetMaxGripHeight(int value)
{
    maxGripHeight_ = value;
    Update();
}

void TRulerBox::SetInverted(bool on)
{
    inverted_ = on;
    Update();
}

void TRulerBox::SetFitInView(bool on)
{
    fitInView_ = on;
    Update();
}

void TRulerBox::SetHexLabels(bool on)
{
    hexLabels_ = on;
    Update();
}

void TRulerBox::SetGripsCount(int count)
{
    // A negative count is taken as 0. Grips are dropped from the end, and new ones start at 0 with
    // the view's present limits.
    count = std::max(count, 0);
    if (count < GripsCount())
        grips_.resize(static_cast<std::size_t>(count));
    while (GripsCount() < count)
        grips_.push_back({0.0, background_, 0, viewMin_, viewMax_});
    // If the grip being dragged was removed, the drag ends, since ScrollStepOnce would otherwise
    // index past the end of grips_.
    if (pressedGrip_ >= count)
        pressedGrip_ = -1;
    Update();
}

double TRulerBox::GripsPos(int index) const
{
    // An index out of range reads as 0, and the setters ignore it.
    return index >= 0 && index < GripsCount() ? grips_[static_cast<std::size_t>(index)].Pos : 0.0;
}

void TRulerBox::SetGripsPos(int index, double value)
{
    if (index < 0 || index >= GripsCount())
        return;
    grips_[static_cast<std::size_t>(index)].Pos = value;
    // The value is clamped before the handler is called, so a handler that reads GripsPos gets the
    // limited position.
    ClampGrip(index);
    if (OnRulerPosChange)
        OnRulerPosChange(*this, index);
    Update();
}

TColor TRulerBox::GripsColor(int index) const
{
    return index >= 0 && index < GripsCount() ? grips_[static_cast<std::size_t>(index)].Color : 0;
}

void TRulerBox::SetGripsColor(int index, TColor colour)
{
    if (index < 0 || index >= GripsCount())
        return;
    grips_[static_cast<std::size_t>(index)].Color = colour;
    Update();
}

std::uint8_t TRulerBox::GripsKind(int index) const
{
    return index >= 0 && index < GripsCount() ? grips_[static_cast<std::size_t>(index)].Kind : 0;
}

void TRulerBox::SetGripsKind(int index, std::uint8_t kind)
{
    if (index < 0 || index >= GripsCount())
        return;
    grips_[static_cast<std::size_t>(index)].Kind = kind;
    Update();
}

double TRulerBox::GripsMin(int index) const
{
    return index >= 0 && index < GripsCount() ? grips_[static_cast<std::size_t>(index)].Min : 0.0;
}

double TRulerBox::GripsMax(int index) const
{
    return index >= 0 && index < GripsCount() ? grips_[static_cast<std::size_t>(index)].Max : 0.0;
}

// ---- Geometry

int TRulerBox::GetRulerSize() const
{
    // With the ruler off the size is 0 and the grips get the whole depth. A horizontal ruler
    // follows the font: a height of 16 gives 27 + 3 = 30 pixels. A vertical one takes the width
    // that maxGripHeight_ leaves.
    if (!ruler_)
        return 0;
    if (rulerDir_ == rdHorizontal)
        return static_cast<int>(BoxFontHeight(font()) * 1.7) + 3;
    return picture_->Width() - maxGripHeight_;
}

double TRulerBox::VisibleUnits() const
{
    return Length() / dotPerUnit_;
}

int TRulerBox::GetGripPixelPos(int index) const
{
    // The distance from the view's start is scaled and rounded to a pixel. The result may lie
    // outside the picture when the grip is scrolled out of view.
    const int p = static_cast<int>(Round((GripsPos(index) - viewPos_) * dotPerUnit_));
    return inverted_ ? Length() - p : p;
}

// Builds the outline in two neutral directions, along the ruler and across it, and swaps them to x
// and y only at the end, so each shape is written once for both orientations. DrawGrips and
// GetGripRect both use it, which keeps the clickable area in line with the drawing.
std::vector<QPoint> TRulerBox::GripPolygon(int index) const
{
    const int b = GetGripPixelPos(index);
    const int across = (rulerDir_ == rdHorizontal ? picture_->Height() : picture_->Width()) - 1;
    const int rulerSize = GetRulerSize();
    int base, tip, m3, m4;
    // The tip touches the ruler and the base lies at the far edge. With across 39 and a ruler of
    // 15, gdUp gives base 39, tip 15, m3 23 and m4 27; otherwise base is 0, tip 24, m3 16 and m4
    // 12, the same shape mirrored.
    if (gripsDir_ == gdUp) {
        base = across;
        tip = rulerSize;
        m3 = tip + (base - tip) / 3;
        m4 = tip + (base - tip) / 2;
    } else {
        base = 0;
        tip = across - rulerSize;
        m3 = base + ((tip - base) / 3) * 2;
        m4 = base + (tip - base) / 2;
    }
    // Half and quarter of the base width, in whole pixels: a base of 10 gives 5 and 2.
    const int h = gripBaseDim_ / 2;
    const int q = gripBaseDim_ / 4;
    std::vector<std::pair<int, int>> points;
    switch (GripsKind(index)) {
    case 1: points = {{b - h, base}, {b, base}, {b, tip}}; break;
    case 2: points = {{b, base}, {b + h, base}, {b, tip}}; break;
    case 3:
        points = {{b - q, base}, {b + q, base}, {b + q, m3}, {b + h, m3}, {b, tip}, {b - h, m3}, {b - q, m3}};
        break;
    case 4: points = {{b - h, base}, {b + h, base}, {b + h, m4}, {b, tip}, {b - h, m4}}; break;
    // Any kind without a case of its own is drawn as a plain triangle.
    default: points = {{b - h, base}, {b + h, base}, {b, tip}}; break;
    }
    std::vector<QPoint> polygon;
    for (const auto& [along, cross] : points)
        polygon.push_back(rulerDir_ == rdHorizontal ? QPoint(along, cross) : QPoint(cross, along));
    return polygon;
}

QRect TRulerBox::GetGripRect(int index) const
{
    const std::vector<QPoint> polygon = GripPolygon(index);
    int left = polygon[0].x(), right = left, top = polygon[0].y(), bottom = top;
    for (const QPoint& p : polygon) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // One pixel wider and higher than the extreme points: both ends are inside.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

int TRulerBox::GetGripAt(int x, int y) const
{
    // Searched from the last grip to the first, because later grips are drawn over earlier ones
    // and the one on top should be hit. The test uses the bounding rectangle, so the corners
    // beside a triangle count too.
    for (int i = GripsCount() - 1; i >= 0; --i)
        if (GetGripRect(i).contains(x, y))
            return i;
    return -1;
}

void TRulerBox::ClampGrip(int index)
{
    const TRulerGrip& grip = grips_[static_cast<std::size_t>(index)];
    // Equal or reversed limits mean that the grip is not limited.
    if (grip.Max <= grip.Min)
        return;
    if (grip.Pos < grip.Min)
        SetGripsPos(index, grip.Min);
    else if (grip.Pos > grip.Max)
        SetGripsPos(index, grip.Max);
}

void TRulerBox::ClampView()
{
    // An empty or reversed range leaves the view free.
    if (viewMin_ >= viewMax_)
        return;
    if (viewPos_ < viewMin_) {
        viewPos_ = viewMin_;
        return;
    }
    const double visible = VisibleUnits();
    // Keeps the end of the range from moving inside the view: with a maximum of 100 and 40 units
    // visible, a view at 80 goes back to 60.
    if (viewPos_ > viewMax_ - visible)
        viewPos_ = std::max(viewMax_ - visible, 0.0);
}

// ---- Drawing

void TRulerBox::Update()
{
    if (picture_->Width() != width() || picture_->Height() != height()) {
        // Drawing still pending on the old bitmap is finished before the bitmap changes size.
        picture_->Canvas().FinishDrawing();
        picture_->SetSize(width(), height());
    }
    // The scale is made to fit the whole range: 300 pixels for 0 to 100 give 3 dots per unit.
    // Equal limits are skipped, as they would divide by zero. The clamp follows because the number
    // of visible units has changed.
    if (fitInView_ && viewMax_ != viewMin_) {
        dotPerUnit_ = Length() / (viewMax_ - viewMin_);
        ClampView();
    }
    RasterCanvas& canvas = picture_->Canvas();
    canvas.BeginDraw();
    // The grips come first, so the ruler's background covers whatever of them reaches into its
    // strip.
    DrawGrips();
    DrawRuler();
    canvas.EndDraw();
    update();
}

void TRulerBox::DrawGrips()
{
    RasterCanvas& canvas = picture_->Canvas();
    const int w = picture_->Width(), h = picture_->Height(), r = GetRulerSize();
    canvas.Brush = {background_, bsSolid};
    if (rulerDir_ == rdHorizontal) {
        if (gripsDir_ == gdUp)
            canvas.FillRect(0, r, w, h);
        else
            canvas.FillRect(0, 0, w, h - r);
    } else {
        if (gripsDir_ == gdUp)
            canvas.FillRect(r, 0, w, h);
        else
            canvas.FillRect(0, 0, w - r, h);
    }
    canvas.Pen = {kBlack, 1, psSolid, pmCopy};
    for (int i = 0; i < GripsCount(); ++i) {
        const std::vector<QPoint> polygon = GripPolygon(i);
        canvas.Brush = {grips_[static_cast<std::size_t>(i)].Color, bsSolid};
        canvas.Polygon(polygon.data(), static_cast<int>(polygon.size()));
    }
}

QString TRulerBox::LabelText(double value) const
{
    if (hexLabels_) {
        // Hexadecimal labels drop the fraction and carry the sign in front: 26.9 gives "1A" and
        // -26.9 gives "-1A".
        const auto whole = static_cast<long long>(std::trunc(std::abs(value)));
        const QString digits = QString::number(whole, 16).toUpper();
        return value < 0 ? QStringLiteral("-") + digits : digits;
    }
    // Rounded to three decimals, which hides the small errors of the tick arithmetic: 2.0004 is
    // shown as 2.
    double shown = static_cast<double>(Round(value * 1000)) / 1000;
    if (shown == 0)
        shown = 0;  // no "-0"
    return QString::number(shown, 'g', 15);
}

void TRulerBox::DrawTicks(double frequency, int length, bool labelled)
{
    // Zero or negative steps would divide by zero or run the wrong way, so no ticks are drawn for
    // them.
    if (frequency <= 0 || dotPerUnit_ <= 0)
        return;
    RasterCanvas& canvas = picture_->Canvas();
    const int w = picture_->Width(), h = picture_->Height(), r = GetRulerSize();
    const int along = Length();
    // Two ticks more than fit, for the partial steps at both ends: 300 pixels at 3 dots per unit
    // and a step of 10 hold 10 steps, so 12 ticks are tried.
    const long long count = static_cast<long long>(along / dotPerUnit_ / frequency) + 2;
    // The multiple of the step next to the view's start, towards zero. A view at 25 with a step of
    // 10 starts at 20, just off the ruler; a view at -25 starts at -20.
    const double first = viewPos_ - frequency * (viewPos_ / frequency - std::trunc(viewPos_ / frequency));
    const int fontHeight = BoxFontHeight(canvas.Font);
    for (long long i = 0; i < count; ++i) {
        // Computed from the index and not by repeated adding, so rounding errors do not build up
        // along the ruler.
        const double value = first + static_cast<double>(i) * frequency;
        int p = static_cast<int>(Round((value - viewPos_) * dotPerUnit_));
        if (inverted_)
            p = along - p;
        if (rulerDir_ == rdHorizontal) {
            const int edge = gripsDir_ == gdUp ? r : h - r;
            canvas.MoveTo(p, edge);
            canvas.LineTo(p, gripsDir_ == gdUp ? edge - length : edge + length);
        } else {
            const int edge = gripsDir_ == gdUp ? r : w - r;
            canvas.MoveTo(edge, p);
            canvas.LineTo(gripsDir_ == gdUp ? edge - length : edge + length, p);
        }
        // A label is drawn only for a tick on the ruler: the label of a tick past either end would show cut, as
        // another number ("25" for 256).
        if (!labelled || p < 0 || p > along)
            continue;
        const QString text = LabelText(value);
        const QSize extent = canvas.TextExtent(text);
        // The label's start along the ruler, centred on its tick and kept whole inside the picture at either end, so
        // that the first and last value can be read.
        const int start = std::max(0, std::min(p - extent.width() / 2, along - extent.width()));
        if (rulerDir_ == rdHorizontal) {
            canvas.TextOut(start, gripsDir_ == gdUp ? 0 : h - fontHeight, text);
            continue;
        }
        // Turned a quarter: reading upwards beside a ruler on the left, downwards beside one on the right, each centred
        // on its tick.
        canvas.BeginDraw();
        if (canvas.CanPaint()) {
            QPainter& painter = canvas.Painter();
            painter.save();
            QFont turned = canvas.Font;
            turned.setFixedPitch(true);
            painter.setFont(turned);
            painter.setPen(QtColour(canvas.FontColor));
            if (gripsDir_ == gdUp) {
                // Centred on the tick, as beside a ruler on the right.
                painter.translate(0, start + extent.width());
                painter.rotate(-90);
            } else {
                painter.translate(w, start);
                painter.rotate(90);
            }
            painter.drawText(QPointF(0, QFontMetrics(turned).ascent()), text);
            painter.restore();
        }
        canvas.EndDraw();
    }
}

void TRulerBox::DrawRuler()
{
    if (!ruler_)
        return;
    RasterCanvas& canvas = picture_->Canvas();
    const int w = picture_->Width(), h = picture_->Height(), r = GetRulerSize();
    canvas.Brush = {rulerColor_, bsSolid};
    if (rulerDir_ == rdHorizontal) {
        if (gripsDir_ == gdUp)
            canvas.FillRect(0, 0, w, r + 1);
        else
            canvas.FillRect(0, h - r, w, h);
    } else {
        if (gripsDir_ == gdUp)
            canvas.FillRect(0, 0, r, h);
        else
            canvas.FillRect(w - r, 0, w, h);
    }
    // The font and its colour are set before the ticks, as DrawTicks takes them from the canvas.
    // The clear brush set below keeps later drawing from using the ruler's fill.
    canvas.Font = font();
    canvas.FontColor = BoxTextColour(*this);
    canvas.Pen = {canvas.FontColor, 1, psSolid, pmCopy};
    canvas.Brush.Style = bsClear;
    // The unlabelled ticks are a quarter of the ruler deep, the labelled ones half. The labelled
    // ones come second and so lie on top where both fall on the same place.
    DrawTicks(frequency_, r / 4, false);
    DrawTicks(labelFreq_, r / 2, true);
}

void TRulerBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Picture());
}

void TRulerBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (picture_->Width() != width() || picture_->Height() != height())
        Update();
}

void TRulerBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange && !grips_.empty())
        Update();
}

// ---- Mouse

void TRulerBox::Press(QMouseEvent* event, bool doubleClick)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    // The press point is kept for two uses: the offset between pointer and grip during a drag, and
    // the test for a click on release.
    pressPoint_ = at;
    pressedGrip_ = GetGripAt(at.x(), at.y());
    if (pressedGrip_ >= 0) {
        if (doubleClick && OnRulerGripDblClick)
            OnRulerGripDblClick(*this, pressedGrip_);
        // Read after the double-click handler, so a position set there is the one a drag starts
        // from.
        gripPixelAtPress_ = GetGripPixelPos(pressedGrip_);
    } else if (OnRulerClick) {
        OnRulerClick(*this, PixelToValue(Along(at)));
    }
}

void TRulerBox::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    Press(event, false);
    // Set for any button, so that mouseDoubleClickEvent can tell whether a plain press came just
    // before it.
    pressedSinceRelease_ = true;
}

void TRulerBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click comes as this event in place of a press (and, from some sources, after a
    // plain press as well). Either way it counts once, as a double click.
    if (!pressedSinceRelease_) {
        Press(event, true);
        pressedSinceRelease_ = true;
    } else if (event->button() == Qt::LeftButton && pressedGrip_ >= 0 && OnRulerGripDblClick) {
        OnRulerGripDblClick(*this, pressedGrip_);
    }
}

void TRulerBox::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (pressedGrip_ < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    const int c = Along(event->position().toPoint());
    const int length = Length();
    if (c >= 0 && c < length) {
        scrollTimer_.stop();
        scrollSide_ = 0;
        // The grip keeps the distance at which it was grabbed: picked up at 103 with its centre at
        // 100, it goes to 147 when the pointer reaches 150.
        const int pixel = c + (gripPixelAtPress_ - Along(pressPoint_));
        SetGripsPos(pressedGrip_, PixelToValue(pixel));
        return;
    }
    const int side = c < 0 ? -1 : 1;
    // The first step past an end is made at once and the timer makes the rest. Further moves on
    // the same side do nothing, so shaking the mouse does not speed up the scrolling.
    if (side != scrollSide_ || !scrollTimer_.isActive()) {
        scrollSide_ = side;
        ScrollStepOnce();
        scrollTimer_.start();
    }
}

void TRulerBox::ScrollStepOnce()
{
    // The timer stops itself when there is no grip, no side or no usable scale; the last would
    // divide by zero below.
    if (pressedGrip_ < 0 || scrollSide_ == 0 || dotPerUnit_ <= 0) {
        scrollTimer_.stop();
        return;
    }
    const int length = Length();
    // The grip is held at the edge the pointer passed, keeping the offset it was grabbed by.
    const int held = (scrollSide_ < 0 ? 0 : length - 1) + (gripPixelAtPress_ - Along(pressPoint_));
    // Past the start of a ruler that runs backwards the values grow.
    const int towards = inverted_ ? -scrollSide_ : scrollSide_;
    const double step = ScrollStep / dotPerUnit_ * towards;
    // Worked out while viewPos_ still has its old value. Adding the step once gives the value
    // under the held pixel after the scroll; with viewPos_ moved first, the step would count
    // twice.
    const double value = PixelToValue(held) + step;
    viewPos_ += step;
    grips_[static_cast<std::size_t>(pressedGrip_)].Pos = value;
    // The grip and the view are limited separately, so the grip can stop at its own limit while
    // the view still moves.
    ClampGrip(pressedGrip_);
    ClampView();
    Update();
    if (OnRulerPosChange)
        OnRulerPosChange(*this, pressedGrip_);
}

void TRulerBox::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    pressedSinceRelease_ = false;
    scrollTimer_.stop();
    scrollSide_ = 0;
    if (event->button() != Qt::LeftButton)
        return;
    // The grip is released before the handler runs, so pressedGrip_ already says that no drag is
    // active.
    const int grip = pressedGrip_;
    pressedGrip_ = -1;
    // It counts as a click only if the pointer is released on the very pixel where it was pressed.
    if (grip >= 0 && event->position().toPoint() == pressPoint_ && OnRulerGripClick)
        OnRulerGripClick(*this, grip);
}
