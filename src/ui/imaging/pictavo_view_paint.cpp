#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/library_definitions.h"
#include "imaging/number_helpers.h"
#include "imaging/raster_image.h"
#include "imaging/row_bands.h"
#include "imaging/text_labels.h"
#include "ui/imaging/pictavo_view.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

int RoundInt(double value)
{
    return static_cast<int>(Round(value));
}

// The library's release date, as the version text shows it.
constexpr int kVersionDate[3] = {2026, 12, 30};

std::array<int, 4> ToClip(const QRect& r)
{
    return {r.left(), r.top(), r.right(), r.bottom()};
}

QRect FromClip(const std::array<int, 4>& c)
{
    return QRect(QPoint(c[0], c[1]), QPoint(c[2], c[3]));
}

// Copies area of the 24-bit back buffer to the same place of the screen's picture when the painter writes one to one
// into a 32-bit picture in memory, as it does on the usual screens: the same bytes as the painter's drawImage, made on
// all cores where the painter converts on one, and only inside what the paint may touch. False when the painter draws
// elsewhere (a scaled screen, a printer, a picture of another format); the painter then copies it.
bool CopyToScreenPicture(QPainter& painter, TPVBitmap& backBitmap, const QImage& back, const QRect& area)
{
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || back.format() != QImage::Format_BGR888)
        return false;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return false;
    // A shared picture would be copied by bits() and the painter would go on drawing into the old one.
    auto& screen = *static_cast<QImage*>(device);
    const QImage::Format format = screen.format();
    if (!screen.isDetached() || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
                                 format != QImage::Format_ARGB32_Premultiplied))
        return false;
    const QTransform transform = painter.deviceTransform();
    const int dx = static_cast<int>(transform.dx()), dy = static_cast<int>(transform.dy());
    if (transform.type() > QTransform::TxTranslate || dx != transform.dx() || dy != transform.dy() ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1)
        return false;
    const QRect target = area.intersected(back.rect()).translated(dx, dy).intersected(screen.rect());
    const QRegion clip = engine->systemClip();
    const QRegion parts = clip.isEmpty() ? QRegion(target) : clip.intersected(target);
    std::uint8_t* const bits = screen.bits();
    const qsizetype screenLine = screen.bytesPerLine();
    for (const QRect& part : parts) {
        const int left = part.left(), width = part.width(), top = part.top();
        ShareRowsOut(backBitmap, backBitmap, part.height(), 64, [&](int first, int end) {
            for (int y = top + first; y < top + end; ++y) {
                const std::uint8_t* from = back.constScanLine(y - dy) + 3 * static_cast<qsizetype>(left - dx);
                auto* to = reinterpret_cast<std::uint32_t*>(bits + y * screenLine) + left;
                int x = 0;
                // Four pixels from three words: b0 g0 r0 b1 | g1 r1 b2 g2 | r2 b3 g3 r3.
                for (; x + 4 <= width; x += 4, from += 12) {
                    std::uint32_t w[3];
                    std::memcpy(w, from, sizeof w);
                    to[x] = 0xFF000000u | w[0];
                    to[x + 1] = 0xFF000000u | w[0] >> 24 | w[1] << 8;
                    to[x + 2] = 0xFF000000u | w[1] >> 16 | w[2] << 16;
                    to[x + 3] = 0xFF000000u | w[2] >> 8;
                }
                for (; x < width; ++x, from += 3)
                    to[x] = 0xFF000000u | std::uint32_t{from[2]} << 16 | std::uint32_t{from[1]} << 8 | from[0];
            }
        });
    }
    return true;
}

}  // namespace

QString TPictavoView::PictavoVersion()
{
    return QString::fromLatin1(PictavoVersionText);
}

