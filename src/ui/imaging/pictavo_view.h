#pragma once

#include "imaging/frame_playback.h"
#include "imaging/library_context.h"
#include "imaging/processing_view.h"
#include "imaging/progress_record.h"
#include "imaging/raster_canvas.h"
#include "imaging/resample_filter.h"
#include "imaging/transition_engine.h"
#include "imaging/view_backgrounds.h"
#include "imaging/view_geometry.h"
#include "imaging/view_gestures.h"
#include "imaging/view_interaction.h"
#include "imaging/view_layers.h"
#include "imaging/view_options.h"
#include "imaging/view_selection.h"
#include "imaging/zoomed_rendering.h"
#include "ui/imaging/pv_view.h"

#include <QImage>
#include <QLine>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QGestureEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QTimer;
class TPictavoIO;
class TPictavoProc;
class TPVDirectShow;

// TPictavoView, the image library's main view: a scroll area whose viewport shows a picture made of layers at any
// zoom, with scroll bars, selections, mouse and touch interaction, a navigator and frame playback. It hands its picture
// to the input/output component (GetIO) and to the processing component (GetProc), both made on first use and
// attached through the view interfaces, and it is the view those components' undo steps write their streams through.
//
// Coordinates. Client coordinates are the viewport's logical pixels; the geometry (zoom, origin, centring and the
// conversions) is the plain arithmetic of imaging/view_geometry.h over the view's TPVViewGeometry. The back buffer is
// a 24-bit TPVBitmap kept in a RasterImage at the viewport's device pixel ratio, so that the picture stays sharp at
// twice the scale: it is rendered with the geometry scaled by that ratio and copied to the screen by one drawImage of
// the update rectangle. What Qt lets us draw only in a paint event (the pixel grid, the layer frames and grips, the
// marching ants, the rubber shapes and hints) is state that the render or the paint event draws over the copy.
//
// A scroll by a few pixels moves the kept part of the back buffer and renders only the uncovered strips (the same
// pixels as a full render). The view owns a transition engine (TPVTransitionEffects), made on first need: while a
// transition runs the paint event shows the engine's frame instead of the picture, each step asks for a paint, and
// after an end that does not update the view the last frame stays until the view renders its picture again.
//
// The class is laid out by groups, each with the source file that holds its bodies: core and geometry
// (pictavo_view.cpp), painting and backgrounds (pictavo_view_paint.cpp), layers (pictavo_view_layers.cpp), selection
// (pictavo_view_selection.cpp), mouse and keyboard (pictavo_view_mouse.cpp), touch (pictavo_view_touch.cpp), navigator
// and playback (pictavo_view_navigator.cpp). Each group has its own private block at the end.
class TPictavoView : public TPVView, public TPVProcessingView, private TPVTransitionHost {
public:
    /// A view in the current library context, which it keeps for its whole life (as its pictures do): its defaults,
    /// pixel grid and selection grid come from that context's settings, which must outlive the view.
    explicit TPictavoView(QWidget* parent = nullptr);
    ~TPictavoView() override;
    /// The library context the view was made in.
    TPVLibraryContext& LibraryContext() const { return library_; }

    // ==== Core and geometry (pictavo_view.cpp) ====

    enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
    /// OnViewChanging's change: 0 ViewX, 1 ViewY, 2 zoom; OnViewChange's: 0 origin, 1 zoom.
    using ViewChangingEvent = std::function<void(TPictavoView& sender, int change, double newValue)>;
    using ViewChangeEvent = std::function<void(TPictavoView& sender, int change)>;
    using ZoomEvent = std::function<void(TPictavoView& sender, double& newZoom)>;
    using SmoothTaskEvent = std::function<void(TPictavoView& sender, int task)>;
    using ViewNotifyEvent = std::function<void(TPictavoView& sender)>;
    /// OnFinishSmoothTask's task.
    static constexpr int pvstScroll = 0;

    // The picture
    void ClearImage();
    void FillWithBackground();
    virtual bool IsEmpty();
    virtual bool IsClear();
    TPVBitmap* GetPVBitmap() override;
    RasterImage* GetTBitmap() override;
    TPVBitmap* GetAlphaChannel() override;
    bool HasAlphaChannel() override;
    void RemoveAlphaChannel(bool merge) override;
    /// Shows an outside bitmap as the current layer's picture, without owning it; null gives the layer a fresh empty
    /// picture of its own.
    void SetExternalBitmap(TPVBitmap* bitmap);
    bool LegacyBitmap() const { return legacyBitmap_; }
    virtual void SetLegacyBitmap(bool value);
    /// Another view's picture, background and resolution; null fills with the background.
    void Assign(TPictavoView* source);
    void AssignImage(RasterImage* image);
    void ImageChange() override;
    void SetBackground(TColor color) override;
    TColor GetBackground() override { return Background(); }

    // The components, made on first use and attached to the view.
    TPictavoIO& GetIO();
    TPictavoProc& GetProc();
    bool HasIO() const { return io_ != nullptr; }
    bool HasProc() const { return proc_ != nullptr; }
    virtual void SetOnProgress(TPVProgressEvent handler);
    virtual TPVProgressEvent GetOnProgress() const { return onProgress_; }
    virtual void SetOnFinishWork(std::function<void()> handler);
    virtual std::function<void()> GetOnFinishWork() const { return onFinishWork_; }
    virtual void SetOnAcquireBitmap(std::function<void(TPVBitmap& bitmap, bool& handled)> handler);
    virtual std::function<void(TPVBitmap& bitmap, bool& handled)> GetOnAcquireBitmap() const
    {
        return onAcquireBitmap_;
    }
    void SetOnSaveUndo(std::function<void(int source)> handler);

