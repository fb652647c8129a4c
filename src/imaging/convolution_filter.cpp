#include "imaging/convolution_filter.h"

#include "imaging/bitmap.h"
#include "imaging/number_helpers.h"
#include "imaging/wide_file_stream.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

/// The nine coefficients times every byte value, so that a pixel costs additions only.
struct ProductTables {
    explicit ProductTables(const TFilter3x3& filter)
    {
        for (int i = 0; i < 9; ++i)
            for (int v = 0; v < 256; ++v)
                table[i][v] = static_cast<std::int64_t>(filter.Values[i]) * v;
    }
    std::int64_t table[9][256];
};

std::uint8_t Result(std::int64_t sum, std::int64_t divisor)
{
    const std::int64_t value = std::llabs(sum) / divisor;
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255));
}

/// Convolves the rectangle with channels bytes a pixel, reporting after each row when asked to.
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
    const ProductTables products(filter);
    const std::int64_t divisor = filter.Divisor == 0 ? 1 : filter.Divisor;
    const int columns = x2 - x1;
    const int rows = y2 - y1;
    const std::size_t resultRow = static_cast<std::size_t>(columns) * channels;
    // The results wait here until every row has been read, then go back into the rectangle.
    std::vector<std::uint8_t> results(resultRow * rows);
    int lastReported = -1;
    for (int y = y1; y < y2; ++y) {
        const std::uint8_t* lines[3] = {bitmap.Scanline(std::max(y - 1, 0)), bitmap.Scanline(y),
                                        bitmap.Scanline(std::min(y + 1, height - 1))};
        std::uint8_t* out = &results[resultRow * (y - y1)];
        for (int x = x1; x < x2; ++x) {
            const int columnsAt[3] = {std::max(x - 1, 0) * channels, x * channels,
                                      std::min(x + 1, width - 1) * channels};
            for (int c = 0; c < channels; ++c) {
                std::int64_t sum = 0;
                for (int r = 0; r < 3; ++r)
                    for (int k = 0; k < 3; ++k)
                        sum += products.table[r * 3 + k][lines[r][columnsAt[k] + c]];
                *out++ = Result(sum, divisor);
            }
        }
        if (progress && progress->OnProgress) {
            const int done = y - y1 + 1;
            const int value = static_cast<int>(std::trunc(done * 100 / (rows - 0.5)));
            if (value != lastReported) {
                lastReported = value;
                progress->Report(value);
            }
        }
    }
    for (int y = y1; y < y2; ++y)
        std::memcpy(bitmap.Scanline(y) + static_cast<std::size_t>(x1) * channels, &results[resultRow * (y - y1)],
                    resultRow);
    if (channels == 1)
        bitmap.Full = false;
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
