/*
 * Gives GoogleTest readable forms of Qt strings, byte arrays, dates and DateTime, through
 * overloads that it finds by the argument's type.
 */
#pragma once

#include "platform/date_time.h"

#include <QByteArray>
#include <QString>

#include <ostream>

// How a failed expectation shows Qt's values and ours.

inline std::ostream& operator<<(std::ostream& stream, const QString& text)
{
    return stream << text.toStdString();
}

// Works on a copy, since replace changes the string in place. Line breaks show as \r and \n, which
// keeps the value on one line.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << QString(text).replace('\r', "\\r").replace('\n', "\\n") << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* stream)
{
    PrintTo(QString::fromUtf8(bytes), stream);
}

inline void PrintTo(const QDate& date, std::ostream* stream)
{
    *stream << date.toString(Qt::ISODate);
}

inline void PrintTo(const DateTime& moment, std::ostream* stream)
{
    *stream << moment.Date().toString(Qt::ISODate) << ' ' << moment.Time().toString("HH:mm:ss.zzz");
}
