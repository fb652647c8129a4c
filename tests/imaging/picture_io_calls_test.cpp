// The input/output component's named readers and writers, frame stepping, raster-image attachment and the calls around
// a load.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/picture_io.h"
#include "imaging/raster_image.h"
#include "imaging/stream.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Blocks of eight colours that line up with JPEG's blocks, so that lossy formats keep them nearly exact.
void FillBlocks(TPVBitmap& bitmap, int width, int height, int shift = 0)
{
    ASSERT_TRUE(bitmap.Allocate(width, height, pv24RGB));
    // The index grows by one for each 16-pixel block to the right or down, starting at shift:
    // pixel (40, 20) with shift 0 has index 2 + 1 = 3, green. The corner block shows the shift
    // itself: black for 0, white for 1, red for 2.
    const std::uint32_t colours[8] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0x20A0E0, 0xC04010};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel24(x, y, colours[(x / 16 + y / 16 + shift) % 8]);
}

// PNG goes through its named writer and other types through the general one, so a test that saves
// both kinds exercises both routes.
QByteArray SaveToBytes(TPictavoIO& io, int fileType)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(buffer);
    EXPECT_TRUE(fileType == kFileTypePNG ? io.SaveToStreamPNG(stream) : io.SaveToStreamFormat(stream, fileType));
    return bytes;
}

class PictureIOCalls : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return folder_.filePath(name); }
    QTemporaryDir folder_;
};

TEST_F(PictureIOCalls, NamedStreamFormsKeepAlphaAndReadTheirFormatOnly)
{
    TPVBitmap original;
    FillBlocks(original, 32, 16);
    // Alpha is x * 8, at most 31 * 8 = 248, so it fits a byte; column 3 gives the 24 expected
    // below.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            original.SetAlphaPixel(x, y, static_cast<std::uint8_t>(x * 8));
    auto writer = TPictavoIO::CreateForBitmap(original);
    const QByteArray png = SaveToBytes(*writer, kFileTypePNG);
    const QByteArray bmp = SaveToBytes(*writer, kFileTypeBMP);

    TPVBitmap loaded;
    // One reader serves all the streams below, so the second load has to replace the first
    // picture, and the refusals come after successful reads.
    auto reader = TPictavoIO::CreateForBitmap(loaded);
    TPVMemStream pngStream(png.constData(), png.size());
    ASSERT_TRUE(reader->LoadFromStreamPNG(pngStream));
    ASSERT_TRUE(loaded.HasAlphaChannel());
    EXPECT_EQ(loaded.GetAlphaPixel(3, 5), 24);
    EXPECT_EQ(loaded.GetPixelAsRGB(20, 2).r, original.GetPixelAsRGB(20, 2).r);

    // Each read gets a stream of its own, so none depends on where an earlier read left its
    // position.
    TPVMemStream bmpStream(bmp.constData(), bmp.size());
    ASSERT_TRUE(reader->LoadFromStreamBMP(bmpStream));
    EXPECT_EQ(loaded.GetWidth(), 32);
    // Each named reader refuses the other's file.
    TPVMemStream wrongPng(bmp.constData(), bmp.size());
    EXPECT_FALSE(reader->LoadFromStreamPNG(wrongPng));
    EXPECT_TRUE(reader->Aborting());
    TPVMemStream wrongBmp(png.constData(), png.size());
    EXPECT_FALSE(reader->LoadFromStreamBMP(wrongBmp));
}

