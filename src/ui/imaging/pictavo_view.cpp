/*
 * Shows a layered picture in a scrolling view and keeps zoom, origin, scroll bars and caches in
 * step. Nearly all state sits in geometry_, and most setters store a value and call Update, the
 * central pass that fits the zoom, limits the origin, lays out the bars and invalidates the
 * picture. Scrolling takes a shorter path through SetViewXY and ApplyViewOrigin, which reuses the
 * back buffer. updateReason_ tells one Update why it runs and is reset when it ends; the update
 * lock holds passes back. The loading and processing components are created on demand and receive
 * the handlers stored in the view.
 */
#include "ui/imaging/pictavo_view.h"

#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/number_helpers.h"
#include "imaging/picture_io.h"
#include "imaging/processing_component.h"
#include "imaging/raster_image.h"
#include "ui/imaging/scroll_bars.h"
#include "ui/imaging/view_cursors.h"

#include <QApplication>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

int TruncInt(double value)
{
    return static_cast<int>(std::trunc(value));
}

int RoundInt(double value)
{
    return static_cast<int>(Round(value));
}

// Counts a lock down without going below 0.
int Unlock(int& lock)
{
    if (lock > 0)
        --lock;
    return lock;
}

}  // namespace

// ---- Creation and destruction ----

TPictavoView::TPictavoView(QWidget* parent) : TPVView(parent), library_(CurrentLibraryContext())
{
    // Holds Update back until all members exist; the UnlockUpdate at the end of the constructor
    // releases this lock and runs the first pass.
    ++updateLock_;
    picture_ = std::make_unique<TPVBitmap>(library_);
    picture_->Allocate(0, 0, pv24RGB);
    picture_->SetLocation(pvTBitmap);
    current_ = picture_.get();
    // picture_ already owns this bitmap.
    ownsCurrent_ = false;
    InitLayers();
    geometry_.SetZooms(100, 100);
    if (parent)
        RegisterViewCursors();
    const TPVPictavoGlobalSettings& settings = library_.Settings();
    SetDPI(settings.DefaultDpiX, settings.DefaultDpiY);
    resize(105, 105);
    backBuffer_ = std::make_unique<TPVBitmap>(library_);
    backImage_ = std::make_unique<RasterImage>();
    backImage_->SetBits(24);
    backImage_->SetSize(10, 5);
    // backImage_ keeps ownership of the image the back buffer draws on.
    backBuffer_->AttachTBitmap(backImage_.get(), false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Covers the thumb dragged with tracking off: scrollContentsBy passes over the drag, and the
    // release applies the final value.
    connect(horizontalScrollBar(), &QScrollBar::sliderReleased, this,
            [this] { ScrollBarMoved(true, horizontalScrollBar()->value()); });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this,
            [this] { ScrollBarMoved(false, verticalScrollBar()->value()); });
    SetUpGestures();
    SetUpPlayback();
    UnlockUpdate();
}

TPictavoView::~TPictavoView()
{
    // Timers and the transition are stopped first, while the members they use still exist.
    // Stopping a smooth move can still call OnFinishSmoothTask.
    StopSmoothMove();
    StopTransition();
    SyncLayers();
    transitions_.reset();
    StopPlayTimer();
    ReleaseNavigatorLinks();
    // The components go before the view tells the others that it goes.
    proc_.reset();
    io_.reset();
    // Deleted here rather than left to the parent's cleanup, so that no tick can reach a view half
    // taken down. It is null if no delay was ever started.
    delete delayTimer_;
    delayTimer_ = nullptr;
}

// ---- The picture ----

void TPictavoView::ClearImage()
{
    StopTransition();
    StopPlayTimer();
    // The picture becomes a single pixel in its present format, or 24 bits if it has none. With
    // imageChanged_ reset below, IsEmpty and IsClear then both return true.
    current_->Allocate(1, 1, current_->GetPixelFormat() == pvNone ? pv24RGB : current_->GetPixelFormat());
    FillWithBackground();
    imageChanged_ = false;
}

void TPictavoView::FillWithBackground()
{
    const TColor c = ColorToRGB(Background());
    // Swaps red and blue, because TColor holds red in its low byte and Fill is given it in the
    // high one: 0x0000FF becomes 0xFF0000, while green stays in the middle.
    current_->Fill(static_cast<double>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)));
    current_->RemoveAlphaChannel(false, Background());
    Update();
}

bool TPictavoView::IsEmpty()
{
    // Both sides must be below 2, so a picture of 1 by 50 isn't empty here, although IsClear
    // counts it as clear.
    return current_->GetWidth() < 2 && current_->GetHeight() < 2;
}

bool TPictavoView::IsClear()
{
    if (imageChanged_)
        return false;
    if (current_->GetWidth() <= 1 || current_->GetHeight() <= 1)
        return true;
    // A larger picture counts as clear when it has exactly the widget's size and its top left
    // pixel has the background colour; the other pixels aren't looked at.
    if (current_->GetWidth() != width() || current_->GetHeight() != height())
        return false;
    const TRGB pixel = current_->GetPixelAsRGB(0, 0);
    const TRGB background = TColorToRGB(Background());
    return SameRGB(pixel, background);
}

TPVBitmap* TPictavoView::GetPVBitmap()
{
    return current_;
}

RasterImage* TPictavoView::GetTBitmap()
{
    // Gives null unless legacy mode is on and the bitmap really is stored as an image.
    return legacyBitmap_ && current_->Location() == pvTBitmap ? current_->GetVclBitmap() : nullptr;
}

