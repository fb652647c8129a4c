// The picture helper routines. Each makes a TPictavoIO (and where needed a TPVBitmap) for one call and lets it go
// before returning. The lossless routines try the block transform first and fall back to decoding the picture,
// turning it exactly and writing it again when the transform refuses to move partial edge blocks.
#include "imaging/picture_helpers.h"

#include "foundation/hourglass.h"
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/file_names_and_times.h"
#include "imaging/jpeg_transform.h"
#include "imaging/library_errors.h"
#include "imaging/picture_flip.h"
#include "imaging/picture_io.h"
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"
#include "imaging/resample_to_size.h"
#include "imaging/stream.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Compared inclusively: a picture 2 pixels wide or high still counts as empty, and 3 x 3 is the
// smallest that passes.
constexpr int kEmptyPictureLimit = 2;
constexpr int kCameraRawExtraType = 4096;
// Compared with the sum of the wanted width and height, not with either side.
constexpr int kFastDctLimit = 500;
// The limits for raw pictures are inclusive, and both sides have to keep within them.
constexpr int kRawHalfSizeWidth = 1800, kRawHalfSizeHeight = 1400;
constexpr int kRawThumbnailWidth = 150, kRawThumbnailHeight = 100;
constexpr char kJpegExtensions[] = "*.jpeg;*.jpg;*.jpe;";

/// The work's answer; false when it throws, as every Boolean routine here answers failure.
template <typename Work>
bool Guarded(Work work)
{
    // Catches every exception type, so a failed allocation ends as false just like a library
    // error. Whatever the work changed before it threw stays changed.
    try {
        return work();
    } catch (...) {
        return false;
    }
}

bool IsBmpName(const QString& fileName)
{
    return QFileInfo(fileName).suffix().compare(u"bmp", Qt::CaseInsensitive) == 0;
}

/// The colour of the picture's top-left pixel as a TColor.
int TopLeftColour(RasterImage& bitmap)
{
    // QRgb has red in its third byte, a TColor in its lowest, so the channels are put together
    // again: pure red becomes 0x0000FF. The image must have at least one pixel.
    const QRgb pixel = bitmap.Image().pixel(0, 0);
    return qRed(pixel) | qGreen(pixel) << 8 | qBlue(pixel) << 16;
}

bool IsJpegName(const QString& fileName)
{
    return FileMatchesFormat(fileName, kFileTypeJPEG);
}

