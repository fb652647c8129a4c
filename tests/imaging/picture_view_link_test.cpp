// The input/output component attached to a view: it works on the view's picture, follows it when the view replaces it,
// and lets go when the view goes; the view's registry of bitmap-change callbacks; and the component's working bitmap
// set directly or taken away.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/picture_io.h"
#include "imaging/picture_view_link.h"
#include "imaging/raster_image.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The least view: a picture object it can replace, a resolution, and the registry.
class TestView : public TPVViewLink {
public:
    explicit TestView(TPVBitmap* picture, RasterImage* image = nullptr) : picture_(picture), image_(image) {}
    ~TestView() { events_.CallDestroying(this); }

    TPVBitmap* GetPVBitmap() override { return picture_; }
    RasterImage* GetTBitmap() override { return image_; }
    int GetDPIX() const override { return dpiX_; }
    int GetDPIY() const override { return dpiY_; }
    TPVBitmapChangeHandle AddBitmapChangeEvent(TPVBitmapChangeEvent callback) override
    {
        return events_.Add(std::move(callback));
    }
    void RemoveBitmapChangeEvent(TPVBitmapChangeHandle handle) override { events_.Remove(handle); }

    void Replace(TPVBitmap* picture, int dpiX, int dpiY)
    {
        picture_ = picture;
        dpiX_ = dpiX;
        dpiY_ = dpiY;
        events_.Call(this);
    }
    int Registered() const { return events_.Count(); }

private:
    TPVBitmap* picture_;
    RasterImage* image_;
    int dpiX_ = 0, dpiY_ = 0;
    TPVBitmapChangeEvents events_;
};

void Fill(TPVBitmap& bitmap, int width, int height, std::uint32_t colour)
{
    ASSERT_TRUE(bitmap.Allocate(width, height, pv24RGB));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel24(x, y, colour);
}

class PictureViewLink : public ::testing::Test {
protected:
    QString Save(const QString& name, int width, int height, std::uint32_t colour, bool append = false)
    {
        TPVBitmap picture;
        Fill(picture, width, height, colour);
        auto io = TPictavoIO::CreateForBitmap(picture);
        io->Params.TIFFAppend = append;
        EXPECT_TRUE(io->SaveToFile(folder_.filePath(name)));
        return folder_.filePath(name);
    }
    QTemporaryDir folder_;
};

TEST_F(PictureViewLink, TheComponentLoadsIntoTheViewsPictureAndFollowsIt)
{
    const QString file = Save("a.png", 20, 10, 0xFF0000);
    TPVBitmap first, second, outside;
    TestView view(&first), other(&second);
    TPictavoIO io;
    io.SetAttachedPictavo(&view);
    EXPECT_EQ(io.AttachedPictavo(), &view);
    EXPECT_EQ(view.Registered(), 1);
    ASSERT_TRUE(io.LoadFromFile(file));
    EXPECT_EQ(first.GetWidth(), 20);
    EXPECT_EQ(first.GetPixelAsRGB(3, 3).r, 255);

    // The view's new picture object, and its resolution, come with the change.
    view.Replace(&second, 150, 200);
    EXPECT_EQ(&io.AttachedBitmap(), &second);
    EXPECT_EQ(io.Params.DpiX, 150);
    EXPECT_EQ(io.Params.DpiY, 200);
    ASSERT_TRUE(io.LoadFromFile(file));
    EXPECT_EQ(second.GetHeight(), 10);

    // Another view, no view, and an outside bitmap each end the previous link.
    io.SetAttachedPictavo(&other);
    EXPECT_EQ(view.Registered(), 0);
    EXPECT_EQ(other.Registered(), 1);
    io.SetAttachedPictavo(nullptr);
    EXPECT_EQ(other.Registered(), 0);
    EXPECT_EQ(io.AttachedPictavo(), nullptr);
    EXPECT_TRUE(io.AttachedBitmap().IsEmpty());
    io.SetAttachedPictavo(&view);
    io.SetAttachedBitmap(&outside);
    EXPECT_EQ(view.Registered(), 0);
    EXPECT_EQ(io.AttachedPictavo(), nullptr);
    view.Replace(&first, 0, 0);
    EXPECT_EQ(&io.AttachedBitmap(), &outside);

    // A component freed while attached takes its registration with it.
    {
        TPictavoIO brief;
        brief.SetAttachedPictavo(&view);
        EXPECT_EQ(view.Registered(), 1);
    }
    EXPECT_EQ(view.Registered(), 0);
}