TPVBitmap* TPictavoView::GetAlphaChannel()
{
    return current_->GetAlphaChannel();
}

bool TPictavoView::HasAlphaChannel()
{
    return current_->HasAlphaChannel();
}

void TPictavoView::RemoveAlphaChannel(bool merge)
{
    current_->RemoveAlphaChannel(merge, Background());
    Update();
}

void TPictavoView::SetExternalBitmap(TPVBitmap* bitmap)
{
    // The current layer shows the outside bitmap without owning it.
    TPVLayer& layer = Layers().CurrentLayer();
    if (layer.OwnsBitmap)
        delete layer.Bitmap;
    if (!bitmap) {
        // A null argument gives the layer an empty bitmap of its own, so that current_ never
        // becomes null here.
        layer.Bitmap = new TPVBitmap();
        layer.Bitmap->Allocate(0, 0, pv24RGB);
        layer.OwnsBitmap = true;
        current_ = layer.Bitmap;
        CallBitmapChangeEvents();
        return;
    }
    layer.Bitmap = bitmap;
    // The caller keeps ownership, so the bitmap must outlive its use by the layer. current_ has to
    // follow the layer's pointer, since the other methods work through it.
    layer.OwnsBitmap = false;
    layer.FreeCaches();
    current_ = bitmap;
    CallBitmapChangeEvents();
    Update();
}

void TPictavoView::SetLegacyBitmap(bool value)
{
    if (value == legacyBitmap_)
        return;
    legacyBitmap_ = value;
    current_->SetLocation(value ? pvTBitmap : pvMemory);
    CallBitmapChangeEvents();
    Update();
}

void TPictavoView::Assign(TPictavoView* source)
{
    if (!source) {
        FillWithBackground();
        return;
    }
    current_->Assign(*source->GetPVBitmap());
    // Calls the base class directly: the view's own SetBackground would run an extra Update and
    // ImageChange before the ones below.
    TPVView::SetBackground(source->Background());
    SetDPI(source->DPIX(), source->DPIY());
    Update();
    ImageChange();
}

void TPictavoView::AssignImage(RasterImage* image)
{
    if (!image) {
        FillWithBackground();
        return;
    }
    current_->CopyFromTBitmap(image);
    // 1-bit and 24-bit pictures keep their format; others are converted to 24 bits.
    if (current_->GetPixelFormat() != pv1g && current_->GetPixelFormat() != pv24RGB)
        current_->ChangePixelFormat(pv24RGB);
    Update();
    ImageChange();
}

void TPictavoView::ImageChange()
{
    if (OnImageChange)
        OnImageChange(*this);
    if (playing_)
        StartPlayTimer();
    // Reason 4 comes from SetBackground, which calls this method although the picture's pixels
    // stay the same, so the picture isn't marked as changed.
    if (updateReason_ != 4)
        imageChanged_ = true;
    filteredCache_.Clear();
}

void TPictavoView::SetBackground(TColor color)
{
    TPVView::SetBackground(color);
    updateReason_ = 4;
    Update();
    // Update resets the reason when it ends, so it is set again for ImageChange. The last line
    // clears it for the case that Update was locked and returned early.
    updateReason_ = 4;
    ImageChange();
    updateReason_ = 0;
}

// ---- The components ----

TPictavoIO& TPictavoView::GetIO()
{
    // Created at the first request. AttachIO then hands over the handlers set so far, so they may
    // be set before or after the component exists.
    if (!io_) {
        io_ = std::make_unique<TPictavoIO>();
        io_->SetAttachedPictavo(this);
        AttachIO();
    }
    return *io_;
}

void TPictavoView::AttachIO()
{
    // Needs io_ to exist. The lambdas hold copies of the stored handlers, so this must run again
    // whenever one of them changes, as the setters do.
    io_->OnProgress = onProgress_;
    io_->OnFinishWork = onFinishWork_ ? [f = onFinishWork_](TPictavoIO*) { f(); } : std::function<void(TPictavoIO*)>();
    if (onAcquireBitmap_)
        io_->OnAcquireBitmap = [f = onAcquireBitmap_](TPictavoIO*, TPVBitmap& bitmap, bool& handled) {
            f(bitmap, handled);
        };
    else
        io_->OnAcquireBitmap = nullptr;
}

TPictavoProc& TPictavoView::GetProc()
{
    // Made on demand like the loading component; handlers set later reach it through the SetOn
    // methods.
    if (!proc_) {
        proc_ = std::make_unique<TPictavoProc>();
        proc_->SetAttachedPictavo(this);
        proc_->OnProgress = onProgress_;
        if (onFinishWork_)
            proc_->OnFinishWork = [f = onFinishWork_](TPictavoProc&) { f(); };
        if (onSaveUndo_)
            proc_->OnSaveUndo = [f = onSaveUndo_](TPictavoProc&, TPVUndoSource source) { f(source); };
    }
    return *proc_;
}

void TPictavoView::SetOnProgress(TPVProgressEvent handler)
{
    // Stored first, so that a component created later picks it up, then passed to those that
    // already exist.
    onProgress_ = std::move(handler);
    if (io_)
        io_->OnProgress = onProgress_;
    if (proc_)
        proc_->OnProgress = onProgress_;
}

void TPictavoView::SetOnFinishWork(std::function<void()> handler)
{
    onFinishWork_ = std::move(handler);
    if (io_)
        AttachIO();
    if (proc_)
        proc_->OnFinishWork = onFinishWork_ ? [f = onFinishWork_](TPictavoProc&) { f(); } : TPictavoProc::FinishEvent();
}

