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

}  // namespace