TEST_F(PictureIOCalls, JpegReadTakesScaleAndDctMethodWhateverTheName)
{
    TPVBitmap original;
    FillBlocks(original, 160, 96);
    // The type is passed explicitly because .dat names no format, and the reads below then get no
    // help from the extension.
    ASSERT_TRUE(TPictavoIO::CreateForBitmap(original)->SaveToFile(Path("photo.dat"), kFileTypeJPEG));

    // Scales 1 to 4 divide the size by 1, 2, 4 and 8, while 0 picks the divisor from the size
    // asked for. With 160 by 96 and at least 33 by 20 wanted, 4 gives 40 by 24, whereas 8 would
    // give 20 by 12, too small. The fixed scale 4 is not held to that minimum and does give 20 by
    // 12.
    struct Case {
        int scale, dct, width, height, divisor;
    };
    for (const Case c : {Case{1, 0, 160, 96, 1}, Case{2, 1, 80, 48, 2}, Case{3, 2, 40, 24, 4}, Case{4, 0, 20, 12, 8},
                         Case{0, 0, 40, 24, 4}}) {
        // A new component for each case keeps JpegScaleUsed and the size parameters of one read
        // out of the next.
        TPictavoIO io;
        io.Params.JpegScale = c.scale;
        io.Params.JpegDCTMethod = c.dct;
        io.Params.Width = 33;  // the automatic scale keeps at least this size
        io.Params.Height = 20;
        ASSERT_TRUE(io.LoadFromFileJpeg(Path("photo.dat"))) << c.scale;
        EXPECT_EQ(io.AttachedBitmap().GetWidth(), c.width) << c.scale;
        EXPECT_EQ(io.AttachedBitmap().GetHeight(), c.height) << c.scale;
        EXPECT_EQ(io.Params.JpegScaleUsed, c.divisor) << c.scale;
        // The block at (1, 0) is white in every scale.
        EXPECT_GE(io.AttachedBitmap().GetPixelAsRGB(c.width * 24 / 160, c.height * 4 / 96).g, 240) << c.scale;
    }
    // Automatic detection would take the file too; the named reader takes nothing but JPEG.
    ASSERT_TRUE(TPictavoIO::CreateForBitmap(original)->SaveToFile(Path("flat.jpg"), kFileTypePNG));
    TPictavoIO io;
    EXPECT_FALSE(io.LoadFromFileJpeg(Path("flat.jpg")));
    EXPECT_TRUE(io.Aborting());
}

TEST_F(PictureIOCalls, SeekStepsThroughPagesAndStopsAtTheEnds)
{
    // Three pages, each starting its colour run elsewhere.
    for (int page = 0; page < 3; ++page) {
        TPVBitmap bitmap;
        FillBlocks(bitmap, 32, 32, page);
        auto io = TPictavoIO::CreateForBitmap(bitmap);
        // The first save creates the file and the next two add a page to it. The page number is
        // also the colour shift, so the corner pixel identifies the page.
        io->Params.TIFFAppend = page > 0;
        ASSERT_TRUE(io->SaveToFile(Path("pages.tif")));
    }
    TPictavoIO io;
    int finished = 0;
    // The component is not asynchronous here, so the handler runs inside each call and a plain
    // counter is enough.
    io.OnFinishWork = [&](TPictavoIO* sender) {
        EXPECT_EQ(sender, &io);
        ++finished;
    };
    ASSERT_TRUE(io.LoadFromFile(Path("pages.tif")));
    const auto page = [&] {
        const TPVRGB p = io.AttachedBitmap().GetPixelAsRGB(0, 0);
        return p.r == 0 && p.g == 0 ? 0 : p.g == 255 && p.b == 255 ? 1 : 2;  // black, white, red
    };
    // Position 0 is the first page, 1 the previous, 2 the next and 3 the last. Starting from page
    // 0, the steps lead to 1, 2, 2 (nothing after the last), 1, 0, 0 (nothing before the first)
    // and 2.
    struct Step {
        int position, index;
    };
    for (const Step s : {Step{2, 1}, Step{2, 2}, Step{2, 2}, Step{1, 1}, Step{0, 0}, Step{1, 0}, Step{3, 2}}) {
        ASSERT_TRUE(io.Seek(s.position)) << s.position;
        EXPECT_EQ(io.Params.FrameIndex, s.index) << s.position;
        EXPECT_EQ(page(), s.index) << s.position;
    }
    // One load and seven steps; a step that stays on the same page counts as finished work as
    // well.
    EXPECT_EQ(finished, 8);

    EXPECT_FALSE(io.Seek(2, Path("missing.tif")));
    EXPECT_TRUE(io.Aborting());
    // 7 names no position and is refused, yet it reaches the handler just as the missing file
    // does.
    EXPECT_FALSE(io.Seek(7));
    EXPECT_EQ(finished, 10);  // failures end the work too
}

