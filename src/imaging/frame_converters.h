#pragma once

#include <QtGlobal>

#include <cstdint>
#include <optional>

class TPVBitmap;

// The converters that turn video frames held in packed bitmaps into pictures. A frame's compression field holds the
// four-character code of its layout (the first character in the lowest byte), and the packed-bitmap reader looks the
// code up here; a code that no converter is registered for is read as a bitmap whose pixels it cannot decode.
//
// The registry starts with the library's own Y′UV layouts (yuv_frames.h). Another converter is registered once for
// each code it reads, in place of one registered for it before, and stays until it is removed. The
// reader checks the frame's bytes against FrameBytes before it calls Convert, so a converter may read that many bytes
// without checking them again.

/// Writes a frame of the target's size into target, a pv24RGB picture. topDown: the frame's first row becomes the
/// picture's row 0 and the rows go on downwards; otherwise the first row becomes the last and they go upwards.
using TPVFrameConvert = void (*)(const std::uint8_t* data, TPVBitmap& target, bool topDown);
/// The bytes that a frame of width x height pixels takes, or -1 when the layout has no frame of that size.
using TPVFrameBytes = qint64 (*)(int width, int height);

struct TPVFrameConverter {
    std::uint32_t FourCC = 0;
    TPVFrameConvert Convert = nullptr;
    TPVFrameBytes FrameBytes = nullptr;
    /// Most layouts run top-down when the bitmap's height is positive; a few do when it is negative.
    bool TopDownWhenNegative = false;
};

/// The compression code of four characters, the first in the lowest byte.
constexpr std::uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return static_cast<std::uint8_t>(a) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24;
}

/// Registers the converter for its code, in place of one registered for it before. A converter without Convert or
/// FrameBytes is not registered.
void RegisterFrameConverter(const TPVFrameConverter& converter);
/// Removes the converter of the code, if there is one.
void UnregisterFrameConverter(std::uint32_t fourCC);
/// The converter registered for the code. Safe to call from any thread.
std::optional<TPVFrameConverter> FindFrameConverter(std::uint32_t fourCC);
