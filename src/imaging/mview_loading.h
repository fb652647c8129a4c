#pragma once

#include "imaging/io_params.h"
#include "imaging/mview_records.h"

#include <QString>

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

class TPVBitmap;

// The background loading of the multi-image view: a starter thread that starts up to ThreadPoolSize loads at once,
// each reading one image's content on a thread of its own, and the bookkeeping that drops the loads of images that
// left the view.
//
// Every load belongs to a record, known by its record id, never by its index: the view may insert, delete and sort
// while loads run, and hands each result back to the record it was started for, or drops it when the record is gone.
// This class knows nothing of the view's records or geometry. The view's GUI thread tells it what to read (a job,
// prepared there) and which records are still wanted (those whose cells the last paint pass found visible, and the
// look-ahead list), and receives each outcome through TPVMLoadEvents on the thread that read it, to be passed on to
// the GUI thread there: decoding and the reduction to the thumbnail run on the loader's thread, everything else on
// the GUI thread.
//
// Threads. One lock guards the pending list, the running list and the wanted set. The starter waits on a condition
// variable that new requests, finished loads, a changed wanted set and the end signal wake; while it waits it takes no
// processor time. Cancelling marks a load and asks its reader to stop, but never stops a thread: AbortLoading waits
// until every running load has ended and its thread has been joined, and the destructor does the same and then joins
// the starter, so that nothing of a load outlives this object.

/// How a load reads its source.
enum class TPVMLoadWay : std::uint8_t {
    File,      ///< The format found from the content.
    MetaFile,  ///< A Windows or enhanced metafile drawn at the thumbnail width.
    Video,     ///< The desktop's thumbnail of the file, read at once on the starter's thread.
};

/// Everything a background load needs, copied from the view when it is asked for.
struct TPVMLoadJob {
    TPVMRecordId Record = 0;
    QString Source;
    TPVMLoadWay Way = TPVMLoadWay::File;
    /// The colour that readers give transparent or uncovered areas (a TColor).
    int Background = 0xFFFFFF;
    /// The loading parameters, as PrepareMViewLoadParams leaves them.
    TPVIOParams Params;
    bool AutoAdjustDPI = false;
    int ThumbWidth = 100;
    int ThumbHeight = 100;
    /// Under pvtThumb the loaded picture is reduced to the cell on the loader's thread.
    bool ReduceToThumb = false;
};

/// What a load ended with.
struct TPVMLoadResult {
    TPVMRecordId Record = 0;
    /// The source the load read, so that a result for a source the record no longer has is dropped.
    QString Source;
    /// The load was cancelled (its image left the view, or all loading was aborted); nothing is to be stored.
    bool Cancelled = false;
    /// The source could not be read; Bitmap is then what the reader left, to be replaced by the substitute.
    bool Failed = false;
    std::unique_ptr<TPVBitmap> Bitmap;
    /// The reader's parameters after the load, and the background colour it used.
    TPVIOParams Params;
    int Background = 0xFFFFFF;
    /// The picture's size before any reduction.
    int SourceWidth = 0;
    int SourceHeight = 0;
};

/// Where the outcomes of the background loads go.
class TPVMLoadEvents {
public:
    /// Called once for every load that was started, on the thread that read it (or the starter's), without the
    /// loader's lock. It must not wait for the view's GUI thread: it queues the result there and returns.
    virtual void LoadEnded(TPVMLoadResult result) = 0;

protected:
    ~TPVMLoadEvents() = default;
};

/// The receiving end of one load's read, which the content source calls exactly once.
class TPVMLoadEnd {
public:
    /// ok false for a read that failed or was stopped. bitmap may be null after a failure.
    virtual void Ended(bool ok, std::unique_ptr<TPVBitmap> bitmap, const TPVIOParams& params, int background) = 0;

protected:
    ~TPVMLoadEnd() = default;
};

/// One read under way.
class TPVMLoadWork {
public:
    /// Waits for the read's thread to end; the read has called its end by then.
    virtual ~TPVMLoadWork() = default;
    /// Asks the read to stop soon, from any thread; it still ends through its end.
    virtual void Cancel() = 0;
};

/// Reads the contents of images.
class TPVMContentSource {
public:
    /// Starts reading the job's content and answers the work; the read ends through end, on a thread of its own,
    /// or at once on the calling thread for what is read synchronously. Called without the loader's lock.
    virtual std::unique_ptr<TPVMLoadWork> StartLoad(const TPVMLoadJob& job, TPVMLoadEnd& end) = 0;

protected:
    ~TPVMContentSource() = default;
};

