#include "imaging/row_bands.h"

#include "imaging/bitmap.h"
#include "imaging/processor_cores.h"
#include "imaging/resampling_support.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Helper threads that wait for bands of rows, started when first needed and kept for the life of the process, so that
// a call does not pay for starting threads; a short conversion of a large picture would spend much of its time on
// that. One call at a time has them: a call made while they are busy (from another thread, or from inside a band)
// starts threads of its own instead.
class BandHelpers {
public:
    static BandHelpers& Get()
    {
        // Never destroyed: the helpers wait until the process ends.
        static BandHelpers* helpers = new BandHelpers;
        return *helpers;
    }

    // Runs band(b) for b in 0 .. bands - 1 on threads - 1 helpers and on the calling thread, which starts with band 0,
    // each band taken by the first thread free; returns when all are done, and raises again an exception of a band.
    // False, with nothing run, when the helpers are busy.
    bool TryRun(int threads, int bands, const std::function<void(int)>& band)
    {
        Job job{.band = &band, .bands = bands};
        {
            const std::lock_guard lock(mutex_);
            if (current_)
                return false;
            while (static_cast<int>(threads_.size()) < threads - 1)
                threads_.emplace_back([this] { Serve(); });
            current_ = &job;
            ++generation_;
        }
        wake_.notify_all();
        try {
            band(0);
        } catch (...) {
            job.Fail();
        }
        job.Claim();
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return job.finished == bands && job.users == 0; });
        current_ = nullptr;
        lock.unlock();
        if (job.failure)
            std::rethrow_exception(job.failure);
        return true;
    }

private:
    struct Job {
        const std::function<void(int)>* band;
        int bands;
        std::atomic<int> next{1};
        // Under the helpers' lock: the bands done (band 0 counts as done from the start) and the helpers inside.
        int finished = 1;
        int users = 0;
        std::mutex failureMutex;
        std::exception_ptr failure;

        void Fail()
        {
            const std::lock_guard lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
        }
        // Runs bands until none is left to take.
        void Claim();
    };

    void Finished(Job& job, int count, bool leaving)
    {
        {
            const std::lock_guard lock(mutex_);
            job.finished += count;
            if (leaving)
                --job.users;
        }
        done_.notify_all();
    }

    void Serve()
    {
        std::uint64_t seen = 0;
        for (;;) {
            Job* job = nullptr;
            // Calls often come one after another (a filter's passes, a run of pictures): for a short while a helper
            // watches for the next one before it sleeps, which saves waking it.
            const auto watchEnd = std::chrono::steady_clock::now() + kWatch;
            for (int turn = 0; generation_.load(std::memory_order_relaxed) == seen; ++turn)
                if (turn % 64 == 63 && std::chrono::steady_clock::now() > watchEnd)
                    break;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return generation_ != seen && current_; });
                seen = generation_;
                job = current_;
                ++job->users;
            }
            int done = 0;
            for (int b = job->next.fetch_add(1); b < job->bands; b = job->next.fetch_add(1), ++done) {
                try {
                    (*job->band)(b);
                } catch (...) {
                    job->Fail();
                }
            }
            Finished(*job, done, true);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> threads_;
    Job* current_ = nullptr;
    // Changed under the lock, read without it while watching.
    std::atomic<std::uint64_t> generation_ = 0;
    static constexpr std::chrono::microseconds kWatch{200};
};

void BandHelpers::Job::Claim()
{
    int done = 0;
    for (int b = next.fetch_add(1); b < bands; b = next.fetch_add(1), ++done) {
        try {
            (*band)(b);
        } catch (...) {
            Fail();
        }
    }
    BandHelpers::Get().Finished(*this, done, false);
}

// Small enough pieces that the last ones taken leave the other threads little to wait for when one core is held up.
constexpr int kPiecesAShare = 16;

}  // namespace

bool RowsSafeFromThreads(const TPVBitmap& bitmap)
{
    return !bitmap.IsVirtual() && bitmap.Location() != pvFile;
}

void ShareRowsOut(TPVBitmap& source, TPVBitmap& dest, int height, int minimumRows,
                  const std::function<void(int first, int end)>& work)
{
    int bands = 1;
    if (RowsSafeFromThreads(source) && RowsSafeFromThreads(dest)) {
        bands = std::clamp(height / std::max(1, minimumRows), 1, GetProcessorCoreCount());
        for (TPVBitmap* picture : {&source, &dest})
            for (int y = 0; y < picture->GetHeight() && bands > 1; ++y)
                if (!picture->Scanline(y))
                    bands = 1;
    }
    if (bands == 1) {
        work(0, height);
        return;
    }
    // On the helpers, each thread's share is cut into a few pieces taken by whichever thread is free, so that a core
    // that other work holds up leaves its share to the others.
    const int pieces = std::clamp(height / std::max(1, minimumRows), bands, bands * kPiecesAShare);
    const auto piece = [&](int p) {
        work(static_cast<int>(static_cast<std::int64_t>(height) * p / pieces),
             static_cast<int>(static_cast<std::int64_t>(height) * (p + 1) / pieces));
    };
    if (BandHelpers::Get().TryRun(bands, pieces, piece))
        return;
    const auto band = [&](int b) {
        work(static_cast<int>(static_cast<std::int64_t>(height) * b / bands),
             static_cast<int>(static_cast<std::int64_t>(height) * (b + 1) / bands));
    };
    ThreadGroup helpers;
    for (int b = 1; b < bands; ++b)
        helpers.Start([&band, b] { band(b); });
    band(0);
    helpers.Join();
}
