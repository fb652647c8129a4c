#include "imaging/bitmap.h"
#include "imaging/library_context.h"
#include "imaging/picture_io.h"
#include "imaging/picture_view_link.h"

// The component attached to a view works on the view's own picture object, so that a load lands in what the view
// shows. It keeps one registration with the view, which tells it when that object is replaced and when the view goes.

void TPictavoIO::SetAttachedPictavo(TPVViewLink* view)
{
    WaitForRead();
    DetachView();
    if (!view) {
        SetAttachedBitmap(nullptr);
        return;
    }
    view_ = view;
    TakeViewPicture();
    viewHandle_ = view->AddBitmapChangeEvent([this](TPVViewLink*, bool destroying) { ViewChanged(destroying); });
}

void TPictavoIO::DetachView()
{
    if (view_)
        view_->RemoveBitmapChangeEvent(viewHandle_);
    view_ = nullptr;
    viewHandle_ = nullptr;
}

void TPictavoIO::TakeViewPicture()
{
    raster_ = nullptr;
    if (TPVBitmap* picture = view_->GetPVBitmap()) {
        if (picture != own_.get())
            own_.reset();
        bitmap_ = picture;
        return;
    }
    own_ = std::make_unique<TPVBitmap>(context_);
    bitmap_ = own_.get();
    if (RasterImage* image = view_->GetTBitmap()) {
        bitmap_->AttachTBitmap(image, true);
        raster_ = image;
    }
}

void TPictavoIO::ViewChanged(bool destroying)
{
    if (destroying) {
        // The view frees its registration itself, and its picture with it.
        aborting_.store(true);
        WaitForRead();
        view_ = nullptr;
        viewHandle_ = nullptr;
        SetAttachedBitmap(nullptr);
        return;
    }
    WaitForRead();
    TakeViewPicture();
    Params.SetDpiX(view_->GetDPIX());
    Params.SetDpiY(view_->GetDPIY());
}
