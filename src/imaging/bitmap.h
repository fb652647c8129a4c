#pragma once

#include "imaging/colour_helpers.h"
#include "imaging/colour_profile.h"
#include "imaging/file_buffer.h"
#include "imaging/pixel_formats.h"
#include "imaging/progress_record.h"
#include "imaging/zoomed_rendering.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class RasterCanvas;
class TPVCanvas;
class RasterImage;
class TPVMask;
class TPVBitmap;
class TPVDibbitmap;
class TPVStream;
class TPVIOParams;
class TPVLibraryContext;

// The library's picture: a width, a height, one pixel format, the rows, a palette, an alpha channel and a colour
// profile.
//
// Its rows live in one of three places, chosen at each allocation: one block of memory (last row first, as a
// device-independent bitmap keeps them), chunks of memory when one block cannot be had (first row first), or a
// temporary file when the rows take more than MemoryThreshold bytes (first row first). The third place, a raster image
// that outside code may draw on, stays as asked. A virtual picture has no rows of its own: a provider or a pixel
// callback gives them at each access.
//
// New memory is always zero: a palette, a grown row or a new column holds black until someone writes it, since such
// pictures are saved and mailed. An operation that rebuilds the storage around its old pixels (SetWidth, SetHeight,
// SetRowAlignment) keeps the colour profile, and hands the old storage back unchanged when the new one cannot be had.
// Sizes are 64-bit and checked: a row of more than 2^31 - 1 bytes, or a picture whose bytes overflow, fails its
// allocation.

/// Where a picture's memory comes from. Blocks are zero-filled. Tests hand in one that fails on demand.
class BitmapMemory {
public:
    virtual ~BitmapMemory() = default;
    /// A zero-filled block, or null when it cannot be had.
    virtual void* AllocateZeroed(std::size_t size) = 0;
    virtual void Free(void* block) = 0;
};

/// The process heap; zeroed pages cost nothing until they are touched.
BitmapMemory& HeapBitmapMemory();

/// Supplies the rows of a virtual picture.
class TPVVirtualBitmapProvider {
public:
    virtual ~TPVVirtualBitmapProvider() = default;
    /// Count pixels of the row from the first column on, valid until the next call.
    virtual std::uint8_t* GetRow(TPVBitmap& bitmap, int row, int count, int firstColumn) = 0;
    /// Draws the rectangle itself when a zoomed draw asks; false lets the drawing read the rows through GetRow.
    virtual bool RenderRect(const TPVProviderRender& request)
    {
        (void)request;
        return false;
    }
};

/// The operations that every kind of picture answers.
class TPVBaseBitmap {
public:
    virtual ~TPVBaseBitmap() = default;

    virtual std::uint8_t* Scanline(int row) = 0;
    virtual int GetBitCount() = 0;
    virtual int GetHeight() = 0;
    virtual int GetWidth() = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    virtual TPVPixelFormat GetPixelFormat() = 0;
    virtual int GetRowLen() = 0;
    virtual TPVRGB* GetPalette() = 0;
    /// Writes the entry into color when the index is inside the palette; leaves it alone otherwise.
    virtual void GetPaletteColor(int index, TPVRGB& color) = 0;
    /// The colour packed as blue + 256 x green + 65536 x red; an index outside the palette is ignored.
    virtual void SetPaletteColor(int index, std::uint32_t color) = 0;
    virtual int GetPaletteLength() = 0;
    virtual bool Allocate(int width, int height, TPVPixelFormat format) = 0;
    /// Makes this picture a copy of source, as far as the two kinds of picture allow.
    virtual void Assign(TPVBaseBitmap& source) = 0;
    /// Copies size, format, pixels, palette and colour profile only.
    virtual void AssignImage(TPVBaseBitmap& source) = 0;
    virtual void CopyPaletteTo(TPVBitmap& dest) = 0;

    /// Rows mapped from a temporary file: read fills them from the file, write puts them back.
    TPVAccess Access = kAccessReadWrite;
};

class TPVBitmap : public TPVBaseBitmap {
public:
    using GetPixelEvent = std::function<void(TPVBitmap& sender, int x, std::uint8_t* pixel, int row)>;

