/*
 * Paints the vector objects (lines, boxes, texts, memos, rulers, angles, pictures, plug-in shapes)
 * onto a bitmap, either for a view, whose host converts the coordinates, or into a picture's own
 * pixels. DrawObjects takes the objects in painting order and sends each straight onto the target,
 * onto a 32-bit working copy, or through a temporary picture with its own alpha. The routes meet
 * in DrawShape, which works from a Pass record with the target, scale, origin and mapped corners
 * and leaves the painting to DrawKind. Drawing also writes into the objects: painted rectangle,
 * pen width, a polyline's screen points and a label's rectangle. A canvas has to be ended before
 * pixels are written past it, and its owner then makes a new one for the next object.
 */
#include "imaging/vector_drawing.h"

#include "imaging/bitmap.h"
#include "imaging/drawing_canvas.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/number_helpers.h"
#include "imaging/row_bands.h"
#include "imaging/soft_shadow.h"
#include "imaging/text_control.h"
#include "imaging/vector_measure.h"
#include "imaging/vector_shapes.h"

#include <QFontMetrics>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

int R(double value)
{
    return static_cast<int>(Round(value));
}

// The same level stands in all three colour bytes, so the order of red and blue plays no part: 128
// gives 0x808080. Without the clamp a level above 255 would spill into the neighbouring bytes.
TColor Grey(int level)
{
    const auto g = static_cast<TColor>(std::clamp(level, 0, 255));
    return g | (g << 8) | (g << 16);
}

// The font quality that each of the seven stored choices puts into the record.
constexpr std::uint8_t kFontQualities[7] = {4, 5, 6, 0, 1, 3, 2};
// Only the stored choice 5 leads to this value, and it alone makes ObjectFont switch the smoothing
// of letters off.
constexpr std::uint8_t kNonAntialiasedQuality = 3;

// Kinds whose two corners are the ends of a line: DrawObjGrips gives them two grips, where other
// kinds get eight or one for each angle point.
bool IsLineKind(TPVVObjectKind kind)
{
    return kind == pvokLINE || kind == pvokRULER || kind == pvokLINELABEL;
}

// Objects may have been drawn from any corner, so the corners come in any order. Both points
// belong to the result: (5, 9) and (2, 3) give left 2, top 3, width 4 and height 7.
QRect Ordered(QPoint a, QPoint b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// The corners of the inclusive rectangle grow by the point.
void Take(TPVVRect& r, int x, int y)
{
    r.Left = std::min(r.Left, x);
    r.Top = std::min(r.Top, y);
    r.Right = std::max(r.Right, x);
    r.Bottom = std::max(r.Bottom, y);
}

// The sides start the wrong way round, so that the first point taken in replaces all four of them.
constexpr TPVVRect kEmptyPainted{2000000000, 2000000000, -2000000000, -2000000000};

// The host of a picture's own pixels: corners unchanged at zoom 1, the whole picture visible.
class PictureHost final : public TPVVDrawHost {
public:
    // Only references are kept, so the bitmap and the objects must outlive the host. A resolution
    // of 0 or less counts as 96 dpi, which keeps the unit factors from being worked out from
    // nothing.
    PictureHost(TPVBitmap& bitmap, TPVVectorObjects& objects, int dpiX, int dpiY, TPVVDrawEvents* events)
        : bitmap_(bitmap), objects_(objects), dpiX_(dpiX > 0 ? dpiX : 96), dpiY_(dpiY > 0 ? dpiY : 96), events_(events)
    {
    }
    QPoint ToDrawing(int, QPoint bitmap) override { return bitmap; }
    QPoint ToBitmap(int, QPoint drawing) override { return drawing; }
    double ZoomX(int) override { return 1; }
    double ZoomY(int) override { return 1; }
    QRect VisibleRect(int) override { return QRect(0, 0, bitmap_.GetWidth(), bitmap_.GetHeight()); }
    double UnitFactorX(int unit) override { return Factors(unit).X; }
    double UnitFactorY(int unit) override { return Factors(unit).Y; }
    QString RulerText(double value, int unit) override { return MeasureValueText(value, unit, false, 2, 15); }
    QString AngleText(double degrees) override { return MeasureNumberText(degrees, 2, 15) + QChar(0x00B0); }
    void BeforeDrawObject(int hobj, TPVBitmap& target, TPVCanvas& canvas, const TPVVRect& rect, bool drawingAlpha,
                          bool& handled) override
    {
        // Without a holder of events handled stays as it is, false, and the drawer paints the
        // object itself.
        if (events_)
            events_->BeforeDrawObject(hobj, target, canvas, rect, drawingAlpha, handled);
    }
    void AfterDrawObject(int hobj, TPVBitmap& target, TPVCanvas& canvas, const TPVVRect& rect, bool drawingAlpha,
                         bool& handled) override
    {
        if (events_)
            events_->AfterDrawObject(hobj, target, canvas, rect, drawingAlpha, handled);
    }

private:
    // Worked out at each call, so that a changed ScaleFactor of the objects counts at once.
    TPVUnitFactors Factors(int unit) { return GetUnitFactors(unit, dpiX_, dpiY_, objects_.ScaleFactor); }
    TPVBitmap& bitmap_;
    TPVVectorObjects& objects_;
    int dpiX_;
    int dpiY_;
    TPVVDrawEvents* events_;
};

}  // namespace

// Turns the object's font record into a QFont for the zoom. The result is always level, because
// the drawing methods turn the canvas by the record's Escapement instead.
QFont ObjectFont(const TPVVObject& object, double zoom, int boxHeight)
{
    LogFontW record;
    if (object.Font)
        record = *object.Font;
    else {
        // A negative height is that of the characters without their leading, as in LOGFONT; 13
        // pixels are about 10 points at 96 dpi. EstimateBounds, DrawRuler and DrawAngle use the
        // same 13 for an object without a font, so the four have to change together.
        record.Height = -13;
        const QString arial = QStringLiteral("Arial");
        for (int i = 0; i < arial.size(); ++i)
            record.FaceName[i] = arial[i].unicode();
    }
    // A turn left in the font could add to the one TurnedText gives the canvas.
    record.Escapement = 0;
    record.Orientation = 0;
    double z = zoom;
    // Height 0 asks for a text as tall as its box. The box is already measured in zoomed pixels,
    // so the zoom must not be applied again: a box 40 pixels high at zoom 2 gives a height of 40,
    // not 80.
    if (record.Height == 0) {
        record.Height = std::max(1, boxHeight);
        z = 1;
    }
    QFont font = LogFontToQFont(record, z);
    // A stored value past the table counts as its last entry.
    const std::uint8_t quality = kFontQualities[std::min<int>(object.FontQuality, 6)];
    font.setStyleStrategy(quality == kNonAntialiasedQuality ? QFont::NoAntialias : QFont::PreferAntialias);
    return font;
}

// Finds or makes the font and notes its place in lastFont_, which LastFontTextExtent then measures
// with. EstimateBounds calls this method too, so it must not come between a FontFor and the
// LastFontTextExtent that belongs to it.
QFont TPVVectorDrawer::FontFor(const TPVVObject& object, double zoom, int boxHeight, int pixelSize)
{
    // The same font for the same record, zoom and size: one font object keeps what it measured, so that texts in
    // one font are measured once.
    FontKey key;
    if (object.Font)
        key.Record = *object.Font;
    // Keeps an object without a font apart from one whose record happens to equal the default one:
    // the first gets the fallback font, the second its own.
    key.HasRecord = object.Font.has_value();
    key.Zoom = zoom;
    // The box counts only where it decides the size of the font. With a height in the record,
    // texts in boxes of 20 and 50 pixels share one entry.
    key.BoxHeight = key.HasRecord && key.Record.Height == 0 ? boxHeight : 0;
    key.PixelSize = pixelSize;
    key.Quality = object.FontQuality;
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        const FontKey& cached = fonts_[i].Key;
        // The records are compared byte by byte, including what stands behind the end of the face
        // name. A difference there costs a second entry but cannot bring back a wrong font.
        if (cached.HasRecord == key.HasRecord && std::memcmp(&cached.Record, &key.Record, sizeof(LogFontW)) == 0 &&
            cached.Zoom == key.Zoom && cached.BoxHeight == key.BoxHeight && cached.PixelSize == key.PixelSize &&
            cached.Quality == key.Quality) {
            lastFont_ = i;
            return fonts_[i].Font;
        }
    }
    QFont font = ObjectFont(object, zoom, boxHeight);
    // Rulers and angles work out their size in pixels themselves; it replaces the one from the
    // record.
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    // At most 16 fonts are kept, and the one made first goes, however often it was used. Erasing
    // moves the others down, so lastFont_ is set only after the new font has been added.
    if (fonts_.size() >= 16)
        fonts_.erase(fonts_.begin());
    fonts_.push_back({key, font, {}});
    lastFont_ = fonts_.size() - 1;
    return font;
}

// Measures with the font of the latest FontFor call, whichever object that was for. Before any
// such call there is no font, and at() throws std::out_of_range.
QSize TPVVectorDrawer::LastFontTextExtent(const QString& text)
{
    KeptFont& kept = fonts_.at(lastFont_);
    if (const auto found = kept.Extents.constFind(text); found != kept.Extents.constEnd())
        return *found;
    // Texts change as they are typed: the sizes of a font are forgotten now and then.
    if (kept.Extents.size() >= 4096)
        kept.Extents.clear();
    const QFontMetrics metrics(kept.Font);
    // The width is the advance, not the ink, and the height is that of the font's line whatever
    // the letters: an empty text measures 0 by a full line.
    const QSize extent(metrics.horizontalAdvance(text), metrics.height());
    kept.Extents.insert(text, extent);
    return extent;
}

// ---- One drawing of one object ----

