#pragma once

#include "imaging/multi_picture_io.h"
#include "imaging/mview_loading.h"
#include "imaging/mview_records.h"
#include "imaging/mview_snapshot.h"
#include "imaging/mview_texts.h"
#include "imaging/picture_view_link.h"
#include "imaging/processing_component.h"
#include "imaging/progress_record.h"
#include "imaging/resample_filter.h"
#include "imaging/thumbnail_caches.h"
#include "imaging/transition_engine.h"
#include "imaging/view_backgrounds.h"
#include "imaging/view_options.h"
#include "ui/imaging/pv_view.h"

#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

class QPainter;
class QTimer;
class RasterImage;
class TPictavoIO;
class TPVBitmap;
class TPVMText;
class TPVVirtualImageList;

// TPictavoMView, the multi-image view: a scroll area that shows an ordered list of images as thumbnail cells, in a
// grid (mdGrid) or one at a time (mdSingle).
//
// Records. Each image is a record of imaging/mview_records.h, kept in display order. A record has an id that never
// changes and is never given again within the view: whatever must outlive a change of the list (a background load,
// an undo step) holds the id and asks IndexOfRecord where the record is now, -1 once it is gone. The view changes its
// list only on the GUI thread, holding ViewLock; another thread that reads the list holds ViewLock too. The image
// store takes its own lock inside the view's, never the other way round.
//
// Pixels. An image's content lives in the image store, its thumbnail as last drawn in the thumbnail cache (two
// image lists of the view). How much is kept follows StoreType: pvtNormal keeps what it is given, pvtThumb reduces
// it to the cell, pvtFastThumb keeps only the drawn thumbnail.
//
// Geometry. Cell sizes, borders and positions are logical pixels; the cells are painted straight into the window at
// the screen's device pixel ratio (no back buffer: while an update lock is held the window keeps its last frame), and
// thumbnails are made at that ratio. Cell positions follow from the index and the grid (MViewCellPlace), and a paint
// walks only the cells the grid says may be visible.
//
// The list's changes reach the listeners of the bitmap-change notice (the multi-image input/output component) with
// the last operation (insert, delete, swap) readable during the call.
//
// The class is laid out by groups, each with the source file that holds its bodies and its own private block:
// core and grid (pictavo_mview.cpp), cell drawing (pictavo_mview_paint.cpp), loading (pictavo_mview_loading.cpp),
// selection, mouse and keyboard (pictavo_mview_input.cpp), texts and sorting (pictavo_mview_texts.cpp), playing,
// snapshots and companions (pictavo_mview_play.cpp). The core calls the virtual hooks that the other groups own.
class TPictavoMView : public TPVView, public TPVMultiImageLink, private TPVTransitionHost {
public:
    explicit TPictavoMView(QWidget* parent = nullptr);
    ~TPictavoMView() override;

    // ==== Core and grid (pictavo_mview.cpp) ====

    enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
    /// The thumbnail options, a set of bits.
    enum : std::uint32_t {
        pvtxCenterThumbnailColumn = 1u << 0,
        pvtxShowIconForUnknownFormat = 1u << 1,
        pvtxShowIconWhileLoading = 1u << 2,
        pvtxShowShadowForIcons = 1u << 3,
        pvtxShowShadowForFolders = 1u << 4,
    };
    using MViewEvent = std::function<void(TPictavoMView& sender)>;
    using IndexEvent = std::function<void(TPictavoMView& sender, int index)>;
    using ViewChangeEvent = std::function<void(TPictavoMView& sender, int change)>;
    using ImageAtPosEvent = std::function<void(TPictavoMView& sender, int& index, int x, int y)>;
    using DrawProgressEvent = std::function<void(TPictavoMView& sender, int percent, int index)>;

