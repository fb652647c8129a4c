#pragma once

#include "imaging/vector_objects.h"
#include "imaging/vector_undo.h"
#include "ui/imaging/pictavo_view.h"

#include <QRect>
#include <QString>

#include <functional>

class TPVLayerList;

// TPictavoVect, the image view with vector objects floating over its layers: lines, boxes, ellipses, arcs, pictures,
// texts, rulers, polylines, angles, memos and line labels, created, selected, moved and resized with the mouse,
// measured, drawn with the layers they belong to, edited in place, saved with the picture and merged into it on
// request. Without objects it is a plain TPictavoView.
//
// The objects are plain data of imaging/vector_objects.h (TPVVectorObjects), which the view holds and is the host of:
// the store tells the view when objects or the selection change and before it removes objects, and the view fires its
// events, takes its undo snapshots and repaints. Their streams are imaging/vector_stream.h's, their drawing
// imaging/vector_drawing.h's.
//
// The class is laid out by groups, each with the source file that holds its bodies: core, model and streams
// (pictavo_vect.cpp), undo (pictavo_vect.cpp), drawing and measurement (pictavo_vect_paint.cpp), mouse and keyboard
// (pictavo_vect_mouse.cpp), in-place editing (pictavo_vect_edit.cpp). Each group has its own protected and private
// blocks further down.
class TPictavoVect : public TPictavoView, private TPVVectorObjectsHost {
public:
    explicit TPictavoVect(QWidget* parent = nullptr);
    ~TPictavoVect() override;

    // ==== Core, model and streams (pictavo_vect.cpp) ====

    using VectNotifyEvent = std::function<void(TPictavoVect& sender)>;
    using VectObjectEvent = std::function<void(TPictavoVect& sender, int hobj)>;

    /// The objects, their lists and the picture table.
    TPVVectorObjects& Objects() { return objects_; }
    const TPVVectorObjects& Objects() const { return objects_; }

    // The store (handles as imaging/vector_objects.h has them)
    TPVVObject* GetObj(int hobj) { return objects_.GetObj(hobj); }
    int AddNewObject(const TPVVObject& templ) { return objects_.AddNewObject(templ); }
    /// Ends the interaction, takes the undo snapshot (ObjAutoUndo), removes and repaints.
    void RemoveObject(int hobj);
    void RemoveAllObjects();
    int ObjectCount() const { return objects_.ObjectCount(); }
    int GetObjFromIndex(int index) const { return objects_.GetObjFromIndex(index); }
    TPVVRect GetObjectsExtent() const { return objects_.GetObjectsExtent(); }
    QRect GetObjectsExtentRect() override;
    void SetObjBitmap(int hobj, const TPVBitmap* bitmap) { objects_.SetObjBitmap(hobj, bitmap); }
    void SetObjBitmapIndex(int hobj, int index) { objects_.SetObjBitmapIndex(hobj, index); }
    void SetObjBitmapFromIcon(int hobj, const QString& iconName, int width, int height);
    void SetObjFont(int hobj, const QFont& font, TColor color);
    void SetObjUserData(int hobj, void* data);
    void SetObjUserDataLength(int hobj, int length);
    void SetObjPolylineClosed(int hobj, bool closed);
    int CopyObjectTo(int hobj, TPictavoVect& dest);
    void CopyObjectsTo(TPictavoVect& dest);
    /// The view's own assignment, then the objects and ScaleFactor of source (null: no objects).
    void Assign(TPictavoVect* source);

    // The selection
    void AddSelObject(int hobj) { objects_.AddSelObject(hobj); }
    void AddSelObjectNotify(int hobj) { objects_.AddSelObjectNotify(hobj); }
    bool IsSelObject(int hobj) const { return objects_.IsSelObject(hobj); }
    void RemoveSelObject(int hobj) { objects_.RemoveSelObject(hobj); }
    void UnSelAllObjects() { objects_.UnSelAllObjects(); }
    void UnSelAllObjectsAndUpdate();
    int SelObjectCount() const { return objects_.SelObjectCount(); }
    int GetSelObject(int index) const { return objects_.GetSelObject(index); }
    void SelectObjectsInRect(int hobj, int left, int top, int right, int bottom)
    {
        objects_.SelectObjectsInRect(hobj, left, top, right, bottom);
    }

    // Settings
    bool ShareBitmaps() const { return objects_.ShareBitmaps; }
    void SetShareBitmaps(bool value) { objects_.ShareBitmaps = value; }
    double ScaleFactor() const { return objects_.ScaleFactor; }
    void SetScaleFactor(double value);
    TPVUnits MUnit() const { return mUnit_; }
    void SetMUnit(TPVUnits value);
    int FloatDigits() const { return floatDigits_; }
    void SetFloatDigits(int value);
    int FloatPrecision() const { return floatPrecision_; }
    void SetFloatPrecision(int value);
    /// The factors that turn pixels into the unit (x and y), from the resolution and ScaleFactor.
    double UnitFactorX(TPVUnits unit) const;
    double UnitFactorY(TPVUnits unit) const;
    void SetDPIX(int value) override;
    void SetDPIY(int value) override;

