/*
 * Recognises a PSD file by its first six bytes and turns its composite into a bitmap through
 * MagickWand. ReadPsd takes the rest of the stream into memory, tests the head and the declared
 * size, has the library parse the bytes, fills params from the result and, when pixels are wanted,
 * hands the wand to Decode. Decode relies on that order: it takes the picture's sides from params
 * and needs a wand that has read pixels, not just pinged. The library must be started before the
 * first wand is made, while IsPsdStream does without it.
 */
#include "imaging/psd_codec.h"

#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/picture_codecs.h"
#include "imaging/stream.h"
#include "imaging/stream_helpers.h"

#include <QByteArray>

#include <wand/MagickWand.h>

#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

constexpr MagickSizeType kMiB = 1024 * 1024;

// call_once lets readers on several threads arrive together: one sets the library up and the
// others wait until the limits are in force. With a disk limit of 0, pixels that don't fit in
// memory make the read fail instead of spilling into a file.
void StartLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        MagickWandGenesis();
        MagickSetResourceLimit(MemoryResource, 512 * kMiB);
        MagickSetResourceLimit(MapResource, 512 * kMiB);
        MagickSetResourceLimit(DiskResource, 0);
        MagickSetResourceLimit(AreaResource, 128 * kMiB);
        MagickSetResourceLimit(WidthResource, 60000);
        MagickSetResourceLimit(HeightResource, 60000);
        MagickSetResourceLimit(ListLengthResource, 4096);
        MagickSetResourceLimit(ThreadResource, 1);
    });
}

// The length is tested first, so a shorter head is refused before its bytes are looked at. The
// version is a big-endian word, hence the 0 before the 1 or 2.
bool IsPsd(const char* head, qint64 length)
{
    return length >= 6 && std::memcmp(head, "8BPS", 4) == 0 && head[4] == 0 && (head[5] == 1 || head[5] == 2);
}

struct WandDeleter {
    void operator()(MagickWand* wand) const { DestroyMagickWand(wand); }
};
using Wand = std::unique_ptr<MagickWand, WandDeleter>;

// Returns false on a failed allocation, a failed export or a stop by the user, possibly with some
// rows already written; the caller frees the bitmap then.
bool Decode(MagickWand* wand, TPVBitmap& bitmap, TPVIOParams& params, const TPVProgressContext& progress)
{
    const int width = params.Width;
    const int height = params.Height;
    const ColorspaceType colourSpace = MagickGetImageColorspace(wand);
    const bool grey =
        params.NativePixelFormat && (colourSpace == GRAYColorspace || colourSpace == Rec601LumaColorspace);
    const bool alpha = MagickGetImageAlphaChannel(wand) == MagickTrue;
    if (!bitmap.Allocate(width, height, grey ? pv8g : pv24RGB))
        return false;
    // An alpha channel left from an earlier picture must not survive into one without
    // transparency. The row loop dereferences AlphaChannel, so it has to exist before the loop
    // starts.
    bitmap.AlphaChannel.reset();
    if (alpha && !bitmap.GetAlphaChannel())
        return false;
    for (int y = 0; y < height; ++y) {
        if (progress.Stopped() ||
            !MagickExportImagePixels(wand, 0, y, width, 1, grey ? "I" : "BGR", CharPixel, bitmap.Scanline(y)))
            return false;
        if (alpha && !MagickExportImagePixels(wand, 0, y, width, 1, "A", CharPixel, bitmap.AlphaChannel->Scanline(y)))
            return false;
        // For 200 rows this reports 0, 32, 64 and 96, at rows 0, 64, 128 and 192.
        if (y % 64 == 0)
            progress.Report(static_cast<int>(100LL * y / height));
    }
    FinishReadFormat(bitmap, params);
    return true;
}

}  // namespace

bool IsPsdStream(TPVStream& stream)
{
    // The position is put back before the verdict, so it is kept whichever way the test goes.
    const qint64 start = stream.Position();
    char head[6];
    const qint64 got = stream.Read(head, sizeof head);
    stream.Seek(start, SeekOrigin::Beginning);
    return IsPsd(head, got);
}

