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
