// BMP pictures (with the DIB and RLE names): read by the library's packed-bitmap reader, written through Qt's writer.
//
// The reader takes every kind that bitmap files come in: one- to 32-bit, top-down, bit fields, the run-length ones,
// the OS/2 headers of every length, and a packed bitmap without the file header (a .dib file). Every part must lie
// within the file's bytes, or nothing is read. A palette picture is pv8p (one-bit black and white pv1g), everything
// else pv24RGB, with an alpha channel when a 32-bit file's header has an alpha mask. Qt writes one-bit, eight-bit and
// 24-bit files: pv1g, pv8p and pv8g keep their depth (grey as a grey-ramp palette), other formats are written from
// pv24RGB.
#include "imaging/bitmap.h"
#include "imaging/dib_exchange.h"
#include "imaging/io_params.h"
#include "imaging/picture_codecs.h"
#include "imaging/stream.h"
#include "imaging/stream_helpers.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QList>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

std::uint32_t U32(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

std::uint16_t U16(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

// Where a file's packed bitmap is, and what its header says.
struct Layout {
    const std::uint8_t* Dib = nullptr;
    qint64 DibSize = 0;                  ///< the header, masks and colour table, or all that follows them
    const std::uint8_t* Bits = nullptr;  ///< the pixel data when the file header says where it is
    qint64 BitsSize = 0;
    qint64 HeaderSize = 0;
    int Version = 3;  ///< As TPVIOParams.BmpVersion gives it.
    int Width = 0;
    int Height = 0;  ///< negative for a top-down file
    int BitCount = 0;
    std::uint32_t Compression = 0;
    std::uint32_t ColoursUsed = 0;
    int DpiX = 0, DpiY = 0;
};

// A bitmap file starts with its 14-byte header, whose offset of the pixels is used when it lies past the information
// header; a packed bitmap (a .dib file, as the clipboard gives it) starts with its information header.
bool ReadLayout(const QByteArray& bytes, Layout& l)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const qint64 size = bytes.size();
    const bool fileHeader = size >= 2 && data[0] == 'B' && data[1] == 'M';
    l.Dib = fileHeader ? data + 14 : data;
    l.DibSize = fileHeader ? size - 14 : size;
    if (l.DibSize < 12)
        return false;
    l.HeaderSize = U32(l.Dib);
    if (l.HeaderSize > l.DibSize || (l.HeaderSize != 12 && l.HeaderSize < 16))
        return false;
    if (fileHeader) {
        const qint64 offset = U32(data + 10);
        if (offset >= 14 + l.HeaderSize && offset <= size) {
            l.Bits = data + offset;
            l.BitsSize = size - offset;
            l.DibSize = offset - 14;
        }
    }
    const auto field = [&](qint64 at) { return at + 4 <= l.HeaderSize ? U32(l.Dib + at) : 0u; };
    if (l.HeaderSize == 12) {
        l.Version = 10;
        l.Width = U16(l.Dib + 4);
        l.Height = U16(l.Dib + 6);
        l.BitCount = U16(l.Dib + 10);
    } else {
        l.Version = l.HeaderSize < 40 || l.HeaderSize == 64 ? 20
                    : l.HeaderSize >= 124                   ? 5
                    : l.HeaderSize >= 108                   ? 4
                                                            : 3;
        l.Width = static_cast<std::int32_t>(field(4));
        l.Height = static_cast<std::int32_t>(field(8));
        l.BitCount = U16(l.Dib + 14);
        l.Compression = field(16);
        l.ColoursUsed = field(32);
        const auto perInch = [](std::uint32_t perMetre) {
            return static_cast<int>(std::min<double>(static_cast<std::int32_t>(perMetre), 1e7) * 0.0254 + 0.5);
        };
        l.DpiX = perInch(field(24));
        l.DpiY = perInch(field(28));
    }
    if (l.Width <= 0 || l.Height == 0 || l.Height == INT32_MIN)
        return false;
    // The depths and compressions of bitmap files: the run-length ones at four and eight bits, bit fields at 16 and
    // 32. (An OS/2 file's compression 3 is Huffman coding and 4 run-length 24-bit rows, which are not read.)
    switch (l.BitCount) {
    case 1:
    case 24: return l.Compression == 0;
    case 4: return l.Compression == 0 || l.Compression == 2;
    case 8: return l.Compression == 0 || l.Compression == 1;
    case 16:
    case 32: return l.Compression == 0 || (l.Compression == 3 && l.HeaderSize >= 40);
    default: return false;
    }
}

// The file's colour table, as many entries as its header or its depth says and its bytes hold.
QList<TPVRGB> ColourTable(const Layout& l)
{
    QList<TPVRGB> table;
    if (l.BitCount > 8)
        return table;
    const qint64 stride = l.HeaderSize == 12 ? 3 : 4;
    qint64 count = l.ColoursUsed ? l.ColoursUsed : qint64{1} << l.BitCount;
    count = std::min({count, qint64{256}, (l.DibSize - l.HeaderSize) / stride});
    for (qint64 i = 0; i < count; ++i) {
        const std::uint8_t* entry = l.Dib + l.HeaderSize + stride * i;
        table.append({entry[0], entry[1], entry[2]});
    }
    return table;
}

// The pixels read as colours, given back their places in the table, as pv8p; false (the picture as it was) when a
// pixel has a colour that the table lacks. A one-bit picture of black and white stays pv1g.
bool ToPalette(TPVBitmap& bitmap, const QList<TPVRGB>& table)
{
    const bool oneBit = bitmap.GetPixelFormat() == pv1g;
    const TPVRGB black{}, white{255, 255, 255};
    if (oneBit && table.size() == 2 && table[0] == black && table[1] == white)
        return true;
    const int width = bitmap.GetWidth(), height = bitmap.GetHeight();
    TPVBitmap indexed;
    if (table.isEmpty() || !indexed.Allocate(width, height, pv8p))
        return false;
    for (int i = 0; i < indexed.GetPaletteLength(); ++i) {
        const TPVRGB c = i < table.size() ? table[i] : black;
        indexed.SetPaletteColor(i, c.b | c.g << 8 | static_cast<std::uint32_t>(c.r) << 16);
    }
    // The one-bit reader inverts the bits when the first entry is white, so that set bits are white.
    const bool inverted = oneBit && table[0].r == 255;
    QHash<std::uint32_t, int> places;
    for (int i = static_cast<int>(table.size()) - 1; i >= 0; --i)
        places.insert(table[i].r << 16 | table[i].g << 8 | table[i].b, i);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* to = indexed.Scanline(y);
        const std::uint8_t* from = bitmap.Scanline(y);
        for (int x = 0; x < width; ++x) {
            if (oneBit) {
                to[x] = static_cast<std::uint8_t>(((from[x / 8] >> (7 - x % 8)) & 1) ^ (inverted ? 1 : 0));
                continue;
            }
            const auto place = places.constFind(from[3 * x + 2] << 16 | from[3 * x + 1] << 8 | from[3 * x]);
            if (place == places.constEnd())
                return false;
            to[x] = static_cast<std::uint8_t>(*place);
        }
    }
    bitmap.Assign(indexed);
    return true;
}

