// Lossless JPEG transforms on the JPEG library's own transformer, which moves the coefficient blocks and trims partial
// edge blocks. The transformer copies either all extra segments or none; keeping only the comments is done here, by
// copying none and putting the source's comment segments back after the start of the result. The result is written
// through a save file, so that a failed transform or a short write leaves no destination file.
//
// Renewing the EXIF data reads the result back at an eighth of its size, which is cheap and large enough for a
// thumbnail, takes the EXIF values that came with it, sets the orientation to 1 and makes a new 160-pixel-wide
// thumbnail from the turned picture; the block written from these values replaces the result's EXIF segment, or is
// added behind its JFIF segment when the segments were not copied. A block too large for one segment cannot be stored;
// the result then only has its copied orientation reset, as it also has when it cannot be read back.
#include "imaging/jpeg_transform.h"

#include "imaging/bitmap.h"
#include "imaging/exif_block.h"
#include "imaging/io_params.h"
#include "imaging/picture_codecs.h"
#include "imaging/resample_to_size.h"
#include "imaging/stream.h"
#include "imaging/tiff_field_types.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <turbojpeg.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace {

struct TransformerDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};

struct BufferDeleter {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

int Operation(int transform)
{
    switch (transform) {
    case kJpegTransformCut: return TJXOP_NONE;
    case kJpegTransformFlipLeftRight: return TJXOP_HFLIP;
    case kJpegTransformFlipTopBottom: return TJXOP_VFLIP;
    case kJpegTransformTranspose: return TJXOP_TRANSPOSE;
    case kJpegTransformTransverse: return TJXOP_TRANSVERSE;
    case kJpegTransformRotate90: return TJXOP_ROT90;
    case kJpegTransformRotate180: return TJXOP_ROT180;
    case kJpegTransformRotate270: return TJXOP_ROT270;
    default: return -1;
    }
}

int ReadBigEndian16(const QByteArray& bytes, qsizetype at)
{
    return static_cast<std::uint8_t>(bytes[at]) << 8 | static_cast<std::uint8_t>(bytes[at + 1]);
}

// Calls visit(marker, start, length) for each segment between the start of image and the start of scan; start is the
// position of the segment's 0xFF, length counts the marker and the whole segment. Stops at the first segment that
// does not fit in the data.
template <typename Visit>
void ForEachSegment(const QByteArray& jpeg, Visit visit)
{
    if (jpeg.size() < 4 || static_cast<std::uint8_t>(jpeg[0]) != 0xFF || static_cast<std::uint8_t>(jpeg[1]) != 0xD8)
        return;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && static_cast<std::uint8_t>(jpeg[at]) == 0xFF) {
        const int marker = static_cast<std::uint8_t>(jpeg[at + 1]);
        if (marker == 0xDA || marker == 0xD9)
            return;
        const qsizetype length = 2 + ReadBigEndian16(jpeg, at + 2);
        if (length < 4 || at + length > jpeg.size())
            return;
        if (!visit(marker, at, length))
            return;
        at += length;
    }
}

// The result with the source's comment segments placed after its start of image and its JFIF segment.
QByteArray WithComments(const QByteArray& source, const QByteArray& result)
{
    QByteArray comments;
    ForEachSegment(source, [&](int marker, qsizetype start, qsizetype length) {
        if (marker == 0xFE)
            comments += source.mid(start, length);
        return true;
    });
    if (comments.isEmpty())
        return result;
    qsizetype insertAt = 2;
    ForEachSegment(result, [&](int marker, qsizetype start, qsizetype length) {
        if (marker != 0xE0)
            return false;
        insertAt = start + length;
        return true;
    });
    QByteArray joined = result;
    joined.insert(insertAt, comments);
    return joined;
}

constexpr std::uint16_t kOrientationTag = 274;
constexpr int kThumbnailWidth = 160;
constexpr qsizetype kLargestSegmentData = 65533;

}  // namespace

bool RenewJpegExif(QByteArray& jpeg, bool resetOrientation)
{
    TPVBitmap picture;
    TPVIOParams params;
    params.JpegScale = 4;
    TPVMemStream stream(jpeg.constData(), jpeg.size());
    if (!ReadJpeg(&picture, stream, params, {}, false) || picture.IsEmpty())
        return false;
    if (resetOrientation) {
        params.Exif.Tags.insert(kOrientationTag, TPVExifTag{tftShort, QByteArray("\x01\x00", 2)});
        params.SetOrientation(1);
    }
    params.ExifThumbnail = std::make_unique<TPVBitmap>();
    if (!ResampleBitmapTo(picture, *params.ExifThumbnail, kThumbnailWidth, -1, rfTriangle, false, {}, nullptr))
        params.ExifThumbnail.reset();
    const QByteArray block = SaveExifToBuffer(params, true);
    if (block.isEmpty() || block.size() > kLargestSegmentData)
        return false;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(static_cast<char>((block.size() + 2) >> 8));
    segment.append(static_cast<char>((block.size() + 2) & 0xFF));
    segment += block;

    qsizetype exifAt = -1, exifLength = 0, insertAt = 2;
    ForEachSegment(jpeg, [&](int marker, qsizetype start, qsizetype length) {
        if (marker == 0xE0 && exifAt < 0 && insertAt == start)
            insertAt = start + length;
        if (marker == 0xE1 && IsExifData(jpeg.constData() + start + 4, length - 4)) {
            exifAt = start;
            exifLength = length;
            return false;
        }
        return true;
    });
    if (exifAt >= 0)
        jpeg.replace(exifAt, exifLength, segment);
    else
        jpeg.insert(insertAt, segment);
    return true;
}

