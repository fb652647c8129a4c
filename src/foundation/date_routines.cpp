#include "foundation/date_routines.h"

#include "platform/clock.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <chrono>

namespace {

bool IsSet(DateTime date)
{
    return date.Days() >= 1;
}

/// The key's text split after its year; false when there is nothing after the year.
bool SplitPeriodKey(int key, QString& year, QString& rest)
{
    const QString text = QString::number(key);
    if (text.size() <= 4)
        return false;
    year = text.left(4);
    rest = text.mid(4);
    return true;
}

qint64 TimeOfDay(DateTime moment)
{
    return moment.MSecs() - moment.StartOfDay().MSecs();
}

}  // namespace

int ThisMonth()
{
    return Now().Date().month();
}

int ThisYear()
{
    return Now().Date().year();
}

int DateToYear(DateTime date)
{
    return date.Date().year();
}

int DateToYearMonth(DateTime date)
{
    const QDate day = date.Date();
    return day.year() * 100 + day.month();
}

int DateToYearQuarter(DateTime date)
{
    const QDate day = date.Date();
    return day.year() * 100 + (day.month() - 1) / 3 + 1;
}

int DateToYearWeek(DateTime date)
{
    int weekYear = 0;
    const int week = date.Date().weekNumber(&weekYear);
    return weekYear * 100 + week;
}

int DateToMonthDay(DateTime date)
{
    if (!IsSet(date))
        return 0;
    const QDate day = date.Date();
    return day.month() * 100 + day.day();
}

QString YearMonthToText(int key)
{
    static constexpr std::array<const char*, 12> kMonths = {"Jan ", "Feb ", "Mar ", "Apr ", "May ", "Jun ",
                                                            "Jul ", "Aug ", "Sep ", "Oct ", "Nov ", "Dec "};
    QString year;
    QString rest;
    bool isNumber = false;
    if (!SplitPeriodKey(key, year, rest))
        return QString::number(key);
    const int month = rest.toInt(&isNumber);
    if (!isNumber)
        return QString::number(key);
    if (month >= 1 && month <= 12)
        return QLatin1String(kMonths[month - 1]) + year;
    return rest + ' ' + year;
}

QString YearQuarterToText(int key)
{
    const QString text = QString::number(key);
    if (text.size() < 6)
        return text;
    return "Q" + text.mid(5) + ' ' + text.left(4);
}

QString MinutesToText(int minutes)
{
    constexpr int kMinutesPerHour = 60;
    constexpr int kMinutesPerDay = 1440;
    constexpr int kMinutesPerWeek = 7 * kMinutesPerDay;
    constexpr int kMinutesPerMonth = 30 * kMinutesPerDay;

    QString text;
    if (minutes % kMinutesPerDay == 0) {
        const int days = minutes / kMinutesPerDay;
        if (days % 30 == 0)
            text = QString::number(minutes / kMinutesPerMonth) + " months";
        else if (days % 7 != 0)
            text = QString::number(days) + " days";
        else
            text = QString::number(minutes / kMinutesPerWeek) + " weeks";
    } else if (minutes % kMinutesPerHour == 0) {
        text = QString::number(minutes / kMinutesPerHour) + " hours";
    } else {
        text = QString::number(minutes) + " minutes";
    }

    if (text == "1 days")
        return "day";
    if (text == "1 hours")
        return "hour";
    if (text == "1 minutes")
        return "minute";
    return text;
}

QString FriendlyDateText(DateTime moment, FriendlyDate options)
{
    if (moment.DayNumber() < 1)
        return {};
    const QLocale locale;
    const bool hasTime = TimeOfDay(moment) != 0;
    const QString time = hasTime ? locale.toString(moment.Time(), QLocale::ShortFormat) + ' ' : QString();
    const bool useWords = options.UseAtOn && hasTime;
    const QString at = useWords ? "at " : "";

    const qint64 days = moment.DayNumber() - Today().DayNumber();
    if (days == 0)
        return options.IncludeToday || !hasTime ? at + time + "today" : at + time;
    if (days == 1)
        return at + time + "tomorrow";
    if (days == -1)
        return at + time + "yesterday";
    return (useWords ? "on " : "") + locale.toString(moment.Date(), QLocale::ShortFormat);
}

QString DateToIsoText(DateTime date)
{
    return date.Date().toString(u"yyyy-MM-dd");
}

QString DateTimeToIsoText(DateTime moment)
{
    // Built by hand: QTime's "ap" would give the locale's words for the half of the day.
    const QTime time = moment.Time();
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QString("%1 %2:%3:%4 %5")
        .arg(DateToIsoText(moment))
        .arg(hour, 2, 10, QChar('0'))
        .arg(time.minute(), 2, 10, QChar('0'))
        .arg(time.second(), 2, 10, QChar('0'))
        .arg(time.hour() < 12 ? "am" : "pm");
}

bool IsDayInWeekMask(QStringView mask, bool usePreviousDay, DateTime moment)
{
    if (mask.size() != 7)
        return true;
    const DateTime day = usePreviousDay ? moment.AddDays(-1) : moment;
    return mask[day.Date().dayOfWeek() - 1] != u'0';
}

bool IsInTimeWindow(QStringView mask, DateTime moment, DateTime start, DateTime end)
{
    const qint64 time = TimeOfDay(moment);
    const qint64 from = TimeOfDay(start);
    const qint64 until = TimeOfDay(end);

    if (from > until) {
        // After midnight the window is still the one that opened the evening before.
        const bool dayOpen = IsDayInWeekMask(mask, time < from, moment);
        return dayOpen && !(time > until && time < from);
    }
    return IsDayInWeekMask(mask, false, moment) && from <= time && time <= until;
}

DateTime ApplyDateOffset(QStringView offset, DateTime date)
{
    if (offset.isEmpty())
        return date;

    bool isNumber = false;
    const int number = offset.size() >= 2 ? offset.mid(1, offset.size() - 2).toInt(&isNumber) : 0;
    if (!isNumber)
        return date;
    const qint64 amount = offset.front() == u'+' ? number : -qint64(number);

    DateTime result;
    switch (offset.back().toLower().unicode()) {
    case u'h': result = date + std::chrono::hours(amount); break;
    case u'd': result = date.AddDays(amount); break;
    case u'w': result = date.AddDays(7 * amount); break;
    case u'm':
    case u'y': {
        const qint64 months = offset.back().toLower() == u'y' ? 12 * amount : amount;
        const QDate moved = date.Date().addMonths(static_cast<int>(std::clamp<qint64>(months, -200'000, 200'000)));
        if (!moved.isValid())
            return date;
        result = DateTime(moved, date.Time());
        break;
    }
    default: return date;
    }

    // A step past the calendar's range would give a date that no routine can show.
    const int year = result.Date().year();
    return year >= 1 && year <= 9999 ? result : date;
}

DateTime ValidDateOrNow(DateTime preferred, DateTime fallback)
{
    if (IsSet(preferred))
        return preferred;
    if (IsSet(fallback))
        return fallback;
    return Now();
}

DateTime ValidDateOnly(DateTime preferred, DateTime fallback)
{
    return ValidDateOrNow(preferred, fallback).StartOfDay();
}
