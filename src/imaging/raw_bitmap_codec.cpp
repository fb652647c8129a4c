// Raw bitmap files are the picture's raw record and nothing else; the record's own reader checks every field. A
// parameters-only read loads the record into a picture of its own, since the record's header says nothing of the
// pixels that the reader would not have to check anyway.
#include "imaging/raw_bitmap_codec.h"

#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/picture_codecs.h"
#include "imaging/stream.h"

#include <cmath>

namespace {

void SetDepth(TPVPixelFormat format, TPVIOParams& params)
{
    switch (format) {
    case pv1g: params.BitsPerSample = 1, params.SamplesPerPixel = 1; break;
    case pv8p:
    case pv8g: params.BitsPerSample = 8, params.SamplesPerPixel = 1; break;
    case pv16g: params.BitsPerSample = 16, params.SamplesPerPixel = 1; break;
    case pv32f: params.BitsPerSample = 32, params.SamplesPerPixel = 1; break;
    case pvCMYK:
    case pv32RGB: params.BitsPerSample = 8, params.SamplesPerPixel = 4; break;
    case pvRGB48: params.BitsPerSample = 16, params.SamplesPerPixel = 3; break;
    default: params.BitsPerSample = 8, params.SamplesPerPixel = 3; break;
    }
}

}  // namespace

bool ReadRawBitmap(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
                   bool paramsOnly)
{
    params.FileType = kFileTypeRawBitmap;
    TPVBitmap own;
    TPVBitmap& target = bitmap && !paramsOnly ? *bitmap : own;
    if (!target.LoadRawFromStream(nullptr, 0, &stream) || progress.Stopped())
        return false;
    // The pixel conversions take the value range as whole numbers; a range beyond them marks a damaged record.
    auto wholeNumber = [](double value) { return std::isfinite(value) && std::fabs(value) < 2147483647.0; };
    if (!wholeNumber(target.ValueRangeMin) || !wholeNumber(target.ValueRangeMax)) {
        target.FreeImage(true);
        return false;
    }
    SetDepth(target.GetPixelFormat(), params);
    if (&target == bitmap)
        FinishReadFormat(*bitmap, params);
    // A record may hold an empty picture, or one that the conversion to 24 bits cannot take; as a file it is no
    // picture.
    if (target.IsEmpty()) {
        target.FreeImage(true);
        return false;
    }
    params.Width = params.OriginalWidth = target.GetWidth();
    params.Height = params.OriginalHeight = target.GetHeight();
    params.FrameCount = 1;
    progress.Report(100);
    return true;
}

bool WriteRawBitmap(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams&, const TPVProgressContext& progress)
{
    if (bitmap.IsVirtual() || progress.Stopped())
        return false;
    const bool written = bitmap.SaveRawToStream(nullptr, 0, &stream, false);
    if (written)
        progress.Report(100);
    return written;
}
