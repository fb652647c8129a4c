/*
 * Draws the level counts of an attached component's bitmap into a private picture and copies that
 * picture to the screen. Update does all the drawing in one pass: it reserves room for the ramp
 * and the labels first, and the graph gets what is left of area and graphWidth, so the order of
 * its steps decides the layout. The setters here that affect the look store a changed value and
 * call Update. Painting goes through Picture, which redraws first when the size no longer matches.
 * The component is not owned; a free notification clears the pointer when it goes.
 */
#include "ui/imaging/histogram_box.h"

#include "imaging/bitmap.h"
#include "imaging/number_helpers.h"
#include "imaging/processing_component.h"
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"
#include "ui/imaging/box_fonts.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// The lowest byte holds red and the third byte blue, the reverse of the usual RRGGBB notation. The
// green is drawn at half intensity.
constexpr TColor kRed = 0x0000FF;
constexpr TColor kGreen = 0x008000;
constexpr TColor kBlue = 0xFF0000;

}  // namespace

THistogramBox::THistogramBox(QWidget* parent) : QWidget(parent), picture_(std::make_unique<RasterImage>())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    picture_->SetBits(24);
    resize(256, 105);
    // The resize above sends no event while the box is hidden, so the picture gets its size by
    // hand.
    picture_->SetSize(width(), height());
    setFont(DefaultBoxFont());
    Update();
}

THistogramBox::~THistogramBox()
{
    // Without this the component would later notify a box that no longer exists.
    if (proc_ != nullptr)
        proc_->RemoveFreeNotification(*this);
}

const QImage& THistogramBox::Picture() const
{
    // A hidden box is resized without a resize event; it is drawn at its new size when it is next looked at.
    if (picture_->Width() != width() || picture_->Height() != height())
        const_cast<THistogramBox*>(this)->Update();
    // Ends any drawing still open on the canvas, so that the image returned holds all of it.
    picture_->Canvas().FinishDrawing();
    return picture_->Image();
}

void THistogramBox::SetAttachedPictavoProc(TPictavoProc* proc)
{
    if (proc == proc_)
        return;
    // The old component must drop this box before the pointer changes, or it would keep a
    // registration that nothing here could withdraw. The new picture is not drawn until Update is
    // called.
    if (proc_ != nullptr)
        proc_->RemoveFreeNotification(*this);
    proc_ = proc;
    if (proc_ != nullptr)
        proc_->FreeNotification(*this);
}

// Compares addresses first, so a late notice from a component already replaced leaves the current
// one attached. The last drawn graph stays visible until the next Update.
void THistogramBox::ProcessingComponentGone(TPictavoProc& component)
{
    if (&component == proc_)
        proc_ = nullptr;
}

void THistogramBox::SetBackground(TColor colour)
{
    if (colour == background_)
        return;
    background_ = colour;
    Update();
}

void THistogramBox::SetHistogramKind(std::uint8_t kind)
{
    if (kind == kind_)
        return;
    kind_ = kind;
    Update();
}

void THistogramBox::SetLabels(std::uint8_t labels)
{
    if (labels == labels_)
        return;
    labels_ = labels;
    Update();
}

void THistogramBox::SetCompBar(bool on)
{
    if (on == compBar_)
        return;
    compBar_ = on;
    Update();
}

void THistogramBox::SetHistogramStyle(THistogramStyle style)
{
    if (style == style_)
        return;
    style_ = style;
    Update();
}

