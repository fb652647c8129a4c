/*
 * Rounds and raises floating-point values, writes them as text and sorts through callbacks. The
 * functions keep no state between calls, and only the decimal separator depends on the locale.
 * FloatPower hands larger whole exponents to IntegerPower, and the wide text is the byte text
 * converted. SortIndexed never touches the items: it works on indexes and leaves reading and
 * exchanging to the caller's two functions.
 */
#include "imaging/number_helpers.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdlib>

long long CeilToInt(long double x)
{
    const long double whole = std::trunc(x);
    return static_cast<long long>(whole) + (x - whole > 0 ? 1 : 0);
}

long long FloorToInt(long double x)
{
    const long double whole = std::trunc(x);
    return static_cast<long long>(whole) - (x - whole < 0 ? 1 : 0);
}

void OrderCorners(int& x1, int& y1, int& x2, int& y2)
{
    if (x1 > x2)
        SwapInts(x1, x2);
    if (y1 > y2)
        SwapInts(y1, y2);
}

namespace {

// Walks the exponent's bits from the lowest, squaring the base at each step: for n = 5 (binary
// 101) the result takes in base and then base^4.
long double IntegerPower(long double base, unsigned long long n)
{
    long double result = 1;
    while (n != 0) {
        if (n & 1)
            result *= base;
        base *= base;
        n >>= 1;
    }
    return result;
}

}  // namespace

long double FloatPower(double base, double exponent)
{
    constexpr double kLimit = 2147483647.0;
    // Below this limit the exponent fits a long long and can be negated without overflow. A NaN
    // exponent fails the comparison and takes the path at the end.
    if (std::fabs(exponent) < kLimit) {
        if (exponent == std::nearbyint(exponent)) {
            const long long n = static_cast<long long>(exponent);
            if (base == 0)
                return n == 0 ? 1 : 0;
            if (n == 0)
                return 1;
            if (n == 1)
                return base;
            if (n == 2)
                return static_cast<long double>(base) * base;
            if (n == -1)
                return 1 / static_cast<long double>(base);
            if (n == -2)
                return 1 / (static_cast<long double>(base) * base);
            if (n > 0)
                return IntegerPower(base, static_cast<unsigned long long>(n));
            return 1 / IntegerPower(base, static_cast<unsigned long long>(-n));
        }
        return std::exp(static_cast<long double>(exponent) * std::log(static_cast<long double>(base)));
    }
    if (base == 0)
        return 0;
    return std::exp(static_cast<long double>(exponent) * std::log(static_cast<long double>(base)));
}

QChar DecimalSeparatorChar()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar('.') : point.front();
}

QByteArray FloatToStrDot(long double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";

    // Rounded to 15 significant digits in the scientific form, which to_chars writes the same in every locale; the
    // mantissa's digits and the decimal exponent then say which form the text takes.
    char scientific[64];
    // One digit before the point and 14 after it make the 15 significant digits: 612 is written as
    // 6.12000000000000e+02, giving the digits 612 and the exponent 2.
    const auto written =
        std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific, 14);
    QByteArray text(scientific, written.ptr - scientific);
    const qsizetype e = text.indexOf('e');
    const int exponent = std::atoi(text.constData() + e + 1);
    QByteArray digits = text.left(e);
    const bool negative = digits.startsWith('-');
    if (negative)
        digits.remove(0, 1);
    digits.remove(1, 1);  // the point after the first digit
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    QByteArray result = negative ? "-" : "";
    // The exponent is read after rounding, so a value just under 1E15 that rounds up to it also
    // takes this form.
    if (std::fabs(value) < 0.00001L || exponent >= 15) {
        result += digits.left(1);
        if (digits.size() > 1)
            result += '.' + digits.mid(1);
        result += 'E' + QByteArray::number(exponent);
    } else if (exponent < 0) {
        // 0.05 has the digit 5 and the exponent -2, so one zero goes between the point and the
        // digit.
        result += "0." + QByteArray(-exponent - 1, '0') + digits;
    } else if (digits.size() <= exponent + 1) {
        result += digits + QByteArray(exponent + 1 - digits.size(), '0');
    } else {
        // 1234.5 has the digits 12345 and the exponent 3, so four digits stand before the point.
        result += digits.left(exponent + 1) + '.' + digits.mid(exponent + 1);
    }
    return result;
}

QString FloatToWideStrDot(long double value)
{
    return QString::fromLatin1(FloatToStrDot(value));
}

// compare must answer 0 for an item against itself, since the scans rely on stopping at the pivot.
// Even a single item is compared with itself and swapped with itself once.
void SortIndexed(int count, const std::function<int(int, int)>& compare, const std::function<void(int, int)>& swap)
{
    if (count <= 0)
        return;
    const std::function<void(int, int)> sortRange = [&](int l, int r) {
        int i;
        do {
            i = l;
            int j = r;
            int p = l + static_cast<int>(static_cast<unsigned>(r - l) >> 1);
            do {
                while (compare(i, p) < 0)
                    ++i;
                while (compare(j, p) > 0)
                    --j;
                if (i <= j) {
                    // When the pivot itself is about to move, its index moves along; otherwise the
                    // later comparisons would be made against another item.
                    if (i == p)
                        p = j;
                    else if (j == p)
                        p = i;
                    swap(i, j);
                    ++i;
                    --j;
                }
            } while (i <= j);
            // The left part is sorted by recursion, while the right part becomes the next round of
            // the outer loop.
            if (l < j)
                sortRange(l, j);
            l = i;
        } while (i < r);
    };
    sortRange(0, count - 1);
}
