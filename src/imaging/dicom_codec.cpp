#include "imaging/dicom_codec.h"

#include "imaging/bitmap.h"
#include "imaging/dicom_tags.h"
#include "imaging/io_params.h"
#include "imaging/picture_codecs.h"
#include "imaging/stream.h"
#include "imaging/stream_helpers.h"

#include <QByteArray>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcvr.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmimage/diregist.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <dcmtk/oflog/oflog.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr qint64 kPreamble = 128;
// The most samples a compressed frame may claim for each stored byte; the codecs' best ratios stay well below it.
constexpr std::int64_t kSamplesPerCompressedByte = 1024;

void RegisterDecoders()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The toolkit's own messages would go to standard error.
        OFLog::configure(OFLogger::OFF_LOG_LEVEL);
        DJDecoderRegistration::registerCodecs();
        DJLSDecoderRegistration::registerCodecs();
        DcmRLEDecoderRegistration::registerCodecs();
    });
}

constexpr quint32 kUndefinedLength = 0xFFFFFFFF;
// The most a deflated data set may grow to while its lengths are checked.
constexpr qsizetype kMaxInflated = 256 * 1024 * 1024;

// Raw deflate data inflated; empty when it is damaged or would exceed kMaxInflated.
QByteArray Inflate(const char* data, qsizetype length)
{
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return {};
    QByteArray out;
    char chunk[65536];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = static_cast<uInt>(length);
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, static_cast<qsizetype>(sizeof chunk - z.avail_out));
        if (out.size() > kMaxInflated || (status == Z_BUF_ERROR && z.avail_in == 0))
            status = Z_DATA_ERROR;
    }
    inflateEnd(&z);
    return status == Z_STREAM_END ? out : QByteArray();
}

// Whether every element from at to the end states a length that the bytes after its header hold. The toolkit makes
// room for the length an element states before it reads the value, so a few bytes stating gigabytes would have it
// allocate them; each value checked here is at most the file's size. Elements of undefined length (sequences, items,
// encapsulated pixel data) are walked into, as the elements after their headers follow in the same stream; inside a
// UN element of undefined length the elements are in implicit VR, as the toolkit reads them, until its sequence
// delimiter. Given syntax, only the meta group (group 2) is walked: at stops at the first element after it, and
// syntax takes the transfer syntax UID.
bool LengthsFit(const QByteArray& bytes, qsizetype& at, bool explicitVR, bool bigEndian, QByteArray* syntax = nullptr)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const qsizetype end = bytes.size();
    auto u16 = [&](qsizetype p) {
        return static_cast<quint16>(bigEndian ? data[p] << 8 | data[p + 1] : data[p] | data[p + 1] << 8);
    };
    auto u32 = [&](qsizetype p) {
        return bigEndian ? quint32(u16(p)) << 16 | u16(p + 2) : quint32(u16(p + 2)) << 16 | u16(p);
    };
    auto listed = [](const char* const* names, std::size_t count, const char* vr) {
        return std::any_of(names, names + count, [&](const char* name) { return std::strcmp(name, vr) == 0; });
    };
    // The representations of a 16-bit length, and the known ones of a 32-bit length but UN; the toolkit reads any
    // other in a data set as UN, of a 32-bit length, whose undefined length holds elements in implicit VR.
    static const char* const kShort[] = {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FD", "FL", "IS", "LO",
                                         "LT", "PN", "SH", "SL", "SS", "ST", "TM", "UI", "UL", "US"};
    static const char* const kLong[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UR", "UT", "UV"};
    // While above 0, the walk is inside UN elements of undefined length: the open sequences of undefined length.
    int implicitDepth = 0;
    while (at < end) {
        if (end - at < 8)
            return false;
        const quint16 group = u16(at);
        const quint16 element = u16(at + 2);
        if (syntax && group != 0x0002)
            return true;
        quint32 length;
        qsizetype header = 8;
        if (group == 0xFFFE) {
            length = u32(at + 4);
            if (element == 0xE0DD && implicitDepth > 0)
                --implicitDepth;
        } else if (!explicitVR || implicitDepth > 0) {
            length = u32(at + 4);
            if (length == kUndefinedLength && implicitDepth > 0)
                ++implicitDepth;
        } else {
            const char vr[3] = {static_cast<char>(data[at + 4]), static_cast<char>(data[at + 5]), 0};
            if (listed(kShort, std::size(kShort), vr)) {
                length = u16(at + 6);
            } else if (syntax && !listed(kLong, std::size(kLong), vr) && std::strcmp(vr, "UN") != 0) {
                // The toolkit takes a meta group whose representations are no known ones for one in implicit VR.
                return false;
            } else {
                if (end - at < 12)
                    return false;
                length = u32(at + 8);
                header = 12;
                if (length == kUndefinedLength && !listed(kLong, std::size(kLong), vr))
                    implicitDepth = 1;
            }
        }
        at += header;
        if (length == kUndefinedLength)
            continue;
        if (length > static_cast<quint64>(end - at))
            return false;
        if (syntax && element == 0x0010)
            *syntax = bytes.mid(at, length);
        // An item of defined length is walked into as well: its elements are checked the same way.
        if (group != 0xFFFE)
            at += length;
    }
    return true;
}

