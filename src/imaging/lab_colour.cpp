#include "imaging/lab_colour.h"

#include "imaging/processor_cores.h"
#include "imaging/run_time.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

// The row routines read three kinds of table, each made from the very functions the single-colour routines call, so
// that both give identical bytes:
// - the linear value of each of the 256 sRGB levels;
// - a cube root at each of a few thousand points, from which a close root is had in one step; where the close roots
//   leave a result too near a whole number to be sure of its byte, the exact ones decide;
// - the X, Y and Z factors themselves: Y for each lightness byte, X for each pair of a lightness byte and an a byte,
//   Z for each pair of a lightness byte and a b byte (half a megabyte each, and a picture's neighbouring pixels
//   mostly read the same few lines of them);
// - for the gamma step, the smallest linear value that reaches each output byte. Encoding, scaling, rounding and
//   clamping together never decrease as the linear value grows, so the output byte of a value is the number of
//   thresholds it reaches, counted from a table of the count at the lowest value of each bucket of the doubles
//   instead of a power.
// The tables are made once, on first use, and never change.

namespace {

constexpr double kWhiteX = 0.95047;
constexpr double kWhiteZ = 1.08883;
constexpr double kEpsilon = 0.008856;

double LinearFromLevel(int level)
{
    const double c = level / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double LabCurve(double t)
{
    return t > kEpsilon ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0;
}

std::uint8_t LowByte(double value)
{
    // Truncated toward zero; the products stay far inside 32 bits for any linear input.
    return static_cast<std::uint8_t>(static_cast<int>(std::trunc(value)));
}

void LabFromLinear(double r, double g, double b, std::uint8_t* lab)
{
    const double x = (0.412453 * r + 0.35758 * g + 0.180423 * b) / kWhiteX;
    const double y = 0.212671 * r + 0.71516 * g + 0.072169 * b;
    const double z = (0.019334 * r + 0.119193 * g + 0.950227 * b) / kWhiteZ;
    const double fx = LabCurve(x), fy = LabCurve(y), fz = LabCurve(z);
    const double lightness = y > kEpsilon ? 116 * fy - 16 : 903.3 * y;
    lab[0] = LowByte(2.55 * lightness);
    lab[1] = LowByte(500 * (fx - fy));
    lab[2] = LowByte(200 * (fy - fz));
}

double FY(int lightness)
{
    return (lightness * 0.39215686275 + 16) / 116;
}

double InverseCurve(double f)
{
    const double cube = f * f * f;
    return cube > kEpsilon ? cube : (f - 0.13793103448) / 7.787;
}

// The tristimulus factors: X = tx × white X, Y = ty, Z = tz × white Z.
double FactorX(int lightness, int a)
{
    return InverseCurve(FY(lightness) + a / 500.0) * kWhiteX;
}
double FactorY(int lightness)
{
    return InverseCurve(FY(lightness));
}
double FactorZ(int lightness, int b)
{
    return InverseCurve(FY(lightness) - b / 200.0) * kWhiteZ;
}

struct LinearRGB {
    double r, g, b;
};

LinearRGB LinearFromXYZ(double x, double y, double z)
{
    return {3.2406 * x - 1.5372 * y - 0.4986 * z, -0.9689 * x + 1.8758 * y + 0.0415 * z,
            0.0557 * x - 0.204 * y + 1.057 * z};
}

std::uint8_t EncodeChannel(double c)
{
    const double encoded = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 0.41666666667) - 0.055;
    // Clamping before rounding gives the same byte as after it, and keeps the rounding inside its range.
    return static_cast<std::uint8_t>(RoundHalfEven(std::clamp(encoded * 255, 0.0, 255.0)));
}

struct RGBToLabTables {
    RGBToLabTables()
    {
        for (int i = 0; i < 256; ++i)
            linear[i] = LinearFromLevel(i);
        for (std::uint64_t k = 0; k < kRoots; ++k) {
            // The cube root at the middle of the values that share the key k.
            const double low = std::bit_cast<double>((kFirstKey + k) << kKeyShift);
            const double high = std::bit_cast<double>((kFirstKey + k + 1) << kKeyShift);
            roots[k] = std::cbrt((low + high) / 2);
        }
    }

