// Targa pictures. A file is an 18-byte header, the image ID field (as long as the header's first byte says), the
// colour map and the pixels, then in the format's second version an extension area and a 26-byte footer that points
// at it. Pixels are stored blue first; 15 and 16-bit ones as little-endian words of five bits a colour, the top bit
// the attribute (alpha) bit. The descriptor's low four bits count the attribute bits of a pixel, bit 4 says its rows
// run right to left and bit 5 that the first row is the top one. Run-length packets hold up to 128 pixels and may run
// on from one row into the next.
//
// The pixels a header declares are checked against the bytes that follow it before anything is allocated: an
// uncompressed picture must be there whole, and a run-length coded one cannot cover more than 128 pixels a packet.
#include "imaging/targa_codec.h"

#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/picture_codecs.h"
#include "imaging/stream.h"
#include "imaging/stream_helpers.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kHeaderSize = 18;
constexpr int kFooterSize = 26;
constexpr int kExtensionSize = 495;
constexpr int kAlphaTypeAt = 494;

struct Header {
    int IdLength = 0, MapType = 0, Type = 0, MapFirst = 0, MapLength = 0, MapDepth = 0;
    int Width = 0, Height = 0, Depth = 0, Descriptor = 0;
    qsizetype MapStart = 0, PixelStart = 0;

    int Kind() const { return Type & 7; }  ///< 1 colour-mapped, 2 true-colour, 3 grey.
    bool RunLength() const { return Type >= 9; }
    int PixelBytes() const { return (Depth + 7) / 8; }
    int MapBytes() const { return (MapDepth + 7) / 8; }
    bool TopDown() const { return (Descriptor & 0x20) != 0; }
    bool RightToLeft() const { return (Descriptor & 0x10) != 0; }
};

int Word(const std::uint8_t* at)
{
    return at[0] | at[1] << 8;
}

std::uint32_t Long(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0] | at[1] << 8 | at[2] << 16) | static_cast<std::uint32_t>(at[3]) << 24;
}

bool ReadHeader(const QByteArray& file, Header& h)
{
    if (file.size() < kHeaderSize)
        return false;
    const auto* b = reinterpret_cast<const std::uint8_t*>(file.constData());
    h.IdLength = b[0];
    h.MapType = b[1];
    h.Type = b[2];
    h.MapFirst = Word(b + 3);
    h.MapLength = Word(b + 5);
    h.MapDepth = b[7];
    h.Width = Word(b + 12);
    h.Height = Word(b + 14);
    h.Depth = b[16];
    h.Descriptor = b[17];
    if (h.Type != 1 && h.Type != 2 && h.Type != 3 && h.Type != 9 && h.Type != 10 && h.Type != 11)
        return false;
    if (h.MapType > 1 || h.Width == 0 || h.Height == 0)
        return false;
    const auto mapDepthValid = [&] {
        return h.MapDepth == 15 || h.MapDepth == 16 || h.MapDepth == 24 || h.MapDepth == 32;
    };
    switch (h.Kind()) {
    case 1:
        if (h.MapType != 1 || h.MapLength == 0 || !mapDepthValid() || (h.Depth != 8 && h.Depth != 16))
            return false;
        break;
    case 2:
        if (h.Depth != 15 && h.Depth != 16 && h.Depth != 24 && h.Depth != 32)
            return false;
        break;
    default:
        if (h.Depth != 8 && h.Depth != 16)
            return false;
        break;
    }
    // A colour map that a true-colour or grey file carries anyway is skipped; its depth must still say its size.
    if (h.MapType == 1 && h.MapLength > 0 && !mapDepthValid())
        return false;
    h.MapStart = kHeaderSize + h.IdLength;
    h.PixelStart = h.MapStart + (h.MapType == 1 ? static_cast<qsizetype>(h.MapLength) * h.MapBytes() : 0);
    return h.PixelStart <= file.size();
}

// Whether the bytes after the header can hold the pixels it declares.
bool PixelsFitData(const Header& h, qsizetype fileSize)
{
    const std::int64_t pixels = static_cast<std::int64_t>(h.Width) * h.Height;
    const std::int64_t data = fileSize - h.PixelStart;
    if (!h.RunLength())
        return pixels * h.PixelBytes() <= data;
    return pixels <= data / (1 + h.PixelBytes()) * 128 + 128;
}

