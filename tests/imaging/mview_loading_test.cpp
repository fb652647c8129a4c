/*
 * Tests a background loader that reads pictures for a multi-image view, first with a gated fake
 * source and then with real files. TPVStarter takes jobs from RequestLoad and has
 * GatedSource::StartLoad make a thread, which waits until the test opens its record or the load is
 * cancelled; it then reports, and Results files the outcome. Tests can thus hold loads at a known
 * point and wait on conditions instead of on time. Wherever a loader is made, its source and its
 * results are declared before it, because it refers to both until it is destroyed.
 */
#include "imaging/bitmap.h"
#include "imaging/library_startup.h"
#include "imaging/mview_loading.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

// A content source whose reads wait at a gate until the test opens it for their record, or until they are
// cancelled. Each read runs on a thread of its own, as the real component's do.
class GatedSource final : public TPVMContentSource {
public:
    // One read. Its thread uses the source, the end and this object, so all three have to outlive
    // it; the join in the destructor sees to the last. That join blocks while the gate is shut, so
    // the owner has to cancel first unless the record is open, and must not destroy the object on
    // its own thread, which cannot join itself.
    class Work final : public TPVMLoadWork {
    public:
        Work(GatedSource& source, const TPVMLoadJob& job, TPVMLoadEnd& end) : source_(source)
        {
            // The record is copied because the job is only a reference that need not last as long
            // as the thread. The thread starts in the constructor's body, when source_ and
            // cancelled_ already have their values.
            thread_ = std::thread([this, record = job.Record, &end] {
                bool ok = false;
                {
                    std::unique_lock<std::mutex> guard(source_.lock_);
                    // The condition is checked before the first sleep too, so a record opened
                    // before its read began passes at once.
                    source_.changed_.wait(guard, [&] { return cancelled_ || source_.open_.contains(record); });
                    // A load that is both opened and cancelled counts as cancelled.
                    ok = !cancelled_;
                }
                // The lock is released before the report, since Results::LoadEnded takes it again
                // through GatedSource::Ended. The width marks whose picture it is: record 11 gives
                // 12.
                auto bitmap = std::make_unique<TPVBitmap>(int(record) + 1, 1, pv24RGB);
                end.Ended(ok, std::move(bitmap), TPVIOParams(), 0);
                // Counted after the report has returned, so a test that finds the full number
                // knows that no thread is still inside one.
                ++source_.threadsEnded;
            });
        }
        ~Work() override { thread_.join(); }
        void Cancel() override
        {
            {
                // Set under the lock that the waiting read checks with, so the change cannot fall
                // between its check and its sleep.
                const std::lock_guard<std::mutex> guard(source_.lock_);
                cancelled_ = true;
            }
            // Reads and the test share one condition variable, so waking a single waiter might
            // wake the wrong one.
            source_.changed_.notify_all();
        }

    private:
        GatedSource& source_;
        bool cancelled_ = false;
        std::thread thread_;
    };

    std::unique_ptr<TPVMLoadWork> StartLoad(const TPVMLoadJob& job, TPVMLoadEnd& end) override
    {
        {
            const std::lock_guard<std::mutex> guard(lock_);
            // Recorded here and not in the thread, so started_ holds the order of the calls and
            // not the order in which the system ran the threads.
            started_.push_back(job.Record);
            ++running_;
            maxRunning_ = std::max(maxRunning_, running_);
        }
        changed_.notify_all();
        return std::make_unique<Work>(*this, job, end);
    }

