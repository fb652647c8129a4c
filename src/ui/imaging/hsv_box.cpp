/*
 * Lets the user pick a colour from a saturation and value square and a hue bar beside it, both
 * drawn into a private picture. The current hue, saturation and value are shown by marks that
 * invert the pixels below, so drawing a mark a second time at the same place removes it. Code that
 * changes one of the three therefore calls DrawIndicators before the change and again after it.
 * Mouse presses and drags reach PickAt, which turns a position into new values and reports them
 * through OnChange; the setters do not call it.
 */
#include "ui/imaging/hsv_box.h"

#include "imaging/colour_models.h"
#include "imaging/number_helpers.h"
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

/// The system colour of button faces.
constexpr TColor kButtonFace = 0xFF00000F;

}  // namespace

THSVBox::THSVBox(QWidget* parent) : QWidget(parent), picture_(std::make_unique<RasterImage>()), background_(kButtonFace)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    picture_->SetBits(24);
    resize(105, 105);
    picture_->SetSize(width(), height());
    ComputeColour();
    RedrawAll();
}

THSVBox::~THSVBox() = default;

const QImage& THSVBox::Picture() const
{
    // A hidden box is resized without a resize event; it is drawn at its new size when it is next looked at.
    if (picture_->Width() != width() || picture_->Height() != height())
        const_cast<THSVBox*>(this)->RedrawAll();
    picture_->Canvas().FinishDrawing();
    return picture_->Image();
}

// The old contents no longer fit after this, so the caller has to repaint everything, as RedrawAll
// does.
void THSVBox::FollowSize()
{
    if (picture_->Width() == width() && picture_->Height() == height())
        return;
    picture_->Canvas().FinishDrawing();
    picture_->SetSize(width(), height());
}

// What the gap and the hue bar leave over: a picture 105 wide with a gap of 5 and a bar of 20
// leaves 80. The result is zero or negative in a narrow box, so callers must check it.
int THSVBox::SquareWidth() const
{
    return picture_->Width() - barsDistance_ - hueBarWidth_;
}

void THSVBox::ComputeColour()
{
    HSV2RGB(colour_, hue_, sat_, val_);
}

// Saturation grows to the right and value grows upwards, both at the current hue. Truncation keeps
// them within 0 to 99: at a height of 100 the top row has value 99 and the bottom row 0. It paints
// over any mark in the square, so the marks must be drawn again afterwards.
void THSVBox::DrawSatValArea()
{
    const int squareWidth = SquareWidth();
    const int h = picture_->Height();
    if (squareWidth < 1 || h < 1)
        return;
    picture_->Canvas().FinishDrawing();
    const float valueStep = 100.0f / static_cast<float>(h);
    const float satStep = 100.0f / static_cast<float>(squareWidth);
    for (int y = 0; y < h; ++y) {
        const int value = static_cast<int>(static_cast<float>(h - 1 - y) * valueStep);
        auto* row = reinterpret_cast<TRGB*>(picture_->Row(y));
        for (int d = 0; d < squareWidth; ++d)
            HSV2RGB(row[d], hue_, static_cast<int>(static_cast<float>(d) * satStep), value);
    }
}

// Fills the gap and the bar, with hue 0 at the bottom; at a height of 100 the top row has hue 356.
// It does not depend on the current hue, so a hue change needs no repaint here. The limits at 0
// keep the writes inside the row when the box is narrower than gap and bar.
void THSVBox::DrawHueBar()
{
    const int w = picture_->Width();
    const int h = picture_->Height();
    const int gapStart = std::max(SquareWidth(), 0);
    const int barStart = std::max(SquareWidth() + barsDistance_, 0);
    if (h < 1)
        return;
    picture_->Canvas().FinishDrawing();
    const TRGB gap = TColorToRGB(background_);
    for (int y = 0; y < h; ++y) {
        const int k = h - 1 - y;
        auto* row = reinterpret_cast<TRGB*>(picture_->Row(y));
        for (int x = gapStart; x < std::min(barStart, w); ++x)
            row[x] = gap;
        TRGB hue{};
        HSV2RGB(hue, static_cast<int>(static_cast<double>(k) * (360.0 / h)), 99, 99);
        for (int x = barStart; x < w; ++x)
            row[x] = hue;
    }
}

// Draws or removes the marks, depending on whether they are there already. The second call must
// see the same hue, saturation, value and layout as the first, or a stray outline stays behind.
void THSVBox::DrawIndicators()
{
    const int squareWidth = SquareWidth();
    const int h = picture_->Height();
    if (squareWidth < 2 || h <= 1)
        return;
    RasterCanvas& canvas = picture_->Canvas();
    canvas.Pen = {0, 1, psSolid, pmNot};
    // Only the outlines are inverted; the colours inside stay visible.
    canvas.Brush.Style = bsClear;
    // Hue 359 lies on the top row and hue 0 on the bottom one: at a height of 101, hue 0 gives
    // 99.7, rounded to row 100.
    const int hueY = static_cast<int>(Round((h - 1) * (359 - hue_) / 360.0));
    canvas.Rectangle(squareWidth + barsDistance_, hueY - 2, picture_->Width(), hueY + 2);
    const int x = static_cast<int>(Round(sat_ / 99.0 * (squareWidth - 1)));
    const int y = h - 1 - static_cast<int>(Round((h - 1) * val_ / 99.0));
    canvas.Rectangle(x - 3, y - 3, x + 3, y + 3);
    canvas.FinishDrawing();
}

