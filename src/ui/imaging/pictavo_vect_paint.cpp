/*
 * Paints vector objects into the layer renders, adds the grips of the selection and keeps the
 * measurement hint. A layer render starts with the base class; DrawLayerObjects then copies the
 * view's settings into one shared TPVVectorDrawer and hands it a DrawHost, which lives for that
 * render and converts between layer, client and target pixels. paintEvent switches the drawer to
 * fast drawing while the left button is down, and a polling timer switches it back. The hint
 * methods measure an area, a polyline or a drag, and remember the last position and value so that
 * the hint can be shown again.
 */
#include "imaging/bitmap.h"
#include "imaging/drawing_canvas.h"
#include "imaging/raster_image.h"
#include "imaging/selection_mask.h"
#include "imaging/view_selection.h"
#include "platform/clock.h"
#include "ui/imaging/pictavo_vect.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

// The drawing of the objects with the layers, the grips over them, fast drawing while a button is held, and the
// measurement hint.

namespace {

/// The view's events around the drawing of each object, on screen and into its pictures.
class ViewDrawEvents final : public TPVVDrawEvents {
public:
    explicit ViewDrawEvents(TPictavoVect& view) : view_(view) {}
    void BeforeDrawObject(int hobj, TPVBitmap& target, TPVCanvas& canvas, const TPVVRect& rect, bool drawingAlpha,
                          bool& handled) override
    {
        // Without a handler, handled keeps the value the caller gave it.
        if (view_.OnBeforeDrawObject)
            view_.OnBeforeDrawObject(view_, hobj, target, canvas, rect, drawingAlpha, handled);
    }
    void AfterDrawObject(int hobj, TPVBitmap& target, TPVCanvas& canvas, const TPVVRect& rect, bool drawingAlpha,
                         bool& handled) override
    {
        if (view_.OnAfterDrawObject)
            view_.OnAfterDrawObject(view_, hobj, target, canvas, rect, drawingAlpha, handled);
    }

private:
    TPictavoVect& view_;
};

}  // namespace

/// The view's conversions for a render: client pixels times the render's pixel ratio, less the origin of the part
/// being drawn.
class TPictavoVect::DrawHost final : public TPVVDrawHost {
public:
    DrawHost(TPictavoVect& view, double ratio, QPoint origin, QSize size)
        : view_(view), ratio_(ratio), origin_(origin), size_(size), events_(view)
    {
    }
    QPoint ToDrawing(int layer, QPoint bitmap) override
    {
        // Rounds before the origin is taken off, so a point lands on the same device pixel in a
        // partial render as in a whole one. At ratio 1.5 client x 101 gives 151.5, rounded to 152;
        // with an origin of 100 that is 52 in the target.
        const QPoint client = view_.LayerBitmapToClient(layer, bitmap);
        return QPoint(static_cast<int>(std::lround(client.x() * ratio_)),
                      static_cast<int>(std::lround(client.y() * ratio_))) -
               origin_;
    }
    QPoint ToBitmap(int layer, QPoint drawing) override
    {
        // The origin goes back on before the division. Flooring sends all device pixels of one
        // client pixel to that pixel: at ratio 2, device 6 and 7 both give client 3.
        const QPoint d = drawing + origin_;
        return view_.ClientToLayerBitmap(
            layer, QPoint(static_cast<int>(std::floor(d.x() / ratio_)), static_cast<int>(std::floor(d.y() / ratio_))));
    }
    // A factor, not a percentage: zoom 200 at ratio 1.5 on a layer shown at half its bitmap's size
    // gives 2 * 1.5 * 0.5 = 1.5.
    double ZoomX(int layer) override { return view_.ZoomX() / 100 * ratio_ * LayerScale(layer, false); }
    double ZoomY(int layer) override { return view_.ZoomY() / 100 * ratio_ * LayerScale(layer, true); }
    QRect VisibleRect(int layer) override
    {
        // Asked for every object: kept for the layer last asked about.
        if (layer == visibleLayer_)
            return visible_;
        // The kept rectangle can't go stale as long as a host is built anew for each render and
        // dropped after it, as the methods here do.
        visibleLayer_ = layer;
        const QRect client = view_.GetLayerScreenRect(layer);
        // Rounds outward so that partly covered device pixels count as visible. QRect's right and
        // bottom are inclusive, hence the + 1 before scaling and the - 1 after: client 1 to 3 at
        // ratio 1.5 becomes floor(1.5) = 1 to ceil(6) - 1 = 5.
        const QRect device(QPoint(static_cast<int>(std::floor(client.left() * ratio_)),
                                  static_cast<int>(std::floor(client.top() * ratio_))),
                           QPoint(static_cast<int>(std::ceil((client.right() + 1) * ratio_)) - 1,
                                  static_cast<int>(std::ceil((client.bottom() + 1) * ratio_)) - 1));
        visible_ = device.translated(-origin_) & QRect(QPoint(0, 0), size_);
        return visible_;
    }
    double UnitFactorX(int unit) override { return view_.UnitFactorX(static_cast<TPVUnits>(unit)); }
    double UnitFactorY(int unit) override { return view_.UnitFactorY(static_cast<TPVUnits>(unit)); }
    QString RulerText(double value, int unit) override
    {
        QString text = view_.MeasureText(value, unit, false);
        if (view_.OnPresentMeasure)
            view_.OnPresentMeasure(view_, text, value, pvvtLENGTH);
        return text;
    }
    QString AngleText(double degrees) override
    {
        return MeasureNumberText(degrees, view_.FloatDigits(), view_.FloatPrecision()) + QChar(0x00B0);
    }