void TPictavoView::DrawVersionText(QPainter& painter)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(13);
    painter.setFont(font);
    const QString text = QStringLiteral("Pictavo Version %1 - %2/%3/%4")
                             .arg(PictavoVersion())
                             .arg(kVersionDate[0])
                             .arg(kVersionDate[1])
                             .arg(kVersionDate[2]);
    const QFontMetrics metrics(font);
    const QRect box(0, 0, metrics.horizontalAdvance(text), metrics.height());
    const QRect placed = box.translated(GetViewWidth() - box.width(), GetViewHeight() - box.height());
    painter.fillRect(placed, Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(placed, Qt::AlignLeft | Qt::AlignTop, text);
}

void TPictavoView::PaintViewBackground(TPictavoView& view, RasterCanvas& canvas, int width, int height)
{
    if (width == -1 && height == -1) {
        width = view.width();
        height = view.height();
    }
    view.CalcVisibleRects();
    const TPVViewGeometry& g = view.geometry_;
    DrawBackground(canvas, false, false, view.background_, view.Background(), 0, 0, width, height, g.OffsetX, g.OffsetY,
                   g.OffsetX + g.DrawnWidth, g.OffsetY + g.DrawnHeight);
    canvas.FinishDrawing();
}

// ---- Settings ----

void TPictavoView::SetBackgroundStyle(TPVBackgroundStyle value)
{
    background_.Style = value;
    viewport()->update();
    updateReason_ = 4;
    Update();
}

void TPictavoView::SetWallPaper(const QImage& picture)
{
    background_.WallPaper = picture.isNull() ? QImage() : picture.copy();
    updateReason_ = 4;
    Update();
}

void TPictavoView::SetWallPaperStyle(TPVWallPaperStyle value)
{
    if (value == background_.WallPaperStyle)
        return;
    background_.WallPaperStyle = value;
    updateReason_ = 4;
    Update();
}

void TPictavoView::SetChessboardStyle(int size, BrushStyle brushStyle)
{
    background_.ChessSize = size;
    background_.ChessBrushStyle = brushStyle;
}

void TPictavoView::SetGradientEnd(TColor value)
{
    background_.GradientEnd = value;
    backDirty_ = true;
    viewport()->update();
}

void TPictavoView::SetDrawVersion(bool value)
{
    drawVersion_ = value;
    viewport()->update();
}

void TPictavoView::SetPixelGrid(bool value)
{
    if (value == pixelGrid_)
        return;
    pixelGrid_ = value;
    backDirty_ = true;
    viewport()->update();
}

void TPictavoView::SetInteractionHint(const QString& text, int x, int y, const QString& widthText)
{
    hintText_ = text;
    hintWidthText_ = widthText;
    hintPos_ = {x, y};
    viewport()->update();
}

void TPictavoView::ClearInteractionHint()
{
    if (hintText_.isEmpty())
        return;
    hintText_.clear();
    viewport()->update();
}

// ---- The back buffer ----

RasterImage& TPictavoView::GetBackBufferTBitmap()
{
    return *backImage_;
}

TPVViewGeometry TPictavoView::RenderGeometry(double ratio) const
{
    TPVViewGeometry g = geometry_;
    if (ratio == 1)
        return g;
    g.ViewWidth = RoundInt(geometry_.ViewWidth * ratio);
    g.ViewHeight = RoundInt(geometry_.ViewHeight * ratio);
    g.ControlWidth = RoundInt(geometry_.ControlWidth * ratio);
    g.ControlHeight = RoundInt(geometry_.ControlHeight * ratio);
    g.ViewX = RoundInt(geometry_.ViewX * ratio);
    g.ViewY = RoundInt(geometry_.ViewY * ratio);
    g.SetZooms(geometry_.ZoomX * ratio, geometry_.ZoomY * ratio);
    CalcExtents(g);
    // The picture starts where it starts on the logical pixels, so that a client pixel shows the bitmap pixel that the
    // conversions name; the device extents round on their own only at the far edge.
    g.OffsetX = RoundInt(geometry_.OffsetX * ratio);
    g.OffsetY = RoundInt(geometry_.OffsetY * ratio);
    CalcVisibleRect(g);
    // And it covers the device pixels of the logical pixels it covers: none when nothing is drawn.
    g.DrawnWidth = std::min(RoundInt(geometry_.DrawnWidth * ratio), g.ViewWidth - g.OffsetX);
    g.DrawnHeight = std::min(RoundInt(geometry_.DrawnHeight * ratio), g.ViewHeight - g.OffsetY);
    if (g.DrawnWidth <= 0 || g.DrawnHeight <= 0)
        g.DrawnWidth = g.DrawnHeight = 0;
    return g;
}

