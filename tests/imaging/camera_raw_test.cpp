// Camera raw files: a small raw file written here (a colour-filter mosaic with the camera's preview beside it), read at
// full and half size and through its stored preview.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/picture_io.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <vector>

namespace {

constexpr int kWidth = 64, kHeight = 48, kThumbWidth = 16, kThumbHeight = 12;

// A mosaic whose left half is bright and right half dark, under a red-green-green-blue filter, and an all-red preview.
bool WriteRawFile(const QString& path)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    const std::uint8_t version[4] = {1, 4, 0, 0};
    std::uint64_t subIfd[1] = {0};
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kThumbWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kThumbHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kThumbHeight);
    TIFFSetField(tif, TIFFTAG_MAKE, "Quorvane");
    TIFFSetField(tif, TIFFTAG_MODEL, "Test Camera");
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Quorvane Test Camera");
    TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tif, TIFFTAG_SUBIFD, 1, subIfd);
    std::vector<std::uint8_t> thumb(kThumbWidth * 3);
    for (int x = 0; x < kThumbWidth; ++x)
        thumb[x * 3] = 255;
    for (int y = 0; y < kThumbHeight; ++y)
        if (TIFFWriteScanline(tif, thumb.data(), y, 0) < 0)
            return TIFFClose(tif), false;
    if (!TIFFWriteDirectory(tif))
        return TIFFClose(tif), false;

    const std::uint16_t repeat[2] = {2, 2};
    const std::uint8_t pattern[4] = {0, 1, 1, 2};
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_CFA);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kHeight);
    TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, repeat);
    TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, pattern);
    std::vector<std::uint16_t> row(kWidth);
    for (int x = 0; x < kWidth; ++x)
        row[x] = x < kWidth / 2 ? 40000 : 2000;
    for (int y = 0; y < kHeight; ++y)
        if (TIFFWriteScanline(tif, row.data(), y, 0) < 0)
            return TIFFClose(tif), false;
    TIFFClose(tif);
    return true;
}

int Brightness(TPVBitmap& bitmap, int x, int y)
{
    const TPVRGB p = bitmap.GetPixelAsRGB(x, y);
    return p.r + p.g + p.b;
}

TEST(CameraRaw, DevelopsAtFullAndHalfSizeAndReadsTheStoredPreview)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("shot.nef.bin");  // the named reader goes by nothing but the call
    ASSERT_TRUE(WriteRawFile(path));

    struct Case {
        bool half, thumbnail;
        int width, height;
    };
    for (const Case c : {Case{false, false, kWidth, kHeight}, Case{true, false, kWidth / 2, kHeight / 2},
                         Case{false, true, kThumbWidth, kThumbHeight}}) {
        TPictavoIO io;
        io.Params.RawHalfSize = c.half;
        io.Params.SetUseEmbeddedThumbnail(c.thumbnail);
        int reports = 0;
        io.OnProgress = [&](void*, int) { ++reports; };
        ASSERT_TRUE(io.LoadFromFileRAW(path)) << c.half << c.thumbnail;
        TPVBitmap& picture = io.AttachedBitmap();
        EXPECT_EQ(picture.GetPixelFormat(), pv24RGB);
        EXPECT_EQ(picture.GetWidth(), c.width) << c.half << c.thumbnail;
        EXPECT_EQ(picture.GetHeight(), c.height) << c.half << c.thumbnail;
        EXPECT_EQ(io.Params.FileType, kFileTypeCameraRAW);
        EXPECT_EQ(io.Params.OriginalWidth, kWidth);
        if (c.thumbnail) {
            const TPVRGB p = picture.GetPixelAsRGB(5, 5);
            EXPECT_EQ(p.r, 255);
            EXPECT_EQ(p.g + p.b, 0);
        } else {
            EXPECT_GT(Brightness(picture, c.width / 4, c.height / 2),
                      Brightness(picture, c.width * 3 / 4, c.height / 2) + 100);
            EXPECT_GT(reports, 0);
        }
    }

    // Read by content, a raw file that is a TIFF file inside is still developed when its extension says raw.
    TPictavoIO io;
    ASSERT_TRUE(QFile::copy(path, folder.filePath("shot.nef")));
    ASSERT_TRUE(io.LoadFromFileAuto(folder.filePath("shot.nef")));
    EXPECT_EQ(io.AttachedBitmap().GetWidth(), kWidth);
    EXPECT_EQ(io.Params.FileType, kFileTypeCameraRAW);

    // A file that is no raw file.
    QFile junk(folder.filePath("junk.cr2"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(5000, 'x'));
    junk.close();
    EXPECT_FALSE(io.LoadFromFileRAW(junk.fileName()));
    EXPECT_TRUE(io.Aborting());
    EXPECT_FALSE(io.LoadFromFile(junk.fileName()));  // by its extension
}

}  // namespace
