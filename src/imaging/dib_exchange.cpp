#include "imaging/dib_exchange.h"

#include "imaging/bit_helpers.h"
#include "imaging/bitmap.h"
#include "imaging/dib_bitmap.h"
#include "imaging/dib_run_length.h"
#include "imaging/file_formats.h"
#include "imaging/frame_converters.h"
#include "imaging/library_debug_log.h"
#include "imaging/memory_helpers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

// The writer gives only the three depths that every reader takes, with an information header of 40 bytes and no
// image size (which uncompressed bitmaps may leave 0). Its rows hold the rectangle's pixels and zero padding; the
// block has four bytes to spare after the last row, which readers ignore.
//
// The reader bounds every field by the bytes given before it allocates anything, so that a damaged bitmap can neither
// read past its block nor ask for a picture larger than its rows describe: a bitmap whose rows, at its stated depth,
// do not fit in the bytes is refused, whatever its compression, except for the two whose data is smaller by design.
// A run-length stream is bounded as it is decoded, and its picture by the rows a stream of its length can reach, and a
// video frame must hold the bytes that its converter asks for. Sixteen-bit masks are read from where each is, and a
// channel of fewer than eight bits is widened by repeating its high bits below it, so that its largest value is 255
// (31 of five bits is 255, not 248).
//
// The older headers of bitmap files are read too: the 12-byte one, with 16-bit sizes and a table of three bytes an
// entry, and the shortened ones of 16 to 36 bytes, whose missing fields are 0.
//
// Run-length pixels that no run reaches take the table's first colour, as if the stream had decoded into indices
// that start at 0, and so do the rows after an early end. A frame converter gets a pv24RGB picture whatever the
// frame's bit count, since every layout it reads is a colour one.

