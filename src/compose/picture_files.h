#pragma once

#include <QByteArray>
#include <QString>

class RasterImage;
class TPVBitmap;

// The few picture operations that messages need: telling a picture file from any other file, converting between
// formats, and shrinking to a size. The image library does the work: it reads every format it has a reader for
// (camera raw files, PCX and metafiles among them), resamples with its own filters and writes beside the target.

/// The file's content is a picture of any kind, also one that cannot be read here.
bool HoldsPicture(const QString& fileName);
/// The file is a picture that the image library can load.
bool IsReadablePicture(const QString& fileName);
/// The file masks of every format the image library reads, "*.tif;*.tiff;...".
QString ReadablePictureMasks();

/// Loads the picture at full size, as stored, into the raster image; a transparent one is laid on white. False when
/// it cannot be read, or when it is 2 pixels wide or high or less.
bool LoadPictureOnWhite(RasterImage& image, const QString& fileName);
/// Saves in the format of the target's extension; JPEG at the quality given.
bool SavePicture(RasterImage& image, const QString& target, int jpegQuality);
/// Loads the source and saves it in the format of the target's extension.
bool ConvertPictureFile(const QString& source, const QString& target, int jpegQuality);
/// Makes the picture exactly width by height with the library's Lanczos filter.
void ResamplePicture(RasterImage& image, int width, int height);

/// The kinds of picture another program puts on the clipboard.
enum class ClipboardPictureKind {
    Bitmap,  ///< "image/bmp": a whole bitmap file, or a packed bitmap without the file's 14-byte header.
    Png,     ///< "image/png".
};
/// Reads a picture of the clipboard, laid on white. False, with the picture unchanged, when the data holds none.
bool LoadClipboardPicture(TPVBitmap& picture, const QByteArray& data, ClipboardPictureKind kind);
/// Saves the picture in the format of the target's extension; JPEG at the quality given.
bool SavePicture(TPVBitmap& picture, const QString& target, int jpegQuality);
