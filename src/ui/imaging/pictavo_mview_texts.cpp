#include "ui/imaging/pictavo_mview.h"

// ---- The texts of the cells ----

void TPictavoMView::CreateRecordTexts(TPVMImage& record)
{
    (void)record;
}

int TPictavoMView::InfoTextHeight(int index)
{
    (void)index;
    return 0;
}

void TPictavoMView::DrawThumbnailTexts(TPVMCellTexts& cell)
{
    (void)cell;
}