    void BeforeDrawObject(int hobj, TPVBitmap& target, TPVCanvas& canvas, const TPVVRect& rect, bool drawingAlpha,
                          bool& handled) override
    {
        events_.BeforeDrawObject(hobj, target, canvas, rect, drawingAlpha, handled);
    }
    void AfterDrawObject(int hobj, TPVBitmap& target, TPVCanvas& canvas, const TPVVRect& rect, bool drawingAlpha,
                         bool& handled) override
    {
        events_.AfterDrawObject(hobj, target, canvas, rect, drawingAlpha, handled);
    }

private:
    /// The layer's display size over its bitmap's (1 for a layer that is not one).
    double LayerScale(int layer, bool vertical)
    {
        TPVLayerList& layers = view_.Layers();
        if (layer < 0 || layer >= layers.Count() || !layers.Layer(layer).Bitmap)
            return 1;
        const TPVLayer& l = layers.Layer(layer);
        const int bitmap = vertical ? l.Bitmap->GetHeight() : l.Bitmap->GetWidth();
        // A bitmap without width or height gives 1 rather than a division by zero. A layer 200
        // wide over a bitmap 400 wide gives 0.5.
        return bitmap > 0 ? static_cast<double>(vertical ? l.GetHeight() : l.GetWidth()) / bitmap : 1;
    }

    TPictavoVect& view_;
    double ratio_;
    QPoint origin_;
    QSize size_;
    // Matches no layer index from 0 up, nor -1, so the first request is computed.
    int visibleLayer_ = -2;
    QRect visible_;
    ViewDrawEvents events_;
};

// Takes one reference for the lifetime of the object; the destructor gives it back, which keeps
// startups and shutdowns paired.
TPictavoVect::SmoothDrawingUser::SmoothDrawingUser()
{
    GdiPlusStartupRef();
}

TPictavoVect::SmoothDrawingUser::~SmoothDrawingUser()
{
    GdiPlusShutdownRef();
}

TPVVectorDrawer& TPictavoVect::Drawer() const
{
    // Built on first use, also from const callers, which is why objects_ has its const cast away.
    // The drawer works on the view's own objects_, not on a copy made here.
    if (!drawer_)
        drawer_ = std::make_unique<TPVVectorDrawer>(const_cast<TPVVectorObjects&>(objects_));
    return *drawer_;
}

void TPictavoVect::SetZoomObjectsWidth(bool value)
{
    // Reaches the drawer at the next layer render, where DrawLayerObjects copies the setting over.
    zoomObjectsWidth_ = value;
    RepaintObjects();
}

void TPictavoVect::SetBitmapResampleFilter(TResampleFilter value)
{
    bitmapResampleFilter_ = value;
    RepaintObjects();
}

void TPictavoVect::SetObjAntialias(bool value)
{
    if (objAntialias_ == value)
        return;
    objAntialias_ = value;
    RepaintObjects();
}

void TPictavoVect::SetDrawSupersampled(bool value)
{
    // Unlike the other drawing settings this one is held by the drawer itself, so DrawLayerObjects
    // doesn't copy it. Setting it creates the drawer if there is none yet.
    Drawer().Supersampled = value;
    RepaintObjects();
}

