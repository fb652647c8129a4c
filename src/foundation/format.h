#pragma once

#include <QString>

#include <array>
#include <concepts>
#include <exception>
#include <span>
#include <type_traits>
#include <variant>

/// One value for Format: a text, a number, an enumerator (its number), a Boolean ("True" or "False") or an exception
/// (its message).
class FormatArg {
public:
    FormatArg(QString text) : Value(std::move(text)) {}
    FormatArg(QStringView text) : Value(text.toString()) {}
    FormatArg(QLatin1String text) : Value(QString(text)) {}
    FormatArg(QChar character) : Value(QString(character)) {}
    FormatArg(const char* text) : Value(QString::fromUtf8(text)) {}
    FormatArg(const QByteArray& text) : Value(QString::fromUtf8(text)) {}
    FormatArg(const std::exception& error) : FormatArg(error.what()) {}
    FormatArg(std::same_as<bool> auto flag) : FormatArg(flag ? "True" : "False") {}
    FormatArg(std::floating_point auto number) : Value(static_cast<double>(number)) {}

    template <class T>
    requires(std::is_enum_v<T> || (std::integral<T> && !std::same_as<T, bool>)) FormatArg(T number)
        : Value(static_cast<qint64>(number))
    {
    }

    std::variant<QString, qint64, double> Value;
};

QString FormatArgs(QStringView pattern, std::span<const FormatArg> args);

/// Fills the places of a pattern, each written %[index:][-][width][.precision]type:
///
///     %s  any value as text        %d  an integer, padded with zeros to the precision    %x  hexadecimal
///     %f  fixed decimals (two)     %n  like %f, with the locale's separators             %g  shortest form
///     %%  a percent sign
///
/// A percent sign that opens no such place, or a place that has no value, stays as it is. Values are never read as
/// patterns themselves.
template <class... Args>
QString Format(const QString& pattern, const Args&... args)
{
    return FormatArgs(pattern, std::array<FormatArg, sizeof...(Args)>{FormatArg(args)...});
}
