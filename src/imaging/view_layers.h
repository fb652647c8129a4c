#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/pixel_formats.h"
#include "imaging/resample_filter.h"

#include <QByteArray>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TPVBitmap;
class TPVStream;

// The image view's stack of layers, as a plain class that needs no window: the image view holds one, and the
// input/output component uses one of its own to open a layers file without a view.
//
// Layer 0 is the background layer; it fixes the bitmap size of the view's geometry. Each further layer has its own
// picture, a position in background pixels (which may be negative), an optional display size, a rotation, a
// transparency and drawing options; a layer can be the mask of the layer below it, or a magnifying lens over the
// background.
//
// Two formats live here. The layers stream holds every layer with its picture: a 25-byte header ("PICTAVOLAYERS",
// version, compression, layer count), the layer headers, then each layer's picture at the 64-bit position its header
// records. The single-layer record holds one layer, its GUID first, and is what the processing component's layer undo
// keeps. Readers of both check every count, length and position against the bytes that are left, read into
// temporaries, and answer false with the list unchanged for anything damaged or cut short.
//
// The list belongs to one thread, the view's.

/// What the view tells its listeners about a layer. The values are those the events carry.
enum TPVLayerEvent : std::uint8_t {
    pvlSelected = 0,
    pvlMoved = 1,
    pvlResized = 2,
    pvlMoving = 3,
    pvlResizing = 4,
    pvlRotating = 5,
    pvlRotated = 6,
    pvlBeginResizing = 7,
    pvlBeginMoving = 8,
};

/// A layer acting as a lens over the background (layers above 0 only).
struct TPVLayerMagnifier {
    bool Enabled = false;
    double Rate = 2.0;
    std::uint8_t Style = 0;   ///< 0 rectangle, 1 ellipse.
    std::uint8_t Source = 1;  ///< 0 the background layer's pixels, 1 what is already drawn under it.
    friend bool operator==(const TPVLayerMagnifier&, const TPVLayerMagnifier&) = default;
};

/// Where the last render put a layer: client rectangle and the source rectangle in layer-bitmap pixels.
struct TPVLayerDrawGeometry {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    int SrcX = 0;
    int SrcY = 0;
    int SrcWidth = 0;
    int SrcHeight = 0;
};

/// Left, top, right, bottom in client pixels, edges included.
using TPVLayerRect = std::array<int, 4>;

class TPVLayer {
public:
    /// With useGivenBitmap the layer takes bitmap (and frees it, OwnsBitmap). Otherwise it makes an empty picture; a
    /// template bitmap gives it the template's pixel format, size and storage place (contents not set).
    explicit TPVLayer(TPVBitmap* bitmap = nullptr, bool useGivenBitmap = false);
    ~TPVLayer();
    TPVLayer(const TPVLayer&) = delete;
    TPVLayer& operator=(const TPVLayer&) = delete;

    /// Every field gets its default except Name, the filter choice, GUID, OwnsBitmap and Bitmap.
    void Reset();
    /// Copies the fields and the picture; not Rotate, the rotation centre, GUID or OwnsBitmap.
    void Assign(TPVLayer& source);
    /// Exchanges the fields (not Rotate and the rotation centre) and moves other's picture into this layer's bitmap
    /// object, leaving other's bitmap empty.
    void SwapWith(TPVLayer& other);

    /// The display size: Width (Height), or the bitmap's when 0.
    int GetWidth() const;
    int GetHeight() const;
    double GetRotate() const { return rotate_; }
    /// An angle without fraction whose whole value is a multiple of 360 stores 0.
    void SetRotate(double angle);
    bool IsRotated() const { return rotate_ != 0.0; }

    /// Writes the single-layer record; with withBitmap the picture goes with it.
    void SaveToStream(TPVStream& stream, bool withBitmap);
    /// Reads a single-layer record at the stream's position. False, with the layer unchanged, for a record that is
    /// damaged or cut short; the stream is then left where it was.
    bool LoadFromStream(TPVStream& stream);

    /// Forgets the combined mask alpha and the turned picture kept between renders.
    void FreeCaches();

    TPVBitmap* Bitmap = nullptr;
    bool OwnsBitmap = true;

