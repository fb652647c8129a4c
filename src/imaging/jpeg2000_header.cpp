/*
 * Fills a Header from the boxes and size marker of a JPEG 2000 picture, then judges it and copies
 * it into the read parameters. ReadHeader tells a JP2 file from a bare code stream; for a file,
 * ReadContainer walks the top-level boxes to locate the code stream, and both paths end in
 * ReadSizeMarker, which needs that location. WithinLimits and FillParams work on the Header alone
 * and rely on a ReadHeader that returned true, since both take the first component. Numbers in the
 * stream are big-endian, and offsets count from the picture's start.
 */
#include "imaging/jpeg2000_header.h"

#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/stream.h"

#include <cstring>
#include <limits>

namespace Jpeg2000Header {

namespace {

constexpr std::int64_t kMaxTileComponents = 65536;
// Tile numbers are 16 bits wide in a code stream, which bounds how many there can be.
constexpr std::int64_t kMaxTiles = 65535;
constexpr std::int64_t kLeastTilePart = 14;  // the tile-part marker segment and the start of its data
// 16 MiB. The header box is read into memory whole, so its stated length must not decide the
// allocation alone.
constexpr std::int64_t kMaxHeaderBox = 16 << 20;

// Packs four letters as Get32 would read them, so "jp2h" gives 0x6A703268 and types compare as
// integers. The array size of 5 is four letters and the terminator; a name of another length does
// not compile.
constexpr std::uint32_t BoxType(const char (&name)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[3]));
}

std::uint32_t Get16(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0] << 8 | p[1]);
}