void TPictavoView::EnsureBackBuffer()
{
    const double ratio = viewport()->devicePixelRatioF();
    const int w = std::max(RoundInt(GetViewWidth() * ratio), 1), h = std::max(RoundInt(GetViewHeight() * ratio), 1);
    if (backImage_->Width() != w || backImage_->Height() != h || ratio != renderedRatio_) {
        backBuffer_->FreeImage(true);
        backImage_->SetSize(w, h);
        backBuffer_->AttachTBitmap(backImage_.get(), false);
        renderedRatio_ = ratio;
        backDirty_ = true;
    }
}

void TPictavoView::InvalidateRectDirty(const QRect& rect)
{
    // Only this part is rendered again unless the whole buffer already must be.
    if (!backDirty_)
        pendingRect_ = pendingRect_.united(rect);
    viewport()->update(rect);
}

void TPictavoView::InvalidatePicture(bool whole)
{
    const TPVViewGeometry g = RenderGeometry(renderedRatio_ > 0 ? renderedRatio_ : 1);
    const TPVViewGeometry& old = renderedGeometry_;
    const bool sameLayout = renderedValid_ && !backDirty_ && g.OffsetX == old.OffsetX && g.OffsetY == old.OffsetY &&
                            g.DrawnWidth == old.DrawnWidth && g.DrawnHeight == old.DrawnHeight &&
                            g.ViewWidth == old.ViewWidth && g.ViewHeight == old.ViewHeight &&
                            backImage_->Width() == g.ViewWidth && backImage_->Height() == g.ViewHeight;
    if (whole || !sameLayout || screenDirty_) {
        backDirty_ = screenDirty_ = true;
        viewport()->update();
        return;
    }
    const QRect picture = QRect(geometry_.OffsetX, geometry_.OffsetY, geometry_.DrawnWidth, geometry_.DrawnHeight)
                              .intersected(QRect(0, 0, GetViewWidth(), GetViewHeight()));
    if (picture.isEmpty())
        return;
    pendingRect_ = pendingRect_.united(picture);
    viewport()->update(picture);
}

bool TPictavoView::ScreenMayScroll() const
{
    // Only when nothing is drawn over the back buffer's copy, which would move with it.
    return hintText_.isEmpty() && !drawVersion_ && !OnDrawCanvas && paintLock_ == 0 && KeptPixelsMayMove();
}

bool TPictavoView::KeptPixelsMayMove() const
{
    // Whatever is drawn into the back buffer or over its copy at fixed client places, rather than with the picture
    // (layer frames and grips, the selection's fill and its ants), must not move with a scroll: while any is shown,
    // this answers false and the view renders and copies the whole buffer.
    if (rubberShown_)
        return false;
    if (selection_ && SelectionDrawingEnabled &&
        (selection_->Polygon.Shown || (selection_->Shown && (selection_->Options & (pvsoFilled | pvsoMarkOuter)))))
        return false;
    if (!layers_)
        return true;
    const TPVLayerList& list = *layers_;
    for (int i = 0; i < list.Count(); ++i) {
        const TPVLayer& layer = list.Layer(i);
        if (!layer.Visible)
            continue;
        const bool current = i == list.Current();
        if (current && layer.DrawOuter)
            return false;
        if (layer.VisibleBox &&
            ((current && (layerFrame_ || layerGrips_ || layerRotation_)) || (!current && list.Settings.DrawAllBoxes)))
            return false;
    }
    return true;
}

