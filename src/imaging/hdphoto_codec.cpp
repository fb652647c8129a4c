/*
 * Reads and writes HD Photo pictures through the JPEG XR codec, which works on bytes held in
 * memory instead of on the caller's stream. Reading copies the stream, checks and trims the
 * container, decodes it in bands of rows into a bitmap and takes the tags from the stream itself.
 * Writing encodes bands of rows into memory, and closing the writer puts the finished picture into
 * the stream. Both classes want Open first, then the frame, then Close; the functions at the end
 * run that sequence for a whole picture.
 */
#include "imaging/hdphoto_codec.h"

#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/io_params.h"
#include "imaging/library_context.h"
#include "imaging/params_tags_injection.h"
#include "imaging/params_tags_reading.h"
#include "imaging/stream.h"
#include "imaging/tiff_directory_reader.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// The codec's headers are C, and define min and max as macros.
extern "C" {
#include <JXRGlue.h>
}
#undef min
#undef max
#undef Report

namespace {

/// The rows decoded or encoded at a time: whole macroblock rows.
constexpr int kBandRows = 128;
/// The most a file or an encoded picture may take in memory.
constexpr std::size_t kMostFileBytes = std::size_t{1} << 32;
/// The quality when the parameters give none.
constexpr double kDefaultQuality = 0.9;

// The codec's stream over bytes of ours. A read past the end delivers zeros and fails, as a file's does; a write
// past the end makes the bytes longer.
struct MemoryStream {
    WMPStream Base{};  // first, so that the codec's pointer is this stream's
    std::vector<U8> Bytes;
    std::size_t Position = 0;
    bool Writable = false;

