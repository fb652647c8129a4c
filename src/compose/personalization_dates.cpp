/*
 * Recognizes date tokens and TODAY codes, cuts the relative offset out of them, and writes the
 * resulting date as message text or as a date code. GetDateOffset asks the recognizers first, so a
 * sign in other text is not taken for an offset. FormatPersonalizationDateAt picks the given date
 * or the clock, shifts it, adapts the format to the current year and leaves the writing to
 * FormatDateText. Nothing is kept between calls, but results depend on the clock, the default
 * locale and the known custom fields.
 */
#include "compose/personalization_dates.h"

#include "compose/personalization_sources.h"
#include "foundation/date_routines.h"
#include "foundation/errors.h"
#include "foundation/text.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <QLocale>

namespace {

struct DateTokenName {
    const char16_t* Name;
    DateTokenKind Kind;
};

// "%Date" is also the beginning of "%DateCode", yet the order of the entries does not matter:
// GetDateTokenKind looks at what follows the name, and "Code%" is neither a lone "%" nor a sign.
constexpr DateTokenName kDateTokens[] = {
    {u"%Date", DateTokenKind::Date},
    {u"%CurrentDay", DateTokenKind::CurrentDay},
    {u"%CurrentMonth", DateTokenKind::CurrentMonth},
    {u"%CurrentYear", DateTokenKind::CurrentYear},
    {u"%DateCode", DateTokenKind::DateCode},
};

// Knows the lower-case letters only, so the caller must lower the text first.
bool IsOffsetUnit(QChar c)
{
    return QStringView(u"dhmwy").contains(c);
}

/// The name of a custom field that a "%Field:" token names, blanks written as "_".
QString FieldTokenName(const QString& token)
{
    QString name = TrimAll(token);
    if (!name.startsWith(u"%Field:", Qt::CaseInsensitive))
        return {};
    // Seven is the length of "%Field:". "%Field:Renewal_Day%" becomes "Renewal Day".
    name = name.mid(7);
    while (name.endsWith(u'%'))
        name.chop(1);
    return name.replace(u'_', u' ');
}

/// The number of times the character repeats at the position.
qsizetype RunLength(QStringView format, qsizetype at)
{
    const QChar c = format[at].toLower();
    qsizetype end = at;
    while (end < format.size() && format[end].toLower() == c)
        ++end;
    return end - at;
}

}  // namespace

std::optional<DateTokenKind> GetDateTokenKind(const QString& token)
{
    for (const DateTokenName& entry : kDateTokens) {
        const QString name = QString::fromUtf16(entry.Name);
        // The token must be longer than the name, or the rest would be empty and front() below
        // would have no character to read.
        if (token.size() <= name.size() || !token.startsWith(name, Qt::CaseInsensitive))
            continue;
        const QStringView rest = QStringView(token).sliced(name.size());
        if (rest == u"%" || rest.front() == u'+' || rest.front() == u'-')
            return entry.Kind;
    }
    return std::nullopt;
}

bool IsDateValueToken(const QString& token)
{
    // A plain text test that needs no lookup. The custom fields are asked only when it fails, for
    // a field whose name does not end in "Date".
    for (const char16_t* mark : {u"Date%", u"Date+", u"Date-"})
        if (token.contains(QStringView(mark), Qt::CaseInsensitive))
            return true;
    const QString field = FieldTokenName(token);
    return !field.isEmpty() && Instance<PersonalizationSources>().IsDateCustomField(field);
}

bool IsTodayDateCode(const QString& text)
{
    // What follows the sign is not checked here; GetDateOffset decides whether it is a valid
    // offset.
    return SameText(text, u"TODAY") || text.startsWith(u"TODAY+", Qt::CaseInsensitive) ||
           text.startsWith(u"TODAY-", Qt::CaseInsensitive);
}

DateTime TodayDateCodeToDate(const QString& text)
{
    return ApplyDateOffset(GetDateOffset(text), Now());
}

QString GetDateOffset(const QString& token)
{
    if (!token.contains(u'-') && !token.contains(u'+'))
        return {};
    // Custom field names and other tokens may hold a hyphen of their own, so a sign counts only in
    // a text that is known to be a date.
    if (!GetDateTokenKind(token) && !IsDateValueToken(token) && !IsTodayDateCode(token))
        return {};
    QString text = token;
    while (text.endsWith(u'%'))
        text.chop(1);
    // A minus wins over a plus wherever the two stand: "%Date+1-2d%" yields "-2d".
    const qsizetype minus = text.indexOf(u'-');
    const qsizetype at = minus >= 0 ? minus : text.indexOf(u'+');
    if (at < 0)
        return {};
    const QString offset = text.mid(at).toLower();
    // "+d" has two characters and is refused, "+1d" has three and passes. The characters between
    // sign and unit are not checked here.
    if (offset.size() <= 2 || !IsOffsetUnit(offset.back()))
        return {};
    return offset;
}

QString RemoveDateOffset(const QString& token)
{
    const QString offset = GetDateOffset(token);
    return offset.isEmpty() ? token : ReplaceAllText(token, offset, u"");
}

QString DefaultDateTimeText(DateTime value)
{
    const QString date = DateTimeText(DateTextKind::ShortDate, 0, u"", value, false);
    if (value.Time() == QTime(0, 0))
        return date;
    return date + u' ' + DateTimeText(DateTextKind::Time, 0, u"", value, true);
}