void TPictavoView::RenderBackBuffer(const QRect* deviceRect)
{
    const TPVViewGeometry g = RenderGeometry(renderedRatio_);
    std::array<int, 4> clip{};
    if (deviceRect)
        clip = ToClip(*deviceRect);
    RenderWith(*backBuffer_, g, deviceRect ? &clip : nullptr, true, true);
    renderedGeometry_ = g;
    renderedValid_ = true;
    ++renderCount_;
    if (OnDrawBackBuffer)
        OnDrawBackBuffer(*this);
}

bool TPictavoView::ScrollBackBuffer(int dx, int dy)
{
    if (backDirty_ || !renderedValid_ || !pendingRect_.isEmpty() || (dx == 0 && dy == 0))
        return false;
    const TPVViewGeometry g = RenderGeometry(renderedRatio_);
    const TPVViewGeometry& old = renderedGeometry_;
    // Only a pure move of an opaque picture that covers the buffer shifts exactly: no filter resamples it, no grid
    // or background is tied to the buffer's corner.
    const bool filtered = zoomFilter_ != rfNone && delayCounter_ == 0;
    if (filtered || !KeptPixelsMayMove() || GridShown(g) || BackgroundShows(g) || g.ZoomX != old.ZoomX ||
        g.ZoomY != old.ZoomY || g.OffsetX != old.OffsetX || g.OffsetY != old.OffsetY || g.ViewWidth != old.ViewWidth ||
        g.ViewHeight != old.ViewHeight || g.BitmapWidth != old.BitmapWidth || g.BitmapHeight != old.BitmapHeight)
        return false;
    const int ddx = g.ViewX - old.ViewX, ddy = g.ViewY - old.ViewY;
    const int w = backImage_->Width(), h = backImage_->Height();
    if (std::abs(ddx) >= w / 2 || std::abs(ddy) >= h / 2)
        return false;
    // Move the kept rows and columns by (-ddx, -ddy) into the spare buffer, on all cores, and make it the back buffer.
    if (!spareImage_)
        spareImage_ = std::make_unique<RasterImage>();
    if (spareImage_->Width() != w || spareImage_->Height() != h) {
        spareImage_->SetBits(24);
        spareImage_->SetSize(w, h);
    }
    const int rowBytes = (w - std::abs(ddx)) * 3;
    const int fromX = std::max(ddx, 0) * 3, toX = std::max(-ddx, 0) * 3;
    std::vector<std::uint8_t*> from(h), to(h);
    for (int y = 0; y < h; ++y) {
        from[y] = backImage_->Row(y);
        to[y] = spareImage_->Row(y);
    }
    ShareRowsOut(*backBuffer_, *backBuffer_, h, 64, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const int source = y + ddy;
            if (source >= 0 && source < h)
                std::memcpy(to[y] + toX, from[source] + fromX, rowBytes);
        }
    });
    std::swap(backImage_, spareImage_);
    backBuffer_->AttachTBitmap(backImage_.get(), false);
    // Render the uncovered strips.
    if (ddx != 0) {
        const QRect strip = ddx > 0 ? QRect(w - ddx, 0, ddx, h) : QRect(0, 0, -ddx, h);
        RenderBackBuffer(&strip);
    }
    if (ddy != 0) {
        const QRect strip = ddy > 0 ? QRect(0, h - ddy, w, ddy) : QRect(0, 0, w, -ddy);
        RenderBackBuffer(&strip);
    }
    renderedGeometry_ = g;
    return true;
}

// ---- Painting ----

void TPictavoView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    if (transitions_ && transitions_->Running()) {
        transitions_->DrawShownFrame(painter);
        return;
    }
    if (!keptTransitionFrame_.isNull() && paintLock_ == 0) {
        painter.drawImage(0, 0, keptTransitionFrame_);
        return;
    }
    try {
        if (paintLock_ == 0) {
            if (screenDirty_ || event->rect().isEmpty()) {
                PaintRectWith(painter, viewport()->rect());
            } else {
                for (const QRect& rect : event->region())
                    PaintRectWith(painter, rect);
            }
            DrawSelectionOverlay(painter);
            if (OnDrawCanvas)
                OnDrawCanvas(*this, painter, QRect(0, 0, GetViewWidth(), GetViewHeight()));
        }
        screenDirty_ = false;
        if (OnPaint)
            OnPaint(*this);
    } catch (...) {
        // A failing paint leaves the screen as it was.
    }
    if (drawVersion_)
        DrawVersionText(painter);
    DrawInteractionHint(painter);
}