    void Open(TPVMRecordId record)
    {
        {
            const std::lock_guard<std::mutex> guard(lock_);
            // A record is not shut again, so a second read of it ends without another Open.
            open_.insert(record);
        }
        changed_.notify_all();
    }
    // The counterpart of the increment in StartLoad, called from Results::LoadEnded; with a
    // Results that has no source, running_ would only grow.
    void Ended()
    {
        const std::lock_guard<std::mutex> guard(lock_);
        --running_;
    }
    /// Waits until count reads have started.
    std::vector<TPVMRecordId> WaitStarted(std::size_t count)
    {
        // The list is copied under the lock. A count of 0 does not wait and gives what has started
        // so far.
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [&] { return started_.size() >= count; });
        return started_;
    }
    int MaxRunning()
    {
        const std::lock_guard<std::mutex> guard(lock_);
        return maxRunning_;
    }

    std::atomic<int> threadsEnded{0};

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::set<TPVMRecordId> open_;
    std::vector<TPVMRecordId> started_;
    int running_ = 0;
    int maxRunning_ = 0;
};

class Results final : public TPVMLoadEvents {
public:
    explicit Results(GatedSource* source = nullptr) : source_(source) {}
    void LoadEnded(TPVMLoadResult result) override
    {
        // The source's count goes down before the result is filed, so a test woken by WaitFor
        // finds it already lowered.
        if (source_)
            source_->Ended();
        {
            const std::lock_guard<std::mutex> guard(lock_);
            // Keyed by record, so a second end of the same record replaces the first, and WaitFor
            // counts distinct records, not ends. A width of -1 marks a result without a bitmap.
            ended_[result.Record] = {result.Cancelled, result.Failed, result.Bitmap ? result.Bitmap->GetWidth() : -1};
        }
        changed_.notify_all();
    }
    struct Outcome {
        bool Cancelled = false;
        bool Failed = false;
        int Width = -1;
    };
    std::map<TPVMRecordId, Outcome> WaitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [&] { return ended_.size() >= count; });
        return ended_;
    }
    std::map<TPVMRecordId, Outcome> Now()
    {
        const std::lock_guard<std::mutex> guard(lock_);
        return ended_;
    }

private:
    GatedSource* source_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::map<TPVMRecordId, Outcome> ended_;
};

TPVMLoadJob Job(TPVMRecordId record)
{
    TPVMLoadJob job;
    job.Record = record;
    job.Source = QStringLiteral("picture-%1.png").arg(record);
    return job;
}

// Gives the one-letter state that Linux reports for a thread of this process, or '?' when nothing
// can be read, as after the thread has gone.
char TaskState(pid_t task)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(task) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The state follows the command name, which is in parentheses and may hold blanks.
    const auto close = text.rfind(')');
    // In "12 (a b) S 1" the letter stands two places after the last ')'. The search runs from the
    // back because the name may hold a ')' too.
    return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

class MViewLoaderTest : public testing::Test {
protected:
    // As a member it is made before the test body runs and goes after the body's locals, so the
    // library outlasts the loader.
    LibraryScope library_;
};

TEST_F(MViewLoaderTest, StartsPendingLoadsInTheirOrderAndNeverMoreThanThePoolAtOnce)
{
    GatedSource source;
    Results results(&source);
    TPVStarter loader(source, results);
    loader.SetThreadPoolSize(2);
    for (TPVMRecordId record : {11, 12, 13, 14, 15})
        EXPECT_TRUE(loader.RequestLoad(Job(record), -1));
    // The gates are shut, so 11 and 12 hold both places and a third start would show here.
    EXPECT_THAT(source.WaitStarted(2), ElementsAre(11, 12));
    // Asking again for a running or pending record changes nothing.
    EXPECT_TRUE(loader.RequestLoad(Job(11), 0));
    EXPECT_TRUE(loader.IsRunning(11));
    // 12 is opened before 11: the order of ending must not change the order of starting.
    for (TPVMRecordId record : {12, 11, 13, 14, 15})
        source.Open(record);
    const auto ended = results.WaitFor(5);
    // The second request for 11 would show as an extra entry.
    EXPECT_THAT(source.WaitStarted(5), ElementsAre(11, 12, 13, 14, 15));
    EXPECT_EQ(source.MaxRunning(), 2);
    for (const auto& [record, outcome] : ended) {
        EXPECT_FALSE(outcome.Cancelled) << record;
        EXPECT_FALSE(outcome.Failed) << record;
        EXPECT_EQ(outcome.Width, int(record) + 1) << record;
    }
}

