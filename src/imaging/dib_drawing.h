#pragma once

#include <QImage>

#include <cstdint>
#include <memory>
#include <span>

class RasterCanvas;

// Drawing packed device-independent pictures (a header, a colour table and bottom-up or top-down rows, as the
// clipboard and picture files hand them over) onto a canvas, stretched from a source rectangle to a destination one.
// Views open one drawing context when they are made, draw their back buffer through it, realize it when their palette
// changes and close it when they go.
//
// A picture comes from outside, so everything it says is checked before a row is read: the header's size, planes,
// depth and compression, the colour count against the table given, and the rows against the bytes given. A picture
// that fails draws nothing and the call answers false.
//
// The canvas paints true colour (indexed canvases map their pixels back themselves), so realizing a palette maps no
// entries, and the drawing flags, which are the caller's hints for palette devices, change nothing.

/// The header of a packed picture, as such pictures store it (40 bytes).
struct TBitmapInfoHeader {
    std::uint32_t Size = 40;
    std::int32_t Width = 0;
    /// Positive for rows stored bottom up, negative for rows stored top down.
    std::int32_t Height = 0;
    std::uint16_t Planes = 1;
    /// 1, 4, 8, 16 (5 bits a colour), 24 or 32 bits a pixel.
    std::uint16_t BitCount = 24;
    /// 0: uncompressed rows, the only kind drawn.
    std::uint32_t Compression = 0;
    std::uint32_t SizeImage = 0;
    std::int32_t XPelsPerMeter = 0;
    std::int32_t YPelsPerMeter = 0;
    /// The colours in the table; 0 means all that the depth can index.
    std::uint32_t ClrUsed = 0;
    std::uint32_t ClrImportant = 0;
};
static_assert(sizeof(TBitmapInfoHeader) == 40);

/// A packed picture: its header, its colour table (each entry blue, green, red, reserved, read as a little-endian
/// number) and its rows, each padded to whole 32-bit words.
struct PackedPicture {
    TBitmapInfoHeader Header;
    std::span<const std::uint32_t> Colors;
    std::span<const std::uint8_t> Bits;
};

/// Where a packed picture goes: the destination rectangle on the canvas, in its coordinates, and the source rectangle
/// of the picture, top-down. A destination width or height of -1 takes the source's; a source width or height of -1
/// takes the picture's.
struct PackedPictureDraw {
    int DstX = 0;
    int DstY = 0;
    int DstWidth = -1;
    int DstHeight = -1;
    int SrcX = 0;
    int SrcY = 0;
    int SrcWidth = -1;
    int SrcHeight = -1;
    unsigned Flags = 0;
};

/// A drawing context. The painter needs no state between calls: the context only marks a drawing that was opened.
struct DrawDibContext {};

std::unique_ptr<DrawDibContext> DrawDibOpenWrap();
/// Frees the context; false when there was none.
bool DrawDibCloseWrap(std::unique_ptr<DrawDibContext> context);
/// Draws the picture onto the canvas as the request places it. False, with nothing drawn, without a context, for a
/// picture that fails its checks, for a source that lies outside the picture or an empty destination, or for a
/// canvas without pixels. A source that lies partly outside the picture draws its part inside, where the destination
/// places it.
bool DrawDibDrawWrap(DrawDibContext* context, RasterCanvas& canvas, const PackedPicture& picture,
                     const PackedPictureDraw& draw);
/// The number of palette entries that the canvas had to remap: always 0 (see above); -1 without a context.
int DrawDibRealizeWrap(DrawDibContext* context, RasterCanvas& canvas, bool background);

/// The picture as a top-down image, or a null image when it fails the checks.
QImage PackedPictureImage(const PackedPicture& picture);
