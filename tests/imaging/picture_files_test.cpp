// Picture files: round trips through the library's own writers and readers, files written by other programs' tools
// read back, our files read by those tools, and the failures a save or load must report.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"
#include "imaging/stream.h"
#include "tools_and_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using namespace tools_and_files;

// A picture of eight colours in squares that line up with JPEG's blocks, so that a palette format keeps it exactly and
// JPEG's colour subsampling has no edge to blur.
void FillBands(TPVBitmap& bitmap, int width, int height)
{
    // A fatal assertion in a helper returns from the helper only, so the test that called it runs
    // on with an empty bitmap, though it is already marked as failed.
    ASSERT_TRUE(bitmap.Allocate(width, height, pv24RGB));
    const std::uint32_t colours[8] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0x20A0E0, 0xC04010};
    // The colour depends on the square, not the pixel: x = 35, y = 20 gives 2 + 1 = 3, green.
    // Small pictures use few of the eight colours, and one within 16 by 16 is all black.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel24(x, y, colours[(x / 16 + y / 16) % 8]);
}

// googletest builds a new fixture for each test, so every test gets an empty folder of its own and
// may reuse file names. The folder is deleted with the fixture.
class PictureFiles : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return folder_.filePath(name); }
    QTemporaryDir folder_;
};

TEST_F(PictureFiles, RoundTripThroughEachFormat)
{
    TPVBitmap original;
    // 37 by 23 is no multiple of 8 or 16, so the last blocks are partly filled, and a 24-bit row
    // of 111 bytes needs padding in a BMP.
    FillBands(original, 37, 23);
    const struct {
        const char* name;
        int fileType;
        int tolerance;
    } cases[] = {{"a.jpg", kFileTypeJPEG, 6},
                 {"a.png", kFileTypePNG, 0},
                 {"a.bmp", kFileTypeBMP, 0},
                 {"a.gif", kFileTypeGIF, 0},
                 {"a.tif", kFileTypeTIFF, 0}};
    for (const auto& [name, fileType, tolerance] : cases) {
        ASSERT_TRUE(original.SaveToFile(Path(name))) << name;
        TPVBitmap loaded;
        // Left at its defaults, params asks for no particular layout, and the load writes into it
        // what it found, FileType among the rest. Even the GIF, a palette format, then comes back
        // as pv24RGB.
        TPVIOParams params;
        ASSERT_TRUE(loaded.LoadFromFile(Path(name), &params)) << name;
        EXPECT_EQ(params.FileType, fileType) << name;
        EXPECT_EQ(loaded.GetPixelFormat(), pv24RGB) << name;
        EXPECT_LE(PictureDifference(original, loaded, fileType == kFileTypeJPEG), tolerance) << name;
        EXPECT_EQ(DetectFileFormat(Path(name)), fileType) << name;
    }
}

TEST_F(PictureFiles, KeepsGreyAlphaAndPalettesInTheirOwnFormats)
{
    TPVBitmap grey(19, 7, pv8g);
    // The largest value is 18 * 13 + 6 = 240, so the ramp never wraps around in its byte.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 19; ++x)
            grey.SetPixel8(x, y, static_cast<std::uint8_t>(x * 13 + y));
    for (const char* name : {"g.png", "g.tif", "g.jpg", "g.bmp"}) {
        ASSERT_TRUE(grey.SaveToFile(Path(name))) << name;
        TPictavoIO io;
        // Reads the description without loading a picture. All four files must say one sample of
        // eight bits, also the BMP, whose pixels come back below as palette indices.
        ASSERT_TRUE(io.ParamsFromFile(Path(name))) << name;
        EXPECT_EQ(io.Params.SamplesPerPixel, 1) << name;
        EXPECT_EQ(io.Params.BitsPerSample, 8) << name;
        TPVBitmap loaded;
        TPVIOParams params;
        // Without this flag the load may convert the pixels, and the check of the pixel format
        // would say nothing about what the file holds.
        params.NativePixelFormat = true;
        ASSERT_TRUE(loaded.LoadFromFile(Path(name), &params)) << name;
        // An 8-bit BMP stores indices into a colour table, so grey returns as pv8p. The difference
        // must still be 0, which means that the table has to lead back to the same greys.
        EXPECT_EQ(loaded.GetPixelFormat(), std::string(name) == "g.bmp" ? pv8p : pv8g) << name;
        EXPECT_LE(PictureDifference(grey, loaded), std::string(name) == "g.jpg" ? 8 : 0) << name;
    }

    TPVBitmap clear;
    FillBands(clear, 16, 9);
    // Alpha is 0 or 255 and nothing between, because a GIF can only mark a pixel as transparent or
    // not. The edge is at x = 8, and the two pixels read back, x = 2 and x = 12, lie on either
    // side of it.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 16; ++x)
            clear.SetAlphaPixel(x, y, x < 8 ? 0 : 255);
    for (const char* name : {"t.png", "t.tif", "t.gif"}) {
        ASSERT_TRUE(clear.SaveToFile(Path(name))) << name;
        TPVBitmap loaded;
        ASSERT_TRUE(loaded.LoadFromFile(Path(name))) << name;
        ASSERT_TRUE(loaded.HasAlphaChannel()) << name;
        EXPECT_EQ(loaded.GetAlphaPixel(2, 4), 0) << name;
        EXPECT_EQ(loaded.GetAlphaPixel(12, 4), 255) << name;
        // A GIF spends a palette entry on transparency, so the colour under a clear pixel need not
        // survive. For t.gif any difference passes, and only the alpha checks above count.
        EXPECT_EQ(PictureDifference(clear, loaded) == 0 || std::string(name) == "t.gif", true) << name;
    }
}

