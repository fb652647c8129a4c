#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/picture_codecs.h"
#include "imaging/stream.h"

bool WriteAll(TPVStream& stream, const void* data, std::int64_t count)
{
    return count <= 0 || stream.Write(data, count) == count;
}

TPVWritablePicture::TPVWritablePicture(TPVBitmap& source, TPVPixelFormat wanted, std::uint16_t allowed)
    : picture_(&source)
{
    const TPVPixelFormat target = (allowed & FormatBit(wanted)) ? wanted : pv24RGB;
    if (source.GetPixelFormat() == target)
        return;
    copy_ = TPVBitmap::CreateCopy(source);
    copy_->SetPixelFormat(target);
    picture_ = copy_.get();
}

bool TPVWritablePicture::IsValid() const
{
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
    if (params.SamplesPerPixel == 3 && params.BitsPerSample == 16)
        return pvRGB48;
    return pv24RGB;
}

void FinishReadFormat(TPVBitmap& bitmap, const TPVIOParams& params)
{
    if (!params.NativePixelFormat && bitmap.GetPixelFormat() != pv24RGB && !bitmap.IsEmpty())
        bitmap.SetPixelFormat(pv24RGB);
}
