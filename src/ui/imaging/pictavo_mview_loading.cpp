/*
 * Gives the view's records their pictures and lends stored pictures out for editing. The direct
 * way attaches a local bitmap to a reader, reads through ReadContent or LoadImageFromSource and
 * detaches it again. The background way runs from RequestLoad through the loader and LoadResults
 * to StoreLoadResult. On both ways DoWrongImage supplies a substitute when reading fails, and
 * StoreLoaded then writes picture, kind, background and size into the record. After painting,
 * FinishPaintPass tells the loader which records still matter and frees pictures far from the
 * visible range.
 */
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/picture_codecs.h"
#include "imaging/picture_io.h"
#include "imaging/shell_icons.h"
#include "imaging/stream.h"
#include "imaging/url_download.h"
#include "imaging/video_playback.h"
#include "imaging/virtual_image_list.h"
#include "ui/imaging/pictavo_mview.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

// Loading on demand. A cell that becomes visible without content asks for it: the selected image, images whose content
// the application gives, frame sources and every image with ThreadPoolSize 0 are read at once here; the others go to
// the loader (imaging/mview_loading.h), which reads them on threads of its own and hands each result back through a
// queued call, so that everything after the decoding and the reduction to the cell (storing, the substitute of a
// file that cannot be read, the repaint) runs here on the GUI thread. A result finds its image by record id, so that
// an image inserted, deleted or sorted meanwhile never receives another's picture.

// The loader's outcomes, queued to the view's thread. A call still queued when the view goes is dropped with it.
class TPictavoMView::LoadResults final : public TPVMLoadEvents {
public:
    explicit LoadResults(TPictavoMView& view) : view_(view) {}

    void LoadEnded(TPVMLoadResult result) override
    {
        // The shared holder keeps the queued lambda copyable and lets StoreLoadResult take a
        // non-const reference, which a result captured by value in a non-mutable lambda could not
        // give.
        auto held = std::make_shared<TPVMLoadResult>(std::move(result));
        // The lambda captures the view and not this object, so a call still in the queue does not
        // depend on LoadResults being alive.
        QMetaObject::invokeMethod(
            &view_, [view = &view_, held] { view->StoreLoadResult(*held); }, Qt::QueuedConnection);
    }

private:
    TPictavoMView& view_;
};

namespace {

bool IsDownloadAddress(const QString& name)
{
    return name.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive);
}

/// The file name and frame of a frame source: the text before the last "::" and the decimal number after it (0 when
/// it is not a number). The frame's number is always added last, and the file's own name may hold "::" too.
QString SplitFrameSource(const QString& source, int& frame)
{
    // For "a::b.gif::3" the last "::" is at 8, which gives the file "a::b.gif" and frame 3;
    // searching from the front would cut the name at "a".
    const qsizetype at = source.lastIndexOf(QLatin1String("::"));
    if (at < 0) {
        frame = 0;
        return source;
    }
    bool ok = false;
    frame = source.mid(at + 2).toInt(&ok);
    if (!ok)
        frame = 0;
    return source.left(at);
}

}  // namespace

TPVStarter& TPictavoMView::Loader()
{
    // The content source and the result receiver are built first because the loader's constructor
    // is given both. StopLoadingThreads resets only loader_, so a later call replaces these two
    // while no loader uses them.
    if (!loader_) {
        contentSource_ = std::make_unique<TPVMFileContentSource>();
        loadResults_ = std::make_shared<LoadResults>(*this);
        loader_ = std::make_unique<TPVStarter>(*contentSource_, *loadResults_);
    }
    return *loader_;
}

TPictavoIO& TPictavoMView::OwnIO()
{
    if (!io_) {
        io_ = std::make_unique<TPictavoIO>();
        // The acquisition handler given before the component existed reaches it now.
        if (onAcquireBitmap_)
            SetOnAcquireBitmap(onAcquireBitmap_);
    }
    return *io_;
}

