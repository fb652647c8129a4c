#pragma once

#include "platform/date_time.h"

#include <QByteArray>
#include <QString>

#include <variant>

/// One field's value as the engine stores it. An empty text is stored as NULL, so the two cannot be told apart:
/// "IS NOT NULL" means "has text". Booleans are integers 0 and 1; dates are DateTime, whose day 0 is a real value.
class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool flag) : m_value(qint64{flag ? 1 : 0}) {}
    Value(int number) : m_value(qint64{number}) {}
    Value(qint64 number) : m_value(number) {}
    Value(double number) : m_value(number) {}
    Value(const QString& text);
    Value(const char* text) : Value(QString::fromUtf8(text)) {}
    Value(const QByteArray& bytes);
    Value(DateTime moment) : m_value(moment) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(m_value); }
    bool IsText() const { return std::holds_alternative<QString>(m_value); }
    bool IsInteger() const { return std::holds_alternative<qint64>(m_value); }
    bool IsFloat() const { return std::holds_alternative<double>(m_value); }
    bool IsBytes() const { return std::holds_alternative<QByteArray>(m_value); }
    bool IsDateTime() const { return std::holds_alternative<DateTime>(m_value); }

    /// Conversions give the type's empty value for NULL: "", 0, false, the zero date.
    QString AsString() const;
    qint64 AsInteger() const;
    int AsInt() const { return static_cast<int>(AsInteger()); }
    double AsFloat() const;
    bool AsBoolean() const;
    DateTime AsDateTime() const;
    QByteArray AsBytes() const;

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, qint64, double, QString, QByteArray, DateTime> m_value;
};