    MemoryStream()
    {
        Base.fMem = FALSE;
        // Only the codec's pointer is cleared. The bytes belong to the reader or writer, and the
        // writer still needs them once its encoder is gone.
        Base.Close = [](WMPStream** me) -> ERR {
            *me = nullptr;
            return WMP_errSuccess;
        };
        Base.EOS = [](WMPStream* me) -> Bool { return Of(me).Position >= Of(me).Bytes.size(); };
        Base.Read = [](WMPStream* me, void* pv, size_t cb) -> ERR {
            MemoryStream& s = Of(me);
            // A writable stream may stand past its end, where a plain subtraction would wrap
            // round. With 10 bytes left and 16 asked for, 10 are copied, 6 are zeroed, Position
            // moves by 10 and the read fails.
            const std::size_t left = s.Position < s.Bytes.size() ? s.Bytes.size() - s.Position : 0;
            const std::size_t n = std::min(left, cb);
            if (n > 0)
                std::memcpy(pv, s.Bytes.data() + s.Position, n);
            if (n < cb)
                std::memset(static_cast<U8*>(pv) + n, 0, cb - n);
            s.Position += n;
            return n == cb ? WMP_errSuccess : WMP_errFileIO;
        };
        Base.Write = [](WMPStream* me, const void* pv, size_t cb) -> ERR {
            MemoryStream& s = Of(me);
            // The size is tested before it is subtracted, so the subtraction cannot wrap either.
            if (!s.Writable || cb > kMostFileBytes || s.Position > kMostFileBytes - cb)
                return WMP_errFileIO;
            try {
                // Bytes grows only when the write passes its end; a write further back replaces
                // bytes in place. After a seek past the end, resize fills the gap with zeros.
                if (s.Bytes.size() < s.Position + cb)
                    s.Bytes.resize(s.Position + cb);
            } catch (const std::exception&) {
                // An exception must not travel through the codec's C code, so it becomes an error
                // code here.
                return WMP_errOutOfMemory;
            }
            if (cb > 0)
                std::memcpy(s.Bytes.data() + s.Position, pv, cb);
            s.Position += cb;
            return WMP_errSuccess;
        };
        Base.SetPos = [](WMPStream* me, size_t at) -> ERR {
            MemoryStream& s = Of(me);
            // A writer may seek past its end, since a later write grows the bytes; a reader may go
            // no further than the end itself.
            if (at > (s.Writable ? kMostFileBytes : s.Bytes.size()))
                return WMP_errFileIO;
            s.Position = at;
            return WMP_errSuccess;
        };
        Base.GetPos = [](WMPStream* me, size_t* at) -> ERR {
            *at = Of(me).Position;
            return WMP_errSuccess;
        };
    }
    // The codec holds a pointer to Base, so the object must keep its address for as long as a
    // decoder or encoder uses it.
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // Works only while Base is the first member, as both then share one address. A member put
    // before it would break every callback above.
    static MemoryStream& Of(WMPStream* me) { return *reinterpret_cast<MemoryStream*>(me); }
};

bool SameFormat(const PKPixelFormatGUID& a, const PKPixelFormatGUID& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

/// The library's format of the codec's, for the six that both keep alike; pvNone for the others.
TPVPixelFormat KeptFormat(const PKPixelFormatGUID& format)
{
    if (SameFormat(format, GUID_PKPixelFormatBlackWhite))
        return pv1g;
    if (SameFormat(format, GUID_PKPixelFormat8bppGray))
        return pv8g;
    if (SameFormat(format, GUID_PKPixelFormat16bppGray))
        return pv16g;
    // The library's 24-bit rows hold blue first, so they match the codec's BGR and can be copied
    // without swapping.
    if (SameFormat(format, GUID_PKPixelFormat24bppBGR))
        return pv24RGB;
    if (SameFormat(format, GUID_PKPixelFormat48bppRGB))
        return pvRGB48;
    if (SameFormat(format, GUID_PKPixelFormat32bppCMYK))
        return pvCMYK;
    return pvNone;
}

/// The codec's format of the library's, for the six it writes; null for the others.
const PKPixelFormatGUID* CodecFormat(TPVPixelFormat format)
{
    // Mirrors KeptFormat; a format added to one needs the other too. WriteFrame turns a bitmap
    // with a null answer into 24 bits, and later dereferences the answer without a test.
    switch (format) {
    case pv1g: return &GUID_PKPixelFormatBlackWhite;
    case pv8g: return &GUID_PKPixelFormat8bppGray;
    case pv16g: return &GUID_PKPixelFormat16bppGray;
    case pv24RGB: return &GUID_PKPixelFormat24bppBGR;
    case pvRGB48: return &GUID_PKPixelFormat48bppRGB;
    case pvCMYK: return &GUID_PKPixelFormat32bppCMYK;
    default: return nullptr;
    }
}

/// The bits of a pixel of the codec's format; 0 for one it does not know.
U32 CodecPixelBits(const PKPixelFormatGUID& format)
{
    PKPixelInfo info{};
    info.pGUIDPixFmt = &format;
    // The forward lookup fills the record from the GUID it points to. PrepareContainer and Decode
    // both take the 0 of a failed lookup as a refusal.
    if (Failed(PixelFormatLookup(&info, LOOKUP_FORWARD)))
        return 0;
    return info.cbitUnit;
}

// ReadFrame divides the bits of a pixel by this: 48 bits over 3 channels give 16 bits a sample.
// The default of 1 suits the grey formats and black and white.
int ChannelCount(TPVPixelFormat format)
{
    switch (format) {
    case pv24RGB:
    case pvRGB48:
    case pvCIELab: return 3;
    case pvCMYK:
    case pv32RGB: return 4;
    default: return 1;
    }
}

// The library and the codec count CMYK ink in opposite directions, so rows are inverted both when
// read and when written. Doing it twice gives the old bytes back.
void InvertBytes(std::uint8_t* row, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        row[i] = static_cast<std::uint8_t>(255 - row[i]);
}

/// Copies the stream from its position to its end; false when it holds nothing or more than the codec may take.
bool TakeFile(TPVStream& stream, std::vector<U8>& bytes)
{
    constexpr qint64 kChunk = qint64{1} << 20;
    bytes.clear();
    try {
        for (;;) {
            const std::size_t at = bytes.size();
            // Tested before each chunk is added, so the copy never grows past the limit, which is
            // a whole number of chunks.
            if (at >= kMostFileBytes)
                return false;
            bytes.resize(at + kChunk);
            const qint64 got = stream.Read(bytes.data() + at, kChunk);
            // Cuts the chunk back to what arrived, so that unread zeros do not count as part of
            // the file; a negative answer counts as nothing. A short read is taken as the end: a
            // file of 2.5 MiB needs three reads.
            bytes.resize(at + static_cast<std::size_t>(std::max<qint64>(got, 0)));
            if (got < kChunk)
                break;
        }
    } catch (const std::exception&) {
        return false;
    }
    return !bytes.empty();
}

/// Whether the container's main directory holds nothing that the codec would trust unchecked: every entry of a type
/// it knows with its data inside the file, a pixel format the codec knows, a transformation it has, and coded data
/// inside the file. The codec asserts on some of these and reads past its buffers on others. Every entry is checked,
/// a repeated one too, since the codec takes each. The directory of the copy is then cut to the codec's own entries
/// (0xBC00 to 0xBCFF): the tags are read apart from it (ReadParamsTags), and the codec would only report every other
/// tag as one it does not know, on the program's standard output.
bool PrepareContainer(std::vector<U8>& bytes)
{
    constexpr std::uint16_t kPixelFormat = 0xBC01;
    constexpr std::uint16_t kTransformation = 0xBC02;
    constexpr std::uint16_t kImageOffset = 0xBCC0;
    constexpr std::uint16_t kImageByteCount = 0xBCC1;
    constexpr std::uint16_t kAlphaOffset = 0xBCC2;
    constexpr std::uint16_t kAlphaByteCount = 0xBCC3;
    constexpr std::uint32_t kTransformations = 8;
    // Bytes of one element, indexed by the entry's type. Slot 0 is never used, because type 0 is
    // refused before the lookup.
    constexpr std::int64_t kTypeSizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    // Offsets and lengths are kept as signed 64-bit numbers, so that sums of 32-bit values from
    // the file cannot overflow and -1 can stand for an absent entry.
    const auto size = static_cast<std::int64_t>(bytes.size());
    // Puts the bytes together low byte first, whatever the machine's own order. Neither helper
    // checks its position, so each use must follow a test that the bytes exist.
    const auto word = [&](std::int64_t at) { return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8); };
    const auto dword = [&](std::int64_t at) { return word(at) | word(at + 2) << 16; };
    if (size < 8 || bytes[0] != 'I' || bytes[1] != 'I' || bytes[2] != 0xBC || bytes[3] != 1)
        return false;
    const std::int64_t first = dword(4);
    // Leaves room for the two bytes of the entry count, which are read next.
    if (first < 8 || first > size - 2)
        return false;
    const std::int64_t count = word(first);
    // A directory is 2 bytes of count, 12 for each entry and 4 for the next directory's offset:
    // three entries take 42 bytes.
    if (count == 0 || first + 2 + 12 * count + 4 > size)
        return false;
    bool hasFormat = false;
    std::int64_t imageAt = -1, imageBytes = -1, alphaAt = -1, alphaBytes = -1;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t entry = first + 2 + 12 * i;
        const std::uint32_t tag = word(entry), type = word(entry + 2), elements = dword(entry + 4);
        const std::uint32_t value = dword(entry + 8);
        if (type == 0 || type > 12)
            return false;
        const std::int64_t data = kTypeSizes[type] * elements;
        // Data of up to four bytes sits in the entry itself, and value is then the data. Longer
        // data lies elsewhere, and value is its offset, which must leave room for the whole
        // length.
        if (data > 4 && (value > size || data > size - value))
            return false;
        switch (tag) {
        case kPixelFormat: {
            if (type != 1 || elements != 16)
                return false;
            PKPixelFormatGUID format{};
            // Sixteen elements of one byte are more than four, so value is an offset here and the
            // test above has already put all 16 bytes inside the file.
            std::memcpy(&format, bytes.data() + value, sizeof format);
            if (CodecPixelBits(format) == 0)
                return false;
            hasFormat = true;
            break;
        }
        case kTransformation:
            if (elements != 1 || data > 4 || value >= kTransformations)
                return false;
            break;
        // These four are used as numbers, so they must fit in the entry. One whose data lies
        // elsewhere is treated as absent.
        case kImageOffset: imageAt = data <= 4 ? value : -1; break;
        case kImageByteCount: imageBytes = data <= 4 ? value : -1; break;
        case kAlphaOffset: alphaAt = data <= 4 ? value : -1; break;
        case kAlphaByteCount: alphaBytes = data <= 4 ? value : -1; break;
        default: break;
        }
    }
    // The length is compared with what remains after the offset: in a file of 1000 bytes, offset
    // 900 with length 100 passes and length 101 does not.
    const auto inside = [&](std::int64_t at, std::int64_t length) {
        return at > 0 && length > 0 && at <= size && length <= size - at;
    };
    // The picture's data is required. The alpha plane may be missing, but then both its entries
    // must be; one without the other is refused.
    if (!hasFormat || !inside(imageAt, imageBytes) || !((alphaAt < 0 && alphaBytes < 0) || inside(alphaAt, alphaBytes)))
        return false;
    // Entries move towards the front, and kept never passes i, so none is overwritten before it
    // has been looked at. The file keeps its length and the data stays where it was, so the
    // offsets in the kept entries still hold.
    std::int64_t kept = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t entry = first + 2 + 12 * i;
        if ((word(entry) & 0xFF00) != 0xBC00)
            continue;
        std::memmove(bytes.data() + first + 2 + 12 * kept, bytes.data() + entry, 12);
        ++kept;
    }
    // The next directory's offset follows the entries kept.
    std::memmove(bytes.data() + first + 2 + 12 * kept, bytes.data() + first + 2 + 12 * count, 4);
    // The count cannot drop to 0, because a pixel format entry was found above and its tag is
    // among those kept.
    bytes[first] = static_cast<U8>(kept & 0xFF);
    bytes[first + 1] = static_cast<U8>(kept >> 8);
    return true;
}

}  // namespace

