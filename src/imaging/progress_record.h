#pragma once

#include <functional>

// Progress of long row-by-row work. A routine reports only when the event is set, in whole percent.

/// Called with the sender and the percent done.
using TPVProgressEvent = std::function<void(void* sender, int percent)>;

struct ProgressRec {
    TPVProgressEvent OnProgress;
    void* Sender = nullptr;
    /// Passes of a routine that runs over the rows more than once, and the one under way.
    int PassCount = 1;
    int PassIndex = 0;
    /// Percent a row is worth, for routines that report by it.
    double RowFactor = 0;

    void Report(int percent) const
    {
        if (OnProgress)
            OnProgress(Sender, percent);
    }
};
