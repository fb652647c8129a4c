#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

// Lossless JPEG transforms: the DCT blocks of a JPEG file are re-arranged, never decoded, so nothing of the picture's
// quality is lost. A picture whose width or height is not a whole number of blocks has a partial block at its right or
// bottom edge that no block transform can move; it is trimmed, so that a turned picture can lose up to 15 pixels of
// that edge but never shows a misplaced strip. A caller that must keep every pixel asks for a perfect transform
// instead, which refuses such a picture.

/// The transform codes callers store.
enum TPVJpegTransform : int {
    kJpegTransformCut = 1,
    kJpegTransformFlipLeftRight = 2,
    kJpegTransformFlipTopBottom = 3,
    kJpegTransformTranspose = 4,
    kJpegTransformTransverse = 5,
    kJpegTransformRotate90 = 6,
    kJpegTransformRotate180 = 7,
    kJpegTransformRotate270 = 8,
};

/// Which extra segments of the source the result keeps.
enum TPVJpegCopySegments : int {
    kJpegCopyNone = 0,
    kJpegCopyComments = 1,
    kJpegCopyAll = 2,
};

/// Transforms the JPEG file sourceName into destName (transform 1 cuts to cutRect, whose top left corner moves up and
/// left to the block grid). forceGray drops the colour components. With updateExif the result's EXIF block is made
/// anew, also when no segments are copied: its orientation is set to 1, except for a cut, since the picture now stands
/// as stored, and its thumbnail is made again, 160 pixels wide, from the transformed picture. False when a file cannot
/// be opened or written, the source is not a usable JPEG, or the transform or cut rectangle is not one the picture
/// allows; destName is then not made. With perfect nothing is trimmed: a picture whose partial edge blocks the
/// transform would move is refused.
bool JpegLosslessTransformFile(const QString& sourceName, const QString& destName, int transform, bool forceGray,
                               int copySegments, const QRect& cutRect, bool updateExif, bool perfect = false);

/// Transforms the file into itself: it is renamed to its name followed by the first number from 0 that names no file,
/// that copy is transformed into the original name and deleted on success; on failure the copy is renamed back.
bool JpegLosslessTransformInPlace(const QString& fileName, int transform, bool forceGray, int copySegments,
                                  const QRect& cutRect, bool updateExif, bool perfect = false);

/// Makes the EXIF block of the JPEG data anew from its own values, in place: the orientation 1 with resetOrientation,
/// and a 160-pixel-wide thumbnail of the picture the data holds. The block is added behind the JFIF segment when the
/// data has none. False, with the data unchanged, when the picture cannot be read or the block does not fit a segment.
bool RenewJpegExif(QByteArray& jpeg, bool resetOrientation);

/// Sets the orientation of the EXIF segment ("Exif\0\0" and a TIFF structure) in the JPEG data to 1, in place. False
/// when the data holds no such segment or its first directory has no orientation entry; every offset and count read
/// is bounded by the segment.
bool ResetJpegExifOrientation(QByteArray& jpeg);