struct TPVVectorDrawer::Pass {
    TPVVDrawHost& Host;
    TPVVObject& Object;
    // A negative handle does not count as the object being edited, whatever EditingHandle holds.
    int Handle = -1;
    TPVBitmap& Target;
    TPVCanvas& Canvas;
    // Target pixels for each drawing pixel along one side: 2 while supersampling, otherwise 1.
    int Scale = 1;
    QPoint Origin;  ///< Of the target in scaled drawing pixels.
    // The host's zoom times Scale, filled in by DrawShape: zoom 1.5 with a scale of 2 gives 3.
    double Zx = 1, Zy = 1;
    // The pen in target pixels. DrawShape sets it; it is at least 1 when the pen follows the zoom,
    // but may be 0 when it does not.
    int Width = 1;
    // Set for the second drawing in DrawThroughBitmap, which wants the object's coverage instead
    // of its colours.
    bool Alpha = false;
    // Set when the object is merged into a picture, a temporary one included: DrawShape then
    // leaves out the test against the host's visible part.
    bool Region = false;
    /// The corners in drawing pixels of the target, and those of the pixel after the far corner.
    QPoint P1, P2, Next;
    /// The canvas's smooth drawing was ended for pixels written straight into the target: it draws no more.
    bool CanvasEnded = false;

    // To be called before the first pixel written past the canvas. DrawObjects and DrawOne look at
    // the flag afterwards and drop the canvas, so that the next object gets a new one.
    void EndCanvas()
    {
        Canvas.EndDrawing();
        CanvasEnded = true;
    }

    // From bitmap pixels to target pixels. A drawing point (10, 20) at Scale 2 with Origin (8, 16)
    // becomes (12, 24).
    QPoint Map(QPoint bitmap) const { return Host.ToDrawing(static_cast<int>(Object.Layer), bitmap) * Scale - Origin; }
    // The way back from Map. The division drops the remainder, so with Scale 2 and Origin 8 both
    // 12 and 13 lead to the drawing pixel 10.
    QPoint Unmap(QPoint drawing) const
    {
        const QPoint p = drawing + Origin;
        return Host.ToBitmap(static_cast<int>(Object.Layer), QPoint(p.x() / Scale, p.y() / Scale));
    }
    // The origin is added again, so PaintedRect is in scaled drawing pixels and not in those of a
    // temporary picture. The :: reaches the free function; without it the method would look only
    // among its own overloads.
    void Take(int x, int y) { ::Take(Object.PaintedRect, x + Origin.x(), y + Origin.y()); }
    void Take(QPoint p) { Take(p.x(), p.y()); }
    // Two opposite corners are enough, in either order, as each of them can move all four sides.
    void TakeBox(int left, int top, int right, int bottom)
    {
        Take(left, top);
        Take(right, bottom);
    }
};

TPVVectorDrawer::TPVVectorDrawer(TPVVectorObjects& objects) : objects_(objects) {}

// Destroying the unique_ptr members needs the full type of TPVBitmap, which is known here.
TPVVectorDrawer::~TPVVectorDrawer() = default;

namespace {

// The clip of an object merged into a picture: the part of the target it may cover. An empty clip would stand for the
// whole target, so an object wholly outside gets a pixel beside it.
QRect RegionClip(const QRect& bounds, const QRect& whole)
{
    // An empty rectangle is what the callers pass to lift the clip, so an empty intersection must
    // not be handed on. On a target 100 pixels wide, bounds from x 120 to 140 give the single
    // pixel at (-2, -2), and nothing shows.
    const QRect clip = bounds & whole;
    return clip.isEmpty() ? QRect(-2, -2, 1, 1) : clip;
}

// The rectangle of 24-bit rows to 32-bit ones and back; both pictures have the same size. Four pixels at a time are
// three words of 24-bit pixels (blue, green, red, little-endian); a large rectangle is shared out among the cores.
void CopyTo32(TPVBitmap& from24, TPVBitmap& to32, const QRect& area)
{
    // The area must lie inside both pictures, as neither rows nor columns are checked here.
    // DrawObjects cuts it to the target beforehand.
    const int left = area.left(), width = area.width(), top = area.top();
    // The shared-out rows are counted from the top of the area, not of the picture, hence top +
    // first below.
    ShareRowsOut(from24, to32, area.height(), 64, [&](int first, int end) {
        for (int y = top + first; y < top + end; ++y) {
            const std::uint8_t* from = from24.Scanline(y) + 3 * left;
            auto* to = reinterpret_cast<std::uint32_t*>(to32.Scanline(y)) + left;
            int x = 0;
            for (; x + 4 <= width; x += 4, from += 12) {
                // A 24-bit row may start its area at any byte, so the words are copied out instead
                // of being read through a cast pointer.
                std::uint32_t w[3];
                std::memcpy(w, from, 12);
                // The 12 bytes run b0 g0 r0 b1, g1 r1 b2 g2, r2 b3 g3 r3: the first word holds
                // pixel 0 and the blue of pixel 1, the second the rest of pixel 1 and two bytes of
                // pixel 2, the third its red and pixel 3. The top byte is set to 255, an opaque
                // pixel.
                to[x] = 0xFF000000u | (w[0] & 0xFFFFFFu);
                to[x + 1] = 0xFF000000u | (w[0] >> 24) | ((w[1] & 0xFFFFu) << 8);
                to[x + 2] = 0xFF000000u | (w[1] >> 16) | ((w[2] & 0xFFu) << 16);
                to[x + 3] = 0xFF000000u | (w[2] >> 8);
            }
            // The last one to three pixels go byte by byte, as a further block of 12 bytes would
            // reach past the area.
            for (; x < width; ++x, from += 3)
                to[x] = 0xFF000000u | std::uint32_t(from[2]) << 16 | std::uint32_t(from[1]) << 8 | from[0];
        }
    });
}

void CopyTo24(TPVBitmap& from32, TPVBitmap& to24, const QRect& area)
{
    const int left = area.left(), width = area.width(), top = area.top();
    ShareRowsOut(from32, to24, area.height(), 64, [&](int first, int end) {
        for (int y = top + first; y < top + end; ++y) {
            std::uint8_t* to = to24.Scanline(y) + 3 * left;
            const auto* from = reinterpret_cast<const std::uint32_t*>(from32.Scanline(y)) + left;
            int x = 0;
            for (; x + 4 <= width; x += 4, to += 12) {
                // The fourth byte is masked away first; packed as it is, it would run into the
                // blue of the next pixel.
                const std::uint32_t p0 = from[x] & 0xFFFFFFu, p1 = from[x + 1] & 0xFFFFFFu,
                                    p2 = from[x + 2] & 0xFFFFFFu, p3 = from[x + 3] & 0xFFFFFFu;
                // The packing of CopyTo32 in reverse: four pixels of three bytes fill three words
                // without a gap.
                const std::uint32_t w[3] = {p0 | (p1 << 24), (p1 >> 8) | (p2 << 16), (p2 >> 16) | (p3 << 8)};
                std::memcpy(to, w, 12);
            }
            for (; x < width; ++x, to += 3) {
                to[0] = static_cast<std::uint8_t>(from[x]);
                to[1] = static_cast<std::uint8_t>(from[x] >> 8);
                to[2] = static_cast<std::uint8_t>(from[x] >> 16);
            }
        }
    });
}

}  // namespace

