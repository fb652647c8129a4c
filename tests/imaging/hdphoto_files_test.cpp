// HD Photo pictures: files of another program's encoder in each pixel format read with the pixels its decoder gives,
// ours decoded by it to our pixels, the native and 24-bit reads, the default lossy quality against lossless, the
// resolution and tags carried, the registry's entry, the tags read back, and damaged files refused.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/global_settings.h"
#include "imaging/hdphoto_codec.h"
#include "imaging/io_params.h"
#include "imaging/params_tags_reading.h"
#include "imaging/picture_codecs.h"
#include "imaging/picture_io.h"
#include "imaging/stream.h"
#include "imaging/tiff_field_types.h"
#include "tests/imaging/support/library_context_test.h"
#include "tools_and_files.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace tools_and_files;

// A picture of the format with values that change along both sides, so that every byte of a row matters.
void FillPicture(TPVBitmap& bitmap, TPVPixelFormat format, int width, int height)
{
    ASSERT_TRUE(bitmap.Allocate(width, height, format));
    const int rowBytes = (width * PixelFormatBits(format) + 7) / 8;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.Scanline(y);
        for (int i = 0; i < rowBytes; ++i)
            row[i] = static_cast<std::uint8_t>(format == pv1g ? ((i + y) % 3 == 0 ? 0xF0 : 0x3C) : i * 7 + y * 13);
    }
}

