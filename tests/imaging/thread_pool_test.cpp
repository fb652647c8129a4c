/*
 * Checks that pooled workers run side by side away from the calling thread, that both WaitAll and
 * the pool's destruction wait for them, and that an exception thrown by the work comes out of
 * WaitAll. Workers count through atomics or under the rendezvous's mutex, and the tests read the
 * counts after the pool has been waited for.
 */
#include "imaging/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

/// Workers that all wait until each of them has started: they finish only when they really run side by side.
struct Rendezvous {
    explicit Rendezvous(int count) : Expected(count) {}

    bool Arrive()
    {
        std::unique_lock lock(Mutex);
        ++Arrived;
        Changed.notify_all();
        // The wait lets go of the mutex so that the others can arrive, and tests the predicate
        // first, so the last of 4 returns at once. If workers ran one after another, the first
        // would give false after 10 s instead of hanging.
        return Changed.wait_for(lock, 10s, [this] { return Arrived >= Expected; });
    }

    std::mutex Mutex;
    std::condition_variable Changed;
    int Expected;
    int Arrived = 0;
};

TEST(ThreadPool, RunsEveryWorkerOnItsOwnThreadAtOnceAndWaitsForAll)
{
    constexpr int kWorkers = 4;
    Rendezvous rendezvous(kWorkers);
    std::atomic<int> met{0};
    std::atomic<int> offMainThread{0};
    const auto mainThread = std::this_thread::get_id();
    // Declared after the objects the workers refer to, so it is destroyed before them.
    TPVThreadPool pool;
    for (int i = 0; i < kWorkers; ++i) {
        auto worker = std::make_unique<TPVWorkerThread>([&] {
            met += rendezvous.Arrive() ? 1 : 0;
            offMainThread += std::this_thread::get_id() != mainThread ? 1 : 0;
        });
        pool.Add(std::move(worker));
    }
    EXPECT_EQ(pool.Count(), kWorkers);
    pool.WaitAll();
    EXPECT_EQ(pool.Count(), 0);
    EXPECT_EQ(met, kWorkers);
    EXPECT_EQ(offMainThread, kWorkers);
}

TEST(ThreadPool, FreeingThePoolWaitsForWorkStillRunning)
{
    std::atomic<int> finished{0};
    {
        TPVThreadPool pool;
        for (int i = 0; i < 3; ++i)
            pool.Add(std::make_unique<TPVWorkerThread>([&finished, i] {
                // Sleeps of 60, 40 and 20 ms: the worker added first finishes last.
                std::this_thread::sleep_for(std::chrono::milliseconds(20 * (3 - i)));
                ++finished;
            }));
    }
    EXPECT_EQ(finished, 3);
}

TEST(ThreadPool, WorkThatThrowsIsReportedAfterEveryWorkerHasFinished)
{
    std::atomic<int> finished{0};
    TPVThreadPool pool;
    pool.Add(std::make_unique<TPVWorkerThread>([] { throw std::runtime_error("first share failed"); }));
    pool.Add(std::make_unique<TPVWorkerThread>([&] {
        std::this_thread::sleep_for(30ms);
        ++finished;
    }));
    pool.Add(std::make_unique<TPVWorkerThread>([] { throw std::logic_error("third share failed"); }));
    try {
        pool.WaitAll();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        // The third worker throws too, perhaps earlier in time; the error of the worker added
        // first is expected.
        EXPECT_STREQ(error.what(), "first share failed");
    }
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(pool.Count(), 0);
    // The error was handed out once, so a second wait on the empty pool must not throw.
    pool.WaitAll();

    // A thread that was never started waits for nothing, and its work never runs.
    bool ran = false;
    {
        TPVWorkerThread idle([&] { ran = true; });
        idle.WaitFor();
    }
    EXPECT_FALSE(ran);
}

}  // namespace
