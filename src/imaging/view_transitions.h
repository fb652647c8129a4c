#pragma once

// What an image view asks of the transition engine that plays an effect from one picture to the next on it. A view
// makes its engine on first need, through the maker its program gives it, and stops a running effect when its
// picture is cleared, its size changes or it is freed. A view without a maker has no engine, and no effect starts.
class TPVTransitions {
public:
    virtual ~TPVTransitions() = default;

    /// Whether an effect is being played.
    virtual bool Running() = 0;
    /// Ends the effect at once, showing the final picture.
    virtual void Stop() = 0;
};
