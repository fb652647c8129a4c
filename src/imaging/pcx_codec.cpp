// PCX pictures. A file is a 128-byte header, the rows and, for eight-bit pictures, a 256-colour palette after a
// marker byte 12 at the end. Each row holds its planes one after another, each plane BytesPerLine bytes, and the rows
// are run-length coded across the planes: a byte of the two top bits set repeats the next byte (its low six bits
// times). Kinds read: 1, 2, 4 or 8 bits in one plane; 1 bit in 2 to 4 planes (the header's 16 colours); 8 bits in 3
// planes (red, green, blue) or 4 (with alpha). Every count is bounded by the bytes that are there, and a picture whose
// rows run out before its height is refused.
//
// A multi-page file begins with the number 987654321 and up to 1023 offsets of pages, ended by a zero.
#include "imaging/pcx_codec.h"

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

constexpr int kHeaderSize = 128;
constexpr std::uint32_t kMultiPageMark = 987654321;
constexpr int kMaxPages = 1023;

// Little-endian whatever the machine's byte order: the bytes 0x80 0x02 give 0x0280, 640. The
// caller must have checked that both bytes exist.
std::uint16_t Word(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

void PutWord(std::uint8_t* at, int value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

// Red goes to bits 16 to 23, green to 8 to 15 and blue to the lowest eight, so pure red is
// 0xFF0000. The palette entries that Decode sets are in this order.
std::uint32_t Packed(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return blue | green << 8 | static_cast<std::uint32_t>(red) << 16;
}

// The fields of a file's header that the reader uses, as filled by ReadHeader. Colours points into
// the file's own bytes, so a Header must not outlive the array it was read from.
struct Header {
    int Width = 0, Height = 0, Bits = 0, Planes = 0, BytesPerLine = 0, Encoding = 0, DpiX = 0, DpiY = 0;
    const std::uint8_t* Colours = nullptr;  ///< The header's 16 colours.

    // Decode relies on these checks instead of testing each access. A plane must hold at least
    // Width * Bits bits: a one-bit row 10 pixels wide needs two bytes, since one byte gives 8 < 10
    // and is refused. BytesPerLine may be larger, and the surplus is padding that no pixel uses.
    // The bits and planes accepted here are exactly the kinds Decode has a branch for, so a new
    // kind needs a change in both places.
    bool Supported() const
    {
        if (Width <= 0 || Height <= 0 || BytesPerLine <= 0 ||
            static_cast<std::int64_t>(BytesPerLine) * 8 < static_cast<std::int64_t>(Width) * Bits || Encoding > 1)
            return false;
        if (Planes == 1)
            return Bits == 1 || Bits == 2 || Bits == 4 || Bits == 8;
        return (Bits == 1 && Planes >= 2 && Planes <= 4) || (Bits == 8 && (Planes == 3 || Planes == 4));
    }

    /// Whether the bytes after the header can hold every row: a row takes its own length unencoded, and encoded at
    /// least two bytes for each run of up to 63 (or one byte for a row of one byte).
    bool RowsFit(qsizetype dataBytes) const
    {
        const std::int64_t rowBytes = static_cast<std::int64_t>(BytesPerLine) * Planes;
        const std::int64_t least =
            Encoding == 1 ? std::min<std::int64_t>(rowBytes, 2 * ((rowBytes + 62) / 63)) : rowBytes;
        return least > 0 && Height <= dataBytes / least;
    }
};

bool ReadHeader(const QByteArray& file, Header& header)
{
    // All the fixed offsets below lie within the first 128 bytes, so this one test covers every
    // one of them.
    if (file.size() < kHeaderSize)
        return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.constData());
    if (bytes[0] != 10)
        return false;
    header.Encoding = bytes[2];
    header.Bits = bytes[3];
    // The header stores the first and last column and row, both inclusive, hence the one added:
    // columns 0 to 639 make a width of 640. A last column before the first gives zero or less,
    // which Supported refuses.
    header.Width = Word(bytes + 8) - Word(bytes + 4) + 1;
    header.Height = Word(bytes + 10) - Word(bytes + 6) + 1;
    header.DpiX = Word(bytes + 12);
    header.DpiY = Word(bytes + 14);
    header.Colours = bytes + 16;
    header.Planes = bytes[65];
    header.BytesPerLine = Word(bytes + 66);
    return header.Supported();
}

// Decodes one row of all planes; false when the data ends first.
bool DecodeRow(const QByteArray& file, qsizetype& at, qsizetype end, bool encoded, std::vector<std::uint8_t>& row)
{
    // The position is the caller's and moves on with each byte taken, so successive calls read
    // successive rows. Two bytes 0xC5 0x07 fill five bytes with 7, while a lone 0x07 fills one. A
    // count of zero, from 0xC0, uses up its two bytes and fills nothing; the loop still ends,
    // because each turn moves the position towards the end.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.constData());
    std::size_t filled = 0;
    while (filled < row.size()) {
        if (at >= end)
            return false;
        std::uint8_t value = bytes[at++];
        std::size_t count = 1;
        if (encoded && (value & 0xC0) == 0xC0) {
            count = value & 0x3F;
            if (at >= end)
                return false;
            value = bytes[at++];
        }
        // A run may go on past the row's end; those bytes belong to no pixel and are dropped.
        count = std::min(count, row.size() - filled);
        std::memset(row.data() + filled, value, count);
        filled += count;
    }
    return true;
}

// Expects a header that passed Supported. It can fail with the bitmap already allocated and partly
// filled, when the data ends early or the read is stopped; ReadPcxBytes then frees the picture.
bool Decode(const QByteArray& file, const Header& header, TPVBitmap& bitmap, TPVIOParams& params,
            const TPVProgressContext& progress)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.constData());
    const int width = header.Width;
    const bool palette8 = header.Planes == 1 && header.Bits == 8;
    qsizetype end = file.size();
    const std::uint8_t* palette = nullptr;
    // The palette is found by its distance from the end: the marker 12 and 256 * 3 = 768 bytes of
    // colours make 769. Moving the end to the marker keeps DecodeRow from taking the palette for
    // pixels when rows are missing. Without the marker the rows may use the whole file and the
    // picture gets a grey ramp below.
    if (palette8 && file.size() >= kHeaderSize + 769 && bytes[file.size() - 769] == 12) {
        palette = bytes + file.size() - 768;
        end = file.size() - 769;
    }
    const bool twoTone = header.Planes == 1 && header.Bits == 1;
    const bool colour = header.Bits == 8 && header.Planes >= 3;
    // Pictures of 2 or 4 bits and those of 2 to 4 one-bit planes are widened to one byte per
    // pixel, as there is a branch below that turns each of them into palette indexes.
    const TPVPixelFormat format = twoTone ? pv1g : colour ? pv24RGB : pv8p;
    if (!bitmap.Allocate(width, header.Height, format))
        return false;
    // The bitmap may come from an earlier read, so its old alpha is dropped first; only a
    // four-plane picture asks for a new one.
    bitmap.AlphaChannel.reset();
    if (colour && header.Planes == 4 && !bitmap.GetAlphaChannel())
        return false;
    if (format == pv8p) {
        // One-bit planes multiply the colours as bits do: 3 planes of 1 bit give 1 << 3 = 8
        // colours. The largest case here is 16, whose last entry ends at byte 47 of the header's
        // 48 colour bytes.
        const int colours = palette8 ? 256 : 1 << (header.Bits * header.Planes);
        for (int i = 0; i < std::min(colours, bitmap.GetPaletteLength()); ++i) {
            if (palette8 && palette)
                bitmap.SetPaletteColor(i, Packed(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]));
            else if (palette8)
                bitmap.SetPaletteColor(i, Packed(i, i, i));
            else if (colours == 2)
                bitmap.SetPaletteColor(i, i ? 0xFFFFFF : 0);
            else
                bitmap.SetPaletteColor(
                    i, Packed(header.Colours[i * 3], header.Colours[i * 3 + 1], header.Colours[i * 3 + 2]));
        }
    }
    // One buffer holds all the planes of a row, because a run may cross from one plane into the
    // next. Plane p begins at p * BytesPerLine, padding included, not at p * width.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(header.BytesPerLine) * header.Planes);
    qsizetype at = kHeaderSize;
    const std::size_t plane = static_cast<std::size_t>(header.BytesPerLine);
    for (int y = 0; y < header.Height; ++y) {
        if (!DecodeRow(file, at, end, header.Encoding == 1, row) || progress.Stopped())
            return false;
        std::uint8_t* target = bitmap.Scanline(y);
        if (twoTone) {
            // Bits are packed the same way on both sides, so whole bytes are copied: a width of 10
            // takes (10 + 7) / 8 = 2 bytes. The header's colours are not consulted for this kind.
            std::memcpy(target, row.data(), static_cast<std::size_t>((width + 7) / 8));
        } else if (colour) {
            for (int x = 0; x < width; ++x) {
                // The bitmap keeps blue, green, red in memory while the file's planes run red,
                // green, blue, so the third plane goes to the first byte of each pixel.
                target[x * 3] = row[2 * plane + x];
                target[x * 3 + 1] = row[plane + x];
                target[x * 3 + 2] = row[x];
            }
            if (header.Planes == 4)
                std::memcpy(bitmap.AlphaChannel->Scanline(y), row.data() + 3 * plane, static_cast<std::size_t>(width));
        } else if (header.Planes == 1) {
            const int bits = header.Bits;
            for (int x = 0; x < width; ++x) {
                const int bit = x * bits;
                // The leftmost pixel sits in the highest bits. With 2 bits and x = 5, bit is 10:
                // byte 1, shifted right by 8 - 2 - 2 = 4 and masked with 3. With 8 bits the shift
                // is 0 and the byte is taken whole.
                target[x] = static_cast<std::uint8_t>(row[bit / 8] >> (8 - bits - bit % 8) & ((1 << bits) - 1));
            }
        } else {
            for (int x = 0; x < width; ++x) {
                int index = 0;
                // Each plane gives one bit of the index, the first plane the lowest. For x = 10
                // the bit is in byte 1 of the plane at shift 7 - 2 = 5; if only planes 0 and 2
                // have it set, the index is 1 + 4 = 5.
                for (int p = 0; p < header.Planes; ++p)
                    index |= (row[p * plane + x / 8] >> (7 - x % 8) & 1) << p;
                target[x] = static_cast<std::uint8_t>(index);
            }
        }
        if (y % 64 == 0)
            progress.Report(static_cast<int>(100LL * y / header.Height));
    }
    FinishReadFormat(bitmap, params);
    return true;
}

