#pragma once

#include "imaging/file_formats.h"
#include "imaging/pixel_formats.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <memory>

// The readers, writers and frame counters of the registry's formats, one file each, and what they share.

bool ReadJpeg(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
              bool paramsOnly);
bool WriteJpeg(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress);
bool ReadPng(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
             bool paramsOnly);
bool WritePng(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress);
bool ReadBmp(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
             bool paramsOnly);
bool WriteBmp(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress);
bool ReadGif(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
             bool paramsOnly);
bool WriteGif(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress);
int CountGifFrames(TPVStream& stream);
bool ReadTiff(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
              bool paramsOnly);
bool WriteTiff(TPVBitmap& bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress);
int CountTiffPages(TPVStream& stream);

/// Writes all count bytes; false when the stream took fewer.
bool WriteAll(TPVStream& stream, const void* data, std::int64_t count);

/// The picture a writer encodes: the caller's own when its format is one the writer takes, else a converted copy.
/// wanted is tried first, then pv24RGB; the copy keeps the alpha channel.
class TPVWritablePicture {
public:
    /// allowed: bit n for format code n.
    TPVWritablePicture(TPVBitmap& source, TPVPixelFormat wanted, std::uint16_t allowed);
    TPVBitmap* operator->() const { return picture_; }
    TPVBitmap& operator*() const { return *picture_; }
    bool IsValid() const;

private:
    std::unique_ptr<TPVBitmap> copy_;
    TPVBitmap* picture_;
};

/// The format the parameters' bits and samples ask for: 1/1 pv1g, 8/1 pv8g (pv8p for a palette picture), 16/1 pv16g,
/// 16/3 pvRGB48, anything else pv24RGB.
TPVPixelFormat WantedFormat(TPVBitmap& bitmap, const TPVIOParams& params);

/// Makes a pv24RGB picture of the given one unless the reader was asked for the file's own format.
void FinishReadFormat(TPVBitmap& bitmap, const TPVIOParams& params);
/// Makes the picture pv24RGB with the image's colours, and an alpha channel when the image has one. False when the
/// memory cannot be had.
bool ColourImageToBitmap(const QImage& image, TPVBitmap& bitmap);
/// The size a drawing of ownWidth x ownHeight is made at: the size asked in the parameters, or, when only one side is
/// asked, that side with the other kept in proportion, else its own size.
struct DrawingSize {
    std::int64_t Width;
    std::int64_t Height;
};
DrawingSize SizeToDraw(std::int64_t ownWidth, std::int64_t ownHeight, const TPVIOParams& params);

constexpr std::uint16_t FormatBit(TPVPixelFormat format)
{
    return static_cast<std::uint16_t>(1u << format);
}
