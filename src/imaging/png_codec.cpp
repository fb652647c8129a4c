// PNG pictures on libpng.
//
// As with JPEG, libpng's error routine must not return: each call keeps its state in a context that the caller owns
// and makes the library calls in one function whose frame holds nothing with a destructor. Warnings are dropped.
//
// Reading: grey, palette, colour and their 16-bit forms keep their kind (pv1g for one-bit grey, pv8g, pv16g, pv8p,
// pv24RGB, pvRGB48); other bit depths of grey and palette are widened to 8 bits. An alpha channel or a tRNS chunk
// becomes the picture's alpha channel; a palette picture with transparency then reads as colour, since the alpha
// channel is per pixel. The result is pv24RGB unless the caller asked for the native format.
//
// Writing: the parameters' bits and samples choose pv1g, pv8g, pv16g, pv8p (for a palette picture), pv24RGB or
// pvRGB48, and the picture is converted to that format when it has another; the alpha channel of a grey or colour
// picture is written with it.
#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/picture_codecs.h"
#include "imaging/stream.h"

#include <png.h>

#include <csetjmp>
#include <stdexcept>
#include <vector>

namespace {

struct Context {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    TPVStream* Stream = nullptr;
    bool Writing = false;
    bool WriteFailed = false;
    std::vector<png_byte> Row;
    std::vector<png_bytep> Rows;
    ~Context()
    {
        if (Writing)
            png_destroy_write_struct(&Png, Info ? &Info : nullptr);
        else
            png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr);
    }
};

void OnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadData(png_structp png, png_bytep data, png_size_t length)
{
    auto* context = static_cast<Context*>(png_get_io_ptr(png));
    if (context->Stream->Read(data, static_cast<qint64>(length)) != static_cast<qint64>(length))
        png_error(png, "file cut short");
}

void WriteData(png_structp png, png_bytep data, png_size_t length)
{
    auto* context = static_cast<Context*>(png_get_io_ptr(png));
    if (!WriteAll(*context->Stream, data, static_cast<qint64>(length))) {
        context->WriteFailed = true;
        png_error(png, "short write");
    }
}

void FlushData(png_structp) {}