TEST_F(PictureIOCalls, RasterImageHoldsWhatIsLoadedAndSaved)
{
    TPVBitmap original;
    FillBlocks(original, 48, 20);
    ASSERT_TRUE(TPictavoIO::CreateForBitmap(original)->SaveToFile(Path("in.png")));

    RasterImage raster;
    auto io = TPictavoIO::CreateForTBitmap(raster);
    EXPECT_EQ(io->GetVclBitmap(), &raster);
    ASSERT_TRUE(io->LoadFromFile(Path("in.png")));
    EXPECT_EQ(io->GetVclBitmap(), &raster);
    ASSERT_EQ(raster.Width(), 48);
    ASSERT_EQ(raster.Height(), 20);
    ASSERT_EQ(raster.Bits(), 24);
    // The raster image's own rows hold the picture: red at the third block.
    const std::uint8_t* red = raster.Row(2) + 3 * 32;
    // A row's bytes run blue, green, red. The pointer stands at x = 32, three bytes a pixel, so
    // offset 2 is the red of a 0xFF0000 pixel.
    EXPECT_EQ(red[2], 255);
    EXPECT_EQ(red[1], 0);

    // What is drawn on the raster image is what a save writes.
    raster.Image().fill(QColor(10, 200, 30));
    // The fill went to the raster image behind the component's back, so this save must take its
    // pixels from there and not from what was loaded.
    ASSERT_TRUE(io->SaveToFile(Path("out.png")));
    TPictavoIO reader;
    ASSERT_TRUE(reader.LoadFromFile(Path("out.png")));
    const TPVRGB p = reader.AttachedBitmap().GetPixelAsRGB(40, 10);
    EXPECT_EQ(p.r, 10);
    EXPECT_EQ(p.g, 200);
    EXPECT_EQ(p.b, 30);

    // A plain picture attached afterwards leaves the raster image alone.
    TPVBitmap plain;
    io->SetAttachedBitmap(&plain);
    EXPECT_EQ(io->GetVclBitmap(), nullptr);
}

TEST_F(PictureIOCalls, NativePixelFormatKeepsGrey)
{
    // Grey levels run from 0 to 160 in steps of 20, so column 4 reads as 80 in both runs below; it
    // is the bitmap's pixel format that tells them apart.
    TPVBitmap grey(9, 5, pv8g);
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 5; ++y)
            grey.SetPixel8(x, y, static_cast<std::uint8_t>(x * 20));
    ASSERT_TRUE(grey.SaveToFile(Path("g.png")));
    for (const bool native : {false, true}) {
        TPictavoIO io;
        io.SetNativePixelFormat(native);
        EXPECT_EQ(io.Params.NativePixelFormat, native);
        ASSERT_TRUE(io.LoadFromFile(Path("g.png")));
        EXPECT_EQ(io.AttachedBitmap().GetPixelFormat(), native ? pv8g : pv24RGB);
        EXPECT_EQ(io.AttachedBitmap().GetPixelAsRGB(4, 2).g, 80);
    }
}

TEST_F(PictureIOCalls, AutoAdjustDpiSquaresTheResolutionAfterALoad)
{
    TPVBitmap original;
    FillBlocks(original, 64, 32);
    {
        auto writer = TPictavoIO::CreateForBitmap(original);
        // With 200 dots per inch across and 100 down, each pixel is twice as tall as it is wide.
        // Adjusting keeps the width and doubles the height from 32 to 64, after which both
        // resolutions are 200.
        writer->Params.SetDpiX(200);
        writer->Params.SetDpiY(100);
        ASSERT_TRUE(writer->SaveToFile(Path("wide.png")));
    }
    struct Case {
        bool adjust, filtered;
        int height, dpiY;
    };
    for (const Case c : {Case{false, false, 32, 100}, Case{true, false, 64, 200}, Case{true, true, 64, 200}}) {
        TPictavoIO io;
        io.AutoAdjustDPI = c.adjust;
        io.FilteredAdjustDPI = c.filtered;
        ASSERT_TRUE(io.LoadFromFile(Path("wide.png")));
        EXPECT_EQ(io.AttachedBitmap().GetWidth(), 64);
        EXPECT_EQ(io.AttachedBitmap().GetHeight(), c.height);
        EXPECT_EQ(io.Params.DpiX, 200);
        EXPECT_EQ(io.Params.DpiY, c.dpiY);
        // Each source row is doubled: row 40 of the result is row 20 of the file (the block at 16..31).
        const int row = c.adjust ? 40 : 20;
        // Column 8 and the chosen row lie well inside a block, away from its colour edges, so
        // filtering between neighbouring rows still gives the plain block colour.
        EXPECT_EQ(io.AttachedBitmap().GetPixelAsRGB(8, row).r, original.GetPixelAsRGB(8, 20).r) << c.filtered;
    }
}

}  // namespace