    /// An empty picture of the current library context whose memory comes from the given source (the heap when none).
    explicit TPVBitmap(BitmapMemory* memory = nullptr);
    /// An empty picture of the given context, whose settings decide its storage; the context must outlive it.
    explicit TPVBitmap(TPVLibraryContext& context, BitmapMemory* memory = nullptr);
    /// An empty picture, then Allocate; a failed allocation leaves it empty.
    TPVBitmap(int width, int height, TPVPixelFormat format, BitmapMemory* memory = nullptr);
    ~TPVBitmap() override;
    TPVBitmap(const TPVBitmap&) = delete;
    TPVBitmap& operator=(const TPVBitmap&) = delete;

    // Description
    int GetWidth() override;
    int GetHeight() override;
    int GetBitCount() override;
    TPVPixelFormat GetPixelFormat() override;
    /// Bytes a stored row. Allocation refuses rows longer than 2^31 - 1 bytes, so this is always exact.
    int GetRowLen() override;
    int GetChannels();
    std::int64_t RowLen64() const { return rowLen_; }
    bool IsEmpty() const { return width_ == 0 || height_ == 0 || rowLen_ == 0 || bitCount_ == 0; }
    bool IsVirtual() const { return static_cast<bool>(OnGetPixel) || Provider != nullptr; }
    TPVLocation Location() const { return location_; }
    /// The library context whose settings decide this picture's storage.
    TPVLibraryContext& LibraryContext() const { return *context_; }
    /// Asks for a place; the next allocation decides between memory and file by size.
    void SetLocationField(TPVLocation location) { location_ = location; }
    int RowAlignment() const { return rowAlignment_; }
    bool RowsReversed() const { return rowsReversed_; }
    int ChunkCount() const { return chunkCount_; }
    bool ForceReallocate() const { return forceReallocate_; }
    TPVFileBuffer& FileBuffer() { return *fileBuffer_; }
    RasterImage* VclBitmap() const { return vclBitmap_; }

    // Storage
    bool Allocate(int width, int height, TPVPixelFormat format) override;
    void FreeImage(bool freeAlpha);
    /// Hands the whole storage to dest and leaves this picture empty. The storage keeps the memory source that gave
    /// its blocks, so that the same source frees them.
    void MoveStorageTo(TPVBitmap& dest);
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void SetRowAlignment(int bits);
    /// Makes a caller's raster image the storage, without copying; it stays the caller's.
    void AttachTBitmap(RasterImage* image, bool freeFirst);
    /// Makes a caller's block the storage, without copying: height x RowLen bytes, last row first unless
    /// rowsReversed. It stays the caller's and must outlive its use here.
    void AttachMemory(void* bits, int width, int height, TPVPixelFormat format, bool freeFirst, bool rowsReversed);
    /// Re-reads size, format and palette of a raster-image storage that outside code may have changed.
    void SyncFromVclBitmap();

    // Rows
    /// The row's first byte. In file storage valid only until the next Scanline.
    std::uint8_t* Scanline(int row) override;
    /// The row's first byte, valid in file storage until ReleaseMappedRow or ReleaseAllMappedRows.
    std::uint8_t* GetRowPointer(int row);
    void ReleaseAllMappedRows();
    /// Pixel x of the row; count pixels of it for a virtual picture.
    std::uint8_t* GetPixelPointer(int row, int x, int count);

    // Palette
    TPVRGB* GetPalette() override;
    void GetPaletteColor(int index, TPVRGB& color) override;
    void SetPaletteColor(int index, std::uint32_t color) override;
    int GetPaletteLength() override;
    void CopyPaletteTo(TPVBitmap& dest) override;
    /// Writes the palette into a raster-image storage's colour table.
    void SyncVclPalette();