// "clip.gif::2" is a frame source unless a file of exactly that name exists. The disk is asked
// only when the name contains "::", so ordinary names cost no lookup.
bool TPictavoMView::IsFrameSource(const QString& source) const
{
    // "::" is legal in a file name here: a name that exists is a file, whatever it holds.
    return source.contains(QLatin1String("::")) && !QFileInfo::exists(source);
}

// Keeps one reader per file name, so that successive frames of a video find the media file already
// open. The readers are held by pointer: a returned reference survives growth of the list, but not
// AbortLoading or StopLoadingThreads, which clear it.
TPictavoIO& TPictavoMView::GetFrameSource(const QString& source, int& frame)
{
    const QString fileName = SplitFrameSource(source, frame);
    for (auto& [name, io] : frameSources_) {
        if (name == fileName)
            return *io;
    }
    frameSources_.emplace_back(fileName, std::make_unique<TPictavoIO>());
    frameSources_.back().second->Params.FileName = fileName;
    return *frameSources_.back().second;
}

// The direct loads and the background jobs all take their parameters from here, so an image is
// read with the same settings whichever way it comes.
void TPictavoMView::PrepareLoadParams(TPVIOParams& params) const
{
    PrepareMViewLoadParams(params, StoreType(), ThumbWidth(), ThumbHeight());
}

// Uses a reader of its own, so the view's shared reader and its attached bitmap are left alone. A
// result 10 pixels wide or less counts as a failure, the same limit ReadContent applies to videos.
bool TPictavoMView::LoadShellThumbnail(TPVBitmap& bitmap, const QString& fileName, int width, int height)
{
    const std::unique_ptr<TPictavoIO> io = TPictavoIO::CreateForBitmap(bitmap);
    return io->LoadShellThumbnail(fileName, width, height) && bitmap.GetWidth() > 10;
}

// The reader must belong to this one file: an open media file is used without comparing its name
// with fileName. GetFrameSource meets this by keeping a reader for each name.
bool TPictavoMView::LoadFrame(TPictavoIO& io, const QString& fileName, int frame, double& delay)
{
    delay = 0;
    const TPVFileFormatInfo* format = FindFileFormat(QFileInfo(fileName).suffix());
    // A known format that is not a video goes through the ordinary decoder with a frame index, and
    // only GIF yields a delay there. Everything else, unknown suffixes included, is opened as a
    // media file.
    if (format && !IsVideoFile(fileName)) {
        io.Params.SetFrameIndex(frame);
        const bool ok = io.LoadFromFileAuto(fileName);
        if (io.Params.FileType == kFileTypeGIF)
            delay = io.Params.GetFrameDelay();
        return ok;
    }
    if (!io.IsMediaFileOpen() && !io.OpenMediaFile(fileName))
        return false;
    const bool ok = io.LoadMediaFrame(frame);
    delay = io.MediaFrameDuration() * 10.0;
    return ok;
}

// Exceptions end here and become a plain false, so callers can go straight on to the substitute
// and still detach their bitmap. A load also counts as failed when it succeeded but the reader was
// aborted meanwhile.
bool TPictavoMView::ReadContent(TPictavoIO& io, TPVMImage& record, TPVBitmap& bitmap, bool frameSource, int frame)
{
    bool ok = false;
    try {
        if (frameSource) {
            // An abort requested on the multi-image side is passed to the reader and no frame is
            // decoded.
            if (HasMIO() && GetMIO().Aborting()) {
                io.SetAborting(true);
            } else {
                // The caller already has the frame number from GetFrameSource; only the file name
                // is wanted from this second split.
                int ignored = 0;
                double delay = 0;
                ok = LoadFrame(io, SplitFrameSource(record.Source, ignored), frame, delay);
                record.DisplayTime = delay;
            }
        } else {
            switch (MViewLoadWay(record.Source)) {
            case TPVMLoadWay::MetaFile: ok = io.ImportMetaFile(record.Source, ThumbWidth(), -1); break;
            case TPVMLoadWay::Video:
                ok = io.LoadShellThumbnail(record.Source, ThumbWidth(), ThumbHeight()) && bitmap.GetWidth() > 10;
                break;
            case TPVMLoadWay::File:
                // The decoder's success is not enough: a picture of 1 x 50 is refused, one of 2 x
                // 2 is accepted.
                ok = io.LoadFromFileAuto(record.Source) && bitmap.GetWidth() >= 2 && bitmap.GetHeight() >= 2;
                break;
            }
        }
    } catch (...) {
        ok = false;
    }
    if (!ok)
        io.SetAborting(true);
    return ok && !io.Aborting();
}

