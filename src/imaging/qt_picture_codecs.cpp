// Formats read through Qt's image plugins. The file's bytes from the stream's position are handed to a QImageReader of
// the format, whose own allocation limit bounds what a damaged header can ask for; the image is then copied into the
// picture. With NativePixelFormat a black and white image stays pv1g and a grey one pv8g; everything else becomes
// pv24RGB, with its alpha channel when the image has one.
#include "imaging/qt_picture_codecs.h"

#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/picture_codecs.h"
#include "imaging/stream.h"
#include "imaging/stream_helpers.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The two formats differ only in which end of a byte holds the leftmost pixel. Both must count
// here, or a MonoLSB picture would miss the one-bit path and come out as 8-bit grey.
bool IsTwoTone(const QImage& image)
{
    return image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
}

// Tries the narrowest layout first: one bit, then 8-bit grey, then ColourImageToBitmap for the
// rest and for every picture when native is false. On false the bitmap may already be allocated,
// which is why ReadWithQt frees it.
bool CopyImage(const QImage& image, TPVBitmap& bitmap, bool native)
{
    const int width = image.width();
    const int height = image.height();
    if (native && IsTwoTone(image)) {
        if (!bitmap.Allocate(width, height, pv1g))
            return false;
        bitmap.AlphaChannel.reset();
        // Going through 8-bit grey settles both the bit order and the colour table. An image whose
        // table gives index 0 as white yields 255 for its 0 bits, so they are stored as set bits
        // below.
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = bitmap.Scanline(y);
            // The loop only sets bits, so the row has to start at zero. The size rounds up to
            // whole bytes: 10 pixels take (10 + 7) / 8 = 2.
            std::memset(row, 0, static_cast<std::size_t>((width + 7) / 8));
            const uchar* source = grey.constScanLine(y);
            // The leftmost pixel is the highest bit. Pixel 10 falls in byte 1 under the mask 0x80
            // >> 2 = 0x20.
            for (int x = 0; x < width; ++x)
                if (source[x] >= 128)
                    row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        return true;
    }
    // An image with alpha is left to the colour path even when all its colours are grey, because
    // pv8g is filled here without an alpha channel.
    if (native && image.isGrayscale() && !image.hasAlphaChannel()) {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        if (grey.isNull() || !bitmap.Allocate(width, height, pv8g))
            return false;
        bitmap.AlphaChannel.reset();
        // Copied row by row and only width bytes at a time, since QImage pads its rows to a
        // multiple of four bytes and the two strides need not agree.
        for (int y = 0; y < height; ++y)
            std::memcpy(bitmap.Scanline(y), grey.constScanLine(y), static_cast<std::size_t>(width));
        return true;
    }
    return ColourImageToBitmap(image, bitmap);
}

// The bits and samples that an image format stands for.
void SetDepth(QImage::Format format, TPVIOParams& params)
{
    if (format == QImage::Format_Mono || format == QImage::Format_MonoLSB) {
        params.BitsPerSample = 1;
        params.SamplesPerPixel = 1;
    } else if (format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16) {
        params.BitsPerSample = format == QImage::Format_Grayscale16 ? 16 : 8;
        params.SamplesPerPixel = 1;
    } else {
        params.BitsPerSample = 8;
        // Formats that carry unused alpha bits count as three samples: RGB32 gives 3, ARGB32 gives
        // 4. Paletted images also come through this branch and are described as colour, not by
        // their index depth.
        params.SamplesPerPixel = QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha ? 4 : 3;
    }
}

// Fills params from the header alone when it can, otherwise from the decoded image, and touches
// the bitmap only after a successful decode. A null bitmap is treated like paramsOnly. The bytes
// are taken by value because the buffer refers to them for as long as the reader works.
bool ReadWithQt(QByteArray bytes, TPVBitmap* bitmap, TPVIOParams& params, const TPVProgressContext& progress,
                bool paramsOnly, int fileType, const char* qtFormat)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtFormat);
    reader.setDecideFormatFromContent(false);
    params.FileType = fileType;
    if (!reader.canRead())
        return false;
    // The formats left here hold one picture a file.
    if (params.FrameIndex > 0)
        return false;
    params.FrameCount = 1;
    // The header's size and format answer a parameters-only read without decoding the pixels.
    const QSize size = reader.size();
    // When the header gives no size or no format, even a parameters-only read falls through to the
    // full decode and returns after SetDepth below.
    if ((paramsOnly || !bitmap) && size.isValid() && reader.imageFormat() != QImage::Format_Invalid) {
        params.Width = params.OriginalWidth = size.width();
        params.Height = params.OriginalHeight = size.height();
        SetDepth(reader.imageFormat(), params);
        return true;
    }
    // Checked before read(), so that a picture refused for its size costs no decoding and no pixel
    // memory.
    if (size.isValid() && !CheckFilePictureSize(size.width(), size.height(), progress))
        return false;
    const QImage image = reader.read();
    if (image.isNull() || progress.Stopped())
        return false;
    params.Width = params.OriginalWidth = image.width();
    params.Height = params.OriginalHeight = image.height();
    SetDepth(image.format(), params);
    if (paramsOnly || !bitmap)
        return true;
    if (!CopyImage(image, *bitmap, params.NativePixelFormat)) {
        // CopyImage can fail after allocating, and the caller must not be left with a partly
        // filled picture.
        bitmap->FreeImage(true);
        return false;
    }
    progress.Report(100);
    return true;
}

