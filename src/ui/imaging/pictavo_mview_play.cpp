/*
 * Plays the view's images one after another, creates the input/output and processing companions on
 * first use, and writes the whole view to a snapshot or restores it from one. Playback is a chain
 * of single-shot timer steps, with the display mode and selection put aside at the start and given
 * back at the end. The processing component reaches the selected picture through a link object,
 * and its undo steps come back tagged with a record id, so they find their image after it has
 * moved. A snapshot holds positions in the image store and thumbnail cache where the records hold
 * pointers, and loading turns them back.
 */
#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/mview_texts.h"
#include "imaging/number_helpers.h"
#include "imaging/picture_io.h"
#include "imaging/processing_view.h"
#include "imaging/selection_mask.h"
#include "imaging/stream.h"
#include "imaging/virtual_image_list.h"
#include "ui/imaging/pictavo_mview.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <climits>

// ---- Playing ----

void TPictavoMView::StopPlaying()
{
    SetPlaying(false);
}

// Only the lower end is limited here; PlayFrame brings an index past the last image back to it.
// Playback starts from this frame, since SetPlaying does not reset it.
void TPictavoMView::SetCurrentFrame(int index)
{
    currentFrame_ = std::max(index, 0);
    if (DisplayMode() == mdSingle)
        viewport()->update();
}

void TPictavoMView::SetPlaying(bool value)
{
    // Asking again for the current state must do nothing: a second start would save the playback's
    // own mode and empty selection over the ones to be restored.
    if (value == playing_)
        return;
    if (value) {
        // Mode and selection are saved before Deselect and before PlayFrame switches to mdSingle,
        // as both overwrite them.
        playSavedMode_ = DisplayMode();
        playSavedSelection_ = SelectedImage();
        Deselect();
        // Set before the first step, because PlayFrame returns early while this is false.
        playing_ = true;
        PlayFrame();
        return;
    }
    // Cleared first, so that a step reached while the mode and selection are being restored does
    // nothing.
    playing_ = false;
    if (playTimer_)
        playTimer_->stop();
    SetDisplayMode(playSavedMode_);
    // Images may have been removed during playback, so the saved number is used only if it still
    // exists. A negative number means nothing was selected.
    if (playSavedSelection_ >= 0 && playSavedSelection_ < GetImageCount())
        SetSelectedImage(playSavedSelection_);
}

// Shows one frame, moves currentFrame_ on and starts the timer for the next step. The chain goes
// on only through the timer start at the end, so each early return leaves no new step pending.
void TPictavoMView::PlayFrame()
{
    // OnPlayFrame, the repaint and the change events can run code that calls back into this
    // method; the flag turns such a nested call away.
    if (playStepRunning_ || Destroying())
        return;
    playStepRunning_ = true;
    // Clears the flag on every way out, early returns and exceptions included; a flag left set
    // would block all later steps.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{playStepRunning_};
    if (playTimer_)
        playTimer_->stop();
    if (!playing_)
        return;
    if (DisplayMode() != mdSingle)
        SetDisplayMode(mdSingle);
    const int count = GetImageCount();
    if (count == 0)
        return;
    // The list may have shrunk since the last step: with currentFrame_ at 7 and 5 images left,
    // frame 4 is shown.
    currentFrame_ = std::min(currentFrame_, count - 1);
    // Kept apart because currentFrame_ moves on below, while the delay must be that of the frame
    // on screen.
    const int shown = currentFrame_;
    if (OnPlayFrame)
        OnPlayFrame(*this, shown);
    // Paints at once rather than queueing an update, so the frame is drawn before currentFrame_
    // advances.
    viewport()->repaint();
    // After the last image playback wraps round to the first, and the change events are raised
    // once per round, not per frame.
    if (currentFrame_ == count - 1) {
        currentFrame_ = 0;
        CallBitmapChangeEvents();
    } else {
        ++currentFrame_;
    }
    const long long time = Round(GetImageDelayTime(shown));
    // Limited while still 64 bits wide, so that a huge delay becomes INT_MAX instead of turning
    // negative in the conversion to int.
    int delay = int(std::clamp<long long>(time, 0, INT_MAX));
    // A frame without a delay of its own gets 100 ms if it comes from a GIF and 10 ms otherwise.
    // Delays of 1 to 9 ms are raised to 10, so 4 becomes 10 while 40 stays.
    if (delay < 1) {
        // A frame source's extension is its file's.
        QString source = GetImageFileName(shown);
        // For "anim.gif::2" the suffix would read "gif::2", so the part from the last "::" is cut
        // off. A file that really has such a name keeps it whole.
        if (const qsizetype at = source.lastIndexOf(QLatin1String("::")); at >= 0 && !QFileInfo::exists(source))
            source.truncate(at);
        delay = QFileInfo(source).suffix().toLower() == QLatin1String("gif") ? 100 : 10;
    } else if (delay < 10) {
        delay = 10;
    }
    if (!playTimer_) {
        // Made once and owned by the view as its Qt parent. Being single-shot, it lets each step
        // choose its own delay.
        playTimer_ = new QTimer(this);
        playTimer_->setSingleShot(true);
        connect(playTimer_, &QTimer::timeout, this, [this] { PlayFrame(); });
    }
    playTimer_->start(delay);
}

