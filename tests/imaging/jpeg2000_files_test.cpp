// JPEG 2000 pictures: round trips through the library's writer and reader, files of another program's encoder read
// with the same pixels, ours read by its decoder, and the damaged, oversized, stopped and short-written cases.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"
#include "imaging/stream.h"
#include "tools_and_files.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using namespace tools_and_files;

// Colour bands with a gradient in them, and, when asked, an alpha channel that varies on its own.
void FillPicture(TPVBitmap& bitmap, int width, int height, bool alpha)
{
    // A fatal assertion returns from the function it stands in, so this helper must return void. A
    // failure here ends the helper alone, and the calling test goes on.
    ASSERT_TRUE(bitmap.Allocate(width, height, pv24RGB));
    // Each channel wraps at 256, which puts sharp edges into the gradients: at x = 37 red falls
    // from 252 to 259 - 256 = 3. Lossless coding has to keep these edges exactly.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel24(x, y,
                              static_cast<std::uint32_t>((x * 7) & 0xFF) << 16 |
                                  static_cast<std::uint32_t>((y * 11) & 0xFF) << 8 |
                                  static_cast<std::uint32_t>((x * y) & 0xFF));
    if (!alpha)
        return;
    TPVBitmap* channel = bitmap.GetAlphaChannel();
    ASSERT_NE(channel, nullptr);
    // On larger pictures the value goes below 0 and the cast wraps it: at (199, 149) it is 255 -
    // 995 - 149 = -889, stored as 135.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            channel->SetPixel8(x, y, static_cast<std::uint8_t>(255 - x * 5 - y));
}

// Two pictures without alpha do not count as the same: both must have a channel. The loops use the
// size of a and do not compare it with b, so call this for pictures of equal size; the tests check
// PictureDifference on the same pair just before.
bool SameAlpha(TPVBitmap& a, TPVBitmap& b)
{
    if (!a.HasAlphaChannel() || !b.HasAlphaChannel())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetAlphaPixel(x, y) != b.GetAlphaPixel(x, y))
                return false;
    return true;
}

// A stream that takes only so many bytes, like a full disk.
class ShortStream : public TPVStream {
public:
    explicit ShortStream(qint64 room) : room_(room) {}
    qint64 Read(void*, qint64) override { return 0; }
    qint64 Write(const void*, qint64 count) override
    {
        // A write that does not fit is cut and reports the shorter count, not an error code. With
        // room for 60, writes of 50 and 20 return 50 and 10, and the next returns 0.
        const qint64 taken = std::min(count, room_ - at_);
        at_ += taken;
        return taken;
    }
    qint64 Seek(qint64 offset, SeekOrigin origin) override
    {
        // Nothing is kept, so the end is where the writing stands.
        const qint64 to = origin == SeekOrigin::Beginning ? offset : at_ + offset;
        // A position before the start is refused with -1 and leaves at_ as it was. Room is
        // measured by position, so going back to rewrite a header does not use it up twice.
        return to < 0 ? -1 : (at_ = to);
    }

private:
    qint64 room_;
    qint64 at_ = 0;
};

// Bytes that come once, from the front, like a pipe: no length, no seeking.
class PipeStream : public TPVStream {
public:
    explicit PipeStream(const QByteArray& bytes) : bytes_(bytes) {}
    qint64 Read(void* buffer, qint64 count) override
    {
        // Once the bytes are used up this gives 0, the sign of the end. A reader has no other way
        // to find it, since Remaining and Seek both answer -1.
        const qint64 taken = std::min<qint64>(count, bytes_.size() - at_);
        std::copy_n(bytes_.constData() + at_, taken, static_cast<char*>(buffer));
        at_ += taken;
        return taken;
    }
    qint64 Write(const void*, qint64) override { return 0; }
    qint64 Seek(qint64, SeekOrigin) override { return -1; }
    qint64 Remaining() override { return -1; }

private:
    // Held by value, so the stream may be built from a temporary array, as the round-trip test
    // does.
    QByteArray bytes_;
    qint64 at_ = 0;
};

