#pragma once

#include "imaging/processing_view.h"
#include "imaging/progress_record.h"
#include "imaging/raster_canvas.h"
#include "imaging/resample_filter.h"
#include "imaging/view_backgrounds.h"
#include "imaging/view_geometry.h"
#include "imaging/view_options.h"
#include "imaging/view_selection.h"
#include "imaging/zoomed_rendering.h"
#include "ui/imaging/pv_view.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class TPictavoIO;
class TPictavoProc;
class TPVLayerList;
class TPVTransitions;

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
// pixels as a full render). The transition engine is reached through TPVTransitions, made on first need by the maker
// the program sets; without one no transition starts.
//
// The class is laid out by groups, each with the source file that holds its bodies: core and geometry
// (pictavo_view.cpp), painting and backgrounds (pictavo_view_paint.cpp), layers (pictavo_view_layers.cpp), selection
// (pictavo_view_selection.cpp), mouse and keyboard (pictavo_view_mouse.cpp), touch (pictavo_view_touch.cpp), navigator
// and playback (pictavo_view_navigator.cpp). Each group has its own private block at the end.
class TPictavoView : public TPVView, public TPVProcessingView {
public:
    explicit TPictavoView(QWidget* parent = nullptr);
    ~TPictavoView() override;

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
    /// How the view makes its engine when it first needs one; null (the default) makes none.
    void SetTransitionMaker(std::function<std::unique_ptr<TPVTransitions>(TPictavoView&)> maker);
    /// The engine, made now if the maker gives one; null without.
    TPVTransitions* Transitions();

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
    int ClientToBitmapX(int x);
    int ClientToBitmapY(int y);
    int BitmapToClientX(int x);
    int BitmapToClientY(int y);
    virtual int GetViewWidth();
    virtual int GetViewHeight();
    virtual bool HasParentWindow();
    bool Center() const { return geometry_.HorzAlign == 1 && geometry_.VertAlign == 1; }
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
    void LoadObjectsFromStream(TPVStream& stream, bool merge) override;
    void SaveToStream(TPVStream& stream, int compression) override;
    void LoadFromStream(TPVStream& stream) override;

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
    /// The version text drawn by DrawVersion.
    static QString VersionText();
    /// Paints the view's background style and wallpaper over (0, 0, width, height) of the canvas, with no picture's
    /// pixels to read (so a soft shadow paints nothing); -1 for both takes the view's size.
    static void PaintViewBackground(TPictavoView& view, RasterCanvas& canvas, int width, int height);

    ViewNotifyEvent OnPaint;
    DrawCanvasEvent OnDrawCanvas;
    ViewNotifyEvent OnDrawBackBuffer;
    DrawBackgroundEvent OnDrawBackground;

    // ==== Layers (pictavo_view_layers.cpp) ====

    int GetLayersCurrent() override;
    int GetLayersCount() override;
    TPVBitmap* GetLayerBitmap(int index) override;
    QUuid GetLayerGUID(int index) override;
    void SaveLayerToStream(int index, TPVStream& stream, bool withBitmap) override;
    void LoadLayerFromStream(int index, TPVStream& stream) override;
    void SaveLayersToStream(TPVStream& stream, int compression) override;
    void LoadLayersFromStream(TPVStream& stream) override;

    // ==== Selection (pictavo_view_selection.cpp) ====

    bool IsSelected() override;
    TPVMask& GetSelectionMask() override;
    std::span<const QPoint> GetPolySelPoints() override;
    void SaveSelectionToStream(TPVStream& stream) override;
    void LoadSelectionFromStream(TPVStream& stream, int mode) override;

    // ==== Mouse and keyboard (pictavo_view_mouse.cpp) ====

    // ==== Touch (pictavo_view_touch.cpp) ====

    // ==== Navigator and playback (pictavo_view_navigator.cpp) ====

protected:
    // ==== Core and geometry (pictavo_view.cpp) ====
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    virtual void DoViewChange(int change);
    virtual void DoViewChanging(int change, double newValue);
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

private:
    // ==== Core and geometry (pictavo_view.cpp) ====
    void SyncLayers();
    void LayoutScrollBars();
    void LayoutScrollBar(bool horizontal, int maxOrigin);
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
    std::function<std::unique_ptr<TPVTransitions>(TPictavoView&)> transitionMaker_;
    std::unique_ptr<TPVTransitions> transitions_;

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
    void DrawHintAndVersion(QPainter& painter);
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

    // ==== Layers (pictavo_view_layers.cpp) ====

    // ==== Selection (pictavo_view_selection.cpp) ====

    // ==== Mouse and keyboard (pictavo_view_mouse.cpp) ====

    // ==== Touch (pictavo_view_touch.cpp) ====

    // ==== Navigator and playback (pictavo_view_navigator.cpp) ====
};
