// Portable bit, grey and pixel maps written by the image converter and by hand, read and compared with the
// converter's decode: plain and raw files of every kind, maximum values from 1 to 65535, plain bit maps whose digits
// have no white space between them, and comments wherever white space may stand.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"
#include "tests/imaging/decoded_by_tools.h"
#include "tests/imaging/tools_and_files.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace decoded_by_tools;
using tools_and_files::RunTool;

class PxmFiles : public tools_and_files::FolderTest {
protected:
    QString Path(const QString& name) const { return folder_.filePath(name); }

    // Reads the named file through a new reader and copies the reader's Params into params_ before
    // it goes out of scope, so tests can still check type and depth. The copy is taken after a
    // failed load too. The reader is told about native formats before loading, since the choice
    // shapes the picture it makes.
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

TEST_F(PxmFiles, FilesOfTheConverterMatchItsDecode)
{
    // A width of 21 is not a multiple of 8, so a raw bit map row takes 3 bytes with 3 bits left
    // over.
    QImage source(21, 7, QImage::Format_RGB32);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 21; ++x)
            source.setPixel(x, y, (x + y) % 3 == 0 ? qRgb(250, 250, 250) : qRgb(x * 12, y * 36, (x * y * 7) & 255));
    ASSERT_TRUE(source.save(Path("source.png")));
    const QStringList plain{"-compress", "None"}, grey{"-type", "Grayscale"}, wide{"-depth", "16"};
    const struct {
        const char* name;
        QStringList options;
        char kind;  // the digit after "P"
        TPVPixelFormat native;
        int bits;
    } cases[] = {
        {"plain.pbm", plain, '1', pv1g, 1},        {"raw.pbm", {}, '4', pv1g, 1},
        {"plain.pgm", grey + plain, '2', pv8g, 8}, {"raw.pgm", grey, '5', pv8g, 8},
        {"plain.ppm", plain, '3', pv24RGB, 8},     {"raw.ppm", {}, '6', pv24RGB, 8},
        {"wide.pgm", grey + wide, '5', pv16g, 16}, {"wide-plain.pgm", grey + wide + plain, '2', pv16g, 16},
        {"wide.ppm", wide, '6', pvRGB48, 16},      {"wide-plain.ppm", wide + plain, '3', pvRGB48, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RunTool("convert", QStringList{Path("source.png")} + c.options + QStringList{Path(c.name)}).ExitCode,
                  0);
        // The digit proves that the options gave the intended kind; otherwise a case named plain
        // could pass on a raw file.
        ASSERT_EQ(tools_and_files::ReadFileBytes(Path(c.name)).at(1), c.kind);
        const Decoded reference = DecodeOverWhite(Path(c.name));
        // A reference without a width means there is nothing to compare with, so the case stops
        // here.
        ASSERT_GT(reference.Width, 0);
        TPVBitmap picture;
        // Each file is loaded twice. This first load keeps the stored format, such as pv1g or
        // pvRGB48; the second leaves the flag off and must give pv24RGB for all ten files,
        // whatever their depth.
        ASSERT_TRUE(Load(c.name, picture, true));
        EXPECT_EQ(params_.FileType, kFileTypePXM);
        EXPECT_EQ(params_.BitsPerSample, c.bits);
        EXPECT_EQ(picture.GetPixelFormat(), c.native);
        EXPECT_LE(DifferenceOverWhite(picture, reference), 2);
        TPVBitmap colours;
        ASSERT_TRUE(Load(c.name, colours));
        EXPECT_EQ(colours.GetPixelFormat(), pv24RGB);
        EXPECT_LE(DifferenceOverWhite(colours, reference), 2);
    }
}

TEST_F(PxmFiles, HandWrittenFilesMatchAnotherProgramsDecode)
{
    const struct {
        const char* name;
        // A length is passed where the data holds zero bytes, since a QByteArray made from a bare
        // literal ends at the first zero. In thousand.pgm, 12 header bytes and three two-byte
        // samples, high byte first, make 18: the samples are 0, 500 (01 F4) and 1000 (03 E8).
        QByteArray bytes;
        // The depth expected is the number of bits the maximum needs: 7 gives 3, 15 gives 4 and
        // 1000 gives 10.
        int bits;
    } cases[] = {
        // Digits without white space between them, rows that do not end at a byte, and a comment right after "P1".
        {"packed.pbm", "P1\n5 2\n01010\n10101\n", 1},
        {"run-on.pbm", "P1#a comment\n3 3 011100111", 1},
        {"odd-width.pbm", QByteArray("P4 10 2\n\x80\x40\x7F\xC0", 12), 1},
        {"comments.pgm", "P2 # kind\n3 # width\n2\n# the maximum\n15\n0 # first\n 7 15\n1 2 3\n", 4},
        {"three-bits.ppm", QByteArray("P6 2 1 7\n\x07\x00\x03\x01\x02\x07", 15), 3},
        {"thousand.pgm", QByteArray("P5 3 1 1000\n\x00\x00\x01\xF4\x03\xE8", 18), 10},
        {"plain-wide.ppm", "P3 2 1 65535 65535 0 32768 1 2 3\n", 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.bytes);
        EXPECT_EQ(DetectFileFormat(Path(c.name)), kFileTypePXM);
        const Decoded reference = DecodeOverWhite(Path(c.name));
        ASSERT_GT(reference.Width, 0);
        TPVBitmap picture;
        ASSERT_TRUE(Load(c.name, picture));
        EXPECT_EQ(params_.BitsPerSample, c.bits);
        EXPECT_LE(DifferenceOverWhite(picture, reference), 2);
    }
}

TEST_F(PxmFiles, DamagedFilesAreRefused)
{
    const struct {
        const char* name;
        // Several cases miss by the least possible amount: cut.ppm has 11 of the 12 bytes that 2 ×
        // 2 colour pixels need, cut-wide.pgm 3 of 4, cut-plain.pgm five numbers of six, and 65536
        // is one above the largest maximum. The huge ones announce far more pixels than their few
        // bytes can hold.
        QByteArray bytes;
    } cases[] = {
        {"cut.ppm", QByteArray("P6 2 2 255\n\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B", 22)},
        {"cut-wide.pgm", QByteArray("P5 2 1 65535\n\x01\x02\x03", 16)},
        {"cut-plain.pgm", "P2 3 2 255 1 2 3 4 5"},
        {"letter.pbm", "P1 3 1 0x1"},
        {"no-width.pgm", "P5 0 2 255\n"},
        {"no-maximum.pgm", "P5 2 1 0\n\x01\x02"},
        {"large-maximum.pgm", "P5 2 1 65536\n\x01\x02\x03\x04"},
        {"no-space.ppm", "P6 1 1 255\x01\x02\x03"},
        {"huge.pbm", "P4 2000000000 2000000000\n\xFF\xFF"},
        {"huge-plain.ppm", "P3 100000 100000 255 1 2 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.bytes);
        TPVBitmap picture;
        auto io = TPictavoIO::CreateForBitmap(picture);
        // The type is passed in, unlike in Load, so a header this broken is still read as a
        // portable map.
        EXPECT_FALSE(io->LoadFromFile(Path(c.name), kFileTypePXM));
        EXPECT_TRUE(io->Aborting());
        // A failed load must not leave a partly filled picture behind, even when the size was read
        // correctly.
        EXPECT_TRUE(picture.IsEmpty());
    }
}

}  // namespace
