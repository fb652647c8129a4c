#pragma once

#include "imaging/bitmap.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

// Small pictures for the resampler tests, kept in memory unless a test asks for a temporary file, and read back as
// rows of plain numbers.

inline std::unique_ptr<TPVBitmap> MakePicture(int width, int height, TPVPixelFormat format, bool inFile = false)
{
    auto picture = std::make_unique<TPVBitmap>();
    picture->MemoryThreshold = inFile ? 0 : std::numeric_limits<std::int64_t>::max();
    picture->Allocate(width, height, format);
    return picture;
}

/// A one-byte-a-pixel picture from its rows.
inline std::unique_ptr<TPVBitmap> Grey8(const std::vector<std::vector<int>>& rows, bool inFile = false)
{
    auto picture = MakePicture(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), pv8g, inFile);
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            picture->Scanline(static_cast<int>(y))[x] = static_cast<std::uint8_t>(rows[y][x]);
    return picture;
}

/// A one-bit picture from its rows of 0 and 1.
inline std::unique_ptr<TPVBitmap> OneBit(const std::vector<std::vector<int>>& rows)
{
    auto picture = MakePicture(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), pv1g);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        std::uint8_t* row = picture->Scanline(static_cast<int>(y));
        std::memset(row, 0, picture->GetRowLen());
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x])
                row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
    }
    return picture;
}

/// Every sample of the picture's rows: bytes, 16-bit words for pv16g, bits for pv1g.
inline std::vector<std::vector<int>> Samples(TPVBitmap& picture)
{
    std::vector<std::vector<int>> rows;
    const int width = picture.GetWidth();
    const TPVPixelFormat format = picture.GetPixelFormat();
    for (int y = 0; y < picture.GetHeight(); ++y) {
        const std::uint8_t* row = picture.Scanline(y);
        std::vector<int> values;
        if (format == pv1g) {
            for (int x = 0; x < width; ++x)
                values.push_back((row[x >> 3] >> (7 - (x & 7))) & 1);
        } else if (format == pv16g) {
            for (int x = 0; x < width; ++x) {
                std::uint16_t word;
                std::memcpy(&word, row + 2 * x, 2);
                values.push_back(word);
            }
        } else {
            const int bytes = picture.GetBitCount() / 8;
            values.assign(row, row + width * bytes);
        }
        rows.push_back(values);
    }
    return rows;
}

/// A picture of one value in every sample.
inline std::unique_ptr<TPVBitmap> Uniform(int width, int height, TPVPixelFormat format, int value, bool inFile = false)
{
    auto picture = MakePicture(width, height, format, inFile);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture->Scanline(y);
        if (format == pv16g) {
            const auto word = static_cast<std::uint16_t>(value);
            for (int x = 0; x < width; ++x)
                std::memcpy(row + 2 * x, &word, 2);
        } else {
            std::memset(row, value, static_cast<std::size_t>(width) * picture->GetBitCount() / 8);
        }
    }
    return picture;
}
