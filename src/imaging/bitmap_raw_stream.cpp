// The raw record: a picture written whole and unencoded, so that layers saved to a stream load back byte for byte.
//
// Record, all integers little-endian, no gaps: the twelve characters "TPVBITMAPRAW", a version (0), the palette count
// and its entries (blue, green, red), width, height, the format code, Full, PaletteUsed, the value range as two
// doubles, the four channel offsets, OffsetsActive, Contrast, the row alignment in bits, then each row's RowLen bytes
// from row 0, a has-alpha byte and, when it is set, the alpha rows and the alpha channel's Full.
//
// Records reach the reader from layer files that anyone may hand us, so every field is checked before it is used: a
// palette of more than 256 entries, a negative size, an unknown format, a row alignment that is not a whole number of
// bytes (0 would divide by zero), a PaletteUsed beyond the palette, and rows that the stream or block cannot still
// deliver all make it answer false. The record is read into a picture of its own, and this picture takes over that
// storage only when the whole record was good; before that nothing of it changes.
#include "imaging/bit_helpers.h"
#include "imaging/bitmap.h"
#include "imaging/library_context.h"
#include "imaging/stream.h"

#include <QtEndian>

#include <cstring>
#include <limits>
#include <optional>

namespace {

constexpr char kRawSignature[12] = {'T', 'P', 'V', 'B', 'I', 'T', 'M', 'A', 'P', 'R', 'A', 'W'};
constexpr int kMaxPaletteLength = 256;
// Everything between the palette and the rows: width to row alignment.
constexpr std::int64_t kFieldsAfterPalette = 4 + 4 + 1 + 1 + 4 + 8 + 8 + 16 + 1 + 4 + 4;

// Writes into a caller's block, never beyond the size it was given.
class BlockWriter final : public TPVStream {
public:
    BlockWriter(void* block, qint64 size) : Block(static_cast<char*>(block)), BlockSize(size) {}
    qint64 Read(void*, qint64) override { return 0; }
    qint64 Write(const void* buffer, qint64 count) override
    {
        const qint64 n = qMax<qint64>(0, qMin(count, BlockSize - Pos));
        if (n > 0)
            std::memcpy(Block + Pos, buffer, static_cast<size_t>(n));
        Pos += n;
        return n;
    }
    qint64 Seek(qint64 offset, SeekOrigin origin) override
    {
        const qint64 base = origin == SeekOrigin::Current ? Pos : origin == SeekOrigin::End ? BlockSize : 0;
        if (base + offset < 0)
            return -1;
        Pos = base + offset;
        return Pos;
    }

private:
    char* Block;
    qint64 BlockSize;
    qint64 Pos = 0;
};

class RawWriter {
public:
    explicit RawWriter(TPVStream& stream) : Stream(stream) {}
    void Bytes(const void* data, qint64 count)
    {
        if (count > 0 && Stream.Write(data, count) != count)
            Failed = true;
    }
    template <typename T>
    void Value(T value)
    {
        const T little = qToLittleEndian(value);
        Bytes(&little, sizeof little);
    }
    void Double(double value)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Value<std::uint64_t>(bits);
    }
    void Zeros(qint64 count)
    {
        static const char zeros[256] = {};
        while (count > 0) {
            const qint64 n = qMin<qint64>(count, sizeof zeros);
            Bytes(zeros, n);
            count -= n;
        }
    }
    // Grows the stream to hold count more bytes from here; a stream that cannot is written as far as it takes.
    void PreSize(qint64 count)
    {
        const qint64 position = Stream.Position();
        const qint64 size = Stream.Size();
        if (position >= 0 && size >= 0 && position + count > size)
            Stream.SetSize(position + count);
    }

    TPVStream& Stream;
    bool Failed = false;
};

