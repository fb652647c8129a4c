/*
 * Writes dates and times as text for SQL statements, leaving the quotes to SqlText.
 */
#include "database/sql_dates.h"

#include "database/sql_names.h"

namespace {

QString Quote(bool quote, const QString& text)
{
    return quote ? SqlText(text) : text;
}

}  // namespace

QString DateToSQLStr(bool quote, DateTime date)
{
    return Quote(quote, date.Date().toString(u"yyyy-MM-dd"));
}

QString DateTimeToSQLStr(bool quote, DateTime moment)
{
    const QTime time = moment.Time();
    // Hours 0 and 12 both become 12: 00:05:00 gives "12:05:00 AM", 13:05:00 gives "01:05:00 PM".
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const QString text =
        moment.Date().toString(u"yyyy-MM-dd") +
        QString::asprintf(" %02d:%02d:%02d %s", hour12, time.minute(), time.second(), time.hour() < 12 ? "AM" : "PM");
    return Quote(quote, text);
}
