/*
 * Puts a list of layers behind the view and lets the mouse move, resize and turn the current one.
 * Most operations on the list call SyncLayers first, change the list, and end by refreshing
 * current_ or repainting, so the view and the list name the same bitmap. DrawLayerList renders the
 * layers and leaves their ScreenRect and ScreenCorners in client pixels; the grips and the
 * resizing take their places from these, so they depend on the last render. LayerMouseDown chooses
 * one kind of drag and records it in fields, by which LayerMouseMove and LayerMouseUp then branch.
 */
#include "imaging/bitmap.h"
#include "imaging/number_helpers.h"
#include "imaging/picture_io.h"
#include "imaging/processing_component.h"
#include "imaging/raster_image.h"
#include "imaging/shape_hit_tests.h"
#include "imaging/sharpen_crop_corners.h"
#include "imaging/stream.h"
#include "ui/imaging/pictavo_view.h"
#include "ui/imaging/view_cursors.h"

#include <QFile>

#include <algorithm>
#include <cmath>

// The view's layers: the list it holds, how they are drawn into the back buffer with their frames and grips, the
// streams, and moving the current layer with the mouse.

/// The view's conversions of the background layer, in the pixels of the render at hand.
class TPictavoView::LayerGeometry final : public TPVLayerViewGeometry {
public:
    explicit LayerGeometry(const TPVViewGeometry& g) : g_(g) {}
    // The leading :: picks the free function that takes a geometry; without it the name would find
    // this class's own one-argument method and the call would not compile.
    int ClientToBitmapX(int x) override { return ::ClientToBitmapX(g_, x); }
    int ClientToBitmapY(int y) override { return ::ClientToBitmapY(g_, y); }
    int BitmapToClientX(int x) override { return ::BitmapToClientX(g_, x); }
    int BitmapToClientY(int y) override { return ::BitmapToClientY(g_, y); }
    double ZoomX() override { return g_.ZoomX; }
    double ZoomY() override { return g_.ZoomY; }
    int OffsetX() override { return g_.OffsetX; }
    int OffsetY() override { return g_.OffsetY; }
    int ViewX() override { return g_.ViewX; }
    int ViewY() override { return g_.ViewY; }

private:
    // Held by reference: the geometry must outlive this object, which is why the view builds one
    // on the stack for each call or render.
    const TPVViewGeometry& g_;
};

/// What the view draws around each layer during a render.
class TPictavoView::LayerHooks final : public TPVLayerDrawHooks {
public:
    // The references point at locals and arguments of DrawLayerList, so a hooks object is good for
    // that one render and must not be stored.
    LayerHooks(TPictavoView& view, const TPVViewGeometry& g, const std::array<int, 4>& clip, bool drawBackground)
        : view_(view), g_(g), clip_(clip), drawBackground_(drawBackground)
    {
    }
    void DrawBackground(TPVBitmap& dest) override
    {
        // A caller that has painted the background itself passes false to DrawLayerList and the
        // layers are drawn over what is already in dest.
        if (drawBackground_)
            view_.DrawViewBackground(dest, g_, &clip_);
    }
    void LayerDrawn(TPVBitmap& dest, int index) override
    {
        // The order is the stacking order: the layer's objects first, then the pattern outside the
        // current layer, and last the handler, which can therefore paint over both.
        view_.DrawLayerObjects(index, dest, clip_);
        TPVLayerList& list = view_.Layers();
        if (view_.drawingGadgets_ && index == list.Current() && list.Layer(index).DrawOuter)
            view_.DrawLayerOuter(dest, index, view_.layerRatio_);
        if (view_.OnDrawLayer)
            view_.OnDrawLayer(view_, dest, index);
    }

private:
    TPictavoView& view_;
    const TPVViewGeometry& g_;
    const std::array<int, 4>& clip_;
    bool drawBackground_;
};

// ---- The list and the current layer ----

void TPictavoView::InitLayers()
{
    // The deleter is given along with the list, so the list is destroyed through this lambda when
    // layers_ is reset or goes away.
    layers_ = {new TPVLayerList(), [](TPVLayerList* list) { delete list; }};
    TPVLayer& background = layers_->Layer(0);
    // The list starts with a bitmap of its own in layer 0. It is freed here because the next line
    // overwrites the pointer with the view's picture.
    delete background.Bitmap;
    background.Bitmap = picture_.release();
    // picture_ has given up the bitmap by release(), so from here on layer 0 is its owner and
    // picture_ must not be used to reach it.
    background.OwnsBitmap = true;
    current_ = background.Bitmap;
}

TPVLayerList& TPictavoView::Layers()
{
    return *layers_;
}

void TPictavoView::SyncLayerList()
{
    TPVLayerList& list = Layers();
    current_ = list.CurrentLayer().Bitmap;
    // The sizes below are read after this call, so that the geometry describes the background as
    // the synchronised list holds it.
    list.Sync(Background());
    geometry_.BitmapWidth = list.Layer(0).Bitmap->GetWidth();
    geometry_.BitmapHeight = list.Layer(0).Bitmap->GetHeight();
}

void TPictavoView::ShowCurrentLayer()
{
    TPVBitmap* shown = Layers().CurrentLayer().Bitmap;
    // Compared by address: events go out when another bitmap is shown, not when the pixels of the
    // same one have changed. The repaint follows in both cases.
    const bool changed = shown != current_;
    current_ = shown;
    if (changed)
        CallBitmapChangeEvents();
    Update();
}

TPVLayer& TPictavoView::GetLayer(int index)
{
    return Layers().Layer(index);
}

TPVLayer& TPictavoView::GetCurrentLayer()
{
    return Layers().CurrentLayer();
}

int TPictavoView::GetLayersCurrent()
{
    return Layers().Current();
}

int TPictavoView::GetLayersCount()
{
    return Layers().Count();
}

