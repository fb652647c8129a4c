#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/transition_helpers.h"
#include "imaging/transition_picture.h"
#include "imaging/transition_types.h"
#include "imaging/view_transitions.h"

#include <QImage>
#include <QSize>
#include <QTimer>

#include <array>
#include <cstdint>
#include <optional>

class QPainter;
class TPVBitmap;
class TPVTransitionEffects;

// The transition engine: it animates the change from a source picture to a target picture on a view. A timer of
// 1 ms advances the progress Step from 0 to 1024 over Duration milliseconds; at every tick the engine builds the
// frame of the current Step with one of the effects and asks its view to show it. The duration alone decides the end,
// so the number of frames follows the machine.
//
// An effect is a routine of its family (blends and wipes, page flips and cubes, pan and zoom, expands and pushes,
// bars and boxes, diagonals and sweeps, shapes and words) that draws into Frame from Source and Target. The frame is
// not cleared between steps: an effect that reveals the target through a growing shape adds to the previous step's
// drawing, and the pushes move the previous frame's content. The drawn effects (all but the engine's own steps, see
// IsEngineStep) get a frame that starts as a copy of the source at Step 0 and after RedrawAll, and are called only
// from Step 1 on, with Percent set.
//
// The state that the effects keep across steps (EffectRestart, RandomOrder, the pacman's mouth, the generator) is the
// engine's own, so that two engines never disturb each other and one transition always gives the same frames.

/// What the engine asks of the view that shows it. The view shows ShownFrame while the transition runs.
class TPVTransitionHost {
public:
    /// The size of the view's drawing area: the size of the pictures of a transition.
    virtual QSize TransitionDrawingSize() = 0;
    /// Takes one level of the view's paint lock: from now on it shows the engine's frame.
    virtual void LockTransitionPaint() = 0;
    /// Releases that level without repainting; the view keeps showing lastFrame (the right way up) until it
    /// repaints itself.
    virtual void UnlockTransitionPaint(const QImage& lastFrame) = 0;
    /// Repaints the view from its own picture.
    virtual void UpdateAfterTransition() = 0;
    /// A new frame is ready: the view asks to be painted (it must not paint at once).
    virtual void ShowTransitionFrame() = 0;
    /// Paints the view's background over the whole of a frame, as the view would around a picture. False when the
    /// view has no background of its own; the engine then fills the frame with Background.
    virtual bool PaintTransitionBackground(TPVTransitionPicture& frame) = 0;

protected:
    ~TPVTransitionHost() = default;
};

/// How a transition starts. Source and Target are drawn into the engine's pictures at the frame size, scaled when
/// their size differs; for pvttPanZoom only PanZoomBitmap is read.
struct TPVTransitionStart {
    TPVTransitionType Transition = pvttNone;
    TPVBitmap* Source = nullptr;
    TPVBitmap* Target = nullptr;
    int Duration = 1000;  ///< Milliseconds.
    TPVTransitionTiming Timing = pvtiLinear;
    TColor Background = 0;
    bool UpdateOnStop = false;
    /// The frame size; empty takes the view's drawing size, or without a view the source's size.
    QSize FrameSize;
    TPVBitmap* PanZoomBitmap = nullptr;  ///< Not owned; must outlive the transition.
    TPVTransitionRect PanZoomStart;
    TPVTransitionRect PanZoomEnd;
};

/// A family's drawing routine for one step of the engine's Transition.
using TPVTransitionRoutine = void (*)(TPVTransitionEffects& engine);
/// The routine of an effect, or null for pvttNone and values that have none.
TPVTransitionRoutine TransitionRoutine(TPVTransitionType type);
/// Whether the engine runs the effect as its own step over the full progress (cross dissolve, fades, wipes, slides,
/// random points and boxes, soft wipes, page flips, cubes, pan and zoom) rather than as a drawn step of whole
/// percentages on a frame kept from the source.
bool IsEngineStep(TPVTransitionType type);

/// Counts the passes of one loop of an effect over shapes, rows or cells, so that the tests can hold every loop to
/// the frame's pixels: an effect whose step came from a division of a tiny frame's size would otherwise loop on.
class TPVLoopCount {
public:
    explicit TPVLoopCount(TPVTransitionEffects& engine) : engine_(engine) {}
    ~TPVLoopCount();
    TPVLoopCount(const TPVLoopCount&) = delete;
    TPVLoopCount& operator=(const TPVLoopCount&) = delete;
    void Pass() { ++passes_; }

private:
    TPVTransitionEffects& engine_;
    std::int64_t passes_ = 0;
};

class TPVTransitionEffects final : public TPVTransitions {
public:
    /// An engine for a view, or for none (tests and the benchmark: Stop then raises no event).
    explicit TPVTransitionEffects(TPVTransitionHost* view = nullptr);
    ~TPVTransitionEffects() override;
    TPVTransitionEffects(const TPVTransitionEffects&) = delete;
    TPVTransitionEffects& operator=(const TPVTransitionEffects&) = delete;

