#pragma once

#include "imaging/resample_filter.h"
#include "imaging/vector_objects.h"

#include <QFont>
#include <QHash>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

class TPVBitmap;
class TPVCanvas;

// The drawing of vector objects onto bitmaps, on screen through the vector view and into pictures without one.
//
// An object is drawn straight onto its target when it is plain: no soft shadow, no highlighter, no blend operation,
// a target without alpha channel, and opaque or neither a text nor a memo. Any other object is drawn through a
// temporary picture the size of its painted rectangle (not of the target): once in colour, once in grey levels for its
// alpha, then its shadow is added and the rectangle is put onto the target with that alpha. Supersampling draws the
// temporary picture at twice the size and reduces it with the settings' filter. While a mouse button is held every
// object is drawn straight and without smoothing (fast drawing).
//
// Corners are bitmap pixels of the object's layer; TPVVDrawHost turns them into drawing pixels (the view's client
// pixels on screen, the picture's own in a picture) and answers the zoom and the visible part of each layer.

/// How objects are drawn into a picture.
struct TPVVDrawOptions {
    /// Draw supersampled and reduce with the settings' filter.
    bool Antialias = true;
    /// Convert a bitmap that is not 24-bit to 24 bit first.
    bool Make24Bit = true;
    /// Pen widths follow the zoom (in a picture the zoom is 1).
    bool ZoomObjectsWidth = true;
    /// The filter that stretches picture objects.
    TResampleFilter BitmapResampleFilter = rfNone;
    /// The resolution that rulers measure with.
    int DPIX = 96;
    int DPIY = 96;
};

/// What the holder of the objects hears around the drawing of each object that shows, on screen and when objects
/// are merged into a picture.
class TPVVDrawEvents {
public:
    /// The target (the picture, or the temporary one), the canvas on it, the object's corners in drawing pixels and
    /// whether the alpha is being drawn. A handled object is not drawn; the second call gets what the first one left.
    virtual void BeforeDrawObject(int hobj, TPVBitmap& target, TPVCanvas& canvas, const TPVVRect& rect,
                                  bool drawingAlpha, bool& handled) = 0;
    virtual void AfterDrawObject(int hobj, TPVBitmap& target, TPVCanvas& canvas, const TPVVRect& rect,
                                 bool drawingAlpha, bool& handled) = 0;

protected:
    ~TPVVDrawEvents() = default;
};

/// Merges objects into the bitmap in its own pixels (bitmap coordinates, scale 1): every object of the layer in
/// painting order (hobj -3) or the one object; layer -1 takes each object whatever its layer. The objects stay. With
/// events, each object drawn is announced to them as on screen.
void DrawObjectsToBitmap(TPVVectorObjects& objects, TPVBitmap& bitmap, int layer, int hobj,
                         const TPVVDrawOptions& options, TPVVDrawEvents* events = nullptr);

/// Where objects are drawn: the conversions of each layer, the zoom, the measurements' number texts, and the events
/// around each object.
class TPVVDrawHost : public TPVVDrawEvents {
public:
    /// A layer's bitmap pixel to a drawing pixel, and back.
    virtual QPoint ToDrawing(int layer, QPoint bitmap) = 0;
    virtual QPoint ToBitmap(int layer, QPoint drawing) = 0;
    /// The drawing pixels of one of the layer's bitmap pixels (1 is 100 %): the zoom times the layer's own display
    /// scale. Pen widths, fonts and arrow heads follow it, so that an object merged into its layer shows as it did.
    virtual double ZoomX(int layer) = 0;
    virtual double ZoomY(int layer) = 0;
    /// The part of the layer that shows, in drawing pixels, edges included; empty when none of it shows.
    virtual QRect VisibleRect(int layer) = 0;
    /// The size of a bitmap pixel of the view in the unit (the resolution and the scale factor).
    virtual double UnitFactorX(int unit) = 0;
    virtual double UnitFactorY(int unit) = 0;
    /// The text of a ruler's length: the number text and unit name, which the host's event may change.
    virtual QString RulerText(double value, int unit) = 0;
    /// The text of an angle's value: the number text and "°".
    virtual QString AngleText(double degrees) = 0;

protected:
    ~TPVVDrawHost() = default;
};

/// The settings, the temporary pictures kept between paints and the counts of one view's drawing of objects.
class TPVVectorDrawer {
public:
    explicit TPVVectorDrawer(TPVVectorObjects& objects);
    ~TPVVectorDrawer();
    TPVVectorDrawer(const TPVVectorDrawer&) = delete;
    TPVVectorDrawer& operator=(const TPVVectorDrawer&) = delete;