bool ResetJpegExifOrientation(QByteArray& jpeg)
{
    bool changed = false;
    ForEachSegment(jpeg, [&](int marker, qsizetype start, qsizetype length) {
        if (marker != 0xE1 || length < 10 + 8 || jpeg.mid(start + 4, 6) != QByteArray("Exif\0\0", 6))
            return true;
        const qsizetype tiff = start + 10;
        const qsizetype size = length - 10;
        auto* data = reinterpret_cast<std::uint8_t*>(jpeg.data()) + tiff;
        const bool little = data[0] == 'I' && data[1] == 'I';
        if (!little && !(data[0] == 'M' && data[1] == 'M'))
            return false;
        auto read16 = [&](std::int64_t at) -> std::uint32_t {
            return little ? data[at] | data[at + 1] << 8 : data[at] << 8 | data[at + 1];
        };
        auto read32 = [&](std::int64_t at) -> std::uint32_t {
            return little ? read16(at) | read16(at + 2) << 16 : read16(at) << 16 | read16(at + 2);
        };
        const std::int64_t directory = read32(4);
        if (directory + 2 > size)
            return false;
        const std::int64_t count = read16(directory);
        for (std::int64_t i = 0; i < count && directory + 2 + (i + 1) * 12 <= size; ++i) {
            const std::int64_t entry = directory + 2 + i * 12;
            if (read16(entry) != 0x0112 || read16(entry + 2) != 3 || read32(entry + 4) != 1)
                continue;
            data[entry + 8] = little ? 1 : 0;
            data[entry + 9] = little ? 0 : 1;
            changed = true;
            break;
        }
        return false;
    });
    return changed;
}

bool JpegLosslessTransformFile(const QString& sourceName, const QString& destName, int transform, bool forceGray,
                               int copySegments, const QRect& cutRect, bool updateExif, bool perfect)
{
    const int operation = Operation(transform);
    if (operation < 0)
        return false;
    QFile sourceFile(sourceName);
    if (!sourceFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray source = sourceFile.readAll();
    sourceFile.close();
    if (source.isEmpty() || source.size() > std::numeric_limits<int>::max())
        return false;

    std::unique_ptr<void, TransformerDeleter> handle(tjInitTransform());
    if (!handle)
        return false;
    auto* sourceData = reinterpret_cast<unsigned char*>(const_cast<char*>(source.constData()));
    const auto sourceSize = static_cast<unsigned long>(source.size());
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;
    if (tjDecompressHeader3(handle.get(), sourceData, sourceSize, &width, &height, &subsampling, &colourSpace) != 0 ||
        subsampling < 0 || subsampling >= TJ_NUMSAMP)
        return false;

    tjtransform options{};
    options.op = operation;
    options.options = perfect ? TJXOPT_PERFECT : TJXOPT_TRIM;
    if (forceGray)
        options.options |= TJXOPT_GRAY;
    if (copySegments != kJpegCopyAll)
        options.options |= TJXOPT_COPYNONE;
    if (transform == kJpegTransformCut) {
        const QRect cut = cutRect.intersected(QRect(0, 0, width, height));
        if (cut.isEmpty())
            return false;
        // The cut starts on the block grid; its right and bottom edges stay where they were asked.
        const int left = cut.left() / tjMCUWidth[subsampling] * tjMCUWidth[subsampling];
        const int top = cut.top() / tjMCUHeight[subsampling] * tjMCUHeight[subsampling];
        options.options |= TJXOPT_CROP;
        options.r = {left, top, cut.right() + 1 - left, cut.bottom() + 1 - top};
    }

    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    const int failed = tjTransform(handle.get(), sourceData, sourceSize, 1, &output, &outputSize, &options, 0);
    std::unique_ptr<unsigned char, BufferDeleter> outputOwner(output);
    if (failed != 0 || !output || outputSize == 0)
        return false;
    QByteArray result(reinterpret_cast<const char*>(output), static_cast<qsizetype>(outputSize));
    if (copySegments == kJpegCopyComments)
        result = WithComments(source, result);
    if (updateExif && !RenewJpegExif(result, transform != kJpegTransformCut) && transform != kJpegTransformCut)
        ResetJpegExifOrientation(result);

    QSaveFile dest(destName);
    if (!dest.open(QIODevice::WriteOnly))
        return false;
    if (dest.write(result) != result.size()) {
        dest.cancelWriting();
        return false;
    }
    return dest.commit();
}

bool JpegLosslessTransformInPlace(const QString& fileName, int transform, bool forceGray, int copySegments,
                                  const QRect& cutRect, bool updateExif, bool perfect)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    QString copy;
    for (int number = 0;; ++number) {
        copy = fileName + QString::number(number);
        if (!QFileInfo::exists(copy))
            break;
    }
    if (!QFile::rename(fileName, copy))
        return false;
    if (JpegLosslessTransformFile(copy, fileName, transform, forceGray, copySegments, cutRect, updateExif, perfect)) {
        QFile::remove(copy);
        return true;
    }
    QFile::remove(fileName);
    QFile::rename(copy, fileName);
    return false;
}