int TPictavoMView::PlayTimerInterval() const
{
    // -1 means that no step is pending, which also holds before the timer has ever been made.
    return playTimer_ && playTimer_->isActive() ? playTimer_->interval() : -1;
}

// ---- Records that went ----

void TPictavoMView::RecordGone(TPVMRecordId id)
{
    // Loads of the record were cancelled before it went, and their results find no record; an undo step tagged with
    // it finds none either and is dropped when it comes due.
    (void)id;
}

// ---- Companions ----

TPictavoMIO& TPictavoMView::GetMIO()
{
    // Made on first request and owned by the view. Handlers set earlier are passed on here; the
    // wrappers read the view's stored handler when they are called, not when they are made.
    if (!mio_) {
        mio_ = std::make_unique<TPictavoMIO>();
        mio_->SetAttachedMView(this);
        mio_->OnProgress = onProgress_;
        if (onFinishWork_)
            mio_->OnFinishWork = [this](TPictavoMIO&) { onFinishWork_(*this); };
        if (onAcquireBitmap_)
            mio_->OnAcquireBitmap = [this](TPictavoMIO&, TPVBitmap& bitmap, bool& handled) {
                onAcquireBitmap_(*this, bitmap, handled);
            };
    }
    return *mio_;
}

// The handler is stored as well as passed on, so a companion made later by GetMIO or GetProc picks
// it up.
void TPictavoMView::SetOnProgress(TPVProgressEvent handler)
{
    onProgress_ = std::move(handler);
    if (mio_)
        mio_->OnProgress = onProgress_;
    if (proc_)
        proc_->OnProgress = onProgress_;
}

void TPictavoMView::SetOnFinishWork(MViewEvent handler)
{
    onFinishWork_ = std::move(handler);
    // With an empty handler the companions get an empty event, not a wrapper that would end up
    // calling nothing.
    if (mio_)
        mio_->OnFinishWork = onFinishWork_ ? TPictavoMIO::NotifyEvent([this](TPictavoMIO&) { onFinishWork_(*this); })
                                           : TPictavoMIO::NotifyEvent();
    if (proc_)
        proc_->OnFinishWork = onFinishWork_ ? TPictavoProc::FinishEvent([this](TPictavoProc&) { onFinishWork_(*this); })
                                            : TPictavoProc::FinishEvent();
}

void TPictavoMView::SetOnAcquireBitmap(AcquireBitmapEvent handler)
{
    onAcquireBitmap_ = std::move(handler);
    if (io_) {
        io_->OnAcquireBitmap = onAcquireBitmap_ ? std::function<void(TPictavoIO*, TPVBitmap&, bool&)>(
                                                      [this](TPictavoIO*, TPVBitmap& bitmap, bool& handled) {
                                                          onAcquireBitmap_(*this, bitmap, handled);
                                                      })
                                                : nullptr;
    }
}

// The view as the processing component sees it: the selected image's picture, with no layers, selection or objects.
class TPictavoMView::ProcessingLink final : public TPVProcessingView {
public:
    explicit ProcessingLink(TPictavoMView& view) : view_(view) {}

