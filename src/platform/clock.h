#pragma once

#include "platform/date_time.h"

#include <chrono>
#include <optional>

/// The program's source of time, which a test can set. Code reads it through Now, Today and TickCount.
class Clock {
public:
    DateTime Now();
    qint64 TickCount() const;

    /// Stops the wall clock at this reading. The tick count runs on, so that time-outs still end.
    void Set(DateTime now) { m_stoppedAt = now; }
    /// Gives the wall clock back to the machine.
    void Release() { m_stoppedAt.reset(); }
    /// Moves both the wall clock and the tick count forward.
    void Advance(std::chrono::milliseconds span);

private:
    std::optional<DateTime> m_stoppedAt;
    std::chrono::milliseconds m_advanced{0};
    qint64 m_offsetMinute = -1;  ///< The minute for which m_utcOffset was looked up.
    qint64 m_utcOffset = 0;
};

/// The local date and time.
DateTime Now();
/// The start of the local day.
DateTime Today();
/// Milliseconds on a clock that never goes back.
qint64 TickCount();
