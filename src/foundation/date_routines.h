#pragma once

#include "platform/date_time.h"

#include <QString>
#include <QStringView>

// Date and time helpers: period keys for statistics, durations and relative dates as words, the fixed texts of SQL
// and files, the weekday masks and time windows of automatic runs, and relative offsets such as "+3d".
//
// A date below day 1 means that no date is set.

int ThisMonth();
int ThisYear();

int DateToYear(DateTime date);
/// Year × 100 + month.
int DateToYearMonth(DateTime date);
/// Year × 100 + quarter (1 to 4).
int DateToYearQuarter(DateTime date);
/// The ISO week-numbering year × 100 + the ISO week: 1 January 2021 gives 202053.
int DateToYearWeek(DateTime date);
/// Month × 100 + day; 0 when no date is set.
int DateToMonthDay(DateTime date);

/// 202403 gives "Mar 2024"; a month outside 1 to 12 gives that number, a blank and the year; a key that cannot be
/// split gives its decimal text.
QString YearMonthToText(int key);
/// 202403 gives "Q3 2024"; a key that cannot be split gives its decimal text.
QString YearQuarterToText(int key);

/// A duration in the largest unit that divides it: "90 minutes", "hour", "2 days", "1 weeks", "3 months". A single
/// minute, hour or day is the bare word.
QString MinutesToText(int minutes);

struct FriendlyDate {
    bool IncludeToday = false;  ///< A time today is followed by "today" as well.
    bool UseAtOn = false;       ///< "at " before a time and "on " before a date, when the moment has a time.
};
/// The moment relative to today for lists and status lines: "10:30 AM today", "at 10:30 AM tomorrow", "yesterday",
/// or the short date for any other day. Times and dates are in the locale's short formats. No date gives "".
QString FriendlyDateText(DateTime moment, FriendlyDate options = {});

/// "yyyy-mm-dd", whatever the locale.
QString DateToIsoText(DateTime date);
/// "yyyy-mm-dd hh:mm:ss am" on the 12-hour clock, with colons and "am"/"pm" whatever the locale.
QString DateTimeToIsoText(DateTime moment);

/// A mask is 7 characters, Monday first, and "0" closes a day; a mask of any other length opens every day.
/// With usePreviousDay the day before the moment is tested.
bool IsDayInWeekMask(QStringView mask, bool usePreviousDay, DateTime moment);
/// Whether the moment's time of day lies in the window from start to end (both ends included) on a day that the
/// mask opens. Only the times of day of the three values count. A window that runs past midnight belongs to the day
/// on which it starts, so its early-morning part tests the mask of the day before.
bool IsInTimeWindow(QStringView mask, DateTime moment, DateTime start, DateTime end);

/// Applies an offset of a sign, a whole number and a unit: "+3d", "-2w". Units are h, d, w, m and y in any case; a
/// month or year step moves a day that the month lacks to its last day. The first character is always the sign ("+"
/// adds, anything else subtracts). An empty offset, an unknown unit or a number that cannot be read gives the date
/// unchanged.
DateTime ApplyDateOffset(QStringView offset, DateTime date);

/// The preferred date when it is set, else the fallback when that is set, else now.
DateTime ValidDateOrNow(DateTime preferred, DateTime fallback = {});
/// ValidDateOrNow without its time of day.
DateTime ValidDateOnly(DateTime preferred, DateTime fallback = {});