    int Width = 0;
    int Height = 0;
    bool Visible = true;
    bool VisibleBox = true;
    int Transparency = 255;
    double Opacity = 1.0;
    int PosX = 0;
    int PosY = 0;
    TPVLayerRect ScreenRect{};
    bool Cropped = false;
    bool Locked = false;
    bool Selectable = true;
    TPVLayerMagnifier Magnifier;
    std::uint8_t Operation = 0;
    QByteArray UserData;
    TResampleFilter ResampleFilter = rfNone;
    bool UseResampleFilter = false;
    QString Name;
    bool IsMask = false;
    bool DrawOuter = false;
    TPVLayerDrawGeometry DrawGeometry;
    /// Client corners of a rotated layer: top-left, top-right, bottom-right, bottom-left before rotation.
    std::array<QPoint, 4> ScreenCorners{};
    QUuid GUID;
    double RotateCenterX = 0.5;
    double RotateCenterY = 0.5;

    /// The layer's alpha combined with its mask, kept between renders.
    std::unique_ptr<TPVBitmap> MaskedAlphaCache;

    /// The layer's picture turned by its angle at its display size, kept until the picture, size or angle changes.
    struct TurnedPicture {
        std::unique_ptr<TPVBitmap> Bitmap;
        const TPVBitmap* Source = nullptr;
        int SourceWidth = 0;
        int SourceHeight = 0;
        int Width = 0;
        int Height = 0;
        double Angle = 0;
        int Antialias = 0;
        std::array<QPointF, 4> Corners{};  ///< The display rectangle's corners, turned, in layer pixels.
    };
    TurnedPicture Turned;

private:
    double rotate_ = 0;
};

/// Settings of the view that layers use; the defaults are the view's.
struct TPVLayerSettings {
    bool HonourSelectable = true;
    bool EqualiseSizes = false;
    bool DrawAllBoxes = false;
    int OutsideMode = 0;  ///< 0 nothing, 1 dimmed beyond layer 0, 2 dots outside layer 0, 3 lightened outside it.
    int OutsideAmount = 60;
    int MinLayerSize = 2;
    int GripSize = 5;
    TColor GripPenColor = 0x000000;
    TColor GripBrushColor = 0xBAFFFF;
    bool GripBrushSolid = true;
    int GripShape = 1;  ///< 0 rectangle, 1 ellipse.
    int RotationAntialias = 1;
    bool AntialiasWhenFixing = false;
    bool AntialiasWhileShowing = false;
    bool DelayFilterWhileRotating = true;
    double RotationStep = 45;
    int ResizeAspect = 1;
    bool CropTransparentOnRotate = true;
    bool SaveUndoOnLayerInteraction = false;
};

/// Which layers a removal took: Count layers from First on.
struct TPVLayersRemoved {
    int First = -1;
    int Count = 0;
};

/// The client and bitmap coordinates of the background layer, as the view converts them. The list's own drawing at
/// 100 % (LayersDrawTo) has a plain one; the view passes its own.
class TPVLayerViewGeometry {
public:
    virtual int ClientToBitmapX(int x) = 0;
    virtual int ClientToBitmapY(int y) = 0;
    virtual int BitmapToClientX(int x) = 0;
    virtual int BitmapToClientY(int y) = 0;
    virtual double ZoomX() = 0;
    virtual double ZoomY() = 0;
    /// Where the picture area starts in the client, and the view's scroll origin in zoomed pixels.
    virtual int OffsetX() = 0;
    virtual int OffsetY() = 0;
    virtual int ViewX() = 0;
    virtual int ViewY() = 0;

protected:
    ~TPVLayerViewGeometry() = default;
};

/// What the view adds to the drawing of each layer.
class TPVLayerDrawHooks {
public:
    /// Before the first layer that is drawn: the view's background.
    virtual void DrawBackground(TPVBitmap& dest) = 0;
    /// After layer index was drawn (its objects, the dimmed outside of a current layer, the view's event).
    virtual void LayerDrawn(TPVBitmap& dest, int index) = 0;

protected:
    ~TPVLayerDrawHooks() = default;
};

/// One render of the layers into a 24-bit destination.
struct TPVLayersRender {
    TPVBitmap* Dest = nullptr;
    TPVLayerViewGeometry* Geometry = nullptr;
    TPVLayerDrawHooks* Hooks = nullptr;  ///< May be null.
    TPVLayerRect Clip{};                 ///< Left, top, right, bottom (exclusive) in client pixels.
    TResampleFilter ZoomFilter = rfNone;
    bool DelayFilter = false;     ///< The view's delay counter runs: no filter, plain rotation.
    bool ResizingByGrip = false;  ///< A magnifier keeps its bitmap size while a grip drags.
    bool EnableAlpha = true;      ///< Layers blend through their alpha channels.
    /// The view's visible bitmap rectangle and where it is drawn, for the single plain layer.
    std::array<int, 4> VisibleBitmapRect{};
    std::array<int, 4> DrawnRect{};  ///< x, y, width, height.
    /// The view's own column and row tables and filtered picture for the single plain layer; may be null.
    std::vector<std::int32_t>* XLUT = nullptr;
    std::vector<std::int32_t>* YLUT = nullptr;
    class TPVFilteredRenderCache* FilteredCache = nullptr;
};