void TPictavoView::SetOnAcquireBitmap(std::function<void(TPVBitmap& bitmap, bool& handled)> handler)
{
    onAcquireBitmap_ = std::move(handler);
    if (io_)
        AttachIO();
}

void TPictavoView::SetOnSaveUndo(std::function<void(int source)> handler)
{
    onSaveUndo_ = std::move(handler);
    if (proc_)
        proc_->OnSaveUndo = onSaveUndo_ ? [f = onSaveUndo_](TPictavoProc&, TPVUndoSource source) { f(source); }
                                        : TPictavoProc::SaveUndoEvent();
}

// ---- The transition engine ----

TPVTransitionEffects& TPictavoView::CreateTransitionEffects()
{
    if (!transitions_)
        transitions_ = std::make_unique<TPVTransitionEffects>(static_cast<TPVTransitionHost*>(this));
    return *transitions_;
}

QSize TPictavoView::TransitionDrawingSize()
{
    return QSize(GetViewWidth(), GetViewHeight());
}

void TPictavoView::LockTransitionPaint()
{
    // Drops the frame kept from an earlier transition before painting is locked.
    keptTransitionFrame_ = QImage();
    LockPaint();
}

void TPictavoView::UnlockTransitionPaint(const QImage& lastFrame)
{
    // The frame is kept and no refresh follows, so the last picture of the transition stays
    // available until the next Update drops it.
    keptTransitionFrame_ = lastFrame;
    UnlockPaintNoRefresh();
}

void TPictavoView::UpdateAfterTransition()
{
    Update();
}

void TPictavoView::ShowTransitionFrame()
{
    viewport()->update();
}

bool TPictavoView::PaintTransitionBackground(TPVTransitionPicture& frame)
{
    // The view's own drawing routine may move a picture's rows; it draws into a picture of its own.
    TPVBitmap background(frame.Width(), frame.Height(), pv24RGB);
    // A failed allocation shows as a different size; false then tells the caller that nothing was
    // drawn.
    if (background.GetWidth() != frame.Width() || background.GetHeight() != frame.Height())
        return false;
    DrawViewBackground(background, geometry_, nullptr);
    // Copies row by row, 3 bytes a pixel, so the two pictures may pad their rows differently. The
    // frame must be 24-bit as well.
    for (int y = 0; y < frame.Height(); ++y)
        std::memcpy(frame.Row(y), background.Scanline(y), static_cast<std::size_t>(frame.Width()) * 3);
    return true;
}

void TPictavoView::StopTransition()
{
    // Doesn't create the engine just to stop it.
    if (transitions_ && transitions_->Running())
        transitions_->Stop();
}

// ---- Locks and Update ----

void TPictavoView::LockUpdate()
{
    ++updateLock_;
}

void TPictavoView::UnlockUpdate()
{
    // Locks nest, and the last unlock runs Update. Because the count stays at 0, a surplus unlock
    // also runs Update.
    if (Unlock(updateLock_) == 0)
        Update();
}

void TPictavoView::UnlockUpdateNoRefresh()
{
    // For callers that refresh the view themselves or want no refresh.
    Unlock(updateLock_);
}

void TPictavoView::LockPaint()
{
    ++paintLock_;
}

int TPictavoView::UnlockPaint()
{
    // Returns how many locks are left; at 0 the view is brought up to date.
    const int left = Unlock(paintLock_);
    if (left == 0)
        Update();
    return left;
}

int TPictavoView::UnlockPaintNoRefresh()
{
    return Unlock(paintLock_);
}

void TPictavoView::SyncLayers()
{
    SyncLayerList();
}

int TPictavoView::GetViewWidth()
{
    // The widget's full width with UseControlSize, otherwise the viewport's, which shrinks when
    // the vertical bar shows. Without a window to show in, a fixed 50 is used.
    if (UseControlSize)
        return width();
    if (HasParentWindow())
        return viewport()->width();
    return 50;
}

int TPictavoView::GetViewHeight()
{
    if (UseControlSize)
        return height();
    if (HasParentWindow())
        return viewport()->height();
    return 50;
}

bool TPictavoView::HasParentWindow()
{
    // A view shown as a window of its own counts as one that has a window to show in.
    return parentWidget() != nullptr || (isWindow() && testAttribute(Qt::WA_WState_Created));
}

