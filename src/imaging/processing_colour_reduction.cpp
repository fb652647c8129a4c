#include "imaging/bitmap.h"
#include "imaging/black_white.h"
#include "imaging/processing_component.h"

#include <algorithm>
#include <vector>

// Reducing the whole picture's colours: to one bit a pixel, or to a palette of at most 1024 colours.

// ---- Colour reduction

namespace {

constexpr int kMostPaletteColours = 1024;

/// The reduction both methods share, on a pv24RGB picture; palette, when not empty, receives the colours.
void ReduceColours(TPVBitmap& bitmap, int colors, std::span<TRGB> palette, bool useThreshold,
                   const ProgressRec& progress)
{
    if (colors < 3) {
        if (useThreshold)
            ThresholdToBW(bitmap, kMeanColourThreshold, progress);
        else
            DitherToBW(bitmap, progress);
        if (palette.size() >= 1)
            palette[0] = TRGB{0, 0, 0};
        if (palette.size() >= 2)
            palette[1] = TRGB{255, 255, 255};
        return;
    }
    if (colors > kMostPaletteColours)
        return;
    // The quantizer writes as many entries as colours asked for: a shorter palette gets the first of them.
    std::vector<TRGB> found(static_cast<std::size_t>(colors));
    QuantizeColors(bitmap, colors, found.data(), progress);
    std::copy_n(found.begin(), std::min(found.size(), palette.size()), palette.begin());
}

}  // namespace

void TPictavoProc::ConvertTo(int colors, bool useThreshold)
{
    if (!MakeConsistentBitmap(static_cast<std::uint16_t>(1u << pv24RGB)))
        return;
    if (AutoUndo)
        SaveUndoCaptioned(QStringLiteral("ConvertTo %1").arg(colors), pvuImage);
    ReduceColours(*work_, colors, {}, useThreshold, Progress());
    Update();
    DoFinishWork();
}

void TPictavoProc::ConvertToPalette(int colors, std::span<TRGB> palette, bool useThreshold)
{
    if (colors == 0 || !MakeConsistentBitmap(static_cast<std::uint16_t>(1u << pv24RGB)))
        return;
    if (AutoUndo)
        SaveUndoCaptioned(QStringLiteral("ConvertToPalette"), pvuImage);
    ReduceColours(*work_, colors, palette, useThreshold, Progress());
    Update();
    DoFinishWork();
}