bool IsWICAvailable()
{
    // Making a factory proves that the codec works with the version of its headers. This is tried
    // once, at the first call, and the answer is kept for the life of the program.
    static const bool available = [] {
        PKCodecFactory* factory = nullptr;
        if (Failed(PKCreateCodecFactory(&factory, WMP_SDK_VERSION)) || !factory)
            return false;
        PKCreateCodecFactory_Release(&factory);
        return true;
    }();
    return available;
}

// The reader

struct TPVWICReader::Impl {
    // The decoder reads from here through a pointer, so it must be released before these bytes go.
    MemoryStream File;
    PKImageDecode* Decoder = nullptr;
    // Not owned. It must stay alive until Close, because ReadFrame goes back to it for the tags.
    TPVStream* Stream = nullptr;
    // Where the picture begins in the stream, which need not be 0.
    qint64 Start = 0;
    /// The settings of the reader's context, whose tag the library's block is read from.
    const TPVPictavoGlobalSettings* Settings = nullptr;
    // The size of the frame last read; 0 after Open, until ReadFrame has asked the decoder.
    int Width = 0;
    int Height = 0;
    double ResolutionX = 0;
    double ResolutionY = 0;

    // May be called again at no cost, since Decoder is null afterwards; the destructor relies on
    // this after Close.
    void Release()
    {
        if (Decoder)
            PKImageDecode_Release(&Decoder);
        Decoder = nullptr;
    }
    ~Impl() { Release(); }

