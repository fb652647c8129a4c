// Icon and cursor files written by the image converter, by the icon tools and by hand, every image of each read and
// compared with the converter's decode over white: bitmaps of every depth with their AND masks, PNG images inside,
// grey ones, masks alone giving the transparency, and cursors.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"
#include "tests/imaging/decoded_by_tools.h"
#include "tests/imaging/tools_and_files.h"

#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using namespace decoded_by_tools;
using tools_and_files::RunTool;

class IconFiles : public tools_and_files::FolderTest {
protected:
    QString Path(const QString& name) const { return folder_.filePath(name); }

    void Run(const QString& program, QStringList arguments)
    {
        for (QString& argument : arguments)
            if (argument.contains('.'))
                argument = Path(argument);
        const tools_and_files::ToolRun run = RunTool(program, arguments, {.MergeErrors = true});
        ASSERT_EQ(run.ExitCode, 0) << run.Out.toStdString();
    }

    // A picture of side × side: colour that changes across it, and alpha from none to full, or only 0 and 255.
    void SavePicture(const QString& name, int side, bool binaryAlpha, bool opaque = false)
    {
        QImage image(side, side, QImage::Format_ARGB32);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                int alpha = opaque ? 255 : binaryAlpha ? ((x / 3 + y / 3) % 2 ? 255 : 0) : (x * 255 / side);
                image.setPixel(x, y, qRgba(x * 255 / side, 128, y * 255 / side, alpha));
            }
        ASSERT_TRUE(image.save(Path(name)));
    }

    TPVIOParams params_;
};

// A one-image icon of a 4 × 2 bitmap of the given depth whose colour rows are given, followed by the AND mask rows
// when there are any.
QByteArray BitmapIcon(int bits, const QByteArray& rows, const QByteArray& mask)
{
    QByteArray info(40, '\0');
    qToLittleEndian<quint32>(40, info.data());
    qToLittleEndian<qint32>(4, info.data() + 4);
    qToLittleEndian<qint32>(4, info.data() + 8);
    qToLittleEndian<quint16>(1, info.data() + 12);
    qToLittleEndian<quint16>(static_cast<quint16>(bits), info.data() + 14);
    const QByteArray image = info + rows + mask;
    QByteArray file(6 + 16, '\0');
    qToLittleEndian<quint16>(1, file.data() + 2);
    qToLittleEndian<quint16>(1, file.data() + 4);
    file[6] = 4;
    file[7] = 2;
    qToLittleEndian<quint16>(1, file.data() + 10);
    qToLittleEndian<quint16>(static_cast<quint16>(bits), file.data() + 12);
    qToLittleEndian<quint32>(static_cast<quint32>(image.size()), file.data() + 14);
    qToLittleEndian<quint32>(22, file.data() + 18);
    return file + image;
}

TEST_F(IconFiles, EveryImageOfOtherProgramsFilesMatchesTheConvertersDecode)
{
    SavePicture("a16.png", 16, false);
    SavePicture("a32.png", 32, false);
    SavePicture("a256.png", 256, false);
    SavePicture("b24.png", 24, true);
    SavePicture("o20.png", 20, false, true);
    Run("convert", {"a16.png", "a32.png", "a256.png", "multi.ico"});
    Run("convert", {"b24.png", "-type", "Palette", "-colors", "16", "sixteen.ico"});
    Run("convert", {"b24.png", "-type", "Palette", "-colors", "200", "palette.ico"});
    Run("convert", {"o20.png", "-monochrome", "mono.ico"});
    Run("icotool", {"-c", "-o", "png.ico", "-r", "a256.png", "a32.png", "-r", "b24.png"});
    Run("convert", {"a32.png", "-colorspace", "Gray", "-depth", "8", "-define", "png:color-type=4", "grey-alpha.png"});
    Run("convert", {"b24.png", "-colorspace", "Gray", "grey.png"});
    Run("icotool", {"-c", "-o", "grey.ico", "-r", "grey-alpha.png", "-b", "8", "grey.png"});
    Run("icotool", {"-c", "--cursor", "-X", "3", "-Y", "4", "-o", "pointer.cur", "a32.png", "-r", "b24.png"});
    const struct {
        const char* name;
        int frames;
        int type;
    } cases[] = {
        {"multi.ico", 3, kFileTypeICO},   {"sixteen.ico", 1, kFileTypeICO}, {"palette.ico", 1, kFileTypeICO},
        {"mono.ico", 1, kFileTypeICO},    {"png.ico", 3, kFileTypeICO},     {"grey.ico", 2, kFileTypeICO},
        {"pointer.cur", 2, kFileTypeCUR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetFrameCount(Path(c.name)), c.frames);
        for (int frame = 0; frame <= c.frames; ++frame) {
            SCOPED_TRACE(frame);
            TPVBitmap picture;
            auto io = TPictavoIO::CreateForBitmap(picture);
            io->Params.SetFrameIndex(frame);
            if (frame == c.frames) {
                EXPECT_FALSE(io->LoadFromFile(Path(c.name)));
                continue;
            }
            ASSERT_TRUE(io->LoadFromFile(Path(c.name)));
            EXPECT_EQ(io->Params.FileType, c.type);
            EXPECT_EQ(io->Params.FrameCount, c.frames);
            const Decoded reference = DecodeOverWhite(Path(c.name), frame);
            ASSERT_GT(reference.Width, 0);
            EXPECT_LE(DifferenceOverWhite(picture, reference), 2);
        }
    }
}