// Draws one object, or with kAllObjects all of them, on one layer or, when layer is negative, on
// every layer. The first loop picks the objects and their routes, the second draws them in the
// same order, since later ones cover earlier ones. With region set nothing is left out for being
// out of view. A handle without an object draws nothing.
void TPVVectorDrawer::DrawObjects(TPVBitmap& target, TPVVDrawHost& host, bool region, int layer, int hobj,
                                  bool antialias)
{
    ObjectsDrawn = 0;
    ObjectsThroughBitmap = 0;
    TicksDrawn = 0;
    // The visible parts that MayShow keeps are good for one call only, as the host may have been
    // scrolled or zoomed since.
    visibleInBitmap_.clear();
    if (target.IsEmpty())
        return;
    std::vector<int> handles;
    if (hobj == kAllObjects)
        handles = objects_.PaintingOrder();
    else if (objects_.GetObj(hobj))
        handles.push_back(hobj);
    // Supersampling where the smooth drawing is not at hand.
    const bool supersample = Supersampled && !FastDrawing && !handles.empty() && !GdiPlusEnabled();
    // While supersample is on, even plain objects go through the temporary picture; antialias
    // decides whether that picture is twice the size or equal to the target.
    const int scale = supersample && antialias ? 2 : 1;
    const QRect whole(0, 0, target.GetWidth(), target.GetHeight());

    struct Item {
        int Handle;
        TPVVObject* Object;
        bool Direct;
        bool Figure;
    };
    std::vector<Item> items;
    items.reserve(handles.size());
    int figures = 0;
    // Only the part that figures may reach is copied to 32 bits and back.
    QRect mirrorArea;
    for (int h : handles) {
        TPVVObject* object = objects_.GetObj(h);
        if (!object || object->Kind == pvokNONE || object->Kind >= kVectorObjectKindCount)
            continue;
        if (layer >= 0 && object->Layer != static_cast<std::uint32_t>(layer))
            continue;
        const bool highlighter = object->Kind == pvokBOX && object->Highlight;
        // Plain objects can be painted where they belong. A shadow, a blend operation or a
        // target's alpha needs the temporary picture, and so does a see-through text or memo:
        // DrawShape gives the transparency to pen and brush, but not to the letters.
        const bool plain = !object->SoftShadow.Enabled && !highlighter && object->BlendOperation == 0 &&
                           !target.HasAlphaChannel() &&
                           (object->Transparency == 255 || (object->Kind != pvokTEXT && object->Kind != pvokMEMO));
        // FastDrawing puts every object on the direct route, so shadows and blend operations do
        // not show then.
        const bool direct = FastDrawing || (plain && !supersample);
        // Pictures, memos and plug-ins write the target's pixels themselves; the other kinds are figures.
        const bool figure = direct && object->Kind != pvokBITMAP && object->Kind != pvokMEMO &&
                            object->Kind != pvokEXTENDED && !highlighter;
        // Only objects on the direct route are tested here; DrawThroughBitmap tests the others by
        // their estimated bounds.
        if (!region && direct && !MayShow(host, *object))
            continue;
        items.push_back({h, object, direct, figure});
        figures += figure;
        // Scale 1 is right for figures: they are on the direct route, which excludes
        // supersampling.
        if (figure)
            mirrorArea |= EstimateBounds(host, *object, 1);
    }
    mirrorArea &= whole;
    // A painter draws several times quicker on 32-bit pixels than on 24-bit ones: with figures to draw, they go onto
    // a 32-bit copy of the target, which the other objects bring up to date around themselves and which goes back at
    // the end.
    // A small area, as a repaint after a drag asks for, is drawn where it is: the copies would cost more than they
    // save.
    const bool mirror = figures > 0 && static_cast<long long>(mirrorArea.width()) * mirrorArea.height() >= 200000 &&
                        target.GetPixelFormat() == pv24RGB && !target.HasAlphaChannel() && !supersample;
    // Both canvases live across the loop so that neighbouring objects share one: shared draws on
    // the target, mirrorCanvas on the 32-bit copy. Each is made when first needed.
    std::unique_ptr<TPVCanvas> shared;
    std::unique_ptr<TPVCanvas> mirrorCanvas;
    if (mirror) {
        if (!work_)
            work_ = std::make_unique<TPVBitmap>();
        // Kept at the largest size asked for, so that small repaints between whole ones allocate nothing.
        if (work_->GetWidth() < whole.width() || work_->GetHeight() < whole.height()) {
            work_->FreeImage(true);
            if (!work_->Allocate(std::max(whole.width(), work_->GetWidth()),
                                 std::max(whole.height(), work_->GetHeight()), pv32RGB))
                return;
        }
        // Outside this area the copy still holds pixels of earlier calls, so nothing beyond it may
        // be copied back. A figure that painted past its estimated bounds could lose that part.
        CopyTo32(target, *work_, mirrorArea);
    }
    for (const Item& item : items) {
        bool drawn = false;
        if (mirror && item.Figure) {
            if (!mirrorCanvas) {
                RasterCanvas* raster = work_->GetCanvas();
                if (!raster)
                    continue;
                // Lifts whatever clip the kept picture still has from its last use.
                raster->SetClipRect(QRect());
                mirrorCanvas = std::make_unique<TPVCanvas>(*raster, ObjAntialias && !FastDrawing, true);
            }
            Pass pass{host, *item.Object, item.Handle, *work_, *mirrorCanvas};
            pass.Region = region;
            RasterCanvas* raster = work_->GetCanvas();
            if (region)
                raster->SetClipRect(RegionClip(EstimateBounds(host, *item.Object, 1), whole));
            drawn = DrawShape(pass);
            // The next object draws through the same raster and must not inherit this clip.
            if (region)
                raster->SetClipRect(QRect());
            if (pass.CanvasEnded)
                mirrorCanvas.reset();
        } else {
            QRect around;
            if (mirror) {
                // The object is not drawn on the copy, so the two pictures are brought together
                // around it: first the figures below it go to the target, then the object is
                // drawn, then the result returns to the copy. Without the first step it would hide
                // or blend with old pixels; without the last, the final copy would wipe it out.
                around = EstimateBounds(host, *item.Object, scale) & mirrorArea;
                if (!around.isEmpty())
                    CopyTo24(*work_, target, around);
            }
            if (item.Direct)
                drawn = DrawOne(target, host, *item.Object, item.Handle, region, shared);
            else {
                // The temporary picture is merged straight into the target's pixels, so no canvas
                // may still be drawing there.
                shared.reset();
                drawn = DrawThroughBitmap(target, host, *item.Object, item.Handle, supersample ? scale : 1);
            }
            if (mirror) {
                // The canvas on the target has to be finished before its pixels are read for the
                // copy.
                shared.reset();
                if (!around.isEmpty())
                    CopyTo32(target, *work_, around);
            }
        }
        if (drawn)
            ++ObjectsDrawn;
    }
    if (mirror) {
        // The same order as above: first the canvas ends, then its pixels are copied.
        mirrorCanvas.reset();
        CopyTo24(*work_, target, mirrorArea);
    }
}

// Draws an object that need not be in the list. It takes the direct route whatever its settings,
// so a shadow or a blend operation does not show, and the host's visible part is not tested. The
// canvas lasts for this object only.
bool TPVVectorDrawer::DrawSingle(TPVBitmap& target, TPVVDrawHost& host, TPVVObject& object)
{
    std::unique_ptr<TPVCanvas> canvas;
    return DrawOne(target, host, object, kNoObject, true, canvas);
}

// A quick test in bitmap pixels. It may say yes to an object that does not show, because DrawShape
// tests again with the mapped corners, but a wrong no would make an object vanish from the view.
bool TPVVectorDrawer::MayShow(TPVVDrawHost& host, const TPVVObject& o)
{
    if (!(o.Style & pvosVisible))
        return false;
    // Angles, labels and rulers draw texts beside their points: those always try.
    if (o.Kind == pvokANGLE || o.Kind == pvokLINELABEL || o.Kind == pvokRULER)
        return true;
    const int layer = static_cast<int>(o.Layer);
    // The visible part in the layer's bitmap pixels, found once for each layer of a drawing: the objects are then
    // tested without converting their corners.
    auto cached = std::find_if(visibleInBitmap_.begin(), visibleInBitmap_.end(),
                               [&](const auto& entry) { return entry.first == layer; });
    if (cached == visibleInBitmap_.end()) {
        const QRect visible = host.VisibleRect(layer);
        QRect bitmap;
        if (!visible.isEmpty()) {
            // Converting to bitmap pixels rounds, more so at small zooms, hence the two extra
            // pixels on every side.
            const QPoint a = host.ToBitmap(layer, visible.topLeft()), b = host.ToBitmap(layer, visible.bottomRight());
            bitmap = Ordered(a, b).adjusted(-2, -2, 2, 2);
        }
        visibleInBitmap_.emplace_back(layer, bitmap);
        cached = visibleInBitmap_.end() - 1;
    }
    if (cached->second.isEmpty())
        return false;
    // The lower limit keeps the division below away from zero.
    const double zoom = std::max(std::min(host.ZoomX(layer), host.ZoomY(layer)), 1e-6);
    // The margin is in bitmap pixels, so the four drawing pixels are divided by the zoom: pen
    // width 3 at zoom 0.5 gives 4 + (3 + 8) = 15. A line adds twice the larger side of its
    // arrowheads. A text that sizes itself may reach far past its stored corners, which the huge
    // margin allows for.
    const int margin = 4 + static_cast<int>(std::ceil(o.PenWidth + 4 / zoom)) +
                       (o.Kind == pvokLINE ? std::max(o.ShapeWidth, o.ShapeLength) * 2 : 0) +
                       (o.Kind == pvokTEXT && o.AutoSize ? 100000 : 0);
    return Ordered({o.X1, o.Y1}, {o.X2, o.Y2}).adjusted(-margin, -margin, margin, margin).intersects(cached->second);
}

// Paints straight onto the target through the canvas in shared, which it makes when there is none
// and drops once pixels were written past it. The caller keeps shared between objects and must
// reset it before touching the target's pixels itself. False when there is no canvas or DrawShape
// drew nothing.
bool TPVVectorDrawer::DrawOne(TPVBitmap& target, TPVVDrawHost& host, TPVVObject& object, int hobj, bool region,
                              std::unique_ptr<TPVCanvas>& shared)
{
    // One canvas serves the objects drawn straight onto the target, until one writes pixels past it.
    if (!shared) {
        RasterCanvas* raster = target.GetCanvas();
        if (!raster)
            return false;
        raster->SetClipRect(QRect());
        shared = std::make_unique<TPVCanvas>(*raster, ObjAntialias && !FastDrawing, true);
    }
    Pass pass{host, object, hobj, target, *shared};
    pass.Region = region;
    // Merged into a picture, an object changes no pixel beyond the part it may cover.
    RasterCanvas* raster = target.GetCanvas();
    if (region)
        raster->SetClipRect(
            RegionClip(EstimateBounds(host, object, 1), QRect(0, 0, target.GetWidth(), target.GetHeight())));
    const bool drawn = DrawShape(pass);
    if (region)
        raster->SetClipRect(QRect());
    if (pass.CanvasEnded)
        shared.reset();
    return drawn;
}

// The rectangle, in scaled drawing pixels, that everything the object paints should fit into. It
// serves as clip, as the area copied to and from the 32-bit picture and as the size of the
// temporary one, so an estimate that is too small cuts the object while one that is too large only
// costs time. It is not limited to the target.
QRect TPVVectorDrawer::EstimateBounds(TPVVDrawHost& host, const TPVVObject& o, int scale)
{
    const int layer = static_cast<int>(o.Layer);
    auto map = [&](QPoint p) { return host.ToDrawing(layer, p) * scale; };
    // At zooms above 1 the far pixel covers several drawing pixels, which the corner after it
    // takes in. For corners in reverse order that corner lies inwards: X1 = 10 and X2 = 5 would
    // end at 6, so the plain corners are joined to it.
    QRect box = Ordered(map({o.X1, o.Y1}), map({o.X2 + 1, o.Y2 + 1})) | Ordered(map({o.X1, o.Y1}), map({o.X2, o.Y2}));
    // An angle is drawn from its own list of points, not from the two corners; points not set yet
    // hold a marker and must stay out.
    if (o.Kind == pvokANGLE)
        for (const QPoint& p : o.AnglePoints)
            if (p.x() != kAnglePointUnset)
                box |= QRect(map(p), QSize(1, 1));
    const double zx = host.ZoomX(layer) * scale, zy = host.ZoomY(layer) * scale;
    // The same rule as for Pass::Width in DrawShape, and to be changed with it. Pen width 3 at
    // zoom 0.5 gives 1.5, rounded up to 2.
    const int w = ZoomObjectsWidth ? static_cast<int>(std::ceil(std::max(std::min(zx, zy) * o.PenWidth, 1.0)))
                                   : o.PenWidth * scale;
    int margin = 2 * w + 2 + std::max(R(o.ShapeWidth * zx), R(o.ShapeLength * zy));
    // A plain text is clipped to its box and a text along a path reaches out by about a character: neither needs
    // its text measured.
    const bool measured = o.Kind != pvokTEXT || o.AutoSize;
    // For a font height of -20 at a zoom of 2 this adds 2 * 40 + 4 = 84 pixels, without asking for
    // a font.
    if (!measured)
        margin += 2 * static_cast<int>(std::ceil((o.Font ? std::abs(o.Font->Height) : 13) * zy)) + 4;
    if (measured && (o.Kind == pvokRULER || o.Kind == pvokANGLE || o.Kind == pvokLINELABEL || o.Kind == pvokTEXT)) {
        // The factor 4 / 3 is the 96 / 72 by which DrawRuler enlarges its font.
        const QFontMetrics metrics(FontFor(o, o.Kind == pvokRULER ? zy * 4 / 3 : zy, box.height(), 0));
        int extra = metrics.height() * 3 + 20;
        // The words of a ruler or an angle come from the host only while drawing, so a width of 24
        // digits stands for them. Labels and texts are measured as they are.
        if (o.Kind == pvokLINELABEL || o.Kind == pvokTEXT)
            extra += metrics.horizontalAdvance(o.Text.value_or(QString())) + metrics.height();
        else
            extra += metrics.horizontalAdvance(QString(24, u'8'));
        margin += extra;
    }
    // Radius and offsets are scaled just as DrawThroughBitmap does for the shadow itself; the two
    // have to stay alike, or the shadow is cut at the edge of the temporary picture.
    if (o.SoftShadow.Enabled)
        margin += SoftShadowExtent(ShadowSize(o.SoftShadow.OffsetX, scale), ShadowSize(o.SoftShadow.OffsetY, scale),
                                   o.SoftShadow.Radius * scale * ScreenRatio) +
                  1;
    return box.adjusted(-margin, -margin, margin, margin);
}