std::uint32_t Get32(const unsigned char* p)
{
    // Each byte is widened before its shift: as a plain int, a first byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// A short read counts as failure, so callers never parse a partly filled buffer.
bool ReadAt(TPVStream& stream, qint64 start, std::int64_t offset, void* buffer, std::int64_t count)
{
    return stream.Seek(start + offset, SeekOrigin::Beginning) == start + offset && stream.Read(buffer, count) == count;
}

// One resolution box: grid points per metre as N / D x 10^E, vertical first.
void ReadResolution(const unsigned char* p, int& dpiX, int& dpiY)
{
    auto dpi = [](std::uint32_t numerator, std::uint32_t denominator, signed char exponent) {
        if (numerator == 0 || denominator == 0)
            return 0;
        // 0.0254 turns points per metre into points per inch: 11811 / 1 x 10^0 gives 299.9994,
        // rounded to 300.
        const double value = numerator / static_cast<double>(denominator) * std::pow(10.0, exponent) * 0.0254;
        // The range is tested before rounding because the exponent can reach 127, far beyond what
        // an int holds. 0 means unusable.
        return value >= 0.5 && value < 1e6 ? static_cast<int>(std::lround(value)) : 0;
    };
    const int y = dpi(Get16(p), Get16(p + 2), static_cast<signed char>(p[8]));
    const int x = dpi(Get16(p + 4), Get16(p + 6), static_cast<signed char>(p[9]));
    // Both directions must be usable, otherwise the earlier values stay; a half-set pair cannot
    // arise.
    if (x > 0 && y > 0) {
        dpiX = x;
        dpiY = y;
    }
}

// Calls take(type, content, length) for each box in the bytes; false when one does not fit them.
template <typename Take>
bool WalkBoxes(const unsigned char* data, std::int64_t size, Take take)
{
    std::int64_t at = 0;
    // Fewer than 8 bytes left cannot hold a box head; such a tail is ignored and the walk still
    // succeeds.
    while (at + 8 <= size) {
        std::int64_t length = Get32(data + at);
        const std::uint32_t type = Get32(data + at + 4);
        std::int64_t head = 8;
        // A length of 1 means the real one follows the type as 64 bits, and 0 means the box runs
        // to the end of the data.
        if (length == 1) {
            if (at + 16 > size)
                return false;
            const std::uint64_t wide = static_cast<std::uint64_t>(Get32(data + at + 8)) << 32 | Get32(data + at + 12);
            // Compared while unsigned: a value of 2^63 or more would turn negative in the cast
            // below.
            if (wide > static_cast<std::uint64_t>(size))
                return false;
            length = static_cast<std::int64_t>(wide);
            head = 16;
        } else if (length == 0) {
            length = size - at;
        }
        // The lower bound keeps the content length from going negative and makes every step move
        // forward, so the loop ends. The upper bound is written as a subtraction from what is
        // left.
        if (length < head || length > size - at)
            return false;
        take(type, data + at + head, length - head);
        at += length;
    }
    return true;
}

// Boxes too short for their fields are skipped, and the result of the walk is not used: a damaged
// inner box ends the walk but keeps what was found before it.
void ReadHeaderBox(const std::vector<unsigned char>& box, Header& header)
{
    int resolutionFound = 0;  // 2 the capture one, 1 the display one
    bool colourSeen = false;  // the first colour box is the one that counts
    WalkBoxes(box.data(), static_cast<std::int64_t>(box.size()),
              [&](std::uint32_t type, const unsigned char* p, std::int64_t length) {
                  if (type == BoxType("colr") && !colourSeen && length >= 3) {
                      colourSeen = true;
                      // Method 1 is an enumerated space, whose 4-byte number follows three leading
                      // bytes. With another method ColourSpace stays as it was, and later colour
                      // boxes are still ignored.
                      if (p[0] == 1 && length >= 7)
                          header.ColourSpace = Get32(p + 3);
                  } else if (type == BoxType("pclr") && length >= 3) {
                      const int columns = p[2];
                      if (columns > 0 && length >= 3 + columns) {
                          header.PaletteColumns = columns;
                          // The low seven bits hold the depth less one, and the top bit is the
                          // sign flag: 0x07 and 0x87 both give 8. The first column's depth stands
                          // for them all.
                          header.PaletteDepth = (p[3] & 0x7F) + 1;
                      }
                  } else if (type == BoxType("cdef") && length >= 2) {
                      const std::int64_t count = Get16(p);
                      // Entries are 6 bytes after a 2-byte count, with the kind in the middle
                      // pair. The length test stops a count larger than the box from reading past
                      // it.
                      for (std::int64_t i = 0; i < count && 2 + i * 6 + 6 <= length; ++i) {
                          const std::uint32_t kind = Get16(p + 2 + i * 6 + 2);
                          // Kind 1 is opacity and 2 is premultiplied opacity.
                          if (kind == 1 || kind == 2)
                              header.OpacityNamed = true;
                      }
                  } else if (type == BoxType("res ")) {
                      WalkBoxes(p, length, [&](std::uint32_t kind, const unsigned char* q, std::int64_t size) {
                          const int rank = kind == BoxType("resc") ? 2 : kind == BoxType("resd") ? 1 : 0;
                          // A higher rank replaces a lower one, so the capture resolution wins
                          // whichever order the two boxes come in.
                          if (rank > resolutionFound && size >= 10) {
                              ReadResolution(q, header.DpiX, header.DpiY);
                              if (header.DpiX > 0)
                                  resolutionFound = rank;
                          }
                      });
                  }
              });
}

// The top-level boxes, read one head at a time so that the picture's data is not read; false for a damaged or cut
// file, or one without the header or the code stream.
bool ReadContainer(TPVStream& stream, qint64 start, std::int64_t size, Header& header)
{
    bool headerSeen = false;
    std::int64_t at = 0;
    while (at + 8 <= size) {
        unsigned char head[16];
        if (!ReadAt(stream, start, at, head, 8))
            return false;
        std::int64_t length = Get32(head);
        const std::uint32_t type = Get32(head + 4);
        std::int64_t headLength = 8;
        if (length == 1) {
            if (at + 16 > size || !ReadAt(stream, start, at + 8, head + 8, 8))
                return false;
            const std::uint64_t wide = static_cast<std::uint64_t>(Get32(head + 8)) << 32 | Get32(head + 12);
            if (wide > static_cast<std::uint64_t>(size))
                return false;
            length = static_cast<std::int64_t>(wide);
            headLength = 16;
        } else if (length == 0) {
            length = size - at;
        }
        if (length < headLength || length > size - at)
            return false;
        const std::int64_t content = length - headLength;
        if (type == BoxType("jp2h") && !headerSeen) {
            if (content > kMaxHeaderBox)
                return false;
            std::vector<unsigned char> box(static_cast<std::size_t>(content));
            if (!ReadAt(stream, start, at + headLength, box.data(), content))
                return false;
            ReadHeaderBox(box, header);
            headerSeen = true;
        } else if (type == BoxType("jp2c")) {
            header.CodeStreamStart = at + headLength;
            header.CodeStreamLength = content;
            // The walk ends at the first code stream, so a header box placed after it does not
            // count and the file is refused.
            return headerSeen;
        }
        at += length;
    }
    return false;
}

// The size marker that follows the code stream's start marker.
bool ReadSizeMarker(TPVStream& stream, qint64 start, Header& header)
{
    unsigned char head[6];
    if (header.CodeStreamLength < 6 || !ReadAt(stream, start, header.CodeStreamStart, head, 6))
        return false;
    const std::int64_t length = Get16(head + 4);
    // The marker's length counts itself but not the marker code: 38 bytes and 3 for each
    // component, so 41 is the least, and 47 means three components.
    if (Get16(head) != 0xFF4F || Get16(head + 2) != 0xFF51 || length < 41 || (length - 38) % 3 != 0 ||
        4 + length > header.CodeStreamLength)
        return false;
    // The two length bytes are already read, so offsets into this buffer start just behind them.
    std::vector<unsigned char> marker(static_cast<std::size_t>(length - 2));
    if (!ReadAt(stream, start, header.CodeStreamStart + 6, marker.data(), length - 2))
        return false;
    const unsigned char* p = marker.data();
    const std::int64_t x1 = Get32(p + 2), y1 = Get32(p + 6), x0 = Get32(p + 10), y0 = Get32(p + 14);
    const std::int64_t tileWidth = Get32(p + 18), tileHeight = Get32(p + 22);
    const std::int64_t tileX0 = Get32(p + 26), tileY0 = Get32(p + 30);
    const std::int64_t count = Get16(p + 34);
    // The picture must have an area, and the first tile must contain its top left corner. The
    // component count has to agree with the marker's length, which keeps the loop below inside the
    // buffer.
    if (x1 <= x0 || y1 <= y0 || tileWidth == 0 || tileHeight == 0 || tileX0 > x0 || tileY0 > y0 ||
        tileX0 + tileWidth <= x0 || tileY0 + tileHeight <= y0 || count == 0 || count != (length - 38) / 3)
        return false;
    const std::int64_t across = CeilDiv(x1 - tileX0, tileWidth), down = CeilDiv(y1 - tileY0, tileHeight);
    // Each side can be near 2^32, so their product could overflow. A side over the limit is
    // replaced by a count that WithinLimits refuses.
    header.Tiles = across > kMaxTiles || down > kMaxTiles ? kMaxTiles + 1 : across * down;
    std::int64_t leastDx = 0, leastDy = 0;
    header.Components.clear();
    for (std::int64_t i = 0; i < count; ++i) {
        const unsigned char* c = p + 36 + i * 3;
        Component component;
        component.Precision = (c[0] & 0x7F) + 1;
        component.Dx = c[1];
        component.Dy = c[2];
        if (component.Precision > 38 || component.Dx == 0 || component.Dy == 0)
            return false;
        // Counts the multiples of Dx from x0 up to but not including x1: for 1 to 6 with Dx 2 that
        // is 3 - 1 = 2, the samples at 2 and 4.
        component.Width = CeilDiv(x1, component.Dx) - CeilDiv(x0, component.Dx);
        component.Height = CeilDiv(y1, component.Dy) - CeilDiv(y0, component.Dy);
        leastDx = leastDx == 0 ? component.Dx : std::min(leastDx, component.Dx);
        leastDy = leastDy == 0 ? component.Dy : std::min(leastDy, component.Dy);
        header.Components.push_back(component);
    }
    // The densest component sets the picture's size: with spacings 1, 2, 2 the picture is as wide
    // as the first component, not the halved ones.
    header.Width = CeilDiv(x1, leastDx) - CeilDiv(x0, leastDx);
    header.Height = CeilDiv(y1, leastDy) - CeilDiv(y0, leastDy);
    // FillParams narrows both to int and depends on this bound.
    return header.Width <= std::numeric_limits<int>::max() && header.Height <= std::numeric_limits<int>::max();
}

}  // namespace