// A bare code stream of a start marker and a size marker: the size, the tiles and the components it names, and
// filler bytes after it, but no picture data.
QByteArray SizeMarkerOnly(std::uint32_t width, std::uint32_t height, std::uint32_t tileWidth, std::uint32_t tileHeight,
                          int components, int filler)
{
    QByteArray out;
    // Code stream numbers are stored high byte first; the casts to char keep the low eight bits of
    // each shifted value.
    auto put16 = [&](std::uint32_t v) {
        out.append(static_cast<char>(v >> 8));
        out.append(static_cast<char>(v));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v >> 16);
        put16(v & 0xFFFF);
    };
    // FF4F starts a code stream and FF51 announces the size marker.
    put16(0xFF4F);
    put16(0xFF51);
    // The marker's length counts itself: 2 bytes for the length, 2 for the capabilities, eight
    // 4-byte numbers and 2 for the component count make 38. Each component adds 3 bytes, so 3000
    // components give 9038.
    put16(static_cast<std::uint32_t>(38 + 3 * components));
    put16(0);
    put32(width);
    put32(height);
    // The zero offsets of the picture, and of the tile grid below, make width and height the true
    // picture size, so the tile count follows directly from the tile size.
    put32(0);
    put32(0);
    put32(tileWidth);
    put32(tileHeight);
    put32(0);
    put32(0);
    put16(static_cast<std::uint32_t>(components));
    // Per component: the depth less one, so 7 means 8 unsigned bits, then a horizontal and a
    // vertical sampling step of 1, meaning full resolution.
    for (int i = 0; i < components; ++i) {
        out.append(char(7));
        out.append(char(1));
        out.append(char(1));
    }
    out.append(QByteArray(filler, '\0'));
    return out;
}

// GoogleTest builds a new fixture for each test, so each has an empty folder of its own, removed
// with the fixture. File names can repeat between tests without clashing.
class Jpeg2000Files : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return folder_.filePath(name); }
    QTemporaryDir folder_;
};