// Draws the object twice into temporary pictures: opaque in its colours, and once more for its
// coverage, which becomes the alpha of the first. The shadow is added there and the result merged
// into the target. Transparency and colours are changed on the object itself meanwhile and put
// back before the method returns. False when the object lies outside, is not drawn or memory for
// the pictures is lacking.
bool TPVVectorDrawer::DrawThroughBitmap(TPVBitmap& target, TPVVDrawHost& host, TPVVObject& object, int hobj, int scale)
{
    // Only the object's own rectangle of the target, limited to it.
    const QRect targetRect(0, 0, target.GetWidth(), target.GetHeight());
    QRect visible = host.VisibleRect(static_cast<int>(object.Layer));
    const QRect bounds = EstimateBounds(host, object, scale);
    // The extra pixel makes up for the remainders lost in the division. At scale 2, bounds from 5
    // to 11 have a width of 7: left 2 and width 3 + 1 cover the scaled pixels 4 to 11, where a
    // width of 3 would end at 9.
    QRect area =
        QRect(bounds.left() / scale, bounds.top() / scale, bounds.width() / scale + 1, bounds.height() / scale + 1) &
        targetRect;
    if (area.isEmpty() ||
        (!visible.isEmpty() && !area.intersects(visible.adjusted(-1, -1, 1, 1)) && !object.SoftShadow.Enabled))
        return false;
    const int tw = area.width() * scale, th = area.height() * scale;
    if (!temp_)
        temp_ = std::make_unique<TPVBitmap>();
    if (!tempAlpha_)
        tempAlpha_ = std::make_unique<TPVBitmap>();
    TPVBitmap& t = *temp_;
    TPVBitmap& a = *tempAlpha_;
    // The picture is kept between objects, but reused only at exactly this size, since the alpha
    // made below has to match it pixel for pixel.
    if (t.GetWidth() != tw || t.GetHeight() != th || t.GetPixelFormat() != pv24RGB) {
        t.FreeImage(true);
        if (!t.Allocate(tw, th, pv24RGB))
            return false;
    }
    if (a.GetWidth() != tw || a.GetHeight() != th || a.GetPixelFormat() != pv24RGB) {
        a.FreeImage(true);
        if (!a.Allocate(tw, th, pv24RGB))
            return false;
    }
    // The alpha of the object drawn before may still be attached to the reused picture.
    t.AlphaChannel.reset();
    const bool highlighter = object.Kind == pvokBOX && object.Highlight;
    t.Fill(0);
    // Smoothed edges mix with the ground they are drawn on. On the pen's own colour they keep it,
    // where black would leave a dark fringe.
    if (scale == 2 && ObjAntialias)
        t.FillRect(0, 0, tw - 1, th - 1, static_cast<double>(SwapRedBlue(ColorToRGB(object.PenColor))));
    // A highlighter combines its colour with the pixels beneath, so those have to be in the
    // temporary picture first.
    if (highlighter) {
        if (scale == 1)
            target.CopyRectTo(t, area.left(), area.top(), 0, 0, area.width(), area.height());
        else
            target.DrawToPVBitmap(t, 0, 0, tw, th, area.left(), area.top(), area.width(), area.height());
    }
    const QPoint origin = area.topLeft() * scale;
    const int transparency = object.Transparency;
    // Drawn opaque, because the transparency comes in through the alpha; applied here as well it
    // would count twice.
    object.Transparency = 255;
    // DrawShape empties PaintedRect even when it then draws nothing; in that case the earlier
    // rectangle is put back.
    const TPVVRect savedRect = object.PaintedRect;
    bool drawn = false;
    {
        // The canvas ends with this block, before the pixels are read below.
        RasterCanvas* raster = t.GetCanvas();
        if (raster) {
            raster->SetClipRect(QRect());
            TPVCanvas canvas(*raster, ObjAntialias, true);
            Pass pass{host, object, hobj, t, canvas};
            pass.Scale = scale;
            pass.Origin = origin;
            pass.Region = true;
            drawn = DrawShape(pass);
        }
    }
    if (!drawn) {
        object.Transparency = transparency;
        object.PaintedRect = savedRect;
        return false;
    }
    // The second drawing overwrites these, so those of the first are kept and restored afterwards.
    const TPVVRect painted = object.PaintedRect;
    const int paintedWidth = object.PaintedPenWidth;
    // The alpha: the shape again in the grey of the object's transparency, or a picture's own alpha.
    auto alpha = TPVBitmap::CreateAlpha(t.LibraryContext(), tw, th, t.Location());
    alpha->Fill(0);
    // A picture object whose bitmap is missing takes the grey route like the other kinds.
    const bool picture = object.Kind == pvokBITMAP && objects_.GetBitmapByIndex(object.BitmapIndex);
    if (picture) {
        // The alpha has to be attached before the drawing: DrawBitmapObject writes into the alpha
        // channel of its target.
        t.SetAlphaChannelObject(std::move(alpha));
        RasterCanvas* raster = t.GetCanvas();
        if (raster) {
            TPVCanvas canvas(*raster, false, false);
            Pass pass{host, object, hobj, t, canvas};
            pass.Scale = scale;
            pass.Origin = origin;
            pass.Alpha = true;
            pass.Region = true;
            // Here the real transparency is needed, as CopyZoomedWithAlpha is given it along with
            // the picture's own alpha.
            object.Transparency = transparency;
            DrawShape(pass);
        }
    } else {
        a.Fill(0);
        const TColor pen = object.PenColor, brush = object.BrushColor, label = object.LabelBrushColor,
                     border = object.MemoBorderColor;
        // With every colour in this grey on a black ground, a pixel's brightness is its alpha. At
        // transparency 128 a covered pixel gets 128 and an edge pixel that is half covered about
        // 64.
        object.PenColor = object.BrushColor = object.LabelBrushColor = object.MemoBorderColor = Grey(transparency);
        {
            RasterCanvas* raster = a.GetCanvas();
            if (raster) {
                raster->SetClipRect(QRect());
                TPVCanvas canvas(*raster, ObjAntialias, true);
                Pass pass{host, object, hobj, a, canvas};
                pass.Scale = scale;
                pass.Origin = origin;
                pass.Alpha = true;
                pass.Region = true;
                DrawShape(pass);
            }
        }
        // Nothing between the greying and these lines may return early, or the object would keep
        // the grey as its colour.
        object.PenColor = pen;
        object.BrushColor = brush;
        object.LabelBrushColor = label;
        object.MemoBorderColor = border;
        for (int y = 0; y < th; ++y) {
            const std::uint8_t* src = a.Scanline(y);
            std::uint8_t* dst = alpha->Scanline(y);
            for (int x = 0; x < tw; ++x) {
                // All three channels are alike in a grey picture; this one reads the green.
                const std::uint8_t v = src[x * 3 + 1];
                // Very faint coverage counts as none: 7 becomes 0, while 8 stays.
                dst[x] = v <= 7 ? 0 : v;
            }
        }
        t.SetAlphaChannelObject(std::move(alpha));
    }
    object.Transparency = transparency;
    object.PaintedRect = painted;
    object.PaintedPenWidth = paintedWidth;
    // The affected rectangle in the temporary picture.
    QRect affected(QPoint(painted.Left - origin.x() - paintedWidth, painted.Top - origin.y() - paintedWidth),
                   QPoint(painted.Right - origin.x() + paintedWidth, painted.Bottom - origin.y() + paintedWidth));
    // The corners say nothing about the thickness of the pen, so its width was added around them;
    // what then reaches past the temporary picture is cut off.
    affected &= QRect(0, 0, tw, th);
    if (scale == 2)
        affected.adjust(2, 2, -2, -2);
    if (object.SoftShadow.Enabled && affected.isValid()) {
        ShadowParameters shadow;
        shadow.Radius = object.SoftShadow.Radius * scale * ScreenRatio;
        shadow.OffsetX = ShadowSize(object.SoftShadow.OffsetX, scale);
        shadow.OffsetY = ShadowSize(object.SoftShadow.OffsetY, scale);
        shadow.Intensity = object.SoftShadow.Intensity;
        shadow.ShadowColor = TColorToRGB(object.SoftShadow.ShadowColor);
        const int extent =
            AddSoftShadowRect(t, shadow, affected.left(), affected.top(), affected.right(), affected.bottom());
        // The merge below takes only the affected part, so it grows by as far as the shadow
        // reached, and the object's painted rectangle grows with it.
        affected.adjust(-extent, -extent, extent, extent);
        affected &= QRect(0, 0, tw, th);
        ::Take(object.PaintedRect, affected.left() + origin.x(), affected.top() + origin.y());
        ::Take(object.PaintedRect, affected.right() + origin.x(), affected.bottom() + origin.y());
    }
    // The object counts as drawn even when no part of it is left to merge.
    if (!affected.isValid())
        return true;
    t.AlphaChannel->Full = false;
    // Back to target pixels. One scaled pixel divided by 2 would give a width of 0, hence at least
    // one.
    const QRect dest(area.left() + affected.left() / scale, area.top() + affected.top() / scale,
                     std::max(1, affected.width() / scale), std::max(1, affected.height() / scale));
    const auto operation = static_cast<TPVRenderOperation>(object.BlendOperation);
    // Only a picture of twice the size is shrunk on its way to the target; at equal size there is
    // nothing to filter.
    const TResampleFilter filter = scale == 2 ? target.LibraryContext().Settings().VectorSupersampleFilter : rfNone;
    if (target.HasAlphaChannel()) {
        target.MergeWithAlpha(t, dest.left(), dest.top(), dest.width(), dest.height(), 255, filter, operation,
                              scale != 1, affected.left(), affected.top(), 1.0);
    } else if (target.GetPixelFormat() == pv24RGB) {
        t.DrawToPVBitmap(target, dest.left(), dest.top(), dest.width(), dest.height(), affected.left(), affected.top(),
                         affected.width(), affected.height(), 255, filter, operation);
    } else {
        // For other pixel formats the part of the target is converted to 24 bits, the object is
        // drawn on that, and the result goes back through a picture in the target's own format.
        TPVBitmap part(dest.width(), dest.height(), pv24RGB);
        TPVBitmap original;
        original.Allocate(dest.width(), dest.height(), target.GetPixelFormat());
        target.CopyRectTo(original, dest.left(), dest.top(), 0, 0, dest.width(), dest.height());
        original.CopyPaletteTo(part);
        part.CopyFromPVBitmap(original);
        t.DrawToPVBitmap(part, 0, 0, dest.width(), dest.height(), affected.left(), affected.top(), affected.width(),
                         affected.height(), 255, filter, operation);
        original.CopyFromPVBitmap(part);
        original.CopyRectTo(target, 0, 0, dest.left(), dest.top(), dest.width(), dest.height());
    }
    ++ObjectsThroughBitmap;
    return true;
}

