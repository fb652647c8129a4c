// DICOM pictures made by the DICOM toolkit's own programs: a colour picture in each transfer syntax they write, the
// pixels compared with the source; a 16-bit grey multi-frame file with a window and a sequence, read frame by frame
// at 16 bits, through its window and over its whole range; the data elements copied into the parameters; and
// damaged files refused.
#include "imaging/bitmap.h"
#include "imaging/dicom_tags.h"
#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"
#include "imaging/stream.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kWidth = 5;
constexpr int kHeight = 4;
constexpr int kFrames = 3;

// The 16-bit sample of the multi-frame file at a pixel. Each frame has another pattern over the same span, so that
// the frame read shows even when its range is stretched.
int Sample(int frame, int x, int y)
{
    return ((x * (frame + 1)) % kWidth * 1000 + y * 100 + frame * 500) * 3;
}

// The sample through a window of the given centre and width, onto 0..top.
int Windowed(int value, double centre, double width, int top)
{
    return std::clamp(static_cast<int>(((value - (centre - 0.5)) / (width - 1) + 0.5) * top + 0.5), 0, top);
}

class DicomFiles : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return folder_.filePath(name); }

    // Runs one of the toolkit's programs in the folder.
    void Run(const QString& program, const QStringList& arguments) const
    {
        const QString path = QStandardPaths::findExecutable(program);
        ASSERT_FALSE(path.isEmpty()) << program.toStdString() << " (dcmtk) is needed";
        QProcess process;
        process.setWorkingDirectory(folder_.path());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(path, arguments);
        ASSERT_TRUE(process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0)
            << program.toStdString();
    }

    void WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray ReadFile(const QString& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A colour picture of distinct pixels, saved as a 24-bit BMP for the toolkit to convert.
    QImage ColourSource()
    {
        QImage image(37, 23, QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x * 7, y * 11, (x * y * 13) & 255));
        EXPECT_TRUE(image.save(Path("colour.bmp"), "BMP"));
        return image;
    }

    // The multi-frame grey file; without window it leaves out the window's elements.
    void MakeMultiFrame(const QString& name, bool window)
    {
        QByteArray pixels;
        for (int f = 0; f < kFrames; ++f)
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const quint16 value = qToLittleEndian(static_cast<quint16>(Sample(f, x, y)));
                    pixels.append(reinterpret_cast<const char*>(&value), 2);
                }
        WriteFile("pixels.raw", pixels);
        QByteArray dump = "(0008,0016) UI =SecondaryCaptureImageStorage\n"
                          "(0008,0018) UI [1.2.3.4.5.6]\n"
                          "(0008,1140) SQ (Sequence with undefined length)\n"
                          "  (fffe,e000) na (Item with undefined length)\n"
                          "    (0008,1150) UI =CTImageStorage\n"
                          "    (0008,1155) UI [1.2.3.9]\n"
                          "  (fffe,e00d) na (ItemDelimitationItem)\n"
                          "(fffe,e0dd) na (SequenceDelimitationItem)\n"
                          "(0010,0010) PN [Doe^Jane]\n"
                          "(0018,1063) DS [40]\n"
                          "(0028,0002) US 1\n"
                          "(0028,0004) CS [MONOCHROME2]\n"
                          "(0028,0008) IS [3]\n"
                          "(0028,0010) US 4\n"
                          "(0028,0011) US 5\n"
                          "(0028,0100) US 16\n"
                          "(0028,0101) US 16\n"
                          "(0028,0102) US 15\n"
                          "(0028,0103) US 0\n";
        if (window)
            dump += "(0028,1050) DS [6000]\n(0028,1051) DS [8000]\n";
        dump += "(7fe0,0010) OW =pixels.raw\n";
        WriteFile("dump.txt", dump);
        Run("dump2dcm", {"+E", "+te", "dump.txt", name});
    }

    static bool Read(const QString& path, TPVBitmap* bitmap, TPVIOParams& params)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        TPVDeviceStream stream(file);
        return FindFileFormatByType(kFileTypeDICOM)->ReadFunction(bitmap, stream, params, {}, bitmap == nullptr);
    }

    static bool ReadBytes(const QByteArray& bytes, TPVBitmap& bitmap)
    {
        TPVMemStream stream(bytes.constData(), bytes.size());
        TPVIOParams params;
        return FindFileFormatByType(kFileTypeDICOM)->ReadFunction(&bitmap, stream, params, {}, false);
    }

    QTemporaryDir folder_;
};

