#pragma once

#include <cstdint>

// The field types of TIFF directory entries, by the codes the files store.
enum TIFFFieldType : uint16_t {
    tftByte = 1,
    tftAscii = 2,
    tftShort = 3,
    tftLong = 4,
    tftRational = 5,
    tftSByte = 6,
    tftUndefined = 7,
    tftSShort = 8,
    tftSLong = 9,
    tftSRational = 10,
    tftFloat = 11,
    tftDouble = 12,
    tftIfd = 13,
    tftLong8 = 16,
    tftSLong8 = 17,
    tftIfd8 = 18,
};

/// Bytes per element of a field type: 1, 2, 4 or 8 for the codes 1 to 18 (14 and 15, which have no name, count as
/// bytes), 0 for any other code, so that an entry of an unknown type holds no data.
int TIFFTypeSize(uint16_t fieldType);
