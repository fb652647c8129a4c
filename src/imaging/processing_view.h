#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/picture_view_link.h"

#include <QPoint>
#include <QRect>
#include <QUuid>

#include <span>

class TPVBitmap;
class TPVMask;
class TPVStream;

// What the processing component asks of the view whose picture it changes, beyond the picture link that the
// input/output component uses as well: the view's background and refresh, its layers, its selection, and the streams
// of its layers, selection and vector objects that undo steps keep.
//
// Views differ in what they hold. An image view has layers and a selection; a vector view has objects as well; a view
// that only shows a picture has neither. HasLayers and HasObjects say which: the component asks for nothing the view
// says it lacks, and an undo step of a kind that needs it is not stored. A view without layers still answers the
// layer and selection calls soundly (no layers, no selection, nothing written or read).
//
// The layer records of undo steps are the single-layer records of the layers stream: each starts with its length (a
// little-endian 32-bit count of the bytes from that field to the record's end) and the layer's GUID, 16 bytes as the
// system's GUID record stores them (the first three fields little-endian). The component matches records to layers
// by that GUID.
//
// Every call belongs to the view's thread, which is the component's.
class TPVProcessingView : public virtual TPVViewLink {
public:
    /// Whether the view has layers and a selection (an image view).
    virtual bool HasLayers() = 0;
    /// Whether the view has vector objects (a vector view); such a view has layers as well.
    virtual bool HasObjects() = 0;

    /// The colour that fills uncovered areas, a TColor ($BBGGRR).
    virtual TColor GetBackground() = 0;
    virtual void SetBackground(TColor color) = 0;
    /// Repaints the view from its picture.
    virtual void Update() = 0;
    /// Tells the view's listeners that its picture changed.
    virtual void ImageChange() = 0;

    // Layers
    virtual int GetLayersCurrent() = 0;
    virtual int GetLayersCount() = 0;
    /// The picture of layer index (0 <= index < GetLayersCount()).
    virtual TPVBitmap* GetLayerBitmap(int index) = 0;
    virtual QUuid GetLayerGUID(int index) = 0;
    /// Writes the single-layer record of the layer; with withBitmap its picture goes with it.
    virtual void SaveLayerToStream(int index, TPVStream& stream, bool withBitmap) = 0;
    /// Reads a single-layer record at the stream's position into the layer. False, with the layer unchanged, for a
    /// record that is damaged or cut short.
    virtual bool LoadLayerFromStream(int index, TPVStream& stream) = 0;
    /// Writes the layers stream; compression -2 keeps the raw pictures uncompressed.
    virtual void SaveLayersToStream(TPVStream& stream, int compression) = 0;
    /// Replaces every layer by the stream's. False, with the layers unchanged, for a stream that is damaged or cut
    /// short.
    virtual bool LoadLayersFromStream(TPVStream& stream) = 0;

    // Selection
    /// Whether a selection is current.
    virtual bool IsSelected() = 0;
    /// The selection mask, the size of the picture; it may be empty.
    virtual TPVMask& GetSelectionMask() = 0;
    /// The selection's polygon points (polygons separated by TPVMask::kPolygonSeparator), valid until the selection
    /// changes.
    virtual std::span<const QPoint> GetPolySelPoints() = 0;
    virtual void SaveSelectionToStream(TPVStream& stream) = 0;
    /// Reads a selection stream; mode 1 replaces the current selection.
    virtual void LoadSelectionFromStream(TPVStream& stream, int mode) = 0;

    // Vector objects (HasObjects)
    /// Writes the objects; object index -3 writes them all.
    virtual void SaveObjectsToStream(TPVStream& stream, int objectIndex) = 0;
    /// Replaces the objects by the block's (or adds them with merge). False, with the objects unchanged, for a block
    /// that is damaged or cut short.
    virtual bool LoadObjectsFromStream(TPVStream& stream, bool merge) = 0;
    /// Writes objects and layers together; compression -1 compresses the raw pictures.
    virtual void SaveToStream(TPVStream& stream, int compression) = 0;
    /// False, with objects and layers unchanged, for a stream that is damaged or cut short.
    virtual bool LoadFromStream(TPVStream& stream) = 0;
    /// (0, 0, R, B) with R and B one more than the largest corner of any object; empty without objects.
    virtual QRect GetObjectsExtentRect() = 0;

protected:
    ~TPVProcessingView() = default;
};