TEST_F(Jpeg2000Files, LosslessRoundTripsKeepPixelsAlphaAndResolution)
{
    TPVBitmap original;
    FillPicture(original, 37, 23, true);
    for (const auto& [name, fileType] :
         {std::pair{"a.jp2", kFileTypeJPEG2000}, std::pair{"a.j2k", kFileTypeJPEG2000CodeStream}}) {
        const auto io = TPictavoIO::CreateForBitmap(original);
        // The two resolutions differ so that swapped axes would show.
        io->Params.SetDpiX(300);
        io->Params.SetDpiY(150);
        ASSERT_TRUE(io->SaveToFile(Path(name))) << name;
        EXPECT_EQ(DetectFileFormat(Path(name)), fileType) << name;

        // This reader has no bitmap attached: the size, depth and sample count have to come from
        // the file's header alone.
        TPictavoIO reader;
        ASSERT_TRUE(reader.ParamsFromFile(Path(name))) << name;
        EXPECT_EQ(reader.Params.FileType, fileType) << name;
        EXPECT_EQ(reader.Params.Width, 37) << name;
        EXPECT_EQ(reader.Params.Height, 23) << name;
        // Three colours and the alpha channel make four samples.
        EXPECT_EQ(reader.Params.SamplesPerPixel, 4) << name;
        EXPECT_EQ(reader.Params.BitsPerSample, 8) << name;

        TPVBitmap loaded;
        const auto loader = TPictavoIO::CreateForBitmap(loaded);
        ASSERT_TRUE(loader->LoadFromFile(Path(name))) << name;
        EXPECT_EQ(loaded.GetPixelFormat(), pv24RGB) << name;
        EXPECT_EQ(PictureDifference(original, loaded), 0) << name;
        EXPECT_TRUE(SameAlpha(original, loaded)) << name;
        EXPECT_EQ(DescribeImageFormat(loader->Params),
                  fileType == kFileTypeJPEG2000 ? "JPEG2000 (JP2) RGB" : "JPEG2000 code stream (J2K) RGB");
        // Only the JP2 file has room for the resolution.
        EXPECT_EQ(loader->Params.DpiX, fileType == kFileTypeJPEG2000 ? 300 : 0) << name;
        EXPECT_EQ(loader->Params.DpiY, fileType == kFileTypeJPEG2000 ? 150 : 0) << name;
    }

    // A file under the other kind's extension is read for what it is.
    ASSERT_TRUE(QFile::copy(Path("a.jp2"), Path("named-wrongly.j2k")));
    // The name says code stream but the content is a JP2 file, so the format must be judged by the
    // bytes, not by the extension.
    TPVBitmap loaded;
    TPVIOParams params;
    ASSERT_TRUE(loaded.LoadFromFile(Path("named-wrongly.j2k"), &params));
    EXPECT_EQ(params.FileType, kFileTypeJPEG2000);
    EXPECT_EQ(PictureDifference(original, loaded), 0);

    // From inside a longer stream, as a layers file holds its pictures, and from a stream that can neither seek nor
    // tell its length.
    for (const auto& [name, fileType] :
         {std::pair{"a.jp2", kFileTypeJPEG2000}, std::pair{"a.j2k", kFileTypeJPEG2000CodeStream}}) {
        // The reader has to count offsets from where the stream stands, not from its beginning,
        // and must not stumble over the 50 foreign bytes behind the picture.
        const QByteArray inside = QByteArray(100, 'x') + ReadFileBytes(Path(name)) + QByteArray(50, 'y');
        TPVMemStream stream(inside.constData(), inside.size());
        ASSERT_EQ(stream.Seek(100, SeekOrigin::Beginning), 100);
        TPVBitmap embedded;
        const auto embeddedReader = TPictavoIO::CreateForBitmap(embedded);
        // The format is passed in here, so the reader does not have to detect it.
        ASSERT_TRUE(embeddedReader->LoadFromStreamFormat(stream, fileType)) << name;
        EXPECT_EQ(PictureDifference(original, embedded), 0) << name;
    }
    // With neither a length nor a way back, the reader has to collect the bytes from front to back
    // until a read gives none.
    PipeStream pipe(ReadFileBytes(Path("a.jp2")));
    TPVBitmap piped;
    const auto pipeReader = TPictavoIO::CreateForBitmap(piped);
    ASSERT_TRUE(pipeReader->LoadFromStreamFormat(pipe, kFileTypeJPEG2000));
    EXPECT_EQ(PictureDifference(original, piped), 0);
}

// Pictures too small for the usual number of wavelet levels get fewer.
TEST_F(Jpeg2000Files, TinyPicturesRoundTrip)
{
    // Each wavelet level halves the sides, so 1 x 1 has nothing to halve, while 1 x 9 and 33 x 1
    // have room in one direction only.
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{5, 2}, std::pair{33, 1}}) {
        TPVBitmap original;
        FillPicture(original, width, height, true);
        const auto io = TPictavoIO::CreateForBitmap(original);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        TPVDeviceStream out(buffer);
        ASSERT_TRUE(io->SaveToStreamFormat(out, kFileTypeJPEG2000)) << width << "x" << height;
        TPVBitmap loaded;
        const auto reader = TPictavoIO::CreateForBitmap(loaded);
        TPVMemStream in(bytes.constData(), bytes.size());
        // No format is named, so it has to be recognised from the first bytes even for a picture
        // of one pixel.
        ASSERT_TRUE(reader->LoadFromStream(in)) << width << "x" << height;
        EXPECT_EQ(PictureDifference(original, loaded), 0) << width << "x" << height;
        EXPECT_TRUE(SameAlpha(original, loaded)) << width << "x" << height;
    }
}