    // The transition engine
    /// The engine, made now if there is none yet.
    TPVTransitionEffects& CreateTransitionEffects();
    /// The engine, or null before anything asked for one.
    TPVTransitionEffects* Transitions() { return transitions_.get(); }

    // Locks and refresh
    void LockUpdate();
    void UnlockUpdate();
    void UnlockUpdateNoRefresh();
    int UpdateLockCount() const { return updateLock_; }
    void LockPaint() override;
    int UnlockPaint() override;
    int UnlockPaintNoRefresh() override;
    int PaintLockCount() const { return paintLock_; }
    /// The central recalculation: automatic zoom, sizes, scroll bars, extents, and a repaint.
    void Update() override;
    /// The reason the next Update is for: 0 general, 1 alignment, 2 zoom, 3 selection, 4 appearance.
    void SetUpdateReason(int reason) { updateReason_ = reason; }

    // Geometry
    const TPVViewGeometry& Geometry() const { return geometry_; }
    double ZoomX() const { return geometry_.ZoomX; }
    double ZoomY() const { return geometry_.ZoomY; }
    double Zoom() const { return geometry_.ZoomX; }
    void SetZoom(double zoom);
    void SetZoomX(double zoom);
    void SetZoomY(double zoom);
    void ZoomAt(int x, int y, double zoom, bool centre);
    int ViewX() const { return geometry_.ViewX; }
    int ViewY() const { return geometry_.ViewY; }
    void SetViewX(int x);
    void SetViewY(int y);
    void SetViewXY(int x, int y);
    void SetViewXYSmooth(int x, int y);
    bool SmoothMoving() const { return smoothTimer_ != nullptr; }
    /// The next step of a smooth move, as its timer does it.
    void SmoothScrollStep();
    QPoint GetMaxViewXY();
    bool IsScrollable();
    void Fit();
    double GetOptimalZoom();
    /// The margins kept around a fitted picture: the background style's own, else per axis the frame's width (with
    /// the flag) or half of what the frame and scroll bars take from the control (without it).
    QPoint GetFrameMargins(bool useBorderX, bool useBorderY);
    int ClientToBitmapX(int x);
    int ClientToBitmapY(int y);
    int BitmapToClientX(int x);
    int BitmapToClientY(int y);
    virtual int GetViewWidth();
    virtual int GetViewHeight();
    virtual bool HasParentWindow();
    bool GetCenter() const { return geometry_.HorzAlign == 1 && geometry_.VertAlign == 1; }
    void SetCenter(bool value);
    void SetHorzAlign(int value);
    void SetVertAlign(int value);
    /// OffsetX, OffsetY, drawn width and height, and the visible bitmap rectangle (x, y, width, height).
    struct RenderInfo {
        int OffsetX, OffsetY, DrawnWidth, DrawnHeight, BitmapX, BitmapY, BitmapWidth, BitmapHeight;
    };
    RenderInfo GetRenderInfo();
    /// The visible rectangle and the geometry recomputed for the current state.
    void CalcVisibleRects();

    // Settings
    TScrollStyle ScrollBars() const { return scrollBars_; }
    virtual void SetScrollBars(TScrollStyle value);
    bool FlatScrollBars() const { return flatScrollBars_; }
    void SetFlatScrollBars(bool value);
    bool AutoFit = false;
    bool AutoStretch = false;
    bool AutoShrink = false;
    TResampleFilter ZoomFilter() const { return zoomFilter_; }
    void SetZoomFilter(TResampleFilter value);
    bool DelayZoomFilter = false;
    bool DoubleBuffer = true;
    bool EnableAlphaChannel() const { return enableAlpha_; }
    void SetEnableAlphaChannel(bool value);
    bool ScrollBarsAlwaysVisible = false;
    bool UseControlSize = false;
    int DelayTicks = 4;
    int ScrollTicks = 2;
    int SmoothScrollDivisor = 8;
    double MouseScrollRate = 1.0;
    TPVScrollBarParams HScrollBarParams;
    TPVScrollBarParams VScrollBarParams;
    TPVMouseWheelParams MouseWheelParams;
    /// The counters of the delayed zoom filter and of the outlines during scrolling.
    int DelayCounter() const { return delayCounter_; }
    int ScrollCounter() const { return scrollCounter_; }
    /// One tick of the 210 ms timer as it counts the delays down.
    void DelayTick();
    /// The wheel as a notch of delta (120 a notch) at the client point would turn it.
    void DoMouseWheel(int delta, int x, int y, bool ctrl);

    ViewChangingEvent OnViewChanging;
    ViewChangeEvent OnViewChange;
    ViewNotifyEvent OnImageChange;
    SmoothTaskEvent OnFinishSmoothTask;
    ZoomEvent OnZoomIn;
    ZoomEvent OnZoomOut;

    // ---- What the processing component asks of the view (layers and selection from their groups)
    bool HasLayers() override;
    bool HasObjects() override { return false; }
    void SaveObjectsToStream(TPVStream& stream, int objectIndex) override;
    bool LoadObjectsFromStream(TPVStream& stream, bool merge) override;
    void SaveToStream(TPVStream& stream, int compression) override;
    bool LoadFromStream(TPVStream& stream) override;
    QRect GetObjectsExtentRect() override { return {}; }

    // ==== Painting and backgrounds (pictavo_view_paint.cpp) ====

    using DrawCanvasEvent = std::function<void(TPictavoView& sender, QPainter& painter, const QRect& rect)>;
    using DrawBackgroundEvent =
        std::function<void(TPictavoView& sender, RasterCanvas& canvas, const QRect& rect, bool& handled)>;

