// Portable maps. A file starts with "P" and the kind's digit, then the width, the height and (but for bit maps) the
// maximum value, as decimal numbers between white space, where a "#" starts a comment that runs to the end of its
// line. One white space character ends the header of a raw file, whose samples follow as bytes, or as big-endian
// words when the maximum value is above 255; a raw bit map holds eight pixels a byte, each row from a new byte. In a
// plain file every sample is a decimal number; those of a plain bit map are single digits, which need no white space
// between them. In bit maps 1 is black.
//
// The pixels a header declares are checked against the bytes that follow it before anything is allocated: a raw
// file's samples must all be there, and a plain file's need a character each at least.
#include "imaging/pxm_codec.h"

#include "imaging/bitmap.h"
#include "imaging/io_params.h"
#include "imaging/picture_codecs.h"
#include "imaging/stream.h"
#include "imaging/stream_helpers.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads the file's text from a position on: numbers between white space and comments.
class TextReader {
public:
    explicit TextReader(const QByteArray& file) : file_(file) {}

    qsizetype At() const { return at_; }
    void SetAt(qsizetype at) { at_ = at; }

    void SkipSpace()
    {
        while (at_ < file_.size()) {
            if (IsSpace(file_[at_])) {
                ++at_;
            } else if (file_[at_] == '#') {
                while (at_ < file_.size() && file_[at_] != '\n' && file_[at_] != '\r')
                    ++at_;
            } else {
                break;
            }
        }
    }

    /// The next decimal number, at most the limit; -1 when there is none or it is larger.
    std::int64_t Number(std::int64_t limit)
    {
        SkipSpace();
        if (at_ >= file_.size() || !IsDigit(file_[at_]))
            return -1;
        std::int64_t value = 0;
        while (at_ < file_.size() && IsDigit(file_[at_])) {
            value = value * 10 + (file_[at_++] - '0');
            if (value > limit)
                return -1;
        }
        return value;
    }

    /// The next single digit 0 or 1 of a plain bit map; -1 when there is none.
    int Bit()
    {
        SkipSpace();
        if (at_ >= file_.size() || (file_[at_] != '0' && file_[at_] != '1'))
            return -1;
        return file_[at_++] - '0';
    }

private:
    const QByteArray& file_;
    qsizetype at_ = 0;
};

struct Header {
    int Kind = 0;  ///< 1 to 6.
    int Width = 0, Height = 0, MaxValue = 1;
    qsizetype DataStart = 0;

    bool Raw() const { return Kind >= 4; }
    bool BitMap() const { return Kind == 1 || Kind == 4; }
    int Samples() const { return Kind == 3 || Kind == 6 ? 3 : 1; }
    bool Wide() const { return MaxValue > 255; }
    int Bits() const
    {
        int bits = 1;
        while ((1 << bits) - 1 < MaxValue)
            ++bits;
        return bits;
    }
};

bool ReadHeader(const QByteArray& file, Header& h)
{
    if (file.size() < 3 || file[0] != 'P' || file[1] < '1' || file[1] > '6' || !(IsSpace(file[2]) || file[2] == '#'))
        return false;
    h.Kind = file[1] - '0';
    TextReader text(file);
    text.SetAt(2);
    const std::int64_t width = text.Number(0x7FFFFFFF), height = text.Number(0x7FFFFFFF);
    const std::int64_t maxValue = h.BitMap() ? 1 : text.Number(65535);
    if (width <= 0 || height <= 0 || maxValue <= 0)
        return false;
    h.Width = static_cast<int>(width);
    h.Height = static_cast<int>(height);
    h.MaxValue = static_cast<int>(maxValue);
    // One white space character ends a raw file's header; a plain file's samples may begin after any amount.
    qsizetype at = text.At();
    if (h.Raw()) {
        if (at >= file.size() || !IsSpace(file[at]))
            return false;
        ++at;
    }
    h.DataStart = at;
    return true;
}

std::int64_t RawRowBytes(const Header& h)
{
    if (h.BitMap())
        return (static_cast<std::int64_t>(h.Width) + 7) / 8;
    return static_cast<std::int64_t>(h.Width) * h.Samples() * (h.Wide() ? 2 : 1);
}

// Whether the bytes after the header can hold the samples it declares.
bool SamplesFitData(const Header& h, qsizetype fileSize)
{
    const std::int64_t data = fileSize - h.DataStart;
    if (h.Raw())
        return RawRowBytes(h) * h.Height <= data;
    return static_cast<std::int64_t>(h.Width) * h.Height * h.Samples() <= data;
}

