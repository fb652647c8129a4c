/*
 * Converts single colours between RGB and the HSL, HSV, YUV and YCbCr models, with no state kept
 * between calls. HSL is held as fractions from 0 to 1, while HSV uses whole numbers: degrees for
 * the hue and 0 to 99 for saturation and value. The way back from HSV first finds channels on that
 * 0 to 99 scale and only then widens them to bytes. Packed inputs carry red in bits 16–23, but the
 * YUV and YCbCr decoders write blue first through a pointer that needs room for three bytes.
 */
#include "imaging/colour_models.h"

#include "imaging/number_helpers.h"

#include <cmath>

namespace {

// Only one turn is added or removed, so a hue must lie within −1 to 2 to land in 0 to 1.
double WrapOnce(double h)
{
    if (h < 0)
        return h + 1;
    if (h > 1)
        return h - 1;
    return h;
}

double Clamp01(double x)
{
    return x < 0 ? 0 : x > 1 ? 1 : x;
}

std::uint8_t ChannelByte(double x)
{
    return static_cast<std::uint8_t>(ClampToByte(static_cast<int>(Round(x * 255))));
}

std::uint8_t ClampedByte(long double x)
{
    // The decoders' formula works in extended precision, so the tie test of the rounding does too.
    const long long rounded = std::llrint(x);
    return static_cast<std::uint8_t>(rounded < 0 ? 0 : rounded > 255 ? 255 : rounded);
}

std::uint8_t TruncatedByte(double x)
{
    // Clamping first gives the same byte as truncating first, and keeps a far value from overflowing the conversion.
    return static_cast<std::uint8_t>(x <= 0 ? 0 : x >= 255 ? 255 : static_cast<int>(x));
}

}  // namespace

void RGB2HSL(double& h, double& s, double& l, std::uint32_t color)
{
    const double r = static_cast<double>(color >> 16 & 0xFF) / 255;
    const double g = static_cast<double>(color >> 8 & 0xFF) / 255;
    const double b = static_cast<double>(color & 0xFF) / 255;
    const double max = FloatMax(FloatMax(r, g), b);
    const double min = FloatMin(FloatMin(r, g), b);
    l = (max + min) / 2;
    if (max == min) {
        s = 0;
        h = 0;
        return;
    }
    const double d = max - min;
    // The equality test above has already returned for black and white, where one of these
    // divisors would be 0.
    s = l >= 0.5 ? d / (2 - max - min) : d / (max + min);
    if (max == r)
        h = (g - b) / d;
    else if (max != g)
        h = (r - g) / d + 4;
    else
        h = (b - r) / d + 2;
    h /= 6;
    // Only the red branch can go negative, when blue exceeds green: red 255, green 0, blue 51
    // gives −0.2 / 6, which wraps to about 0.967.
    if (h < 0)
        h += 1;
}

// Over one turn the channel climbs from p to q in the first sixth, holds q up to the half, falls
// back to p by two thirds and stays there.
double HueToChannel(double hue, double q, double p)
{
    const double h = WrapOnce(hue);
    if (6 * h < 1)
        return p + (q - p) * 6 * h;
    if (2 * h < 1)
        return q;
    if (3 * h < 2)
        return p + (q - p) * (2.0 / 3 - h) * 6;
    return p;
}

void HSL2RGB(TRGB& pixel, double l, double s, double h)
{
    h = WrapOnce(h);
    s = Clamp01(s);
    l = Clamp01(l);
    // Tested after the clamp, so a negative saturation also ends as grey.
    if (s == 0) {
        pixel.r = pixel.g = pixel.b = ChannelByte(l);
        return;
    }
    const double q = l > 0.5 ? l + s - l * s : l * (1 + s);
    const double p = 2 * l - q;
    pixel.r = ChannelByte(HueToChannel(h + 1.0 / 3, q, p));
    pixel.g = ChannelByte(HueToChannel(h, q, p));
    pixel.b = ChannelByte(HueToChannel(h - 1.0 / 3, q, p));
}

void MinMax3(int a, int b, int c, int& max, int& min)
{
    if (b < a) {
        max = c < a ? a : c;
        min = b < c ? b : c;
    } else {
        max = c < b ? b : c;
        min = a < c ? a : c;
    }
}