namespace {

constexpr qint64 kInfoHeaderSize = 40;
constexpr qint64 kCoreHeaderSize = 12;
constexpr qint64 kShortestHeaderSize = 16;
constexpr qint64 kWriterSlack = 4;
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRunLength8 = 1;
constexpr std::uint32_t kRunLength4 = 2;
constexpr std::uint32_t kBitFields = 3;

std::uint32_t ReadU32(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

std::uint16_t ReadU16(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

void WriteU32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void WriteU16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint32_t PixelsPerMetre(int dpi)
{
    const double perMetre = std::trunc(dpi * 39.3700787);
    return static_cast<std::uint32_t>(
        static_cast<std::int32_t>(std::clamp(perMetre, double{INT32_MIN}, double{INT32_MAX})));
}

// One colour channel of a 16-bit pixel: the masked bits brought to the top of a byte.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;  // of the masked bits down to bit 0
    int bits = 0;

    explicit Channel(std::uint32_t m) : mask(m)
    {
        if (mask == 0)
            return;
        shift = std::countr_zero(mask);
        bits = CountMaskBits(mask);
    }
    std::uint8_t Of(std::uint32_t pixel) const
    {
        if (bits == 0)
            return 0;
        const std::uint32_t value = (pixel & mask) >> shift;
        if (bits >= 8)
            return static_cast<std::uint8_t>(value >> (bits - 8));
        std::uint32_t wide = value << (8 - bits);
        for (int filled = bits; filled < 8; filled += bits)
            wide |= wide >> bits;
        return static_cast<std::uint8_t>(wide);
    }
};

// The parts of a packed bitmap, each checked to lie within its bytes.
struct PackedBitmap {
    int width = 0;
    int height = 0;  // always positive
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = 0;
    const std::uint8_t* table = nullptr;
    qint64 tableCount = 0;
    qint64 tableStride = 4;  // three in the 12-byte header's table
    Channel red{0x7C00}, green{0x03E0}, blue{0x001F};
    const std::uint8_t* rows = nullptr;  // the pixel data, however it is stored
    qint64 dataSize = 0;
    qint64 rowSize = 0;

    bool IsRunLength() const
    {
        return (compression == kRunLength8 && bitCount == 8) || (compression == kRunLength4 && bitCount == 4);
    }

    // The stored row that holds picture row y.
    const std::uint8_t* Row(int y) const { return rows + rowSize * (topDown ? y : height - 1 - y); }
    TPVRGB Entry(qint64 index) const
    {
        if (index >= tableCount)
            return {};
        const std::uint8_t* entry = table + tableStride * index;
        return {entry[0], entry[1], entry[2]};
    }
};

// A video frame (isFrame) has a colour table only when its header counts one.
bool Parse(const std::uint8_t* dib, qint64 dibSize, const void* bits, qint64 bitsSize, bool isFrame,
           PackedBitmap& packed)
{
    if (!dib || dibSize < kCoreHeaderSize)
        return false;
    const qint64 headerSize = ReadU32(dib);
    const bool core = headerSize == kCoreHeaderSize;
    if ((!core && headerSize < kShortestHeaderSize) || headerSize > dibSize)
        return false;
    // A field that a shortened header leaves out is 0.
    const auto field = [&](qint64 at) { return at + 4 <= headerSize ? ReadU32(dib + at) : 0u; };
    const auto width = core ? static_cast<std::int32_t>(ReadU16(dib + 4)) : static_cast<std::int32_t>(field(4));
    const auto height = core ? static_cast<std::int32_t>(ReadU16(dib + 6)) : static_cast<std::int32_t>(field(8));
    packed.bitCount = ReadU16(dib + (core ? 10 : 14));
    packed.compression = core ? kRgb : field(16);
    const std::uint32_t colorsUsed = core ? 0 : field(32);
    packed.tableStride = core ? 3 : 4;
    if (width <= 0 || height == 0 || packed.bitCount == 0)
        return false;
    const qint64 rows = height < 0 ? -static_cast<qint64>(height) : height;
    if (rows > INT32_MAX)
        return false;
    packed.width = width;
    packed.height = static_cast<int>(rows);
    packed.topDown = height < 0;

    qint64 offset = headerSize;
    const bool masked = packed.compression == kBitFields && (packed.bitCount == 16 || packed.bitCount == 32);
    if (masked) {
        // The three masks follow a 40-byte header and stand at the same place inside a longer one.
        if (headerSize < kInfoHeaderSize || dibSize < kInfoHeaderSize + 12)
            return false;
        packed.red = Channel(ReadU32(dib + 40));
        packed.green = Channel(ReadU32(dib + 44));
        packed.blue = Channel(ReadU32(dib + 48));
        if (headerSize == kInfoHeaderSize)
            offset += 12;
    }
    qint64 tableCount = colorsUsed;
    const qint64 tableRoom = (dibSize - offset) / packed.tableStride;
    if (tableCount == 0 && !isFrame) {
        tableCount = packed.bitCount == 1 ? 2 : packed.bitCount == 4 ? 16 : packed.bitCount == 8 ? 256 : 0;
        // With the pixels elsewhere, a full table need not be there: a file may keep only the entries it uses.
        if (bits)
            tableCount = std::min(tableCount, tableRoom);
    }
    if (tableCount > tableRoom)
        return false;
    packed.table = dib + offset;
    packed.tableCount = tableCount;
    offset += packed.tableStride * tableCount;

    const qint64 rowSize = RowBytes(width, packed.bitCount, 32);
    if (rowSize <= 0)
        return false;
    packed.rowSize = rowSize;
    const qint64 available = bits ? bitsSize : dibSize - offset;
    if (available < 0)
        return false;
    packed.rows = bits ? static_cast<const std::uint8_t*>(bits) : dib + offset;
    packed.dataSize = available;
    // A compressed bitmap states the size of its data; where that is beyond the bytes, they bound it.
    const qint64 imageSize = core ? 0 : field(20);
    if (packed.IsRunLength() && imageSize > 0 && imageSize < available)
        packed.dataSize = imageSize;
    return true;
}

// Whether the data holds as many rows as the picture has: uncompressed at their stated depth, or for run-length data
// the rows that a stream of its length can reach, whose furthest move goes 255 rows up in four bytes, and as many again
// after its end, which stay in the first colour.
bool RowsFit(const PackedBitmap& packed)
{
    if (packed.IsRunLength())
        return packed.height <= (packed.dataSize / 4 + 1) * 255;
    return packed.rowSize <= packed.dataSize / packed.height;
}

void ReadRunLength(const PackedBitmap& packed, TPVBitmap& target)
{
    // Pixels that no run reaches keep the first colour of the table.
    const TPVRGB background = packed.Entry(0);
    if (background != TPVRGB{})
        for (int y = 0; y < packed.height; ++y)
            if (auto* to = reinterpret_cast<TPVRGB*>(target.Scanline(y)))
                std::fill(to, to + packed.width, background);
    DecodeDibRunLength(packed.rows, packed.dataSize, packed.width, packed.height, packed.bitCount,
                       [&](int line, const std::uint8_t* indices) {
                           auto* to = reinterpret_cast<TPVRGB*>(
                               target.Scanline(packed.topDown ? line : packed.height - 1 - line));
                           if (!to)
                               return;
                           for (int x = 0; x < packed.width; ++x)
                               to[x] = packed.Entry(indices[x]);
                       });
}

void ReadOneBit(const PackedBitmap& packed, TPVBitmap& target)
{
    // Set bits are white in the picture; a table whose first entry is white means the opposite.
    const bool invert = packed.tableCount > 0 && packed.table[2] == 255;
    const qint64 bytes = std::min<qint64>(packed.rowSize, target.GetRowLen());
    const int tailBits = packed.width % 8;
    const qint64 lastByte = (packed.width - 1) / 8;
    for (int y = 0; y < packed.height; ++y) {
        std::uint8_t* to = target.Scanline(y);
        if (!to)
            continue;
        std::memcpy(to, packed.Row(y), static_cast<std::size_t>(bytes));
        if (invert)
            InvertBytes(to, static_cast<int>(bytes));
        // The bits after the last pixel stay clear.
        if (tailBits)
            to[lastByte] &= static_cast<std::uint8_t>(0xFF00u >> tailBits);
        std::memset(to + lastByte + 1, 0, static_cast<std::size_t>(bytes - lastByte - 1));
    }
}

void ReadColours(const PackedBitmap& packed, TPVBitmap& target)
{
    const int w = packed.width;
    const bool direct = packed.bitCount == 24 || packed.bitCount == 32;
    if (direct && packed.compression != kRgb && !(packed.bitCount == 32 && packed.compression == kBitFields))
        return;
    if (packed.bitCount == 16 && packed.compression != kRgb && packed.compression != kBitFields)
        return;
    if ((packed.bitCount == 4 || packed.bitCount == 8) && packed.compression != kRgb)
        return;
    if (packed.bitCount != 4 && packed.bitCount != 8 && packed.bitCount != 16 && !direct)
        return;
    for (int y = 0; y < packed.height; ++y) {
        const std::uint8_t* from = packed.Row(y);
        auto* to = reinterpret_cast<TPVRGB*>(target.Scanline(y));
        if (!to)
            continue;
        switch (packed.bitCount) {
        case 4:
            for (int x = 0; x < w; ++x) {
                const std::uint8_t pair = from[x / 2];
                to[x] = packed.Entry(x % 2 == 0 ? pair >> 4 : pair & 0x0F);
            }
            break;
        case 8:
            for (int x = 0; x < w; ++x)
                to[x] = packed.Entry(from[x]);
            break;
        case 16:
            for (int x = 0; x < w; ++x) {
                const std::uint32_t pixel = ReadU16(from + 2 * x);
                to[x] = {packed.blue.Of(pixel), packed.green.Of(pixel), packed.red.Of(pixel)};
            }
            break;
        case 24: std::memcpy(to, from, static_cast<std::size_t>(w) * 3); break;
        default:
            for (int x = 0; x < w; ++x)
                to[x] = {from[4 * x], from[4 * x + 1], from[4 * x + 2]};
            break;
        }
    }
}

void WriteTableEntry(std::uint8_t* at, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t reserved)
{
    at[0] = b;
    at[1] = g;
    at[2] = r;
    at[3] = reserved;
}

}  // namespace

GlobalMemoryBlock::GlobalMemoryBlock(qint64 size) : data_(AllocGlobal(size)), size_(data_ ? size : 0) {}

GlobalMemoryBlock::~GlobalMemoryBlock()
{
    FreeGlobal(data_);
}

GlobalMemoryBlock::GlobalMemoryBlock(GlobalMemoryBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

GlobalMemoryBlock& GlobalMemoryBlock::operator=(GlobalMemoryBlock&& other) noexcept
{
    if (this != &other) {
        FreeGlobal(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

GlobalMemoryBlock _CopyBitmaptoDIBEx(TPVBitmap& bitmap, int x1, int y1, int x2, int y2, int dpiX, int dpiY)
{
    WriteDebugLog(QStringLiteral("_CopyBitmaptoDIBEx: begin"));
    const TPVPixelFormat format = bitmap.GetPixelFormat();
    if (format != pv1g && format != pv8p && format != pv8g && format != pv24RGB) {
        WriteDebugLog(
            QStringLiteral("_CopyBitmaptoDIBEx: not supported pixel format, converting to 24bit and recurse"));
        std::unique_ptr<TPVBitmap> copy = TPVBitmap::CreateCopy(bitmap);
        if (copy && !copy->IsEmpty()) {
            copy->SetPixelFormat(pv24RGB);
            if (copy->GetPixelFormat() != pv24RGB)
                return {};
            return _CopyBitmaptoDIBEx(*copy, x1, y1, x2, y2, dpiX, dpiY);
        }
        return {};
    }
    if (bitmap.IsEmpty())
        return {};
    if (x2 == 0)
        x2 = bitmap.GetWidth();
    if (y2 == 0)
        y2 = bitmap.GetHeight();
    // The rectangle is cut to the picture, so that no row is read beyond its end.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, bitmap.GetWidth());
    y2 = std::min(y2, bitmap.GetHeight());
    const int w = x2 - x1, h = y2 - y1;
    if (w <= 0 || h <= 0)
        return {};
    const int bitCount = format == pv1g ? 1 : format == pv24RGB ? 24 : 8;
    const qint64 rowSize = RowBytes(w, bitCount, 32);
    const qint64 tableSize = format == pv1g ? 8 : format == pv24RGB ? 0 : 1024;
    const qint64 size = tableSize + rowSize * h + kInfoHeaderSize + kWriterSlack;
    WriteDebugLog(QStringLiteral("_CopyBitmaptoDIBEx: allocate %1 bytes").arg(size));
    GlobalMemoryBlock block(size);
    if (block.IsEmpty())
        return {};

    auto* header = static_cast<std::uint8_t*>(block.Data());
    WriteU32(header, kInfoHeaderSize);
    WriteU32(header + 4, static_cast<std::uint32_t>(w));
    WriteU32(header + 8, static_cast<std::uint32_t>(h));
    WriteU16(header + 12, 1);
    WriteU16(header + 14, static_cast<std::uint16_t>(bitCount));
    WriteU32(header + 16, kRgb);
    WriteU32(header + 24, PixelsPerMetre(dpiX));
    WriteU32(header + 28, PixelsPerMetre(dpiY));
    std::uint8_t* table = header + kInfoHeaderSize;
    if (format == pv1g) {
        WriteDebugLog(QStringLiteral("_CopyBitmaptoDIBEx: pv1g"));
        WriteTableEntry(table, 0, 0, 0, 0);
        WriteTableEntry(table + 4, 255, 255, 255, 255);
    } else if (format == pv24RGB) {
        WriteDebugLog(QStringLiteral("_CopyBitmaptoDIBEx: pv24RGB"));
    } else {
        WriteDebugLog(QStringLiteral("_CopyBitmaptoDIBEx: pv8g or pv8p"));
        for (int i = 0; i < 256; ++i) {
            TPVRGB entry{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)};
            if (format == pv8p) {
                entry = {};
                bitmap.GetPaletteColor(i, entry);
            }
            WriteTableEntry(table + 4 * i, entry.b, entry.g, entry.r, 0);
        }
    }
    std::uint8_t* rows = table + tableSize;
    const int rowLen = bitmap.GetRowLen();
    for (int i = 0; i < h; ++i) {
        const std::uint8_t* from = bitmap.Scanline(y2 - 1 - i);
        std::uint8_t* to = rows + rowSize * i;
        if (!from)
            continue;
        if (format == pv1g)
            CopyBits(to, from, 0, x1, w, rowLen - x1 / 8);
        else
            std::memcpy(to, from + static_cast<qint64>(x1) * (bitCount / 8),
                        static_cast<std::size_t>(w) * static_cast<std::size_t>(bitCount / 8));
    }
    return block;
}

int DIBToPVBitmap(const void* dib, qint64 dibSize, TPVBitmap& target, const void* bits, qint64 bitsSize)
{
    const auto* start = static_cast<const std::uint8_t*>(dib);
    std::optional<TPVFrameConverter> frame;
    if (start && dibSize >= kInfoHeaderSize && ReadU32(start) >= kInfoHeaderSize && ReadU32(start + 16) > kBitFields)
        frame = FindFrameConverter(ReadU32(start + 16));
    PackedBitmap packed;
    if (!Parse(start, dibSize, bits, bitsSize, frame.has_value(), packed))
        return 0;
    if (frame) {
        const qint64 frameBytes = frame->FrameBytes(packed.width, packed.height);
        if (frameBytes < 0 || frameBytes > packed.dataSize)
            return 0;
    } else if (!RowsFit(packed)) {
        return 0;
    }
    if (!CheckFilePictureSize(packed.width, packed.height, {.Library = &target.LibraryContext()}))
        return 0;
    if (!target.Allocate(packed.width, packed.height, packed.bitCount == 1 && !frame ? pv1g : pv24RGB))
        return 0;
    if (frame) {
        // Most frame layouts run top-down when the height is positive, unlike bitmaps.
        frame->Convert(packed.rows, target, frame->TopDownWhenNegative ? packed.topDown : !packed.topDown);
    } else if (packed.IsRunLength()) {
        ReadRunLength(packed, target);
    } else if (packed.bitCount == 1) {
        if (packed.compression == kRgb)
            ReadOneBit(packed, target);
    } else {
        ReadColours(packed, target);
    }
    if (target.Location() == pvFile)
        target.ReleaseAllMappedRows();
    return packed.bitCount;
}

int DIBToPVBitmap(const GlobalMemoryBlock& dib, TPVBitmap& target, const void* bits, qint64 bitsSize)
{
    return DIBToPVBitmap(dib.Data(), dib.Size(), target, bits, bitsSize);
}

int DrawDIBToDibbitmap(const void* dib, qint64 dibSize, TPVDibbitmap& target, const void* bits, qint64 bitsSize)
{
    TPVBitmap picture;
    const int bitCount = DIBToPVBitmap(dib, dibSize, picture, bits, bitsSize);
    if (bitCount == 0)
        return 0;
    const bool oneBit = picture.GetPixelFormat() == pv1g;
    const int width = picture.GetWidth();
    if (!target.Allocate(width, picture.GetHeight(), oneBit ? 1 : 24))
        return 0;
    const auto rowBytes = static_cast<std::size_t>(oneBit ? (width + 7) / 8 : 3 * width);
    for (int y = 0; y < picture.GetHeight(); ++y)
        std::memcpy(target.Scanline(y), picture.Scanline(y), rowBytes);
    return bitCount;
}

int DrawDIBToDibbitmap(const GlobalMemoryBlock& dib, TPVDibbitmap& target, const void* bits, qint64 bitsSize)
{
    return DrawDIBToDibbitmap(dib.Data(), dib.Size(), target, bits, bitsSize);
}
