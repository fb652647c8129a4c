/*
 * Holds the vector objects that float over an image view's layers and keeps store, view and undo
 * in step. Most object calls are forwarded to the store, which calls back through the host
 * methods: before a removal to end the interaction and take a snapshot, after changes to fire
 * events or repaint. Loads, assignment and undo restores end the interaction before they touch the
 * objects. A mouse gesture is bracketed by BeginObjectChange and EndObjectChange, which share the
 * snapshot and change flags so that a gesture without effect leaves no undo step.
 */
#include "ui/imaging/pictavo_vect.h"

#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"
#include "imaging/processing_component.h"
#include "imaging/stream.h"
#include "imaging/vector_stream.h"

#include <QFile>
#include <QSaveFile>

TPictavoVect::TPictavoVect(QWidget* parent) : TPictavoView(parent)
{
    objects_.SetHost(this);
    objects_.DefaultObject().RulerUnit = mUnit_;
}

TPictavoVect::~TPictavoVect()
{
    // Detached first, so that the store, a member that outlives this body, no longer calls back
    // into a view being destroyed.
    objects_.SetHost(nullptr);
    ClearObjUndo();
}

// ---- What the store tells the view ----

void TPictavoVect::BeforeRemoveObjects()
{
    // The interaction ends before the snapshot, so text still in the in-place editor is handed
    // back to its object and becomes part of what undo restores.
    ResetInteraction();
    SaveObjUndo();
}

void TPictavoVect::ObjectsChanged()
{
    DoVectorialChanged();
}

void TPictavoVect::SelectionChanged()
{
    if (OnSelectObject)
        OnSelectObject(*this);
}

void TPictavoVect::RepaintObjects()
{
    InvalidateRectDirty(viewport()->rect());
}

// ---- Events ----

void TPictavoVect::DoVectorialChanged()
{
    objectsChanged_ = true;
    // Re-arms the "before" event: the next change announces itself again.
    changeAnnounced_ = false;
    if (OnVectorialChanged)
        OnVectorialChanged(*this);
}

// Fires at most once per change: repeated calls during one drag stay silent until
// DoVectorialChanged clears the flag.
void TPictavoVect::DoBeforeVectorialChanged()
{
    if (changeAnnounced_)
        return;
    if (OnBeforeVectorialChanged)
        OnBeforeVectorialChanged(*this);
    changeAnnounced_ = true;
}

void TPictavoVect::DoNewObject(int hobj)
{
    ImageChange();
    if (OnNewObject)
        OnNewObject(*this, hobj);
}

void TPictavoVect::DoUserSelectObject(int hobj)
{
    if (OnUserSelectObject)
        OnUserSelectObject(*this, hobj);
}

void TPictavoVect::DoUserDeselectObject(int hobj)
{
    if (OnUserDeselectObject)
        OnUserDeselectObject(*this, hobj);
}

void TPictavoVect::Update()
{
    TPictavoView::Update();
    PlaceTextEditor();
}

void TPictavoVect::DoViewChange(int change)
{
    TPictavoView::DoViewChange(change);
    // Handles start at 0 and -1 means no editing, hence the test for >= 0.
    if (editingHandle_ >= 0)
        PlaceTextEditor();
}

// ---- The store ----

void TPictavoVect::RemoveObject(int hobj)
{
    // The undo snapshot is not taken here but in BeforeRemoveObjects, which the store calls back.
    objects_.RemoveObject(hobj);
}

void TPictavoVect::RemoveAllObjects()
{
    objects_.RemoveAllObjects();
}

QRect TPictavoVect::GetObjectsExtentRect()
{
    const TPVVRect extent = objects_.GetObjectsExtent();
    // QRect takes a width and a height, so Right and Bottom count as exclusive edges: Left 10 and
    // Right 50 give a width of 40, and QRect::right() is then 49.
    return {extent.Left, extent.Top, extent.Right - extent.Left, extent.Bottom - extent.Top};
}

void TPictavoVect::SetObjBitmapFromIcon(int hobj, const QString& iconName, int width, int height)
{
    objects_.SetObjBitmapFromIcon(hobj, iconName, width, height);
}

void TPictavoVect::SetObjFont(int hobj, const QFont& font, TColor color)
{
    objects_.SetObjFont(hobj, font, color);
}