TPVBitmap* TPictavoView::GetLayerBitmap(int index)
{
    // An index out of range gives null here, so callers can probe; GetLayer passes its index to
    // the list unchecked.
    return index >= 0 && index < Layers().Count() ? Layers().Layer(index).Bitmap : nullptr;
}

QUuid TPictavoView::GetLayerGUID(int index)
{
    // An index out of range gives the null QUuid.
    return index >= 0 && index < Layers().Count() ? Layers().Layer(index).GUID : QUuid();
}

void TPictavoView::SetLayersCurrent(int index)
{
    // Choosing the layer that is already current ends here, so no selection is saved and no event
    // is sent.
    if (index < 0 || index >= Layers().Count() || index == Layers().Current())
        return;
    SyncLayers();
    // A shown selection stays over the same pixels of the background: it goes on the stack with the old layer's
    // position and comes back converted to the new one's.
    const bool selected = IsSelected();
    if (selected)
        SaveSelection();
    // Painting is held back until UnlockUpdate, so that no frame shows the new layer with the old
    // layer's selection. There must be no return between the two calls.
    LockUpdate();
    Layers().SetCurrent(index);
    TPVBitmap* shown = Layers().CurrentLayer().Bitmap;
    const bool changed = shown != current_;
    // Set before the selection is restored and before the events, so that both meet the new
    // layer's bitmap as the current one.
    current_ = shown;
    if (selected)
        RestoreSelection(true, 2);
    if (changed)
        CallBitmapChangeEvents();
    UnlockUpdate();
}

int TPictavoView::LayersAdd()
{
    SyncLayers();
    // The index is returned to the caller, while ShowCurrentLayer takes whichever layer the list
    // has as current after the addition.
    const int index = Layers().Add(Background());
    ShowCurrentLayer();
    return index;
}

int TPictavoView::LayersAddSized(int width, int height, TPVPixelFormat format, int posX, int posY)
{
    SyncLayers();
    const int index = Layers().AddSized(width, height, format, posX, posY);
    ShowCurrentLayer();
    return index;
}

TPVLayersRemoved TPictavoView::LayersRemove(int index)
{
    SyncLayers();
    const TPVLayersRemoved removed = Layers().Remove(index);
    // With nothing removed the current layer has not changed, so neither events nor a repaint are
    // needed.
    if (removed.Count > 0)
        ShowCurrentLayer();
    return removed;
}

void TPictavoView::LayersClear()
{
    Layers().Clear(Background());
    ShowCurrentLayer();
}

bool TPictavoView::LayersMergeAll()
{
    SyncLayers();
    // When the list refuses the merge, the view is left as it is, without events or a repaint.
    if (!Layers().LayersMergeAll(Background()))
        return false;
    ShowCurrentLayer();
    return true;
}

bool TPictavoView::LayersDrawTo(TPVBitmap& dest)
{
    SyncLayers();
    return Layers().LayersDrawTo(dest, Background());
}

// ---- Applying sizes, rotations and transparent borders to the pictures ----

namespace {

/// The layers an index names: that one, or all with -1.
std::pair<int, int> ChosenLayers(int index, int count)
{
    if (index == -1)
        return {0, count};
    if (index < 0 || index >= count)
        return {0, 0};
    return {index, index + 1};
}

}  // namespace

// Resamples each chosen bitmap to the size its layer is shown at, then clears the layer's own
// size. Layers without a size of their own are left alone.
void TPictavoView::LayersFixSizes(int index)
{
    SyncLayers();
    TPVLayerList& list = Layers();
    const auto [first, end] = ChosenLayers(index, list.Count());
    TPictavoProc proc(false);
    for (int i = first; i < end; ++i) {
        TPVLayer& layer = list.Layer(i);
        // Zero in both means that the layer is shown at its bitmap's size, so there is nothing to
        // resample.
        if (layer.Width == 0 && layer.Height == 0)
            continue;
        proc.SetAttachedBitmap(layer.Bitmap);
        proc.Resample(layer.GetWidth(), layer.GetHeight(),
                      layer.UseResampleFilter ? layer.ResampleFilter : ZoomFilter(), false);
        // The bitmap now has the shown size. A size left here would also keep this layer from
        // being skipped next time and would resample it again.
        layer.Width = 0;
        layer.Height = 0;
        // The caches were made from the pixels before resampling and no longer fit the bitmap.
        layer.FreeCaches();
    }
    proc.SetAttachedBitmap(nullptr);
    Update();
}

// Turns the pixels of each rotated layer by its angle, sets the angle to 0 and moves the layer so
// that the picture stays where it was shown.
void TPictavoView::LayersFixRotations(int index)
{
    SyncLayers();
    TPVLayerList& list = Layers();
    const auto [first, end] = ChosenLayers(index, list.Count());
    bool any = false;
    for (int i = first; i < end; ++i)
        any = any || list.Layer(i).IsRotated();
    // Returning early spares the repaint when no chosen layer is turned; a press on a resize grip
    // comes through here with -1 every time.
    if (!any)
        return;
    TPictavoProc proc(false);
    for (int i = first; i < end; ++i) {
        if (!list.Layer(i).IsRotated())
            continue;
        // The size goes in before the rotation, so that the corners below, computed from the
        // layer's size, match the pixels that are turned.
        LayersFixSizes(i);
        TPVLayer& layer = list.Layer(i);
        const int w = layer.GetWidth();
        const int h = layer.GetHeight();
        // The corners are turned about the rotation centre to find how far the top left of the
        // turned box moves. A 100 x 50 layer turned by 90 degrees about its middle (50, 25) covers
        // x from 25 to 75 and y from -25 to 75, so minX is 25 and minY is -25, and the layer moves
        // by these amounts.
        QPoint corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        RotatePoints(corners, 4, static_cast<int>(std::trunc(w * layer.RotateCenterX)),
                     static_cast<int>(std::trunc(h * layer.RotateCenterY)), layer.GetRotate());
        int minX = corners[0].x(), minY = corners[0].y();
        for (const QPoint& c : corners) {
            minX = std::min(minX, c.x());
            minY = std::min(minY, c.y());
        }
        const QPoint before(layer.PosX, layer.PosY);
        layer.Bitmap->GetAlphaChannel();
        proc.SetAttachedBitmap(layer.Bitmap);
        // Without AntialiasWhenFixing the rotation gets 0 in place of the antialias setting used
        // for display.
        proc.Rotate(layer.GetRotate(), Layers().Settings.AntialiasWhenFixing ? Layers().Settings.RotationAntialias : 0,
                    Background());
        layer.PosX = before.x() + minX;
        layer.PosY = before.y() + minY;
        layer.Width = 0;
        layer.Height = 0;
        layer.SetRotate(0);
        // Layers above the background lose the empty margin that the rotation added, and the
        // position moves by the cut so that the picture keeps its place. A fully transparent layer
        // has an empty box and stays uncropped.
        if (i > 0) {
            const InclusiveBox box = GetAlphaBoundingBox(*layer.Bitmap);
            if (!box.IsEmpty()) {
                proc.CropToRect(box);
                layer.PosX += box.Left;
                layer.PosY += box.Top;
            }
        } else {
            // The background keeps its position, as the other layers are placed relative to it;
            // the shift by the corners is taken back.
            layer.PosX = before.x();
            layer.PosY = before.y();
        }
        layer.FreeCaches();
    }
    proc.SetAttachedBitmap(nullptr);
    Update();
}

