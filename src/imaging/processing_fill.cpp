// The processing component's fill.

#include "imaging/bitmap.h"
#include "imaging/fill_gamma_channels.h"
#include "imaging/processing_component.h"

void TPictavoProc::Fill(std::uint32_t color)
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    TPVBitmap* picture = nullptr;
    TPVMask* mask = nullptr;
    // Red is the high byte: 0xFF8000 gives "Fill (255, 128, 0)".
    const QString caption =
        QStringLiteral("Fill (%1, %2, %3)").arg(color >> 16 & 0xFF).arg(color >> 8 & 0xFF).arg(color & 0xFF);
    if (!BeginImageProcessing(0, x1, y1, x2, y2, caption, picture, mask))
        return;
    // For a masked selection, picture is a copy of the mask's box and is filled as a rectangle;
    // EndImageProcessing then keeps the fill inside the mask.
    FillRectColor(*picture, x1, y1, x2, y2, color, ProgressEvent(), this);
    EndImageProcessing(picture, mask);
    DoFinishWork();
}
