#pragma once

#include "imaging/progress_record.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

class TPVBitmap;

// The 3 x 3 integer convolution of the processing unit, its filter record and the small file that keeps one filter.
//
// A filter is nine signed coefficients in row order (top-left, top, top-right, left, centre, right, bottom-left,
// bottom, bottom-right) and a signed divisor, 40 bytes little-endian as the file and the preview dialog's parameters
// store it. Each result is the absolute value of the weighted sum, divided by the divisor (0 counts as 1) with the
// quotient truncated, then clamped to 0 .. 255; so an edge filter shows edges of both directions.
//
// The filter file is the byte 1, the columns (3) and the rows (3), then the record: 43 bytes.

struct TFilter3x3 {
    std::array<std::int32_t, 9> Values{};
    std::int32_t Divisor = 0;

    bool operator==(const TFilter3x3&) const = default;
};

/// The size of the filter record as stored.
inline constexpr int kFilterRecordSize = 40;
/// The size of a filter file.
inline constexpr int kFilterFileSize = 3 + kFilterRecordSize;

/// Convolves the rectangle (x1, y1 inclusive; x2, y2 exclusive, clamped to the picture) of a pv24RGB picture. The
/// neighbours of the picture's edge pixels repeat the edge; only the rectangle changes. Progress after each row,
/// each value once. Other formats are left alone.
void ApplyFilter24(TPVBitmap& bitmap, const TFilter3x3& filter, int x1, int y1, int x2, int y2,
                   const ProgressRec& progress = {});
/// The same for a pv8g picture, without progress.
void ApplyFilter8(TPVBitmap& bitmap, const TFilter3x3& filter, int x1, int y1, int x2, int y2);

/// The record as stored, and back.
std::array<std::uint8_t, kFilterRecordSize> FilterToBytes(const TFilter3x3& filter);
TFilter3x3 FilterFromBytes(const std::uint8_t* bytes);

/// The filter of a filter file's bytes: only 43 or more bytes headed 1, 3, 3 change the filter, and the answer says
/// whether they did.
bool ReadFilterFileBytes(const std::uint8_t* data, std::size_t size, TFilter3x3& filter);
/// Reads a filter file (others may read it meanwhile). Only a whole file of 43 or more bytes headed 1, 3, 3 changes
/// the filter, and the answer says whether it did; a file that is shorter or headed otherwise leaves the filter and
/// answers false. A file that cannot be opened raises EFOpenError.
bool LoadFilterFromFile(const QString& fileName, TFilter3x3& filter);
/// Writes the filter file beside the target and renames it over the target, so that a failed write leaves the old
/// file as it was. Raises EFCreateError when the file cannot be written.
void SaveFilterToFile(const QString& fileName, const TFilter3x3& filter);
