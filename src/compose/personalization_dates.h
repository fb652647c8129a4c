#pragma once

#include "platform/date_time.h"

#include <QString>

#include <optional>

// The date tokens of personalized texts ("%Date%", "%CurrentYear-1y%" and the like), their relative offsets, the
// "TODAY" values of conditions, the date code, and the format language in which a message writes its dates.

/// The five date tokens. The values are the kinds that stored texts and callers use.
enum class DateTokenKind { Date = 0, CurrentDay = 1, CurrentMonth = 2, CurrentYear = 3, DateCode = 4 };

/// The kind of a date token: its name followed by "%", or by "+" or "-" and an offset, in any case. Nothing for any
/// other token. Modifiers must be stripped first.
std::optional<DateTokenKind> GetDateTokenKind(const QString& token);
/// A token whose value is a date: its text holds "Date%", "Date+" or "Date-", or it names a custom field of type
/// date.
bool IsDateValueToken(const QString& token);
/// "TODAY", or a text that begins "TODAY+" or "TODAY-", in any case.
bool IsTodayDateCode(const QString& text);
/// The current date and time, shifted by the code's offset when it carries a valid one.
DateTime TodayDateCodeToDate(const QString& text);

/// The offset of a date token or "TODAY" code, in lower case, such as "+14d"; empty when it carries none. Only a
/// sign, at least two further characters and a unit letter (h, d, w, m, y) make an offset.
QString GetDateOffset(const QString& token);
/// The token without its offset, in whatever case the offset was written.
QString RemoveDateOffset(const QString& token);

/// A date as people read it: the short date, and the long time when the time of day is not midnight.
QString DefaultDateTimeText(DateTime value);
/// Writes a date in the format language of messages: "d", "dd", "ddd", "dddd" (day, with zero, short and long
/// weekday), "m" to "mmmm" (month), "yy" and "yyyy", "h", "hh", "n", "nn", "s", "ss", "am/pm", "ddddd" (short date),
/// "dddddd" (long date), "c" (the default form), and text in double or single quotes as it stands. An "m" right
/// after an hour means minutes. Any other character stands for itself.
QString FormatDateText(const QString& format, DateTime value);

/// A date of a personalized message. A date below 1 means now. With an empty format the date, shifted by the
/// offset, is written in the default form; a negative date is written so without any offset. A date in the current
/// year shows the current-year text in place of its year ("-" for no year at all), when that text is set.
QString FormatPersonalizationDate(const QString& format, const QString& currentYearText, const QString& offset,
                                  DateTime date = {});
/// The same with the clock as the caller read it.
QString FormatPersonalizationDateAt(const QString& format, const QString& currentYearText, const QString& offset,
                                    DateTime date, DateTime now);

/// The eight-character code of a date (now when below 1), shifted by the offset. Raises EError "Unexpected date
/// code: " and the code for a date whose code comes out at another length.
QString MakeDateCode(const QString& offset, DateTime date = {});