    bool Decode(TPVBitmap& bitmap, TPVPixelFormat kept, const TPVProgressContext& progress);
};

TPVWICReader::TPVWICReader() : TPVWICReader(CurrentLibraryContext()) {}

TPVWICReader::TPVWICReader(TPVLibraryContext& context) : impl_(std::make_unique<Impl>())
{
    const TPVPictavoGlobalSettings& settings = context.Settings();
    // Kept as a pointer, so the settings must outlive the reader. The two resolutions are copied
    // and serve until a file gives usable ones.
    impl_->Settings = &settings;
    impl_->ResolutionX = settings.DefaultDpiX;
    impl_->ResolutionY = settings.DefaultDpiY;
}

TPVWICReader::~TPVWICReader()
{
    Close();
}

bool TPVWICReader::IsReady() const
{
    return IsWICAvailable();
}

// A wrong type or an absent codec returns before Close and leaves an earlier picture open. A
// failure after that leaves no decoder, so FrameCount answers 0 and ReadFrame fails. The stream is
// put back where it stood in either case.
bool TPVWICReader::Open(TPVStream& stream, int fileType)
{
    if (!IsReady() || fileType != kFileTypeHDPhoto)
        return false;
    Close();
    impl_->Stream = &stream;
    impl_->Start = std::max<qint64>(stream.Position(), 0);
    if (!TakeFile(stream, impl_->File.Bytes)) {
        stream.Seek(impl_->Start, SeekOrigin::Beginning);
        return false;
    }
    stream.Seek(impl_->Start, SeekOrigin::Beginning);
    // Close does not reset the position, which may stand anywhere after an earlier picture.
    impl_->File.Position = 0;
    if (!PrepareContainer(impl_->File.Bytes))
        return false;
    PKImageDecode* decoder = nullptr;
    if (Failed(PKImageDecode_Create_WMP(&decoder)) || !decoder)
        return false;
    // Stored before Initialize, so that Release can free it when that fails.
    impl_->Decoder = decoder;
    if (Failed(decoder->Initialize(decoder, &impl_->File.Base))) {
        impl_->Release();
        return false;
    }
    return true;
}

int TPVWICReader::FrameCount() const
{
    if (!impl_->Decoder)
        return 0;
    U32 count = 0;
    if (Failed(impl_->Decoder->GetFrameCount(impl_->Decoder, &count)))
        return 0;
    // A count above the largest int would turn negative in the cast.
    return static_cast<int>(std::min<U32>(count, std::numeric_limits<int>::max()));
}

int TPVWICReader::FrameWidth() const
{
    return impl_->Width;
}

int TPVWICReader::FrameHeight() const
{
    return impl_->Height;
}

void TPVWICReader::Close()
{
    // The decoder goes first, while the bytes it points into still exist.
    impl_->Release();
    impl_->File.Bytes.clear();
    impl_->File.Bytes.shrink_to_fit();
    impl_->Stream = nullptr;
    impl_->Width = impl_->Height = 0;
}