    // ---- Running ----
    /// Starts a transition: sizes and fills the three pictures, Step 0, RedrawAll, FrameCount 0, StartTick now,
    /// locks the view's painting and starts the timer. False, with nothing changed, for pvttNone or a value outside
    /// the effects, a running transition, a missing picture or an empty size.
    bool Start(const TPVTransitionStart& start);
    bool Running() override { return running_; }
    /// Ends a running transition: the timer stops, the pictures shrink to 1 × 1, the view's lock is released (and the
    /// view updated when UpdateOnStop is set) and OnTransitionStop is raised. Nothing on an idle engine or with
    /// pvttNone.
    void Stop() override;
    /// One step (the timer's handler): raises OnStep, paints the frame of Step, raises OnPaint, ends the transition
    /// once Duration has passed, and computes the next Step from the time passed. A step that throws from the timer
    /// ends the transition.
    void TimerTick();
    /// Builds the frame of the current Step. Throws std::logic_error "Unknown Transition!" for a value without a
    /// routine.
    void PaintFrame();
    /// What the view shows now: the frame, or the target after the end copy.
    const TPVTransitionPicture& ShownFrame() const { return *shown_; }
    /// Draws ShownFrame at (0, 0) of the painter, unscaled.
    void DrawShownFrame(QPainter& painter) const;
    /// The progress at a fraction of the duration (0 to 1 and beyond) by a timing, at most 1024.
    static int ProgressAt(double t, TPVTransitionTiming timing);

    // ---- Events (their sender is the view) ----
    void SetOnStop(std::function<void()> handler) override { onStop_ = std::move(handler); }
    std::function<void()> OnStop() const override { return onStop_; }
    void SetOnStep(StepEvent handler) override { onStep_ = std::move(handler); }
    StepEvent OnStep() const override { return onStep_; }
    void SetOnPaint(PaintEvent handler) override { onPaint_ = std::move(handler); }
    PaintEvent OnPaint() const override { return onPaint_; }

    // ---- The state every effect reads ----
    TPVTransitionPicture Source;  ///< The picture at progress 0.
    TPVTransitionPicture Target;  ///< The picture at progress 1024.
    TPVTransitionPicture Frame;   ///< The working frame the effects draw into.
    int FrameWidth = 1;
    int FrameHeight = 1;
    TPVTransitionType Transition = pvttNone;
    int Step = 0;            ///< Progress of the current step, 0 to 1024.
    int Percent = 0;         ///< Step × 100 / 1024 rounded (halves to even): a drawn effect's progress, 0 to 100.
    bool RedrawAll = false;  ///< This step rebuilds the frame from the source first; cleared after every step.
    int DrawnCount = 0;      ///< Random points or boxes placed so far.
    int Duration = 1000;
    std::uint32_t StartTick = 0;
    TPVTransitionTiming Timing = pvtiLinear;
    bool UpdateOnStop = false;
    TColor Background = 0;
    int FrameCount = 0;  ///< Steps painted.
    /// A number fixed for the length of one transition, for the effects that seed from a picture's identity.
    std::uint32_t BitmapHandle = 0;

    // Pan and zoom
    TPVBitmap* PanZoomBitmap = nullptr;
    TPVTransitionRect PanZoomStart;
    TPVTransitionRect PanZoomEnd;
    /// Smallest and largest left edge, top edge, bottom edge and right edge drawn so far, in this order.
    std::array<int, 8> PanZoomShown{};

    // Kept across the steps of one transition
    /// Cleared whenever a step rebuilds the frame from the source; an effect that keeps state across steps rebuilds
    /// it when it finds this clear, then sets it.
    bool EffectRestart = false;
    TPVRandomOrder RandomOrder;
    int PacmanMouth = 0;          ///< Mouth picture 0 to 3.
    std::int64_t PacmanTick = 0;  ///< The tick count of its last change.
    TPVTransitionRandom Random;

    /// The most passes one loop of this step made (see TPVLoopCount); PaintFrame clears it.
    std::int64_t MostLoopPasses = 0;

    /// The frame as the rectangle the drawn effects get: (0, 0, FrameWidth, FrameHeight).
    TPVTransitionRect FrameRect() const { return {0, 0, FrameWidth, FrameHeight}; }
    /// The view's background over the whole frame (the view's own, or Background).
    void PaintViewBackground();
    TPVTransitionHost* View() const { return view_; }

private:
    void DrawMaskedStep();
    void FinishTick(std::uint32_t elapsed);
    void ShrinkPictures();

    TPVTransitionHost* view_;
    QTimer timer_;
    bool running_ = false;
    const TPVTransitionPicture* shown_ = &Frame;
    std::function<void()> onStop_;
    StepEvent onStep_;
    PaintEvent onPaint_;
};
