#pragma once

#include <functional>
#include <memory>
#include <thread>

// The thread of an input/output component in asynchronous mode. It runs the reads handed to it one after another, in
// the order they came, and is made on the first of them.
//
// A read handed over from any other thread waits until the one before it has ended, completion handler and all, so
// that two reads never work on one picture at once. A read handed over from the thread itself (a completion handler
// that starts the next one) cannot wait for the read it is part of, so it is queued to run once that read has ended.
//
// Freeing the thread drops the queued reads and waits for the running one, which the owner has told to stop first.
// Freed from its own thread (a completion handler that frees the component), it lets that read end on its own: the
// thread keeps its state alive and touches nothing of the owner after the read returns.
class TPVReadThread {
public:
    TPVReadThread();
    ~TPVReadThread();
    TPVReadThread(const TPVReadThread&) = delete;
    TPVReadThread& operator=(const TPVReadThread&) = delete;

    void Run(std::function<void()> read);
    /// Waits until no read runs or waits to run; returns at once on the thread itself.
    void WaitIdle();
    /// Whether the caller runs on this thread.
    bool IsCurrent() const { return std::this_thread::get_id() == id_; }

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
    std::thread::id id_;
};