    // Settings; each setter that changes the layout or the look ends with Update.
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle value);
    bool FlatScrollBars() const { return flatScrollBars_; }
    void SetFlatScrollBars(bool value);
    TPVStoreType StoreType() const { return storeType_; }
    void SetStoreType(TPVStoreType value);
    int ThumbWidth() const { return thumbWidth_; }
    void SetThumbWidth(int value);
    int ThumbHeight() const { return thumbHeight_; }
    void SetThumbHeight(int value);
    int HorizBorder() const { return horizBorder_; }
    void SetHorizBorder(int value);
    int VertBorder() const { return vertBorder_; }
    void SetVertBorder(int value);
    int GridWidth() const { return gridWidth_; }
    void SetGridWidth(int value);
    TPVMDisplayMode DisplayMode() const { return displayMode_; }
    void SetDisplayMode(TPVMDisplayMode value);
    std::uint32_t ThumbnailOptionsEx() const { return thumbnailOptions_; }
    void SetThumbnailOptionsEx(std::uint32_t value);
    int ImageCacheSize() const { return imageCacheSize_; }
    void SetImageCacheSize(int value);
    void SetBackground(TColor color) override;
    TPVBackgroundStyle BackgroundStyle() const { return background_.Style; }
    void SetBackgroundStyle(TPVBackgroundStyle value);
    const QImage& WallPaper() const { return background_.WallPaper; }
    void SetWallPaper(const QImage& picture);
    TPVWallPaperStyle WallPaperStyle() const { return background_.WallPaperStyle; }
    void SetWallPaperStyle(TPVWallPaperStyle value);
    /// The chessboard and gradient of the background styles (also of the cells).
    const TPVViewBackground& BackgroundSettings() const { return background_; }
    static QString PictavoVersion();
    TPVScrollBarParams HScrollBarParams;
    TPVScrollBarParams VScrollBarParams;

    ViewChangeEvent OnViewChange;
    IndexEvent OnCreateImage;
    IndexEvent OnDestroyImage;
    ImageAtPosEvent OnImageAtPos;
    DrawProgressEvent OnDrawProgress;
    MViewEvent OnAllDisplayed;

    // The list
    int GetImageCount() const override { return records_.Count(); }
    void InsertImageEx(int index, bool select);
    void InsertImage(int index) { InsertImageEx(index, true); }
    void InsertImageNoSelect(int index) override;
    void InsertBitmap(int index, RasterImage* bitmap);
    /// Inserts a copy of the bitmap at the end; the caller may free its bitmap at once. Answers the new index.
    int AppendBitmap(RasterImage* bitmap);
    void SetImage(int index, RasterImage* bitmap);
    void SetImageFromTBitmap(int index, RasterImage* bitmap);
    /// Stores a copy of the bitmap as the image's content, as StoreType says; null does nothing.
    void SetPVBitmap(int index, TPVBitmap* bitmap) override;
    bool DeleteImageEx(int index, bool bulk);
    void DeleteImage(int index);
    void DeleteAllImages();
    /// Empties the view: no image, no selection, fresh stores and caches.
    void Clear();
    void SwapImages(int i, int j);

    // The records and their identity
    const TPVMImageList& Records() const { return records_; }
    /// kNoRecord out of range.
    TPVMRecordId RecordIdOf(int index) const { return records_.IdAt(index); }
    /// Where the record is now; -1 once it is gone.
    int IndexOfRecord(TPVMRecordId id) const { return records_.IndexOf(id); }
    /// Guards the records, the loaders' lists and the stores while a result is stored (recursive).
    std::recursive_mutex& ViewLock() const { return lock_; }

    // Record accessors: 0, empty or -1 out of range.
    QString GetImageFileName(int index) const;
    void SetImageFileName(int index, const QString& name);
    int GetImageID(int index) const;
    void SetImageID(int index, int id);
    int GetImageTag(int index) const;
    void SetImageTag(int index, int tag);
    int GetImageX(int index) const;
    int GetImageY(int index) const;
    int GetImageRow(int index) const;
    int GetImageCol(int index) const;
    int GetImageSourceWidth(int index);
    int GetImageSourceHeight(int index);
    void SetImageSourceWidth(int index, int value);
    void SetImageSourceHeight(int index, int value);
    int GetImageBitCount(int index);
    TColor GetImageBackground(int index) const;
    void SetImageBackground(int index, TColor value);
    double GetImageDelayTime(int index) const;
    void SetImageDelayTime(int index, double value) override;
    /// The dates, read from the disk first while the stored one is 0; 0 out of range.
    double GetImageCreateDate(int index);
    void SetImageCreateDate(int index, double value);
    double GetImageEditDate(int index);
    void SetImageEditDate(int index, double value);
    std::int64_t GetImageFileSize(int index) const;
    void SetImageFileSize(int index, std::int64_t value);
    /// 2 for a folder, 0 when the source's extension is that of a readable picture format (not a video), 1 otherwise.
    int GetImageKind(int index) const;
    QRect GetImageRect(int index) const;
    bool HasStoredImage(int index) const;
    bool HasCachedThumb(int index) const;
    TPVMText* GetTopText(int index) const;
    TPVMText* GetBottomText(int index) const;
    TPVMText* GetInfoText(int index) const;

    // Layout and position
    /// The grid as it stands: sizes, client area, count and mode.
    TPVMGridGeometry Grid() const;
    int GetColumnCount() const;
    int GetRowCount() const;
    int GetHorizCentering() const;
    int GetVertCentering() const;
    int ImageAtPosEx(int x, int y, bool clientCoords, bool checkBounds);
    int ImageAtPos(int x, int y, bool checkBounds) { return ImageAtPosEx(x, y, true, checkBounds); }
    int ImageAtPosNotify(int x, int y, bool clientCoords, bool checkBounds);
    int ImageAtGridPos(int row, int col) const;
    int GetVisibility(int index) const;
    bool IsImageVisible(int index) const;
    QPoint GetMaxViewXY() const;
    int ViewX() const { return viewX_; }
    int ViewY() const { return viewY_; }
    void SetViewX(int x);
    void SetViewY(int y);
    void SetViewXY(int x, int y);
    void CenterSelected();
    void MakeSelectedVisible();
    int ClientWidth() const;
    int ClientHeight() const;

    // Painting and updating
    void Update();
    void UpdateEx(bool dropThumbs, bool makeSelectedVisible);
    void LockPaint() override;
    int UnlockPaint() override;
    int UnlockPaintNoRefresh() override;
    int PaintLockCount() const { return paintLock_; }
    void LockUpdate();
    virtual int UnlockUpdate();
    int UnlockUpdateEx();
    int UpdateLockCount() const { return updateLock_; }
    /// Paints the cells (unless an update lock is held, when the window keeps its last frame); nothing under a paint
    /// lock.
    void PaintTo(QPainter& painter);
    /// How many times the cells were painted.
    int RenderCount() const { return renderCount_; }
    void CallBitmapChangeEvents() override;
    TPVMListOperation GetLastOperation() const override { return lastOperation_; }
    int GetLastOperationIndex() const override { return lastOperationIndex_; }
    int GetLastOperationIndex2() const override { return lastOperationIndex2_; }
    TPVBitmap* GetAlphaChannel() override { return nullptr; }
    bool HasAlphaChannel() override { return false; }
    void RemoveAlphaChannel(bool) override {}

    // The transition engine, made with the view and never run by it.
    TPVTransitionEffects& Transitions() { return *transitions_; }
    TPVTransitionType TransitionEffect = pvttNone;
    int TransitionDuration = 1000;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    /// Set while a mouse, keyboard, wheel or scroll-bar event is handled: the user's events are raised only then.
    bool UserAction() const { return userAction_ > 0; }
    class UserActionScope {
    public:
        explicit UserActionScope(TPictavoMView& view) : view_(view) { ++view_.userAction_; }
        ~UserActionScope() { --view_.userAction_; }
        UserActionScope(const UserActionScope&) = delete;
        UserActionScope& operator=(const UserActionScope&) = delete;

    private:
        TPictavoMView& view_;
    };
    bool Destroying() const { return destroying_; }
    /// The record, or null out of range.
    TPVMImage* Record(int index) const { return records_.At(index); }
    TPVVirtualImageList& ImageStore() { return *imageStore_; }
    TPVVirtualImageList& ThumbnailCache() { return *thumbCache_; }
    /// Records the last operation for the change notice.
    void SetLastOperation(TPVMListOperation kind, int index, int index2);
    /// Frees the record's stored image (not its cached thumbnail).
    void FreeStoredImage(TPVMImage& record);

