// TIFF pictures on libtiff: the page asked for (FrameIndex), and writing a new file or one more page of an existing
// one (TIFFAppend).
//
// libtiff reads and writes through the stream, its offsets counted from where the stream stood when the file was
// opened. Its messages go to a handler of each file, which keeps them quiet, so several files may be open on as many
// threads.
//
// Reading keeps the common layouts in their own kind: one-bit and 8-bit grey (either polarity) as pv1g and pv8g,
// 16-bit grey as pv16g, 8-bit palettes as pv8p, 8-bit colour with or without an alpha sample as pv24RGB and its alpha
// channel, 16-bit colour as pvRGB48 and 8- or 16-bit CMYK as pvCMYK, 12-bit grey widened to pv16g, and CIELab (8 or 16
// bits, relative to the file's white point) converted through LittleCMS to sRGB, in strips or tiles. Associated alpha
// is divided out of the colours. Every other layout (separate planes, YCbCr, JPEG, odd depths...) goes through
// libtiff's own conversion to 8-bit RGBA, whose colours come premultiplied and are divided by their alpha. (That
// conversion also reads tiles, but libtiff 4.5 refuses uncompressed tiles in it when the file is not memory-mapped, as
// ours never is.) The result is pv24RGB unless the caller asked for the native format.
//
// Writing takes the parameters' bits and samples as PNG does, and their TIFFCompression; pvCMYK is written as it is.
// A compression that libtiff lacks or that does not suit the pixels fails the save.
#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/library_context.h"
#include "imaging/picture_codecs.h"
#include "imaging/stream.h"
#include "imaging/tiff_annotation_tags.h"

#include <lcms2.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// What libtiff hands back to the callbacks. Base is the stream position that counts as offset 0 of
// the file. WriteFailed is never reset, so one short write marks the whole save as failed.
struct Handle {
    TPVStream* Stream;
    qint64 Base;
    bool WriteFailed = false;
};

tmsize_t ReadProc(thandle_t user, void* data, tmsize_t size)
{
    auto* handle = static_cast<Handle*>(user);
    const qint64 got = handle->Stream->Read(data, size);
    // A failed read becomes zero bytes, which libtiff takes as a short read and turns into an
    // error of its own.
    return got < 0 ? 0 : static_cast<tmsize_t>(got);
}

tmsize_t WriteProc(thandle_t user, void* data, tmsize_t size)
{
    auto* handle = static_cast<Handle*>(user);
    const qint64 written = handle->Stream->Write(data, size);
    // Remembered here as well as returned, so that WriteTiff can learn of a failure that happened
    // inside a later flush.
    if (written != size)
        handle->WriteFailed = true;
    return written < 0 ? 0 : static_cast<tmsize_t>(written);
}

// Translates between libtiff's offsets and stream positions: with Base 100, offset 8 seeks to 108,
// and the 108 that comes back is returned as 8. A failed seek, or a position before Base, gives -1
// cast to toff_t, which libtiff takes as failure.
toff_t SeekProc(thandle_t user, toff_t offset, int whence)
{
    auto* handle = static_cast<Handle*>(user);
    qint64 result = -1;
    if (whence == SEEK_SET) {
        // The offset is unsigned and may come from a damaged file; the test keeps Base + offset
        // from overflowing qint64. When it fails, result stays -1.
        if (offset <= static_cast<toff_t>(std::numeric_limits<qint64>::max() - handle->Base))
            result = handle->Stream->Seek(handle->Base + static_cast<qint64>(offset), SeekOrigin::Beginning);
    } else {
        // A backward step arrives wrapped into the unsigned type, and the cast gives it its sign
        // back.
        result = handle->Stream->Seek(static_cast<qint64>(offset),
                                      whence == SEEK_CUR ? SeekOrigin::Current : SeekOrigin::End);
    }
    return result < handle->Base ? static_cast<toff_t>(-1) : static_cast<toff_t>(result - handle->Base);
}

int CloseProc(thandle_t)
{
    // The stream belongs to the caller, so closing the TIFF leaves it open.
    return 0;
}

toff_t SizeProc(thandle_t user)
{
    auto* handle = static_cast<Handle*>(user);
    const qint64 size = handle->Stream->Size();
    return size < handle->Base ? 0 : static_cast<toff_t>(size - handle->Base);
}

int MapProc(thandle_t, void**, toff_t*)
{
    // Zero tells libtiff that the file cannot be mapped, so it reads through ReadProc.
    return 0;
}

void UnmapProc(thandle_t, void*, toff_t) {}

int QuietHandler(TIFF*, void*, const char*, const char*, va_list)
{
    // A non-zero result tells libtiff that the message has been dealt with, so its global handler
    // is not called.
    return 1;
}

