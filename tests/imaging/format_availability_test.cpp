// The formats that depend on the settings or the system: GIF reading and writing by the settings' switches, and HD
// Photo, which this system cannot read or write, handled as a format the registry does not have.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/global_settings.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FormatAvailability : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(picture_.Allocate(6, 4, pv24RGB));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                picture_.SetPixel24(x, y, x < 3 ? 0x000000 : 0xFFFFFF);
    }
    void TearDown() override { FreeGlobalSettings(); }
    QString Path(const QString& name) const { return folder_.filePath(name); }
    bool Save(const QString& name)
    {
        auto io = TPictavoIO::CreateForBitmap(picture_);
        return io->SaveToFile(Path(name));
    }
    bool Load(const QString& name)
    {
        TPVBitmap loaded;
        auto io = TPictavoIO::CreateForBitmap(loaded);
        return io->LoadFromFileAuto(Path(name)) && loaded.GetWidth() == 6;
    }
    TPVBitmap picture_;
    QTemporaryDir folder_;
};

TEST_F(FormatAvailability, GifIsReadAndWrittenOnlyWhileItsSwitchesAreOn)
{
    ASSERT_TRUE(Save("on.gif"));
    ASSERT_TRUE(Load("on.gif"));

    TPVPictavoGlobalSettings& settings = GetGlobalSettings();
    settings.EnableGIFRead = false;
    UpdateGifFormatCallbacks();
    EXPECT_FALSE(Load("on.gif"));
    EXPECT_FALSE(IsKnownFileFormat("on.gif"));
    EXPECT_FALSE(ReadableFileMasks().contains("*.gif"));
    EXPECT_TRUE(Save("read-off.gif"));

    settings.EnableGIFRead = true;
    settings.EnableGIFWrite = false;
    UpdateGifFormatCallbacks();
    EXPECT_TRUE(Load("on.gif"));
    EXPECT_FALSE(Save("write-off.gif"));
    EXPECT_FALSE(QFile::exists(Path("write-off.gif")));

    settings.EnableGIFWrite = true;
    UpdateGifFormatCallbacks();
    EXPECT_TRUE(Save("on-again.gif"));
    EXPECT_TRUE(Load("on-again.gif"));
}

// A registry made after the switches were turned off follows them from the start.
TEST_F(FormatAvailability, ANewRegistryFollowsTheSwitches)
{
    FreeGlobalSettings();
    GetGlobalSettings().EnableGIFRead = false;
    const TPVFileFormatInfo* gif = FindFileFormatByType(kFileTypeGIF);
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->ReadFunction, nullptr);
    EXPECT_NE(gif->WriteFunction, nullptr);
}

TEST_F(FormatAvailability, HDPhotoIsNotRegistered)
{
    EXPECT_FALSE(IsWICAvailable());
    EXPECT_EQ(FindFileFormatByType(kFileTypeHDPhoto), nullptr);
    for (const char* extension : {"wdp", "HDP", ".jxr"})
        EXPECT_EQ(FindFileFormat(extension), nullptr) << extension;
    EXPECT_FALSE(IsKnownFileFormat("photo.wdp"));
    EXPECT_FALSE(FileMatchesFormat("photo.hdp", kFileTypeHDPhoto));
    TPVIOParams params;
    params.FileType = kFileTypeHDPhoto;
    EXPECT_EQ(DescribeImageFormat(params), "");

    // A file of it, with the start of its header: not detected, counted as one picture, and not loaded.
    QFile file(Path("photo.jxr"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromHex("4949bc01080000000000") + QByteArray(64, '\0'));
    file.close();
    EXPECT_EQ(DetectFileFormat(file.fileName(), true), kFileTypeNone);
    EXPECT_EQ(GetFrameCount(file.fileName()), 1);
    TPVBitmap loaded;
    auto io = TPictavoIO::CreateForBitmap(loaded);
    for (int type : {0, static_cast<int>(kFileTypeHDPhoto)}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(io->LoadFromFile(file.fileName(), type));
        EXPECT_TRUE(io->Aborting());
        EXPECT_TRUE(loaded.IsEmpty());
    }
    EXPECT_FALSE(io->LoadFromFileAuto(file.fileName()));
    EXPECT_FALSE(io->ParamsFromFile(file.fileName()));
    EXPECT_EQ(io->Params.FileType, kFileTypeNone);
    EXPECT_FALSE(io->SaveToFile(Path("out.hdp")));
    io->SetAttachedBitmap(&picture_);
    EXPECT_FALSE(io->SaveToFile(Path("out.wdp"), kFileTypeHDPhoto));
    EXPECT_FALSE(QFile::exists(Path("out.wdp")));
}

}  // namespace
