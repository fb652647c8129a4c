#include "imaging/bitmap.h"
#include "imaging/drawing_canvas.h"
#include "imaging/number_helpers.h"

// A canvas on part of a picture. It draws on a 24-bit cut-out of the rectangle, whose own destruction writes it back
// into the picture in the picture's format, so every figure and mode works whatever format the picture has. The
// canvas is moved by the rectangle's corner, so that the caller draws in the picture's coordinates.

std::unique_ptr<TPVCanvas> CreateCanvasForRect(TPVBitmap& bitmap, std::array<int, 4> rect, bool antiAlias,
                                               bool useGdiPlus)
{
    OrderCorners(rect[0], rect[1], rect[2], rect[3]);
    std::unique_ptr<TPVBitmap> cutOut = CreateSubBitmap(bitmap, rect, pv24RGB);
    RasterCanvas* raster = cutOut->GetCanvas();
    if (!raster) {
        // Nothing was drawn: the cut-out must not write itself back.
        cutOut->ParentBitmap = nullptr;
        return nullptr;
    }
    auto canvas = std::make_unique<TPVCanvas>(*raster, antiAlias, useGdiPlus);
    TPVBitmap& held = *cutOut;
    canvas->Bitmap = std::move(cutOut);
    canvas->OnDestroy = [&held](TPVCanvas& freed) { TPVBitmap::SubCanvasFreed(held, freed); };
    canvas->TranslateTransform(-rect[0], -rect[1]);
    return canvas;
}

void TPVBitmap::SubCanvasFreed(TPVBitmap& subBitmap, TPVCanvas& canvas)
{
    // The painter must have finished before the cut-out and the raster canvas under it go.
    canvas.EndDrawing();
    if (canvas.Bitmap.get() == &subBitmap)
        canvas.Bitmap.reset();
}