// Every route ends here. It maps the corners, sets pen and brush, tests the visible part and lets
// the events and DrawKind paint. True also when an event painted the object in our place; on false
// nothing was painted and PaintedRect is left empty.
bool TPVVectorDrawer::DrawShape(Pass& pass)
{
    TPVVObject& o = pass.Object;
    const int layer = static_cast<int>(o.Layer);
    pass.Zx = pass.Host.ZoomX(layer) * pass.Scale;
    pass.Zy = pass.Host.ZoomY(layer) * pass.Scale;
    pass.P1 = pass.Map({o.X1, o.Y1});
    pass.P2 = pass.Map({o.X2, o.Y2});
    // The far corner belongs to the object, so its pixel ends where the next one begins: with a
    // host that multiplies by 4, X2 = 9 maps to 36 and Next to 40.
    pass.Next = pass.Map({o.X2 + 1, o.Y2 + 1});
    // Changes the object itself, and the value stays after the drawing.
    if (o.Kind == pvokBOX && o.Highlight)
        o.PenWidth = 1;
    pass.Width = ZoomObjectsWidth ? static_cast<int>(std::ceil(std::max(std::min(pass.Zx, pass.Zy) * o.PenWidth, 1.0)))
                                  : o.PenWidth * pass.Scale;
    // A zoomed picture has to fill its far pixel to the end: in the example above P2 moves from 36
    // to 39. DrawingCorners does the same, so that the grips sit on the edge that was drawn.
    if (o.Kind == pvokBITMAP && (pass.Zx != 1 || pass.Zy != 1)) {
        if (pass.Zx != 1)
            pass.P2.setX(pass.Next.x() - 1);
        if (pass.Zy != 1)
            pass.P2.setY(pass.Next.y() - 1);
    }
    // Emptied before the first return, so that an object that is not drawn keeps no rectangle from
    // an earlier place.
    o.PaintedRect = kEmptyPainted;
    o.PaintedPenWidth = pass.Width;
    if (!(o.Style & pvosVisible))
        return false;
    if (!pass.Region) {
        const QRect visible = pass.Host.VisibleRect(layer);
        // The host knows its visible part in unscaled drawing pixels, so the origin is added to
        // the corners and the visible part is scaled before the two are compared.
        QRect box = Ordered(pass.P1 + pass.Origin, pass.P2 + pass.Origin);
        if (o.Kind == pvokANGLE || o.Kind == pvokPOLYLINE)
            box = box.adjusted(-1, -1, 1, 1);
        const QRect scaled(visible.topLeft() * pass.Scale, visible.size() * pass.Scale);
        if (visible.isEmpty() || !box.adjusted(-pass.Width, -pass.Width, pass.Width, pass.Width).intersects(scaled))
            if (o.Kind != pvokANGLE && o.Kind != pvokLINELABEL && o.Kind != pvokRULER)
                return false;
    }
    TPVCanvas& c = pass.Canvas;
    // Stored styles past the last one known count as the last, here and for the brushes.
    c.Pen().SetStyle(static_cast<PenStyle>(std::min<int>(o.PenStyle, psInsideFrame)));
    c.Pen().SetWidth(static_cast<float>(pass.Width));
    c.Pen().SetMode(pmCopy);
    c.Pen().SetColor(o.PenColor);
    // This is how a direct drawing becomes see-through; for the temporary picture the transparency
    // was set to 255 before.
    c.Pen().SetAlpha(static_cast<std::uint8_t>(std::clamp(o.Transparency, 0, 255)));
    c.Brush().SetColor(o.BrushColor);
    c.Brush().SetStyle(static_cast<BrushStyle>(std::min<int>(o.BrushStyle, bsDiagCross)));
    c.Brush().SetAlpha(static_cast<std::uint8_t>(std::clamp(o.Transparency, 0, 255)));
    // The corners count as painted even when an event draws the object; kinds that reach further
    // add their own points.
    pass.TakeBox(pass.P1.x(), pass.P1.y(), pass.P2.x(), pass.P2.y());
    // The holder may draw the object itself; its second event starts from what the first one left.
    const TPVVRect rect{pass.P1.x(), pass.P1.y(), pass.P2.x(), pass.P2.y()};
    bool handled = false;
    // The handler gets the corners in pixels of the target it is handed, which may be a temporary
    // picture, and may be called twice for one object, with pass.Alpha telling the two drawings
    // apart.
    pass.Host.BeforeDrawObject(pass.Handle, pass.Target, c, rect, pass.Alpha, handled);
    if (!handled)
        DrawKind(pass);
    pass.Host.AfterDrawObject(pass.Handle, pass.Target, pass.Canvas, rect, pass.Alpha, handled);
    return true;
}