void TPictavoView::PaintRect(const QRect& rect)
{
    // Outside a paint event Qt draws nothing on the widget: ask for the rectangle to be painted now.
    viewport()->repaint(rect);
}

void TPictavoView::PaintRectWith(QPainter& painter, const QRect& rect)
{
    EnsureBackBuffer();
    const double ratio = renderedRatio_;
    if (backDirty_) {
        RenderBackBuffer(nullptr);
        backDirty_ = false;
        pendingRect_ = QRect();
    } else if (!pendingRect_.isEmpty()) {
        const QRect device(QPoint(static_cast<int>(std::floor(pendingRect_.left() * ratio)),
                                  static_cast<int>(std::floor(pendingRect_.top() * ratio))),
                           QPoint(static_cast<int>(std::ceil((pendingRect_.right() + 1) * ratio)) - 1,
                                  static_cast<int>(std::ceil((pendingRect_.bottom() + 1) * ratio)) - 1));
        RenderBackBuffer(&device);
        pendingRect_ = QRect();
    }
    const QRect area = rect.intersected(QRect(0, 0, GetViewWidth(), GetViewHeight()));
    if (area.isEmpty())
        return;
    copiedToScreen_ = ratio == 1 && CopyToScreenPicture(painter, *backBuffer_, backImage_->Image(), area);
    if (!copiedToScreen_) {
        const QRectF source(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio);
        painter.drawImage(QRectF(area), backImage_->Image(), source);
    }
    ++screenCopyCount_;
    PaintNavigatorFrame(painter);
}

void TPictavoView::DrawInteractionHint(QPainter& painter)
{
    if (!hintText_.isEmpty() && EnableInteractionHints) {
        hintPos_.setX(std::max(hintPos_.x(), 0));
        hintPos_.setY(std::max(hintPos_.y(), 0));
        // The box is drawn by the library's own routine on a picture of its size, then put on the screen.
        QFont font(QStringLiteral("Liberation Sans"), 9);
        const QFontMetrics metrics(font);
        const int w = std::max(metrics.horizontalAdvance(hintWidthText_), metrics.horizontalAdvance(hintText_)) + 12;
        const int h = metrics.height() + 12;
        RasterImage box;
        box.SetBits(24);
        box.SetSize(w + 1, h + 1);
        box.Image().fill(Qt::transparent);
        const QRect under(hintPos_, QSize(w + 1, h + 1));
        const double ratio = renderedRatio_ > 0 ? renderedRatio_ : 1;
        // What lies under the box shows through its translucent fill.
        {
            QPainter copy(&box.Image());
            copy.drawImage(QRectF(0, 0, w + 1, h + 1), backImage_->Image(),
                           QRectF(under.x() * ratio, under.y() * ratio, under.width() * ratio, under.height() * ratio));
        }
        int bx = 0, by = 0;
        DrawInfoBox(box.Canvas(), bx, by, hintText_, hintWidthText_);
        box.Canvas().FinishDrawing();
        painter.drawImage(under.topLeft(), box.Image());
    }
}

// ---- Rendering ----

void TPictavoView::RenderTo(TPVBitmap& dest, const std::array<int, 4>* clip, bool drawBackground, bool drawGadgets)
{
    SyncLayers();
    CalcGeometry(geometry_);
    RenderWith(dest, geometry_, clip, drawBackground, drawGadgets);
}