// Fills the bitmap from the selected frame, in the format kept or, when that is pvNone, in 24 bits
// through the converter. ReadFrame must have set Width and Height before, and it discards the
// bitmap when this answers false.
bool TPVWICReader::Impl::Decode(TPVBitmap& bitmap, TPVPixelFormat kept, const TPVProgressContext& progress)
{
    PKPixelFormatGUID source{};
    if (Failed(Decoder->GetPixelFormat(Decoder, &source)))
        return false;
    const U32 sourceBits = CodecPixelBits(source);
    if (sourceBits == 0)
        return false;
    // A format the library does not keep goes through the codec's converter to 24-bit BGR.
    PKFormatConverter* converter = nullptr;
    if (kept == pvNone) {
        if (Failed(PKCodecFactory_CreateFormatConverter(&converter)) || !converter)
            return false;
        if (Failed(converter->Initialize(converter, Decoder, nullptr, GUID_PKPixelFormat24bppBGR))) {
            converter->Release(&converter);
            return false;
        }
    }
    const TPVPixelFormat format = kept == pvNone ? pv24RGB : kept;
    bool done = false;
    try {
        if (bitmap.Allocate(Width, Height, format)) {
            bitmap.AlphaChannel.reset();
            // The converter converts in place, so a row holds the wider of the two formats; 16-byte steps suit the
            // codec's wide formats.
            const std::size_t rowBytes = (static_cast<std::size_t>(Width) * std::max<U32>(sourceBits, 24) + 7) / 8;
            // A row of 101 pixels at 24 bits has 303 bytes and a step of 304.
            const std::size_t stride = (rowBytes + 15) / 16 * 16;
            // Takes the smaller of the two row lengths, so the copy neither overruns the bitmap's
            // row nor carries over the band's padding.
            const std::size_t copyBytes =
                std::min<std::size_t>(static_cast<std::size_t>(bitmap.GetRowLen()),
                                      (static_cast<std::size_t>(Width) * PixelFormatBits(format) + 7) / 8);
            std::vector<U8> band(stride * kBandRows);
            done = true;
            // A picture of 300 rows is decoded as bands of 128, 128 and 44.
            for (int y = 0; y < Height && done; y += kBandRows) {
                const int rows = std::min(kBandRows, Height - y);
                const PKRect rect{0, y, Width, rows};
                const ERR err = converter ? converter->Copy(converter, &rect, band.data(), static_cast<U32>(stride))
                                          : Decoder->Copy(Decoder, &rect, band.data(), static_cast<U32>(stride));
                // A stop asked for by the caller is noticed between bands and ends the same way as
                // a codec error.
                if (Failed(err) || progress.Stopped()) {
                    done = false;
                    break;
                }
                for (int r = 0; r < rows; ++r) {
                    std::uint8_t* row = bitmap.Scanline(y + r);
                    std::memcpy(row, band.data() + stride * r, copyBytes);
                    if (format == pvCMYK)
                        InvertBytes(row, copyBytes);
                }
                // The product is formed in 64 bits, as rows times 100 could pass an int in a tall
                // picture. After the second band of 300 rows this reports 85.
                progress.Report(static_cast<int>((static_cast<std::int64_t>(y) + rows) * 100 / Height));
            }
        }
    } catch (const std::exception&) {  // no memory for the rows
        done = false;
    }
    // Stands after the handler, so the converter is freed when memory runs out as well. The
    // decoder stays for further calls.
    if (converter)
        converter->Release(&converter);
    return done;
}

// Either pointer may be null: without a bitmap only the size, resolution and tags are read, and
// without params the tags are skipped and the native format is kept. Nothing is returned, so
// failure is told through progress, and the bitmap is emptied.
void TPVWICReader::ReadFrame(int index, TPVBitmap* bitmap, const TPVProgressContext& progress, TPVIOParams* params)
{
    Impl& d = *impl_;
    const auto fail = [&] {
        if (bitmap)
            bitmap->FreeImage(true);
        progress.Fail();
    };
    if (!IsReady() || !d.Decoder || index < 0 || index >= FrameCount()) {
        fail();
        return;
    }
    if (index > 0 && Failed(d.Decoder->SelectFrame(d.Decoder, static_cast<U32>(index)))) {
        fail();
        return;
    }
    I32 width = 0, height = 0;
    Float resX = 0, resY = 0;
    PKPixelFormatGUID source{};
    if (Failed(d.Decoder->GetSize(d.Decoder, &width, &height)) || width <= 0 || height <= 0 ||
        Failed(d.Decoder->GetPixelFormat(d.Decoder, &source))) {
        fail();
        return;
    }
    d.Width = width;
    d.Height = height;
    // An unusable resolution leaves the earlier values in place. The upper limit also keeps the
    // casts to int at the end within range.
    if (!Failed(d.Decoder->GetResolution(d.Decoder, &resX, &resY)) && std::isfinite(resX) && std::isfinite(resY) &&
        resX > 0 && resY > 0 && resX < 1e6 && resY < 1e6) {
        d.ResolutionX = resX;
        d.ResolutionY = resY;
    }
    const bool native = !params || params->NativePixelFormat;
    const TPVPixelFormat kept = KeptFormat(source);
    // Black and white stays so either way; the others keep theirs only when the native format is asked for.
    TPVPixelFormat result = kept == pvNone ? pv24RGB : kept;
    if (!native && result != pv1g)
        result = pv24RGB;

    if (bitmap) {
        // The size comes from the file, so it is checked before Decode allocates rows for it.
        // Decode gets the stored format, not the wanted one: a 48-bit picture is read as such and
        // reduced to 24 bits below.
        if (!CheckFilePictureSize(width, height, progress) || !d.Decode(*bitmap, kept, progress)) {
            fail();
            return;
        }
        if (bitmap->GetPixelFormat() != result) {
            bitmap->SetPixelFormat(result);
            // The format is read back, since that is how a conversion that did not happen shows
            // itself.
            if (bitmap->GetPixelFormat() != result) {
                fail();
                return;
            }
        }
    }
    if (!params)
        return;
    // The tags must come from the stream, because the copy in memory has lost all but the codec's
    // own entries. The stream's position is restored afterwards.
    if (d.Stream) {
        const qint64 at = d.Stream->Position();
        d.Stream->Seek(d.Start, SeekOrigin::Beginning);
        ReadParamsTags(*d.Stream, *params, *d.Settings);
        d.Stream->Seek(at, SeekOrigin::Beginning);
    }
    // Set after the tags, so that what was really decoded overrides anything the tags put into
    // these fields.
    params->FileType = kFileTypeHDPhoto;
    params->FrameCount = FrameCount();
    const int channels = ChannelCount(result);
    params->BitsPerSample = PixelFormatBits(result) / channels;
    params->SamplesPerPixel = channels;
    params->OriginalWidth = width;
    params->OriginalHeight = height;
    params->Width = bitmap ? bitmap->GetWidth() : width;
    params->Height = bitmap ? bitmap->GetHeight() : height;
    params->SetDpiX(static_cast<int>(d.ResolutionX));
    params->SetDpiY(static_cast<int>(d.ResolutionY));
}