private:
    void PaintBackground(QPainter& painter, const QRect& client);
    void PaintThumbnails(QPainter& painter);
    void LayoutScrollBars();
    void LayoutScrollBar(bool horizontal, int maxOrigin, int clientSize, int position);
    void ScrollBarMoved(bool horizontal, int value);
    /// The view position of a scroll-bar value.
    int BarToView(bool horizontal, int value) const;
    void RaiseViewChange(int change);
    void FreeRecord(std::unique_ptr<TPVMImage> record);
    void RecreateStores();
    QSize TransitionDrawingSize() override;
    void LockTransitionPaint() override;
    void UnlockTransitionPaint(const QImage& lastFrame) override;
    void UpdateAfterTransition() override;
    void ShowTransitionFrame() override;
    bool PaintTransitionBackground(TPVTransitionPicture& frame) override;

    mutable std::recursive_mutex lock_;
    TPVMImageList records_;
    std::unique_ptr<TPVVirtualImageList> imageStore_;
    std::unique_ptr<TPVVirtualImageList> thumbCache_;
    std::unique_ptr<TPVTransitionEffects> transitions_;
    TScrollStyle scrollBars_ = ssBoth;
    bool flatScrollBars_ = false;
    TPVStoreType storeType_ = pvtNormal;
    int thumbWidth_ = 100;
    int thumbHeight_ = 100;
    int horizBorder_ = 4;
    int vertBorder_ = 4;
    int gridWidth_ = 0;
    TPVMDisplayMode displayMode_ = mdGrid;
    std::uint32_t thumbnailOptions_ = pvtxShowIconForUnknownFormat | pvtxShowIconWhileLoading;
    int imageCacheSize_ = 10;
    TPVViewBackground background_;
    int viewX_ = 0;
    int viewY_ = 0;
    double scrollScaleX_ = 1.0;
    double scrollScaleY_ = 1.0;
    bool hShown_ = false;
    bool vShown_ = false;
    bool settingBars_ = false;
    int paintLock_ = 0;
    int updateLock_ = 0;
    bool inUpdate_ = false;
    bool destroying_ = false;
    int userAction_ = 0;
    TPVMListOperation lastOperation_ = pvloNone;
    int lastOperationIndex_ = 0;
    int lastOperationIndex2_ = 0;
    /// The size of the last frame painted, in logical pixels.
    QSize shownFrameSize_;
    int renderCount_ = 0;
    bool allDisplayed_ = false;
    /// The part of a cell that the wheel turned without moving the view yet.
    int wheelRemainder_ = 0;

public:
    // ==== Cell drawing (pictavo_mview_paint.cpp) ====

    enum TPVMStyle { pvmsFramed, pvmsFlat };
    enum TPVSStyle { pvssAround, pvssFilled };
    using BeforeImageDrawEvent =
        std::function<void(TPictavoMView& sender, int index, int left, int top, QPainter& painter)>;
    using BeforeImageDrawExEvent =
        std::function<void(TPictavoMView& sender, int index, int left, int top, QPainter& painter, QRect& thumbRect)>;
    using ImageDrawEvent = std::function<void(TPictavoMView& sender, int index, int left, int top, QPainter& painter)>;
    using ImageDraw2Event = std::function<void(TPictavoMView& sender, int index, int left, int top,
                                               const QRect& imageRect, QPainter& painter)>;

    TPVMStyle Style() const { return style_; }
    void SetStyle(TPVMStyle value);
    TPVSStyle SelectionStyle() const { return selectionStyle_; }
    void SetSelectionStyle(TPVSStyle value);
    int SelectionWidth() const { return selectionWidth_; }
    void SetSelectionWidth(int value);
    TColor SelectionColor() const { return selectionColor_; }
    void SetSelectionColor(TColor value);
    bool VisibleSelection() const { return visibleSelection_; }
    void SetVisibleSelection(bool value);
    TColor ThumbnailsBackground() const { return thumbsBackground_; }
    void SetThumbnailsBackground(TColor value);
    TColor ThumbnailsBackgroundSelected() const { return thumbsBackgroundSelected_; }
    void SetThumbnailsBackgroundSelected(TColor value);
    TPVBackgroundStyle ThumbnailsBackgroundStyle() const { return thumbsBackgroundStyle_; }
    void SetThumbnailsBackgroundStyle(TPVBackgroundStyle value);
    int ThumbnailsBorderWidth() const { return thumbsBorderWidth_; }
    void SetThumbnailsBorderWidth(int value);
    TColor ThumbnailsBorderColor() const { return thumbsBorderColor_; }
    void SetThumbnailsBorderColor(TColor value);
    bool ThumbnailsInternalBorder() const { return internalBorder_; }
    void SetThumbnailsInternalBorder(bool value);
    TColor ThumbnailsInternalBorderColor() const { return internalBorderColor_; }
    void SetThumbnailsInternalBorderColor(TColor value);
    bool DrawImageBackground() const { return drawImageBackground_; }
    void SetDrawImageBackground(bool value);
    bool EnableAlphaChannel() const { return enableAlpha_; }
    void SetEnableAlphaChannel(bool value);
    int UpperGap() const { return upperGap_; }
    void SetUpperGap(int value);
    int BottomGap() const { return bottomGap_; }
    void SetBottomGap(int value);
    int SideGap() const { return sideGap_; }
    void SetSideGap(int value);
    int TextMargin() const { return textMargin_; }
    void SetTextMargin(int value);
    /// The shadow under the thumbnails; call Update after changing it.
    TPVMSoftShadow SoftShadow;
    BeforeImageDrawEvent OnBeforeImageDraw;
    BeforeImageDrawExEvent OnBeforeImageDrawEx;
    ImageDrawEvent OnImageDraw;
    ImageDraw2Event OnImageDraw2;

    /// Flat cells with a light shadow; a width or height above 0 replaces the cell's. Does not update.
    void SetModernStyling(bool autoGridWidth, int thumbWidth, int thumbHeight);
    bool ModernStyling() const { return modernStyling_; }
    void SetChessboardStyle(int size, BrushStyle brushStyle);
    bool FillThumbnail() const { return fillThumbnail_; }
    void SetFillThumbnail(bool value);
    bool RoundSelectionFrame() const { return roundSelectionFrame_; }
    void SetRoundSelectionFrame(bool value);
    /// The filter that scales an image into its cell: 0 nearest, 9 fast linear.
    TResampleFilter DrawingFilter() const { return drawingFilter_; }
    void SetDrawingFilter(TResampleFilter value) { drawingFilter_ = value; }
    bool DefaultTextTransparent() const { return defaultTextTransparent_; }
    /// Draws one cell (in the view's lock).
    void DrawThumbnail(QPainter& painter, int index, bool selected);
    /// The check box's rectangle in a cell (client coordinates, moved by the view position when viewRelative).
    QRect GetCheckboxRect(const QRect& cellRect, bool viewRelative);
    void DrawCheckbox(QPainter& painter, int index, bool viewRelative, const QRect& cellRect);
    /// The check box picture of a state, at the device pixel ratio.
    QImage DrawCheckboxBitmap(bool checked);
    /// Frees one or every cached thumbnail; every one empties the icon cache too.
    void DropCachedThumb(int index);
    void DropAllCachedThumbs();
    /// What an update drops: every cached thumbnail when the look of the cells changed since they were drawn (size,
    /// gaps, shadow, filter, alpha, store type, options), else none, so that a refill keeps the thumbnails of the
    /// images that stay.
    void DropCachedThumbsForUpdate();
    TPVCachedIconList& IconCache() { return *iconCache_; }