class TPVLayerList {
public:
    /// One background layer with an empty picture, its frame hidden and locked.
    TPVLayerList();
    ~TPVLayerList();
    TPVLayerList(const TPVLayerList&) = delete;
    TPVLayerList& operator=(const TPVLayerList&) = delete;

    TPVLayerSettings Settings;

    int Count() const { return static_cast<int>(layers_.size()); }
    /// 0 <= index < Count().
    TPVLayer& Layer(int index) { return *layers_.at(static_cast<std::size_t>(index)); }
    const TPVLayer& Layer(int index) const { return *layers_.at(static_cast<std::size_t>(index)); }
    int Current() const { return current_; }
    TPVLayer& CurrentLayer() { return Layer(current_); }
    /// Makes index current, moving down past layers that are not selectable while honour-selectable is on. Answers
    /// whether the current layer changed; an index out of range or already current changes nothing.
    bool SetCurrent(int index);

    /// Adds a layer made like the current picture, filled with background, and makes it current.
    int Add(TColor background);
    /// Adds a layer with a new picture of that size and format at that position and makes it current.
    int AddSized(int width, int height, TPVPixelFormat format, int posX, int posY);
    /// Adds the layer as the new top layer and makes it current.
    int AddLayer(std::unique_ptr<TPVLayer> layer);
    /// Removes the layer and a mask layer above it; nothing with fewer than two layers or an index out of range.
    TPVLayersRemoved Remove(int index);
    /// Leaves layer 0 only, reset, current, locked and without frame, filled with background.
    void Clear(TColor background);
    /// Enlarges every layer to the largest picture when equalise sizes is on.
    void Sync(TColor background);

    /// Whether the client point lies in the layer as last drawn.
    bool IsPointInLayer(int x, int y, int index);
    /// The top-most visible layer under the client point, or -1.
    int FindLayerAt(int x, int y, bool selectableOnly, TPVLayerViewGeometry& geometry, bool selectTransparent);
    /// Layer-bitmap coordinates of a client point, through the layer's position and display scale.
    int LayerClientToBitmapX(int index, int x, TPVLayerViewGeometry& geometry);
    int LayerClientToBitmapY(int index, int y, TPVLayerViewGeometry& geometry);
    int LayerBitmapToClientX(int index, int x, TPVLayerViewGeometry& geometry);
    int LayerBitmapToClientY(int index, int y, TPVLayerViewGeometry& geometry);

    /// Draws the visible layers into the render's destination.
    void Render(const TPVLayersRender& render);
    /// The size LayersDrawTo gives (width, height) and how far layers reach left of and above layer 0.
    struct Extent {
        std::int64_t Width = 0;
        std::int64_t Height = 0;
        std::int64_t Left = 0;
        std::int64_t Top = 0;
    };
    Extent DrawToExtent();
    /// All layers at 100 % into dest, which grows to cover every layer that is not cropped (negative positions
    /// widen it to the left and top). False, with dest unchanged, when that picture cannot be had.
    bool LayersDrawTo(TPVBitmap& dest, TColor background);
    /// Draws every layer into one 24-bit picture that becomes the only layer; false, changing nothing, when that
    /// picture cannot be had.
    bool LayersMergeAll(TColor background);
    /// Forgets what every layer keeps between renders.
    void FreeCaches();

    /// Writes the layers stream. Compression -1 compresses raw pictures with zlib, -2 keeps them raw, another value
    /// writes each picture in that file format (1 is written as 8). False when a write failed.
    bool SaveLayersToStream(TPVStream& stream, int compression);
    /// Replaces every layer by the stream's. False, with the list unchanged, for a stream that is damaged, cut short
    /// or of version 0 (the stream is then left where it was), and for a layer whose display size asks for more
    /// pixels than a picture file may. After a load the stream stands past the last picture.
    bool LoadLayersFromStream(TPVStream& stream);
    /// Writes a sibling temporary file and renames it over fileName, so that a failed write leaves the old file.
    bool SaveLayersToFile(const QString& fileName, int compression);
    bool LoadLayersFromFile(const QString& fileName);
    /// Whether the next 25 bytes hold the signature and a version above 0; the position is kept.
    static bool IsLayersStream(TPVStream& stream);

private:
    std::vector<std::unique_ptr<TPVLayer>> layers_;
    int current_ = 0;
};