TEST_F(PictureFiles, ReadsWhatOtherToolsWrite)
{
    // A plain PPM, the input that the JPEG and TIFF tools take.
    TPVBitmap original;
    FillBands(original, 40, 30);
    // The header is 3 + 6 + 4 = 13 bytes long, the number skipped when the output of djpeg is read
    // further down. Another picture size can change that length.
    QByteArray ppm = "P6\n40 30\n255\n";
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const TPVRGB p = original.GetPixelAsRGB(x, y);
            ppm.append(char(p.r)).append(char(p.g)).append(char(p.b));
        }
    QFile file(Path("in.ppm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ppm);
    // The file is closed before cjpeg starts, as bytes still in QFile's buffer would be missing
    // from what the tool reads.
    file.close();

    ASSERT_EQ(RunTool("cjpeg", {"-quality", "95", "-progressive", "-outfile", Path("c.jpg"), Path("in.ppm")},
                      {.MergeErrors = true})
                  .ExitCode,
              0);
    TPVBitmap jpeg;
    TPVIOParams params;
    ASSERT_TRUE(jpeg.LoadFromFile(Path("c.jpg"), &params));
    EXPECT_TRUE(params.JpegProgressive);
    // The same decoder behind djpeg gives the same pixels.
    ASSERT_EQ(RunTool("djpeg", {"-pnm", "-outfile", Path("c.ppm"), Path("c.jpg")}).ExitCode, 0);
    QFile decoded(Path("c.ppm"));
    ASSERT_TRUE(decoded.open(QIODevice::ReadOnly));
    // djpeg writes the same 13-byte header as the one built above, and after it come three bytes a
    // pixel without row padding. The size check that follows would catch a header of another
    // length.
    const QByteArray pixels = decoded.readAll().mid(13);
    ASSERT_EQ(pixels.size(), 40 * 30 * 3);
    int most = 0;
    for (int i = 0; i < pixels.size(); ++i) {
        // A row takes 40 * 3 = 120 bytes. Byte 125 is thus in row 125 / 120 = 1, column 125 / 3 %
        // 40 = 1, and 125 % 3 = 2 makes it the blue one.
        const TPVRGB p = jpeg.GetPixelAsRGB(i / 3 % 40, i / 120);
        const int ours = i % 3 == 0 ? p.r : i % 3 == 1 ? p.g : p.b;
        // The cast matters where char is signed: a byte of 200 would otherwise count as -56 and
        // give a false difference.
        most = std::max(most, std::abs(ours - static_cast<std::uint8_t>(pixels[i])));
    }
    EXPECT_EQ(most, 0);

    // A quarter-size read and the automatic scale that keeps at least the wanted size.
    TPVIOParams quarter;
    // JpegScale is a code and not the divisor: 3 stands for a quarter, which JpegScaleUsed reports
    // as 4. The width becomes 40 / 4 = 10, while OriginalWidth keeps the size stored in the file.
    quarter.JpegScale = 3;
    ASSERT_TRUE(jpeg.LoadFromFile(Path("c.jpg"), &quarter));
    EXPECT_EQ(jpeg.GetWidth(), 10);
    EXPECT_EQ(quarter.JpegScaleUsed, 4);
    EXPECT_EQ(quarter.OriginalWidth, 40);
    TPVIOParams automatic;
    // Zero lets the reader choose from the wanted size. Half of 40 by 30 is 20 by 15, which still
    // covers 15 by 10; a quarter would be only 10 wide, so the divisor must be 2.
    automatic.JpegScale = 0;
    automatic.Width = 15;
    automatic.Height = 10;
    ASSERT_TRUE(jpeg.LoadFromFile(Path("c.jpg"), &automatic));
    EXPECT_EQ(automatic.JpegScaleUsed, 2);
    EXPECT_EQ(jpeg.GetHeight(), 15);

    // libtiff's tools: an LZW file, a tiled one, and three pages in one file.
    ASSERT_TRUE(original.SaveToFile(Path("plain.tif")));
    ASSERT_EQ(RunTool("tiffcp", {"-c", "lzw", Path("plain.tif"), Path("lzw.tif")}).ExitCode, 0);
    // Tiles of 16 by 16 do not divide 40 by 30. The picture needs three across and two down, and
    // the reader has to cut off what hangs over the right and bottom edges.
    ASSERT_EQ(RunTool("tiffcp", {"-t", "-w", "16", "-l", "16", Path("plain.tif"), Path("tiled.tif")}).ExitCode, 0);
    for (const char* name : {"lzw.tif", "tiled.tif"}) {
        TPVBitmap tiff;
        ASSERT_TRUE(tiff.LoadFromFile(Path(name))) << name;
        EXPECT_EQ(PictureDifference(original, tiff), 0) << name;
    }
    TPVBitmap grey(5, 4, pv8g);
    grey.Fill(100);
    ASSERT_TRUE(grey.SaveToFile(Path("grey.tif")));
    // tiffcp appends its inputs in the order given and takes the last name as the output. The
    // small grey picture in the middle makes page 1 easy to tell from its neighbours.
    ASSERT_EQ(RunTool("tiffcp", {Path("plain.tif"), Path("grey.tif"), Path("lzw.tif"), Path("pages.tif")},
                      {.MergeErrors = true})
                  .ExitCode,
              0);
    EXPECT_EQ(GetFrameCount(Path("pages.tif")), 3);
    TPVIOParams second;
    second.SetFrameIndex(1);
    TPVBitmap page;
    ASSERT_TRUE(page.LoadFromFile(Path("pages.tif"), &second));
    EXPECT_EQ(page.GetWidth(), 5);
    EXPECT_EQ(page.GetPixelAsRGB(1, 1), (TPVRGB{100, 100, 100}));
    // Frame indices start at 0, so 3 is one past the last of the three pages. The load must fail
    // rather than fall back on another page.
    second.SetFrameIndex(3);
    EXPECT_FALSE(page.LoadFromFile(Path("pages.tif"), &second));

    // pngcrush rewrites our PNG with other filters; the pixels stay.
    ASSERT_TRUE(original.SaveToFile(Path("ours.png")));
    // With -brute the tool tries many combinations of filter and compression settings, so the rows
    // may use filters that our writer did not choose.
    ASSERT_EQ(RunTool("pngcrush", {"-q", "-brute", Path("ours.png"), Path("crushed.png")}).ExitCode, 0);
    TPVBitmap png;
    ASSERT_TRUE(png.LoadFromFile(Path("crushed.png")));
    EXPECT_EQ(PictureDifference(original, png), 0);
}

TEST_F(PictureFiles, OtherToolsReadOurFiles)
{
    TPVBitmap original;
    FillBands(original, 40, 30);
    ASSERT_TRUE(original.SaveToFile(Path("ours.jpg")));
    const ToolRun djpeg =
        RunTool("djpeg", {"-pnm", "-outfile", Path("back.ppm"), Path("ours.jpg")}, {.MergeErrors = true});
    EXPECT_EQ(djpeg.ExitCode, 0) << djpeg.Out.toStdString();
    QFile back(Path("back.ppm"));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    // Only the header is compared, which shows that djpeg decoded the file and found its size. The
    // pixels are not looked at here.
    EXPECT_TRUE(back.readAll().startsWith("P6\n40 30\n255\n"));

    TPVIOParams params;
    params.TIFFCompression = 5;
    params.DpiX = params.DpiY = 150;
    ASSERT_TRUE(original.SaveToFile(Path("ours.tif"), &params));
    // With this flag the next save adds a page to the file instead of replacing it. The same
    // params serve both saves, so the grey page also gets compression 5 and 150 dpi, and only its
    // sample layout is set anew.
    params.TIFFAppend = true;
    TPVBitmap grey(8, 8, pv8g);
    grey.Fill(7);
    params.BitsPerSample = 8;
    params.SamplesPerPixel = 1;
    ASSERT_TRUE(grey.SaveToFile(Path("ours.tif"), &params));
    const ToolRun info = RunTool("tiffinfo", {Path("ours.tif")}, {.MergeErrors = true});
    ASSERT_EQ(info.ExitCode, 0) << info.Out.toStdString();
    const QString text = QString::fromLatin1(info.Out);
    // tiffinfo prints one such heading for each page, so the count tells whether the append kept
    // the first page. The contains checks below search the whole report and do not say which page
    // matched.
    EXPECT_EQ(text.count("TIFF Directory at offset"), 2) << text.toStdString();
    EXPECT_TRUE(text.contains("Image Width: 40 Image Length: 30")) << text.toStdString();
    EXPECT_TRUE(text.contains("Compression Scheme: LZW")) << text.toStdString();
    EXPECT_TRUE(text.contains("Resolution: 150, 150 pixels/inch")) << text.toStdString();
    // The first page has three samples a pixel, so only the appended grey page can give this line.
    EXPECT_TRUE(text.contains("Samples/Pixel: 1")) << text.toStdString();
    EXPECT_EQ(GetFrameCount(Path("ours.tif")), 2);

    ASSERT_TRUE(original.SaveToFile(Path("ours.png")));
    // With -n pngcrush reads the file without writing a new one, so no output name is given and
    // the exit code is the whole result.
    EXPECT_EQ(RunTool("pngcrush", {"-q", "-n", Path("ours.png")}).ExitCode, 0);
}

// Two frames made with giflib itself: the second smaller, offset, interlaced, with a delay and a transparent entry.
QByteArray TwoFrameGif()
{
    QByteArray bytes;
    int error = 0;
    // giflib hands every piece of output to the callback, which finds the byte array through
    // UserData. It must return the number of bytes taken, since giflib treats any other number as
    // a failed write.
    GifFileType* gif = EGifOpen(
        &bytes,
        [](GifFileType* g, const GifByteType* data, int length) {
            static_cast<QByteArray*>(g->UserData)->append(reinterpret_cast<const char*>(data), length);
            return length;
        },
        &error);
    // The count must be a power of two, or GifMakeMapObject returns null. Both frames use this one
    // table, as neither passes a local map.
    GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // Selects GIF89a, the version that has graphics control extensions. It has to come before the
    // screen descriptor, because that call writes the version into the header.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 10, 8, 2, 0, map);
    // giflib keeps a copy of the map for the file, so ours can be freed as soon as the descriptor
    // is written.
    GifFreeMapObject(map);
    std::vector<GifPixelType> line(10, 1);
    // The first frame fills the 10 by 8 screen with entry 1, red. It has no control block, hence
    // no delay and no transparent entry.
    EGifPutImageDesc(gif, 0, 0, 10, 8, false, nullptr);
    for (int y = 0; y < 8; ++y)
        EGifPutLine(gif, line.data(), 10);
    GraphicsControlBlock gcb{};
    // GIF counts delays in hundredths of a second, so 25 is the 250 milliseconds that
    // GetFrameDelay must return.
    gcb.DelayTime = 25;
    gcb.TransparentColor = 3;
    GifByteType extension[4];
    EGifGCBToExtension(&gcb, extension);
    // A control block applies to the image that follows it, so it must be written before the
    // second descriptor and after the first frame's lines.
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
    // The frame covers columns 2 to 5 and rows 3 to 6 of the screen.
    EGifPutImageDesc(gif, 2, 3, 4, 4, true, nullptr);
    // An interlaced image is stored in passes, for four rows in the order 0, 2, 1, 3, and giflib
    // writes lines as they are handed over. With all rows alike the order makes no difference to
    // the picture.
    const GifPixelType rows[4][4] = {{2, 2, 3, 3}, {2, 2, 3, 3}, {2, 2, 3, 3}, {2, 2, 3, 3}};
    for (int y = 0; y < 4; ++y)
        EGifPutLine(gif, const_cast<GifPixelType*>(rows[y]), 4);
    // Closing writes the trailer and frees gif, so the bytes are complete only after this call.
    EGifCloseFile(gif, &error);
    return bytes;
}

TEST_F(PictureFiles, ReadsTheFrameAskedForOfAGif)
{
    QFile file(Path("two.gif"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(TwoFrameGif());
    file.close();
    EXPECT_EQ(GetFrameCount(Path("two.gif")), 2);

    TPVBitmap frame;
    TPVIOParams params;
    params.SetFrameIndex(1);
    ASSERT_TRUE(frame.LoadFromFile(Path("two.gif"), &params));
    EXPECT_EQ(params.FrameCount, 2);
    EXPECT_EQ(params.GetFrameDelay(), 250);
    EXPECT_EQ(params.GifTransparentIndex, 3);
    EXPECT_TRUE(params.GifInterlaced);
    // The frame is 4 wide, but the picture has the width of the whole screen. The frame sits at
    // its offset, and the rest is transparent instead of showing the first frame's red.
    EXPECT_EQ(frame.GetWidth(), 10);
    EXPECT_EQ(frame.GetPixelAsRGB(2, 3), (TPVRGB{0, 255, 0}));
    ASSERT_TRUE(frame.HasAlphaChannel());
    EXPECT_EQ(frame.GetAlphaPixel(2, 3), 255);
    // Column 4 of the screen is column 2 of the frame, where the row {2, 2, 3, 3} has entry 3.
    EXPECT_EQ(frame.GetAlphaPixel(4, 3), 0);  // the transparent entry
    EXPECT_EQ(frame.GetAlphaPixel(0, 0), 0);  // outside the frame

    // The bitmap and params still hold the second frame. The reload must drop the alpha channel
    // and not just overwrite the pixels.
    params.SetFrameIndex(0);
    ASSERT_TRUE(frame.LoadFromFile(Path("two.gif"), &params));
    EXPECT_FALSE(frame.HasAlphaChannel());
    // TPVRGB lists blue first, so {0, 0, 255} is the red of entry 1.
    EXPECT_EQ(frame.GetPixelAsRGB(4, 3), (TPVRGB{0, 0, 255}));
    params.SetFrameIndex(2);
    EXPECT_FALSE(frame.LoadFromFile(Path("two.gif"), &params));
}

TEST_F(PictureFiles, AShortWriteFailsTheSave)
{
    TPVBitmap picture;
    FillBands(picture, 300, 200);
    for (const int fileType : {kFileTypeJPEG, kFileTypePNG, kFileTypeBMP, kFileTypeGIF, kFileTypeTIFF}) {
        const auto io = TPictavoIO::CreateForBitmap(picture);
        // /dev/full is a Linux device that can be opened for writing, but each write to it fails
        // as if the disk were full. Every writer has to notice this and report it through both the
        // result and Aborting.
        EXPECT_FALSE(io->SaveToFile("/dev/full", fileType)) << fileType;
        EXPECT_TRUE(io->Aborting()) << fileType;
    }
}

// A save that fails part way, here at a file-size limit, leaves the picture that was there and no second file.
TEST_F(PictureFiles, AFailedSaveLeavesTheOldFile)
{
    TPVBitmap picture;
    // At three bytes a pixel the BMP takes 600 * 400 * 3 = 720000 bytes, far above the limit of
    // 65536, so the save breaks off after part of the data is written.
    FillBands(picture, 600, 400);
    const QString target = Path("kept.bmp");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the picture that was there");
    }
    const auto io = TPictavoIO::CreateForBitmap(picture);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Only the soft limit is lowered. The hard limit stays as it was, because a process without
    // privileges could not raise it again afterwards.
    const rlimit small{64 * 1024, limit.rlim_max};
    // By default SIGXFSZ ends the process when a write passes the limit. Once it is ignored, the
    // write returns an error instead, which is what the save has to handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later. An assertion here could leave the test with the limit
    // still in force, and it holds for the whole process, so later tests would fail as well.
    const bool saved = io->SaveToFile(target, kFileTypeBMP);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(io->Aborting());
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the picture that was there");
    // The listing also shows that nothing half-written stays behind under another name.
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), QStringList{"kept.bmp"});

    // The same io is used again although it was aborting, so a new save has to clear that state
    // first.
    ASSERT_TRUE(io->SaveToFile(target, kFileTypeBMP)) << "without the limit the save replaces it";
    TPVBitmap back;
    ASSERT_TRUE(back.LoadFromFile(target, nullptr));
    EXPECT_EQ(back.GetWidth(), 600);
}