void TPictavoMView::StoreLoaded(int index, TPVMImage& record, const TPVIOParams& params, int background,
                                TPVBitmap& bitmap, int kind)
{
    // The multi-image parameters are a second copy kept by index, so they are brought into line
    // with what was just read.
    if (HasMIO()) {
        if (TPVIOParams* kept = GetMIO().GetParams(index))
            kept->Assign(params);
    }
    record.Background = static_cast<TColor>(background);
    record.Kind = static_cast<std::uint8_t>(kind);
    SetPVBitmap(index, &bitmap);
    // The size comes from the parameters because the bitmap itself may already be reduced to the
    // cell.
    if (params.Width > 0 && params.Height > 0) {
        SetImageSourceWidth(index, params.Width);
        SetImageSourceHeight(index, params.Height);
    }
    // A date of 0 or less means the metadata gave none, and the record keeps its CreateDate.
    const double date = params.GetMetadataDate().Days();
    if (date > 0)
        record.CreateDate = date;
}

// ---- Loading now ----

bool TPictavoMView::LoadImageNow(int index)
{
    // Held to the end, since the record pointer is used until the result is stored. GetBitmap
    // calls in here with the lock already taken, so the mutex has to be recursive.
    std::lock_guard guard(ViewLock());
    TPVMImage* record = Record(index);
    if (!record)
        return false;
    // The application's handlers come before the file, and this one before OnImageIDRequestEx when
    // both are set. The answer is true even if the handler leaves the picture null.
    if (record->ID >= 0 && OnImageIDRequest) {
        RasterImage* picture = nullptr;
        OnImageIDRequest(*this, index, record->ID, picture);
        SetImageFromTBitmap(index, picture);
        return true;
    }
    if (record->ID >= 0 && OnImageIDRequestEx) {
        TPVBitmap* picture = nullptr;
        OnImageIDRequestEx(*this, index, record->ID, picture);
        SetPVBitmap(index, picture);
        return true;
    }
    // Nothing to read is not a failure, but nothing is stored either; GetBitmap therefore checks
    // StoredImage again after calling.
    if (record->Source.isEmpty())
        return true;
    int frame = 0;
    const bool frameSource = IsFrameSource(record->Source);
    TPictavoIO& io = frameSource ? GetFrameSource(record->Source, frame) : OwnIO();
    TPVBitmap bitmap;
    io.SetAttachedBitmap(&bitmap);
    // The background travels both ways: the record's colour goes in, and whatever the reader holds
    // afterwards is stored back.
    io.Background = static_cast<int>(record->Background);
    io.OnProgress = OnIOProgress;
    PrepareLoadParams(io.Params);
    if (HasMIO())
        io.AutoAdjustDPI = GetMIO().AutoAdjustDPI;
    // Starting from the record's kind lets DoWrongImage recognise a folder.
    int kind = record->Kind;
    const bool ok = ReadContent(io, *record, bitmap, frameSource, frame);
    if (!ok)
        DoWrongImage(bitmap, index, kind);
    StoreLoaded(index, *record, io.Params, io.Background, bitmap, kind);
    // The bitmap is local, so the longer-lived reader must let go of it before the function
    // returns.
    io.SetAttachedBitmap(nullptr);
    return ok;
}

