#pragma once

#include "imaging/progress_record.h"

#include <array>
#include <cstdint>

class TPVBitmap;

// A separable Gaussian blur with integer weights, for one-byte grey pictures and 24-bit colour ones.
//
// The weights are fixed point with 16 fraction bits, so a row costs only integer work and a blurred picture is the same
// on every machine. Taps beyond either end of a row or column repeat its first or last pixel, so the picture's edge
// does not darken.

/// A Gaussian kernel: the weights for the taps -Radius to Radius.
struct TGaussianKernel {
    static constexpr int kMaxRadius = 100;

    /// 1 to kMaxRadius: the taps beyond it all weigh 0.
    int Radius = 1;
    /// The weight of tap k at k + kMaxRadius; together they make 65536 up to rounding.
    std::array<std::int32_t, 2 * kMaxRadius + 1> Weights{};
    /// The unscaled Gaussian values the weights were made from, at the same places.
    std::array<double, 2 * kMaxRadius + 1> Values{};

    std::int32_t Weight(int tap) const { return Weights[tap + kMaxRadius]; }
};

/// The kernel of standard deviation sigma (in pixels), which must be above 0.
void BuildGaussianKernel(TGaussianKernel& kernel, double sigma);

/// Convolves one row of count pixels, three bytes a pixel (ConvolveRow24) or one (ConvolveRow8), into target, which
/// must not overlap source.
void ConvolveRow24(const TGaussianKernel& kernel, const std::uint8_t* source, std::uint8_t* target, int count);
void ConvolveRow8(const TGaussianKernel& kernel, const std::uint8_t* source, std::uint8_t* target, int count);

/// Blurs a whole pv8g or pv24RGB picture in place, first its rows, then its columns, reporting the percent done after
/// each row and each column. Other formats and a sigma of 0 or less leave it unchanged.
void GaussianBlur(TPVBitmap& bitmap, void* sender, const TPVProgressEvent& onProgress, double sigma);

/// Blurs the inclusive rectangle x1 .. x2 by y1 .. y2 of a pv8g picture in place, as if it were a picture of its own:
/// the pixels around it are not read. Each coordinate is first clamped into the picture. Other formats and a sigma of
/// 0 or less do nothing.
void GaussianBlurRect8(TPVBitmap& bitmap, int x1, int y1, double sigma, int y2, int x2);
