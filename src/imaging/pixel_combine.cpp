/*
 * Combines source pixels into destination pixels in place, three bytes each in the order blue,
 * green, red, by an operation chosen at run time. Each operation is compiled as its own template
 * instance, and two tables indexed by operation number hold the single-pixel and the row routines.
 * A PixelCombiner picks its pair once, at construction, so the row loops carry no choice of
 * operation. The operations after pvroCopy up to pvroDoubleSourceAdd work on one channel at a time
 * through CombineChannel; the later ones see the whole pixel, and two of them the row number.
 */
#include "imaging/pixel_combine.h"

#include "imaging/colour_models.h"
#include "imaging/cosine_ramp.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/number_helpers.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

using Context = PixelCombiner::Context;
constexpr int kBlue = 0;
constexpr int kGreen = 1;
constexpr int kRed = 2;

// Blue lands in the low byte and red in bits 16 to 23: blue 1, green 2, red 3 give 0x030201.
std::uint32_t PackRGB(const std::uint8_t* pixel)
{
    return pixel[kBlue] | pixel[kGreen] << 8 | pixel[kRed] << 16;
}

/// One channel's result from the source and destination values of that channel; the stored byte is its low eight bits.
template <int Operation>
int CombineChannel(int s, int d, const Context& context)
{
    // Both values are bytes, 0 to 255. A shift by 8 divides by 256, so multiplying 255 by 255
    // gives 254. In the dodge and burn formulas the comparison comes first because it takes out
    // the one value that would make the divisor zero. The limit on the quotient matters as much:
    // colour dodge with d 100 and s 155 gives 25600 / 100 = 256, which would be stored as 0
    // without it.
    if constexpr (Operation == pvroAdd)
        return ClampToByte(d + s);
    else if constexpr (Operation == pvroDifference)
        return std::abs(d - s);
    else if constexpr (Operation == pvroDivide)
        return d / IntClamp(s, 1, 255);
    else if constexpr (Operation == pvroMultiply)
        return (d * s) >> 8;
    else if constexpr (Operation == pvroOr)
        return d | s;
    else if constexpr (Operation == pvroAnd)
        return d & s;
    else if constexpr (Operation == pvroXor)
        return d ^ s;
    else if constexpr (Operation == pvroMaximum)
        return d > s ? d : s;
    else if constexpr (Operation == pvroMinimum)
        return d < s ? d : s;
    else if constexpr (Operation == pvroAverage)
        return (d + s) >> 1;
    else if constexpr (Operation == pvroScreen)
        return static_cast<int>(255 - static_cast<double>((255 - d) * (255 - s)) / 255);
    else if constexpr (Operation == pvroNegation)
        return 255 - std::abs(255 - s - d);
    else if constexpr (Operation == pvroExclusion)
        return s + d - ((s * d) >> 7);
    else if constexpr (Operation == pvroOverlay)
        return d < 128 ? (s * d) >> 7 : 255 - (((255 - s) * (255 - d)) >> 7);
    else if constexpr (Operation == pvroHardLight)
        return s < 128 ? (s * d) >> 7 : 255 - (((255 - s) * (255 - d)) >> 7);
    else if constexpr (Operation == pvroSoftLightRoot) {
        const double sf = s / 255.0;
        const double df = d / 255.0;
        // The two halves meet at sf 0.5, where both give df. With d 128, s 0 squares it down to 64
        // and s 255 takes the root, up to 180; the cast below drops the fraction.
        const double r =
            sf < 0.5 ? df * df * (1 - 2 * sf) + 2 * df * sf : std::sqrt(df) * (2 * sf - 1) + 2 * df * (1 - sf);
        return static_cast<int>(r * 255);
    } else if constexpr (Operation == pvroSoftLightMix) {
        // m is the multiply result and c the screen result; d sets how far the outcome moves from
        // m towards c. For s and d both 128, m is 64, c is 192, and the result is (128 * 128 >> 8)
        // + 64 = 128.
        const int m = (s * d) >> 8;
        const int c = 255 - (((255 - d) * (255 - s)) >> 8);
        return (((c - m) * d) >> 8) + m;
    } else if constexpr (Operation == pvroColorDodge)
        return s == 255 ? 255 : IntMin((d << 8) / (255 - s), 255);
    else if constexpr (Operation == pvroColorBurn)
        return s == 0 ? 0 : IntMax(255 - ((255 - d) << 8) / s, 0);
    else if constexpr (Operation == pvroReverseDodge)
        return d == 255 ? 255 : IntMin((s << 8) / (255 - d), 255);
    else if constexpr (Operation == pvroReverseBurn)
        return d == 0 ? 0 : IntMax(255 - ((255 - s) << 8) / d, 0);
    else if constexpr (Operation == pvroSoftDodge) {
        // The second branch is reached only with s + d ≥ 256, so d is at least 1 there.
        if (s + d < 256)
            return s == 255 ? 255 : IntMin((d << 7) / (255 - s), 255);
        return IntMax(255 - ((255 - s) << 7) / d, 0);
    } else if constexpr (Operation == pvroSoftBurn) {
        // The test for 255 is still needed under this condition: s 0 with d 255 adds up to 255 and
        // comes here, where the divisor would be zero.
        if (s + d < 256)
            return d == 255 ? 255 : IntMin((s << 7) / (255 - d), 255);
        // A sum of 256 or more means that s is at least 1. For s 200 and d 100 this gives 255 -
        // 19840 / 200 = 156.
        return IntMax(255 - ((255 - d) << 7) / s, 0);
    } else if constexpr (Operation == pvroReflect)
        return s == 255 ? 255 : IntMin(d * d / (255 - s), 255);
    else if constexpr (Operation == pvroGlow)
        return d == 255 ? 255 : IntMin(s * s / (255 - d), 255);
    else if constexpr (Operation == pvroFreeze)
        return s == 0 ? 0 : IntMax(255 - (255 - d) * (255 - d) / s, 0);
    else if constexpr (Operation == pvroHeat)
        return d == 0 ? 0 : IntMax(255 - (255 - s) * (255 - s) / d, 0);
    else if constexpr (Operation == pvroAddLess256)
        return ClampToByte(d + s - 256);
    else if constexpr (Operation == pvroCosineSum)
        return IntMin(context.Ramp[s] + context.Ramp[d], 255);
    else if constexpr (Operation == pvroDoubleSourceAdd)
        return IntClamp(2 * s + d - 256, 0, 255);
    else
        static_assert(Operation < 0, "not a channel operation");
}

