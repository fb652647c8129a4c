#include "imaging/gaussian_blur.h"

#include "imaging/bitmap.h"
#include "imaging/number_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kMax = TGaussianKernel::kMaxRadius;

// Columns are blurred a strip at a time, so that each row is fetched once a strip and not once a pixel: a row of a
// file-stored picture is mapped from the file at each fetch.
constexpr int kStripColumns = 64;

template <int Channels>
void ConvolveRow(const TGaussianKernel& kernel, const std::uint8_t* source, std::uint8_t* target, int count)
{
    if (count <= 0)
        return;
    const int r = kernel.Radius;
    const std::int32_t* weight = kernel.Weights.data() + kMax;
    const int last = count - 1;
    for (int x = 0; x < count; ++x) {
        const bool inside = x - r >= 0 && x + r <= last;
        for (int c = 0; c < Channels; ++c) {
            std::int32_t sum = 32768;
            if (inside) {
                const std::uint8_t* p = source + (x - r) * Channels + c;
                for (int k = -r; k <= r; ++k, p += Channels)
                    sum += weight[k] * *p;
            } else {
                for (int k = -r; k <= r; ++k)
                    sum += weight[k] * source[std::clamp(x + k, 0, last) * Channels + c];
            }
            target[x * Channels + c] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(sum) >> 16);
        }
    }
}

void Convolve(const TGaussianKernel& kernel, const std::uint8_t* source, std::uint8_t* target, int count, int channels)
{
    if (channels == 3)
        ConvolveRow<3>(kernel, source, target, count);
    else
        ConvolveRow<1>(kernel, source, target, count);
}

int ChannelsOf(TPVBitmap& bitmap)
{
    switch (bitmap.GetPixelFormat()) {
    case pv8g: return 1;
    case pv24RGB: return 3;
    default: return 0;
    }
}

struct BlurArea {
    int X1 = 0;
    int Y1 = 0;
    int X2 = 0;
    int Y2 = 0;
};

/// Blurs the rows, then the columns, of the area, calling afterRow and afterColumn with the index within the area.
template <class AfterRow, class AfterColumn>
void BlurArea2D(TPVBitmap& bitmap, const BlurArea& area, const TGaussianKernel& kernel, int channels, AfterRow afterRow,
                AfterColumn afterColumn)
{
    const int width = area.X2 - area.X1 + 1;
    const int height = area.Y2 - area.Y1 + 1;
    const std::size_t longest = static_cast<std::size_t>(std::max(width, height)) * channels;
    std::vector<std::uint8_t> buffer(longest);
    std::vector<std::uint8_t> second(static_cast<std::size_t>(height) * channels);

    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.Scanline(area.Y1 + y) + static_cast<std::size_t>(area.X1) * channels;
        Convolve(kernel, row, buffer.data(), width, channels);
        std::memcpy(row, buffer.data(), static_cast<std::size_t>(width) * channels);
        afterRow(y);
    }

    // A strip holds its columns one after the other, each height pixels long.
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(std::min(width, kStripColumns)) * height * channels);
    for (int first = 0; first < width; first += kStripColumns) {
        const int columns = std::min(kStripColumns, width - first);
        const std::size_t columnBytes = static_cast<std::size_t>(height) * channels;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row =
                bitmap.Scanline(area.Y1 + y) + static_cast<std::size_t>(area.X1 + first) * channels;
            for (int j = 0; j < columns; ++j)
                std::memcpy(&strip[j * columnBytes + static_cast<std::size_t>(y) * channels], row + j * channels,
                            channels);
        }
        for (int j = 0; j < columns; ++j) {
            std::uint8_t* column = &strip[j * columnBytes];
            std::memcpy(buffer.data(), column, columnBytes);
            Convolve(kernel, buffer.data(), second.data(), height, channels);
            std::memcpy(column, second.data(), columnBytes);
            afterColumn(first + j);
        }
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = bitmap.Scanline(area.Y1 + y) + static_cast<std::size_t>(area.X1 + first) * channels;
            for (int j = 0; j < columns; ++j)
                std::memcpy(row + j * channels, &strip[j * columnBytes + static_cast<std::size_t>(y) * channels],
                            channels);
        }
    }
}

}  // namespace

void BuildGaussianKernel(TGaussianKernel& kernel, double sigma)
{
    double total = 0;
    for (int i = -kMax; i <= kMax; ++i) {
        const double x = i / sigma;
        kernel.Values[i + kMax] = std::exp(-x * x / 2);
        total += kernel.Values[i + kMax];
    }
    for (int i = -kMax; i <= kMax; ++i)
        kernel.Weights[i + kMax] = static_cast<std::int32_t>(Round(kernel.Values[i + kMax] * 65536 / total));
    kernel.Radius = kMax;
    while (kernel.Radius > 1 && kernel.Weight(kernel.Radius) == 0 && kernel.Weight(-kernel.Radius) == 0)
        --kernel.Radius;
}

void ConvolveRow24(const TGaussianKernel& kernel, const std::uint8_t* source, std::uint8_t* target, int count)
{
    ConvolveRow<3>(kernel, source, target, count);
}

void ConvolveRow8(const TGaussianKernel& kernel, const std::uint8_t* source, std::uint8_t* target, int count)
{
    ConvolveRow<1>(kernel, source, target, count);
}

void GaussianBlur(TPVBitmap& bitmap, void* sender, const TPVProgressEvent& onProgress, double sigma)
{
    const int channels = ChannelsOf(bitmap);
    if (channels == 0 || !(sigma > 0) || bitmap.IsEmpty())
        return;
    TGaussianKernel kernel;
    BuildGaussianKernel(kernel, sigma);
    const std::int64_t width = bitmap.GetWidth();
    const std::int64_t height = bitmap.GetHeight();
    const auto report = [&](std::int64_t done) {
        if (onProgress)
            onProgress(sender, static_cast<int>(done * 100 / (height + width)));
    };
    BlurArea2D(
        bitmap, {0, 0, int(width) - 1, int(height) - 1}, kernel, channels, [&](int y) { report(y); },
        [&](int x) { report(height + x); });
    bitmap.Full = false;
}

void GaussianBlurRect8(TPVBitmap& bitmap, int x1, int y1, double sigma, int y2, int x2)
{
    if (bitmap.GetPixelFormat() != pv8g || !(sigma > 0) || bitmap.IsEmpty())
        return;
    const int right = bitmap.GetWidth() - 1;
    const int bottom = bitmap.GetHeight() - 1;
    const BlurArea area{std::clamp(x1, 0, right), std::clamp(y1, 0, bottom), std::clamp(x2, 0, right),
                        std::clamp(y2, 0, bottom)};
    if (area.X2 < area.X1 || area.Y2 < area.Y1)
        return;
    TGaussianKernel kernel;
    BuildGaussianKernel(kernel, sigma);
    BlurArea2D(
        bitmap, area, kernel, 1, [](int) {}, [](int) {});
    bitmap.Full = false;
}
