/*
 * Runs each piece of work on its own thread and carries an exception from there to whoever calls
 * WaitAll, by way of a field in the worker.
 */
#include "imaging/thread_pool.h"

#include <utility>

TPVWorkerThread::TPVWorkerThread(std::function<void()> work) : work_(std::move(work)) {}

TPVWorkerThread::~TPVWorkerThread()
{
    WaitFor();
}

void TPVWorkerThread::Start()
{
    if (thread_.joinable())
        return;
    thread_ = std::thread([this] {
        // An exception leaving a thread's function would terminate the program. The join in
        // WaitFor makes the stored one safe to read afterwards.
        try {
            if (work_)
                work_();
        } catch (...) {
            fatalException_ = std::current_exception();
        }
    });
}

void TPVWorkerThread::WaitFor()
{
    if (thread_.joinable())
        thread_.join();
}

TPVThreadPool::~TPVThreadPool()
{
    try {
        WaitAll();
    } catch (...) {
        // Passed on only by an explicit WaitAll; a destructor must not throw.
    }
}

void TPVThreadPool::Add(std::unique_ptr<TPVWorkerThread> thread)
{
    if (!thread)
        return;
    Items.push_back(std::move(thread));
    Items.back()->Start();
}

void TPVThreadPool::WaitAll()
{
    std::exception_ptr first;
    for (auto& thread : Items) {
        thread->WaitFor();
        // Read after the wait and before the reset, which destroys the worker holding it.
        if (!first)
            first = thread->FatalException();
        thread.reset();
    }
    Items.clear();
    if (first)
        std::rethrow_exception(first);
}