// Local names are read directly. A download address is first fetched whole into memory; if that
// fails, the function returns before the image at this index is touched.
bool TPictavoMView::LoadImageFromFile(int index, const QString& fileName, int frame)
{
    if (!IsDownloadAddress(fileName))
        return LoadImageFromSource(index, nullptr, frame, fileName);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    TPVDeviceStream stream(buffer);
    TPVDownloadRequest request;
    request.Url = fileName;
    std::atomic<bool> aborting{false};
    if (HasMIO()) {
        request.ProxyAddress = GetMIO().ProxyAddress;
        request.ProxyUser = GetMIO().ProxyUser;
        request.ProxyPassword = GetMIO().ProxyPassword;
        aborting.store(GetMIO().Aborting());
    }
    request.Aborting = &aborting;
    QString failure;
    if (!DownloadURLToStream(request, stream, failure))
        return false;
    // The download leaves the stream at its end, so without this step the decoder would find
    // nothing to read.
    stream.Seek(0, SeekOrigin::Beginning);
    return LoadImageFromSource(index, &stream, frame, fileName);
}

// Replaces the picture at the index whether or not it has one, and leaves the record's Source as
// it is. When a stream is given it is what gets read, and fileName is ignored.
bool TPictavoMView::LoadImageFromSource(int index, TPVStream* stream, int frame, const QString& fileName)
{
    TPVMImage* record = Record(index);
    if (!record)
        return false;
    TPictavoIO& io = OwnIO();
    TPVBitmap bitmap;
    io.SetAttachedBitmap(&bitmap);
    io.Background = static_cast<int>(record->Background);
    io.OnProgress = OnIOProgress;
    PrepareLoadParams(io.Params);
    io.Params.SetFrameIndex(frame);
    if (HasMIO())
        io.AutoAdjustDPI = GetMIO().AutoAdjustDPI;
    bool ok = false;
    try {
        // A video is read as a shell thumbnail unless the store type is pvtNormal; in that case it
        // takes the same path as any other file.
        if (stream)
            ok = io.LoadFromStream(*stream);
        else if (StoreType() != pvtNormal && IsVideoFile(fileName))
            ok = io.LoadShellThumbnail(fileName, ThumbWidth(), ThumbHeight());
        else
            ok = io.LoadFromFileAuto(fileName);
        ok = ok && !io.Aborting() && bitmap.GetWidth() >= 2 && bitmap.GetHeight() >= 2;
    } catch (...) {
        ok = false;
    }
    int kind = record->Kind;
    if (!ok)
        DoWrongImage(bitmap, index, kind);
    StoreLoaded(index, *record, io.Params, io.Background, bitmap, kind);
    io.SetAttachedBitmap(nullptr);
    // The cached thumb was made from the previous picture and would otherwise still be shown.
    DropCachedThumb(index);
    UpdateEx(false, false);
    return ok;
}

// Adds one record per frame without decoding any; each is read when its cell is shown. Appending a
// three-frame a.gif to five images gives indexes 5 to 7 with the sources "a.gif::0" to "a.gif::2".
void TPictavoMView::LoadFramePlaceholders(const QString& fileName, bool append)
{
    LockPaint();
    // ReadContent refuses frame sources while this flag is set, so one left from an earlier abort
    // would make every new placeholder fail.
    if (HasMIO())
        GetMIO().SetAborting(false);
    if (!append)
        Clear();
    const int first = append ? GetImageCount() : 0;
    const int frames = GetFrameCount(fileName);
    for (int i = 0; i < frames; ++i) {
        InsertImageNoSelect(first + i);
        SetImageFileName(first + i, fileName + QStringLiteral("::") + QString::number(i));
    }
    UnlockPaint();
}

// ---- Background loading ----

bool TPictavoMView::RequestLoad(int index, int position)
{
    // True means the picture is stored, already known to the loader or accepted as a new job.
    // False leaves the loading to the caller, as for frame sources, images supplied by a handler,
    // empty sources and a pool size of 0.
    TPVMImage* record = Record(index);
    if (!record || IsFrameSource(record->Source))
        return false;
    if (ThreadPoolSize <= 0)
        return false;
    TPVMLoadJob job;
    {
        std::lock_guard guard(ViewLock());
        if (record->StoredImage)
            return true;
        if ((record->ID >= 0 && (OnImageIDRequest || OnImageIDRequestEx)) || record->Source.isEmpty())
            return false;
        // Every paint asks again for the cells still waiting: those the loader knows need no new job.
        if (loader_ && loader_->Requeue(record->RecordId, position))
            return true;
        // The job takes copies of all it needs, so a loading thread has no reason to touch the
        // record.
        job.Record = record->RecordId;
        job.Source = record->Source;
        job.Way = MViewLoadWay(record->Source);
        job.Background = static_cast<int>(record->Background);
        PrepareLoadParams(job.Params);
        job.AutoAdjustDPI = HasMIO() && GetMIO().AutoAdjustDPI;
        job.ThumbWidth = ThumbWidth();
        job.ThumbHeight = ThumbHeight();
        job.ReduceToThumb = StoreType() == pvtThumb;
    }
    TPVStarter& loader = Loader();
    // A changed ThreadPoolSize takes effect here, with the next new job.
    if (loader.ThreadPoolSize() != ThreadPoolSize)
        loader.SetThreadPoolSize(ThreadPoolSize);
    return loader.RequestLoad(job, position);
}