TEST_F(PictureFiles, DamagedFilesFailTheLoadAndLeaveNoPicture)
{
    TPVBitmap original;
    FillBands(original, 64, 48);
    for (const char* name : {"d.jpg", "d.png", "d.gif", "d.tif", "d.bmp"}) {
        ASSERT_TRUE(original.SaveToFile(Path(name)));
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Half the file keeps the header and the start of the data, so the reader recognises the
        // format and fails only further on. The bitmap must end up empty, not partly decoded.
        ASSERT_TRUE(file.resize(file.size() / 2));
        file.close();
        TPVBitmap loaded;
        const auto io = TPictavoIO::CreateForBitmap(loaded);
        EXPECT_FALSE(io->LoadFromFile(Path(name))) << name;
        EXPECT_TRUE(io->Aborting()) << name;
        EXPECT_TRUE(loaded.IsEmpty()) << name;
    }
    // Both loads below fail, so this bitmap stays empty and serves as the empty picture whose save
    // is refused at the end.
    TPVBitmap loaded;
    EXPECT_FALSE(loaded.LoadFromFile(Path("missing.png")));
    EXPECT_FALSE(loaded.LoadFromFile(Path("d.xyz")));
    EXPECT_FALSE(original.SaveToFile(Path("out.xyz")));
    // An empty picture is refused before the file it would replace is touched.
    ASSERT_TRUE(original.SaveToFile(Path("kept.png")));
    const qint64 size = QFileInfo(Path("kept.png")).size();
    EXPECT_FALSE(loaded.SaveToFile(Path("kept.png")));
    EXPECT_EQ(QFileInfo(Path("kept.png")).size(), size);
}