private:
    /// Makes, draws and caches the thumbnail of a stored image; given a solid cell's colour, it is cached laid over it.
    void DrawCellImage(QPainter& painter, TPVMImage& record, int index, int left, int top, int w, int ha,
                       const QColor* over, QRect& drawn);
    void DrawWhileLoadingIcon(QPainter& painter, TPVMImage& record, int left, int top, int w, int ha, int wa,
                              QRect& drawn);
    void DrawCentred(QPainter& painter, const QImage& image, int left, int top, int w, int ha, int s, QRect& drawn);
    /// Where DrawCentred draws an image of the size.
    QRect CentredRect(const QImage& image, int left, int top, int w, int ha, int s) const;
    /// The whole of a cell of w x h around its kept opaque thumbnail, as drawing the cell leaves it before its texts:
    /// the colour, the thumbnail where it lies (placed, in the cell), the internal border and the sunken frame, with
    /// margins of the view's background colour around it (for the cell's border, or the cell's slot). Null when any
    /// of them would reach beyond the cell.
    QImage MakeCellImage(const QImage& thumb, const TPVMImage& record, const QColor& colour, int w, int h, int ha,
                         const QMargins& margins, QRect& placed) const;
    /// The key of a whole cell made by MakeCellImage with the texts of textsKey (TPVMCellTexts::Key) drawn over it and
    /// the margins and border of aroundKey around it, never one of a thumbnail laid over a colour.
    std::uint64_t CellImageKey(const QColor& colour, int w, int h, int ha, std::uint64_t textsKey,
                               std::uint64_t aroundKey) const;
    /// The thumbnails' outline and the selection's frame around a cell, drawn last.
    void DrawCellBorder(QPainter& painter, int left, int top, int w, int h, bool selected);
    /// How many pixels DrawCellBorder reaches outside the cell, and a key of what it draws (0 when nothing).
    int CellBorderReach(bool selected) const;
    std::uint64_t CellBorderKey(bool selected) const;
    /// Whether a whole cell's image may hold the cell's border: what lies around the cells is the plain background,
    /// nothing is drawn over the cell after it but its check box, which the border does not touch, and no border
    /// reaches a neighbour's.
    bool BorderFitsCellImage(int w, int h);
    /// Whether the border comes out pixel for pixel the same wherever it is drawn, and whether a border drawn at the
    /// cell's place would be cut by the top or left edge of the painter's device.
    bool CellBorderMovesWhole(bool selected) const;
    bool CellBorderNearDeviceEdge(const QPainter& painter, int left, int top, int w, int h, int reach) const;
    /// The part of the space between the cells that each cell paints itself, its slot around it: half of each gap,
    /// where the space between the cells is the plain background and nothing but the cells' borders is drawn into
    /// it. No margins where that is not so.
    QMargins CellSlotMargins();
    int ShadowExtent() const;
    /// Whether the thumbnail of an image of the kind has the soft shadow, and whether it keeps its alpha channel.
    bool ThumbHasShadow(int kind) const;
    bool ThumbKeepsAlpha(int kind) const;
    double PixelRatio() const;
    /// A hash of what a cell's thumbnail depends on, with the cell's info band height.
    std::uint64_t CellLookKey(int infoHeight) const;

    TPVMStyle style_ = pvmsFramed;
    TPVSStyle selectionStyle_ = pvssAround;
    int selectionWidth_ = 2;
    TColor selectionColor_ = 0xFFA0A0;
    bool visibleSelection_ = true;
    TColor thumbsBackground_ = kButtonFaceColor;
    TColor thumbsBackgroundSelected_ = kButtonFaceColor;
    TPVBackgroundStyle thumbsBackgroundStyle_ = pvbsSolid;
    int thumbsBorderWidth_ = 0;
    TColor thumbsBorderColor_ = kButtonFaceColor;
    bool internalBorder_ = false;
    TColor internalBorderColor_ = 0;
    bool drawImageBackground_ = false;
    bool enableAlpha_ = true;
    int upperGap_ = 0;
    int bottomGap_ = 0;
    int sideGap_ = 0;
    int textMargin_ = 0;
    bool fillThumbnail_ = true;
    bool roundSelectionFrame_ = true;
    int selectionWidthNoFocus_ = 1;
    TResampleFilter drawingFilter_ = rfNone;
    bool modernStyling_ = false;
    bool defaultTextTransparent_ = false;
    QImage checkboxOn_;
    QImage checkboxOff_;
    std::unique_ptr<TPVCachedIconList> iconCache_;
    /// The ratio the cached thumbnails were made at.
    double thumbRatio_ = 1.0;
    /// The cached thumbnails ready to draw, by record.
    TPVMDrawnThumbnails drawnThumbs_{1024};
    /// While a paint pass lets each cell paint its slot: the slot's margins around the cell, and whether a cell drew
    /// anything beyond its own rectangle, which a later cell's slot would cover (the pass is then painted again the
    /// usual way).
    QMargins slotMargins_;
    bool cellOverflowed_ = false;
    /// Every update scrolls the selected image into view (modern styling).
    bool keepSelectedVisible_ = false;
    /// The look the cached thumbnails were drawn with, once an update has seen one.
    bool lookSeen_ = false;
    std::uint64_t lookKey_ = 0;