void TPictavoView::RenderWith(TPVBitmap& dest, const TPVViewGeometry& g, const std::array<int, 4>* clip,
                              bool drawBackground, bool drawGadgets)
{
    if (dest.GetWidth() <= 0 || dest.GetHeight() <= 0)
        return;
    // A view that never had a picture shows its background, as one with a cleared picture does.
    if (current_->GetWidth() <= 0 || current_->GetHeight() <= 0) {
        if (drawBackground)
            DrawViewBackground(dest, g, clip);
        return;
    }
    TPVBitmap* alpha = current_->AlphaChannel.get();
    if (current_->HasAlphaChannel() && alpha &&
        (alpha->GetWidth() != current_->GetWidth() || alpha->GetHeight() != current_->GetHeight()))
        return;
    const bool drawn = DrawLayersTo(dest, g, clip, drawBackground);
    if (!drawn && drawBackground)
        DrawViewBackground(dest, g, clip);
    if (drawn && drawGadgets)
        DrawLayerGadgets(dest, g, clip);
    if (drawGadgets && GridShown(g))
        DrawPixelGrid(dest, g, clip);
    if (drawGadgets)
        DrawSelectionFill(dest, g);
}

bool TPictavoView::BackgroundShows(const TPVViewGeometry& g)
{
    const bool transparent = enableAlpha_ && current_->HasAlphaChannel() && current_->GetAlphaChannel() &&
                             !current_->GetAlphaChannel()->Full;
    return g.OffsetX != 0 || g.OffsetY != 0 || g.DrawnWidth < g.ViewWidth || g.DrawnHeight < g.ViewHeight ||
           transparent;
}

void TPictavoView::DrawViewBackground(TPVBitmap& dest, const TPVViewGeometry& g, const std::array<int, 4>* clip)
{
    RasterImage* image = dest.GetVclBitmap();
    if (!image)
        return;
    RasterCanvas& canvas = image->Canvas();
    canvas.SetClipRect(clip ? FromClip(*clip) : QRect());
    const QRect rect(0, 0, dest.GetWidth(), dest.GetHeight());
    bool handled = false;
    if (OnDrawBackground)
        OnDrawBackground(*this, canvas, rect, handled);
    if (!handled) {
        // The squares keep their size on the screen at any scale.
        TPVViewBackground background = background_;
        if (&g != &geometry_ && renderedRatio_ > 0)
            background.ChessSize = std::max(RoundInt(background.ChessSize * renderedRatio_), 1);
        DrawBackground(canvas, true, false, background, Background(), 0, 0, rect.width(), rect.height(), g.OffsetX,
                       g.OffsetY, g.OffsetX + g.DrawnWidth, g.OffsetY + g.DrawnHeight);
    }
    canvas.FinishDrawing();
    canvas.SetClipRect(QRect());
}

void TPictavoView::BuildCoordTables(const TPVViewGeometry& g, const TPVBitmap* keptFor)
{
    if (!keptFor) {
        xTable_ = ColumnTable(g);
        yTable_ = RowTable(g);
        tablesKey_ = TablesKey{};
        return;
    }
    const TablesKey key{g.ZoomX,      g.ZoomY,       g.ViewX,       g.ViewY,        g.OffsetX, g.OffsetY,
                        g.DrawnWidth, g.DrawnHeight, g.BitmapWidth, g.BitmapHeight, keptFor};
    if (!(key == tablesKey_) || xTable_.empty() || yTable_.empty()) {
        xTable_ = ColumnTable(g);
        yTable_ = RowTable(g);
        tablesKey_ = key;
    }
}

