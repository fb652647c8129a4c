#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/progress_record.h"

#include <array>
#include <cstdint>
#include <memory>

class TPVBitmap;
class TPVQuantizer;

// Black and white pictures, grey histograms and reducing a colour picture's colours.
//
// A pixel's grey level is the weighted sum of its red, green and blue with the library's grey weights, divided by 100
// and kept within 0..255 (weights that add up to more than 100 would otherwise leave the byte). Every format is read
// as a colour first: a palette index beyond the palette is black, 16-bit and 48-bit samples give their high bytes, and
// a float is clamped to 0..1 (NaN is black) before it is scaled to 255, so that no float indexes past a histogram.
//
// The routines that replace a picture by its one-bit form do so through AssignImage: the picture keeps its alpha
// channel and its place of storage, a caller's raster image included, and takes the one-bit picture's empty colour
// profile.

/// A threshold of ConvertToBlackWhite that the picture decides.
inline constexpr int kMaximumEntropyThreshold = -2;
inline constexpr int kMeanColourThreshold = -1;

/// The grey level of a colour with the library's grey weights.
int GreyLevel(TRGB colour);

/// The mean colour: the per-row means (sums divided by the width) added up and divided by the height. An empty
/// picture, or one without a format, gives 128 in each channel.
void GetAverageColor(TPVBitmap& bitmap, int& red, int& green, int& blue);

/// The number of pixels at each grey level: a one-bit picture fills bins 0 and 1, a grey picture counts its own level
/// (the high byte of 16-bit grey, a float clamped and scaled to 255), any other the grey level of its colour.
void ComputeGrayHistogram(TPVBitmap& bitmap, std::array<std::int32_t, 256>& histogram);

/// The maximum-entropy threshold of a picture; kMaximumEntropyThreshold when no threshold scores above 0 (one colour,
/// and often two), which turns every pixel white.
int MaximumEntropyThreshold(TPVBitmap& bitmap);

/// Writes the one-bit form of source into target, a pv1g picture of the source's size: pixels whose grey level is
/// below the threshold are black, the others white. The threshold is kMaximumEntropyThreshold, kMeanColourThreshold
/// or the level itself. A pv1g source is copied. False, with the target unchanged, when it is not such a picture.
/// Reports after each row.
bool ConvertToBlackWhite(TPVBitmap& source, TPVBitmap& target, int threshold, const ProgressRec& progress = {});

/// Replaces a pv24RGB picture by its ordered dither: a pixel whose three channels are all above 250 is white,
/// otherwise its grey level divided by 4 is compared with the matrix. Other formats are left alone. False when the
/// one-bit picture cannot be had.
bool DitherToBW(TPVBitmap& bitmap, const ProgressRec& progress = {});

/// Writes the ordered dither of a pv24RGB source, as DitherToBW makes it, into a pv1g target of its size. False, with
/// the target unchanged, for any other source or target.
bool DitherToBW(TPVBitmap& source, TPVBitmap& target, const ProgressRec& progress = {});

/// Replaces a pv24RGB picture by ConvertToBlackWhite of it with the threshold. Other formats are left alone.
bool ThresholdToBW(TPVBitmap& bitmap, int threshold, const ProgressRec& progress = {});

/// For a picture of exactly two colours, a one-bit copy whose clear bits are the darker colour, color1, and whose
/// set bits are the lighter, color2. None for one colour or for three or more, found by the end of the first row
/// that holds a third; color1 and color2 may then have been overwritten.
std::unique_ptr<TPVBitmap> ConvertTwoColorsToBW(TPVBitmap& bitmap, TRGB& color1, TRGB& color2);

/// Reduces a pv24RGB picture to at most colors colours (at least 1): each pixel becomes its nearest entry of the
/// palette that the quantizer builds, which is written into palette (colors entries) when one is given. Other
/// formats are left alone.
void QuantizeColors(TPVBitmap& bitmap, int colors, TRGB* palette, const ProgressRec& progress = {});

/// Converts one row of width pixels between 1, 4, 8, 24 and 32 bits a pixel (32 only as a source). Rows of 1 and 4
/// bits run from the most significant bit; 24 and 32 bits hold blue, green, red (and a byte that is ignored).
/// paletteHigh + 1 entries of palette serve the 1, 4 and 8-bit sources (indices beyond are black); the quantizer
/// gives 24-bit pixels their index (the nearest palette entry when there is none). For 1 to 4 and 24 to 4 bits the
/// caller zero-fills the target, into which the nibbles are ORed; for 8 to 1 bit any byte but 0 sets its bit. Returns
/// the bytes of a target row: (width + 7) / 8, (width + 1) / 2, width, or width x 3; 0 for any other target depth.
/// A pair with no conversion writes nothing.
int ConvertRowDepth(const std::uint8_t* source, std::uint8_t* target, int sourceBits, TPVQuantizer* quantizer,
                    int paletteHigh, const TRGB* palette, int width, int targetBits);