// Whether two pictures have the same format, size and bytes of every row.
bool SamePixels(TPVBitmap& a, TPVBitmap& b)
{
    if (a.GetPixelFormat() != b.GetPixelFormat() || a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    const int rowBytes = (a.GetWidth() * PixelFormatBits(a.GetPixelFormat()) + 7) / 8;
    for (int y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(a.Scanline(y), b.Scanline(y), static_cast<std::size_t>(rowBytes)) != 0)
            return false;
    return true;
}

struct Format {
    TPVPixelFormat Pixels;
    const char* Code;  // the other program's number of the format
    const char* Name;
};

constexpr Format kFormats[] = {
    {pv24RGB, "0", "24-bit colour"}, {pv1g, "1", "black and white"},   {pv8g, "2", "8-bit grey"},
    {pv16g, "3", "16-bit grey"},     {pvRGB48, "10", "48-bit colour"}, {pvCMYK, "17", "CMYK"},
};

class HDPhotoFiles : public LibraryContextTest {
protected:
    QString Path(const QString& name) const { return folder_.filePath(name); }

    // The picture as a file of the other program's input: an uncompressed TIFF in the picture's own format, or a
    // 24-bit BMP.
    void WriteInput(TPVBitmap& bitmap, const QString& name)
    {
        auto io = TPictavoIO::CreateForBitmap(bitmap);
        io->Params.TIFFCompression = 1;
        io->Params.BitsPerSample = PixelFormatBits(bitmap.GetPixelFormat()) >= 48 || bitmap.GetPixelFormat() == pv16g
                                       ? 16
                                   : bitmap.GetPixelFormat() == pv1g ? 1
                                                                     : 8;
        io->Params.SamplesPerPixel = bitmap.GetPixelFormat() == pvCMYK                                          ? 4
                                     : bitmap.GetPixelFormat() == pv24RGB || bitmap.GetPixelFormat() == pvRGB48 ? 3
                                                                                                                : 1;
        ASSERT_TRUE(io->SaveToFile(Path(name))) << name.toStdString();
    }

    // The file read natively through the registry.
    bool Load(const QString& name, TPVBitmap& bitmap, bool native = true, TPVIOParams* params = nullptr)
    {
        auto io = TPictavoIO::CreateForBitmap(bitmap);
        io->Params.NativePixelFormat = native;
        const bool loaded = io->LoadFromFile(Path(name));
        if (params)
            *params = io->Params;
        return loaded && !io->Aborting();
    }

    bool Save(TPVBitmap& bitmap, const QString& name, const TPVIOParams* params = nullptr)
    {
        auto io = TPictavoIO::CreateForBitmap(bitmap);
        if (params)
            io->Params = *params;
        return io->SaveToFile(Path(name), kFileTypeHDPhoto) && !io->Aborting();
    }

    // The other program's decoding of the file, in the format given by its number, read back natively.
    void Decode(const QString& name, const char* code, TPVBitmap& bitmap)
    {
        const QString output = name + ".decoded.tif";
        ASSERT_EQ(RunTool("JxrDecApp", {"-i", Path(name), "-o", Path(output), "-c", code}).ExitCode, 0)
            << name.toStdString();
        ASSERT_TRUE(Load(output, bitmap)) << output.toStdString();
    }

    QTemporaryDir folder_;
};

// Every format that the other encoder's inputs allow: it takes no CMYK input at all (it refuses a CMYK TIFF, its own
// decoder's too), so CMYK files are those of our writer that its decoder reads, below.
TEST_F(HDPhotoFiles, TheOtherEncodersFilesReadWithTheirDecodersPixels)
{
    for (const Format& f : kFormats)
        for (const char* quality : {"1", "0.8"}) {
            if (f.Pixels == pvCMYK)
                continue;
            SCOPED_TRACE(std::string(f.Name) + " at " + quality);
            TPVBitmap source;
            FillPicture(source, f.Pixels, 37, 21);
            const QString input = QString("in-%1.%2").arg(f.Code).arg(f.Pixels == pv24RGB ? "bmp" : "tif");
            WriteInput(source, input);
            const QString file = QString("other-%1-%2.jxr").arg(f.Code).arg(quality);
            ASSERT_EQ(RunTool("JxrEncApp", {"-i", Path(input), "-o", Path(file), "-c", f.Code, "-q", quality}).ExitCode,
                      0);
            TPVBitmap theirs, ours;
            Decode(file, f.Code, theirs);
            ASSERT_TRUE(Load(file, ours));
            EXPECT_EQ(ours.GetPixelFormat(), f.Pixels);
            EXPECT_TRUE(SamePixels(ours, theirs));
            // (The other encoder takes a black-and-white TIFF the other way round; its decoder and we agree.)
            if (std::strcmp(quality, "1") == 0 && f.Pixels != pv1g) {
                EXPECT_TRUE(SamePixels(ours, source));
            }
            // Without the native format everything but black and white is 24-bit colour, of the same colours.
            TPVBitmap wide;
            ASSERT_TRUE(Load(file, wide, false));
            EXPECT_EQ(wide.GetPixelFormat(), f.Pixels == pv1g ? pv1g : pv24RGB);
            ours.SetPixelFormat(wide.GetPixelFormat());
            EXPECT_LE(PictureDifference(wide, ours), 1);
        }
}

// A format the library does not keep (24-bit RGB order here) comes through the codec's converter as 24-bit colour.
TEST_F(HDPhotoFiles, OtherFormatsAreReadThroughTheConverter)
{
    TPVBitmap source;
    FillPicture(source, pv24RGB, 33, 17);
    WriteInput(source, "rgb.tif");
    ASSERT_EQ(RunTool("JxrEncApp", {"-i", Path("rgb.tif"), "-o", Path("rgb.jxr"), "-c", "9"}).ExitCode, 0);
    TPVBitmap theirs, ours;
    Decode("rgb.jxr", "0", theirs);
    ASSERT_TRUE(Load("rgb.jxr", ours));
    EXPECT_EQ(ours.GetPixelFormat(), pv24RGB);
    EXPECT_TRUE(SamePixels(ours, theirs));
    EXPECT_TRUE(SamePixels(ours, source));
}

TEST_F(HDPhotoFiles, OurFilesDecodeInTheOtherDecoderToOurPixels)
{
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.Name);
        TPVBitmap source;
        // Wider and higher than a band of rows, and not whole macroblocks.
        FillPicture(source, f.Pixels, 150, 141);
        TPVIOParams params;
        params.HDPhotoLossless = true;
        const QString file = QString("ours-%1.wdp").arg(f.Code);
        ASSERT_TRUE(Save(source, file, &params));
        TPVBitmap theirs, ours;
        Decode(file, f.Code, theirs);
        EXPECT_TRUE(SamePixels(theirs, source));
        ASSERT_TRUE(Load(file, ours));
        EXPECT_TRUE(SamePixels(ours, source));
    }
}