public:
    // ==== Loading (pictavo_mview_loading.cpp) ====

    /// The most background loads at once; 0 loads every image while painting.
    int ThreadPoolSize = 5;
    /// Deletes an image whose load during a paint failed.
    bool RemoveCorrupted = false;

    /// Loads the image now, on the GUI thread; false when it failed and a substitute was stored.
    virtual bool LoadImageNow(int index);
    /// Queues a background load at the position (-1 at the end); false when the image cannot be loaded in the
    /// background, true when it is queued, loading or stored.
    virtual bool RequestLoad(int index, int position);
    /// Moves the image's load to the position when one is queued or running already; false when there is none.
    bool RequeueLoad(int index, int position);
    /// Cancels the pending and running loads of one image (before it is deleted).
    virtual void CancelLoading(int index);
    /// Cancels every load and waits until none runs.
    virtual void AbortLoading();
    /// Whether the image can be loaded again after its stored image is released.
    virtual bool IsReloadable(const TPVMImage& record) const;
    /// After the visible cells of a paint pass were drawn: the look-ahead and the release of far images.
    virtual void FinishPaintPass(int firstVisible, int lastVisible);
    /// Fills the bitmap with the substitute of an image that failed to load and sets its kind.
    virtual void DoWrongImage(TPVBitmap& bitmap, int index, int& kind);
    /// Cancels and joins every thread of the loading, before the view frees anything; the destructor calls it first.
    virtual void StopLoadingThreads();
    /// The image's picture, loaded first when it has no stored image; each must be matched by ReleaseBitmap.
    TPVBitmap* GetBitmap(int index);
    void ReleaseBitmap(int index, bool saveChanges);
    /// The selected image's picture, kept until the selection changes; null when nothing is selected.
    TPVBitmap* GetPVBitmap() override;
    RasterImage* GetTBitmap() override;
    /// Forgets the selected image's kept picture, writing it back when asked.
    void ReleaseSelectedBitmap(bool writeBack);

    /// The application's picture of an image with an ID, as a raster image it keeps, or as a library bitmap.
    using ImageIDRequestEvent = std::function<void(TPictavoMView& sender, int index, int id, RasterImage*& bitmap)>;
    using ImageIDRequestExEvent = std::function<void(TPictavoMView& sender, int index, int id, TPVBitmap*& bitmap)>;
    /// May paint a substitute into the bitmap (the cell's size, 24-bit) for a file that cannot be read; the index is
    /// the image's now, -2 after its load was cancelled.
    using WrongImageEvent = std::function<void(TPictavoMView& sender, TPVBitmap& bitmap, int index, bool& handled)>;
    ImageIDRequestEvent OnImageIDRequest;
    ImageIDRequestExEvent OnImageIDRequestEx;
    WrongImageEvent OnWrongImage;
    /// The progress of loads on the GUI thread.
    TPVProgressEvent OnIOProgress;

    /// Loads the image now from a file or a web or FTP address; true on success.
    bool LoadImageFromFile(int index, const QString& fileName, int frame);
    /// Loads the image now from the stream when given, else from the file; true on success.
    bool LoadImageFromSource(int index, TPVStream* stream, int frame, const QString& fileName);
    /// Adds one image without content per frame of a multi-frame file, each with its frame source; without append
    /// the view is cleared first.
    void LoadFramePlaceholders(const QString& fileName, bool append);
    /// The loading parameters of the store type and cell size.
    void PrepareLoadParams(TPVIOParams& params) const;
    /// The desktop's thumbnail of the file at the size; true when there was one more than 10 pixels wide.
    bool LoadShellThumbnail(TPVBitmap& bitmap, const QString& fileName, int width, int height);
    /// The images after the last visible one queued at the end of each paint (0 none).
    int LookAheadCount() const { return lookAheadCount_; }
    void SetLookAheadCount(int value) { lookAheadCount_ = value; }
    /// How far from the visible cells a reloadable image keeps its stored image; negative keeps every one.
    int ReleaseDistance() const { return releaseDistance_; }
    void SetReleaseDistance(int value) { releaseDistance_ = value; }
    /// The background loads waiting, by record, in their order; and those started and not yet freed.
    std::vector<TPVMRecordId> PendingLoads() const;
    int RunningLoadCount() const;
    /// The starter thread's task id, 0 before the first background load.
    int StarterTaskId() const;