// A 32-bit file whose header has an alpha mask gives the picture its alpha channel.
bool ReadAlpha(const Layout& l, TPVBitmap& bitmap)
{
    const std::uint32_t mask = l.HeaderSize >= 56 && l.BitCount == 32 ? U32(l.Dib + 52) : 0;
    if (mask == 0 || l.Compression != 3)
        return true;
    const int shift = std::countr_zero(mask);
    const std::uint32_t top = mask >> shift;
    const int width = l.Width, height = std::abs(l.Height);
    const std::uint8_t* rows = l.Bits ? l.Bits : l.Dib + l.HeaderSize + 4 * static_cast<qint64>(l.ColoursUsed);
    if (!bitmap.GetAlphaChannel())
        return false;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = rows + static_cast<qint64>(width) * 4 * (l.Height < 0 ? y : height - 1 - y);
        std::uint8_t* to = bitmap.AlphaChannel->Scanline(y);
        for (int x = 0; x < width; ++x)
            to[x] = static_cast<std::uint8_t>((U32(from + 4 * x) >> shift & top) * 255 / top);
    }
    bitmap.AlphaChannel->UpdateOpaqueFlag();
    return true;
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
    const QByteArray bytes = ReadStreamRest(stream);
    params.FileType = kFileTypeBMP;
    Layout l;
    if (!ReadLayout(bytes, l))
        return false;
    params.BmpVersion = l.Version;
    params.Width = params.OriginalWidth = l.Width;
    params.Height = params.OriginalHeight = std::abs(l.Height);
    params.BitsPerSample = l.BitCount <= 8 ? l.BitCount : 8;
    params.SamplesPerPixel = l.BitCount <= 8 ? 1 : l.BitCount == 32 ? 4 : 3;
    params.FrameCount = 1;
    if (paramsOnly || !bitmap)
        return true;
    if (DIBToPVBitmap(l.Dib, l.DibSize, *bitmap, l.Bits, l.BitsSize) == 0 || progress.Stopped()) {
        bitmap->FreeImage(true);
        return false;
    }
    bitmap->AlphaChannel.reset();
    if (l.DpiX > 0 && l.DpiY > 0) {
        params.DpiX = l.DpiX;
        params.DpiY = l.DpiY;
    }
    if (l.BitCount <= 8)
        ToPalette(*bitmap, ColourTable(l));
    if (!ReadAlpha(l, *bitmap)) {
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