    static constexpr int kKeyShift = 44;
    static constexpr std::uint64_t kFirstKey = std::bit_cast<std::uint64_t>(0.0078125) >> kKeyShift;  // 2^-7
    static constexpr std::uint64_t kRoots = 8 * 256;                                                  // up to 2
    std::array<double, 256> linear;
    std::array<double, kRoots> roots;
};

// How near a whole number a value may come before the close cube roots could truncate it to another byte than the
// exact ones: their error moves the three results by far less than this.
constexpr double kSureMargin = 1e-6;

struct LabToRGBTables {
    LabToRGBTables()
    {
        for (int i = 0; i < 256; ++i)
            y[i] = FactorY(i);
        x.resize(65536);
        z.resize(65536);
        for (int lightness = 0; lightness < 256; ++lightness)
            for (int i = 0; i < 256; ++i) {
                const int signedValue = static_cast<std::int8_t>(i);
                x[static_cast<std::size_t>(lightness << 8 | i)] = FactorX(lightness, signedValue);
                z[static_cast<std::size_t>(lightness << 8 | i)] = FactorZ(lightness, signedValue);
            }
        for (int k = 1; k < 256; ++k)
            thresholds[k - 1] = SmallestReaching(k);
        // Past the last threshold, ones that no value reaches end every search.
        for (std::size_t k = kThresholds; k < thresholds.size(); ++k)
            thresholds[k] = std::numeric_limits<double>::infinity();
        // A bucket's count is that of the thresholds below its lowest value, so it never exceeds the count of a value
        // in it; its next threshold is the first one not below, which the value may or may not reach.
        const auto last = thresholds.begin() + kThresholds;
        for (int i = 0; i <= kBuckets + 1; ++i) {
            const double lowest =
                i == 0 ? 0.0 : std::bit_cast<double>(static_cast<std::uint64_t>(kLowKey + i - 1) << kBucketShift);
            const auto count =
                static_cast<std::size_t>(std::lower_bound(thresholds.begin(), last, lowest) - thresholds.begin());
            buckets[static_cast<std::size_t>(i)] = {thresholds[count], static_cast<std::uint32_t>(count)};
            bucketNext[static_cast<std::size_t>(i)] = thresholds[count];
            bucketCount[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(count);
            // Whether a second threshold lies below the next bucket's lowest value (the last bucket has none above).
            const double beyond = i >= kBuckets
                                      ? std::numeric_limits<double>::infinity()
                                      : std::bit_cast<double>(static_cast<std::uint64_t>(kLowKey + i) << kBucketShift);
            crowded = crowded || thresholds[count + 1] < beyond;
        }
    }

    // The smallest double in 0 … 1 whose encoded byte is at least k, by bisection over the ordered doubles: between
    // two positive doubles their bit patterns are ordered as they are.
    static double SmallestReaching(int k)
    {
        std::uint64_t lo = 0;  // the pattern of 0.0, below every threshold
        std::uint64_t hi = std::bit_cast<std::uint64_t>(1.0);
        while (hi - lo > 1) {
            const std::uint64_t mid = lo + (hi - lo) / 2;
            if (EncodeChannel(std::bit_cast<double>(mid)) >= k)
                hi = mid;
            else
                lo = mid;
        }
        return std::bit_cast<double>(hi);
    }

    // The number of thresholds that c reaches: the count of its bucket, and one more when c reaches the bucket's next
    // threshold. The buckets are narrower than the gaps between thresholds, so that no bucket holds a second one; were
    // one crowded, the search would step on past the others.
    std::uint8_t Encode(double c) const
    {
        const double above = std::max(c, 0.0);
        const std::int64_t key =
            static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(above) >> kBucketShift) - kLowKey + 1;
        const Bucket& bucket = buckets[static_cast<std::size_t>(std::clamp<std::int64_t>(key, 0, kBuckets + 1))];
        unsigned n = bucket.count + (bucket.next <= c);
        if (crowded) [[unlikely]]
            while (thresholds[n] <= c)
                ++n;
        return static_cast<std::uint8_t>(n);
    }

