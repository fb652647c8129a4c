/*
 * Computes the new size of one side, builds a bitmap of that size, resamples colour and alpha into
 * it and updates params last. Since that update follows the last step that can return null, a null
 * result leaves params as it was.
 */
#include "imaging/dpi_adjustment.h"

#include "imaging/bitmap.h"
#include "imaging/filtered_resampling.h"
#include "imaging/global_settings.h"
#include "imaging/io_params.h"
#include "imaging/library_context.h"

#include <algorithm>
#include <limits>

std::unique_ptr<TPVBitmap> AdjustBitmapDPI(TPVBitmap& bitmap, TPVIOParams& params, bool filtered)
{
    if (params.DpiX == params.DpiY || params.DpiX <= 0 || params.DpiY <= 0 || bitmap.IsEmpty())
        return nullptr;
    int width = bitmap.GetWidth();
    int height = bitmap.GetHeight();
    // Works in double because size times resolution can exceed an int; the clamp keeps at least
    // one pixel. 100 rows at DpiY 100 and DpiX 200 become 200.
    auto rescaled = [](int size, int from, int to) {
        const double value = static_cast<double>(size) / from * to;
        return static_cast<int>(std::clamp(value, 1.0, static_cast<double>(std::numeric_limits<int>::max())));
    };
    // Kept in a variable because the sizes change below: 200 by 100 becomes 200 by 200, and a
    // second comparison would then choose the other resolution at the end.
    const bool rescaleHeight = height < width;
    if (rescaleHeight)
        height = rescaled(height, params.DpiY, params.DpiX);
    else
        width = rescaled(width, params.DpiX, params.DpiY);

    auto target = std::make_unique<TPVBitmap>(bitmap.LibraryContext());
    const TPVPixelFormat format = filtered ? pv24RGB : bitmap.GetPixelFormat();
    if (!target->Allocate(width, height, format))
        return nullptr;
    TResampleFilter filter = bitmap.LibraryContext().Settings().DefaultResampleFilter;
    if (filter == rfNone)
        filter = rfFastLinear;
    if (filtered)
        ResampleWithFilter(bitmap, *target, bitmap.AlphaChannel.get(), nullptr, {}, filter);
    else
        ResampleNearest(&bitmap, target.get(), nullptr, {});
    if (bitmap.AlphaChannel && !bitmap.AlphaChannel->IsEmpty()) {
        TPVBitmap* alpha = target->GetAlphaChannel();
        if (!alpha)
            return nullptr;
        if (filtered)
            ResampleKeepingAlpha(*bitmap.AlphaChannel, *alpha, filter);
        else
            ResampleNearest(bitmap.AlphaChannel.get(), alpha, nullptr, {});
    }
    if (rescaleHeight)
        params.SetDpiY(params.DpiX);
    else
        params.SetDpiX(params.DpiY);
    return target;
}