// Paints one object with the pen and brush from DrawShape. The line join is not set there, so
// kinds whose corners depend on it choose their own here.
void TPVVectorDrawer::DrawKind(Pass& pass)
{
    TPVVObject& o = pass.Object;
    TPVCanvas& c = pass.Canvas;
    const int x1 = pass.P1.x(), y1 = pass.P1.y(), x2 = pass.P2.x(), y2 = pass.P2.y();
    switch (o.Kind) {
    case pvokLINE:
    case pvokLINELABEL: {
        c.DrawLine(x1, y1, x2, y2);
        c.Brush().SetColor(o.BrushColor);
        c.Brush().SetStyle(static_cast<BrushStyle>(std::min<int>(o.BrushStyle, bsDiagCross)));
        // Arrowheads follow the zoom even when ZoomObjectsWidth leaves the pen as it is.
        const int width = R(o.ShapeWidth * pass.Zx), length = R(o.ShapeLength * pass.Zy);
        const PenStyle style = c.Pen().Style();
        // The heads get a thin, solid outline whatever the line's own pen, which is put back after
        // them.
        c.Pen().SetStyle(psSolid);
        c.Pen().SetWidth(1.0F * pass.Scale);
        // A head points away from the other end of the line, so the two ends change places for the
        // second one.
        for (const auto& [shape, e, other] :
             {std::tuple{o.BeginShape, pass.P1, pass.P2}, std::tuple{o.EndShape, pass.P2, pass.P1}})
            if (const auto head = ArrowHeadPoints(e, other, shape, width, length)) {
                c.Polygon(head->data(), 3);
                for (const QPoint& p : *head)
                    pass.Take(p);
            }
        c.Pen().SetStyle(style);
        c.Pen().SetWidth(static_cast<float>(pass.Width));
        if (o.Kind == pvokLINELABEL)
            DrawLineLabel(pass);
        break;
    }
    case pvokBOX:
        c.Pen().SetLineJoin(LineJoinMiter);
        if (o.Highlight) {
            pass.EndCanvas();
            TPVBitmap& t = pass.Target;
            // Cut to the target, as the loops below write into its rows without a check.
            const QRect box = Ordered(pass.P1, pass.Next - QPoint(1, 1)) & QRect(0, 0, t.GetWidth(), t.GetHeight());
            const TRGB colour = TColorToRGB(o.BrushColor);
            for (int y = box.top(); y <= box.bottom(); ++y) {
                std::uint8_t* row = t.Scanline(y);
                if (t.GetPixelFormat() == pv24RGB) {
                    for (int x = box.left(); x <= box.right(); ++x) {
                        std::uint8_t* p = row + x * 3;
                        // In the second drawing the brush is the grey of the transparency on a
                        // black ground. It is written as it is, since combining it with black
                        // would leave nothing.
                        if (pass.Alpha) {
                            p[0] = colour.b;
                            p[1] = colour.g;
                            p[2] = colour.r;
                        } else {
                            // Keeps only the bits that the colour has as well. With yellow (255,
                            // 255, 0) the blue is cleared: white paper turns yellow and black
                            // writing stays black.
                            p[0] &= colour.b;
                            p[1] &= colour.g;
                            p[2] &= colour.r;
                        }
                    }
                } else if (t.GetPixelFormat() == pv8g) {
                    for (int x = box.left(); x <= box.right(); ++x)
                        row[x] = colour.g;
                }
            }
        } else
            c.Rectangle(x1, y1, pass.Next.x(), pass.Next.y());
        break;
    case pvokELLIPSE: c.Ellipse(x1, y1, pass.Next.x(), pass.Next.y()); break;
    case pvokARC: {
        const double rx = (x2 - x1) / 2.0, ry = (y2 - y1) / 2.0;
        // The angles are radians from three o'clock and grow clockwise on the screen, because y
        // grows downwards: pi / 2 gives the lowest point of the ellipse.
        c.Arc(x1, y1, pass.Next.x(), pass.Next.y(), x1 + R(rx + std::cos(o.ArcStartAngle) * rx),
              y1 + R(ry + std::sin(o.ArcStartAngle) * ry), x1 + R(rx + std::cos(o.ArcEndAngle) * rx),
              y1 + R(ry + std::sin(o.ArcEndAngle) * ry));
        break;
    }
    case pvokBITMAP: DrawBitmapObject(pass, pass.Alpha); break;
    case pvokTEXT:
        c.Pen().SetLineJoin(LineJoinMiter);
        DrawTextObject(pass);
        break;
    case pvokMEMO:
        c.Pen().SetLineJoin(LineJoinMiter);
        // The picture lies behind the text and so goes first. The drawing for the alpha leaves it
        // out.
        if (o.MemoHasBitmap && !pass.Alpha)
            DrawBitmapObject(pass, false);
        DrawMemo(pass);
        break;
    case pvokRULER:
        c.Pen().SetLineJoin(LineJoinMiter);
        DrawRuler(pass);
        break;
    case pvokPOLYLINE: {
        c.Pen().SetLineJoin(LineJoinRound);
        // Cleared before the return below, so that DrawPolylinePoints finds no points of an
        // earlier drawing.
        o.ScreenPoints.clear();
        if ((o.PointsLeft == o.PointsRight && o.PointsTop == o.PointsBottom) || o.Points.empty())
            break;
        // The points have their own coordinates, whose limits are stretched onto the object's
        // corners. With limits 0 to 1000 and corners 10 to 60 the factor is 0.05, and a point at
        // 500 lands on 10 + 25 = 35. A direction without extent takes factor 1, as it would
        // otherwise divide by zero.
        const double sx =
            o.PointsRight != o.PointsLeft ? static_cast<double>(o.X2 - o.X1) / (o.PointsRight - o.PointsLeft) : 1;
        const double sy =
            o.PointsBottom != o.PointsTop ? static_cast<double>(o.Y2 - o.Y1) / (o.PointsBottom - o.PointsTop) : 1;
        std::vector<QPoint> points;
        points.reserve(o.Points.size());
        for (const QPoint& p : o.Points) {
            const QPoint d = pass.Map({o.X1 + R((p.x() - o.PointsLeft) * sx), o.Y1 + R((p.y() - o.PointsTop) * sy)});
            points.push_back(d);
            pass.Take(d);
        }
        if (o.Closed)
            c.Polygon(points.data(), static_cast<int>(points.size()));
        else
            c.Polyline(points.data(), static_cast<int>(points.size()));
        o.ScreenPoints.reserve(points.size());
        // Kept in unscaled drawing pixels, whatever picture was drawn on, because
        // DrawPolylinePoints puts them straight onto the view.
        for (const QPoint& p : points)
            o.ScreenPoints.push_back(
                QPoint((p.x() + pass.Origin.x()) / pass.Scale, (p.y() + pass.Origin.y()) / pass.Scale));
        break;
    }
    case pvokANGLE:
        c.Pen().SetLineJoin(LineJoinMiter);
        DrawAngle(pass);
        break;
    case pvokEXTENDED:
        if (o.ExtendedObject) {
            // A plug-in gets the bitmap, not the canvas, so the canvas has to be finished first.
            pass.EndCanvas();
            o.ExtendedObject->Draw(pass.Target, TPVVRect{x1, y1, x2, y2}, pass.Zx, pass.Zy, pass.Alpha);
        }
        break;
    default: break;
    }
}

// Draws the border, then the picture stretched into what the border leaves free. With forAlpha the
// picture's own alpha goes into the target's alpha channel.
void TPVVectorDrawer::DrawBitmapObject(Pass& pass, bool forAlpha)
{
    TPVVObject& o = pass.Object;
    TPVBitmap* bitmap = objects_.GetBitmapByIndex(o.BitmapIndex);
    if (!bitmap || bitmap->IsEmpty())
        return;
    QRect box = Ordered(pass.P1, pass.P2);
    TPVCanvas& c = pass.Canvas;
    // The border is made of four filled bars on the canvas and therefore comes before EndCanvas.
    if (o.BitmapBorder && pass.Width > 0) {
        c.Brush().SetColor(o.PenColor);
        c.Brush().SetStyle(bsSolid);
        const int w = pass.Width;
        c.FillRect(box.left(), box.top(), box.right() + 1, box.top() + w);
        c.FillRect(box.left(), box.bottom() + 1 - w, box.right() + 1, box.bottom() + 1);
        c.FillRect(box.left(), box.top(), box.left() + w, box.bottom() + 1);
        c.FillRect(box.right() + 1 - w, box.top(), box.right() + 1, box.bottom() + 1);
        box.adjust(w, w, -w, -w);
        // The box has already shrunk by the border, so the width is added again and the border
        // becomes opaque too.
        if (forAlpha && pass.Target.HasAlphaChannel())
            pass.Target.AlphaChannel->FillRect(box.left() - w, box.top() - w, box.right() + w, box.bottom() + w, 255);
    }
    pass.EndCanvas();
    // A border can use up the whole box: 10 pixels with a border of 5 on each side leave 0.
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const TResampleFilter filter = FastDrawing || DraggingObjects ? rfNone : BitmapResampleFilter;
    TPVBitmap& target = pass.Target;
    if (forAlpha && target.HasAlphaChannel()) {
        bitmap->CopyZoomedWithAlpha(target, box.left(), box.top(), box.width(), box.height(), 0, 0, bitmap->GetWidth(),
                                    bitmap->GetHeight(), filter, std::clamp(o.Transparency, 0, 255), 1.0);
        return;
    }
    // Without an alpha channel only 24-bit targets take the picture, which is one reason why
    // DrawObjects keeps picture objects off its 32-bit copy.
    if (target.GetPixelFormat() != pv24RGB)
        return;
    bitmap->DrawToPVBitmap(target, box.left(), box.top(), box.width(), box.height(), 0, 0, bitmap->GetWidth(),
                           bitmap->GetHeight(), std::clamp(o.Transparency, 0, 255), filter);
}

namespace {

// Writes the text with its top left at (x, y), turned counter-clockwise by escapement tenths of a degree, clipped to
// the rectangle when one is given.
// A text drawn from (x, y) turned by escapement, clipped to clip when given; extent, when given, is its size as the
// canvas measures it, which spares measuring it again.
void TurnedText(TPVCanvas& canvas, int x, int y, int escapement, const QString& text, const QRect* clip = nullptr,
                const QSize* extent = nullptr)
{
    RasterCanvas& raster = canvas.GetHandle();
    // Transform, clip and brush style are kept here and restored at the end, since the raster
    // serves the objects that follow.
    const QTransform before = raster.WorldTransform();
    const QRect clipBefore = raster.ClipRect();
    if (clip)
        raster.SetClipRect(*clip);
    QTransform turn;
    // Qt applies the later call first: the text is turned around its own top left and then moved
    // to (x, y).
    turn.translate(x, y);
    // The minus sign is needed because Qt turns clockwise with y growing downwards, while the
    // escapement counts the other way. Whole turns, multiples of 3600, need no rotation.
    if (escapement % 3600 != 0)
        turn.rotate(-escapement / 10.0);
    raster.SetWorldTransform(turn * before);
    const BrushStyle brush = raster.Brush.Style;
    // The letters are to leave the ground between them as it is.
    raster.Brush.Style = bsClear;
    if (extent) {
        raster.TextRect(0, 0, extent->width(), extent->height(), 0, 0, text, false);
        raster.MoveTo(extent->width(), 0);
    } else {
        raster.TextOut(0, 0, text);
    }
    raster.Brush.Style = brush;
    raster.SetWorldTransform(before);
    raster.SetClipRect(clipBefore);
}

// The corners of a w × h text turned by escapement around its top left (x, y).
QRect TurnedBox(int x, int y, int escapement, int w, int h)
{
    // Tenths of a degree become radians. A text of 40 by 10 at (100, 100) with escapement 900 runs
    // upwards: its other corners are (100, 60), (110, 100) and (110, 60).
    const double r = escapement / 10.0 * std::numbers::pi / 180;
    const double c = std::cos(r), s = std::sin(r);
    QRect box(QPoint(x, y), QSize(1, 1));
    for (const auto& [px, py] : {std::pair{w, 0}, std::pair{0, h}, std::pair{w, h}})
        box |= QRect(QPoint(x + R(px * c + py * s), y + R(-px * s + py * c)), QSize(1, 1));
    return box;
}

}  // namespace

