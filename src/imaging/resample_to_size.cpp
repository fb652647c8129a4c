/*
 * Works out the size of a resample, then picks the resampler by filter and source format.
 * ResampleBitmap builds its result in a temporary through ResampleBitmapTo, which allocates the
 * target and hands over to ResizeBitmapTo; ResampleInPlace instead resizes the bitmap itself and
 * feeds ResizeBitmapTo from a copy. ResizeBitmapTo needs a target already at its final size, since
 * it takes the scale from the two pictures.
 */
#include "imaging/resample_to_size.h"

#include "imaging/bitmap.h"
#include "imaging/filtered_resampling.h"
#include "imaging/picture_geometry.h"
#include "imaging/resampling_support.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

int ClampSide(long long value)
{
    // The clamp comes before the cast, so a huge product cannot wrap, and a thin picture keeps a
    // pixel: 1000 x 1 scaled to width 100 computes height 0 and gets 1.
    return static_cast<int>(std::clamp<long long>(value, 1, INT_MAX));
}

}  // namespace

void ComputeNewSize(int& width, int& height, int origWidth, int origHeight, bool fit)
{
    if (width < 1 || height < 1)
        fit = false;
    // Neither side can be derived from the other here; the negative values stay, and
    // ResampleBitmapTo rejects them.
    if (width < 0 && height < 0)
        return;
    // At least 1, because both serve as divisors below.
    const long long ow = std::max(origWidth, 1);
    const long long oh = std::max(origHeight, 1);
    if (width == -1)
        width = ClampSide(static_cast<long long>(height) * ow / oh);
    else if (width == 0)
        width = ClampSide(origWidth);
    else
        width = ClampSide(std::llabs(width));
    // Width is already final here, so a height of -1 follows the resolved width: 800 x 600 asked
    // for 400 x -1 gives 400 * 600 / 800 = 300.
    if (height == -1)
        height = ClampSide(static_cast<long long>(width) * oh / ow);
    else if (height == 0)
        height = ClampSide(origHeight);
    else
        height = ClampSide(std::llabs(height));
    // Both sides are now at least 1 and act as the box: 800 x 600 in 400 x 400 becomes 400 x 300.
    if (fit) {
        const QSize fitted = GetFittedSize(origWidth, origHeight, width, height, true, false);
        width = std::max(fitted.width(), 1);
        height = std::max(fitted.height(), 1);
    }
}

void ResizeBitmapTo(TPVBitmap& source, TPVBitmap& target, TResampleFilter filter, const TPVProgressEvent& onProgress,
                    void* sender)
{
    if (&source == &target || source.IsEmpty() || target.IsEmpty())
        return;
    if (source.GetWidth() == target.GetWidth() && source.GetHeight() == target.GetHeight()) {
        target.Assign(source);
        return;
    }
    // Tested before the one-bit case, so nearest-pixel scaling applies to pv1g sources too and
    // skips the reformat.
    if (filter == rfNone) {
        ResampleNearest(&source, &target, sender, onProgress);
    } else if (source.GetPixelFormat() == pv1g) {
        const bool projection = filter == rfProjectBW || filter == rfProjectWB;
        // The target's old pixels are dropped, not converted, but its alpha channel survives for
        // the step after the colours.
        if (!ReformatForOverwrite(target, projection ? pv1g : pv24RGB))
            return;
        ResampleMonochrome(source, target, filter);
    } else {
        ResampleWithFilter(source, target, source.AlphaChannel.get(), sender, onProgress, filter);
    }

    TPVBitmap* sourceAlpha = source.AlphaChannel.get();
    if (!sourceAlpha || sourceAlpha->IsEmpty())
        return;
    TPVBitmap* targetAlpha = target.GetAlphaChannel();
    if (!targetAlpha)
        return;
    // An alpha channel of another size is detached and asked for again, as the scaled alpha must
    // match the target pixel for pixel.
    if (targetAlpha->GetWidth() != target.GetWidth() || targetAlpha->GetHeight() != target.GetHeight()) {
        target.SetAlphaChannelObject(nullptr);
        targetAlpha = target.GetAlphaChannel();
        if (!targetAlpha || targetAlpha->IsEmpty())
            return;
    }
    if (filter == rfNone)
        ResampleNearest(sourceAlpha, targetAlpha, nullptr, {});
    else
        ResampleKeepingAlpha(*sourceAlpha, *targetAlpha, filter);
    // The flag is carried over rather than worked out from the scaled values.
    targetAlpha->Full = sourceAlpha->Full;
}

void ResampleInPlace(TPVBitmap& bitmap, TResampleFilter filter, int newWidth, int newHeight,
                     const TPVProgressEvent& onProgress, void* sender)
{
    if (bitmap.IsEmpty() || newWidth < 1 || newHeight < 1 ||
        (newWidth == bitmap.GetWidth() && newHeight == bitmap.GetHeight()))
        return;
    // The resampler reads old pixels while it writes new ones, so it needs a separate source;
    // ResizeBitmapTo does nothing when given the same picture twice.
    std::unique_ptr<TPVBitmap> copy = TPVBitmap::CreateCopy(bitmap);
    if (copy->IsEmpty())
        return;
    // The canvas takes the new size with the old pixels at the top left; the resampler then overwrites all of it.
    bitmap.SetWidth(newWidth);
    bitmap.SetHeight(newHeight);
    // Confirms that both sides took effect before anything is scaled into the bitmap.
    if (bitmap.GetWidth() != newWidth || bitmap.GetHeight() != newHeight)
        return;
    ResizeBitmapTo(*copy, bitmap, filter, onProgress, sender);
}

bool ResampleBitmapTo(TPVBitmap& source, TPVBitmap& target, int width, int height, TResampleFilter filter, bool fit,
                      const TPVProgressEvent& onProgress, void* sender)
{
    if (&source == &target || source.IsEmpty())
        return false;
    ComputeNewSize(width, height, source.GetWidth(), source.GetHeight(), fit);
    if (width < 1 || height < 1)
        return false;
    if (!target.Allocate(width, height, source.GetPixelFormat()))
        return false;
    // The indices mean nothing without their palette, and Allocate takes only a size and a format.
    if (source.GetPixelFormat() == pv8p)
        source.CopyPaletteTo(target);
    // The embedded profile belongs to the pixels, whatever their size.
    target.ColorProfile = source.ColorProfile;
    // A request of 0 x 0 without fit resolves to the source's own size and ends as a plain Assign.
    ResizeBitmapTo(source, target, filter, onProgress, sender);
    return true;
}

bool ResampleBitmap(TPVBitmap& bitmap, int width, int height, TResampleFilter filter, bool fit,
                    const TPVProgressEvent& onProgress, void* sender)
{
    // Compares the sides as requested, before 0 or -1 is resolved. False here means that nothing
    // changed.
    if (bitmap.IsEmpty() || (width == bitmap.GetWidth() && height == bitmap.GetHeight()))
        return false;
    TPVBitmap resampled;
    // Set before ResampleBitmapTo allocates, so the temporary is allocated under the same
    // threshold as the bitmap.
    resampled.MemoryThreshold = bitmap.MemoryThreshold;
    if (!ResampleBitmapTo(bitmap, resampled, width, height, filter, fit, onProgress, sender))
        return false;
    // Until this point the bitmap is untouched, so a failed resample leaves its old pixels in
    // place.
    bitmap.Assign(resampled);
    return true;
}