    TPVBitmap* GetPVBitmap() override { return view_.GetPVBitmap(); }
    RasterImage* GetTBitmap() override { return view_.GetTBitmap(); }
    int GetDPIX() const override { return view_.GetDPIX(); }
    int GetDPIY() const override { return view_.GetDPIY(); }
    TPVBitmapChangeHandle AddBitmapChangeEvent(TPVBitmapChangeEvent callback) override
    {
        return view_.AddBitmapChangeEvent(std::move(callback));
    }
    void RemoveBitmapChangeEvent(TPVBitmapChangeHandle handle) override { view_.RemoveBitmapChangeEvent(handle); }
    // With no layers, objects or selection to offer, the overrides below answer with zero, null,
    // empty or false and leave the streams untouched.
    bool HasLayers() override { return false; }
    bool HasObjects() override { return false; }
    TColor GetBackground() override { return view_.Background(); }
    void SetBackground(TColor color) override { view_.SetBackground(color); }
    // Stores the changed pixels before asking for a repaint, so the cell is drawn from the new
    // picture. ImageChange stores them without the repaint.
    void Update() override
    {
        view_.WriteBackSelected();
        view_.viewport()->update();
    }
    void ImageChange() override { view_.WriteBackSelected(); }
    int GetLayersCurrent() override { return 0; }
    int GetLayersCount() override { return 0; }
    TPVBitmap* GetLayerBitmap(int) override { return nullptr; }
    QUuid GetLayerGUID(int) override { return {}; }
    void SaveLayerToStream(int, TPVStream&, bool) override {}
    bool LoadLayerFromStream(int, TPVStream&) override { return false; }
    void SaveLayersToStream(TPVStream&, int) override {}
    bool LoadLayersFromStream(TPVStream&) override { return false; }
    bool IsSelected() override { return false; }
    TPVMask& GetSelectionMask() override { return mask_; }
    std::span<const QPoint> GetPolySelPoints() override { return {}; }
    void SaveSelectionToStream(TPVStream&) override {}
    void LoadSelectionFromStream(TPVStream&, int) override {}
    void SaveObjectsToStream(TPVStream&, int) override {}
    bool LoadObjectsFromStream(TPVStream&, bool) override { return false; }
    void SaveToStream(TPVStream&, int) override {}
    bool LoadFromStream(TPVStream&) override { return false; }
    QRect GetObjectsExtentRect() override { return {}; }

private:
    TPictavoMView& view_;
    // Exists because GetSelectionMask must return a reference; IsSelected tells callers there is
    // no selection in it.
    TPVMask mask_;
};

void TPictavoMView::WriteBackSelected()
{
    // The processed picture is the selected image's lent bitmap: its changes go into the store, which keeps lending
    // it, and the cell is drawn again.
    std::lock_guard guard(ViewLock());
    // Looked up by record id, not by the selected number, because the record may have moved or
    // gone since its bitmap was lent.
    const int index = IndexOfRecord(selectedBitmapRecord_);
    TPVMImage* record = Record(index);
    if (!selectedBitmap_ || !record || !record->StoredImage)
        return;
    // A second borrowing of the same entry is released at once as changed. That stores the new
    // pixels while the borrowing behind selectedBitmap_ stays open.
    if (TPVBitmap* again = ImageStore().GetBitmap(record->StoredImage))
        ImageStore().ReleaseBitmap(again, true);
    // The cached thumbnail still shows the old pixels and has to be made again.
    DropCachedThumb(index);
}

TPictavoProc& TPictavoMView::GetProc()
{
    // The component works on the selected image, so the first one is selected if none is.
    if (SelectedImage() < 0 && GetImageCount() > 0)
        SetSelectedImage(0);
    const bool made = !proc_;
    if (made) {
        procLink_ = std::make_shared<ProcessingLink>(*this);
        proc_ = std::make_unique<TPictavoProc>();
        proc_->OnProgress = onProgress_;
        if (onFinishWork_)
            proc_->OnFinishWork = [this](TPictavoProc&) { onFinishWork_(*this); };
        proc_->OnUndoRedo = [this](TPictavoProc&, bool, TPVUndoSource source, TPVBitmap* picture, TPVStream*, int tag,
                                   bool& handled) { ProcStoreImage(handled, tag, picture, source); };
    }
    // The steps are tagged with the record, which keeps its id wherever it moves; ids too large for the tag (never
    // reached in practice) tag nothing.
    const TPVMRecordId id = RecordIdOf(SelectedImage());
    // ProcStoreImage gets this number back and looks the record up by it: id 12 gives tag 12,
    // while no record gives -1, which is refused there.
    proc_->UndoTag = id != kNoRecord && id <= TPVMRecordId(INT_MAX) ? int(id) : -1;
    // Attached again only when new or when the lent bitmap is missing or belongs to another
    // record; otherwise the component already has the right picture.
    if (made || !selectedBitmap_ || selectedBitmapRecord_ != id)
        proc_->SetAttachedPictavo(procLink_.get());
    return *proc_;
}

