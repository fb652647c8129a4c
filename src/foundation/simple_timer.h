#pragma once

#include <QTimer>

#include <functional>

/// A timer that needs no window and no owner. Its ticks come on the thread that made it, as all events do.
///
/// The running flag and the system timer can part: taking the event away or setting the interval to 0 stops the
/// ticks but leaves the timer flagged as running, so that Start or SetEnabled brings it back.
class TSimpleTimer {
public:
    using Event = std::function<void(TSimpleTimer& sender)>;

    TSimpleTimer() : TSimpleTimer(1000, {}) {}
    TSimpleTimer(int interval, Event onTimer);
    ~TSimpleTimer();
    TSimpleTimer(const TSimpleTimer&) = delete;
    TSimpleTimer& operator=(const TSimpleTimer&) = delete;

    /// False for an interval of 0. A running timer begins its period afresh.
    bool Start();
    /// Stops the ticks; with disable, also the running flag. True when ticks were stopped.
    bool Stop(bool disable = true);

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    int Interval() const { return m_interval; }
    void SetInterval(int value);
    const Event& OnTimer() const { return m_onTimer; }
    void SetOnTimer(Event onTimer);
    /// Ticks are being delivered.
    bool Ticking() const { return m_timer.isActive(); }

private:
    QTimer m_timer;
    Event m_onTimer;
    int m_interval = 1000;
    bool m_enabled = false;
};