TEST_F(MViewLoaderTest, AResultOnItsWayToTheViewIsNotReadASecondTime)
{
    GatedSource source;
    Results results(&source);
    TPVStarter loader(source, results);
    loader.RequestLoad(Job(1), -1);
    source.Open(1);
    results.WaitFor(1);
    // The result can arrive a moment before the loader stops counting the load as running.
    while (loader.RunningCount() > 0)
        std::this_thread::yield();
    // A paint before the view has stored the result asks again: nothing is read.
    EXPECT_TRUE(loader.RequestLoad(Job(1), 0));
    // Between the end of a load and ResultTaken the loader accepts a request for the record
    // without queuing it; only after ResultTaken does a request read again.
    EXPECT_THAT(loader.Pending(), IsEmpty());
    loader.ResultTaken(1);
    EXPECT_TRUE(loader.RequestLoad(Job(1), 0));
    // Two starts in all, so the request in between read nothing. The gate of 1 is still open, and
    // the second read needs no Open.
    EXPECT_THAT(source.WaitStarted(2), ElementsAre(1, 1));
}

TEST_F(MViewLoaderTest, PositionsOrderThePendingListLikeTheCells)
{
    GatedSource source;
    Results results(&source);
    TPVStarter loader(source, results);
    // A pool of 0 starts nothing, so the pending list holds still for the checks.
    loader.SetThreadPoolSize(0);
    // The positions of one paint pass: the count of cells drawn so far, which grows past the list's length.
    loader.RequestLoad(Job(1), 0);
    loader.RequestLoad(Job(2), 1);
    // Position 4 in a list of two means the end, as -1 does.
    loader.RequestLoad(Job(3), 4);
    loader.RequestLoad(Job(4), -1);
    EXPECT_THAT(loader.Pending(), ElementsAre(1, 2, 3, 4));
    // A pending record asked for at a position moves there; one at -1 stays where it is.
    loader.RequestLoad(Job(4), 0);
    loader.RequestLoad(Job(2), -1);
    EXPECT_TRUE(loader.Requeue(1, 9));
    EXPECT_FALSE(loader.Requeue(7, 0));
    EXPECT_THAT(loader.Pending(), ElementsAre(4, 2, 3, 1));
    // A later pass that no longer sees 2 and 3 drops them from the queue.
    loader.SetWanted({4, 1});
    loader.RequestLoad(Job(5), -1);
    EXPECT_THAT(loader.Pending(), ElementsAre(4, 1, 5));
}

TEST_F(MViewLoaderTest, ARecordThatLeftTheViewIsCancelledAndQueuedAgainWhenItReturns)
{
    GatedSource source;
    Results results(&source);
    TPVStarter loader(source, results);
    loader.SetThreadPoolSize(5);
    loader.RequestLoad(Job(1), -1);
    loader.RequestLoad(Job(2), -1);
    source.WaitStarted(2);
    // The gate of 1 is shut, so only the cancelling can end that load.
    loader.SetWanted({2});
    auto ended = results.WaitFor(1);
    ASSERT_TRUE(ended.contains(1));
    EXPECT_TRUE(ended[1].Cancelled);
    EXPECT_FALSE(loader.IsRunning(1));
    EXPECT_TRUE(loader.IsRunning(2));
    // Back in view: a new load of its own.
    loader.RequestLoad(Job(1), -1);
    EXPECT_THAT(source.WaitStarted(3), ElementsAre(1, 2, 1));
    source.Open(1);
    source.Open(2);
    // Record 1 is already in the map from its cancelled load, so this waits for 2 alone. The
    // second end of 1 may not be filed yet, which is why it is not checked.
    ended = results.WaitFor(2);
    EXPECT_FALSE(ended[2].Cancelled);
}

