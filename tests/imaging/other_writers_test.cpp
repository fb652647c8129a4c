// Picture files as other programs write them, each read by the library and compared with what one of those programs
// decodes from the same file, over white and within two levels.
#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"
#include "tools_and_files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cctype>
#include <memory>
#include <tuple>

namespace {

using namespace tools_and_files;

// A binary PPM or PGM of eight-bit samples, as a pv24RGB picture; an empty one when the file is not such.
std::unique_ptr<TPVBitmap> ReadNetpbm(const QString& path)
{
    auto picture = std::make_unique<TPVBitmap>();
    const QByteArray bytes = ReadFileBytes(path);
    if (bytes.size() < 3 || bytes[0] != 'P' || (bytes[1] != '6' && bytes[1] != '5'))
        return picture;
    const int channels = bytes[1] == '6' ? 3 : 1;
    int at = 2;
    int fields[3] = {};
    for (int& field : fields) {
        while (at < bytes.size() && (std::isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
            if (bytes[at] == '#')
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
            else
                ++at;
        }
        while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])))
            field = field * 10 + (bytes[at++] - '0');
    }
    ++at;
    const auto [width, height, maximum] = fields;
    if (maximum != 255 || bytes.size() - at < static_cast<qint64>(width) * height * channels)
        return picture;
    EXPECT_TRUE(picture->Allocate(width, height, pv24RGB));
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.constData()) + at;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += channels)
            picture->SetPixel24(
                x, y, channels == 3 ? std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2] : std::uint32_t(p[0]) * 0x010101u);
    return picture;
}

void WritePpm(const QString& path, TPVBitmap& picture)
{
    QByteArray ppm = QByteArray("P6\n") + QByteArray::number(picture.GetWidth()) + " " +
                     QByteArray::number(picture.GetHeight()) + "\n255\n";
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const TPVRGB p = picture.GetPixelAsRGB(x, y);
            ppm.append(char(p.r)).append(char(p.g)).append(char(p.b));
        }
    WriteFileBytes(path, ppm);
}

// The picture's colours laid over white by its alpha channel, as pv24RGB.
void OverWhite(TPVBitmap& picture)
{
    TPVBitmap flat;
    ASSERT_TRUE(flat.Allocate(picture.GetWidth(), picture.GetHeight(), pv24RGB));
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const TPVRGB p = picture.GetPixelAsRGB(x, y);
            const int a = picture.HasAlphaChannel() ? picture.GetAlphaPixel(x, y) : 255;
            const auto over = [a](int c) { return static_cast<std::uint32_t>((c * a + 255 * (255 - a) + 127) / 255); };
            flat.SetPixel24(x, y, over(p.r) << 16 | over(p.g) << 8 | over(p.b));
        }
    picture.Assign(flat);
}

// Smooth colours in every hue and lightness, with a black and a white corner, which a lossy writer keeps closely.
void FillColours(TPVBitmap& picture, int width, int height)
{
    ASSERT_TRUE(picture.Allocate(width, height, pv24RGB));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int r = x * 255 / (width - 1), g = y * 255 / (height - 1), b = 255 - (x + y) * 255 / (width + height);
            picture.SetPixel24(x, y, std::uint32_t(r) << 16 | g << 8 | b);
        }
}

