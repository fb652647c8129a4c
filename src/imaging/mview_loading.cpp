/*
 * Loads the pictures of a multi-image view in the background and reduces them to thumbnails.
 * Requests wait in a queue; a starter thread takes them from the front, starts as many as the pool
 * allows through the content source, and frees those that have ended. A finished read comes back
 * through Running, which shrinks the bitmap and passes the result to the event receiver. One lock
 * guards the queue, the running loads and their flags, and it is released while loads are started,
 * reported or freed.
 */
#include "imaging/mview_loading.h"

#include "imaging/bitmap.h"
#include "imaging/fast_resampling.h"
#include "imaging/filtered_resampling.h"
#include "imaging/number_helpers.h"
#include "imaging/picture_io.h"
#include "imaging/video_playback.h"

#include <QFileInfo>

#include <unistd.h>

#include <algorithm>

void PrepareMViewLoadParams(TPVIOParams& params, int storeType, int thumbWidth, int thumbHeight)
{
    if (storeType == kMViewStoreThumb || storeType == kMViewStoreFastThumb) {
        params.JpegScale = 0;
        // Embedded thumbnails are accepted only when neither side of the cell exceeds 200.
        const bool small = thumbWidth <= 200 && thumbHeight <= 200;
        params.SetFrameThumbnail(small);
        params.SetUseEmbeddedThumbnail(small);
        params.JpegDCTMethod = 1;
        // The fast kind asks for three times the cell: 160 by 120 is requested as 480 by 360.
        const int times = storeType == kMViewStoreFastThumb ? 3 : 1;
        params.Width = thumbWidth * times;
        params.Height = thumbHeight * times;
        params.RawHalfSize = !(thumbWidth > 1800 || thumbHeight > 1400);
    } else {
        params.JpegScale = 1;
    }
    params.SetAdjustOrientation(false);
}

TPVMLoadWay MViewLoadWay(const QString& source)
{
    // Metafiles are told by suffix alone, in either case, and before the video test, so such a
    // name never goes the video way.
    const QString suffix = QFileInfo(source).suffix().toLower();
    if (suffix == QLatin1String("emf") || suffix == QLatin1String("wmf"))
        return TPVMLoadWay::MetaFile;
    if (IsVideoFile(source))
        return TPVMLoadWay::Video;
    return TPVMLoadWay::File;
}

// Null tells the caller to keep the bitmap it has, either because it already fits or because the
// smaller one could not be made. The source itself may be converted to pv24RGB on the way.
std::unique_ptr<TPVBitmap> ReduceToMViewThumb(TPVBitmap& bitmap, int thumbWidth, int thumbHeight)
{
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    int fitWidth = thumbWidth;
    int fitHeight = thumbHeight;
    if (width > 0 && height > 0) {
        // The smaller ratio keeps the whole picture inside the cell: 4000 by 3000 in 160 by 160
        // gives 0.04 and thus 160 by 120. The lower bound of 1 saves very flat pictures, as 4000
        // by 10 would round to a height of 0.
        const double ratio = std::min(double(thumbWidth) / width, double(thumbHeight) / height);
        fitWidth = std::max(1, int(Round(width * ratio)));
        fitHeight = std::max(1, int(Round(height * ratio)));
    }
    // Pictures are never enlarged: 100 by 50 would fit as 160 by 80, so it is left alone.
    if (width <= fitWidth && height <= fitHeight)
        return nullptr;
    auto reduced = std::make_unique<TPVBitmap>(fitWidth, fitHeight, pv24RGB);
    if (reduced->IsEmpty())
        return nullptr;
    if (bitmap.GetPixelFormat() == pv1g) {
        ResampleRectAveraging(bitmap, 0, 0, *reduced, height - 1, width - 1);
    } else {
        if (bitmap.GetPixelFormat() != pv24RGB)
            bitmap.SetPixelFormat(pv24RGB);
        ResampleWithFilter(bitmap, *reduced, nullptr, nullptr, TPVProgressEvent(), rfFastLinear);
    }
    // The alpha channel is a bitmap of its own, so it is scaled in a second step and its Full flag
    // is carried over by hand.
    if (bitmap.HasAlphaChannel()) {
        TPVBitmap& alpha = *bitmap.GetAlphaChannel();
        TPVBitmap& target = *reduced->GetAlphaChannel();
        ResampleKeepingAlpha(alpha, target, rfFastLinear);
        target.Full = alpha.Full;
    }
    return reduced;
}