void TPictavoView::LayersCropTransparentBorders(int index)
{
    SyncLayers();
    TPVLayerList& list = Layers();
    const auto [first, end] = ChosenLayers(index, list.Count());
    TPictavoProc proc(false);
    for (int i = first; i < end; ++i) {
        proc.SetAttachedBitmap(list.Layer(i).Bitmap);
        proc.CropTransparentBorder();
        // The bitmap may have a new size, so the cached renderings of it are dropped.
        list.Layer(i).FreeCaches();
    }
    proc.SetAttachedBitmap(nullptr);
    Update();
}

// ---- Hit tests and conversions ----

int TPictavoView::FindLayerAt(int x, int y, bool selectableOnly)
{
    // Built on geometry_, the geometry of the view in client pixels, and not on that of a render,
    // since x and y come from the mouse.
    LayerGeometry geometry(geometry_);
    // With the option set, a click on a layer's transparent pixels takes the layer as well.
    const bool selectTransparent = (SelectionOptions() & pvsoSelectTranspLayers) != 0;
    return Layers().FindLayerAt(x, y, selectableOnly, geometry, selectTransparent);
}

bool TPictavoView::IsPointInLayer(int x, int y, int index)
{
    return Layers().IsPointInLayer(x, y, index);
}

int TPictavoView::LayerClientToBitmapX(int index, int x)
{
    LayerGeometry geometry(geometry_);
    return Layers().LayerClientToBitmapX(index, x, geometry);
}

int TPictavoView::LayerClientToBitmapY(int index, int y)
{
    LayerGeometry geometry(geometry_);
    return Layers().LayerClientToBitmapY(index, y, geometry);
}

int TPictavoView::LayerBitmapToClientX(int index, int x)
{
    LayerGeometry geometry(geometry_);
    return Layers().LayerBitmapToClientX(index, x, geometry);
}

int TPictavoView::LayerBitmapToClientY(int index, int y)
{
    LayerGeometry geometry(geometry_);
    return Layers().LayerBitmapToClientY(index, y, geometry);
}

// The order is fixed and other methods rely on it: 0 to 3 are the corners clockwise from the top
// left, 4 left, 5 right, 6 top, 7 bottom, 8 the rotation centre. An index out of range gives nine
// null rectangles, which contain no point.
std::array<QRect, 9> TPictavoView::GetLayerGripRects(int index)
{
    std::array<QRect, 9> rects{};
    if (index < 0 || index >= Layers().Count())
        return rects;
    TPVLayer& layer = Layers().Layer(index);
    std::array<QPoint, 9> points;
    // A turned layer has its grips on the turned corners and on the middles between them; an
    // upright one needs only ScreenRect.
    if (layer.IsRotated()) {
        const auto& c = layer.ScreenCorners;
        const auto middle = [](QPoint a, QPoint b) { return QPoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2); };
        points = {
            c[0],    c[1], c[2], c[3], middle(c[0], c[3]), middle(c[1], c[2]), middle(c[0], c[1]), middle(c[2], c[3]),
            QPoint()};
    } else {
        const auto& r = layer.ScreenRect;
        const int mx = (r[0] + r[2]) / 2;
        const int my = (r[1] + r[3]) / 2;
        points = {QPoint(r[0], r[1]), QPoint(r[2], r[1]), QPoint(r[2], r[3]),
                  QPoint(r[0], r[3]), QPoint(r[0], my),   QPoint(r[2], my),
                  QPoint(mx, r[1]),   QPoint(mx, r[3]),   QPoint()};
    }
    TPVBitmap& bitmap = *layer.Bitmap;
    // The centre is a fraction of the bitmap, so it is multiplied by the bitmap's size and not by
    // the layer's, and the layer's conversion then brings in its size and place.
    points[8] = QPoint(LayerBitmapToClientX(index, static_cast<int>(Round(bitmap.GetWidth() * layer.RotateCenterX))),
                       LayerBitmapToClientY(index, static_cast<int>(Round(bitmap.GetHeight() * layer.RotateCenterY))));
    // GripSize is the reach to each side. QRect includes both corner points, so 3 gives a square
    // of 7 pixels with the grip's point exactly in its middle.
    const int g = Layers().Settings.GripSize;
    for (int i = 0; i < 9; ++i)
        rects[i] = QRect(QPoint(points[i].x() - g, points[i].y() - g), QPoint(points[i].x() + g, points[i].y() + g));
    return rects;
}

