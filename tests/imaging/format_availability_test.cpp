// The formats that depend on the settings: GIF reading and writing by the settings' switches.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/global_settings.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"
#include "tests/imaging/support/library_context_test.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FormatAvailability : public LibraryContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(picture_.Allocate(6, 4, pv24RGB));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                picture_.SetPixel24(x, y, x < 3 ? 0x000000 : 0xFFFFFF);
    }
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

    TPVPictavoGlobalSettings& settings = Settings();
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
    Library().FreeSettings();  // the registry goes with the settings
    Settings().EnableGIFRead = false;
    const TPVFileFormatInfo* gif = FindFileFormatByType(kFileTypeGIF);
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->ReadFunction, nullptr);
    EXPECT_NE(gif->WriteFunction, nullptr);
}

}  // namespace
