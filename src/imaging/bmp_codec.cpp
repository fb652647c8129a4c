// BMP pictures (with the DIB and RLE names) through Qt's reader and writer.
//
// Qt reads every BMP kind: one- to 32-bit, the run-length ones and the OS/2 headers, into a QImage that is moved into
// the picture: a palette picture as pv8p (one-bit black and white as pv1g), everything else as pv24RGB with its alpha
// channel when the file has one. Qt writes one-bit, eight-bit and 24-bit files: pv1g, pv8p and pv8g keep their depth
// (grey as a grey-ramp palette), other formats are written from pv24RGB.
#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/picture_codecs.h"
#include "imaging/stream.h"
#include "imaging/stream_helpers.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cstring>

namespace {

// The whole stream from its position; Qt's reader wants to seek in it.
struct Header {
    int Version = 0;  ///< As TPVIOParams.BmpVersion gives it.
    int Bits = 0;
    bool CutShort = false;
};

template <typename T>
T Field(const QByteArray& bytes, int offset)
{
    T value{};
    if (offset + static_cast<int>(sizeof(T)) <= bytes.size())
        std::memcpy(&value, bytes.constData() + offset, sizeof(T));
    return value;
}

// What Qt's reader does not tell: the header's version, the depth, and whether the rows of an uncompressed file are
// all there (Qt fills the missing ones and reports success).
Header ReadHeader(const QByteArray& bytes)
{
    Header header;
    const auto size = Field<std::uint32_t>(bytes, 14);
    std::int64_t width = 0, height = 0;
    std::uint32_t compression = 0;
    if (size == 12) {
        header.Version = 10;
        width = Field<std::uint16_t>(bytes, 18);
        height = Field<std::uint16_t>(bytes, 20);
        header.Bits = Field<std::uint16_t>(bytes, 24);
    } else {
        header.Version = size == 64 ? 20 : size == 108 ? 4 : size == 124 ? 5 : 3;
        width = Field<std::int32_t>(bytes, 18);
        height = std::abs(static_cast<std::int64_t>(Field<std::int32_t>(bytes, 22)));
        header.Bits = Field<std::uint16_t>(bytes, 28);
        compression = Field<std::uint32_t>(bytes, 30);
    }
    // Uncompressed (0) and bit-field (3) rows have a fixed length; the run-length ones do not.
    if ((compression == 0 || compression == 3) && width > 0 && header.Bits > 0) {
        const std::int64_t stride = (width * header.Bits + 31) / 32 * 4;
        const std::int64_t available = bytes.size() - static_cast<std::int64_t>(Field<std::uint32_t>(bytes, 10));
        header.CutShort = available < 0 || height > available / stride;
    }
    return header;
}

bool IsBlackAndWhite(const QImage& image)
{
    const QList<QRgb> table = image.colorTable();
    return table.size() == 2 && (table[0] & 0xFFFFFF) == 0 && (table[1] & 0xFFFFFF) == 0xFFFFFF;
}

bool FromImage(const QImage& loaded, TPVBitmap& bitmap)
{
    const int width = loaded.width();
    const int height = loaded.height();
    if (loaded.format() == QImage::Format_Mono && IsBlackAndWhite(loaded)) {
        if (!bitmap.Allocate(width, height, pv1g))
            return false;
        bitmap.AlphaChannel.reset();
        for (int y = 0; y < height; ++y)
            std::memcpy(bitmap.Scanline(y), loaded.constScanLine(y), static_cast<std::size_t>((width + 7) / 8));
        return true;
    }
    if (loaded.format() == QImage::Format_Mono || loaded.format() == QImage::Format_MonoLSB ||
        loaded.format() == QImage::Format_Indexed8) {
        const QImage image = loaded.convertToFormat(QImage::Format_Indexed8);
        if (!bitmap.Allocate(width, height, pv8p))
            return false;
        bitmap.AlphaChannel.reset();
        const QList<QRgb> table = image.colorTable();
        for (int i = 0; i < table.size() && i < bitmap.GetPaletteLength(); ++i)
            bitmap.SetPaletteColor(i, qBlue(table[i]) | qGreen(table[i]) << 8 | qRed(table[i]) << 16);
        for (int y = 0; y < height; ++y)
            std::memcpy(bitmap.Scanline(y), image.constScanLine(y), static_cast<std::size_t>(width));
        return true;
    }
    return ColourImageToBitmap(loaded, bitmap);
}

QImage ToImage(TPVBitmap& picture)
{
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    const TPVPixelFormat format = picture.GetPixelFormat();
    QImage image(width, height,
                 format == pv1g ? QImage::Format_Mono
                                : (format == pv8p || format == pv8g ? QImage::Format_Indexed8 : QImage::Format_RGB32));
    if (image.isNull())
        return image;
    if (format == pv1g) {
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    } else if (format == pv8g) {
        QList<QRgb> ramp(256);
        for (int i = 0; i < 256; ++i)
            ramp[i] = qRgb(i, i, i);
        image.setColorTable(ramp);
    } else if (format == pv8p) {
        QList<QRgb> table(std::max(1, std::min(256, picture.GetPaletteLength())));
        for (int i = 0; i < table.size(); ++i) {
            TPVRGB colour;
            picture.GetPaletteColor(i, colour);
            table[i] = qRgb(colour.r, colour.g, colour.b);
        }
        image.setColorTable(table);
    }
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = picture.Scanline(y);
        if (format == pv1g || format == pv8p || format == pv8g) {
            std::memcpy(image.scanLine(y), row, static_cast<std::size_t>(format == pv1g ? (width + 7) / 8 : width));
            continue;
        }
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            target[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    }
    return image;
}

}  // namespace