// Moves a load that the loader already knows and never creates one; without a loader the answer is
// false.
bool TPictavoMView::RequeueLoad(int index, int position)
{
    std::lock_guard guard(ViewLock());
    const TPVMImage* record = Record(index);
    return record && loader_ && loader_->Requeue(record->RecordId, position);
}

void TPictavoMView::StoreLoadResult(TPVMLoadResult& result)
{
    if (Destroying())
        return;
    // Reported before any check that drops the result, so the loader also hears of cancelled and
    // outdated loads.
    if (loader_)
        loader_->ResultTaken(result.Record);
    std::lock_guard guard(ViewLock());
    const int index = IndexOfRecord(result.Record);
    // A record that went, or was given another source meanwhile, takes nothing of this load.
    const bool dropped = result.Cancelled || index < 0 || Record(index)->Source != result.Source;
    std::unique_ptr<TPVBitmap> empty;
    // A failed load may bring no bitmap, yet DoWrongImage and StoreLoaded both need one to work
    // on.
    TPVBitmap* bitmap = result.Bitmap.get();
    if (!bitmap) {
        empty = std::make_unique<TPVBitmap>();
        bitmap = empty.get();
    }
    // For a dropped load the handler is given index -2, which no image can have.
    int kind = kMImageNormal;
    // A cancelled load's substitute is never stored: it is made only for the application's handler.
    if (result.Failed && (!dropped || OnWrongImage))
        DoWrongImage(*bitmap, dropped ? -2 : index, kind);
    if (dropped)
        return;
    TPVMImage& record = *Record(index);
    // A folder stays a folder, whether its picture was read or substituted.
    if (record.Kind == kMImageFolder)
        kind = kMImageFolder;
    StoreLoaded(index, record, result.Params, result.Background, *bitmap, kind);
    viewport()->update();
}

void TPictavoMView::CancelLoading(int index)
{
    if (loader_)
        loader_->CancelLoading(RecordIdOf(index));
}

// Keeps the loader for later requests, unlike StopLoadingThreads. Clearing the frame readers
// invalidates references from GetFrameSource, so this must not run in the middle of a frame read.
void TPictavoMView::AbortLoading()
{
    if (loader_)
        loader_->AbortLoading();
    frameSources_.clear();
}

void TPictavoMView::StopLoadingThreads()
{
    // The loader cancels, joins every load's thread and then its starter.
    loader_.reset();
    frameSources_.clear();
}

std::vector<TPVMRecordId> TPictavoMView::PendingLoads() const
{
    return loader_ ? loader_->Pending() : std::vector<TPVMRecordId>();
}

int TPictavoMView::RunningLoadCount() const
{
    return loader_ ? loader_->RunningCount() : 0;
}

int TPictavoMView::StarterTaskId() const
{
    return loader_ ? int(loader_->StarterTaskId()) : 0;
}

// Tells whether a freed picture could be fetched again. FinishPaintPass relies on it: a picture
// with neither a source nor a handler to ask would be lost for good.
bool TPictavoMView::IsReloadable(const TPVMImage& record) const
{
    return !record.Source.isEmpty() || (record.ID >= 0 && (OnImageIDRequest || OnImageIDRequestEx));
}

