/*
 * Puts a benchmark in a temporary home, times its work with a monotonic clock and prints each time
 * as a ratio to a reference. A missed mark only changes the printed word, so the caller's exit
 * code must not be taken for the verdict.
 */
#include "bench/support/bench.h"

#include "tests/support/test_foundation_host.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <limits>

BenchHome::BenchHome()
{
    qputenv("HOME", m_folder.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", Path("data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", Path("config").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", Path("cache").toLocal8Bit());
    TestFoundationHost::Use();
}

double Seconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

double BestSeconds(int runs, const std::function<void()>& work)
{
    // Starts at the largest double so that the first run replaces it; with no runs, that value is
    // returned.
    double best = std::numeric_limits<double>::max();
    for (int run = 0; run < runs; ++run)
        best = std::min(best, Seconds(work));
    return best;
}

void Report(const Comparison& comparison)
{
    const double ratio = comparison.Seconds / comparison.ReferenceSeconds;
    std::printf("%-62s %9.4f s / %9.4f s = %5.2f  (at most %.2f)  %s\n", qUtf8Printable(comparison.Name),
                comparison.Seconds, comparison.ReferenceSeconds, ratio, comparison.AtMost,
                ratio <= comparison.AtMost ? "ok" : "MISSED");
    std::fflush(stdout);
}
