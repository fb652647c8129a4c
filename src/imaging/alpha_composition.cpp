#include "imaging/bitmap.h"
#include "imaging/fast_resampling.h"
#include "imaging/filtered_resampling.h"
#include "imaging/library_context.h"
#include "imaging/number_helpers.h"
#include "imaging/pixel_combine.h"
#include "imaging/resample_to_size.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

// Composition of pictures that keep their own alpha channel: a zoomed copy that writes the destination's alpha from
// the source's, and a merge of one picture over another with the combined alpha of both.
//
// The destination alpha of a zoomed copy is Trunc(Opacity x min(Transparency, source alpha)), and the merge works in
// double precision per pixel: as = min(source alpha, Transparency) / 255 x Opacity, ed = (1 - as) x ad, the combined
// alpha a = as + ed, and each channel (c x as + d x ed) / a, where c is the layer operation's result. Where a is 0 the
// pixel is invisible, and it takes c so that a later rise of its alpha shows the combined colour.
//
// Both read only what lies inside the source: a rectangle or merge area that reaches past its edge draws the part
// that the source has, and nothing where it has none.

namespace {

constexpr int kOneToOne = 16384;

// Trunc into a range; NaN gives lo.
long long TruncInto(double value, double lo, double hi)
{
    return std::isnan(value) ? static_cast<long long>(lo)
                             : static_cast<long long>(std::clamp(std::trunc(value), lo, hi));
}

// A picture made for the operation, of the source's rectangle in the source's format, with its palette and alpha.
std::unique_ptr<TPVBitmap> CopyOfRect(TPVBitmap& source, int x, int y, int width, int height)
{
    auto copy = std::make_unique<TPVBitmap>(width, height, source.GetPixelFormat());
    if (source.GetPixelFormat() == pv8p)
        source.CopyPaletteTo(*copy);
    source.CopyRectTo(*copy, x, y, 0, 0, width, height);
    if (source.HasAlphaChannel()) {
        TPVBitmap* alpha = copy->GetAlphaChannel();
        source.AlphaChannel->CopyRectTo(*alpha, x, y, 0, 0, width, height);
        alpha->Full = source.AlphaChannel->Full;
    }
    return copy;
}

// Resamples source into a pv24RGB target of the set size, or a pv1g one when a one-bit source is projected, so that
// every format is drawn in colour; the alpha channel goes with it, keeping its fully-opaque flag. filter is not
// rfNone.
void ResampleInto(TPVBitmap& source, TPVBitmap& target, TResampleFilter filter)
{
    if (source.GetPixelFormat() == pv1g)
        ResampleMonochrome(source, target, filter);
    else
        ResampleWithFilter(source, target, source.AlphaChannel.get(), nullptr, {}, filter);
    if (source.HasAlphaChannel()) {
        TPVBitmap* alpha = target.GetAlphaChannel();
        ResampleKeepingAlpha(*source.AlphaChannel, *alpha, filter);
        alpha->Full = source.AlphaChannel->Full;
    }
}

// The format ResampleInto gives.
TPVPixelFormat ResampledFormat(TPVBitmap& source, TResampleFilter filter)
{
    const bool projection = filter == rfProjectBW || filter == rfProjectWB;
    return source.GetPixelFormat() == pv1g && projection ? pv1g : pv24RGB;
}

}  // namespace