// The writer

struct TPVWICWriter::Impl {
    // The encoder writes here; only Close passes the bytes on to the stream.
    MemoryStream File;
    PKImageEncode* Encoder = nullptr;
    TPVStream* Stream = nullptr;
    qint64 Start = 0;
    // Set once a frame is complete. It refuses a second frame and tells Close that there is
    // something to deliver.
    bool Written = false;

    void Release()
    {
        if (Encoder)
            PKImageEncode_Release(&Encoder);
        Encoder = nullptr;
    }
    ~Impl() { Release(); }
};

TPVWICWriter::TPVWICWriter() : TPVWICWriter(CurrentLibraryContext()) {}

TPVWICWriter::TPVWICWriter(TPVLibraryContext& context) : impl_(std::make_unique<Impl>())
{
    const TPVPictavoGlobalSettings& settings = context.Settings();
    ResolutionX = settings.DefaultDpiX;
    ResolutionY = settings.DefaultDpiY;
    impl_->File.Writable = true;
}

TPVWICWriter::~TPVWICWriter()
{
    // A finished picture that was not closed is still delivered here, so the stream must outlive
    // the writer.
    Close();
}

bool TPVWICWriter::IsReady() const
{
    return IsWICAvailable();
}

// Starts afresh: a picture finished but not yet closed is dropped, not written.
bool TPVWICWriter::Open(TPVStream& stream, int fileType)
{
    if (!IsReady() || fileType != kFileTypeHDPhoto)
        return false;
    impl_->Release();
    impl_->File.Bytes.clear();
    impl_->File.Position = 0;
    impl_->Written = false;
    impl_->Stream = &stream;
    impl_->Start = std::max<qint64>(stream.Position(), 0);
    return true;
}

namespace {

/// The quantization for a quality from 0 to 1: 1 (lossless) at 1, coarser steps below it.
U8 QuantizationOf(double quality)
{
    // Written as a negation so that a quality that is not a number also ends here and not in the
    // rounding below.
    if (!(quality < 1.0))
        return 1;
    quality = std::max(quality, 0.0);
    // Quality 0.9 gives 11, 0.5 gives 47 and 0 gives 92. The smallest result is 2, so a lossy
    // quality never turns into the lossless 1.
    return static_cast<U8>(std::lround(2 + (1.0 - quality) * 90));
}

/// The tiles of one direction: count tiles (at most one a macroblock) over the picture's macroblocks, as even as
/// they come. Answers the count less one.
U32 SplitTiles(unsigned slices, int pixels, U32* sizes)
{
    // A partly filled macroblock counts as one. A width of 100 has 7 blocks; with 2 slices they
    // split into 2, 2 and 3, and the answer is 2. There must be at least one pixel, or the count
    // less one would wrap round.
    const U32 blocks = static_cast<U32>((pixels + 15) / 16);
    const U32 count = std::min<U32>({static_cast<U32>(slices) + 1, blocks, MAX_TILES});
    for (U32 i = 0; i < count; ++i)
        sizes[i] = blocks * (i + 1) / count - blocks * i / count;
    return count - 1;
}

}  // namespace