TEST_F(Jpeg2000Files, GreyStaysGreyAndARateMakesASmallerCloseFile)
{
    TPVBitmap grey(64, 48, pv8g);
    // The largest value is 63 * 3 + 47 = 236, so this gradient does not wrap.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            grey.SetPixel8(x, y, static_cast<std::uint8_t>(x * 3 + y));
    ASSERT_TRUE(grey.SaveToFile(Path("g.jp2")));
    TPVBitmap loaded;
    TPVIOParams params;
    // This keeps the file's single grey channel. Without it the same file loads as 24-bit RGB, as
    // the second load below shows.
    params.NativePixelFormat = true;
    ASSERT_TRUE(loaded.LoadFromFile(Path("g.jp2"), &params));
    EXPECT_EQ(loaded.GetPixelFormat(), pv8g);
    EXPECT_EQ(params.SamplesPerPixel, 1);
    EXPECT_EQ(PictureDifference(grey, loaded), 0);
    EXPECT_FALSE(loaded.HasAlphaChannel());
    EXPECT_EQ(DescribeImageFormat(params), "JPEG2000 (JP2) Gray level");
    TPVBitmap wide;
    ASSERT_TRUE(wide.LoadFromFile(Path("g.jp2")));
    EXPECT_EQ(wide.GetPixelFormat(), pv24RGB);

    // Smooth gradients, the kind of picture a lossy rate suits.
    TPVBitmap colour(128, 96, pv24RGB);
    // The highest values are 254, 190 and 222, so no channel wraps and there are no sharp edges to
    // spoil the lossy result.
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x)
            colour.SetPixel24(x, y,
                              static_cast<std::uint32_t>(x * 2) << 16 | static_cast<std::uint32_t>(y * 2) << 8 |
                                  static_cast<std::uint32_t>(x + y));
    const auto io = TPictavoIO::CreateForBitmap(colour);
    ASSERT_TRUE(io->SaveToFile(Path("lossless.jp2")));
    // The rate is a share of the raw size: 128 * 96 * 3 = 36864 bytes, so 0.1 allows about 3686.
    // The size check grants 200 more. The save before it, with the rate untouched, is the lossless
    // one to compare with.
    io->Params.J2000Rate = 0.1;
    ASSERT_TRUE(io->SaveToFile(Path("small.jp2")));
    const qint64 lossless = QFileInfo(Path("lossless.jp2")).size(), small = QFileInfo(Path("small.jp2")).size();
    const qint64 raw = 128 * 96 * 3;
    EXPECT_LT(small, lossless);
    EXPECT_LE(small, raw / 10 + 200);  // the boxes come on top of the code stream's share
    TPVBitmap back;
    ASSERT_TRUE(back.LoadFromFile(Path("small.jp2")));
    // A difference above zero proves that the rate took effect and the file was not just packed
    // without loss.
    EXPECT_GT(PictureDifference(colour, back), 0);
    EXPECT_LE(PictureDifference(colour, back, true), 8) << PictureDifference(colour, back, true);
}