// Shared by the single-page and the multi-page reader: file must hold exactly one picture from its
// first byte to its last, as the palette is sought at the end. The parameters are filled before
// any check on size, so they describe the picture even when its pixels are then refused.
bool ReadPcxBytes(const QByteArray& file, TPVBitmap* bitmap, TPVIOParams& params, const TPVProgressContext& progress,
                  bool paramsOnly)
{
    Header header;
    if (!ReadHeader(file, header))
        return false;
    params.Width = params.OriginalWidth = header.Width;
    params.Height = params.OriginalHeight = header.Height;
    params.DpiX = header.DpiX;
    params.DpiY = header.DpiY;
    // One-bit planes count as bits of one sample: four of them are reported as 4 bits and 1
    // sample, whereas three eight-bit planes are 8 bits and 3 samples.
    params.BitsPerSample = header.Planes == 1 ? header.Bits : header.Bits == 8 ? 8 : header.Planes;
    params.SamplesPerPixel = header.Bits == 8 && header.Planes >= 3 ? header.Planes : 1;
    params.Compressed = header.Encoding == 1;
    if (paramsOnly || !bitmap)
        return true;
    if (!CheckFilePictureSize(header.Width, header.Height, progress))
        return false;
    // Tested before Decode allocates the bitmap, so a header that claims far more rows than the
    // file has data costs no memory.
    if (!header.RowsFit(file.size() - kHeaderSize)) {
        progress.Refuse(QStringLiteral("The PCX picture's %1 rows do not fit in the file.").arg(header.Height));
        return false;
    }
    if (!Decode(file, header, *bitmap, params, progress)) {
        bitmap->FreeImage(true);
        return false;
    }
    return true;
}

