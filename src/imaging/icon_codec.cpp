// Icon and cursor files. A file starts with a 6-byte header (0, the type: 1 for icons and 2 for cursors, and the
// number of images), then a 16-byte directory entry for each image: its width and height (0 for 256), the colours,
// two words that are planes and bits in an icon and the hot spot in a cursor, then the image's length and offset in
// the file. An image is a PNG file or a packed bitmap whose header gives twice the height, for its colour rows are
// followed by as many rows of the AND mask, one bit a pixel, 1 where the icon is transparent, each row padded to
// four bytes like the colour rows; both run from the bottom row up.
//
// The colour rows are read by the packed-bitmap reader and PNG images by the PNG reader, each bounded by the image's
// bytes; an image's length is cut to the end of the file.
#include "imaging/icon_codec.h"

#include "imaging/bitmap.h"
#include "imaging/dib_exchange.h"
#include "imaging/io_params.h"
#include "imaging/picture_codecs.h"
#include "imaging/stream.h"
#include "imaging/stream_helpers.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kHeaderSize = 6;
constexpr int kEntrySize = 16;
constexpr qint64 kInfoHeaderSize = 40;

std::uint32_t Word(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0] | at[1] << 8);
}

std::uint32_t Long(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0] | at[1] << 8 | at[2] << 16) | static_cast<std::uint32_t>(at[3]) << 24;
}

std::uint32_t BigLong(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[3] | at[2] << 8 | at[1] << 16) | static_cast<std::uint32_t>(at[0]) << 24;
}

// The images a directory of this type lists within the file; 0 for a file that is not one.
int DirectoryCount(const QByteArray& file, int type)
{
    if (file.size() < kHeaderSize)
        return 0;
    const auto* b = reinterpret_cast<const std::uint8_t*>(file.constData());
    if (Word(b) != 0 || Word(b + 2) != static_cast<std::uint32_t>(type))
        return 0;
    const int count = static_cast<int>(Word(b + 4));
    return kHeaderSize + static_cast<qint64>(count) * kEntrySize <= file.size() ? count : 0;
}

// One image of the file: where its bytes are, and what its own header says of it.
struct Image {
    const std::uint8_t* Data = nullptr;
    qint64 Size = 0;
    bool Png = false;
    int Width = 0, Height = 0, Bits = 0;
};

bool FindImage(const QByteArray& file, int index, Image& image)
{
    const auto* b = reinterpret_cast<const std::uint8_t*>(file.constData());
    const std::uint8_t* entry = b + kHeaderSize + static_cast<qint64>(index) * kEntrySize;
    const qint64 offset = Long(entry + 12);
    if (offset < kHeaderSize || offset >= file.size())
        return false;
    image.Data = b + offset;
    image.Size = std::min<qint64>(Long(entry + 8), file.size() - offset);
    if (image.Size >= 24 && std::memcmp(image.Data, "\x89PNG\r\n\x1A\n", 8) == 0) {
        image.Png = true;
        image.Width = static_cast<int>(std::min<std::uint32_t>(BigLong(image.Data + 16), 0x7FFFFFFF));
        image.Height = static_cast<int>(std::min<std::uint32_t>(BigLong(image.Data + 20), 0x7FFFFFFF));
        image.Bits = 8;
        return image.Width > 0 && image.Height > 0;
    }
    if (image.Size < kInfoHeaderSize || Long(image.Data) < kInfoHeaderSize)
        return false;
    const auto width = static_cast<std::int32_t>(Long(image.Data + 4));
    const auto height = static_cast<std::int32_t>(Long(image.Data + 8));
    image.Width = width;
    image.Height = height / 2;
    image.Bits = static_cast<int>(Word(image.Data + 14));
    return width > 0 && height >= 2 && Word(image.Data + 12) == 1 &&
           (image.Bits == 1 || image.Bits == 4 || image.Bits == 8 || image.Bits == 16 || image.Bits == 24 ||
            image.Bits == 32);
}

std::int64_t RowBytes(std::int64_t width, int bits)
{
    return (width * bits + 31) / 32 * 4;
}