bool ReadPsd(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
             bool paramsOnly)
{
    params.FileType = kFileTypePSD;
    params.FrameCount = 1;
    const QByteArray file = ReadStreamRest(stream);
    if (!IsPsd(file.constData(), file.size()))
        return false;
    // The header's size is checked before the library sees the file: it decodes the whole composite at once.
    if (!paramsOnly && bitmap) {
        if (file.size() < 26)  // the whole header
            return false;
        const auto* at = reinterpret_cast<const std::uint8_t*>(file.constData());
        // Reads a big-endian 32-bit number: the bytes 00 00 04 00 give 1024. Each byte is widened
        // to unsigned before its shift, as a top byte of 0x80 or more would not fit a signed int.
        const auto big = [at](int offset) {
            return std::uint32_t{at[offset]} << 24 | std::uint32_t{at[offset + 1]} << 16 |
                   std::uint32_t{at[offset + 2]} << 8 | at[offset + 3];
        };
        if (!CheckFilePictureSize(big(18), big(14), progress))
            return false;
    }
    StartLibrary();
    Wand wand(NewMagickWand());
    // The format is named, so the library's own detection never picks another decoder; scene 0 is the composite,
    // which spares it the layers.
    if (!wand || !MagickSetFormat(wand.get(), "PSD") || !MagickSetFilename(wand.get(), "picture.psd[0]"))
        return false;
    // A ping gets the picture's properties without decoding its pixels, which is enough when only
    // params are wanted.
    if (paramsOnly || !bitmap) {
        if (!MagickPingImageBlob(wand.get(), file.constData(), static_cast<size_t>(file.size())))
            return false;
    } else if (!MagickReadImageBlob(wand.get(), file.constData(), static_cast<size_t>(file.size()))) {
        return false;
    }
    // A file cut short or otherwise damaged is read with the missing pixels made up; it is refused instead.
    ExceptionType problem = UndefinedException;
    // Only the severity is wanted, but the message comes in memory that the caller must release.
    // Severities rise from warnings to errors to fatal errors, so the test below refuses the last
    // two, and of the warnings just the one for corrupt images.
    MagickRelinquishMemory(MagickGetException(wand.get(), &problem));
    if (problem == CorruptImageWarning || problem >= ErrorException || MagickGetNumberImages(wand.get()) < 1)
        return false;
    MagickSetIteratorIndex(wand.get(), 0);
    char* format = MagickGetImageFormat(wand.get());
    const bool isPsd = format && (std::strcmp(format, "PSD") == 0 || std::strcmp(format, "PSB") == 0);
    MagickRelinquishMemory(format);
    const size_t width = MagickGetImageWidth(wand.get());
    const size_t height = MagickGetImageHeight(wand.get());
    // The upper bound also keeps the casts to int below from overflowing.
    if (!isPsd || width == 0 || height == 0 || width > 300000 || height > 300000)
        return false;
    params.Width = params.OriginalWidth = static_cast<int>(width);
    params.Height = params.OriginalHeight = static_cast<int>(height);
    double resolutionX = 0, resolutionY = 0;
    if (MagickGetImageResolution(wand.get(), &resolutionX, &resolutionY)) {
        // A resolution per centimetre is converted to inches and rounded: 28.35 gives 72.009,
        // stored as 72. Other units are taken as per inch.
        const bool centimetres = MagickGetImageUnits(wand.get()) == PixelsPerCentimeterResolution;
        params.DpiX = static_cast<int>(resolutionX * (centimetres ? 2.54 : 1) + 0.5);
        params.DpiY = static_cast<int>(resolutionY * (centimetres ? 2.54 : 1) + 0.5);
    }
    params.BitsPerSample = static_cast<int>(MagickGetImageDepth(wand.get()));
    const ColorspaceType colourSpace = MagickGetImageColorspace(wand.get());
    // Describes the file's colour channels, not the bitmap's; alpha is not counted.
    params.SamplesPerPixel = colourSpace == GRAYColorspace ? 1 : colourSpace == CMYKColorspace ? 4 : 3;
    if (paramsOnly || !bitmap)
        return true;
    if (!Decode(wand.get(), *bitmap, params, progress)) {
        bitmap->FreeImage(true);
        return false;
    }
    return true;
}