TEST_F(PictureFiles, LoadsFromStreamsByContentAndOnSeveralThreads)
{
    TPVBitmap original;
    FillBands(original, 120, 80);
    std::vector<QByteArray> files;
    // The order counts further down: index 0 must stay the JPEG and index 2 the BMP.
    for (const int fileType : {kFileTypeJPEG, kFileTypePNG, kFileTypeBMP, kFileTypeGIF, kFileTypeTIFF}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TPVDeviceStream stream(buffer);
        ASSERT_TRUE(TPictavoIO::CreateForBitmap(original)->SaveToStreamFormat(stream, fileType)) << fileType;
        files.push_back(bytes);
    }
    // Each reader reads its own format only: the BMP reader, which stands on Qt's, takes no other file for one.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i == 2)
            continue;
        TPVBitmap other;
        TPVMemStream stream(files[i].constData(), files[i].size());
        EXPECT_FALSE(TPictavoIO::CreateForBitmap(other)->LoadFromStreamFormat(stream, kFileTypeBMP)) << i;
    }
    // Calling it here means that no thread can be the one that builds the registry while others
    // look at it.
    FileFormats();  // the registry is made before the threads read it
    // JPEG changes the pixels, so the threads' JPEG results are compared with this decode made on
    // one thread. The lossless formats are compared with the original.
    TPVBitmap jpeg;
    TPVMemStream first(files[0].constData(), files[0].size());
    ASSERT_TRUE(TPictavoIO::CreateForBitmap(jpeg)->LoadFromStream(first));
    // Five files four times over make 20 threads. Each starts at -1, so a failed load shows up in
    // the final check, which wants 0. Every thread writes only its own element and the vector is
    // not resized, so no lock is needed.
    std::vector<int> differences(files.size() * 4, -1);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < differences.size(); ++i)
        threads.emplace_back([&, i] {
            const QByteArray& bytes = files[i % files.size()];
            TPVMemStream stream(bytes.constData(), bytes.size());
            TPVBitmap loaded;
            if (TPictavoIO::CreateForBitmap(loaded)->LoadFromStream(stream))
                differences[i] = PictureDifference(i % files.size() == 0 ? jpeg : original, loaded);
        });
    for (auto& thread : threads)
        thread.join();
    // The results may be read only after all threads are joined. Checking them here also keeps the
    // assertions on the test's own thread.
    for (std::size_t i = 0; i < differences.size(); ++i)
        EXPECT_EQ(differences[i], 0) << i;
}