private:
    class LoadResults;
    TPVStarter& Loader();
    TPictavoIO& OwnIO();
    TPictavoIO& GetFrameSource(const QString& source, int& frame);
    bool IsFrameSource(const QString& source) const;
    bool ReadContent(TPictavoIO& io, TPVMImage& record, TPVBitmap& bitmap, bool frameSource, int frame);
    bool LoadFrame(TPictavoIO& io, const QString& fileName, int frame, double& delay);
    void StoreLoaded(int index, TPVMImage& record, const TPVIOParams& params, int background, TPVBitmap& bitmap,
                     int kind);
    void StoreLoadResult(TPVMLoadResult& result);
    /// Notes that the record now holds a stored image, so that releasing far images visits only such records.
    void NoteStoredImage(const TPVMImage& record);

    std::unique_ptr<TPictavoIO> io_;
    /// The selected image's picture as GetPVBitmap lent it, and its record.
    TPVBitmap* selectedBitmap_ = nullptr;
    TPVMRecordId selectedBitmapRecord_ = kNoRecord;
    /// The readers of multi-frame files, one per file, kept open across its frames.
    std::vector<std::pair<QString, std::unique_ptr<TPictavoIO>>> frameSources_;
    std::unique_ptr<TPVMFileContentSource> contentSource_;
    std::shared_ptr<LoadResults> loadResults_;
    std::unique_ptr<TPVStarter> loader_;
    std::vector<TPVMRecordId> lookAhead_;
    int lookAheadCount_ = 0;
    int releaseDistance_ = 15;
    /// The records that hold a stored image (ids of records that went are dropped when next met).
    std::unordered_set<TPVMRecordId> storedRecords_;

public:
    // ==== Selection, mouse and keyboard (pictavo_mview_input.cpp) ====

    enum TPVMCheckboxesType { pvcbNone, pvcbTopLeft, pvcbTopRight, pvcbBottomLeft, pvcbBottomRight };
    /// The multi-selection options, a set of bits.
    enum : std::uint32_t {
        pvmoRegion = 1u << 0,
        pvmoSelectOnMouseUp = 1u << 1,
        pvmoLeaveOneSelected = 1u << 2,
        pvmoRegionOnShift = 1u << 3,
        pvmoOptimizeForDragging = 1u << 4,
        pvmoSelectOnRightClick = 1u << 5,
    };
    /// What the mouse does (a set of bits): mmiSelect clicks select, mmiScroll dragging moves the view.
    enum : std::uint32_t { mmiScroll = 1u << 0, mmiSelect = 1u << 1 };
    /// What the keys do: mkiMoveSelected lets the arrow and paging keys move the selection.
    enum : std::uint32_t { mkiMoveSelected = 1u << 0 };
    enum TPVAfterEvent { pvaeMouseDown, pvaeMouseUp, pvaeKeyDown, pvaeKeyUp, pvaePaint };
    using SelectionChangingEvent = std::function<void(TPictavoMView& sender, bool& allow)>;
    using CheckboxClickEvent = std::function<void(TPictavoMView& sender, int index, bool& checked)>;
    using AfterEventEvent = std::function<void(TPictavoMView& sender, TPVAfterEvent event)>;
    /// Raised only for what the user does (a click, a key), never for a program's call.
    IndexEvent OnImageSelect;
    IndexEvent OnImageDeselect;
    /// May forbid a change of the selection by the user.
    SelectionChangingEvent OnSelectionChanging;
    /// May change the state that a clicked check box takes.
    CheckboxClickEvent OnCheckboxClick;
    /// After a mouse press or release, a key press or release, and a paint.
    AfterEventEvent OnAfterEvent;

    /// The selected image, -1 for none.
    int SelectedImage() const;
    /// Selects the image as a program call: no OnImageSelect.
    void SetSelectedImage(int index);
    void SelectIndex(int index);
    void Deselect();
    void DeselectNoUpdate();
    /// Takes one image out of the selection.
    void UnselectImage(int index);
    bool IsSelected(int index) const;
    int GetMultiSelectedCount() const;
    int GetMultiSelectedImage(int n) const;
    /// Puts the multi-selection in the order of the images.
    void SortSelection();
    bool EnableMultiSelect() const { return enableMultiSelect_; }
    void SetEnableMultiSelect(bool value);
    std::uint32_t MultiSelectionOptions = 0;
    std::uint32_t MouseInteract = mmiSelect;
    std::uint32_t KeyInteract = mkiMoveSelected;
    int RangeAnchor() const { return rangeAnchor_; }
    void SetRangeAnchor(int index) { rangeAnchor_ = index; }
    /// Whether Ctrl or Shift is being handled, during which selecting adds to the selection.
    bool MultiSelectModifierHeld() const { return modifierHeld_; }
    /// False when OnSelectionChanging forbids a change.
    bool CanChangeSelection();
    /// Selects as a click at the client point with those keys held would.
    void SelectAt(int x, int y, Qt::KeyboardModifiers shift);
    /// 0 left, 1 right, 2 up, 3 down, 4 first, 5 last, 6 page down, 7 page up; scrolls the new image into view.
    void MoveSelected(int direction);
    TPVMCheckboxesType Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(TPVMCheckboxesType value);
    bool GetChecked(int index) const;
    void SetChecked(int index, bool value);
    /// The image whose check box holds the client point, -1 for none.
    int CheckboxAtPos(int x, int y);
    /// Turns over the check box under the client point, as OnCheckboxClick lets it.
    void ClickCheckbox(int x, int y);
    void DoAfterEvent(TPVAfterEvent event);
    /// Set by the folder view while it drags files out: the release then selects nothing.
    bool DragStarted = false;
    /// Shows the region that a drag selects as a translucent rectangle (the folder view turns it on).
    bool ShowRegionRectangle = false;
    /// Shows each thumbnail's hint (its file, size and dates) under the mouse.
    bool ShowThumbnailHint() const { return showThumbnailHint_; }
    void SetShowThumbnailHint(bool value);
    /// The hint that the mouse shows now.
    const QString& HintText() const { return hintText_; }