// Type 0 is a scale with ticks and numbers; the other types have a bar at each end and the
// measured length as text. Pen and font set by DrawShape are replaced by the ruler's own.
void TPVVectorDrawer::DrawRuler(Pass& pass)
{
    TPVVObject& o = pass.Object;
    TPVCanvas& c = pass.Canvas;
    const QPoint start = pass.P1, end = pass.P2;
    // A ruler without length has no direction to set ticks or bars across.
    if (start == end)
        return;
    c.Pen().SetMode(pmCopy);
    // The width follows only the supersampling, not the zoom, so the lines stay equally thin at
    // any zoom.
    c.Pen().SetWidth(static_cast<float>(std::max(1, o.PenWidth) * pass.Scale));
    c.Pen().SetStyle(psSolid);
    c.Pen().SetColor(o.PenColor);
    const int height = o.Font ? std::abs(o.Font->Height) : 13;
    // The font's height is taken as points and turned into pixels at 96 dpi: height 10 at zoom 2
    // gives 20 * 96 / 72, rounded to 27. The supersampling scale is left out at first and
    // multiplied in after the rounding, so that both sizes agree.
    c.GetFont() = FontFor(o, 1, 0, std::max(1, R(std::max(3.0, height * pass.Zy / pass.Scale) * 96 / 72) * pass.Scale));
    c.FontColor() = o.PenColor;
    c.Brush().SetStyle(bsClear);
    c.DrawLine(start.x(), start.y(), end.x(), end.y());
    const TPVRulerGeometry g = RulerGeometry(start, end);
    const double fx = pass.Host.UnitFactorX(o.RulerUnit), fy = pass.Host.UnitFactorY(o.RulerUnit);
    if (o.RulerType == 0) {
        const auto ticks = RulerTicks(start, end, pass.Zx, pass.Zy, fx, fy);
        for (const TPVRulerTick& t : ticks) {
            c.DrawLine(t.A.x(), t.A.y(), t.B.x(), t.B.y());
            pass.Take(t.A);
            pass.Take(t.B);
            ++TicksDrawn;
            if (t.Number) {
                const QString text = QString::number(*t.Number);
                const QSize size = c.TextExtent(text);
                const QPoint at = RulerNumberPosition(g, t.B, size.height(), size.width() / 2);
                TurnedText(c, at.x(), at.y(), 0, text);
                pass.TakeBox(at.x() - 15, at.y() - 15, at.x() + 15, at.y() + 15);
            }
        }
        return;
    }
    for (const QPoint& p : {start, end}) {
        const auto bar = RulerBar(g, p, R(9 * pass.Zx), R(9 * pass.Zy));
        c.DrawLine(bar[0].x(), bar[0].y(), bar[1].x(), bar[1].y());
        pass.Take(bar[0]);
        pass.Take(bar[1]);
    }
    // Measured from the stored bitmap corners, so the zoom does not change the value. Each
    // direction has its own factor, as the resolutions may differ: 300 by 400 pixels at factor 1
    // make 500.
    const double value = std::hypot(std::abs(o.X2 - o.X1) * fx, std::abs(o.Y2 - o.Y1) * fy);
    const QString text = pass.Host.RulerText(value, o.RulerUnit);
    // Types 1 and 3 are measured with a space before or after the text, so the width given to
    // RulerLabel includes that gap.
    const QString written = o.RulerType == 1 ? u' ' + text : o.RulerType == 3 ? text + u' ' : text;
    const QSize size = c.TextExtent(written);
    const TPVRulerLabel label = RulerLabel(start, end, o.RulerType, text, size.width());
    TurnedText(c, label.Position.x(), label.Position.y(), label.Escapement, label.Text);
    const QRect box = TurnedBox(label.Position.x(), label.Position.y(), label.Escapement, size.width(), size.height())
                          .adjusted(-15, -15, 15, 15);
    pass.TakeBox(box.left(), box.top(), box.right(), box.bottom());
}

// Works while the angle is still being set: two points give one leg, and only with the third do
// the degrees and the arc appear at the middle point.
void TPVVectorDrawer::DrawAngle(Pass& pass)
{
    TPVVObject& o = pass.Object;
    TPVCanvas& c = pass.Canvas;
    if (o.AnglePoints[0].x() == kAnglePointUnset)
        return;
    c.Pen().SetMode(pmCopy);
    c.Pen().SetWidth(static_cast<float>(std::max(1, o.PenWidth) * pass.Scale));
    c.Pen().SetStyle(psSolid);
    c.Pen().SetColor(o.PenColor);
    const int height = o.Font ? std::abs(o.Font->Height) : 13;
    c.GetFont() = FontFor(o, 1, 0, std::max(1, R(std::max(3.0, height * pass.Zy / pass.Scale) * 96 / 72) * pass.Scale));
    c.FontColor() = o.PenColor;
    c.Brush().SetStyle(bsClear);
    std::vector<QPoint> points;
    for (const QPoint& p : o.AnglePoints)
        if (p.x() != kAnglePointUnset)
            points.push_back(pass.Map(p));
    for (const QPoint& p : points)
        pass.Take(p);
    if (points.size() >= 2)
        c.Polyline(points.data(), static_cast<int>(points.size()));
    if (points.size() < 3)
        return;
    const QPoint first = points[0], vertex = points[1], third = points[2];
    // Taken from the mapped points, so the angle is the one seen in the drawing.
    const QString text = pass.Host.AngleText(AngleDegrees(first, vertex, third));
    const QSize size = c.TextExtent(text);
    TurnedText(c, vertex.x(), vertex.y(), 0, text);
    pass.TakeBox(vertex.x(), vertex.y(), vertex.x() + size.width(), vertex.y() + size.height());
    const int r = AngleArcRadius(first, vertex, third);
    if (r > 0)
        c.Arc(vertex.x() - r, vertex.y() - r, vertex.x() + r, vertex.y() + r, first.x(), first.y(), third.x(),
              third.y());
}

void TPVVectorDrawer::DrawLineLabel(Pass& pass)
{
    TPVVObject& o = pass.Object;
    TPVCanvas& c = pass.Canvas;
    if (!o.Text)
        return;
    // Position 1 puts the label at the far end, any other value at the first; the opposite end
    // tells LineLabelBox where the line comes from.
    const QPoint at = o.LabelPosition == 1 ? pass.P2 : pass.P1;
    const QPoint reference = o.LabelPosition == 1 ? pass.P1 : pass.P2;
    c.GetFont() = FontFor(o, pass.Zy, 0, 0);
    c.FontColor() = o.PenColor;
    const int escapement = o.Font ? o.Font->Escapement : 0;
    const QSize size = c.TextExtent(*o.Text);
    const TPVLabelBox box = LineLabelBox(at, reference, size.width(), size.height());
    const QPoint offset = LineLabelTextOffset(o.TextAlign, escapement / 10.0, size.width(), size.height(),
                                              box.Right - box.Left, box.Bottom - box.Top);
    c.Brush().SetColor(o.LabelBrushColor);
    c.Brush().SetStyle(static_cast<BrushStyle>(std::min<int>(o.LabelBrushStyle, bsDiagCross)));
    c.Pen().SetColor(o.PenColor);
    c.Pen().SetStyle(o.LabelBorder != 0 ? psSolid : psClear);
    c.Pen().SetWidth(1.0F * pass.Scale);
    int top = box.Top, bottom = box.Bottom;
    // Border 0 has no outline and is only filled, 2 is rounded, 3 an ellipse, and the rest a
    // rectangle. Border 0 with a clear brush also ends at the rectangle, but with pen and brush
    // both clear nothing shows.
    if (o.LabelBorder == 0 && o.LabelBrushStyle != bsClear) {
        c.FillRect(box.Left, box.Top, box.Right + 1, box.Bottom + 1);
    } else if (o.LabelBorder == 2)
        c.RoundRect(box.Left, box.Top, box.Right + 1, box.Bottom + 1, 10 * pass.Scale, 10 * pass.Scale);
    else if (o.LabelBorder == 3) {
        // An ellipse inside the box itself would cut across the corners of the text, so it gets
        // one text height more above and below.
        top -= size.height();
        bottom += size.height();
        c.Ellipse(box.Left, top, box.Right + 1, bottom + 1);
    } else
        c.Rectangle(box.Left, box.Top, box.Right + 1, box.Bottom + 1);
    const QRect clip(QPoint(box.Left, box.Top), QPoint(box.Right, box.Bottom));
    TurnedText(c, box.Left + offset.x(), box.Top + offset.y(), escapement, *o.Text, &clip);
    // LabelRect goes back to bitmap pixels and holds the text's box alone; the painted rectangle
    // below also takes in the extra height of the ellipse.
    const QPoint lt = pass.Unmap({box.Left, box.Top}), rb = pass.Unmap({box.Right, box.Bottom});
    o.LabelRect = TPVVRect{lt.x(), lt.y(), rb.x(), rb.y()};
    pass.TakeBox(box.Left, top, box.Right, bottom);
}