// One 16-bit sample as the file stores it (big-endian).
inline std::uint16_t Word(const png_byte* p)
{
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

inline void PutWord(png_byte* p, std::uint16_t value)
{
    p[0] = static_cast<png_byte>(value >> 8);
    p[1] = static_cast<png_byte>(value);
}

// Puts one decoded row into the picture (and alpha channel) in its own layout.
void StoreRow(const png_byte* source, TPVBitmap& bitmap, int y, int channels, int depth, bool alpha)
{
    const int width = bitmap.GetWidth();
    std::uint8_t* row = bitmap.Scanline(y);
    const int colourChannels = alpha ? channels - 1 : channels;
    const int step = channels * depth / 8;
    switch (bitmap.GetPixelFormat()) {
    case pv1g: std::copy_n(source, (width + 7) / 8, row); break;
    case pv8g:
    case pv8p:
        for (int x = 0; x < width; ++x)
            row[x] = source[x * step];
        break;
    case pv16g:
        for (int x = 0; x < width; ++x)
            reinterpret_cast<std::uint16_t*>(row)[x] = Word(source + x * step);
        break;
    case pv24RGB:
        for (int x = 0; x < width; ++x) {
            const png_byte* p = source + x * step;
            row[x * 3] = colourChannels == 1 ? p[0] : p[2];
            row[x * 3 + 1] = colourChannels == 1 ? p[0] : p[1];
            row[x * 3 + 2] = p[0];
        }
        break;
    case pvRGB48:
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                reinterpret_cast<std::uint16_t*>(row)[x * 3 + c] =
                    Word(source + x * step + (colourChannels == 1 ? 0 : c * 2));
        break;
    default: break;
    }
    if (!alpha)
        return;
    std::uint8_t* alphaRow = bitmap.AlphaChannel->Scanline(y);
    const int offset = colourChannels * depth / 8;
    for (int x = 0; x < width; ++x)
        alphaRow[x] = source[x * step + offset];
}

// Returns 0 on success, 1 on a decoding error, 2 when the picture could not be allocated or the read was stopped.
int Decode(Context& context, TPVBitmap* bitmap, TPVIOParams& params, const TPVProgressContext& progress,
           bool paramsOnly)
{
    png_structp png = context.Png;
    png_infop info = context.Info;
    if (setjmp(png_jmpbuf(png)))
        return 1;
    png_set_read_fn(png, &context, ReadData);
    // Pictures larger than this are refused before any row memory is asked for.
    png_set_user_limits(png, 0x7FFFFFFF / 8, 0x7FFFFFFF / 8);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    params.Width = params.OriginalWidth = static_cast<int>(width);
    params.Height = params.OriginalHeight = static_cast<int>(height);
    params.BitsPerSample = depth;
    params.SamplesPerPixel = png_get_channels(png, info);
    params.PngInterlaced = interlace != PNG_INTERLACE_NONE;
    params.FrameCount = 1;
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    // A resolution of a million pixels an inch or more is no real one, and is dropped as the TIFF reader drops it.
    if (png_get_pHYs(png, info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER && resX > 0 && resY > 0 &&
        resX * 0.0254 < 1e6 && resY * 0.0254 < 1e6) {
        params.DpiX = static_cast<int>(resX * 0.0254 + 0.5);
        params.DpiY = static_cast<int>(resY * 0.0254 + 0.5);
    }
    if (paramsOnly || !bitmap)
        return 0;
    if (!CheckFilePictureSize(params.Width, params.Height, progress))
        return 2;

    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const bool palette = colourType == PNG_COLOR_TYPE_PALETTE;
    TPVPixelFormat format = pv24RGB;
    if (palette && !transparency) {
        format = pv8p;
        if (depth < 8)
            png_set_packing(png);
    } else if (palette) {
        png_set_palette_to_rgb(png);
        png_set_tRNS_to_alpha(png);
    } else if (colourType == PNG_COLOR_TYPE_GRAY && depth == 1 && !transparency) {
        format = pv1g;
    } else {
        if ((colourType & PNG_COLOR_MASK_COLOR) == 0 && depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        if (transparency)
            png_set_tRNS_to_alpha(png);
        const bool colour = (colourType & PNG_COLOR_MASK_COLOR) != 0;
        if (depth == 16)
            format = colour ? pvRGB48 : pv16g;
        else
            format = colour ? pv24RGB : pv8g;
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    const int outDepth = png_get_bit_depth(png, info);
    const bool alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0;

    if (!bitmap->Allocate(params.Width, params.Height, format))
        return 2;
    bitmap->AlphaChannel.reset();
    if (alpha && !bitmap->GetAlphaChannel())
        return 2;
    if (format == pv8p) {
        png_colorp entries = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &entries, &count);
        for (int i = 0; i < count && i < bitmap->GetPaletteLength(); ++i)
            bitmap->SetPaletteColor(i, entries[i].blue | entries[i].green << 8 | entries[i].red << 16);
    }
    context.Row.resize(png_get_rowbytes(png, info));
    png_bytep row = context.Row.data();
    if (passes > 1) {
        // An interlaced picture needs all its rows at once; they are kept in the file's layout.
        std::vector<png_byte>& all = context.Row;
        const std::size_t rowBytes = png_get_rowbytes(png, info);
        all.assign(rowBytes * height, 0);
        std::vector<png_bytep>& rows = context.Rows;
        rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = all.data() + y * rowBytes;
        png_read_image(png, rows.data());
        for (png_uint_32 y = 0; y < height; ++y)
            StoreRow(rows[y], *bitmap, static_cast<int>(y), channels, outDepth, alpha);
    } else {
        for (png_uint_32 y = 0; y < height; ++y) {
            if (progress.Stopped())
                return 2;
            png_read_row(png, row, nullptr);
            StoreRow(row, *bitmap, static_cast<int>(y), channels, outDepth, alpha);
            progress.Report(static_cast<int>((y + 1) * 100ULL / height));
        }
    }
    png_read_end(png, nullptr);
    return 0;
}

bool Encode(Context& context, TPVBitmap& picture, const TPVIOParams& params, const TPVProgressContext& progress)
{
    png_structp png = context.Png;
    png_infop info = context.Info;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &context, WriteData, FlushData);
    const TPVPixelFormat format = picture.GetPixelFormat();
    const bool alpha = picture.HasAlphaChannel() && format != pv1g && format != pv8p;
    int colourType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    switch (format) {
    case pv1g:
        colourType = PNG_COLOR_TYPE_GRAY;
        depth = 1;
        break;
    case pv8g: colourType = PNG_COLOR_TYPE_GRAY; break;
    case pv16g:
        colourType = PNG_COLOR_TYPE_GRAY;
        depth = 16;
        break;
    case pv8p: colourType = PNG_COLOR_TYPE_PALETTE; break;
    case pvRGB48: depth = 16; break;
    default: break;
    }
    if (alpha)
        colourType |= PNG_COLOR_MASK_ALPHA;
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth, colourType,
                 params.PngInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (format == pv8p) {
        png_color entries[256];
        const int count = picture.GetPaletteLength() < 1     ? 1
                          : picture.GetPaletteLength() > 256 ? 256
                                                             : picture.GetPaletteLength();
        for (int i = 0; i < count; ++i) {
            TPVRGB colour;
            picture.GetPaletteColor(i, colour);
            entries[i] = {colour.r, colour.g, colour.b};
        }
        png_set_PLTE(png, info, entries, count);
    }
    if (params.DpiX > 0 && params.DpiY > 0)
        png_set_pHYs(png, info, static_cast<png_uint_32>(params.DpiX / 0.0254 + 0.5),
                     static_cast<png_uint_32>(params.DpiY / 0.0254 + 0.5), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    const int channels = (colourType & PNG_COLOR_MASK_COLOR ? 3 : 1) + (alpha ? 1 : 0);
    context.Row.assign(static_cast<std::size_t>(width) * channels * (depth == 16 ? 2 : 1) + 1, 0);
    png_bytep out = context.Row.data();
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            if (progress.Stopped())
                return false;
            const std::uint8_t* row = picture.Scanline(y);
            switch (format) {
            case pv1g: std::copy_n(row, (width + 7) / 8, out); break;
            case pv8p: std::copy_n(row, width, out); break;
            case pv8g:
                for (int x = 0; x < width; ++x)
                    out[x * channels] = row[x];
                break;
            case pv16g:
                for (int x = 0; x < width; ++x)
                    PutWord(out + x * channels * 2, reinterpret_cast<const std::uint16_t*>(row)[x]);
                break;
            case pvRGB48:
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < 3; ++c)
                        PutWord(out + (x * channels + c) * 2, reinterpret_cast<const std::uint16_t*>(row)[x * 3 + c]);
                break;
            default:
                for (int x = 0; x < width; ++x) {
                    out[x * channels] = row[x * 3 + 2];
                    out[x * channels + 1] = row[x * 3 + 1];
                    out[x * channels + 2] = row[x * 3];
                }
                break;
            }
            if (alpha) {
                const std::uint8_t* alphaRow = picture.AlphaChannel->Scanline(y);
                const int sampleBytes = depth / 8;
                for (int x = 0; x < width; ++x) {
                    png_byte* p = out + (x * channels + channels - 1) * sampleBytes;
                    if (depth == 16)
                        PutWord(p, static_cast<std::uint16_t>(alphaRow[x] * 257));
                    else
                        *p = alphaRow[x];
                }
            }
            png_write_row(png, out);
        }
        progress.Report((pass + 1) * 100 / passes);
    }
    png_write_end(png, info);
    return !context.WriteFailed;
}

}  // namespace