void TPictavoView::Update()
{
    // Laying out the bars resizes the viewport, which can call back into this method; inUpdate_
    // stops that recursion.
    if (updateLock_ > 0 || inUpdate_)
        return;
    inUpdate_ = true;
    // Runs on each way out, exceptions included, so the view can't stay stuck in an update and a
    // reason never carries over to a later pass.
    struct Restore {
        TPictavoView* v;
        ~Restore()
        {
            v->updateReason_ = 0;
            v->inUpdate_ = false;
        }
    } restore{this};

    // Whatever was rendered from the old state is dropped before the new geometry is worked out.
    keptTransitionFrame_ = QImage();
    filteredCache_.Clear();
    Layers().FreeCaches();
    SyncLayers();
    TPVViewGeometry& g = geometry_;
    g.ViewWidth = GetViewWidth();
    g.ViewHeight = GetViewHeight();
    g.ControlWidth = width();
    g.ControlHeight = height();
    g.ScrollBarsNone = scrollBars_ == ssNone;

    // With an automatic mode on, the zoom is computed anew in each pass, so a zoom set by hand is
    // replaced. A picture without size is left out, as there is nothing to fit.
    if ((AutoStretch || AutoShrink || AutoFit) && g.BitmapWidth > 0 && g.BitmapHeight > 0) {
        DoViewChanging(2, g.ZoomX);
        const QPoint margins = GetFrameMargins(false, false);
        const int mx = margins.x(), my = margins.y();
        double zoom = 100;
        // A picture of 1 by 1 stays at 100 percent instead of being blown up.
        if (g.BitmapWidth > 1 || g.BitmapHeight > 1)
            zoom = GetAutoFitZoom(g.BitmapWidth, g.BitmapHeight, g.ViewWidth - 2 * mx, g.ViewHeight - 2 * my,
                                  AutoShrink || AutoFit, AutoStretch || AutoFit);
        // Never below 1 percent, however small the view is.
        zoom = std::max(zoom, 1.0);
        g.SetZooms(zoom, zoom);
        CalcGeometry(g);
        DoViewChange(1);
        // Cancels a delayed refresh left over from an earlier zoom or scroll.
        delayCounter_ = scrollCounter_ = 0;
    }

    if (g.BitmapWidth != lastBitmapWidth_ || g.BitmapHeight != lastBitmapHeight_) {
        lastBitmapWidth_ = g.BitmapWidth;
        lastBitmapHeight_ = g.BitmapHeight;
        TPVBitmap* alpha = current_->AlphaChannel.get();
        // The alpha channel must match the picture pixel for pixel. When the size changed and the
        // channel didn't follow, it is allocated again and filled with 255; its old values are
        // lost.
        if (current_->HasAlphaChannel() && alpha &&
            (alpha->GetWidth() != g.BitmapWidth || alpha->GetHeight() != g.BitmapHeight)) {
            alpha->Allocate(g.BitmapWidth, g.BitmapHeight, pv8g);
            alpha->Fill(255);
        }
    }

    // Remembered because showing or hiding a bar changes the view size; the comparison further
    // down decides whether to lay out again.
    const int oldViewWidth = g.ViewWidth, oldViewHeight = g.ViewHeight;
    CalcExtents(g);
    const QPoint max = ::GetMaxViewXY(g);
    int x = g.ViewX, y = g.ViewY;
    // After a zoom out or with a smaller picture the old origin may lie too far out: with a
    // maximum of 300, an origin of 500 moves back to 300.
    if (x > max.x()) {
        DoViewChanging(0, max.x());
        x = max.x();
    }
    if (y > max.y()) {
        DoViewChanging(1, max.y());
        y = max.y();
    }
    // Compared before the new origin is written, and reported after both coordinates are, so a
    // handler sees a consistent pair.
    const bool originChanged = x != g.ViewX || y != g.ViewY;
    g.ViewX = x;
    g.ViewY = y;
    if (originChanged)
        DoViewChange(0);
    try {
        LayoutScrollBars();
    } catch (...) {
    }
    const int newViewWidth = GetViewWidth(), newViewHeight = GetViewHeight();
    // The bars changed the view size, so the sizes used above no longer hold and the pass runs
    // once more. reUpdate_ limits this to one repeat, as a bar that comes and goes could otherwise
    // loop. inUpdate_ is lowered to let the inner call through and raised again because that call
    // leaves it false.
    if ((newViewWidth != oldViewWidth || newViewHeight != oldViewHeight) && !reUpdate_) {
        reUpdate_ = true;
        inUpdate_ = false;
        Update();
        inUpdate_ = true;
        reUpdate_ = false;
    }
    // Last of the geometry steps, because it needs the final zoom, origin and view size.
    CalcGeometry(g);
    // An alignment or appearance change repaints everything; otherwise the picture's own rectangle, when the layout
    // around it stays as it was. Layers may lie outside that rectangle: with more than one, everything.
    InvalidatePicture(updateReason_ == 1 || updateReason_ == 4 || Layers().Count() > 1);
    NavigatorFollowUpdate(updateReason_);
}

void TPictavoView::LayoutScrollBars()
{
    const QPoint max = ::GetMaxViewXY(geometry_);
    // Moving the bars from code triggers scrollContentsBy; the flag makes it ignore those calls,
    // which would otherwise write rounded values back as the origin.
    settingBars_ = true;
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth)
        LayoutScrollBar(true, max.x());
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth)
        LayoutScrollBar(false, max.y());
    settingBars_ = false;
    // The bars take their room from the viewport: the view size follows.
    geometry_.ViewWidth = GetViewWidth();
    geometry_.ViewHeight = GetViewHeight();
}

