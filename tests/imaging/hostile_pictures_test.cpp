// Small damaged or hostile files that declare far more than they hold. Each is read in a child process that reports
// what the read left, how long it took and how much memory it took beyond what the process held before; a read that
// runs away is stopped after some seconds, so that a failing case fails the test and not the machine.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/global_settings.h"
#include "imaging/image_annotations.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"
#include "imaging/stream.h"
#include "tests/imaging/support/library_context_test.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

struct ReadOutcome {
    bool Finished = false;  ///< The child ended by itself.
    bool Loaded = false;
    int Width = 0;
    int Height = 0;
    int AnnotationItems = 0;
    bool AnnotationPicture = false;
    double Seconds = 0;
    std::int64_t ExtraBytes = 0;  ///< The peak of the child's resident memory above what it held at the start.
    QString Error;
};

std::int64_t ResidentBytes()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

void WriteAllTo(int handle, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(handle, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (wrote <= 0)
            return;
        done += wrote;
    }
}

/// Reads the file as the format (by its content when 0) in a child process, through TPictavoIO's stream form.
ReadOutcome ReadInChild(const QByteArray& file, int fileType = 0, bool paramsOnly = false)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::alarm(20);
        const std::int64_t before = ResidentBytes();
        const auto start = std::chrono::steady_clock::now();
        TPictavoIO io;
        TPVMemStream stream(file.constData(), file.size());
        bool loaded = false;
        if (paramsOnly) {
            const TPVFileFormatInfo* format = FindFileFormatByType(fileType);
            loaded = format && format->ReadFunction(nullptr, stream, io.Params, {}, true);
        } else {
            loaded = fileType ? io.LoadFromStreamFormat(stream, fileType) : io.LoadFromStream(stream);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const TPVImagingAnnot* annotations = io.Params.ImagingAnnot.get();
        bool picture = false;
        if (annotations)
            for (const auto& item : annotations->Items)
                picture = picture || item->Image;
        const QByteArray report = QStringLiteral("%1\n%2\n%3\n%4\n%5\n%6\n%7\n%8")
                                      .arg(loaded)
                                      .arg(paramsOnly ? io.Params.Width : io.AttachedBitmap().GetWidth())
                                      .arg(paramsOnly ? io.Params.Height : io.AttachedBitmap().GetHeight())
                                      .arg(annotations ? static_cast<int>(annotations->Items.size()) : 0)
                                      .arg(picture)
                                      .arg(seconds)
                                      .arg(std::max<std::int64_t>(0, usage.ru_maxrss * 1024 - before))
                                      .arg(io.ErrorText())
                                      .toUtf8();
        WriteAllTo(pipeEnds[1], report);
        ::close(pipeEnds[1]);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    QByteArray report;
    char piece[4096];
    for (ssize_t got = 0; (got = ::read(pipeEnds[0], piece, sizeof piece)) > 0;)
        report.append(piece, got);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ReadOutcome outcome;
    const QList<QByteArray> lines = report.split('\n');
    if (!WIFEXITED(status) || lines.size() < 8)
        return outcome;
    outcome.Finished = true;
    outcome.Loaded = lines[0] == "1";
    outcome.Width = lines[1].toInt();
    outcome.Height = lines[2].toInt();
    outcome.AnnotationItems = lines[3].toInt();
    outcome.AnnotationPicture = lines[4] == "1";
    outcome.Seconds = lines[5].toDouble();
    outcome.ExtraBytes = lines[6].toLongLong();
    qsizetype errorAt = 0;
    for (int line = 0; line < 7; ++line)
        errorAt = report.indexOf('\n', errorAt) + 1;
    outcome.Error = QString::fromUtf8(report.mid(errorAt));
    return outcome;
}

constexpr std::int64_t kMostExtraBytes = 64LL << 20;

void ExpectQuickAndSmall(const ReadOutcome& outcome)
{
    ASSERT_TRUE(outcome.Finished) << "the read crashed or ran past its time";
    EXPECT_LT(outcome.Seconds, 1.0);
    EXPECT_LT(outcome.ExtraBytes, kMostExtraBytes);
}