/// The content source of the view: the image library's input/output component in its asynchronous mode, one
/// component per load.
class TPVMFileContentSource final : public TPVMContentSource {
public:
    std::unique_ptr<TPVMLoadWork> StartLoad(const TPVMLoadJob& job, TPVMLoadEnd& end) override;
};

/// The store types of the view, as far as loading depends on them (the values of the view's StoreType).
enum : int { kMViewStoreNormal = 0, kMViewStoreThumb = 1, kMViewStoreFastThumb = 2 };

/// Sets the parameters of a thumbnail or a full load: thumbnail stores read at the cell's size (three times it for
/// the fast store) with the automatic JPEG scale, the fast DCT, embedded thumbnails up to 200 x 200 and half-size
/// camera-raw files below 1800 x 1400; the normal store reads at full size. The orientation is never adjusted.
void PrepareMViewLoadParams(TPVIOParams& params, int storeType, int thumbWidth, int thumbHeight);
/// How a source is read: metafiles by their extension in any case, video files by the library's list.
TPVMLoadWay MViewLoadWay(const QString& source);
/// Reduces a loaded picture that is larger than the cell to its thumbnail size, as the thumbnail store keeps it:
/// pv24RGB, a 1-bit picture averaged, any other with the thumbnail filter, the alpha channel with the same filter.
/// Answers the reduced picture, or null when the picture fits already.
std::unique_ptr<TPVBitmap> ReduceToMViewThumb(TPVBitmap& bitmap, int thumbWidth, int thumbHeight);

class TPVStarter {
public:
    /// Starts the starter thread, which waits until there is work.
    TPVStarter(TPVMContentSource& source, TPVMLoadEvents& events);
    /// Aborts all loading, joins every load's thread, ends the starter and joins it.
    ~TPVStarter();
    TPVStarter(const TPVStarter&) = delete;
    TPVStarter& operator=(const TPVStarter&) = delete;

    /// The most loads running at once; 0 or less starts none (the view then loads while it paints).
    void SetThreadPoolSize(int value);
    int ThreadPoolSize() const;

    /// Queues the job's record at position in the pending list (-1 or past the end: at the end), or moves it there
    /// when it is pending already. Answers true when it is queued, moved, running or its result is on its way. The
    /// record becomes wanted until the next SetWanted.
    bool RequestLoad(const TPVMLoadJob& job, int position);
    /// RequestLoad for a record the loader knows already, without a job: answers true, moving a pending load to the
    /// position, when the record is pending, running or has its result on the way; false when a job is needed.
    bool Requeue(TPVMRecordId record, int position);
    /// The records whose loads may go on: the visible cells and the look-ahead list. Pending loads of other records
    /// are dropped and their running loads cancelled, by the starter.
    void SetWanted(const std::vector<TPVMRecordId>& records);
    /// Empties the pending list, cancels every running load and waits until each has ended and been freed.
    void AbortLoading();
    /// Drops the record's pending load and cancels its running one (used before the record is deleted).
    void CancelLoading(TPVMRecordId record);
    /// The view has taken (stored or dropped) the record's result. Until then a request for the record starts no
    /// second read of what is already on its way.
    void ResultTaken(TPVMRecordId record);

    bool IsPending(TPVMRecordId record) const;
    /// Whether a load of the record runs and has not been cancelled.
    bool IsRunning(TPVMRecordId record) const;
    std::vector<TPVMRecordId> Pending() const;
    /// Loads started and not yet freed, cancelled ones included.
    int RunningCount() const;
    /// The starter's thread as the kernel knows it (its task id), once it has started; 0 before.
    pid_t StarterTaskId() const;

private:
    struct Running;

    void Run();
    /// Under the lock: drops the pending loads of records no longer wanted.
    void PrunePending();
    /// Under the lock: moves out the loads that have ended, and cancels those whose records are no longer wanted.
    std::vector<std::unique_ptr<Running>> ReapLoads();
    void CancelLocked(Running& load);
    void LoadFinished(Running& load, TPVMLoadResult result);

    TPVMContentSource& source_;
    TPVMLoadEvents& events_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable ended_;
    bool woken_ = false;
    bool terminated_ = false;
    int poolSize_ = 5;
    std::deque<TPVMLoadJob> pending_;
    std::vector<std::unique_ptr<Running>> running_;
    std::unordered_set<TPVMRecordId> wanted_;
    /// Records whose results were handed to the view and not yet taken.
    std::unordered_set<TPVMRecordId> handedOver_;
    std::atomic<pid_t> starterTask_{0};
    std::thread starter_;
};
