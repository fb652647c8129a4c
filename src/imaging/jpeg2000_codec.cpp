// JPEG 2000 pictures on libopenjp2.
//
// Before the library sees a byte, the reader walks the file itself (jpeg2000_header.h): the JP2 boxes (signature, the
// header box with its colour, palette, channel and resolution boxes, the code stream box) and the code stream's size
// marker. That gives the parameters-only read without decoding, and the bounds that keep a damaged or hostile header
// from making the library allocate more than the file can fill:
// - every tile needs a tile-part of at least 14 bytes, so a code stream holds no more tiles than its length allows;
// - tiles times components stays within 65536, since the library keeps a coding record of about a kilobyte for each;
// - the samples of all components together stay within 2^28, since the library decodes into 32-bit samples (1 GiB).
// A lossless picture of one flat colour takes a few hundred bytes at any size, so the pixel count itself can only be
// bounded by that limit, not by the file's length.
//
// Reading: one colour component gives pv8g, three (RGB, or YCbCr turned into RGB) or four CMYK ones pv24RGB; the
// result is pv24RGB unless the caller asked for the native format. The component that the file names as opacity, or,
// when it names none, the second of two or the fourth of four (other than CMYK), becomes the alpha channel. Samples of
// other depths are scaled to 8 bits and signed ones shifted; a subsampled component is spread over the pixels it
// covers. The resolution comes from the capture resolution box, else from the display one. The library decodes the
// whole picture in one call, so a stop takes effect at its next read from the stream or while the rows are copied.
//
// Writing: the parameters' bits and samples choose grey (one sample) or colour, as for PNG, and an alpha channel is
// written as an opacity component. J2000Rate at 1 or above (the default), or at 0 or below, writes losslessly with the
// reversible wavelet; between 0 and 1 it is the size of the code stream as a share of the uncompressed samples, with
// the irreversible wavelet. The code stream is made in memory and the JP2 boxes are written around it here (the
// library's own JP2 writer has no resolution box), so the target stream need not seek, and one that takes fewer bytes
// than it is given fails the save.
#include "imaging/jpeg2000_codec.h"

#include "imaging/bitmap.h"
#include "imaging/cmyk_conversion.h"
#include "imaging/io_params.h"
#include "imaging/jpeg2000_header.h"
#include "imaging/library_context.h"
#include "imaging/picture_codecs.h"
#include "imaging/stream.h"

#include <QByteArray>

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace Jpeg2000Header;

void Quiet(const char*, void*) {}

struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using CodecPtr = std::unique_ptr<opj_codec_t, CodecDeleter>;
using StreamPtr = std::unique_ptr<opj_stream_t, StreamDeleter>;
using ImagePtr = std::unique_ptr<opj_image_t, ImageDeleter>;

void SilenceCodec(opj_codec_t* codec)
{
    opj_set_info_handler(codec, Quiet, nullptr);
    opj_set_warning_handler(codec, Quiet, nullptr);
    opj_set_error_handler(codec, Quiet, nullptr);
}

// The library's view of the picture's bytes, from where the picture starts.
struct Source {
    TPVStream* Stream = nullptr;
    qint64 Start = 0;
    const TPVProgressContext* Progress = nullptr;
};

OPJ_SIZE_T ReadSource(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* source = static_cast<Source*>(user);
    if (source->Progress->Stopped())
        return static_cast<OPJ_SIZE_T>(-1);
    const qint64 got = source->Stream->Read(buffer, static_cast<qint64>(count));
    return got <= 0 ? static_cast<OPJ_SIZE_T>(-1) : static_cast<OPJ_SIZE_T>(got);
}

OPJ_OFF_T SkipSource(OPJ_OFF_T count, void* user)
{
    auto* source = static_cast<Source*>(user);
    return source->Stream->Seek(count, SeekOrigin::Current) < 0 ? -1 : count;
}

OPJ_BOOL SeekSource(OPJ_OFF_T offset, void* user)
{
    auto* source = static_cast<Source*>(user);
    return source->Stream->Seek(source->Start + offset, SeekOrigin::Beginning) == source->Start + offset;
}

