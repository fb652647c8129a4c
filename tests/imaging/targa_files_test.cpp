// Targa files written by the image converter and by hand, read and compared with the converter's decode over white:
// every type, depth and origin, the image ID field, grey with alpha, and the extension area's alpha type.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"
#include "tests/imaging/decoded_by_tools.h"
#include "tests/imaging/tools_and_files.h"

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace decoded_by_tools;
using tools_and_files::RunTool;

class TargaFiles : public tools_and_files::FolderTest {
protected:
    QString Path(const QString& name) const { return folder_.filePath(name); }

    // Loads the file; the picture stays in its own pixel format when native is set.
    bool Load(const QString& name, TPVBitmap& picture, bool native = false)
    {
        auto io = TPictavoIO::CreateForBitmap(picture);
        io->Params.NativePixelFormat = native;
        const bool loaded = io->LoadFromFile(Path(name));
        params_ = io->Params;
        return loaded;
    }

    TPVIOParams params_;
};

// A Targa header: type, pixel depth and descriptor, the size, and the colour map's first entry, length and depth.
QByteArray Header(int type, int depth, int descriptor, int width, int height, int idLength = 0, int mapFirst = 0,
                  int mapLength = 0, int mapDepth = 0)
{
    QByteArray bytes(18, '\0');
    bytes[0] = static_cast<char>(idLength);
    bytes[1] = static_cast<char>(mapLength > 0 ? 1 : 0);
    bytes[2] = static_cast<char>(type);
    bytes[3] = static_cast<char>(mapFirst);
    bytes[5] = static_cast<char>(mapLength);
    bytes[7] = static_cast<char>(mapDepth);
    bytes[12] = static_cast<char>(width);
    bytes[14] = static_cast<char>(height);
    bytes[16] = static_cast<char>(depth);
    bytes[17] = static_cast<char>(descriptor);
    return bytes;
}

QByteArray Word(int value)
{
    return QByteArray(1, static_cast<char>(value)) + QByteArray(1, static_cast<char>(value >> 8));
}

// A 16-bit pixel of five-bit red, green and blue and the attribute bit.
QByteArray Pixel16(int red, int green, int blue, bool attribute = true)
{
    return Word((attribute ? 0x8000 : 0) | red << 10 | green << 5 | blue);
}

// The footer of the format's second version, with an extension area of the given alpha type before it.
QByteArray WithExtension(const QByteArray& file, int alphaType)
{
    QByteArray extension(495, '\0');
    extension[0] = static_cast<char>(495 & 255);
    extension[1] = static_cast<char>(495 >> 8);
    extension[494] = static_cast<char>(alphaType);
    const int at = static_cast<int>(file.size());
    QByteArray footer = Word(at) + Word(0) + QByteArray(4, '\0') + QByteArray("TRUEVISION-XFILE.\0", 18);
    return file + extension + footer;
}

TEST_F(TargaFiles, FilesOfTheConverterMatchItsDecode)
{
    QImage colour(23, 9, QImage::Format_RGB32), clear(17, 6, QImage::Format_ARGB32);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 23; ++x) {
            // Runs of equal pixels beside single ones, so that the run-length files hold both kinds of packet.
            colour.setPixel(x, y, x < 8 ? qRgb(200, 30, y * 20) : qRgb(x * 11, y * 25, (x * y * 7) & 255));
            if (x < 17 && y < 6)
                clear.setPixel(x, y, qRgba(x * 15, 90, 250 - y * 30, x < 5 ? 255 : (x * 40 + y * 9) & 255));
        }
    ASSERT_TRUE(colour.save(Path("colour.png")));
    ASSERT_TRUE(clear.save(Path("clear.png")));
    const struct {
        const char* name;
        const char* source;
        QStringList options;
        int type;  // the header's type byte
        TPVPixelFormat native;
    } cases[] = {
        {"colour.tga", "colour.png", {"-compress", "None"}, 2, pv24RGB},
        {"colour-rle.tga", "colour.png", {"-compress", "RLE"}, 10, pv24RGB},
        {"grey.tga", "colour.png", {"-type", "Grayscale", "-compress", "None"}, 3, pv8g},
        {"grey-rle.tga", "colour.png", {"-type", "Grayscale", "-compress", "RLE"}, 11, pv8g},
        {"mapped.tga", "colour.png", {"-type", "Palette", "-compress", "None"}, 1, pv8p},
        {"mapped-rle.tga", "colour.png", {"-type", "Palette", "-compress", "RLE"}, 9, pv8p},
        {"clear.tga", "clear.png", {"-compress", "None"}, 2, pv24RGB},
        {"clear-rle.tga", "clear.png", {"-compress", "RLE"}, 10, pv24RGB},
        {"top.tga", "colour.png", {"-orient", "TopLeft", "-compress", "None"}, 2, pv24RGB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RunTool("convert", QStringList{Path(c.source)} + c.options + QStringList{Path(c.name)}).ExitCode, 0);
        ASSERT_EQ(tools_and_files::ReadFileBytes(Path(c.name)).at(2), c.type);
        const Decoded reference = DecodeOverWhite(Path(c.name));
        ASSERT_GT(reference.Width, 0);
        TPVBitmap picture;
        ASSERT_TRUE(Load(c.name, picture, true));
        EXPECT_EQ(params_.FileType, kFileTypeTarga);
        EXPECT_EQ(params_.Compressed, c.type >= 9);
        EXPECT_EQ(picture.GetPixelFormat(), c.native);
        EXPECT_EQ(picture.HasAlphaChannel(), QString(c.source) == "clear.png");
        EXPECT_LE(DifferenceOverWhite(picture, reference), 2);
        TPVBitmap colours;
        ASSERT_TRUE(Load(c.name, colours));
        EXPECT_EQ(colours.GetPixelFormat(), pv24RGB);
        EXPECT_LE(DifferenceOverWhite(colours, reference), 2);
    }
}