void THistogramBox::Update()
{
    // The canvas must have finished with the picture before its size changes.
    if (picture_->Width() != width() || picture_->Height() != height()) {
        picture_->Canvas().FinishDrawing();
        picture_->SetSize(width(), height());
    }
    RasterCanvas& canvas = picture_->Canvas();
    canvas.BeginDraw();
    canvas.Brush = {background_, bsSolid};
    canvas.Pen = {background_, 1, psSolid, pmCopy};
    canvas.FillRect(0, 0, picture_->Width(), picture_->Height());
    // With no component or an empty bitmap the box stays plain background; each early return still
    // ends the drawing and asks for a repaint.
    TPVBitmap* bitmap = proc_ != nullptr ? proc_->WorkBitmap() : nullptr;
    if (bitmap == nullptr || bitmap->IsEmpty()) {
        canvas.EndDraw();
        update();
        return;
    }
    TPVHistogram histogram;
    proc_->GetHistogram(histogram);
    const int n = static_cast<int>(histogram.size());
    // All drawn channels share one scale, the highest count among them, so their heights can be
    // compared. Channels that are switched off do not count; with none on, max stays 0 and the
    // division by it below is never reached.
    std::uint32_t max = 0;
    for (const TPVHistogramItem& item : histogram) {
        if (kind_ & hkRed)
            max = std::max(max, item.R);
        if (kind_ & hkGreen)
            max = std::max(max, item.G);
        if (kind_ & hkBlue)
            max = std::max(max, item.B);
        if (kind_ & hkGray)
            max = std::max(max, item.Gray);
    }
    if (n == 0 || max == 0) {
        canvas.EndDraw();
        update();
        return;
    }

    const int fontHeight = BoxFontHeight(font());
    int area = picture_->Height();
    int graphWidth = picture_->Width();
    const int rampHeight = static_cast<int>(fontHeight * 1.2);
    if (compBar_)
        area -= rampHeight + 2;
    int x0 = 0;
    canvas.Font = font();
    canvas.FontColor = BoxTextColour(*this);
    if (labels_ & hlVertical) {
        // The label column is as wide as the greatest count possible, that of a picture in one
        // single level, so the graph does not shift as the counts change. A 640 x 480 picture
        // reserves room for "307200". The product is taken in long long so that it cannot overflow
        // an int.
        const long long largest = static_cast<long long>(bitmap->GetWidth()) * bitmap->GetHeight();
        const int labelWidth = canvas.TextExtent(QString::number(largest)).width();
        canvas.TextOut(0, 0, QString::number(max));
        canvas.TextOut(0, area / 2, QString::number(max / 2));
        canvas.Pen.Color = canvas.FontColor;
        x0 = labelWidth + 2;
        graphWidth -= x0;
    }
    if (labels_ & hlHorizontal) {
        // Four labels stand at the quarters and the last level is aligned to the right edge. With
        // 256 levels and a graph 200 wide, 0, 64, 128 and 192 start at 0, 50, 100 and 150 from x0,
        // and 255 ends at the right.
        const int step = n / 4;
        const int y = area - fontHeight - 1;
        for (int i = 0; i < 4; ++i)
            canvas.TextOut(x0 + static_cast<int>(Round(static_cast<double>(i) * step / n * graphWidth)), y,
                           QString::number(i * step));
        const QString last = QString::number(n - 1);
        canvas.TextOut(x0 + graphWidth - canvas.TextExtent(last).width(), y, last);
        area -= canvas.TextExtent(last).height() + 2;
        canvas.MoveTo(x0 - 1, 0);
        canvas.LineTo(x0 - 1, area);
        canvas.LineTo(x0 + graphWidth, area);
    }
    histogramXPos_ = x() + x0;

    if (compBar_ && graphWidth > 0) {
        // Grey switches on all three components, which makes the ramp run from black to white
        // whatever else is drawn.
        const bool red = kind_ & (hkRed | hkGray), green = kind_ & (hkGreen | hkGray), blue = kind_ & (hkBlue | hkGray);
        // The ramp is written straight into the pixel rows, so canvas drawing is closed before it
        // and opened again after it.
        canvas.FinishDrawing();
        for (int d = 0; d < graphWidth; ++d) {
            // The cap matters on wide graphs: at 1000 columns the last one gives 255.7, which
            // rounds to 256 and would wrap to 0 in a byte.
            const auto level =
                static_cast<std::uint8_t>(std::min<long long>(Round(static_cast<double>(d) / graphWidth * 256), 255));
            const TRGB colour = CreateRGB(red ? level : 0, green ? level : 0, blue ? level : 0);
            for (int y = std::max(picture_->Height() - rampHeight, 0); y < picture_->Height(); ++y) {
                const int x = x0 + d;
                if (x >= 0 && x < picture_->Width())
                    reinterpret_cast<TRGB*>(picture_->Row(y))[x] = colour;
            }
        }
        canvas.BeginDraw();
    }

    // The pointer to member lets one loop read any of the four counts.
    struct Channel {
        std::uint8_t bit;
        TColor colour;
        std::uint32_t TPVHistogramItem::*count;
    };
    // Later entries are drawn over earlier ones, so grey ends on top.
    const Channel channels[] = {{hkRed, kRed, &TPVHistogramItem::R},
                                {hkGreen, kGreen, &TPVHistogramItem::G},
                                {hkBlue, kBlue, &TPVHistogramItem::B},
                                {hkGray, grayColor_, &TPVHistogramItem::Gray}};
    for (const Channel& channel : channels) {
        if (!(kind_ & channel.bit) || graphWidth <= 0)
            continue;
        canvas.Pen = {channel.colour, 1, psSolid, pmCopy};
        std::vector<QPoint> line;
        if (style_ == hsLines)
            line.emplace_back(x0, area - 1);
        for (int c = 0; c < graphWidth; ++c) {
            // Maps a column to a level. With 256 levels, column 10 of 128 shows level 20 and the
            // odd levels are skipped; at 512 columns each level fills two.
            const std::uint32_t count =
                histogram[static_cast<std::size_t>(static_cast<long long>(n) * c / graphWidth)].*channel.count;
            // A count of 50 with a max of 200 and an area of 80 gives a height of 20.
            const double share = static_cast<double>(count) / max * area;
            if (style_ == hsBars) {
                int h = static_cast<int>(Round(share));
                // A level that occurs at all keeps a visible bar, even where its share rounds to
                // 0.
                if (count > 0)
                    h = std::max(h, 1);
                canvas.MoveTo(x0 + c, area - 1);
                canvas.LineTo(x0 + c, area - 1 - h);
            } else {
                line.emplace_back(x0 + c, area - static_cast<int>(Round(share)));
            }
        }
        if (style_ == hsLines)
            canvas.Polyline(line.data(), static_cast<int>(line.size()));
    }
    canvas.EndDraw();
    update();
}

void THistogramBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Picture());
}

void THistogramBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (picture_->Width() != width() || picture_->Height() != height())
        Update();
}

// The label sizes, and with them the room left for the graph, depend on the font.
void THistogramBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Update();
}
