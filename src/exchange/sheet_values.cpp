#include "exchange/sheet_values.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

QString SheetNumberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Whole numbers (postcodes, phone numbers, counts) without a decimal point.
    if (value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // As a spreadsheet shows it: fifteen significant digits, without an exponent.
    const double shown = QString::number(value, 'g', 15).toDouble();
    return QString::number(shown, 'f', QLocale::FloatingPointShortest);
}

QString SheetBooleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString SheetDateText(QDate date)
{
    return date.toString(u"dd/MM/yyyy");
}

QString SheetTimeText(QTime time)
{
    return time.toString(u"hh:mm:ss");
}

QString SheetDateTimeText(QDate date, QTime time)
{
    return SheetDateText(date) + u' ' + SheetTimeText(time);
}

QString SerialDateText(double serial, bool from1904, SerialDateKind kind)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return {};
    double days = std::floor(serial);
    qint64 seconds = std::llround((serial - days) * 86400.0);
    if (seconds >= 86400) {
        days += 1;
        seconds -= 86400;
    }
    QDate date;
    if (from1904) {
        date = QDate(1904, 1, 1).addDays(static_cast<qint64>(days));
    } else {
        // Day 60 of the 1900 system is a 29 February that never was; the days before it count from 31 December 1899.
        date = days < 61 ? QDate(1899, 12, 31).addDays(static_cast<qint64>(days))
                         : QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
    }
    const QTime time = QTime(0, 0).addSecs(seconds);
    switch (kind) {
    case SerialDateKind::Date: return SheetDateText(date);
    case SerialDateKind::Time: return SheetTimeText(time);
    case SerialDateKind::DateTime: return SheetDateTimeText(date, time);
    }
    return {};
}

QString IsoDateText(const QString& iso)
{
    const QString text = iso.trimmed();
    if (text.contains(u'T')) {
        if (const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs); moment.isValid())
            return SheetDateTimeText(moment.date(), moment.time());
        return iso;
    }
    if (const QDate date = QDate::fromString(text, Qt::ISODate); date.isValid())
        return SheetDateText(date);
    if (const QTime time = QTime::fromString(text, Qt::ISODateWithMs); time.isValid())
        return SheetTimeText(time);
    return iso;
}

bool GivesFixedDateTexts(ImportSourceType type)
{
    return type == ImportSourceType::Excel || type == ImportSourceType::OpenOffice;
}

std::optional<DateTime> SheetTextToDateTime(QStringView text)
{
    const QString trimmed = text.trimmed().toString();
    if (const QDateTime moment = QDateTime::fromString(trimmed, u"dd/MM/yyyy hh:mm:ss"); moment.isValid())
        return DateTime(moment.date(), moment.time());
    if (const QDate date = QDate::fromString(trimmed, u"dd/MM/yyyy"); date.isValid())
        return DateTime(date);
    if (const QTime time = QTime::fromString(trimmed, u"hh:mm:ss"); time.isValid())
        return DateTime(QDate(), time);
    return std::nullopt;
}

/// What a number format shows of a date, judged by its codes outside quotes, escapes and brackets.
OptionalDateKind DateKindOfCode(const QString& code)
{
    bool date = false;
    bool time = false;
    bool month = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (inQuotes) {
            inQuotes = c != u'"';
            continue;
        }
        if (c == u';')
            break;  // the first section decides
        if (c == u'"') {
            inQuotes = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;  // an escaped character, or the character that pads or repeats
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            const QString inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            // Elapsed hours, minutes and seconds are times; colours, conditions and locales are not dates.
            if (!inside.isEmpty() && (inside[0] == u'h' || inside[0] == u'm' || inside[0] == u's'))
                time = true;
            if (end < 0)
                break;
            i = end;
        } else if (c == u'y' || c == u'd' || c == u'e' || c == u'g') {
            date = date || c == u'y' || c == u'd';
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'm') {
            month = true;
        }
    }
    // "m" is a minute beside hours or seconds, else a month.
    if (month && !time)
        date = true;
    if (date && time)
        return SerialDateKind::DateTime;
    if (date)
        return SerialDateKind::Date;
    if (time)
        return SerialDateKind::Time;
    return std::nullopt;
}

/// The number formats that the format defines without writing them into the file.
OptionalDateKind DateKindOfBuiltIn(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return SerialDateKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47))
        return SerialDateKind::Time;
    if (id == 22)
        return SerialDateKind::DateTime;
    return std::nullopt;
}
