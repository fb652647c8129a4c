/*
 * Runs one transition at a time from a timer: Start scales the pictures to a common size and
 * resets the state, each tick paints and shows a frame, and Stop hands the last image back to the
 * view. A frame is painted with the Step that FinishTick worked out at the end of the tick before,
 * so the first one has Step 0. Progress runs from 0 to 1024 and comes from the clock, so slow
 * drawing skips steps and does not lengthen the transition.
 */
#include "imaging/transition_engine.h"

#include "imaging/bitmap.h"
#include "imaging/number_helpers.h"
#include "platform/clock.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

std::uint32_t NowTick()
{
    // Cut to 32 bits, the tick may wrap during a transition; the unsigned difference from
    // StartTick stays right. From 0xFFFFFFF0 to 0x10 it is 32.
    return static_cast<std::uint32_t>(TickCount());
}

// Draws a picture of any format into a 24-bit transition picture, scaled to its size.
void FillPicture(TPVTransitionPicture& picture, TPVBitmap& from)
{
    from.DrawToPVBitmap(picture.Bitmap(), 0, 0, picture.Width(), picture.Height(), 0, 0, from.GetWidth(),
                        from.GetHeight());
}

}  // namespace

TPVLoopCount::~TPVLoopCount()
{
    // PaintFrame sets the maximum to 0 first, so after a frame it holds the largest count of a
    // single counter, not their sum.
    engine_.MostLoopPasses = std::max(engine_.MostLoopPasses, passes_);
}

TPVTransitionEffects::TPVTransitionEffects(TPVTransitionHost* view) : view_(view)
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // A failing step would fail again at every tick, and nothing may leave the event loop: the transition ends.
        try {
            TimerTick();
        } catch (const std::exception&) {
            timer_.stop();
            Stop();
        }
    });
}

TPVTransitionEffects::~TPVTransitionEffects()
{
    timer_.stop();
}

bool TPVTransitionEffects::Start(const TPVTransitionStart& start)
{
    if (running_ || start.Transition < 1 || start.Transition > pvttPanZoom)
        return false;
    const bool panZoom = start.Transition == pvttPanZoom;
    if (panZoom ? !start.PanZoomBitmap || start.PanZoomBitmap->GetWidth() <= 0 || start.PanZoomBitmap->GetHeight() <= 0
                : !start.Source || !start.Target)
        return false;
    // The first size that is not empty wins: the caller's, the view's, then that of the source or
    // pan-zoom picture.
    QSize size = start.FrameSize;
    if (size.isEmpty() && view_)
        size = view_->TransitionDrawingSize();
    if (size.isEmpty() && !panZoom)
        size = QSize(start.Source->GetWidth(), start.Source->GetHeight());
    if (size.isEmpty() && panZoom)
        size = QSize(start.PanZoomBitmap->GetWidth(), start.PanZoomBitmap->GetHeight());
    if (size.isEmpty())
        return false;
    if (!Source.Resize(size.width(), size.height()) || !Target.Resize(size.width(), size.height()) ||
        !Frame.Resize(size.width(), size.height())) {
        ShrinkPictures();
        return false;
    }
    if (!panZoom) {
        FillPicture(Source, *start.Source);
        FillPicture(Target, *start.Target);
    }
    FrameWidth = size.width();
    FrameHeight = size.height();
    Transition = start.Transition;
    Duration = start.Duration;
    Timing = start.Timing;
    Background = start.Background;
    UpdateOnStop = start.UpdateOnStop;
    PanZoomBitmap = start.PanZoomBitmap;
    PanZoomStart = start.PanZoomStart;
    PanZoomEnd = start.PanZoomEnd;
    PanZoomShown = {};
    Step = 0;
    Percent = 0;
    DrawnCount = 0;
    FrameCount = 0;
    RedrawAll = true;
    EffectRestart = false;
    PacmanMouth = 0;
    PacmanTick = 0;
    ++BitmapHandle;
    shown_ = &Frame;
    StartTick = NowTick();
    // Nothing can refuse the start from here on, so the lock is taken only for a transition that
    // Stop will later unlock.
    if (view_)
        view_->LockTransitionPaint();
    running_ = true;
    timer_.start();
    return true;
}

