#include "imaging/bitmap.h"
#include "imaging/canvas_size.h"
#include "imaging/picture_flip.h"
#include "imaging/processing_component.h"
#include "imaging/resample_to_size.h"
#include "imaging/soft_shadow.h"

#include <memory>

// The operations that change the whole picture's geometry, and the soft shadow. They ignore the selection and save
// their own picture step.

// ---- Geometry: flip, rotation, canvas size, resampling

void TPictavoProc::Flip(int direction)
{
    if (!MakeConsistentBitmap(0))
        return;
    if (AutoUndo)
        SaveUndoCaptioned(direction == 1 ? QStringLiteral("Flip V") : QStringLiteral("Flip H"), pvuImage);
    FlipBitmap(*work_, direction);
    Update();
    DoFinishWork();
}

void TPictavoProc::Rotate(double angle, std::uint8_t antialiasMode, TColor background)
{
    if (angle == 0 || !MakeConsistentBitmap(0))
        return;
    if (AutoUndo)
        SaveUndoCaptioned(QString::asprintf("Rotate %.2f", angle), pvuImage);
    if (background == kComponentBackground)
        background = GetBackground();
    work_->RotateEx(antialiasMode, background, angle, this, ProgressEvent());
    Update();
    DoFinishWork();
}

void TPictavoProc::ImageResize(int newWidth, int newHeight, std::uint8_t horizAlign, std::uint8_t vertAlign,
                               int fillAlpha)
{
    if (!MakeConsistentBitmap(0))
        return;
    // A side below 1 is no canvas: the routine would refuse it, so no step is saved for it either.
    if (newWidth < 1 || newHeight < 1 || (newWidth == work_->GetWidth() && newHeight == work_->GetHeight()))
        return;
    if (AutoUndo)
        SaveUndoCaptioned(QStringLiteral("ImageResize %1,%2").arg(newWidth).arg(newHeight), pvuImage);
    if (work_->GetWidth() < 2 && work_->GetHeight() < 2)
        Clear();
    ChangeCanvasSize(*work_, newWidth, newHeight, horizAlign, vertAlign, static_cast<double>(GetBackground()),
                     fillAlpha);
    Update();
    DoFinishWork();
}

bool TPictavoProc::ResampleTo(TPVBitmap& target, int newWidth, int newHeight, TResampleFilter filter, bool fit)
{
    if (!MakeConsistentBitmap(0) || work_->IsEmpty())
        return false;
    if (!ResampleBitmapTo(*work_, target, newWidth, newHeight, filter, fit, ProgressEvent(), this))
        return false;
    DoFinishWork();
    return true;
}

void TPictavoProc::Resample(int newWidth, int newHeight, TResampleFilter filter, bool fit)
{
    if (!MakeConsistentBitmap(0) || work_->IsEmpty())
        return;
    if (newWidth == work_->GetWidth() && newHeight == work_->GetHeight())
        return;
    if (AutoUndo)
        SaveUndoCaptioned(QString::asprintf("Resample %d, %d", newWidth, newHeight), pvuImage);
    auto result = std::make_unique<TPVBitmap>();
    // A refused size (two negative sides, or memory that cannot be had) leaves the picture; the step stays.
    if (!ResampleTo(*result, newWidth, newHeight, filter, fit))
        return;
    // The result's storage moves into the work bitmap rather than being copied again; a raster image keeps being the
    // storage of a bitmap that uses one, so that one takes a copy.
    if (work_->Location() == pvTBitmap || work_->IsVirtual())
        work_->Assign(*result);
    else
        result->MoveStorageTo(*work_);
    Update();
    DoFinishWork();
}

// ---- Soft shadows

void TPictavoProc::AddSoftShadow(double radius, int offsetX, int offsetY, bool adaptSize, TColor shadowColor,
                                 int intensity)
{
    // The shadow is composed only on these two formats; any other would lose its alpha channel to the shadow's mask.
    if (!MakeConsistentBitmap(static_cast<std::uint16_t>(1u << pv24RGB | 1u << pv1g)))
        return;
    if (AutoUndo)
        SaveUndoCaptioned(QStringLiteral("AddSoftShadow"), pvuImage);
    ShadowParameters shadow;
    shadow.Radius = radius;
    shadow.OffsetX = offsetX;
    shadow.OffsetY = offsetY;
    shadow.ShadowColor = TColorToRGB(shadowColor);
    shadow.Intensity = intensity;
    shadow.AdaptSize = adaptSize;
    AddSoftShadowToBitmap(*work_, shadow, this, ProgressEvent());
    Update();
    DoFinishWork();
}