bool TPictavoView::DrawLayersTo(TPVBitmap& dest, const TPVViewGeometry& g, const std::array<int, 4>* clip,
                                bool drawBackground)
{
    // One plain layer, which is nearly every view, is drawn here with the kept tables and on all cores; anything
    // more (a blended or see-through layer, marks outside it) goes through the layer list's own drawing.
    TPVLayerList& list = Layers();
    TPVLayer& layer = list.Layer(0);
    const bool plain = list.Count() == 1 && layer.Visible && !layer.IsMask && !layer.DrawOuter && !layer.IsRotated() &&
                       layer.Width == 0 && layer.Height == 0 && layer.PosX == 0 && layer.PosY == 0 &&
                       !layer.UseResampleFilter && !list.Settings.EqualiseSizes && layer.Transparency >= 255 &&
                       layer.Opacity >= 1 && layer.Operation == 0 && list.Settings.OutsideMode != 2 &&
                       list.Settings.OutsideMode != 3;
    if (!plain)
        return DrawLayerList(dest, g, clip, drawBackground);
    TPVBitmap& picture = *layer.Bitmap;
    if (g.DrawnWidth == 0 || g.DrawnHeight == 0 || (picture.GetWidth() < 2 && picture.GetHeight() < 2))
        return false;
    // No background where an opaque picture covers everything that is drawn now.
    // The layer's place on the screen, as the layer list records it, in client pixels.
    const double ratio = geometry_.ZoomX > 0 ? g.ZoomX / geometry_.ZoomX : 1;
    const auto logical = [ratio](int v) { return ratio == 1 ? v : static_cast<int>(std::floor(v / ratio)); };
    layer.ScreenRect = {logical(g.OffsetX), logical(g.OffsetY), logical(g.OffsetX + g.DrawnWidth),
                        logical(g.OffsetY + g.DrawnHeight)};
    layer.DrawGeometry = {g.OffsetX,  g.OffsetY,  g.DrawnWidth, g.DrawnHeight,
                          g.BitmapX0, g.BitmapY0, g.ShownWidth, g.ShownHeight};
    layerRatio_ = ratio;
    const bool opaque = !(enableAlpha_ && picture.HasAlphaChannel() && !picture.AlphaChannel->Full);
    const bool covered = clip && opaque && (*clip)[0] >= g.OffsetX && (*clip)[1] >= g.OffsetY &&
                         (*clip)[2] < g.OffsetX + g.DrawnWidth && (*clip)[3] < g.OffsetY + g.DrawnHeight;
    if (drawBackground && !covered && BackgroundShows(g))
        DrawViewBackground(dest, g, clip);
    // The tables and the row addresses are made again only when what they follow changed.
    BuildCoordTables(g, &picture);
    const int destHeight = dest.GetHeight();
    if (static_cast<int>(destRows_.size()) != destHeight || destRows_.front() != dest.Scanline(0) ||
        destRows_.back() != dest.Scanline(destHeight - 1)) {
        destRows_.resize(destHeight);
        for (int y = 0; y < destHeight; ++y)
            destRows_[y] = dest.Scanline(y);
    }
    TPVRenderRequest request;
    request.RowTable = &destRows_;
    request.Dest = &dest;
    request.XLUT = &xTable_;
    request.YLUT = &yTable_;
    request.UpdateRect = clip;
    request.DstX = g.OffsetX;
    request.DstY = g.OffsetY;
    request.DstWidth = g.DrawnWidth;
    request.DstHeight = g.DrawnHeight;
    request.SrcX = g.BitmapX0;
    request.SrcY = g.BitmapY0;
    request.SrcWidth = g.ShownWidth;
    request.SrcHeight = g.ShownHeight;
    request.EnableAlpha = enableAlpha_;
    // As the layer list draws a layer: a filter only where the picture is zoomed.
    request.Filter = delayCounter_ > 0 || (g.ZoomX == 100 && g.ZoomY == 100) ? rfNone : zoomFilter_;
    request.FreeTables = false;
    request.FilteredCache = &filteredCache_;
    // A filtered draw resamples once into the kept picture: it runs whole. Otherwise the rows are shared out among
    // the cores, each band reading the tables built above; the bands give the same bytes as one draw.
    const std::array<int, 4> whole{0, 0, dest.GetWidth() - 1, dest.GetHeight() - 1};
    const std::array<int, 4> limit = clip ? *clip : whole;
    const long long area = static_cast<long long>(limit[2] - limit[0] + 1) * (limit[3] - limit[1] + 1);
    // A small part is drawn quicker than the helpers wake.
    if (request.Filter != rfNone || area < 30000 || !RowsSafeFromThreads(picture) || !RowsSafeFromThreads(dest)) {
        // Rows that repeat the row above are copied whole, which is right where the picture covers the whole width.
        request.DuplicateRows = !clip && g.OffsetX == 0 && g.DrawnWidth >= dest.GetWidth() && !BackgroundShows(g);
        picture.RenderToPVBitmap(request);
    } else if (const int top = std::max(limit[1], 0), bottom = std::min(limit[3], dest.GetHeight() - 1);
               bottom >= top) {
        // The bands only read the destination's row addresses taken above.
        ShareRowsOut(dest, dest, bottom - top + 1, 64, [&](int first, int end) {
            TPVRenderRequest band = request;
            const std::array<int, 4> rows{limit[0], top + first, limit[2], top + end - 1};
            band.UpdateRect = &rows;
            band.FilteredCache = nullptr;
            picture.RenderToPVBitmap(band);
        });
    }
    // What follows each drawn layer, as the layer list does it.
    DrawLayerObjects(0, dest, limit);
    if (OnDrawLayer)
        OnDrawLayer(*this, dest, 0);
    return true;
}

