#pragma once

#include "imaging/bitmap.h"
#include "imaging/progress_event.h"

#include <cmath>
#include <cstdint>
#include <utility>

// Small pieces that every resampler shares: progress that is reported only when it is wanted, the access modes a
// resampler declares for the pictures it reads and writes, and the truncations the scale rules are written in.

/// Truncates towards zero, in the extended precision the scale rules are computed in.
inline long long TruncExtended(long double value)
{
    return static_cast<long long>(std::trunc(value));
}

/// Calls the event with the sender when it is set; with onlyChanges, only when the value differs from the last one.
class ProgressReporter {
public:
    ProgressReporter(const TPVProgressEvent& event, TPictavoProc* sender, bool onlyChanges)
        : event_(event), sender_(sender), onlyChanges_(onlyChanges)
    {
    }
    bool Wanted() const { return static_cast<bool>(event_); }
    void Report(long long percent)
    {
        if (!event_ || (onlyChanges_ && percent == last_))
            return;
        last_ = percent;
        event_(sender_, static_cast<int>(percent));
    }

private:
    const TPVProgressEvent& event_;
    TPictavoProc* sender_;
    bool onlyChanges_;
    long long last_ = -1;
};

/// Declares the source read-only and the target write-only for its lifetime, then gives both their modes back.
class ResampleAccess {
public:
    ResampleAccess(TPVBaseBitmap& source, TPVBaseBitmap& target)
        : source_(source), target_(target), sourceAccess_(source.Access), targetAccess_(target.Access)
    {
        source.Access = kAccessRead;
        target.Access = kAccessWrite;
    }
    ~ResampleAccess()
    {
        source_.Access = sourceAccess_;
        target_.Access = targetAccess_;
    }
    ResampleAccess(const ResampleAccess&) = delete;
    ResampleAccess& operator=(const ResampleAccess&) = delete;

private:
    TPVBaseBitmap& source_;
    TPVBaseBitmap& target_;
    TPVAccess sourceAccess_;
    TPVAccess targetAccess_;
};

/// Gives a picture that a resampler overwrites whole another pixel format of the same size, keeping its alpha
/// channel. Its old pixels are not converted, since none of them survives. False when the storage cannot be had.
inline bool ReformatForOverwrite(TPVBitmap& bitmap, TPVPixelFormat format)
{
    if (bitmap.GetPixelFormat() == format)
        return true;
    auto alpha = bitmap.SetAlphaChannelObject(nullptr);
    const bool allocated = bitmap.Allocate(bitmap.GetWidth(), bitmap.GetHeight(), format);
    bitmap.SetAlphaChannelObject(std::move(alpha));
    return allocated;
}

/// Whether bit x of a one-bit row is set.
inline bool RowBit(const std::uint8_t* row, int x)
{
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}