    // Streams and files
    bool HasObjects() override { return true; }
    /// The objects block of every object (hobj -3) or of one.
    void SaveObjectsToStream(TPVStream& stream, int objectIndex) override;
    /// False, with the objects unchanged, for a block that is refused.
    bool LoadObjectsFromStream(TPVStream& stream, bool merge) override;
    /// The layers-and-objects stream.
    void SaveToStream(TPVStream& stream, int compression) override;
    /// False, with layers and objects unchanged, when either is refused.
    bool LoadFromStream(TPVStream& stream) override;
    /// The file operations record the file name and type in the input/output component's parameters, whatever the
    /// result; a file that cannot be opened is false.
    bool LoadFromFilePVV(const QString& fileName, bool merge);
    bool LoadFromFileAll(const QString& fileName);
    bool SaveToFileAll(const QString& fileName, int compression);
    bool SaveToFilePVV(const QString& fileName);

    // Layers: the objects of removed layers go, those above move down with their layers.
    TPVLayersRemoved LayersRemove(int index) override;

    VectNotifyEvent OnSelectObject;
    VectNotifyEvent OnVectorialChanged;
    VectNotifyEvent OnBeforeVectorialChanged;
    VectObjectEvent OnNewObject;
    VectObjectEvent OnUserSelectObject;
    VectObjectEvent OnUserDeselectObject;

    // ==== Undo (pictavo_vect.cpp) ====

    enum TPVVUndoMode { pvumSeparated = 0, pvumShared = 1 };
    /// The most snapshots the view's own list holds.
    int ObjUndoLimit = 1;
    bool ObjAutoUndo = false;
    TPVVUndoMode ObjUndoMode = pvumSeparated;
    /// Takes a snapshot of all objects when ObjAutoUndo is on: into the view's list, or as a step of the processing
    /// component in shared mode.
    void SaveObjUndo();
    void PushObjUndo();
    void DiscardLastObjUndo();
    void ClearObjUndo();
    /// Reads the newest snapshot of the view's list back and frees it; false when there is none.
    bool RestoreObjUndo();
    const TPVVectorUndoList& ObjUndoList() const { return undoList_; }
    // The mouse code's part: a press that starts an interaction clears the changed flag and takes the snapshot; the
    // creation steps mark a change; the release drops the snapshot when nothing changed.
    void BeginObjectChange();
    void MarkObjectsChanged() { objectsChanged_ = true; }
    void EndObjectChange();

    // ==== Drawing and measurement (pictavo_vect_paint.cpp) ====

    bool ZoomObjectsWidth() const { return zoomObjectsWidth_; }
    void SetZoomObjectsWidth(bool value);
    TResampleFilter BitmapResampleFilter() const { return bitmapResampleFilter_; }
    void SetBitmapResampleFilter(TResampleFilter value);
    bool ObjAntialias() const { return objAntialias_; }
    void SetObjAntialias(bool value);
    /// Merges objects into the pictures of their layers (hobj -9 the selected ones, -3 all); the objects stay.
    void CopyObjToBack(int hobj, bool antialias, bool make24Bit);
    void CopyObjectsToBack(bool antialias, bool make24Bit) { CopyObjToBack(kAllObjects, antialias, make24Bit); }

    // ==== Mouse and keyboard (pictavo_vect_mouse.cpp) ====

    /// Forgets the object under the mouse, the kind being created and the grip being dragged, and ends in-place
    /// editing.
    void ResetInteraction();

    // ==== In-place editing (pictavo_vect_edit.cpp) ====

    /// The handle of the text or memo being edited, -1 for none.
    int EditingHandle() const { return editingHandle_; }

protected:
    // ==== Core, model and streams (pictavo_vect.cpp) ====
    void DoViewChange(int change) override;
    virtual void DoVectorialChanged();
    virtual void DoBeforeVectorialChanged();
    virtual void DoNewObject(int hobj);
    virtual void DoUserSelectObject(int hobj);
    virtual void DoUserDeselectObject(int hobj);

    // ==== Drawing and measurement (pictavo_vect_paint.cpp) ====
    void DrawLayerObjects(int index, TPVBitmap& dest, const std::array<int, 4>& clip) override;
    /// The measure hint follows a change of unit, digits, precision, resolution or scale.
    virtual void RefreshMeasureHint();

    // ==== Mouse and keyboard (pictavo_vect_mouse.cpp) ====
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    // ==== In-place editing (pictavo_vect_edit.cpp) ====
    /// Places and sizes the editor over the object being edited (zoom and scroll followed).
    virtual void PlaceTextEditor();

private:
    // ==== Core, model and streams (pictavo_vect.cpp) ====
    // What the store tells the view.
    void BeforeRemoveObjects() override;
    void ObjectsChanged() override;
    void SelectionChanged() override;
    void RepaintObjects() override;
    /// Records the file and type in the input/output component's parameters.
    void RecordFile(const QString& fileName, int fileType);
    /// The objects of the removed layers go; those above move down by the layers removed.
    void LayersRemoved(TPVLayersRemoved removed);
    TPVVectorObjects objects_;
    TPVUnits mUnit_ = pvuPIXELS;
    int floatDigits_ = 2;
    int floatPrecision_ = 15;
    /// OnBeforeVectorialChanged fired since the last change.
    bool changeAnnounced_ = false;

    // ==== Undo (pictavo_vect.cpp) ====
    TPVVectorUndoList undoList_;
    bool snapshotTaken_ = false;
    bool objectsChanged_ = false;

    // ==== Drawing and measurement (pictavo_vect_paint.cpp) ====
    bool zoomObjectsWidth_ = true;
    TResampleFilter bitmapResampleFilter_ = rfNone;
    bool objAntialias_ = true;

    // ==== Mouse and keyboard (pictavo_vect_mouse.cpp) ====

    // ==== In-place editing (pictavo_vect_edit.cpp) ====
    int editingHandle_ = -1;
};