TEST_F(MViewLoaderTest, CancelLoadingDropsThePendingAndCancelsTheRunningLoadOfOneRecord)
{
    GatedSource source;
    Results results(&source);
    TPVStarter loader(source, results);
    loader.SetThreadPoolSize(1);
    loader.RequestLoad(Job(1), -1);
    loader.RequestLoad(Job(2), -1);
    loader.RequestLoad(Job(3), -1);
    source.WaitStarted(1);
    // 2 goes first, while 1 still holds the only place; the other way round, the freed place could
    // go to 2 before it was cancelled.
    loader.CancelLoading(2);
    loader.CancelLoading(1);
    EXPECT_THAT(loader.Pending(), ElementsAre(3));
    const auto ended = results.WaitFor(1);
    EXPECT_TRUE(ended.at(1).Cancelled);
    EXPECT_THAT(source.WaitStarted(2), ElementsAre(1, 3));
    source.Open(3);
    EXPECT_FALSE(results.WaitFor(2).at(3).Cancelled);
    // A load dropped while pending never reached the source, so no end is reported for it.
    EXPECT_FALSE(results.Now().contains(2));
}

TEST_F(MViewLoaderTest, AbortLoadingReturnsOnlyOnceEveryLoadHasEndedAndItsThreadIsJoined)
{
    GatedSource source;
    Results results(&source);
    TPVStarter loader(source, results);
    loader.SetThreadPoolSize(3);
    for (TPVMRecordId record = 1; record <= 6; ++record)
        loader.RequestLoad(Job(record), -1);
    // Three loads fill the pool and three wait behind them.
    source.WaitStarted(3);
    loader.AbortLoading();
    EXPECT_EQ(loader.RunningCount(), 0);
    EXPECT_THAT(loader.Pending(), IsEmpty());
    // This and the results are read without waiting, since AbortLoading itself has to wait. No
    // gate was opened, so three ends can come only from cancelling.
    EXPECT_EQ(source.threadsEnded.load(), 3);
    const auto ended = results.Now();
    ASSERT_EQ(ended.size(), 3u);
    for (const auto& [record, outcome] : ended)
        EXPECT_TRUE(outcome.Cancelled) << record;
}

TEST_F(MViewLoaderTest, DestroyingWhileLoadsRunJoinsEveryThreadFirst)
{
    GatedSource source;
    Results results(&source);
    {
        TPVStarter loader(source, results);
        loader.SetThreadPoolSize(4);
        for (TPVMRecordId record = 1; record <= 40; ++record)
            loader.RequestLoad(Job(record), -1);
        source.Open(1);
        source.Open(2);
        source.WaitStarted(4);
    }
    // How many of the forty started depends on timing, as the two opened loads make room for
    // others before the destructor cancels. So the counts are compared with each other and not
    // with a fixed number.
    const std::size_t started = source.WaitStarted(0).size();
    EXPECT_EQ(std::size_t(source.threadsEnded.load()), started);
    // The records are distinct, so the size of the map is the number of ends.
    EXPECT_EQ(results.Now().size(), started);
}

TEST_F(MViewLoaderTest, TheStarterSleepsOnceLoadingHasEnded)
{
    GatedSource source;
    Results results(&source);
    TPVStarter loader(source, results);
    loader.SetThreadPoolSize(2);
    for (TPVMRecordId record = 1; record <= 8; ++record) {
        loader.RequestLoad(Job(record), -1);
        source.Open(record);
    }
    results.WaitFor(8);
    // The id reads 0 until the starter's thread has made it known.
    while (loader.StarterTaskId() == 0)
        std::this_thread::yield();
    const pid_t task = loader.StarterTaskId();
    // 'S' is the interruptible sleep. The starter may still be busy after the last result, so the
    // test first waits for it to sleep; a starter that polled would then probably be caught awake
    // in one of the 200 reads.
    while (TaskState(task) != 'S')
        std::this_thread::yield();
    for (int read = 0; read < 200; ++read)
        ASSERT_EQ(TaskState(task), 'S') << "read " << read;
}

// ---- The real content source ----

