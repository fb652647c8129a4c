// The multi-image view's loading on demand, playing, snapshots and processing on real views over real files: what is
// read at once and what in the background, the substitutes of unreadable files, results that find their own records
// after the list changed, the starter's sleep, the playing timer, and the undo of a processed image after a sort.
#include "imaging/bitmap.h"
#include "imaging/library_startup.h"
#include "imaging/stream.h"
#include "ui/imaging/pictavo_mview.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <thread>

namespace {

// The steps 37, 91 and 53 set neighbouring pictures far apart in the three channels, well beyond
// the tolerance of Near. Picture 2 gets (74, 222, 226) and picture 3 gets (111, 57, 23), where
// green and blue have wrapped at 256. As 37 is odd, red alone does not repeat within 256 pictures,
// so a test with up to 120 files can tell a mixed-up picture by its colour.
QColor ColourOf(int i)
{
    return QColor((37 * i) % 256, (91 * i + 40) % 256, (53 * i + 120) % 256);
}

/// The mean colour of a picture, as (red, green, blue).
QColor MeanColour(TPVBitmap& bitmap)
{
    // The sums are indexed by byte position, and a pixel's three bytes lie blue first, so sums[2]
    // is the red one and the result is built in reverse order.
    double sums[3] = {0, 0, 0};
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bitmap.Scanline(y);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                sums[c] += row[3 * x + c];
    }
    // An empty bitmap would divide by zero; with the lower bound of 1 it gives black. Adding 0.5
    // before the cast rounds the positive mean to the nearest whole value.
    const double n = std::max(1, width * height);
    return QColor(int(sums[2] / n + 0.5), int(sums[1] / n + 0.5), int(sums[0] / n + 0.5));
}