    // Typed pixels. A writer clears Full when it writes less than the format's maximum.
    std::uint8_t GetPixel8(int x, int y);
    void SetPixel8(int x, int y, std::uint8_t value);
    std::uint16_t GetPixel16(int x, int y);
    void SetPixel16(int x, int y, std::uint16_t value);
    float GetPixel32f(int x, int y);
    void SetPixel32f(int x, int y, float value);
    std::uint32_t GetPixel32(int x, int y);
    void SetPixel32(int x, int y, std::uint32_t value);
    TPVRGB GetPixel24(int x, int y);
    /// The colour packed as blue + 256 x green + 65536 x red.
    void SetPixel24(int x, int y, std::uint32_t color);
    TPVRGB* GetPixel24Pointer(int x, int y);
    void GetPixel48(int x, int y, std::uint16_t& red, std::uint16_t& green, std::uint16_t& blue);
    void SetPixel48(int x, int y, std::uint16_t red, std::uint16_t green, std::uint16_t blue);
    /// The pixel as a colour, in any format: one-bit pixels are black or white, 16-bit grey and 48-bit colour give
    /// their high bytes, floats are clamped to 0..1 (NaN is black), and an index beyond the palette is black.
    TPVRGB GetPixelAsRGB(int x, int y);

    // Raw record and whole-picture questions
    /// The bytes SaveRawToStream writes for this picture.
    std::int64_t RawRecordSize();
    /// Writes the raw record, unencoded: into the block from its start when buffer is given (nothing when bufferSize
    /// is below RawRecordSize), else to the stream at its position. With preSize a stream is grown once before the
    /// rows and once before the alpha rows; a stream that cannot grow is written as far as it takes. Answers whether
    /// the whole record went.
    bool SaveRawToStream(void* buffer, std::int64_t bufferSize, TPVStream* stream, bool preSize);
    /// Reads a raw record from the block (bufferSize bytes) or, when buffer is null, from the stream at its position.
    /// Answers false, with this picture unchanged, for a record that is damaged, cut short or cannot be allocated.
    bool LoadRawFromStream(const void* buffer, std::int64_t bufferSize, TPVStream* stream);
    /// Full becomes whether every pixel byte of every row is 255 (meant for an alpha channel).
    void UpdateOpaqueFlag();
    /// Whether every pixel byte of every row is 0.
    bool IsAllZero();

    // Pixel access, fill and moving the storage
    /// The alpha value at the pixel: of the picture itself when it is an alpha channel, else of its alpha channel,
    /// which is made fully opaque first when there is none. No range check.
    std::uint8_t GetAlphaPixel(int x, int y);
    /// Writes into the same target as GetAlphaPixel. A value below 255 clears Full of the target and of this picture.
    void SetAlphaPixel(int x, int y, std::uint8_t value);
    /// Every pixel takes the value in the picture's format, and Full says whether that is the format's maximum.
    void Fill(double value);
    /// Fills the inclusive rectangle, clipped to the picture; Full is kept except on an alpha channel.
    void FillRect(int x1, int y1, int x2, int y2, double value);
    /// Moves the rows to another place, keeping size, format, pixels, palette and alpha channel; Full is cleared. A
    /// 16-bit grey picture becomes 8-bit grey in a raster image. False, with the picture unchanged, when the new
    /// storage cannot be had (a float, CMYK, 48-bit or Lab picture never fits in a raster image).
    bool SetLocation(TPVLocation location);
    /// Reads count (at most 256) entries of the raster image's colour table into the palette, making a palette of 256
    /// entries first when there is none.
    void CopyPaletteFromVcl(RasterImage* image, int count);

    // Pixel formats and the alpha channel
    /// Changes the format and converts the pixels; an empty or virtual picture only records the new code.
    void SetPixelFormat(TPVPixelFormat format);
    /// The work behind SetPixelFormat. When the storage in the new format cannot be had, the old picture stays.
    void ChangePixelFormat(TPVPixelFormat format);
    /// Converts the pixels of a source of the same size into this picture's format. The source may itself be changed
    /// to pv24RGB on the way, so it must not be shared with another thread.
    void CopyFromPVBitmap(TPVBitmap& source);
    /// True when the format is in allowed (an empty set allows every format), or, with convert, once it has been
    /// changed into one that is. Bit n of allowed stands for format code n.
    bool ConvertToAllowedFormat(std::uint16_t allowed, bool convert);
    /// A new, fully opaque alpha channel in the current library context.
    static std::unique_ptr<TPVBitmap> CreateAlpha(int width, int height, TPVLocation location);
    /// The same in the given context, that of the picture it is for.
    static std::unique_ptr<TPVBitmap> CreateAlpha(TPVLibraryContext& context, int width, int height,
                                                  TPVLocation location);
    /// The alpha channel, made fully opaque on first use; null for a picture that is itself an alpha channel.
    TPVBitmap* GetAlphaChannel();
    bool HasAlphaChannel() const { return static_cast<bool>(AlphaChannel); }
    /// Makes alpha the alpha channel. The previous one is handed back, for callers that swap channels for a while.
    std::unique_ptr<TPVBitmap> SetAlphaChannelObject(std::unique_ptr<TPVBitmap> alpha);
    /// Drops the alpha channel, first blending a pv24RGB picture over the background when merge is set.
    void RemoveAlphaChannel(bool merge, TColor background);
    /// Makes this picture a copy of a selection mask; no mask gives all 255. An alpha channel stays one byte a pixel.
    void CopyFromMask(TPVMask* mask);

