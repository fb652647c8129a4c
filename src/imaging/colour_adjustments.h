#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/progress_record.h"

#include <cstdint>
#include <vector>

class TPVBitmap;
class TPVMask;

// Per-pixel colour adjustments of a pv24RGB picture and the histograms behind them: grey conversion, shifts in the
// HSV and HSL models, contrast, intensity, thresholds, the black and white point stretch and the automatic
// equalisation of the editor's "Auto-Fix".
//
// Each adjustment works on a rectangle whose left and top ends are inclusive and whose right and bottom ends are
// exclusive (clamped to the picture first), leaves every other format alone, and reports after row k of n rows
// Trunc(k × 100 / (n − 0.5)) when the event is set. Grey levels use the library's grey weights. The processing
// component wraps them in its frame: undo step, selection and write-back.

/// The four counters of one level of a histogram.
struct TPVHistogramItem {
    std::uint32_t R = 0;
    std::uint32_t G = 0;
    std::uint32_t B = 0;
    std::uint32_t Gray = 0;
};
using TPVHistogram = std::vector<TPVHistogramItem>;

/// Every pixel becomes grey at its grey level.
void ConvertRectToGray(TPVBitmap& bitmap, int x1, int y1, int x2, int y2, const TPVProgressEvent& onProgress = {},
                       void* sender = nullptr);

/// Each pixel goes to the 0 … 99 scale of the HSV model, has the shifts added (the hue wrapped, saturation and value
/// clamped) and comes back. Rows are shared out among the cores; the bytes are those of RGB2HSV and HSV2RGB.
void HSVShift(TPVBitmap& bitmap, int hueShift, int satShift, int valShift, int x1, int y1, int x2, int y2,
              const TPVProgressEvent& onProgress = {}, void* sender = nullptr);

/// As HSVShift in the HSL model: lightness and saturation move by the shift / 100, the hue by the shift / 360 of a
/// turn.
void HSLShift(TPVBitmap& bitmap, int hueShift, int satShift, int lumShift, int x1, int y1, int x2, int y2,
              const TPVProgressEvent& onProgress = {}, void* sender = nullptr);

/// Spreads or draws together each channel around its centre: a contrast c ≥ 0 multiplies the distance by c / 10 + 1,
/// a negative one by 1 − √(−c) / 10 (−100 maps every value to the centre).
void AdjustContrast(TPVBitmap& bitmap, double contrast, int centreR, int centreG, int centreB, int x1, int y1, int x2,
                    int y2, const TPVProgressEvent& onProgress = {}, void* sender = nullptr);

/// Adds an offset to each channel, clamped to a byte.
void AdjustIntensity(TPVBitmap& bitmap, int offsetR, int offsetG, int offsetB, int x1, int y1, int x2, int y2,
                     const TPVProgressEvent& onProgress = {}, void* sender = nullptr);

/// Per channel, a value at or below the down limit becomes the down value, then a value above the up limit becomes the
/// up value. Limits of black and white change nothing.
void ThresholdColors(TPVBitmap& bitmap, TRGB downLimit, TRGB upLimit, TRGB downValue, TRGB upValue, int x1, int y1,
                     int x2, int y2, const TPVProgressEvent& onProgress = {}, void* sender = nullptr);

/// Stretches each channel so that the black point becomes 0 and the white point (raised to at least 1) 255. Nothing
/// happens when the raised white point equals the black point.
void StretchLevels(TPVBitmap& bitmap, TRGB blackPoint, TRGB whitePoint, int x1, int y1, int x2, int y2,
                   const TPVProgressEvent& onProgress = {}, void* sender = nullptr);

/// Equalises the rectangle by the grey histogram of the whole picture: two tables give each grey level its lowest and
/// highest equalised level, and each pixel keeps its 3 × 3 neighbourhood's mean colour where the mean's grey level lies
/// between the two, or has its channels mapped through the nearer table.
void HistAutoEqualizeRect(TPVBitmap& bitmap, int x1, int y1, int x2, int y2, const TPVProgressEvent& onProgress = {},
                          void* sender = nullptr);

/// The histogram of the rectangle: 2 to the power of the bits a channel entries (256 for 8-bit channels, 65536 for
/// 16-bit grey and 48-bit colour, at most 65536), all zero, then pv8g and pv16g count their value in all four counters
/// and pv24RGB counts red, green, blue and grey level. Other formats leave it zero. A pixel counts when the mask is
/// null, empty, or set there.
void CalcHistogram(TPVBitmap& bitmap, int x1, int y1, int x2, int y2, TPVMask* mask, TPVHistogram& histogram);