class MViewFileLoadTest : public testing::Test {
protected:
    QString Write(const QString& name, int width, int height, const char* format)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(200, 40, 90));
        const QString path = dir_.filePath(name);
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions need a function that
        // returns void.
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    QString WriteBytes(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The local QFile flushes and closes as it goes, so the bytes are on disk before the
        // caller can load the path.
        return path;
    }

    struct Outcome {
        bool Failed = true;
        int Width = 0, Height = 0, SourceWidth = 0, SourceHeight = 0, JpegScaleUsed = 0;
    };
    class Keep final : public TPVMLoadEvents {
    public:
        void LoadEnded(TPVMLoadResult result) override
        {
            const std::lock_guard<std::mutex> guard(lock);
            Outcome& outcome = outcomes[result.Record];
            outcome.Failed = result.Failed;
            if (result.Bitmap) {
                outcome.Width = result.Bitmap->GetWidth();
                outcome.Height = result.Bitmap->GetHeight();
            }
            outcome.SourceWidth = result.SourceWidth;
            outcome.SourceHeight = result.SourceHeight;
            outcome.JpegScaleUsed = result.Params.JpegScaleUsed;
            changed.notify_all();
        }
        std::mutex lock;
        std::condition_variable changed;
        std::map<TPVMRecordId, Outcome> outcomes;
    };

    // Loads the jobs through the real source and returns once all have ended. Their records must
    // differ: outcomes is keyed by record, so two equal ones would keep it smaller than jobs and
    // the wait would never end.
    std::map<TPVMRecordId, Outcome> LoadAll(const std::vector<TPVMLoadJob>& jobs)
    {
        TPVMFileContentSource source;
        Keep keep;
        TPVStarter loader(source, keep);
        for (const TPVMLoadJob& job : jobs)
            loader.RequestLoad(job, -1);
        // Declared last, so it unlocks before the loader is destroyed, and the loader goes before
        // keep, to which its threads report.
        std::unique_lock<std::mutex> guard(keep.lock);
        keep.changed.wait(guard, [&] { return keep.outcomes.size() == jobs.size(); });
        // The copy is made while the lock is still held.
        return keep.outcomes;
    }

    TPVMLoadJob ThumbJob(TPVMRecordId record, const QString& path, int storeType)
    {
        TPVMLoadJob job;
        job.Record = record;
        job.Source = path;
        job.Way = MViewLoadWay(path);
        job.ThumbWidth = 120;
        job.ThumbHeight = 90;
        job.ReduceToThumb = storeType == kMViewStoreThumb;
        PrepareMViewLoadParams(job.Params, storeType, 120, 90);
        return job;
    }

    // The program holds the library for its whole run, so that its registries exist before any load's thread.
    LibraryScope library_;
    QTemporaryDir dir_;
};

