#include "imaging/processing_component.h"

#include "imaging/bitmap.h"
#include "imaging/image_control.h"
#include "imaging/memory_helpers.h"
#include "imaging/preview_dialog_params.h"
#include "imaging/processing_view.h"
#include "imaging/raster_image.h"
#include "imaging/selection_mask.h"
#include "imaging/stream.h"
#include "platform/events.h"
#include "platform/program_state.h"

#include <QBuffer>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

// The component's frame. Every operation of the other groups runs inside it: the undo step, the format check, the
// rectangle and mask of the selection, the write-back, the refresh and the finishing events.

namespace {

constexpr std::int64_t kMaxUndoBudget = std::int64_t{256} << 20;
constexpr std::int64_t kUndoBudgetWithoutMemorySize = std::int64_t{64} << 20;

std::int64_t DefaultUndoBudget()
{
    const std::int64_t physical = GetPhysicalMemorySize();
    if (physical <= 0)
        return kUndoBudgetWithoutMemorySize;
    return std::min(physical / 8, kMaxUndoBudget);
}

std::int64_t PictureBytes(TPVBitmap& picture)
{
    std::int64_t bytes = picture.RowLen64() * picture.GetHeight();
    if (picture.AlphaChannel)
        bytes += picture.AlphaChannel->RowLen64() * picture.AlphaChannel->GetHeight();
    return bytes;
}

bool InMemory(const TPVBitmap& picture)
{
    return picture.Location() == pvMemory;
}

/// A stream over a step's bytes, opened for reading and writing at the start.
class StepStream {
public:
    explicit StepStream(QByteArray& data) : buffer_(&data), stream_(buffer_) { buffer_.open(QIODevice::ReadWrite); }
    TPVStream& Stream() { return stream_; }

private:
    QBuffer buffer_;
    TPVDeviceStream stream_;
};

/// The GUID of a layer record, from its stored form (the first three fields little-endian).
QUuid GUIDFromRecord(const std::array<std::uint8_t, 16>& b)
{
    const auto data1 =
        static_cast<std::uint32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24);
    const auto data2 = static_cast<std::uint16_t>(b[4] | b[5] << 8);
    const auto data3 = static_cast<std::uint16_t>(b[6] | b[7] << 8);
    return QUuid(data1, data2, data3, b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

}  // namespace

TPictavoProc::TPictavoProc(bool autoUndo)
    : AutoUndo(autoUndo), UndoMemoryBudget(DefaultUndoBudget()), own_(std::make_unique<TPVBitmap>()), work_(own_.get()),
      dialogParams_(std::make_unique<TIPDialogParams>())
{
}

TPictavoProc::~TPictavoProc()
{
    DetachView();
    DetachImageControl();
}

std::unique_ptr<TPictavoProc> TPictavoProc::CreateForBitmap(TPVBitmap* bitmap)
{
    auto proc = std::make_unique<TPictavoProc>(false);
    proc->SetAttachedBitmap(bitmap);
    return proc;
}

std::unique_ptr<TPictavoProc> TPictavoProc::CreateForTBitmap(RasterImage* image)
{
    auto proc = std::make_unique<TPictavoProc>(false);
    proc->SetAttachedTBitmap(image);
    return proc;
}

// ---- Attachment

void TPictavoProc::DetachView()
{
    if (view_ && viewHandle_)
        view_->RemoveBitmapChangeEvent(viewHandle_);
    viewHandle_ = nullptr;
}

void TPictavoProc::DetachImageControl()
{
    if (imageControl_ && imageControlHandle_)
        imageControl_->RemoveFreeNotification(imageControlHandle_);
    imageControl_ = nullptr;
    imageControlHandle_ = nullptr;
}

void TPictavoProc::UseOwnBitmap()
{
    // The new bitmap is in place before the old storage goes, so that the work bitmap never points at freed memory,
    // whoever owned it.
    auto fresh = std::make_unique<TPVBitmap>();
    work_ = fresh.get();
    own_ = std::move(fresh);
    raster_ = nullptr;
}

void TPictavoProc::TakeViewPicture()
{
    raster_ = nullptr;
    if (TPVBitmap* picture = view_->GetPVBitmap()) {
        work_ = picture;
        if (own_.get() != picture)
            own_.reset();
        return;
    }
    if (RasterImage* image = view_->GetTBitmap()) {
        auto fresh = std::make_unique<TPVBitmap>();
        fresh->AttachTBitmap(image, false);
        work_ = fresh.get();
        own_ = std::move(fresh);
        raster_ = image;
        return;
    }
    work_ = nullptr;
    own_.reset();
}

void TPictavoProc::SetAttachedPictavo(TPVProcessingView* view)
{
    DetachView();
    DetachImageControl();
    view_ = view;
    if (!view) {
        UseOwnBitmap();
        return;
    }
    TakeViewPicture();
    viewHandle_ = view->AddBitmapChangeEvent([this](TPVViewLink*, bool destroying) { ViewBitmapChanged(destroying); });
}

void TPictavoProc::HearOnlyOfViewsEnd()
{
    if (!view_)
        return;
    // The view stays attached without its picture changes being followed. Its end must still reach the component,
    // which would otherwise keep the freed view and its picture.
    viewHandle_ = view_->AddBitmapChangeEvent([this](TPVViewLink*, bool destroying) {
        if (destroying)
            ViewBitmapChanged(true);
    });
}

void TPictavoProc::ViewBitmapChanged(bool destroying)
{
    if (destroying) {
        // The view frees its registration and its picture right after this call: nothing of it may stay.
        view_ = nullptr;
        viewHandle_ = nullptr;
        UseOwnBitmap();
        return;
    }
    if (work_ && view_)
        TakeViewPicture();
}

void TPictavoProc::SetAttachedBitmap(TPVBitmap* bitmap)
{
    DetachView();
    if (!bitmap && (view_ || imageControl_)) {
        HearOnlyOfViewsEnd();
        return;
    }
    DetachImageControl();
    if (!bitmap) {
        UseOwnBitmap();
        return;
    }
    raster_ = nullptr;
    work_ = bitmap;
    if (own_.get() != bitmap)
        own_.reset();
    view_ = nullptr;
}

void TPictavoProc::SetAttachedTBitmap(RasterImage* image)
{
    DetachView();
    if (!image && (view_ || imageControl_)) {
        HearOnlyOfViewsEnd();
        return;
    }
    DetachImageControl();
    // A bitmap of the component's own takes the raster image, so that the storage of a bitmap that belongs to a view
    // or a caller is never replaced.
    UseOwnBitmap();
    view_ = nullptr;
    if (image) {
        own_->AttachTBitmap(image, false);
        raster_ = image;
    }
}

void TPictavoProc::SetAttachedTImage(TPVImageControl* control)
{
    DetachView();
    DetachImageControl();
    // Whatever the work bitmap was (a view's picture, a caller's bitmap, another raster image), a bitmap of the
    // component's own takes its place before anything is attached or freed, so that nobody else's pixels go. Without a
    // control the view is let go as well: its registration is gone, so the component would not hear of its end.
    UseOwnBitmap();
    view_ = nullptr;
    if (!control)
        return;
    imageControl_ = control;
    raster_ = &control->GetPictureBitmap();
    own_->AttachTBitmap(raster_, false);
    imageControlHandle_ = control->AddFreeNotification([this](TPVImageControl* sender) {
        if (sender != imageControl_)
            return;
        // The control frees its picture right after this call: the work bitmap must not keep it as its storage.
        imageControl_ = nullptr;
        imageControlHandle_ = nullptr;
        UseOwnBitmap();
    });
}

TColor TPictavoProc::GetBackground() const
{
    return view_ ? view_->GetBackground() : background_;
}

void TPictavoProc::SetBackground(TColor color)
{
    if (view_)
        view_->SetBackground(color);
    else
        background_ = color;
}

QString TPictavoProc::GetPictavoVersion()
{
    return QStringLiteral("Quorvane picture library 1.0");
}

TPVProgressEvent TPictavoProc::ProgressEvent()
{
    if (!OnProgress)
        return {};
    return [this](void* sender, int percent) {
        OnProgress(sender, percent);
        // The program's event loop keeps its clock in the program's state; code that runs without one (a tool, a
        // test of the pictures alone) has no loop to serve.
        if (!ProgramState::Find())
            return;
        lettingEventsThrough_ = true;
        try {
            LetEventsThrough();
        } catch (...) {
            lettingEventsThrough_ = false;
            throw;
        }
        lettingEventsThrough_ = false;
    };
}

ProgressRec TPictavoProc::Progress()
{
    ProgressRec progress;
    progress.OnProgress = ProgressEvent();
    progress.Sender = this;
    return progress;
}

// ---- Undo and redo

QString TPictavoProc::GetUndoCaption(int position) const
{
    if (position < 0 || position >= UndoCount())
        return {};
    return undo_[undo_.size() - 1 - position]->Caption;
}

QString TPictavoProc::GetRedoCaption(int position) const
{
    if (position < 0 || position >= RedoCount())
        return {};
    return redo_[redo_.size() - 1 - position]->Caption;
}

TPVUndoSource TPictavoProc::GetUndoSource(int index) const
{
    if (index < 0 || index >= UndoCount())
        return pvuUnknown;
    return undo_[index]->Kind;
}

std::int64_t TPictavoProc::PictureStepBytesInMemory() const
{
    std::int64_t bytes = 0;
    for (const StepList* list : {&undo_, &redo_})
        for (const auto& step : *list)
            if (step->Picture && InMemory(*step->Picture))
                bytes += PictureBytes(*step->Picture);
    return bytes;
}

bool TPictavoProc::SaveStep(StepList& list, TPVUndoSource source)
{
    auto step = std::make_unique<Step>();
    step->Kind = source;
    switch (source) {
    case pvuUnknown: return false;
    case pvuImage:
        if (!MakeConsistentBitmap(0))
            return false;
        if (work_->GetWidth() < 2 || work_->GetHeight() < 2)
            return false;
        break;
    case pvuSelection:
    case pvuLayer:
    case pvuFullLayer:
        if (!view_ || !view_->HasLayers())
            return false;
        break;
    case pvuObject:
        if (!view_ || !view_->HasObjects())
            return false;
        break;
    case pvuObjectsAndLayers:
        if (!view_ || (!view_->HasObjects() && !view_->HasLayers()))
            return false;
        break;
    }
    // The oldest steps go first, so that a picture step that replaces another may take its place in memory.
    while (!list.empty() && static_cast<int>(list.size()) >= undoLimit_)
        list.erase(list.begin());

    if (source == pvuImage) {
        auto copy = std::make_unique<TPVBitmap>();
        if (UndoLocation == pvMemory) {
            copy->MemoryThreshold = std::numeric_limits<std::int64_t>::max();
        } else {
            // The threshold applies to the rows and to the alpha channel each; the two together must fit.
            const std::int64_t alphaBytes = PictureBytes(*work_) - work_->RowLen64() * work_->GetHeight();
            copy->MemoryThreshold =
                std::max<std::int64_t>(0, UndoMemoryBudget - PictureStepBytesInMemory() - alphaBytes);
        }
        copy->SetLocationField(UndoLocation);
        copy->Assign(*work_);
        step->Picture = std::move(copy);
        step->LayerIndex = view_ && view_->HasLayers() ? view_->GetLayersCurrent() : -1;
    } else {
        StepStream out(step->Data);
        TPVStream& stream = out.Stream();
        switch (source) {
        case pvuSelection: view_->SaveSelectionToStream(stream); break;
        case pvuObject: view_->SaveObjectsToStream(stream, -3); break;
        case pvuLayer:
        case pvuFullLayer: {
            const int current = view_->GetLayersCurrent();
            for (int i = 0; i < view_->GetLayersCount(); ++i)
                view_->SaveLayerToStream(i, stream, source == pvuFullLayer && i == current);
            break;
        }
        case pvuObjectsAndLayers:
            if (view_->HasObjects())
                view_->SaveToStream(stream, -1);
            else
                view_->SaveLayersToStream(stream, -2);
            break;
        default: break;
        }
    }
    step->Tag = UndoTag;
    list.push_back(std::move(step));
    ++stepsStored_;
    return true;
}

void TPictavoProc::SaveUndo(TPVUndoSource source)
{
    if (undoLimit_ <= 0)
        return;
    if (source == pvuImage && !MakeConsistentBitmap(0))
        return;
    SaveStep(undo_, source);
    if (OnSaveUndo)
        OnSaveUndo(*this, source);
}

void TPictavoProc::SaveRedo(TPVUndoSource source)
{
    if (undoLimit_ <= 0)
        return;
    SaveStep(redo_, source);
}

void TPictavoProc::SaveUndoCaptioned(const QString& caption, TPVUndoSource source)
{
    if (!MakeConsistentBitmap(0) || work_->GetWidth() < 2 || work_->GetHeight() < 2)
        return;
    const std::uint64_t before = stepsStored_;
    SaveUndo(source);
    if (stepsStored_ != before)
        undo_.back()->Caption = caption;
}

void TPictavoProc::SaveRedoCaptioned(const QString& caption, TPVUndoSource source)
{
    if (!MakeConsistentBitmap(0) || work_->GetWidth() < 2 || work_->GetHeight() < 2)
        return;
    const std::uint64_t before = stepsStored_;
    SaveRedo(source);
    if (stepsStored_ != before)
        redo_.back()->Caption = caption;
}

void TPictavoProc::UndoAt(int position, bool saveRedo)
{
    if (!MakeConsistentBitmap(0) || position < 0 || position >= UndoCount())
        return;
    Step& step = *undo_[undo_.size() - 1 - position];
    if (saveRedo) {
        const std::uint64_t before = stepsStored_;
        SaveRedo(step.Kind);
        if (stepsStored_ != before)
            redo_.back()->Tag = step.Tag;
    }
    ApplyStep(step, true);
}

void TPictavoProc::RedoAt(int position)
{
    if (!MakeConsistentBitmap(0) || position < 0 || position >= RedoCount())
        return;
    ApplyStep(*redo_[redo_.size() - 1 - position], false);
}

void TPictavoProc::ApplyStep(Step& step, bool isUndo)
{
    if (OnUndoRedo) {
        bool handled = false;
        if (step.Picture) {
            OnUndoRedo(*this, isUndo, step.Kind, step.Picture.get(), nullptr, step.Tag, handled);
        } else {
            StepStream in(step.Data);
            OnUndoRedo(*this, isUndo, step.Kind, nullptr, &in.Stream(), step.Tag, handled);
        }
        if (handled)
            return;
    }
    switch (step.Kind) {
    case pvuUnknown: return;
    case pvuImage: {
        if (!step.Picture)
            return;
        TPVBitmap* target = work_;
        if (view_ && view_->HasLayers() && step.LayerIndex >= 0 && view_->GetLayersCount() > 0)
            target = view_->GetLayerBitmap(std::max(std::min(step.LayerIndex, view_->GetLayersCount() - 1), 0));
        if (target)
            target->Assign(*step.Picture);
        Update();
        return;
    }
    default: break;
    }
    if (!view_)
        return;
    StepStream in(step.Data);
    TPVStream& stream = in.Stream();
    switch (step.Kind) {
    case pvuSelection:
        if (view_->HasLayers())
            view_->LoadSelectionFromStream(stream, 1);
        break;
    case pvuObject:
        if (view_->HasObjects())
            view_->LoadObjectsFromStream(stream, false);
        break;
    case pvuLayer:
    case pvuFullLayer:
        if (view_->HasLayers()) {
            ApplyLayerRecords(step.Data);
            view_->Update();
        }
        break;
    case pvuObjectsAndLayers:
        if (view_->HasObjects())
            view_->LoadFromStream(stream);
        else if (view_->HasLayers())
            view_->LoadLayersFromStream(stream);
        break;
    default: break;
    }
}

void TPictavoProc::ApplyLayerRecords(QByteArray& data)
{
    StepStream in(data);
    TPVStream& stream = in.Stream();
    const qint64 end = data.size();
    qint64 start = 0;
    while (start + 20 <= end) {
        stream.Seek(start, SeekOrigin::Beginning);
        std::uint8_t sizeBytes[4];
        std::array<std::uint8_t, 16> guid{};
        if (stream.Read(sizeBytes, 4) != 4 || stream.Read(guid.data(), 16) != 16)
            break;
        const std::int32_t size = static_cast<std::int32_t>(sizeBytes[0] | sizeBytes[1] << 8 | sizeBytes[2] << 16 |
                                                            static_cast<std::uint32_t>(sizeBytes[3]) << 24);
        const QUuid id = GUIDFromRecord(guid);
        int match = -1;
        for (int i = 0; i < view_->GetLayersCount(); ++i)
            if (view_->GetLayerGUID(i) == id) {
                match = i;
                break;
            }
        if (match >= 0) {
            stream.Seek(start, SeekOrigin::Beginning);
            view_->LoadLayerFromStream(match, stream);
        }
        // A record's length counts from its length field on; a length that does not move on ends the walk, so that a
        // damaged step cannot loop.
        if (size < 20)
            break;
        start += size;
    }
}

void TPictavoProc::ClearUndo()
{
    if (!undo_.empty())
        undo_.pop_back();
}

void TPictavoProc::ClearRedo()
{
    if (!redo_.empty())
        redo_.pop_back();
}

void TPictavoProc::ClearUndoAt(int position)
{
    if (position < 0 || position >= UndoCount())
        return;
    undo_.erase(undo_.end() - 1 - position);
}

void TPictavoProc::ClearAllUndo()
{
    undo_.clear();
}

void TPictavoProc::ClearAllRedo()
{
    redo_.clear();
}

// ---- The operation frame

bool TPictavoProc::MakeConsistentBitmap(std::uint16_t allowed)
{
    if (!work_ || lettingEventsThrough_)
        return false;
    if (raster_)
        work_->AttachTBitmap(raster_, false);
    return work_->ConvertToAllowedFormat(allowed, AutoConvertFormat);
}

bool TPictavoProc::GetReSel(int& x1, int& y1, int& x2, int& y2, std::span<const QPoint>& polyPoints, int& polyCount,
                            TPVMask*& mask)
{
    if (raster_ && work_)
        work_->AttachTBitmap(raster_, false);
    polyPoints = {};
    polyCount = 0;
    mask = nullptr;
    x1 = 0;
    y1 = 0;
    x2 = work_ ? work_->GetWidth() : 0;
    y2 = work_ ? work_->GetHeight() : 0;
    if (!view_ || !view_->HasLayers())
        return false;
    mask = &view_->GetSelectionMask();
    if (!view_->IsSelected())
        return false;
    if (!mask->IsEmpty()) {
        x1 = mask->X1;
        y1 = mask->Y1;
        x2 = mask->X2 + 1;
        y2 = mask->Y2 + 1;
    }
    polyPoints = view_->GetPolySelPoints();
    polyCount = static_cast<int>(polyPoints.size());
    return true;
}

bool TPictavoProc::BeginImageProcessing(std::uint16_t allowed, int& x1, int& y1, int& x2, int& y2,
                                        const QString& caption, TPVBitmap*& procBitmap, TPVMask*& mask)
{
    procBitmap = nullptr;
    mask = nullptr;
    if (lettingEventsThrough_)
        return false;
    if (AutoUndo)
        SaveUndoCaptioned(caption, pvuImage);
    if (!MakeConsistentBitmap(allowed))
        return false;
    std::span<const QPoint> points;
    int count = 0;
    GetReSel(x1, y1, x2, y2, points, count, mask);
    procBitmap = work_;
    if (!mask || mask->IsEmpty())
        return true;

    // The mask's box, clipped to the picture: the operation sees it as a picture of its own.
    const int left = mask->X1;
    const int top = mask->Y1;
    const int right = std::min(mask->X2, work_->GetWidth() - 1);
    const int bottom = std::min(mask->Y2, work_->GetHeight() - 1);
    if (left < 0 || top < 0 || right < left || bottom < top) {
        x1 = y1 = x2 = y2 = 0;
        return true;
    }
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    auto copy = std::make_unique<TPVBitmap>(width, height, work_->GetPixelFormat());
    if (copy->IsEmpty())
        return false;
    work_->CopyPaletteTo(*copy);
    work_->CopyRectTo(*copy, left, top, 0, 0, width, height);
    if (work_->AlphaChannel) {
        TPVBitmap* alpha = copy->GetAlphaChannel();
        work_->AlphaChannel->CopyRectTo(*alpha, left, top, 0, 0, width, height);
        alpha->Full = work_->AlphaChannel->Full;
    }
    x1 = 0;
    y1 = 0;
    x2 = width;
    y2 = height;
    procCopy_ = std::move(copy);
    procBitmap = procCopy_.get();
    return true;
}

void TPictavoProc::EndImageProcessing(TPVBitmap* procBitmap, TPVMask* mask)
{
    if (procBitmap && procBitmap != work_ && procBitmap == procCopy_.get() && work_ && mask) {
        const int left = mask->X1;
        const int top = mask->Y1;
        // The copy holds the mask's box from its top left corner (a box reaching past the picture was cut at the
        // right and the bottom only), so it goes back through the mask as the box's picture.
        mask->CopyWithMask(*work_, *procBitmap, false, true, false);
        TPVBitmap* alpha = procBitmap->AlphaChannel.get();
        if (alpha && !alpha->Full) {
            TPVBitmap* target = work_->GetAlphaChannel();
            for (int y = 0; y < alpha->GetHeight(); ++y) {
                const std::uint8_t* from = alpha->Scanline(y);
                std::vector<std::uint8_t> row(from, from + alpha->GetWidth());
                std::uint8_t* to = target->Scanline(top + y);
                for (int x = 0; x < alpha->GetWidth(); ++x)
                    if (mask->IsPixelSet(left + x, top + y))
                        to[left + x] = row[x];
            }
            target->Full = false;
        }
    }
    procCopy_.reset();
    Update();
}

void TPictavoProc::Update()
{
    if (raster_ && work_)
        work_->RemoveAlphaChannel(false, 0);
    if (view_) {
        view_->Update();
        view_->ImageChange();
    } else if (raster_) {
        raster_->Changed();
        if (imageControl_)
            imageControl_->PictureModified();
    }
}

void TPictavoProc::DoFinishWork()
{
    if (OnProgress)
        OnProgress(this, 100);
    if (OnFinishWork)
        OnFinishWork(*this);
}

void TPictavoProc::Clear()
{
    if (!MakeConsistentBitmap(0))
        return;
    if (AutoUndo)
        SaveUndoCaptioned(QStringLiteral("Clear"), pvuImage);
    work_->Fill(static_cast<double>(GetBackground()));
    Update();
    DoFinishWork();
}
