// Reading a file's parameters alone: the format comes from the content, with the extension telling a camera's raw
// file from the TIFF file it is inside.
#include "camera_raw_file.h"
#include "imaging/file_formats.h"
#include "imaging/picture_io.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace camera_raw_file;

TEST(ParamsFromFile, ARawFileIsMeasuredAsRawAndItsTiffTwinByItsFirstPage)
{
    QTemporaryDir folder;
    struct Case {
        const char* name;
        int fileType, width, height;
    };
    for (const Case c :
         {Case{"shot.nef", kFileTypeCameraRAW, kWidth, kHeight}, Case{"SHOT.CR2", kFileTypeCameraRAW, kWidth, kHeight},
          Case{"shot.tif", kFileTypeTIFF, kThumbWidth, kThumbHeight}}) {
        ASSERT_TRUE(WriteRawFile(folder.filePath(c.name))) << c.name;
        TPictavoIO io;
        io.SetBitmapDirect(nullptr);  // the parameters need no picture
        ASSERT_TRUE(io.ParamsFromFile(folder.filePath(c.name))) << c.name;
        EXPECT_EQ(io.Params.FileType, c.fileType) << c.name;
        EXPECT_EQ(io.Params.Width, c.width) << c.name;
        EXPECT_EQ(io.Params.Height, c.height) << c.name;
    }
}

}  // namespace