// Merges objects into the bitmaps of the layers for good, at the bitmaps' own resolution. Hidden
// layers are included, since visibility isn't tested; layers without a bitmap are skipped. The
// options are built from the view's settings here, because the shared screen drawer takes no part.
void TPictavoVect::CopyObjToBack(int hobj, bool antialias, bool make24Bit)
{
    TPVVDrawOptions options;
    options.Antialias = antialias;
    options.Make24Bit = make24Bit;
    options.ZoomObjectsWidth = zoomObjectsWidth_;
    options.BitmapResampleFilter = bitmapResampleFilter_;
    options.DPIX = DPIX();
    options.DPIY = DPIY();
    // The holder hears of each object merged, as of each one drawn on screen.
    ViewDrawEvents events(*this);
    TPVLayerList& layers = Layers();
    for (int i = 0; i < layers.Count(); ++i)
        if (TPVBitmap* bitmap = layers.Layer(i).Bitmap)
            DrawObjectsToBitmap(objects_, *bitmap, i, hobj, options, &events);
    InvalidateRectDirty(viewport()->rect());
    ImageChange();
}

int TPictavoVect::TopVisibleLayer()
{
    TPVLayerList& layers = Layers();
    // Stops above layer 0, which is the answer when no higher layer is visible, even if layer 0 is
    // hidden itself.
    for (int i = layers.Count() - 1; i > 0; --i)
        if (layers.Layer(i).Visible)
            return i;
    return 0;
}

void TPictavoVect::DrawLayerObjects(int index, TPVBitmap& dest, const std::array<int, 4>& clip)
{
    TPictavoView::DrawLayerObjects(index, dest, clip);
    // The grips belong to the selection as a whole, not to one layer, so they are drawn in a
    // single pass, that of the top visible layer. That pass goes on even without objects, because
    // polyline points may have to be drawn.
    const bool top = index == TopVisibleLayer();
    if (objects_.ObjectCount() == 0 && !top)
        return;
    TPVVectorDrawer& drawer = Drawer();
    drawer.ObjAntialias = objAntialias_;
    drawer.ZoomObjectsWidth = zoomObjectsWidth_;
    drawer.BitmapResampleFilter = bitmapResampleFilter_;
    drawer.EditingHandle = editingHandle_;
    drawer.DraggingObjects = leftDown_ && grip_ != 0;
    // The render of the back buffer is at the screen's pixel ratio; other renders are at the client's pixels.
    const double ratio = &dest == &BackBuffer() ? viewport()->devicePixelRatioF() : 1.0;
    // Five client pixels in the target's own pixels: at ratio 1.5 that is 7.5, rounded to 8.
    drawer.GripHalfSize = static_cast<int>(std::lround(5 * ratio));
    drawer.ScreenRatio = ratio;
    const QRect whole(0, 0, dest.GetWidth(), dest.GetHeight());
    // The clip holds left, top, right and bottom, with the last two inclusive, as QRect takes them
    // from two corner points.
    const QRect part = QRect(QPoint(clip[0], clip[1]), QPoint(clip[2], clip[3])) & whole;
    if (part.isEmpty())
        return;
    // A partial render draws the objects into a copy of its part only, so that nothing outside is drawn twice.
    std::unique_ptr<TPVBitmap> cut;
    if (part != whole) {
        cut = std::make_unique<TPVBitmap>(part.width(), part.height(), pv24RGB);
        dest.CopyRectTo(*cut, part.left(), part.top(), 0, 0, part.width(), part.height());
    }
    TPVBitmap& target = cut ? *cut : dest;
    // With a cut the host takes off the part's corner, so that objects land in the small copy
    // where they would in the whole render.
    DrawHost host(*this, ratio, cut ? part.topLeft() : QPoint(),
                  target.GetWidth() > 0 ? QSize(target.GetWidth(), target.GetHeight()) : QSize());
    if (objects_.ObjectCount() > 0)
        drawer.DrawObjects(target, host, false, index, kAllObjects, objAntialias_);
    if (top && (objects_.SelObjectCount() > 0 || (mouseInteractVt_ & miEditPolyline))) {
        if (RasterCanvas* raster = target.GetCanvas()) {
            raster->SetClipRect(QRect());
            TPVCanvas canvas(*raster, true, true);
            drawer.DrawSelGrips(canvas, host);
            if (mouseInteractVt_ & miEditPolyline)
                drawer.DrawPolylinePoints(canvas);
        }
    }
    if (cut)
        cut->CopyRectTo(dest, 0, 0, part.left(), part.top(), part.width(), part.height());
}

