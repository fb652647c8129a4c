/*
 * Converts between typed text and dates or numbers, with TODAY codes resolved against the clock at
 * each call.
 */
#include "members/member_values.h"

#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/text.h"
#include "platform/clock.h"

namespace {

/// No member date lies this far back; it marks a text that is no date.
const DateTime kNoDate = DateTime::FromDays(-1.0e6);

}  // namespace

bool IsTodayCode(QStringView text)
{
    const QString upper = UpperAZ(text.trimmed());
    return upper == u"TODAY" || upper.startsWith(u"TODAY+") || upper.startsWith(u"TODAY-");
}

DateTime TodayCodeToDate(QStringView text)
{
    if (!IsTodayCode(text))
        return Now();
    // Skips the five letters of TODAY. "TODAY-3" leaves "-3", which is read as 3 and negated;
    // "TODAY+x" has no readable number and gives today.
    const QStringView rest = text.trimmed().mid(5);
    int days = 0;
    if (!rest.isEmpty()) {
        days = TextToIntDef(rest.mid(1).trimmed(), 0);
        if (rest.front() == u'-')
            days = -days;
    }
    return Today().AddDays(days);
}

std::optional<DateTime> ReadDateText(QStringView text)
{
    const DateTime value = TextToTimeDef(text.trimmed(), kNoDate);
    // The parser reports failure by returning the default it was given, so a date outside the real
    // range tells failure from a real date.
    if (value == kNoDate)
        return std::nullopt;
    return value;
}

QString ShortDateText(DateTime date)
{
    return DateTimeText(DateTextKind::ShortDate, 0, u" ", date, false);
}

QString DateTimeDisplayText(DateTime moment)
{
    return DateTimeText(DateTextKind::ShortDateTime, 0, u" ", moment, true);
}

qint64 ReadWholeNumber(QStringView text)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    // Also raised for an empty text and for a number too large for 64 bits.
    if (!ok)
        throw EError(Format("'%s' is not a valid integer value", text.toString()));
    return number;
}

QString FloatText(double value)
{
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3".
    return QString::number(value, 'g', 15);
}
