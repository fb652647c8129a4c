/*
 * Keeps a list of parameter sets parallel to the images of an attached view. The view reports a
 * change of its list through a callback, and ViewChanged repeats the same insert, delete, move or
 * swap here, so one index names both an image and its set. Acquired pictures go the other way:
 * they are inserted into the view, whose notice then creates the set that DoAcquireBitmap fills
 * in.
 */
#include "imaging/multi_picture_io.h"

#include "imaging/bitmap.h"
#include "imaging/dpi_adjustment.h"
#include "imaging/io_params.h"
#include "imaging/library_definitions.h"

#include <algorithm>

TPictavoMIO::TPictavoMIO() = default;

TPictavoMIO::~TPictavoMIO()
{
    // The callback captures this object, so it has to leave the view before the sets go.
    Detach();
    while (!params_.empty())
        params_.pop_back();
}

QString TPictavoMIO::PictavoVersion()
{
    return QString::fromLatin1(PictavoVersionText);
}

void TPictavoMIO::Detach()
{
    // Both fields are null afterwards, so a second call does nothing.
    if (view_ && registration_)
        view_->RemoveBitmapChangeEvent(registration_);
    view_ = nullptr;
    registration_ = nullptr;
}

void TPictavoMIO::SetAttachedMView(TPVMultiImageLink* view)
{
    Detach();
    view_ = view;
    if (!view)
        return;
    // The callback is in place before the list is filled up, and the loop below then appends a set
    // for images the view already had.
    registration_ =
        view->AddBitmapChangeEvent([this](TPVViewLink* sender, bool destroying) { ViewChanged(sender, destroying); });
    while (GetParamsCount() < view->GetImageCount())
        InsertParams(GetParamsCount());
}

void TPictavoMIO::ViewChanged(TPVViewLink* sender, bool destroying)
{
    (void)sender;
    if (!view_)
        return;
    if (destroying) {
        // The view frees the registration itself right after this call.
        view_ = nullptr;
        registration_ = nullptr;
        return;
    }
    const int index = view_->GetLastOperationIndex();
    const int index2 = view_->GetLastOperationIndex2();
    switch (view_->GetLastOperation()) {
    case pvloInsert: InsertParams(index); break;
    case pvloDelete: DeleteParams(index); break;
    case pvloMove: MoveParams(index, index2); break;
    case pvloSwap: SwapParams(index, index2); break;
    case pvloNone: break;
    }
}

TPVIOParams* TPictavoMIO::GetParams(int index) const
{
    if (index < 0 || index >= GetParamsCount())
        return nullptr;
    return params_[static_cast<std::size_t>(index)].get();
}

void TPictavoMIO::InsertParams(int index)
{
    // The neighbour is read before the insert, while the index still names the old set. Inserting
    // at 1 into A, B copies from B and gives A, new, B; inserting at 2 finds no set there and
    // copies from the last, again B.
    auto params = std::make_unique<TPVIOParams>();
    if (!params_.empty()) {
        const TPVIOParams* neighbour = GetParams(index);
        params->AssignFormatOptions(neighbour ? *neighbour : *params_.back());
    }
    if (index < 0 || index >= GetParamsCount())
        params_.push_back(std::move(params));
    else
        params_.insert(params_.begin() + index, std::move(params));
}

void TPictavoMIO::DeleteParams(int index)
{
    if (index >= 0 && index < GetParamsCount())
        params_.erase(params_.begin() + index);
}

void TPictavoMIO::MoveParams(int from, int to)
{
    if (from < 0 || from >= GetParamsCount() || to < 0 || from == to)
        return;
    // The target counts positions after the removal: moving 0 to 2 in A, B, C, D gives B, C, A, D.
    to = std::min(to, GetParamsCount() - 1);
    std::unique_ptr<TPVIOParams> params = std::move(params_[static_cast<std::size_t>(from)]);
    params_.erase(params_.begin() + from);
    params_.insert(params_.begin() + to, std::move(params));
}

void TPictavoMIO::SwapParams(int i, int j)
{
    if (i < 0 || j < 0 || i >= GetParamsCount() || j >= GetParamsCount())
        return;
    std::swap(params_[static_cast<std::size_t>(i)], params_[static_cast<std::size_t>(j)]);
}

void TPictavoMIO::DoFinishWork()
{
    if (OnProgress)
        OnProgress(this, 100);
    if (OnFinishWork)
        OnFinishWork(*this);
}

void TPictavoMIO::DoAcquireBitmap(TPVBitmap& bitmap, TPVIOParams*& params, int dpiX, int dpiY)
{
    params = nullptr;
    bool handled = false;
    if (OnAcquireBitmap)
        OnAcquireBitmap(*this, bitmap, handled);
    if (handled || !view_)
        return;
    // The index is a public field and the list may have shrunk since it was set.
    AcquireInsertIndex = std::clamp(AcquireInsertIndex, 0, view_->GetImageCount());
    const int index = AcquireInsertIndex;
    // The change notice of the insert makes the image's parameter set.
    view_->InsertImageNoSelect(index);
    params = GetParams(index);
    if (params && dpiX != 0 && dpiY != 0) {
        params->SetDpiX(dpiX);
        params->SetDpiY(dpiY);
    }
    // Freed on return, which is fine because the view stores a copy.
    std::unique_ptr<TPVBitmap> adjusted;
    if (AutoAdjustDPI && params)
        adjusted = AdjustBitmapDPI(bitmap, *params, FilteredAdjustDPI);
    view_->SetPVBitmap(index, adjusted ? adjusted.get() : &bitmap);
    view_->SetImageDelayTime(index, 100);
    if (OnAfterAcquireBitmap)
        OnAfterAcquireBitmap(*this, index);
    // The next picture of the same acquisition lands behind this one.
    ++AcquireInsertIndex;
}

void TPictavoMIO::DoAcquireClose()
{
    acquiring_ = false;
    if (OnAcquireClose)
        OnAcquireClose(*this);
}
