#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// A group of worker threads that the caller starts and then waits for, for work split by rows. There is no queue:
// each thread carries its own work, given to it when it is made. The pool locks nothing; it is used from the one
// thread that owns it, and the workers share nothing through it.
//
// A worker's work that throws does not end the program: the thread keeps the exception, and WaitAll, once every
// thread has finished, passes on the first one in order of addition, so that a failed share of the work is never
// taken for a finished one. The pool's destructor waits in the same way and drops the exceptions.

/// A thread made suspended: its work runs once Start is called.
class TPVWorkerThread final {
public:
    explicit TPVWorkerThread(std::function<void()> work);
    /// Waits for the work when it is still running.
    ~TPVWorkerThread();
    TPVWorkerThread(const TPVWorkerThread&) = delete;
    TPVWorkerThread& operator=(const TPVWorkerThread&) = delete;

    /// Starts the work on a thread of its own; a second call does nothing.
    void Start();
    /// Waits until the work has finished; at once when it was never started.
    void WaitFor();
    /// What the work threw, or none.
    std::exception_ptr FatalException() const { return fatalException_; }

private:
    std::function<void()> work_;
    std::thread thread_;
    std::exception_ptr fatalException_;
};

class TPVThreadPool {
public:
    TPVThreadPool() = default;
    /// WaitAll, dropping what the work threw.
    ~TPVThreadPool();
    TPVThreadPool(const TPVThreadPool&) = delete;
    TPVThreadPool& operator=(const TPVThreadPool&) = delete;

    /// Takes a suspended thread and starts it.
    void Add(std::unique_ptr<TPVWorkerThread> thread);
    /// Waits for each thread in order of addition and frees it; then rethrows the first exception that a thread's
    /// work threw, if any. The pool is empty afterwards either way.
    void WaitAll();
    int Count() const { return static_cast<int>(Items.size()); }

private:
    std::vector<std::unique_ptr<TPVWorkerThread>> Items;
};
