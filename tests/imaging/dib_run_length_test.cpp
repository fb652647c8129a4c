/*
 * Checks that run-length compressed bitmaps of 4 and 8 bits decode to the right colours. One test
 * has two outside programs compress pictures made here and reads their files back; the other feeds
 * hand-written streams, including truncated ones, to the reader. Both build bitmaps with Dib and
 * compare through Colour, which ties each palette index to one fixed colour, so expected pictures
 * can be written as plain indices.
 */
#include "imaging/bitmap.h"
#include "imaging/dib_exchange.h"
#include "imaging/global_settings.h"
#include "resampling_pictures.h"
#include "tests/imaging/support/library_context_test.h"
#include "tools_and_files.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace {

using namespace tools_and_files;

using Bytes = std::vector<std::uint8_t>;
using Indices = std::vector<std::vector<int>>;  // the picture's rows, the top one first

class DibRunLengthTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works without its
        // folder.
        ASSERT_TRUE(folder.isValid());
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QString Path(const QString& name) const { return folder.filePath(name); }

    // Made anew for each test and removed with its contents when the fixture is destroyed.
    QTemporaryDir folder;
};

// Writes the low byte first whatever the machine's own byte order: 300 becomes 0x2C, 1, 0, 0. The
// four bytes must already exist, since the vector is not grown here.
void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The reverse of Put32. The top byte is cast before its shift, because as a promoted int a value
// of 128 or more would be shifted into the sign bit.
std::uint32_t U32(const Bytes& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The casts wrap modulo 256, so index 29 gives 200 - 203 = -3, stored as 253. As 7 is odd, the
// first channel differs for all indices from 0 to 255, and no two of them share a colour.
TPVRGB Colour(int index)
{
    // Index 0 is not black, so that the pixels no run reaches show whether they took it.
    return {static_cast<std::uint8_t>(200 - index * 7), static_cast<std::uint8_t>(index * 5 % 256),
            static_cast<std::uint8_t>(index * 11 % 256)};
}

// A packed bitmap: the information header, a table of `colours` entries and the data as given.
Bytes Dib(int width, int height, int bitCount, std::uint32_t compression, int colours, const Bytes& data,
          std::uint32_t imageSize = 0)
{
    Bytes b(40, 0);
    Put32(b, 0, 40);
    Put32(b, 4, static_cast<std::uint32_t>(width));
    Put32(b, 8, static_cast<std::uint32_t>(height));
    b[12] = 1;
    b[14] = static_cast<std::uint8_t>(bitCount);
    Put32(b, 16, compression);
    // The default of 0 leaves the size of the data unstated; a test passes another value to limit
    // how much of the stream is read.
    Put32(b, 20, imageSize);
    Put32(b, 32, static_cast<std::uint32_t>(colours));
    for (int i = 0; i < colours; ++i) {
        const TPVRGB c = Colour(i);
        // Four bytes an entry, blue first and the last one zero, so the data starts at 40 + 4 *
        // colours: byte 104 for a table of 16.
        b.insert(b.end(), {c.b, c.g, c.r, 0});
    }
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// The uncompressed rows of the picture, the bottom one first.
Bytes Rows(const Indices& picture, int bitCount)
{
    const std::size_t width = picture[0].size();
    // Rounds the row up to whole 32-bit words: 37 pixels of 4 bits are 148 bits, which take 5
    // words or 20 bytes.
    const std::size_t rowSize = (width * bitCount + 31) / 32 * 4;
    Bytes data;
    // The height in the header is positive, which means the bottom row is stored first, so the
    // rows are walked backwards.
    for (auto row = picture.rbegin(); row != picture.rend(); ++row) {
        Bytes line(rowSize, 0);
        for (std::size_t x = 0; x < width; ++x) {
            // At 4 bits two pixels share a byte, the even column in the high nibble: indices 1 and
            // 2 make 0x12.
            if (bitCount == 8)
                line[x] = static_cast<std::uint8_t>((*row)[x]);
            else
                line[x / 2] |= static_cast<std::uint8_t>((*row)[x] << (x % 2 == 0 ? 4 : 0));
        }
        data.insert(data.end(), line.begin(), line.end());
    }
    return data;
}

// Reads the packed bitmap from an exact heap block, so that the sanitizer sees any read past it.
std::unique_ptr<TPVBitmap> Read(const Bytes& dib, int expectedBitCount)
{
    const auto block = std::make_unique<std::uint8_t[]>(dib.size());
    std::memcpy(block.get(), dib.data(), dib.size());
    // Starts with another size and format than any result, so the checks cannot pass on a picture
    // the reader left alone.
    auto picture = MakePicture(1, 1, pv8g);
    EXPECT_EQ(DIBToPVBitmap(block.get(), static_cast<qint64>(dib.size()), *picture), expectedBitCount);
    EXPECT_EQ(picture->GetPixelFormat(), pv24RGB);
    return picture;
}

void ExpectColours(TPVBitmap& picture, const Indices& expected)
{
    // The sizes are asserted first because the loops index expected by the picture's own size. A
    // failed assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(picture.GetHeight(), static_cast<int>(expected.size()));
    ASSERT_EQ(picture.GetWidth(), static_cast<int>(expected[0].size()));
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            ASSERT_EQ(picture.GetPixelAsRGB(x, y), Colour(expected[y][x])) << x << ", " << y;
}

// A picture with what run-length writers meet: long runs (past the 255 of one pair), short noise (absolute runs of
// odd and even lengths), and runs that end at the row's end.
Indices Picture(int width, int height, int colours)
{
    Indices rows(height, std::vector<int>(width));
    // A fixed seed and unsigned arithmetic that wraps give the same picture in every run, so
    // failures can be repeated.
    unsigned noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            // Splits a row into bands that move three columns to the left with each row. With 301
            // columns, row 0 has band 0 in columns 0 to 75, one index throughout, and the noise of
            // band 1 in columns 76 to 150. The noise uses the upper 16 bits, so the index cannot
            // be negative.
            const int band = (x + 3 * y) * 4 / width;
            rows[y][x] = band == 1 ? static_cast<int>(noise >> 16) % colours : (band * 5 + y) % colours;
        }
    return rows;
}

// A file that cannot be opened gives an empty vector, which the caller catches by its check of the
// size.
Bytes FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    return Bytes(all.begin(), all.end());
}