    bool ObjAntialias = true;
    bool ZoomObjectsWidth = true;
    TResampleFilter BitmapResampleFilter = rfNone;
    /// While a button is held: every object straight, no smoothing, no resampling of pictures.
    bool FastDrawing = false;
    /// Objects are being dragged: pictures are stretched without a filter.
    bool DraggingObjects = false;
    /// Draw through a temporary picture at twice the size.
    bool Supersampled = false;
    /// The text object being edited shows only its frame, the memo being edited nothing (its editor draws it).
    int EditingHandle = -1;
    int GripHalfSize = 5;
    /// The device pixels of a screen pixel: soft shadows keep their offsets and radius in screen pixels.
    double ScreenRatio = 1;

    /// Draws the objects of the layer (-1 each object's own) onto the target: all in painting order for hobj -3,
    /// else the one. In region mode objects go onto the target whatever the visible part, and each object draws only
    /// within the part of the target that it may cover (ObjectBounds), also when its draw events draw it.
    void DrawObjects(TPVBitmap& target, TPVVDrawHost& host, bool region, int layer, int hobj, bool antialias);

    /// Draws an object that is not in the store (the ruler being dragged out) straight onto the target.
    bool DrawSingle(TPVBitmap& target, TPVVDrawHost& host, TPVVObject& object);

    /// The grips of every selected object, and of one.
    void DrawSelGrips(TPVCanvas& canvas, TPVVDrawHost& host);
    void DrawObjGrips(TPVCanvas& canvas, TPVVDrawHost& host, const TPVVObject& object);
    void DrawGrip(TPVCanvas& canvas, int x, int y);
    /// The point lies on the grip at (gripX, gripY), right and bottom edges excluded.
    bool IsOverGrip(int gripX, int gripY, int x, int y) const;
    /// The points of the one selected polyline, as last drawn.
    void DrawPolylinePoints(TPVCanvas& canvas);

    /// Where drawing the object may change pixels (drawing pixels): its box, label, texts, arrow heads, pen, shadow.
    QRect ObjectBounds(TPVVDrawHost& host, const TPVVObject& object) { return EstimateBounds(host, object, 1); }
    /// The corners of an object in drawing pixels as its grips stand, pictures covering whole zoomed pixels.
    TPVVRect DrawingCorners(TPVVDrawHost& host, const TPVVObject& object) const;

    /// What the last DrawObjects did: objects drawn, of them through the temporary picture, and ruler ticks.
    int ObjectsDrawn = 0;
    int ObjectsThroughBitmap = 0;
    int TicksDrawn = 0;

private:
    struct Pass;
    bool DrawOne(TPVBitmap& target, TPVVDrawHost& host, TPVVObject& object, int hobj, bool region,
                 std::unique_ptr<TPVCanvas>& shared);
    /// Whether any of the object may show in its layer's visible part.
    bool MayShow(TPVVDrawHost& host, const TPVVObject& object);
    bool DrawThroughBitmap(TPVBitmap& target, TPVVDrawHost& host, TPVVObject& object, int hobj, int scale);
    /// A shadow's offset in drawing pixels at the supersampling scale.
    int ShadowSize(int offset, int scale) const { return static_cast<int>(std::lround(offset * scale * ScreenRatio)); }
    bool DrawShape(Pass& pass);
    void DrawKind(Pass& pass);
    void DrawBitmapObject(Pass& pass, bool forAlpha);
    void DrawRuler(Pass& pass);
    void DrawAngle(Pass& pass);
    void DrawLineLabel(Pass& pass);
    void DrawTextObject(Pass& pass);
    void DrawMemo(Pass& pass);
    /// Where the object may draw, in drawing pixels: its box, its label, the texts of rulers and angles, its pen.
    QRect EstimateBounds(TPVVDrawHost& host, const TPVVObject& object, int scale);

    TPVVectorObjects& objects_;
    std::unique_ptr<TPVBitmap> temp_;
    std::unique_ptr<TPVBitmap> tempAlpha_;
    /// The object's font as ObjectFont makes it, with another pixel size when one is given; the last few are kept.
    QFont FontFor(const TPVVObject& object, double zoom, int boxHeight, int pixelSize);
    /// The width and height of a text in the font that FontFor gave last, as the canvas measures it; each text is
    /// measured once in each kept font, since measuring shapes the whole text.
    QSize LastFontTextExtent(const QString& text);
    struct FontKey {
        LogFontW Record;
        bool HasRecord = false;
        double Zoom = 1;
        int BoxHeight = 0;
        int PixelSize = 0;
        std::uint8_t Quality = 0;
    };
    struct KeptFont {
        FontKey Key;
        QFont Font;
        QHash<QString, QSize> Extents;
    };
    std::vector<KeptFont> fonts_;
    std::size_t lastFont_ = 0;
    std::unique_ptr<TPVBitmap> work_;
    /// The visible part of each layer in its bitmap pixels, for one DrawObjects.
    std::vector<std::pair<int, QRect>> visibleInBitmap_;
};

/// The font of an object at a zoom: its record's face, styles and quality, its height times the zoom (the box height
/// for a height of 0), turned by nothing.
QFont ObjectFont(const TPVVObject& object, double zoom, int boxHeight);