// An open file that is closed on every way out.
class TiffFile {
public:
    TiffFile(TPVStream& stream, const char* mode) : handle_{&stream, stream.Position()}
    {
        // A stream that cannot tell its position is counted from 0.
        if (handle_.Base < 0)
            handle_.Base = 0;
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetErrorHandlerExtR(options, QuietHandler, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options, QuietHandler, nullptr);
        // libtiff keeps the address of handle_ and passes it to the callbacks, so this object has
        // to stay where it was built while the file is open.
        tif_ = TIFFClientOpenExt("picture", mode, &handle_, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                 UnmapProc, options);
        // libtiff has copied what it needs from the options, whether or not the opening succeeded.
        TIFFOpenOptionsFree(options);
    }
    ~TiffFile()
    {
        // Closing a file opened for writing may still write through the callbacks, so the stream
        // has to outlive this object.
        if (tif_)
            TIFFClose(tif_);
    }
    TIFF* get() const { return tif_; }
    bool WriteFailed() const { return handle_.WriteFailed; }

private:
    Handle handle_;
    TIFF* tif_ = nullptr;
};

class LabConversion;

// The tags that decide how a page is read, for one directory. Extra points into libtiff's own
// memory and is valid while that directory stays current; Lab is borrowed from ReadTiff, which
// owns the conversion during the read.
struct Layout {
    std::uint32_t Width = 0, Height = 0;
    std::uint16_t Bits = 1, Samples = 1, Photometric = 0, Planar = PLANARCONFIG_CONTIG, Compression = 1;
    std::uint16_t ExtraCount = 0;
    const std::uint16_t* Extra = nullptr;
    bool Tiled = false;
    /// For a CIELab file read by rows: the conversion of its rows to sRGB.
    LabConversion* Lab = nullptr;
};

// The colour-managed conversion of CIELab rows, made for one read. The samples are relative to the file's white
// point (D50 when it names none, as the format's writers take it): each becomes XYZ under that white, is adapted to
// D50 (Bradford, as LittleCMS adapts), and goes from there through LittleCMS to sRGB.
class LabConversion {
public:
    explicit LabConversion(const cmsCIExyY& white)
    {
        cmsxyY2XYZ(&white_, &white);
        cmsHPROFILE xyz = cmsCreateXYZProfile();
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // XYZ doubles go in and blue, green, red bytes come out, the order of a pv24RGB row, so
        // Row can let LittleCMS write straight into a scanline. The transform stays null if a
        // profile is missing, which IsValid reports.
        if (xyz && srgb)
            transform_ = cmsCreateTransform(xyz, TYPE_XYZ_DBL, srgb, TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC, 0);
        // The profiles are not needed once the transform is made.
        if (xyz)
            cmsCloseProfile(xyz);
        if (srgb)
            cmsCloseProfile(srgb);
        // The adaptation is linear: its matrix is made once, from the three unit colours.
        const cmsCIEXYZ units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        // The adapted unit colours are the columns of the matrix: (1, 0, 0) gives the first one.
        // Row then needs nine multiplications a pixel instead of a full adaptation. If the
        // adaptation fails, the unit colour itself is used, which leaves that component unadapted.
        for (int column = 0; column < 3; ++column) {
            cmsCIEXYZ adapted{};
            if (!cmsAdaptToIlluminant(&adapted, &white_, cmsD50_XYZ(), &units[column]))
                adapted = units[column];
            adaptation_[0][column] = adapted.X;
            adaptation_[1][column] = adapted.Y;
            adaptation_[2][column] = adapted.Z;
        }
    }
    ~LabConversion()
    {
        if (transform_)
            cmsDeleteTransform(transform_);
    }
    LabConversion(const LabConversion&) = delete;
    LabConversion& operator=(const LabConversion&) = delete;
    bool IsValid() const { return transform_ != nullptr; }