void TPVBitmap::CopyZoomedWithAlpha(TPVBitmap& dest, int dstX, int dstY, int dstWidth, int dstHeight, int srcX,
                                    int srcY, int srcWidth, int srcHeight, TResampleFilter filter, int transparency,
                                    double opacity)
{
    // Three bytes a pixel are written into every destination row.
    if (dest.GetPixelFormat() != pv24RGB)
        return;
    if (filter != rfNone && (srcWidth != dstWidth || srcHeight != dstHeight)) {
        if (dstWidth < 1 || dstHeight < 1 || srcWidth < 1 || srcHeight < 1)
            return;
        std::unique_ptr<TPVBitmap> resampled;
        if (srcWidth < dstWidth || GetPixelFormat() != pv1g || HasAlphaChannel()) {
            std::unique_ptr<TPVBitmap> part = CopyOfRect(*this, srcX, srcY, srcWidth, srcHeight);
            resampled = std::make_unique<TPVBitmap>(dstWidth, dstHeight, ResampledFormat(*part, filter));
            ResampleInto(*part, *resampled, filter);
        } else {
            resampled = std::make_unique<TPVBitmap>(dstWidth, dstHeight, pv24RGB);
            ResampleRectAveraging(*this, srcX, srcY, *resampled, srcY + srcHeight - 1, srcX + srcWidth - 1);
        }
        resampled->CopyZoomedWithAlpha(dest, dstX, dstY, dstWidth, dstHeight, 0, 0, dstWidth, dstHeight, rfNone,
                                       transparency, opacity);
        return;
    }
    if (dstWidth == 0 || dstHeight == 0)
        return;

    const auto yStep = TruncInto(static_cast<double>(srcHeight) / dstHeight * kOneToOne, -2147483648.0, 2147483647.0);
    const auto xStep = TruncInto(static_cast<double>(srcWidth) / dstWidth * kOneToOne, -2147483648.0, 2147483647.0);
    const int x1 = std::max(dstX, 0), y1 = std::max(dstY, 0);
    const int x2 =
        static_cast<int>(std::min<long long>(static_cast<long long>(dstX) + dstWidth - 1, dest.GetWidth() - 1));
    const int y2 =
        static_cast<int>(std::min<long long>(static_cast<long long>(dstY) + dstHeight - 1, dest.GetHeight() - 1));
    if (x2 < x1 || y2 < y1)
        return;
    const int width = x2 - x1 + 1;
    const TPVPixelFormat format = GetPixelFormat();
    const bool sourceAlpha = AlphaChannel && !AlphaChannel->Full;
    const bool zoomed = xStep != kOneToOne || yStep != kOneToOne || format == pv1g || sourceAlpha;
    const int sourceW = GetWidth(), sourceH = GetHeight();

    // Entries beyond the source are kept just outside it, where nothing is read.
    const auto entry = [](int start, long long offset, long long step, int size) {
        return static_cast<int>(std::clamp<long long>(start + ((offset * step) >> 14), -1, size));
    };
    std::vector<int> columns, rows;
    try {
        if (zoomed) {
            columns.resize(width);
            rows.resize(y2 - y1 + 1);
            for (int k = 0; k < width; ++k)
                columns[k] = entry(srcX, static_cast<long long>(x1) + k - dstX, xStep, sourceW);
            for (int k = 0; k <= y2 - y1; ++k)
                rows[k] = entry(srcY, static_cast<long long>(y1) + k - dstY, yStep, sourceH);
        }
        const long long movedX = static_cast<long long>(srcX) + x1 - dstX;
        // The 1:1 span of each row that the source has.
        const long long spanStart = std::max(movedX, 0LL);
        const long long spanEnd = std::min<long long>(movedX + width, sourceW);
        auto sourceRow = [&](int y) {
            const long long r = static_cast<long long>(y) - dstY + srcY;
            return zoomed ? rows[y - y1] : static_cast<int>(std::clamp<long long>(r, -1, sourceH));
        };
        auto inside = [&](int c, int r) { return c >= 0 && c < sourceW && r >= 0 && r < sourceH; };

        TPVBitmap* destAlpha = dest.GetAlphaChannel();
        const auto alphaOf = [&](int a) {
            return static_cast<std::uint8_t>(TruncInto(opacity * std::min(transparency, a), 0, 255));
        };
        if (sourceAlpha && destAlpha) {
            std::uint8_t curve[256];
            for (int a = 0; a < 256; ++a)
                curve[a] = alphaOf(a);
            for (int y = y1; y <= y2; ++y) {
                const int r = sourceRow(y);
                if (r < 0 || r >= sourceH)
                    continue;
                const std::uint8_t* from = AlphaChannel->Scanline(r);
                std::uint8_t* to = destAlpha->Scanline(y);
                if (!from || !to)
                    continue;
                for (int k = 0; k < width; ++k)
                    if (inside(columns[k], r))
                        to[x1 + k] = curve[from[columns[k]]];
            }
            destAlpha->Full = false;
        } else if (destAlpha) {
            destAlpha->FillRect(x1, y1, x2, y2, alphaOf(255));
        }

        if (format != pv1g && format != pv24RGB)
            return;
        for (int y = y1; y <= y2; ++y) {
            const int r = sourceRow(y);
            if (r < 0 || r >= sourceH)
                continue;
            const std::uint8_t* from = Scanline(r);
            std::uint8_t* to = dest.Scanline(y);
            if (!from || !to)
                continue;
            to += 3 * static_cast<std::ptrdiff_t>(x1);
            if (!zoomed) {
                if (spanEnd > spanStart)
                    std::memcpy(to + 3 * static_cast<std::ptrdiff_t>(spanStart - movedX),
                                from + 3 * static_cast<std::ptrdiff_t>(spanStart),
                                3 * static_cast<std::size_t>(spanEnd - spanStart));
                continue;
            }
            for (int k = 0; k < width; ++k) {
                const int c = columns[k];
                if (!inside(c, r))
                    continue;
                if (format == pv1g) {
                    const std::uint8_t v = (from[c >> 3] >> (7 - (c & 7))) & 1 ? 255 : 0;
                    to[3 * k] = to[3 * k + 1] = to[3 * k + 2] = v;
                } else {
                    std::memcpy(to + 3 * k, from + 3 * static_cast<std::ptrdiff_t>(c), 3);
                }
            }
        }
    } catch (...) {
        // The destination keeps what was written so far.
    }
}