bool ReadBmp(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
             bool paramsOnly)
{
    QByteArray bytes = ReadStreamRest(stream);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // Only the BMP reader: left to itself Qt would take a GIF or PNG handed in as BMP, and the picture would not be
    // the one the header described.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    params.FileType = kFileTypeBMP;
    const Header header = ReadHeader(bytes);
    params.BmpVersion = header.Version;
    const QSize size = reader.size();
    if (!size.isValid())
        return false;
    params.Width = params.OriginalWidth = size.width();
    params.Height = params.OriginalHeight = size.height();
    params.BitsPerSample = header.Bits <= 8 ? header.Bits : 8;
    params.SamplesPerPixel = header.Bits <= 8 ? 1 : header.Bits == 32 ? 4 : 3;
    params.FrameCount = 1;
    if (paramsOnly || !bitmap)
        return true;
    if (header.CutShort || !CheckFilePictureSize(size.width(), size.height(), progress))
        return false;
    const QImage image = reader.read();
    if (image.isNull() || progress.Stopped())
        return false;
    // As the TIFF reader does, a resolution of a million pixels an inch or more is dropped.
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0 && image.dotsPerMeterX() * 0.0254 < 1e6 &&
        image.dotsPerMeterY() * 0.0254 < 1e6) {
        params.DpiX = static_cast<int>(image.dotsPerMeterX() * 0.0254 + 0.5);
        params.DpiY = static_cast<int>(image.dotsPerMeterY() * 0.0254 + 0.5);
    }
    if (!FromImage(image, *bitmap)) {
        bitmap->FreeImage(true);
        return false;
    }
    progress.Report(100);
    FinishReadFormat(*bitmap, params);
    return true;
}

bool WriteBmp(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress)
{
    TPVWritablePicture picture(bitmap, WantedFormat(bitmap, params),
                               FormatBit(pv1g) | FormatBit(pv8p) | FormatBit(pv8g) | FormatBit(pv24RGB));
    if (!picture.IsValid())
        return false;
    QImage image = ToImage(*picture);
    if (image.isNull())
        return false;
    if (params.DpiX > 0 && params.DpiY > 0) {
        image.setDotsPerMeterX(static_cast<int>(params.DpiX / 0.0254 + 0.5));
        image.setDotsPerMeterY(static_cast<int>(params.DpiY / 0.0254 + 0.5));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(image) || progress.Stopped())
        return false;
    progress.Report(100);
    return WriteAll(stream, bytes.constData(), bytes.size());
}