void TPictavoMView::FinishPaintPass(int firstVisible, int lastVisible)
{
    const int count = GetImageCount();
    // The look-ahead: the images after the last visible one that have nothing to show yet, queued like visible
    // cells and kept out of the pruning of the pending list.
    if (lookAheadCount_ > 0 && ThreadPoolSize > 0 && lastVisible >= 0 && lastVisible < count - 1) {
        lookAhead_.clear();
        // With 12 images, 9 the last visible and a look-ahead of 5, this is min(11, 14) = 11, so
        // images 10 and 11 are considered.
        const int last = std::min(count - 1, lastVisible + lookAheadCount_);
        for (int i = lastVisible + 1; i <= last; ++i) {
            const TPVMImage* record = Record(i);
            bool empty = false;
            {
                std::lock_guard guard(ViewLock());
                empty = !record->StoredImage && !record->CachedThumb;
            }
            if (empty) {
                lookAhead_.push_back(record->RecordId);
                // The answer is not needed: an image the loader does not take is simply not loaded
                // ahead.
                RequestLoad(i, -1);
            }
        }
    }
    if (loader_) {
        std::vector<TPVMRecordId> wanted = lookAhead_;
        for (int i = std::max(firstVisible, 0); i <= lastVisible; ++i)
            wanted.push_back(RecordIdOf(i));
        loader_->SetWanted(wanted);
    }
    // A negative release distance turns the freeing of pictures off.
    if (releaseDistance_ < 0 || firstVisible < 0)
        return;
    // Only the records that hold a stored image are visited, each placed by its index: a paint costs the visible
    // cells and the images kept, never the whole list.
    const int distance = std::max(lookAheadCount_, releaseDistance_);
    std::lock_guard guard(ViewLock());
    // Collected first and freed afterwards, because erasing ids inside the loop would disturb the
    // iterator.
    std::vector<TPVMRecordId> far;
    for (auto it = storedRecords_.begin(); it != storedRecords_.end();) {
        const int i = IndexOfRecord(*it);
        if (i < 0) {
            it = storedRecords_.erase(it);
            continue;
        }
        if (i < firstVisible - distance || i > lastVisible + distance)
            far.push_back(*it);
        ++it;
    }
    for (const TPVMRecordId id : far) {
        TPVMImage* record = Record(IndexOfRecord(id));
        // The picture went some other way and only the note of it is left, so just the id is
        // removed.
        if (!record->StoredImage)
            storedRecords_.erase(id);
        else if (IsReloadable(*record))
            FreeStoredImage(*record);
    }
}

// Ids may outlive their picture or record; FinishPaintPass removes such leftovers when it meets
// them.
void TPictavoMView::NoteStoredImage(const TPVMImage& record)
{
    storedRecords_.insert(record.RecordId);
}

// Tries the application's handler, then a cached icon, then a shell icon, and at last paints a
// question mark. On return kind is unchanged for a folder, kMImageSubstituted if the handler took
// over, and kMImageFailed otherwise.
void TPictavoMView::DoWrongImage(TPVBitmap& bitmap, int index, int& kind)
{
    bool handled = false;
    if (kind != kMImageFolder && OnWrongImage) {
        // The handler receives a bitmap already in the cell's size, ready to draw on.
        bitmap.Allocate(ThumbWidth(), ThumbHeight(), pv24RGB);
        OnWrongImage(*this, bitmap, index, handled);
        if (handled) {
            kind = kMImageSubstituted;
            return;
        }
    }
    if (kind != kMImageFolder)
        kind = kMImageFailed;
    const QString source = GetImageFileName(index);
    if (kind == kMImageFolder || (ThumbnailOptionsEx() & pvtxShowIconForUnknownFormat)) {
        TPVBitmap* target = &bitmap;
        if (IconCache().Retrieve(kIconFailedToLoad, source, true, target, kind == kMImageFolder))
            return;
        // The large icon is preferred and the ordinary one is asked for only if that fails.
        // Whichever is found goes into the cache for the next request.
        if (GetJumboShellIcon(source, bitmap) || GetShellIcon(source, bitmap)) {
            IconCache().Add(bitmap, kIconFailedToLoad, kind == kMImageFolder, source);
            return;
        }
    }
    // A question mark, grey beneath and blue above, in the cell's size.
    QImage image(std::max(ThumbWidth(), 2), std::max(ThumbHeight(), 2), QImage::Format_RGB32);
    // A new QImage has undefined pixels. Its sides are at least 2 because a cell size of 0 would
    // give a null image that cannot be painted on.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is converted.
        QPainter painter(&image);
        QFont font(QStringLiteral("Arial"));
        font.setBold(true);
        font.setPointSize(std::max(ThumbHeight(), 2));
        painter.setFont(font);
        const QFontMetrics metrics(font);
        const int x = (image.width() - metrics.horizontalAdvance(QStringLiteral("?"))) / 2;
        // drawText expects the baseline, hence the ascent: for an image 100 high and text 80 high
        // with an ascent of 60, y is 10 + 60 = 70.
        const int y = (image.height() - metrics.height()) / 2 + metrics.ascent();
        painter.setPen(QColor(128, 128, 128));
        painter.drawText(x + 3, y + 3, QStringLiteral("?"));
        painter.setPen(QColor(0, 0, 255));
        painter.drawText(x, y, QStringLiteral("?"));
    }
    ColourImageToBitmap(image, bitmap);
}

