/*
 * Gets pictures ready for encoding and after decoding. WantedFormat derives a pixel format from
 * the parameters, and TPVWritablePicture can take it as first choice, pointing at the caller's
 * bitmap or owning a converted copy. On the reading side, FinishReadFormat and ColourImageToBitmap
 * bring pictures to pv24RGB. Failures come back as false, or through IsValid once a writable
 * picture is built.
 */
#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/picture_codecs.h"
#include "imaging/stream.h"

#include <algorithm>
#include <cmath>

bool WriteAll(TPVStream& stream, const void* data, std::int64_t count)
{
    // A count of zero or less succeeds without touching the stream.
    return count <= 0 || stream.Write(data, count) == count;
}

TPVWritablePicture::TPVWritablePicture(TPVBitmap& source, TPVPixelFormat wanted, std::uint16_t allowed)
    : picture_(&source)
{
    // The fallback is not tested against the mask, so a writer must be able to take pv24RGB
    // whatever it allows.
    const TPVPixelFormat target = (allowed & FormatBit(wanted)) ? wanted : pv24RGB;
    // No copy is made here, so the source must outlive this object.
    if (source.GetPixelFormat() == target)
        return;
    copy_ = TPVBitmap::CreateCopy(source);
    copy_->SetPixelFormat(target);
    picture_ = copy_.get();
}

bool TPVWritablePicture::IsValid() const
{
    // The constructor returns no result, so this is to be asked before the picture is
    // dereferenced.
    return picture_ && !picture_->IsEmpty() && !picture_->IsVirtual() && picture_->GetPixelFormat() != pvNone;
}

TPVPixelFormat WantedFormat(TPVBitmap& bitmap, const TPVIOParams& params)
{
    if (params.SamplesPerPixel == 1) {
        if (params.BitsPerSample == 1)
            return pv1g;
        if (params.BitsPerSample == 16)
            return pv16g;
        if (params.BitsPerSample == 8)
            return bitmap.GetPixelFormat() == pv8p ? pv8p : pv8g;
    }
    // Other pairs fall through: 4 bits with 1 sample gives pv24RGB.
    if (params.SamplesPerPixel == 3 && params.BitsPerSample == 16)
        return pvRGB48;
    return pv24RGB;
}

void FinishReadFormat(TPVBitmap& bitmap, const TPVIOParams& params)
{
    if (!params.NativePixelFormat && bitmap.GetPixelFormat() != pv24RGB && !bitmap.IsEmpty())
        bitmap.SetPixelFormat(pv24RGB);
}

bool ColourImageToBitmap(const QImage& image, TPVBitmap& bitmap)
{
    const int width = image.width();
    const int height = image.height();
    const bool alpha = image.hasAlphaChannel();
    // Both formats hold a pixel as one QRgb, so a single loop reads either; ARGB32 keeps colours
    // not multiplied by alpha.
    const QImage colour = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (colour.isNull() || !bitmap.Allocate(width, height, pv24RGB))
        return false;
    // An image without alpha must not keep the channel of the bitmap's former picture.
    bitmap.AlphaChannel.reset();
    if (alpha && !bitmap.GetAlphaChannel())
        return false;
    for (int y = 0; y < height; ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        std::uint8_t* row = bitmap.Scanline(y);
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<std::uint8_t>(qBlue(source[x]));
            row[x * 3 + 1] = static_cast<std::uint8_t>(qGreen(source[x]));
            row[x * 3 + 2] = static_cast<std::uint8_t>(qRed(source[x]));
        }
        if (alpha) {
            std::uint8_t* alphaRow = bitmap.AlphaChannel->Scanline(y);
            for (int x = 0; x < width; ++x)
                alphaRow[x] = static_cast<std::uint8_t>(qAlpha(source[x]));
        }
    }
    // The rows were written directly: the flag must say whether they are all opaque.
    if (alpha)
        bitmap.AlphaChannel->UpdateOpaqueFlag();
    return true;
}

DrawingSize SizeToDraw(std::int64_t ownWidth, std::int64_t ownHeight, const TPVIOParams& params)
{
    if (params.Width > 0 && params.Height > 0)
        return {params.Width, params.Height};
    // The own width divides, so it must not be zero. 300 x 200 with Width 150 gives 150 x 100;
    // 1000 x 1 with Width 100 rounds to a height of 0, which is raised to 1.
    if (params.Width > 0)
        return {params.Width,
                std::max<std::int64_t>(1, std::llround(static_cast<double>(ownHeight) * params.Width / ownWidth))};
    if (params.Height > 0)
        return {std::max<std::int64_t>(1, std::llround(static_cast<double>(ownWidth) * params.Height / ownHeight)),
                params.Height};
    return {ownWidth, ownHeight};
}
