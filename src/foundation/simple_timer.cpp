#include "foundation/simple_timer.h"

TSimpleTimer::TSimpleTimer(int interval, Event onTimer) : m_onTimer(std::move(onTimer)), m_interval(interval)
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // A copy, so that an event may replace itself or stop the timer while it runs.
        if (const Event onTimer = m_onTimer)
            onTimer(*this);
    });
}

TSimpleTimer::~TSimpleTimer()
{
    if (m_enabled)
        Stop(true);
}

bool TSimpleTimer::Start()
{
    if (m_interval <= 0)
        return false;
    if (m_enabled)
        Stop(false);
    m_timer.start(m_interval);
    m_enabled = true;
    return true;
}

bool TSimpleTimer::Stop(bool disable)
{
    if (disable)
        m_enabled = false;
    const bool wasTicking = m_timer.isActive();
    m_timer.stop();
    return wasTicking;
}

void TSimpleTimer::SetEnabled(bool value)
{
    if (value)
        Start();
    else
        Stop(true);
}

void TSimpleTimer::SetInterval(int value)
{
    if (value == m_interval)
        return;
    m_interval = value;
    if (!m_enabled)
        return;
    if (value > 0)
        Start();
    else
        Stop(false);
}

void TSimpleTimer::SetOnTimer(Event onTimer)
{
    m_onTimer = std::move(onTimer);
    if (!m_onTimer && m_enabled)
        Stop(false);
}