    /// Converts count pixels of samples (L* from 0 to 255 or 65535, a* and b* signed, the pixel's first three of
    /// step samples of bits each) into blue, green, red bytes.
    void Row(const std::uint8_t* source, int bits, int step, int count, std::uint8_t* target)
    {
        // The buffer is a member, so its memory is reused from row to row; for that reason one
        // conversion must not serve two threads at once.
        xyz_.resize(static_cast<std::size_t>(count));
        const auto* words = reinterpret_cast<const std::uint16_t*>(source);
        for (int x = 0; x < count; ++x) {
            cmsCIELab lab;
            if (bits == 8) {
                const std::uint8_t* p = source + x * step;
                // The bytes 128, 246, 20 become L* 50.2, a* -10 and b* 20.
                lab = {p[0] * 100.0 / 255, static_cast<double>(static_cast<std::int8_t>(p[1])),
                       static_cast<double>(static_cast<std::int8_t>(p[2]))};
            } else {
                const std::uint16_t* p = words + x * step;
                // Here a* and b* come in steps of 1/256: the word 0xF600 is -2560 as a signed
                // number and gives -10.
                lab = {p[0] * 100.0 / 65535, static_cast<std::int16_t>(p[1]) / 256.0,
                       static_cast<std::int16_t>(p[2]) / 256.0};
            }
            cmsCIEXYZ xyz;
            cmsLab2XYZ(&white_, &xyz, &lab);
            const double v[3] = {xyz.X, xyz.Y, xyz.Z};
            double d50[3];
            for (int i = 0; i < 3; ++i)
                d50[i] = adaptation_[i][0] * v[0] + adaptation_[i][1] * v[1] + adaptation_[i][2] * v[2];
            xyz_[static_cast<std::size_t>(x)] = {d50[0], d50[1], d50[2]};
        }
        // Done in one call for the whole row, writing three bytes a pixel to target.
        cmsDoTransform(transform_, xyz_.data(), target, static_cast<cmsUInt32Number>(count));
    }

private:
    cmsCIEXYZ white_{};
    double adaptation_[3][3] = {};
    cmsHTRANSFORM transform_ = nullptr;
    std::vector<cmsCIEXYZ> xyz_;
};

Layout ReadLayout(TIFF* tif)
{
    Layout layout;
    // A missing size tag leaves 0 in the layout, which ReadTiff refuses. The calls ending in
    // Defaulted fill in the format's default for a missing tag.
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &layout.Width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &layout.Height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &layout.Bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &layout.Samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &layout.Planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &layout.Compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &layout.ExtraCount, &layout.Extra);
    // The format has no default for this tag, so it is inferred from the sample count: three or
    // more are taken as RGB, fewer as grey with 0 as black.
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &layout.Photometric))
        layout.Photometric = layout.Samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    layout.Tiled = TIFFIsTiled(tif) != 0;
    return layout;
}

// The kind of picture a layout reads into by rows; pvNone sends it through the RGBA conversion.
TPVPixelFormat RowFormat(const Layout& l)
{
    // Separate planes would need their samples gathered from several places, which the row code
    // does not do. With one sample a pixel both arrangements are the same, so the planar tag does
    // not matter then.
    if ((l.Planar != PLANARCONFIG_CONTIG && l.Samples > 1) || l.Compression == COMPRESSION_OJPEG ||
        l.Compression == COMPRESSION_JPEG)
        return pvNone;
    const bool grey = l.Photometric == PHOTOMETRIC_MINISWHITE || l.Photometric == PHOTOMETRIC_MINISBLACK;
    if (grey && l.Samples == 1 && l.Bits == 1)
        return pv1g;
    // Twelve bits a sample are widened to 16.
    if (grey && l.Samples == 1 && l.Bits == 12)
        return pv16g;
    // CIELab and 16-bit CMYK, which libtiff's own conversion gets wrong or refuses.
    if (l.Photometric == PHOTOMETRIC_CIELAB && (l.Bits == 8 || l.Bits == 16) &&
        (l.Samples == 3 || (l.Samples == 4 && l.ExtraCount == 1)))
        return pv24RGB;
    if (l.Photometric == PHOTOMETRIC_SEPARATED && l.Bits == 16 && l.Samples == 4)
        return pvCMYK;
    if (grey && l.Samples == 1 && l.Bits == 8)
        return pv8g;
    // Only the polarity with 0 as black is taken here, because StoreRow copies 16-bit grey
    // unchanged; the other polarity falls through to pvNone. Twelve-bit grey, accepted above, is
    // inverted there.
    if (l.Photometric == PHOTOMETRIC_MINISBLACK && l.Samples == 1 && l.Bits == 16)
        return pv16g;
    if (l.Photometric == PHOTOMETRIC_PALETTE && l.Samples == 1 && l.Bits == 8)
        return pv8p;
    // A fourth sample need not be alpha: if HasAlphaSample does not accept it, StoreRow steps over
    // it and the picture has no alpha channel.
    if (l.Photometric == PHOTOMETRIC_RGB && l.Bits == 8 && (l.Samples == 3 || (l.Samples == 4 && l.ExtraCount == 1)))
        return pv24RGB;
    if (l.Photometric == PHOTOMETRIC_RGB && l.Bits == 16 && l.Samples == 3)
        return pvRGB48;
    if (l.Photometric == PHOTOMETRIC_SEPARATED && l.Bits == 8 && l.Samples == 4)
        return pvCMYK;
    return pvNone;
}

