// Whole-picture questions: all at the maximum, all zero, grey, and the range of values actually present.
//
// The opaque and zero tests look only at the bytes the pixels occupy, never at the padding that row alignment adds,
// since nothing defines what padding holds.
#include "imaging/bitmap.h"

#include <algorithm>
#include <cstring>

namespace {

// Rounds up to whole bytes: 10 pixels of 1 bit give (10 + 7) / 8 = 2, and 5 pixels of 24 bits give
// 127 / 8 = 15. The width is widened before the multiplication, so a very wide row cannot overflow
// an int.
std::int64_t PixelBytes(TPVBitmap& bitmap)
{
    return (static_cast<std::int64_t>(bitmap.GetWidth()) * bitmap.GetBitCount() + 7) / 8;
}

// Stops at the first byte that differs. An unreadable row answers false, while a picture without
// rows answers true.
bool EveryPixelByteIs(TPVBitmap& bitmap, std::uint8_t value)
{
    const std::int64_t bytes = PixelBytes(bitmap);
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const std::uint8_t* row = bitmap.Scanline(y);
        if (!row)
            return false;
        if (std::any_of(row, row + bytes, [value](std::uint8_t b) { return b != value; }))
            return false;
    }
    return true;
}

// Copying the bytes out lets a sample be read at any address, whatever alignment T asks for. The
// index counts samples, not bytes.
template <typename T>
T SampleAt(const std::uint8_t* row, int index)
{
    T value{};
    std::memcpy(&value, row + index * sizeof(T), sizeof(T));
    return value;
}

// Whether every pixel of the row has equal first three samples of type T, with a stride of `stride` samples.
template <typename T>
bool RowIsGrey(const std::uint8_t* row, int width, int stride)
{
    // Samples past the third are stepped over: with a stride of 4, pixel 2 is judged by samples 8,
    // 9 and 10, and sample 11 is ignored.
    for (int x = 0; x < width; ++x) {
        const T a = SampleAt<T>(row, x * stride);
        if (SampleAt<T>(row, x * stride + 1) != a || SampleAt<T>(row, x * stride + 2) != a)
            return false;
    }
    return true;
}

// Widens the range it is given instead of starting one, so the caller must set low and high first.
// Colour channels are not told apart.
template <typename T>
void ScanRange(TPVBitmap& bitmap, int samplesPerRow, double& low, double& high)
{
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const std::uint8_t* row = bitmap.Scanline(y);
        if (!row)
            continue;
        for (int i = 0; i < samplesPerRow; ++i) {
            const double v = SampleAt<T>(row, i);
            if (v > high)
                high = v;
            if (!(v >= low))
                low = v;
        }
    }
}

}  // namespace

void TPVBitmap::UpdateOpaqueFlag()
{
    Full = EveryPixelByteIs(*this, 255);
}

bool TPVBitmap::IsAllZero()
{
    return EveryPixelByteIs(*this, 0);
}

// A palette picture is judged by its palette alone: one coloured entry makes the answer false even
// if no pixel uses it.
bool IsGrayScaleBitmap(TPVBitmap& bitmap)
{
    const int width = bitmap.GetWidth();
    int stride = 0;
    bool words = false;
    switch (bitmap.GetPixelFormat()) {
    case pv8p:
        for (int i = 0; i < bitmap.GetPaletteLength(); ++i) {
            TPVRGB entry;
            bitmap.GetPaletteColor(i, entry);
            if (entry.b != entry.g || entry.b != entry.r)
                return false;
        }
        return true;
    case pv24RGB: stride = 3; break;
    case pv32RGB: stride = 4; break;
    case pvRGB48:
        stride = 3;
        words = true;
        break;
    default: return true;
    }
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const std::uint8_t* row = bitmap.Scanline(y);
        if (!row)
            continue;
        if (!(words ? RowIsGrey<std::uint16_t>(row, width, stride) : RowIsGrey<std::uint8_t>(row, width, stride)))
            return false;
    }
    return true;
}

// The bounds start crossed so that samples pull them into place: 8-bit samples 40 and 90 take low
// from 255 to 40 and high from -255 through 40 to 90. Formats without a case keep the range stored
// earlier.
void ComputeValueRange(TPVBitmap& bitmap)
{
    const int width = bitmap.GetWidth();
    double low = 0;
    double high = 0;
    switch (bitmap.GetPixelFormat()) {
    case pv8g:
        low = 255;
        high = -255;
        ScanRange<std::uint8_t>(bitmap, width, low, high);
        break;
    case pv16g:
        low = 65535;
        high = -65535;
        ScanRange<std::uint16_t>(bitmap, width, low, high);
        break;
    case pv24RGB:
        low = 255;
        high = -255;
        ScanRange<std::uint8_t>(bitmap, width * 3, low, high);
        break;
    case pv32f:
        low = 100000000;
        high = -100000000;
        ScanRange<float>(bitmap, width, low, high);
        break;
    default: return;
    }
    bitmap.ValueRangeMin = low;
    bitmap.ValueRangeMax = high;
}