    // Copies between pictures
    /// A whole copy of a TPVBitmap source with its alpha channel, palette, colour profile and display fields; any
    /// other kind of source is ignored.
    void Assign(TPVBaseBitmap& source) override;
    /// A raster image's pixels, as CopyFromTBitmap takes them.
    void Assign(RasterImage& image) { CopyFromTBitmap(&image); }
    /// Size, format, pixels, palette and colour profile of a TPVBitmap source; the alpha channel stays. Throws
    /// std::bad_cast for any other kind of source.
    void AssignImage(TPVBaseBitmap& source) override;
    /// Copies a rectangle of this picture into dest at (dstX, dstY), clipped to both pictures: the part of it that
    /// lies outside either one is left out, and the rest keeps its place. Copies pv1g to pv1g or pv24RGB, any format
    /// to the same one, and a pixel callback's pixels to pv24RGB; other pairs copy nothing. Palettes and alpha
    /// channels stay as they are.
    void CopyRectTo(TPVBitmap& dest, int srcX, int srcY, int dstX, int dstY, int width, int height);
    /// Raises each alpha value of dest's rectangle to this picture's where that is higher, clipped as CopyRectTo.
    /// Both alpha channels are made when missing.
    void MergeAlphaRect(TPVBitmap& dest, int srcX, int srcY, int dstX, int dstY, int width, int height);
    /// The raster image's pixels, palette and size. In raster-image storage a depth other than 1, 24 or 32 bits
    /// changes the caller's image to 24 bits first.
    void CopyFromTBitmap(RasterImage* image);
    /// A one-bit, 8-bit or 24-bit drawing picture's pixels as pv1g, pv8g or pv24RGB; nothing for other depths.
    void CopyFromDibbitmap(TPVDibbitmap* dib);
    /// A new picture made by Assign of source.
    static std::unique_ptr<TPVBitmap> CreateCopy(TPVBaseBitmap& source);
    /// A new picture of the inclusive rectangle (left, top, right, bottom) of source, with its palette and alpha
    /// values. Parts of the rectangle outside source stay zero.
    static std::unique_ptr<TPVBitmap> CreateFromRect(TPVBitmap& source, const std::array<int, 4>& rect);
    /// A new picture of the inclusive rectangle of a raster image, in the format the image's depth gives, with its
    /// colour table as the palette. The image stays the caller's.
    static std::unique_ptr<TPVBitmap> CreateFromVclRect(RasterImage* image, const std::array<int, 4>& rect);
    /// For a cut-out of CreateSubBitmap: puts its pixels and alpha values back into the parent at ParentRect, in the
    /// parent's format (into a pv8p parent as the nearest entries of the parent's palette). The destructor calls it.
    void WriteBackToParent();

    // Drawing on the picture through a raster image
    /// Moves the rows into a raster image (SetLocation) and gives the canvas on them, which draws on the picture's own
    /// pixels and stays valid until the storage moves or the picture is freed or reallocated. Null, with the picture
    /// unchanged, when the rows cannot live in a raster image (float, CMYK, 48-bit and Lab pictures, an empty or
    /// virtual picture) or the memory cannot be had.
    RasterCanvas* GetCanvas();
    /// Gives the raster image's canvas a world transform that turns the rows upside down when RowsReversed is set, so
    /// that a figure drawn at row y lands on row y; resets it otherwise.
    void ApplyRowOrderTransform();
    /// Moves the rows into a raster image as GetCanvas does and gives that image; null when they cannot move.
    RasterImage* GetVclBitmap();