QRect TPictavoVect::SelectedObjectsRect()
{
    // At ratio 1 the result is in client pixels. The margin of 8 around each object leaves room
    // for grips, whose half size is 5 at that ratio. With nothing selected the rectangle is empty.
    DrawHost host(*this, 1, QPoint(), QSize(GetViewWidth(), GetViewHeight()));
    QRect area;
    for (int h : objects_.Selection())
        if (const TPVVObject* o = objects_.GetObj(h))
            area |= Drawer().ObjectBounds(host, *o).adjusted(-8, -8, 8, 8);
    return area & viewport()->rect();
}

void TPictavoVect::DrawRubberRuler(QPainter& painter, QPoint from, QPoint to)
{
    // A temporary object with the default settings, never added to objects_. Its ends are
    // converted to layer pixels because the drawer takes objects in those.
    TPVVObject ruler = objects_.DefaultObject();
    ruler.Kind = pvokRULER;
    const int layer = static_cast<int>(ruler.Layer);
    const QPoint a = ClientToLayerBitmap(layer, from), b = ClientToLayerBitmap(layer, to);
    ruler.X1 = a.x();
    ruler.Y1 = a.y();
    ruler.X2 = b.x();
    ruler.Y2 = b.y();
    // This host covers the whole view and serves to find the bounds; the one that draws is shifted
    // to the tile's corner.
    DrawHost whole(*this, 1, QPoint(), QSize(GetViewWidth(), GetViewHeight()));
    const QRect area = Drawer().ObjectBounds(whole, ruler) & viewport()->rect();
    if (area.isEmpty())
        return;
    // Drawn over what the screen shows there, then put on it.
    TPVBitmap tile(area.width(), area.height(), pv24RGB);
    RasterImage* image = tile.GetVclBitmap();
    if (!image)
        return;
    {
        // The back buffer is in device pixels and the tile in client pixels, so the source
        // rectangle is scaled: at ratio 2 an area at x 10, 50 wide, is read from x 20, 100 wide.
        // The block closes the painter before DrawSingle draws on the same image.
        const double ratio = viewport()->devicePixelRatioF();
        QPainter copy(&image->Image());
        copy.drawImage(QRectF(0, 0, area.width(), area.height()), GetBackBufferTBitmap().Image(),
                       QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio));
    }
    DrawHost host(*this, 1, area.topLeft(), area.size());
    Drawer().DrawSingle(tile, host, ruler);
    painter.drawImage(area.topLeft(), image->Image());
}

void TPictavoVect::paintEvent(QPaintEvent* event)
{
    TPVVectorDrawer& drawer = Drawer();
    // Starts fast drawing at the first paint with the left button down. The timer is made once, as
    // a child of the view, and started again for later presses.
    if (!drawer.FastDrawing && leftDown_ && !(fastTimer_ && fastTimer_->isActive())) {
        drawer.FastDrawing = true;
        if (!fastTimer_) {
            fastTimer_ = new QTimer(this);
            fastTimer_->setInterval(50);
            connect(fastTimer_, &QTimer::timeout, this, [this] { FastDrawingTick(); });
        }
        fastTimer_->start();
    }
    // The editor follows the object however the view moved since.
    if (editingHandle_ >= 0)
        PlaceTextEditor();
    // The rubber shape goes on after the base class has painted, so it lies above the picture.
    TPictavoView::paintEvent(event);
    QPainter painter(viewport());
    DrawRubberShape(painter);
}

void TPictavoVect::FastDrawingTick()
{
    // Polls until the button is up. The first tick after that ends fast drawing and repaints the
    // view in full quality, so the change comes up to about 50 ms after the release.
    if (leftDown_)
        return;
    fastTimer_->stop();
    Drawer().FastDrawing = false;
    InvalidateRectDirty(viewport()->rect());
}

// ---- Measurement ----

TPVUnitFactors TPictavoVect::GetUnitFactors(int unit) const
{
    return {UnitFactorX(static_cast<TPVUnits>(unit)), UnitFactorY(static_cast<TPVUnits>(unit))};
}

QString TPictavoVect::MeasureText(double value, int unit, bool area) const
{
    return MeasureValueText(value, unit, area, floatDigits_, floatPrecision_);
}