TEST_F(PictureViewLink, WhenTheViewGoesTheComponentWorksOnItsOwnPicture)
{
    const QString file = Save("a.png", 20, 10, 0x00FF00);
    TPictavoIO io;
    for (const bool reading : {false, true}) {
        TPVBitmap picture;
        {
            TestView view(&picture);
            io.SetAttachedPictavo(&view);
            if (reading) {
                // A read under way into the view's picture is stopped and waited for before the view goes.
                io.SetAsynchronous(true);
                ASSERT_TRUE(io.LoadFromFile(file));
            }
        }
        EXPECT_EQ(io.AttachedPictavo(), nullptr) << reading;
        EXPECT_NE(&io.AttachedBitmap(), &picture) << reading;
        EXPECT_TRUE(io.AttachedBitmap().IsEmpty()) << reading;
    }
    io.SetAsynchronous(false);
    ASSERT_TRUE(io.LoadFromFile(file));
    EXPECT_EQ(io.AttachedBitmap().GetPixelAsRGB(1, 1).g, 255);
}

TEST_F(PictureViewLink, AViewWithARasterImageOnlyIsLoadedThroughIt)
{
    const QString file = Save("a.png", 24, 12, 0x0000FF);
    RasterImage image;
    TestView view(nullptr, &image);
    TPictavoIO io;
    io.SetAttachedPictavo(&view);
    EXPECT_EQ(io.GetVclBitmap(), &image);
    ASSERT_TRUE(io.LoadFromFile(file));
    ASSERT_EQ(image.Width(), 24);
    ASSERT_EQ(image.Height(), 12);
    EXPECT_EQ(image.Row(5)[0], 255);  // blue, first in the row
}

TEST_F(PictureViewLink, SeekLoadsThePagesIntoTheViewsPicture)
{
    Save("pages.tif", 8, 8, 0xFF0000);
    Save("pages.tif", 16, 8, 0x00FF00, true);
    const QString file = Save("pages.tif", 24, 8, 0x0000FF, true);
    TPVBitmap picture;
    TestView view(&picture);
    TPictavoIO io;
    io.SetAttachedPictavo(&view);
    io.Params.FileName = file;
    struct Step {
        int position, width;
    };
    for (const Step s : {Step{3, 24}, Step{1, 16}, Step{0, 8}, Step{2, 16}}) {
        ASSERT_TRUE(io.Seek(s.position)) << s.position;
        EXPECT_EQ(picture.GetWidth(), s.width) << s.position;
    }
}

TEST_F(PictureViewLink, ADirectBitmapOrNoneAtAll)
{
    const QString file = Save("a.png", 20, 10, 0x808080);
    TPVBitmap given;
    TPVBitmap picture;
    TestView view(&picture);
    TPictavoIO io;
    io.SetAttachedPictavo(&view);
    io.SetBitmapDirect(&given);  // the link stays: the view may hand over a picture of its own this way
    EXPECT_EQ(io.AttachedPictavo(), &view);
    ASSERT_TRUE(io.LoadFromFile(file));
    EXPECT_EQ(given.GetWidth(), 20);
    EXPECT_TRUE(picture.IsEmpty());

    // Without a bitmap the parameters can still be read; loads and saves fail.
    io.SetBitmapDirect(nullptr);
    EXPECT_FALSE(io.HasAttachedBitmap());
    EXPECT_EQ(io.GetVclBitmap(), nullptr);
    ASSERT_TRUE(io.ParamsFromFile(file));
    EXPECT_EQ(io.Params.Width, 20);
    EXPECT_FALSE(io.LoadFromFile(file));
    EXPECT_TRUE(io.Aborting());
    EXPECT_FALSE(io.SaveToFile(folder_.filePath("b.png")));
    EXPECT_TRUE(io.Aborting());
}

TEST(BitmapChangeEvents, CallsWhatIsRegisteredAndTellsEveryoneWhenTheViewGoes)
{
    TPVBitmapChangeEvents events;
    TestView view(nullptr);
    std::vector<std::string> calls;
    TPVViewLink::TPVBitmapChangeHandle second = nullptr;
    const auto first = events.Add([&](TPVViewLink* sender, bool destroying) {
        EXPECT_EQ(sender, &view);
        calls.push_back(destroying ? "first gone" : "first");
        if (!destroying)
            events.Remove(second);  // a registration removed during the call is not called
    });
    second = events.Add([&](TPVViewLink*, bool destroying) { calls.push_back(destroying ? "second gone" : "second"); });
    const auto third = events.Add([&](TPVViewLink*, bool destroying) {
        calls.push_back(destroying ? "third gone" : "third");
        if (!destroying)
            events.Add([&](TPVViewLink*, bool gone) { calls.push_back(gone ? "late gone" : "late"); });
    });
    EXPECT_NE(first, third);
    events.Call(&view);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));  // the one added during the call waits

    calls.clear();
    events.Remove(nullptr);
    events.Remove(&calls);  // not a registration
    events.Remove(first);
    events.Call(&view);
    EXPECT_EQ(calls, (std::vector<std::string>{"third", "late"}));

    calls.clear();
    events.CallDestroying(&view);
    EXPECT_EQ(calls, (std::vector<std::string>{"third gone", "late gone", "late gone"}));
    EXPECT_EQ(events.Count(), 0);
}

}  // namespace
