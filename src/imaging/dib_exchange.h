#pragma once

#include <QtGlobal>

class TPVBitmap;
class TPVDibbitmap;

// Pictures to and from packed device-independent bitmaps: a 40-byte (or longer) information header, a colour table of
// four bytes an entry (blue, green, red, reserved), then the rows, each padded to four bytes, the bottom row first
// unless the height is negative. This is the clipboard's bitmap form, and a bitmap file holds one after its 14-byte
// file header. The reader also takes the older headers that bitmap files may have: the 12-byte one (16-bit sizes and
// a table of three bytes an entry) and the shortened ones of 16 to 36 bytes.
//
// A packed bitmap comes from other programs, so the reader trusts none of its fields: the header, the colour masks,
// the colour table and every row must lie within the bytes given, or nothing is read. A colour index beyond the table
// gives black. Run-length compressed rows (compression 1 at eight bits, 2 at four) are decoded within the data's
// stated size and the bytes given; a stream cut short keeps the pixels it gave, and pixels that it never reaches take
// the table's first colour. Since a few bytes of such a stream may describe a picture of any size, that size is
// bounded only by what the picture can allocate. A video frame (a four-character code as the compression) is read by
// the converter registered for its code (frame_converters.h) when the data holds a whole frame. For any other
// compression or depth the reader sizes the picture, when the bytes hold that many uncompressed rows, and leaves its
// pixels black.

/// A zero-filled block of AllocGlobal and its size, freed when the object goes; empty when the block could not be had.
class GlobalMemoryBlock {
public:
    GlobalMemoryBlock() = default;
    explicit GlobalMemoryBlock(qint64 size);
    ~GlobalMemoryBlock();
    GlobalMemoryBlock(GlobalMemoryBlock&& other) noexcept;
    GlobalMemoryBlock& operator=(GlobalMemoryBlock&& other) noexcept;
    GlobalMemoryBlock(const GlobalMemoryBlock&) = delete;
    GlobalMemoryBlock& operator=(const GlobalMemoryBlock&) = delete;

    void* Data() const { return data_; }
    qint64 Size() const { return size_; }
    bool IsEmpty() const { return data_ == nullptr; }

private:
    void* data_ = nullptr;
    qint64 size_ = 0;
};

/// A new packed bitmap of the rectangle x1 <= x < x2, y1 <= y < y2 of the picture (x2 = 0 stands for the width,
/// y2 = 0 for the height; the rectangle is cut to the picture), with the resolutions in pixels a metre. pv1g gives
/// one bit a pixel with a black and a white entry, pv8p and pv8g eight bits with the palette or 256 greys, pv24RGB 24
/// bits; any other format is converted to pv24RGB on a copy first, the picture keeping its own. Empty when the
/// rectangle holds no pixel or the memory cannot be had. Writes its steps to the debug log.
GlobalMemoryBlock _CopyBitmaptoDIBEx(TPVBitmap& bitmap, int x1, int y1, int x2, int y2, int dpiX, int dpiY);

/// Reads a packed bitmap of dibSize bytes into target: pv1g for one bit a pixel, pv24RGB for every other depth and
/// for video frames. The pixel data is at bits (bitsSize bytes) when bits is given, else after the header, masks and
/// colour table; with bits given and no count of colours in the header, the table is what lies between the header and
/// dibSize, up to the depth's full table. Returns the bit count; 0 when the bitmap is damaged or cut short (target
/// unchanged) or the picture cannot be allocated.
int DIBToPVBitmap(const void* dib, qint64 dibSize, TPVBitmap& target, const void* bits = nullptr, qint64 bitsSize = 0);
/// The same for a packed bitmap held in a block.
int DIBToPVBitmap(const GlobalMemoryBlock& dib, TPVBitmap& target, const void* bits = nullptr, qint64 bitsSize = 0);

/// Reads a packed bitmap as DIBToPVBitmap does and puts its pixels into target, allocated at the bitmap's size with one
/// bit a pixel for a one-bit bitmap and 24 for every other depth and for video frames. Returns the bit count; 0 when
/// the bitmap cannot be read, target then unchanged.
int DrawDIBToDibbitmap(const void* dib, qint64 dibSize, TPVDibbitmap& target, const void* bits = nullptr,
                       qint64 bitsSize = 0);
/// The same for a packed bitmap held in a block.
int DrawDIBToDibbitmap(const GlobalMemoryBlock& dib, TPVDibbitmap& target, const void* bits = nullptr,
                       qint64 bitsSize = 0);