// The codec keeps the inks of CMYK, the library their complements: written and read, the colours stay.
TEST_F(HDPhotoFiles, ACmykRoundTripKeepsItsColours)
{
    TPVBitmap cmyk;
    ASSERT_TRUE(cmyk.Allocate(16, 16, pvCMYK));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = cmyk.Scanline(y) + 4 * x;
            // Cyan ink on the left, none on the right; the library stores 255 - ink.
            p[0] = x < 8 ? 0 : 255;
            p[1] = p[2] = p[3] = 255;
        }
    TPVIOParams params;
    params.HDPhotoLossless = true;
    ASSERT_TRUE(Save(cmyk, "cmyk.wdp", &params));
    TPVBitmap back;
    ASSERT_TRUE(Load("cmyk.wdp", back));
    EXPECT_TRUE(SamePixels(back, cmyk));
    TPVBitmap colour;
    ASSERT_TRUE(Load("cmyk.wdp", colour, false));
    const TPVRGB cyan = colour.GetPixelAsRGB(2, 2), white = colour.GetPixelAsRGB(12, 2);
    EXPECT_LT(cyan.r, 40);
    EXPECT_GT(cyan.b, 200);
    EXPECT_GT(white.r, 215);
    EXPECT_GT(white.g, 215);
}

// A photograph-like picture: smooth gradients with some detail.
void FillPhoto(TPVBitmap& bitmap, int width, int height)
{
    ASSERT_TRUE(bitmap.Allocate(width, height, pv24RGB));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel24(x, y,
                              static_cast<std::uint32_t>(x * 255 / width) << 16 |
                                  static_cast<std::uint32_t>(y * 255 / height) << 8 |
                                  static_cast<std::uint32_t>(((x / 4 + y / 4) % 2) * 60 + 90));
}

TPVIOParams TaggedParams()
{
    TPVIOParams params;
    params.SetDpiX(150);
    params.SetDpiY(200);
    params.ImageDescription = "Harbour at dusk";
    params.Exif.HasData = true;
    params.Exif.Tags.insert(271, {tftAscii, QByteArray("Quorvane camera", 16)});
    params.Exif.Tags.insert(315, {tftAscii, QByteArray("A. Photographer", 16)});
    // The exposure time, 1/250 s, which goes into the EXIF directory.
    params.Exif.Tags.insert(33434, {tftRational, QByteArray("\x01\0\0\0\xFA\0\0\0", 8)});
    return params;
}

TEST_F(HDPhotoFiles, DefaultParametersAreLossyAndCarryTheResolutionAndTags)
{
    TPVBitmap photo;
    FillPhoto(photo, 96, 64);
    TPVIOParams params = TaggedParams();
    EXPECT_DOUBLE_EQ(params.HDPhotoQuality, 0.9);
    EXPECT_FALSE(params.HDPhotoLossless);
    ASSERT_TRUE(Save(photo, "default.hdp", &params));
    params.HDPhotoLossless = true;
    ASSERT_TRUE(Save(photo, "lossless.hdp", &params));
    EXPECT_LT(QFile(Path("default.hdp")).size(), QFile(Path("lossless.hdp")).size());

    TPVBitmap lossy, exact;
    TPVIOParams read;
    ASSERT_TRUE(Load("default.hdp", lossy, true, &read));
    ASSERT_TRUE(Load("lossless.hdp", exact));
    EXPECT_TRUE(SamePixels(exact, photo));
    EXPECT_FALSE(SamePixels(lossy, photo));
    EXPECT_LE(PictureDifference(lossy, photo, true), 3);

    EXPECT_EQ(read.FileType, kFileTypeHDPhoto);
    EXPECT_EQ(read.DpiX, 150);
    EXPECT_EQ(read.DpiY, 200);
    EXPECT_EQ(read.ImageDescription, "Harbour at dusk");
    EXPECT_EQ(read.Exif.Tags.value(271).Data, QByteArray("Quorvane camera", 16));
    EXPECT_EQ(read.Exif.Tags.value(315).Data, QByteArray("A. Photographer", 16));
    EXPECT_EQ(read.Exif.Tags.value(33434).Data, QByteArray("\x01\0\0\0\xFA\0\0\0", 8));
    EXPECT_EQ(read.Width, 96);
    EXPECT_EQ(read.OriginalHeight, 64);
    EXPECT_EQ(read.BitsPerSample, 8);
    EXPECT_EQ(read.SamplesPerPixel, 3);
}

