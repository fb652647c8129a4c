#include "imaging/dib_run_length.h"

#include <algorithm>
#include <vector>

// The line being decoded is kept as indices and handed on when the stream leaves it, so that a move within the line
// and the pixels it skips need no second look at the picture. Every pair reads at least two bytes and writes at most
// 255 pixels, all within the line, so the work is bounded by the stream's length.

TRunLengthEnd DecodeDibRunLength(const std::uint8_t* data, qint64 size, int width, int height, int bitsPerPixel,
                                 const std::function<void(int line, const std::uint8_t* indices)>& line)
{
    std::vector<std::uint8_t> row(static_cast<std::size_t>(std::max(width, 0)), 0);
    const bool nibbles = bitsPerPixel == 4;
    int y = 0;
    qint64 x = 0;  // may pass the width, after which pixels are dropped
    qint64 at = 0;
    auto put = [&](std::uint8_t index) {
        if (x < width)
            row[static_cast<std::size_t>(x)] = index;
        ++x;
    };
    auto handOn = [&] {
        line(y, row.data());
        std::fill(row.begin(), row.end(), 0);
    };
    // Leaves the line for the one that many lines further up; false when that is past the last.
    auto moveUp = [&](int lines) {
        handOn();
        if (lines >= height - y)
            return false;
        y += lines;
        return true;
    };

    if (!data || width <= 0 || height <= 0 || (bitsPerPixel != 4 && bitsPerPixel != 8))
        return TRunLengthEnd::Damaged;
    while (true) {
        if (size - at < 2) {
            handOn();
            return TRunLengthEnd::Damaged;
        }
        const int count = data[at];
        const std::uint8_t value = data[at + 1];
        at += 2;
        if (count > 0) {
            const std::uint8_t first = nibbles ? value >> 4 : value;
            const std::uint8_t second = nibbles ? value & 0x0F : value;
            const qint64 inside = std::clamp<qint64>(width - x, 0, count);
            for (qint64 i = 0; i < inside; ++i)
                row[static_cast<std::size_t>(x + i)] = i % 2 == 0 ? first : second;
            x += count;
            continue;
        }
        switch (value) {
        case 0:
            if (!moveUp(1))
                return TRunLengthEnd::LastLine;
            x = 0;
            break;
        case 1: handOn(); return TRunLengthEnd::EndOfBitmap;
        case 2: {
            if (size - at < 2) {
                handOn();
                return TRunLengthEnd::Damaged;
            }
            const int right = data[at];
            const int up = data[at + 1];
            at += 2;
            if (up > 0 && !moveUp(up))
                return TRunLengthEnd::LastLine;
            x += right;
            break;
        }
        default: {
            const qint64 bytes = nibbles ? (value + 1) / 2 : value;
            const qint64 present = std::min(bytes, size - at);
            const qint64 pixels = nibbles ? std::min<qint64>(value, 2 * present) : present;
            for (qint64 i = 0; i < pixels; ++i) {
                const std::uint8_t byte = data[at + (nibbles ? i / 2 : i)];
                put(!nibbles ? byte : i % 2 == 0 ? byte >> 4 : byte & 0x0F);
            }
            const qint64 padded = bytes + (bytes & 1);
            if (size - at < padded) {
                handOn();
                return TRunLengthEnd::Damaged;
            }
            at += padded;
            break;
        }
        }
    }
}