// The extension area's alpha type: 0 none, 1 and 2 undefined data, 3 alpha, 4 premultiplied alpha; -1 when the file
// has no extension area.
int ExtensionAlphaType(const QByteArray& file)
{
    if (file.size() < kHeaderSize + kFooterSize ||
        std::memcmp(file.constData() + file.size() - 18, "TRUEVISION-XFILE.\0", 18) != 0)
        return -1;
    const auto* b = reinterpret_cast<const std::uint8_t*>(file.constData());
    const std::uint32_t at = Long(b + file.size() - kFooterSize);
    if (at < kHeaderSize || at + static_cast<qsizetype>(kExtensionSize) > file.size() - kFooterSize ||
        Word(b + at) < kExtensionSize)
        return -1;
    return b[at + kAlphaTypeAt];
}

// A colour of 15 or 16 bits, 24 or 32 bits, as blue, green, red and alpha.
struct Colour {
    std::uint8_t B = 0, G = 0, R = 0, A = 255;
};

std::uint8_t FiveBits(int value)
{
    return static_cast<std::uint8_t>(value * 255 / 31);
}

Colour ColourOf(const std::uint8_t* at, int bytes)
{
    if (bytes == 2) {
        const int word = at[0] | at[1] << 8;
        return {FiveBits(word & 31), FiveBits(word >> 5 & 31), FiveBits(word >> 10 & 31),
                static_cast<std::uint8_t>(word & 0x8000 ? 255 : 0)};
    }
    return {at[0], at[1], at[2], bytes == 4 ? at[3] : std::uint8_t{255}};
}

// Hands out the stored pixels one after another, expanding run-length packets; false when the data ends first.
class PixelSource {
public:
    PixelSource(const QByteArray& file, const Header& h)
        : bytes_(reinterpret_cast<const std::uint8_t*>(file.constData())), at_(h.PixelStart), end_(file.size()),
          size_(h.PixelBytes()), runLength_(h.RunLength())
    {
    }

    const std::uint8_t* Next()
    {
        if (!runLength_)
            return Take();
        if (left_ == 0) {
            if (at_ >= end_)
                return nullptr;
            const std::uint8_t packet = bytes_[at_++];
            left_ = (packet & 0x7F) + 1;
            repeat_ = (packet & 0x80) != 0;
            if (repeat_ && !(current_ = Take()))
                return nullptr;
        }
        --left_;
        return repeat_ ? current_ : Take();
    }

private:
    const std::uint8_t* Take()
    {
        if (end_ - at_ < size_)
            return nullptr;
        const std::uint8_t* pixel = bytes_ + at_;
        at_ += size_;
        return pixel;
    }

    const std::uint8_t* bytes_;
    qsizetype at_, end_;
    int size_;
    bool runLength_;
    int left_ = 0;
    bool repeat_ = false;
    const std::uint8_t* current_ = nullptr;
};

enum class Alpha { None, Straight, Premultiplied };

Alpha AlphaOf(const Header& h, int extensionType)
{
    const int bits = h.Descriptor & 15;
    bool present = false;
    if (h.Kind() == 1)
        present = h.MapDepth == 32 || (h.MapDepth == 16 && bits == 1);
    else if (h.Kind() == 2)
        present = (h.Depth == 32 && bits > 0) || (h.Depth == 16 && bits == 1);
    else
        present = h.Depth == 16 && bits > 0;
    if (!present || (extensionType >= 0 && extensionType < 3))
        return Alpha::None;
    return extensionType == 4 ? Alpha::Premultiplied : Alpha::Straight;
}

std::uint8_t Unpremultiply(std::uint8_t value, std::uint8_t alpha)
{
    return alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, (value * 255 + alpha / 2) / alpha));
}

