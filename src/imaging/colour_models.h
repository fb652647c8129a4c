#pragma once

#include "imaging/colour_helpers.h"

#include <cstdint>

// Conversions between RGB pixels and the hue-saturation-lightness, hue-saturation-value, Y′UV and Y′CbCr models.
//
// HSL works on doubles in 0 … 1, the hue in turns. HSV works on integers: the hue in degrees 0 … 359, saturation and
// value on a scale of 0 … 99 of their own, which the colour shift operations and the colour boxes of the preview share.
// An RGB input is an RGB-order integer (blue in bits 0–7, green in 8–15, red in 16–23); an RGB output is a TRGB.
//
// The roundings (halves to even) and truncations are part of the results: pictures adjusted once must come out the
// same byte for byte the next time, so none of this goes through QColor.

/// Hue, saturation and lightness, each 0 … 1. A grey gives saturation 0 and hue 0. The saturation formula is chosen
/// with lightness ≥ 0.5, unlike HSL2RGB's test.
void RGB2HSL(double& h, double& s, double& l, std::uint32_t color);
/// The pixel of a lightness, saturation and hue. The hue is wrapped once into 0 … 1, saturation and lightness are
/// clamped to 0 … 1, and each channel is ClampToByte(Round(x × 255)).
void HSL2RGB(TRGB& pixel, double l, double s, double h);
/// One channel of HSL2RGB for the hue of that channel (wrapped once into 0 … 1), between the bounds q and p.
double HueToChannel(double hue, double q, double p);

/// Hue 0 … 359, saturation and value 0 … 99, all in integer steps that truncate towards zero.
void RGB2HSV(int& h, int& s, int& v, std::uint32_t color);
/// The pixel of a hue in degrees, a saturation and a value: saturation and value are clamped to 0 … 99, and the hue is
/// taken modulo 360 (a hue of −30 is 330).
void HSV2RGB(TRGB& pixel, int h, int s, int v);
/// The three channels of HSV2RGB on the 0 … 99 scale of saturation and value, before they become bytes.
struct HSVChannels {
    int R, G, B;
};
HSVChannels HSVToChannels(int h, int s, int v);
/// The largest and the smallest of three.
void MinMax3(int a, int b, int c, int& max, int& min);

/// One Y′UV sample of the video decoders as three bytes blue, green, red, each clamped to 0 … 255; 16 is black and 235
/// white.
void YUVToBGR(int y, int u, int v, std::uint8_t* out);

/// The full-range JFIF equations (BT.601 coefficients), each result truncated towards zero and clamped to 0 … 255.
void RGBToYCbCr(int& y, int& cb, int& cr, std::uint32_t color);
/// Writes the three bytes blue, green, red of a Y′CbCr sample.
void YCbCrToRGB(std::uint8_t* pixel, int y, int cb, int cr);