// Puts the picture of an undo or redo step into the image it was taken from, even if another one
// is selected now. Steps of other kinds or without a tag are left to the component, with handled
// unchanged.
void TPictavoMView::ProcStoreImage(bool& handled, int tag, TPVBitmap* picture, TPVUndoSource source)
{
    if (source != pvuImage || tag <= 0)
        return;
    // The step is ours whatever becomes of it: left to the component, it would land in the selected image.
    handled = true;
    const int index = IndexOfRecord(TPVMRecordId(tag));
    if (index < 0 || !picture)
        return;
    // The selected image's bitmap is already lent out, so it is overwritten in place and its
    // holders are told by the change events. Any other image is borrowed, overwritten and released
    // as changed.
    if (index == SelectedImage() && selectedBitmap_ && selectedBitmapRecord_ == TPVMRecordId(tag)) {
        selectedBitmap_->Assign(*picture);
        WriteBackSelected();
        CallBitmapChangeEvents();
    } else if (TPVBitmap* bitmap = GetBitmap(index)) {
        bitmap->Assign(*picture);
        ReleaseBitmap(index, true);
    }
    Update();
}

// ---- Snapshots ----

namespace {

// Copies a loaded text into the record's existing one instead of swapping the pointer, so the text
// keeps the owner and position it was made with. A text missing from the snapshot leaves the
// record's defaults.
void TakeText(std::shared_ptr<TPVMText>& kept, const std::shared_ptr<TPVMText>& read)
{
    if (!read)
        return;
    if (!kept) {
        kept = read;
        return;
    }
    kept->Font = read->Font;
    kept->FontColor = read->FontColor;
    kept->Background = read->Background;
    kept->Transparent = read->Transparent;
    kept->TruncationSide = read->TruncationSide;
    kept->SetCaption(read->Caption());
}

}  // namespace

bool TPictavoMView::SaveSnapshot(TPVStream& stream, bool saveCache, bool saveParams, bool compressed)
{
    return SaveSnapshotEx(stream, saveCache, nullptr, saveParams, compressed);
}

bool TPictavoMView::SaveSnapshotEx(TPVStream& stream, bool saveCache, TPVMSnapshotExtension* extension, bool saveParams,
                                   bool compressed)
{
    // Held until the stream is written, so the positions collected below still match the store and
    // cache saved with them.
    std::lock_guard guard(ViewLock());
    TPVMSnapshot snapshot;
    snapshot.ThumbWidth = ThumbWidth();
    snapshot.ThumbHeight = ThumbHeight();
    snapshot.UpperGap = UpperGap();
    snapshot.BottomGap = BottomGap();
    snapshot.SideGap = SideGap();
    snapshot.TextMargin = TextMargin();
    snapshot.StoreType = StoreType();
    for (int i = 0; i < GetImageCount(); ++i) {
        const TPVMImage& record = *Record(i);
        TPVMSnapshotImage entry;
        // A pointer means nothing in a file, so the entry's position is saved, with -1 for none.
        // LoadSnapshotEx resolves any position from 0 up.
        entry.StoredImage = record.StoredImage ? ImageStore().IndexOfEntry(record.StoredImage) : -1;
        entry.CachedThumb = saveCache && record.CachedThumb ? ThumbnailCache().IndexOfEntry(record.CachedThumb) : -1;
        entry.Background = record.Background;
        entry.Source = record.Source;
        entry.ID = record.ID;
        entry.DisplayTime = record.DisplayTime;
        entry.Tag = record.Tag;
        entry.TopText = record.TopText;
        entry.InfoText = record.InfoText;
        entry.BottomText = record.BottomText;
        entry.Checked = record.Checked;
        if (saveParams) {
            // Asking for parameters creates the companion if there is none yet. They are copied,
            // so the snapshot does not share them with it.
            if (const TPVIOParams* params = GetMIO().GetParams(i))
                entry.Params = std::make_shared<TPVIOParams>(*params);
        }
        snapshot.Entries.push_back(std::move(entry));
    }
    return SaveMViewSnapshot(stream, snapshot, ImageStore(), saveCache ? &ThumbnailCache() : nullptr, compressed,
                             extension);
}