bool Decode(const QByteArray& file, const Header& h, Alpha alpha, TPVBitmap& bitmap, TPVIOParams& params,
            const TPVProgressContext& progress)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.constData());
    const int kind = h.Kind();
    // The colour map, indexed from the header's first entry.
    std::vector<Colour> map;
    if (kind == 1) {
        map.resize(static_cast<std::size_t>(h.MapLength));
        for (int i = 0; i < h.MapLength; ++i)
            map[static_cast<std::size_t>(i)] = ColourOf(bytes + h.MapStart + static_cast<qsizetype>(i) * h.MapBytes(),
                                                        h.MapDepth == 15 ? 2 : h.MapBytes());
    }
    const bool paletted = kind == 1 && h.Depth == 8 && alpha == Alpha::None && h.MapFirst + h.MapLength <= 256;
    const TPVPixelFormat format = paletted ? pv8p : kind == 3 ? pv8g : pv24RGB;
    if (!bitmap.Allocate(h.Width, h.Height, format))
        return false;
    bitmap.AlphaChannel.reset();
    if (alpha != Alpha::None && !bitmap.GetAlphaChannel())
        return false;
    if (paletted) {
        for (int i = 0; i < bitmap.GetPaletteLength(); ++i) {
            const int entry = i - h.MapFirst;
            const Colour c = entry >= 0 && entry < h.MapLength ? map[static_cast<std::size_t>(entry)] : Colour{};
            bitmap.SetPaletteColor(i, c.B | c.G << 8 | static_cast<std::uint32_t>(c.R) << 16);
        }
    }

    PixelSource source(file, h);
    const int pixelBytes = h.PixelBytes();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(h.Width) * 3), rowAlpha(static_cast<std::size_t>(h.Width));
    for (int stored = 0; stored < h.Height; ++stored) {
        if (progress.Stopped())
            return false;
        for (int i = 0; i < h.Width; ++i) {
            const std::uint8_t* pixel = source.Next();
            if (!pixel)
                return false;
            const int x = h.RightToLeft() ? h.Width - 1 - i : i;
            Colour c;
            if (kind == 3) {
                c.B = c.G = c.R = pixel[0];
                c.A = pixelBytes == 2 ? pixel[1] : 255;
            } else if (kind == 2) {
                c = ColourOf(pixel, pixelBytes);
            } else {
                const int index = pixelBytes == 2 ? pixel[0] | pixel[1] << 8 : pixel[0];
                if (paletted) {
                    row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(index);
                    continue;
                }
                const int entry = index - h.MapFirst;
                if (entry >= 0 && entry < h.MapLength)
                    c = map[static_cast<std::size_t>(entry)];
                else
                    c = Colour{0, 0, 0, 0};
            }
            if (alpha == Alpha::Premultiplied) {
                c.B = Unpremultiply(c.B, c.A);
                c.G = Unpremultiply(c.G, c.A);
                c.R = Unpremultiply(c.R, c.A);
            }
            rowAlpha[static_cast<std::size_t>(x)] = c.A;
            if (kind == 3) {
                row[static_cast<std::size_t>(x)] = c.B;
            } else {
                std::uint8_t* target = row.data() + static_cast<std::size_t>(x) * 3;
                target[0] = c.B;
                target[1] = c.G;
                target[2] = c.R;
            }
        }
        const int y = h.TopDown() ? stored : h.Height - 1 - stored;
        std::memcpy(bitmap.Scanline(y), row.data(), static_cast<std::size_t>(h.Width) * (format == pv24RGB ? 3 : 1));
        if (alpha != Alpha::None)
            std::memcpy(bitmap.AlphaChannel->Scanline(y), rowAlpha.data(), rowAlpha.size());
        if (stored % 64 == 0)
            progress.Report(static_cast<int>(100LL * stored / h.Height));
    }
    FinishReadFormat(bitmap, params);
    progress.Report(100);
    return true;
}

}  // namespace

bool ReadTarga(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
               bool paramsOnly)
{
    params.FileType = kFileTypeTarga;
    params.FrameCount = 1;
    const QByteArray file = ReadStreamRest(stream);
    Header h;
    if (!ReadHeader(file, h))
        return false;
    const Alpha alpha = AlphaOf(h, ExtensionAlphaType(file));
    params.Width = params.OriginalWidth = h.Width;
    params.Height = params.OriginalHeight = h.Height;
    params.Compressed = h.RunLength();
    if (h.Kind() == 2 && h.Depth <= 16) {
        params.BitsPerSample = 5;
        params.SamplesPerPixel = alpha != Alpha::None ? 4 : 3;
    } else {
        params.BitsPerSample = 8;
        params.SamplesPerPixel = h.Kind() == 3   ? (alpha != Alpha::None ? 2 : 1)
                                 : h.Kind() == 1 ? 1
                                                 : (alpha != Alpha::None ? 4 : 3);
    }
    if (paramsOnly || !bitmap)
        return true;
    if (!PixelsFitData(h, file.size()) || !CheckFilePictureSize(h.Width, h.Height, progress))
        return false;
    if (!Decode(file, h, alpha, *bitmap, params, progress)) {
        bitmap->FreeImage(true);
        return false;
    }
    return true;
}