    // FactorY of each lightness byte, and FactorX and FactorZ of each lightness byte (the high byte of the index)
    // with each a or b byte (the low one).
    std::array<double, 256> y;
    std::vector<double> x, z;
    static constexpr std::size_t kThresholds = 255;
    std::array<double, kThresholds + 2> thresholds;
    // The buckets split each power of two from 2^-13 up to 1 into 128 by the leading bits of the value (every
    // threshold is above 2^-13); bucket 0 holds the values below, the last one 1 and above.
    struct Bucket {
        double next;
        std::uint32_t count;
    };
    static constexpr int kBucketShift = 45;
    static constexpr std::int64_t kLowKey = std::bit_cast<std::uint64_t>(0x1p-13) >> kBucketShift;
    static constexpr int kBuckets = 13 * 128;
    std::array<Bucket, kBuckets + 2> buckets;
    // The same buckets' next thresholds and counts apart, for look-ups made by vector instructions.
    std::array<double, kBuckets + 2> bucketNext;
    std::array<std::int32_t, kBuckets + 2> bucketCount;
    bool crowded = false;
};

const RGBToLabTables& RGBTables()
{
    static const RGBToLabTables tables;
    return tables;
}

const LabToRGBTables& LabTables()
{
    static const LabToRGBTables tables;
    return tables;
}

// The L*, a* and b* values, before truncation, of count pixels (at most kQuickBlock) by close cube roots: the root at
// the middle of t's part of the doubles (the exponent and the eight leading bits of the fraction), off by at most a
// part in 1,500, then one step of Halley's iteration, which cubes that error. The loops hold no branch, so that the
// compiler can make vector instructions of them.
constexpr int kQuickBlock = 64;

WITH_WIDE_VECTOR_COPY void QuickLabValues(const RGBToLabTables& tables, const std::uint8_t* rgb, int count,
                                          std::int32_t* bytes, std::int32_t* unsure)
{
    double lightness[kQuickBlock], a[kQuickBlock], b[kQuickBlock];
    double fx[kQuickBlock], fy[kQuickBlock], fz[kQuickBlock], ys[kQuickBlock];
    const double* linear = tables.linear.data();
    // Multiplied by the whites' reciprocals: a last bit apart from the exact division, which the margin covers.
    for (int j = 0; j < count; ++j) {
        const double r = linear[rgb[3 * j + 2]], g = linear[rgb[3 * j + 1]], bl = linear[rgb[3 * j]];
        fx[j] = (0.412453 * r + 0.35758 * g + 0.180423 * bl) * (1 / kWhiteX);
        ys[j] = 0.212671 * r + 0.71516 * g + 0.072169 * bl;
        fz[j] = (0.019334 * r + 0.119193 * g + 0.950227 * bl) * (1 / kWhiteZ);
    }
    for (int j = 0; j < count; ++j)
        fy[j] = ys[j];
    // The key from the upper half of t's bits, in 32-bit lanes: the exponent and the leading fraction bits.
    const double* roots = tables.roots.data();
    constexpr int kHighShift = RGBToLabTables::kKeyShift - 32;
    constexpr auto kFirst = static_cast<std::int32_t>(RGBToLabTables::kFirstKey);
    constexpr auto kLast = static_cast<std::int32_t>(RGBToLabTables::kRoots - 1);
    double close[3][kQuickBlock], numerators[3][kQuickBlock], denominators[3][kQuickBlock];
    std::int32_t keys[3][kQuickBlock];
    double* values[3] = {fx, fy, fz};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < count; ++j) {
            const auto high = static_cast<std::int32_t>(std::bit_cast<std::uint64_t>(values[k][j]) >> 32);
            keys[k][j] = std::max(0, std::min((high >> kHighShift) - kFirst, kLast));
        }
    // The look-ups alone, which vector instructions would only take apart again.
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < count; ++j)
            close[k][j] = roots[keys[k][j]];
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < count; ++j) {
            const double t = values[k][j];
            const double y = close[k][j];
            const double cube = y * y * y;
            numerators[k][j] = cube + 2 * t;
            denominators[k][j] = 2 * cube + t;
        }
    // Halley's step y (y³ + 2t) / (2y³ + t) for the three values of a pixel, with one division: each quotient is its
    // numerator times the other two denominators over the product of all three, a few last bits from three divisions,
    // which the margin covers. Every denominator is positive, a cube of a root of at least 2^-7 added to t >= 0.
    for (int j = 0; j < count; ++j) {
        const double dx = denominators[0][j], dy = denominators[1][j], dz = denominators[2][j];
        const double inverse = 1 / (dx * dy * dz);
        const double rx = close[0][j] * numerators[0][j] * (dy * dz) * inverse;
        const double ry = close[1][j] * numerators[1][j] * (dx * dz) * inverse;
        const double rz = close[2][j] * numerators[2][j] * (dx * dy) * inverse;
        fx[j] = fx[j] > kEpsilon ? rx : 7.787 * fx[j] + 16.0 / 116.0;
        fy[j] = fy[j] > kEpsilon ? ry : 7.787 * fy[j] + 16.0 / 116.0;
        fz[j] = fz[j] > kEpsilon ? rz : 7.787 * fz[j] + 16.0 / 116.0;
    }
    for (int j = 0; j < count; ++j) {
        const double curved = 116 * fy[j] - 16;
        const double straight = 903.3 * ys[j];
        lightness[j] = 2.55 * (ys[j] > kEpsilon ? curved : straight);
        a[j] = 500 * (fx[j] - fy[j]);
        b[j] = 200 * (fy[j] - fz[j]);
    }
    // The three values truncated, as LowByte does it (the values stay far inside 32 bits), and whether any of the three
    // is too near a whole number for its byte to be sure.
    for (int j = 0; j < count; ++j) {
        const auto l = static_cast<std::int32_t>(lightness[j]);
        const auto ai = static_cast<std::int32_t>(a[j]);
        const auto bi = static_cast<std::int32_t>(b[j]);
        const double lPart = std::fabs(lightness[j] - static_cast<double>(l));
        const double aPart = std::fabs(a[j] - static_cast<double>(ai));
        const double bPart = std::fabs(b[j] - static_cast<double>(bi));
        bytes[3 * j] = l;
        bytes[3 * j + 1] = ai;
        bytes[3 * j + 2] = bi;
        unsure[j] = (lPart < kSureMargin) | (lPart > 1 - kSureMargin) | (aPart < kSureMargin) |
                    (aPart > 1 - kSureMargin) | (bPart < kSureMargin) | (bPart > 1 - kSureMargin);
    }
}

