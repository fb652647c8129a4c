#include "imaging/selection_copies.h"

#include "imaging/bitmap.h"
#include "imaging/selection_mask.h"

// Both cut-outs are pictures of the mask's bounding box. One starts from a background and receives only the selected
// pixels; the other starts as a copy of the whole box, so that only the alpha values tell what was selected. A pv8p
// cut-out takes the source's palette, without which its indices would show no colour.

namespace {

bool AllocateBox(TPVBitmap& source, TPVBitmap& dest, TPVMask& mask)
{
    if (mask.IsEmpty())
        return false;
    if (!dest.Allocate(mask.X2 - mask.X1 + 1, mask.Y2 - mask.Y1 + 1, source.GetPixelFormat()))
        return false;
    if (source.GetPixelFormat() == pv8p)
        source.CopyPaletteTo(dest);
    return true;
}

}  // namespace

void CopySelectionWithBackground(TPVBitmap& source, TPVBitmap& dest, TPVMask& mask, int background)
{
    if (!AllocateBox(source, dest, mask))
        return;
    dest.Fill(background);
    mask.CopyWithMask(dest, source, true, false, true);
}

void TPVBitmap::CopySelectionTo(TPVBitmap& dest, TPVMask& mask)
{
    if (!AllocateBox(*this, dest, mask))
        return;
    CopyRectTo(dest, mask.X1, mask.Y1, 0, 0, dest.GetWidth(), dest.GetHeight());
    mask.CopyWithMask(dest, *this, true, false, true);
}