// Fields for which no box is found keep what the caller's Header held, so it should be passed in
// fresh.
bool ReadHeader(TPVStream& stream, qint64 start, std::int64_t size, Header& header)
{
    unsigned char head[12];
    if (size < 12 || !ReadAt(stream, start, 0, head, 12))
        return false;
    if (std::memcmp(head, kSignature, 12) == 0) {
        header.Container = true;
        // The signature is itself a 12-byte box, so the walk can start at offset 0 and steps over
        // it like other boxes.
        if (!ReadContainer(stream, start, size, header))
            return false;
    } else if (Get16(head) == 0xFF4F) {
        header.CodeStreamStart = 0;
        header.CodeStreamLength = size;
    } else {
        return false;
    }
    return ReadSizeMarker(stream, start, header);
}

bool WithinLimits(const Header& header)
{
    const auto components = static_cast<std::int64_t>(header.Components.size());
    // Every tile needs at least one tile-part in the stream, so 1000 bytes can back 71 tiles (994
    // bytes) but not 72. The tile limit comes first and keeps the later products small.
    if (header.Tiles > kMaxTiles || header.Tiles * kLeastTilePart > header.CodeStreamLength ||
        header.Tiles * components > kMaxTileComponents)
        return false;
    // Sizes are below 2^32 each, so each product is checked only once both sides are below the limit.
    auto within = [](std::int64_t width, std::int64_t height, std::int64_t times) {
        // Dividing the limit by times avoids a third factor in the product.
        return width <= kMaxSamples && height <= kMaxSamples && width * height <= kMaxSamples / times;
    };
    if (!within(header.Width, header.Height, 1))
        return false;
    std::int64_t samples = 0;
    for (const Component& component : header.Components) {
        if (!within(component.Width, component.Height, 1))
            return false;
        // No overflow: a component adds at most 2^28, and the 16-bit marker length allows fewer
        // than 2^15 of them.
        samples += component.Width * component.Height;
    }
    // A palette turns the first component into as many as it has columns.
    const Component& first = header.Components.front();
    if (header.PaletteColumns > 1 && !within(first.Width, first.Height, header.PaletteColumns))
        return false;
    // The first component is already in the sum once, hence one column less: 1000 x 1000 with 3
    // columns adds two million to its one million.
    samples += header.PaletteColumns > 1 ? first.Width * first.Height * (header.PaletteColumns - 1) : 0;
    return samples <= kMaxSamples;
}

