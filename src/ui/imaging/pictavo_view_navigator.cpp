#include "imaging/frame_playback.h"
#include "imaging/picture_io.h"
#include "imaging/view_navigator.h"
#include "imaging/view_transitions.h"
#include "ui/imaging/pictavo_view.h"

#include <QMetaObject>
#include <QPainter>
#include <QTimer>

// The navigator link, frame playback and the calls that other threads and media objects make on the view.
//
// A navigator is a second TPictavoView that shows this view's picture (without owning it) and selects the part of it
// that this view shows; dragging that rectangle scrolls this view. The two would update each other without end, so
// one guard flag, set while either side follows the other, stops the echo: moving the main view sets the rectangle
// with the guard set, and the rectangle's change comes back to NavigatorSelectionChanging, which does nothing while it
// is set. Either view may be freed first: the main view gives a navigator its own picture back, a navigator going
// tells its main view to drop the link.

// ---- The navigator

namespace {

// Set while one view of the pair follows the other, so that the change it makes does not come back to it.
class GuardScope {
public:
    explicit GuardScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~GuardScope() { flag_ = false; }
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

void TPictavoView::SetNavigator(TPictavoView* view, int options)
{
    if (navigator_) {
        TPictavoView& old = *navigator_;
        navigator_ = nullptr;
        old.mainView_ = nullptr;
        old.navigatorOptions_ = 0;
        old.OnSelectionChanging = nullptr;
        old.SetExternalBitmap(nullptr);
        // Its components let go of this view's picture, and it shows its own.
        old.CallBitmapChangeEvents();
        old.Update();
    }
    if (!view || view == this)
        return;
    // A view is the navigator of one view at a time.
    if (view->mainView_)
        view->mainView_->SetNavigator(nullptr);
    navigator_ = view;
    TPictavoView& nav = *view;
    nav.mainView_ = this;
    nav.navigatorOptions_ = options;
    nav.SetEnableAlphaChannel(EnableAlphaChannel());
    nav.AutoFit = true;
    nav.SetMouseInteract(miSelect);
    nav.SelectionBase = pvsbBitmap;
    nav.SetSelectionOptions(pvsoMoveable | pvsoCanScroll);
    nav.SetExternalBitmap(GetPVBitmap());
    nav.OnSelectionChanging = [this](TPictavoView&) { NavigatorSelectionChanging(); };
    UpdateNavigator();
}

void TPictavoView::UpdateNavigator()
{
    if (!navigator_ || navigatorGuard_ || PaintLockCount() > 0)
        return;
    const GuardScope guard(navigatorGuard_);
    const TPVViewGeometry& g = Geometry();
    const int left = ClientToBitmapX(g.OffsetX), top = ClientToBitmapY(g.OffsetY);
    const int right = ClientToBitmapX(g.OffsetX + g.VisibleWidth);
    const int bottom = ClientToBitmapY(g.OffsetY + g.VisibleHeight);
    TPictavoView& nav = *navigator_;
    nav.Selection().FixedWidth = right - left;
    nav.Selection().FixedHeight = bottom - top;
    nav.SetSelectionAspectRatio(0);
    nav.Select(left, top, right, bottom, 0);
}

void TPictavoView::NavigatorSelectionChanging()
{
    if (!navigator_ || navigatorGuard_)
        return;
    const GuardScope guard(navigatorGuard_);
    const QPoint origin =
        NavigatorOrigin(navigator_->GetSelectionLeft(), navigator_->GetSelectionTop(), ZoomX(), ZoomY());
    SetViewXY(origin.x(), origin.y());
}

bool TPictavoView::NavigatorMouseWheel(int delta, QPoint at)
{
    if (!mainView_ || !(navigatorOptions_ & kNavigatorWheelZoom))
        return false;
    TPictavoView& main = *mainView_;
    // The main view zooms by the navigator's wheel settings, about the picture point under the navigator's mouse.
    double zoom = WheelZoom(MouseWheelParams, main.ZoomX(), delta);
    if (zoom > main.ZoomX() && main.OnZoomIn)
        main.OnZoomIn(main, zoom);
    else if (zoom < main.ZoomX() && main.OnZoomOut)
        main.OnZoomOut(main, zoom);
    if (MouseWheelParams.ZoomAtCursor)
        main.ZoomAt(main.BitmapToClientX(ClientToBitmapX(at.x())), main.BitmapToClientY(ClientToBitmapY(at.y())), zoom,
                    false);
    else
        main.SetZoom(zoom);
    return true;
}

void TPictavoView::NavigatorFollowUpdate(int reason)
{
    if (!navigator_)
        return;
    // The navigator shows the current layer's picture object, which another layer or a new picture replaces: it
    // must never show one that this view has freed.
    if (navigator_->GetPVBitmap() != GetPVBitmap())
        navigator_->SetExternalBitmap(GetPVBitmap());
    if (navigator_->PaintLockCount() > 0)
        return;
    if (reason == 0)
        navigator_->Update();
    UpdateNavigator();
}

void TPictavoView::PaintNavigatorFrame(QPainter& painter)
{
    PaintVideo(painter);
    if (!mainView_ || !(navigatorOptions_ & kNavigatorDimOutside) || !IsSelected())
        return;
    const TPVViewGeometry& g = Geometry();
    const QRect image(g.OffsetX, g.OffsetY, g.DrawnWidth, g.DrawnHeight);
    const QRect inner(
        QPoint(BitmapToClientX(GetSelectionLeft()), BitmapToClientY(GetSelectionTop())),
        QPoint(BitmapToClientX(GetSelectionRight() + 1) - 1, BitmapToClientY(GetSelectionBottom() + 1) - 1));
    DimOutsideRect(painter, image, inner);
}

void TPictavoView::ReleaseNavigatorLinks()
{
    SetNavigator(nullptr);
    // A navigator that goes needs no picture of its own back: it only stops its main view from reaching it. It never
    // owned the picture it showed.
    if (mainView_) {
        mainView_->navigator_ = nullptr;
        mainView_ = nullptr;
        OnSelectionChanging = nullptr;
    }
}

// ---- Frame playback

void TPictavoView::SetUpPlayback()
{
    playTimer_ = std::make_unique<QTimer>();
    playTimer_->setSingleShot(true);
    QObject::connect(playTimer_.get(), &QTimer::timeout, this, [this] { PlayNextFrame(); });
}

const QTimer& TPictavoView::PlayTimer() const
{
    return *playTimer_;
}

void TPictavoView::SetPlaying(bool value)
{
    if (value == playing_)
        return;
    playing_ = value;
    if (value) {
        StartPlayTimer();
    } else {
        StopPlayTimer();
        framePlayer_.Close();
    }
}

void TPictavoView::StartPlayTimer()
{
    StopPlayTimer();
    if (!playing_)
        return;
    const int delay = HasIO() ? FramePlayDelay(GetIO().Params) : 0;
    if (delay > 0 && HasParentWindow())
        playTimer_->start(delay);
}

void TPictavoView::StopPlayTimer()
{
    playTimer_->stop();
}

void TPictavoView::PlayNextFrame()
{
    StopPlayTimer();
    TPictavoIO& io = GetIO();
    const TPVFramePlayer::TPVFrameStep step = framePlayer_.Advance(io);
    if (step != TPVFramePlayer::TPVFrameStep::Failed) {
        Update();
        ImageChange();
    }
    if (step == TPVFramePlayer::TPVFrameStep::First && !PlayLoop) {
        SetPlaying(false);
        return;
    }
    if (!io.Aborting())
        StartPlayTimer();
}

// ---- The transition engine's events

// The engine raises them without a sender; the view's handlers get the view. The engine's own handler is the
// wrapper, so the getters hand back one that calls it.

void TPictavoView::SetOnTransitionStop(ViewNotifyEvent handler)
{
    CreateTransitionEffects().SetOnStop(handler ? [this, handler] { handler(*this); } : std::function<void()>());
}

TPictavoView::ViewNotifyEvent TPictavoView::GetOnTransitionStop()
{
    const std::function<void()> stop = transitions_ ? transitions_->OnStop() : nullptr;
    return stop ? [stop](TPictavoView&) { stop(); } : ViewNotifyEvent();
}

void TPictavoView::SetOnTransitionStep(TransitionStepEvent handler)
{
    CreateTransitionEffects().SetOnStep(handler ? [this, handler](int step) { handler(*this, step); }
                                                : TPVTransitions::StepEvent());
}

TPictavoView::TransitionStepEvent TPictavoView::GetOnTransitionStep()
{
    const TPVTransitions::StepEvent step = transitions_ ? transitions_->OnStep() : nullptr;
    return step ? [step](TPictavoView&, int n) { step(n); } : TransitionStepEvent();
}

void TPictavoView::SetOnTransitionPaint(TransitionPaintEvent handler)
{
    CreateTransitionEffects().SetOnPaint(
        handler
            ? [this, handler](TPVBitmap& bitmap, int transition, int step) { handler(*this, bitmap, transition, step); }
            : TPVTransitions::PaintEvent());
}

TPictavoView::TransitionPaintEvent TPictavoView::GetOnTransitionPaint()
{
    const TPVTransitions::PaintEvent paint = transitions_ ? transitions_->OnPaint() : nullptr;
    return paint ? [paint](TPictavoView&, TPVBitmap& bitmap, int transition,
                           int step) { paint(bitmap, transition, step); }
                 : TransitionPaintEvent();
}

// ---- Calls from other threads and media objects

// Each stands for a message that the worker or the media object posts to the view's window; the call runs later on
// the view's thread, after the poster has gone on.

void TPictavoView::PostUpdate()
{
    QMetaObject::invokeMethod(
        this, [this] { Update(); }, Qt::QueuedConnection);
}

void TPictavoView::PostVideoFrame(TPVDirectShow* video)
{
    QMetaObject::invokeMethod(
        this, [this, video] { VideoFrame(video); }, Qt::QueuedConnection);
}

void TPictavoView::PostVideoEvent(TPVDirectShow* video)
{
    QMetaObject::invokeMethod(
        this, [this, video] { VideoEvent(video); }, Qt::QueuedConnection);
}

void TPictavoView::PostProgress(int percent)
{
    QMetaObject::invokeMethod(
        this,
        [this, percent] {
            if (const TPVProgressEvent handler = GetOnProgress())
                handler(this, percent);
        },
        Qt::QueuedConnection);
}

void TPictavoView::PostFinishWork()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (const std::function<void()> handler = GetOnFinishWork())
                handler();
        },
        Qt::QueuedConnection);
}