// Whether the file's meta group and data set state only lengths that the file holds.
bool LengthsFitFile(const QByteArray& file)
{
    qsizetype at = kPreamble + 4;
    QByteArray syntax;
    if (!LengthsFit(file, at, true, false, &syntax))
        return false;
    while (syntax.endsWith('\0') || syntax.endsWith(' '))
        syntax.chop(1);
    // A file without a transfer syntax the toolkit knows would have it guess one, which the walk cannot follow.
    const DcmXfer transfer(syntax.constData());
    if (syntax.isEmpty() || transfer.getXfer() == EXS_Unknown)
        return false;
    if (transfer.getStreamCompression() != ESC_none) {
        const QByteArray inflated = Inflate(file.constData() + at, file.size() - at);
        qsizetype start = 0;
        return !inflated.isEmpty() && LengthsFit(inflated, start, transfer.isExplicitVR(), false);
    }
    return LengthsFit(file, at, transfer.isExplicitVR(), transfer.getByteOrder() == EBO_BigEndian);
}

// The file parsed from memory, up to its pixel data with headOnly; null when it is not a DICOM file.
std::unique_ptr<DcmFileFormat> Parse(const QByteArray& file, bool headOnly)
{
    if (file.size() < kPreamble + 4 || std::memcmp(file.constData() + kPreamble, "DICM", 4) != 0 ||
        !LengthsFitFile(file))
        return nullptr;
    RegisterDecoders();
    DcmInputBufferStream in;
    in.setBuffer(file.constData(), static_cast<offile_off_t>(file.size()));
    in.setEos();
    auto format = std::make_unique<DcmFileFormat>();
    format->transferInit();
    const OFCondition status = format->readUntilTag(in, EXS_Unknown, EGL_noChange, DCM_MaxReadLength,
                                                    headOnly ? DcmTagKey(DCM_PixelData) : DCM_UndefinedTagKey);
    format->transferEnd();
    if (status.bad() || !format->getDataset())
        return nullptr;
    return format;
}

// The element's value bytes as the toolkit keeps them, numbers in the machine's order.
QByteArray ValueBytes(DcmElement& element)
{
    const Uint32 length = element.getLength();
    if (length == 0)
        return {};
    void* value = nullptr;
    Uint8* u8;
    Uint16* u16;
    Sint16* s16;
    Uint32* u32;
    Sint32* s32;
    Float32* f32;
    Float64* f64;
    char* text;
    if (element.getUint8Array(u8).good())
        value = u8;
    else if (element.getUint16Array(u16).good())
        value = u16;
    else if (element.getSint16Array(s16).good())
        value = s16;
    else if (element.getUint32Array(u32).good())
        value = u32;
    else if (element.getSint32Array(s32).good())
        value = s32;
    else if (element.getFloat32Array(f32).good())
        value = f32;
    else if (element.getFloat64Array(f64).good())
        value = f64;
    else if (element.getString(text).good())
        value = text;
    if (!value)
        return {};
    return QByteArray(static_cast<const char*>(value), static_cast<qsizetype>(length));
}

void CopyElements(DcmItem& item, TPVDICOMTags& tags, int depth);

std::unique_ptr<TPVDICOMTags> CopySequence(DcmSequenceOfItems& sequence, int depth)
{
    auto children = std::make_unique<TPVDICOMTags>();
    if (depth >= kMaxDICOMNesting)
        return children;
    for (unsigned long i = 0; i < sequence.card(); ++i)
        if (DcmItem* item = sequence.getItem(i))
            CopyElements(*item, *children, depth + 1);
    return children;
}

void CopyElements(DcmItem& item, TPVDICOMTags& tags, int depth)
{
    for (unsigned long i = 0; i < item.card(); ++i) {
        DcmElement* element = item.getElement(i);
        if (!element)
            continue;
        const DcmTag& tag = element->getTag();
        if (tag == DCM_PixelData)
            continue;
        const QByteArray vr(DcmVR(element->getVR()).getValidVRName(), 2);
        if (auto* sequence = dynamic_cast<DcmSequenceOfItems*>(element)) {
            tags.AddTag(tag.getGroup(), tag.getElement(), "SQ", {}, 0, CopySequence(*sequence, depth));
            continue;
        }
        QByteArray value = ValueBytes(*element);
        const qint32 length = static_cast<qint32>(value.size());
        tags.AddTag(tag.getGroup(), tag.getElement(), vr, std::move(value), length);
    }
}

