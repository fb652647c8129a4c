/*
 * Lets the transform object draw its spectrum or inverse straight into the work bitmap, without
 * the selection frame, once MakeConsistentBitmap permits it.
 */
#include "imaging/fourier_image.h"
#include "imaging/processing_component.h"

void TPictavoProc::FTDisplayFrom(TPVFtImage& ftImage)
{
    if (!MakeConsistentBitmap(0))
        return;
    ftImage.GetSpectrumImage(*WorkBitmap());
    Update();
    DoFinishWork();
}

void TPictavoProc::FTConvertFrom(TPVFtImage& ftImage)
{
    if (!MakeConsistentBitmap(0))
        return;
    ftImage.GetInverseImage(*WorkBitmap());
    Update();
    DoFinishWork();
}