    /// Renders the back buffer if it is dirty and copies the rectangle of it to the screen.
    void PaintRect(const QRect& rect);
    /// Renders the picture into a 24-bit bitmap of the view's size; clip (left, top, right, bottom, inclusive) limits
    /// what is drawn.
    virtual void RenderTo(TPVBitmap& dest, const std::array<int, 4>* clip, bool drawBackground, bool drawGadgets);
    /// Marks the back buffer dirty and repaints the rectangle.
    void InvalidateRectDirty(const QRect& rect);
    /// The back buffer as it was last rendered (device pixels).
    RasterImage& GetBackBufferTBitmap();
    TPVBitmap& BackBuffer() { return *backBuffer_; }
    /// How many times the back buffer was rendered, wholly or in strips, and how many copies reached the screen.
    int RenderCount() const { return renderCount_; }
    int ScreenCopyCount() const { return screenCopyCount_; }

    TPVBackgroundStyle BackgroundStyle() const { return background_.Style; }
    void SetBackgroundStyle(TPVBackgroundStyle value);
    const QImage& WallPaper() const { return background_.WallPaper; }
    void SetWallPaper(const QImage& picture);
    TPVWallPaperStyle WallPaperStyle() const { return background_.WallPaperStyle; }
    void SetWallPaperStyle(TPVWallPaperStyle value);
    void SetChessboardStyle(int size, BrushStyle brushStyle);
    int ChessboardSize() const { return background_.ChessSize; }
    TColor GradientEnd() const { return background_.GradientEnd; }
    void SetGradientEnd(TColor value);
    bool DrawVersion() const { return drawVersion_; }
    void SetDrawVersion(bool value);
    bool EnableInteractionHints = true;
    void SetInteractionHint(const QString& text, int x, int y, const QString& widthText);
    void ClearInteractionHint();
    bool ForceDrawDib = false;
    bool PixelGrid() const { return pixelGrid_; }
    void SetPixelGrid(bool value);
    int PixelGridLayer = -1;
    QPoint HighlightedPixel{-1, -1};
    TColor HighlightColor = 0x0000FF;
    TColor MarkOuterColor = 0xFFFFFF;
    int MarkOuterAmount = -1;
    bool SelectionDrawingEnabled = true;
    /// The library's version text, as drawn by DrawVersion (read only).
    static QString PictavoVersion();
    /// Paints the view's background style and wallpaper over (0, 0, width, height) of the canvas, with no picture's
    /// pixels to read (so a soft shadow paints nothing); -1 for both takes the view's size.
    static void PaintViewBackground(TPictavoView& view, RasterCanvas& canvas, int width, int height);

    ViewNotifyEvent OnPaint;
    DrawCanvasEvent OnDrawCanvas;
    ViewNotifyEvent OnDrawBackBuffer;
    DrawBackgroundEvent OnDrawBackground;

    // ==== Layers (pictavo_view_layers.cpp) ====

    using LayerNotifyEvent = std::function<void(TPictavoView& sender, int layer, TPVLayerEvent event)>;
    using DrawLayerEvent = std::function<void(TPictavoView& sender, TPVBitmap& dest, int layer)>;
    using DrawLayerGripEvent =
        std::function<void(TPictavoView& sender, TPVBitmap& dest, int layer, int grip, const QRect& rect)>;

    int GetLayersCurrent() override;
    int GetLayersCount() override;
    TPVBitmap* GetLayerBitmap(int index) override;
    QUuid GetLayerGUID(int index) override;
    void SaveLayerToStream(int index, TPVStream& stream, bool withBitmap) override;
    bool LoadLayerFromStream(int index, TPVStream& stream) override;
    void SaveLayersToStream(TPVStream& stream, int compression) override;
    /// Replaces every layer by the stream's and updates the view; the input/output component's parameters then give
    /// layer 0's size. False, with the layers unchanged, for a stream that is damaged or cut short.
    bool LoadLayersFromStream(TPVStream& stream) override;
    /// Through a sibling temporary file renamed over fileName.
    bool SaveLayersToFile(const QString& fileName, int compression);
    bool LoadLayersFromFile(const QString& fileName);

    /// The layer list with the layer settings (honour-selectable, layers outside, grips, rotation and the rest).
    TPVLayerList& Layers();
    TPVLayer& GetLayer(int index);
    TPVLayer& GetCurrentLayer();
    /// Makes the layer current (past layers that cannot be selected, while they are honoured) and shows its picture.
    void SetLayersCurrent(int index);
    /// A layer made like the current picture and filled with the background; it becomes current.
    int LayersAdd();
    int LayersAddSized(int width, int height, TPVPixelFormat format, int posX, int posY);
    /// Removes the layer and a mask layer above it, and answers which went, so that an override can follow.
    virtual TPVLayersRemoved LayersRemove(int index);
    void LayersClear();
    /// Every layer drawn into one picture that becomes the only layer; false when that picture cannot be had.
    bool LayersMergeAll();
    /// Every layer at 100 % into dest, widened by layers at negative positions.
    bool LayersDrawTo(TPVBitmap& dest);
    /// Display sizes, rotations or transparent borders applied to the pictures of one layer, or of all with -1.
    void LayersFixSizes(int index);
    void LayersFixRotations(int index);
    void LayersCropTransparentBorders(int index);
    /// The top-most visible layer under the client point, or -1.
    int FindLayerAt(int x, int y, bool selectableOnly = true);
    bool IsPointInLayer(int x, int y, int index);
    int LayerClientToBitmapX(int index, int x);
    int LayerClientToBitmapY(int index, int y);
    int LayerBitmapToClientX(int index, int x);
    int LayerBitmapToClientY(int index, int y);
    /// The nine grip rectangles of the layer (corners, side middles, rotation centre), in client pixels.
    std::array<QRect, 9> GetLayerGripRects(int index);
    /// The grip of the current layer under the point, 1 to 9, or 0; 9 only while layers rotate.
    int GetLayerGripAt(int x, int y);
    void DoLayerNotify(int layer, TPVLayerEvent event);
    /// Which layer gadgets the render draws: the frame for moving, resizing or rotating, the grips for resizing and the
    /// rotation centre for rotating (the mouse modes set them).
    void SetLayerGadgets(bool frame, bool grips, bool rotation);