bool Near(QColor a, QColor b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The state letter of a thread of this process, from the Linux proc files. The thread's name
// stands in parentheses before it and may itself hold blanks or parentheses, so the search starts
// from the last closing one: in "12 (a) b) S 1" the letter two places after it is S. A thread that
// has gone gives an empty text and therefore '?'.
char TaskState(int task)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(task) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

// Files are made in a temporary folder that goes with the fixture, and their colours are kept by
// path and not by index, so a check still holds after images were moved. A view belongs to the
// test body and is destroyed before these members, while the library and the folder still exist.
class PictavoMViewLoading : public testing::Test {
protected:
    /// count pictures of 300 x 200, each of its own colour, named by number.
    void WriteFiles(int count, const char* format = "PNG", const char* extension = "png")
    {
        for (int i = 0; i < count; ++i) {
            QImage image(300, 200, QImage::Format_RGB32);
            image.fill(ColourOf(i));
            const QString path = dir_.filePath(QStringLiteral("%1.%2").arg(i, 5, 10, QChar('0')).arg(extension));
            // A failed assertion leaves this helper alone and the test body goes on, so later
            // colour checks may fail as a consequence.
            ASSERT_TRUE(image.save(path, format));
            colours_[path] = ColourOf(i);
        }
    }
    QString File(int i, const char* extension = "png")
    {
        // The name must be built as in WriteFiles, since colours_ is looked up by the full path:
        // number 7 is 00007.png in both.
        return dir_.filePath(QStringLiteral("%1.%2").arg(i, 5, 10, QChar('0')).arg(extension));
    }

    /// A shown view of 400 x 300 with cells of 100 x 100, filled with the files by name.
    std::unique_ptr<TPictavoMView> View(int count, int poolSize, TPVStoreType storeType = pvtNormal)
    {
        auto view = std::make_unique<TPictavoMView>();
        view->resize(400, 300);
        // With -1 the number of columns follows from the width: (400 - 4) / 104 gives 3, also when
        // a vertical bar takes some of the width.
        view->SetGridWidth(-1);
        view->SetStoreType(storeType);
        view->ThreadPoolSize = poolSize;
        // The names are set before the view is shown, so the first paint can already ask for
        // pictures. Nothing here checks that the files exist; a test may use fewer files than
        // images to get unreadable ones.
        for (int i = 0; i < count; ++i) {
            view->InsertImageNoSelect(i);
            view->SetImageFileName(i, File(i));
        }
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    static std::vector<int> VisibleIndexes(TPictavoMView& view)
    {
        std::vector<int> visible;
        for (int i = 0; i < view.GetImageCount(); ++i)
            if (view.IsImageVisible(i))
                visible.push_back(i);
        return visible;
    }
    static bool AllVisibleLoaded(TPictavoMView& view)
    {
        // A stored picture or a cached thumbnail will do, because a view may drop one and keep the
        // other. With no visible image the answer is true, so the callers rely on the view having
        // been laid out.
        for (int i : VisibleIndexes(view))
            if (!view.HasStoredImage(i) && !view.HasCachedThumb(i))
                return false;
        return true;
    }
    /// Waits, without letting the results through, until the loader has nothing left to do.
    static void WaitLoaderIdle(TPictavoMView& view)
    {
        // Both conditions are needed: a request that has left the pending list may still be being
        // read. No event is processed here, so finished results stay queued and the caller can
        // change the list before they are delivered.
        while (!view.PendingLoads().empty() || view.RunningLoadCount() > 0)
            std::this_thread::yield();
    }
    /// Whether the image's stored picture has its file's colour.
    bool HasOwnColour(TPictavoMView& view, int index)
    {
        // GetBitmap may itself read the file again, so this checks which picture belongs to the
        // image and not whether it was in memory. Each bitmap obtained is released with the same
        // index. A name that WriteFiles did not make throws from at().
        TPVBitmap* bitmap = view.GetBitmap(index);
        if (!bitmap)
            return false;
        const QColor mean = MeanColour(*bitmap);
        view.ReleaseBitmap(index, false);
        return Near(mean, colours_.at(view.GetImageFileName(index)));
    }

    LibraryScope library_;
    QTemporaryDir dir_;
    std::map<QString, QColor> colours_;
};

TEST_F(PictavoMViewLoading, WithoutAPoolEveryVisibleImageIsReadDuringThePaint)
{
    WriteFiles(30);
    auto view = View(30, 0);
    view->viewport()->repaint();
    const std::vector<int> visible = VisibleIndexes(*view);
    // Three columns and three rows are at least partly in view: the third row starts at 4 + 2 *
    // 104 = 212, above the bottom at 300. Image 29 is in the tenth row, at 940, and must stay
    // unread.
    ASSERT_GE(visible.size(), 9u);
    for (int i : visible)
        EXPECT_TRUE(view->HasStoredImage(i)) << i;
    EXPECT_FALSE(view->HasStoredImage(29));
    EXPECT_EQ(view->StarterTaskId(), 0);
}

TEST_F(PictavoMViewLoading, TheSelectedImageIsReadAtOnceAndTheOthersInTheBackground)
{
    WriteFiles(40);
    auto view = View(40, 5);
    view->SetSelectedImage(3);
    view->viewport()->repaint();
    // The results of the background loads come through the event loop, which has not run yet.
    EXPECT_TRUE(view->HasStoredImage(3));
    EXPECT_FALSE(view->HasStoredImage(0));
    EXPECT_NE(view->StarterTaskId(), 0);
    // Waiting runs the event loop, which delivers the queued results on the view's own thread;
    // before this point only the selected image is expected to have its picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllVisibleLoaded(*view); }));
    for (int i : VisibleIndexes(*view))
        EXPECT_TRUE(HasOwnColour(*view, i)) << i;
    // A frame source is read at once, never queued.
    view->SetImageFileName(0, File(0) + QStringLiteral("::1"));
    EXPECT_FALSE(view->RequestLoad(0, -1));
}

TEST_F(PictavoMViewLoading, TheLookAheadIsLoadedThoughItIsNotVisible)
{
    WriteFiles(60);
    auto view = View(60, 2);
    view->SetLookAheadCount(6);
    view->viewport()->repaint();
    const int last = VisibleIndexes(*view).back();
    // The repaint inside the condition lets the view ask again for what is still missing in each
    // round. With nine visible images last is 8, so images 9 to 14 must arrive and 15 must not.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        view->viewport()->repaint();
        for (int i = last + 1; i <= last + 6; ++i)
            if (!view->HasStoredImage(i))
                return false;
        return AllVisibleLoaded(*view);
    }));
    EXPECT_FALSE(view->HasStoredImage(last + 7));
    EXPECT_TRUE(HasOwnColour(*view, last + 6));
}