// A file that says its samples are YCbCr is shown in RGB: the samples are written as they are and the colour box is
// then made to name YCbCr.
TEST_F(Jpeg2000Files, YCbCrSamplesAreTurnedIntoRgb)
{
    const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080, 0x20A0E0, 0xC04010};
    TPVBitmap samples(8 * 4, 4, pv24RGB);
    for (int i = 0; i < 8; ++i) {
        const double r = colours[i] >> 16 & 0xFF, g = colours[i] >> 8 & 0xFF, b = colours[i] & 0xFF;
        // Full-range YCbCr with the BT.601 weights. Pure red gives Y 76.245, stored as 76, Cb
        // 84.97, stored as 85, and Cr 255.5, which would round to 256; the clamp keeps it at 255
        // so that it cannot spill into the next channel's bits.
        const double y = 0.299 * r + 0.587 * g + 0.114 * b;
        const auto byte = [](double v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
        const std::uint32_t stored = byte(y) << 16 | byte((b - y) / 1.772 + 128) << 8 | byte((r - y) / 1.402 + 128);
        for (int x = 0; x < 4; ++x)
            for (int row = 0; row < 4; ++row)
                samples.SetPixel24(i * 4 + x, row, stored);
    }
    ASSERT_TRUE(samples.SaveToFile(Path("ycc.jp2")));
    QByteArray bytes = ReadFileBytes(Path("ycc.jp2"));
    // Behind the four letters of the box type come three single bytes and then the four-byte
    // colour space number, high byte first, so its lowest byte is at offset 10. There 16 stands
    // for sRGB and 18 for YCbCr.
    const qsizetype box = bytes.indexOf("colr");
    ASSERT_GT(box, 0);
    // Making sure of the old value first keeps the test from changing some other byte if the box
    // is laid out differently.
    ASSERT_EQ(bytes.at(box + 10), char(16));
    bytes[box + 10] = char(18);
    WriteFileBytes(Path("ycc.jp2"), bytes);

    TPVBitmap loaded;
    TPVIOParams params;
    ASSERT_TRUE(loaded.LoadFromFile(Path("ycc.jp2"), &params));
    EXPECT_EQ(DescribeImageFormat(params), "JPEG2000 (JP2) YCbCr");
    for (int i = 0; i < 8; ++i) {
        const TPVRGB p = loaded.GetPixelAsRGB(i * 4 + 1, 1);
        // Y, Cb and Cr were each rounded to whole numbers. For blue this can add up to 0.5 + 1.772
        // * 0.5 = 1.386 before the result is rounded again, hence a tolerance of 2.
        EXPECT_NEAR(p.r, static_cast<int>(colours[i] >> 16 & 0xFF), 2) << i;
        EXPECT_NEAR(p.g, static_cast<int>(colours[i] >> 8 & 0xFF), 2) << i;
        EXPECT_NEAR(p.b, static_cast<int>(colours[i] & 0xFF), 2) << i;
    }
}

TEST_F(Jpeg2000Files, ReadsTheOtherEncodersFilesWithTheSamePixels)
{
    TPVBitmap colour;
    FillPicture(colour, 45, 40, false);
    ASSERT_TRUE(colour.SaveToFile(Path("colour.ppm")));
    TPVBitmap clear;
    FillPicture(clear, 45, 40, true);
    // PPM has no room for alpha, so the picture with alpha goes to the encoder as PNG.
    ASSERT_TRUE(clear.SaveToFile(Path("clear.png")));
    // A 16-bit grey picture: the reader scales it to 8 bits.
    QByteArray deep = "P5\n40 32\n65535\n";
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 40; ++x) {
            // Values run past 16 bits and wrap: the last pixel is 39 * 1663 + 31 * 911 = 93098,
            // stored as 27562. PGM stores samples of this depth high byte first.
            const int value = (x * 1663 + y * 911) % 65536;
            deep.append(static_cast<char>(value >> 8));
            deep.append(static_cast<char>(value & 0xFF));
        }
    WriteFileBytes(Path("deep.pgm"), deep);

    const struct {
        const char* input;
        const char* output;
        // The options vary the file's structure without losing pixels. Tiles of 16 x 16 do not
        // divide 45 x 40 evenly, so some tiles at the edges are partial. The layer ratios end in
        // 1, which means lossless, so exact comparison still holds.
        QStringList options;
    } cases[] = {
        {"colour.ppm", "colour.jp2", {}},
        {"colour.ppm", "tiled.j2k", {"-t", "16,16", "-n", "3"}},
        {"colour.ppm", "layered.jp2", {"-r", "40,10,1", "-p", "RPCL"}},
        {"clear.png", "clear.jp2", {}},
        {"deep.pgm", "deep.j2k", {}},
    };
    for (const auto& [input, output, options] : cases) {
        // A failed encoder run ends the test here, because the load below would have no file to
        // read.
        ASSERT_EQ(RunTool("opj_compress", QStringList{"-i", Path(input), "-o", Path(output)} + options).ExitCode, 0)
            << output;
        TPVBitmap loaded;
        TPVIOParams params;
        ASSERT_TRUE(loaded.LoadFromFile(Path(output), &params)) << output;
        if (QString(input) == "colour.ppm") {
            EXPECT_EQ(PictureDifference(colour, loaded), 0) << output;
            EXPECT_EQ(params.J2000ColorSpace, 2) << output;
        } else if (QString(input) == "clear.png") {
            EXPECT_EQ(PictureDifference(clear, loaded), 0) << output;
            EXPECT_TRUE(SameAlpha(clear, loaded)) << output;
        } else {
            // The parameters tell the depth of the file, 16 bits, although the loaded pixels have
            // 8.
            EXPECT_EQ(params.BitsPerSample, 16);
            EXPECT_EQ(params.J2000ColorSpace, 1);
            int worst = 0;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 40; ++x) {
                    const int value = (x * 1663 + y * 911) % 65536;
                    // Adding half the divisor rounds to the nearest value: 1663 gives (424065 +
                    // 32767) / 65535 = 6. The largest sum, 16744192, fits an int.
                    const int expected = (value * 255 + 32767) / 65535;
                    worst = std::max(worst, std::abs(loaded.GetPixelAsRGB(x, y).g - expected));
                }
            EXPECT_EQ(worst, 0);
        }
    }
}