void TPictavoVect::SetObjUserData(int hobj, void* data)
{
    objects_.SetObjUserData(hobj, data);
}

void TPictavoVect::SetObjUserDataLength(int hobj, int length)
{
    objects_.SetObjUserDataLength(hobj, length);
}

void TPictavoVect::SetObjPolylineClosed(int hobj, bool closed)
{
    objects_.SetObjPolylineClosed(hobj, closed);
}

int TPictavoVect::CopyObjectTo(int hobj, TPictavoVect& dest)
{
    return objects_.CopyObjectTo(hobj, dest.objects_);
}

void TPictavoVect::CopyObjectsTo(TPictavoVect& dest)
{
    objects_.CopyObjectsTo(dest.objects_);
}

void TPictavoVect::Assign(TPictavoVect* source)
{
    TPictavoView::Assign(source);
    ResetInteraction();
    // Automatic undo is off during the removal, because the store's callback would otherwise save
    // a snapshot of the objects being replaced. The caller's setting is put back straight after.
    const bool autoUndo = ObjAutoUndo;
    ObjAutoUndo = false;
    objects_.RemoveAllObjects();
    ObjAutoUndo = autoUndo;
    if (!source)
        return;
    source->objects_.CopyObjectsTo(objects_);
    SetScaleFactor(source->ScaleFactor());
    DoVectorialChanged();
    RepaintObjects();
}

void TPictavoVect::UnSelAllObjectsAndUpdate()
{
    objects_.UnSelAllObjects();
    RepaintObjects();
}

void TPictavoVect::LayersRemoved(TPVLayersRemoved removed)
{
    objects_.LayersRemoved(removed.First, removed.Count);
}

TPVLayersRemoved TPictavoVect::LayersRemove(int index)
{
    const TPVLayersRemoved removed = TPictavoView::LayersRemove(index);
    // Works from what the base reports as removed, not from the index asked for. With one layer
    // removed at 2, an object on layer 5 moves to layer 4.
    if (removed.Count > 0)
        LayersRemoved(removed);
    RepaintObjects();
    return removed;
}

// ---- Settings ----

void TPictavoVect::SetScaleFactor(double value)
{
    objects_.ScaleFactor = value;
    RefreshMeasureHint();
    RepaintObjects();
}

void TPictavoVect::SetMUnit(TPVUnits value)
{
    mUnit_ = value;
    // The default object takes the unit too, so rulers created later start with it; existing
    // objects are not touched here.
    objects_.DefaultObject().RulerUnit = value;
    RefreshMeasureHint();
}

void TPictavoVect::SetFloatDigits(int value)
{
    floatDigits_ = value;
    RefreshMeasureHint();
}

void TPictavoVect::SetFloatPrecision(int value)
{
    floatPrecision_ = value;
    RefreshMeasureHint();
}

void TPictavoVect::SetDPIX(int value)
{
    TPictavoView::SetDPIX(value);
    RefreshMeasureHint();
    RepaintObjects();
}

void TPictavoVect::SetDPIY(int value)
{
    TPictavoView::SetDPIY(value);
    RefreshMeasureHint();
    RepaintObjects();
}

double TPictavoVect::UnitFactorX(TPVUnits unit) const
{
    // The leading :: picks the free function over the member of the same name. Factors are worked
    // out on each call, so a new resolution or scale needs no cache refresh.
    return ::GetUnitFactors(unit, DPIX(), DPIY(), objects_.ScaleFactor).X;
}

double TPictavoVect::UnitFactorY(TPVUnits unit) const
{
    return ::GetUnitFactors(unit, DPIX(), DPIY(), objects_.ScaleFactor).Y;
}

// ---- Streams and files ----

void TPictavoVect::SaveObjectsToStream(TPVStream& stream, int objectIndex)
{
    ::SaveObjectsToStream(objects_, stream, objectIndex);
}

bool TPictavoVect::LoadObjectsFromStream(TPVStream& stream, bool merge)
{
    // Done before the block is read, so an in-place edit ends even when the block is then refused.
    ResetInteraction();
    if (!::LoadObjectsFromStream(objects_, stream, merge))
        return false;
    DoVectorialChanged();
    RepaintObjects();
    return true;
}