void RGB2HSV(int& h, int& s, int& v, std::uint32_t color)
{
    const auto scaled = [](std::uint32_t channel) {
        return static_cast<int>(Round(static_cast<double>(channel & 0xFF) / 255 * 99));
    };
    const int r = scaled(color >> 16);
    const int g = scaled(color >> 8);
    const int b = scaled(color);
    int max = 0;
    int min = 0;
    MinMax3(r, g, b, max, min);
    v = max;
    // With max at most 99, a difference of 1 still yields at least 1, so s is 0 only for equal
    // channels and d below cannot be 0.
    s = max == 0 ? 0 : (max - min) * 99 / max;
    if (s == 0) {
        h = 0;
        return;
    }
    const int d = max - min;
    if (r == max)
        h = (g - b) * 60 / d;
    else if (g == max)
        h = (b - r) * 60 / d + 120;
    else
        h = (r - g) * 60 / d + 240;
    if (h < 0)
        h += 360;
}

HSVChannels HSVToChannels(int h, int s, int v)
{
    // A single turn added or taken off leaves a hue beyond −360 or 720 outside the six sectors, which would give
    // channels of no sector at all; taking the hue modulo 360 is the same for every hue within those bounds.
    h %= 360;
    // The remainder keeps the sign of h: −30 stays −30 and becomes 330 here.
    if (h < 0)
        h += 360;
    s = IntClamp(s, 0, 99);
    v = IntClamp(v, 0, 99);
    if (s == 0)
        return {v, v, v};
    const int f = h % 60;
    const int t = s * v;
    const int low = v - t / 99;
    // 5940 is 99 × 60, the scales of s and f, divided out once to truncate once. For h 30, s 99, v
    // 99: t is 9801, 9801 × 30 / 5940 is 49, and the result is 99, 50, 0.
    const int falling = v - t * f / 5940;
    const int rising = v - t * (60 - f) / 5940;
    switch (h / 60) {
    case 0: return {v, rising, low};
    case 1: return {falling, v, low};
    case 2: return {low, v, rising};
    case 3: return {low, falling, v};
    case 4: return {rising, low, v};
    default: return {v, low, falling};
    }
}

void HSV2RGB(TRGB& pixel, int h, int s, int v)
{
    // The clamps in HSVToChannels keep each channel within 0 to 99, so the result fits a byte
    // unclamped.
    const auto byte = [](int channel) {
        return static_cast<std::uint8_t>(Round(static_cast<double>(channel) / 99 * 255));
    };
    const HSVChannels channels = HSVToChannels(h, s, v);
    pixel.r = byte(channels.R);
    pixel.g = byte(channels.G);
    pixel.b = byte(channels.B);
}

void YUVToBGR(int y, int u, int v, std::uint8_t* out)
{
    const long double luma = (y - 16) * 1.164L;
    out[0] = ClampedByte(luma + (u - 128) * 2.018L);
    out[1] = ClampedByte(luma - (v - 128) * 0.813L - (u - 128) * 0.391L);
    out[2] = ClampedByte(luma + (v - 128) * 1.596L);
}

void RGBToYCbCr(int& y, int& cb, int& cr, std::uint32_t color)
{
    const double r = color >> 16 & 0xFF;
    const double g = color >> 8 & 0xFF;
    const double b = color & 0xFF;
    y = TruncatedByte(0.299 * r + 0.587 * g + 0.114 * b);
    // Pure blue reaches 127.5 + 128 = 255.5, which the clamp holds at 255.
    cb = TruncatedByte(-0.16874 * r - 0.33126 * g + 0.5 * b + 128);
    cr = TruncatedByte(0.5 * r - 0.41869 * g - 0.08131 * b + 128);
}

void YCbCrToRGB(std::uint8_t* pixel, int y, int cb, int cr)
{
    pixel[0] = TruncatedByte(y + 1.772 * (cb - 128));
    pixel[1] = TruncatedByte(y - 0.34414 * (cb - 128) - 0.71414 * (cr - 128));
    pixel[2] = TruncatedByte(y + 1.402 * (cr - 128));
}
