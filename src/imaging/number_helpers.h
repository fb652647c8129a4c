#pragma once

#include "imaging/run_time.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The picture routines' small numeric building blocks: rounding, clamping, choosing, powers, locale-free number text
// and an index sort that works on any container through two callbacks.

/// The library's one rounding: to the nearest whole number, halves to the even one.
inline long long Round(double value)
{
    return RoundHalfEven(value);
}

/// Trunc(x), plus 1 when the fraction is positive: exact for negative values too (−1.5 gives −1).
long long CeilToInt(long double x);
/// Trunc(x), minus 1 when the fraction is negative (−1.5 gives −2).
long long FloorToInt(long double x);

inline int IntMin(int a, int b)
{
    return a < b ? a : b;
}
inline int IntMax(int a, int b)
{
    return a > b ? a : b;
}
/// The smaller double; the second when both are equal.
inline double FloatMin(double a, double b)
{
    return a < b ? a : b;
}
/// The larger double; the second when both are equal.
inline double FloatMax(double a, double b)
{
    return a > b ? a : b;
}
inline int64_t Int64Min(int64_t a, int64_t b)
{
    return a < b ? a : b;
}
inline int64_t Int64Max(int64_t a, int64_t b)
{
    return a > b ? a : b;
}
inline uint64_t UInt64Min(uint64_t a, uint64_t b)
{
    return a < b ? a : b;
}
/// The lower bound is tested first, so it wins when the bounds are crossed.
inline int IntClamp(int value, int lo, int hi)
{
    if (value <= lo)
        return lo;
    if (value >= hi)
        return hi;
    return value;
}
inline int ClampToByte(int value)
{
    return value < 0 ? 0 : value > 255 ? 255 : value;
}
inline int ClampToWord(int value)
{
    return value < 0 ? 0 : value > 65535 ? 65535 : value;
}
inline void SwapInts(int& a, int& b)
{
    const int t = a;
    a = b;
    b = t;
}
inline void SwapBytes(uint8_t& a, uint8_t& b)
{
    const uint8_t t = a;
    a = b;
    b = t;
}
/// Puts the corners of a rectangle in order: the smaller x first, the smaller y first.
void OrderCorners(int& x1, int& y1, int& x2, int& y2);

inline int IfThenInt(bool flag, int a, int b)
{
    return flag ? a : b;
}
inline double IfThenFloat(bool flag, double a, double b)
{
    return flag ? a : b;
}

/// Base raised to Exponent. Whole exponents go by repeated squaring, and a zero base gives 0 for every whole exponent
/// but 0 (so (0, −2) is 0, not infinity); other exponents go through e^(Exponent × ln Base), so a negative base with a
/// fractional exponent gives NaN.
long double FloatPower(double base, double exponent);

/// The user's decimal separator, as the locale settings hold it.
QChar DecimalSeparatorChar();
/// The value in the general form with at most 15 significant digits and a point as the separator, whatever the
/// user's locale: 612, 0.5, 1E-6 (below 0.00001 in magnitude), 1E15 (more than 15 digits before the point).
QByteArray FloatToStrDot(long double value);
/// The same text as a wide string.
QString FloatToWideStrDot(long double value);

/// Sorts the items 0 to count − 1 of any container by the quicksort whose exact sequence of calls the callers may
/// rely on: compare(i, j) reads the items as they are at that moment (the pivot is followed by its index, not copied)
/// and answers negative, 0 or positive; swap(i, j) exchanges two items, also when i equals j. Not stable.
void SortIndexed(int count, const std::function<int(int, int)>& compare, const std::function<void(int, int)>& swap);
