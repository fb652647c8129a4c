#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/resample_filter.h"

#include <QPoint>
#include <QSize>
#include <QString>

class RasterImage;
class TPVBitmap;
class TPictavoIO;

// The picture routines that the rest of the program calls without handling the library's components: loading a file
// into a raster image or a picture component with a size hint that makes thumbnails of large JPEG and camera-raw files
// cheap, saving in the format of the extension at a JPEG quality, sizing and resampling a raster image, converting,
// turning and mirroring picture files, and reading a file's size without loading it.
//
// Each routine that touches a file makes its own short-lived objects and answers whether it succeeded; none throws,
// except LosslessRotateJpegFile for an angle that is no quarter turn. A load whose picture is 2 pixels wide or high or
// less counts as failed, also when the reader reported nothing. Everything that writes a file writes beside it and
// renames over it, so a failed write never leaves half a picture in place of one.
//
// "Quality" is a JPEG quality 1 to 100; 0 or less keeps the one the component holds (80 in a new one). A wanted size
// of 0 or less is no hint. Angles are degrees counter-clockwise on the screen.
//
// Turns and flips of JPEG files with AllowLossless move the coded blocks and lose nothing; when a picture's sides are
// not whole blocks and the transform cannot be exact, the picture is decoded, turned pixel for pixel and written
// again at the quality given, so its size always stays. Either way the EXIF block is made anew: orientation 1, and a
// thumbnail of the turned picture. A transform works on the file in place only when both names are the same file.

/// The colour that SetBitmapSizeAndFill takes for "no fill".
inline constexpr TColor kColourNone = 0x1FFFFFFF;

/// Whether the component's picture is at most 2 pixels wide or at most 2 pixels high.
bool IOImageIsEmpty(TPictavoIO& io);
/// The size of the picture the component works on: its picture, else its raster image, else 0 x 0.
QSize IOAttachedImageSize(TPictavoIO& io);

/// Reads the file into the component's picture, the reader chosen by the extension. With a wanted width and height
/// above 0, a JPEG file is decoded at the smallest of 1/8, 1/4 and 1/2 that still covers the wanted size (with the
/// fast DCT when width + height is below 500), and a camera-raw file at half size up to 1800 x 1400 or from its
/// embedded thumbnail up to 150 x 100; the caller resamples the result to its final size.
bool LoadImageFromFile(TPictavoIO& io, const QString& fileName, int wantedWidth, int wantedHeight,
                       bool adjustOrientation);
/// The frameIndex-th picture of the file at full size (-1: the component's own choice).
bool LoadImageFrameFromFile(TPictavoIO& io, const QString& fileName, bool adjustOrientation, int frameIndex);
/// The two above; without byExtension the reader is chosen by the content.
bool LoadImageWithOptions(TPictavoIO& io, const QString& fileName, int wantedWidth, int wantedHeight,
                          bool adjustOrientation, int frameIndex, bool byExtension);
/// Writes the component's picture in the format of the extension.
bool SaveImageToFile(TPictavoIO& io, const QString& fileName, int quality);

/// Reads the file into the raster image. A ".bmp" file is read whole, whatever the hint. A raster image that already
/// has a size lends the colour of its top-left pixel to the reader's background.
bool LoadBitmapFromFile(RasterImage& bitmap, const QString& fileName, int wantedWidth, int wantedHeight,
                        bool adjustOrientation);
/// LoadBitmapFromFile with no hint and the orientation as stored.
bool LoadBitmapFromFileDefault(RasterImage& bitmap, const QString& fileName);
/// Writes the raster image in the format of the extension; a 32-bit one goes to 24 bits first, except for ".bmp".
bool SaveBitmapToFile(RasterImage& bitmap, const QString& fileName, int quality);
/// Writes the picture: a JPEG name at the quality given, any other with the format's default parameters.
bool SavePVBitmapToFile(TPVBitmap& bitmap, const QString& fileName, int quality);

/// Gives the raster image the size, and fills it with the colour unless that is kColourNone.
void SetBitmapSizeAndFill(RasterImage& bitmap, int width, int height, TColor color);
/// Resamples the raster image with the filter; a side of -1 follows the other in proportion, and fitInside places the
/// picture's proportions inside the box. Nothing when the size is the image's own, or when the request is no size.
void ResampleBitmap(RasterImage& bitmap, int newWidth, int newHeight, TResampleFilter filter, bool fitInside);

/// Reads the source at full size and writes it under destName in the format of its extension. The same name twice
/// (compared with case) does nothing and answers true.
bool ConvertImageFile(const QString& sourceName, const QString& destName, int quality, bool adjustOrientation);
/// The width, height and bits a pixel of the file's picture, read from its parameters only; false, all 0, when the
/// file holds no picture that can be read.
bool GetImageFileInfo(const QString& fileName, int& width, int& height, int& bitDepth);
/// (width, height), or (-1, -1) when GetImageFileInfo fails.
QPoint GetImageFileSize(const QString& fileName);

/// Turns the source by angle into destName; antiAlias is the quality 0 to 3 of TPVBitmap::Rotate. A non-zero angle
/// counts modulo 360: a whole turn copies the file (when both names have one extension; otherwise it is written in
/// the destination's format), or does nothing when both names are the same file. Angle 0 answers
/// whether both names are the same file. Two JPEG names with allowLossless and a quarter turn go through
/// LosslessRotateJpegFile.
bool RotateImageFile(const QString& sourceName, const QString& destName, int quality, int angle, int antiAlias,
                     bool allowLossless, TColor background);
/// Mirrors the source into destName: direction 0 left-right, 1 top-bottom; losslessly for two JPEG names.
bool FlipImageFile(const QString& sourceName, const QString& destName, int quality, int direction, bool allowLossless);
/// Turns a JPEG file by a quarter turn, a half turn or a whole one; an empty destName, or one that is the same file,
/// rewrites the source. A non-zero angle counts modulo 360. Throws EPVException "Unsupported lossless rotation angle"
/// for 0 and for an angle that is no multiple of 90. quality is that of the re-encoding, when the picture needs one.
bool LosslessRotateJpegFile(const QString& sourceName, const QString& destName, int angle, int quality = 0);
/// Mirrors a JPEG file: direction 1 top-bottom, any other left-right; the names and quality as above.
bool LosslessFlipJpegFile(const QString& sourceName, const QString& destName, int direction, int quality = 0);

/// The counter-clockwise angle of a clockwise turn: |360 - angle| (90 gives 270, 0 gives 360, 450 gives 90).
int CounterClockwiseAngle(int angle);
