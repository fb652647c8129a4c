/*
 * Runs the Qt event loop from inside long work, and records in LastEvents when ProcessEvents last
 * finished, so that LetEventsThrough can skip calls that come too soon.
 */
#include "platform/events.h"

#include "platform/clock.h"
#include "platform/program_state.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace {
constexpr std::chrono::milliseconds kEventInterval{50};

struct LastEvents {
    qint64 Tick = TickCount();
};
}  // namespace

void ProcessEvents()
{
    QCoreApplication::processEvents();
    // Read after the events, so the time their handlers took does not count towards the interval.
    Instance<LastEvents>().Tick = TickCount();
}

void LetEventsThrough()
{
    if (TickCount() - Instance<LastEvents>().Tick >= kEventInterval.count())
        ProcessEvents();
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    if (condition())
        return true;

    // The timer wakes the loop for the deadline, and for conditions that no event announces.
    const QDeadlineTimer deadline(timeout);
    QTimer wakeUp;
    wakeUp.start(std::min(kEventInterval, timeout));
    // The body runs at least once, so even a zero timeout handles events before giving up.
    do {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (condition())
            return true;
    } while (!deadline.hasExpired());
    return false;
}