bool TPictavoView::GridShown(const TPVViewGeometry& g) const
{
    // The threshold is a zoom of the logical pixels: the render geometry's zoom holds the device ratio too.
    const double ratio = renderedRatio_ > 0 && &g != &geometry_ ? renderedRatio_ : 1;
    const double threshold = library_.Settings().PixelGridMinZoom;
    return pixelGrid_ && (g.ZoomX / ratio >= threshold || g.ZoomY / ratio >= threshold) &&
           (current_->GetWidth() > 1 || current_->GetHeight() > 1);
}

void TPictavoView::DrawPixelGrid(TPVBitmap& dest, const TPVViewGeometry& g, const std::array<int, 4>* clip)
{
    RasterImage* image = dest.GetVclBitmap();
    if (!image || g.ShownWidth <= 0 || g.ShownHeight <= 0)
        return;
    RasterCanvas& canvas = image->Canvas();
    canvas.SetClipRect(clip ? FromClip(*clip) : QRect());
    const auto& pen = library_.Settings().PixelGridPen;
    canvas.Pen = pen ? *pen : RasterPen{.Color = 0, .Width = 1, .Style = psSolid, .Mode = pmNot};
    canvas.BeginDraw();
    const int left = g.OffsetX, top = g.OffsetY;
    for (int i = 0; i <= g.ShownWidth; ++i) {
        const int x = RoundInt(static_cast<double>(i) * g.DrawnWidth / g.ShownWidth + left);
        canvas.MoveTo(x, top);
        canvas.LineTo(x, top + g.DrawnHeight);
    }
    for (int i = 0; i <= g.ShownHeight; ++i) {
        const int y = RoundInt(static_cast<double>(i) * g.DrawnHeight / g.ShownHeight + top);
        canvas.MoveTo(left, y);
        canvas.LineTo(left + g.DrawnWidth, y);
    }
    if (HighlightedPixel.x() >= 0 && HighlightedPixel.y() >= 0) {
        const int x1 = ::BitmapToClientX(g, HighlightedPixel.x()), y1 = ::BitmapToClientY(g, HighlightedPixel.y());
        const int x2 = ::BitmapToClientX(g, HighlightedPixel.x() + 1),
                  y2 = ::BitmapToClientY(g, HighlightedPixel.y() + 1);
        // The geometry is in the buffer's own pixels (the buffer's image is drawn at ratio 1): the frame's pen and
        // rounding grow with the screen's ratio, so that it looks the same at any scale.
        const double ratio = renderedRatio_ > 0 && &g != &geometry_ ? renderedRatio_ : 1;
        const int round = RoundInt(5 * ratio);
        canvas.Pen = RasterPen{.Color = HighlightColor, .Width = std::max(RoundInt(2 * ratio), 1)};
        canvas.Brush = {0, bsClear};
        canvas.RoundRect(x1, y1, x2, y2, round, round);
    }
    canvas.EndDraw();
    canvas.FinishDrawing();
    canvas.SetClipRect(QRect());
}