// No old marks need removing here, because the bar, gap and square are painted over completely.
// The marks come last, on top of them.
void THSVBox::RedrawAll()
{
    FollowSize();
    DrawHueBar();
    DrawSatValArea();
    DrawIndicators();
    update();
}

void THSVBox::SetHue(int hue)
{
    hue = std::clamp(hue, 0, 359);
    // Removes the marks while hue_ still holds the old value. Repainting the square alone would
    // not do, since the mark on the hue bar lies outside it.
    DrawIndicators();
    const bool changed = hue != hue_;
    hue_ = hue;
    ComputeColour();
    if (changed)
        DrawSatValArea();
    DrawIndicators();
    update();
}

// The square shows every saturation and value of the hue already, so only the mark moves.
void THSVBox::SetSat(int sat)
{
    DrawIndicators();
    sat_ = std::clamp(sat, 0, 99);
    ComputeColour();
    DrawIndicators();
    update();
}

void THSVBox::SetVal(int val)
{
    DrawIndicators();
    val_ = std::clamp(val, 0, 99);
    ComputeColour();
    DrawIndicators();
    update();
}

// Keeps the given colour exactly instead of computing it back from the rounded hue, saturation and
// value. The packed number has red in the high byte: 255, 128, 0 becomes 0xFF8000.
void THSVBox::SetRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    DrawIndicators();
    colour_ = CreateRGB(red, green, blue);
    RGB2HSV(hue_, sat_, val_, static_cast<std::uint32_t>(red) << 16 | green << 8 | blue);
    DrawSatValArea();
    DrawIndicators();
    update();
}

void THSVBox::SetBackground(TColor colour)
{
    background_ = colour;
    RedrawAll();
}

void THSVBox::SetHueBarWidth(int width)
{
    if (width < 0)
        return;
    hueBarWidth_ = width;
    RedrawAll();
}

void THSVBox::SetBarsDistance(int distance)
{
    if (distance < 0)
        return;
    barsDistance_ = distance;
    RedrawAll();
}

// Expects a y within the picture. In a square 100 wide and high, x 50 and y 99 give saturation 50
// and value 0; on the bar, y 0 gives hue 359. A point in the gap changes nothing and leaves the
// marks alone.
void THSVBox::PickAt(int x, int y)
{
    const int squareWidth = SquareWidth();
    if (squareWidth < 2)
        return;
    const int h = picture_->Height();
    // A box one pixel high has only its top row, which is the highest value and hue.
    const double down = h > 1 ? static_cast<double>(y) / (h - 1) : 0.0;
    if (x < squareWidth) {
        DrawIndicators();
        sat_ = static_cast<int>(Round(static_cast<double>(x) / (squareWidth - 1) * 99));
        val_ = 99 - static_cast<int>(Round(down * 99));
    } else if (x >= squareWidth + barsDistance_) {
        DrawIndicators();
        hue_ = 359 - static_cast<int>(Round(down * 359));
        DrawSatValArea();
    } else {
        return;
    }
    // Comes before OnChange, so that a handler finds the colour matching the new values.
    ComputeColour();
    if (OnChange)
        OnChange(*this);
    DrawIndicators();
    update();
}

void THSVBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Picture());
}

void THSVBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (picture_->Width() != width() || picture_->Height() != height())
        RedrawAll();
}

void THSVBox::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || SquareWidth() < 1)
        return;
    const QPoint at = event->position().toPoint();
    if (at.x() < SquareWidth()) {
        // Remembers where the press began: 1 for the square, 2 for the hue bar, 0 for the gap. A
        // drag stays with that part even when the pointer leaves it.
        mouseArea_ = 1;
        PickAt(at.x(), at.y());
    } else if (at.x() >= SquareWidth() + barsDistance_) {
        mouseArea_ = 2;
        PickAt(at.x(), at.y());
    } else {
        mouseArea_ = 0;
    }
}

void THSVBox::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    // Without mouse tracking, moves arrive only while a button holds the mouse: the box has it captured.
    if (mouseArea_ == 0 || event->buttons() == Qt::NoButton)
        return;
    const QPoint at = event->position().toPoint();
    int x = std::max(at.x(), 0);
    const int y = std::clamp(at.y(), 0, std::max(picture_->Height() - 1, 0));
    // With a square 80 wide, a drag to x 95 counts as 79, which is full saturation. For the bar,
    // the inner maximum keeps the upper limit from falling below the lower one, which std::clamp
    // requires.
    if (mouseArea_ == 1)
        x = std::min(x, SquareWidth() - 1);
    else
        x = std::clamp(x, SquareWidth() + barsDistance_,
                       std::max(picture_->Width() - 1, SquareWidth() + barsDistance_));
    PickAt(x, y);
}

void THSVBox::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    mouseArea_ = 0;
}
