// A view of 10,000 generated pictures (JPEG, PNG, GIF, unreadable files and sub-folders), appended by name, in a
// window of 1280 x 800 with the default pool of loads: the first screen comes while the rest waits, scrolling cancels
// and requeues loads, the list may change under running loads, an undo after a sort finds its image, the view can go
// in the middle of loading, and the starter sleeps once loading has ended.
#include "imaging/bitmap.h"
#include "imaging/library_startup.h"
#include "imaging/picture_codecs.h"
#include "imaging/picture_io.h"
#include "ui/imaging/pictavo_mview.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <thread>

namespace {

// Each index from 0 to 9,999 yields one entry in names_, be it a picture, a damaged file or a
// sub-folder, so a record's index in a freshly filled view is also the index that made its file.
constexpr int kPictures = 10'000;

// Each channel stays within 30 to 229, so no picture is black or near it, which the undo test
// relies on. Index 1 gives (67, 161, 203). The colours repeat after 200 indices, while neighbours
// differ in red by 37, or by 163 where the remainder wraps.
QColor ColourOf(int i)
{
    return QColor((37 * i) % 200 + 30, (91 * i + 40) % 200 + 30, (53 * i + 120) % 200 + 30);
}

// Expects three bytes per pixel with blue first, which is why the sums are handed to QColor in
// reverse order.
QColor MeanColour(TPVBitmap& bitmap)
{
    double sums[3] = {0, 0, 0};
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bitmap.Scanline(y);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                sums[c] += row[3 * x + c];
    }
    // An empty bitmap divides by 1 instead of 0 and comes out black.
    const double n = std::max(1, width * height);
    return QColor(int(sums[2] / n + 0.5), int(sums[1] / n + 0.5), int(sums[0] / n + 0.5));
}

// Gives the one-letter state of a thread of this process as Linux reports it, or '?' if the thread
// has gone and its file cannot be read.
char TaskState(int task)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(task) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The thread's name stands in parentheses and may itself hold spaces or ')', so the last ')'
    // is the one that ends it. The state follows after one space: "71 (a) b) S 1" gives 'S'.
    const auto close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

