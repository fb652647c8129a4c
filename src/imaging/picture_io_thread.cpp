/*
 * One worker loop takes reads from a queue under a mutex and runs them with the mutex released, so
 * a read may itself call Run. A single condition variable serves both sides: it wakes the worker
 * for a new read or a stop, and wakes the callers that wait for the queue to empty. The worker
 * holds its own reference to the shared state, which therefore outlives the object after a detach.
 */
#include "imaging/picture_io_thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>

struct TPVReadThread::State {
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<std::function<void()>> Queue;
    bool Running = false;
    bool Stop = false;
};

TPVReadThread::TPVReadThread() : state_(std::make_shared<State>())
{
    thread_ = std::thread([state = state_] {
        std::unique_lock lock(state->Lock);
        for (;;) {
            state->Changed.wait(lock, [&] { return state->Stop || !state->Queue.empty(); });
            if (state->Stop)
                return;
            std::function<void()> read = std::move(state->Queue.front());
            state->Queue.pop_front();
            state->Running = true;
            lock.unlock();
            read();
            // Destroyed before Running drops and while the lock is free, so that whatever the read
            // captured is gone once WaitIdle returns.
            read = nullptr;
            lock.lock();
            state->Running = false;
            state->Changed.notify_all();
        }
    });
    id_ = thread_.get_id();
}

TPVReadThread::~TPVReadThread()
{
    {
        const std::lock_guard lock(state_->Lock);
        state_->Stop = true;
        state_->Queue.clear();
    }
    state_->Changed.notify_all();
    // A thread cannot join itself, so a destructor running inside a read detaches instead.
    if (IsCurrent())
        thread_.detach();
    else
        thread_.join();
}

void TPVReadThread::Run(std::function<void()> read)
{
    std::unique_lock lock(state_->Lock);
    if (!IsCurrent())
        state_->Changed.wait(lock, [&] { return !state_->Running && state_->Queue.empty(); });
    state_->Queue.push_back(std::move(read));
    state_->Changed.notify_all();
}

void TPVReadThread::WaitIdle()
{
    if (IsCurrent())
        return;
    std::unique_lock lock(state_->Lock);
    state_->Changed.wait(lock, [&] { return !state_->Running && state_->Queue.empty(); });
}
