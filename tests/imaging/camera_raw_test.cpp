// Camera raw files: a small raw file written here (a colour-filter mosaic with the camera's preview beside it), read at
// full and half size and through its stored preview.
#include "camera_raw_file.h"
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/picture_io.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace camera_raw_file;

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