// Appends one row's planes, run-length coded plane by plane.
void EncodePlane(const std::uint8_t* data, int length, QByteArray& out)
{
    // A count has six bits, so a run stops at 63: seventy bytes of 7 become 0xFF 0x07 0xC7 0x07. A
    // single byte with both top bits set also needs a count, else the reader would take it for
    // one: 0xC8 is written as 0xC1 0xC8. WritePcx calls this once per plane, so no run crosses a
    // plane's end.
    for (int x = 0; x < length;) {
        const std::uint8_t value = data[x];
        int count = 1;
        while (x + count < length && count < 63 && data[x + count] == value)
            ++count;
        if (count > 1 || (value & 0xC0) == 0xC0)
            out.append(static_cast<char>(0xC0 | count));
        out.append(static_cast<char>(value));
        x += count;
    }
}

// An empty result means that the file is not a multi-page one or lists no page. The offsets are
// returned as they stand; whether one lies within the file is for the reader of that page to
// check. A table cut short by the file's end gives the whole entries before the cut.
std::vector<std::uint32_t> PageOffsets(const QByteArray& file)
{
    std::vector<std::uint32_t> offsets;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.constData());
    auto read32 = [&](qsizetype at) {
        // The top byte is widened to unsigned before its shift, since shifting it as an int could
        // overflow into the sign.
        return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16) |
               static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    };
    if (file.size() < 8 || read32(0) != kMultiPageMark)
        return offsets;
    for (qsizetype at = 4; at + 4 <= file.size() && offsets.size() < kMaxPages; at += 4) {
        const std::uint32_t offset = read32(at);
        if (offset == 0)
            break;
        offsets.push_back(offset);
    }
    return offsets;
}

}  // namespace

