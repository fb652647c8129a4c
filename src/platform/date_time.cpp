/*
 * Converts between Qt's dates and a single count of milliseconds from day 0, which is split into
 * day number and time of day by rounding down.
 */
#include "platform/date_time.h"

#include <algorithm>
#include <cmath>

namespace {
// 1899-12-30 as a Julian day; 1900-01-01 is 2415021 and so becomes day 2.
constexpr qint64 kJulianDayOfDayZero = 2'415'019;
constexpr double kLastDay = 2'958'465;  // 9999-12-31
constexpr double kFirstDay = -693'593;  // 0001-01-01
}  // namespace

DateTime::DateTime(QDate date, QTime time)
    : m_msecs((date.isValid() ? date.toJulianDay() - kJulianDayOfDayZero : 0) * kMSecsPerDay +
              time.msecsSinceStartOfDay())
{
}

DateTime::DateTime(const QDateTime& moment)
{
    const QDateTime local = moment.toLocalTime();
    *this = DateTime(local.date(), local.time());
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second)
    : DateTime(QDate(year, month, day), QTime(hour, minute, second))
{
}

DateTime DateTime::FromDays(double days)
{
    // std::clamp would let NaN through.
    if (std::isnan(days))
        return {};
    // The bounds keep the product within qint64; 1.5 gives 129,600,000 ms, noon of day 1.
    return FromMSecs(std::llround(std::clamp(days, kFirstDay, kLastDay) * kMSecsPerDay));
}

QDate DateTime::Date() const
{
    return QDate::fromJulianDay(kJulianDayOfDayZero + DayNumber());
}

QTime DateTime::Time() const
{
    // One millisecond before day 0 is 23:59:59.999 of day -1, since StartOfDay rounds down.
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(m_msecs - StartOfDay().m_msecs));
}

QDateTime DateTime::ToQDateTime() const
{
    return {Date(), Time()};
}

DateTime DateTime::AddMonths(int months) const
{
    return DateTime(Date().addMonths(months), Time());
}