TEST_F(PictavoMViewLoading, ResultsFindTheirOwnRecordsAfterInsertsDeletesAndSwaps)
{
    // Two more files than images: 40 and 41 serve the inserted and the renamed image, so their
    // colours occur nowhere else in the view.
    WriteFiles(42);
    auto view = View(40, 5);
    view->viewport()->repaint();
    WaitLoaderIdle(*view);
    // Every visible image's picture is read and waits in the event queue; now the list changes under it.
    view->SetImageFileName(4, File(41));
    // The finished result for image 4 was read from its old file and must not be shown under the
    // new name. From here on the indexes shift as well, so a result stored by the index it was
    // asked for would land on a neighbour.
    view->DeleteImage(2);
    view->InsertImageNoSelect(0);
    view->SetImageFileName(0, File(40));
    view->SwapImages(5, 7);
    view->SwapImages(1, 8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllVisibleLoaded(*view); }));
    // The first nine images now have the files 40, 8, 1, 3, 41, 7, 6, 5 and 0. The check goes by
    // file name, so it holds for whatever part of them is visible.
    for (int i : VisibleIndexes(*view))
        EXPECT_TRUE(HasOwnColour(*view, i)) << i << " " << view->GetImageFileName(i).toStdString();
}

TEST_F(PictavoMViewLoading, UnreadableFilesShowTheQuestionMarkOrTheApplicationsPicture)
{
    QFile bad(dir_.filePath("00000.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The PNG signature is right and what follows is no valid chunk, so the type is recognised and
    // the failure comes from reading the content.
    bad.write("\x89PNG\r\n\x1a\n damaged");
    bad.close();
    auto view = View(1, 0);
    // Shown with the default options, the file type's icon stands in; without them, the question mark.
    EXPECT_EQ(view->Records().At(0)->Kind, kMImageFailed);
    EXPECT_EQ(view->GetImageKind(0), 0) << "still a picture file by its extension";
    {
        TPVBitmap* icon = view->GetBitmap(0);
        ASSERT_NE(icon, nullptr);
        EXPECT_GT(icon->GetWidth(), 100);
        view->ReleaseBitmap(0, false);
    }
    view->SetThumbnailOptionsEx(0);
    // The file is tried again under the changed options. The return value tells whether the file
    // was read, so it is false although a substitute picture is stored for the image.
    EXPECT_FALSE(view->LoadImageNow(0));
    EXPECT_EQ(view->Records().At(0)->Kind, kMImageFailed);
    {
        TPVBitmap* picture = view->GetBitmap(0);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetWidth(), 100);
        // White, with the blue question mark over its grey shadow.
        const QColor mean = MeanColour(*picture);
        // Blue strokes on white lower the mean of red and leave blue high, while a grey shadow
        // lowers both alike, so blue stays ahead. A red mean above 150 shows that most of the area
        // is still light.
        EXPECT_GT(mean.blue(), mean.red());
        EXPECT_GT(mean.red(), 150);
        view->ReleaseBitmap(0, false);
    }
    // No image has this index, so the later comparison with 0 also proves that the handler was
    // called.
    int asked = -9;
    view->OnWrongImage = [&](TPictavoMView&, TPVBitmap& bitmap, int index, bool& handled) {
        asked = index;
        bitmap.Fill(0);
        handled = true;
    };
    EXPECT_FALSE(view->LoadImageNow(0));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(view->Records().At(0)->Kind, kMImageSubstituted);
}

TEST_F(PictavoMViewLoading, GetBitmapOfAnImageKeptOnlyAsItsThumbnailReadsItAgain)
{
    WriteFiles(100);
    auto view = View(100, 0);
    // With distance 0 an image that has left the visible area loses its stored picture at the next
    // paint, while its thumbnail stays. That is why the view is scrolled and repainted before the
    // check.
    view->SetReleaseDistance(0);
    view->viewport()->repaint();
    ASSERT_TRUE(view->HasStoredImage(0));
    view->SetViewY(view->GetMaxViewXY().y());
    view->viewport()->repaint();
    EXPECT_FALSE(view->HasStoredImage(0));
    EXPECT_TRUE(view->HasCachedThumb(0));
    TPVBitmap* picture = view->GetBitmap(0);
    ASSERT_NE(picture, nullptr);
    // 300 is the width in the file; a thumbnail blown up or handed out in its place would be no
    // wider than the cell's 100.
    EXPECT_EQ(picture->GetWidth(), 300);
    view->ReleaseBitmap(0, false);
}

TEST_F(PictavoMViewLoading, DestroyingWhileLoadsRunAndTheStartersSleepAfterwards)
{
    WriteFiles(120);
    {
        // The second paint asks for cells further down while loads for the first ones may still
        // run, and the view is destroyed right after it. Its destructor has to finish or drop both
        // sets without a result reaching a view that is gone.
        auto view = View(120, 5);
        view->viewport()->repaint();
        view->SetViewY(1000);
        view->viewport()->repaint();
    }
    auto view = View(60, 3);
    view->viewport()->repaint();
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllVisibleLoaded(*view); }));
    WaitLoaderIdle(*view);
    const int task = view->StarterTaskId();
    ASSERT_NE(task, 0);
    // An idle loader says nothing about the starter having gone to sleep yet, so the test first
    // waits for the sleeping state. After that 200 readings in a row must show it; a starter that
    // woke up at intervals to look for work would be likely to be caught running.
    while (TaskState(task) != 'S')
        std::this_thread::yield();
    for (int read = 0; read < 200; ++read)
        ASSERT_EQ(TaskState(task), 'S') << read;
}

