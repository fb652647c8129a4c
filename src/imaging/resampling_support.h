#pragma once

#include "imaging/bitmap.h"
#include "imaging/progress_record.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <exception>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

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
    ProgressReporter(const TPVProgressEvent& event, void* sender, bool onlyChanges)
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
    void* sender_;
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

/// Worker threads that are all joined before the group ends, also when an exception leaves the scope that started
/// them. Join raises again the first exception that a thread raised.
class ThreadGroup {
public:
    ThreadGroup() = default;
    ThreadGroup(const ThreadGroup&) = delete;
    ThreadGroup& operator=(const ThreadGroup&) = delete;
    ~ThreadGroup() { Wait(); }

    template <typename Work>
    void Start(Work work)
    {
        std::exception_ptr& failure = failures_.emplace_back();
        threads_.emplace_back([work = std::move(work), &failure]() mutable {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        });
    }
    void Join()
    {
        Wait();
        for (auto& failure : failures_)
            if (failure)
                std::rethrow_exception(std::exchange(failure, nullptr));
    }

private:
    void Wait()
    {
        for (auto& thread : threads_)
            if (thread.joinable())
                thread.join();
    }

    std::deque<std::exception_ptr> failures_;
    std::vector<std::thread> threads_;
};

/// Work memory straight from the system's zeroed pages: a block costs no clearing pass, and each page is faulted in
/// by the thread that first writes it. Blocks are freed by the same object.
class FreshPagesMemory final : public BitmapMemory {
public:
    FreshPagesMemory() = default;
    FreshPagesMemory(const FreshPagesMemory&) = delete;
    FreshPagesMemory& operator=(const FreshPagesMemory&) = delete;
    ~FreshPagesMemory() override
    {
        for (const auto& [block, size] : sizes_)
            munmap(block, size);
    }
    void* AllocateZeroed(std::size_t size) override
    {
        const std::size_t length = std::max<std::size_t>(size, 1);
        void* block = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            return nullptr;
        sizes_.emplace(block, length);
        return block;
    }
    void Free(void* block) override
    {
        const auto found = sizes_.find(block);
        if (found == sizes_.end())
            return;
        munmap(found->first, found->second);
        sizes_.erase(found);
    }

private:
    std::unordered_map<void*, std::size_t> sizes_;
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
