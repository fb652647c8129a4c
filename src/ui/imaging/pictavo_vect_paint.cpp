#include "ui/imaging/pictavo_vect.h"

void TPictavoVect::SetZoomObjectsWidth(bool value)
{
    zoomObjectsWidth_ = value;
    RepaintObjects();
}

void TPictavoVect::SetBitmapResampleFilter(TResampleFilter value)
{
    bitmapResampleFilter_ = value;
    RepaintObjects();
}

void TPictavoVect::SetObjAntialias(bool value)
{
    if (objAntialias_ == value)
        return;
    objAntialias_ = value;
    RepaintObjects();
}

void TPictavoVect::CopyObjToBack(int, bool, bool) {}

void TPictavoVect::DrawLayerObjects(int index, TPVBitmap& dest, const std::array<int, 4>& clip)
{
    TPictavoView::DrawLayerObjects(index, dest, clip);
}

void TPictavoVect::RefreshMeasureHint() {}
