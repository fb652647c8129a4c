#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Number and size texts for the library's captions and short byte-string routines. The texts follow the current
// locale (QLocale's default); positions are 1-based.

QString IntToStrWrap(std::int64_t value);
/// Digits grouped by the locale's thousands separator, no decimals.
QString ThousandsText(std::int64_t value);
/// Below limit, such as "1,023 bytes"; otherwise whole kibibytes, such as "1 KB".
QString FormatByteSize(std::int32_t size, std::int32_t limit);
/// Bytes and kibibytes below 10 MiB, else mebibytes or gibibytes with up to two decimals, such as "1.5 GB".
QString FormatFileSize(std::int64_t size);
/// The value with that many decimals and the locale's decimal separator. With trim a text holding a point "." loses
/// its trailing zeros and then a trailing point; a text with another separator keeps them.
QString FormatFloatDecimals(int decimals, bool trim, double value);

/// How FloatToStrFWrap writes a number; the values are stored.
enum class TFloatFormat { General = 0, Exponent = 1, Fixed = 2, Number = 3, Currency = 4 };
/// The value to precision significant digits (1 to 15): General is the shorter of fixed and scientific notation with
/// at least digits exponent digits; Exponent is scientific with a signed exponent of at least digits digits; Fixed and
/// Number have digits decimals (Number groups thousands), and fall back to scientific when the whole part needs more
/// than precision digits; Currency is the locale's money form with digits decimals.
QString FloatToStrFWrap(double value, TFloatFormat format, int precision, int digits);
/// Upper-case hexadecimal of at least digits digits; a negative 32-bit value gives its two's complement.
QString IntToHexWrap(std::int64_t value, int digits);
/// The whole number the text denotes (decimal, or hexadecimal after "$" or "0x"), else the default.
int StrToIntDefWrap(const QString& text, int defaultValue);

/// Without leading and trailing bytes of code 32 and below.
QByteArray TrimStr(const QByteArray& text);
QByteArray UpperCaseStr(QByteArray text);
QByteArray LowerCaseStr(QByteArray text);
/// Count bytes from the 1-based start, clipped to the text.
QByteArray CopyStr(const QByteArray& text, int start, int count);
/// The 1-based position of the first occurrence, 0 when absent.
int PosStr(const QByteArray& substring, const QByteArray& text);