    // Zoomed drawing into a 24-bit picture, composition of pictures with alpha, and selection cut-outs
    /// Draws the source rectangle of this picture, scaled to the destination rectangle, into request.Dest (pv24RGB),
    /// blending onto what it holds. Errors while drawing are dropped; the destination keeps what was drawn.
    void RenderToPVBitmap(const TPVRenderRequest& request);
    /// The same into a caller's 24-bit raster image, wrapped without copying; request.Dest is ignored.
    void RenderToTBitmap(RasterImage* dest, TPVRenderRequest request);
    /// RenderToPVBitmap with tables of its own, no update rectangle, the alpha channel and no row duplication.
    void DrawToPVBitmap(TPVBitmap& dest, int dstX, int dstY, int dstWidth, int dstHeight, int srcX, int srcY,
                        int srcWidth, int srcHeight, int transparency = 255, TResampleFilter filter = rfNone,
                        TPVRenderOperation operation = pvroCopy, double opacity = 1.0);
    void DrawToTBitmap(RasterImage* dest, int dstX, int dstY, int dstWidth, int dstHeight, int srcX, int srcY,
                       int srcWidth, int srcHeight, int transparency = 255, TResampleFilter filter = rfNone,
                       TPVRenderOperation operation = pvroCopy, double opacity = 1.0);
    /// Copies the source rectangle of a pv1g or pv24RGB picture, scaled to the destination rectangle, into dest
    /// (pv24RGB), and writes dest's alpha channel there: Trunc(opacity x min(transparency, source alpha)). Other
    /// formats write only the alpha unless a filter resamples them into colour first.
    void CopyZoomedWithAlpha(TPVBitmap& dest, int dstX, int dstY, int dstWidth, int dstHeight, int srcX, int srcY,
                             int srcWidth, int srcHeight, TResampleFilter filter, int transparency, double opacity);
    /// Lays source, both pv24RGB, over this picture with its corner at (x, y), combining the two alphas; width and
    /// height -1 stand for the source's, and with resize a source of another size is resampled to them first. The
    /// merged area starts at (srcX, srcY) of the source. Missing alpha channels are made opaque first.
    void MergeWithAlpha(TPVBitmap& source, int x, int y, int width, int height, int transparency,
                        TResampleFilter filter, TPVRenderOperation operation, bool resize, int srcX, int srcY,
                        double opacity);
    /// Makes dest a copy of the mask's box of this picture, in its format, whose unselected pixels get alpha 0 when
    /// either picture has an alpha channel. Nothing when the mask is empty.
    void CopySelectionTo(TPVBitmap& dest, TPVMask& mask);

    // Drawing on part of a picture
    /// The handler that a canvas of CreateCanvasForRect calls when it is freed: it ends the canvas's drawing, so that
    /// everything drawn is in the cut-out's pixels, and frees the cut-out the canvas holds, which writes itself back
    /// into its parent.
    static void SubCanvasFreed(TPVBitmap& subBitmap, TPVCanvas& canvas);