TEST_F(DicomFiles, ColourPicturesOfEveryLosslessTransferSyntaxGiveTheSourcePixels)
{
    const QImage source = ColourSource();
    Run("img2dcm", {"-i", "BMP", "colour.bmp", "plain.dcm"});
    const struct {
        const char* name;
        const char* program;
        QStringList options;
    } cases[] = {
        {"plain.dcm", nullptr, {}},
        {"implicit.dcm", "dcmconv", {"+ti"}},
        {"big.dcm", "dcmconv", {"+tb"}},
        {"deflated.dcm", "dcmconv", {"+td"}},
        {"lossless.dcm", "dcmcjpeg", {"+e1"}},
        {"jpegls.dcm", "dcmcjpls", {"+el"}},
        {"rle.dcm", "dcmcrle", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.program)
            Run(c.program, QStringList(c.options) << "plain.dcm" << c.name);
        EXPECT_EQ(DetectFileFormat(Path(c.name)), kFileTypeDICOM);
        EXPECT_EQ(GetFrameCount(Path(c.name)), 1);
        TPVBitmap bitmap;
        TPVIOParams params;
        ASSERT_TRUE(Read(Path(c.name), &bitmap, params));
        ASSERT_EQ(bitmap.GetWidth(), source.width());
        ASSERT_EQ(bitmap.GetHeight(), source.height());
        EXPECT_EQ(bitmap.GetPixelFormat(), pv24RGB);
        EXPECT_EQ(params.FileType, kFileTypeDICOM);
        EXPECT_EQ(params.SamplesPerPixel, 3);
        int wrong = 0;
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const QRgb want = source.pixel(x, y);
                const TPVRGB got = bitmap.GetPixelAsRGB(x, y);
                wrong += got.r != qRed(want) || got.g != qGreen(want) || got.b != qBlue(want);
            }
        EXPECT_EQ(wrong, 0);
    }

    // An RLE segment said to start past its fragment is refused before the decoder reads there.
    QByteArray rle = ReadFile("rle.dcm");
    const qsizetype header = rle.indexOf(QByteArray("\x03\x00\x00\x00\x40\x00\x00\x00", 8));
    ASSERT_GT(header, 132);
    rle.replace(header + 12, 4, QByteArray("\xFF\xFF\xFF\x7F", 4));
    TPVBitmap refused;
    EXPECT_FALSE(ReadBytes(rle, refused));
}

TEST_F(DicomFiles, JpegBaselinePictureIsDecodedCloseToTheSource)
{
    const QImage source = ColourSource();
    ASSERT_TRUE(source.save(Path("colour.jpg"), "JPEG", 95));
    Run("img2dcm", {"colour.jpg", "baseline.dcm"});
    TPictavoIO io;
    TPVBitmap bitmap;
    io.SetAttachedBitmap(&bitmap);
    ASSERT_TRUE(io.LoadFromFileAuto(Path("baseline.dcm")));
    EXPECT_EQ(io.Params.FileType, kFileTypeDICOM);
    EXPECT_EQ(io.Params.DICOMTags.GetTagStringByID(0x0002, 0x0010), "1.2.840.10008.1.2.4.50");
    ASSERT_EQ(bitmap.GetWidth(), source.width());
    const QImage decoded(Path("colour.jpg"));
    int worst = 0;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QRgb want = decoded.pixel(x, y);
            const TPVRGB got = bitmap.GetPixelAsRGB(x, y);
            worst = std::max(
                {worst, std::abs(got.r - qRed(want)), std::abs(got.g - qGreen(want)), std::abs(got.b - qBlue(want))});
        }
    EXPECT_LE(worst, 4);

    // A fragment that does not start a JPEG stream is refused, not handed to the decoder, whose scan for the frame
    // header might never end on it.
    QByteArray damaged = ReadFile("baseline.dcm");
    const qsizetype start = damaged.indexOf(QByteArray("\xFF\xD8\xFF", 3));
    ASSERT_GT(start, 132);
    damaged[start + 1] = '\x01';
    TPVBitmap refused;
    EXPECT_FALSE(ReadBytes(damaged, refused));
}

