#include "platform/clock.h"

#include "platform/program_state.h"

DateTime Clock::Now()
{
    if (m_stoppedAt)
        return *m_stoppedAt;

    constexpr qint64 kUnixEpoch = 25'569 * DateTime::kMSecsPerDay;
    const qint64 utc = QDateTime::currentMSecsSinceEpoch() + m_advanced.count();
    // The zone's offset is slow to look up, and changes only on a full minute.
    if (const qint64 minute = utc / 60'000; minute != m_offsetMinute) {
        m_offsetMinute = minute;
        m_utcOffset = QDateTime::fromMSecsSinceEpoch(utc).offsetFromUtc() * qint64{1000};
    }
    return DateTime::FromMSecs(kUnixEpoch + utc + m_utcOffset);
}

qint64 Clock::TickCount() const
{
    const auto elapsed = std::chrono::steady_clock::now().time_since_epoch() + m_advanced;
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

void Clock::Advance(std::chrono::milliseconds span)
{
    m_advanced += span;
    if (m_stoppedAt)
        m_stoppedAt = *m_stoppedAt + span;
}

DateTime Now()
{
    return Instance<Clock>().Now();
}

DateTime Today()
{
    return Now().StartOfDay();
}

qint64 TickCount()
{
    return Instance<Clock>().TickCount();
}
