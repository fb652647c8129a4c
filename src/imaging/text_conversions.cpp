/*
 * Reads numbers and dates by trying and rejecting: a text that does not parse gives the fallback
 * or the zero date, so callers get no error report.
 */
#include "imaging/text_conversions.h"

#include "foundation/text.h"
#include "imaging/zero_terminated_text.h"

#include <QByteArray>
#include <QDate>
#include <QTime>

long double StrToFloatAnySeparator(QByteArrayView text, long double fallback)
{
    QByteArray number = text.toByteArray();
    long double value = 0;
    if (TextToFloatWrap(number.constData(), value))
        return value;
    qsizetype at = number.indexOf(',');
    if (at >= 0) {
        // A single character changes, so "1,5" is retried as "1.5", while "1,234,5" becomes
        // "1.234,5".
        number[at] = '.';
    } else if ((at = number.indexOf('.')) >= 0) {
        number[at] = ',';
    }
    return TextToFloatWrap(number.constData(), value) ? value : fallback;
}

long double StrToFloatAnySeparator(QStringView text, long double fallback)
{
    return StrToFloatAnySeparator(QByteArrayView(text.toUtf8()), fallback);
}

DateTime ExifDateToDateTime(QStringView text)
{
    if (text.trimmed().isEmpty() || text == u"0000:00:00 00:00:00")
        return {};
    // Position and length of each field; a field that is missing or no number fails the whole text.
    const auto field = [text](qsizetype from, qsizetype length) { return TextToIntDef(text.mid(from, length), -1); };
    // A short text makes the later fields empty, so they read as -1 and fail the checks below. The
    // separators between fields are not looked at.
    const int year = field(0, 4), month = field(5, 2), day = field(8, 2);
    const int hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    if (year < 1 || !QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return {};
    return DateTime(year, month, day, hour, minute, second);
}
