// JPEG pictures on libjpeg-turbo.
//
// The library reports errors by calling a routine that must not return, so each codec keeps its libjpeg state in a
// context owned by the caller and does the library calls in one function whose frame holds nothing with a destructor:
// the error routine jumps back there and the caller cleans up. Every context is per call, so reads and writes may run
// on several threads at once.
//
// Reading decodes straight into the picture's rows in its own byte order (blue, green, red), one row a call, through
// a source that pulls 64 KiB at a time from the stream. A scaled read (JpegScale) lets the decoder scale the DCT, so a
// quarter-size read does a quarter of the work. Grey files read as pv8g and CMYK as pvCMYK with the file's own
// pixels, then become pv24RGB unless the caller asked for the native format.
#include "imaging/bitmap.h"
#include "imaging/exif_block.h"
#include "imaging/io_params.h"
#include "imaging/picture_codecs.h"
#include "imaging/picture_geometry.h"
#include "imaging/stream.h"
#include "imaging/xmp_packet.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

constexpr int kBufferSize = 65536;

struct ErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
};

[[noreturn]] void ErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->Jump, 1);
}

void QuietMessage(j_common_ptr) {}

struct Source {
    jpeg_source_mgr Base;
    TPVStream* Stream;
    std::vector<JOCTET> Buffer;
    bool CutShort = false;
};

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<Source*>(info->src);
    const qint64 got = source->Stream->Read(source->Buffer.data(), kBufferSize);
    if (got <= 0) {
        // An end marker stands in for the rest, as libjpeg suggests, so the decoder ends; the read then fails.
        source->CutShort = true;
        source->Buffer[0] = 0xFF;
        source->Buffer[1] = JPEG_EOI;
        source->Base.next_input_byte = source->Buffer.data();
        source->Base.bytes_in_buffer = 2;
        return TRUE;
    }
    source->Base.next_input_byte = source->Buffer.data();
    source->Base.bytes_in_buffer = static_cast<size_t>(got);
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long count)
{
    auto* source = reinterpret_cast<Source*>(info->src);
    while (count > static_cast<long>(source->Base.bytes_in_buffer)) {
        count -= static_cast<long>(source->Base.bytes_in_buffer);
        FillInput(info);
        if (source->CutShort)
            return;
    }
    source->Base.next_input_byte += count;
    source->Base.bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

struct Destination {
    jpeg_destination_mgr Base;
    TPVStream* Stream;
    std::vector<JOCTET> Buffer;
    bool Failed = false;
};

void InitDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    destination->Base.next_output_byte = destination->Buffer.data();
    destination->Base.free_in_buffer = kBufferSize;
}

boolean EmptyOutput(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    if (!WriteAll(*destination->Stream, destination->Buffer.data(), kBufferSize))
        destination->Failed = true;
    destination->Base.next_output_byte = destination->Buffer.data();
    destination->Base.free_in_buffer = kBufferSize;
    return TRUE;
}

void TermDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    const std::int64_t count = kBufferSize - static_cast<std::int64_t>(destination->Base.free_in_buffer);
    if (!WriteAll(*destination->Stream, destination->Buffer.data(), count))
        destination->Failed = true;
}

int ScaleDivisor(const TPVIOParams& params, int width, int height)
{
    switch (params.JpegScale) {
    case 2: return 2;
    case 3: return 4;
    case 4: return 8;
    case 0:
        for (const int divisor : {8, 4, 2})
            if (width / divisor >= params.Width && height / divisor >= params.Height)
                return divisor;
        return 1;
    default: return 1;
    }
}

J_DCT_METHOD DctMethod(int method)
{
    return method == 1 ? JDCT_IFAST : method == 2 ? JDCT_FLOAT : JDCT_ISLOW;
}

int ColorSpaceCode(J_COLOR_SPACE space)
{
    switch (space) {
    case JCS_GRAYSCALE: return 1;
    case JCS_CMYK: return 3;
    case JCS_YCCK: return 4;
    default: return 2;
    }
}

struct Decoder {
    jpeg_decompress_struct Info{};
    ErrorManager Error{};
    Source Input{};
    bool Created = false;
    /// The EXIF segment, kept past the decoder's own pools, which free the saved markers when the picture ends.
    std::vector<char> Exif;
    ~Decoder()
    {
        if (Created)
            jpeg_destroy_decompress(&Info);
    }
};

