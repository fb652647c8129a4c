#include "store/value.h"

#include <cmath>

Value::Value(const QString& text)
{
    if (!text.isEmpty())
        m_value = text;
}

Value::Value(const QByteArray& bytes)
{
    if (!bytes.isEmpty())
        m_value = bytes;
}

QString Value::AsString() const
{
    return std::visit(
        [](const auto& value) -> QString {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, QString>)
                return value;
            else if constexpr (std::is_same_v<T, qint64>)
                return QString::number(value);
            else if constexpr (std::is_same_v<T, double>)
                return QString::number(value, 'g', 17);
            else if constexpr (std::is_same_v<T, QByteArray>)
                return QString::fromUtf8(value);
            else if constexpr (std::is_same_v<T, DateTime>)
                return value.Date().toString(u"yyyy-MM-dd") +
                       (value.Time().msecsSinceStartOfDay() ? value.Time().toString(u" HH:mm:ss") : QString());
            else
                return {};
        },
        m_value);
}

qint64 Value::AsInteger() const
{
    if (const auto* number = std::get_if<qint64>(&m_value))
        return *number;
    if (const auto* number = std::get_if<double>(&m_value))
        return std::isfinite(*number) ? std::llround(*number) : 0;
    if (const auto* text = std::get_if<QString>(&m_value))
        return text->trimmed().toLongLong();
    if (const auto* moment = std::get_if<DateTime>(&m_value))
        return moment->DayNumber();
    return 0;
}

double Value::AsFloat() const
{
    if (const auto* number = std::get_if<double>(&m_value))
        return *number;
    if (const auto* number = std::get_if<qint64>(&m_value))
        return static_cast<double>(*number);
    if (const auto* text = std::get_if<QString>(&m_value))
        return text->trimmed().toDouble();
    if (const auto* moment = std::get_if<DateTime>(&m_value))
        return moment->Days();
    return 0;
}

bool Value::AsBoolean() const
{
    if (const auto* text = std::get_if<QString>(&m_value)) {
        const QString word = text->trimmed();
        return word.compare("True", Qt::CaseInsensitive) == 0 || word.compare("Yes", Qt::CaseInsensitive) == 0 ||
               word == "-1" || word == "1";
    }
    return AsInteger() != 0;
}

DateTime Value::AsDateTime() const
{
    if (const auto* moment = std::get_if<DateTime>(&m_value))
        return *moment;
    if (const auto* number = std::get_if<double>(&m_value))
        return DateTime::FromDays(*number);
    if (const auto* number = std::get_if<qint64>(&m_value))
        return DateTime::FromDays(static_cast<double>(*number));
    if (const auto* text = std::get_if<QString>(&m_value)) {
        const QString trimmed = text->trimmed();
        const QDateTime parsed = QDateTime::fromString(trimmed, trimmed.size() > 19   ? "yyyy-MM-dd HH:mm:ss.zzz"
                                                                : trimmed.size() > 10 ? "yyyy-MM-dd HH:mm:ss"
                                                                                      : "yyyy-MM-dd");
        if (parsed.isValid())
            return DateTime(parsed.date(), parsed.time());
    }
    return {};
}

QByteArray Value::AsBytes() const
{
    if (const auto* bytes = std::get_if<QByteArray>(&m_value))
        return *bytes;
    return AsString().toUtf8();
}
