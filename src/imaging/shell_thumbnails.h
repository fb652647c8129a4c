#pragma once

#include <QString>

class RasterImage;

// The thumbnails that the desktop keeps of files: the ones its file managers and viewers have made, in the user's
// thumbnail cache. Nothing here makes a thumbnail or asks another program for one, so a file that no desktop program
// has shown yet has none. Safe on any thread.

/// The desktop's thumbnail of the file, fitted into width x height (its proportions kept, up or down) and made 24-bit,
/// transparent areas white, into image. False, and image unchanged, when the file is missing, the size is empty, or
/// the cache holds no thumbnail that is still the file's own.
bool GetShellThumbnail(const QString& fileName, RasterImage& image, int width, int height);