bool HasAlphaSample(const Layout& l)
{
    // An extra sample of any other kind, such as an unspecified one, is not treated as alpha.
    return l.ExtraCount >= 1 && l.Extra &&
           (l.Extra[0] == EXTRASAMPLE_ASSOCALPHA || l.Extra[0] == EXTRASAMPLE_UNASSALPHA);
}

// A colour sample premultiplied by its alpha, as it was before.
std::uint8_t Unpremultiplied(int colour, int alpha)
{
    // Half the alpha is added to round: colour 64 under alpha 128 gives 16384 / 128 = 128. A
    // colour greater than its alpha would pass the range, as 200 under 100 gives 510, and is held
    // at 255. Alpha must not be 0; the callers test for that.
    return static_cast<std::uint8_t>(std::min(255, (colour * 255 + alpha / 2) / alpha));
}

// Turns one line of the file's samples into row y of the bitmap, for stripped and tiled files
// alike. The format has to be the one RowFormat chose for this layout and the bitmap allocated in
// it, since the number of bytes copied follows from both.
void StoreRow(const std::uint8_t* source, TPVBitmap& bitmap, int y, const Layout& l, TPVPixelFormat format)
{
    const int width = static_cast<int>(l.Width);
    std::uint8_t* row = bitmap.Scanline(y);
    const bool invert = l.Photometric == PHOTOMETRIC_MINISWHITE;
    switch (format) {
    case pv1g:
    case pv8g: {
        // One-bit pixels lie eight to a byte, so a width of 10 takes 2 bytes. Whole bytes are
        // inverted, the unused bits at the end included.
        const int bytes = format == pv1g ? (width + 7) / 8 : width;
        for (int i = 0; i < bytes; ++i)
            row[i] = invert ? static_cast<std::uint8_t>(~source[i]) : source[i];
        break;
    }
    case pv16g:
        if (l.Bits == 12) {
            // Two samples in three bytes, the first one's high bits first; 4095 becomes 65535.
            auto* to = reinterpret_cast<std::uint16_t*>(row);
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = source + x / 2 * 3;
                // The bytes AB CD EF hold the samples ABC and DEF.
                const int v = x % 2 == 0 ? p[0] << 4 | p[1] >> 4 : (p[1] & 0x0F) << 8 | p[2];
                // The top four bits are repeated at the bottom, so ABC becomes ABCA and the ends
                // of the range stay exact.
                const auto wide = static_cast<std::uint16_t>(v << 4 | v >> 8);
                to[x] = invert ? static_cast<std::uint16_t>(65535 - wide) : wide;
            }
            break;
        }
        // Sixteen-bit grey needs no change, because libtiff has already put the samples into the
        // machine's byte order.
        [[fallthrough]];
    case pvRGB48: std::memcpy(row, source, static_cast<std::size_t>(width) * (format == pv16g ? 2 : 6)); break;
    case pv8p: std::memcpy(row, source, static_cast<std::size_t>(width)); break;
    case pvCMYK:
        if (l.Bits == 16) {
            const auto* words = reinterpret_cast<const std::uint16_t*>(source);
            // Rounded to 8 bits and turned round, since the bitmap keeps 255 for no ink: 0 becomes
            // 255, 65535 becomes 0, and 32768 becomes 255 - 128 = 127.
            for (int i = 0; i < width * 4; ++i)
                row[i] = static_cast<std::uint8_t>(255 - (words[i] * 255 + 32767) / 65535);
            break;
        }
        for (int i = 0; i < width * 4; ++i)
            row[i] = static_cast<std::uint8_t>(255 - source[i]);
        break;
    case pv24RGB: {
        // The step is the file's sample count, not 3, so that an extra sample is passed over even
        // when it is not kept.
        const int step = l.Samples;
        const bool alpha = bitmap.HasAlphaChannel();
        // Set by ReadTiff for CIELab pages only. The conversion writes the colours alone, so alpha
        // is copied in a second pass, a 16-bit sample by its high byte: 0x80FF gives 0x80.
        if (l.Lab) {
            const int bytes = l.Bits / 8;
            l.Lab->Row(source, l.Bits, step, width, row);
            if (alpha) {
                std::uint8_t* alphaRow = bitmap.AlphaChannel->Scanline(y);
                for (int x = 0; x < width; ++x)
                    alphaRow[x] = bytes == 1 ? source[x * step + 3]
                                             : static_cast<std::uint8_t>(
                                                   reinterpret_cast<const std::uint16_t*>(source)[x * step + 3] >> 8);
            }
            break;
        }
        // Extra can be read when alpha is true, because ReadByRows makes the channel only after
        // HasAlphaSample has found the pointer set.
        const bool associated = alpha && l.Extra[0] == EXTRASAMPLE_ASSOCALPHA;
        std::uint8_t* alphaRow = alpha ? bitmap.AlphaChannel->Scanline(y) : nullptr;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = source + x * step;
            std::uint8_t r = p[0], g = p[1], b = p[2];
            if (alphaRow) {
                const std::uint8_t a = p[3];
                alphaRow[x] = a;
                // Alpha 0 would divide by zero, and 255 would leave the colour as it is.
                if (associated && a > 0 && a < 255) {
                    r = Unpremultiplied(r, a);
                    g = Unpremultiplied(g, a);
                    b = Unpremultiplied(b, a);
                }
            }
            row[x * 3] = b;
            row[x * 3 + 1] = g;
            row[x * 3 + 2] = r;
        }
        break;
    }
    default: break;
    }
}