bool WriteBmpFile(const QString& path, const Bytes& dib)
{
    Bytes file{'B', 'M'};
    file.resize(14);
    Put32(file, 2, static_cast<std::uint32_t>(14 + dib.size()));
    // The offset of the pixels: file header, information header and colour table. For 200 colours
    // that is 14 + 40 + 800 = 854. It relies on the header stating the true number of table
    // entries, as Dib does.
    Put32(file, 10, 14 + U32(dib, 0) + 4 * U32(dib, 32));
    file.insert(file.end(), dib.begin(), dib.end());
    QFile out(path);
    // A short write counts as failure too. The file is closed when out goes out of scope, so its
    // bytes are written out before another program opens it.
    return out.open(QIODevice::WriteOnly) &&
           out.write(reinterpret_cast<const char*>(file.data()), static_cast<qint64>(file.size())) ==
               static_cast<qint64>(file.size());
}

TEST_F(DibRunLengthTest, RunLengthFilesOfOtherProgramsReadAsTheirUncompressedPictures)
{
    const QString gimp = QStandardPaths::findExecutable("gimp-console");
    const QString convert = QStandardPaths::findExecutable("convert");
    // A missing program fails the test rather than skipping it.
    ASSERT_FALSE(gimp.isEmpty()) << "gimp is needed";
    ASSERT_FALSE(convert.isEmpty()) << "imagemagick is needed";

    struct Case {
        const char* name;
        Indices picture;
        int bitCount;
        int colours;
    };
    const Case cases[] = {
        {"eight bits, runs past 255", Picture(301, 7, 200), 8, 200},
        {"four bits, odd width", Picture(37, 6, 16), 4, 16},
        {"eight bits, three pixels", Picture(3, 2, 200), 8, 200},
    };
    // One run of the image editor writes every picture with run-length compression; the other program writes those
    // of eight bits (it compresses no other depth).
    QString script = "(define (rle in out) (let* ((image (car (file-bmp-load RUN-NONINTERACTIVE in in)))"
                     " (layer (car (gimp-image-get-active-layer image))))"
                     " (file-bmp-save2 RUN-NONINTERACTIVE image layer out out 1 0 0) (gimp-image-delete image)))";
    // The tools keep their settings in a home of their own in the folder.
    const ToolOptions ownHome{.Home = folder.path(), .Seconds = 120};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The input for both programs is uncompressed, so their output shows how they encode and
        // not how this code would.
        const Bytes plain = Dib(static_cast<int>(c.picture[0].size()), static_cast<int>(c.picture.size()), c.bitCount,
                                0, c.colours, Rows(c.picture, c.bitCount));
        const QString in = Path(QString("plain%1.bmp").arg(i));
        ASSERT_TRUE(WriteBmpFile(in, plain));
        // Only queues the conversion; the script runs once, after the loop has written every input
        // file.
        script += QString(" (rle \"%1\" \"%2\")").arg(in, Path(QString("editor%1.bmp").arg(i)));
        if (c.bitCount == 8) {
            const QString out = "bmp3:" + Path(QString("converted%1.bmp").arg(i));
            const ToolRun converted = RunTool(convert, {in, "-compress", "RLE", out}, ownHome);
            ASSERT_EQ(converted.ExitCode, 0) << converted.Errors.constData();
        }
    }
    const ToolRun edited = RunTool(gimp, {"-i", "-n", "-d", "-f", "-b", script, "-b", "(gimp-quit 0)"}, ownHome);
    ASSERT_EQ(edited.ExitCode, 0) << edited.Errors.constData();

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        for (const char* writer : {"editor", "converted"}) {
            // No such file was made for the 4-bit picture in the loop above.
            if (c.bitCount == 4 && QString(writer) == "converted")
                continue;
            SCOPED_TRACE(std::string(c.name) + ", " + writer);
            const Bytes file = FileBytes(Path(QString("%1%2.bmp").arg(writer).arg(i)));
            // 14 bytes of file header and 40 of information header must be there before the fixed
            // offsets below are read.
            ASSERT_GT(file.size(), 54u);
            const Bytes dib(file.begin() + 14, file.end());
            ASSERT_EQ(dib[14], c.bitCount);
            // Compression 1 goes with 8 bits and 2 with 4. An uncompressed file would pass the
            // colour check without a single run being decoded.
            ASSERT_EQ(U32(dib, 16), c.bitCount == 8 ? 1u : 2u);  // run-length compressed indeed
            // The writers keep the colours, not always the table's order: compare the colours.
            auto picture = Read(dib, c.bitCount);
            for (int y = 0; y < picture->GetHeight(); ++y)
                for (int x = 0; x < picture->GetWidth(); ++x)
                    ASSERT_EQ(picture->GetPixelAsRGB(x, y), Colour(c.picture[y][x])) << x << ", " << y;
        }
    }
}