TEST_F(HDPhotoFiles, ReadParamsTagsGivesTheTagsOfAWrittenFile)
{
    TPVBitmap photo;
    FillPhoto(photo, 40, 30);
    TPVIOParams params = TaggedParams();
    ASSERT_TRUE(Save(photo, "tags.wdp", &params));
    const QByteArray file = ReadFileBytes(Path("tags.wdp"));
    // Behind other bytes, as in a container, with the stream put back where it stood.
    const QByteArray held = QByteArray("prefix") + file;
    TPVMemStream stream(held.constData(), held.size());
    ASSERT_EQ(stream.Seek(6, SeekOrigin::Beginning), 6);
    TPVIOParams read;
    ASSERT_TRUE(ReadParamsTags(stream, read));
    EXPECT_EQ(stream.Position(), 6);
    EXPECT_EQ(read.ImageDescription, "Harbour at dusk");
    EXPECT_EQ(read.DpiX, 150);
    EXPECT_EQ(read.DpiY, 200);
    EXPECT_EQ(read.Exif.Tags.value(271).Data, QByteArray("Quorvane camera", 16));

    // A TIFF file's tags come the same way; anything else is refused and changes nothing.
    TPVBitmap tiffPicture;
    FillPhoto(tiffPicture, 8, 8);
    auto io = TPictavoIO::CreateForBitmap(tiffPicture);
    io->Params = params;
    ASSERT_TRUE(io->SaveToFile(Path("tags.tif")));
    const QByteArray tiff = ReadFileBytes(Path("tags.tif"));
    TPVMemStream tiffStream(tiff.constData(), tiff.size());
    TPVIOParams fromTiff;
    ASSERT_TRUE(ReadParamsTags(tiffStream, fromTiff));
    EXPECT_EQ(fromTiff.ImageDescription, "Harbour at dusk");
    EXPECT_EQ(fromTiff.DpiX, 150);
    for (const QByteArray& bad : {QByteArray("II\xBC\x02\x08\0\0\0", 8), QByteArray("GIF89a.........", 15),
                                  QByteArray("II*\0\xFF\xFF\0\0", 8), file.left(4)}) {
        TPVMemStream badStream(bad.constData(), bad.size());
        TPVIOParams untouched;
        untouched.ImageDescription = "kept";
        EXPECT_FALSE(ReadParamsTags(badStream, untouched));
        EXPECT_EQ(untouched.ImageDescription, "kept");
        EXPECT_EQ(badStream.Position(), 0);
    }
}