// Returns the rectangle's index plus one, so 1 to 8 are the resize grips, 9 is the rotation centre
// and 0 is no grip. The first hit wins: on a small layer, where grips overlap, a corner goes
// before a side.
int TPictavoView::GetLayerGripAt(int x, int y)
{
    const std::array<QRect, 9> rects = GetLayerGripRects(Layers().Current());
    for (int i = 0; i < 9; ++i)
        if (rects[i].contains(x, y) && (i < 8 || layerRotation_))
            return i + 1;
    return 0;
}

void TPictavoView::DoLayerNotify(int layer, TPVLayerEvent event)
{
    if (OnLayerNotify)
        OnLayerNotify(*this, layer, event);
}

void TPictavoView::SetLayerGadgets(bool frame, bool grips, bool rotation)
{
    // Unchanged flags end here, so that setting the same mode again costs no repaint of the
    // viewport.
    if (frame == layerFrame_ && grips == layerGrips_ && rotation == layerRotation_)
        return;
    layerFrame_ = frame;
    layerGrips_ = grips;
    layerRotation_ = rotation;
    InvalidateRectDirty(viewport()->rect());
}

// ---- Drawing ----

bool TPictavoView::DrawLayerList(TPVBitmap& dest, const TPVViewGeometry& g, const std::array<int, 4>* clip,
                                 bool drawBackground)
{
    TPVLayerList& list = Layers();
    TPVBitmap& background = *list.Layer(0).Bitmap;
    // Nothing is drawn for a background of less than 2 pixels in both directions; 1 x 5 is still
    // drawn. False tells the caller that dest was not touched.
    if (g.DrawnWidth == 0 || g.DrawnHeight == 0 || (background.GetWidth() < 2 && background.GetHeight() < 2))
        return false;
    // The area has inclusive edges: a dest of 200 x 100 gives {0, 0, 199, 99}. The render's Clip
    // wants exclusive right and bottom edges, hence the + 1 further down.
    const std::array<int, 4> area = clip ? *clip : std::array<int, 4>{0, 0, dest.GetWidth() - 1, dest.GetHeight() - 1};
    LayerGeometry geometry(g);
    LayerHooks hooks(*this, g, area, drawBackground);
    // The render may be at the screen's device pixel ratio; the layers keep their screen places in client pixels.
    layerRatio_ = geometry_.ZoomX > 0 ? g.ZoomX / geometry_.ZoomX : 1;
    // Set around the render alone; LayerDrawn tests it before it draws the pattern outside the
    // current layer.
    drawingGadgets_ = true;
    // The tables now follow this render, not the key that the one-layer drawing keeps them by.
    BuildCoordTables(g, nullptr);
    TPVLayersRender render;
    render.Dest = &dest;
    render.Geometry = &geometry;
    render.Hooks = &hooks;
    // Clip holds four edges, whereas VisibleBitmapRect and DrawnRect below hold an origin and a
    // size.
    render.Clip = {area[0], area[1], area[2] + 1, area[3] + 1};
    render.ZoomFilter = ZoomFilter();
    render.DelayFilter = DelayCounter() > 0;
    render.EnableAlpha = EnableAlphaChannel();
    render.VisibleBitmapRect = {g.BitmapX0, g.BitmapY0, g.ShownWidth, g.ShownHeight};
    render.DrawnRect = {g.OffsetX, g.OffsetY, g.DrawnWidth, g.DrawnHeight};
    render.XLUT = &xTable_;
    render.YLUT = &yTable_;
    render.FilteredCache = &filteredCache_;
    list.Render(render);
    drawingGadgets_ = false;
    // The render left the places in its own pixels; they are divided back here, so hit tests can
    // compare them with the mouse. At a ratio of 1.5, 301 becomes 200. floor rounds the same way
    // on both sides of zero: -1 becomes -1, where a plain cast would give 0.
    if (layerRatio_ != 1) {
        const double r = layerRatio_;
        const auto logical = [r](int v) { return static_cast<int>(std::floor(v / r)); };
        for (int i = 0; i < list.Count(); ++i) {
            TPVLayer& layer = list.Layer(i);
            for (int& v : layer.ScreenRect)
                v = logical(v);
            for (QPoint& p : layer.ScreenCorners)
                p = QPoint(logical(p.x()), logical(p.y()));
        }
    }
    return true;
}

void TPictavoView::DrawLayerObjects(int, TPVBitmap&, const std::array<int, 4>&) {}

void TPictavoView::DrawLayerGadgets(TPVBitmap& dest, const TPVViewGeometry&, const std::array<int, 4>*)
{
    // The gadgets are placed in the buffer's own pixels: its figures must not be scaled by the screen's ratio.
    RasterImage* image = dest.GetVclBitmap();
    const qreal screenRatio = image ? image->Image().devicePixelRatio() : 1;
    if (image)
        image->Image().setDevicePixelRatio(1);
    // The destructor puts the ratio back on every way out of the method, also when a handler
    // called for a frame or grip throws.
    struct Restore {
        RasterImage* image;
        qreal ratio;
        ~Restore()
        {
            if (image)
                image->Image().setDevicePixelRatio(ratio);
        }
    } restore{image, screenRatio};
    TPVLayerList& list = Layers();
    for (int i = 0; i < list.Count(); ++i) {
        TPVLayer& layer = list.Layer(i);
        if (!layer.VisibleBox || !layer.Visible)
            continue;
        // The current layer has its frame with any of the three gadgets on. The others get a frame
        // through DrawAllBoxes and no grips. A locked layer loses its resize grips but keeps the
        // rotation centre.
        if (i == list.Current()) {
            if (layerFrame_ || layerGrips_ || layerRotation_)
                DrawLayerBox(dest, i, layerRatio_);
            if (layerGrips_ && !layer.Locked)
                DrawLayerGrips(dest, i, layerRatio_);
            if (layerRotation_)
                DrawLayerRotationGadget(dest, i, layerRatio_);
        } else if (list.Settings.DrawAllBoxes) {
            DrawLayerBox(dest, i, layerRatio_);
        }
    }
}