void TPVBitmap::MergeWithAlpha(TPVBitmap& source, int x, int y, int width, int height, int transparency,
                               TResampleFilter filter, TPVRenderOperation operation, bool resize, int srcX, int srcY,
                               double opacity)
{
    if (width == -1)
        width = source.GetWidth();
    if (height == -1)
        height = source.GetHeight();
    std::unique_ptr<TPVBitmap> resized;
    TPVBitmap* layer = &source;
    if (resize && (width != source.GetWidth() || height != source.GetHeight())) {
        if (width < 1 || height < 1)
            return;
        resized = std::make_unique<TPVBitmap>(width, height, source.GetPixelFormat());
        if (source.GetPixelFormat() == pv8p)
            source.CopyPaletteTo(*resized);
        ResizeBitmapTo(source, *resized, filter, {}, nullptr);
        layer = resized.get();
    }
    // The formula reads and writes three bytes a pixel on both sides.
    if (GetPixelFormat() != pv24RGB || layer->GetPixelFormat() != pv24RGB)
        return;
    TPVBitmap* destAlpha = GetAlphaChannel();
    TPVBitmap* layerAlpha = layer->GetAlphaChannel();
    if (!destAlpha || !layerAlpha)
        return;

    long long skipX = 0, skipY = 0;
    if (x < 0) {
        skipX = -static_cast<long long>(x);
        x = 0;
    }
    if (y < 0) {
        skipY = -static_cast<long long>(y);
        y = 0;
    }
    const auto xEnd = static_cast<int>(std::clamp<long long>(static_cast<long long>(width) + x - skipX, 0, GetWidth()));
    const auto yEnd =
        static_cast<int>(std::clamp<long long>(static_cast<long long>(height) + y - skipY, 0, GetHeight()));
    const int layerW = layer->GetWidth(), layerH = layer->GetHeight();
    const PixelCombiner combiner(operation, SettingsGreyWeights(LibraryContext().Settings()));
    const int limit = std::clamp(transparency, 0, 255);

    std::vector<std::uint8_t> sourceRow, sourceAlphaRow;
    for (int row = y; row < yEnd; ++row) {
        const long long r = static_cast<long long>(row) - y + skipY + srcY;
        if (r < 0 || r >= layerH)
            continue;
        // The layer's rows are copied aside: in a temporary file each Scanline is valid only until the next.
        const std::uint8_t* from = layer->Scanline(r);
        if (!from)
            continue;
        sourceRow.assign(from, from + 3 * static_cast<std::size_t>(layerW));
        const std::uint8_t* fromAlpha = layerAlpha->Scanline(r);
        if (!fromAlpha)
            continue;
        sourceAlphaRow.assign(fromAlpha, fromAlpha + layerW);
        std::uint8_t* to = Scanline(row);
        std::uint8_t* toAlpha = destAlpha->Scanline(row);
        if (!to || !toAlpha)
            continue;
        for (int col = x; col < xEnd; ++col) {
            const long long c = static_cast<long long>(col) - x + skipX + srcX;
            if (c < 0 || c >= layerW)
                continue;
            std::uint8_t* d = to + 3 * static_cast<std::ptrdiff_t>(col);
            const double as = std::min<int>(sourceAlphaRow[c], limit) / 255.0 * opacity;
            const double ad = toAlpha[col] / 255.0;
            const double ed = (1 - as) * ad;
            const double a = as + ed;
            std::uint8_t combined[3] = {d[0], d[1], d[2]};
            combiner.Combine(&sourceRow[3 * static_cast<std::size_t>(c)], combined, row);
            for (int k = 0; k < 3; ++k)
                d[k] = a != 0 ? static_cast<std::uint8_t>(
                                    ClampToByte(static_cast<int>(RoundHalfEven((combined[k] * as + d[k] * ed) / a))))
                              : combined[k];
            toAlpha[col] = static_cast<std::uint8_t>(ClampToByte(static_cast<int>(RoundHalfEven(a * 255))));
        }
    }
    destAlpha->Full = false;
}