    // Moving the current layer with the mouse: the mouse handlers call these while layers move.
    /// Whether a press at the client point would move a layer: a visible layer lies there and it is not locked.
    bool CanMoveLayerAt(int x, int y);
    /// Makes the layer under the point current and starts moving it; false when it is locked or none is there.
    bool BeginLayerMove(int x, int y);
    /// Moves the layer by the bitmap pixels between the press and this point.
    void LayerMoveTo(int x, int y);
    void EndLayerMove();
    bool MovingLayer() const { return movingLayer_; }

    LayerNotifyEvent OnLayerNotify;
    DrawLayerEvent OnDrawLayer;
    DrawLayerEvent OnDrawLayerBox;
    DrawLayerGripEvent OnDrawLayerGrip;

    // ==== Selection (pictavo_view_selection.cpp) ====

    bool IsSelected() override;
    TPVMask& GetSelectionMask() override;
    std::span<const QPoint> GetPolySelPoints() override;
    void SaveSelectionToStream(TPVStream& stream) override;
    void LoadSelectionFromStream(TPVStream& stream, int mode) override;

    // The selection lives in bitmap pixels of the current layer (TPVSelection); the calls below take client pixels
    // when SelectionBase is pvsbClientArea and bitmap pixels with pvsbBitmap. Right and bottom are exclusive in
    // Select and inclusive in the getters. The marching ants, the grips and the rubber line are drawn by the paint
    // event over the copy of the back buffer: the outline's segments are kept for the visible area and the ants'
    // timer repaints only them, with the dashes moved by one phase.
    using GripEvent = std::function<void(TPictavoView& sender, TPVGrip grip)>;
    /// The polygon, the index of the point just drawn to, the painter and that point's client position.
    using DrawPolygonEvent = std::function<void(TPictavoView& sender, const TPVSelectionPolygon& polygon, int point,
                                                QPainter& painter, int x, int y)>;

    TPVSelection& Selection();
    /// LoadSelectionFromStream with its answer: false, with the selection unchanged, for a damaged stream.
    bool LoadSelection(TPVStream& stream, int mode);
    TPVSelectionBase SelectionBase = pvsbClientArea;
    TPVSelectionOptions SelectionOptions() { return Selection().Options; }
    void SetSelectionOptions(TPVSelectionOptions value);
    double SelectionAspectRatio() { return Selection().AspectRatio; }
    void SetSelectionAspectRatio(double value);
    void SetAntsColor1(TColor color);
    void SetAntsColor2(TColor color);
    void SetSelectionGripStyle(TColor penColor, TColor brushColor, Qt::BrushStyle brushStyle, int size, bool sideGrips,
                               int shape);
    int SelectionGripSize() const { return gripSize_; }
    /// Columns and rows of the grid inside a rectangle selection (none when both are 1).
    int SelectionGridColumns = 1;
    int SelectionGridRows = 1;
    bool SkipMaskOutlineWhileScrolling = true;
    /// Negative: the ants' timer slows so that drawing the outline takes at most that percentage of its period.
    int AntsTiming = -20;
    bool ZoomSelectionKeepsAspect = true;

    bool Select(int x1, int y1, int x2, int y2, int operation = 0);
    void SelectRectAt(int x, int y, bool shift);
    void SelectEllipseAt(int x, int y, bool shift);
    void AddSelectionPoint(int x, int y);
    void BreakSelection();
    void EndPolygonSelection(bool shift, bool dropLast);
    void SelectMagicWand(int x, int y, int operation);
    void SelectionToMask();
    void DeSelect();
    void MoveSelectionBy(int dx, int dy);
    int GetSelectionLeft();
    int GetSelectionTop();
    int GetSelectionRight();
    int GetSelectionBottom();
    int GetPolySelCount();
    /// The selected part of the picture into dest, over the background or masked; false when nothing is selected.
    bool CopySelectionToBitmap(TPVBitmap& dest, bool fillBackground);
    void ZoomToSelection(bool keepAspect, bool raiseZoomIn);
    void ShowSelection(bool draw);
    void HideSelection(bool repaint);
    void SaveSelection();
    bool RestoreSelection(bool pop, int mode);
    /// Repaints the outline; from the timer the ants move on by one phase first.
    void DrawSelection(bool fromTimer);
    TPVGrip GetSelectionGripAt(int x, int y);
    int GetMoveSelectionState(int x, int y, bool shift);
    /// The rectangle selection's outline as last drawn, in client pixels (for the navigator).
    QRect SelectionScreenRect() const { return selectionScreenRect_; }
    int MaskOutlinePhase() const { return maskOutlinePhase_; }
    /// The ants' timer, while it runs (null otherwise).
    QTimer* AntsTimer() const { return antsTimer_; }
    /// The outline segments kept for the visible area, in client pixels.
    const std::vector<QLine>& MaskOutlineSegments() const { return outline_; }

    ViewNotifyEvent OnBeforeSelectionChange;
    ViewNotifyEvent OnSelectionChanging;
    ViewNotifyEvent OnSelectionChange;
    ViewNotifyEvent OnMouseInSel;
    GripEvent OnMouseInResizingGrip;
    DrawPolygonEvent OnDrawPolygon;

    // ==== Mouse and keyboard (pictavo_view_mouse.cpp) ====