namespace {

// The way back from client pixels to those of the buffer. Both ways round down, so a place can
// come out a pixel off: at 1.5, 301 was stored as 200 and returns as 300.
int Scaled(int v, double ratio)
{
    return static_cast<int>(std::floor(v * ratio));
}

QRect ScaledRect(const QRect& r, double ratio)
{
    return QRect(QPoint(Scaled(r.left(), ratio), Scaled(r.top(), ratio)),
                 QPoint(Scaled(r.right(), ratio), Scaled(r.bottom(), ratio)));
}

}  // namespace

void TPictavoView::DrawLayerBox(TPVBitmap& dest, int index, double ratio)
{
    // A handler replaces the default frame altogether, for the current layer as well as the
    // others.
    if (OnDrawLayerBox) {
        OnDrawLayerBox(*this, dest, index);
        return;
    }
    RasterImage* image = dest.GetVclBitmap();
    if (!image)
        return;
    TPVLayer& layer = Layers().Layer(index);
    RasterCanvas& canvas = image->Canvas();
    // The pen inverts what lies under it, so the frame shows on light and dark pictures alike. The
    // clear brush leaves the inside as it is.
    canvas.Pen = RasterPen{.Color = 0, .Width = 1, .Style = psDot, .Mode = pmNot};
    canvas.Brush = {0, bsClear};
    if (layer.IsRotated()) {
        QPoint corners[4];
        for (int i = 0; i < 4; ++i)
            corners[i] = QPoint(Scaled(layer.ScreenCorners[i].x(), ratio), Scaled(layer.ScreenCorners[i].y(), ratio));
        canvas.Polygon(corners, 4);
    } else {
        const auto& r = layer.ScreenRect;
        canvas.Rectangle(Scaled(r[0], ratio), Scaled(r[1], ratio), Scaled(r[2], ratio), Scaled(r[3], ratio));
    }
    canvas.FinishDrawing();
}

void TPictavoView::DrawLayerGrips(TPVBitmap& dest, int index, double ratio)
{
    const std::array<QRect, 9> rects = GetLayerGripRects(index);
    // The handler gets all nine rectangles, the rotation centre as number 8, and in client pixels
    // without the ratio applied. The default drawing below stops at the eight resize grips.
    if (OnDrawLayerGrip) {
        for (int i = 0; i < 9; ++i)
            OnDrawLayerGrip(*this, dest, index, i, rects[i]);
        return;
    }
    RasterImage* image = dest.GetVclBitmap();
    if (!image)
        return;
    const TPVLayerSettings& settings = Layers().Settings;
    RasterCanvas& canvas = image->Canvas();
    canvas.Pen = RasterPen{.Color = settings.GripPenColor, .Width = 1, .Style = psSolid, .Mode = pmCopy};
    canvas.Brush = {settings.GripBrushColor, settings.GripBrushSolid ? bsSolid : bsClear};
    for (int i = 0; i < 8; ++i) {
        const QRect r = ScaledRect(rects[i], ratio);
        if (settings.GripShape == 0)
            canvas.Rectangle(r.left(), r.top(), r.right(), r.bottom());
        else
            canvas.Ellipse(r.left(), r.top(), r.right(), r.bottom());
    }
    canvas.FinishDrawing();
}

void TPictavoView::DrawLayerRotationGadget(TPVBitmap& dest, int index, double ratio)
{
    RasterImage* image = dest.GetVclBitmap();
    if (!image)
        return;
    const TPVLayerSettings& settings = Layers().Settings;
    // Entry 8 is the rotation centre. It is drawn as an ellipse whatever GripShape says, which
    // sets it apart from square resize grips.
    const QRect r = ScaledRect(GetLayerGripRects(index)[8], ratio);
    RasterCanvas& canvas = image->Canvas();
    canvas.Pen = RasterPen{.Color = settings.GripPenColor, .Width = 1, .Style = psSolid, .Mode = pmCopy};
    canvas.Brush = {settings.GripBrushColor, settings.GripBrushSolid ? bsSolid : bsClear};
    canvas.Ellipse(r.left(), r.top(), r.right(), r.bottom());
    canvas.FinishDrawing();
}

void TPictavoView::DrawLayerOuter(TPVBitmap& dest, int index, double ratio)
{
    // During the render the layer's screen rectangle is still in the render's pixels.
    (void)ratio;
    const auto& r = Layers().Layer(index).ScreenRect;
    const int width = dest.GetWidth();
    for (int y = 0; y < dest.GetHeight(); ++y) {
        auto* row = reinterpret_cast<TRGB*>(dest.Scanline(y));
        // The right and bottom edges count as outside, so a rectangle from 10 to 20 leaves the
        // columns 10 to 19 free.
        const bool rowInside = y >= r[1] && y < r[3];
        // Starting at y % 2 shifts every other row by one pixel: row 0 paints x = 0, 2, 4 and row
        // 1 paints 1, 3, 5. Half the pixels outside the layer stay visible through the pattern.
        for (int x = y % 2; x < width; x += 2) {
            if (rowInside && x >= r[0] && x < r[2])
                continue;
            row[x] = CreateRGB(97, 97, 97);
        }
    }
}

// ---- Streams and files ----

void TPictavoView::SaveLayerToStream(int index, TPVStream& stream, bool withBitmap)
{
    SyncLayers();
    // An index out of range writes nothing, and the caller is not told.
    if (index >= 0 && index < Layers().Count())
        Layers().Layer(index).SaveToStream(stream, withBitmap);
}

bool TPictavoView::LoadLayerFromStream(int index, TPVStream& stream)
{
    SyncLayers();
    // The range is tested first, so Layer() is not reached with a bad index. A failed load returns
    // without a repaint.
    if (index < 0 || index >= Layers().Count() || !Layers().Layer(index).LoadFromStream(stream))
        return false;
    Update();
    return true;
}