TEST(FileFormatRegistry, AnswersByExtensionAndContent)
{
    const auto& formats = FileFormats();
    ASSERT_FALSE(formats.empty());
    EXPECT_EQ(formats[0].Description, "TIFF Bitmap");
    EXPECT_EQ(formats[0].Extensions, "TIF;TIFF;FAX;G3N;G3F;XIF");
    EXPECT_EQ(formats[0].Extension(5), "XIF");
    // The list has six extensions, 0 to 5. An index past the end gives an empty string and not an
    // error.
    EXPECT_EQ(formats[0].Extension(6), "");
    const struct {
        const char* extension;
        int fileType;
    } cases[] = {{".JPEG", kFileTypeJPEG}, {"jif", kFileTypeJPEG}, {"g3f", kFileTypeTIFF},     {"Png", kFileTypePNG},
                 {"rle", kFileTypeBMP},    {"gif", kFileTypeGIF},  {"nef", kFileTypeCameraRAW}};
    // The lookup has to ignore case and accept a leading dot, as ".JPEG" and "Png" show.
    for (const auto& [extension, fileType] : cases) {
        const TPVFileFormatInfo* found = FindFileFormat(extension);
        ASSERT_NE(found, nullptr) << extension;
        EXPECT_EQ(found->FileType, fileType) << extension;
    }
    EXPECT_EQ(FindFileFormat("xyz"), nullptr);
    EXPECT_TRUE(FileMatchesFormat("a/b.Jpe", kFileTypeJPEG));
    EXPECT_FALSE(FileMatchesFormat("a/b.jpg", 4096));
    EXPECT_TRUE(IsKnownFileFormat("x.TIFF"));
    EXPECT_TRUE(IsKnownFileFormat("x.nef"));
    EXPECT_FALSE(IsKnownFileFormat("x.avi"));
    // The second argument widens the question to files that are not pictures in the narrow sense:
    // the same name is unknown without it.
    EXPECT_TRUE(IsKnownFileFormat("x.avi", true));
    EXPECT_TRUE(ReadableFileMasks().startsWith("*.tif;*.tiff;*.fax;"));

    TPVIOParams params;
    params.FileType = kFileTypeTIFF;
    params.TIFFCompression = 5;
    EXPECT_EQ(DescribeImageFormat(params), "TIFF Bitmap (TIF) LZW");
    // TIFFCompression is still 5 here, but the JPEG description must leave it out.
    params.FileType = kFileTypeJPEG;
    params.JpegColorSpace = 1;
    EXPECT_EQ(DescribeImageFormat(params), "JPEG Bitmap (JPG) Gray level");
}