void FillParams(const Header& header, TPVIOParams& params)
{
    params.FileType = header.Container ? kFileTypeJPEG2000 : kFileTypeJPEG2000CodeStream;
    params.Width = params.OriginalWidth = static_cast<int>(header.Width);
    params.Height = params.OriginalHeight = static_cast<int>(header.Height);
    // With a palette the samples are the looked-up columns, not the stored indices, so depth and
    // count come from the palette.
    const bool palette = header.PaletteColumns > 0;
    params.BitsPerSample = palette ? header.PaletteDepth : header.Components.front().Precision;
    params.SamplesPerPixel = palette ? header.PaletteColumns : static_cast<int>(header.Components.size());
    params.FrameCount = 1;
    // Without a resolution in the file the parameters keep the values they came with.
    if (header.DpiX > 0) {
        params.DpiX = header.DpiX;
        params.DpiY = header.DpiY;
    }
    switch (header.ColourSpace) {
    case kSpaceGrey: params.J2000ColorSpace = 1; break;
    case kSpaceSRGB: params.J2000ColorSpace = 2; break;
    case kSpaceSYCC:
    case kSpaceEYCC: params.J2000ColorSpace = 3; break;
    case kSpaceCMYK: params.J2000ColorSpace = 0; break;
    default: {
        // With no known enumerated space the colours are counted, less one for opacity when a box
        // names it or the count is 2 or 4. So 4 samples leave 3 and read as colour, while 2 leave
        // 1 and read as grey.
        const int colours = params.SamplesPerPixel -
                            (header.OpacityNamed || params.SamplesPerPixel == 2 || params.SamplesPerPixel == 4 ? 1 : 0);
        params.J2000ColorSpace = colours >= 3 ? 2 : 1;
        break;
    }
    }
}

}  // namespace Jpeg2000Header
