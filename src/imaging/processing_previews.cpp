// The preview dialog call of the processing component: the picture (or the selection's box of it) goes into the
// dialog, and on OK the dialog's result comes back in one undo step.

#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/preview_dialog_call.h"
#include "imaging/preview_dialog_params.h"
#include "imaging/processing_component.h"
#include "imaging/processing_view.h"
#include "imaging/selection_mask.h"
#include "platform/program_state.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

/// Raises the finishing events however the call ends.
class FinishOnExit {
public:
    explicit FinishOnExit(TPictavoProc& component) : component_(component) {}
    ~FinishOnExit() { component_.DoFinishWork(); }
    FinishOnExit(const FinishOnExit&) = delete;
    FinishOnExit& operator=(const FinishOnExit&) = delete;

private:
    TPictavoProc& component_;
};

double ScreenLogicalDpi()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return screen->logicalDotsPerInch();
    return 96.0;
}

/// The rectangle (x2, y2 exclusive) of the work bitmap into the dialog's source picture: the palette first, so that
/// a picture of palette indexes shows its own colours, then the pixels, then as 24 bits; the alpha values go with
/// them, and so does the opaque flag.
void FillSource(TPVBitmap& work, int x1, int y1, int x2, int y2, TPVBitmap& source)
{
    const int width = x2 - x1;
    const int height = y2 - y1;
    source.Allocate(width, height, work.GetPixelFormat());
    work.CopyPaletteTo(source);
    work.CopyRectTo(source, x1, y1, 0, 0, width, height);
    auto converter = TPictavoProc::CreateForBitmap(&source);
    converter->MakeConsistentBitmap(1u << pv24RGB);
    if (work.HasAlphaChannel()) {
        TPVBitmap* alpha = source.GetAlphaChannel();
        work.AlphaChannel->CopyRectTo(*alpha, x1, y1, 0, 0, width, height);
        alpha->Full = work.AlphaChannel->Full;
    } else {
        source.RemoveAlphaChannel(false, 0);
    }
}

}  // namespace

QSize PreviewDialogStartSize(int width, int height, const TIPDialogParams& params, double logicalDpi)
{
    const double scale = logicalDpi / 96.0;
    const auto side = [scale](int given, int remembered, int designed) {
        if (given >= 1)
            return given;
        if (remembered >= 1)
            return remembered;
        return static_cast<int>(scale * designed);
    };
    return {side(width, params.DIALOG_WIDTH, kPreviewDialogWidth),
            side(height, params.DIALOG_HEIGHT, kPreviewDialogHeight)};
}

bool TPictavoProc::DoPreviews(std::uint32_t effects, bool sizeable, int width, int height, int left, int top)
{
    // The view's painting needs no lock here: a view draws only in its own paint event, which the dialog's modal loop
    // runs as it runs every other window's.
    const FinishOnExit finish(*this);
    if (!MakeConsistentBitmap(0) || !work_ || (work_->GetWidth() < 2 && work_->GetHeight() < 2))
        return false;
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    std::span<const QPoint> points;
    int pointCount = 0;
    TPVMask* mask = nullptr;
    GetReSel(x1, y1, x2, y2, points, pointCount, mask);
    if (x2 <= x1 || y2 <= y1)
        return false;

    const std::uint8_t options = previewsParams_;
    TPVPreviewDialogSetup setup{
        .Component = *this,
        .Params = *dialogParams_,
        .History = PreviewTexts,
        .Effects = effects,
        .Sizeable = sizeable,
        .Size = PreviewDialogStartSize(width, height, *dialogParams_, ScreenLogicalDpi()),
        .Centred = left < 0 && top < 0,
        .Position = {left, top},
        .Background = GetBackground(),
        .AttachedView = view_,
        .LockPreview = (options & prppDefaultLockPreview) != 0,
        .ShowResetButton = (options & prppShowResetButton) != 0,
        .HardReset = (options & prppHardReset) != 0,
        .ResetAllPages = (options & prppResetSelectedTab) == 0,
        .Font = previewFontEnabled_ ? previewFont_ : GetDefaultFont(work_->LibraryContext().Settings()),
        .FilterFolder = FilterFolder,
    };
    std::unique_ptr<TPVPreviewDialog> dialog = Instance<TPVPreviewDialogs>().MakePreviewDialog(setup);
    if (!dialog)
        return false;
    FillSource(*work_, x1, y1, x2, y2, dialog->SourcePicture());
    dialog->SourcePictureChanged();
    if (OnPreview)
        OnPreview(*this, *dialog);

    const bool accepted = dialog->Execute();
    if (accepted) {
        if (dialog->LockPreview())
            previewsParams_ |= prppDefaultLockPreview;
        else
            previewsParams_ &= ~prppDefaultLockPreview;
        if (AutoUndo)
            SaveUndoCaptioned(dialog->UndoCaption(), pvuImage);
        MakeConsistentBitmap(1u << pv24RGB);
        TPVBitmap& result = dialog->SourcePicture();
        const bool wholePicture =
            !mask || mask->IsEmpty() || (x1 <= 0 && y1 <= 0 && x2 > work_->GetWidth() && y2 > work_->GetHeight());
        if (wholePicture) {
            // Effects that change the size (rotation, resizing) change the whole picture's size.
            work_->Allocate(result.GetWidth(), result.GetHeight(), pv24RGB);
            result.CopyRectTo(*work_, 0, 0, x1, y1, result.GetWidth(), result.GetHeight());
            if (result.HasAlphaChannel()) {
                TPVBitmap* alpha = work_->GetAlphaChannel();
                result.AlphaChannel->CopyRectTo(*alpha, 0, 0, x1, y1, result.GetWidth(), result.GetHeight());
                alpha->UpdateOpaqueFlag();
            } else if (work_->HasAlphaChannel()) {
                work_->RemoveAlphaChannel(false, 0);
            }
        } else {
            mask->CopyWithMask(*work_, result, false, true, false);
        }
        Update();
    }
    const QSize size = dialog->DialogSize();
    dialogParams_->DIALOG_WIDTH = size.width();
    dialogParams_->DIALOG_HEIGHT = size.height();
    return accepted;
}