// Little-endian building blocks of the hand-made files.
class Bytes {
public:
    Bytes& U8(int value)
    {
        bytes.append(static_cast<char>(value));
        return *this;
    }
    Bytes& U16(int value)
    {
        const auto little = qToLittleEndian(static_cast<std::uint16_t>(value));
        bytes.append(reinterpret_cast<const char*>(&little), 2);
        return *this;
    }
    Bytes& U32(std::uint32_t value)
    {
        const auto little = qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char*>(&little), 4);
        return *this;
    }
    Bytes& Raw(const QByteArray& raw)
    {
        bytes.append(raw);
        return *this;
    }
    Bytes& Zeros(int count) { return Raw(QByteArray(count, '\0')); }
    QByteArray bytes;
};

/// A packed bitmap of 8-bit run-length data that declares width x height: with coded rows, each row one run of at
/// most 255 pixels and its end; without, only the end-of-bitmap mark.
QByteArray RunLengthDib(int width, int height, bool codedRows = false)
{
    Bytes data;
    for (int y = 0; codedRows && y < height; ++y)
        data.U8(std::min(width, 255)).U8(1).U8(0).U8(0);
    data.U8(0).U8(1);
    Bytes dib;
    dib.U32(40).U32(static_cast<std::uint32_t>(width)).U32(static_cast<std::uint32_t>(height)).U16(1).U16(8).U32(1);
    dib.U32(static_cast<std::uint32_t>(data.bytes.size())).U32(2835).U32(2835).U32(2).U32(0);
    dib.U32(0x00FFFFFF).U32(0).Raw(data.bytes);
    return dib.bytes;
}

/// An imaging-annotation tag with one embedded-picture item that holds the packed bitmap.
QByteArray PictureAnnotation(const QByteArray& dib)
{
    Bytes tag;
    tag.U32(0).U32(1);
    QByteArray attributes(164, '\0');
    qToLittleEndian<std::uint32_t>(1, attributes.data());
    tag.U32(5).U32(164).Raw(attributes);
    QByteArray name("OiDIB\0\0\0", 8);
    tag.U32(6).U32(12).Raw(name).U32(static_cast<std::uint32_t>(dib.size())).Raw(dib);
    return tag.bytes;
}

/// A TIFF file of one grey pixel whose directory also holds the tag's bytes.
QByteArray TiffWithTag(std::uint16_t tagNumber, const QByteArray& tagBytes)
{
    struct Entry {
        std::uint16_t Tag, Type;
        std::uint32_t Count, Value;
    };
    constexpr std::uint32_t kEntries = 10;
    const std::uint32_t pixelAt = 8 + 2 + kEntries * 12 + 4;
    const std::uint32_t tagAt = pixelAt + 2;
    const Entry entries[kEntries] = {
        {256, 3, 1, 1}, {257, 3, 1, 1},
        {258, 3, 1, 8}, {259, 3, 1, 1},
        {262, 3, 1, 1}, {273, 4, 1, pixelAt},
        {277, 3, 1, 1}, {278, 3, 1, 1},
        {279, 4, 1, 1}, {tagNumber, 7, static_cast<std::uint32_t>(tagBytes.size()), tagAt}};
    Bytes tiff;
    tiff.Raw("II").U16(42).U32(8).U16(kEntries);
    for (const Entry& entry : entries)
        tiff.U16(entry.Tag).U16(entry.Type).U32(entry.Count).U32(entry.Value);
    tiff.U32(0).U8(0x80).U8(0).Raw(tagBytes);
    return tiff.bytes;
}

class HostilePicturesTest : public LibraryContextTest {
protected:
};

// A picture larger than the settings allow is refused before anything is allocated for it, with a text that gives
// both figures; the parameters alone still give its size, and raising the limit lets it load.
TEST_F(HostilePicturesTest, PicturesAboveTheLimitAreRefusedWithTheirSize)
{
    EXPECT_EQ(Settings().MaxFilePixels, 1'000'000'000);
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&buffer, "png").write(image));

    Settings().MaxFilePixels = 59'999;
    const ReadOutcome refused = ReadInChild(png, kFileTypePNG);
    ExpectQuickAndSmall(refused);
    EXPECT_FALSE(refused.Loaded);
    EXPECT_EQ(refused.Error,
              "The picture is 300 × 200 pixels, more than the 59999 pixels that a picture file may ask for.");
    const ReadOutcome header = ReadInChild(png, kFileTypePNG, true);
    EXPECT_TRUE(header.Loaded);
    EXPECT_EQ(header.Width, 300);

    Settings().MaxFilePixels = 60'000;
    const ReadOutcome loaded = ReadInChild(png, kFileTypePNG);
    EXPECT_TRUE(loaded.Loaded);
    EXPECT_EQ(loaded.Width, 300);
    EXPECT_EQ(loaded.Error, "");
}