    // Canvas size, moving a rectangle, mirroring and rotation of the whole picture
    /// Sets the canvas to newWidth x newHeight without scaling: the old picture keeps its place at the alignment
    /// (horizontally 0 left, 1 centre, 2 right; vertically 0 top, 1 centre, 2 bottom), the new area takes background
    /// (read by the format as FillRect reads it) and the alpha channel's new area alpha. A virtual picture only
    /// changes its size.
    void Resize(int newWidth, int newHeight, double background, int alpha, std::uint8_t horzAlign,
                std::uint8_t vertAlign);
    /// Moves the inclusive rectangle (x1, y1)-(x2, y2) so that its top left lands on (dstX, dstY), first filling its
    /// old place with value when fillSource is set. Overlapping places move correctly; the part of the rectangle
    /// outside the picture is left out, and palette and alpha channel stay as they are.
    void MoveRegion(int x1, int y1, int x2, int y2, int dstX, int dstY, double value, bool fillSource);
    /// The first half of a canvas change in place, before the size shrinks: moves the part of the picture that a
    /// newWidth x newHeight canvas keeps at the alignment to the top left, filling what it leaves with value.
    void PlaceBeforeShrink(int newWidth, int newHeight, std::uint8_t horzAlign, std::uint8_t vertAlign, double value);
    /// The second half, after the size grew from oldWidth x oldHeight: fills the new area with value and moves the
    /// old picture from the top left to its place at the alignment.
    void PlaceAfterGrow(int oldWidth, int oldHeight, std::uint8_t horzAlign, std::uint8_t vertAlign, double value);
    /// Mirrors the picture and its alpha channel: direction 0 left-right, 1 top-bottom.
    void Flip(std::uint8_t direction);
    /// RotateEx without progress.
    void Rotate(std::uint8_t quality, TColor background, double angle);
    /// Turns the picture and its alpha channel by angle degrees (counter-clockwise on the screen) onto the bounding
    /// box of the turned picture, the uncovered area taking background and the alpha channel's 0. Quality 0 turns by
    /// nearest pixel, 1 by shears with blending, 2 and 3 with bilinear and bicubic sampling where the picture is
    /// pv24RGB and the angle not a whole quarter turn, and by shears otherwise (a quality above 3 as 1); a format other
    /// than pv24RGB and pv1g always turns by nearest pixel. onProgress hears the picture's progress, with sender as
    /// its first argument.
    void RotateEx(std::uint8_t quality, TColor background, double angle, void* sender,
                  const TPVProgressEvent& onProgress);

private:
    void ChangeRasterImageFormat(TPVPixelFormat format);

public:
    // Loading and saving picture files
    /// Reads the file, its format found by the extension, into this picture. With params, the load starts from a copy
    /// of them and they receive what the load found. False when the file could not be read.
    bool LoadFromFile(const QString& fileName, TPVIOParams* params = nullptr);
    /// Writes the picture, its format found by the extension. Without params the bits and samples follow the pixel
    /// format (a pv8g picture is written as grey). False when the file could not be written completely.
    bool SaveToFile(const QString& fileName, TPVIOParams* params = nullptr);

    // Fields that callers set and read.
    std::unique_ptr<TPVBitmap> AlphaChannel;  ///< One byte a pixel, pv8g, IsAlpha set.
    bool IsAlpha = false;
    /// Every sample is known to be at its maximum; for an alpha channel: fully opaque.
    bool Full = false;
    /// Pictures whose rows take more bytes than this are kept in a temporary file.
    std::int64_t MemoryThreshold = 0;
    std::uint8_t MonoConversion = 1;
    int PaletteUsed = 256;
    TPVICC ColorProfile;
    /// The screen's profile, sRGB, the destination when a CMYK picture with a profile is drawn.
    TPVICC DisplayProfile = TPVICC::SRGB();
    double ValueRangeMin = 0;
    double ValueRangeMax = 0;
    /// Red, green and blue display offsets, and a fourth that no drawing uses.
    std::array<int, 4> ColorOffsets{};
    static constexpr int RedOffset = 0;  ///< Where each channel's offset stands in ColorOffsets.
    static constexpr int GreenOffset = 1;
    static constexpr int BlueOffset = 2;
    bool OffsetsActive = false;
    int Contrast = 0;
    std::uint8_t AllocationMethod = 2;
    int LayerTag = 0;
    GetPixelEvent OnGetPixel;
    std::unique_ptr<TPVVirtualBitmapProvider> Provider;
    TPVBitmap* ParentBitmap = nullptr;
    std::array<int, 4> ParentRect{};  ///< Left, top, right, bottom, inclusive.

private:
    struct MappedRowEntry {
        std::uint8_t* buffer;
        int row;
    };