// A band of tile rows is put together into whole lines, then stored as a stripped file's lines are. Tile widths are
// multiples of 16, so every tile starts on a byte.
bool ReadTiles(TIFF* tif, TPVBitmap& bitmap, const Layout& l, TPVPixelFormat format, tmsize_t lineSize,
               const TPVProgressContext& progress)
{
    std::uint32_t tileWidth = 0, tileLength = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
    const tmsize_t tileSize = TIFFTileSize(tif);
    const tmsize_t tileRowSize = TIFFTileRowSize(tif);
    // A tile length or width of 0 would keep the loops below from ever advancing.
    if (tileWidth == 0 || tileLength == 0 || tileSize <= 0 || tileRowSize <= 0 || tileWidth % 16 != 0)
        return false;
    std::vector<std::uint8_t> tile(static_cast<std::size_t>(tileSize));
    // Room for one row of tiles: tileLength lines, each as long as a line of the whole picture.
    std::vector<std::uint8_t> band(static_cast<std::size_t>(lineSize) * tileLength);
    const std::uint64_t bitsPerPixel = std::uint64_t(l.Bits) * l.Samples;
    for (std::uint32_t y0 = 0; y0 < l.Height; y0 += tileLength) {
        // The last band may be shorter, its tiles being padded: with tiles 64 high, a height of
        // 100 gives bands of 64 and 36 rows.
        const std::uint32_t rows = std::min(tileLength, l.Height - y0);
        for (std::uint32_t x0 = 0; x0 < l.Width; x0 += tileWidth) {
            if (progress.Stopped() || TIFFReadTile(tif, tile.data(), x0, y0, 0, 0) < 0)
                return false;
            // Where the tile begins within a line, in bytes: column 64 is byte 192 at 24 bits a
            // pixel and byte 8 at one bit.
            const std::size_t start = static_cast<std::size_t>(x0 * bitsPerPixel / 8);
            // The last tile may reach past the right edge, so the copy stops at the end of the
            // line. For a width of 100 at 3 bytes a pixel, the tile at column 64 gives 300 - 192 =
            // 108 bytes instead of its full 192; copying more would run into the next line.
            const std::size_t bytes = std::min<std::size_t>(static_cast<std::size_t>(tileRowSize),
                                                            static_cast<std::size_t>(lineSize) - start);
            for (std::uint32_t r = 0; r < rows; ++r)
                std::memcpy(band.data() + r * lineSize + start, tile.data() + r * tileRowSize, bytes);
        }
        for (std::uint32_t r = 0; r < rows; ++r)
            StoreRow(band.data() + r * lineSize, bitmap, static_cast<int>(y0 + r), l, format);
        progress.Report(static_cast<int>((y0 + rows) * 100ULL / l.Height));
    }
    return true;
}

bool ReadByRows(TIFF* tif, TPVBitmap& bitmap, const Layout& l, TPVPixelFormat format,
                const TPVProgressContext& progress)
{
    if (!bitmap.Allocate(static_cast<int>(l.Width), static_cast<int>(l.Height), format))
        return false;
    // An alpha channel left from before is dropped, and a new one is asked for only when the file
    // has an alpha sample. StoreRow goes by the channel's presence, so this has to be settled
    // before the first row.
    bitmap.AlphaChannel.reset();
    if (format == pv24RGB && HasAlphaSample(l) && !bitmap.GetAlphaChannel())
        return false;
    if (format == pv8p) {
        std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue))
            return false;
        // The file's palette has 16 bits a colour, of which the high byte is kept. Blue goes into
        // the lowest byte and red into the third: a red of 0xFFFF alone gives 0xFF0000.
        for (int i = 0; i < 256 && i < bitmap.GetPaletteLength(); ++i)
            bitmap.SetPaletteColor(i, (blue[i] >> 8) | (green[i] >> 8) << 8 |
                                          static_cast<std::uint32_t>(red[i] >> 8) << 16);
    }
    // The length of a line across the whole picture, for tiled files too, where ReadTiles joins
    // its tiles into such lines.
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    if (lineSize <= 0)
        return false;
    if (l.Tiled)
        return ReadTiles(tif, bitmap, l, format, lineSize, progress);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineSize) + 8);
    // Rows are asked for in rising order, as the lines of a compressed strip can be decoded only
    // one after another.
    for (std::uint32_t y = 0; y < l.Height; ++y) {
        if (progress.Stopped() || TIFFReadScanline(tif, line.data(), y, 0) < 0)
            return false;
        StoreRow(line.data(), bitmap, static_cast<int>(y), l, format);
        progress.Report(static_cast<int>((y + 1) * 100ULL / l.Height));
    }
    return true;
}

