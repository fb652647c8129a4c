/*
 * Saves and loads a layer list in two binary layouts: a stream of many layers, and a record for
 * one layer with its rotation and identifier. The layers stream holds a signature, version,
 * compression and count, then the layer headers, then the pictures, and each header ends with the
 * absolute position of its picture. Saving leaves those positions as zeros and fills them in as
 * the pictures are written, so the stream must be seekable. Loading reads into temporary layers
 * and changes the live ones after the last check has passed; on failure it puts the stream back
 * where it began.
 */
#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/picture_io.h"
#include "imaging/stream.h"
#include "imaging/stream_helpers.h"
#include "imaging/view_layers.h"
#include "imaging/zlib_streams.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// The layers stream and the single-layer record. Writers build each piece in memory and write it whole; readers read
// through a cursor that refuses any field reaching past the bytes the stream still holds, so that a false count or
// length fails at once instead of allocating for it.

namespace {

constexpr char kSignature[] = "PICTAVOLAYERS";
constexpr int kSignatureLength = 13;
// 13 signature bytes followed by three 32-bit integers: version, compression and layer count.
constexpr int kHeaderLength = 25;
// ReadLayerHeader tests this number to decide which fields exist, so a field added to
// WriteLayerHeader needs a higher version here and a matching test there.
constexpr std::int32_t kWrittenVersion = 7;
/// The smallest layer header: the fields present in every version.
constexpr qint64 kMinLayerHeader = 1 + 1 + 4 + 4 + 4 + 1 + 1 + 1 + 8 + 1 + 1 + 4 + 4 + 8;
/// The single-layer record without user data, name and picture.
constexpr qint64 kMinLayerRecord = 4 + 16 + 8 + 3 + 4 + 8 + 8 + 16 + 2 + 24 + 1 + 4 + 2 + 4 + 2 + 8 + 16 + 1;

// Builds little-endian bytes in memory, whatever the byte order of the machine. The order of calls
// is the file layout, so it has to match the order of reads in the loading code.
class Writer {
public:
    void U8(std::uint8_t v) { bytes.append(static_cast<char>(v)); }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void U32(std::uint32_t v)
    {
        // Lowest byte first: 300 is stored as 2C 01 00 00.
        for (int i = 0; i < 4; ++i)
            U8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void F64(double v)
    {
        // The bit pattern is copied unchanged, low half first, so a double comes back exactly as
        // it was saved.
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        U32(static_cast<std::uint32_t>(bits));
        U32(static_cast<std::uint32_t>(bits >> 32));
    }
    void Bytes(const QByteArray& b) { bytes.append(b); }
    void Zeros(int n) { bytes.append(n, '\0'); }
    void Text(const QString& s)
    {
        // The length prefix counts UTF-8 bytes, not characters: "é" is stored as length 2 followed
        // by two bytes.
        const QByteArray utf8 = s.toUtf8();
        I32(static_cast<std::int32_t>(utf8.size()));
        Bytes(utf8);
    }
    void Guid(const QUuid& id)
    {
        // 16 bytes: the first three parts go low byte first, the last eight bytes in their own
        // order.
        U32(id.data1);
        U8(static_cast<std::uint8_t>(id.data2));
        U8(static_cast<std::uint8_t>(id.data2 >> 8));
        U8(static_cast<std::uint8_t>(id.data3));
        U8(static_cast<std::uint8_t>(id.data3 >> 8));
        for (unsigned char b : id.data4)
            U8(b);
    }
    QByteArray bytes;
};

/// Reads fields from a block of bytes; any read past its end fails and every later read fails too.
class Cursor {
public:
    // Keeps a pointer to the caller's bytes without copying them, so the block must outlive the
    // cursor.
    Cursor(const char* data, qint64 size) : data_(data), size_(size) {}
    bool Ok() const { return ok_; }
    qint64 Left() const { return ok_ ? size_ - pos_ : 0; }
    qint64 Pos() const { return pos_; }
    const char* Here() const { return data_ + pos_; }
    bool Skip(qint64 n)
    {
        // Comparing n with the bytes left, rather than adding it to the position, cannot overflow
        // for a huge n. A refused skip leaves the position where it was.
        if (!ok_ || n < 0 || n > size_ - pos_)
            return ok_ = false;
        pos_ += n;
        return true;
    }
    std::uint8_t U8()
    {
        // Failed reads give zero, so callers can read a long run of fields and check Ok() once at
        // the end.
        if (!Skip(1))
            return 0;
        return static_cast<std::uint8_t>(data_[pos_ - 1]);
    }
    bool Bool() { return U8() != 0; }
    std::uint32_t U32()
    {
        if (!Skip(4))
            return 0;
        // Skip has already moved past the four bytes, so they are picked up behind the new
        // position. The top byte is made unsigned before its shift because 0x80 or more would not
        // fit a signed int.
        const auto* p = reinterpret_cast<const std::uint8_t*>(data_ + pos_ - 4);
        return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    double F64()
    {
        // Two separate statements fix the order of the reads: the low half comes first in the
        // data.
        const std::uint64_t low = U32();
        const std::uint64_t high = U32();
        const std::uint64_t bits = low | high << 32;
        double v = 0;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    QByteArray Bytes(qint64 n)
    {
        const qint64 start = pos_;
        if (!Skip(n))
            return {};
        return QByteArray(data_ + start, n);
    }
    QString Text()
    {
        // A negative length marks the cursor as failed, which makes Bytes return nothing and the
        // text come out empty.
        const std::int32_t n = I32();
        if (n < 0)
            ok_ = false;
        return QString::fromUtf8(Bytes(n));
    }
    QUuid Guid()
    {
        const std::uint32_t d1 = U32();
        const std::uint16_t d2 = static_cast<std::uint16_t>(U8() | U8() << 8);
        const std::uint16_t d3 = static_cast<std::uint16_t>(U8() | U8() << 8);
        std::uint8_t d4[8];
        for (auto& b : d4)
            b = U8();
        return QUuid(d1, d2, d3, d4[0], d4[1], d4[2], d4[3], d4[4], d4[5], d4[6], d4[7]);
    }
    void Fail() { ok_ = false; }

private:
    const char* data_;
    qint64 size_;
    qint64 pos_ = 0;
    bool ok_ = true;
};

/// The cursor's reads straight from a stream, bounded by what the stream still holds.
class StreamCursor {
public:
    explicit StreamCursor(TPVStream& stream) : stream_(stream), left_(stream.Remaining()) {}
    bool Ok() const { return ok_; }
    QByteArray Bytes(qint64 n)
    {
        QByteArray bytes;
        // A negative left_ means there is no bound to compare with, and ReadExactly alone decides
        // whether the bytes came. The other tests run first, so a refused length never reaches the
        // read.
        if (!ok_ || n < 0 || (left_ >= 0 && n > left_) || !ReadExactly(stream_, n, bytes)) {
            ok_ = false;
            return {};
        }
        if (left_ >= 0)
            left_ -= n;
        return bytes;
    }
    std::uint8_t U8() { return Field(1).U8(); }
    bool Bool() { return U8() != 0; }
    std::uint32_t U32() { return Field(4).U32(); }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    double F64() { return Field(8).F64(); }
    QString Text()
    {
        const std::int32_t n = I32();
        if (n < 0)
            ok_ = false;
        return QString::fromUtf8(Bytes(n));
    }
    void Fail() { ok_ = false; }

private:
    Cursor Field(int n)
    {
        // The bytes are kept in a member because the returned Cursor points into them; a local
        // array would be gone before the caller decodes it. The next field overwrites them, so a
        // returned cursor must be used at once.
        field_ = Bytes(n);
        Cursor c(field_.constData(), field_.size());
        // After a failed read the array is empty; failing the cursor makes the field come out as
        // zero.
        if (field_.size() != n)
            c.Fail();
        return c;
    }
    TPVStream& stream_;
    qint64 left_;
    QByteArray field_;
    bool ok_ = true;
};

bool WriteAll(TPVStream& stream, const QByteArray& bytes)
{
    // A short write counts as failure.
    return stream.Write(bytes.constData(), bytes.size()) == bytes.size();
}

/// Reads count bytes from the stream, refusing a count beyond what it still holds.
bool ReadBlock(TPVStream& stream, qint64 count, QByteArray& bytes)
{
    const qint64 left = stream.Remaining();
    if (count < 0 || (left >= 0 && count > left))
        return false;
    return ReadExactly(stream, count, bytes);
}

// Checked before the byte is cast to TResampleFilter. The byte is unsigned, so an upper bound is
// enough.
bool ValidFilter(std::uint8_t value)
{
    return value <= rfProjectWB;
}

/// The header fields of one layer, as the layers stream of that version holds them.
struct LayerHeader {
    std::unique_ptr<TPVLayer> Layer;
    // Counted from the beginning of the stream, not from the signature.
    quint64 ImagePosition = 0;
};

// Reads the fields in the order WriteLayerHeader writes them, then the picture position. Fields
// newer than the given version are skipped and keep the value a new TPVLayer has. Version 3 brings
// the magnifier source and the block from filter to mask flag, 4 Selectable, 6 DrawOuter and 7
// Opacity.
template <class In>
bool ReadLayerHeader(In& in, int version, TPVLayer& layer, quint64& imagePosition)
{
    layer.Visible = in.Bool();
    layer.VisibleBox = in.Bool();
    layer.Transparency = in.I32();
    if (version > 6)
        layer.Opacity = in.F64();
    layer.PosX = in.I32();
    layer.PosY = in.I32();
    layer.Cropped = in.Bool();
    layer.Locked = in.Bool();
    layer.Magnifier.Enabled = in.Bool();
    layer.Magnifier.Rate = in.F64();
    layer.Magnifier.Style = in.U8();
    if (version > 2)
        layer.Magnifier.Source = in.U8();
    layer.Operation = in.U8();
    layer.Width = in.I32();
    layer.Height = in.I32();
    if (version > 2) {
        const std::uint8_t filter = in.U8();
        if (!ValidFilter(filter))
            in.Fail();
        layer.ResampleFilter = static_cast<TResampleFilter>(filter);
        layer.UseResampleFilter = in.Bool();
        layer.Name = in.Text();
        const std::int32_t userDataLength = in.I32();
        if (userDataLength < 0)
            in.Fail();
        if (userDataLength > 0)
            layer.UserData = in.Bytes(userDataLength);
        layer.IsMask = in.Bool();
    }
    if (version > 3)
        layer.Selectable = in.Bool();
    if (version > 5)
        layer.DrawOuter = in.Bool();
    // The position closes the header in every version; SaveLayersToStream appends it itself as
    // eight bytes.
    const quint64 low = in.U32();
    const quint64 high = in.U32();
    imagePosition = low | high << 32;
    // These checks can wait until the end because the fields are merely stored until then. A NaN
    // or infinite number is refused here, before it can reach a live layer.
    if (layer.Width < 0 || layer.Height < 0 || !std::isfinite(layer.Opacity) || !std::isfinite(layer.Magnifier.Rate))
        in.Fail();
    return in.Ok();
}

// Without name and user data this makes 57 bytes, and the eight bytes of the picture position
// follow.
void WriteLayerHeader(Writer& out, TPVLayer& layer)
{
    out.Bool(layer.Visible);
    out.Bool(layer.VisibleBox);
    out.I32(layer.Transparency);
    out.F64(layer.Opacity);
    out.I32(layer.PosX);
    out.I32(layer.PosY);
    out.Bool(layer.Cropped);
    out.Bool(layer.Locked);
    out.Bool(layer.Magnifier.Enabled);
    out.F64(layer.Magnifier.Rate);
    out.U8(layer.Magnifier.Style);
    out.U8(layer.Magnifier.Source);
    out.U8(layer.Operation);
    out.I32(layer.Width);
    out.I32(layer.Height);
    out.U8(layer.ResampleFilter);
    out.Bool(layer.UseResampleFilter);
    out.Text(layer.Name);
    out.I32(static_cast<std::int32_t>(layer.UserData.size()));
    out.Bytes(layer.UserData);
    out.Bool(layer.IsMask);
    out.Bool(layer.Selectable);
    out.Bool(layer.DrawOuter);
}

/// Writes the picture as the layers stream holds it.
bool WriteLayerImage(TPVStream& stream, TPVBitmap& bitmap, int compression)
{
    // -1 stores the raw picture record zlib-compressed and -2 stores it plain, both behind a
    // 32-bit length. Any other value is passed on as a file format, and that picture is written
    // without a length.
    if (compression == -1 || compression == -2) {
        // The picture goes to memory first because its length has to stand before it. The inner
        // block ends the life of the buffer and its streams before data is measured and written.
        QByteArray data;
        {
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            TPVDeviceStream raw(buffer);
            if (compression == -1) {
                TZCompressionStream zip(raw);
                if (!bitmap.SaveRawToStream(nullptr, 0, &zip, false))
                    return false;
                try {
                    // Finish is called explicitly so that an exception while completing the
                    // compressed data becomes a false result.
                    zip.Finish();
                } catch (...) {
                    return false;
                }
            } else if (!bitmap.SaveRawToStream(nullptr, 0, &raw, false)) {
                return false;
            }
        }
        if (data.size() > std::numeric_limits<std::int32_t>::max())
            return false;
        Writer out;
        out.I32(static_cast<std::int32_t>(data.size()));
        return WriteAll(stream, out.bytes) && WriteAll(stream, data);
    }
    auto io = TPictavoIO::CreateForBitmap(bitmap);
    // The saving parameters follow the bitmap's pixel format: one sample of 1 bit for pv1g, one of
    // 8 bits for pv8g, and three of 8 bits for the rest.
    switch (bitmap.GetPixelFormat()) {
    case pv1g:
        io->Params.BitsPerSample = 1;
        io->Params.SamplesPerPixel = 1;
        break;
    case pv8g:
        io->Params.BitsPerSample = 8;
        io->Params.SamplesPerPixel = 1;
        io->Params.TIFFPhotometric = 1;
        break;
    default:
        io->Params.BitsPerSample = 8;
        io->Params.SamplesPerPixel = 3;
        io->Params.TIFFPhotometric = 2;
        break;
    }
    return io->SaveToStreamFormat(stream, compression);
}

/// Reads a layer's picture at the stream's position into bitmap.
bool ReadLayerImage(TPVStream& stream, TPVBitmap& bitmap, int compression, bool isMask)
{
    // Mirrors WriteLayerImage, so compression must be the value from the stream's header; nothing
    // in front of the picture itself tells which form it has.
    if (compression == -1 || compression == -2) {
        std::uint8_t lengthBytes[4];
        if (stream.Read(lengthBytes, 4) != 4)
            return false;
        const std::int32_t length =
            static_cast<std::int32_t>(lengthBytes[0] | lengthBytes[1] << 8 | lengthBytes[2] << 16 |
                                      static_cast<std::uint32_t>(lengthBytes[3]) << 24);
        QByteArray data;
        if (!ReadBlock(stream, length, data))
            return false;
        if (compression == -2)
            return bitmap.LoadRawFromStream(data.constData(), data.size(), nullptr);
        // Inflated first, so that the record's declared size is checked against the bytes that really came and a
        // small stream cannot make the picture allocate what it claims.
        TPVMemStream packed(data.constData(), data.size());
        TZDecompressionStream unzip(packed);
        QByteArray raw;
        try {
            raw = ReadStreamRest(unzip);
        } catch (...) {
            return false;
        }
        // Damage is asked about after the read to the end, when the whole compressed block has
        // been through the stream.
        return !unzip.Damaged() && bitmap.LoadRawFromStream(raw.constData(), raw.size(), nullptr);
    }
    auto io = TPictavoIO::CreateForBitmap(bitmap);
    io->SetNativePixelFormat(isMask);
    return io->LoadFromStreamFormat(stream, compression) && !bitmap.IsEmpty();
}

}  // namespace

// The single-layer record

void TPVLayer::SaveToStream(TPVStream& stream, bool withBitmap)
{
    // The record starts with its own length, which is unknown until the end, so four zero bytes
    // hold its place. LoadFromStream reads the fields in this same order.
    Writer out;
    out.I32(0);
    out.Guid(GUID);
    out.I32(Width);
    out.I32(Height);
    out.Bool(Visible);
    out.Bool(VisibleBox);
    out.Bool(Selectable);
    out.I32(Transparency);
    out.F64(Opacity);
    out.I32(PosX);
    out.I32(PosY);
    for (int v : ScreenRect)
        out.I32(v);
    out.Bool(Cropped);
    out.Bool(Locked);
    out.Bool(Magnifier.Enabled);
    // With these seven bytes and the six further down, the magnifier takes 24 bytes: 1 + 7 + 8 + 1
    // + 1 + 6. The reader skips the same gaps.
    out.Zeros(7);
    out.F64(Magnifier.Rate);
    out.U8(Magnifier.Style);
    out.U8(Magnifier.Source);
    out.Zeros(6);
    out.U8(Operation);
    out.I32(static_cast<std::int32_t>(UserData.size()));
    out.Bytes(UserData);
    out.U8(ResampleFilter);
    out.Bool(UseResampleFilter);
    out.Text(Name);
    out.Bool(IsMask);
    out.Bool(DrawOuter);
    out.F64(rotate_);
    out.F64(RotateCenterX);
    out.F64(RotateCenterY);
    out.Bool(withBitmap);
    if (withBitmap) {
        // The array has the full record size before the call, because SaveRawToStream is given its
        // memory to fill and no stream.
        QByteArray raw(static_cast<qsizetype>(Bitmap->RawRecordSize()), '\0');
        Bitmap->SaveRawToStream(raw.data(), raw.size(), nullptr, false);
        out.Bytes(raw);
    }
    // The length includes its own four bytes: a record without user data, name and picture is 131
    // long and starts with 83 00 00 00.
    const auto length = static_cast<std::uint32_t>(out.bytes.size());
    for (int i = 0; i < 4; ++i)
        out.bytes[i] = static_cast<char>(length >> (8 * i));
    WriteAll(stream, out.bytes);
}

// Loads one record into this layer. On failure the layer keeps its state and the stream returns to
// where the record began.
bool TPVLayer::LoadFromStream(TPVStream& stream)
{
    const qint64 start = stream.Position();
    std::uint8_t lengthBytes[4];
    if (stream.Read(lengthBytes, 4) != 4) {
        stream.Seek(start, SeekOrigin::Beginning);
        return false;
    }
    const std::int32_t length = static_cast<std::int32_t>(lengthBytes[0] | lengthBytes[1] << 8 | lengthBytes[2] << 16 |
                                                          static_cast<std::uint32_t>(lengthBytes[3]) << 24);
    QByteArray record;
    // The stored length counts the four bytes already read, so 4 is taken off. The minimum keeps
    // the rest at 127 bytes or more, and rules out negative lengths.
    if (length < kMinLayerRecord || !ReadBlock(stream, length - 4, record)) {
        stream.Seek(start, SeekOrigin::Beginning);
        return false;
    }
    Cursor in(record.constData(), record.size());
    // Fields go into a temporary layer, so a record that turns out bad halfway has changed nothing
    // here.
    TPVLayer read;
    read.GUID = in.Guid();
    read.Width = in.I32();
    read.Height = in.I32();
    read.Visible = in.Bool();
    read.VisibleBox = in.Bool();
    read.Selectable = in.Bool();
    read.Transparency = in.I32();
    read.Opacity = in.F64();
    read.PosX = in.I32();
    read.PosY = in.I32();
    for (int& v : read.ScreenRect)
        v = in.I32();
    read.Cropped = in.Bool();
    read.Locked = in.Bool();
    read.Magnifier.Enabled = in.Bool();
    in.Skip(7);
    read.Magnifier.Rate = in.F64();
    read.Magnifier.Style = in.U8();
    read.Magnifier.Source = in.U8();
    in.Skip(6);
    read.Operation = in.U8();
    const std::int32_t userDataLength = in.I32();
    if (userDataLength < 0)
        in.Fail();
    if (userDataLength > 0)
        read.UserData = in.Bytes(userDataLength);
    const std::uint8_t filter = in.U8();
    if (!ValidFilter(filter))
        in.Fail();
    read.ResampleFilter = static_cast<TResampleFilter>(filter);
    read.UseResampleFilter = in.Bool();
    read.Name = in.Text();
    read.IsMask = in.Bool();
    read.DrawOuter = in.Bool();
    // Held apart from the temporary layer, since the angle is applied to this layer through
    // SetRotate once the record is accepted.
    const double angle = in.F64();
    read.RotateCenterX = in.F64();
    read.RotateCenterY = in.F64();
    // Read as a number rather than with Bool, so that a value other than 0 or 1 can be refused.
    const std::uint8_t hasBitmap = in.U8();
    if (hasBitmap > 1 || read.Width < 0 || read.Height < 0 || !std::isfinite(angle) || !std::isfinite(read.Opacity) ||
        !std::isfinite(read.Magnifier.Rate) || !std::isfinite(read.RotateCenterX) || !std::isfinite(read.RotateCenterY))
        in.Fail();
    if (in.Ok() && hasBitmap == 1) {
        // The picture is the last part and must fill the record exactly; spare bytes after it are
        // refused as well.
        if (!read.Bitmap->LoadRawFromStream(in.Here(), in.Left(), nullptr) || read.Bitmap->RawRecordSize() != in.Left())
            in.Fail();
    }
    if (in.Ok()) {
        // A display size asks for a picture of that size wherever the layer is resized or turned.
        TPVBitmap& picture = hasBitmap == 1 ? *read.Bitmap : *Bitmap;
        // Zero stands for the picture's own size. A record without a picture is measured against
        // the one this layer already has, since that one stays.
        const std::int64_t width = read.Width != 0 ? read.Width : picture.GetWidth();
        const std::int64_t height = read.Height != 0 ? read.Height : picture.GetHeight();
        // Dividing the limit avoids overflow in width times height. With a limit of 100 and a
        // width of 30 the quotient is 3, so height 3 passes and height 4 is refused.
        if (width > 0 && height > picture.LibraryContext().Settings().MaxFilePixels / width)
            in.Fail();
    }
    if (!in.Ok()) {
        stream.Seek(start, SeekOrigin::Beginning);
        return false;
    }

    // From here on nothing is refused, so the layer takes over the whole record.
    GUID = read.GUID;
    Width = read.Width;
    Height = read.Height;
    Visible = read.Visible;
    VisibleBox = read.VisibleBox;
    Selectable = read.Selectable;
    Transparency = read.Transparency;
    Opacity = read.Opacity;
    PosX = read.PosX;
    PosY = read.PosY;
    ScreenRect = read.ScreenRect;
    Cropped = read.Cropped;
    Locked = read.Locked;
    Magnifier = read.Magnifier;
    Operation = read.Operation;
    UserData = read.UserData;
    ResampleFilter = read.ResampleFilter;
    UseResampleFilter = read.UseResampleFilter;
    Name = read.Name;
    IsMask = read.IsMask;
    DrawOuter = read.DrawOuter;
    SetRotate(angle);
    RotateCenterX = read.RotateCenterX;
    RotateCenterY = read.RotateCenterY;
    if (hasBitmap == 1) {
        // The pixels move into the existing bitmap object, so pointers to this layer's Bitmap stay
        // valid. Without a picture in the record the present one is kept.
        Bitmap->FreeImage(true);
        read.Bitmap->MoveStorageTo(*Bitmap);
    }
    FreeCaches();
    return true;
}

// The layers stream

bool TPVLayerList::IsLayersStream(TPVStream& stream)
{
    // Looks at the header and puts the position back whatever the result, so a caller can test a
    // stream and then load it from the same place.
    const qint64 start = stream.Position();
    char header[kHeaderLength];
    const qint64 read = stream.Read(header, kHeaderLength);
    stream.Seek(start, SeekOrigin::Beginning);
    if (read != kHeaderLength || std::memcmp(header, kSignature, kSignatureLength) != 0)
        return false;
    Cursor in(header + kSignatureLength, 4);
    return in.I32() > 0;
}

bool TPVLayerList::SaveLayersToStream(TPVStream& stream, int compression)
{
    // 1 is taken as another way to ask for PNG; the header stores the replaced value, so the
    // loader never has to know about it.
    if (compression == 1)
        compression = kFileTypePNG;
    const bool honour = Settings.HonourSelectable;
    const int current = current_;
    Settings.HonourSelectable = false;
    // The list's setting and current index are changed while saving. The destructor puts both back
    // on every way out, including early returns and exceptions.
    struct Restore {
        TPVLayerList& list;
        bool honour;
        int current;
        ~Restore()
        {
            list.current_ = current;
            list.Settings.HonourSelectable = honour;
        }
    } restore{*this, honour, current};

    const qint64 start = stream.Position();
    if (start < 0)
        return false;
    Writer out;
    out.bytes.append(kSignature, kSignatureLength);
    out.I32(kWrittenVersion);
    out.I32(compression);
    out.I32(Count());
    std::vector<qint64> placeholders;
    for (auto& layer : layers_) {
        WriteLayerHeader(out, *layer);
        // Positions are absolute, hence the added start. From start 0, a first layer without name
        // and user data has its placeholder at 25 + 57 = 82, and the next header begins at 90.
        placeholders.push_back(start + out.bytes.size());
        out.Zeros(8);
    }
    if (!WriteAll(stream, out.bytes))
        return false;
    for (int i = 0; i < Count(); ++i) {
        // The picture will start here, so this position goes into the layer's placeholder before
        // the stream returns to write the picture.
        const qint64 position = stream.Position();
        Writer where;
        where.U32(static_cast<std::uint32_t>(static_cast<quint64>(position)));
        where.U32(static_cast<std::uint32_t>(static_cast<quint64>(position) >> 32));
        if (stream.Seek(placeholders[i], SeekOrigin::Beginning) < 0 || !WriteAll(stream, where.bytes) ||
            stream.Seek(position, SeekOrigin::Beginning) < 0)
            return false;
        current_ = i;
        if (!WriteLayerImage(stream, *Layer(i).Bitmap, compression))
            return false;
        // The next picture starts at the end of the stream, wherever the picture writer left the
        // position.
        stream.Seek(0, SeekOrigin::End);
    }
    return true;
}

// Replaces the whole list, or leaves it untouched and returns false with the stream back at its
// start. The list must already hold layer 0, which is reused.
bool TPVLayerList::LoadLayersFromStream(TPVStream& stream)
{
    const qint64 start = stream.Position();
    const qint64 size = stream.Size();
    auto fail = [&] {
        stream.Seek(start, SeekOrigin::Beginning);
        return false;
    };
    QByteArray header;
    if (start < 0 || !ReadBlock(stream, kHeaderLength, header) ||
        std::memcmp(header.constData(), kSignature, kSignatureLength) != 0)
        return fail();
    Cursor head(header.constData() + kSignatureLength, kHeaderLength - kSignatureLength);
    const std::int32_t version = head.I32();
    const std::int32_t compression = head.I32();
    const std::int32_t count = head.I32();
    // A layer header takes at least 43 bytes, so 100 remaining bytes allow a count of 2 at most.
    // This comes before the vector is sized by the count.
    if (version <= 0 || count < 1 || count > stream.Remaining() / kMinLayerHeader)
        return fail();

    // Each layer's picture must lie after the headers and inside the stream.
    StreamCursor in(stream);
    std::vector<LayerHeader> read(static_cast<std::size_t>(count));
    for (auto& entry : read) {
        entry.Layer = std::make_unique<TPVLayer>();
        if (!ReadLayerHeader(in, version, *entry.Layer, entry.ImagePosition))
            return fail();
    }
    const auto headersEnd = static_cast<quint64>(stream.Position());
    // Pictures may lie in any order, so the furthest point reached is kept; the stream is left
    // there on success, after the layers data.
    qint64 end = stream.Position();
    for (auto& entry : read) {
        // Compared as unsigned, so a position with the top bit set is too large rather than
        // negative and cannot pass the cast below.
        if (entry.ImagePosition < headersEnd || entry.ImagePosition >= static_cast<quint64>(size))
            return fail();
        if (stream.Seek(static_cast<qint64>(entry.ImagePosition), SeekOrigin::Beginning) < 0 ||
            !ReadLayerImage(stream, *entry.Layer->Bitmap, compression, entry.Layer->IsMask))
            return fail();
        end = std::max(end, stream.Position());
    }

    // A display size asks for a picture of that size wherever the layer is resized or turned; the bound is that of
    // the settings of the layer's picture.
    for (auto& entry : read) {
        const std::int64_t width = entry.Layer->GetWidth();
        const std::int64_t height = entry.Layer->GetHeight();
        if (width > 0 && height > entry.Layer->Bitmap->LibraryContext().Settings().MaxFilePixels / width)
            return fail();
    }

    // Layer 0 keeps its objects, so that whoever holds its picture keeps a valid one.
    TPVLayer& background = Layer(0);
    background.SwapWith(*read[0].Layer);
    // This stream holds no rotation, rotation centre or screen rectangle, so whatever the
    // background had before is reset to no turn around the middle.
    background.SetRotate(0);
    background.RotateCenterX = 0.5;
    background.RotateCenterY = 0.5;
    background.ScreenRect = {};
    layers_.resize(1);
    for (std::size_t i = 1; i < read.size(); ++i)
        layers_.push_back(std::move(read[i].Layer));
    // The old index may lie past the end of the new list, so it is reset before SetCurrent selects
    // the last layer.
    current_ = 0;
    SetCurrent(Count() - 1);
    stream.Seek(end, SeekOrigin::Beginning);
    return true;
}

bool TPVLayerList::SaveLayersToFile(const QString& fileName, int compression)
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed save
    // leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    TPVDeviceStream stream(file);
    if (!SaveLayersToStream(stream, compression)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool TPVLayerList::LoadLayersFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The stream works on the local file object, which closes on return; the pictures have been
    // read by then.
    TPVDeviceStream stream(file);
    return LoadLayersFromStream(stream);
}