protected:
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    /// What a mouse press noted, for the moves and the release after it.
    struct PressState {
        bool Pressed = false;
        QPoint Point;    ///< In client coordinates.
        QPoint View;     ///< The view position then.
        QPoint Content;  ///< The point in content coordinates.
        int Image = -1;  ///< Under the point, without the cell bounds test.
        bool WasSelected = false;
        int SelectAlone = -1;
        int LastPassed = -1;
        int LastInCell = -1;
        bool RangeDone = false;
    };
    void DoImageSelect(int index);
    void DoImageDeselect(int index);
    void NotifyViewChange();
    void AddToSelection(TPVMRecordId id);
    void RemoveFromSelection(TPVMRecordId id);
    /// Empties the list, telling OnImageDeselect of each image in it.
    void ClearSelectionList();
    /// Drops the records that left the list since the selection was last looked at.
    void DropGoneFromSelection() const;
    void SelectRange(int from, int to);
    void SelectRegion(QPoint current);
    void HandleMousePress(QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void HandleMouseMove(QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void HandleMouseRelease(QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void DragSelect(QPoint p, Qt::KeyboardModifiers modifiers);
    void AutoScrollAt(QPoint p);
    void AutoScrollStep();
    void FollowMouse(QPoint p);
    void DrawRegionRectangle();

    TPVMRecordId selected_ = kNoRecord;
    /// The selection in the order it was made, and the same as a set.
    mutable std::vector<TPVMRecordId> selection_;
    mutable std::unordered_set<TPVMRecordId> selectionSet_;
    /// The list's count and next id when the selection was last pruned: while both stay, no record went.
    mutable std::pair<int, TPVMRecordId> selectionPruned_{0, kNoRecord};
    bool enableMultiSelect_ = false;
    int rangeAnchor_ = -1;
    bool modifierHeld_ = false;
    /// While set, selecting a listed image again keeps it (range extensions).
    bool keepSelected_ = false;
    /// Whether the last selection step changed anything.
    bool changed_ = false;
    bool doubleClicked_ = false;
    bool leftHeld_ = false;
    bool regionShown_ = false;
    bool showThumbnailHint_ = false;
    PressState press_;
    QPoint lastMouse_;
    QString hintText_;
    class QTimer* autoScrollTimer_ = nullptr;
    TPVMCheckboxesType checkboxes_ = pvcbNone;

public:
    // ==== Texts and sorting (pictavo_mview_texts.cpp) ====

    /// What the texts of a cell need and leave for the frames drawn after them.
    struct TPVMCellTexts {
        QPainter* Painter = nullptr;
        int Index = -1;
        int Left = 0;
        int Top = 0;
        int Width = 0;
        int Height = 0;
        /// The info band's height.
        int InfoHeight = 0;
        /// Drawn in the highlight colours (a selected cell in the filled style).
        bool Highlighted = false;
        /// Out: the bottom text's height plus 3, 0 without a bottom text.
        int BottomTextHeight = 0;
        bool HasBottomText = false;
        bool HasInfoText = false;
        /// Out: whether any text was drawn.
        bool HasAnyText = false;
        /// Out: whether every text lies within the cell.
        bool WithinCell = true;
        /// Only lays the texts out: draws nothing, and gives the outputs and Key as drawing would.
        bool MeasureOnly = false;
        /// Out: a hash of what the texts draw, relative to the cell (the same texts in the same place give the same
        /// pixels), never 0.
        std::uint64_t Key = 0;
    };
    /// The captions and the loading of a file added to the view.
    struct TPVMFileTexts {
        /// Load when the cell is first shown, not now.
        bool DelayLoad = true;
        bool Select = false;
        TPVPictavoMViewDefaultText Bottom = pvdtFilename;
        TPVPictavoMViewDefaultText Info = pvdtNone;
        TPVPictavoMViewDefaultText Top = pvdtNone;
    };
    /// What FillFromDirectory adds.
    struct TPVMFillOptions {
        /// At most this many entries; -1 for all.
        int MaxCount = -1;
        bool IncludeFolders = false;
        bool IncludeHidden = false;
        TPVMFileTexts Texts;
        /// Which files (folders are always admitted when included).
        TPVMFolderFilter Filter;
    };
    using GetTextEvent = std::function<void(TPictavoMView& sender, int index, TPVMTextPos position, QString& text)>;
    using ImageAddEvent =
        std::function<void(TPictavoMView& sender, int index, const QString& fileName, bool folder, bool hidden,
                           std::int64_t size, double createDate, double editDate, bool& allow)>;
    /// Negative when the image at i sorts before the one at j.
    using SortCompareEvent = std::function<int(int i, int j)>;
    /// May replace the text that a cell shows (after its macro was expanded).
    GetTextEvent OnGetText;
    /// May refuse an entry that FillFromDirectory is about to add.
    ImageAddEvent OnImageAdd;

    /// Gives a new record its three texts.
    virtual void CreateRecordTexts(TPVMImage& record);
    /// The height of the info band of the image's cell: the info text's height, 0 without one.
    virtual int InfoTextHeight(int index);
    /// Draws the top, info and bottom text of a cell, or with MeasureOnly only gives what drawing them would.
    virtual void DrawThumbnailTexts(TPVMCellTexts& cell);
    /// The font that new texts at the position take.
    const QFont& DefaultTextFont(TPVMTextPos position) const { return defaultFonts_[position]; }
    void SetDefaultTextFont(TPVMTextPos position, const QFont& font) { defaultFonts_[position] = font; }
    /// The macro's value for the image, or the text unchanged.
    QString ExpandTextMacro(const QString& text, int index);
    /// Adds a file at the index (appended past the end), with its captions; answers its index.
    int InsertFile(int index, const QString& fileName, const TPVMFileTexts& texts);
    int AppendFile(const QString& fileName, const TPVMFileTexts& texts);
    /// Reads the image's size and dates from the disk, unless a read failed before.
    void ReadFileInfo(int index);
    /// The desktop's name of the type of the image's file; empty without one.
    QString GetImageFileType(int index) const;
    /// The thumbnail's hint: file, folder, dimensions, type, size and dates.
    QString GetImageHint(int index);
    /// Adds the entries of the folder, selects the last image and updates.
    void FillFromDirectory(const QString& folder, const TPVMFillOptions& options);
    /// Sorts by the key; pvsbNone and pvsbCustom only store it. The selected index stays the same number.
    void Sort(TPVPictavoMViewSortBy sortBy, bool ascending, bool caseSensitive);
    void SortCustom(const SortCompareEvent& compare);
    void SortWith(const SortCompareEvent& compare);
    /// The comparison of Sort, under the key stored by the last Sort.
    int SortCompare(int i, int j);
    TPVPictavoMViewSortBy SortBy() const { return sortBy_; }

private:
    class ImageFacts;
    /// The view as the owner of its texts: a caption that needs more room than the gaps give widens them.
    class TextOwner final : public TPVMTextOwner {
    public:
        explicit TextOwner(TPictavoMView& view) : view_(view) {}
        void TextCaptionChanged(const TPVMText& text) override { view_.FitGapsToText(text); }

    private:
        TPictavoMView& view_;
    };
    TPVMText* TextAt(int index, TPVMTextPos position) const;
    void FitGapsToText(const TPVMText& text);
    QString CellText(int index, TPVMTextPos position);
    TPVMFileInfo StoredFileInfo(int index) const;
    void StoreFileInfo(int index, const TPVMFileInfo& info);
    void ReadFileInfoOnce(int index);

    /// A text as it fits a width: shortened with its ellipsis, and its size.
    struct FittedText {
        QString Fitted;
        int Width = 0;
        int Height = 0;
    };
    /// The fitting of the text to the width in the font, kept (a few thousand at most) so that a paint does not
    /// measure again the texts that did not change.
    const FittedText& FitText(const QString& shown, const QFont& font, std::uint8_t truncationSide, int limit);
    /// What a fitting is kept by: the text, the font compared whole, the side it is shortened on and the room.
    struct FitKey {
        QString Shown;
        QFont Font;
        std::uint8_t TruncationSide = 0;
        int Limit = 0;
        friend bool operator==(const FitKey&, const FitKey&) = default;
        friend size_t qHash(const FitKey& key, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, key.Shown, key.Font, key.TruncationSide, key.Limit);
        }
    };

    TextOwner textOwner_{*this};
    QHash<FitKey, FittedText> fittedTexts_;
    std::array<QFont, 3> defaultFonts_;
    /// Each image's key while Sort runs, exchanged with the images.
    std::vector<TPVMSortKey> sortKeys_;
    TPVPictavoMViewSortBy sortBy_ = pvsbNone;
    bool sortAscending_ = true;
    bool sortCaseSensitive_ = false;

public:
    // ==== Playing, snapshots and companions (pictavo_mview_play.cpp) ====

    bool Playing() const { return playing_; }
    /// Stops playing, restoring the display mode and the selection; nothing when not playing.
    virtual void StopPlaying();
    /// The image shown in single mode.
    int CurrentFrame() const { return currentFrame_; }
    void SetCurrentFrame(int index);
    /// A record left the list (deleted or cleared): whatever is held for it is dropped.
    virtual void RecordGone(TPVMRecordId id);
    /// The multi-image input/output component, made on first use and attached to the view.
    virtual TPictavoMIO& GetMIO();
    bool HasMIO() const { return mio_ != nullptr; }

    /// Playing shows the images one after another in single mode, each for its display time, from the current frame
    /// on and round again; stopping restores the display mode and the selection.
    void SetPlaying(bool value);
    /// Shows the current frame and starts the timer for the next.
    void PlayFrame();
    /// The delay of the playing timer now, in milliseconds; -1 when it does not run.
    int PlayTimerInterval() const;
    IndexEvent OnPlayFrame;

    /// The processing component, working on the selected image (image 0 is selected first when none is). Its undo
    /// steps of whole pictures are tagged with the selected image's record and go back to that record, wherever it is
    /// then; a step whose image is gone is dropped.
    virtual TPictavoProc& GetProc();
    bool HasProc() const { return proc_ != nullptr; }
    /// The processing component's undo and redo of a whole picture, written into the record of the step's tag.
    void ProcStoreImage(bool& handled, int tag, TPVBitmap* picture, TPVUndoSource source);

    /// The progress and the end of work of the companion components, and the bitmaps an acquisition delivers.
    using AcquireBitmapEvent = std::function<void(TPictavoMView& sender, TPVBitmap& bitmap, bool& handled)>;
    virtual void SetOnProgress(TPVProgressEvent handler);
    virtual void SetOnFinishWork(MViewEvent handler);
    virtual void SetOnAcquireBitmap(AcquireBitmapEvent handler);
    const TPVProgressEvent& GetOnProgress() const { return onProgress_; }
    const MViewEvent& GetOnFinishWork() const { return onFinishWork_; }
    const AcquireBitmapEvent& GetOnAcquireBitmap() const { return onAcquireBitmap_; }

    /// The snapshot of the whole view (imaging/mview_snapshot.h): sizes, both stores and every record, with the
    /// thumbnail cache and the images' loading parameters when asked. A derived view writes and reads its own fields
    /// through the extension. Loading answers false, with the view as it was, for a snapshot that does not hold; a
    /// file that cannot be opened gives false too.
    virtual bool SaveSnapshot(TPVStream& stream, bool saveCache, bool saveParams, bool compressed);
    bool SaveSnapshotEx(TPVStream& stream, bool saveCache, TPVMSnapshotExtension* extension, bool saveParams,
                        bool compressed);
    virtual bool SaveSnapshotToFile(const QString& fileName, bool saveCache, bool saveParams, bool compressed);
    virtual bool LoadSnapshot(TPVStream& stream);
    bool LoadSnapshotEx(TPVStream& stream, TPVMSnapshotExtension* extension);
    virtual bool LoadSnapshotFromFile(const QString& fileName);

private:
    class ProcessingLink;
    void WriteBackSelected();

    bool playing_ = false;
    int currentFrame_ = 0;
    std::unique_ptr<TPictavoMIO> mio_;
    TPVMDisplayMode playSavedMode_ = mdGrid;
    int playSavedSelection_ = -1;
    bool playStepRunning_ = false;
    QTimer* playTimer_ = nullptr;
    std::shared_ptr<ProcessingLink> procLink_;
    std::unique_ptr<TPictavoProc> proc_;
    TPVProgressEvent onProgress_;
    MViewEvent onFinishWork_;
    AcquireBitmapEvent onAcquireBitmap_;
};
