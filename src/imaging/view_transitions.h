#pragma once

#include <functional>

class TPVBitmap;

// What an image view asks of the transition engine that plays an effect from one picture to the next on it
// (TPVTransitionEffects, imaging/transition_engine.h). A view makes its engine on first need and stops a running
// effect when its picture is cleared, its size changes or it is freed.
class TPVTransitions {
public:
    virtual ~TPVTransitions() = default;

    /// Whether an effect is being played.
    virtual bool Running() = 0;
    /// Ends the effect at once.
    virtual void Stop() = 0;

    // The events the application sets on the view, which the engine keeps and raises; empty ones are not called.
    using StepEvent = std::function<void(int step)>;
    using PaintEvent = std::function<void(TPVBitmap& bitmap, int transition, int step)>;
    /// The effect has ended.
    virtual void SetOnStop(std::function<void()> handler) = 0;
    virtual std::function<void()> OnStop() const = 0;
    /// A step of the effect has been shown.
    virtual void SetOnStep(StepEvent handler) = 0;
    virtual StepEvent OnStep() const = 0;
    /// The picture of a step, to be drawn on before it is shown.
    virtual void SetOnPaint(PaintEvent handler) = 0;
    virtual PaintEvent OnPaint() const = 0;
};