// ---- The input/output component as the content source ----

namespace {

// One read by a TPictavoIO of its own. It keeps references to the job and the end receiver, so
// both must outlive it.
class FileLoadWork final : public TPVMLoadWork {
public:
    FileLoadWork(const TPVMLoadJob& job, TPVMLoadEnd& end) : job_(job), end_(end)
    {
        // The component reads straight into a bitmap owned here, which is why the destructor ends
        // the component before the bitmap goes.
        io_->SetBitmapDirect(bitmap_.get());
        io_->SetBackground(job.Background);
        io_->Params = job.Params;
        io_->AutoAdjustDPI = job.AutoAdjustDPI;
    }

    // The component is freed first: that stops its read and joins its thread.
    ~FileLoadWork() override { io_.reset(); }

    void Start()
    {
        if (job_.Way == TPVMLoadWay::Video) {
            // Read at once, on the starter's thread; the component calls no end for it.
            const bool ok = io_->LoadShellThumbnail(job_.Source, job_.ThumbWidth, job_.ThumbHeight);
            Hand(ok);
            return;
        }
        // Set before the read starts, since an asynchronous read may finish at any moment
        // afterwards. A bitmap below 2 by 2 counts as a failure, except for metafiles.
        io_->OnFinishWork = [this](TPictavoIO* io) {
            const bool ok = !io->Aborting() && (job_.Way == TPVMLoadWay::MetaFile ||
                                                (bitmap_->GetWidth() >= 2 && bitmap_->GetHeight() >= 2));
            Hand(ok);
        };
        io_->SetAsynchronous(true);
        // ImportMetaFile turns the height of -1 into 0, which lets the height follow from the
        // width.
        if (job_.Way == TPVMLoadWay::MetaFile)
            io_->ImportMetaFile(job_.Source, job_.ThumbWidth, -1);
        else
            io_->LoadFromFileAuto(job_.Source);
    }

    // Only raises a flag and does not wait, as it is called with the loader's lock held. The load
    // still has to report its end.
    void Cancel() override { io_->SetAborting(true); }

private:
    void Hand(bool ok)
    {
        // The end may be reported only once: the bitmap is moved away by the first call, and a
        // second would deliver an empty result.
        if (handed_)
            return;
        handed_ = true;
        end_.Ended(ok, std::move(bitmap_), io_->Params, io_->Background);
    }

    const TPVMLoadJob& job_;
    TPVMLoadEnd& end_;
    std::unique_ptr<TPVBitmap> bitmap_ = std::make_unique<TPVBitmap>();
    std::unique_ptr<TPictavoIO> io_ = std::make_unique<TPictavoIO>();
    bool handed_ = false;
};

}  // namespace

// A video has already reported its end when this returns, so the caller must cope with an end that
// arrives before it holds the work.
std::unique_ptr<TPVMLoadWork> TPVMFileContentSource::StartLoad(const TPVMLoadJob& job, TPVMLoadEnd& end)
{
    auto work = std::make_unique<FileLoadWork>(job, end);
    work->Start();
    return work;
}

// ---- The loader ----

struct TPVStarter::Running final : TPVMLoadEnd {
    Running(TPVStarter& owner, TPVMLoadJob job) : Owner(owner), Job(std::move(job)) {}

