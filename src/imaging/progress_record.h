#pragma once

#include <functional>

// How a long picture routine tells its caller how far it has come.

/// Called with the routine's sender and the share done, 0..100.
using TPVProgressEvent = std::function<void(void* sender, int percent)>;

/// What a row routine needs to report: the event, its sender, the pass of a routine that runs several, and the share
/// that one row adds. A routine reports only when the event is set.
struct ProgressRec {
    TPVProgressEvent OnProgress;
    void* Sender = nullptr;
    int PassCount = 1;
    int PassIndex = 0;
    double PerRowFactor = 0;

    /// Sets the per-row share for a picture of so many rows: 100 / (rows + 0.5), so the last row stays below 100.
    void Begin(int rows) { PerRowFactor = 100 / (rows + 0.5); }
    /// Reports the share after rowsDone rows, truncated.
    void RowDone(int rowsDone) const
    {
        if (OnProgress)
            OnProgress(Sender, static_cast<int>(rowsDone * PerRowFactor));
    }
};