bool ReadPng(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
             bool paramsOnly)
{
    Context context;
    context.Stream = &stream;
    context.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (context.Png)
        context.Info = png_create_info_struct(context.Png);
    if (!context.Info)
        return false;
    params.FileType = kFileTypePNG;
    int result = 2;
    try {
        result = Decode(context, bitmap, params, progress, paramsOnly);
    } catch (const std::exception&) {  // no memory for an interlaced picture's rows
    }
    if (result != 0) {
        if (bitmap)
            bitmap->FreeImage(true);
        return false;
    }
    if (bitmap && !paramsOnly)
        FinishReadFormat(*bitmap, params);
    return true;
}

bool WritePng(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress)
{
    const std::uint16_t allowed = FormatBit(pv1g) | FormatBit(pv8g) | FormatBit(pv16g) | FormatBit(pv8p) |
                                  FormatBit(pv24RGB) | FormatBit(pvRGB48);
    TPVWritablePicture picture(bitmap, WantedFormat(bitmap, params), allowed);
    if (!picture.IsValid())
        return false;
    Context context;
    context.Writing = true;
    context.Stream = &stream;
    context.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (context.Png)
        context.Info = png_create_info_struct(context.Png);
    if (!context.Info)
        return false;
    return Encode(context, *picture, params, progress);
}