    // Runs without the lock on the thread that ended the read, so the slow reduction holds nobody
    // up. The source size is taken before the reduction, and a cancelled load skips the reduction.
    void Ended(bool ok, std::unique_ptr<TPVBitmap> bitmap, const TPVIOParams& params, int background) override
    {
        TPVMLoadResult result;
        result.Record = Job.Record;
        result.Source = Job.Source;
        result.Failed = !ok || !bitmap;
        result.Params = params;
        result.Background = background;
        if (bitmap) {
            result.SourceWidth = bitmap->GetWidth();
            result.SourceHeight = bitmap->GetHeight();
            if (!result.Failed && Job.ReduceToThumb && !CancelSeen()) {
                if (auto reduced = ReduceToMViewThumb(*bitmap, Job.ThumbWidth, Job.ThumbHeight))
                    bitmap = std::move(reduced);
            }
        }
        result.Bitmap = std::move(bitmap);
        Owner.LoadFinished(*this, std::move(result));
    }

    // Takes the lock itself, so it must not be called by code that already holds it.
    bool CancelSeen()
    {
        const std::lock_guard<std::mutex> guard(Owner.lock_);
        return Cancelled;
    }

    TPVStarter& Owner;
    const TPVMLoadJob Job;
    // Under the loader's lock:
    bool Cancelled = false;
    // Started means that StartLoad has returned and Work is stored; Done means that the result has
    // been delivered. They can be set in either order, and a load may be freed only when both are
    // true.
    bool Started = false;
    bool Done = false;
    // Declared last so that it is destroyed first: its thread is joined while Job, to which the
    // work refers, still exists.
    std::unique_ptr<TPVMLoadWork> Work;
};

TPVStarter::TPVStarter(TPVMContentSource& source, TPVMLoadEvents& events)
    : source_(source), events_(events), starter_([this] { Run(); })
{
}

// The starter is stopped and joined first, so that no new load can appear. By then the loads it
// took are all marked as started, and AbortLoading can wait for them to end.
TPVStarter::~TPVStarter()
{
    {
        const std::lock_guard<std::mutex> guard(lock_);
        terminated_ = true;
        woken_ = true;
        pending_.clear();
        for (auto& load : running_)
            CancelLocked(*load);
    }
    wake_.notify_all();
    if (starter_.joinable())
        starter_.join();
    AbortLoading();
}

void TPVStarter::SetThreadPoolSize(int value)
{
    {
        const std::lock_guard<std::mutex> guard(lock_);
        // A larger pool takes effect as soon as the starter wakes. A smaller one stops no running
        // load; it only holds back new ones.
        poolSize_ = value;
        woken_ = true;
    }
    wake_.notify_one();
}

int TPVStarter::ThreadPoolSize() const
{
    const std::lock_guard<std::mutex> guard(lock_);
    return poolSize_;
}

bool TPVStarter::RequestLoad(const TPVMLoadJob& job, int position)
{
    // Declared outside the locked block so that these loads are freed after the lock is released;
    // joining their threads under it would stall other callers.
    std::vector<std::unique_ptr<Running>> ended;
    {
        const std::lock_guard<std::mutex> guard(lock_);
        // The record is marked as wanted before the pruning, which would otherwise drop its own
        // queued job.
        wanted_.insert(job.Record);
        PrunePending();
        woken_ = true;
        // A result that was delivered but not yet taken makes a second read needless.
        if (handedOver_.contains(job.Record))
            return true;
        const auto same = [&](const TPVMLoadJob& queued) { return queued.Record == job.Record; };
        const auto found = std::find_if(pending_.begin(), pending_.end(), same);
        if (found != pending_.end()) {
            if (position >= 0) {
                TPVMLoadJob moved = std::move(*found);
                pending_.erase(found);
                // The position is applied to the queue without the moved job: in A, B, C, D,
                // moving C to 0 gives C, A, B, D, and any position past 3 puts it last.
                const int to = std::min<int>(position, int(pending_.size()));
                pending_.insert(pending_.begin() + to, std::move(moved));
            }
        } else if (std::none_of(running_.begin(), running_.end(), [&](const std::unique_ptr<Running>& load) {
                       return load->Job.Record == job.Record && !load->Cancelled;
                   })) {
            ended = ReapLoads();
            // Inserting at the count of cells drawn so far keeps the list in the order of the cells; a position past
            // the end appends.
            if (position < 0 || position >= int(pending_.size()))
                pending_.push_back(job);
            else
                pending_.insert(pending_.begin() + position, job);
        }
    }
    wake_.notify_one();
    return true;
}