// A TIFF file whose annotation bitmap declares 40000 x 40000 pixels of run-length data that hold nothing: a read of
// the parameters decodes no annotation, and a load keeps the item without its picture.
TEST_F(HostilePicturesTest, AnAnnotationBitmapOfNoDataIsNotDecoded)
{
    const QByteArray tiff = TiffWithTag(32932, PictureAnnotation(RunLengthDib(40000, 40000)));
    const ReadOutcome header = ReadInChild(tiff, kFileTypeTIFF, true);
    ExpectQuickAndSmall(header);
    EXPECT_TRUE(header.Loaded);
    EXPECT_EQ(header.AnnotationItems, 0);

    const ReadOutcome loaded = ReadInChild(tiff, kFileTypeTIFF);
    ExpectQuickAndSmall(loaded);
    EXPECT_TRUE(loaded.Loaded);
    EXPECT_EQ(loaded.Width, 1);
    EXPECT_EQ(loaded.AnnotationItems, 1);
    EXPECT_FALSE(loaded.AnnotationPicture);

    // A small bitmap of the same kind is read.
    const ReadOutcome small =
        ReadInChild(TiffWithTag(32932, PictureAnnotation(RunLengthDib(40, 30, true))), kFileTypeTIFF);
    EXPECT_TRUE(small.AnnotationPicture);
}

/// A PCX header of the size, depth and planes, run-length coded, followed by the data.
QByteArray Pcx(int width, int height, int bits, int planes, int bytesPerLine, const QByteArray& data)
{
    Bytes pcx;
    pcx.U8(10).U8(5).U8(1).U8(bits).U16(0).U16(0).U16(width - 1).U16(height - 1).U16(72).U16(72).Zeros(48);
    pcx.U8(0).U8(planes).U16(bytesPerLine).U16(1).Zeros(58);
    return pcx.Raw(data).bytes;
}

// PCX files whose rows are not there: no planes at all, and rows that the bytes after the header cannot hold.
TEST_F(HostilePicturesTest, PcxRowsMustBeInTheFile)
{
    const ReadOutcome noPlanes = ReadInChild(Pcx(65535, 65535, 1, 0, 8192, QByteArray(1, '\0')), kFileTypePCX);
    ExpectQuickAndSmall(noPlanes);
    EXPECT_FALSE(noPlanes.Loaded);

    const ReadOutcome cutShort = ReadInChild(Pcx(8000, 8000, 8, 1, 8000, QByteArray(10, '\xFF')), kFileTypePCX);
    ExpectQuickAndSmall(cutShort);
    EXPECT_FALSE(cutShort.Loaded);
    EXPECT_EQ(cutShort.Error, "The PCX picture's 8000 rows do not fit in the file.");

    // Two planes of one bit, each row one run of its 2 bytes and one literal byte.
    const ReadOutcome twoPlanes =
        ReadInChild(Pcx(16, 2, 1, 2, 2, QByteArray("\xC3\x0F\xC3\x0F\xC3\xF0\xC3\xF0", 8)), kFileTypePCX);
    EXPECT_TRUE(twoPlanes.Loaded);
    EXPECT_EQ(twoPlanes.Width, 16);
}

/// A GIF file of one frame without colour tables, its coded data one sub-block.
QByteArray Gif(int screenWidth, int screenHeight, int left, int top, int width, int height, const QByteArray& data)
{
    Bytes gif;
    gif.Raw("GIF89a").U16(screenWidth).U16(screenHeight).U8(0).U8(0).U8(0);
    gif.Raw(",").U16(left).U16(top).U16(width).U16(height).U8(0).U8(2);
    gif.U8(static_cast<int>(data.size())).Raw(data).U8(0).Raw(";");
    return gif.bytes;
}

