#pragma once

#include <QtGlobal>

#include <cstdint>
#include <vector>

class TPVIOParams;
class TPVStream;

// What a JPEG 2000 picture's boxes and size marker say, read without the codec: the parameters-only read takes it
// whole, and the reader checks it against the bounds below before the codec allocates anything.

namespace Jpeg2000Header {

inline constexpr std::int64_t kMaxSamples = std::int64_t{1} << 28;
inline constexpr unsigned char kSignature[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};

// The enumerated colour spaces of the colour box.
inline constexpr std::uint32_t kSpaceCMYK = 12;
inline constexpr std::uint32_t kSpaceSRGB = 16;
inline constexpr std::uint32_t kSpaceGrey = 17;
inline constexpr std::uint32_t kSpaceSYCC = 18;
inline constexpr std::uint32_t kSpaceEYCC = 24;

inline std::int64_t CeilDiv(std::int64_t a, std::int64_t b)
{
    return (a + b - 1) / b;
}

struct Component {
    int Precision = 8;
    std::int64_t Dx = 1;
    std::int64_t Dy = 1;
    std::int64_t Width = 0;
    std::int64_t Height = 0;
};

// What the boxes and the size marker say. Offsets count from where the picture starts.
struct Header {
    bool Container = false;
    std::int64_t CodeStreamStart = 0;
    std::int64_t CodeStreamLength = 0;
    std::int64_t Tiles = 0;
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    std::vector<Component> Components;
    std::uint32_t ColourSpace = 0;  ///< Of the colour box by enumeration; 0 when none or a profile.
    int PaletteColumns = 0;
    int PaletteDepth = 0;
    bool OpacityNamed = false;
    int DpiX = 0;
    int DpiY = 0;
};

/// Reads the boxes (of a JP2 file) and the code stream's size marker of the picture that starts at start; false for a
/// damaged or cut picture, or one that is neither kind.
bool ReadHeader(TPVStream& stream, qint64 start, std::int64_t size, Header& header);
/// Whether decoding the picture stays within what its bytes can fill: tiles, tiles times components, all samples.
bool WithinLimits(const Header& header);
/// The size, samples, resolution, colour space and kind of the picture, into the parameters.
void FillParams(const Header& header, TPVIOParams& params);

}  // namespace Jpeg2000Header