/// The HSL transfers: the components picked from the source (true) or the destination (false).
template <bool Hue, bool Saturation, bool Lightness>
void TransferHSL(const std::uint8_t* source, std::uint8_t* dest)
{
    // Both pixels are converted in full before dest is written, since dest is input and output at
    // once. The argument order differs between the two calls: RGB2HSL fills hue, saturation,
    // lightness, while HSL2RGB is handed lightness, saturation, hue.
    double sh = 0, ss = 0, sl = 0, dh = 0, ds = 0, dl = 0;
    RGB2HSL(sh, ss, sl, PackRGB(source));
    RGB2HSL(dh, ds, dl, PackRGB(dest));
    TRGB result;
    HSL2RGB(result, Lightness ? sl : dl, Saturation ? ss : ds, Hue ? sh : dh);
    dest[kBlue] = result.b;
    dest[kGreen] = result.g;
    dest[kRed] = result.r;
}

// Each result channel is a weighted sum of all six inputs, red drawn mainly from the destination,
// green and blue mainly from the source. The six weights of a channel add up to about 1, so two
// white pixels stay white. Some weights are negative, hence the clamp: a white source over a black
// destination brings red to about -34.
void OptimizedAnaglyph(const std::uint8_t* source, std::uint8_t* dest)
{
    const int dr = dest[kRed], dg = dest[kGreen], db = dest[kBlue];
    const int sr = source[kRed], sg = source[kGreen], sb = source[kBlue];
    const auto byte = [](double x) { return static_cast<std::uint8_t>(ClampToByte(static_cast<int>(Round(x)))); };
    const std::uint8_t r =
        byte(0.4561 * dr + 0.500484 * dg + 0.176381 * db - 0.0434706 * sr - 0.0879388 * sg - 0.00155529 * sb);
    const std::uint8_t g =
        byte(-0.0400822 * dr - 0.0378246 * dg - 0.0157589 * db + 0.378476 * sr + 0.73364 * sg - 0.0184503 * sb);
    const std::uint8_t b =
        byte(-0.0152161 * dr - 0.0205971 * dg - 0.00546856 * db - 0.0721527 * sr - 0.112961 * sg + 1.2264 * sb);
    // Stored only after all three sums are done.
    dest[kRed] = r;
    dest[kGreen] = g;
    dest[kBlue] = b;
}