TEST_F(HDPhotoFiles, TheRegistryNamesCodeTwentyNine)
{
    ASSERT_TRUE(IsWICAvailable());
    const TPVFileFormatInfo* format = FindFileFormatByType(kFileTypeHDPhoto);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->Description, "Microsoft HD Photo");
    EXPECT_EQ(format->Extensions, "WDP;HDP;JXR");
    EXPECT_EQ(format->DefaultExtension, "hdp");
    for (const char* extension : {"wdp", "HDP", ".jxr"})
        EXPECT_EQ(FindFileFormat(extension), format) << extension;
    TPVIOParams params;
    params.FileType = kFileTypeHDPhoto;
    EXPECT_EQ(DescribeImageFormat(params), "Microsoft HD Photo (HDP)");

    TPVBitmap picture;
    FillPicture(picture, pv24RGB, 10, 10);
    ASSERT_TRUE(Save(picture, "one.jxr"));
    EXPECT_EQ(DetectFileFormat(Path("one.jxr")), kFileTypeHDPhoto);
    EXPECT_EQ(HDPhotoFrameCount(Path("one.jxr")), 1);
    EXPECT_EQ(GetFrameCount(Path("one.jxr")), 1);
    EXPECT_TRUE(IsKnownFileFormat("photo.wdp"));
    // Saving by the extension chooses the format.
    auto io = TPictavoIO::CreateForBitmap(picture);
    ASSERT_TRUE(io->SaveToFile(Path("by-name.wdp")));
    EXPECT_EQ(DetectFileFormat(Path("by-name.wdp")), kFileTypeHDPhoto);
    WriteFileBytes(Path("text.wdp"), "not a picture");
    EXPECT_EQ(HDPhotoFrameCount(Path("text.wdp")), 0);
    EXPECT_EQ(HDPhotoFrameCount(Path("missing.wdp")), 0);

    // The one frame is frame 0; the thumbnail of a file without one is the frame.
    TPVBitmap loaded;
    auto reader = TPictavoIO::CreateForBitmap(loaded);
    reader->Params.SetFrameIndex(1);
    EXPECT_FALSE(reader->LoadFromFile(Path("one.jxr")));
    EXPECT_TRUE(loaded.IsEmpty());
    reader->Params.SetFrameIndex(0);
    reader->Params.SetFrameThumbnail(true);
    ASSERT_TRUE(reader->LoadFromFile(Path("one.jxr")));
    EXPECT_EQ(loaded.GetWidth(), 10);
}

// The writer's options make files that the other decoder reads as we do: tiles, spatial order, the codec's own
// quantization, overlap and chroma format, and the coarser defaults of a low quality.
TEST_F(HDPhotoFiles, TheWritersOptionsMakeFilesThatBothDecodersRead)
{
    struct Case {
        const char* Name;
        void (*Set)(TPVWICWriter&);
        bool Exact;
    };
    const Case cases[] = {
        {"tiles",
         [](TPVWICWriter& w) {
             w.HorizontalTileSlices = w.VerticalTileSlices = 2;
             w.Lossless = true;
         },
         true},
        {"spatial",
         [](TPVWICWriter& w) {
             w.FrequencyOrder = false;
             w.Lossless = true;
         },
         true},
        {"codec options",
         [](TPVWICWriter& w) {
             w.UseCodecOptions = true;
             w.Quality = 20;
             w.Overlap = 0;
             w.Subsampling = 1;
         },
         false},
        {"low quality", [](TPVWICWriter& w) { w.ImageQuality = 0.2; }, false},
    };
    TPVBitmap photo;
    FillPhoto(photo, 100, 70);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString name = QString("%1.wdp").arg(c.Name).replace(' ', '-');
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        TPVDeviceStream stream(file);
        {
            TPVWICWriter writer;
            c.Set(writer);
            ASSERT_TRUE(writer.Open(stream, kFileTypeHDPhoto));
            ASSERT_TRUE(writer.WriteFrame(photo, nullptr));
            ASSERT_TRUE(writer.Close());
        }
        file.close();
        TPVBitmap theirs, ours;
        Decode(name, "0", theirs);
        ASSERT_TRUE(Load(name, ours));
        EXPECT_TRUE(SamePixels(ours, theirs));
        if (c.Exact)
            EXPECT_TRUE(SamePixels(ours, photo));
        else
            EXPECT_LE(PictureDifference(ours, photo, true), 12);
    }
}