// The way for layouts that RowFormat answers with pvNone. The whole page is first held at four
// bytes a pixel beside the bitmap, so 1000 x 1000 pixels take 4 million bytes more. If the vector
// cannot get its memory it throws, and ReadTiff catches that.
bool ReadThroughRgba(TIFF* tif, TPVBitmap& bitmap, const Layout& l)
{
    char message[1024];
    // libtiff writes its reason for a refusal into the buffer, which has to hold 1024 characters;
    // the text is not used.
    if (!TIFFRGBAImageOK(tif, message))
        return false;
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(l.Width) * l.Height);
    // Asks for the top row first, since libtiff's plain call starts with the bottom one. The final
    // 0 lets it go on after an error in part of the data.
    if (!TIFFReadRGBAImageOriented(tif, l.Width, l.Height, raster.data(), ORIENTATION_TOPLEFT, 0))
        return false;
    if (!bitmap.Allocate(static_cast<int>(l.Width), static_cast<int>(l.Height), pv24RGB))
        return false;
    bitmap.AlphaChannel.reset();
    const bool alpha = HasAlphaSample(l);
    if (alpha && !bitmap.GetAlphaChannel())
        return false;
    // libtiff's conversion gives colours premultiplied by their alpha, whichever kind of alpha the file has.
    for (std::uint32_t y = 0; y < l.Height; ++y) {
        const std::uint32_t* source = raster.data() + static_cast<std::size_t>(y) * l.Width;
        std::uint8_t* row = bitmap.Scanline(static_cast<int>(y));
        std::uint8_t* alphaRow = alpha ? bitmap.AlphaChannel->Scanline(static_cast<int>(y)) : nullptr;
        for (std::uint32_t x = 0; x < l.Width; ++x) {
            const std::uint32_t p = source[x];
            int r = static_cast<int>(TIFFGetR(p)), g = static_cast<int>(TIFFGetG(p)), b = static_cast<int>(TIFFGetB(p));
            if (alphaRow) {
                const int a = static_cast<int>(TIFFGetA(p));
                alphaRow[x] = static_cast<std::uint8_t>(a);
                // The ends are left alone for the same reason as in StoreRow: there is nothing to
                // divide by at 0 and nothing to change at 255.
                if (a > 0 && a < 255) {
                    r = Unpremultiplied(r, a);
                    g = Unpremultiplied(g, a);
                    b = Unpremultiplied(b, a);
                }
            }
            row[x * 3] = static_cast<std::uint8_t>(b);
            row[x * 3 + 1] = static_cast<std::uint8_t>(g);
            row[x * 3 + 2] = static_cast<std::uint8_t>(r);
        }
    }
    return true;
}

void ReadResolution(TIFF* tif, TPVIOParams& params)
{
    float x = 0, y = 0;
    std::uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (!TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) || !TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y))
        return;
    // Dots per centimetre become dots per inch: 118.11 * 2.54 is 299.9994, which rounds to 300
    // below.
    const double factor = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    // Without a unit the two numbers give only the pixel's proportions, so the parameters keep
    // their values. The upper bound keeps the casts to int within range.
    if (unit != RESUNIT_NONE && x > 0 && y > 0 && x * factor < 1e6 && y * factor < 1e6) {
        params.DpiX = static_cast<int>(x * factor + 0.5);
        params.DpiY = static_cast<int>(y * factor + 0.5);
    }
}

}  // namespace