TEST_F(PictavoMViewLoading, AnUndoAfterASortChangesTheImageThatWasProcessedAndNoOther)
{
    WriteFiles(6);
    auto view = View(6, 0);
    view->viewport()->repaint();
    view->Deselect();
    // With nothing selected, asking for the processor selects image 0, as the next line checks.
    // Both undos below go through this kept reference, not through a new call of GetProc.
    TPictavoProc& proc = view->GetProc();
    EXPECT_EQ(view->SelectedImage(), 0);
    view->SetSelectedImage(2);
    const QString processed = view->GetImageFileName(2);
    view->GetProc().Fill(0x0000FF);  // blue, in the component's order
    {
        TPVBitmap* picture = view->GetBitmap(2);
        EXPECT_TRUE(Near(MeanColour(*picture), QColor(0, 0, 255)));
        view->ReleaseBitmap(2, false);
    }
    // The images are sorted (2 moves to 4) and another one is selected before the undo.
    view->SwapImages(2, 4);
    view->SwapImages(0, 1);
    view->SetSelectedImage(0);
    // The processed image has moved from 2 to 4 and image 0 is selected. An undo that went by the
    // old index or by the selection would put the picture of file 2 on another image, which the
    // loop over all colours would show.
    proc.Undo();
    for (int i = 0; i < view->GetImageCount(); ++i)
        EXPECT_TRUE(HasOwnColour(*view, i)) << i;
    EXPECT_EQ(view->GetImageFileName(4), processed);
    // A step whose image is gone changes nothing.
    view->SetSelectedImage(4);
    view->GetProc().Fill(0x00FF00);
    view->DeleteImage(4);
    proc.Undo();
    for (int i = 0; i < view->GetImageCount(); ++i)
        EXPECT_TRUE(HasOwnColour(*view, i)) << i;
}

TEST_F(PictavoMViewLoading, PlayingUsesEachImagesTimeAndStoppingRestoresModeAndSelection)
{
    auto view = std::make_unique<TPictavoMView>();
    view->resize(200, 200);
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (const char* name : {"a.gif", "b.gif::2", "c.png", "d.png", "e.png"}) {
        const int index = view->GetImageCount();
        view->InsertImageNoSelect(index);
        view->SetImageFileName(index, dir_.filePath(name));
    }
    view->SetImageDelayTime(3, 35.4);
    view->SetImageDelayTime(4, 4);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->SetSelectedImage(2);
    view->SetPlaying(true);
    EXPECT_EQ(view->DisplayMode(), mdSingle);
    EXPECT_EQ(view->SelectedImage(), -1);
    // The two GIF names without a time of their own wait 100 and c.png waits 10. The time 35.4
    // becomes 35, and 4 is raised to 10. The sixth value is the first image again, so playing
    // wraps round at the end.
    const int expected[] = {100, 100, 10, 35, 10, 100};
    for (int step = 0; step < 6; ++step) {
        EXPECT_EQ(view->PlayTimerInterval(), expected[step]) << step;
        view->PlayFrame();
    }
    view->SetPlaying(false);
    EXPECT_EQ(view->PlayTimerInterval(), -1);
    EXPECT_EQ(view->DisplayMode(), mdGrid);
    // Image 2 was selected before playing, which cleared the selection, so the view must have
    // remembered it.
    EXPECT_EQ(view->SelectedImage(), 2);
}