class OtherWriters : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return folder_.filePath(name); }

    /// Runs ImageMagick's convert with these arguments and asserts that it succeeds.
    void Convert(const QStringList& arguments)
    {
        const ToolRun run = RunTool("convert", arguments, {.MergeErrors = true});
        ASSERT_EQ(run.ExitCode, 0) << arguments.join(' ').toStdString() << ": " << run.Out.toStdString();
    }

    /// ImageMagick's decode of the file (its first frame), laid over white.
    std::unique_ptr<TPVBitmap> ConvertDecode(const QString& file)
    {
        const QString out = file + ".ref.ppm";
        Convert({file + "[0]", "-colorspace", "sRGB", "-background", "white", "-alpha", "remove", "-depth", "8", out});
        return ReadNetpbm(out);
    }

    /// Reads the file with the library and compares it over white with the reference; answers the largest difference.
    int CompareWith(const QString& file, TPVBitmap& reference)
    {
        TPVBitmap ours;
        if (!ours.LoadFromFile(file)) {
            ADD_FAILURE() << file.toStdString() << " is refused";
            return 1000;
        }
        OverWhite(ours);
        return PictureDifference(ours, reference);
    }

    /// Writes the bytes as the folder's file of that name, and answers its path.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        WriteFileBytes(Path(name), bytes);
        return Path(name);
    }

    QTemporaryDir folder_;
};

TEST_F(OtherWriters, CmykJpegsReadAsTheirWritersDecodeThem)
{
    TPVBitmap source;
    FillColours(source, 64, 48);
    WritePpm(Path("source.ppm"), source);

    // ImageMagick's file: plain CMYK, marked as Adobe's writers mark it.
    Convert({Path("source.ppm"), "-colorspace", "CMYK", "-quality", "100", Path("magick.jpg")});
    // The JPEG library's own writer, from the same pixels turned into its CMYK, stored as YCCK.
    {
        tjhandle handle = tjInitCompress();
        int width = 0, height = 0, format = TJPF_CMYK;
        unsigned char* cmyk = tjLoadImage(Path("source.ppm").toLocal8Bit().constData(), &width, 1, &height, &format, 0);
        ASSERT_NE(cmyk, nullptr);
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        ASSERT_EQ(tjCompress2(handle, cmyk, width, 0, height, TJPF_CMYK, &jpeg, &size, TJSAMP_444, 100, 0), 0);
        WriteFileBytes(Path("turbo.jpg"), QByteArray(reinterpret_cast<const char*>(jpeg), static_cast<int>(size)));
        tjFree(jpeg);
        tjFree(cmyk);
        tjDestroy(handle);
    }
    for (const char* name : {"magick.jpg", "turbo.jpg"}) {
        TPVIOParams params;
        params.NativePixelFormat = true;
        TPVBitmap native;
        ASSERT_TRUE(native.LoadFromFile(Path(name), &params)) << name;
        EXPECT_EQ(native.GetPixelFormat(), pvCMYK) << name;
        const auto reference = ConvertDecode(Path(name));
        ASSERT_EQ(reference->GetWidth(), 64) << name;
        EXPECT_LE(CompareWith(Path(name), *reference), 2) << name;
        // And near the RGB source, which an inverted read is nowhere near.
        TPVBitmap ours;
        ASSERT_TRUE(ours.LoadFromFile(Path(name)));
        EXPECT_LE(PictureDifference(ours, source, true), 3) << name;
    }
}