void TPVVectorDrawer::DrawTextObject(Pass& pass)
{
    TPVVObject& o = pass.Object;
    TPVCanvas& c = pass.Canvas;
    if (!o.Text)
        return;
    const QRect box = Ordered(pass.P1, pass.P2);
    // While the text is being edited, only a frame one pixel outside its box is drawn, so that the
    // text does not show twice.
    if (pass.Handle == EditingHandle && pass.Handle >= 0) {
        c.Brush().SetStyle(bsClear);
        c.Rectangle(box.left() - 1, box.top() - 1, box.right() + 2, box.bottom() + 2);
        return;
    }
    const QString& text = *o.Text;
    // This font has to stay the last one asked for until LastFontTextExtent is called below.
    c.GetFont() = FontFor(o, pass.Zy, box.height(), 0);
    c.FontColor() = o.PenColor;
    if (!o.CurvePoints.empty()) {
        if (text.isEmpty())
            return;
        std::vector<QPointF> path;
        path.reserve(o.CurvePoints.size());
        // Curve points are fractions of the box, so the curve follows when the box is resized:
        // (0.5, 1) in a box of 200 by 100 at (10, 10) is (110, 110).
        for (const QPointF& p : o.CurvePoints)
            path.emplace_back(box.left() + p.x() * box.width(), box.top() + p.y() * box.height());
        const QFontMetrics metrics(c.GetFont());
        for (const TPVPathChar& ch : PlaceTextAlongPath(path, static_cast<int>(text.size()), o.CurveCharAngle)) {
            const QString one(text[ch.Index]);
            const int w = metrics.horizontalAdvance(one);
            // Baseline centre at the point.
            const double r = ch.Escapement / 10.0 * std::numbers::pi / 180;
            // The step from the middle of the baseline to the character's top left, while level.
            // It is turned below by the character's own angle, because TurnedText turns around the
            // top left.
            const double dx = -w / 2.0, dy = -metrics.ascent();
            const int x = R(ch.Point.x() + dx * std::cos(r) + dy * std::sin(r));
            const int y = R(ch.Point.y() - dx * std::sin(r) + dy * std::cos(r));
            TurnedText(c, x, y, ch.Escapement, one);
            // The same distance on all sides, as the character may be turned any way.
            const int reach = std::max(w, metrics.height());
            pass.TakeBox(R(ch.Point.x()) - reach, R(ch.Point.y()) - reach, R(ch.Point.x()) + reach,
                         R(ch.Point.y()) + reach);
        }
        return;
    }
    const int escapement = o.Font ? o.Font->Escapement : 0;
    const double angle = escapement / 10.0;
    const QSize size = LastFontTextExtent(text);
    QRect area = box;
    if (o.AutoSize) {
        // Only the drawn area adapts to the text; the stored corners of the object stay as they
        // are.
        const QPoint corner = AutoSizeTextCorner(box.topLeft(), angle, size.width(), size.height());
        area.setRight(corner.x());
        area.setBottom(corner.y());
    }
    const bool penShown = o.PenStyle != psClear;
    // Keeps the text off the frame only when there is a frame and its pen follows the zoom: pen
    // width 2 at zoom 3 gives 9 pixels.
    const int margin = penShown && ZoomObjectsWidth ? R(pass.Zx * (o.PenWidth + 1)) : 0;
    const QPoint offset = TextOffsetInBox(o.TextAlign, angle, size.width(), size.height(), area.width() - 1,
                                          area.height() - 1, margin, o.TextFlip180);
    if (o.BrushStyle != bsClear || penShown)
        c.Rectangle(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
    TurnedText(c, area.left() + offset.x(), area.top() + offset.y(), escapement, text, &area, &size);
    pass.TakeBox(area.left(), area.top(), area.right(), area.bottom());
}

// Hands copies of the text and its formats to a text control, lets it paint and takes the text
// back. If the canvas is missing the method leaves earlier, and the object is unchanged.
void TPVVectorDrawer::DrawMemo(Pass& pass)
{
    TPVVObject& o = pass.Object;
    if (pass.Handle == EditingHandle && pass.Handle >= 0)
        return;
    TPVTextControl control;
    TPVTextMemo memo;
    memo.Text = o.Text.value_or(QString());
    memo.Formats = o.Formats;
    if (o.FormatIndexes)
        memo.FormatIndexes = *o.FormatIndexes;
    control.Lend(std::move(memo));
    // The control does the zooming, so font height, margins and the size given to PaintTo are
    // passed unzoomed.
    control.Zoom = pass.Zy;
    control.MarginLeft = o.MemoMargins[0];
    control.MarginTop = o.MemoMargins[1];
    control.MarginRight = o.MemoMargins[2];
    control.MarginBottom = o.MemoMargins[3];
    if (o.Font) {
        QString face;
        // The name ends at the first zero, or with the array when it is filled to the last place.
        for (char16_t ch : o.Font->FaceName) {
            if (!ch)
                break;
            face += QChar(ch);
        }
        control.TextFont.Name = face;
        control.TextFont.Height = o.Font->Height;
        control.TextFont.Style = static_cast<std::uint8_t>(LogFontToFontStyle(&*o.Font));
    }
    control.TextFont.Color = o.PenColor;
    control.TextBrush = RasterBrush{o.BrushColor, static_cast<BrushStyle>(std::min<int>(o.MemoTextBrushStyle, 7))};
    control.Alignment = o.TextAlign;
    control.BackBrush = RasterBrush{o.BrushColor, static_cast<BrushStyle>(std::min<int>(o.BrushStyle, 7))};
    control.DrawingAlpha = pass.Alpha;
    control.SingleFormat = o.MemoSingleFormat;
    control.AutoHeight = o.AutoSize;
    control.LineSpacing = o.MemoLineSpacing;
    control.BorderPen = RasterPen{o.MemoBorderColor, 1, static_cast<PenStyle>(std::min<int>(o.MemoBorderStyle, 6))};
    control.FixedLineHeight = o.MemoFixedLineHeight;
    control.Prepare();
    const QRect box = Ordered(pass.P1, pass.P2);
    pass.EndCanvas();
    RasterCanvas* raster = pass.Target.GetCanvas();
    if (!raster)
        return;
    // A canvas of the memo's own, since the one in the pass has just been ended.
    TPVCanvas canvas(*raster, ObjAntialias && !FastDrawing, true);
    // The place is in target pixels, while width and height are in bitmap pixels and both corners
    // count, hence the + 1.
    control.PaintTo(canvas, box.left(), box.top(), std::abs(o.X2 - o.X1) + 1, std::abs(o.Y2 - o.Y1) + 1);
    TPVTextMemo back = control.TakeBack();
    o.Text = back.Text;
    // A memo without format indexes gets none from being drawn.
    if (o.FormatIndexes) {
        o.Formats = std::move(back.Formats);
        o.FormatIndexes = std::move(back.FormatIndexes);
    }
    pass.TakeBox(box.left(), box.top(), box.right(), box.bottom());
}

// ---- Grips ----

TPVVRect TPVVectorDrawer::DrawingCorners(TPVVDrawHost& host, const TPVVObject& o) const
{
    const int layer = static_cast<int>(o.Layer);
    const QPoint p1 = host.ToDrawing(layer, {o.X1, o.Y1});
    QPoint p2 = host.ToDrawing(layer, {o.X2, o.Y2});
    // The same correction as in DrawShape, so that the far grips lie on the picture's drawn edge
    // and not inside it.
    if (o.Kind == pvokBITMAP) {
        const QPoint next = host.ToDrawing(layer, {o.X2 + 1, o.Y2 + 1});
        if (host.ZoomX(layer) != 1)
            p2.setX(next.x() - 1);
        if (host.ZoomY(layer) != 1)
            p2.setY(next.y() - 1);
    }
    return {p1.x(), p1.y(), p2.x(), p2.y()};
}

// Sets everything it needs on pen and brush, so it does not depend on what was drawn before, and
// leaves them changed.
void TPVVectorDrawer::DrawGrip(TPVCanvas& canvas, int x, int y)
{
    const int h = GripHalfSize;
    canvas.Pen().SetColor(0);
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetMode(pmCopy);
    canvas.Pen().SetWidth(1);
    // An alpha of 180 out of 255 lets the picture show through the grip.
    canvas.Pen().SetAlpha(180);
    canvas.Brush().SetColor(0xBAFFFF);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetAlpha(180);
    canvas.Ellipse(x - h, y - h, x + h, y + h);
}

// Left and top count, right and bottom do not, like the box of the ellipse in DrawGrip: with a
// half size of 5 a grip at 100 reaches from 95 to 104.
bool TPVVectorDrawer::IsOverGrip(int gripX, int gripY, int x, int y) const
{
    const int h = GripHalfSize;
    return x >= gripX - h && x < gripX + h && y >= gripY - h && y < gripY + h;
}

void TPVVectorDrawer::DrawObjGrips(TPVCanvas& canvas, TPVVDrawHost& host, const TPVVObject& o)
{
    if (o.Style & pvosNoGrips)
        return;
    const TPVVRect r = DrawingCorners(host, o);
    const QRect visible = host.VisibleRect(static_cast<int>(o.Layer));
    // An angle has one grip for each point that is set and leaves before the test below, since its
    // points do not depend on the two corners.
    if (o.Kind == pvokANGLE) {
        for (const QPoint& p : o.AnglePoints)
            if (p.x() != kAnglePointUnset) {
                const QPoint d = host.ToDrawing(static_cast<int>(o.Layer), p);
                DrawGrip(canvas, d.x(), d.y());
            }
        return;
    }
    if (!Ordered({r.Left, r.Top}, {r.Right, r.Bottom}).adjusted(-1, -1, 1, 1).intersects(visible))
        return;
    DrawGrip(canvas, r.Left, r.Top);
    DrawGrip(canvas, r.Right, r.Bottom);
    if (IsLineKind(o.Kind))
        return;
    const int mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
    DrawGrip(canvas, r.Right, r.Top);
    DrawGrip(canvas, r.Left, r.Bottom);
    DrawGrip(canvas, r.Left, my);
    DrawGrip(canvas, r.Right, my);
    DrawGrip(canvas, mx, r.Top);
    DrawGrip(canvas, mx, r.Bottom);
}

void TPVVectorDrawer::DrawSelGrips(TPVCanvas& canvas, TPVVDrawHost& host)
{
    for (int h : objects_.Selection())
        if (const TPVVObject* o = objects_.GetObj(h))
            DrawObjGrips(canvas, host, *o);
}

// Marks the points of a polyline when it is the only object selected. They come from ScreenPoints,
// which the last drawing filled in, so the objects have to be drawn first.
void TPVVectorDrawer::DrawPolylinePoints(TPVCanvas& canvas)
{
    if (objects_.SelObjectCount() != 1)
        return;
    const TPVVObject* o = objects_.GetObj(objects_.GetSelObject(0));
    if (!o || o->Kind != pvokPOLYLINE)
        return;
    canvas.Pen().SetColor(0);
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetAlpha(255);
    // The lowest byte of a TColor is red, so the points are red.
    canvas.Brush().SetColor(0x0000FF);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetAlpha(255);
    for (const QPoint& p : o->ScreenPoints)
        canvas.Ellipse(p.x() - 3, p.y() - 3, p.x() + 3, p.y() + 3);
}

// ---- Into a picture ----

void DrawObjectsToBitmap(TPVVectorObjects& objects, TPVBitmap& bitmap, int layer, int hobj,
                         const TPVVDrawOptions& options, TPVVDrawEvents* events)
{
    if (bitmap.IsEmpty())
        return;
    // The conversion is not undone: the caller's bitmap stays at 24 bits.
    if (options.Make24Bit && bitmap.GetPixelFormat() != pv24RGB)
        bitmap.SetPixelFormat(pv24RGB);
    // Start and shutdown go in pairs, and there is no return between them. The inner block makes
    // the drawer and its pictures go before the shutdown.
    GdiPlusStartupRef();
    {
        TPVVectorDrawer drawer(objects);
        drawer.ObjAntialias = options.Antialias;
        drawer.ZoomObjectsWidth = options.ZoomObjectsWidth;
        drawer.BitmapResampleFilter = options.BitmapResampleFilter;
        // DrawObjects makes use of this only where smooth drawing is not enabled.
        drawer.Supersampled = options.Antialias;
        PictureHost host(bitmap, objects, options.DPIX, options.DPIY, events);
        if (hobj == kSelectedObjects) {
            // A copy of the selection, so that an event handler that changes it during the drawing
            // does not disturb the loop. The objects are drawn in the order of the selection, not
            // in painting order.
            for (int h : std::vector<int>(objects.Selection()))
                drawer.DrawObjects(bitmap, host, true, layer, h, options.Antialias);
        } else
            drawer.DrawObjects(bitmap, host, true, layer, hobj, options.Antialias);
    }
    GdiPlusShutdownRef();
}