class RawReader {
public:
    explicit RawReader(TPVStream& stream) : Stream(stream) {}
    bool Bytes(void* data, qint64 count) { return count <= 0 || Stream.Read(data, count) == count; }
    template <typename T>
    bool Value(T& value)
    {
        T little{};
        if (!Bytes(&little, sizeof little))
            return false;
        value = qFromLittleEndian(little);
        return true;
    }
    bool Double(double& value)
    {
        std::uint64_t bits = 0;
        if (!Value(bits))
            return false;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    // Whether the stream can still deliver count bytes; a stream that cannot tell is asked at each read instead.
    bool Holds(std::int64_t count)
    {
        const qint64 remaining = Stream.Remaining();
        return remaining < 0 || count <= remaining;
    }

    TPVStream& Stream;
};

// The bytes of count rows of rowLen, or -1 when they overflow.
std::int64_t RowsBytes(std::int64_t rowLen, std::int64_t count)
{
    std::int64_t bytes = 0;
    return CheckedSizeProduct(rowLen, count, bytes) ? bytes : -1;
}

}  // namespace

std::int64_t TPVBitmap::RawRecordSize()
{
    std::int64_t size = 12 + 4 + 4 + 3 * std::int64_t{paletteLength_} + kFieldsAfterPalette;
    size += RowsBytes(rowLen_, height_) + 1;
    if (AlphaChannel)
        size += RowsBytes(AlphaChannel->rowLen_, height_) + 1;
    return size;
}

bool TPVBitmap::SaveRawToStream(void* buffer, std::int64_t bufferSize, TPVStream* stream, bool preSize)
{
    std::optional<BlockWriter> block;
    if (buffer) {
        if (bufferSize < RawRecordSize())
            return false;
        block.emplace(buffer, bufferSize);
        stream = &*block;
        preSize = false;
    }
    if (!stream)
        return false;
    RawWriter out(*stream);
    out.Bytes(kRawSignature, sizeof kRawSignature);
    out.Value<qint32>(0);
    out.Value<qint32>(paletteLength_);
    for (int i = 0; i < paletteLength_; ++i) {
        const TPVRGB entry = i < static_cast<int>(palette_.size()) ? palette_[i] : TPVRGB{};
        out.Bytes(&entry, 3);
    }
    out.Value<qint32>(width_);
    out.Value<qint32>(height_);
    out.Value<quint8>(pixelFormat_);
    out.Value<quint8>(Full ? 1 : 0);
    out.Value<qint32>(PaletteUsed);
    out.Double(ValueRangeMin);
    out.Double(ValueRangeMax);
    for (const int offset : ColorOffsets)
        out.Value<qint32>(offset);
    out.Value<quint8>(OffsetsActive ? 1 : 0);
    out.Value<qint32>(Contrast);
    out.Value<qint32>(rowAlignment_);

    if (preSize)
        out.PreSize(RowsBytes(rowLen_, height_));
    for (int y = 0; y < height_ && rowLen_ > 0; ++y) {
        if (const std::uint8_t* row = Scanline(y))
            out.Bytes(row, rowLen_);
        else
            out.Zeros(rowLen_);
    }

    out.Value<quint8>(AlphaChannel ? 1 : 0);
    if (AlphaChannel) {
        TPVBitmap& alpha = *AlphaChannel;
        if (preSize)
            out.PreSize(RowsBytes(alpha.rowLen_, height_));
        for (int y = 0; y < height_ && alpha.rowLen_ > 0; ++y) {
            const std::uint8_t* row = y < alpha.height_ ? alpha.Scanline(y) : nullptr;
            if (row)
                out.Bytes(row, alpha.rowLen_);
            else
                out.Zeros(alpha.rowLen_);
        }
        out.Value<quint8>(alpha.Full ? 1 : 0);
    }
    return !out.Failed;
}

