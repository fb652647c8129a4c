/*
 * Turns numbers into display text and back, and offers byte-string routines that treat letters as
 * ASCII. Size texts pick a unit and then go through the locale formatting. FloatToStrFWrap first
 * reduces the value to its significant decimal digits, and the exponent of that rounded form, not
 * of the raw value, decides between scientific and plain notation. The plain forms rebuild a
 * double from those digits and let the locale print it.
 */
#include "imaging/text_helpers.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <limits>

namespace {

// Works on a copy of the default locale and changes just the grouping flag, so its decimal
// separator and other number options stay in force.
QLocale Grouping(bool grouped)
{
    QLocale locale;
    QLocale::NumberOptions options = locale.numberOptions();
    options.setFlag(QLocale::OmitGroupSeparator, !grouped);
    locale.setNumberOptions(options);
    return locale;
}

struct Digits {
    QByteArray Significant;  ///< Without trailing zeros; at least one digit.
    int Exponent = 0;        ///< Of the first digit.
    bool Negative = false;
};

// Lets the C library round in scientific form and takes the text apart: 1234.5 at precision 3
// prints as "1.23e+03", giving digits "123" and exponent 3. A carry is already in the exponent, as
// 9.996 gives "1.00e+01", so digits "1" and exponent 1. Precision must be at least 1.
Digits RoundedDigits(double value, int precision)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", precision - 1, std::fabs(value));
    const QByteArray all(text);
    const qsizetype e = all.indexOf('e');
    Digits digits;
    digits.Significant = all.left(e).replace(".", "");
    digits.Exponent = all.mid(e + 1).toInt();
    // Negative zero is written without a sign.
    digits.Negative = std::signbit(value) && value != 0;
    while (digits.Significant.size() > 1 && digits.Significant.endsWith('0'))
        digits.Significant.chop(1);
    if (digits.Significant == "0")
        digits.Exponent = 0;
    return digits;
}

QString ExponentText(int exponent, bool withPlus, int minDigits)
{
    QString text = QString::number(std::abs(exponent)).rightJustified(minDigits, u'0');
    if (exponent < 0)
        return "-" + text;
    return withPlus ? "+" + text : text;
}

// A mantissaDigits above 0 pads with zeros to that length; 0 keeps the stripped digits. Digits
// "15" with exponent 3, four mantissa digits, a plus and two exponent digits give "1.500E+03".
QString Scientific(const Digits& digits, const QString& point, int mantissaDigits, bool withPlus, int minDigits)
{
    QString mantissa = QString::fromLatin1(digits.Significant);
    if (mantissaDigits > 0)
        mantissa = mantissa.leftJustified(mantissaDigits, u'0');
    QString text = mantissa.left(1);
    if (mantissa.size() > 1)
        text += point + mantissa.mid(1);
    return (digits.Negative ? "-" : "") + text + "E" + ExponentText(digits.Exponent, withPlus, minDigits);
}

}  // namespace

QString IntToStrWrap(std::int64_t value)
{
    return QString::number(value);
}

QString ThousandsText(std::int64_t value)
{
    return Grouping(true).toString(static_cast<qlonglong>(value));
}

QString FormatByteSize(std::int32_t size, std::int32_t limit)
{
    if (size < limit)
        return ThousandsText(size) + " bytes";
    // The division drops the remainder, so 2047 bytes are "1 KB".
    return ThousandsText(size / 1024) + " KB";
}

QString FormatFileSize(std::int64_t size)
{
    constexpr std::int64_t kMebibyte = 1 << 20;
    constexpr std::int64_t kGibibyte = 1 << 30;
    // The upper bound makes the narrowing to 32 bits fit, and the max does the same for very
    // negative sizes, which are then shown as bytes.
    if (size < 10 * kMebibyte)
        return FormatByteSize(static_cast<std::int32_t>(std::max<std::int64_t>(size, INT32_MIN)), 1024);
    if (size < kGibibyte)
        return FormatFloatDecimals(2, true, static_cast<double>(size) / kMebibyte) + " MB";
    return FormatFloatDecimals(2, true, static_cast<double>(size) / kGibibyte) + " GB";
}

