/*
 * Builds a resized canvas as a second bitmap and then puts it in place of the old picture.
 * ChangeCanvasSize filters out calls that change nothing, adds an alpha channel if the fill needs
 * one, and hands over to ResizeCanvas. That makes the new colour picture and the new alpha channel
 * with the same helper and touches the bitmap only when both exist.
 */
#include "imaging/canvas_size.h"

#include "imaging/bitmap.h"
#include "imaging/number_helpers.h"

#include <memory>

namespace {

// Where the old picture's first column (or row) lands on the new canvas; negative when the canvas shrinks.
int PlacedOffset(int oldSize, int newSize, int alignment)
{
    // Division truncates toward zero: 5 to 8 centred gives 1, leaving 1 column before and 2 after,
    // and 8 to 5 gives -1, cutting 1 before and 2 after. Unknown alignments count as 0.
    switch (alignment) {
    case 1: return (newSize - oldSize) / 2;
    case 2: return newSize - oldSize;
    default: return 0;
    }
}

// source placed on a new canvas of its format, the rest filled with value.
std::unique_ptr<TPVBitmap> Placed(TPVBitmap& source, int width, int height, double value, int horzAlign, int vertAlign)
{
    auto canvas = std::make_unique<TPVBitmap>();
    // Both properties are set before Allocate, so that they are in place when the pixels are made.
    canvas->MemoryThreshold = source.MemoryThreshold;
    canvas->IsAlpha = source.IsAlpha;
    if (!canvas->Allocate(width, height, source.GetPixelFormat()))
        return nullptr;
    if (source.GetPixelFormat() == pv8p)
        source.CopyPaletteTo(*canvas);
    // The whole canvas is filled first and the old picture copied over it, so just the uncovered
    // area keeps the value.
    canvas->Fill(value);
    source.CopyRectTo(*canvas, 0, 0, PlacedOffset(source.GetWidth(), width, horzAlign),
                      PlacedOffset(source.GetHeight(), height, vertAlign), source.GetWidth(), source.GetHeight());
    return canvas;
}

}  // namespace

void ResizeCanvas(TPVBitmap& bitmap, int newWidth, int newHeight, double background, int alphaFill, int horzAlign,
                  int vertAlign)
{
    if (newWidth < 1 || newHeight < 1)
        return;
    if (bitmap.IsVirtual()) {
        bitmap.SetWidth(newWidth);
        bitmap.SetHeight(newHeight);
        return;
    }
    if (bitmap.IsEmpty())
        return;
    // One longer side is enough to uncover new area: 100 x 100 to 120 x 50 grows, although the
    // height shrinks.
    const bool grows = newWidth > bitmap.GetWidth() || newHeight > bitmap.GetHeight();
    auto picture = Placed(bitmap, newWidth, newHeight, background, horzAlign, vertAlign);
    if (!picture)
        return;
    std::unique_ptr<TPVBitmap> alpha;
    if (TPVBitmap* oldAlpha = bitmap.AlphaChannel.get(); oldAlpha && !oldAlpha->IsEmpty()) {
        const int fill = IntClamp(alphaFill, 0, 255);
        alpha = Placed(*oldAlpha, newWidth, newHeight, fill, horzAlign, vertAlign);
        if (!alpha)
            return;
        // The mask stays fully opaque only if it was so before and the new area is opaque too, or
        // there is no new area.
        alpha->Full = oldAlpha->Full && (fill == 255 || !grows);
    }
    // Placed doesn't carry the colour profile over, so it is set here before the picture is
    // assigned.
    picture->ColorProfile = bitmap.ColorProfile;
    // Full is read before AssignImage replaces the picture's contents.
    const bool full = bitmap.Full;
    bitmap.AssignImage(*picture);
    bitmap.Full = full && !grows;
    if (alpha)
        bitmap.SetAlphaChannelObject(std::move(alpha));
}

bool ChangeCanvasSize(TPVBitmap& bitmap, int newWidth, int newHeight, int horzAlign, int vertAlign, double background,
                      int alphaFill)
{
    if (newWidth < 1 || newHeight < 1 || bitmap.IsEmpty() ||
        (newWidth == bitmap.GetWidth() && newHeight == bitmap.GetHeight()))
        return false;
    // The call is made for its effect of creating the channel; ResizeCanvas then finds it in the
    // bitmap.
    if (alphaFill < 255)
        bitmap.GetAlphaChannel();
    ResizeCanvas(bitmap, newWidth, newHeight, background, alphaFill, horzAlign, vertAlign);
    // ResizeCanvas reports no failure, so the size reached tells whether it worked.
    return bitmap.GetWidth() == newWidth && bitmap.GetHeight() == newHeight;
}
