#include "ui/imaging/pictavo_mview.h"

#include <algorithm>

// ---- Playing ----

void TPictavoMView::StopPlaying()
{
    playing_ = false;
}

void TPictavoMView::SetCurrentFrame(int index)
{
    currentFrame_ = std::max(index, 0);
    if (DisplayMode() == mdSingle)
        viewport()->update();
}

// ---- Records that went ----

void TPictavoMView::RecordGone(TPVMRecordId id)
{
    (void)id;
}

// ---- Companions ----

TPictavoMIO& TPictavoMView::GetMIO()
{
    if (!mio_) {
        mio_ = std::make_unique<TPictavoMIO>();
        mio_->SetAttachedMView(this);
    }
    return *mio_;
}
