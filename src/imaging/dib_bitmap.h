#pragma once

#include "imaging/bitmap.h"

#include <cstdint>
#include <memory>
#include <vector>

// Two small pictures beside TPVBitmap.
//
// TPVDibbitmap holds one-bit or 24-bit pixels that a painter can draw on while the library reads the same pixels by
// rows; it has no palette of its own (index 0 is black, 1 white) and never changes size except by Allocate. The pixels
// live in a raster image, whose rows run top down: row y is the image's row y, so that a figure drawn at row y is read
// back from Scanline(y). Callers reach rows only through Scanline.
//
// TPVWorkBitmap is a plain buffer of whole rows for the resamplers: one block when it can be had, else several blocks
// of whole rows. Rows are reached only through GetScanline, so callers never see the layout.

class RasterCanvas;
class RasterImage;

class TPVDibbitmap : public TPVBaseBitmap {
public:
    TPVDibbitmap();
    ~TPVDibbitmap() override;
    TPVDibbitmap(const TPVDibbitmap&) = delete;
    TPVDibbitmap& operator=(const TPVDibbitmap&) = delete;

    /// A new picture of bitCount 1 or 24, all pixels zero. False when a size is 0 (the old picture then stays) or the
    /// pixels cannot be had.
    bool Allocate(int width, int height, int bitCount);
    /// Drops the pixels; size and bit count become 0.
    void FreeDIB();
    /// The first byte of the pixel block, or null while empty.
    std::uint8_t* Bits() const;

    std::uint8_t* Scanline(int row) override;
    int GetBitCount() override;
    int GetHeight() override;
    int GetWidth() override;
    /// Throws std::runtime_error("Cannot resize TPVDibBitmap").
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    TPVPixelFormat GetPixelFormat() override;
    int GetRowLen() override;
    TPVRGB* GetPalette() override;
    void GetPaletteColor(int index, TPVRGB& color) override;
    void SetPaletteColor(int index, std::uint32_t color) override;
    int GetPaletteLength() override;
    bool Allocate(int width, int height, TPVPixelFormat format) override;
    void Assign(TPVBaseBitmap& source) override;
    void AssignImage(TPVBaseBitmap& source) override;
    void CopyPaletteTo(TPVBitmap& dest) override;

    // The drawing surface on the same pixels
    /// The pixels as a raster image (1 or 24 bits, top row first), or null while empty. Rows reached through it and
    /// through Scanline are the same bytes.
    RasterImage* Image() const { return image_.get(); }
    /// A canvas on the pixels, or null while empty; valid until the next Allocate or FreeDIB.
    RasterCanvas* Canvas() const;

private:
    std::unique_ptr<RasterImage> image_;
    int width_ = 0;
    int height_ = 0;
    int bitCount_ = 0;
    int rowLen_ = 0;
};

class TPVWorkBitmap {
public:
    /// Allocates when both sizes are above 0. The blocks come from memory when one is given (tests hand in one that
    /// refuses), else from the library's large-block allocators. The settings of the context (that of the resampled
    /// picture) decide whether the rows may be split; the context must outlive the work picture.
    TPVWorkBitmap(TPVLibraryContext& context, int width, int height, int bitsPerPixel, BitmapMemory* memory = nullptr);
    /// The same in the current library context.
    TPVWorkBitmap(int width, int height, int bitsPerPixel, BitmapMemory* memory = nullptr);
    ~TPVWorkBitmap();
    TPVWorkBitmap(const TPVWorkBitmap&) = delete;
    TPVWorkBitmap& operator=(const TPVWorkBitmap&) = delete;

    /// Nothing when all three equal the current values; otherwise new, zeroed rows. Throws std::bad_alloc when the
    /// rows can be had neither in one block nor in blocks.
    void Allocate(int width, int height, int bitsPerPixel);
    void FreeMemory();
    void FreeBlocks();
    /// The row's first byte; no range check.
    std::uint8_t* GetScanline(int row);

    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 0;
    int RowLen = 0;
    void* Memory = nullptr;
    int RowsPerBlock = 0;
    std::vector<void*> Blocks;

private:
    void* AllocateBlock(std::int64_t size, bool whole);
    void FreeBlock(void*& block, bool whole);
    bool AllocateSplit();

    TPVLibraryContext* context_;
    BitmapMemory* memory_ = nullptr;
};
