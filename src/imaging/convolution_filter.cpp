#include "imaging/convolution_filter.h"

#include "imaging/bitmap.h"
#include "imaging/number_helpers.h"
#include "imaging/row_band_blocks.h"
#include "imaging/wide_file_stream.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

/// The quotient of a sum: its absolute value divided by the divisor, truncated, clamped to a byte.
template <typename Sum>
std::uint8_t Result(Sum sum, Sum divisor)
{
    const Sum value = (sum < 0 ? -sum : sum) / divisor;
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

/// Convolves one row: the three rows above, at and below, each with one repeated pixel at either end, give count bytes
/// of results from the byte at offset first. Sum is wide enough for any sum of the filter.
template <typename Sum>
void ConvolveRow(const std::uint8_t* __restrict above, const std::uint8_t* __restrict at,
                 const std::uint8_t* __restrict below, std::uint8_t* __restrict out, std::size_t first,
                 std::size_t count, int channels, const Sum* weights, Sum divisor)
{
    const Sum w0 = weights[0], w1 = weights[1], w2 = weights[2], w3 = weights[3], w4 = weights[4], w5 = weights[5],
              w6 = weights[6], w7 = weights[7], w8 = weights[8];
    const std::size_t c = static_cast<std::size_t>(channels);
    const auto sum = [&](std::size_t i) {
        return w0 * above[i - c] + w1 * above[i] + w2 * above[i + c] + w3 * at[i - c] + w4 * at[i] + w5 * at[i + c] +
               w6 * below[i - c] + w7 * below[i] + w8 * below[i + c];
    };
    // A divisor of 1, the most common, divides nothing, so that the loop runs on whole vectors.
    if (divisor == 1) {
        for (std::size_t k = 0; k < count; ++k) {
            const Sum s = sum(first + k);
            const Sum value = s < 0 ? -s : s;
            out[k] = static_cast<std::uint8_t>(value > 255 ? 255 : value);
        }
    } else {
        for (std::size_t k = 0; k < count; ++k)
            out[k] = Result<Sum>(sum(first + k), divisor);
    }
}

/// Convolves the rectangle with channels bytes a pixel, reporting after each row when asked to. The rows are shared
/// out among the processor's cores, each row alone, so the results are the same however many there are.
template <typename Sum>
void ConvolveRows(TPVBitmap& bitmap, const TFilter3x3& filter, int x1, int y1, int x2, int y2, int channels,
                  const ProgressRec* progress)
{
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    Sum weights[9];
    for (int i = 0; i < 9; ++i)
        weights[i] = static_cast<Sum>(filter.Values[i]);
    const Sum divisor = filter.Divisor == 0 ? 1 : static_cast<Sum>(filter.Divisor);
    const int columns = x2 - x1;
    const int rows = y2 - y1;
    const std::size_t resultRow = static_cast<std::size_t>(columns) * channels;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
    // The results wait here until every row has been read, then go back into the rectangle.
    std::vector<std::uint8_t> results(resultRow * rows);
    const auto band = [&](int first, int end) {
        // Copies of the rows above, at and below, with the edge pixel repeated at either end, so that every pixel has
        // its neighbours at fixed offsets (and file-stored rows stay valid).
        std::vector<std::uint8_t> lines[3];
        const auto load = [&](std::vector<std::uint8_t>& line, int y) {
            line.resize(rowBytes + 2 * static_cast<std::size_t>(channels));
            const std::uint8_t* row = bitmap.Scanline(std::clamp(y, 0, height - 1));
            std::memcpy(line.data() + channels, row, rowBytes);
            std::memcpy(line.data(), row, channels);
            std::memcpy(line.data() + channels + rowBytes, row + rowBytes - channels, channels);
        };
        load(lines[0], first - 1);
        load(lines[1], first);
        load(lines[2], first + 1);
        for (int y = first; y < end; ++y) {
            if (y > first) {
                std::swap(lines[0], lines[1]);
                std::swap(lines[1], lines[2]);
                load(lines[2], y + 1);
            }
            ConvolveRow<Sum>(lines[0].data(), lines[1].data(), lines[2].data(), &results[resultRow * (y - y1)],
                             static_cast<std::size_t>(x1 + 1) * channels, resultRow, channels, weights, divisor);
        }
    };
    int lastReported = -1;
    ShareRowsOutInBlocks(bitmap, bitmap, y1, y2, 16, band, [&](int done) {
        if (progress && progress->OnProgress) {
            const int value = static_cast<int>(std::trunc(done * 100 / (rows - 0.5)));
            if (value != lastReported) {
                lastReported = value;
                progress->Report(value);
            }
        }
    });
    for (int y = y1; y < y2; ++y)
        std::memcpy(bitmap.Scanline(y) + static_cast<std::size_t>(x1) * channels, &results[resultRow * (y - y1)],
                    resultRow);
    if (channels == 1)
        bitmap.Full = false;
}

void Convolve(TPVBitmap& bitmap, const TFilter3x3& filter, int x1, int y1, int x2, int y2, int channels,
              const ProgressRec* progress)
{
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, width);
    y2 = std::min(y2, height);
    if (x2 <= x1 || y2 <= y1)
        return;
    // 32-bit sums serve every filter whose sums stay within them (and whose absolute value and divisor do); the
    // others take 64 bits.
    std::int64_t reach = 0;
    for (const std::int32_t value : filter.Values)
        reach += std::llabs(static_cast<std::int64_t>(value)) * 255;
    if (reach <= std::numeric_limits<std::int32_t>::max() && filter.Divisor != std::numeric_limits<std::int32_t>::min())
        ConvolveRows<std::int32_t>(bitmap, filter, x1, y1, x2, y2, channels, progress);
    else
        ConvolveRows<std::int64_t>(bitmap, filter, x1, y1, x2, y2, channels, progress);
}