TEST_F(OtherWriters, DamagedGifsKeepTheFramesBeforeTheDamage)
{
    TPVBitmap source;
    FillColours(source, 40, 30);
    WritePpm(Path("source.ppm"), source);
    Convert({Path("source.ppm"), "-colors", "64", Path("one.gif")});
    Convert({Path("source.ppm"), "-colors", "64", "(", Path("source.ppm"), "-negate", "-colors", "32", ")", "(",
             Path("source.ppm"), "-flop", "-colors", "16", ")", "-loop", "0", Path("three.gif")});
    const QByteArray one = ReadFileBytes(Path("one.gif")), three = ReadFileBytes(Path("three.gif"));
    ASSERT_TRUE(one.endsWith(QByteArray("\0;", 2)));
    ASSERT_TRUE(three.endsWith(QByteArray("\0;", 2)));
    // Where the third frame's control block starts.
    const qsizetype third = three.lastIndexOf(QByteArray("\x21\xF9\x04", 3));
    ASSERT_GT(third, 0);
    const struct {
        const char* name;
        QByteArray bytes;
        int frames;
    } cases[] = {
        {"no-trailer.gif", one.chopped(1), 1},
        {"no-terminator.gif", one.chopped(2), 1},
        // A comment whose block runs past the end of the file.
        {"cut-comment.gif",
         one.chopped(1) + QByteArray("\x21\xFE\x40"
                                     "abc",
                                     6),
         1},
        // A control block cut short, then nothing.
        {"cut-control.gif", one.chopped(1) + QByteArray("\x21\xF9\x04\x00", 4), 1},
        // An extension of a kind nobody knows, with a block that says more than follows.
        {"odd-extension.gif", one.chopped(1) + QByteArray("\x21\x77\xFF\x01\x02", 5), 1},
        // Three frames, the third one's control block cut short: the two before it stay.
        {"cut-third.gif", three.left(third + 5), 2},
    };
    // A frame whose pixels run out stays refused.
    const QString cut = Write("cut-pixels.gif", one.left(one.size() / 2));
    TPVBitmap refused;
    EXPECT_FALSE(refused.LoadFromFile(cut));
    for (const auto& [name, bytes, frames] : cases) {
        const QString file = Write(name, bytes);
        EXPECT_EQ(GetFrameCount(file), frames) << name;
        for (int frame = 0; frame < frames; ++frame) {
            const QString reference = file + ".ref" + QString::number(frame) + ".ppm";
            Convert({file + "[" + QString::number(frame) + "]", "-depth", "8", reference});
            const auto decoded = ReadNetpbm(reference);
            ASSERT_EQ(decoded->GetWidth(), 40) << name;
            TPVIOParams params;
            params.SetFrameIndex(frame);
            TPVBitmap ours;
            ASSERT_TRUE(ours.LoadFromFile(file, &params)) << name << " frame " << frame;
            OverWhite(ours);
            EXPECT_LE(PictureDifference(ours, *decoded), 2) << name << " frame " << frame;
        }
    }
}