TEST_F(DicomFiles, MultiFrameGreyFileIsReadFrameByFrameThroughItsWindowOrWholeRange)
{
    MakeMultiFrame("multi.dcm", true);
    EXPECT_EQ(GetFrameCount(Path("multi.dcm")), kFrames);

    // Each frame through the window centred on 6000, 8000 wide: a linear ramp, clipped below 2000 and above 10000,
    // at 16 bits with the file's format kept and at 8 bits otherwise.
    for (int frame = 0; frame < kFrames; ++frame) {
        SCOPED_TRACE(frame);
        TPVBitmap deep;
        TPVIOParams params;
        params.NativePixelFormat = true;
        params.SetFrameIndex(frame);
        ASSERT_TRUE(Read(Path("multi.dcm"), &deep, params));
        EXPECT_EQ(params.FrameCount, kFrames);
        EXPECT_EQ(params.FrameIndex, frame);
        EXPECT_EQ(params.BitsPerSample, 16);
        EXPECT_EQ(params.SamplesPerPixel, 1);
        EXPECT_EQ(params.GetFrameDelay(), 40);
        ASSERT_EQ(deep.GetPixelFormat(), pv16g);
        TPVBitmap shallow;
        TPVIOParams plain;
        plain.SetFrameIndex(frame);
        ASSERT_TRUE(Read(Path("multi.dcm"), &shallow, plain));
        ASSERT_EQ(shallow.GetPixelFormat(), pv24RGB);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int value = Sample(frame, x, y);
                EXPECT_NEAR(deep.GetPixel16(x, y), Windowed(value, 6000, 8000, 65535), 2) << value;
                EXPECT_NEAR(shallow.GetPixelAsRGB(x, y).g, Windowed(value, 6000, 8000, 255), 1) << value;
            }
    }

    // Without a window the frame's own range spans black to white.
    MakeMultiFrame("nowindow.dcm", false);
    for (int frame = 0; frame < kFrames; ++frame) {
        SCOPED_TRACE(frame);
        TPVBitmap bitmap;
        TPVIOParams params;
        params.NativePixelFormat = true;
        params.SetFrameIndex(frame);
        ASSERT_TRUE(Read(Path("nowindow.dcm"), &bitmap, params));
        ASSERT_EQ(bitmap.GetPixelFormat(), pv16g);
        const int low = Sample(frame, 0, 0);
        const int high = Sample(frame, (kWidth - 1) * (frame == 0 ? 1 : frame == 1 ? 3 : 2) % kWidth, kHeight - 1);
        ASSERT_EQ(high - low, 4300 * 3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                EXPECT_NEAR(bitmap.GetPixel16(x, y), (Sample(frame, x, y) - low) * 65535.0 / (high - low), 2);
    }

    TPVIOParams params;
    // A frame index past the last reads the last.
    params.SetFrameIndex(9);
    ASSERT_TRUE(Read(Path("multi.dcm"), nullptr, params));
    EXPECT_EQ(params.FrameIndex, kFrames - 1);
}

