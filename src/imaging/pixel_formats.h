#pragma once

#include <cstdint>

// The picture's pixel formats and where its rows are kept. The codes are stored in raw bitmap records and layer files,
// so each enumerator keeps its value.

/// How one pixel is stored.
enum TPVPixelFormat : std::uint8_t {
    pvNone = 0,
    pv1g = 1,      ///< Eight pixels a byte, most significant bit first; 1 is white.
    pv8p = 2,      ///< An index into the palette.
    pv8g = 3,      ///< Grey 0..255.
    pv16g = 4,     ///< Grey 0..65535, one unsigned word.
    pv24RGB = 5,   ///< Bytes blue, green, red.
    pv32f = 6,     ///< Grey as a single float, 0.0 black to 1.0 white.
    pvCMYK = 7,    ///< Bytes cyan, magenta, yellow, black, each stored as 255 - ink.
    pvRGB48 = 8,   ///< Words red, green, blue.
    pvCIELab = 9,  ///< L* x 2.55, then a* and b* as signed bytes.
    pv32RGB = 10,  ///< Bytes blue, green, red and a fourth byte.
};

inline constexpr int kPixelFormatCount = 11;

/// Where a picture's rows are kept.
enum TPVLocation : std::uint8_t { pvMemory = 0, pvFile = 1, pvTBitmap = 2 };

/// Bits a pixel of each format.
inline constexpr int PixelFormatBits(int format)
{
    constexpr int bits[kPixelFormatCount] = {0, 1, 8, 8, 16, 24, 32, 32, 48, 24, 32};
    return format >= 0 && format < kPixelFormatCount ? bits[format] : 0;
}

/// Samples a pixel of each format.
inline constexpr int PixelFormatChannels(int format)
{
    constexpr int channels[kPixelFormatCount] = {0, 1, 1, 1, 1, 3, 1, 4, 3, 3, 4};
    return format >= 0 && format < kPixelFormatCount ? channels[format] : 0;
}

/// The library's colour triple, in the byte order blue, green, red.
struct TPVRGB {
    std::uint8_t b = 0;
    std::uint8_t g = 0;
    std::uint8_t r = 0;
    friend bool operator==(const TPVRGB&, const TPVRGB&) = default;
};
static_assert(sizeof(TPVRGB) == 3);

/// A colour packed as blue + 256 x green + 65536 x red.
inline constexpr TPVRGB UnpackRGB(std::uint32_t packed)
{
    return {static_cast<std::uint8_t>(packed), static_cast<std::uint8_t>(packed >> 8),
            static_cast<std::uint8_t>(packed >> 16)};
}
