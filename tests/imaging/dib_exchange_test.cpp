#include "imaging/bit_helpers.h"
#include "imaging/bitmap.h"
#include "imaging/dib_exchange.h"
#include "imaging/global_settings.h"
#include "platform/program_state.h"
#include "resampling_pictures.h"
#include "tests/imaging/support/library_context_test.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class DibExchangeTest : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Settings().TemporaryFolder = folder.path() + "/";
    }

    QTemporaryDir folder;
};

std::uint32_t U32(const Bytes& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Append32(Bytes& b, std::uint32_t v)
{
    b.resize(b.size() + 4);
    Put32(b, b.size() - 4, v);
}

// The packed bitmap in the bytes after the file header of Qt's bitmap file.
Bytes QtDib(const QImage& image)
{
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "BMP"));
    return Bytes(file.begin() + 14, file.end());
}

// Qt's reading of a packed bitmap, given the file header it lacks.
QImage QtRead(const Bytes& dib, std::uint32_t pixelOffset)
{
    Bytes file{'B', 'M'};
    file.resize(14);
    Put32(file, 2, static_cast<std::uint32_t>(14 + dib.size()));
    Put32(file, 10, 14 + pixelOffset);
    file.insert(file.end(), dib.begin(), dib.end());
    QImage image;
    image.loadFromData(file.data(), static_cast<int>(file.size()), "BMP");
    return image;
}

// An information header of 40 bytes.
Bytes Header(int width, int height, int bitCount, std::uint32_t compression, std::uint32_t colorsUsed = 0)
{
    Bytes b(40, 0);
    Put32(b, 0, 40);
    Put32(b, 4, static_cast<std::uint32_t>(width));
    Put32(b, 8, static_cast<std::uint32_t>(height));
    b[12] = 1;
    b[14] = static_cast<std::uint8_t>(bitCount);
    Put32(b, 16, compression);
    Put32(b, 32, colorsUsed);
    return b;
}

// Every pixel of the picture equals the image's colour there. Qt reads a channel of fewer than eight bits as its top
// bits; with redBits and the rest given, the image's channels of those widths are widened by repeating their high bits.
void ExpectPixels(TPVBitmap& picture, const QImage& image, int redBits = 8, int greenBits = 8, int blueBits = 8)
{
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(picture.GetWidth(), image.width());
    ASSERT_EQ(picture.GetHeight(), image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb expected = image.pixel(x, y);
            const TPVRGB got = picture.GetPixelAsRGB(x, y);
            const auto wide = [](int value, int bits) { return static_cast<std::uint8_t>(value | value >> bits); };
            ASSERT_EQ((TPVRGB{wide(qBlue(expected), blueBits), wide(qGreen(expected), greenBits),
                              wide(qRed(expected), redBits)}),
                      got)
                << x << ", " << y;
        }
}

QImage Pattern(int width, int height, QImage::Format format, int colours)
{
    QImage image(width, height, format);
    if (format == QImage::Format_Mono || format == QImage::Format_Indexed8) {
        image.setColorCount(colours);
        for (int i = 0; i < colours; ++i)
            image.setColor(i, qRgb(255 - i, (i * 37) % 256, (i * 91) % 256));
        if (format == QImage::Format_Mono) {
            image.setColor(0, qRgb(255, 255, 255));  // the inverted table: white first
            image.setColor(1, qRgb(0, 0, 0));
        }
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (format == QImage::Format_Mono || format == QImage::Format_Indexed8)
                image.setPixel(x, y, static_cast<unsigned>((x * 7 + y * 3) % colours));
            else
                image.setPixel(x, y, qRgb(x * 30, y * 40, (x + y) * 11));
        }
    return image;
}