// Encodes one frame into memory, once for each Open. Values from params replace the writer's own
// settings and stay in force afterwards.
bool TPVWICWriter::WriteFrame(TPVBitmap& bitmap, const TPVIOParams* params)
{
    Impl& d = *impl_;
    if (!d.Stream || d.Written || bitmap.IsEmpty())
        return false;
    if (params) {
        ResolutionX = params->DpiX;
        ResolutionY = params->DpiY;
        ImageQuality = params->HDPhotoQuality;
        Lossless = params->HDPhotoLossless;
    }
    // A format the codec does not take is written from a 24-bit copy.
    std::unique_ptr<TPVBitmap> copy;
    TPVBitmap* picture = &bitmap;
    if (!CodecFormat(bitmap.GetPixelFormat())) {
        // The conversion is made on a copy, so the caller's bitmap keeps its format.
        copy = TPVBitmap::CreateCopy(bitmap);
        if (!copy)
            return false;
        copy->SetPixelFormat(pv24RGB);
        if (copy->GetPixelFormat() != pv24RGB)
            return false;
        picture = copy.get();
    }
    const TPVPixelFormat format = picture->GetPixelFormat();
    const int width = picture->GetWidth();
    const int height = picture->GetHeight();

    // A negative value means not set: ImageQuality is asked first, then CompressionQuality, then
    // the default.
    double quality = ImageQuality >= 0 ? ImageQuality : CompressionQuality >= 0 ? CompressionQuality : kDefaultQuality;
    if (Lossless)
        quality = 1.0;
    const bool colour = format == pv24RGB || format == pvRGB48;
    CWMIStrCodecParam options{};
    options.bVerbose = FALSE;
    options.bdBitDepth = BD_LONG;
    options.bfBitstreamFormat = FrequencyOrder ? FREQUENCY : SPATIAL;
    options.bProgressiveMode = TRUE;
    options.sbSubband = SB_ALL;
    options.uAlphaMode = 0;
    options.uiDefaultQPIndexAlpha = 1;
    options.bBlackWhite = FALSE;  // 0 is black, as in pv1g
    // A low quality takes the coarser defaults, on a picture wide enough for them.
    const bool coarse = quality < 0.5 && width >= 32;
    options.olOverlap = coarse ? OL_TWO : OL_ONE;
    options.cfColorFormat = coarse ? YUV_420 : YUV_444;
    options.uiDefaultQPIndex = QuantizationOf(quality);
    if (UseCodecOptions && !Lossless) {
        // Here Quality is the quantization itself, not a share of 1, and 0 is raised to 1. The
        // caps are the last overlap and the last YUV format the codec has, so any byte gives a
        // valid choice.
        options.uiDefaultQPIndex = std::max<U8>(Quality, 1);
        options.olOverlap = static_cast<OVERLAP>(std::min<unsigned char>(Overlap, 2));
        options.cfColorFormat = static_cast<COLORFORMAT>(std::min<unsigned char>(Subsampling, 3));
    } else if (UseCodecOptions) {
        options.olOverlap = static_cast<OVERLAP>(std::min<unsigned char>(Overlap, 2));
    }
    if (options.uiDefaultQPIndex == 1)
        options.cfColorFormat = YUV_444;  // lossless keeps every sample
    // Comes last because it overrides the choices above: grey has no colour to subsample, and CMYK
    // has a format of its own.
    if (!colour)
        options.cfColorFormat = format == pvCMYK ? CMYK : Y_ONLY;
    // Vertical cuts divide the width and horizontal ones the height.
    options.cNumOfSliceMinus1V = SplitTiles(VerticalTileSlices, width, options.uiTileX);
    options.cNumOfSliceMinus1H = SplitTiles(HorizontalTileSlices, height, options.uiTileY);

    const TPVPictavoGlobalSettings& settings = bitmap.LibraryContext().Settings();
    bool done = false;
    PKImageEncode* encoder = nullptr;
    if (Failed(PKImageEncode_Create_WMP(&encoder)) || !encoder)
        return false;
    // Handed over at once, so that the single Release below frees the encoder however the rest
    // ends.
    d.Encoder = encoder;
    try {
        // The chain stops at the first call that fails, and the later ones are then not made. The
        // pixel format is never null here, as the picture was converted above if need be.
        done = !Failed(encoder->Initialize(encoder, &d.File.Base, &options, sizeof options)) &&
               !Failed(encoder->SetPixelFormat(encoder, *CodecFormat(format))) &&
               !Failed(encoder->SetSize(encoder, width, height)) &&
               !Failed(encoder->SetResolution(
                   encoder, static_cast<Float>(ResolutionX > 0 ? ResolutionX : settings.DefaultDpiX),
                   static_cast<Float>(ResolutionY > 0 ? ResolutionY : settings.DefaultDpiY))) &&
               !Failed(encoder->WritePixelsBandedBegin(encoder, nullptr));
        const std::size_t rowBytes = (static_cast<std::size_t>(width) * PixelFormatBits(format) + 7) / 8;
        const std::size_t stride = (rowBytes + 15) / 16 * 16;
        // Stays empty when the setup failed; the loop is then skipped.
        std::vector<U8> band(done ? stride * kBandRows : 0);
        for (int y = 0; y < height && done; y += kBandRows) {
            const int rows = std::min(kBandRows, height - y);
            for (int r = 0; r < rows; ++r) {
                U8* row = band.data() + stride * r;
                // The row is copied even when the format fits, so that the inversion does not
                // touch the caller's bitmap.
                std::memcpy(row, picture->Scanline(y + r), rowBytes);
                if (format == pvCMYK)
                    InvertBytes(row, rowBytes);
            }
            // The last argument marks the final band: with 300 rows it is true for the third,
            // where 256 + 44 reaches the height.
            done = !Failed(encoder->WritePixelsBanded(encoder, static_cast<U32>(rows), band.data(),
                                                      static_cast<U32>(stride), y + rows >= height));
        }
        done = done && !Failed(encoder->WritePixelsBandedEnd(encoder));
    } catch (const std::exception&) {  // no memory for a band
        done = false;
    }
    d.Release();
    d.Written = done;
    if (!done)
        d.File.Bytes.clear();
    return done;
}