// The files are written once for the whole suite and each test fills a view of its own from them,
// so a test may delete, swap or process records without disturbing the next one.
class MViewFolderOfPictures : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        library_ = new LibraryScope;
        folder_ = new QTemporaryDir;
        colours_ = new std::map<QString, QColor>;
        // Most are JPEG, then PNG and GIF; every 97th is damaged, every 500th a sub-folder.
        for (int i = 0; i < kPictures; ++i) {
            // Padding to five digits, as in "00007", makes the order of names the same as the
            // order of indices.
            const QString stem = folder_->filePath(QStringLiteral("%1").arg(i, 5, 10, QChar('0')));
            // Sub-folders fall on 499, 999 and so on up to 9,999. Folders and damaged files cannot
            // claim the same index here: both rules pick numbers one below a multiple, and the
            // first they share is 48,499.
            if (i % 500 == 499) {
                QDir().mkdir(stem + QStringLiteral(" folder"));
                names_.push_back(stem + QStringLiteral(" folder"));
                continue;
            }
            if (i % 97 == 96) {
                QFile file(stem + QStringLiteral(".jpg"));
                file.open(QIODevice::WriteOnly);
                // The space after \xE0 ends the escape; without it the letters "da" would be read
                // as further hex digits. Damaged files and folders get no entry in colours_, and
                // that absence is how the comparison knows to skip them.
                file.write("\xFF\xD8\xFF\xE0 damaged");
                names_.push_back(file.fileName());
                continue;
            }
            QImage image(160, 120, QImage::Format_RGB32);
            image.fill(ColourOf(i));
            QString name;
            // Last digits 0 to 6 become JPEG, 7 and 8 PNG, and 9 GIF.
            if (i % 10 < 7) {
                name = stem + QStringLiteral(".jpg");
                image.save(name, "JPEG", 90);
            } else if (i % 10 < 9) {
                name = stem + QStringLiteral(".png");
                image.save(name, "PNG");
            } else {
                name = stem + QStringLiteral(".gif");
                // Qt reads GIF but does not write it, so these files go through the library's own
                // writer.
                TPVBitmap bitmap;
                ColourImageToBitmap(image, bitmap);
                ASSERT_TRUE(TPictavoIO::CreateForBitmap(bitmap)->SaveToFile(name));
            }
            names_.push_back(name);
            (*colours_)[name] = ColourOf(i);
        }
    }
    static void TearDownTestSuite()
    {
        // The library scope was opened first and is closed last.
        delete colours_;
        delete folder_;
        delete library_;
        // The set-up appends to this list, so a repeated run of the suite in one process would
        // otherwise start with every name twice.
        names_.clear();
    }

    // Returns a filled view that is not yet shown; each test shows it when it is ready. A record
    // has to be inserted at an index before its file name can be set there.
    std::unique_ptr<TPictavoMView> View()
    {
        auto view = std::make_unique<TPictavoMView>();
        view->resize(1280, 800);
        view->SetGridWidth(-1);
        view->SetThumbWidth(120);
        view->SetThumbHeight(90);
        view->SetStoreType(pvtThumb);
        view->LockUpdate();
        for (int i = 0; i < int(names_.size()); ++i) {
            view->InsertImageNoSelect(i);
            view->SetImageFileName(i, names_[i]);
        }
        view->UnlockUpdate();
        return view;
    }
    // The indices come out ascending, so front() and back() are the first and last pictures on the
    // screen. The range only proposes candidates; IsImageVisible decides on each.
    static std::vector<int> Visible(TPictavoMView& view)
    {
        std::vector<int> visible;
        const TPVMIndexRange range = MViewVisibleRange(view.Grid(), view.ViewX(), view.ViewY());
        for (int i = range.First; i <= range.Last; ++i)
            if (view.IsImageVisible(i))
                visible.push_back(i);
        return visible;
    }
    // Tests poll this while events are processed. It is also true when nothing is visible, so it
    // says something only for a screen known to hold pictures.
    static bool Shown(TPictavoMView& view)
    {
        for (int i : Visible(view))
            if (!view.HasStoredImage(i) && !view.HasCachedThumb(i))
                return false;
        return true;
    }
    /// Whether each visible picture's thumbnail has its file's colour (the substitutes of unreadable files aside).
    ::testing::AssertionResult ThumbnailsAreTheirFiles(TPictavoMView& view)
    {
        // Counts the real comparisons, so that a screen of skipped records cannot pass as a
        // success.
        int compared = 0;
        for (int i : Visible(view)) {
            const auto colour = colours_->find(view.GetImageFileName(i));
            if (colour == colours_->end())
                continue;
            // The bitmap is borrowed: the mean is taken before ReleaseBitmap gives it back, and
            // the pointer is not used after that.
            TPVBitmap* bitmap = view.GetBitmap(i);
            if (!bitmap)
                return ::testing::AssertionFailure() << "no picture at " << i;
            const QColor mean = MeanColour(*bitmap);
            view.ReleaseBitmap(i, false);
            const QColor want = colour->second;
            // A margin of 8 per channel absorbs JPEG loss and scaling, yet is far below the 37 by
            // which neighbouring pictures differ in red, so a thumbnail in the next record's place
            // is caught.
            if (std::abs(mean.red() - want.red()) > 8 || std::abs(mean.green() - want.green()) > 8 ||
                std::abs(mean.blue() - want.blue()) > 8)
                return ::testing::AssertionFailure()
                       << "image " << i << " (" << view.GetImageFileName(i).toStdString() << ") shows "
                       << mean.name().toStdString() << " for " << want.name().toStdString();
            ++compared;
        }
        return compared > 40 ? ::testing::AssertionSuccess()
                             : ::testing::AssertionFailure() << "only " << compared << " compared";
    }

    static LibraryScope* library_;
    static QTemporaryDir* folder_;
    static std::map<QString, QColor>* colours_;
    static std::vector<QString> names_;
};

LibraryScope* MViewFolderOfPictures::library_ = nullptr;
QTemporaryDir* MViewFolderOfPictures::folder_ = nullptr;
std::map<QString, QColor>* MViewFolderOfPictures::colours_ = nullptr;
std::vector<QString> MViewFolderOfPictures::names_;

TEST_F(MViewFolderOfPictures, TheFirstScreenComesWhileTheRestWaitsAndScrollingCancelsAndRequeues)
{
    auto view = View();
    EXPECT_EQ(view->ThreadPoolSize, 5);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->viewport()->repaint();
    const std::vector<int> top = Visible(*view);
    // With this many records on the screen, the few folders and damaged files among them still
    // leave more than the 40 comparisons that ThumbnailsAreTheirFiles demands.
    ASSERT_GE(top.size(), 60u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(*view); }, 60'000));
    EXPECT_TRUE(ThumbnailsAreTheirFiles(*view));
    if (const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS"); !folder.isEmpty()) {
        view->viewport()->repaint();
        EXPECT_TRUE(view->grab().save(folder + "/mview_folder_of_pictures.png"));
    }
    // Nothing far from the first screen was read.
    for (int i = top.back() + 1; i < kPictures; i += 37)
        ASSERT_FALSE(view->HasStoredImage(i) || view->HasCachedThumb(i)) << i;

    // Scrolled to the end: the loads still waiting for the top are dropped, the end's are queued.
    view->SetViewY(view->GetMaxViewXY().y() / 2);
    // Painting here, halfway down, puts a third screen between the top and the end, whose loads
    // must be dropped as well.
    view->viewport()->repaint();
    view->SetViewY(view->GetMaxViewXY().y());
    view->viewport()->repaint();
    const std::vector<int> end = Visible(*view);
    // PendingLoads speaks of record ids, not indices, so the visible indices are translated first.
    std::set<TPVMRecordId> endIds;
    for (int i : end)
        endIds.insert(view->RecordIdOf(i));
    // The starter drops them when it wakes, on its own thread: wait for it, under load too.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<TPVMRecordId> pending = view->PendingLoads();
            // An empty queue satisfies this too, as when the end's loads have all been started
            // already.
            return std::all_of(pending.begin(), pending.end(), [&](TPVMRecordId id) { return endIds.contains(id); });
        },
        60'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(*view); }, 60'000));
    EXPECT_TRUE(ThumbnailsAreTheirFiles(*view));
    // And back: the top shows again.
    view->SetViewY(0);
    view->viewport()->repaint();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(*view); }, 60'000));
    EXPECT_TRUE(ThumbnailsAreTheirFiles(*view));
}