// The AND mask as the picture's alpha channel when the colour has none; false when the mask is cut off or memory
// cannot be had.
bool ApplyMask(const Image& image, TPVBitmap& bitmap)
{
    const std::uint8_t* header = image.Data;
    const qint64 headerSize = Long(header);
    const std::uint32_t compression = Long(header + 16);
    const std::uint32_t used = Long(header + 32);
    const qint64 colours = image.Bits <= 8 ? (used > 0 && used <= (1u << image.Bits) ? used : 1u << image.Bits) : 0;
    const qint64 masks = compression == 3 && headerSize == kInfoHeaderSize ? 12 : 0;
    const qint64 colourStart = headerSize + masks + colours * 4;
    const std::int64_t colourRow = RowBytes(image.Width, image.Bits), maskRow = RowBytes(image.Width, 1);
    const qint64 maskStart = colourStart + colourRow * image.Height;

    if (maskStart + maskRow * image.Height > image.Size)
        return false;
    // A 32-bit image whose alpha bytes are not all 0 has its own alpha.
    if (image.Bits == 32) {
        bool anyAlpha = false;
        for (int row = 0; row < image.Height && !anyAlpha; ++row) {
            const std::uint8_t* at = image.Data + colourStart + row * colourRow;
            for (int x = 0; x < image.Width && !anyAlpha; ++x)
                anyAlpha = at[x * 4 + 3] != 0;
        }
        if (anyAlpha) {
            if (!bitmap.GetAlphaChannel())
                return false;
            for (int row = 0; row < image.Height; ++row) {
                const std::uint8_t* at = image.Data + colourStart + row * colourRow;
                std::uint8_t* target = bitmap.AlphaChannel->Scanline(image.Height - 1 - row);
                for (int x = 0; x < image.Width; ++x)
                    target[x] = at[x * 4 + 3];
            }
            return true;
        }
    }
    bool anyClear = false;
    for (int row = 0; row < image.Height && !anyClear; ++row) {
        const std::uint8_t* at = image.Data + maskStart + row * maskRow;
        for (int x = 0; x < image.Width && !anyClear; ++x)
            anyClear = at[x / 8] >> (7 - x % 8) & 1;
    }
    if (!anyClear)
        return true;
    if (!bitmap.GetAlphaChannel())
        return false;
    for (int row = 0; row < image.Height; ++row) {
        const std::uint8_t* at = image.Data + maskStart + row * maskRow;
        std::uint8_t* target = bitmap.AlphaChannel->Scanline(image.Height - 1 - row);
        for (int x = 0; x < image.Width; ++x)
            target[x] = at[x / 8] >> (7 - x % 8) & 1 ? 0 : 255;
    }
    return true;
}

bool ReadBitmapImage(const Image& image, TPVBitmap& bitmap)
{
    // The packed-bitmap reader is given the colour rows alone: the header with the height halved.
    QByteArray dib(reinterpret_cast<const char*>(image.Data), static_cast<qsizetype>(image.Size));
    const auto height = static_cast<std::int32_t>(Long(image.Data + 8));
    const std::int32_t half = height / 2;
    std::memcpy(dib.data() + 8, &half, 4);
    if (DIBToPVBitmap(dib.constData(), dib.size(), bitmap) == 0)
        return false;
    if (bitmap.GetPixelFormat() == pv1g)
        bitmap.SetPixelFormat(pv24RGB);
    if (bitmap.GetPixelFormat() != pv24RGB)
        return false;
    bitmap.AlphaChannel.reset();
    return ApplyMask(image, bitmap);
}

bool ReadImage(const QByteArray& file, int type, TPVBitmap* bitmap, TPVIOParams& params,
               const TPVProgressContext& progress, bool paramsOnly)
{
    params.FileType = type == 1 ? kFileTypeICO : kFileTypeCUR;
    const int count = DirectoryCount(file, type);
    if (count == 0)
        return false;
    const int index = std::max(0, params.FrameIndex);
    Image image;
    if (index >= count || !FindImage(file, index, image))
        return false;
    params.FrameCount = count;
    params.Width = params.OriginalWidth = image.Width;
    params.Height = params.OriginalHeight = image.Height;
    params.BitsPerSample = image.Bits >= 16 ? 8 : image.Bits;
    params.SamplesPerPixel = image.Png || image.Bits == 32 ? 4 : image.Bits >= 16 ? 3 : 1;
    if (paramsOnly || !bitmap)
        return true;
    bool read = false;
    if (image.Png) {
        TPVMemStream png(image.Data, image.Size);
        TPVIOParams pngParams(params);
        pngParams.NativePixelFormat = false;
        pngParams.SetFrameIndex(0);
        read = ReadPng(bitmap, png, pngParams, progress, false);
    } else {
        read = ReadBitmapImage(image, *bitmap);
    }
    if (!read || progress.Stopped()) {
        bitmap->FreeImage(true);
        return false;
    }
    params.Width = bitmap->GetWidth();
    params.Height = bitmap->GetHeight();
    progress.Report(100);
    return true;
}

}  // namespace

bool ReadIco(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
             bool paramsOnly)
{
    return ReadImage(ReadStreamRest(stream), 1, bitmap, params, progress, paramsOnly);
}

bool ReadCur(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
             bool paramsOnly)
{
    return ReadImage(ReadStreamRest(stream), 2, bitmap, params, progress, paramsOnly);
}

int CountIcoImages(TPVStream& stream)
{
    return DirectoryCount(ReadStreamRest(stream), 1);
}

int CountCurImages(TPVStream& stream)
{
    return DirectoryCount(ReadStreamRest(stream), 2);
}