bool TPictavoMView::SaveSnapshotToFile(const QString& fileName, bool saveCache, bool saveParams, bool compressed)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    TPVDeviceStream stream(file);
    // Writes are buffered by QFile, so an error may show only when flushing; the result therefore
    // counts both.
    return SaveSnapshot(stream, saveCache, saveParams, compressed) && file.flush();
}

bool TPictavoMView::LoadSnapshot(TPVStream& stream)
{
    return LoadSnapshotEx(stream, nullptr);
}

bool TPictavoMView::LoadSnapshotFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    TPVDeviceStream stream(file);
    return LoadSnapshot(stream);
}

bool TPictavoMView::LoadSnapshotEx(TPVStream& stream, TPVMSnapshotExtension* extension)
{
    // Everything is read and checked first: a snapshot that does not hold leaves the view as it was.
    TPVMSnapshot snapshot;
    if (!LoadMViewSnapshot(stream, snapshot, nullptr, true, extension))
        return false;
    Clear();
    // Noted now because snapshot.Cache is moved from below and would test as null afterwards.
    const bool withCache = snapshot.Cache != nullptr;
    {
        std::lock_guard guard(ViewLock());
        thumbWidth_ = snapshot.ThumbWidth;
        thumbHeight_ = snapshot.ThumbHeight;
        // Values the snapshot does not carry leave the view's present settings alone.
        if (snapshot.HasGaps) {
            upperGap_ = snapshot.UpperGap;
            bottomGap_ = snapshot.BottomGap;
        }
        if (snapshot.HasSideGap) {
            sideGap_ = snapshot.SideGap;
            textMargin_ = snapshot.TextMargin;
        }
        if (snapshot.HasStoreType)
            storeType_ = static_cast<TPVStoreType>(snapshot.StoreType);
        imageStore_ = std::move(snapshot.Images);
        // The limit is this view's setting, so it is applied anew to the store that has just
        // replaced the old one.
        imageStore_->SetCacheSize(imageCacheSize_);
        if (withCache)
            thumbCache_ = std::move(snapshot.Cache);
    }
    // The records are made under an update lock, each with its insert notice, and laid out once at the end.
    ++updateLock_;
    for (int i = 0; i < int(snapshot.Entries.size()); ++i) {
        TPVMSnapshotImage& entry = snapshot.Entries[i];
        InsertImageNoSelect(i);
        // Taken only after the insert, so this guard is not held while the insert notice runs.
        std::lock_guard guard(ViewLock());
        TPVMImage& record = *Record(i);
        // Positions are resolved against the store now owned by the view, as snapshot.Images has
        // been moved away.
        record.StoredImage = entry.StoredImage >= 0 ? imageStore_->GetEntry(entry.StoredImage) : nullptr;
        if (record.StoredImage)
            NoteStoredImage(record);
        record.CachedThumb = withCache && entry.CachedThumb >= 0 ? thumbCache_->GetEntry(entry.CachedThumb) : nullptr;
        record.Background = entry.Background;
        record.Source = entry.Source;
        record.ID = entry.ID;
        record.DisplayTime = entry.DisplayTime;
        record.Tag = entry.Tag;
        TakeText(record.TopText, entry.TopText);
        TakeText(record.InfoText, entry.InfoText);
        TakeText(record.BottomText, entry.BottomText);
        record.Checked = entry.Checked;
        if (entry.Params) {
            if (TPVIOParams* params = GetMIO().GetParams(i))
                params->Assign(*entry.Params);
        }
    }
    // Released before the extension and the final update, which would otherwise still run under
    // the lock.
    --updateLock_;
    if (extension)
        extension->ApplySnapshotExtension();
    UpdateEx(!withCache, false);
    return true;
}