void TPictavoView::SaveLayersToStream(TPVStream& stream, int compression)
{
    SyncLayers();
    Layers().SaveLayersToStream(stream, compression);
}

bool TPictavoView::LoadLayersFromStream(TPVStream& stream)
{
    SyncLayers();
    if (!Layers().LoadLayersFromStream(stream))
        return false;
    // The stream may have brought a background of another size, so the input and output parameters
    // take over its dimensions, as if it were a newly loaded picture.
    if (HasIO()) {
        TPVBitmap& background = *Layers().Layer(0).Bitmap;
        TPVIOParams& params = GetIO().Params;
        params.Width = background.GetWidth();
        params.Height = background.GetHeight();
        params.OriginalWidth = background.GetWidth();
        params.OriginalHeight = background.GetHeight();
    }
    // The old address no longer means anything, and a new bitmap could even have been allocated at
    // it. Null makes ShowCurrentLayer see a change and send the events.
    current_ = nullptr;
    ShowCurrentLayer();
    return true;
}

bool TPictavoView::SaveLayersToFile(const QString& fileName, int compression)
{
    SyncLayers();
    return Layers().SaveLayersToFile(fileName, compression);
}

bool TPictavoView::LoadLayersFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Declared after the file it reads through, so it is destroyed before the file closes.
    TPVDeviceStream stream(file);
    return LoadLayersFromStream(stream);
}

// ---- Moving the current layer with the mouse ----

bool TPictavoView::CanMoveLayerAt(int x, int y)
{
    const int index = FindLayerAt(x, y, true);
    return index >= 0 && !Layers().Layer(index).Locked;
}

bool TPictavoView::BeginLayerMove(int x, int y)
{
    const int index = FindLayerAt(x, y, true);
    if (index < 0)
        return false;
    // The layer under the mouse becomes current before its lock is tested, so a press on a locked
    // layer selects it although no move begins.
    if (index != Layers().Current()) {
        SetLayersCurrent(index);
        DoLayerNotify(Layers().Current(), pvlSelected);
    }
    TPVLayer& layer = Layers().CurrentLayer();
    if (layer.Locked)
        return false;
    movingLayer_ = true;
    // Both start values are in pixels of the background, so the drag gives the same distance at
    // any zoom.
    moveStart_ = QPoint(ClientToBitmapX(x), ClientToBitmapY(y));
    moveStartPos_ = QPoint(layer.PosX, layer.PosY);
    DoLayerNotify(Layers().Current(), pvlBeginMoving);
    return true;
}

void TPictavoView::LayerMoveTo(int x, int y)
{
    if (!movingLayer_)
        return;
    TPVLayer& layer = Layers().CurrentLayer();
    // Reckoned from the start of the drag and not from the last move, so rounding does not add up.
    // With PosX 10 and a press at bitmap x 40, the mouse at 55 gives 10 + 55 - 40 = 25.
    layer.PosX = moveStartPos_.x() + ClientToBitmapX(x) - moveStart_.x();
    layer.PosY = moveStartPos_.y() + ClientToBitmapY(y) - moveStart_.y();
    // The pictures are the same, so the turned one stays; masks combine by place, so those go.
    for (int i = 0; i < Layers().Count(); ++i)
        Layers().Layer(i).MaskedAlphaCache.reset();
    DoLayerNotify(Layers().Current(), pvlMoving);
    InvalidateRectDirty(viewport()->rect());
}

void TPictavoView::EndLayerMove()
{
    if (!movingLayer_)
        return;
    movingLayer_ = false;
    DoLayerNotify(Layers().Current(), pvlMoved);
    InvalidateRectDirty(viewport()->rect());
}

// ---- The layer modes of the mouse ----

bool TPictavoView::LayerMouseDown(QPoint raw, Qt::MouseButton, Qt::KeyboardModifiers)
{
    // The modes can be on together and are tried in a fixed order: resize grip, rotation centre,
    // turning by a press outside the current layer, moving. The first that fits takes the press;
    // false means that none did.
    resizeGrip_ = 0;
    if (mouseInteract_ & miResizeLayers) {
        const int grip = GetLayerGripAt(raw.x(), raw.y());
        // Number 9, the rotation centre, is left for the rotating mode below.
        if (grip >= 1 && grip <= 8) {
            // The grips stand on the layer as shown: a turned layer is turned in its bitmap first.
            LayersFixRotations(-1);
            resizeGrip_ = grip;
            // ResizeLayerByGrip measures from this client rectangle for the whole drag, while
            // ScreenRect itself changes with each render.
            resizeStartRect_ = Layers().CurrentLayer().ScreenRect;
            resizeLast_ = raw;
            resizeMoved_ = false;
            DoLayerNotify(Layers().Current(), pvlBeginResizing);
            return true;
        }
    }
    rotatingLayer_ = movingRotateCenter_ = false;
    if (mouseInteract_ & miRotateLayers) {
        const int current = Layers().Current();
        if (GetLayerGripAt(raw.x(), raw.y()) == 9) {
            movingRotateCenter_ = true;
            return true;
        }
        // A press on the current layer itself does not turn it, but falls through to moving if
        // that mode is on too.
        if (current >= 0 && !IsPointInLayer(raw.x(), raw.y(), current)) {
            rotatingLayer_ = true;
            rotateMoved_ = false;
            // The drag goes on from the layer's present angle, so a second drag adds to the first.
            rotateAngle_ = Layers().CurrentLayer().GetRotate();
            rotateLast_ = raw;
            return true;
        }
    }
    if (!(mouseInteract_ & miMoveLayers) || !BeginLayerMove(raw.x(), raw.y()))
        return false;
    // LayerMouseUp ends the move and brings the earlier cursor back.
    SetTempCursor(crViewMove, true);
    return true;
}