TEST_F(IconFiles, TheAndMaskIsTheAlphaWhereTheColourHasNone)
{
    // 4 × 2 pixels, the bottom row first; the mask's rows are four bytes each, 1 where the icon is clear.
    const QByteArray mask("\xA0\0\0\0\x50\0\0\0", 8);
    const QByteArray colour24(QByteArray("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0", 12).repeated(2));
    QByteArray colour32;
    for (int i = 0; i < 8; ++i)
        colour32 += QByteArray(1, static_cast<char>(i * 30)) + "\x40\x80" + QByteArray(1, '\0');
    Write("mask24.ico", BitmapIcon(24, colour24, mask));
    // Every alpha byte 0, as icons of older programs have: the mask gives the alpha, as where the system draws such
    // icons. The converter and the image editor both read this one as wholly clear, so neither is the reference; the
    // mask's pixels are checked instead.
    Write("mask32.ico", BitmapIcon(32, colour32, mask));
    for (const char* name : {"mask24.ico", "mask32.ico"}) {
        SCOPED_TRACE(name);
        TPVBitmap picture;
        auto io = TPictavoIO::CreateForBitmap(picture);
        ASSERT_TRUE(io->LoadFromFile(Path(name)));
        ASSERT_TRUE(picture.HasAlphaChannel());
        // The top row is the mask's second, 0101; the bottom one 1010.
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(picture.AlphaChannel->Scanline(0)[x], x % 2 ? 0 : 255) << x;
            EXPECT_EQ(picture.AlphaChannel->Scanline(1)[x], x % 2 ? 255 : 0) << x;
        }
        if (QString(name) == "mask24.ico") {
            const Decoded reference = DecodeOverWhite(Path(name));
            ASSERT_GT(reference.Width, 0);
            EXPECT_LE(DifferenceOverWhite(picture, reference), 2);
        } else {
            EXPECT_EQ(picture.GetPixelAsRGB(0, 1), (TPVRGB{0, 0x40, 0x80}));
            EXPECT_EQ(picture.GetPixelAsRGB(1, 0), (TPVRGB{150, 0x40, 0x80}));
        }
    }
}

TEST_F(IconFiles, DamagedFilesAreRefused)
{
    const QByteArray good = BitmapIcon(24, QByteArray(24, '\x11'), QByteArray(8, '\0'));
    QByteArray farOffset = good, noImages = good, badDepth = good, hugePng = good.left(22);
    qToLittleEndian<quint32>(1u << 30, farOffset.data() + 18);
    qToLittleEndian<quint16>(0, noImages.data() + 4);
    qToLittleEndian<quint16>(7, badDepth.data() + 22 + 14);
    hugePng += QByteArray("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\x7F\xFF\xFF\xFF\x7F\xFF\xFF\xFF\x08\x06\0\0\0\0\0\0\0", 33);
    qToLittleEndian<quint32>(33, hugePng.data() + 14);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut.ico", good.left(good.size() - 20)},
        {"far.ico", farOffset},
        {"empty.ico", noImages},
        {"depth.ico", badDepth},
        {"huge-png.ico", hugePng},
        {"directory.ico", good.left(14)},
        // The colour rows whole and the AND mask cut off.
        {"no-mask.ico", BitmapIcon(24, QByteArray(24, '\x11'), QByteArray(4, '\0'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.bytes);
        TPVBitmap picture;
        auto io = TPictavoIO::CreateForBitmap(picture);
        EXPECT_FALSE(io->LoadFromFile(Path(c.name), kFileTypeICO));
        EXPECT_TRUE(io->Aborting());
        EXPECT_TRUE(picture.IsEmpty());
    }
}

}  // namespace