// The description tells run-length encoded PCX and Targa files from plain ones, as the reader found them.
TEST(FileFormatRegistry, DescriptionSaysWhetherTheFileWasCompressed)
{
    auto pcx = [](char encoding) {
        // The corner coordinates stay 0, and as PCX counts them inclusively the picture is 1 by 1.
        // The value 5 lies below 0xC0, so run-length decoding takes it as a plain pixel, and the
        // same two data bytes suit both encodings.
        QByteArray bytes(128, '\0');
        bytes[0] = 0x0A, bytes[1] = 5, bytes[2] = encoding, bytes[3] = 8, bytes[65] = 1, bytes[66] = 2;
        return bytes + QByteArray("\x05\x05", 2);
    };
    auto targa = [](char type, const QByteArray& pixels) {
        QByteArray bytes(18, '\0');
        bytes[2] = type, bytes[12] = 1, bytes[14] = 1, bytes[16] = 24;
        return bytes + pixels;
    };
    const struct {
        const char* name;
        QByteArray bytes;
        const char* description;
    } cases[] = {
        {"plain.pcx", pcx(0), "PaintBrush (PCX) Uncompressed"},
        {"runs.pcx", pcx(1), "PaintBrush (PCX)"},
        {"plain.tga", targa(2, QByteArray("\x10\x20\x30", 3)), "Targa Bitmap (TGA) Uncompressed"},
        {"runs.tga", targa(10, QByteArray("\x80\x10\x20\x30", 4)), "Targa Bitmap (TGA) Compressed"},
    };
    QTemporaryDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(folder.filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        TPVBitmap picture;
        auto io = TPictavoIO::CreateForBitmap(picture);
        ASSERT_TRUE(io->LoadFromFile(file.fileName()));
        EXPECT_EQ(picture.GetWidth(), 1);
        EXPECT_EQ(DescribeImageFormat(io->Params), c.description);
    }
}