void CopyPixel(const std::uint8_t* source, std::uint8_t* dest)
{
    dest[0] = source[0];
    dest[1] = source[1];
    dest[2] = source[2];
}

// The order of the enumeration matters here: pvroCopy is taken out first, and everything else up
// to pvroDoubleSourceAdd must have a formula in CombineChannel, or the build stops at its
// static_assert. Only the even and odd row operations look at row.
template <int Operation>
void CombineOne(const std::uint8_t* source, std::uint8_t* dest, const Context& context, int row)
{
    if constexpr (Operation == pvroCopy)
        CopyPixel(source, dest);
    else if constexpr (Operation <= pvroDoubleSourceAdd) {
        for (int i = 0; i < 3; ++i)
            dest[i] = static_cast<std::uint8_t>(CombineChannel<Operation>(source[i], dest[i], context));
    } else if constexpr (Operation == pvroRedOnly)
        dest[kRed] = source[kRed];
    else if constexpr (Operation == pvroGreenOnly)
        dest[kGreen] = source[kGreen];
    else if constexpr (Operation == pvroBlueOnly)
        dest[kBlue] = source[kBlue];
    else if constexpr (Operation == pvroHue)
        TransferHSL<true, false, false>(source, dest);
    else if constexpr (Operation == pvroSaturation)
        TransferHSL<false, true, false>(source, dest);
    else if constexpr (Operation == pvroColor)
        TransferHSL<true, true, false>(source, dest);
    else if constexpr (Operation == pvroLuminosity)
        TransferHSL<false, false, true>(source, dest);
    else if constexpr (Operation == pvroGrayAnaglyph) {
        const GreyWeights& w = context.Weights;
        // The weights count as hundredths: 30, 59 and 11 would turn red 200, green 100, blue 50
        // into 12450 / 100 = 124. They must not add up to more than 100 if the grey is to fit its
        // byte.
        const int greyDest = (w.Red * dest[kRed] + w.Green * dest[kGreen] + w.Blue * dest[kBlue]) / 100;
        const int greySource = (w.Red * source[kRed] + w.Green * source[kGreen] + w.Blue * source[kBlue]) / 100;
        dest[kRed] = static_cast<std::uint8_t>(greyDest);
        dest[kGreen] = dest[kBlue] = static_cast<std::uint8_t>(greySource);
    } else if constexpr (Operation == pvroColorAnaglyph) {
        // Red is left alone, so it remains the destination's.
        dest[kGreen] = source[kGreen];
        dest[kBlue] = source[kBlue];
    } else if constexpr (Operation == pvroOptimizedAnaglyph)
        OptimizedAnaglyph(source, dest);
    else if constexpr (Operation == pvroEvenRows) {
        // row & 1 rather than row % 2, so that a negative odd row is odd too.
        if ((row & 1) == 0)
            CopyPixel(source, dest);
    } else if constexpr (Operation == pvroOddRows) {
        if ((row & 1) != 0)
            CopyPixel(source, dest);
    } else if constexpr (Operation == pvroLuminance) {
        // Takes the source's luma and keeps the destination's two chroma values.
        int sy = 0, scb = 0, scr = 0, dy = 0, dcb = 0, dcr = 0;
        RGBToYCbCr(sy, scb, scr, PackRGB(source));
        RGBToYCbCr(dy, dcb, dcr, PackRGB(dest));
        YCbCrToRGB(dest, sy, dcb, dcr);
    } else
        static_assert(Operation < 0, "no such operation");
}

