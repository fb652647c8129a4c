#pragma once

#include "imaging/colour_helpers.h"

#include <QImage>
#include <QString>

#include <memory>

class RasterImage;

// The message backgrounds: thumbnails of the forty pattern tiles, and tiles written to and read from picture files.
//
// Several pattern tiles are one pixel wide or high, so a tile file is read without the picture helpers' rule that a
// picture of 2 pixels or less is a failed load: any picture of at least one pixel is a tile.

inline constexpr int kBackgroundEffectCount = 40;

/// A size × size 24-bit picture covered with copies of the pattern's tile (its default styling); null for a style
/// outside 0 to 39.
QImage MakeBackgroundEffectThumbnail(int style, TColor colour, TColor backColour, int size);
/// The same as a raster image, as the thumbnail views take it.
std::unique_ptr<RasterImage> MakeBackgroundEffectBitmap(int style, TColor colour, TColor backColour, int size);
/// One tile of the pattern; a size, spacing or thickness below 1 takes the pattern's default. Null for a style
/// outside 0 to 39.
QImage MakeBackgroundTile(int style, TColor colour, TColor backColour, int size, int spacing, int thickness);
/// Writes the tile as a JPEG file at the quality (beside the file, then over it). False when it cannot be written.
bool SaveBackgroundTile(const QImage& tile, const QString& fileName, int quality);
/// Reads a picture file as a tile or wallpaper, at its full size; null when it holds no picture of a pixel or more, or
/// when this process holds the file open (it may be an open list's database, whose locks a close of ours would drop).
QImage LoadBackgroundTile(const QString& fileName);
/// The same as a raster image; null when the file holds no picture.
std::unique_ptr<RasterImage> LoadBackgroundTileBitmap(const QString& fileName);