QString FormatFloatDecimals(int decimals, bool trim, double value)
{
    QString text = Grouping(false).toString(value, 'f', std::max(decimals, 0));
    // Without this check a whole number such as "100" would lose its own zeros and become "1".
    if (trim && text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

QString FloatToStrFWrap(double value, TFloatFormat format, int precision, int digits)
{
    // These must leave before RoundedDigits, which looks for an exponent that their printed text
    // lacks.
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    precision = std::clamp(precision, 1, 15);
    const QString point = QLocale().decimalPoint();
    const Digits rounded = RoundedDigits(value, precision);
    switch (format) {
    case TFloatFormat::Exponent: return Scientific(rounded, point, precision, true, std::clamp(digits, 0, 4));
    case TFloatFormat::General:
        // At precision 15 and digits 0, 1e15 has exponent 15 and becomes "1E15", while 0.00001
        // stays plain and 0.000001 becomes "1E-6".
        if (rounded.Exponent >= precision || rounded.Exponent < -5)
            return Scientific(rounded, point, 0, false, std::clamp(digits, 0, 4));
        break;
    default:
        // The whole part has Exponent + 1 digits, so 1234 at precision 3 cannot be shown in full
        // and becomes "1.23E3". Currency takes this path too.
        if (rounded.Exponent >= precision)
            return Scientific(rounded, point, 0, false, 0);
        break;
    }
    // strtod, not stod: a value below the normal range reads back as itself, where stod raises.
    const std::string digitsText =
        ("0." + rounded.Significant + "e" + QByteArray::number(rounded.Exponent + 1)).toStdString();
    const double exact = (rounded.Negative ? -1 : 1) * std::strtod(digitsText.c_str(), nullptr);
    switch (format) {
    case TFloatFormat::Fixed: return Grouping(false).toString(exact, 'f', std::clamp(digits, 0, 18));
    case TFloatFormat::Number: return Grouping(true).toString(exact, 'f', std::clamp(digits, 0, 18));
    case TFloatFormat::Currency: return QLocale().toCurrencyString(exact, QString(), std::clamp(digits, 0, 18));
    default:
        // Just enough decimals for the significant digits: "123457" with exponent 3 needs 6 - 3 -
        // 1 = 2, and "15" with exponent 3 would need -2, so 0, printing 1500.
        return Grouping(false).toString(
            exact, 'f', std::max(0, static_cast<int>(rounded.Significant.size()) - rounded.Exponent - 1));
    }
}

QString IntToHexWrap(std::int64_t value, int digits)
{
    std::uint64_t bits = static_cast<std::uint64_t>(value);
    // Keeps -1 at "FFFFFFFF" instead of sixteen digits; values below the 32-bit range keep all 64
    // bits.
    if (value < 0 && value >= std::numeric_limits<std::int32_t>::min())
        bits = static_cast<std::uint32_t>(value);
    return QString::number(bits, 16).toUpper().rightJustified(std::max(digits, 0), u'0');
}

int StrToIntDefWrap(const QString& text, int defaultValue)
{
    QString digits = text;
    qsizetype at = 0;
    while (at < digits.size() && digits[at] == u' ')
        ++at;
    digits = digits.mid(at);
    bool negative = false;
    if (digits.startsWith(u'-') || digits.startsWith(u'+')) {
        negative = digits.startsWith(u'-');
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.startsWith(u'$')) {
        base = 16;
        digits = digits.mid(1);
    } else if (digits.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.mid(2);
    }
    // Only digits may follow: no second sign, and no blank at the end, which the number reader would skip.
    if (digits.isEmpty() || digits.startsWith(u'+') || digits.startsWith(u'-') || digits.back().isSpace())
        return defaultValue;
    bool ok = false;
    const qlonglong magnitude = digits.toLongLong(&ok, base);
    if (!ok)
        return defaultValue;
    // Negating in 64 bits lets "-2147483648" through, whose magnitude does not fit an int. A
    // signed hexadecimal text is range-checked like a decimal one, so "-$FFFFFFFF" gives the
    // default.
    const qlonglong result = negative ? -magnitude : magnitude;
    // Hexadecimal texts take the 32 bits they write, as "$FFFFFFFF" is -1.
    if (base == 16 && !negative && magnitude <= 0xFFFFFFFFLL)
        return static_cast<int>(static_cast<std::uint32_t>(magnitude));
    if (result < std::numeric_limits<int>::min() || result > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(result);
}

// The casts matter where char is signed: bytes from 128 up, as in UTF-8 letters, would otherwise
// count as negative and be trimmed. A text of blanks alone gives an empty result.
QByteArray TrimStr(const QByteArray& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 32)
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32)
        --last;
    return text.mid(first, last - first);
}

// Only a to z change, so the bytes of multi-byte UTF-8 characters stay intact. The parameter is a
// copy, and the caller's text is untouched.
QByteArray UpperCaseStr(QByteArray text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
    return text;
}

QByteArray LowerCaseStr(QByteArray text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    return text;
}

QByteArray CopyStr(const QByteArray& text, int start, int count)
{
    // A start below 1 is raised without shortening count, so start -1 and count 2 on "abc" give
    // "ab".
    start = std::max(start, 1);
    if (count <= 0 || start > text.size())
        return {};
    return text.mid(start - 1, count);
}

int PosStr(const QByteArray& substring, const QByteArray& text)
{
    // A search for an empty substring would succeed at index 0 and report position 1; here it
    // counts as absent.
    if (substring.isEmpty())
        return 0;
    return static_cast<int>(text.indexOf(substring) + 1);
}