    bool AllocateStorage();
    bool AllocateBlock(std::int64_t size);
    bool AllocateChunks();
    void FreeChunks();
    bool AllocateFileStorage(std::int64_t size);
    bool AllocateVclStorage(std::int64_t size);
    void BuildVclRows();
    void SetFormatFields();
    void ReleaseMappedRow(int row);
    friend void ReleaseMappedRow(TPVBitmap& bitmap, int row);
    std::uint8_t* StoredRow(int row);
    std::uint8_t* MapFileRow(int row);
    void SyncIfVcl();
    void ResizeDimension(int width, int height);
    bool TakeOldRows(TPVBitmap& old);
    void ResetAfterMove();

    TPVLibraryContext* context_;
    BitmapMemory* memory_;
    std::unique_ptr<TPVFileBuffer> fileBuffer_;
    std::uint8_t* mappedRow_ = nullptr;
    std::vector<TPVRGB> palette_;
    int paletteLength_ = 0;
    std::uint8_t* memoryRows_ = nullptr;
    void* memoryBlock_ = nullptr;
    RasterImage* vclBitmap_ = nullptr;
    std::vector<std::uint8_t*> vclRows_;
    std::uint64_t vclChangesSeen_ = 0;
    std::vector<MappedRowEntry> mappedRows_;
    bool rowsReversed_ = false;
    int width_ = 0;
    int height_ = 0;
    int bitCount_ = 0;
    int channels_ = 0;
    std::int64_t rowLen_ = 0;
    TPVPixelFormat pixelFormat_ = pvNone;
    TPVLocation location_ = pvFile;
    bool vclBitmapExternal_ = false;
    bool bitsExternal_ = false;
    int rowAlignment_ = 32;
    bool forceReallocate_ = true;
    int chunkCount_ = 0;
    int rowsPerChunk_ = 0;
    std::vector<void*> chunks_;
    std::vector<std::uint8_t> virtualRow_;
};

/// Whether the picture holds only grey: every palette entry of pv8p, every pixel of pv24RGB, pvRGB48 and pv32RGB
/// (their first three samples) has equal channels. Other formats are grey by their nature or count as such.
bool IsGrayScaleBitmap(TPVBitmap& bitmap);
/// Sets ValueRangeMin and ValueRangeMax to the smallest and largest sample of a pv8g, pv16g, pv24RGB or pv32f
/// picture; other formats keep theirs.
void ComputeValueRange(TPVBitmap& bitmap);

/// In file storage, writes back (with write access) and frees the buffer GetRowPointer gave for the row; the first
/// one recorded when the row was mapped more than once. Nothing in other storages or for a row not mapped.
void ReleaseMappedRow(TPVBitmap& bitmap, int row);

/// Makes a selection mask from a picture: pv1g and pv8g rows are copied with their Full flag, pv24RGB gives the grey
/// level shifted right by two. Other formats leave the mask as it is.
void BitmapToMask(TPVBitmap& bitmap, TPVMask& mask);

/// A cut-out of the parent's rectangle (corners in any order) for editing, in format unless that is pvNone. When the
/// cut-out is destroyed it writes itself back into the parent, so the parent must outlive it; changes made meanwhile
/// to that rectangle of the parent are overwritten.
std::unique_ptr<TPVBitmap> CreateSubBitmap(TPVBitmap& parent, std::array<int, 4> rect, TPVPixelFormat format);

/// A canvas that draws on the inclusive rectangle (corners in any order) of the picture, in the picture's coordinates,
/// made with antiAlias and useGdiPlus as TPVCanvas takes them. It draws on a 24-bit cut-out, which it holds; when the
/// canvas is freed, what it drew goes into the picture. The picture must outlive the canvas. Null, with the picture
/// unchanged, when the cut-out's memory cannot be had.
std::unique_ptr<TPVCanvas> CreateCanvasForRect(TPVBitmap& bitmap, std::array<int, 4> rect, bool antiAlias,
                                               bool useGdiPlus);

/// Makes dest an 8-bit grey raster image of a 24-bit source, with a grey ramp colour table and the weighted grey of
/// each pixel. False, with dest untouched, when the source is not 24 bits or the memory cannot be had.
bool VclToGrey8(RasterImage& source, RasterImage& dest);

/// The library context of a picture: a TPVBitmap's own, and the current one for a drawing picture, which keeps none.
TPVLibraryContext& LibraryContextOf(const TPVBaseBitmap& picture);
