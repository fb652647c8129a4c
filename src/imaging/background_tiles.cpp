/*
 * Makes pattern tiles and previews from a style number, and carries tiles to and from picture
 * files. Tile is the shared gate: it checks the style, has the pattern drawn and finishes the
 * drawing, and both the preview and the single-tile functions go through it. The QImage functions
 * wrap the RasterImage ones and turn a null bitmap into a null QImage. Failures are reported as
 * null or false.
 */
#include "imaging/background_tiles.h"

#include "imaging/picture_helpers.h"
#include "imaging/picture_io.h"
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"
#include "imaging/shapes_and_tiles.h"
#include "platform/file_locks.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

std::unique_ptr<RasterImage> Tile(int style, TColor colour, TColor backColour, int size, int spacing, int thickness)
{
    // The range is checked before drawing, so CreatePatternBitmap is called with styles 0 to 39
    // only.
    if (style < 0 || style >= kBackgroundEffectCount)
        return nullptr;
    std::unique_ptr<RasterImage> tile = CreatePatternBitmap(style, colour, backColour, size, spacing, thickness);
    if (!tile || tile->Width() < 1 || tile->Height() < 1)
        return nullptr;
    // Drawing is finished here, before a caller reads the pixels through Image() or draws the tile
    // elsewhere.
    tile->Canvas().FinishDrawing();
    return tile;
}

}  // namespace

std::unique_ptr<RasterImage> MakeBackgroundEffectBitmap(int style, TColor colour, TColor backColour, int size)
{
    // The three −1 values ask for the pattern's default size, spacing and thickness; size is the
    // edge of the preview, not of the tile.
    std::unique_ptr<RasterImage> tile = Tile(style, colour, backColour, -1, -1, -1);
    if (!tile || size < 1)
        return nullptr;
    auto thumbnail = std::make_unique<RasterImage>();
    if (!thumbnail->SetBits(24))
        return nullptr;
    // The depth is set before the size, and the area is filled with the back colour before the
    // tiles cover it.
    SetBitmapSizeAndFill(*thumbnail, size, size, backColour);
    TileDraw(thumbnail->Canvas(), size, size, tile.get());
    thumbnail->Canvas().FinishDrawing();
    return thumbnail;
}

QImage MakeBackgroundEffectThumbnail(int style, TColor colour, TColor backColour, int size)
{
    const std::unique_ptr<RasterImage> thumbnail = MakeBackgroundEffectBitmap(style, colour, backColour, size);
    return thumbnail ? thumbnail->Image().convertToFormat(QImage::Format_RGB888) : QImage();
}

QImage MakeBackgroundTile(int style, TColor colour, TColor backColour, int size, int spacing, int thickness)
{
    std::unique_ptr<RasterImage> tile = Tile(style, colour, backColour, size, spacing, thickness);
    return tile ? tile->Image().convertToFormat(QImage::Format_RGB888) : QImage();
}

bool SaveBackgroundTile(const QImage& tile, const QString& fileName, int quality)
{
    if (tile.isNull())
        return false;
    RasterImage bitmap;
    if (!bitmap.SetBits(24) || !bitmap.SetSize(tile.width(), tile.height()))
        return false;
    // Converting to the bitmap's own pixel format makes the rows byte-compatible, so they can be
    // copied whole.
    const QImage rows = tile.convertToFormat(bitmap.Image().format());
    // The two images may pad their rows differently, so the copy stops at the shorter row length.
    const qsizetype bytes = std::min(rows.bytesPerLine(), bitmap.BytesPerLine());
    for (int y = 0; y < rows.height(); ++y)
        std::memcpy(bitmap.Row(y), rows.constScanLine(y), bytes);
    return SaveBitmapToFile(bitmap, fileName, quality);
}

std::unique_ptr<RasterImage> LoadBackgroundTileBitmap(const QString& fileName)
{
    // A file this process holds open may be an open list's database: closing a descriptor of ours would drop its
    // locks.
    if (ProcessHasFileOpen(fileName))
        return nullptr;
    try {
        auto bitmap = std::make_unique<RasterImage>();
        // The reader works on the bitmap by reference; declared after it, the reader is destroyed
        // while the picture still exists.
        const std::unique_ptr<TPictavoIO> io = TPictavoIO::CreateForTBitmap(*bitmap);
        io->LoadFromFile(fileName);
        if (io->Aborting() || bitmap->Width() < 1 || bitmap->Height() < 1)
            return nullptr;
        return bitmap;
    } catch (...) {
        // Whatever the reader throws ends as null, so callers have one failure to test for.
        return nullptr;
    }
}

QImage LoadBackgroundTile(const QString& fileName)
{
    const std::unique_ptr<RasterImage> bitmap = LoadBackgroundTileBitmap(fileName);
    return bitmap ? bitmap->Image().convertToFormat(QImage::Format_RGB888) : QImage();
}