// Fills the parameters first and the pixels last, so they may already be changed when false is
// returned. With paramsOnly or without a bitmap it ends before any pixel is decoded.
bool ReadTiff(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
              bool paramsOnly)
{
    params.FileType = kFileTypeTIFF;
    // The "m" turns off memory mapping.
    TiffFile file(stream, "rm");
    TIFF* tif = file.get();
    if (!tif)
        return false;
    // Set before the index is tested, so a caller that asked for a page too far still learns how
    // many there are.
    params.FrameCount = static_cast<int>(TIFFNumberOfDirectories(tif));
    if (params.FrameIndex >= params.FrameCount || !TIFFSetDirectory(tif, static_cast<tdir_t>(params.FrameIndex)))
        return false;
    // Read after the directory is chosen, as the tags come from the current one. No other
    // directory may be selected while layout is in use, because of its Extra pointer.
    Layout layout = ReadLayout(tif);
    // The file's sizes are unsigned 32-bit numbers while bitmaps and parameters take int; the test
    // makes the casts below exact.
    if (layout.Width == 0 || layout.Height == 0 || layout.Width > 0x7FFFFFFF || layout.Height > 0x7FFFFFFF)
        return false;
    params.Width = params.OriginalWidth = static_cast<int>(layout.Width);
    params.Height = params.OriginalHeight = static_cast<int>(layout.Height);
    params.BitsPerSample = layout.Bits;
    params.SamplesPerPixel = layout.Samples;
    params.TIFFPhotometric = layout.Photometric;
    params.TIFFCompression = layout.Compression;
    ReadResolution(tif, params);
    char* description = nullptr;
    if (TIFFGetField(tif, TIFFTAG_IMAGEDESCRIPTION, &description) && description)
        params.ImageDescription = QString::fromUtf8(description);
    std::uint16_t orientation = 1;
    if (TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation))
        params.SetOrientation(orientation);
    // Comes before the early return, so that a read of the parameters alone still gets the
    // library's block.
    ReadTiffAnnotationTags(tif, params, !paramsOnly && bitmap, ReadingContext(progress, bitmap).Settings());
    if (paramsOnly || !bitmap)
        return true;
    // A refused size ends the read before memory for the pixels is asked for.
    if (!CheckFilePictureSize(layout.Width, layout.Height, progress))
        return false;

    const TPVPixelFormat format = RowFormat(layout);
    // Declared out here because layout.Lab borrows the pointer, and the conversion has to live
    // until the last row is stored.
    std::unique_ptr<LabConversion> lab;
    if (format != pvNone && layout.Photometric == PHOTOMETRIC_CIELAB) {
        float* whitePoint = nullptr;
        cmsCIExyY white = *cmsD50_xyY();
        // The tag gives x and y. Both have to be above 0, since y is a divisor on the way to XYZ,
        // and their sum below 1, since z is what remains. Otherwise D50 stays.
        if (TIFFGetField(tif, TIFFTAG_WHITEPOINT, &whitePoint) && whitePoint && whitePoint[0] > 0 &&
            whitePoint[1] > 0 && whitePoint[0] + whitePoint[1] < 1)
            white = {whitePoint[0], whitePoint[1], 1.0};
        lab = std::make_unique<LabConversion>(white);
        if (!lab->IsValid())
            return false;
        layout.Lab = lab.get();
    }
    bool read = false;
    try {
        read = format != pvNone ? ReadByRows(tif, *bitmap, layout, format, progress)
                                : ReadThroughRgba(tif, *bitmap, layout);
    } catch (const std::exception&) {  // a size no vector can hold, or no memory for it
        read = false;
    }
    if (!read) {
        // A read that broke off part-way has already filled some rows, and the caller is not to be
        // left with them.
        bitmap->FreeImage(true);
        return false;
    }
    // The rows were written straight into the channel's scanlines, so its opaque flag has to be
    // brought up to date afterwards.
    if (bitmap->HasAlphaChannel())
        bitmap->AlphaChannel->UpdateOpaqueFlag();
    FinishReadFormat(*bitmap, params);
    return true;
}

// Counts by following the chain of directories, without decoding pixels; 0 when libtiff cannot
// open the stream. The stream's position is not put back.
int CountTiffPages(TPVStream& stream)
{
    TiffFile file(stream, "rm");
    return file.get() ? static_cast<int>(TIFFNumberOfDirectories(file.get())) : 0;
}

