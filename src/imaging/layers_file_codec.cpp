/*
 * Loads the stream into a temporary layer list, copies layer 0's size into the parameters, then
 * merges the layers and moves the result's storage into the caller's bitmap.
 */
#include "imaging/layers_file_codec.h"

#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/view_layers.h"

bool ReadLayersFile(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
                    bool paramsOnly)
{
    (void)progress;
    TPVLayerList layers;
    if (!layers.LoadLayersFromStream(stream))
        return false;
    TPVBitmap& background = *layers.Layer(0).Bitmap;
    params.Width = background.GetWidth();
    params.Height = background.GetHeight();
    params.OriginalWidth = params.Width;
    params.OriginalHeight = params.Height;
    params.FileType = kFileTypeLayers;
    if (paramsOnly)
        return true;
    layers.LayersMergeAll(static_cast<TColor>(params.Background));
    // Freed only here, so a failed load or a parameters-only read leaves the caller's picture as
    // it was.
    bitmap->FreeImage(true);
    layers.Layer(0).Bitmap->MoveStorageTo(*bitmap);
    return true;
}
