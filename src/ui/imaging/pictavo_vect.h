#pragma once

#include "imaging/vector_drawing.h"
#include "imaging/vector_interaction.h"
#include "imaging/vector_measure.h"
#include "imaging/vector_objects.h"
#include "imaging/vector_undo.h"
#include "ui/imaging/pictavo_view.h"

#include <QRect>
#include <QString>

#include <functional>

class QTimer;
class TPVEdit;
class TPVLayerList;
class TPVTextControlWidget;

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
    using TPictavoView::Assign;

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
    /// The factors that turn pixels into the unit (x and y), from the resolution and ScaleFactor; 0 for a unit other
    /// than pixels while the resolution is not set.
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

    /// The image view's recalculation and repaint, then the in-place editor follows its object.
    void Update() override;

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
    /// Objects are drawn through a picture of twice the size where the smooth drawing is not at hand.
    bool DrawSupersampled() const { return Drawer().Supersampled; }
    void SetDrawSupersampled(bool value);
    /// While a mouse button is held, and until the first tick after its release, objects are drawn fast: straight,
    /// without smoothing, shadows or highlighters.
    bool FastDrawing() const { return Drawer().FastDrawing; }
    /// The drawing of the objects: its settings, the pictures it keeps and its counts.
    TPVVectorDrawer& Drawer() const;

    // Measurement
    using MeasureHintEvent = std::function<void(TPictavoVect& sender, QString& text, double value)>;
    using PresentMeasureEvent =
        std::function<void(TPictavoVect& sender, QString& text, double value, TPVVValType valType)>;
    using DragLenEndEvent = std::function<void(TPictavoVect& sender, double value)>;
    /// The size of a bitmap pixel in the unit.
    TPVUnitFactors GetUnitFactors(int unit) const;
    /// The area of the view's selection in square MUnit, and the length of its polygons in MUnit.
    double GetArea();
    double GetPolylineLength();
    /// Shows the value of the measuring item in the hint box at the client point (-1000000: the last place).
    void ShowMeasureHint(int x, int y);
    void HideMeasureHint();
    void RedrawMeasureHint(int x, int y);
    bool MeasureHintActive() const { return hintActive_; }
    /// The text and the place of the hint box as last shown; empty while it is hidden.
    QString MeasureHintText() const { return hintShown_ ? hintText_ : QString(); }
    QPoint MeasureHintPos() const { return hintPos_; }
    double LastMeasuredValue() const { return lastMeasured_; }
    /// The number text of a value with the view's digits and precision, a blank and MUnit's name ("²" for areas).
    QString MeasureText(double value, int unit, bool area) const;
    using DrawObjectEvent = std::function<void(TPictavoVect& sender, int hobj, TPVBitmap& target, TPVCanvas& canvas,
                                               const TPVVRect& rect, bool drawingAlpha, bool& handled)>;
    /// Around the drawing of each object, on screen and when merged into the pictures of the layers; a handled object
    /// is not drawn by the view.
    DrawObjectEvent OnBeforeDrawObject;
    DrawObjectEvent OnAfterDrawObject;
    MeasureHintEvent OnMeasureHint;
    PresentMeasureEvent OnPresentMeasure;
    DragLenEndEvent OnDragLenEnd;

    // ==== Mouse and keyboard (pictavo_vect_mouse.cpp) ====

    /// Forgets the object under the mouse, the kind being created and the grip being dragged, and ends in-place
    /// editing.
    void ResetInteraction();

    using ObjectMoveResizeEvent = std::function<void(TPictavoVect& sender, int hobj, int grip, int& dx, int& dy)>;
    /// What the left button does; a new set keeps one item of it (imaging/vector_interaction.h).
    TPVMouseInteractVt GetMouseInteractVt() const { return mouseInteractVt_; }
    void SetMouseInteractVt(TPVMouseInteractVt value);
    /// The view's writer; a non-empty value leaves only the measuring items and miUnStampMode in MouseInteractVt.
    void SetMouseInteract(TPVMouseInteract value);
    /// A press on an object selects it at once; a press on a selected one decides at the release.
    bool SelectOnMouseDown = true;
    /// The nearest object to the client point among those of the layer under it, and its distance in bitmap pixels;
    /// -3 when none qualifies.
    int FindObjectAt(int x, int y, bool selectableOnly, double* distance = nullptr);
    /// The grip of the first selected object under the client point: 1 to 12, or 0; selIndex gets the selection
    /// index, -4 when none.
    int FindGripAt(int x, int y, int* selIndex = nullptr);
    /// The distance of a bitmap point of the object's layer from the object.
    double GetObjDistance(int hobj, int x, int y);
    void SelectAtPoint(Qt::KeyboardModifiers modifiers, int x, int y, bool onPress);
    void MoveObj(int hobj, int dx, int dy);
    void ResizeObj(int hobj, int dLeft, int dTop, int dRight, int dBottom, bool keepAspect, int grip);
    /// Adds a bitmap point to the polyline, growing its box.
    void AddPolylinePoint(int hobj, int x, int y);
    /// The box becomes the bounds of the points as drawn, the points' box their stored bounds.
    void UpdatePolylineBounds(TPVVObject& object);
    /// The layer under the client point, 0 for none.
    int LayerAtPos(int x, int y);
    /// The visible client rectangle of a layer (the picture's for a bad index).
    QRect GetLayerScreenRect(int layer);
    /// The kind being created and the grip being dragged; the rubber shape's ends in client pixels.
    TPVVObjectKind CreationKind() const { return creationKind_; }
    int DraggedGrip() const { return grip_; }
    QPoint RubberStart() const { return pressPos_; }
    QPoint RubberEnd() const { return rubberEnd_; }
    ObjectMoveResizeEvent OnObjectMoveResize;
    VectObjectEvent OnObjectClick;
    VectObjectEvent OnObjectDblClick;
    VectObjectEvent OnObjectOver;

    // ==== In-place editing (pictavo_vect_edit.cpp) ====

    /// The handle of the text or memo being edited, -1 for none.
    int EditingHandle() const { return editingHandle_; }
    bool IsTextEditing() const { return editingHandle_ >= 0; }
    /// Starts editing the text or memo of the editing handle (nothing when it is not editable).
    void StartTextEdit();
    /// Hands the edited text back and hides the editor; the caller forgets the editing handle.
    void EndTextEdit();
    /// Makes the object the one edited and starts editing it.
    void EditObject(int hobj);
    /// The one-line editor of texts and the editor of memos, made on first need.
    TPVEdit& TextEditor();
    TPVTextControlWidget& MemoEditor();

    using TextEditEvent = std::function<void(TPictavoVect& sender, int hobj, QWidget& editor)>;
    using TextKeyDownEvent = std::function<void(QWidget& sender, int& key, Qt::KeyboardModifiers modifiers)>;
    VectNotifyEvent OnActivateTextEdit;
    TextEditEvent OnTextEdit;
    TextKeyDownEvent OnTextKeyDown;
    VectNotifyEvent OnDeactivateTextEdit;
    /// The memo editor's caret moved: the editor's own event.
    std::function<void(TPVTextControlWidget&)> GetOnTextEditCursorMoved();
    void SetOnTextEditCursorMoved(std::function<void(TPVTextControlWidget&)> handler);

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
    void paintEvent(QPaintEvent* event) override;

    // ==== Mouse and keyboard (pictavo_vect_mouse.cpp) ====
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    /// The rubber shape of a creation, over the picture.
    virtual void DrawRubberShape(QPainter& painter);
    /// After a scroll under the mouse the press point, the rubber end and the last polyline point keep their places
    /// on the picture, as the view's own points do.
    void OffsetMouseHistory(int dx, int dy) override;
    /// While the mouse rests outside the picture, each step of the automatic scroll carries the creation, the grip
    /// or the polyline point being dragged on to the picture under the mouse.
    void AutoScrollDragTo(QPoint p, Qt::KeyboardModifiers modifiers) override;

    // ==== In-place editing (pictavo_vect_edit.cpp) ====
    /// Places and sizes the editor over the object being edited (zoom and scroll followed).
    virtual void PlaceTextEditor();
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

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
    class DrawHost;
    /// The view counts itself a user of the smooth drawing for its life.
    struct SmoothDrawingUser {
        SmoothDrawingUser();
        ~SmoothDrawingUser();
        SmoothDrawingUser(const SmoothDrawingUser&) = delete;
        SmoothDrawingUser& operator=(const SmoothDrawingUser&) = delete;
    };
    SmoothDrawingUser smoothUser_;
    /// The client rectangle that drawing the selected objects may change, grips included.
    QRect SelectedObjectsRect();
    /// The ruler being dragged out, with the default object's settings, from the press to the client point.
    void DrawRubberRuler(QPainter& painter, QPoint from, QPoint to);
    /// The top-most visible layer: after it the grips are drawn.
    int TopVisibleLayer();
    /// Ends fast drawing once the button is up.
    void FastDrawingTick();
    mutable std::unique_ptr<TPVVectorDrawer> drawer_;
    QTimer* fastTimer_ = nullptr;
    bool hintActive_ = false;
    bool hintShown_ = false;
    QString hintText_;
    QPoint hintPos_;
    QPoint hintLast_;
    double lastMeasured_ = 0;

    // ==== Mouse and keyboard (pictavo_vect_mouse.cpp) ====
    enum class TRubber { None, Line, Box, Ellipse, Ruler, Angle, PolylineLine };
    QPoint ClientToLayerBitmap(int layer, QPoint client);
    QPoint LayerBitmapToClient(int layer, QPoint bitmap);
    QPoint ClampToLayer(QPoint client, int layer);
    /// What a move with the left button held does at the client point; scroll lets it scroll towards the mouse (the
    /// automatic-scroll timer has scrolled already).
    void DragObjectsTo(QPoint raw, Qt::KeyboardModifiers mods, bool scroll);
    void ScrollTowardsMouse(bool scroll);
    void FinishPolyline();
    void SetRubber(TRubber rubber);
    TPVMouseInteractVt mouseInteractVt_ = 0;
    TPVVObjectKind creationKind_ = pvokNONE;
    int grip_ = 0;
    int polylineHandle_ = -1;
    int angleHandle_ = -1;
    QPoint lastPolylinePoint_;
    QPoint pressPos_;
    QPoint rubberEnd_;
    QPoint lastMouse_;
    int dragTotalX_ = 0;
    int dragTotalY_ = 0;
    int pressLayer_ = 0;
    int pickedPoint_ = -1;
    int pickedSegment_ = -1;
    bool pressOnSelected_ = false;
    bool doubleClick_ = false;
    bool moved_ = false;
    bool leftDown_ = false;
    int hoveredExtended_ = -1;
    TRubber rubber_ = TRubber::None;
    /// The view's own size: scroll bars that come and go resize only the viewport.
    QSize outerSize_;

    // ==== In-place editing (pictavo_vect_edit.cpp) ====
    int editingHandle_ = -1;
    void TextEditChange();
    /// The editors' keys before they handle them; true when the key was consumed.
    bool TextEditKeyDown(QKeyEvent& event);
    bool MemoEditKeyDown(QKeyEvent& event);
    TPVEdit* textEdit_ = nullptr;
    TPVTextControlWidget* memoEdit_ = nullptr;
    bool destroying_ = false;
};