// The linear red, green and blue of count L*a*b* pixels (at most kQuickBlock), by LinearFromXYZ on the tabled
// factors: all of a block's pixels are read before its colours are written, so that a row may be converted where it
// is. The loops hold no branch, so that the compiler can make vector instructions of them.
WITH_WIDE_VECTOR_COPY void LinearBlock(const LabToRGBTables& tables, const std::uint8_t* lab, int count, double* r,
                                       double* g, double* b)
{
    double xs[kQuickBlock], ys[kQuickBlock], zs[kQuickBlock];
    const double* x = tables.x.data();
    const double* z = tables.z.data();
    for (int j = 0; j < count; ++j) {
        const unsigned high = static_cast<unsigned>(lab[3 * j]) << 8;
        xs[j] = x[high | lab[3 * j + 1]];
        zs[j] = z[high | lab[3 * j + 2]];
        ys[j] = tables.y[lab[3 * j]];
    }
    for (int j = 0; j < count; ++j) {
        const LinearRGB c = LinearFromXYZ(xs[j], ys[j], zs[j]);
        r[j] = c.r;
        g[j] = c.g;
        b[j] = c.b;
    }
}

// The output bytes of count linear values (at most kQuickBlock), as LabToRGBTables::Encode gives them when no bucket
// is crowded, the bucket's key taken from the upper half of the value's bits.
WITH_WIDE_VECTOR_COPY void EncodeBlock(const LabToRGBTables& tables, const double* c, int count, std::int32_t* bytes)
{
    constexpr int kHighShift = LabToRGBTables::kBucketShift - 32;
    constexpr auto kLow = static_cast<std::int32_t>(LabToRGBTables::kLowKey);
    constexpr std::int32_t kLast = LabToRGBTables::kBuckets + 1;
    const double* next = tables.bucketNext.data();
    const std::int32_t* counts = tables.bucketCount.data();
    std::int32_t keys[kQuickBlock];
    for (int j = 0; j < count; ++j) {
        const double above = std::max(c[j], 0.0);
        const auto high = static_cast<std::int32_t>(std::bit_cast<std::uint64_t>(above) >> 32);
        keys[j] = std::max(0, std::min((high >> kHighShift) - kLow + 1, kLast));
    }
    for (int j = 0; j < count; ++j)
        bytes[j] = counts[keys[j]] + (next[keys[j]] <= c[j] ? 1 : 0);
}

}  // namespace

