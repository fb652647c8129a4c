#include "imaging/lab_colour.h"

#include "imaging/run_time.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>

// The thread sanitizer instruments the resolver that picks a clone, and the loader runs that resolver before the
// sanitizer is set up, so that its build takes the plain function.
#if defined(__SANITIZE_THREAD__)
#define QUORVANE_VECTOR_CLONES
#else
#define QUORVANE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif

// The row routines read three kinds of table, each made from the very functions the single-colour routines call, so
// that both give identical bytes:
// - the linear value of each of the 256 sRGB levels;
// - a cube root at each of a few thousand points, from which a close root is had in one step; where the close roots
//   leave a result too near a whole number to be sure of its byte, the exact ones decide;
// - the linear X, Y and Z factors of each lightness byte and each a or b byte (two tables of 256 × 256);
// - for the gamma step, the smallest linear value that reaches each output byte. Encoding, scaling, rounding and
//   clamping together never decrease as the linear value grows, so the output byte of a value is the number of
//   thresholds it reaches, counted from a table of the count at evenly spaced values instead of a power.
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

// Whether value is so near a whole number that the close cube roots could truncate it to another byte than the
// exact ones: their error moves the three results by far less than this.
bool NearWhole(double value)
{
    // The results stay far inside 64 bits, so the conversion truncates them without a library call.
    const double part = std::fabs(value - static_cast<double>(static_cast<std::int64_t>(value)));
    return part < 1e-6 || part > 1 - 1e-6;
}

struct LabToRGBTables {
    LabToRGBTables()
    {
        for (int l = 0; l < 256; ++l) {
            y[l] = FactorY(l);
            for (int s = 0; s < 256; ++s) {
                const int signedValue = static_cast<std::int8_t>(s);
                x[l * 256 + s] = FactorX(l, signedValue);
                z[l * 256 + s] = FactorZ(l, signedValue);
            }
        }
        for (int k = 1; k < 256; ++k)
            thresholds[k - 1] = SmallestReaching(k);
        // A bucket's count may fall short of a value's in it, never exceed it: the search then steps up from there.
        for (int i = 0; i <= kBuckets + 1; ++i) {
            const double floor = (i - 1.0) / kBuckets;
            counts[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
                std::upper_bound(thresholds.begin(), thresholds.end(), floor) - thresholds.begin());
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

    // The number of thresholds that c reaches: from the count of its bucket, then up past the few thresholds
    // left below c.
    std::uint8_t Encode(double c) const
    {
        const double scaled = c * kBuckets;
        const int bucket = scaled < 0 ? 0 : scaled >= kBuckets ? kBuckets + 1 : static_cast<int>(scaled);
        unsigned n = counts[static_cast<std::size_t>(bucket)];
        while (n < thresholds.size() && thresholds[n] <= c)
            ++n;
        return static_cast<std::uint8_t>(n);
    }

    std::array<double, 256> y;
    std::unique_ptr<double[]> x = std::make_unique<double[]>(256 * 256);
    std::unique_ptr<double[]> z = std::make_unique<double[]>(256 * 256);
    std::array<double, 255> thresholds;
    // Bucket i holds the linear values from (i - 1) / kBuckets up; counts[i] is the number of thresholds at or below
    // that value.
    static constexpr int kBuckets = 8192;
    std::array<std::uint8_t, kBuckets + 2> counts;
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

QUORVANE_VECTOR_CLONES void QuickLabValues(const RGBToLabTables& tables, const std::uint8_t* rgb, int count,
                                           double* lightness, double* a, double* b)
{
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
    const double* roots = tables.roots.data();
    const auto curve = [&](double* values) {
        for (int j = 0; j < count; ++j) {
            const double t = values[j];
            std::int64_t key = static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(t) >> RGBToLabTables::kKeyShift) -
                               static_cast<std::int64_t>(RGBToLabTables::kFirstKey);
            key = std::max<std::int64_t>(0, std::min<std::int64_t>(key, RGBToLabTables::kRoots - 1));
            const double y = roots[key];
            const double cube = y * y * y;
            const double root = y * (cube + 2 * t) / (2 * cube + t);
            const double line = 7.787 * t + 16.0 / 116.0;
            values[j] = t > kEpsilon ? root : line;
        }
    };
    curve(fx);
    curve(fy);
    curve(fz);
    for (int j = 0; j < count; ++j) {
        const double curved = 116 * fy[j] - 16;
        const double straight = 903.3 * ys[j];
        lightness[j] = 2.55 * (ys[j] > kEpsilon ? curved : straight);
        a[j] = 500 * (fx[j] - fy[j]);
        b[j] = 200 * (fy[j] - fz[j]);
    }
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
    double lightness[kQuickBlock], a[kQuickBlock], b[kQuickBlock];
    for (int first = 0; first < width; first += kQuickBlock, rgb += 3 * kQuickBlock) {
        const int count = std::min(kQuickBlock, width - first);
        QuickLabValues(tables, rgb, count, lightness, a, b);
        for (int j = 0; j < count; ++j, lab += 3) {
            if (NearWhole(lightness[j]) || NearWhole(a[j]) || NearWhole(b[j])) {
                LabFromLinear(tables.linear[rgb[3 * j + 2]], tables.linear[rgb[3 * j + 1]], tables.linear[rgb[3 * j]],
                              lab);
            } else {
                lab[0] = LowByte(lightness[j]);
                lab[1] = LowByte(a[j]);
                lab[2] = LowByte(b[j]);
            }
        }
    }
}

void LabRowToRGB(const std::uint8_t* lab, std::uint8_t* rgb, int width, int bytesPerPixel)
{
    const LabToRGBTables& tables = LabTables();
    for (int x = 0; x < width; ++x, lab += 3, rgb += bytesPerPixel) {
        const LinearRGB c =
            LinearFromXYZ(tables.x[lab[0] * 256 + lab[1]], tables.y[lab[0]], tables.z[lab[0] * 256 + lab[2]]);
        rgb[0] = tables.Encode(c.b);
        rgb[1] = tables.Encode(c.g);
        rgb[2] = tables.Encode(c.r);
        if (bytesPerPixel == 4)
            rgb[3] = 255;
    }
}