// ---- Shared pictures ----

TPVBitmap* TPictavoMView::GetBitmap(int index)
{
    // Loads at once if nothing is stored, and returns null if there is still nothing afterwards.
    // The bitmap stays the store's and is handed back through ReleaseBitmap or
    // ReleaseSelectedBitmap.
    std::lock_guard guard(ViewLock());
    TPVMImage* record = Record(index);
    if (!record)
        return nullptr;
    if (!record->StoredImage)
        LoadImageNow(index);
    if (!record->StoredImage)
        return nullptr;
    return ImageStore().GetBitmap(record->StoredImage);
}

void TPictavoMView::ReleaseBitmap(int index, bool saveChanges)
{
    {
        std::lock_guard guard(ViewLock());
        TPVMImage* record = Record(index);
        if (!record || !record->StoredImage)
            return;
        ImageStore().ReleaseEntryBitmap(record->StoredImage, saveChanges);
    }
    // Reached with saveChanges false as well, so the thumb is made anew either way.
    DropCachedThumb(index);
}

// Holds one bitmap for the selected image and returns it again while the selection stays. It is
// remembered by record id, so sorting does not confuse it.
TPVBitmap* TPictavoMView::GetPVBitmap()
{
    const int selected = SelectedImage();
    if (selected < 0)
        return nullptr;
    const TPVMRecordId id = RecordIdOf(selected);
    if (selectedBitmap_ && selectedBitmapRecord_ == id)
        return selectedBitmap_;
    // Moving to another image gives the previous bitmap back without its changes; a caller who
    // wants them must release it with writeBack first.
    ReleaseSelectedBitmap(false);
    selectedBitmap_ = GetBitmap(selected);
    selectedBitmapRecord_ = selectedBitmap_ ? id : kNoRecord;
    return selectedBitmap_;
}

RasterImage* TPictavoMView::GetTBitmap()
{
    TPVBitmap* bitmap = GetPVBitmap();
    if (!bitmap)
        return nullptr;
    // The location has to be set first, so that the raster image asked for next holds the picture.
    bitmap->SetLocation(pvTBitmap);
    return bitmap->VclBitmap();
}

void TPictavoMView::ReleaseSelectedBitmap(bool writeBack)
{
    if (!selectedBitmap_)
        return;
    std::lock_guard guard(ViewLock());
    TPVBitmap* bitmap = selectedBitmap_;
    // The index is looked up now, as the image may have moved. If its record is gone, the bitmap
    // still returns to the store, but its changes are dropped.
    const int index = IndexOfRecord(selectedBitmapRecord_);
    selectedBitmap_ = nullptr;
    selectedBitmapRecord_ = kNoRecord;
    ImageStore().ReleaseBitmap(bitmap, writeBack && index >= 0);
    if (writeBack && index >= 0)
        DropCachedThumb(index);
}