// Renews the interest in a record that is queued, running or delivered, without needing its job.
// False means that the record is unknown or its load was cancelled, so a full RequestLoad is
// needed.
bool TPVStarter::Requeue(TPVMRecordId record, int position)
{
    {
        const std::lock_guard<std::mutex> guard(lock_);
        const auto found = std::find_if(pending_.begin(), pending_.end(),
                                        [&](const TPVMLoadJob& queued) { return queued.Record == record; });
        const bool known = handedOver_.contains(record) || found != pending_.end() ||
                           std::any_of(running_.begin(), running_.end(), [&](const std::unique_ptr<Running>& load) {
                               return load->Job.Record == record && !load->Cancelled;
                           });
        if (!known)
            return false;
        wanted_.insert(record);
        woken_ = true;
        if (found != pending_.end() && position >= 0) {
            TPVMLoadJob moved = std::move(*found);
            pending_.erase(found);
            const int to = std::min<int>(position, int(pending_.size()));
            pending_.insert(pending_.begin() + to, std::move(moved));
        }
    }
    wake_.notify_one();
    return true;
}

void TPVStarter::SetWanted(const std::vector<TPVMRecordId>& records)
{
    {
        const std::lock_guard<std::mutex> guard(lock_);
        // The same records again (a repaint that scrolled nothing) leave the starter asleep.
        if (records.size() == wanted_.size() &&
            std::all_of(records.begin(), records.end(), [this](TPVMRecordId id) { return wanted_.contains(id); }))
            return;
        // Nothing is dropped here; the woken starter prunes the queue and cancels running loads
        // outside the new set.
        wanted_.clear();
        wanted_.insert(records.begin(), records.end());
        woken_ = true;
    }
    wake_.notify_one();
}

// Blocks until no load is left. It must not be called from within LoadEnded, because that load is
// marked as done only after the handler returns, and the wait would never finish.
void TPVStarter::AbortLoading()
{
    std::vector<std::unique_ptr<Running>> ended;
    {
        std::unique_lock<std::mutex> guard(lock_);
        pending_.clear();
        for (auto& load : running_)
            CancelLocked(*load);
        // Started is waited for as well, because until then the starter still uses a plain pointer
        // to the load.
        ended_.wait(guard, [this] {
            return std::all_of(running_.begin(), running_.end(),
                               [](const std::unique_ptr<Running>& load) { return load->Done && load->Started; });
        });
        ended = std::move(running_);
        running_.clear();
        handedOver_.clear();
    }
    // Freeing each work joins its thread, outside the lock.
    ended.clear();
}

// Until this is called the record counts as delivered, and RequestLoad starts no new read for it.
void TPVStarter::ResultTaken(TPVMRecordId record)
{
    const std::lock_guard<std::mutex> guard(lock_);
    handedOver_.erase(record);
}

void TPVStarter::CancelLoading(TPVMRecordId record)
{
    const std::lock_guard<std::mutex> guard(lock_);
    std::erase_if(pending_, [&](const TPVMLoadJob& job) { return job.Record == record; });
    for (auto& load : running_) {
        if (load->Job.Record == record && !load->Cancelled) {
            // A cancelled load keeps its place in the pool until it has ended, and its result
            // still arrives, marked as cancelled. One match is enough, as a record has at most one
            // load that is not cancelled.
            CancelLocked(*load);
            break;
        }
    }
}

bool TPVStarter::IsPending(TPVMRecordId record) const
{
    const std::lock_guard<std::mutex> guard(lock_);
    return std::any_of(pending_.begin(), pending_.end(), [&](const TPVMLoadJob& job) { return job.Record == record; });
}

bool TPVStarter::IsRunning(TPVMRecordId record) const
{
    const std::lock_guard<std::mutex> guard(lock_);
    return std::any_of(running_.begin(), running_.end(), [&](const std::unique_ptr<Running>& load) {
        return load->Job.Record == record && !load->Cancelled && !load->Done;
    });
}