// GIF files that declare a screen or a frame far larger than their coded data can fill: refused before the screen is
// made. A small frame on a screen of modest size still reads.
TEST_F(HostilePicturesTest, GifSizesMustFitTheirData)
{
    const QByteArray clearAndEnd("\x44\x01", 2);  // the clear code, one pixel of colour 0, the end code
    for (const QByteArray& gif : {Gif(8000, 8000, 0, 0, 1, 1, clearAndEnd), Gif(1, 1, 7999, 7999, 1, 1, clearAndEnd),
                                  Gif(8000, 8000, 0, 0, 8000, 8000, clearAndEnd)}) {
        const ReadOutcome outcome = ReadInChild(gif, kFileTypeGIF);
        ExpectQuickAndSmall(outcome);
        EXPECT_FALSE(outcome.Loaded);
        EXPECT_EQ(outcome.Error, "The GIF picture of 8000 × 8000 pixels holds too few bytes for its size.");
    }
    const ReadOutcome small = ReadInChild(Gif(640, 480, 10, 10, 1, 1, clearAndEnd), kFileTypeGIF);
    EXPECT_TRUE(small.Loaded);
    EXPECT_EQ(small.Width, 640);
}

std::uint32_t Crc32(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= static_cast<std::uint8_t>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320 : 0);
    }
    return ~crc;
}

/// A PNG file of 8-bit RGB, each row filter 0 and white; interlaced or not, with a pHYs chunk of the resolution in
/// pixels a metre when it is not 0. Rows are only written for a picture of at most a million pixels.
QByteArray Png(std::uint32_t width, std::uint32_t height, bool interlaced, std::uint32_t perMetre = 0)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    auto chunk = [&png](const char* type, const QByteArray& data) {
        const QByteArray body = QByteArray(type, 4) + data;
        png += QByteArray(4, '\0');
        qToBigEndian(static_cast<std::uint32_t>(data.size()), png.data() + png.size() - 4);
        png += body;
        png += QByteArray(4, '\0');
        qToBigEndian(Crc32(body), png.data() + png.size() - 4);
    };
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8;
    header[9] = 2;
    header[12] = interlaced ? 1 : 0;
    chunk("IHDR", header);
    if (perMetre) {
        QByteArray physical(9, '\0');
        qToBigEndian(perMetre, physical.data());
        qToBigEndian(perMetre, physical.data() + 4);
        physical[8] = 1;
        chunk("pHYs", physical);
    }
    QByteArray rows;
    if (std::uint64_t{width} * height <= 1'000'000 && !interlaced)
        for (std::uint32_t y = 0; y < height; ++y)
            rows += '\0' + QByteArray(static_cast<qsizetype>(width) * 3, '\xFF');
    chunk("IDAT", qCompress(rows).mid(4));
    chunk("IEND", {});
    return png;
}

// An interlaced PNG that declares more pixels than the limit is refused before either of its buffers is made.
TEST_F(HostilePicturesTest, AnInterlacedPngAboveTheLimitIsRefused)
{
    const ReadOutcome outcome = ReadInChild(Png(40000, 40000, true), kFileTypePNG);
    ExpectQuickAndSmall(outcome);
    EXPECT_FALSE(outcome.Loaded);
    EXPECT_EQ(outcome.Error,
              "The picture is 40000 × 40000 pixels, more than the 1000000000 pixels that a picture file may ask for.");
}

// A PNG whose resolution is 0xFFFFFFFF pixels a metre loads without it, and then saves as BMP; a real one is kept.
TEST_F(HostilePicturesTest, ImpossibleResolutionsAreDroppedOnReading)
{
    for (const auto& [perMetre, dpi] : {std::pair{0xFFFFFFFFu, 0}, std::pair{11811u, 300}}) {
        SCOPED_TRACE(perMetre);
        const QByteArray png = Png(4, 3, false, perMetre);
        TPictavoIO io;
        TPVMemStream stream(png.constData(), png.size());
        ASSERT_TRUE(io.LoadFromStreamFormat(stream, kFileTypePNG));
        EXPECT_EQ(io.Params.DpiX, dpi);
        EXPECT_EQ(io.AttachedBitmap().GetPixelAsRGB(3, 2), (TPVRGB{255, 255, 255}));
        TNulStream bmp;
        ASSERT_TRUE(io.SaveToStreamFormat(bmp, kFileTypeBMP));
        EXPECT_GT(bmp.StreamSize, 54);
    }
}

}  // namespace