void TPVTransitionEffects::Stop()
{
    if (!running_ || Transition == pvttNone)
        return;
    timer_.stop();
    running_ = false;
    // The image must be taken before ShrinkPictures, which cuts the pictures to 1 by 1 and points
    // shown_ back at Frame.
    const QImage last = shown_->ToImage();
    ShrinkPictures();
    if (!view_)
        return;
    view_->UnlockTransitionPaint(last);
    if (UpdateOnStop)
        view_->UpdateAfterTransition();
    if (onStop_)
        onStop_();
}

void TPVTransitionEffects::ShrinkPictures()
{
    Source.Resize(1, 1);
    Target.Resize(1, 1);
    Frame.Resize(1, 1);
    shown_ = &Frame;
}

int TPVTransitionEffects::ProgressAt(double t, TPVTransitionTiming timing)
{
    double value = 0;
    switch (timing) {
    case pvtiLinear: value = t * 1024; break;
    // This curve does not span the full range: t = 0 gives 6 and t = 1 gives 1003.
    case pvtiExponential: value = std::exp(t * 5 - 2.718) / 10 * 1024; break;
    // For a 1000 ms transition, 6 ms still gives 0, 7 ms gives 12 and 500 ms gives 886; at t = 1
    // the value is about 1028 and is capped.
    case pvtiLogarithmic:
        // ln 0 has no value, and the curve is below 0 for the first moments: those give 0.
        value = t > 0 ? (std::log(t * 10) + 2.718) / 5 * 1024 : 0;
        break;
    }
    // Written as a negation so that a NaN also gives 0 and never reaches the cast to int.
    if (!(value > 0))
        return 0;
    return value >= 1024 ? 1024 : static_cast<int>(value);
}

void TPVTransitionEffects::TimerTick()
{
    if (!running_)
        return;
    if (onStep_)
        onStep_(Step);
    ++FrameCount;
    PaintFrame();
    if (view_)
        view_->ShowTransitionFrame();
    if (onPaint_)
        onPaint_(Frame.Bitmap(), Transition, Step);
    FinishTick(NowTick() - StartTick);
}

void TPVTransitionEffects::FinishTick(std::uint32_t elapsed)
{
    // Compared in 64 bits, so a zero or negative Duration ends the transition at its first tick.
    if (static_cast<std::int64_t>(elapsed) >= Duration) {
        if (UpdateOnStop && Transition != pvttPanZoom) {
            // Stop takes its last image from shown_, so this makes the transition end on the exact
            // target whatever the last Step was. Pan and zoom is left out because its Target was
            // never filled.
            shown_ = &Target;
            if (view_)
                view_->ShowTransitionFrame();
            if (onPaint_)
                onPaint_(Target.Bitmap(), Transition, 1024);
        }
        Stop();
    }
    const double t = Duration > 0 ? static_cast<double>(elapsed) / Duration : 1.0;
    Step = ProgressAt(t, Timing);
    RedrawAll = false;
}

void TPVTransitionEffects::PaintFrame()
{
    MostLoopPasses = 0;
    if (IsEngineStep(Transition)) {
        const TPVTransitionRoutine routine = TransitionRoutine(Transition);
        if (!routine)
            throw std::logic_error("Unknown Transition!");
        routine(*this);
    } else {
        DrawMaskedStep();
    }
    Frame.EndPainting();
}

void TPVTransitionEffects::DrawMaskedStep()
{
    // RedrawAll is true only for the first tick after Start, as FinishTick clears it.
    if (Step == 0 || RedrawAll) {
        Frame.CopyFrom(Source);
        EffectRestart = false;
    }
    if (Step < 1)
        return;
    const TPVTransitionRoutine routine = TransitionRoutine(Transition);
    if (!routine)
        throw std::logic_error("Unknown Transition!");
    // Step 512 gives 50 and 1024 gives 100; several neighbouring steps share one percentage.
    Percent = static_cast<int>(Round(Step * 100.0 / 1024));
    routine(*this);
}

void TPVTransitionEffects::DrawShownFrame(QPainter& painter) const
{
    shown_->DrawTo(painter);
}

void TPVTransitionEffects::PaintViewBackground()
{
    Frame.EndPainting();
    // The view may paint its own background into the frame; the plain colour is used when there is
    // no view or it answers false.
    if (view_ && view_->PaintTransitionBackground(Frame))
        return;
    Frame.FillRect(QRect(0, 0, FrameWidth, FrameHeight), Background);
}
