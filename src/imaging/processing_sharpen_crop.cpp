// The processing component's sharpening and cropping.

#include "imaging/bitmap.h"
#include "imaging/processing_component.h"
#include "imaging/sharpen_crop_corners.h"

void TPictavoProc::Sharpen(int intensity, int neighbourhood)
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    TPVBitmap* picture = nullptr;
    TPVMask* mask = nullptr;
    const QString caption = QStringLiteral("Sharpen %1, %2").arg(intensity).arg(neighbourhood);
    // The accepted formats are passed as a bit set, here pv24RGB alone; on false neither
    // EndImageProcessing nor DoFinishWork runs.
    if (!BeginImageProcessing(1u << pv24RGB, x1, y1, x2, y2, caption, picture, mask))
        return;
    SharpenRect(*picture, x1, y1, this, ProgressEvent(), neighbourhood, intensity, y2, x2);
    EndImageProcessing(picture, mask);
    DoFinishWork();
}

void TPictavoProc::Crop(int x1, int y1, int x2, int y2)
{
    if (!MakeConsistentBitmap(0))
        return;
    TPVBitmap& picture = *WorkBitmap();
    // Only the part inside the picture is kept; when that is nothing, or the whole picture, nothing changes.
    const InclusiveBox box = ClipCropBox(picture, x1, y1, x2, y2);
    // Corners are inclusive, so a 100 × 80 picture is wholly covered by 0, 0, 99, 79.
    if (box.IsEmpty() || box == InclusiveBox{0, 0, picture.GetWidth() - 1, picture.GetHeight() - 1})
        return;
    // Comes before CropBitmap changes the picture and after the early returns, so a crop without
    // effect stores no undo step; the caption shows the requested corners, not the clipped ones.
    if (AutoUndo)
        SaveUndoCaptioned(QStringLiteral("Crop %1, %2, %3, %4").arg(x1).arg(y1).arg(x2).arg(y2), pvuImage);
    CropBitmap(picture, box.Left, box.Top, box.Right, box.Bottom);
    Update();
    DoFinishWork();
}

void TPictavoProc::CropTransparentBorder()
{
    if (!MakeConsistentBitmap(0))
        return;
    const InclusiveBox box = GetAlphaBoundingBox(*WorkBitmap());
    // AutoUndo is off only around CropToRect; restoring the saved value keeps it off if it was off
    // before.
    const bool autoUndo = AutoUndo;
    AutoUndo = false;
    CropToRect(box);
    AutoUndo = autoUndo;
}