TEST_F(MViewFileLoadTest, ReadsReducedOnTheLoadersThreadAndCountsUnreadableFilesAsFailed)
{
    const QString large = Write("large.jpg", 1200, 800, "JPEG");
    const QString full = Write("full.png", 300, 200, "PNG");
    const QString small = Write("small.png", 40, 30, "PNG");
    const QString dot = Write("dot.png", 1, 1, "PNG");
    const QString damaged = WriteBytes("damaged.jpg", QByteArray("\xFF\xD8\xFF\xE0 not a picture"));
    const auto outcomes =
        LoadAll({ThumbJob(1, large, kMViewStoreThumb), ThumbJob(2, full, kMViewStoreThumb),
                 ThumbJob(3, small, kMViewStoreThumb), ThumbJob(4, dot, kMViewStoreThumb),
                 ThumbJob(5, damaged, kMViewStoreThumb), ThumbJob(6, dir_.filePath("missing.png"), kMViewStoreThumb),
                 ThumbJob(7, large, kMViewStoreNormal), ThumbJob(8, dir_.filePath("clip.avi"), kMViewStoreThumb)});
    // The JPEG is decoded at an eighth (150 x 100) and then fitted into the cell.
    EXPECT_FALSE(outcomes.at(1).Failed);
    EXPECT_EQ(outcomes.at(1).JpegScaleUsed, 8);
    EXPECT_EQ(outcomes.at(1).SourceWidth, 150);
    // 120 / 150 = 0.8 is less than 90 / 100 = 0.9, so the width decides and the height becomes 100
    // × 0.8 = 80.
    EXPECT_EQ(outcomes.at(1).Width, 120);
    EXPECT_EQ(outcomes.at(1).Height, 80);
    EXPECT_EQ(outcomes.at(2).Width, 120);
    EXPECT_EQ(outcomes.at(2).Height, 80);
    // Unlike the JPEG, the PNG reports its full width; 300 x 200 then shrinks by 0.4 to 120 x 80.
    EXPECT_EQ(outcomes.at(2).SourceWidth, 300);
    // Already smaller than the cell, and not enlarged.
    EXPECT_EQ(outcomes.at(3).Width, 40);
    EXPECT_FALSE(outcomes.at(3).Failed);
    EXPECT_TRUE(outcomes.at(4).Failed);  // smaller than 2 x 2
    EXPECT_TRUE(outcomes.at(5).Failed);
    EXPECT_TRUE(outcomes.at(6).Failed);
    EXPECT_EQ(outcomes.at(7).Width, 1200);  // the normal store reads at full size and keeps it
    EXPECT_TRUE(outcomes.at(8).Failed);     // a video without a desktop thumbnail
}

TEST(MViewLoadParamsTest, ThumbnailStoresReadSmallAndTheNormalStoreAtFullSize)
{
    struct Case {
        int StoreType, Width, Height;
        int JpegScale, WantedWidth, WantedHeight;
        bool Embedded, RawHalf;
    };
    // The fast store asks for three times the cell, 360 x 270. The larger cells show where the
    // shortcuts stop: at 201 wide the embedded thumbnail is given up but raw files are still read
    // at half size, and at 1801 wide or 1401 high that ends too.
    for (const Case& c : {Case{kMViewStoreThumb, 120, 90, 0, 120, 90, true, true},
                          Case{kMViewStoreFastThumb, 120, 90, 0, 360, 270, true, true},
                          Case{kMViewStoreThumb, 201, 90, 0, 201, 90, false, true},
                          Case{kMViewStoreThumb, 1801, 90, 0, 1801, 90, false, false},
                          Case{kMViewStoreThumb, 300, 1401, 0, 300, 1401, false, false}}) {
        TPVIOParams params;
        // Set beforehand, so that finding it false afterwards shows that the call cleared it.
        params.AdjustOrientation = true;
        PrepareMViewLoadParams(params, c.StoreType, c.Width, c.Height);
        EXPECT_EQ(params.JpegScale, c.JpegScale);
        EXPECT_EQ(params.JpegDCTMethod, 1);
        EXPECT_EQ(params.Width, c.WantedWidth);
        EXPECT_EQ(params.Height, c.WantedHeight);
        EXPECT_EQ(params.UseEmbeddedThumbnail, c.Embedded);
        EXPECT_EQ(params.FrameThumbnail, c.Embedded);
        EXPECT_EQ(params.RawHalfSize, c.RawHalf);
        EXPECT_FALSE(params.AdjustOrientation);
    }
    TPVIOParams params;
    PrepareMViewLoadParams(params, kMViewStoreNormal, 120, 90);
    EXPECT_EQ(params.JpegScale, 1);
    // The ending is matched without regard to case.
    EXPECT_EQ(MViewLoadWay("a/b/Drawing.WMF"), TPVMLoadWay::MetaFile);
    EXPECT_EQ(MViewLoadWay("a/b/drawing.emf"), TPVMLoadWay::MetaFile);
    EXPECT_EQ(MViewLoadWay("clip.avi"), TPVMLoadWay::Video);
    EXPECT_EQ(MViewLoadWay("photo.jpg"), TPVMLoadWay::File);
}

}  // namespace