bool Decode(const QByteArray& file, const Header& h, TPVBitmap& bitmap, TPVIOParams& params,
            const TPVProgressContext& progress)
{
    const bool colour = h.Samples() == 3;
    const TPVPixelFormat format = h.BitMap() ? pv1g
                                  : colour   ? (h.Wide() ? pvRGB48 : pv24RGB)
                                             : (h.Wide() ? pv16g : pv8g);
    if (!bitmap.Allocate(h.Width, h.Height, format))
        return false;
    bitmap.AlphaChannel.reset();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.constData());
    const std::int64_t full = h.Wide() ? 65535 : 255;
    const auto scale = [&](std::int64_t value) {
        return (std::min<std::int64_t>(value, h.MaxValue) * full + h.MaxValue / 2) / h.MaxValue;
    };
    TextReader text(file);
    text.SetAt(h.DataStart);
    qsizetype at = h.DataStart;
    const std::size_t samples = static_cast<std::size_t>(h.Width) * h.Samples();
    std::vector<std::int64_t> values(samples);
    for (int y = 0; y < h.Height; ++y) {
        if (progress.Stopped())
            return false;
        std::uint8_t* row = bitmap.Scanline(y);
        if (h.BitMap()) {
            // Our bit maps hold 1 for white.
            const std::size_t rowBytes = static_cast<std::size_t>((h.Width + 7) / 8);
            if (h.Raw()) {
                for (std::size_t i = 0; i < rowBytes; ++i)
                    row[i] = static_cast<std::uint8_t>(~bytes[at + static_cast<qsizetype>(i)]);
                at += static_cast<qsizetype>(rowBytes);
            } else {
                std::memset(row, 0xFF, rowBytes);
                for (int x = 0; x < h.Width; ++x) {
                    const int bit = text.Bit();
                    if (bit < 0)
                        return false;
                    if (bit)
                        row[x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
                }
            }
        } else {
            for (std::size_t i = 0; i < samples; ++i) {
                if (!h.Raw()) {
                    values[i] = text.Number(0x7FFFFFFF);
                    if (values[i] < 0)
                        return false;
                } else if (h.Wide()) {
                    values[i] = bytes[at] << 8 | bytes[at + 1];
                    at += 2;
                } else {
                    values[i] = bytes[at++];
                }
            }
            if (format == pvRGB48 || format == pv16g) {
                auto* words = reinterpret_cast<std::uint16_t*>(row);
                for (std::size_t i = 0; i < samples; ++i)
                    words[i] = static_cast<std::uint16_t>(scale(values[i]));
            } else if (colour) {
                for (int x = 0; x < h.Width; ++x) {
                    row[x * 3] = static_cast<std::uint8_t>(scale(values[x * 3 + 2]));
                    row[x * 3 + 1] = static_cast<std::uint8_t>(scale(values[x * 3 + 1]));
                    row[x * 3 + 2] = static_cast<std::uint8_t>(scale(values[x * 3]));
                }
            } else {
                for (std::size_t i = 0; i < samples; ++i)
                    row[i] = static_cast<std::uint8_t>(scale(values[i]));
            }
        }
        if (y % 64 == 0)
            progress.Report(static_cast<int>(100LL * y / h.Height));
    }
    FinishReadFormat(bitmap, params);
    progress.Report(100);
    return true;
}

}  // namespace

bool ReadPxm(TPVBitmap* bitmap, TPVStream& stream, TPVIOParams& params, const TPVProgressContext& progress,
             bool paramsOnly)
{
    params.FileType = kFileTypePXM;
    params.FrameCount = 1;
    const QByteArray file = ReadStreamRest(stream);
    Header h;
    if (!ReadHeader(file, h))
        return false;
    params.Width = params.OriginalWidth = h.Width;
    params.Height = params.OriginalHeight = h.Height;
    params.BitsPerSample = h.Bits();
    params.SamplesPerPixel = h.Samples();
    if (paramsOnly || !bitmap)
        return true;
    if (!SamplesFitData(h, file.size()) || !CheckFilePictureSize(h.Width, h.Height, progress))
        return false;
    if (!Decode(file, h, *bitmap, params, progress)) {
        bitmap->FreeImage(true);
        return false;
    }
    return true;
}