TEST_F(TargaFiles, HandWrittenFilesMatchAnotherProgramsDecode)
{
    // 3 × 2 pictures, bottom row first unless the descriptor's bit 5 says otherwise.
    const QByteArray id(30, 'I');
    const struct {
        const char* name;
        QByteArray bytes;
        TPVRGB bottomLeft;  // what the first stored pixel must give
        bool editor;        // the converter cannot read it right: the image editor's decode is the reference
    } cases[] = {
        // Five-bit values widened to eight bits: (21, 0, 31) is (172, 0, 255).
        {"sixteen.tga",
         Header(2, 16, 0, 3, 2) + Pixel16(21, 0, 31) + Pixel16(0, 31, 0) + Pixel16(31, 31, 31, false) +
             Pixel16(10, 20, 30) + Pixel16(1, 2, 3) + Pixel16(31, 0, 0),
         {255, 0, 172},
         false},
        {"fifteen-rle.tga", Header(10, 15, 0, 3, 2) + "\x85" + Pixel16(21, 0, 31, false), {255, 0, 172}, false},
        // The image ID field comes before the pixels and is skipped whole.
        {"id.tga",
         Header(2, 24, 0, 3, 2, 30) + id + QByteArray("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0", 12) +
             QByteArray(6, '\x33'),
         {0x10, 0x20, 0x30},
         false},
        // Grey with alpha: a grey byte and an alpha byte a pixel, eight attribute bits, which the converter reads as
        // colour.
        {"grey-alpha.tga",
         Header(3, 16, 8, 3, 2) + QByteArray("\x40\xFF\x80\x80\xC0\x00\x20\x40\x60\xC0\xE0\xFF", 12),
         {0x40, 0x40, 0x40},
         true},
        {"grey-alpha-rle.tga",
         Header(11, 16, 8, 3, 2) + QByteArray("\x82\x40\xFF\x02\x10\x20\x30\x40\x50\x60", 10),
         {0x40, 0x40, 0x40},
         true},
        // A colour map of 16-bit entries that starts at index 2, and an ID field before it.
        {"mapped16.tga",
         Header(1, 8, 0, 3, 2, 4, 2, 3, 16) + "abcd" + Pixel16(31, 0, 0, false) + Pixel16(0, 31, 0, false) +
             Pixel16(0, 0, 31, false) + QByteArray("\x02\x03\x04\x04\x03\x02", 6),
         {0, 0, 255},
         false},
        {"mapped24-rle.tga",
         Header(9, 8, 0, 3, 2, 0, 0, 2, 24) + QByteArray("\x10\x20\x30\x70\x80\x90", 6) +
             QByteArray("\x83\x01\x01\x00\x01", 5),
         {0x70, 0x80, 0x90},
         false},
    };
    QStringList forEditor;
    for (const auto& c : cases)
        if (Write(c.name, c.bytes); c.editor)
            forEditor.append(Path(c.name));
    ASSERT_TRUE(SaveAsPngWithEditor(forEditor));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded reference = DecodeOverWhite(Path(c.name) + (c.editor ? ".png" : ""));
        ASSERT_EQ(reference.Width, 3);
        TPVBitmap picture;
        ASSERT_TRUE(Load(c.name, picture));
        EXPECT_EQ(picture.GetWidth(), 3);
        EXPECT_EQ(picture.GetHeight(), 2);
        EXPECT_LE(DifferenceOverWhite(picture, reference), 2);
        const TPVRGB first = picture.GetPixelAsRGB(0, 1);
        EXPECT_NEAR(first.b, c.bottomLeft.b, 2);
        EXPECT_NEAR(first.g, c.bottomLeft.g, 2);
        EXPECT_NEAR(first.r, c.bottomLeft.r, 2);
    }
}