// Returns 0 on success, 1 on a decoding error, 2 when the picture could not be allocated or the read was stopped.
int Decode(Decoder& decoder, TPVBitmap* bitmap, TPVIOParams& params, const TPVProgressContext& progress,
           bool paramsOnly)
{
    jpeg_decompress_struct& info = decoder.Info;
    if (setjmp(decoder.Error.Jump))
        return 1;
    jpeg_create_decompress(&info);
    decoder.Created = true;
    info.src = &decoder.Input.Base;
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    // The library's annotation block is an APP1 segment that starts with its signature.
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 1 && TPVPictavoAnnot::HasSignature(marker->data, marker->data_length)) {
            params.PictavoAnnot.SetFromBuffer(marker->data, marker->data_length);
            break;
        }
    // Every APP1 segment that is an XMP packet is read; the last one in the file stands.
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 1)
            ReadXMPPacket(marker->data, static_cast<int>(marker->data_length), params);
    // The first EXIF segment holds the camera's tags and thumbnail.
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 1 &&
            IsExifData(reinterpret_cast<const char*>(marker->data), marker->data_length)) {
            decoder.Exif.assign(marker->data, marker->data + marker->data_length);
            break;
        }

    params.OriginalWidth = static_cast<int>(info.image_width);
    params.OriginalHeight = static_cast<int>(info.image_height);
    params.JpegColorSpace = ColorSpaceCode(info.jpeg_color_space);
    params.JpegProgressive = jpeg_has_multiple_scans(&info);
    params.BitsPerSample = 8;
    params.SamplesPerPixel = info.num_components;
    if (info.saw_JFIF_marker && info.X_density > 0 && info.Y_density > 0) {
        const double perInch = info.density_unit == 2 ? 2.54 : 1.0;
        if (info.density_unit == 1 || info.density_unit == 2) {
            params.DpiX = static_cast<int>(info.X_density * perInch + 0.5);
            params.DpiY = static_cast<int>(info.Y_density * perInch + 0.5);
        }
    }
    const int divisor = ScaleDivisor(params, params.OriginalWidth, params.OriginalHeight);
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(divisor);
    info.dct_method = DctMethod(params.JpegDCTMethod);
    TPVPixelFormat format = pv24RGB;
    if (info.jpeg_color_space == JCS_GRAYSCALE) {
        info.out_color_space = JCS_GRAYSCALE;
        format = pv8g;
    } else if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        info.out_color_space = JCS_CMYK;
        format = pvCMYK;
    } else {
        info.out_color_space = JCS_EXT_BGR;
    }
    jpeg_calc_output_dimensions(&info);
    params.Width = static_cast<int>(info.output_width);
    params.Height = static_cast<int>(info.output_height);
    params.JpegScaleUsed = divisor;
    params.FrameCount = 1;
    if (paramsOnly || !bitmap)
        return 0;
    if (!CheckFilePictureSize(params.Width, params.Height, progress))
        return 2;

    if (!bitmap->Allocate(params.Width, params.Height, format))
        return 2;
    bitmap->AlphaChannel.reset();
    jpeg_start_decompress(&info);
    const int height = params.Height;
    int reported = -1;
    while (info.output_scanline < info.output_height) {
        if (progress.Stopped())
            return 2;
        const int row = static_cast<int>(info.output_scanline);
        JSAMPROW target = bitmap->Scanline(row);
        // CMYK files store 255 - ink (the writers that mark them with an Adobe segment all do, and libjpeg writes
        // that segment for every CMYK file), which is what this library's own CMYK pixels hold: the rows are kept.
        jpeg_read_scanlines(&info, &target, 1);
        const int percent = static_cast<int>(static_cast<std::int64_t>(row + 1) * 100 / height);
        if (percent != reported && progress.OnProgress) {
            reported = percent;
            progress.Report(percent);
        }
    }
    jpeg_finish_decompress(&info);
    return decoder.Input.CutShort ? 1 : 0;
}

struct Encoder {
    jpeg_compress_struct Info{};
    ErrorManager Error{};
    Destination Output{};
    bool Created = false;
    ~Encoder()
    {
        if (Created)
            jpeg_destroy_compress(&Info);
    }
};