TEST_F(Jpeg2000Files, TheOtherDecoderReadsOurFiles)
{
    TPVBitmap clear;
    FillPicture(clear, 45, 31, true);
    TPVBitmap grey(33, 17, pv8g);
    // The values reach 32 * 7 + 16 * 3 = 272 and wrap to 16 in the last pixel.
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 33; ++x)
            grey.SetPixel8(x, y, static_cast<std::uint8_t>(x * 7 + y * 3));
    TPVIOParams withResolution;
    withResolution.SetDpiX(96);
    withResolution.SetDpiY(96);
    ASSERT_TRUE(clear.SaveToFile(Path("ours.jp2"), &withResolution));
    ASSERT_TRUE(grey.SaveToFile(Path("ours.j2k")));
    // PNG can carry the alpha channel back, and PGM keeps the grey picture at one channel, so both
    // results compare directly with the originals.
    ASSERT_EQ(RunTool("opj_decompress", {"-i", Path("ours.jp2"), "-o", Path("ours.png")}).ExitCode, 0);
    ASSERT_EQ(RunTool("opj_decompress", {"-i", Path("ours.j2k"), "-o", Path("ours.pgm")}).ExitCode, 0);
    TPVBitmap colourBack, greyBack;
    ASSERT_TRUE(colourBack.LoadFromFile(Path("ours.png")));
    ASSERT_TRUE(greyBack.LoadFromFile(Path("ours.pgm")));
    EXPECT_EQ(PictureDifference(clear, colourBack), 0);
    EXPECT_TRUE(SameAlpha(clear, colourBack));
    EXPECT_EQ(PictureDifference(grey, greyBack), 0);
}