TEST_F(TargaFiles, EveryOriginIsRead)
{
    // The same 3 × 2 picture stored from each corner must come out alike, and as the image editor reads it (the
    // converter keeps the right-to-left bit as a tag and does not turn the pixels).
    const std::uint8_t grid[2][3] = {{10, 20, 30}, {40, 50, 60}};
    QStringList names;
    for (int descriptor : {0x00, 0x10, 0x20, 0x30}) {
        const bool top = descriptor & 0x20, right = descriptor & 0x10;
        QByteArray pixels;
        for (int stored = 0; stored < 2; ++stored)
            for (int i = 0; i < 3; ++i)
                pixels += static_cast<char>(grid[top ? stored : 1 - stored][right ? 2 - i : i]);
        // Grey and colour-mapped (a map of greys, index i giving grey i), raw and run-length coded as one raw packet
        // that runs on over both rows.
        QByteArray greys;
        for (int i = 0; i < 64; ++i)
            greys += QByteArray(3, static_cast<char>(i));
        for (int type : {3, 11, 1, 9}) {
            const bool mapped = type == 1 || type == 9;
            names.append(Write(QStringLiteral("origin-%1-%2.tga").arg(descriptor).arg(type),
                               Header(type, 8, descriptor, 3, 2, 0, 0, mapped ? 64 : 0, mapped ? 24 : 0) +
                                   (mapped ? greys : QByteArray()) +
                                   (type >= 9 ? QByteArray(1, '\x05') : QByteArray()) + pixels));
        }
    }
    ASSERT_TRUE(SaveAsPngWithEditor(names));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        TPVBitmap picture;
        ASSERT_TRUE(Load(QFileInfo(name).fileName(), picture, true));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(picture.Scanline(y)[x], grid[y][x]) << x << "," << y;
        EXPECT_LE(DifferenceOverWhite(picture, DecodeOverWhite(name + ".png")), 2);
    }
}

TEST_F(TargaFiles, TheExtensionAreaSaysWhetherTheAttributeBitsAreAlpha)
{
    // One 32-bit pixel of blue 100, green 50, red 20 and alpha 128, with eight attribute bits.
    const QByteArray file = Header(2, 32, 8, 1, 1) + QByteArray("\x64\x32\x14\x80", 4);
    const struct {
        const char* name;
        QByteArray bytes;
        bool alpha;
        int red;
    } cases[] = {
        {"plain.tga", file, true, 20},
        {"no-alpha.tga", WithExtension(file, 0), false, 20},
        {"undefined.tga", WithExtension(file, 2), false, 20},
        {"alpha.tga", WithExtension(file, 3), true, 20},
        {"premultiplied.tga", WithExtension(file, 4), true, 40},
        {"no-bits.tga", Header(2, 32, 0, 1, 1) + QByteArray("\x64\x32\x14\x80", 4), false, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.bytes);
        TPVBitmap picture;
        ASSERT_TRUE(Load(c.name, picture));
        ASSERT_EQ(picture.HasAlphaChannel(), c.alpha);
        if (c.alpha) {
            EXPECT_EQ(picture.AlphaChannel->Scanline(0)[0], 128);
        }
        EXPECT_NEAR(picture.GetPixelAsRGB(0, 0).r, c.red, 1);
    }
}

TEST_F(TargaFiles, DamagedFilesAreRefused)
{
    const QByteArray colour = Header(2, 24, 0, 3, 2) + QByteArray(18, '\x11');
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut.tga", colour.left(colour.size() - 1)},
        {"cut-rle.tga", Header(10, 24, 0, 3, 2) + "\x82\x01\x02\x03\x02\x01\x02"},
        {"unknown-type.tga", Header(4, 24, 0, 3, 2) + QByteArray(18, '\x11')},
        {"odd-depth.tga", Header(2, 12, 0, 3, 2) + QByteArray(18, '\x11')},
        {"no-map.tga", Header(1, 8, 0, 3, 2) + QByteArray(6, '\x00')},
        {"cut-map.tga", Header(1, 8, 0, 3, 2, 0, 0, 200, 24) + QByteArray(60, '\x00')},
        {"no-width.tga", Header(2, 24, 0, 0, 2)},
        // 65535 × 65535 pixels declared over a few bytes, raw and run-length coded.
        {"huge.tga", QByteArray(Header(2, 32, 0, 0, 0)).replace(12, 4, "\xFF\xFF\xFF\xFF") + QByteArray(64, '\x01')},
        {"huge-rle.tga",
         QByteArray(Header(10, 32, 0, 0, 0)).replace(12, 4, "\xFF\xFF\xFF\xFF") + QByteArray(64, '\xFF')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.bytes);
        TPVBitmap picture;
        auto io = TPictavoIO::CreateForBitmap(picture);
        EXPECT_FALSE(io->LoadFromFile(Path(c.name)));
        EXPECT_TRUE(io->Aborting());
        EXPECT_TRUE(picture.IsEmpty());
    }
}

}  // namespace