// True only when a finished picture went into the stream whole, at the place where Open found it.
// A second call writes nothing and answers false.
bool TPVWICWriter::Close()
{
    Impl& d = *impl_;
    d.Release();
    bool written = false;
    if (d.Stream && d.Written && !d.File.Bytes.empty()) {
        const auto size = static_cast<qint64>(d.File.Bytes.size());
        written = d.Stream->Seek(d.Start, SeekOrigin::Beginning) == d.Start &&
                  d.Stream->Write(d.File.Bytes.data(), size) == size;
    }
    d.File.Bytes.clear();
    d.File.Bytes.shrink_to_fit();
    d.Stream = nullptr;
    d.Written = false;
    return written;
}

// The registry's routines

bool ReadHDPhoto(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
                 bool paramsOnly)
{
    std::atomic<bool> aborting{false};
    TPVProgressContext context = progress;
    // The outcome is read from the context at the end, so a caller without a flag of its own is
    // lent this one, which outlives the reader.
    if (!context.Aborting)
        context.Aborting = &aborting;
    context.Report(0);
    {
        TPVWICReader reader(ReadingContext(context, bitmap));
        if (!reader.Open(stream, kFileTypeHDPhoto)) {
            context.Fail();
        } else {
            // The file keeps no thumbnail: FrameThumbnail reads the frame.
            reader.ReadFrame(params.FrameIndex, paramsOnly ? nullptr : bitmap, context, &params);
        }
    }
    context.Report(0);
    return !context.Stopped();
}

bool WriteHDPhoto(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress)
{
    if (!IsWICAvailable()) {
        progress.Fail();
        return false;
    }
    progress.Report(0);
    // The file is made and given its tags in memory, since the target may be a stream that cannot be read back (a
    // file being saved beside its old one), and goes into the stream whole.
    QByteArray file;
    QBuffer buffer(&file);
    bool written = buffer.open(QIODevice::ReadWrite);
    if (written) {
        TPVDeviceStream made(buffer);
        {
            TPVWICWriter writer(bitmap.LibraryContext());
            // Close is called here and not left to the destructor, because only its answer tells
            // whether the picture reached the buffer.
            written = writer.Open(made, kFileTypeHDPhoto) && writer.WriteFrame(bitmap, &params) && writer.Close();
        }
        // The tags go into a complete container, so this has to follow Close and start from the
        // beginning.
        written = written && made.Seek(0, SeekOrigin::Beginning) == 0 && InjectParamsTags(made, params);
        buffer.close();
    }
    written = written && stream.Write(file.constData(), file.size()) == file.size();
    if (!written)
        progress.Fail();
    progress.Report(0);
    return written && !progress.Stopped();
}

// Opening copies and checks the whole rest of the stream, so a count costs a full read. The
// position is restored, and a stream that is not a readable HD Photo counts as 0.
int CountHDPhotoFrames(TPVStream& stream)
{
    const qint64 start = stream.Position();
    TPVWICReader reader;
    const int count = reader.Open(stream, kFileTypeHDPhoto) ? reader.FrameCount() : 0;
    stream.Seek(start, SeekOrigin::Beginning);
    return count;
}

int HDPhotoFrameCount(const QString& fileName)
{
    if (!IsWICAvailable())
        return 0;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    TPVDeviceStream stream(file);
    return CountHDPhotoFrames(stream);
}