bool Encode(Encoder& encoder, TPVBitmap& picture, const TPVIOParams& params, const QByteArray& exif,
            const TPVProgressContext& progress)
{
    jpeg_compress_struct& info = encoder.Info;
    if (setjmp(encoder.Error.Jump))
        return false;
    jpeg_create_compress(&info);
    encoder.Created = true;
    info.dest = &encoder.Output.Base;
    info.image_width = static_cast<JDIMENSION>(picture.GetWidth());
    info.image_height = static_cast<JDIMENSION>(picture.GetHeight());
    const bool grey = picture.GetPixelFormat() == pv8g;
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, params.JpegQuality < 1 ? 1 : params.JpegQuality > 100 ? 100 : params.JpegQuality, TRUE);
    info.dct_method = DctMethod(params.JpegDCTMethod);
    if (params.JpegProgressive)
        jpeg_simple_progression(&info);
    if (params.DpiX > 0 && params.DpiY > 0 && params.DpiX <= 65535 && params.DpiY <= 65535) {
        info.density_unit = 1;
        info.X_density = static_cast<UINT16>(params.DpiX);
        info.Y_density = static_cast<UINT16>(params.DpiY);
    }
    jpeg_start_compress(&info, TRUE);
    // The EXIF segment comes first after the file's own header, then the library's annotations.
    if (!exif.isEmpty())
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.constData()),
                          static_cast<unsigned>(exif.size()));
    // One segment holds at most 65533 bytes; a larger block has no place in the file.
    if (const QByteArray annotation = params.PictavoAnnot.GetBuffer();
        !annotation.isEmpty() && annotation.size() <= 65533)
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(annotation.constData()),
                          static_cast<unsigned>(annotation.size()));
    const int height = picture.GetHeight();
    while (info.next_scanline < info.image_height) {
        if (progress.Stopped() || encoder.Output.Failed)
            return false;
        JSAMPROW row = picture.Scanline(static_cast<int>(info.next_scanline));
        jpeg_write_scanlines(&info, &row, 1);
        progress.Report(static_cast<int>(static_cast<std::int64_t>(info.next_scanline) * 100 / height));
    }
    jpeg_finish_compress(&info);
    return !encoder.Output.Failed;
}

void SetUpErrors(ErrorManager& error)
{
    jpeg_std_error(&error.Base);
    error.Base.error_exit = ErrorExit;
    error.Base.output_message = QuietMessage;
}

}  // namespace

bool ReadJpeg(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
              bool paramsOnly)
{
    Decoder decoder;
    SetUpErrors(decoder.Error);
    decoder.Info.err = &decoder.Error.Base;
    decoder.Input.Stream = &stream;
    decoder.Input.Buffer.resize(kBufferSize);
    decoder.Input.Base.init_source = InitSource;
    decoder.Input.Base.fill_input_buffer = FillInput;
    decoder.Input.Base.skip_input_data = SkipInput;
    decoder.Input.Base.resync_to_restart = jpeg_resync_to_restart;
    decoder.Input.Base.term_source = TermSource;
    params.FileType = kFileTypeJPEG;
    const int result = Decode(decoder, bitmap, params, progress, paramsOnly);
    if (result != 0) {
        if (bitmap)
            bitmap->FreeImage(true);
        return false;
    }
    if (!decoder.Exif.empty())
        LoadExifFromSegment(decoder.Exif.data(), static_cast<std::int64_t>(decoder.Exif.size()), params);
    if (bitmap && !paramsOnly) {
        FinishReadFormat(*bitmap, params);
        // A camera that was held on its side says so in its tags; turned here, the picture stands as it was seen.
        if (params.AdjustOrientation && params.Orientation != 1)
            ApplyOrientation(*bitmap, params.Orientation);
    }
    return true;
}

bool WriteJpeg(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress)
{
    const TPVPixelFormat wanted = params.JpegColorSpace == 1 ? pv8g : pv24RGB;
    TPVWritablePicture picture(bitmap, wanted, FormatBit(pv8g) | FormatBit(pv24RGB));
    if (!picture.IsValid())
        return false;
    Encoder encoder;
    SetUpErrors(encoder.Error);
    encoder.Info.err = &encoder.Error.Base;
    encoder.Output.Stream = &stream;
    encoder.Output.Buffer.resize(kBufferSize);
    encoder.Output.Base.init_destination = InitDestination;
    encoder.Output.Base.empty_output_buffer = EmptyOutput;
    encoder.Output.Base.term_destination = TermDestination;
    // Made here, outside the frame that the encoder's errors jump back to. A block too large for one segment has no
    // place in the file.
    QByteArray exif =
        params.Exif.HasData || !params.Exif.Tags.isEmpty() ? SaveExifToBuffer(params, true) : QByteArray();
    if (exif.size() > 65533)
        exif.clear();
    return Encode(encoder, *picture, params, exif, progress);
}