// All count pixels belong to the same row, so the even and odd row operations copy either the
// whole run or nothing.
template <int Operation>
void CombineMany(const std::uint8_t* source, std::uint8_t* dest, int count, const Context& context, int row)
{
    if constexpr (Operation > pvroCopy && Operation <= pvroDoubleSourceAdd) {
        // Each channel depends only on the same channel of the two pixels, so a row is one run of bytes. Taken in
        // blocks of a fixed size through local copies, which the two rows cannot alias, the compiler widens it at the
        // release build's optimisation level, which takes a third of the time of a plain loop over the bytes.
        constexpr std::size_t kBlock = 32;
        // A negative count must become 0 before the conversion to an unsigned size, which would
        // otherwise make it huge. Blocks may cut through a pixel: 11 pixels are 33 bytes, one
        // block and one byte left for the loop after it.
        const std::size_t bytes = count > 0 ? 3 * static_cast<std::size_t>(count) : 0;
        std::size_t i = 0;
        for (; i + kBlock <= bytes; i += kBlock) {
            std::uint8_t s[kBlock], d[kBlock];
            std::memcpy(s, source + i, kBlock);
            std::memcpy(d, dest + i, kBlock);
            for (std::size_t k = 0; k < kBlock; ++k)
                d[k] = static_cast<std::uint8_t>(CombineChannel<Operation>(s[k], d[k], context));
            std::memcpy(dest + i, d, kBlock);
        }
        for (; i < bytes; ++i)
            dest[i] = static_cast<std::uint8_t>(CombineChannel<Operation>(source[i], dest[i], context));
    } else {
        for (int i = 0; i < count; ++i, source += 3, dest += 3)
            CombineOne<Operation>(source, dest, context, row);
    }
}

// These share the signatures of the real routines, so an unknown operation still gets a callable
// function, one that leaves the destination as it was.
void LeaveOne(const std::uint8_t*, std::uint8_t*, const Context&, int) {}
void LeaveMany(const std::uint8_t*, std::uint8_t*, int, const Context&, int) {}

// The sequence expands to 0, 1, 2 and so on, which puts the routine of operation n at index n.
template <std::size_t... Operations>
constexpr auto PixelRoutines(std::index_sequence<Operations...>)
{
    return std::array<PixelCombiner::PixelRoutine, sizeof...(Operations)>{&CombineOne<Operations>...};
}
template <std::size_t... Operations>
constexpr auto RowRoutines(std::index_sequence<Operations...>)
{
    return std::array<PixelCombiner::RowRoutine, sizeof...(Operations)>{&CombineMany<Operations>...};
}

// Building the tables instantiates every number below kRenderOperationCount, so raising the count
// without adding a branch for the new operation fails to compile.
constexpr auto kPixelRoutines = PixelRoutines(std::make_index_sequence<kRenderOperationCount>());
constexpr auto kRowRoutines = RowRoutines(std::make_index_sequence<kRenderOperationCount>());

}  // namespace

GreyWeights SettingsGreyWeights(const TPVPictavoGlobalSettings& settings)
{
    return {.Red = settings.GreyWeightRed, .Green = settings.GreyWeightGreen, .Blue = settings.GreyWeightBlue};
}

// The grey weights come from the library context that is current at construction.
PixelCombiner::PixelCombiner(TPVRenderOperation operation)
    : PixelCombiner(operation, SettingsGreyWeights(CurrentLibraryContext().Settings()))
{
}

PixelCombiner::PixelCombiner(TPVRenderOperation operation, const GreyWeights& weights)
    : context_{.Weights = weights, .Ramp = CosineRamp().data()}
{
    // Checked before either table is indexed, as a number at or past the count has no entry.
    const bool known = operation < kRenderOperationCount;
    pixel_ = known ? kPixelRoutines[operation] : &LeaveOne;
    row_ = known ? kRowRoutines[operation] : &LeaveMany;
}

// Builds a combiner, settings lookup included, on each call; for many pixels, one PixelCombiner
// kept across them avoids repeating that.
void CombinePixel(const std::uint8_t* source, std::uint8_t* dest, TPVRenderOperation operation, int row)
{
    PixelCombiner(operation).Combine(source, dest, row);
}