std::vector<TPVMRecordId> TPVStarter::Pending() const
{
    const std::lock_guard<std::mutex> guard(lock_);
    std::vector<TPVMRecordId> records;
    for (const TPVMLoadJob& job : pending_)
        records.push_back(job.Record);
    return records;
}

int TPVStarter::RunningCount() const
{
    const std::lock_guard<std::mutex> guard(lock_);
    // Counts cancelled loads too, and ended ones not yet freed.
    return int(running_.size());
}

pid_t TPVStarter::StarterTaskId() const
{
    return starterTask_.load();
}

void TPVStarter::PrunePending()
{
    std::erase_if(pending_, [this](const TPVMLoadJob& job) { return !wanted_.contains(job.Record); });
}

// Called with the lock held. Ended loads are moved out for the caller to free after unlocking, and
// loads no longer wanted are cancelled but stay listed until they end.
std::vector<std::unique_ptr<TPVStarter::Running>> TPVStarter::ReapLoads()
{
    std::vector<std::unique_ptr<Running>> ended;
    for (auto it = running_.begin(); it != running_.end();) {
        Running& load = **it;
        if (load.Done && load.Started) {
            ended.push_back(std::move(*it));
            it = running_.erase(it);
            continue;
        }
        if (!load.Cancelled && !wanted_.contains(load.Job.Record))
            CancelLocked(load);
        ++it;
    }
    return ended;
}

void TPVStarter::CancelLocked(Running& load)
{
    load.Cancelled = true;
    // Work is still null while StartLoad runs; Run looks at the flag again once it has stored the
    // work.
    if (load.Work)
        load.Work->Cancel();
}

void TPVStarter::LoadFinished(Running& load, TPVMLoadResult result)
{
    {
        const std::lock_guard<std::mutex> guard(lock_);
        result.Cancelled = load.Cancelled;
        // Noted before the event, so that a handler calling ResultTaken at once finds the record
        // to remove.
        if (!result.Cancelled)
            handedOver_.insert(result.Record);
    }
    // Called without the lock, so the handler may request or cancel loads.
    events_.LoadEnded(std::move(result));
    {
        const std::lock_guard<std::mutex> guard(lock_);
        // Set last, since from here on the starter may free the load.
        load.Done = true;
        woken_ = true;
    }
    wake_.notify_one();
    ended_.notify_all();
}

void TPVStarter::Run()
{
    starterTask_.store(pid_t(gettid()));
    std::unique_lock<std::mutex> guard(lock_);
    while (!terminated_) {
        std::vector<std::unique_ptr<Running>> ended = ReapLoads();
        PrunePending();
        std::vector<Running*> starting;
        // Cancelled loads that have not ended still count, so the number of reads at one time
        // stays within the pool size.
        while (!terminated_ && !pending_.empty() && int(running_.size()) < poolSize_) {
            running_.push_back(std::make_unique<Running>(*this, std::move(pending_.front())));
            pending_.pop_front();
            // The plain pointer stays valid when the vector grows, as the loads live on the heap.
            starting.push_back(running_.back().get());
        }
        if (ended.empty() && starting.empty()) {
            // The flag catches notices that came while the lock was released; without it such a
            // wake would be lost and a request could lie in the queue.
            wake_.wait(guard, [this] { return woken_ || terminated_; });
            woken_ = false;
            continue;
        }
        // Ended loads are freed (joined) and new ones started without the lock: a read that ends at once takes it.
        guard.unlock();
        ended.clear();
        for (Running* load : starting) {
            std::unique_ptr<TPVMLoadWork> work = source_.StartLoad(load->Job, *load);
            guard.lock();
            load->Work = std::move(work);
            load->Started = true;
            // Makes up for a cancel that came during StartLoad and found no work to stop.
            if (load->Cancelled && load->Work)
                load->Work->Cancel();
            guard.unlock();
            ended_.notify_all();
        }
        guard.lock();
    }
}