int FrameCountOf(DcmDataset& dataset)
{
    Sint32 frames = 1;
    if (dataset.findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames < 1)
        frames = 1;
    return frames;
}

// Whether a fragment that starts a JPEG frame holds its start and marker segments up to the frame header. The
// toolkit's JPEG decoder looks for the frame header's bit depth before it decodes, with a scan that may never end on
// a fragment that is no such stream.
bool JpegStartSound(const Uint8* data, Uint32 length)
{
    if (!data || length < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    for (Uint32 at = 2; at + 4 <= length;) {
        if (data[at] != 0xFF)
            return false;
        const Uint8 marker = data[at + 1];
        if (marker == 0xFF) {  // a fill byte
            ++at;
            continue;
        }
        // The frame headers: SOF0 to SOF15 but DHT, JPG and DAC; and that of JPEG-LS.
        if ((marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) || marker == 0xF7)
            return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const Uint32 segment = Uint32(data[at + 2]) << 8 | data[at + 3];
        if (segment < 2 || segment > length - at - 2)
            return false;
        at += 2 + segment;
    }
    return false;
}

// Whether an RLE fragment's header holds 1 to 15 segments whose offsets ascend inside the fragment. The toolkit's
// RLE decoder reads at the offsets the header states.
bool RleHeaderSound(const Uint8* data, Uint32 length)
{
    auto u32 = [&](Uint32 at) {
        return Uint32(data[at]) | Uint32(data[at + 1]) << 8 | Uint32(data[at + 2]) << 16 | Uint32(data[at + 3]) << 24;
    };
    if (!data || length < 64)
        return false;
    const Uint32 segments = u32(0);
    if (segments < 1 || segments > 15 || u32(4) != 64)
        return false;
    for (Uint32 i = 1; i < segments; ++i)
        if (u32(4 + 4 * i) <= u32(4 * i) || u32(4 + 4 * i) >= length)
            return false;
    return true;
}

// Whether the stored pixel data can give a frame of this size; a frame that it cannot is refused before the toolkit
// makes room for it.
bool FrameFitsData(DcmDataset& dataset, std::int64_t samples, int bitsAllocated)
{
    DcmElement* element = nullptr;
    if (dataset.findAndGetElement(DCM_PixelData, element).bad() || !element)
        return false;
    // Pixel data of another representation than the pixel data's own (a damaged file) has no frames to give.
    auto* pixels = dynamic_cast<DcmPixelData*>(element);
    if (!pixels)
        return false;
    E_TransferSyntax syntax = EXS_Unknown;
    const DcmRepresentationParameter* parameter = nullptr;
    pixels->getOriginalRepresentationKey(syntax, parameter);
    const std::int64_t stored = element->getLength();
    if (DcmXfer(syntax).isEncapsulated()) {
        // The JPEG processes, whose fragments the toolkit scans: the first after the offset table starts a frame,
        // and so does every other that starts like one. And RLE, whose fragments' headers it trusts.
        const char* uid = DcmXfer(syntax).getXferID();
        const bool jpeg = uid && std::strncmp(uid, "1.2.840.10008.1.2.4.", 20) == 0 && std::atoi(uid + 20) >= 50 &&
                          std::atoi(uid + 20) <= 70;
        const bool rle = uid && std::strcmp(uid, "1.2.840.10008.1.2.5") == 0;
        DcmPixelSequence* sequence = nullptr;
        std::int64_t compressed = 0;
        if (pixels->getEncapsulatedRepresentation(syntax, parameter, sequence).bad() || !sequence)
            return false;
        for (unsigned long i = 0; i < sequence->card(); ++i) {
            DcmPixelItem* item = nullptr;
            Uint8* data = nullptr;
            if (sequence->getItem(item, i).bad() || !item)
                return false;
            const Uint32 length = item->getLength();
            compressed += length;
            if (i == 0 || !(jpeg || rle))
                continue;
            if (length > 0 && item->getUint8Array(data).bad())
                return false;
            // Each fragment of RLE data is one frame.
            if (rle && !RleHeaderSound(data, length))
                return false;
            const bool starts = length >= 2 && data && data[0] == 0xFF && data[1] == 0xD8;
            if (jpeg && (i == 1 || starts) && !JpegStartSound(data, length))
                return false;
        }
        return samples <= compressed * kSamplesPerCompressedByte;
    }
    return samples * ((bitsAllocated + 7) / 8) <= stored;
}

bool Decode(DcmFileFormat& file, int frame, int bitsStored, TPVBitmap& bitmap, TPVIOParams& params,
            const TPVProgressContext& progress)
{
    DicomImage image(&file, EXS_Unknown, CIF_UsePartialAccessToPixelData, static_cast<unsigned long>(frame), 1);
    if (image.getStatus() != EIS_Normal || progress.Stopped())
        return false;
    const int width = static_cast<int>(image.getWidth());
    const int height = static_cast<int>(image.getHeight());
    if (width != params.Width || height != params.Height)
        return false;
    const bool grey = image.isMonochrome() != 0;
    const bool deep = grey && params.NativePixelFormat && bitsStored > 8;
    if (grey) {
        if (image.getWindowCount() > 0)
            image.setWindow(0);
        else
            image.setMinMaxWindow();
    }
    const int outputBits = deep ? 16 : 8;
    const auto* data = static_cast<const std::uint8_t*>(image.getOutputData(outputBits, 0, 0));
    if (!data)
        return false;
    const TPVPixelFormat format = grey ? (deep ? pv16g : pv8g) : pv24RGB;
    if (!bitmap.Allocate(width, height, format))
        return false;
    bitmap.AlphaChannel.reset();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (grey ? outputBits / 8 : 3);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = data + rowBytes * y;
        std::uint8_t* target = bitmap.Scanline(y);
        if (grey) {
            std::memcpy(target, source, rowBytes);
        } else {
            for (int x = 0; x < width; ++x) {
                target[x * 3] = source[x * 3 + 2];
                target[x * 3 + 1] = source[x * 3 + 1];
                target[x * 3 + 2] = source[x * 3];
            }
        }
        if (y % 64 == 0)
            progress.Report(static_cast<int>(100LL * y / height));
    }
    FinishReadFormat(bitmap, params);
    return true;
}

}  // namespace