    using CursorEvent = std::function<void(TPictavoView& sender, int& cursor)>;
    using SpecialKeyEvent =
        std::function<void(TPictavoView& sender, int key, Qt::KeyboardModifiers modifiers, bool& handled)>;
    using VirtualKeyEvent =
        std::function<void(TPictavoView& sender, int key, Qt::KeyboardModifiers modifiers, bool keyDown)>;

    TPVMouseInteract GetMouseInteract() const { return mouseInteract_; }
    void SetMouseInteract(TPVMouseInteract value);
    /// The normal cursor (a number of ui/imaging/view_cursors.h), and the one shown now.
    int Cursor() const { return cursor_; }
    int ShownCursor() const { return shownCursor_; }
    void SetCursor(int value);
    void SetTempCursor(int value, bool alsoScreen);
    void RestoreCursor();
    /// One step of scrolling towards the mouse when it lies outside the visible image; true when it scrolled.
    bool AutoScrollToMouse();
    /// Shifts the remembered mouse points by (-dx, -dy) after the view scrolled by (dx, dy) under the mouse.
    virtual void OffsetMouseHistory(int dx, int dy);
    /// Whether a drag runs the automatic scroll; its timer steps it while a button is held outside the image.
    bool AutoScroll = true;
    QTimer* AutoScrollTimer() const { return autoScrollTimer_; }
    double RotationStep = 45;
    int LayerResizeAspectMode = 1;
    bool SaveUndoOnLayerInteraction = false;
    bool ForceSquare() { return Selection().ForceSquare; }
    void SetForceSquare(bool value) { Selection().ForceSquare = value; }
    bool AllowMultipleSelections() { return Selection().AllowMultiple; }
    void SetAllowMultipleSelections(bool value) { Selection().AllowMultiple = value; }

    CursorEvent OnSetCursor;
    /// Asked for the keys a dialog would take for itself (arrows, Tab, Return, Escape); handled gives them to the view.
    SpecialKeyEvent OnSpecialKey;
    VirtualKeyEvent OnVirtualKey;

    // ==== Touch (pictavo_view_touch.cpp) ====

    // The toolkit's pinch and pan gestures drive the view; GesturesAvailable answers true for them (see
    // imaging/system_services.h). A pinch zooms (Gestures.Zoom) and turns the current layer (Gestures.LayerRotate), a
    // pan of two fingers scrolls (Gestures.Pan) or moves the current layer (Gestures.LayerMove); one finger stays the
    // mouse. The toolkit reports no inertia after the fingers lift. The arithmetic is ProcessGesture's.
    using PictavoGestureEvent = std::function<void(TPictavoView& sender, TPVGestureFlags flags, TPVGestureID id,
                                                   QPoint location, double value)>;
    /// Which gestures act on the view and how; all off.
    TPVViewerGestures Gestures;
    /// Raised for each gesture message while a gesture is on, before the view acts on it; location in client pixels,
    /// value as TPVGestureInput has it.
    PictavoGestureEvent OnPictavoGesture;
    /// Acts on one gesture message as the toolkit's gestures are turned into; answers whether it was handled.
    bool DoGesture(const TPVGestureInput& input);

    // ==== Navigator and playback (pictavo_view_navigator.cpp) ====

    // A navigator is a second view that shows this view's picture whole, without owning it, and selects the part that
    // this view shows; dragging its rectangle scrolls this view. A guard stops the two from following each other in a
    // loop. Either view may go first: this view gives the navigator its own picture back, and a navigator that goes
    // drops the link.
    /// Options of SetNavigator: the navigator's wheel zooms this view; the navigator dims the picture outside its
    /// rectangle.
    static constexpr int kNavigatorWheelZoom = 1;
    static constexpr int kNavigatorDimOutside = 2;
    /// Attaches view as the navigator (null detaches the one attached).
    void SetNavigator(TPictavoView* view, int options = 0);
    TPictavoView* Navigator() const { return navigator_; }
    bool IsNavigator() const { return mainView_ != nullptr; }
    /// Shows the visible area as the navigator's selection.
    void UpdateNavigator();

    // Frame playback of a file of several pictures, through GetIO: each frame stays for its own delay (100 ms when it
    // gives none); the file is kept open from one frame to the next.
    bool Playing() const { return playing_; }
    void SetPlaying(bool value);
    bool PlayLoop = true;
    void StartPlayTimer();
    void StopPlayTimer();
    /// The frame timer, armed with the current frame's delay while playing.
    const QTimer& PlayTimer() const;

    // Work on other threads and media objects reach the view through queued calls, which run on the view's thread.
    // This build opens no video: the video objects have no graph, so their calls end at once, as they do without one.
    enum TPVMediaFountationNotifyType { pvmfnFRAME, pvmfnSTARTINGCAPTURE, pvmfnENDOFSTREAM };
    using MediaNotifyEvent =
        std::function<void(TPictavoView& sender, void* mediaObject, TPVMediaFountationNotifyType type)>;
    ViewNotifyEvent OnDShowNewFrame;
    ViewNotifyEvent OnDShowEvent;
    MediaNotifyEvent OnMediaFoundationNotify;
    /// Update.
    void PostUpdate();
    /// A new frame of the video object.
    void PostVideoFrame(TPVDirectShow* video);
    /// An event of the video object's graph.
    void PostVideoEvent(TPVDirectShow* video);
    /// OnProgress with the percentage.
    void PostProgress(int percent);
    /// OnFinishWork.
    void PostFinishWork();
    /// OnMediaFoundationNotify with the object and the low byte of type, when the object is not null.
    void PostMediaNotify(void* mediaObject, int type);

