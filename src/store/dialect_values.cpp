/*
 * Reads the dialect's date and boolean literals and shapes moments and texts for storing. The two
 * readers give an empty optional for text they cannot read, and raise nothing themselves. A date
 * literal passes through a pattern first, then through the calendar and clock checks, because the
 * pattern only counts digits.
 */
#include "store/dialect_values.h"

#include "store/statement.h"

#include <QLocale>
#include <QRegularExpression>

namespace dialect {

namespace {

/// Gives the hour on the 24-hour clock, or -1 when the designator is not one of morning or afternoon.
int TwentyFourHour(int hour, const QString& designator)
{
    QString word = designator;
    word.remove('.');
    const QLocale locale = QLocale::system();
    const auto is = [&word](const QString& text) {
        QString plain = text;
        plain.remove('.');
        // Without the emptiness test, a designator of dots alone would match a locale that has no
        // such text.
        return !plain.isEmpty() && word.compare(plain, Qt::CaseInsensitive) == 0;
    };
    const bool morning = is("AM") || is(locale.amText());
    const bool afternoon = is("PM") || is(locale.pmText());
    if ((!morning && !afternoon) || hour < 1 || hour > 12)
        return -1;
    // The remainder turns 12 into 0 first, so 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15.
    return hour % 12 + (afternoon ? 12 : 0);
}

}  // namespace

std::optional<DateTime> ReadDateLiteral(const QString& text)
{
    static const QRegularExpression pattern(
        R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:[.,](\d{1,3}))?)?\s*(\S+)?)?\s*$)");
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    if (match.captured(4).isEmpty())
        return DateTime(date);
    int hour = match.captured(4).toInt();
    if (!match.captured(8).isEmpty()) {
        hour = TwentyFourHour(hour, match.captured(8));
        if (hour < 0)
            return std::nullopt;
    }
    const QString fraction = match.captured(7);
    // Padded on the right to three digits, as a decimal fraction: ".5" becomes "500", not 5
    // milliseconds.
    const int msecs = fraction.isEmpty() ? 0 : (fraction + QString(3 - fraction.size(), '0')).toInt();
    const QTime time(hour, match.captured(5).toInt(), match.captured(6).toInt(), msecs);
    // Refuses what the pattern lets by, such as 25:00 or 10:75; seconds left out read as 0.
    if (!time.isValid())
        return std::nullopt;
    return DateTime(date, time);
}

QString StoredDateText(DateTime moment, ValueType type, bool written)
{
    if (type == ValueType::Date && (written || moment.Time().msecsSinceStartOfDay() == 0))
        return StoredDate(moment);
    return StoredDateTime(moment);
}

QString CutText(const QString& text, int size)
{
    // Zero or less means no limit.
    if (size <= 0)
        return text;
    // Characters, not UTF-16 units: a character outside the basic plane counts once.
    int units = 0;
    // A surrogate pair advances two units but one character, so a letter and an emoji cut to 2
    // keep three units.
    for (int characters = 0; units < text.size() && characters < size; ++characters)
        units += text[units].isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    return text.left(units);
}

std::optional<bool> ReadBooleanText(const QString& text)
{
    const QString word = text.trimmed();
    for (const char* yes : {"True", "Yes", "-1", "1"})
        if (word.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
            return true;
    for (const char* no : {"False", "No", "0"})
        if (word.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
            return false;
    return std::nullopt;
}

}  // namespace dialect