/// Both names are one file: the same device and inode. A name that does not exist is no file.
bool SameFile(const QString& a, const QString& b)
{
    struct stat first {
    }, second{};
    // stat follows symbolic links, so a link and its target count as one file, as do two hard
    // links; comparing the names would miss both.
    if (::stat(QFile::encodeName(a).constData(), &first) != 0 || ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool InPlace(const QString& sourceName, const QString& destName)
{
    // An empty destination means the source itself. A destination that does not exist yet is never
    // in place, because SameFile fails on it.
    return destName.isEmpty() || SameFile(sourceName, destName);
}

/// Writes the bytes beside the file and renames them over it.
bool ReplaceFile(const QString& fileName, const QByteArray& bytes)
{
    // The old file stays whole until commit renames the new one over it, so a failed or short
    // write loses nothing.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

/// A whole turn: the file stays what it was, under the destination name too.
bool CopyWholeFile(const QString& sourceName, const QString& destName)
{
    // In place there is nothing to write, and the answer is only whether the source is an existing
    // file.
    if (InPlace(sourceName, destName))
        return QFileInfo(sourceName).isFile();
    QFile source(sourceName);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    return ReplaceFile(destName, source.readAll());
}

/// The transform of a counter-clockwise angle reduced modulo 360 and not 0.
int RotationTransform(int angle)
{
    // The transforms count clockwise and the angle counter-clockwise, so 90 maps to the turn by
    // 270. The remainder of a negative angle is negative in C++, which is why both signs are
    // listed: -450 reduces to -90 and becomes the turn by 90.
    switch (angle) {
    case 90:
    case -270: return kJpegTransformRotate270;
    case 180:
    case -180: return kJpegTransformRotate180;
    case 270:
    case -90: return kJpegTransformRotate90;
    default: return 0;
    }
}

/// The transform done by decoding: the picture is read as stored, changed by change, and written at quality as JPEG
/// with its EXIF block renewed. It serves pictures whose partial edge blocks no block transform can move.
template <typename Change>
bool TransformByDecoding(const QString& sourceName, const QString& destName, int quality, Change change)
{
    TPVBitmap bitmap;
    const std::unique_ptr<TPictavoIO> io = TPictavoIO::CreateForBitmap(bitmap);
    // Read without adjusting the orientation, so that change works on the rows as stored, just as
    // the block transform would.
    if (!LoadImageFrameFromFile(*io, sourceName, false, -1))
        return false;
    change(bitmap);
    io->Params.SetOrientation(1);
    if (quality > 0)
        io->Params.JpegQuality = quality;
    // The JPEG is built in memory first. The EXIF block can then be corrected before anything
    // reaches the disk, and the source may be its own destination because it is replaced only
    // after encoding has succeeded.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPVDeviceStream stream(buffer);
    if (!io->SaveToStreamFormat(stream, kFileTypeJPEG))
        return false;
    buffer.close();
    // When the EXIF block cannot be renewed, at least its orientation tag is reset, so that
    // viewers do not turn the already changed picture once more.
    if (!RenewJpegExif(bytes, true))
        ResetJpegExifOrientation(bytes);
    return ReplaceFile(destName.isEmpty() ? sourceName : destName, bytes);
}

/// The block transform, exact or not at all, then decoding when the block transform refused.
template <typename Change>
bool LosslessTransform(const QString& sourceName, const QString& destName, int transform, int quality, Change change)
{
    // Kept in a named variable so that it lives until the function returns.
    const auto hourglass = ShowHourglass();
    // Decoding starts only when the block transform returns false. An exception from the transform
    // skips it and ends in the caller's Guarded.
    if (!InPlace(sourceName, destName))
        return JpegLosslessTransformFile(sourceName, destName, transform, false, kJpegCopyAll, QRect(), true, true) ||
               TransformByDecoding(sourceName, destName, quality, change);
    // In place, the file itself is rewritten, not a link that names it.
    const QString file = QFileInfo(sourceName).canonicalFilePath();
    // The canonical path is empty when the file does not exist.
    if (file.isEmpty())
        return false;
    return JpegLosslessTransformInPlace(file, transform, false, kJpegCopyAll, QRect(), true, true) ||
           TransformByDecoding(file, file, quality, change);
}

/// Steps 3 of the turn and the flip: the picture decoded, changed and written in the format of the extension.
template <typename Change>
bool ChangeByDecoding(const QString& sourceName, const QString& destName, int quality, Change change)
{
    const auto hourglass = ShowHourglass();
    // Declared before io, so it is destroyed after the object that was created to work on it.
    TPVBitmap bitmap;
    const std::unique_ptr<TPictavoIO> io = TPictavoIO::CreateForBitmap(bitmap);
    if (!LoadImageFrameFromFile(*io, sourceName, false, -1))
        return false;
    change(bitmap);
    return SaveImageToFile(*io, destName, quality);
}

bool LoadCameraRaw(TPictavoIO& io, const QString& fileName, int wantedWidth, int wantedHeight)
{
    // Both settings are assigned on each call, so nothing from an earlier load by the same io
    // carries over. A wanted size of 160 x 100 is too wide for the thumbnail but still takes half
    // size; 150 x 100 takes the thumbnail.
    io.Params.RawHalfSize = wantedWidth <= kRawHalfSizeWidth && wantedHeight <= kRawHalfSizeHeight;
    const bool thumbnail = wantedWidth <= kRawThumbnailWidth && wantedHeight <= kRawThumbnailHeight;
    io.Params.SetUseEmbeddedThumbnail(thumbnail);
    const bool loaded = thumbnail ? io.LoadFromFileRAW(fileName) : io.LoadFromFile(fileName);
    return loaded && !io.Aborting() && !IOImageIsEmpty(io);
}

bool LoadJpegReduced(TPictavoIO& io, const QString& fileName, int wantedWidth, int wantedHeight, bool adjustOrientation)
{
    io.Params.Width = wantedWidth;
    io.Params.Height = wantedHeight;
    io.Params.JpegScale = 0;
    // 300 x 199 adds up to 499 and takes method 1; 300 x 200 does not, and JpegDCTMethod keeps the
    // value io already had.
    if (wantedWidth + wantedHeight < kFastDctLimit)
        io.Params.JpegDCTMethod = 1;
    io.Params.SetAdjustOrientation(adjustOrientation);
    io.LoadFromFileJpeg(fileName);
    // The outcome is read from the state of io and the size of the picture, not from the load
    // call.
    return !io.Aborting() && !IOImageIsEmpty(io);
}

}  // namespace

bool IOImageIsEmpty(TPictavoIO& io)
{
    const QSize size = IOAttachedImageSize(io);
    // One small side is enough, so 2 x 500 is empty. With no picture attached the size is 0 x 0,
    // which is empty too.
    return size.width() <= kEmptyPictureLimit || size.height() <= kEmptyPictureLimit;
}

QSize IOAttachedImageSize(TPictavoIO& io)
{
    // An attached TPVBitmap takes precedence; the raster image is asked only when there is none.
    if (io.HasAttachedBitmap())
        return {io.AttachedBitmap().GetWidth(), io.AttachedBitmap().GetHeight()};
    if (RasterImage* raster = io.GetVclBitmap())
        return {raster->Width(), raster->Height()};
    return {0, 0};
}

bool LoadImageWithOptions(TPictavoIO& io, const QString& fileName, int wantedWidth, int wantedHeight,
                          bool adjustOrientation, int frameIndex, bool byExtension)
{
    return Guarded([&] {
        // Both sizes have to be positive to count as a hint; callers pass -1 for a full load.
        // frameIndex and byExtension take effect only on the path without a hint or for formats
        // other than camera raw and JPEG.
        const bool hinted = wantedWidth > 0 && wantedHeight > 0;
        if (hinted &&
            (FileMatchesFormat(fileName, kFileTypeCameraRAW) || FileMatchesFormat(fileName, kCameraRawExtraType)))
            return LoadCameraRaw(io, fileName, wantedWidth, wantedHeight);
        if (hinted && IsJpegName(fileName))
            return LoadJpegReduced(io, fileName, wantedWidth, wantedHeight, adjustOrientation);
        // Resets what the hinted paths may have left in io. Otherwise an io that is used again
        // would still load reduced, at half size or from the thumbnail.
        io.Params.JpegScale = 1;
        io.Params.JpegDCTMethod = 0;
        io.Params.SetAdjustOrientation(adjustOrientation);
        io.Params.RawHalfSize = false;
        io.Params.SetUseEmbeddedThumbnail(false);
        // -1 leaves the frame index that io already holds.
        if (frameIndex != -1)
            io.Params.SetFrameIndex(frameIndex);
        if (byExtension)
            io.LoadFromFile(fileName);
        else
            io.LoadFromFileAuto(fileName);
        return !io.Aborting() && !IOImageIsEmpty(io);
    });
}

bool LoadImageFromFile(TPictavoIO& io, const QString& fileName, int wantedWidth, int wantedHeight,
                       bool adjustOrientation)
{
    return LoadImageWithOptions(io, fileName, wantedWidth, wantedHeight, adjustOrientation, -1, true);
}

bool LoadImageFrameFromFile(TPictavoIO& io, const QString& fileName, bool adjustOrientation, int frameIndex)
{
    // The sizes of -1 rule out the hinted paths, which would ignore frameIndex.
    return LoadImageWithOptions(io, fileName, -1, -1, adjustOrientation, frameIndex, true);
}

bool SaveImageToFile(TPictavoIO& io, const QString& fileName, int quality)
{
    return Guarded([&] {
        // A quality of 0 or less keeps the one already in io.Params, for instance after loading.
        if (quality > 0)
            io.Params.JpegQuality = quality;
        io.SaveToFile(fileName);
        return !io.Aborting();
    });
}

bool LoadBitmapFromFile(RasterImage& bitmap, const QString& fileName, int wantedWidth, int wantedHeight,
                        bool adjustOrientation)
{
    return Guarded([&] {
        const std::unique_ptr<TPictavoIO> io = TPictavoIO::CreateForTBitmap(bitmap);
        if (IsBmpName(fileName)) {
            // Read whole, as stored.
            io->Params.SetAdjustOrientation(false);
            io->LoadFromFile(fileName, kFileTypeBMP);
            // Tested against 0 rather than with IOImageIsEmpty, so that a BMP of 1 x 1 loads as
            // well.
            return !io->Aborting() && bitmap.Width() > 0 && bitmap.Height() > 0;
        }
        // The background comes from the picture the image held so far, so it has to be read before
        // the load replaces it.
        if (bitmap.Width() > 0 && bitmap.Height() > 0)
            io->SetBackground(TopLeftColour(bitmap));
        return LoadImageFromFile(*io, fileName, wantedWidth, wantedHeight, adjustOrientation);
    });
}

bool LoadBitmapFromFileDefault(RasterImage& bitmap, const QString& fileName)
{
    return LoadBitmapFromFile(bitmap, fileName, -1, -1, false);
}

bool SaveBitmapToFile(RasterImage& bitmap, const QString& fileName, int quality)
{
    return Guarded([&] {
        if (IsBmpName(fileName)) {
            const std::unique_ptr<TPictavoIO> io = TPictavoIO::CreateForTBitmap(bitmap);
            io->SaveToFile(fileName, kFileTypeBMP);
            return !io->Aborting();
        }
        // This converts the caller's own image: it stays at 24 bits after the call, even when
        // saving fails. The BMP path above leaves the depth alone.
        if (bitmap.Bits() == 32 && !bitmap.SetBits(24))
            return false;
        const std::unique_ptr<TPictavoIO> io = TPictavoIO::CreateForTBitmap(bitmap);
        return SaveImageToFile(*io, fileName, quality);
    });
}

bool SavePVBitmapToFile(TPVBitmap& bitmap, const QString& fileName, int quality)
{
    return Guarded([&] {
        // Only JPEG names need the quality; for other names the picture saves itself and quality
        // is not used.
        if (!FileExtensionInList(QFile::encodeName(fileName), kJpegExtensions))
            return bitmap.SaveToFile(fileName);
        const std::unique_ptr<TPictavoIO> io = TPictavoIO::CreateForBitmap(bitmap);
        return SaveImageToFile(*io, fileName, quality);
    });
}

void SetBitmapSizeAndFill(RasterImage& bitmap, int width, int height, TColor color)
{
    // An image without a depth gets 24 bits before it is sized; any other depth is kept.
    if (bitmap.Bits() == 0)
        bitmap.SetBits(24);
    bitmap.SetSize(width, height);
    // Without a colour the image is only resized and nothing is painted.
    if (color == kColourNone)
        return;
    RasterCanvas& canvas = bitmap.Canvas();
    canvas.Brush.Color = color;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(0, 0, bitmap.Width(), bitmap.Height());
}

void ResampleBitmap(RasterImage& bitmap, int newWidth, int newHeight, TResampleFilter filter, bool fitInside)
{
    if (newWidth == bitmap.Width() && newHeight == bitmap.Height())
        return;
    TPVBitmap source;
    source.AttachTBitmap(&bitmap, false);
    // The result needs a picture of its own, because source still reads the caller's image while
    // resampling.
    TPVBitmap target;
    if (!ResampleBitmapTo(source, target, newWidth, newHeight, filter, fitInside, {}, nullptr))
        return;
    // The small result goes back into the caller's raster image, in its format.
    const TPVPixelFormat format = target.GetPixelFormat();
    // Sized from target, not from newWidth and newHeight, since fitInside can make the result
    // smaller than asked.
    if (!source.Allocate(target.GetWidth(), target.GetHeight(), format))
        return;
    // The two pictures may pad their rows differently, so no more than the shorter row is copied.
    const qsizetype rowBytes = std::min<qsizetype>(source.GetRowLen(), target.GetRowLen());
    for (int y = 0; y < target.GetHeight(); ++y)
        std::memcpy(source.Scanline(y), target.Scanline(y), static_cast<std::size_t>(rowBytes));
    if (format == pv8p)
        target.CopyPaletteTo(source);
    bitmap.Changed();
}

bool ConvertImageFile(const QString& sourceName, const QString& destName, int quality, bool adjustOrientation)
{
    return Guarded([&] {
        // Compares the names only: equal names succeed without the file being opened.
        if (sourceName == destName)
            return true;
        const auto hourglass = ShowHourglass();
        TPVBitmap bitmap;
        const std::unique_ptr<TPictavoIO> io = TPictavoIO::CreateForBitmap(bitmap);
        if (!LoadImageFromFile(*io, sourceName, -1, -1, adjustOrientation))
            return false;
        // The pixels were turned upright while loading. With the old tag in the new file, a viewer
        // would turn them a second time.
        if (adjustOrientation)
            io->Params.SetOrientation(1);
        return SaveImageToFile(*io, destName, quality);
    });
}

bool GetImageFileInfo(const QString& fileName, int& width, int& height, int& bitDepth)
{
    return Guarded([&] {
        // Cleared first, so a failure or an exception leaves zeros and not the caller's old
        // values.
        width = height = bitDepth = 0;
        TPictavoIO io;
        io.ParamsFromFile(fileName);
        if (io.Aborting() || io.Params.Width <= 0)
            return false;
        width = io.Params.Width;
        height = io.Params.Height;
        // Three samples of 8 bits give a depth of 24.
        bitDepth = io.Params.BitsPerSample * io.Params.SamplesPerPixel;
        return true;
    });
}

QPoint GetImageFileSize(const QString& fileName)
{
    int width = 0, height = 0, bitDepth = 0;
    // Failure is reported as (-1, -1), which no readable picture can have, since its width is
    // above 0.
    if (!GetImageFileInfo(fileName, width, height, bitDepth))
        return {-1, -1};
    return {width, height};
}

bool RotateImageFile(const QString& sourceName, const QString& destName, int quality, int angle, int antiAlias,
                     bool allowLossless, TColor background)
{
    // An angle of exactly 0 writes nothing; it succeeds only when the destination already is the
    // source file. A multiple of 360 takes the whole-turn path below instead.
    if (angle == 0)
        return SameFile(sourceName, destName);
    // The remainder keeps the sign: 450 becomes 90, and -450 becomes -90.
    angle %= 360;
    // A whole turn leaves the picture: the file is copied when it stays in its format.
    if (angle == 0 && QFileInfo(sourceName).suffix().compare(QFileInfo(destName).suffix(), Qt::CaseInsensitive) == 0)
        return CopyWholeFile(sourceName, destName);
    if (allowLossless && IsJpegName(sourceName) && IsJpegName(destName) && angle % 90 == 0)
        return LosslessRotateJpegFile(sourceName, destName, angle, quality);
    return Guarded([&] {
        return ChangeByDecoding(sourceName, destName, quality, [&](TPVBitmap& bitmap) {
            // The angle is 0 here when a whole turn goes to another format, such as .jpg to .png:
            // the picture is then only decoded and written again.
            if (angle != 0)
                bitmap.Rotate(static_cast<std::uint8_t>(antiAlias), background, angle);
        });
    });
}

bool FlipImageFile(const QString& sourceName, const QString& destName, int quality, int direction, bool allowLossless)
{
    if (allowLossless && IsJpegName(sourceName) && IsJpegName(destName))
        return LosslessFlipJpegFile(sourceName, destName, direction, quality);
    return Guarded([&] {
        // FlipBitmap ignores directions other than 0 and 1, so everything but 1 is mapped to
        // left-right first.
        return ChangeByDecoding(sourceName, destName, quality,
                                [&](TPVBitmap& bitmap) { FlipBitmap(bitmap, direction == 1 ? 1 : 0); });
    });
}

bool LosslessRotateJpegFile(const QString& sourceName, const QString& destName, int angle, int quality)
{
    // Thrown outside Guarded, so an unsupported angle reaches the caller as an exception, while
    // failures of the work itself return false. 0 is refused here, but 360 passes and copies the
    // file.
    if (angle == 0 || angle % 90 != 0)
        throw EPVException("Unsupported lossless rotation angle");
    angle %= 360;
    if (angle == 0)
        return CopyWholeFile(sourceName, destName);
    return Guarded([&] {
        // The reduced angle serves both ways: as a block transform and, when that is refused, as
        // an exact rotation of the decoded picture. A quarter or half turn uncovers no canvas, so
        // the background of 0 does not show.
        return LosslessTransform(sourceName, destName, RotationTransform(angle), quality,
                                 [&](TPVBitmap& bitmap) { bitmap.Rotate(0, 0, angle); });
    });
}

bool LosslessFlipJpegFile(const QString& sourceName, const QString& destName, int direction, int quality)
{
    // Normalised once, so that the block transform and the fallback flip in the same direction.
    const int flip = direction == 1 ? 1 : 0;
    return Guarded([&] {
        return LosslessTransform(sourceName, destName,
                                 flip == 1 ? kJpegTransformFlipTopBottom : kJpegTransformFlipLeftRight, quality,
                                 [&](TPVBitmap& bitmap) { FlipBitmap(bitmap, flip); });
    });
}

int CounterClockwiseAngle(int angle)
{
    // A clockwise 90 gives 270. 0 gives 360, which RotateImageFile treats as a whole turn and not
    // as its special case of 0.
    return std::abs(360 - angle);
}
