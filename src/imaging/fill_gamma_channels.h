#pragma once

#include "imaging/progress_record.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class TPVBitmap;

// Small colour operations on a whole picture or a rectangle of it: filling with one colour, gamma correction through
// lookup tables, matching the channel histograms of a picture to those of a reference, and rewriting the order of the
// colour channels.
//
// Colours come as RGB-order integers (red in bits 16 to 23, blue in bits 0 to 7). A channel set for gamma has bit 1
// for red, 2 for green and 4 for blue. The 48-bit picture's words are red, green, blue; its channels are matched and
// mapped by their high bytes and written back as whole 16-bit values (a byte × 257).

/// Fills the rectangle (right and bottom exclusive, clipped to the picture) with the colour: a pv1g pixel is set when
/// the colour's red is not 0, a pv8g pixel takes the colour's grey level, a pv24RGB pixel the colour; any other format
/// goes through TPVBitmap::FillRect and reports nothing. The first three report after every row, also when the
/// rectangle has no columns.
void FillRectColor(TPVBitmap& bitmap, int x1, int y1, int x2, int y2, std::uint32_t color,
                   const TPVProgressEvent& onProgress = {}, void* sender = nullptr);

/// Entry i is (i / 255)^(1 / gamma) × 255, rounded and clamped; gamma must be above 0.
std::array<std::uint8_t, 256> BuildGammaTable8(double gamma);
/// Entry i is (i / 65535)^(1 / gamma) × 65535, rounded and clamped.
std::vector<std::uint16_t> BuildGammaTable16(double gamma);

/// Corrects the channels of a whole pv24RGB picture in place, reporting Trunc(r × 100 / height) after row r (from 0).
/// A gamma of 0 or below, or another format, changes nothing.
void GammaCorrect24(TPVBitmap& bitmap, int channels, void* sender, const TPVProgressEvent& onProgress, double gamma);
/// As GammaCorrect24 for a pvRGB48 picture, with the 16-bit table.
void GammaCorrect48(TPVBitmap& bitmap, int channels, void* sender, const TPVProgressEvent& onProgress, double gamma);

/// Remaps one channel (0 blue, 1 green, 2 red) of a pv24RGB or pvRGB48 picture so that its histogram follows the
/// given one of targetCount pixels: the channel is equalised (rounded down), then each level goes to the level whose
/// place in the target's cumulative histogram is nearest, the lowest on ties. Other formats, an empty picture, a bad
/// channel or a target count of 0 or below change nothing.
void MatchChannelHistogram(TPVBitmap& target, int channel, const std::array<std::int32_t, 256>& targetHistogram,
                           int targetCount);

/// Matches the blue, green and red histograms of the target to those of a pv24RGB reference. Nothing happens when the
/// reference has another format or either picture is empty.
void MatchHistogram(TPVBitmap& reference, TPVBitmap& target);

/// Rewrites the channels of a pv24RGB or pvRGB48 picture in place: the pattern's first, second and third characters
/// ("R", "G", "B" or "0", in either case) name what goes to the blue, green and red positions. So "BGR" changes
/// nothing, "RGB" exchanges red and blue and "BG0" clears red. A pattern of other characters or of fewer than three
/// changes nothing. Reports Trunc(r / height × 100) after row r (from 0).
void ReorderChannels(TPVBitmap& bitmap, const QString& pattern, void* sender = nullptr,
                     const TPVProgressEvent& onProgress = {});
