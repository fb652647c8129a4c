/*
 * Reads two kinds of vector files into one plain bitmap. Both readers load the stream into a local
 * object store and fill params before they test paramsOnly, so a caller that asks just for
 * parameters gets sizes without any drawing. The picture size is then checked, the objects are
 * rasterised, and the caller's bitmap is released and given the finished pixels as the last step.
 * A return of false before that point leaves the caller's bitmap as it was, though params may
 * already be filled.
 */
#include "imaging/vector_files.h"

#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/vector_drawing.h"
#include "imaging/vector_objects.h"
#include "imaging/vector_stream.h"
#include "imaging/view_layers.h"

namespace {

constexpr TColor kWhite = 0xFFFFFF;

// Drawing options shared by both readers, so that objects look the same whether they land on a
// white page or on layers.
TPVVDrawOptions MergeOptions()
{
    TPVVDrawOptions options;
    options.Antialias = true;
    options.Make24Bit = true;
    return options;
}

}  // namespace

bool ReadVectorObjectsFile(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params,
                           const TPVProgressContext& progress, bool paramsOnly)
{
    TPVVectorObjects objects;
    if (!LoadObjectsFromStream(objects, stream, false))
        return false;
    // The extent starts at 0 and ends one past the farthest object, so Right and Bottom serve
    // directly as width and height: an object ending at X 99 and Y 49 gives a 100 x 50 picture.
    const TPVVRect extent = objects.GetObjectsExtent();
    params.Width = extent.Right;
    params.Height = extent.Bottom;
    params.OriginalWidth = params.Width;
    params.OriginalHeight = params.Height;
    params.FileType = kFileTypeVectorObjects;
    if (paramsOnly)
        return true;
    if (!CheckFilePictureSize(extent.Right, extent.Bottom, progress))
        return false;
    // Drawing goes to a separate bitmap, so a failed allocation does not cost the caller the old
    // picture.
    TPVBitmap picture;
    if (!picture.Allocate(extent.Right, extent.Bottom, pv24RGB))
        return false;
    picture.Fill(kWhite);
    DrawObjectsToBitmap(objects, picture, 0, kAllObjects, MergeOptions());
    bitmap->FreeImage(true);
    picture.MoveStorageTo(*bitmap);
    return true;
}

bool ReadLayersAndObjectsFile(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params,
                              const TPVProgressContext& progress, bool paramsOnly)
{
    TPVVectorObjects objects;
    TPVLayerList layers;
    if (!LoadLayersAndObjectsFromStream(
            objects, stream, [&layers](TPVStream& layersStream) { return layers.LoadLayersFromStream(layersStream); }))
        return false;
    // A reference into the layer list, valid just while layers is alive. The reported size is that
    // of layer 0, whereas the size check further down uses the extent the layers are drawn to.
    TPVBitmap& background = *layers.Layer(0).Bitmap;
    params.Width = background.GetWidth();
    params.Height = background.GetHeight();
    params.OriginalWidth = params.Width;
    params.OriginalHeight = params.Height;
    params.FileType = kFileTypeLayersAndObjects;
    if (paramsOnly)
        return true;
    const TPVLayerList::Extent extent = layers.DrawToExtent();
    if (!CheckFilePictureSize(extent.Width, extent.Height, progress))
        return false;
    // Objects must be drawn into their own layers before the merge, because afterwards there is
    // one layer left to take the result from. A layer without a bitmap is skipped.
    for (int index = 0; index < layers.Count(); ++index)
        if (TPVBitmap* layer = layers.Layer(index).Bitmap)
            DrawObjectsToBitmap(objects, *layer, index, kAllObjects, MergeOptions());
    if (!layers.LayersMergeAll(static_cast<TColor>(params.Background)))
        return false;
    bitmap->FreeImage(true);
    layers.Layer(0).Bitmap->MoveStorageTo(*bitmap);
    return true;
}