bool ReadPcx(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
             bool paramsOnly)
{
    params.FileType = kFileTypePCX;
    params.FrameCount = 1;
    return ReadPcxBytes(ReadStreamRest(stream), bitmap, params, progress, paramsOnly);
}

bool WritePcx(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress)
{
    const TPVPixelFormat source = bitmap.GetPixelFormat();
    // Grey pictures are written as palette ones, because the eight-bit kind gets its colours from
    // the palette at the file's end. Formats not named here are asked for as 24-bit colour.
    const TPVPixelFormat wanted = source == pv1g ? pv1g : (source == pv8p || source == pv8g) ? pv8p : pv24RGB;
    TPVWritablePicture picture(bitmap, wanted,
                               FormatBit(pv1g) | FormatBit(pv8p) | FormatBit(pv8g) | FormatBit(pv24RGB));
    if (!picture.IsValid() || progress.Stopped())
        return false;
    const TPVPixelFormat format = picture->GetPixelFormat();
    const int width = picture->GetWidth();
    const int height = picture->GetHeight();
    if (width > 65535 || height > 65535)
        return false;
    const int planes = format == pv24RGB ? 3 : 1;
    const int bits = format == pv1g ? 1 : 8;
    // Rounds the length of a plane up to an even number: a width of 11 gives 12 bytes at 8 bits,
    // and at 1 bit (11 + 7) / 8 = 2, which stays 2.
    const int bytesPerLine = ((width * bits + 7) / 8 + 1) & ~1;

    QByteArray out(kHeaderSize, '\0');
    auto* header = reinterpret_cast<std::uint8_t*>(out.data());
    header[0] = 10;
    header[1] = 5;
    header[2] = 1;
    header[3] = static_cast<std::uint8_t>(bits);
    PutWord(header + 8, width - 1);
    PutWord(header + 10, height - 1);
    PutWord(header + 12, std::clamp(params.DpiX, 0, 65535));
    PutWord(header + 14, std::clamp(params.DpiY, 0, 65535));
    // Entry 0 of the header's colours stays black from the zeroed header and entry 1, at bytes 19
    // to 21, becomes white, so set bits are shown white.
    if (format == pv1g)
        std::memset(header + 19, 0xFF, 3);
    header[65] = static_cast<std::uint8_t>(planes);
    PutWord(header + 66, bytesPerLine);
    PutWord(header + 68, 1);

    std::vector<std::uint8_t> plane(static_cast<std::size_t>(bytesPerLine));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = picture->Scanline(y);
        for (int p = 0; p < planes; ++p) {
            std::fill(plane.begin(), plane.end(), 0);
            if (format == pv24RGB)
                for (int x = 0; x < width; ++x)
                    plane[x] = row[x * 3 + 2 - p];
            else
                std::memcpy(plane.data(), row, static_cast<std::size_t>((width * bits + 7) / 8));
            EncodePlane(plane.data(), bytesPerLine, out);
        }
        if (progress.Stopped())
            return false;
    }
    if (format == pv8p) {
        out.append(static_cast<char>(12));
        // All 256 entries are written even for a shorter palette, because a reader looks for the
        // marker exactly 769 bytes before the end.
        for (int i = 0; i < 256; ++i) {
            TPVRGB colour;
            if (i < picture->GetPaletteLength())
                picture->GetPaletteColor(i, colour);
            out.append(static_cast<char>(colour.r))
                .append(static_cast<char>(colour.g))
                .append(static_cast<char>(colour.b));
        }
    }
    progress.Report(100);
    // The stream is first touched here, with the whole file ready in memory, so a stopped save
    // leaves nothing in it.
    return WriteAll(stream, out.constData(), out.size());
}