    // The transition engine's events, kept in the engine (Transitions): a setter makes the engine on first need; a
    // getter answers none while there is no engine.
    using TransitionStepEvent = std::function<void(TPictavoView& sender, int step)>;
    using TransitionPaintEvent = std::function<void(TPictavoView& sender, TPVBitmap& bitmap, int transition, int step)>;
    void SetOnTransitionStop(ViewNotifyEvent handler);
    ViewNotifyEvent GetOnTransitionStop();
    void SetOnTransitionStep(TransitionStepEvent handler);
    TransitionStepEvent GetOnTransitionStep();
    void SetOnTransitionPaint(TransitionPaintEvent handler);
    TransitionPaintEvent GetOnTransitionPaint();

protected:
    // ==== Core and geometry (pictavo_view.cpp) ====
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    virtual void DoViewChange(int change);
    virtual void DoViewChanging(int change, double newValue);
    /// Fires OnSaveUndo with the kind of the step saved.
    void DoSaveUndo(int source);
    /// The one way a zoom is changed: the events, the delayed filter, two updates and one repaint around apply.
    void ChangeZoom(double zoom, bool changes, bool wasZoomed, const std::function<void()>& apply);
    virtual void SetZoomInternal(double zoom);
    virtual void SetZoomXInternal(double zoom);
    virtual void SetZoomYInternal(double zoom);

    // ==== Painting and backgrounds (pictavo_view_paint.cpp) ====
    void paintEvent(QPaintEvent* event) override;
    /// Draws the layers into dest with the geometry g; answers whether a layer was drawn. The background goes in
    /// before the first layer when drawBackground is set.
    bool DrawLayersTo(TPVBitmap& dest, const TPVViewGeometry& g, const std::array<int, 4>* clip, bool drawBackground);
    /// The background into dest over its whole size, with the image rectangle of g.
    void DrawViewBackground(TPVBitmap& dest, const TPVViewGeometry& g, const std::array<int, 4>* clip);
    /// The column and row tables of g. With keptFor they are kept for that picture and made again only when a zoom,
    /// the drawn size, the bitmap size, the visible origin or the picture changed since; without it they are made
    /// anew and kept for none.
    void BuildCoordTables(const TPVViewGeometry& g, const TPVBitmap* keptFor);

    // ==== Layers (pictavo_view_layers.cpp) ====
    /// Draws the visible layers into dest with the geometry g; answers whether a layer was drawn.
    bool DrawLayerList(TPVBitmap& dest, const TPVViewGeometry& g, const std::array<int, 4>* clip, bool drawBackground);
    /// The frames, grips and rotation centres of the layers, over what DrawLayerList drew.
    void DrawLayerGadgets(TPVBitmap& dest, const TPVViewGeometry& g, const std::array<int, 4>* clip);
    /// After layer index was drawn: its vector objects, in the vector view.
    virtual void DrawLayerObjects(int index, TPVBitmap& dest, const std::array<int, 4>& clip);