TEST_F(DibRunLengthTest, RunsMovesAndEndsAsTheFormatDefines)
{
    struct Case {
        const char* name;
        int bitCount;
        Bytes stream;
        Indices expected;  // 6 pixels a row, the top row first
    };
    // In these streams a count and a value repeat a pixel, while a leading 0 introduces a line end
    // (0), the picture's end (1), a move right and up (2) or that many literal pixels (3 or more).
    // In the move case 2, 1 fills columns 0 and 1, then 0, 2, 2, 1 goes to column 4 one line up,
    // where 1, 2 sets index 2. The next move, 0, 2, 0, 1, goes one more line up, and 1, 3 sets
    // column 5 of the top row.
    const Case cases[] = {
        {"encoded runs and line ends, the bottom line first",
         8,
         {3, 1, 3, 2, 0, 0, 6, 3, 0, 0, 2, 4, 0, 1},
         {{4, 4, 0, 0, 0, 0}, {3, 3, 3, 3, 3, 3}, {1, 1, 1, 2, 2, 2}}},
        {"absolute runs padded to a word",
         8,
         {0, 3, 5, 6, 7, 0, 0, 4, 8, 9, 10, 11, 0, 0, 1, 12, 0, 1},
         {{0, 0, 0, 0, 0, 0}, {12, 0, 0, 0, 0, 0}, {5, 6, 7, 8, 9, 10}}},
        {"four bits: the nibbles take turns, absolute runs padded",
         4,
         {5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 0, 0, 3, 0xAB, 0xC0, 1, 0xF0, 0, 1},
         {{10, 11, 12, 15, 0, 0}, {3, 4, 5, 6, 7, 0}, {1, 2, 1, 2, 1, 0}}},
        {"a move skips pixels and lines, which keep index 0",
         8,
         {2, 1, 0, 2, 2, 1, 1, 2, 0, 2, 0, 1, 1, 3, 0, 1},
         {{0, 0, 0, 0, 0, 3}, {0, 0, 0, 0, 2, 0}, {1, 1, 0, 0, 0, 0}}},
        {"runs past the width are dropped, not carried into the next line",
         8,
         {9, 5, 0, 0, 0, 8, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1},
         {{0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6}, {5, 5, 5, 5, 5, 5}}},
        {"cut short inside an absolute run, the pixels given stay",
         8,
         {3, 1, 0, 0, 0, 6, 7, 8},
         {{0, 0, 0, 0, 0, 0}, {7, 8, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0}}},
        {"cut short inside a move", 8, {2, 9, 0, 2, 1}, {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {9, 9, 0, 0, 0, 0}}},
        {"a move past the last line ends the picture",
         8,
         {1, 3, 0, 2, 0, 9, 1, 4},
         {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0}}},
        {"what follows the last line's end is not read",
         8,
         {1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 1, 4, 0, 0, 1, 5},
         {{3, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}}},
        {"no data at all", 4, {}, {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 16 table entries cover the indices the streams use, up to 15. The stated data size
        // is 0, so the stream runs to the end of the block.
        auto picture = Read(Dib(6, 3, c.bitCount, c.bitCount == 8 ? 1 : 2, 16, c.stream), c.bitCount);
        ExpectColours(*picture, c.expected);
    }

    // The data's size in the header bounds the stream, within the bytes there are; pixels at bits likewise.
    const Bytes stream{2, 5, 2, 6, 0, 1};
    // A stated size of 2 admits only the first pair, so the two pixels of index 6 are missing.
    auto bounded = Read(Dib(6, 1, 8, 1, 16, stream, 2), 8);
    ExpectColours(*bounded, {{5, 5, 0, 0, 0, 0}});
    // A stated size of 1000 exceeds the 6 bytes present; reading stops at the real end and both
    // pairs count.
    auto beyond = Read(Dib(6, 1, 8, 1, 16, stream, 1000), 8);
    ExpectColours(*beyond, {{5, 5, 6, 6, 0, 0}});
    const Bytes header = Dib(6, 1, 8, 1, 16, {});
    auto apart = MakePicture(1, 1, pv8g);
    // The length of 4 belongs to the separate data and leaves out the end mark; both runs are
    // still kept.
    EXPECT_EQ(DIBToPVBitmap(header.data(), static_cast<qint64>(header.size()), *apart, stream.data(), 4), 8);
    ExpectColours(*apart, {{5, 5, 6, 6, 0, 0}});

    // A picture far larger than its few bytes of stream, its rows in a temporary file. The stream moves up to its
    // last rows; one that could not reach them is refused.
    TPVBitmap large;
    large.MemoryThreshold = 0;
    // Moves 5 columns right and 1 line up from the bottom left, then writes three pixels of index
    // 7.
    Bytes moves{0, 2, 5, 1, 3, 7};
    for (int i = 0; i < 7; ++i)
        moves.insert(moves.end(), {0, 2, 0, 255});
    moves.insert(moves.end(), {0, 1});
    const Bytes tiny = Dib(3000, 2000, 8, 1, 16, moves);
    const Bytes unreached = Dib(3000, 2000, 8, 1, 16, {0, 2, 5, 1, 3, 7, 0, 1});
    // The same start without the long moves is refused with 0. This comes before the accepted
    // stream, so the checks below see only the second reading.
    EXPECT_EQ(DIBToPVBitmap(unreached.data(), static_cast<qint64>(unreached.size()), large), 0);
    ASSERT_EQ(DIBToPVBitmap(tiny.data(), static_cast<qint64>(tiny.size()), large), 8);
    EXPECT_EQ(large.GetPixelAsRGB(0, 0), Colour(0));
    // One line up from the bottom is row 1998 counted from the top. The run covers columns 5 to 7,
    // so column 8 still has index 0, as do the corners the stream skipped.
    EXPECT_EQ(large.GetPixelAsRGB(5, 1998), Colour(7));
    EXPECT_EQ(large.GetPixelAsRGB(8, 1998), Colour(0));
    EXPECT_EQ(large.GetPixelAsRGB(2999, 1999), Colour(0));
}

}  // namespace