QString FormatDateText(const QString& format, DateTime value)
{
    const QLocale locale;
    const QDate date = value.Date();
    const QTime time = value.Time();
    auto twoDigits = [](int n) { return QString::number(n).rightJustified(2, u'0'); };

    QString result;
    // Separators, quoted text and am/pm marks leave this flag alone, while any other letter clears
    // it. In "hh:mm mm" the first "mm" is therefore the minutes and the second the month.
    bool afterHour = false;  // An "m" right after an hour is the minutes.
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        const QChar lower = c.toLower();
        if (c == u'"' || c == u'\'') {
            const qsizetype close = format.indexOf(c, i + 1);
            // A quote without a partner runs to the end of the format; the position then passes
            // the end and the loop stops.
            const qsizetype end = close < 0 ? format.size() : close;
            result += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // Must come before the runs are read, or the "m" of "am/pm" would be written as a month or
        // as minutes.
        if (format.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            result += time.hour() < 12 ? locale.amText() : locale.pmText();
            i += 5;
            continue;
        }
        if (format.mid(i, 3).compare(u"a/p", Qt::CaseInsensitive) == 0) {
            result += time.hour() < 12 ? u'a' : u'p';
            i += 3;
            continue;
        }
        const qsizetype run = RunLength(format, i);
        switch (lower.unicode()) {
        case u'd':
            if (run == 1)
                result += QString::number(date.day());
            else if (run == 2)
                result += twoDigits(date.day());
            else if (run == 3)
                result += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (run == 4)
                result += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (run == 5)
                result += DateTimeText(DateTextKind::ShortDate, 0, u"", value, false);
            else
                result += locale.toString(date, QLocale::LongFormat);
            break;
        case u'm':
            // Three or more letters are a month name even after an hour.
            if (afterHour && run <= 2)
                result += run == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            else if (run == 1)
                result += QString::number(date.month());
            else if (run == 2)
                result += twoDigits(date.month());
            else if (run == 3)
                result += locale.monthName(date.month(), QLocale::ShortFormat);
            else
                result += locale.monthName(date.month(), QLocale::LongFormat);
            break;
        case u'y': result += run >= 3 ? QString::number(date.year()) : twoDigits(date.year() % 100); break;
        case u'h': result += run == 1 ? QString::number(time.hour()) : twoDigits(time.hour()); break;
        case u'n': result += run == 1 ? QString::number(time.minute()) : twoDigits(time.minute()); break;
        case u's': result += run == 1 ? QString::number(time.second()) : twoDigits(time.second()); break;
        case u'c': result += DefaultDateTimeText(value); break;
        default: result += format.mid(i, run); break;
        }
        if (lower == u'h')
            afterHour = true;
        else if (lower.isLetter())
            afterHour = false;
        i += run;
    }
    return result;
}

QString FormatPersonalizationDate(const QString& format, const QString& currentYearText, const QString& offset,
                                  DateTime date)
{
    return FormatPersonalizationDateAt(format, currentYearText, offset, date, Now());
}

QString FormatPersonalizationDateAt(const QString& format, const QString& currentYearText, const QString& offset,
                                    DateTime date, DateTime now)
{
    if (date < DateTime())
        return DefaultDateTimeText(date);
    // The shift comes before the comparison of years: with "+1y" a date of this year falls into
    // the next one and keeps its number.
    const DateTime shifted = ApplyDateOffset(offset, date >= DateTime::FromDays(1) ? date : now);
    if (format.isEmpty())
        return DefaultDateTimeText(shifted);

    QString effective = format;
    if (!currentYearText.isEmpty() && shifted.Date().year() == now.Date().year()) {
        const QString text = currentYearText == u"-" ? QString() : currentYearText;
        // The text goes into the format as a quoted literal, so that its letters are not read as
        // date parts. For "d mmmm yyyy" and "this year" the format becomes d mmmm "this year".
        const QChar quote = text.contains(u'"') ? u'\'' : u'"';
        const QString literal = quote + text + quote;
        // The longer form is looked for first, because replacing "yy" within "yyyy" would insert
        // the text twice.
        const QString year = format.contains(u"yyyy", Qt::CaseInsensitive) ? QStringLiteral("yyyy") : "yy";
        effective = ReplaceAllText(format, year, literal);
    }
    return TrimAll(FormatDateText(effective, shifted), true);
}

// Joins four fields of two hexadecimal digits. For 15 March 2024 the sum 2042 leaves 34, or 22;
// the year gives 156, or 9C; the month 38, or 26; the day 86, or 56: "229C2656".
QString MakeDateCode(const QString& offset, DateTime date)
{
    const QDate day = ApplyDateOffset(offset, date >= DateTime::FromDays(1) ? date : Now()).Date();
    const int year = day.year();
    const int month = day.month();
    const int dayOfMonth = day.day();
    auto field = [](int value) { return QString::number(value, 16).toUpper().rightJustified(2, u'0'); };
    const QString code = field((year + month + dayOfMonth) % 251) + field(year - 1900 + 0x20) +
                         field(month * 7 + 0x11) + field(dayOfMonth * 5 + 0x0B);
    // From 2124 on the year field reaches 256, which is 100 in hexadecimal and takes three digits,
    // so the code has nine characters and is refused.
    if (code.size() != 8)
        throw EError("Unexpected date code: " + code);
    return code;
}