void TPictavoView::PostMediaNotify(void* mediaObject, int type)
{
    QMetaObject::invokeMethod(
        this,
        [this, mediaObject, type] {
            if (mediaObject && OnMediaFoundationNotify)
                OnMediaFoundationNotify(*this, mediaObject, static_cast<TPVMediaFountationNotifyType>(type & 0xFF));
        },
        Qt::QueuedConnection);
}

void TPictavoView::VideoFrame(TPVDirectShow* video)
{
    if (!video)
        return;
    video->NewFrameNotify = false;
    if (video->HasGraph() && OnDShowNewFrame)
        OnDShowNewFrame(*this);
    video->NewFrameNotify = true;
}

void TPictavoView::VideoEvent(TPVDirectShow* video)
{
    if (!video || !video->HasGraph())
        return;
    if (OnDShowEvent) {
        OnDShowEvent(*this);
        return;
    }
    int code = 0;
    if (video->GetNextEvent(code) && code == 1)
        video->EndOfStream = true;
}

void TPictavoView::PaintVideo(QPainter& painter)
{
    // A video object that draws into the view's window repaints its picture there; none does in this build.
    if (!HasIO())
        return;
    TPVDirectShow& video = GetIO().DShow;
    if (video.RenderToWindow && video.HasGraph() && video.GetGraphState() != 0)
        video.RepaintVideo(viewport()->winId(), &painter);
}