TEST_F(MViewFolderOfPictures, DeletingInsertingAndSortingDuringLoadingKeepsEveryThumbnailInItsRecord)
{
    auto view = View();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->SetViewY(view->GetImageY(3000));
    view->viewport()->repaint();
    // The loads run; their results wait in the event queue while the list changes under them.
    const int first = Visible(*view).front();
    // The second deletion counts from the list the first one left, so it removes what stood at
    // first + 11. With the insertion below, the list ends up one record shorter.
    view->DeleteImage(first + 3);
    view->DeleteImage(first + 10);
    view->InsertImageNoSelect(first);
    // Index 20 is a sound JPEG with a known colour. The comparison looks colours up by the file
    // name a record has now, so it holds for moved and inserted records alike.
    view->SetImageFileName(first, names_[20]);
    // The sort, as the record moves it makes: the first screen's images in reverse order.
    const std::vector<int> visible = Visible(*view);
    // Swaps from both ends inwards; a middle record stays. The list must not be empty, or size() -
    // 1 would wrap round.
    for (std::size_t a = 0, b = visible.size() - 1; a < b; ++a, --b)
        view->SwapImages(visible[a], visible[b]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(*view); }, 60'000));
    EXPECT_TRUE(ThumbnailsAreTheirFiles(*view));

    // An undo after a sort changes the image that was processed and no other.
    const int processed = Visible(*view)[5];
    // A folder or a damaged file would be skipped by the comparison, and a failed undo on it would
    // go unseen.
    ASSERT_TRUE(colours_->contains(view->GetImageFileName(processed)));
    const QString processedName = view->GetImageFileName(processed);
    view->SetSelectedImage(processed);
    view->GetProc().Fill(0x000000);
    {
        TPVBitmap* bitmap = view->GetBitmap(processed);
        EXPECT_EQ(MeanColour(*bitmap), QColor(0, 0, 0));
        view->ReleaseBitmap(processed, false);
    }
    const std::vector<int> now = Visible(*view);
    for (std::size_t a = 0, b = now.size() - 1; a < b; ++a, --b)
        view->SwapImages(now[a], now[b]);
    // The selection moves off the processed picture, so the undo cannot succeed just by acting on
    // whatever is selected.
    view->SetSelectedImage(now.front());
    view->GetProc().Undo();
    EXPECT_TRUE(ThumbnailsAreTheirFiles(*view));
    bool found = false;
    // The comparison covers visible records only, so the processed picture must still be among
    // them for the undo to have been checked.
    for (int i : Visible(*view))
        found = found || view->GetImageFileName(i) == processedName;
    EXPECT_TRUE(found);
}

TEST_F(MViewFolderOfPictures, TheViewGoesInTheMiddleOfLoadingAndTheStarterSleepsOnceLoadingEnded)
{
    // Each round scrolls to another place, 500, 2,500 and 4,500, and the view is destroyed at the
    // end of the round without waiting for its loads.
    for (int round = 0; round < 3; ++round) {
        auto view = View();
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->SetViewY(view->GetImageY(2000 * round + 500));
        view->viewport()->repaint();
        QTest::qWait(0);
    }
    auto view = View();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->viewport()->repaint();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(*view) && view->RunningLoadCount() == 0; }, 60'000));
    const int task = view->StarterTaskId();
    ASSERT_NE(task, 0);
    // The starter may still be on its way to sleep when the last load ends, so the first 'S' is
    // waited for; only from then on must every reading show it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return TaskState(task) == 'S'; }, 60'000));
    for (int read = 0; read < 500; ++read)
        ASSERT_EQ(TaskState(task), 'S') << read;
}

}  // namespace
