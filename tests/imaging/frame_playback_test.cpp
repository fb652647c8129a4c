#include "imaging/bitmap.h"
#include "imaging/frame_playback.h"
#include "imaging/picture_io.h"
#include "tests/imaging/tools_and_files.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using tools_and_files::RunTool;
using TPVFrameStep = TPVFramePlayer::TPVFrameStep;

class FramePlayback : public tools_and_files::FolderTest {
protected:
    // Three frames of one colour each, written by the image converter with delays of 10, 50 and 0 hundredths.
    QString MakeAnimation()
    {
        const std::array<double, 3> fills = {0x0000FF, 0x00FF00, 0xFF0000};
        QStringList arguments;
        const std::array<const char*, 3> delays = {"10", "50", "0"};
        for (int i = 0; i < 3; ++i) {
            TPVBitmap frame;
            EXPECT_TRUE(frame.Allocate(8, 6, pv24RGB));
            frame.Fill(fills[i]);
            colours[i] = frame.GetPixelAsRGB(0, 0);
            const QString name = folder_.filePath(QStringLiteral("f%1.png").arg(i));
            EXPECT_TRUE(TPictavoIO::CreateForBitmap(frame)->SaveToFile(name));
            arguments << "-delay" << delays[i] << name;
        }
        const QString path = folder_.filePath("anim.gif");
        EXPECT_EQ(RunTool("convert", arguments << path).ExitCode, 0);
        return path;
    }
    bool Shows(TPictavoIO& io, int frame)
    {
        const TPVRGB p = io.AttachedBitmap().GetPixelAsRGB(3, 3), q = colours[frame];
        return p.r == q.r && p.g == q.g && p.b == q.b;
    }

    std::array<TPVRGB, 3> colours{};
};

TEST_F(FramePlayback, StepsThroughEveryFrameWithItsOwnDelayAndBackToTheFirst)
{
    const QString path = MakeAnimation();
    TPictavoIO io;
    ASSERT_TRUE(io.LoadFromFile(path));
    ASSERT_EQ(io.Params.FrameCount, 3);
    EXPECT_EQ(FramePlayDelay(io.Params), 100);
    EXPECT_TRUE(Shows(io, 0));

    TPVFramePlayer player;
    EXPECT_EQ(player.Advance(io), TPVFrameStep::Next);
    EXPECT_TRUE(player.IsOpen());
    // The playback reads from the handle it holds: the file may even go from its folder.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(io.Params.FrameIndex, 1);
    EXPECT_EQ(FramePlayDelay(io.Params), 500);
    EXPECT_TRUE(Shows(io, 1));
    EXPECT_EQ(player.Advance(io), TPVFrameStep::Next);
    EXPECT_EQ(FramePlayDelay(io.Params), 100);  // a frame without a delay
    EXPECT_TRUE(Shows(io, 2));
    EXPECT_EQ(player.Advance(io), TPVFrameStep::First);
    EXPECT_EQ(io.Params.FrameIndex, 0);
    EXPECT_TRUE(Shows(io, 0));
    EXPECT_EQ(FramePlayDelay(io.Params), 100);

    // Once let go, the file is gone for good.
    player.Close();
    EXPECT_FALSE(player.IsOpen());
    EXPECT_EQ(player.Advance(io), TPVFrameStep::Failed);
    EXPECT_TRUE(io.Aborting());
    EXPECT_TRUE(Shows(io, 0));
}

TEST_F(FramePlayback, ASingleFramePictureHasNoDelayAndAnotherFileIsOpenedAnew)
{
    const QString gif = MakeAnimation();
    TPictavoIO io;
    ASSERT_TRUE(io.LoadFromFile(folder_.filePath("f1.png")));
    EXPECT_EQ(FramePlayDelay(io.Params), 0);
    TPVFramePlayer player;
    EXPECT_EQ(player.Advance(io), TPVFrameStep::First);  // a one-frame file only ever shows its first
    EXPECT_TRUE(Shows(io, 1));

    ASSERT_TRUE(io.LoadFromFile(gif));
    // A component that reads on a thread of its own reads the frames of a playback at once.
    io.SetAsynchronous(true);
    EXPECT_EQ(player.Advance(io), TPVFrameStep::Next);
    EXPECT_TRUE(io.Asynchronous());
    EXPECT_TRUE(Shows(io, 1));
    EXPECT_EQ(FramePlayDelay(io.Params), 500);
}

}  // namespace