TEST_F(DicomFiles, DataElementsAreCopiedIntoTheParametersWithTheSequenceNested)
{
    MakeMultiFrame("multi.dcm", true);
    TPVIOParams params;
    ASSERT_TRUE(Read(Path("multi.dcm"), nullptr, params));
    const TPVDICOMTags& tags = params.DICOMTags;
    EXPECT_EQ(tags.GetTagStringByID(0x0002, 0x0010), "1.2.840.10008.1.2.1");
    EXPECT_EQ(tags.GetTagStringByID(0x0010, 0x0010), "Doe^Jane");
    EXPECT_EQ(tags.GetTagStringByID(0x0028, 0x0010), "4");
    EXPECT_EQ(tags.GetTagStringByID(0x0028, 0x0011), "5");
    EXPECT_EQ(tags.IndexOf(0x7FE0, 0x0010), -1);
    const TPVDICOMTag* sequence = tags.GetTag(tags.IndexOf(0x0008, 0x1140));
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(QByteArray(sequence->VR, 2), "SQ");
    ASSERT_TRUE(sequence->Children);
    EXPECT_EQ(sequence->Children->GetTagStringByID(0x0008, 0x1155), "1.2.3.9");
    for (int i = 1; i < tags.Count(); ++i) {
        const auto* before = tags.GetTag(i - 1);
        const auto* after = tags.GetTag(i);
        EXPECT_LE(before->Group << 16 | before->Element, after->Group << 16 | after->Element);
    }

    // The list travels with the parameters, and a read starts it afresh.
    TPVIOParams copy(params);
    EXPECT_EQ(copy.DICOMTags.GetTagStringByID(0x0010, 0x0010), "Doe^Jane");
    QByteArray stored;
    QBuffer device(&stored);
    device.open(QIODevice::ReadWrite);
    TPVDeviceStream out(device);
    ASSERT_TRUE(params.SaveToStream(out));
    TPVMemStream in(stored.constData(), stored.size());
    TPVIOParams loaded;
    ASSERT_TRUE(loaded.LoadFromStream(in));
    EXPECT_EQ(loaded.DICOMTags.Count(), tags.Count());
    EXPECT_EQ(loaded.DICOMTags.GetTag(loaded.DICOMTags.IndexOf(0x0008, 0x1140))->Children->Count(), 2);
    ASSERT_TRUE(Read(Path("multi.dcm"), nullptr, params));
    EXPECT_EQ(params.DICOMTags.Count(), tags.Count());
}

TEST_F(DicomFiles, DamagedFilesAreRefused)
{
    MakeMultiFrame("multi.dcm", true);
    const QByteArray good = ReadFile("multi.dcm");
    const qsizetype pixels = good.indexOf(QByteArray("\xE0\x7F\x10\x00", 4));
    ASSERT_GT(pixels, 0);

    QByteArray noMark = good;
    noMark[129] = 'X';
    // Rows raised to 40000: far more than the stored samples give.
    QByteArray tooTall = good;
    const qsizetype rows = tooTall.indexOf(QByteArray("\x28\x00\x10\x00US\x02\x00", 8));
    ASSERT_GT(rows, 0);
    tooTall[rows + 8] = '\x40';
    tooTall[rows + 9] = '\x9C';
    QByteArray garbage = good.left(132) + QByteArray(200, '\xA5');
    // The mark followed by the data set, without the meta group that names its transfer syntax.
    const QByteArray noMeta = good.left(132) + good.mid(good.indexOf(QByteArray("\x08\x00\x16\x00UI", 6)));
    // The pixel data stating nearly 4 GB: refused before anything makes room for it.
    QByteArray hugeLength = good;
    hugeLength.replace(pixels + 8, 4, QByteArray("\x00\x00\x00\xF0", 4));

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"preamble only", good.left(132)},
        {"no DICM mark", noMark},
        {"cut in the pixel data", good.left(pixels + 20)},
        {"cut in the meta group", good.left(150)},
        {"more rows than samples", tooTall},
        {"garbage after the mark", garbage},
        {"a length of gigabytes", hugeLength},
        {"no meta group", noMeta},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPVBitmap bitmap;
        EXPECT_FALSE(ReadBytes(c.bytes, bitmap));
        EXPECT_TRUE(bitmap.IsEmpty());
    }
    WriteFile("cut.dcm", good.left(pixels + 20));
    TPictavoIO io;
    TPVBitmap bitmap;
    io.SetAttachedBitmap(&bitmap);
    EXPECT_FALSE(io.LoadFromFile(Path("cut.dcm")));
    EXPECT_TRUE(io.Aborting());
}

}  // namespace