std::uint32_t RGBToLab(TPVRGB rgb)
{
    std::uint8_t lab[3];
    LabFromLinear(LinearFromLevel(rgb.r), LinearFromLevel(rgb.g), LinearFromLevel(rgb.b), lab);
    return lab[0] | static_cast<std::uint32_t>(lab[1]) << 8 | static_cast<std::uint32_t>(lab[2]) << 16;
}

TPVRGB LabToRGB(std::uint32_t lab)
{
    const int lightness = static_cast<int>(lab & 0xFF);
    const int a = static_cast<std::int8_t>(lab >> 8 & 0xFF);
    const int b = static_cast<std::int8_t>(lab >> 16 & 0xFF);
    const LinearRGB c = LinearFromXYZ(FactorX(lightness, a), FactorY(lightness), FactorZ(lightness, b));
    return {EncodeChannel(c.b), EncodeChannel(c.g), EncodeChannel(c.r)};
}

void RGBRowToLab(const std::uint8_t* rgb, std::uint8_t* lab, int width)
{
    const RGBToLabTables& tables = RGBTables();
    std::int32_t bytes[3 * kQuickBlock], unsure[kQuickBlock];
    for (int first = 0; first < width; first += kQuickBlock, rgb += 3 * kQuickBlock) {
        const int count = std::min(kQuickBlock, width - first);
        QuickLabValues(tables, rgb, count, bytes, unsure);
        for (int j = 0; j < count; ++j, lab += 3) {
            if (unsure[j]) {
                LabFromLinear(tables.linear[rgb[3 * j + 2]], tables.linear[rgb[3 * j + 1]], tables.linear[rgb[3 * j]],
                              lab);
            } else {
                lab[0] = static_cast<std::uint8_t>(bytes[3 * j]);
                lab[1] = static_cast<std::uint8_t>(bytes[3 * j + 1]);
                lab[2] = static_cast<std::uint8_t>(bytes[3 * j + 2]);
            }
        }
    }
}

void LabRowToRGB(const std::uint8_t* lab, std::uint8_t* rgb, int width, int bytesPerPixel)
{
    const LabToRGBTables& tables = LabTables();
    double r[kQuickBlock], g[kQuickBlock], b[kQuickBlock];
    for (int first = 0; first < width; first += kQuickBlock, lab += 3 * kQuickBlock) {
        const int count = std::min(kQuickBlock, width - first);
        LinearBlock(tables, lab, count, r, g, b);
        if (!tables.crowded) {
            std::int32_t red[kQuickBlock], green[kQuickBlock], blue[kQuickBlock];
            EncodeBlock(tables, r, count, red);
            EncodeBlock(tables, g, count, green);
            EncodeBlock(tables, b, count, blue);
            for (int j = 0; j < count; ++j, rgb += bytesPerPixel) {
                rgb[0] = static_cast<std::uint8_t>(blue[j]);
                rgb[1] = static_cast<std::uint8_t>(green[j]);
                rgb[2] = static_cast<std::uint8_t>(red[j]);
                if (bytesPerPixel == 4)
                    rgb[3] = 255;
            }
            continue;
        }
        for (int j = 0; j < count; ++j, rgb += bytesPerPixel) {
            rgb[0] = tables.Encode(b[j]);
            rgb[1] = tables.Encode(g[j]);
            rgb[2] = tables.Encode(r[j]);
            if (bytesPerPixel == 4)
                rgb[3] = 255;
        }
    }
}
