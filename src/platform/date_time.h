#pragma once

#include <QDateTime>

#include <chrono>
#include <compare>

/// A reading of the wall clock, to the millisecond and without a time zone: the one date type of tables, settings
/// and logic. Day numbers count from 1899-12-30, and day 0, the default, means "no date".
///
/// QDateTime asks the time-zone database at every step, which is too slow for a million rows, and has no value for
/// the hour that summer time skips. It is used only where a date meets Qt.
class DateTime {
public:
    static constexpr qint64 kMSecsPerDay = 86'400'000;

    constexpr DateTime() = default;
    /// An invalid date gives day 0, an invalid time midnight.
    explicit DateTime(QDate date, QTime time = QTime(0, 0));
    explicit DateTime(const QDateTime& moment);
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    /// From a day number whose fraction is the time of day.
    static DateTime FromDays(double days);
    static constexpr DateTime FromMSecs(qint64 msecs) { return DateTime(msecs); }

    constexpr bool IsZero() const { return m_msecs == 0; }
    constexpr qint64 MSecs() const { return m_msecs; }
    /// The day number with the time of day as its fraction.
    constexpr double Days() const { return static_cast<double>(m_msecs) / kMSecsPerDay; }
    constexpr int DayNumber() const
    {
        return static_cast<int>(m_msecs / kMSecsPerDay - (m_msecs % kMSecsPerDay < 0 ? 1 : 0));
    }

    QDate Date() const;
    QTime Time() const;
    QDateTime ToQDateTime() const;
    constexpr DateTime StartOfDay() const { return DateTime(DayNumber() * kMSecsPerDay); }

    [[nodiscard]] constexpr DateTime AddDays(qint64 days) const { return DateTime(m_msecs + days * kMSecsPerDay); }
    /// A day that the month lacks becomes its last day.
    [[nodiscard]] DateTime AddMonths(int months) const;
    [[nodiscard]] DateTime AddYears(int years) const { return AddMonths(12 * years); }

    constexpr DateTime operator+(std::chrono::milliseconds span) const { return DateTime(m_msecs + span.count()); }
    constexpr DateTime operator-(std::chrono::milliseconds span) const { return DateTime(m_msecs - span.count()); }
    constexpr std::chrono::milliseconds operator-(DateTime earlier) const
    {
        return std::chrono::milliseconds(m_msecs - earlier.m_msecs);
    }
    constexpr auto operator<=>(const DateTime&) const = default;

private:
    explicit constexpr DateTime(qint64 msecs) : m_msecs(msecs) {}

    qint64 m_msecs = 0;
};
