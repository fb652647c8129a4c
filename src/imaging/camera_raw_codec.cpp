/*
 * Turns a camera raw file in a stream into a bitmap and the parameters that describe it.
 * ReadCameraRaw loads the remaining bytes, opens them in a decoder of its own and fills the
 * parameters before any pixels are decoded, so that a parameters-only call can stop there. Pixels
 * then come from the stored thumbnail if that is asked for and readable, else from full
 * development. Both ways can end in CopyProcessed, while a thumbnail that is no plain bitmap goes
 * through the JPEG reader.
 */
#include "imaging/camera_raw_codec.h"

#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/picture_codecs.h"
#include "imaging/stream.h"

#include <QByteArray>

#include <libraw/libraw.h>

#include <cstring>
#include <limits>
#include <memory>

// Camera raw files are developed by the raw library (its thread-safe build, one decoder object a read), from the whole
// file in memory: the library seeks all over the file, and raw files are a few tens of megabytes. Its progress callback
// reports to our progress event and stops the decoding when the read is stopped.

namespace {

int OnRawProgress(void* data, enum LibRaw_progress stage, int iteration, int expected)
{
    // The handler's untyped pointer is the context that ReadCameraRaw registered.
    const auto* progress = static_cast<const TPVProgressContext*>(data);
    // Just the RGB conversion stage moves the percentage, and a zero expected count would divide
    // by zero. The stop request below is answered at every stage.
    if (expected > 0 && stage == LIBRAW_PROGRESS_CONVERT_RGB)
        progress->Report(iteration * 100 / expected);
    // A result other than 0 makes the library cancel, and the call in progress then returns an
    // error instead of LIBRAW_SUCCESS.
    return progress->Stopped() ? 1 : 0;
}

// The library allocates these images, so they have to go back through its own release function and
// not through delete.
struct ProcessedImageDeleter {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};
using ProcessedImage = std::unique_ptr<libraw_processed_image_t, ProcessedImageDeleter>;

// An 8-bit picture of one or three channels in red, green, blue order into the bitmap.
bool CopyProcessed(const libraw_processed_image_t& image, TPVBitmap& bitmap)
{
    if (image.type != LIBRAW_IMAGE_BITMAP || image.bits != 8 || (image.colors != 1 && image.colors != 3) ||
        image.width == 0 || image.height == 0)
        return false;
    // The product is formed in 64 bits and checked against the data's size before any row is read:
    // 6000 x 4000 pixels of 3 channels need 72,000,000 bytes.
    const std::uint64_t rowBytes = std::uint64_t(image.width) * image.colors;
    if (rowBytes * image.height > image.data_size)
        return false;
    const bool grey = image.colors == 1;
    if (!bitmap.Allocate(image.width, image.height, grey ? pv8g : pv24RGB))
        return false;
    for (int y = 0; y < image.height; ++y) {
        // Source rows follow one another without padding, so the offset is a plain multiple of
        // rowBytes.
        const unsigned char* from = image.data + rowBytes * y;
        std::uint8_t* to = bitmap.Scanline(y);
        if (grey) {
            std::memcpy(to, from, image.width);
            continue;
        }
        for (int x = 0; x < image.width; ++x, from += 3, to += 3) {
            // The library gives red first and the bitmap stores blue first, so the outer bytes
            // change places.
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    return true;
}

// False leaves the caller free to develop the raw data instead.
bool ReadThumbnail(LibRaw& raw, TPVBitmap& bitmap, const TPVIOParams& params, const TPVProgressContext& progress)
{
    if (raw.unpack_thumb() != LIBRAW_SUCCESS)
        return false;
    int error = 0;
    const ProcessedImage thumb(raw.dcraw_make_mem_thumb(&error));
    if (!thumb || error != LIBRAW_SUCCESS)
        return false;
    if (thumb->type == LIBRAW_IMAGE_BITMAP)
        return CopyProcessed(*thumb, bitmap);
    // The stream reads from thumb's data, so thumb has to live until ReadJpeg has returned.
    TPVMemStream stream(thumb->data, thumb->data_size);
    // The JPEG reader gets parameters of its own, so that it doesn't overwrite the raw file's
    // description in params.
    TPVIOParams jpegParams;
    jpegParams.NativePixelFormat = params.NativePixelFormat;
    return ReadJpeg(&bitmap, stream, jpegParams, progress, false);
}

}  // namespace

bool ReadCameraRaw(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
                   bool paramsOnly)
{
    const qint64 size = stream.Remaining();
    if (size <= 0 || size > std::numeric_limits<int>::max())
        return false;
    // The decoder works on this buffer without copying it. It is declared before the decoder and
    // so is destroyed after it.
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (stream.Read(bytes.data(), size) != size)
        return false;

    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    raw->set_progress_handler(OnRawProgress, const_cast<TPVProgressContext*>(&progress));
    raw->imgdata.params.half_size = params.RawHalfSize ? 1 : 0;
    if (raw->open_buffer(bytes.data(), static_cast<size_t>(bytes.size())) != LIBRAW_SUCCESS)
        return false;

    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    // Bit 2 of flip marks a quarter turn (values 5 and 6), which exchanges width and height; a
    // half turn (3) doesn't.
    const bool turned = sizes.flip & 4;
    params.FileType = kFileTypeCameraRAW;
    params.OriginalWidth = turned ? sizes.height : sizes.width;
    params.OriginalHeight = turned ? sizes.width : sizes.height;
    // Halving rounds down, 4001 giving 2000; once pixels are decoded, the bitmap's real size
    // replaces these values.
    params.Width = params.RawHalfSize ? params.OriginalWidth / 2 : params.OriginalWidth;
    params.Height = params.RawHalfSize ? params.OriginalHeight / 2 : params.OriginalHeight;
    params.BitsPerSample = 8;
    params.SamplesPerPixel = raw->imgdata.idata.colors == 1 ? 1 : 3;
    params.FrameCount = 1;
    if (paramsOnly || !bitmap)
        return true;
    if (!CheckFilePictureSize(params.OriginalWidth, params.OriginalHeight, progress))
        return false;

    if (params.UseEmbeddedThumbnail && ReadThumbnail(*raw, *bitmap, params, progress)) {
        params.Width = bitmap->GetWidth();
        params.Height = bitmap->GetHeight();
        return true;
    }
    if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS)
        return false;
    int error = 0;
    const ProcessedImage image(raw->dcraw_make_mem_image(&error));
    if (!image || error != LIBRAW_SUCCESS || !CopyProcessed(*image, *bitmap))
        return false;
    params.Width = bitmap->GetWidth();
    params.Height = bitmap->GetHeight();
    FinishReadFormat(*bitmap, params);
    progress.Report(100);
    return true;
}