bool IsDicomStream(TPVStream& stream)
{
    const qint64 start = stream.Position();
    char head[kPreamble + 4];
    const qint64 got = stream.Read(head, sizeof head);
    stream.Seek(start, SeekOrigin::Beginning);
    return got == static_cast<qint64>(sizeof head) && std::memcmp(head + kPreamble, "DICM", 4) == 0;
}

bool ReadDicom(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
               bool paramsOnly)
{
    params.FileType = kFileTypeDICOM;
    const std::unique_ptr<DcmFileFormat> file = Parse(ReadStreamRest(stream), paramsOnly || !bitmap);
    if (!file)
        return false;
    DcmDataset& dataset = *file->getDataset();
    Uint16 rows = 0, columns = 0, samples = 1, bitsAllocated = 0, bitsStored = 0;
    if (dataset.findAndGetUint16(DCM_Rows, rows).bad() || dataset.findAndGetUint16(DCM_Columns, columns).bad() ||
        rows == 0 || columns == 0)
        return false;
    dataset.findAndGetUint16(DCM_SamplesPerPixel, samples);
    dataset.findAndGetUint16(DCM_BitsAllocated, bitsAllocated);
    if (dataset.findAndGetUint16(DCM_BitsStored, bitsStored).bad())
        bitsStored = bitsAllocated;
    const int frames = FrameCountOf(dataset);
    const int frame = std::min(std::max(params.FrameIndex, 0), frames - 1);

    params.Width = params.OriginalWidth = columns;
    params.Height = params.OriginalHeight = rows;
    params.BitsPerSample = bitsStored > 8 ? 16 : 8;
    params.SamplesPerPixel = samples;
    params.FrameCount = frames;
    params.FrameIndex = frame;
    // The delay between frames: the frame time in milliseconds, else the cine rate in frames a second.
    Float64 frameTime = 0;
    Sint32 cineRate = 0;
    params.GifDelay = 0;
    if (dataset.findAndGetFloat64(DCM_FrameTime, frameTime).good() && frameTime > 0 && frameTime < 1e7)
        params.GifDelay = static_cast<int>(frameTime / 10 + 0.5);
    else if (dataset.findAndGetSint32(DCM_CineRate, cineRate).good() && cineRate > 0)
        params.GifDelay = static_cast<int>(100 / cineRate);
    params.DICOMTags.Clear();
    if (DcmMetaInfo* meta = file->getMetaInfo())
        CopyElements(*meta, params.DICOMTags, 0);
    CopyElements(dataset, params.DICOMTags, 0);
    if (paramsOnly || !bitmap)
        return true;
    if (!CheckFilePictureSize(columns, rows, progress))
        return false;

    const std::int64_t frameSamples = std::int64_t{rows} * columns * std::max<Uint16>(samples, 1);
    if (!FrameFitsData(dataset, frameSamples, bitsAllocated) ||
        !Decode(*file, frame, bitsStored, *bitmap, params, progress)) {
        bitmap->FreeImage(true);
        return false;
    }
    return true;
}

int CountDicomImages(TPVStream& stream)
{
    const std::unique_ptr<DcmFileFormat> file = Parse(ReadStreamRest(stream), true);
    return file ? FrameCountOf(*file->getDataset()) : 0;
}
