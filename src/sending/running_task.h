#pragma once

#include <QtGlobal>

// The task that a delivery run is sending now, which nothing may delete or archive while it runs.

/// The index of the task being sent; 0 when none is being sent.
struct SendingRunState {
    int RunningTaskIndex = 0;
};

/// Marks a task as being sent for the length of a run.
class RunningSendTask {
public:
    explicit RunningSendTask(int taskIndex);
    ~RunningSendTask();
    Q_DISABLE_COPY_MOVE(RunningSendTask)

private:
    int m_previous;
};

bool IsSendTaskRunning(int taskIndex);
