// Video files: their names are known by the settings' media masks, and a frame reader's calls fail as loads do, since
// this build opens no video; they count no pictures.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/global_settings.h"
#include "imaging/picture_io.h"
#include "imaging/video_playback.h"
#include "tests/imaging/support/library_context_test.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class VideoFiles : public LibraryContextTest {
protected:
};

TEST_F(VideoFiles, NamesMatchTheMediaMasksInAnyCase)
{
    const struct {
        const char* name;
        bool video;
    } cases[] = {{"clip.avi", true},      {"/films/Clip.MPEG", true}, {"clip.wmv", true},         {"clip.mpe", true},
                 {"clip.avi.jpg", false}, {"clip.mp4", false},        {"/films.avi/note", false}, {"", false},
                 {"avi", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsVideoFile(c.name), c.video) << c.name;

    Settings().MediaFileMasks = "*.mp4; *.MKV;;";
    EXPECT_TRUE(IsVideoFile("clip.mkv"));
    EXPECT_TRUE(IsVideoFile("clip.mp4"));
    EXPECT_FALSE(IsVideoFile("clip.avi"));

    // The oldest systems have no media reader.
    Settings().WindowsVersion = 3;
    EXPECT_FALSE(IsVideoFile("clip.mp4"));
}

// A caller that opens a video and reads its frames, as the thumbnail views do, gets failures that leave the picture
// as it was, and a video object that shows nothing.
TEST_F(VideoFiles, NoVideoOpensAndFrameReadsFailAsLoadsDo)
{
    TPVBitmap picture;
    ASSERT_TRUE(picture.Allocate(2, 2, pv24RGB));
    auto io = TPictavoIO::CreateForBitmap(picture);
    int finished = 0;
    io->OnFinishWork = [&](TPictavoIO*) { ++finished; };

    EXPECT_FALSE(io->OpenMediaFile("clip.avi"));
    EXPECT_TRUE(io->Aborting());
    EXPECT_FALSE(io->IsMediaFileOpen());
    io->SetAborting(false);
    EXPECT_FALSE(io->LoadMediaFrame(0));
    EXPECT_TRUE(io->Aborting());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(io->MediaFrameDuration(), 0);
    EXPECT_EQ(picture.GetWidth(), 2);

    TPVDirectShow& video = io->DShow;
    EXPECT_FALSE(video.HasGraph());
    EXPECT_EQ(video.GetGraphState(), 0);
    int width = -1, height = -1;
    video.GetNativeVideoSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    int code = -1;
    EXPECT_FALSE(video.GetNextEvent(code));
    io->UpdateVideoWindow(42);
    EXPECT_EQ(video.NotifyWindow, WId(42));
}

// A video file has no picture to count; a picture misnamed as one is counted by its content.
TEST_F(VideoFiles, AVideoFileCountsNoPictures)
{
    QTemporaryDir folder;
    QFile clip(folder.filePath("clip.avi"));
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    clip.write(QByteArray("RIFF\x10\0\0\0AVI LIST", 16));
    clip.close();
    EXPECT_EQ(GetFrameCount(clip.fileName()), 0);

    TPVBitmap picture;
    ASSERT_TRUE(picture.Allocate(2, 2, pv24RGB));
    ASSERT_TRUE(picture.SaveToFile(folder.filePath("still.png")));
    ASSERT_TRUE(QFile::rename(folder.filePath("still.png"), folder.filePath("still.mpg")));
    EXPECT_EQ(GetFrameCount(folder.filePath("still.mpg")), 1);
}

}  // namespace