bool WriteTiff(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress)
{
    const std::uint16_t allowed = FormatBit(pv1g) | FormatBit(pv8g) | FormatBit(pv16g) | FormatBit(pv8p) |
                                  FormatBit(pv24RGB) | FormatBit(pvRGB48) | FormatBit(pvCMYK);
    const TPVPixelFormat wanted = bitmap.GetPixelFormat() == pvCMYK ? pvCMYK : WantedFormat(bitmap, params);
    TPVWritablePicture picture(bitmap, wanted, allowed);
    if (!picture.IsValid())
        return false;
    const int compression = params.TIFFCompression <= 0 ? COMPRESSION_NONE : params.TIFFCompression;
    // Tested before the file is opened, since opening for a new file already writes to the stream.
    if (!TIFFIsCODECConfigured(static_cast<std::uint16_t>(compression)))
        return false;
    // For appending, the stream has to stand at the start of the existing TIFF, because its
    // position becomes offset 0.
    TiffFile file(stream, params.TIFFAppend ? "am" : "wm");
    TIFF* tif = file.get();
    if (!tif)
        return false;

    // The tags have to describe the pixels that are really written, so format and size come from
    // picture, not from bitmap.
    const TPVPixelFormat format = picture->GetPixelFormat();
    const int width = picture->GetWidth();
    const int height = picture->GetHeight();
    const bool alpha = format == pv24RGB && picture->HasAlphaChannel();
    // These starting values already suit pv8g, which therefore has no case below.
    std::uint16_t bits = 8, samples = 1, photometric = PHOTOMETRIC_MINISBLACK;
    switch (format) {
    case pv1g: bits = 1; break;
    case pv16g: bits = 16; break;
    case pv8p: photometric = PHOTOMETRIC_PALETTE; break;
    case pv24RGB:
        samples = alpha ? 4 : 3;
        photometric = PHOTOMETRIC_RGB;
        break;
    case pvRGB48:
        bits = 16;
        samples = 3;
        photometric = PHOTOMETRIC_RGB;
        break;
    case pvCMYK:
        samples = 4;
        photometric = PHOTOMETRIC_SEPARATED;
        break;
    default: break;
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Unlike its neighbours this result is checked, since rows written without the wanted codec
    // would not be what was asked for.
    if (!TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<std::uint16_t>(compression)))
        return false;
    if (alpha) {
        // The rows carry colours that were not multiplied by alpha, and a reader has to know that
        // so as not to divide them.
        const std::uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (format == pvCMYK)
        TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
    if (format == pv8p) {
        // An 8-bit palette tag has 256 entries a colour, however short the picture's own palette
        // is; the rest stay 0.
        std::vector<std::uint16_t> red(256), green(256), blue(256);
        for (int i = 0; i < 256 && i < picture->GetPaletteLength(); ++i) {
            TPVRGB c;
            picture->GetPaletteColor(i, c);
            // Multiplying by 257 repeats the byte: 255 becomes 65535 and 128 becomes 0x8080, whose
            // high byte gives 128 back in ReadByRows.
            red[i] = static_cast<std::uint16_t>(c.r * 257);
            green[i] = static_cast<std::uint16_t>(c.g * 257);
            blue[i] = static_cast<std::uint16_t>(c.b * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    if (params.DpiX > 0 && params.DpiY > 0) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(params.DpiX));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(params.DpiY));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    // The UTF-8 bytes live until the call ends, which is enough, as libtiff copies the text.
    if (!params.ImageDescription.isEmpty())
        TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, params.ImageDescription.toUtf8().constData());
    if (params.TIFFAppend)
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    WriteTiffAnnotationTags(tif, params, bitmap.LibraryContext().Settings());
    // The default strip size is worked out from the length of a line, so width, bits, samples and
    // compression have to be set by now.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));

    const tmsize_t lineSize = TIFFScanlineSize(tif);
    if (lineSize <= 0)
        return false;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineSize) + 8);
    for (int y = 0; y < height; ++y) {
        // Asking at each row ends the save soon after the stream stops taking data.
        if (progress.Stopped() || file.WriteFailed())
            return false;
        const std::uint8_t* row = picture->Scanline(y);
        switch (format) {
        case pv24RGB: {
            const std::uint8_t* alphaRow = alpha ? picture->AlphaChannel->Scanline(y) : nullptr;
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = line.data() + x * samples;
                // The bitmap keeps blue first and the file wants red first.
                p[0] = row[x * 3 + 2];
                p[1] = row[x * 3 + 1];
                p[2] = row[x * 3];
                if (alphaRow)
                    p[3] = alphaRow[x];
            }
            break;
        }
        case pvCMYK:
            // Back to the file's sense, in which 255 is full ink; this undoes the inversion in
            // StoreRow.
            for (int i = 0; i < width * 4; ++i)
                line[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - row[i]);
            break;
        // The other formats lie in the bitmap as they do in the file, pv1g packed eight pixels to
        // a byte, so the line is copied whole.
        default: std::memcpy(line.data(), row, static_cast<std::size_t>(lineSize)); break;
        }
        if (TIFFWriteScanline(tif, line.data(), static_cast<std::uint32_t>(y), 0) < 0)
            return false;
        progress.Report(static_cast<int>((y + 1) * 100LL / height));
    }
    // Written and flushed here rather than left to the destructor, which has no way to report a
    // failure. This sends out the last buffered strip and then the directory.
    if (!TIFFWriteDirectory(tif) || !TIFFFlush(tif))
        return false;
    // Asked once more, because the flush above writes too.
    return !file.WriteFailed();
}