bool TPVBitmap::LoadRawFromStream(const void* buffer, std::int64_t bufferSize, TPVStream* stream)
{
    std::optional<TPVMemStream> block;
    if (buffer) {
        if (bufferSize < 0)
            return false;
        block.emplace(buffer, bufferSize);
        stream = &*block;
    }
    // A virtual picture has no rows of its own to receive the record.
    if (!stream || IsVirtual())
        return false;
    RawReader in(*stream);

    char signature[sizeof kRawSignature];
    if (!in.Bytes(signature, sizeof signature) || std::memcmp(signature, kRawSignature, sizeof signature) != 0)
        return false;
    qint32 version = 0;
    if (!in.Value(version) || version < 0)
        return false;
    qint32 paletteCount = 0;
    if (!in.Value(paletteCount) || paletteCount < 0 || paletteCount > kMaxPaletteLength)
        return false;
    std::vector<TPVRGB> entries(static_cast<std::size_t>(paletteCount));
    if (!in.Bytes(entries.data(), 3 * std::int64_t{paletteCount}))
        return false;

    qint32 width = 0;
    qint32 height = 0;
    quint8 format = 0;
    quint8 full = 0;
    qint32 paletteUsed = 0;
    double rangeMin = 0;
    double rangeMax = 0;
    std::array<qint32, 4> offsets{};
    quint8 offsetsActive = 0;
    qint32 contrast = 0;
    qint32 alignment = 0;
    bool read = in.Value(width) && in.Value(height) && in.Value(format) && in.Value(full) && in.Value(paletteUsed) &&
                in.Double(rangeMin) && in.Double(rangeMax);
    for (qint32& offset : offsets)
        read = read && in.Value(offset);
    read = read && in.Value(offsetsActive) && in.Value(contrast) && in.Value(alignment);
    if (!read || width < 0 || height < 0 || format >= kPixelFormatCount || paletteUsed < 0 ||
        paletteUsed > kMaxPaletteLength || alignment < 8 || alignment % 8 != 0)
        return false;

    const auto pixelFormat = static_cast<TPVPixelFormat>(format);
    const bool empty = width == 0 || height == 0 || pixelFormat == pvNone;
    const std::int64_t rowLen = empty ? 0 : RowBytes(width, PixelFormatBits(pixelFormat), alignment);
    const std::int64_t rowsBytes = RowsBytes(rowLen, height);
    // The rows and the has-alpha byte must still be there before any memory is asked for them.
    if (rowLen < 0 || rowLen > std::numeric_limits<std::int32_t>::max() || rowsBytes < 0 || !in.Holds(rowsBytes + 1))
        return false;

    TPVBitmap loaded(*context_, memory_);
    loaded.location_ = location_;
    loaded.MemoryThreshold = MemoryThreshold;
    loaded.IsAlpha = IsAlpha;
    loaded.MonoConversion = MonoConversion;
    loaded.AllocationMethod = AllocationMethod;
    loaded.rowAlignment_ = alignment;
    if (empty) {
        loaded.pixelFormat_ = pixelFormat;
    } else {
        if (!loaded.Allocate(width, height, pixelFormat) || loaded.rowLen_ != rowLen)
            return false;
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = loaded.Scanline(y);
            if (!row || !in.Bytes(row, rowLen))
                return false;
        }
    }

    if (paletteCount > 0) {
        entries.resize(kMaxPaletteLength);
        loaded.palette_ = std::move(entries);
    }
    loaded.paletteLength_ = paletteCount;

    quint8 hasAlpha = 0;
    if (!in.Value(hasAlpha))
        return false;
    if (hasAlpha != 0) {
        auto alpha = std::make_unique<TPVBitmap>(*context_, memory_);
        alpha->location_ = location_ == pvTBitmap ? pvMemory : location_;
        alpha->MemoryThreshold = MemoryThreshold;
        alpha->IsAlpha = true;
        std::int64_t alphaRowLen = 0;
        if (!empty) {
            alphaRowLen = RowBytes(width, 8, alpha->rowAlignment_);
            const std::int64_t alphaBytes = RowsBytes(alphaRowLen, height);
            if (alphaBytes < 0 || !in.Holds(alphaBytes + 1) || !alpha->Allocate(width, height, pv8g) ||
                alpha->rowLen_ != alphaRowLen)
                return false;
            for (int y = 0; y < height; ++y) {
                std::uint8_t* row = alpha->Scanline(y);
                if (!row || !in.Bytes(row, alphaRowLen))
                    return false;
            }
        }
        quint8 alphaFull = 0;
        if (!in.Value(alphaFull))
            return false;
        alpha->Full = alphaFull != 0;
        if (!empty)
            loaded.AlphaChannel = std::move(alpha);
    }

    if (loaded.location_ == pvTBitmap)
        loaded.SyncVclPalette();
    loaded.Full = full != 0;
    loaded.MoveStorageTo(*this);
    forceReallocate_ = false;
    PaletteUsed = paletteUsed;
    ValueRangeMin = rangeMin;
    ValueRangeMax = rangeMax;
    for (int i = 0; i < 4; ++i)
        ColorOffsets[i] = offsets[i];
    OffsetsActive = offsetsActive != 0;
    Contrast = contrast;
    return true;
}