std::uint32_t Get32(const QByteArray& b, int at)
{
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
           static_cast<std::uint8_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

void Put32(QByteArray& b, int at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>(value >> (8 * i));
}

// Bitmap files changed as other writers lay them out, with the same pixels. Each keeps the file's sizes right.
QByteArray Resized(QByteArray file, int removedOrAdded)
{
    Put32(file, 2, static_cast<std::uint32_t>(file.size()));
    Put32(file, 10, Get32(file, 10) + static_cast<std::uint32_t>(removedOrAdded));
    return file;
}

// A 40-byte header's file of 5-5-5 bit fields, the masks after the header, as plain 16-bit rows, which are 5-5-5
// without masks.
QByteArray WithoutMasks(QByteArray file)
{
    file.remove(54, 12);
    Put32(file, 30, 0);
    return Resized(file, -12);
}

// A 16-bit file that carries a colour table, which its pixels do not use.
QByteArray WithTable(QByteArray file, int entries)
{
    QByteArray table;
    for (int i = 0; i < entries; ++i)
        table.append(char(i * 16)).append(char(255 - i * 16)).append(char(i * 7)).append('\0');
    // After the masks, where a 40-byte header has them.
    file.insert(Get32(file, 30) == 3 ? 66 : 54, table);
    Put32(file, 46, static_cast<std::uint32_t>(entries));
    return Resized(file, static_cast<int>(table.size()));
}

// The rows stored top row first, as a negative height says.
QByteArray TopDown(QByteArray file)
{
    const int width = static_cast<int>(Get32(file, 18)), height = static_cast<int>(Get32(file, 22));
    const int bits = static_cast<std::uint8_t>(file[28]);
    const int rowSize = (width * bits + 31) / 32 * 4, offset = static_cast<int>(Get32(file, 10));
    QByteArray rows;
    for (int y = height - 1; y >= 0; --y)
        rows.append(file.mid(offset + y * rowSize, rowSize));
    file.replace(offset, rows.size(), rows);
    Put32(file, 22, static_cast<std::uint32_t>(-height));
    return file;
}

// The header cut to its first `kept` bytes, which say they are a header of `size`: an OS/2 2.x header shortened (the
// fields after it are taken as 0), or a newer header cut to 40 bytes with its masks after it.
QByteArray Shortened(QByteArray file, int kept, int size)
{
    const int removed = static_cast<int>(Get32(file, 14)) - kept;
    file.remove(14 + kept, removed);
    Put32(file, 14, static_cast<std::uint32_t>(size));
    return Resized(file, -removed);
}

TEST_F(OtherWriters, BitmapFilesOfEveryLayoutReadAsTheirWritersDecodeThem)
{
    TPVBitmap source;
    FillColours(source, 37, 23);
    const QString ppm = Path("source.ppm");
    WritePpm(ppm, source);
    Convert({ppm, "-colors", "200", Path("c200.ppm")});
    Convert({ppm, "-colors", "16", Path("c16.ppm")});
    Convert({ppm, "-colors", "2", Path("c2.ppm")});
    Convert({ppm, "-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel", Path("alpha.png")});
    // netpbm's writer, of each depth and header that it has.
    const auto netpbm = [&](const QString& input, const QStringList& options, const QString& name) {
        const ToolRun run =
            RunTool("sh", {"-c", "ppmtobmp " + options.join(' ') + " \"$1\" > \"$2\"", "sh", input, Path(name)});
        EXPECT_EQ(run.ExitCode, 0) << name.toStdString() << ": " << run.Errors.toStdString();
    };
    netpbm(Path("c200.ppm"), {"-os2"}, "os2-8.bmp");
    netpbm(ppm, {"-os2"}, "os2-24.bmp");
    netpbm(Path("c200.ppm"), {"-windows", "-bpp=8"}, "win-8.bmp");
    netpbm(Path("c16.ppm"), {"-windows", "-bpp=4"}, "win-4.bmp");
    netpbm(Path("c2.ppm"), {"-windows", "-bpp=1"}, "win-1.bmp");
    // ImageMagick's, of each header version, the 16-bit layouts, run-length rows, alpha and the packed form.
    Convert({ppm, "BMP3:" + Path("v3-24.bmp")});
    Convert({ppm, "BMP2:" + Path("core-24.bmp")});
    Convert({ppm, "BMP:" + Path("v5-24.bmp")});
    Convert({ppm, "-define", "bmp:subtype=RGB565", "BMP:" + Path("v5-565.bmp")});
    Convert({ppm, "-define", "bmp:subtype=RGB555", "BMP:" + Path("v5-555.bmp")});
    Convert({Path("c200.ppm"), "-compress", "RLE", "BMP3:" + Path("rle-8.bmp")});
    Convert({Path("alpha.png"), "BMP:" + Path("v5-alpha.bmp")});
    Convert({ppm, "DIB:" + Path("packed.dib")});
    // The same files laid out as others write them.
    Write("v3-565.bmp", Shortened(ReadFileBytes(Path("v5-565.bmp")), 52, 40));
    const QByteArray v3555 = Write("v3-555.bmp", Shortened(ReadFileBytes(Path("v5-555.bmp")), 52, 40)).isEmpty()
                                 ? QByteArray()
                                 : ReadFileBytes(Path("v3-555.bmp"));
    ASSERT_EQ(Get32(v3555, 30), 3u);
    Write("plain-555.bmp", WithoutMasks(v3555));
    Write("plain-555-table.bmp", WithTable(WithoutMasks(v3555), 16));
    Write("masks-555-table.bmp", WithTable(v3555, 3));
    Write("top-down-24.bmp", TopDown(ReadFileBytes(Path("v3-24.bmp"))));
    Write("top-down-8.bmp", TopDown(ReadFileBytes(Path("win-8.bmp"))));
    Write("os2-16-8.bmp", Shortened(ReadFileBytes(Path("win-8.bmp")), 16, 16));
    Write("os2-20-4.bmp", Shortened(ReadFileBytes(Path("win-4.bmp")), 20, 20));
    Write("os2-36-24.bmp", Shortened(ReadFileBytes(Path("v3-24.bmp")), 36, 36));

    const struct {
        const char* name;
        const char* decodedFrom;  // the file whose decode is the reference: the file itself or the one it was made of
    } cases[] = {
        {"os2-8.bmp", "os2-8.bmp"},
        {"os2-24.bmp", "os2-24.bmp"},
        {"win-8.bmp", "win-8.bmp"},
        {"win-4.bmp", "win-4.bmp"},
        {"win-1.bmp", "win-1.bmp"},
        {"v3-24.bmp", "v3-24.bmp"},
        {"core-24.bmp", "core-24.bmp"},
        {"v5-24.bmp", "v5-24.bmp"},
        {"v5-565.bmp", "v5-565.bmp"},
        {"v5-555.bmp", "v5-555.bmp"},
        {"v3-555.bmp", "v5-555.bmp"},
        {"v3-565.bmp", "v5-565.bmp"},
        {"rle-8.bmp", "rle-8.bmp"},
        {"v5-alpha.bmp", "v5-alpha.bmp"},
        {"packed.dib", "v3-24.bmp"},
        {"plain-555.bmp", "v5-555.bmp"},
        {"plain-555-table.bmp", "v5-555.bmp"},
        {"masks-555-table.bmp", "v5-555.bmp"},
        {"top-down-24.bmp", "v3-24.bmp"},
        {"top-down-8.bmp", "win-8.bmp"},
        {"os2-16-8.bmp", "win-8.bmp"},
        {"os2-20-4.bmp", "win-4.bmp"},
        {"os2-36-24.bmp", "v3-24.bmp"},
    };
    for (const auto& [name, decodedFrom] : cases) {
        const auto reference = ConvertDecode(Path(decodedFrom));
        ASSERT_EQ(reference->GetWidth(), 37) << name;
        EXPECT_LE(CompareWith(Path(name), *reference), 2) << name;
    }
    // Sixteen bits widen to the full range: the full red of the top right corner is 255.
    TPVBitmap wide;
    ASSERT_TRUE(wide.LoadFromFile(Path("v5-565.bmp")));
    EXPECT_EQ(wide.GetPixelAsRGB(36, 0).r, 255);
    EXPECT_EQ(wide.GetPixelAsRGB(36, 0).g, 0);
    // A palette file keeps its palette.
    TPVIOParams native;
    native.NativePixelFormat = true;
    TPVBitmap indexed;
    ASSERT_TRUE(indexed.LoadFromFile(Path("os2-8.bmp"), &native));
    EXPECT_EQ(indexed.GetPixelFormat(), pv8p);
    EXPECT_EQ(native.BmpVersion, 10);
    // A file whose rows are cut short is refused.
    const QByteArray whole = ReadFileBytes(Path("top-down-24.bmp"));
    TPVBitmap cut;
    EXPECT_FALSE(cut.LoadFromFile(Write("cut.bmp", whole.left(whole.size() - 200))));
}

TEST_F(OtherWriters, TiffLayoutsThatLibtiffsOwnConversionMisreadsReadAsAnotherDecoderReadsThem)
{
    TPVBitmap source;
    FillColours(source, 37, 23);
    const QString ppm = Path("source.ppm");
    WritePpm(ppm, source);
    // Alpha that rises from left to right, so that nearly every pixel is partly clear.
    Convert({ppm, "-alpha", "set", "-channel", "A", "-fx", "(i+1)/w", "+channel", Path("alpha.png")});
    Convert({Path("alpha.png"), "-depth", "16", "-define", "tiff:alpha=associated", "-compress", "lzw",
             Path("rgba16-associated.tif")});
    Convert({Path("alpha.png"), "-depth", "8", "-define", "tiff:alpha=associated", "-compress", "lzw",
             Path("rgba8-associated.tif")});
    Convert({Path("alpha.png"), "-depth", "8", "-define", "tiff:alpha=unassociated", "-compress", "lzw",
             Path("rgba8-unassociated.tif")});
    Convert({ppm, "-colorspace", "Lab", Path("lab8.tif")});
    Convert({ppm, "-colorspace", "Lab", "-depth", "16", "-compress", "lzw", Path("lab16.tif")});
    Convert({ppm, "-colorspace", "gray", "-depth", "12", "-compress", "lzw", Path("grey12.tif")});
    Convert({ppm, "-colorspace", "CMYK", "-depth", "16", "-compress", "lzw", Path("cmyk16.tif")});
    // The same pixels in planes, and (by libtiff's own tool) in tiles.
    Convert({Path("alpha.png"), "-depth", "16", "-define", "tiff:alpha=associated", "-interlace", "plane",
             Path("rgba16-associated-planar.tif")});
    Convert({ppm, "-colorspace", "CMYK", "-depth", "16", "-interlace", "plane", Path("cmyk16-planar.tif")});
    const auto tiffcp = [&](const QStringList& options, const QString& from, const QString& to) {
        const ToolRun run = RunTool("tiffcp", options + QStringList{Path(from), Path(to)}, {.MergeErrors = true});
        EXPECT_EQ(run.ExitCode, 0) << to.toStdString() << ": " << run.Out.toStdString();
    };
    for (const char* name : {"rgba16-associated", "rgba8-associated", "rgba8-unassociated"}) {
        if (std::string(name) != "rgba16-associated")
            tiffcp({"-p", "separate"}, QString(name) + ".tif", QString(name) + "-planar.tif");
        tiffcp({"-c", "lzw", "-t", "-w", "16", "-l", "16"}, QString(name) + ".tif", QString(name) + "-tiled.tif");
    }
    tiffcp({"-c", "lzw", "-t", "-w", "16", "-l", "16"}, "grey12.tif", "grey12-tiled.tif");

    for (const char* name : {"rgba16-associated.tif", "rgba16-associated-planar.tif", "rgba16-associated-tiled.tif",
                             "rgba8-associated.tif", "rgba8-associated-planar.tif", "rgba8-associated-tiled.tif",
                             "rgba8-unassociated.tif", "rgba8-unassociated-planar.tif", "rgba8-unassociated-tiled.tif",
                             "grey12.tif", "grey12-tiled.tif", "cmyk16.tif", "cmyk16-planar.tif"}) {
        const auto reference = ConvertDecode(Path(name));
        EXPECT_EQ(reference->GetWidth(), 37) << name;
        EXPECT_LE(CompareWith(Path(name), *reference), 2) << name;
    }
    // CIELab: ImageMagick's own decode does not invert its encoding of the a* and b* samples exactly, which in the
    // steep dark part of sRGB's curve shows as several levels. So these files are compared with the sRGB pixels that
    // it encoded: on average within a level (or two, with eight-bit samples, whose steps of a* and b* are coarse),
    // and with 16-bit samples everywhere within a few levels. (libtiff's own conversion was 13 to 49 levels off.)
    for (const auto& [name, mean, most] : {std::tuple{"lab8.tif", 2, 255}, std::tuple{"lab16.tif", 1, 8}}) {
        TPVBitmap ours;
        ASSERT_TRUE(ours.LoadFromFile(Path(name))) << name;
        EXPECT_LE(PictureDifference(ours, source, true), mean) << name;
        EXPECT_LE(PictureDifference(ours, source), most) << name;
    }
    // A CIELab white is white.
    TPVBitmap lab;
    Convert({"-size", "4x4", "xc:white", "-colorspace", "Lab", Path("white.tif")});
    ASSERT_TRUE(lab.LoadFromFile(Path("white.tif")));
    EXPECT_EQ(lab.GetPixelAsRGB(1, 1), (TPVRGB{255, 255, 255}));
}

}  // namespace
