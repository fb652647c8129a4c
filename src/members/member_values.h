#pragma once

#include "platform/date_time.h"

#include <QString>

#include <optional>

// How member values are written by hand: dates in the short date format or as a TODAY code, numbers to add or take
// away after "+" or "-".

/// "TODAY", alone or followed by "+" or "-" and a number of days, in any case.
bool IsTodayCode(QStringView text);
/// The date of a TODAY code; now for any other text.
DateTime TodayCodeToDate(QStringView text);

/// A date, or a date and time, as the user writes it; nothing when the text is none.
std::optional<DateTime> ReadDateText(QStringView text);
QString ShortDateText(DateTime date);
/// The short date and the time.
QString DateTimeDisplayText(DateTime moment);

/// A whole number; raises EError "'x' is not a valid integer value" for any other text.
qint64 ReadWholeNumber(QStringView text);
/// A number as a floating-point value is written: "15", "2.5".
QString FloatText(double value);
