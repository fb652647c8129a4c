#pragma once

#include "imaging/colour_helpers.h"

#include <cstdint>

// The operations that combine a layer's pixel with the pixel beneath it before alpha blending: plain copy, arithmetic
// and logical mixes, the photographic blend modes, HSL and luminance transfers, three red-cyan anaglyph mixes for
// stereo pictures and two interlacing modes.
//
// A pixel is three bytes blue, green, red. The formulas are the library's own integer ones, not a painter's
// composition modes, because stored layers must look the same wherever they are drawn: a multiply of 255 with 255 is
// 254 here.
//
// A renderer combines every pixel of a layer, so the operation is chosen once: a PixelCombiner picks the routine for
// its operation and reads the grey weights from the settings when it is made, and its row routine runs a loop made for
// that one operation. CombinePixel does the same for a single pixel.

/// How a layer's pixel is combined with the destination. The codes are stored with each layer; any other code leaves
/// the destination unchanged.
enum TPVRenderOperation : std::uint8_t {
    pvroCopy = 0,
    pvroAdd = 1,
    pvroDifference = 2,
    pvroDivide = 3,
    pvroMultiply = 4,
    pvroOr = 5,
    pvroAnd = 6,
    pvroXor = 7,
    pvroMaximum = 8,
    pvroMinimum = 9,
    pvroAverage = 10,
    pvroScreen = 11,
    pvroNegation = 12,
    pvroExclusion = 13,
    pvroOverlay = 14,
    pvroHardLight = 15,
    pvroSoftLightRoot = 16,
    pvroSoftLightMix = 17,
    pvroColorDodge = 18,
    pvroColorBurn = 19,
    pvroReverseDodge = 20,
    pvroReverseBurn = 21,
    pvroSoftDodge = 22,
    pvroSoftBurn = 23,
    pvroReflect = 24,
    pvroGlow = 25,
    pvroFreeze = 26,
    pvroHeat = 27,
    pvroAddLess256 = 28,
    pvroCosineSum = 29,
    pvroDoubleSourceAdd = 30,
    pvroRedOnly = 31,
    pvroGreenOnly = 32,
    pvroBlueOnly = 33,
    pvroHue = 34,
    pvroSaturation = 35,
    pvroColor = 36,
    pvroLuminosity = 37,
    pvroGrayAnaglyph = 38,       ///< Grey of the destination in red, grey of the source in green and blue.
    pvroColorAnaglyph = 39,      ///< Red of the destination, green and blue of the source.
    pvroOptimizedAnaglyph = 40,  ///< The destination is the left picture, the source the right one.
    pvroEvenRows = 41,
    pvroOddRows = 42,
    pvroLuminance = 43,  ///< Luma of the source with the chroma of the destination.
};

inline constexpr int kRenderOperationCount = 44;

/// One operation, chosen once for many pixels.
struct TPVPictavoGlobalSettings;

/// The grey weights of the given settings (those of the pictures combined).
GreyWeights SettingsGreyWeights(const TPVPictavoGlobalSettings& settings);

class PixelCombiner {
public:
    /// Takes the grey weights from the current library context's settings as they are now, for pixels of no picture.
    explicit PixelCombiner(TPVRenderOperation operation);
    PixelCombiner(TPVRenderOperation operation, const GreyWeights& weights);

    /// Writes the combination of source and dest into dest; row is the destination row, which only the interlacing
    /// operations read.
    void Combine(const std::uint8_t* source, std::uint8_t* dest, int row) const { pixel_(source, dest, context_, row); }
    /// The same for count pixels side by side in one row. The two rows are the same or do not overlap.
    void CombineRow(const std::uint8_t* source, std::uint8_t* dest, int count, int row) const
    {
        row_(source, dest, count, context_, row);
    }

    /// What a combining routine reads besides the two pixels.
    struct Context {
        GreyWeights Weights;
        const std::int32_t* Ramp = nullptr;
    };
    using PixelRoutine = void (*)(const std::uint8_t*, std::uint8_t*, const Context&, int);
    using RowRoutine = void (*)(const std::uint8_t*, std::uint8_t*, int, const Context&, int);

private:
    Context context_;
    PixelRoutine pixel_;
    RowRoutine row_;
};

/// Combines one pixel: Source is only read, Dest receives the result; Row is the destination row number.
void CombinePixel(const std::uint8_t* source, std::uint8_t* dest, TPVRenderOperation operation, int row);