// Where each pixel of a row (or each row) finds its sample in a component: reference-grid position over the
// component's subsampling, less the component's own origin, kept inside it.
std::vector<std::int64_t> SampleIndex(std::int64_t count, std::int64_t origin, std::int64_t step, std::int64_t ownStep,
                                      std::int64_t ownOrigin, std::int64_t ownCount)
{
    std::vector<std::int64_t> index(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        index[static_cast<std::size_t>(i)] =
            std::clamp<std::int64_t>((origin + i) * step / ownStep - ownOrigin, 0, ownCount - 1);
    return index;
}

// One component as 8-bit samples at the picture's pixels.
struct Plane {
    const opj_image_comp_t* Part = nullptr;
    std::vector<std::int64_t> Columns;
    std::vector<std::int64_t> Rows;
    std::int64_t Offset = 0;
    std::int64_t Top = 0;

    std::uint8_t At(std::int64_t x, std::int64_t y) const
    {
        const std::int64_t value =
            static_cast<std::int64_t>(
                Part->data[Rows[static_cast<std::size_t>(y)] * Part->w + Columns[static_cast<std::size_t>(x)]]) +
            Offset;
        if (value <= 0)
            return 0;
        if (value >= Top)
            return 255;
        return static_cast<std::uint8_t>(Top == 255 ? value : (value * 255 + Top / 2) / Top);
    }
};

std::uint8_t Clamp8(double value)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// Copies the decoded image into the picture; false when it is not one this reader can show, or on a stop.
bool StoreImage(const opj_image_t& image, TPVBitmap& bitmap, TPVIOParams& params, const TPVProgressContext& progress)
{
    const int count = static_cast<int>(image.numcomps);
    if (count < 1 || !image.comps)
        return false;
    std::int64_t dx = 0, dy = 0;
    for (int i = 0; i < count; ++i) {
        const opj_image_comp_t& part = image.comps[i];
        if (!part.data || part.w == 0 || part.h == 0 || part.dx == 0 || part.dy == 0 || part.prec == 0 ||
            part.prec > 31)
            return false;
        dx = dx == 0 ? part.dx : std::min<std::int64_t>(dx, part.dx);
        dy = dy == 0 ? part.dy : std::min<std::int64_t>(dy, part.dy);
    }
    const std::int64_t left = CeilDiv(image.x0, dx), top = CeilDiv(image.y0, dy);
    const std::int64_t width = CeilDiv(image.x1, dx) - left, height = CeilDiv(image.y1, dy) - top;
    if (width <= 0 || height <= 0 || width > kMaxSamples || height > kMaxSamples || width * height > kMaxSamples)
        return false;

    const bool cmyk = image.color_space == OPJ_CLRSPC_CMYK && count >= 4;
    int alpha = -1;
    for (int i = 0; i < count && alpha < 0; ++i)
        if (image.comps[i].alpha != 0)
            alpha = i;
    if (alpha < 0 && (count == 2 || (count == 4 && !cmyk)))
        alpha = count - 1;
    std::vector<Plane> colours;
    Plane opacity;
    for (int i = 0; i < count; ++i) {
        const opj_image_comp_t& part = image.comps[i];
        Plane plane;
        plane.Part = &part;
        plane.Columns = SampleIndex(width, left, dx, part.dx, part.x0, part.w);
        plane.Rows = SampleIndex(height, top, dy, part.dy, part.y0, part.h);
        plane.Offset = part.sgnd ? std::int64_t{1} << (part.prec - 1) : 0;
        plane.Top = (std::int64_t{1} << part.prec) - 1;
        if (i == alpha)
            opacity = std::move(plane);
        else if (colours.size() < (cmyk ? 4u : 3u))
            colours.push_back(std::move(plane));
    }
    if (colours.empty() || (cmyk && colours.size() < 4))
        return false;
    const bool grey = colours.size() < 3;
    const bool ycc = !grey && (image.color_space == OPJ_CLRSPC_SYCC || image.color_space == OPJ_CLRSPC_EYCC);

    if (!bitmap.Allocate(static_cast<int>(width), static_cast<int>(height), grey ? pv8g : pv24RGB))
        return false;
    bitmap.AlphaChannel.reset();
    if (alpha >= 0 && !bitmap.GetAlphaChannel())
        return false;
    int reported = -1;
    for (std::int64_t y = 0; y < height; ++y) {
        if (progress.Stopped())
            return false;
        std::uint8_t* row = bitmap.Scanline(static_cast<int>(y));
        for (std::int64_t x = 0; x < width; ++x) {
            if (grey) {
                row[x] = colours[0].At(x, y);
            } else if (cmyk) {
                std::uint32_t stored = 0;
                for (int c = 0; c < 4; ++c)
                    stored |= static_cast<std::uint32_t>(255 - colours[c].At(x, y)) << (8 * c);
                const TPVRGB colour = CMYKToRGB(bitmap.LibraryContext().Settings(), stored);
                row[x * 3] = colour.b;
                row[x * 3 + 1] = colour.g;
                row[x * 3 + 2] = colour.r;
            } else if (ycc) {
                const double luma = colours[0].At(x, y);
                const double blue = colours[1].At(x, y) - 128.0, red = colours[2].At(x, y) - 128.0;
                row[x * 3] = Clamp8(luma + 1.772 * blue);
                row[x * 3 + 1] = Clamp8(luma - 0.344136 * blue - 0.714136 * red);
                row[x * 3 + 2] = Clamp8(luma + 1.402 * red);
            } else {
                row[x * 3] = colours[2].At(x, y);
                row[x * 3 + 1] = colours[1].At(x, y);
                row[x * 3 + 2] = colours[0].At(x, y);
            }
        }
        if (alpha >= 0) {
            std::uint8_t* alphaRow = bitmap.AlphaChannel->Scanline(static_cast<int>(y));
            for (std::int64_t x = 0; x < width; ++x)
                alphaRow[x] = opacity.At(x, y);
        }
        const int percent = static_cast<int>((y + 1) * 100 / height);
        if (percent != reported) {
            reported = percent;
            progress.Report(percent);
        }
    }
    params.Width = static_cast<int>(width);
    params.Height = static_cast<int>(height);
    return true;
}

bool Decode(TPVBitmap& bitmap, TPVStream& stream, qint64 start, std::int64_t size, const Header& header,
            TPVIOParams& params, const TPVProgressContext& progress)
{
    CodecPtr codec(opj_create_decompress(header.Container ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!codec)
        return false;
    SilenceCodec(codec.get());
    opj_dparameters_t options;
    opj_set_default_decoder_parameters(&options);
    if (!opj_setup_decoder(codec.get(), &options))
        return false;

    Source source{&stream, start, &progress};
    StreamPtr input(opj_stream_create(1 << 16, OPJ_TRUE));
    if (!input || stream.Seek(start, SeekOrigin::Beginning) != start)
        return false;
    opj_stream_set_user_data(input.get(), &source, nullptr);
    opj_stream_set_user_data_length(input.get(), static_cast<OPJ_UINT64>(size));
    opj_stream_set_read_function(input.get(), ReadSource);
    opj_stream_set_skip_function(input.get(), SkipSource);
    opj_stream_set_seek_function(input.get(), SeekSource);

    opj_image_t* read = nullptr;
    if (!opj_read_header(input.get(), codec.get(), &read)) {
        opj_image_destroy(read);
        return false;
    }
    ImagePtr image(read);
    if (!opj_decode(codec.get(), input.get(), image.get()) || !opj_end_decompress(codec.get(), input.get()))
        return false;
    return StoreImage(*image, bitmap, params, progress);
}

bool Read(TPVBitmap* bitmap, TPVStream& original, TPVIOParams& params, const TPVProgressContext& progress,
          bool paramsOnly)
{
    // A stream that cannot tell its length (a pipe) is read into memory first: the boxes are walked by position.
    TPVStream* stream = &original;
    QByteArray whole;
    std::unique_ptr<TPVMemStream> memory;
    qint64 start = original.Position();
    std::int64_t size = original.Remaining();
    if (start < 0 || size < 0) {
        char buffer[1 << 16];
        for (qint64 got; (got = original.Read(buffer, sizeof buffer)) > 0;)
            whole.append(buffer, static_cast<qsizetype>(got));
        memory = std::make_unique<TPVMemStream>(whole.constData(), whole.size());
        stream = memory.get();
        start = 0;
        size = whole.size();
    }
    Header header;
    if (!ReadHeader(*stream, start, size, header))
        return false;
    FillParams(header, params);
    if (paramsOnly || !bitmap)
        return true;
    if (!CheckFilePictureSize(params.OriginalWidth, params.OriginalHeight, progress))
        return false;
    bool decoded = false;
    if (WithinLimits(header)) {
        progress.Report(0);
        try {
            decoded = Decode(*bitmap, *stream, start, size, header, params, progress);
        } catch (const std::exception&) {  // no memory for the index tables
        }
    }
    if (!decoded) {
        bitmap->FreeImage(true);
        return false;
    }
    FinishReadFormat(*bitmap, params);
    return true;
}

// The library's code stream output, kept in memory.
struct Sink {
    std::vector<unsigned char> Bytes;
    std::size_t Position = 0;
    const TPVProgressContext* Progress = nullptr;
};

OPJ_SIZE_T WriteSink(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    if (sink->Progress->Stopped())
        return static_cast<OPJ_SIZE_T>(-1);
    if (sink->Bytes.size() < sink->Position + count)
        sink->Bytes.resize(sink->Position + count);
    std::memcpy(sink->Bytes.data() + sink->Position, buffer, count);
    sink->Position += count;
    return count;
}

OPJ_OFF_T SkipSink(OPJ_OFF_T count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const OPJ_OFF_T target = static_cast<OPJ_OFF_T>(sink->Position) + count;
    if (target < 0)
        return -1;
    sink->Position = static_cast<std::size_t>(target);
    if (sink->Bytes.size() < sink->Position)
        sink->Bytes.resize(sink->Position);
    return count;
}

OPJ_BOOL SeekSink(OPJ_OFF_T offset, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    if (offset < 0)
        return OPJ_FALSE;
    sink->Position = static_cast<std::size_t>(offset);
    if (sink->Bytes.size() < sink->Position)
        sink->Bytes.resize(sink->Position);
    return OPJ_TRUE;
}

bool EncodeCodeStream(TPVBitmap& picture, const TPVIOParams& params, const TPVProgressContext& progress, bool grey,
                      std::vector<unsigned char>& out)
{
    const int width = picture.GetWidth(), height = picture.GetHeight();
    const bool alpha = picture.HasAlphaChannel();
    const int colours = grey ? 1 : 3;
    const int count = colours + (alpha ? 1 : 0);
    opj_image_cmptparm_t parts[4] = {};
    for (int i = 0; i < count; ++i) {
        parts[i].dx = parts[i].dy = 1;
        parts[i].w = static_cast<OPJ_UINT32>(width);
        parts[i].h = static_cast<OPJ_UINT32>(height);
        parts[i].prec = 8;
        parts[i].sgnd = 0;
    }
    ImagePtr image(opj_image_create(static_cast<OPJ_UINT32>(count), parts, grey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
    if (!image)
        return false;
    image->x0 = image->y0 = 0;
    image->x1 = static_cast<OPJ_UINT32>(width);
    image->y1 = static_cast<OPJ_UINT32>(height);
    if (alpha)
        image->comps[colours].alpha = 1;
    for (int y = 0; y < height; ++y) {
        if (progress.Stopped())
            return false;
        const std::uint8_t* row = picture.Scanline(y);
        const std::size_t at = static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            if (grey) {
                image->comps[0].data[at + x] = row[x];
            } else {
                image->comps[0].data[at + x] = row[x * 3 + 2];
                image->comps[1].data[at + x] = row[x * 3 + 1];
                image->comps[2].data[at + x] = row[x * 3];
            }
        }
        if (alpha) {
            const std::uint8_t* alphaRow = picture.AlphaChannel->Scanline(y);
            for (int x = 0; x < width; ++x)
                image->comps[colours].data[at + x] = alphaRow[x];
        }
    }
    progress.Report(10);

    opj_cparameters_t options;
    opj_set_default_encoder_parameters(&options);
    const bool lossless = !(params.J2000Rate > 0 && params.J2000Rate < 1);
    options.tcp_numlayers = 1;
    options.cp_disto_alloc = 1;
    options.tcp_rates[0] = lossless ? 0.0f : static_cast<float>(1.0 / params.J2000Rate);
    options.irreversible = lossless ? 0 : 1;
    options.tcp_mct = grey ? 0 : 1;
    // Each level halves the picture; the smallest may not be under one pixel.
    int levels = 1;
    while (levels < 6 && (1 << levels) <= std::min(width, height))
        ++levels;
    options.numresolution = levels;

    CodecPtr codec(opj_create_compress(OPJ_CODEC_J2K));
    if (!codec)
        return false;
    SilenceCodec(codec.get());
    if (!opj_setup_encoder(codec.get(), &options, image.get()))
        return false;
    Sink sink;
    sink.Progress = &progress;
    StreamPtr output(opj_stream_create(1 << 16, OPJ_FALSE));
    if (!output)
        return false;
    opj_stream_set_user_data(output.get(), &sink, nullptr);
    opj_stream_set_write_function(output.get(), WriteSink);
    opj_stream_set_skip_function(output.get(), SkipSink);
    opj_stream_set_seek_function(output.get(), SeekSink);
    if (!opj_start_compress(codec.get(), image.get(), output.get()) || !opj_encode(codec.get(), output.get()) ||
        !opj_end_compress(codec.get(), output.get()))
        return false;
    if (progress.Stopped())
        return false;
    out = std::move(sink.Bytes);
    progress.Report(90);
    return true;
}

void Put16(QByteArray& out, std::uint32_t value)
{
    out.append(static_cast<char>(value >> 8 & 0xFF));
    out.append(static_cast<char>(value & 0xFF));
}

void Put32(QByteArray& out, std::uint32_t value)
{
    Put16(out, value >> 16);
    Put16(out, value & 0xFFFF);
}

void PutBox(QByteArray& out, const char (&type)[5], const QByteArray& content)
{
    Put32(out, static_cast<std::uint32_t>(8 + content.size()));
    out.append(type, 4);
    out.append(content);
}

// A resolution as grid points per metre, N / D x 10^E with N and D of 16 bits: dpi x 5000 / 127 exactly when that
// fits, else rounded.
struct GridResolution {
    std::uint32_t Numerator = 0;
    std::uint32_t Denominator = 1;
    int Exponent = 0;
};

GridResolution ToGridPoints(int dpi)
{
    GridResolution result;
    std::int64_t n = static_cast<std::int64_t>(dpi) * 5000;
    while (n > 65535 && n % 10 == 0) {
        n /= 10;
        ++result.Exponent;
    }
    if (n <= 65535) {
        result.Numerator = static_cast<std::uint32_t>(n);
        result.Denominator = 127;
        return result;
    }
    double perMetre = dpi / 0.0254;
    result.Exponent = 0;
    while (perMetre > 65535) {
        perMetre /= 10;
        ++result.Exponent;
    }
    result.Numerator = static_cast<std::uint32_t>(std::lround(perMetre));
    return result;
}

QByteArray ContainerHead(int width, int height, bool grey, bool alpha, const TPVIOParams& params,
                         std::uint64_t codeStreamLength)
{
    const int colours = grey ? 1 : 3;
    const int count = colours + (alpha ? 1 : 0);
    QByteArray out(reinterpret_cast<const char*>(kSignature), 12);
    QByteArray type;
    type.append("jp2 ", 4);
    Put32(type, 0);
    type.append("jp2 ", 4);
    PutBox(out, "ftyp", type);

    QByteArray header;
    QByteArray sizes;
    Put32(sizes, static_cast<std::uint32_t>(height));
    Put32(sizes, static_cast<std::uint32_t>(width));
    Put16(sizes, static_cast<std::uint32_t>(count));
    sizes.append(char(7));  // 8 bits, unsigned
    sizes.append(char(7));  // the only compression of a JP2 file
    sizes.append(char(0));  // the colour space is known
    sizes.append(char(0));  // no intellectual property box
    PutBox(header, "ihdr", sizes);
    QByteArray colour;
    colour.append(char(1));  // enumerated
    colour.append(char(0));
    colour.append(char(0));
    Put32(colour, grey ? kSpaceGrey : kSpaceSRGB);
    PutBox(header, "colr", colour);
    if (alpha) {
        QByteArray channels;
        Put16(channels, static_cast<std::uint32_t>(count));
        for (int i = 0; i < count; ++i) {
            Put16(channels, static_cast<std::uint32_t>(i));
            Put16(channels, i < colours ? 0 : 1);                     // colour or opacity
            Put16(channels, i < colours ? std::uint32_t(i + 1) : 0);  // its colour, or the whole picture
        }
        PutBox(header, "cdef", channels);
    }
    if (params.DpiX > 0 && params.DpiY > 0) {
        const GridResolution x = ToGridPoints(params.DpiX), y = ToGridPoints(params.DpiY);
        QByteArray capture;
        Put16(capture, y.Numerator);
        Put16(capture, y.Denominator);
        Put16(capture, x.Numerator);
        Put16(capture, x.Denominator);
        capture.append(static_cast<char>(y.Exponent));
        capture.append(static_cast<char>(x.Exponent));
        QByteArray resolution;
        PutBox(resolution, "resc", capture);
        PutBox(header, "res ", resolution);
    }
    PutBox(out, "jp2h", header);

    if (codeStreamLength + 8 <= 0xFFFFFFFFu) {
        Put32(out, static_cast<std::uint32_t>(codeStreamLength + 8));
        out.append("jp2c", 4);
    } else {
        Put32(out, 1);
        out.append("jp2c", 4);
        Put32(out, static_cast<std::uint32_t>((codeStreamLength + 16) >> 32));
        Put32(out, static_cast<std::uint32_t>((codeStreamLength + 16) & 0xFFFFFFFFu));
    }
    return out;
}

bool Write(TPVBitmap& bitmap, TPVStream& stream, const TPVIOParams& params, const TPVProgressContext& progress,
           bool container)
{
    const TPVPixelFormat wanted = WantedFormat(bitmap, params);
    const bool grey = wanted == pv1g || wanted == pv8g || wanted == pv16g;
    TPVWritablePicture picture(bitmap, grey ? pv8g : pv24RGB, FormatBit(pv8g) | FormatBit(pv24RGB));
    if (!picture.IsValid())
        return false;
    progress.Report(0);
    std::vector<unsigned char> codeStream;
    try {
        if (!EncodeCodeStream(*picture, params, progress, grey, codeStream))
            return false;
    } catch (const std::exception&) {  // no memory for the code stream
        return false;
    }
    if (container) {
        const QByteArray head = ContainerHead(picture->GetWidth(), picture->GetHeight(), grey,
                                              picture->HasAlphaChannel(), params, codeStream.size());
        if (!WriteAll(stream, head.constData(), head.size()))
            return false;
    }
    if (!WriteAll(stream, codeStream.data(), static_cast<std::int64_t>(codeStream.size())))
        return false;
    progress.Report(100);
    return true;
}

}  // namespace

bool ReadJpeg2000(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
                  bool paramsOnly)
{
    return Read(bitmap, stream, params, progress, paramsOnly);
}

bool ReadJpeg2000CodeStream(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params,
                            const TPVProgressContext& progress, bool paramsOnly)
{
    return Read(bitmap, stream, params, progress, paramsOnly);
}

bool WriteJpeg2000(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress)
{
    return Write(bitmap, stream, params, progress, true);
}

bool WriteJpeg2000CodeStream(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params,
                             const TPVProgressContext& progress)
{
    return Write(bitmap, stream, params, progress, false);
}