void TPictavoView::RotateLayerTo(QPoint raw, bool shift)
{
    TPVLayer& layer = Layers().CurrentLayer();
    if (layer.Locked)
        return;
    // The undo step is saved at the first move and before the angle changes: a mere click leaves
    // none, and a drag leaves one.
    if (!rotateMoved_) {
        rotateMoved_ = true;
        if (SaveUndoOnLayerInteraction)
            GetProc().SaveUndo(pvuFullLayer);
    }
    // A quarter of the bitmap pixels moved in each direction turns the layer, the sense by the side of the centre.
    const QPoint centre = GetLayerGripRects(Layers().Current())[8].center();
    const double dx = (ClientToBitmapX(raw.x()) - ClientToBitmapX(rotateLast_.x())) / 4.0;
    const double dy = (ClientToBitmapY(raw.y()) - ClientToBitmapY(rotateLast_.y())) / 4.0;
    // Clockwise drags lower the angle. Moving 40 bitmap pixels to the right gives dx = 10, which
    // counts as -10 degrees above the centre and +10 below it; moving 40 down counts as -10 to the
    // right of the centre and +10 to the left.
    rotateAngle_ += (raw.y() < centre.y() ? -dx : dx) + (raw.x() > centre.x() ? -dy : dy);
    rotateLast_ = raw;
    double angle = rotateAngle_;
    // rotateAngle_ itself stays unstepped, or small moves would be cut off each time and never
    // reach the next step. With a step of 45, an angle of 100 shows as 90 and -50 as -45, since
    // trunc goes towards zero.
    if (shift && RotationStep > 0)
        angle = std::trunc(angle / RotationStep) * RotationStep;
    layer.SetRotate(angle);
    SetInteractionHint(QString::number(angle, 'g', 10) + QStringLiteral("°"), raw.x(), raw.y(),
                       QStringLiteral("0000°"));
    // A cached turned picture belongs to the previous angle.
    layer.FreeCaches();
    Update();
    DoLayerNotify(Layers().Current(), pvlRotating);
}

void TPictavoView::MoveRotateCenterTo(QPoint raw)
{
    const int index = Layers().Current();
    TPVLayer& layer = Layers().CurrentLayer();
    TPVBitmap& bitmap = *layer.Bitmap;
    // The sizes are divisors below.
    if (bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0)
        return;
    // Stored as a fraction of the bitmap, so the centre keeps its relative place when the layer is
    // resized: bitmap x 50 in a width of 200 gives 0.25. The cast prevents an integer division.
    layer.RotateCenterX = static_cast<double>(LayerClientToBitmapX(index, raw.x())) / bitmap.GetWidth();
    layer.RotateCenterY = static_cast<double>(LayerClientToBitmapY(index, raw.y())) / bitmap.GetHeight();
    SetInteractionHint(QStringLiteral("X=%1 Y=%2")
                           .arg(static_cast<int>(std::trunc(layer.GetWidth() * layer.RotateCenterX)))
                           .arg(static_cast<int>(std::trunc(layer.GetHeight() * layer.RotateCenterY))),
                       raw.x(), raw.y(), QStringLiteral("X=000 Y=000"));
    layer.FreeCaches();
    Update();
}

void TPictavoView::LayerMouseMove(QPoint raw, Qt::KeyboardModifiers modifiers)
{
    if (rotatingLayer_) {
        RotateLayerTo(raw, modifiers & Qt::ShiftModifier);
        return;
    }
    if (movingRotateCenter_) {
        MoveRotateCenterTo(raw);
        return;
    }
    // Without a resize grip the drag can only be a move; LayerMoveTo returns by itself if none has
    // begun.
    if (resizeGrip_ == 0) {
        LayerMoveTo(raw.x(), raw.y());
        return;
    }
    TPVLayer& layer = Layers().CurrentLayer();
    if (layer.Locked)
        return;
    if (!resizeMoved_) {
        resizeMoved_ = true;
        // One undo step for the whole drag, with the layers' places and sizes as they were.
        if (SaveUndoOnLayerInteraction)
            GetProc().SaveUndo(pvuLayer);
        // Height divided by width, taken once when the drag begins. A layer without width counts
        // as square, which avoids a division by zero.
        resizeAspect_ = layer.GetWidth() > 0 ? static_cast<double>(layer.GetHeight()) / layer.GetWidth() : 1;
    }
    AutoScrollToMouse();
    ResizeLayerByGrip(raw.x(), raw.y(), (modifiers & Qt::AltModifier) || ForceSquare());
    // Updated after the resize, because some grips work from the distance between the previous and
    // the present position.
    resizeLast_ = raw;
    SetInteractionHint(QStringLiteral("%1 x %2").arg(layer.GetWidth()).arg(layer.GetHeight()), raw.x(), raw.y(),
                       QStringLiteral("0000 x 0000"));
    layer.FreeCaches();
    Update();
    DoLayerNotify(Layers().Current(), pvlResizing);
}

void TPictavoView::LayerMouseUp(QPoint, Qt::MouseButton, bool moved)
{
    if (rotatingLayer_ || movingRotateCenter_) {
        // pvlRotated is sent if the mouse has moved during a turn; moving the rotation centre
        // sends no event. The flags are cleared before the handler runs.
        const bool rotated = rotatingLayer_ && moved;
        rotatingLayer_ = movingRotateCenter_ = false;
        ClearInteractionHint();
        if (rotated)
            DoLayerNotify(Layers().Current(), pvlRotated);
        Update();
        return;
    }
    if (resizeGrip_ != 0) {
        // Cleared before the handler runs, so the drag is already over for any code it calls.
        resizeGrip_ = 0;
        ClearInteractionHint();
        if (moved)
            DoLayerNotify(Layers().Current(), pvlResized);
        Update();
        return;
    }
    if (!layerTaken_)
        return;
    EndLayerMove();
    RestoreCursor();
}