bool ReadMultiPagePcx(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
                      bool paramsOnly)
{
    params.FileType = kFileTypeMultiPagePCX;
    const QByteArray file = ReadStreamRest(stream);
    const std::vector<std::uint32_t> offsets = PageOffsets(file);
    // A negative FrameIndex reads the first page. An index past the table fails, and so does an
    // empty table, before FrameCount is changed.
    const int index = std::max(0, params.FrameIndex);
    if (index >= static_cast<int>(offsets.size()))
        return false;
    params.FrameCount = static_cast<int>(offsets.size());
    const std::uint32_t start = offsets[static_cast<std::size_t>(index)];
    const std::uint32_t next = index + 1 < static_cast<int>(offsets.size())
                                   ? offsets[static_cast<std::size_t>(index) + 1]
                                   : static_cast<std::uint32_t>(file.size());
    if (start >= static_cast<std::uint64_t>(file.size()))
        return false;
    // A page ends where the next begins when that lies after it; otherwise it runs to the end of the file.
    const qsizetype length =
        next > start ? std::min<qsizetype>(next - start, file.size() - start) : file.size() - start;
    // The cut matters for eight-bit pages, whose palette is measured back from the page's end.
    // With offsets 5000 and 9000 the first page is the 4000 bytes from 5000; were the second
    // offset 3000, the first page would run to the file's end.
    return ReadPcxBytes(file.mid(start, length), bitmap, params, progress, paramsOnly);
}

// Counts the table's entries only; no page is opened, so an entry that points outside the file
// counts too.
int CountPcxPages(TPVStream& stream)
{
    return static_cast<int>(PageOffsets(ReadStreamRest(stream)).size());
}