double TPictavoVect::GetArea()
{
    const TPVUnitFactors f = GetUnitFactors(mUnit_);
    TPVSelection& selection = Selection();
    // A polygon needs at least three points to enclose an area; with fewer, the mask is counted
    // instead.
    if (selection.Polygon.Points.size() > 2)
        return PolygonSelectionArea(selection.Polygon.Points, f);
    TPVMask& mask = GetSelectionMask();
    // Pixels are counted in masks with 1 bit per pixel; other depths measure as 0.
    if (mask.IsEmpty() || mask.BitsPerPixel != 1)
        return 0;
    long long count = 0;
    // The mask's box is inclusive and is clamped to the mask, so no pixel outside it is read. With
    // factors of 0.5 each way, 400 set pixels give 0.5 * 0.5 * 400 = 100.
    for (int y = std::max(mask.Y1, 0); y <= std::min(mask.Y2, mask.Height - 1); ++y)
        for (int x = std::max(mask.X1, 0); x <= std::min(mask.X2, mask.Width - 1); ++x)
            if (mask.IsPixelSet(x, y))
                ++count;
    return f.X * f.Y * static_cast<double>(count);
}

double TPictavoVect::GetPolylineLength()
{
    const TPVSelection& selection = Selection();
    std::optional<QPointF> mouse;
    const bool drawing = selection.DrawingPolygon || selection.DrawingLasso;
    // While a polygon or lasso is being drawn, the mouse position goes along in the current
    // layer's pixels, next to the points already set. Otherwise mouse stays empty.
    if (drawing) {
        const int layer = Layers().Current();
        mouse = QPointF(ClientToLayerBitmap(layer, lastMouse_));
    }
    return PolygonSelectionLength(selection.Polygon.Points, GetUnitFactors(mUnit_), !drawing, mouse);
}

void TPictavoVect::ShowMeasureHint(int x, int y)
{
    if (!hintActive_)
        return;
    // The value -1000000 asks for the last position again; RefreshMeasureHint passes it.
    if (x == -1000000 || y == -1000000) {
        x = hintLast_.x();
        y = hintLast_.y();
    }
    x = std::max(x, 0);
    y = std::max(y, 0);
    double value = 0;
    bool measured = true;
    TPVVValType type = pvvtLENGTH;
    bool area = false;
    // The modes are tested in this order, so area wins when several flags are set. With none of
    // them the text stays empty and the hint is cleared.
    if (mouseInteractVt_ & miArea) {
        value = GetArea();
        type = pvvtAREA;
        area = true;
    } else if (mouseInteractVt_ & miLineLen)
        value = GetPolylineLength();
    else if (mouseInteractVt_ & miDragLen)
        value = DragLength(pressPos_, QPoint(x, y), GetUnitFactors(mUnit_), ZoomX(), ZoomY());
    else
        measured = false;
    QString text;
    if (measured) {
        // A measurement of 0 shows the last value instead: after 12.5, a 0 shows 12.5 again. The
        // handlers get this value too.
        if (value == 0)
            value = lastMeasured_;
        lastMeasured_ = value;
        text = MeasureText(value, mUnit_, area);
        if (OnMeasureHint)
            OnMeasureHint(*this, text, value);
        if (OnPresentMeasure)
            OnPresentMeasure(*this, text, value, type);
    }
    hintText_ = text;
    QFont font(QStringLiteral("Liberation Sans"), 9);
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(text), metrics.height());
    hintPos_ = PlaceMeasureHint(x, y, size, GetViewWidth(), GetViewHeight());
    hintShown_ = !text.isEmpty();
    if (hintShown_)
        SetInteractionHint(text, hintPos_.x(), hintPos_.y(), QString());
    else
        ClearInteractionHint();
    // Stored after the clamping to 0, for a later refresh.
    hintLast_ = QPoint(x, y);
}

void TPictavoVect::HideMeasureHint()
{
    // The last position and value are kept, so the hint can come back where it was.
    if (!hintActive_ || !hintShown_)
        return;
    hintShown_ = false;
    ClearInteractionHint();
}

void TPictavoVect::RedrawMeasureHint(int x, int y)
{
    HideMeasureHint();
    ShowMeasureHint(x, y);
}

void TPictavoVect::RefreshMeasureHint()
{
    RedrawMeasureHint(-1000000, -1000000);
}