    // ==== Mouse and keyboard (pictavo_view_mouse.cpp) ====
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    // The layer modes (miMoveLayers, miResizeLayers, miRotateLayers): the mouse code calls these where those modes
    // act, and they reach the layers group (BeginLayerMove, LayerMoveTo, EndLayerMove, CanMoveLayerAt). Points are
    // raw client pixels.
    /// A press in a layer mode: answers whether it took a layer, one of its grips or its rotation.
    virtual bool LayerMouseDown(QPoint raw, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    /// A move with the button held after LayerMouseDown took something.
    virtual void LayerMouseMove(QPoint raw, Qt::KeyboardModifiers modifiers);
    /// The release after a press in a layer mode; moved tells whether the mouse moved since the press.
    virtual void LayerMouseUp(QPoint raw, Qt::MouseButton button, bool moved);
    /// The cursor over the point without a button held in a layer mode; -1 for the normal cursor.
    virtual int LayerCursorAt(QPoint raw, Qt::KeyboardModifiers modifiers);
    /// The modes changed: the layers apply their rotations, or crop for rotating, as the new set asks.
    virtual void LayerModesChanged(TPVMouseInteract value);
    /// Starts or stops the automatic-scroll timer by where the mouse is: it runs while a button is held with the mouse
    /// outside the visible image.
    void FollowMouseForScroll();
    /// After each step of the timer's scroll the drag goes on at the client point where the mouse rests, which now
    /// shows another part of the picture: the view's own drags take the point again. A view with drags of its own
    /// carries those on.
    virtual void AutoScrollDragTo(QPoint p, Qt::KeyboardModifiers modifiers);

private:
    // ==== Core and geometry (pictavo_view.cpp) ====
    TPVLibraryContext& library_;
    void SyncLayers();
    void LayoutScrollBars();
    void LayoutScrollBar(bool horizontal, int maxOrigin);
    /// Hide a scroll bar that the view had shown; nothing for one it never showed.
    void HideHorzScrollBar();
    void HideVertScrollBar();
    void ApplyViewOrigin(int x, int y);
    void StopSmoothMove();
    void StopTransition();
    void StartDelayTimer();
    void ScrollBarMoved(bool horizontal, int value);
    void AttachIO();
    double ScrollScale(bool horizontal) const { return horizontal ? scrollScaleX_ : scrollScaleY_; }
    // The picture until the layer list holds it: layer 0, always there.
    std::unique_ptr<TPVBitmap> picture_;
    TPVBitmap* current_ = nullptr;
    bool ownsCurrent_ = true;
    std::unique_ptr<TPVLayerList, void (*)(TPVLayerList*)> layers_{nullptr, nullptr};
    std::unique_ptr<TPVSelection> selection_;
    TPVMask emptyMask_;
    std::vector<QPoint> noPoints_;

    TPVViewGeometry geometry_;
    int lastBitmapWidth_ = -1;
    int lastBitmapHeight_ = -1;
    bool legacyBitmap_ = true;
    TScrollStyle scrollBars_ = ssBoth;
    bool flatScrollBars_ = false;
    TResampleFilter zoomFilter_ = rfNone;
    TResampleFilter restoreZoomFilter_ = rfNone;
    bool enableAlpha_ = true;
    double scrollScaleX_ = 1;
    double scrollScaleY_ = 1;
    bool hShown_ = false;
    bool vShown_ = false;
    int updateLock_ = 0;
    int paintLock_ = 0;
    int updateReason_ = 0;
    bool inUpdate_ = false;
    bool reUpdate_ = false;
    bool settingBars_ = false;
    bool imageChanged_ = false;
    int delayCounter_ = 0;
    int scrollCounter_ = 0;
    QTimer* delayTimer_ = nullptr;
    QTimer* smoothTimer_ = nullptr;
    QPoint smoothTarget_;
    std::unique_ptr<TPictavoIO> io_;
    std::unique_ptr<TPictavoProc> proc_;
    TPVProgressEvent onProgress_;
    std::function<void()> onFinishWork_;
    std::function<void(TPVBitmap&, bool&)> onAcquireBitmap_;
    std::function<void(int)> onSaveUndo_;
    std::unique_ptr<TPVTransitionEffects> transitions_;
    /// The last frame of a transition that ended without updating the view, shown until the view renders again.
    QImage keptTransitionFrame_;
    // What the engine asks of its view.
    QSize TransitionDrawingSize() override;
    void LockTransitionPaint() override;
    void UnlockTransitionPaint(const QImage& lastFrame) override;
    void UpdateAfterTransition() override;
    void ShowTransitionFrame() override;
    bool PaintTransitionBackground(TPVTransitionPicture& frame) override;

    // ==== Painting and backgrounds (pictavo_view_paint.cpp) ====
    TPVViewGeometry RenderGeometry(double ratio) const;
    void EnsureBackBuffer();
    void RenderBackBuffer(const QRect* deviceRect);
    bool ScrollBackBuffer(int dx, int dy);
    void PaintRectWith(QPainter& painter, const QRect& rect);
    void InvalidatePicture(bool whole);
    bool ScreenMayScroll() const;
    bool KeptPixelsMayMove() const;
    void RenderWith(TPVBitmap& dest, const TPVViewGeometry& g, const std::array<int, 4>* clip, bool drawBackground,
                    bool drawGadgets);
    bool GridShown(const TPVViewGeometry& g) const;
    bool BackgroundShows(const TPVViewGeometry& g);
    void DrawPixelGrid(TPVBitmap& dest, const TPVViewGeometry& g, const std::array<int, 4>* clip);
    /// The version line in the bottom right corner (DrawVersion) and the interaction hint box, over the screen.
    void DrawVersionText(QPainter& painter);
    void DrawInteractionHint(QPainter& painter);
    TPVViewBackground background_;
    std::unique_ptr<TPVBitmap> backBuffer_;
    std::unique_ptr<RasterImage> backImage_;
    /// The buffer a scroll moves the kept pixels into.
    std::unique_ptr<RasterImage> spareImage_;
    TPVFilteredRenderCache filteredCache_;
    std::vector<std::int32_t> xTable_;
    std::vector<std::int32_t> yTable_;
    std::vector<std::uint8_t*> destRows_;
    struct TablesKey {
        double ZoomX = 0, ZoomY = 0;
        int ViewX = 0, ViewY = 0, OffsetX = 0, OffsetY = 0, DrawnWidth = 0, DrawnHeight = 0, BitmapWidth = 0,
            BitmapHeight = 0;
        const TPVBitmap* Picture = nullptr;
        bool operator==(const TablesKey&) const = default;
    };
    TablesKey tablesKey_;
    bool backDirty_ = true;
    bool screenDirty_ = true;
    QRect pendingRect_;
    TPVViewGeometry renderedGeometry_;
    bool renderedValid_ = false;
    double renderedRatio_ = 0;
    bool drawVersion_ = false;
    bool pixelGrid_ = false;
    QString hintText_;
    QString hintWidthText_;
    QPoint hintPos_;
    int renderCount_ = 0;
    int screenCopyCount_ = 0;
    /// Whether the last paint wrote the back buffer straight into the screen's picture, on all cores: then a scroll
    /// copies the moved buffer whole rather than let Qt move the screen's pixels on one.
    bool copiedToScreen_ = false;

    // ==== Layers (pictavo_view_layers.cpp) ====
    class LayerGeometry;
    class LayerHooks;
    void InitLayers();
    /// Stores the current picture into the current layer and the background's size into the geometry.
    void SyncLayerList();
    void ShowCurrentLayer();
    void DrawLayerBox(TPVBitmap& dest, int index, double ratio);
    void DrawLayerGrips(TPVBitmap& dest, int index, double ratio);
    void DrawLayerRotationGadget(TPVBitmap& dest, int index, double ratio);
    void DrawLayerOuter(TPVBitmap& dest, int index, double ratio);
    bool layerFrame_ = false;
    bool layerGrips_ = false;
    bool layerRotation_ = false;
    bool drawingGadgets_ = false;
    double layerRatio_ = 1;
    bool movingLayer_ = false;
    QPoint moveStart_;
    QPoint moveStartPos_;
    /// The layer grip being dragged (1 to 8, 0 for none), the layer's screen rectangle at the press, the last raw
    /// point, the aspect (display height / width) kept while it is dragged and whether it moved yet.
    int resizeGrip_ = 0;
    TPVLayerRect resizeStartRect_{};
    QPoint resizeLast_;
    double resizeAspect_ = 1;
    bool resizeMoved_ = false;
    /// Resizes the current layer by the grip being dragged to the raw client point; keepAspect for Alt or force square.
    void ResizeLayerByGrip(int x, int y, bool keepAspect);
    /// Turning the current layer by dragging beside it, or moving its rotation centre by dragging that grip: the
    /// angle so far and the last raw point.
    bool rotatingLayer_ = false;
    bool movingRotateCenter_ = false;
    bool rotateMoved_ = false;
    double rotateAngle_ = 0;
    QPoint rotateLast_;
    void RotateLayerTo(QPoint raw, bool shift);
    void MoveRotateCenterTo(QPoint raw);

    // ==== Selection (pictavo_view_selection.cpp) ====
    /// The current layer's bitmap and position, which the selection's coordinates are relative to.
    TPVBitmap* SelectionBitmap();
    QPoint SelectionLayerPos();
    /// Gives the model the current layer's size.
    void SyncSelectionSize();
    int ClientToLayerX(int x);
    int ClientToLayerY(int y);
    int LayerToClientX(int x);
    int LayerToClientY(int y);
    /// The selection changed: the kept outline is made again at the next paint, and the view repaints.
    void SelectionChangedRepaint();
    /// Raises a selection event with SelectionBase as the application set it.
    void RaiseSelectionEvent(const ViewNotifyEvent& event);
    void UpdateAntsTimer();
    void AntsTick();
    void BuildMaskOutline();
    /// Draws the ants, the outlines being drawn, the grips and the rubber line over the back buffer's copy.
    void DrawSelectionOverlay(QPainter& painter);
    /// The inverted or marked-outside selection into the back buffer (the render's gadgets).
    void DrawSelectionFill(TPVBitmap& dest, const TPVViewGeometry& g);
    void DrawGrips(QPainter& painter, const QRect& box);
    /// The grid of SelectionGridColumns by SelectionGridRows inside the rectangle selection from (x1, y1) to (x2, y2),
    /// client pixels; nothing when both counts are below 2.
    void DrawSelectionGrid(QPainter& painter, int x1, int y1, int x2, int y2);
    void DrawPolygonOutline(QPainter& painter);
    void DashedLine(QPainter& painter, const QLine& line, int& dashCounter);
    QTimer* antsTimer_ = nullptr;
    int maskOutlinePhase_ = 0;
    int antsInterval_ = 210;
    bool antsRepaint_ = false;
    bool outlineValid_ = false;
    std::vector<QLine> outline_;
    TPVViewGeometry outlineGeometry_;
    QRect outlineBounds_;
    QRect selectionScreenRect_;
    TColor gripPenColor_ = 0x000000;
    TColor gripBrushColor_ = 0xBAFFFF;
    Qt::BrushStyle gripBrushStyle_ = Qt::SolidPattern;
    int gripSize_ = 5;
    bool sideGrips_ = true;
    int gripShape_ = 0;
    /// The rubber line of a polygon being drawn, in client pixels.
    bool rubberShown_ = false;
    QLine rubber_;

    // ==== Mouse and keyboard (pictavo_view_mouse.cpp) ====
    /// What a move with a button held does at the client point (also after each automatic-scroll step).
    void DragTo(QPoint p, Qt::KeyboardModifiers modifiers);
    void AutoScrollStep();
    bool IsSelectionMode() const;
    QPoint LimitToLayer(QPoint p);
    QPoint LimitToVisible(QPoint p);
    TPVMouseInteract mouseInteract_ = 0;
    int cursor_ = 1785;
    int shownCursor_ = 1785;
    bool screenCursorSet_ = false;
    QPoint downRaw_;
    QPoint downLimited_;
    QPoint downVisible_;
    QPoint lastRaw_;
    QPoint lastLimited_;
    QPoint downOrigin_;
    Qt::MouseButton downButton_ = Qt::NoButton;
    TResampleFilter savedZoomFilter_ = rfNone;
    TPVSelectionBase savedSelectionBase_ = pvsbClientArea;
    /// SelectionBase is switched to client pixels for the mouse code, savedSelectionBase_ holding the application's.
    bool mouseBaseSwitched_ = false;
    bool mouseCaptured_ = false;
    bool mouseMoved_ = false;
    bool selectionChanged_ = false;
    /// The press started on a movable selection (the move state at the press).
    bool pressOnSelection_ = false;
    bool layerTaken_ = false;
    QTimer* autoScrollTimer_ = nullptr;

    // ==== Touch (pictavo_view_touch.cpp) ====
    void SetUpGestures();
    bool viewportEvent(QEvent* event) override;
    bool GestureEvent(QGestureEvent& event);
    TPVGestureViewState GestureViewState();
    void ApplyGesture(const TPVGestureResult& result);
    TPVGestureState gestureState_;

    // ==== Navigator and playback (pictavo_view_navigator.cpp) ====
    /// The navigator's rectangle moved.
    void NavigatorSelectionChanging();
    /// The navigator's wheel, with the navigator's settings; false when this view is no navigator with that option.
    bool NavigatorMouseWheel(int delta, QPoint at);
    /// After an Update: a navigator follows the picture and the visible area.
    void NavigatorFollowUpdate(int reason);
    /// Over the back buffer's copy: a playing video that draws into the window, and the dimmed surround of a
    /// navigator's rectangle.
    void PaintNavigatorFrame(QPainter& painter);
    void PaintVideo(QPainter& painter);
    /// Drops the links of a view that goes: its navigator gets its own picture back, its main view forgets it.
    void ReleaseNavigatorLinks();
    void SetUpPlayback();
    void PlayNextFrame();
    void VideoFrame(TPVDirectShow* video);
    void VideoEvent(TPVDirectShow* video);
    TPictavoView* navigator_ = nullptr;
    TPictavoView* mainView_ = nullptr;
    int navigatorOptions_ = 0;
    bool navigatorGuard_ = false;
    bool playing_ = false;
    std::unique_ptr<QTimer> playTimer_;
    TPVFramePlayer framePlayer_;
};