void TPictavoView::HideHorzScrollBar()
{
    // A bar already marked hidden is left alone, which avoids a needless new layout of the scroll
    // area.
    if (!hShown_)
        return;
    hShown_ = false;
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TPictavoView::HideVertScrollBar()
{
    if (!vShown_)
        return;
    vShown_ = false;
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TPictavoView::LayoutScrollBar(bool horizontal, int maxOrigin)
{
    const int bar = horizontal ? SB_HORZ : SB_VERT;
    bool& shown = horizontal ? hShown_ : vShown_;
    auto setPolicy = [this, horizontal](Qt::ScrollBarPolicy policy) {
        if (horizontal)
            setHorizontalScrollBarPolicy(policy);
        else
            setVerticalScrollBarPolicy(policy);
    };
    // Nothing to scroll: the bar is either hidden or, with ScrollBarsAlwaysVisible, shown but
    // disabled.
    if (maxOrigin < 1) {
        if (ScrollBarsAlwaysVisible) {
            shown = true;
            setPolicy(Qt::ScrollBarAlwaysOn);
            EnableScrollBarEx(this, bar, ESB_DISABLE_BOTH, flatScrollBars_);
        } else if (horizontal) {
            HideHorzScrollBar();
        } else {
            HideVertScrollBar();
        }
        return;
    }
    shown = true;
    const int viewSize = horizontal ? geometry_.ViewWidth : geometry_.ViewHeight;
    const int origin = horizontal ? geometry_.ViewX : geometry_.ViewY;
    // A reference, so the scale is kept in the view; ScrollBarMoved and scrollContentsBy need it
    // to turn a bar position back into an origin.
    double& scale = horizontal ? scrollScaleX_ : scrollScaleY_;
    // The bar's range is fixed and the scale says how many view pixels one bar unit stands for. At
    // a scale of 0.5 an origin of 300 puts the bar at 600, and 600 * 0.5 leads back to 300.
    scale = ScrollBarScale(viewSize, maxOrigin);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = 65535;
    info.nPage = static_cast<std::uint32_t>(TruncInt(viewSize / scale));
    info.nPos = TruncInt(origin / scale);
    setPolicy(Qt::ScrollBarAlwaysOn);
    SetScrollInfoEx(this, bar, info, true, flatScrollBars_);
    // An arrow moves the view by its line step: the bar counts in its own units.
    if (QScrollBar* scrollBar = ScrollBarOf(this, bar)) {
        const TPVScrollBarParams& params = horizontal ? HScrollBarParams : VScrollBarParams;
        const double zoom = horizontal ? geometry_.ZoomX : geometry_.ZoomY;
        // At least one unit, or the arrows would do nothing in a very large picture: a step of 10
        // pixels at a scale of 20 truncates to 0.
        scrollBar->setSingleStep(std::max(TruncInt(ScrollLineStep(params, zoom) / scale), 1));
        scrollBar->setPageStep(std::max(TruncInt(ScrollPageStep(params, zoom, viewSize) / scale), 1));
    }
    EnableScrollBarEx(this, bar, ESB_ENABLE_BOTH, flatScrollBars_);
    ShowScrollBarEx(this, bar, true, flatScrollBars_);
}

void TPictavoView::SetScrollBars(TScrollStyle value)
{
    scrollBars_ = value;
    // Only the bars the new style leaves out are switched off here; Update shows the others if
    // there is something to scroll. Reason 4 makes it repaint everything.
    if (value != ssHorizontal && value != ssBoth) {
        hShown_ = false;
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    if (value != ssVertical && value != ssBoth) {
        vShown_ = false;
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    updateReason_ = 4;
    Update();
}

void TPictavoView::SetFlatScrollBars(bool value)
{
    if (value == flatScrollBars_)
        return;
    flatScrollBars_ = value;
    if (value) {
        // Both bars hide until the next Update shows what is needed.
        hShown_ = vShown_ = false;
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

void TPictavoView::SetZoomFilter(TResampleFilter value)
{
    // Stored before the comparison, so the filter to restore is recorded even when the current one
    // already equals it.
    restoreZoomFilter_ = value;
    if (value == zoomFilter_)
        return;
    zoomFilter_ = value;
    Update();
}

void TPictavoView::SetEnableAlphaChannel(bool value)
{
    if (value == enableAlpha_)
        return;
    enableAlpha_ = value;
    Update();
}

// ---- Geometry ----

void TPictavoView::DoViewChange(int change)
{
    // The codes differ from those of DoViewChanging: here 0 reports a new origin and 1 a new zoom.
    if (OnViewChange)
        OnViewChange(*this, change);
    UpdateNavigator();
}

void TPictavoView::DoViewChanging(int change, double newValue)
{
    // SetViewXY passes 0 with the new x and 1 with the new y, and ChangeZoom passes 2 with the new
    // zoom. The call comes before the change is made.
    if (OnViewChanging)
        OnViewChanging(*this, change, newValue);
}

// Works on geometry_ alone, without Update or events; ChangeZoom adds those around it.
void TPictavoView::SetZoomInternal(double zoom)
{
    ::SetZoomInternal(geometry_, zoom);
}

void TPictavoView::SetZoomXInternal(double zoom)
{
    ::SetZoomXInternal(geometry_, zoom);
}

void TPictavoView::SetZoomYInternal(double zoom)
{
    ::SetZoomYInternal(geometry_, zoom);
}

void TPictavoView::StartDelayTimer()
{
    if (!delayTimer_) {
        delayTimer_ = new QTimer(this);
        delayTimer_->setInterval(210);
        connect(delayTimer_, &QTimer::timeout, this, [this] { DelayTick(); });
    }
    // A running timer isn't restarted; callers set the counters anew instead, and that puts the
    // refresh off.
    if (!delayTimer_->isActive())
        delayTimer_->start();
}

void TPictavoView::DelayTick()
{
    if (scrollCounter_ > 0)
        --scrollCounter_;
    // Refreshes once the view has been left alone: with the counter at 2, the second tick runs
    // Update, and further zooming or scrolling sets the counter back. The timer stops itself when
    // both counters are at 0.
    if (delayCounter_ > 0 && --delayCounter_ == 0)
        Update();
    if (delayCounter_ == 0 && scrollCounter_ == 0 && delayTimer_)
        delayTimer_->stop();
}

void TPictavoView::SetZoom(double zoom)
{
    ChangeZoom(zoom, zoom != geometry_.ZoomX || zoom != geometry_.ZoomY,
               geometry_.ZoomX != 100 || geometry_.ZoomY != 100, [this, zoom] {
                   // The view size is read afresh before the zoom is applied, since the geometry
                   // may still hold that of the last pass.
                   geometry_.ViewWidth = GetViewWidth();
                   geometry_.ViewHeight = GetViewHeight();
                   SetZoomInternal(zoom);
               });
}

void TPictavoView::SetZoomX(double zoom)
{
    // Sets the horizontal zoom alone. The comparisons look at ZoomX only, so a different vertical
    // zoom doesn't count as a change.
    ChangeZoom(zoom, zoom != geometry_.ZoomX, geometry_.ZoomX != 100, [this, zoom] { SetZoomXInternal(zoom); });
}

void TPictavoView::SetZoomY(double zoom)
{
    ChangeZoom(zoom, zoom != geometry_.ZoomY, geometry_.ZoomY != 100, [this, zoom] { SetZoomYInternal(zoom); });
}

void TPictavoView::ChangeZoom(double zoom, bool changes, bool wasZoomed, const std::function<void()>& apply)
{
    StopSmoothMove();
    DoViewChanging(2, zoom);
    // OnViewChanging has fired by now, so a handler also hears of values that are then rejected:
    // zero, negative or unchanged.
    if (zoom <= 0 || !changes)
        return;
    // The filter is put off only if the view was already zoomed away from 100 percent.
    if (DelayZoomFilter && zoomFilter_ != rfNone && wasZoomed)
        delayCounter_ = DelayTicks;
    scrollCounter_ = ScrollTicks;
    StartDelayTimer();
    // Keeps the steps in between off the screen; a single repaint is requested once the geometry
    // is settled.
    LockPaint();
    apply();
    updateReason_ = 2;
    Update();
    // The first pass has reset the reason, so it is set again for the second.
    updateReason_ = 2;
    Update();
    CalcVisibleRects();
    UnlockPaintNoRefresh();
    viewport()->update();
    DoViewChange(1);
}

void TPictavoView::ZoomAt(int x, int y, double zoom, bool centre)
{
    DoViewChanging(2, x);
    DoViewChanging(2, y);
    // SetZoom and SetViewXY each change the view; under one lock they show as a single step. The
    // lock SetZoom takes nests inside it.
    LockPaint();
    CalcVisibleRects();
    // The picture point under the given position has to be found with the old zoom, before SetZoom
    // changes the conversion.
    const int bx = ClientToBitmapX(x), by = ClientToBitmapY(y);
    SetZoom(zoom);
    const QPoint origin = ZoomAtOrigin(geometry_, bx, by, x, y, centre);
    SetViewXY(origin.x(), origin.y());
    UnlockPaint();
    CalcVisibleRects();
}

void TPictavoView::SetViewX(int x)
{
    SetViewXY(x, geometry_.ViewY);
}

void TPictavoView::SetViewY(int y)
{
    SetViewXY(geometry_.ViewX, y);
}

void TPictavoView::SetViewXY(int x, int y)
{
    // Handlers get the requested values, before clamping and even if the view then doesn't move.
    DoViewChanging(0, x);
    DoViewChanging(1, y);
    if (x == geometry_.ViewX && y == geometry_.ViewY)
        return;
    const QPoint clamped = ClampViewXY(geometry_, x, y);
    if (clamped.x() == geometry_.ViewX && clamped.y() == geometry_.ViewY)
        return;
    ApplyViewOrigin(clamped.x(), clamped.y());
}

void TPictavoView::ApplyViewOrigin(int x, int y)
{
    if (DelayZoomFilter && zoomFilter_ != rfNone && (geometry_.ZoomX != 100 || geometry_.ZoomY != 100))
        delayCounter_ = DelayTicks;
    scrollCounter_ = ScrollTicks;
    StartDelayTimer();
    // Expects an origin already clamped. The difference is taken before geometry_ is overwritten,
    // because ScrollBackBuffer needs the distance moved.
    const int dx = x - geometry_.ViewX, dy = y - geometry_.ViewY;
    geometry_.ViewX = x;
    geometry_.ViewY = y;
    CalcVisibleRect(geometry_);
    // A small move keeps what the back buffer already shows and renders only the strips it uncovers.
    const bool moved = ScrollBackBuffer(dx, dy);
    if (moved && !copiedToScreen_ && ScreenMayScroll()) {
        // What the screen shows moves as well; only the uncovered strips are copied to it.
        viewport()->scroll(-dx, -dy);
    } else {
        // A moved buffer is copied whole; one that could not move is rendered again.
        backDirty_ = backDirty_ || !moved;
        screenDirty_ = true;
        viewport()->update();
    }
    DoViewChange(0);
    // Truncation makes a bar position coarser than the origin, so the resulting scroll calls must
    // be ignored or they would nudge the view.
    settingBars_ = true;
    if (hShown_ && (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth))
        SetScrollBarPos(this, SB_HORZ, TruncInt(x / scrollScaleX_), true, flatScrollBars_);
    if (vShown_ && (scrollBars_ == ssVertical || scrollBars_ == ssBoth))
        SetScrollBarPos(this, SB_VERT, TruncInt(y / scrollScaleY_), true, flatScrollBars_);
    settingBars_ = false;
}

void TPictavoView::SetViewXYSmooth(int x, int y)
{
    // A divisor of 0 means moving at once, and keeps the division in SmoothScrollStep from
    // dividing by zero.
    if (SmoothScrollDivisor == 0) {
        SetViewXY(x, y);
        return;
    }
    // A move already under way just takes the new target; its timer keeps running.
    smoothTarget_ = ClampViewXY(geometry_, x, y);
    if (smoothTimer_)
        return;
    smoothTimer_ = new QTimer(this);
    smoothTimer_->setInterval(30);
    connect(smoothTimer_, &QTimer::timeout, this, [this] { SmoothScrollStep(); });
    smoothTimer_->start();
    // The first step is made at once instead of after 30 ms.
    SmoothScrollStep();
}

void TPictavoView::SmoothScrollStep()
{
    if (!smoothTimer_)
        return;
    const int cx = geometry_.ViewX, cy = geometry_.ViewY;
    // Each step covers a fixed share of what is left, so the move slows toward its end. From 0 to
    // 100 with a divisor of 4 it goes to 25, then 43.75 rounded to 44. At 99 the share rounds to
    // nothing, and a single pixel reaches 100.
    const int nx = RoundInt(cx - static_cast<double>(cx - smoothTarget_.x()) / SmoothScrollDivisor);
    const int ny = RoundInt(cy - static_cast<double>(cy - smoothTarget_.y()) / SmoothScrollDivisor);
    // The last steps of a division that rounds to nothing go the remaining pixel at a time.
    const int sx = nx == cx && cx != smoothTarget_.x() ? cx + (smoothTarget_.x() > cx ? 1 : -1) : nx;
    const int sy = ny == cy && cy != smoothTarget_.y() ? cy + (smoothTarget_.y() > cy ? 1 : -1) : ny;
    SetViewXY(sx, sy);
    // Ends when a step moved nothing, either at the target or at a limit, or when the user holds
    // the left button.
    if ((geometry_.ViewX == cx && geometry_.ViewY == cy) || (QApplication::mouseButtons() & Qt::LeftButton))
        StopSmoothMove();
}

void TPictavoView::StopSmoothMove()
{
    if (!smoothTimer_)
        return;
    delete smoothTimer_;
    // A null timer means that no move is under way. It is cleared before the handler is called, so
    // the handler can start a new move.
    smoothTimer_ = nullptr;
    if (OnFinishSmoothTask)
        OnFinishSmoothTask(*this, pvstScroll);
}

QPoint TPictavoView::GetMaxViewXY()
{
    return ::GetMaxViewXY(geometry_);
}

bool TPictavoView::IsScrollable()
{
    const QPoint max = GetMaxViewXY();
    return max.x() > 0 || max.y() > 0;
}

void TPictavoView::Fit()
{
    if (geometry_.BitmapWidth == 0 || geometry_.BitmapHeight == 0)
        return;
    // The zoom is worked out against the widget's full size, so the bars give up their room first.
    if (hShown_) {
        hShown_ = false;
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    if (vShown_) {
        vShown_ = false;
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    SetZoom(GetOptimalZoom());
}

QPoint TPictavoView::GetFrameMargins(bool useBorderX, bool useBorderY)
{
    const int mx = BackgroundMargin(background_.Style, true), my = BackgroundMargin(background_.Style, false);
    // A background style with a margin of its own decides; a negative value means it has none.
    // Otherwise the margin is the border, or half of what the widget has beyond the view: 300
    // against 296 gives 2.
    if (mx >= 0)
        return {mx, my};
    const int border = BorderStyle() == bsNone ? 0 : frameWidth();
    return {useBorderX ? border : (width() - GetViewWidth()) / 2,
            useBorderY ? border : (height() - GetViewHeight()) / 2};
}

double TPictavoView::GetOptimalZoom()
{
    SyncLayers();
    if (geometry_.BitmapWidth == 0 || geometry_.BitmapHeight == 0)
        return 100;
    const QPoint margins = GetFrameMargins(true, true);
    const int mx = margins.x(), my = margins.y();
    // The smaller ratio wins, so that both sides fit: a picture of 800 by 400 in a widget of 400
    // by 300 without margins gives min(50, 75) = 50.
    return std::min(static_cast<double>(width() - 2 * mx) * 100 / geometry_.BitmapWidth,
                    static_cast<double>(height() - 2 * my) * 100 / geometry_.BitmapHeight);
}

int TPictavoView::ClientToBitmapX(int x)
{
    return ::ClientToBitmapX(geometry_, x);
}

int TPictavoView::ClientToBitmapY(int y)
{
    return ::ClientToBitmapY(geometry_, y);
}

int TPictavoView::BitmapToClientX(int x)
{
    return ::BitmapToClientX(geometry_, x);
}

int TPictavoView::BitmapToClientY(int y)
{
    return ::BitmapToClientY(geometry_, y);
}

void TPictavoView::SetCenter(bool value)
{
    // Each setter runs its own Update if its value changes, so this can take two passes; callers
    // may wrap it in an update lock.
    SetHorzAlign(value ? 1 : 0);
    SetVertAlign(value ? 1 : 0);
}

void TPictavoView::SetHorzAlign(int value)
{
    if (value == geometry_.HorzAlign)
        return;
    geometry_.HorzAlign = value;
    // Reason 1 makes Update repaint everything, as the picture moves away from where it was.
    updateReason_ = 1;
    Update();
}

void TPictavoView::SetVertAlign(int value)
{
    if (value == geometry_.VertAlign)
        return;
    geometry_.VertAlign = value;
    updateReason_ = 1;
    Update();
}

void TPictavoView::CalcVisibleRects()
{
    // Brings the geometry up to date without running Update, for callers that need current
    // coordinates at once.
    SyncLayers();
    CalcGeometry(geometry_);
}

TPictavoView::RenderInfo TPictavoView::GetRenderInfo()
{
    CalcVisibleRects();
    const TPVViewGeometry& g = geometry_;
    return {g.OffsetX, g.OffsetY, g.DrawnWidth, g.DrawnHeight, g.BitmapX0, g.BitmapY0, g.ShownWidth, g.ShownHeight};
}

// ---- Scroll bars, wheel, size and focus ----

void TPictavoView::ScrollBarMoved(bool horizontal, int value)
{
    if (settingBars_)
        return;
    // Turns bar units back into picture pixels with the scale that LayoutScrollBar stored.
    const int origin = RoundInt(value * (horizontal ? scrollScaleX_ : scrollScaleY_));
    if (horizontal)
        SetViewX(origin);
    else
        SetViewY(origin);
}

void TPictavoView::scrollContentsBy(int dx, int dy)
{
    (void)dx;
    (void)dy;
    // The distances passed in are in bar units, so they aren't used; the origin is read from the
    // bars' absolute values, and the base class isn't called.
    if (settingBars_)
        return;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // With tracking off a dragged thumb scrolls only when it is let go (sliderReleased).
    const bool hTrack = !h->isSliderDown() || HScrollBarParams.TrackThumb;
    const bool vTrack = !v->isSliderDown() || VScrollBarParams.TrackThumb;
    int x = geometry_.ViewX, y = geometry_.ViewY;
    // A hidden bar, or one whose drag isn't tracked, leaves its coordinate as it is.
    if (hShown_ && hTrack)
        x = RoundInt(h->value() * scrollScaleX_);
    if (vShown_ && vTrack)
        y = RoundInt(v->value() * scrollScaleY_);
    SetViewXY(x, y);
}

void TPictavoView::wheelEvent(QWheelEvent* event)
{
    // The vertical turn comes first, the horizontal one counts if there is no vertical. Without
    // either, the event is left to the parent widget.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta == 0) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    // The navigator gets the first chance; what it handles doesn't move the view itself.
    if (NavigatorMouseWheel(delta, p)) {
        event->accept();
        return;
    }
    DoMouseWheel(delta, p.x(), p.y(), event->modifiers() & Qt::ControlModifier);
    event->accept();
}

void TPictavoView::DoMouseWheel(int delta, int x, int y, bool ctrl)
{
    const TPVMouseWheelParams& w = MouseWheelParams;
    // Action 0 switches the wheel off, 1 scrolls and other values zoom. With AutoFit neither
    // works, since Update sets the zoom by itself.
    if (w.Action == 0 || AutoFit)
        return;
    if (w.Action == 1) {
        const QPoint max = GetMaxViewXY();
        // Sideways with Ctrl held, or when there is nothing to scroll vertically but something
        // horizontally.
        const bool horizontal = ctrl || (max.x() > 0 && max.y() == 0);
        if (horizontal)
            SetViewX(geometry_.ViewX + WheelScrollStep(w, geometry_.ZoomX, geometry_.ViewWidth, delta));
        else
            SetViewY(geometry_.ViewY + WheelScrollStep(w, geometry_.ZoomY, geometry_.ViewHeight, delta));
        return;
    }
    double zoom = WheelZoom(w, geometry_.ZoomX, delta);
    // Called before the zoom is applied, and not at all if the wheel leaves it unchanged. ZoomX
    // alone is the measure, and the result is applied to both directions.
    if (zoom > geometry_.ZoomX && OnZoomIn)
        OnZoomIn(*this, zoom);
    else if (zoom < geometry_.ZoomX && OnZoomOut)
        OnZoomOut(*this, zoom);
    if (w.ZoomAtCursor)
        ZoomAt(x, y, zoom, false);
    else
        SetZoom(zoom);
}

void TPictavoView::resizeEvent(QResizeEvent* event)
{
    // A resize caused by bars appearing inside Update is skipped, because Update compares the
    // sizes itself and repeats its pass.
    if (!inUpdate_) {
        StopTransition();
        updateReason_ = 4;
        Update();
    }
    // The scroll area has laid out its viewport before this event: OnResize sees the view at its new size.
    TPVView::resizeEvent(event);
}

void TPictavoView::focusInEvent(QFocusEvent* event)
{
    TPVView::focusInEvent(event);
    viewport()->update();
}

void TPictavoView::focusOutEvent(QFocusEvent* event)
{
    TPVView::focusOutEvent(event);
    viewport()->update();
}

void TPictavoView::DoSaveUndo(int source)
{
    if (onSaveUndo_)
        onSaveUndo_(source);
}

// ---- What the processing component asks: the answers of a view without layers or objects ----

bool TPictavoView::HasLayers()
{
    return true;
}

// This view has no objects, so saving writes nothing and loading leaves the stream unread and
// returns false.
void TPictavoView::SaveObjectsToStream(TPVStream&, int) {}
bool TPictavoView::LoadObjectsFromStream(TPVStream&, bool)
{
    return false;
}

void TPictavoView::SaveToStream(TPVStream&, int) {}

bool TPictavoView::LoadFromStream(TPVStream&)
{
    return false;
}

// ---- The selection until its group holds it: no selection ----