void TPictavoVect::SaveToStream(TPVStream& stream, int compression)
{
    SaveLayersAndObjectsToStream(objects_, stream,
                                 [this, compression](TPVStream& layers) { SaveLayersToStream(layers, compression); });
}

bool TPictavoVect::LoadFromStream(TPVStream& stream)
{
    ResetInteraction();
    const bool loaded = LoadLayersAndObjectsFromStream(
        objects_, stream, [this](TPVStream& layers) { return LoadLayersFromStream(layers); });
    if (!loaded)
        return false;
    DoVectorialChanged();
    RepaintObjects();
    return true;
}

void TPictavoVect::RecordFile(const QString& fileName, int fileType)
{
    TPVIOParams& params = GetIO().Params;
    params.FileName = fileName;
    params.FileType = fileType;
}

bool TPictavoVect::LoadFromFilePVV(const QString& fileName, bool merge)
{
    QFile file(fileName);
    bool loaded = false;
    if (file.open(QIODevice::ReadOnly)) {
        TPVDeviceStream stream(file);
        loaded = LoadObjectsFromStream(stream, merge);
    }
    RecordFile(fileName, kFileTypeVectorObjects);
    return loaded;
}

bool TPictavoVect::LoadFromFileAll(const QString& fileName)
{
    QFile file(fileName);
    bool loaded = false;
    if (file.open(QIODevice::ReadOnly)) {
        TPVDeviceStream stream(file);
        loaded = LoadFromStream(stream);
    }
    RecordFile(fileName, kFileTypeLayersAndObjects);
    return loaded;
}

bool TPictavoVect::SaveToFileAll(const QString& fileName, int compression)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an existing file as it was and returns false.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    TPVDeviceStream stream(file);
    SaveToStream(stream, compression);
    return file.commit();
}

bool TPictavoVect::SaveToFilePVV(const QString& fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    TPVDeviceStream stream(file);
    SaveObjectsToStream(stream, kAllObjects);
    return file.commit();
}

// ==== Undo ====

void TPictavoVect::SaveObjUndo()
{
    // Remembered for EndObjectChange, which must not drop an older snapshot when this gesture took
    // none.
    snapshotTaken_ = ObjAutoUndo;
    if (!ObjAutoUndo)
        return;
    if (ObjUndoMode == pvumSeparated)
        PushObjUndo();
    else
        GetProc().SaveUndo(pvuObject);
}

// Pushes whatever ObjAutoUndo and ObjUndoMode say; the undo notification goes out only when the
// list accepted the snapshot.
void TPictavoVect::PushObjUndo()
{
    if (undoList_.Push(objects_, ObjUndoLimit))
        DoSaveUndo(pvuObject);
}

void TPictavoVect::DiscardLastObjUndo()
{
    undoList_.DiscardLast();
}

void TPictavoVect::ClearObjUndo()
{
    // Empties the view's own list only; steps saved in shared mode stay with the processing
    // component.
    undoList_.Clear();
}

bool TPictavoVect::RestoreObjUndo()
{
    ResetInteraction();
    if (!undoList_.RestoreLast(objects_))
        return false;
    DoVectorialChanged();
    RepaintObjects();
    return true;
}

void TPictavoVect::BeginObjectChange()
{
    // Both flags are cleared before the snapshot, since SaveObjUndo sets snapshotTaken_ again.
    objectsChanged_ = false;
    snapshotTaken_ = false;
    SaveObjUndo();
}

// Drops the gesture's snapshot when nothing changed. A plain click, for example, takes one at the
// press, objectsChanged_ stays false, and the release removes it again.
void TPictavoVect::EndObjectChange()
{
    if (objectsChanged_ || !ObjAutoUndo || !snapshotTaken_)
        return;
    snapshotTaken_ = false;
    if (ObjUndoMode == pvumSeparated) {
        DiscardLastObjUndo();
        return;
    }
    TPictavoProc& proc = GetProc();
    // The shared list also holds steps of other kinds, so the newest object step is looked up by
    // its source; a negative position means there is none.
    const int position =
        NewestUndoPositionOf(proc.UndoCount(), pvuObject, [&proc](int index) { return proc.GetUndoSource(index); });
    if (position >= 0)
        proc.ClearUndoAt(position);
}