// A Qt image of the picture in one of the given depths: black and white, grey or colour.
QImage ToImage(TPVBitmap& bitmap, bool twoTone, bool grey)
{
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    QImage image(width, height,
                 twoTone ? QImage::Format_Mono
                 : grey  ? QImage::Format_Grayscale8
                         : QImage::Format_RGB32);
    // A null image is passed on as it is; WriteWithQt turns it into a failed write.
    if (image.isNull())
        return image;
    // Index 0 is black and index 1 white, so a set bit means white, the same sense in which
    // CopyImage fills pv1g rows.
    if (twoTone)
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < height; ++y) {
        uchar* target = image.scanLine(y);
        // A new QImage has undefined contents, and the loop below sets only the white pixels.
        if (twoTone)
            std::memset(target, 0, static_cast<std::size_t>(image.bytesPerLine()));
        for (int x = 0; x < width; ++x) {
            const TPVRGB pixel = bitmap.GetPixelAsRGB(x, y);
            if (twoTone) {
                // qGray weighs the channels 11, 16 and 5 out of 32. Pure green gives 255 * 16 / 32
                // = 127 and turns black, while yellow gives 215 and turns white.
                if (qGray(pixel.r, pixel.g, pixel.b) >= 128)
                    target[x / 8] |= static_cast<uchar>(0x80 >> (x % 8));
            } else if (grey) {
                target[x] = static_cast<uchar>(qGray(pixel.r, pixel.g, pixel.b));
            } else {
                reinterpret_cast<QRgb*>(target)[x] = qRgb(pixel.r, pixel.g, pixel.b);
            }
        }
    }
    return image;
}

// Encodes into memory first and sends the bytes in one go, so a failed encoding leaves the stream
// untouched.
bool WriteWithQt(const QImage& image, TPVStream& stream, const char* qtFormat, const TPVProgressContext& progress)
{
    if (image.isNull() || progress.Stopped())
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, qtFormat);
    if (!writer.write(image))
        return false;
    progress.Report(100);
    return WriteAll(stream, bytes.constData(), bytes.size());
}

// The writers ask this before ToImage, which reads every pixel through GetPixelAsRGB and makes no
// check of its own.
bool Writable(TPVBitmap& bitmap)
{
    return !bitmap.IsEmpty() && !bitmap.IsVirtual() && bitmap.GetPixelFormat() != pvNone;
}

}  // namespace

bool WritePxm(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams&, const TPVProgressContext& progress)
{
    if (!Writable(bitmap))
        return false;
    const TPVPixelFormat format = bitmap.GetPixelFormat();
    if (format == pv1g)
        return WriteWithQt(ToImage(bitmap, true, false), stream, "pbm", progress);
    if (format == pv8g)
        return WriteWithQt(ToImage(bitmap, false, true), stream, "pgm", progress);
    // Every format other than pv1g and pv8g ends here with 8 bits a channel, since ToImage builds
    // an RGB32 image.
    return WriteWithQt(ToImage(bitmap, false, false), stream, "ppm", progress);
}

bool ReadWbmp(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
              bool paramsOnly)
{
    return ReadWithQt(ReadStreamRest(stream), bitmap, params, progress, paramsOnly, kFileTypeWBMP, "wbmp");
}

bool WriteWbmp(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams&, const TPVProgressContext& progress)
{
    // The && keeps ToImage from running at all on a picture that Writable refuses.
    return Writable(bitmap) && WriteWithQt(ToImage(bitmap, true, false), stream, "wbmp", progress);
}
