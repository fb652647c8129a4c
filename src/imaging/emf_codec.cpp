// Enhanced metafiles are turned into an SVG document by the EMF converter library, which Qt's SVG renderer then draws
// on the parameters' background colour into a pv24RGB picture. The header is checked here first (the record type, its
// size and the " EMF" signature, and every header record holding what the converter reads of it), and a picture larger
// than 64 million pixels is refused, whatever size the file or the caller asks.
#include "imaging/emf_codec.h"

#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/picture_codecs.h"
#include "imaging/stream.h"
#include "imaging/stream_helpers.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <emf2svg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::int64_t kMaxPixels = 64LL << 20;
constexpr int kHeaderSize = 88;

std::int32_t Long(const QByteArray& bytes, int at)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return qFromLittleEndian(value);
}

// Whether a text of UTF-16 units from start ends with a zero unit inside the file; end takes the position after it.
bool EndsInFile(const QByteArray& file, std::uint64_t start, std::uint64_t& end)
{
    const auto size = static_cast<std::uint64_t>(file.size());
    for (end = start; end + 2 <= size; end += 2)
        if (!file[static_cast<qsizetype>(end)] && !file[static_cast<qsizetype>(end + 1)]) {
            end += 2;
            return true;
        }
    return false;
}

// The converter reads every header record as the largest header there is (108 bytes, whatever the record's size
// says), its description as two texts that each run to a zero unit (the program's name, then the picture's), after
// the count of units and its offset from the record's start, and the pixel format that the record names; it checks
// none of that against the file. A file whose header records do not hold all of it is refused.
constexpr std::uint64_t kLargestHeader = 108;
constexpr std::uint64_t kPixelFormatSize = 40;

bool HeadersInFile(const QByteArray& file)
{
    const auto size = static_cast<std::uint64_t>(file.size());
    for (std::uint64_t at = 0; at + 8 <= size && at + kLargestHeader <= INT32_MAX;) {
        const auto type = static_cast<std::uint32_t>(Long(file, static_cast<int>(at)));
        const auto length = static_cast<std::uint32_t>(Long(file, static_cast<int>(at + 4)));
        if (length < 8)
            break;
        if (type == 1) {
            if (at + std::max<std::uint64_t>(length, kLargestHeader) > size || length < kHeaderSize)
                return false;
            const auto units = static_cast<std::uint32_t>(Long(file, static_cast<int>(at + 60)));
            const auto offset = static_cast<std::uint32_t>(Long(file, static_cast<int>(at + 64)));
            const std::uint64_t start = at + offset;
            if (units > 0 && start + 2ULL * units > size)
                return false;
            std::uint64_t end = 0;
            if ((units > 0 || offset != 0) &&
                (!EndsInFile(file, start, end) || (units > 0 && !EndsInFile(file, end, end))))
                return false;
            if (length >= 100) {
                const auto formatSize = static_cast<std::uint32_t>(Long(file, static_cast<int>(at + 88)));
                const auto formatOffset = static_cast<std::uint32_t>(Long(file, static_cast<int>(at + 92)));
                if (formatSize > 0 && formatOffset > 0 &&
                    at + formatOffset + std::max<std::uint64_t>(formatSize, kPixelFormatSize) > size)
                    return false;
            }
        }
        at += length;
    }
    return true;
}

}  // namespace

bool ReadEmf(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
             bool paramsOnly)
{
    params.FileType = kFileTypeEMF;
    QByteArray file = ReadStreamRest(stream);
    if (file.size() < kHeaderSize || Long(file, 0) != 1 || Long(file, 4) < kHeaderSize || Long(file, 4) > file.size() ||
        std::memcmp(file.constData() + 40, " EMF", 4) != 0)
        return false;
    if (!HeadersInFile(file))
        return false;
    const std::int64_t ownWidth = static_cast<std::int64_t>(Long(file, 16)) - Long(file, 8) + 1;
    const std::int64_t ownHeight = static_cast<std::int64_t>(Long(file, 20)) - Long(file, 12) + 1;
    if (ownWidth <= 0 || ownHeight <= 0 || ownWidth > 65535 || ownHeight > 65535)
        return false;
    const auto [width, height] = SizeToDraw(ownWidth, ownHeight, params);
    if (width * height > kMaxPixels)
        return false;
    params.OriginalWidth = static_cast<int>(ownWidth);
    params.OriginalHeight = static_cast<int>(ownHeight);
    params.Width = static_cast<int>(width);
    params.Height = static_cast<int>(height);
    params.BitsPerSample = 8;
    params.SamplesPerPixel = 3;
    params.FrameCount = 1;
    if (paramsOnly || !bitmap)
        return true;

    // No name space prefix: the converter keeps the text it makes of one.
    generatorOptions options{};
    options.svgDelimiter = true;
    options.emfplus = true;
    options.imgWidth = static_cast<double>(width);
    options.imgHeight = static_cast<double>(height);
    char* svg = nullptr;
    std::size_t svgLength = 0;
    const int converted = emf2svg(file.data(), static_cast<std::size_t>(file.size()), &svg, &svgLength, &options);
    const QByteArray document(svg ? svg : "", svg ? static_cast<qsizetype>(svgLength) : 0);
    std::free(svg);
    if (!converted || document.isEmpty() || progress.Stopped())
        return false;
    QSvgRenderer renderer(document);
    if (!renderer.isValid())
        return false;
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (image.isNull())
        return false;
    image.fill(QColor(params.Background & 0xFF, params.Background >> 8 & 0xFF, params.Background >> 16 & 0xFF));
    {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    if (!bitmap->Allocate(image.width(), image.height(), pv24RGB)) {
        bitmap->FreeImage(true);
        return false;
    }
    bitmap->AlphaChannel.reset();
    for (int y = 0; y < image.height(); ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* row = bitmap->Scanline(y);
        for (int x = 0; x < image.width(); ++x) {
            row[x * 3] = static_cast<std::uint8_t>(qBlue(source[x]));
            row[x * 3 + 1] = static_cast<std::uint8_t>(qGreen(source[x]));
            row[x * 3 + 2] = static_cast<std::uint8_t>(qRed(source[x]));
        }
    }
    progress.Report(100);
    return true;
}