// Works in two steps: with the aspect kept, one mouse coordinate is replaced by the one the ratio
// demands; then the grip decides which edges follow the mouse. Positions and sizes are in
// background pixels, the start rectangle in client pixels.
void TPictavoView::ResizeLayerByGrip(int x, int y, bool keepAspect)
{
    // The grips, as GetLayerGripAt numbers them.
    enum { kTopLeft = 1, kTopRight, kBottomRight, kBottomLeft, kLeft, kRight, kTop, kBottom };
    TPVLayer& layer = Layers().CurrentLayer();
    const auto& [x1, y1, x2, y2] = resizeStartRect_;
    const int w = layer.GetWidth(), h = layer.GetHeight();
    int bx = ClientToBitmapX(x), by = ClientToBitmapY(y);
    int grip = resizeGrip_;
    const bool corner = grip <= kBottomLeft;
    const int mode = LayerResizeAspectMode;
    // Mode 1 keeps the aspect when the caller asks for it, mode 2 for every grip, mode 3 for the
    // corners; with any other value the resize is free.
    const bool kept = (mode == 1 && keepAspect) || mode == 2 || (mode == 3 && corner);
    const double r = resizeAspect_;
    if (kept) {
        switch (grip) {
        case kTopLeft:
        case kBottomRight:
        case kRight:
            by = ClientToBitmapY(static_cast<int>(std::trunc((x - x1) * r)) + y1);
            // A side grip moves one edge alone. Treated as a corner, it changes both dimensions,
            // as the ratio needs.
            if (grip == kRight)
                grip = kBottomRight;
            break;
        case kTopRight: by = ClientToBitmapY(static_cast<int>(std::trunc(r * (x2 - x))) + y1); break;
        case kBottomLeft:
        case kLeft:
            by = ClientToBitmapY(static_cast<int>(std::trunc(r * (x1 - x))) + y2);
            grip = kBottomLeft;
            break;
        case kTop:
        case kBottom:
            // For the top and bottom grips it is the width that follows the height, hence the
            // division by the ratio.
            bx = ClientToBitmapX(static_cast<int>(std::trunc((y - y1) / r)) + x1);
            grip = grip == kTop ? kTopLeft : kBottomRight;
            break;
        }
    }
    // The previous mouse position, for the left and bottom grips, which add the distance since the
    // last move to the present size.
    const int px = ClientToBitmapX(resizeLast_.x()), py = ClientToBitmapY(resizeLast_.y());
    int width = w, height = h;
    switch (grip) {
    case kTopLeft:
        // The right edge stays in place: with PosX 10, w 100 and the mouse at 30, the width is 80
        // and PosX becomes 30, so the edge is still at 110. Once the width would be 1 or less,
        // PosX stops following, and the layer is not pushed past its fixed edge.
        width = layer.PosX + w - bx;
        height = layer.PosY + h - by;
        if (width > 1)
            layer.PosX = bx;
        if (height > 1)
            layer.PosY = by;
        break;
    case kTopRight:
        width = bx - layer.PosX;
        height = layer.PosY + h - by;
        if (height > 1)
            layer.PosY = by;
        break;
    case kBottomRight:
        // The left and top edges stand still here, so the size is the distance from the start
        // corner and the position is not touched.
        width = bx - ClientToBitmapX(x1);
        height = by - ClientToBitmapY(y1);
        break;
    case kBottomLeft:
        width = layer.PosX + w - bx;
        height = by - ClientToBitmapY(y1);
        if (width > 1)
            layer.PosX = bx;
        break;
    case kLeft:
        width = w + px - bx;
        if (width > 1)
            layer.PosX += bx - px;
        break;
    case kRight: width = bx - ClientToBitmapX(x1); break;
    case kTop:
        height = layer.PosY + h - by;
        if (height > 1)
            layer.PosY = by;
        break;
    case kBottom: height = h + by - py; break;
    }
    // At least 1, because 0 in both fields would mean the bitmap's own size and the layer would
    // jump back to it.
    layer.Width = std::max(width, 1);
    layer.Height = std::max(height, 1);
    // A free resize sets a new ratio, so keeping the aspect later in the same drag starts from the
    // present shape. While it is kept the ratio is not recomputed, or rounding to whole pixels
    // would make it drift.
    if (!kept)
        resizeAspect_ = static_cast<double>(layer.Height) / layer.Width;
}

// Returns the cursor for a mouse position, or -1 to leave the cursor alone. With the rotating mode
// on, the moving cursor is not considered.
int TPictavoView::LayerCursorAt(QPoint raw, Qt::KeyboardModifiers)
{
    if (mouseInteract_ & miRotateLayers) {
        // Beside the current layer the cursor shows the turn by the side of the centre; on a line through it, and
        // over the layer, it stays as it is.
        const int current = Layers().Current();
        if (current < 0 || IsPointInLayer(raw.x(), raw.y(), current))
            return -1;
        const QPoint centre = GetLayerGripRects(current)[8].center();
        if (raw.x() == centre.x() || raw.y() == centre.y())
            return -1;
        // One cursor for each quadrant around the centre; y grows downwards, so a smaller y is
        // above it.
        if (raw.x() < centre.x())
            return raw.y() < centre.y() ? crViewRotate4 : crViewRotate1;
        return raw.y() < centre.y() ? crViewRotate2 : crViewRotate3;
    }
    return (mouseInteract_ & miMoveLayers) && CanMoveLayerAt(raw.x(), raw.y()) ? crViewMove : -1;
}

void TPictavoView::LayerModesChanged(TPVMouseInteract value)
{
    const bool rotating = value & miRotateLayers;
    // The frame comes with any of the three layer modes, the grips with resizing and the centre
    // with rotating, so leaving all of them clears the gadgets.
    SetLayerGadgets(value & (miMoveLayers | miResizeLayers | miRotateLayers), value & miResizeLayers, rotating);
    // Out of the rotating mode the turns go into the pictures; into it, the transparent borders go.
    if (!rotating)
        LayersFixRotations(-1);
    else if (Layers().Settings.CropTransparentOnRotate)
        LayersCropTransparentBorders(-1);
}