// Formats the codec does not write go from a 24-bit copy; the picture itself is left as it was.
TEST_F(HDPhotoFiles, OtherFormatsAreWrittenFromATwentyFourBitCopy)
{
    TPVBitmap palette;
    ASSERT_TRUE(palette.Allocate(12, 9, pv8p));
    for (int i = 0; i < 256; ++i)
        palette.SetPaletteColor(i, static_cast<std::uint32_t>(i) << 16 | static_cast<std::uint32_t>(255 - i));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            palette.Scanline(y)[x] = static_cast<std::uint8_t>(x * 20 + y);
    TPVIOParams params;
    params.HDPhotoLossless = true;
    ASSERT_TRUE(Save(palette, "palette.wdp", &params));
    EXPECT_EQ(palette.GetPixelFormat(), pv8p);
    TPVBitmap back;
    ASSERT_TRUE(Load("palette.wdp", back));
    EXPECT_EQ(back.GetPixelFormat(), pv24RGB);
    EXPECT_EQ(PictureDifference(back, palette), 0);

    TPVBitmap grey;
    ASSERT_TRUE(grey.Allocate(5, 4, pv32f));
    ASSERT_TRUE(Save(grey, "float.wdp", &params));
}

// A frame that cannot be made fails the save instead of leaving an empty file said to be written.
TEST_F(HDPhotoFiles, AFrameThatCannotBeMadeFailsTheSave)
{
    TPVBitmap empty;
    std::atomic<bool> aborting{false};
    TPVProgressContext progress;
    progress.Aborting = &aborting;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    TPVDeviceStream stream(buffer);
    TPVIOParams params;
    EXPECT_FALSE(WriteHDPhoto(empty, stream, params, progress));
    EXPECT_TRUE(aborting.load());
    EXPECT_TRUE(bytes.isEmpty());

    TPVWICWriter writer;
    TPVBitmap picture;
    FillPicture(picture, pv8g, 4, 4);
    EXPECT_FALSE(writer.WriteFrame(picture, nullptr));  // not open
    EXPECT_FALSE(writer.Open(stream, kFileTypeTIFF));
    EXPECT_TRUE(writer.Open(stream, kFileTypeHDPhoto));
    EXPECT_TRUE(writer.WriteFrame(picture, nullptr));
    EXPECT_FALSE(writer.WriteFrame(picture, nullptr));  // one frame a file
    EXPECT_TRUE(writer.Close());
    EXPECT_FALSE(bytes.isEmpty());
}

TEST_F(HDPhotoFiles, DamagedAndOversizedFilesAreRefused)
{
    TPVBitmap picture;
    FillPhoto(picture, 64, 48);
    ASSERT_TRUE(Save(picture, "whole.wdp"));
    const QByteArray whole = ReadFileBytes(Path("whole.wdp"));
    for (const int kept : {4, 40, static_cast<int>(whole.size()) / 2}) {
        SCOPED_TRACE(kept);
        WriteFileBytes(Path("cut.wdp"), whole.left(kept));
        TPVBitmap loaded;
        auto io = TPictavoIO::CreateForBitmap(loaded);
        EXPECT_FALSE(io->LoadFromFile(Path("cut.wdp"), kFileTypeHDPhoto) && !loaded.IsEmpty() &&
                     SamePixels(loaded, picture));
    }
    // Larger than the settings let a file ask for: refused before a pixel is decoded, its parameters still read.
    Settings().MaxFilePixels = 1000;
    TPVBitmap loaded;
    auto io = TPictavoIO::CreateForBitmap(loaded);
    EXPECT_FALSE(io->LoadFromFile(Path("whole.wdp")));
    EXPECT_TRUE(io->Aborting());
    EXPECT_TRUE(loaded.IsEmpty());
    EXPECT_TRUE(io->ParamsFromFile(Path("whole.wdp")));
    EXPECT_EQ(io->Params.Width, 64);
}

}  // namespace
