#pragma once

#include "imaging/bitmap.h"
#include "imaging/library_context.h"
#include "imaging/transition_engine.h"

#include <cstdint>
#include <cstring>
#include <functional>

// One transition of a drawn effect between a black source and a white target, stepped by hand at chosen
// percentages, so that a test can read the frame of each step.
class TransitionRun {
public:
    static constexpr std::uint8_t kSource = 0;
    static constexpr std::uint8_t kTarget = 255;

    TransitionRun(TPVTransitionType type, int width, int height, std::uint8_t source = kSource)
    {
        sourceBitmap_.Allocate(width, height, pv24RGB);
        sourceBitmap_.Fill(0);
        targetBitmap_.Allocate(width, height, pv24RGB);
        targetBitmap_.Fill(0);
        TPVTransitionStart start;
        start.Transition = type;
        start.Source = &sourceBitmap_;
        start.Target = &targetBitmap_;
        start.FrameSize = QSize(width, height);
        started_ = engine.Start(start);
        Fill(engine.Source, source);
        Fill(engine.Target, kTarget);
        engine.Frame.CopyFrom(engine.Source);
    }
    ~TransitionRun() { engine.Stop(); }

    bool Started() const { return started_; }

    /// Draws the step of a percentage onto the frame kept from the steps before.
    void StepAt(int percent)
    {
        engine.Percent = percent;
        engine.Step = percent * 1024 / 100;
        TransitionRoutine(engine.Transition)(engine);
        engine.Frame.EndPainting();
    }
    /// Starts the frame again from the source, as after a rebuild.
    void ResetFrame() { engine.Frame.CopyFrom(engine.Source); }

    /// The blue byte of a frame pixel: kTarget where the target shows.
    std::uint8_t At(int x, int y) const { return engine.Frame.Row(y)[x * 3]; }
    bool Shown(int x, int y) const { return At(x, y) == kTarget; }
    int CountWhere(const std::function<bool(std::uint8_t)>& test) const
    {
        int n = 0;
        for (int y = 0; y < engine.FrameHeight; ++y)
            for (int x = 0; x < engine.FrameWidth; ++x)
                n += test(At(x, y)) ? 1 : 0;
        return n;
    }
    int ShownCount() const
    {
        return CountWhere([](std::uint8_t v) { return v == kTarget; });
    }
    int Pixels() const { return engine.FrameWidth * engine.FrameHeight; }
    /// Every pixel of the frame by rows: for comparing two frames.
    std::vector<std::uint8_t> Pixels24() const
    {
        std::vector<std::uint8_t> all;
        for (int y = 0; y < engine.FrameHeight; ++y)
            all.insert(all.end(), engine.Frame.Row(y), engine.Frame.Row(y) + engine.FrameWidth * 3);
        return all;
    }

    TPVTransitionEffects engine;

private:
    static void Fill(TPVTransitionPicture& picture, std::uint8_t value)
    {
        for (int y = 0; y < picture.Height(); ++y)
            std::memset(picture.Row(y), value, static_cast<std::size_t>(picture.Width()) * 3);
    }

    TPVBitmap sourceBitmap_;
    TPVBitmap targetBitmap_;
    bool started_ = false;
};

/// A library context of its own, with the effects' alternative drawing on or off and the other settings at their
/// defaults, for the life of the scope; the pictures made inside it go before it.
class AlternateTransitionsScope {
public:
    explicit AlternateTransitionsScope(bool on) { library_.Settings().AlternateTransitions = on; }

private:
    TPVLibraryContext library_;
};