TEST_F(Jpeg2000Files, DamagedAndOversizedFilesAreRefused)
{
    TPVBitmap original;
    FillPicture(original, 64, 48, false);
    for (const char* name : {"d.jp2", "d.j2k"}) {
        ASSERT_TRUE(original.SaveToFile(Path(name)));
        const QByteArray whole = ReadFileBytes(Path(name));
        // Half the file breaks off inside the picture data. Two bytes less takes just the end
        // marker from the code stream, which must still count as damage. Twenty bytes hold no
        // complete header of either kind.
        for (const qsizetype kept : {whole.size() / 2, whole.size() - 2, qsizetype{20}}) {
            // Each cut is made from the whole file kept in memory, not from the shortened file of
            // the pass before.
            WriteFileBytes(Path(name), whole.left(kept));
            TPVBitmap loaded;
            const auto io = TPictavoIO::CreateForBitmap(loaded);
            EXPECT_FALSE(io->LoadFromFile(Path(name))) << name << " cut to " << kept;
            // A failed load is reported in three ways that have to agree: the result is false,
            // Aborting is set and the bitmap stays empty instead of holding half a picture.
            EXPECT_TRUE(io->Aborting()) << name;
            EXPECT_TRUE(loaded.IsEmpty()) << name;
        }
    }

    // Headers that name more than their bytes can hold are refused before decoding; their sizes are still told.
    const struct {
        const char* what;
        QByteArray bytes;
    } oversized[] = {
        {"a million tiles", SizeMarkerOnly(1000, 1000, 1, 1, 1, 4000)},
        {"2^30 samples", SizeMarkerOnly(32768, 32768, 32768, 32768, 1, 4000)},
        {"many tiles of many components", SizeMarkerOnly(256, 256, 8, 8, 3000, 20000)},
    };
    for (const auto& [what, bytes] : oversized) {
        TPVBitmap loaded;
        const auto io = TPictavoIO::CreateForBitmap(loaded);
        TPVMemStream stream(bytes.constData(), bytes.size());
        EXPECT_FALSE(io->LoadFromStream(stream)) << what;
        // The refusal comes after the size has been read, so a caller can still tell the user what
        // kind of file it was and how large it claimed to be.
        EXPECT_EQ(io->Params.FileType, kFileTypeJPEG2000CodeStream) << what;
        EXPECT_GT(io->Params.Width, 0) << what;
        EXPECT_TRUE(loaded.IsEmpty()) << what;
    }
}

TEST_F(Jpeg2000Files, AShortWriteOrAStopFailsAndLeavesNothing)
{
    TPVBitmap picture;
    FillPicture(picture, 200, 150, true);
    for (const int fileType : {kFileTypeJPEG2000, kFileTypeJPEG2000CodeStream}) {
        const auto io = TPictavoIO::CreateForBitmap(picture);
        // On Linux this device can be opened but fails writes as a full disk does, so the error
        // has to be noticed while writing or flushing, not on opening.
        EXPECT_FALSE(io->SaveToFile("/dev/full", fileType)) << fileType;
        EXPECT_TRUE(io->Aborting()) << fileType;
        // No room fails on the first byte, 60 bytes end within the headers, and 2000 end within
        // the picture data.
        for (const qint64 room : {qint64{0}, qint64{60}, qint64{2000}}) {
            ShortStream full(room);
            EXPECT_FALSE(io->SaveToStreamFormat(full, fileType)) << fileType << " with room for " << room;
            EXPECT_TRUE(io->Aborting()) << fileType;
        }
    }

    // A stop asked from the progress report fails the save and the load.
    const auto writer = TPictavoIO::CreateForBitmap(picture);
    // The flag is set from inside the save itself, so the writer has to look at it again after
    // each report.
    writer->OnProgress = [&](void*, int) { writer->SetAborting(true); };
    EXPECT_FALSE(writer->SaveToFile(Path("stopped.jp2")));
    // A stopped save must not leave a partly written file behind.
    EXPECT_FALSE(QFile::exists(Path("stopped.jp2")));
    ASSERT_TRUE(picture.SaveToFile(Path("whole.jp2")));
    TPVBitmap loaded;
    const auto reader = TPictavoIO::CreateForBitmap(loaded);
    reader->OnProgress = [&](void*, int percent) {
        // The report of 0 percent is let through, so the stop comes when the load has already made
        // progress.
        if (percent > 0)
            reader->SetAborting(true);
    };
    EXPECT_FALSE(reader->LoadFromFile(Path("whole.jp2")));
    // What was decoded before the stop must be thrown away, not handed over as a partial picture.
    EXPECT_TRUE(loaded.IsEmpty());
}

}  // namespace