TEST_F(DibExchangeTest, BitmapsOfOtherWritersReadWithTheirColours)
{
    struct Case {
        const char* name;
        QImage image;
        int bitCount;
    };
    const Case cases[] = {
        {"one bit, white first", Pattern(13, 5, QImage::Format_Mono, 2), 1},
        {"four bits, odd width", Pattern(5, 4, QImage::Format_Indexed8, 16), 4},
        {"eight bits, 200 colours", Pattern(9, 3, QImage::Format_Indexed8, 200), 8},
        {"24 bits", Pattern(7, 3, QImage::Format_RGB888, 0), 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes dib = QtDib(c.image);
        ASSERT_EQ(dib[14], c.bitCount);
        auto target = MakePicture(1, 1, pv8g);
        EXPECT_EQ(DIBToPVBitmap(dib.data(), static_cast<qint64>(dib.size()), *target), c.bitCount);
        EXPECT_EQ(target->GetPixelFormat(), c.bitCount == 1 ? pv1g : pv24RGB);
        ExpectPixels(*target, c.image);
    }
}

TEST_F(DibExchangeTest, MaskedTopDownAndSeparatePixelData)
{
    // Three pixels a row, two rows, stored bottom row first; 16-bit rows are padded to 8 bytes.
    const std::uint16_t words[2][3] = {{0xF800, 0x07E0, 0x001F}, {0xFFFF, 0x8410, 0x0000}};
    Bytes masked = Header(3, 2, 16, 3);
    for (const std::uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu})
        Append32(masked, mask);
    Bytes plain = Header(3, 2, 16, 0);
    Bytes wide = Header(3, -2, 32, 0);
    for (const int row : {1, 0}) {
        for (const std::uint16_t w : words[row]) {
            masked.push_back(static_cast<std::uint8_t>(w));
            masked.push_back(static_cast<std::uint8_t>(w >> 8));
            plain.push_back(static_cast<std::uint8_t>(w));
            plain.push_back(static_cast<std::uint8_t>(w >> 8));
        }
        masked.insert(masked.end(), 2, 0);
        plain.insert(plain.end(), 2, 0);
    }
    for (int i = 0; i < 6; ++i)  // top-down: the first stored row is the top one
        Append32(wide, 0xAA000000u | static_cast<std::uint32_t>(i * 0x102030));
    Bytes wideMasked = Header(2, 2, 32, 3);
    for (const std::uint32_t value : {0xFF0000u, 0xFF00u, 0xFFu, 0x123456u, 0xFFFFFFu, 0xAB00CDu, 0x00EF00u})
        Append32(wideMasked, value);

    struct Case {
        const char* name;
        const Bytes& dib;
        std::uint32_t pixelOffset;
        int bitCount;
        int greenBits;  // and five for red and blue in the 16-bit cases
    };
    const Case cases[] = {
        {"5-6-5 masks", masked, 52, 16, 6},
        {"5-5-5 without masks", plain, 40, 16, 5},
        {"32 bits, top-down", wide, 40, 32, 8},
        {"32 bits with masks", wideMasked, 52, 32, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPVBitmap target;
        target.MemoryThreshold = 0;  // the rows in a temporary file
        EXPECT_EQ(DIBToPVBitmap(c.dib.data(), static_cast<qint64>(c.dib.size()), target), c.bitCount);
        const int fiveOrEight = c.bitCount == 16 ? 5 : 8;
        ExpectPixels(target, QtRead(c.dib, c.pixelOffset), fiveOrEight, c.greenBits, fiveOrEight);
    }
    auto red = MakePicture(1, 1, pv8g);
    DIBToPVBitmap(masked.data(), static_cast<qint64>(masked.size()), *red);
    // Five and six bits widen to the full range.
    EXPECT_EQ(red->GetPixelAsRGB(0, 0), (TPVRGB{0, 0, 255}));
    EXPECT_EQ(red->GetPixelAsRGB(1, 0), (TPVRGB{0, 255, 0}));

    // The pixels elsewhere: the header and table alone, the rows at bits.
    const Bytes header(masked.begin(), masked.begin() + 52);
    const Bytes rows(masked.begin() + 52, masked.end());
    auto apart = MakePicture(1, 1, pv8g);
    EXPECT_EQ(DIBToPVBitmap(header.data(), 52, *apart, rows.data(), static_cast<qint64>(rows.size())), 16);
    EXPECT_EQ(Samples(*apart), Samples(*red));

    // A compression that is not read leaves the picture black at the bitmap's size.
    Bytes packed = wide;
    Put32(packed, 16, 1);
    auto unread = Uniform(2, 2, pv24RGB, 90);
    EXPECT_EQ(DIBToPVBitmap(packed.data(), static_cast<qint64>(packed.size()), *unread), 32);
    EXPECT_EQ(Samples(*unread), Samples(*Uniform(3, 2, pv24RGB, 0)));
}

TEST_F(DibExchangeTest, DamagedBitmapsAreRefusedAndTheTargetKept)
{
    const Bytes good = QtDib(Pattern(5, 4, QImage::Format_Indexed8, 200));
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"shorter than a header", [](Bytes& b) { b.resize(39); }},
        {"header longer than the bytes", [](Bytes& b) { Put32(b, 0, 100000); }},
        {"header size below 40", [](Bytes& b) { Put32(b, 0, 12); }},
        {"no width", [](Bytes& b) { Put32(b, 4, 0); }},
        {"negative width", [](Bytes& b) { Put32(b, 4, static_cast<std::uint32_t>(-5)); }},
        {"widest width", [](Bytes& b) { Put32(b, 4, INT_MAX); }},
        {"no height", [](Bytes& b) { Put32(b, 8, 0); }},
        {"lowest height", [](Bytes& b) { Put32(b, 8, static_cast<std::uint32_t>(INT_MIN)); }},
        {"no bit count", [](Bytes& b) { b[14] = 0; }},
        {"deepest bit count",
         [](Bytes& b) {
             b[14] = 0xFF;
             b[15] = 0xFF;
         }},
        {"table beyond the bytes", [](Bytes& b) { Put32(b, 32, 0x40000000); }},
        {"last row cut short", [](Bytes& b) { b.pop_back(); }},
        {"masks cut off",
         [](Bytes& b) {
             b = Header(3, 2, 16, 3);
             b.resize(48);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes dib = good;
        c.damage(dib);
        // An exact heap block, so that the sanitizer sees any read past it.
        const auto block = std::make_unique<std::uint8_t[]>(dib.size());
        std::memcpy(block.get(), dib.data(), dib.size());
        auto target = Uniform(2, 2, pv8g, 77);
        EXPECT_EQ(DIBToPVBitmap(block.get(), static_cast<qint64>(dib.size()), *target), 0);
        EXPECT_EQ(Samples(*target), Samples(*Uniform(2, 2, pv8g, 77)));
    }

    // The older 12-byte header states no size of data, and a small bitmap with it may end before where a longer
    // header has that field: it is read within its own bytes.
    Bytes core(12 + 4, 0);
    Put32(core, 0, 12);
    core[4] = 1;  // width
    core[6] = 1;  // height
    core[8] = 1;  // planes
    core[10] = 24;
    core[12] = 10;
    core[13] = 20;
    core[14] = 30;
    const auto exact = std::make_unique<std::uint8_t[]>(core.size());
    std::memcpy(exact.get(), core.data(), core.size());
    TPVBitmap small;
    ASSERT_EQ(DIBToPVBitmap(exact.get(), static_cast<qint64>(core.size()), small), 24);
    EXPECT_EQ(small.GetWidth(), 1);

    // Rows at bits are bounded by their own size; no bitmap at all reads nothing.
    const Bytes header(good.begin(), good.begin() + 40 + 4 * 200);
    auto target = Uniform(2, 2, pv8g, 77);
    EXPECT_EQ(DIBToPVBitmap(header.data(), static_cast<qint64>(header.size()), *target, good.data(), 10), 0);
    EXPECT_EQ(DIBToPVBitmap(nullptr, 0, *target), 0);
    EXPECT_EQ(DIBToPVBitmap(GlobalMemoryBlock(), *target), 0);
    EXPECT_EQ(target->GetPixelFormat(), pv8g);
}

TEST_F(DibExchangeTest, PicturesBecomeBitmapsThatOthersRead)
{
    // 10 x 10 at 24 bits with the whole picture asked for: rows of 30 bytes padded to 32, and 44 bytes more.
    auto colour = MakePicture(10, 10, pv24RGB);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            colour->SetPixel24(x, y, static_cast<std::uint32_t>(x * 20 + 256 * y * 25 + 65536 * 7));
    const GlobalMemoryBlock whole = _CopyBitmaptoDIBEx(*colour, 0, 0, 0, 0, 300, 96);
    ASSERT_EQ(whole.Size(), 364);
    const auto* start = static_cast<const std::uint8_t*>(whole.Data());
    const Bytes dib(start, start + whole.Size());
    EXPECT_EQ(U32(dib, 0), 40u);
    EXPECT_EQ(U32(dib, 4), 10u);
    EXPECT_EQ(U32(dib, 8), 10u);  // positive: the bottom row first
    EXPECT_EQ(dib[14], 24);
    EXPECT_EQ(U32(dib, 24), 11811u);
    EXPECT_EQ(U32(dib, 28), 3779u);
    EXPECT_EQ(dib[40 + 1], 9 * 25);  // the first stored row is the picture's last
    ExpectPixels(*colour, QtRead(Bytes(dib.begin(), dib.end() - 4), 40));

    // A rectangle at odd places, in each format the writer keeps, reads back in Qt and here with the same colours.
    auto grey = MakePicture(11, 6, pv8g);
    auto indexed = MakePicture(11, 6, pv8p);
    auto bits = MakePicture(11, 6, pv1g);
    for (int i = 0; i < 256; ++i)
        indexed->SetPaletteColor(i, static_cast<std::uint32_t>(i * 3 % 256 + 256 * (255 - i) + 65536 * (i / 2)));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 11; ++x) {
            grey->Scanline(y)[x] = static_cast<std::uint8_t>(x * 20 + y);
            indexed->Scanline(y)[x] = static_cast<std::uint8_t>(x * 13 + y * 7);
            SetBit(bits->Scanline(y), x, (x + y) % 3 == 0);
        }
    struct Case {
        const char* name;
        TPVBitmap& picture;
        int bitCount;
        std::uint32_t pixelOffset;
    };
    const Case cases[] = {
        {"one bit", *bits, 1, 48},
        {"grey", *grey, 8, 1064},
        {"palette", *indexed, 8, 1064},
        {"colour", *colour, 24, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GlobalMemoryBlock block = _CopyBitmaptoDIBEx(c.picture, 3, 1, 8, 4, 72, 72);
        ASSERT_FALSE(block.IsEmpty());
        const auto* first = static_cast<const std::uint8_t*>(block.Data());
        const Bytes written(first, first + block.Size());
        EXPECT_EQ(written[14], c.bitCount);
        auto part = TPVBitmap::CreateFromRect(c.picture, {3, 1, 7, 3});
        part->SetPixelFormat(c.bitCount == 1 ? pv1g : pv24RGB);
        ExpectPixels(*part, QtRead(written, c.pixelOffset));
        TPVBitmap back;
        EXPECT_EQ(DIBToPVBitmap(block, back), c.bitCount);
        EXPECT_EQ(Samples(back), Samples(*part));
    }

    // Another format is written from a 24-bit copy; the picture keeps its own, and the debug log tells the steps.
    // Nothing for an empty rectangle.
    auto deep = MakePicture(4, 3, pvRGB48);
    for (int x = 0; x < 4; ++x)
        deep->SetPixel48(x, 1, static_cast<std::uint16_t>(x * 0x4000), 0x8000, 0xFFFF);
    const ProgramState program;
    Settings().DebugLogFileName = folder.path() + "/pictures.log";
    const GlobalMemoryBlock converted = _CopyBitmaptoDIBEx(*deep, 0, 0, 0, 0, 96, 96);
    QFile log(Settings().DebugLogFileName);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray lines = log.readAll();
    for (const char* line : {"_CopyBitmaptoDIBEx: begin",
                             "_CopyBitmaptoDIBEx: not supported pixel format, converting to 24bit and recurse",
                             "_CopyBitmaptoDIBEx: allocate 80 bytes", "_CopyBitmaptoDIBEx: pv24RGB"})
        EXPECT_TRUE(lines.contains(line)) << line;
    ASSERT_FALSE(converted.IsEmpty());
    EXPECT_EQ(static_cast<const std::uint8_t*>(converted.Data())[14], 24);
    EXPECT_EQ(deep->GetPixelFormat(), pvRGB48);
    TPVBitmap read;
    EXPECT_EQ(DIBToPVBitmap(converted, read), 24);
    EXPECT_EQ(read.GetPixelAsRGB(3, 1), deep->GetPixelAsRGB(3, 1));
    EXPECT_TRUE(_CopyBitmaptoDIBEx(*deep, 2, 0, 2, 0, 96, 96).IsEmpty());
}

}  // namespace