TEST(FileFormatRegistry, DetectsByContentWhateverTheName)
{
    QTemporaryDir folder;
    TPVBitmap picture;
    FillBands(picture, 8, 8);
    ASSERT_TRUE(picture.SaveToFile(folder.filePath("p.png")));
    // The content stays PNG and only the name changes, which sets the two ways of choosing a
    // reader against each other.
    ASSERT_TRUE(QFile::rename(folder.filePath("p.png"), folder.filePath("p.jpg")));
    EXPECT_EQ(DetectFileFormat(folder.filePath("p.jpg")), kFileTypePNG);
    TPictavoIO io;
    EXPECT_FALSE(io.LoadFromFile(folder.filePath("p.jpg")));  // by its name it is a JPEG, and it is not
    EXPECT_TRUE(io.LoadFromFileAuto(folder.filePath("p.jpg")));
    EXPECT_EQ(io.Params.FileType, kFileTypePNG);

    QFile text(folder.filePath("t.gif"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    EXPECT_EQ(DetectFileFormat(text.fileName()), kFileTypeNone);
    // With true as second argument the extension decides when the content is not recognised, so
    // plain text named .gif counts as a GIF.
    EXPECT_EQ(DetectFileFormat(text.fileName(), true), kFileTypeGIF);
    EXPECT_EQ(DetectFileFormat(folder.filePath("none.png")), kFileTypeNone);
}

// Every format that a file can name by its first bytes is found by them: the ones written here by our own writers,
// the others from the bytes their makers put first.
TEST(FileFormatRegistry, FindsEveryFormatThatHasAMark)
{
    TPVBitmap picture;
    FillBands(picture, 8, 8);
    for (const int fileType : {kFileTypeJPEG, kFileTypePNG, kFileTypeBMP, kFileTypeGIF, kFileTypeTIFF, kFileTypePCX,
                               kFileTypePXM, kFileTypeRawBitmap}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TPVDeviceStream out(buffer);
        ASSERT_TRUE(TPictavoIO::CreateForBitmap(picture)->SaveToStreamFormat(out, fileType)) << fileType;
        TPVMemStream in(bytes.constData(), bytes.size());
        EXPECT_EQ(DetectStreamFormat(in), fileType) << fileType;
        EXPECT_EQ(in.Position(), 0) << "detection leaves the stream where it was";
    }
    // An EMF is known by two things together: its first record has type 1, and the signature
    // stands at offset 40. The array must reach at least to byte 44 to hold both.
    QByteArray emf(48, '\0');
    emf[0] = 1;
    emf.replace(40, 4, " EMF");
    // The lengths are given because most marks contain zero bytes, at which a QByteArray made from
    // a bare literal would end.
    const struct {
        QByteArray head;
        int fileType;
    } marks[] = {{QByteArray("\0\0\1\0\1\0", 6), kFileTypeICO},
                 {QByteArray("\0\0\2\0\2\0", 6), kFileTypeCUR},
                 {QByteArray("\0\0\1\0\0\0", 6), kFileTypeNone},  // an icon directory without pictures
                 {QByteArray("\xD7\xCD\xC6\x9A\0\0", 6), kFileTypeWMF},
                 {QByteArray("\1\0\x09\0\0\x03", 6), kFileTypeWMF},
                 {emf, kFileTypeEMF},
                 {QByteArray("\xB1\x68\xDE\x3A\2\0\0\0", 8), kFileTypeMultiPagePCX},
                 {QByteArray("P6\n8 8\n255\n"), kFileTypePXM},
                 {QByteArray("Plain text"), kFileTypeNone}};
    for (const auto& [head, fileType] : marks) {
        TPVMemStream in(head.constData(), head.size());
        EXPECT_EQ(DetectStreamFormat(in), fileType) << head.toHex().constData();
    }
}

TEST(PictureParameters, CopyAndStreamFormKeepEveryField)
{
    TPVIOParams params;
    params.Width = 640;
    params.DpiY = 96;
    params.FileName = "Bild.jpg";
    params.JpegQuality = 55;
    // The value is above 32767, so it would come back changed if the record kept it as a signed
    // 16-bit number.
    params.TIFFCompression = 32773;
    params.SetFrameIndex(3);
    params.GifDelay = 7;
    params.Exif.HasData = true;
    // The text includes its closing zero, as EXIF counts it. The streamed form must therefore
    // store a length and not stop at the zero.
    params.Exif.Tags[0x010F] = {2, QByteArray("Maker\0", 6)};
    params.Exif.GpsTags[1] = {2, QByteArray("N\0", 2)};
    params.ExifThumbnail = std::make_unique<TPVBitmap>(4, 3, pv24RGB);
    params.ExifThumbnail->SetPixel24(1, 1, 0x123456);
    params.XMP = "<x:xmpmeta/>";
    params.Compressed = true;
    params.Background = 0x123456;
    params.J2000ColorSpace = 3;
    // 0.25 has an exact binary form, so the comparison after reading needs no tolerance.
    params.J2000Rate = 0.25;

    const TPVIOParams copy(params);
    EXPECT_EQ(copy.FrameIndex, 3);
    EXPECT_EQ(copy.Exif, params.Exif);
    ASSERT_TRUE(copy.ExifThumbnail);
    // The copy needs a thumbnail of its own, as each TPVIOParams owns its picture through a
    // unique_ptr.
    EXPECT_NE(copy.ExifThumbnail.get(), params.ExifThumbnail.get());

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    TPVDeviceStream stream(buffer);
    ASSERT_TRUE(params.SaveToStream(stream));
    // Saving leaves the position at the end of the record, so without this the load would find
    // nothing to read.
    stream.Seek(0, SeekOrigin::Beginning);
    TPVIOParams read;
    ASSERT_TRUE(read.LoadFromStream(stream));
    EXPECT_EQ(read.Width, 640);
    EXPECT_EQ(read.DpiY, 96);
    EXPECT_EQ(read.FileName, "Bild.jpg");
    EXPECT_EQ(read.JpegQuality, 55);
    EXPECT_EQ(read.TIFFCompression, 32773);
    EXPECT_EQ(read.FrameIndex, 3);
    EXPECT_EQ(read.GetFrameDelay(), 70);
    EXPECT_EQ(read.Exif, params.Exif);
    EXPECT_EQ(read.XMP, params.XMP);
    EXPECT_TRUE(read.Compressed);
    EXPECT_EQ(read.Background, 0x123456);
    EXPECT_EQ(read.J2000ColorSpace, 3);
    EXPECT_EQ(read.J2000Rate, 0.25);
    ASSERT_TRUE(read.ExifThumbnail);
    EXPECT_EQ(read.ExifThumbnail->GetPixelAsRGB(1, 1), UnpackRGB(0x123456));

    // A record cut short or with a wrong mark leaves the parameters as they were.
    for (const QByteArray& damaged : {bytes.left(bytes.size() - 1), QByteArray("XXXX") + bytes.mid(4)}) {
        TPVMemStream memory(damaged.constData(), damaged.size());
        TPVIOParams untouched;
        // A value set by hand shows whether a failed load wrote anything or reset the fields to
        // their defaults.
        untouched.JpegQuality = 12;
        EXPECT_FALSE(untouched.LoadFromStream(memory));
        EXPECT_EQ(untouched.JpegQuality, 12);
    }
}

}  // namespace