std::int32_t ReadInt32(const std::uint8_t* bytes)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                     static_cast<std::uint32_t>(bytes[2]) << 16 |
                                     static_cast<std::uint32_t>(bytes[3]) << 24);
}

void WriteInt32(std::uint8_t* bytes, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

}  // namespace

void ApplyFilter24(TPVBitmap& bitmap, const TFilter3x3& filter, int x1, int y1, int x2, int y2,
                   const ProgressRec& progress)
{
    if (bitmap.GetPixelFormat() != pv24RGB || bitmap.IsEmpty())
        return;
    Convolve(bitmap, filter, x1, y1, x2, y2, 3, &progress);
}

void ApplyFilter8(TPVBitmap& bitmap, const TFilter3x3& filter, int x1, int y1, int x2, int y2)
{
    if (bitmap.GetPixelFormat() != pv8g || bitmap.IsEmpty())
        return;
    Convolve(bitmap, filter, x1, y1, x2, y2, 1, nullptr);
}

std::array<std::uint8_t, kFilterRecordSize> FilterToBytes(const TFilter3x3& filter)
{
    std::array<std::uint8_t, kFilterRecordSize> bytes{};
    for (int i = 0; i < 9; ++i)
        WriteInt32(&bytes[4 * i], filter.Values[i]);
    WriteInt32(&bytes[36], filter.Divisor);
    return bytes;
}

TFilter3x3 FilterFromBytes(const std::uint8_t* bytes)
{
    TFilter3x3 filter;
    for (int i = 0; i < 9; ++i)
        filter.Values[i] = ReadInt32(bytes + 4 * i);
    filter.Divisor = ReadInt32(bytes + 36);
    return filter;
}

bool ReadFilterFileBytes(const std::uint8_t* data, std::size_t size, TFilter3x3& filter)
{
    if (size < static_cast<std::size_t>(kFilterFileSize) || data[0] != 1 || data[1] != 3 || data[2] != 3)
        return false;
    filter = FilterFromBytes(data + 3);
    return true;
}

bool LoadFilterFromFile(const QString& fileName, TFilter3x3& filter)
{
    TPVWideFileStream stream(fileName, kFileModeRead | kFileShareDenyWrite);
    std::uint8_t bytes[kFilterFileSize];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const qint64 count = stream.Read(bytes + got, static_cast<qint64>(sizeof bytes - got));
        if (count <= 0)
            break;
        got += static_cast<std::size_t>(count);
    }
    return ReadFilterFileBytes(bytes, got, filter);
}

void SaveFilterToFile(const QString& fileName, const TFilter3x3& filter)
{
    std::uint8_t bytes[kFilterFileSize] = {1, 3, 3};
    const auto record = FilterToBytes(filter);
    std::memcpy(bytes + 3, record.data(), record.size());
    QSaveFile file(fileName);
    const auto fail = [&] {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw EFCreateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(QFileInfo(fileName).absoluteFilePath(), reason));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    if (file.write(reinterpret_cast<const char*>(bytes), sizeof bytes) != static_cast<qint64>(sizeof bytes))
        fail();
    if (!file.commit())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                .arg(QFileInfo(fileName).absoluteFilePath(), file.errorString()));
}
