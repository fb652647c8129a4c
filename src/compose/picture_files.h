#pragma once

#include <QImage>
#include <QString>

// The few picture operations that messages need: telling a picture file from any other file, converting between
// formats, and shrinking to a size. Everything here works on QImage.

/// The file's content is a picture of any kind, also one that cannot be read here.
bool HoldsPicture(const QString& fileName);
/// The file is a picture that can be loaded here.
bool IsReadablePicture(const QString& fileName);

/// Loads the picture; a transparent one is laid on white. A null image when it cannot be read.
QImage LoadPictureOnWhite(const QString& fileName);
/// Saves in the format of the target's extension; JPEG at the quality given.
bool SavePicture(const QImage& image, const QString& target, int jpegQuality);
/// Loads the source and saves it in the format of the target's extension.
bool ConvertPictureFile(const QString& source, const QString& target, int jpegQuality);
/// The picture scaled to exactly width by height, smoothly.
QImage ResamplePicture(const QImage& image, int width, int height);