// EXPECT is used because an assertion that returns cannot stand in a function with a result; after
// a failed save the caller goes on with whatever bytes were written.
QByteArray Snapshot(TPictavoMView& view, bool withCache)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(buffer);
    EXPECT_TRUE(view.SaveSnapshot(stream, withCache, true, true));
    return bytes;
}

// Returns the view's own answer, so that callers can check refusals too. A temporary array such as
// withCache.left(length) lives until this call has returned, which covers the whole reading.
bool Load(TPictavoMView& view, const QByteArray& bytes)
{
    TPVMemStream stream(bytes.constData(), bytes.size());
    return view.LoadSnapshot(stream);
}

TEST_F(PictavoMViewLoading, ASnapshotOfFiftyImagesRoundTripsAndABadOneChangesNothing)
{
    WriteFiles(50);
    auto view = View(50, 0, pvtThumb);
    // With -1 nothing is released by distance, so scrolling past each image leaves a thumbnail for
    // all 50, which the assertion below requires before the snapshot is taken.
    view->SetReleaseDistance(-1);
    for (int i = 0; i < 50; ++i) {
        view->SetViewY(view->GetImageY(i));
        view->viewport()->repaint();
    }
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(view->HasCachedThumb(i)) << i;
        // Qualities 30 to 79 and tags 1000 to 1049 differ from image to image, so a value restored
        // to the wrong place is noticed.
        view->GetMIO().GetParams(i)->JpegQuality = 30 + i;
        view->SetImageTag(i, 1000 + i);
    }
    const QByteArray withCache = Snapshot(*view, true);
    const QByteArray withoutCache = Snapshot(*view, false);

    // The receiving view starts with two images and the other store type, so the count and the
    // type below can come from nowhere but the snapshot. No repaint stands between loading and the
    // thumbnail check.
    auto copy = View(2, 0);
    ASSERT_TRUE(Load(*copy, withCache));
    ASSERT_EQ(copy->GetImageCount(), 50);
    EXPECT_EQ(copy->StoreType(), pvtThumb);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(copy->GetImageFileName(i), view->GetImageFileName(i));
        EXPECT_EQ(copy->GetImageTag(i), 1000 + i);
        EXPECT_TRUE(copy->HasCachedThumb(i)) << i;  // shown at once
        EXPECT_EQ(copy->GetMIO().GetParams(i)->JpegQuality, 30 + i);
        EXPECT_TRUE(HasOwnColour(*copy, i)) << i;
    }
    auto redrawn = View(2, 0);
    ASSERT_TRUE(Load(*redrawn, withoutCache));
    redrawn->viewport()->repaint();
    // Only the cells painted since have thumbnails again, drawn anew from the stored images.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(redrawn->HasCachedThumb(i), redrawn->IsImageVisible(i)) << i;

    // Cut short anywhere, or with a store position outside the store, the snapshot leaves the view as it was.
    auto kept = View(3, 0);
    // The width differs from the usual 100, so settings taken over from a snapshot that is refused
    // later would show here, even if the image list had been kept.
    kept->SetThumbWidth(90);
    // Ten bytes, half of the data and all but the last byte: even one missing byte at the end must
    // make the load fail as a whole.
    for (qsizetype length : {qsizetype(10), withCache.size() / 2, withCache.size() - 1}) {
        EXPECT_FALSE(Load(*kept, withCache.left(length))) << length;
        EXPECT_EQ(kept->GetImageCount(), 3);
        EXPECT_EQ(kept->GetImageFileName(2), File(2));
        EXPECT_EQ(kept->ThumbWidth(), 90);
    }
    QByteArray damaged = withCache;
    // An exclusive or with a value other than zero changes the byte whatever it was, so the
    // damaged copy differs from the original in exactly one place while its length stays the same.
    damaged[damaged.size() / 3] = char(damaged[damaged.size() / 3] ^ 0x55);
    EXPECT_FALSE(Load(*kept, damaged));
    EXPECT_EQ(kept->GetImageCount(), 3);
}

}  // namespace
