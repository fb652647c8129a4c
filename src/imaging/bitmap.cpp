/*
 * Keeps a picture's pixels in one of several storages and hands out rows and pixels in the same
 * way for each: memory in one block or in chunks, a mapped file, a RasterImage, or a provider or
 * callback that makes rows on demand. Allocate chooses the storage, Scanline and GetRowPointer
 * find rows in it, and the typed pixel methods build on them. Resizing moves the old storage into
 * a second bitmap, allocates anew and copies the rows back. Pointers into a file last only while
 * their row is mapped.
 */
#include "imaging/bitmap.h"

#include "imaging/bit_helpers.h"
#include "imaging/cmyk_conversion.h"
#include "imaging/lab_colour.h"
#include "imaging/library_context.h"
#include "imaging/memory_helpers.h"
#include "imaging/number_helpers.h"
#include "imaging/raster_image.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Memory rows start on this boundary inside a block that many bytes (twice) larger than the rows.
constexpr std::uintptr_t kRowBoundary = 64;
// Reaching the next boundary takes at most 63 bytes, so the aligned rows still end inside the
// block.
constexpr std::int64_t kBlockSlack = 128;
// AllocateChunks stops halving its chunks below this size of 10 MiB.
constexpr std::int64_t kSmallestSplitChunk = 10485760;
// The limit, 32 MiB, used when the size of physical memory cannot be found out.
constexpr std::int64_t kThresholdWithoutMemorySize = 33554432;

class HeapMemory final : public BitmapMemory {
public:
    void* AllocateZeroed(std::size_t size) override { return AllocLarge(static_cast<qint64>(size)); }
    void Free(void* block) override { FreeLarge(block); }
};

// Gives the RasterImage depth for a format, or 0 for a format that such an image cannot hold,
// which makes AllocateVclStorage fail. pv16g counts as 8 bits because that method turns it into
// pv8g.
int VclBitsFor(TPVPixelFormat format)
{
    switch (format) {
    case pv1g: return 1;
    case pv8p:
    case pv8g:
    case pv16g: return 8;
    case pv24RGB: return 24;
    case pv32RGB: return 32;
    default: return 0;
    }
}

QVector<QRgb> GreyColorTable()
{
    QVector<QRgb> colors(256);
    for (int i = 0; i < 256; ++i)
        colors[i] = qRgb(i, i, i);
    return colors;
}

}  // namespace

TPVLibraryContext& LibraryContextOf(const TPVBaseBitmap& picture)
{
    // A picture that is not a TPVBitmap carries no context that can be asked for here, so the
    // current one stands in.
    const auto* bitmap = dynamic_cast<const TPVBitmap*>(&picture);
    return bitmap ? bitmap->LibraryContext() : CurrentLibraryContext();
}

BitmapMemory& HeapBitmapMemory()
{
    static HeapMemory heap;
    return heap;
}

// ---- Construction ----

TPVBitmap::TPVBitmap(BitmapMemory* memory) : TPVBitmap(CurrentLibraryContext(), memory) {}

TPVBitmap::TPVBitmap(TPVLibraryContext& context, BitmapMemory* memory)
    : context_(&context), memory_(memory ? memory : &HeapBitmapMemory()), fileBuffer_(std::make_unique<TPVFileBuffer>())
{
    const std::int64_t limit = context.Settings().BitmapMemoryLimit;
    // A limit of −1 means that none was set. The threshold is then the physical memory divided by
    // 1.1, so 11 GB of memory allow about 10 GB for one picture before a file is used.
    if (limit != -1) {
        MemoryThreshold = limit;
    } else {
        const std::int64_t physical = GetPhysicalMemorySize();
        MemoryThreshold = physical > 0 ? static_cast<std::int64_t>(physical / 1.1) : kThresholdWithoutMemorySize;
    }
}

TPVBitmap::TPVBitmap(int width, int height, TPVPixelFormat format, BitmapMemory* memory) : TPVBitmap(memory)
{
    Allocate(width, height, format);
}

TPVBitmap::~TPVBitmap()
{
    // A cut-out goes back into its parent; a failure there must not escape a destructor.
    if (ParentBitmap) {
        try {
            WriteBackToParent();
        } catch (...) {
        }
    }
    // This comes after the write-back, which still needs the pixels.
    FreeImage(true);
}

// ---- Description ----

void TPVBitmap::SyncIfVcl()
{
    // The describing getters call this first, so that a RasterImage changed from outside is
    // noticed. Scanline does not call it and relies on the cached row pointers, so ask for a size
    // or format before reading rows of an image that others may change.
    if (location_ == pvTBitmap)
        SyncFromVclBitmap();
}

int TPVBitmap::GetWidth()
{
    SyncIfVcl();
    return width_;
}

int TPVBitmap::GetHeight()
{
    SyncIfVcl();
    return height_;
}

int TPVBitmap::GetBitCount()
{
    SyncIfVcl();
    return bitCount_;
}

TPVPixelFormat TPVBitmap::GetPixelFormat()
{
    SyncIfVcl();
    return pixelFormat_;
}

int TPVBitmap::GetRowLen()
{
    SyncIfVcl();
    return static_cast<int>(rowLen_);
}

int TPVBitmap::GetChannels()
{
    SyncIfVcl();
    return channels_;
}

void TPVBitmap::SetFormatFields()
{
    bitCount_ = PixelFormatBits(pixelFormat_);
    channels_ = PixelFormatChannels(pixelFormat_);
    // RowBytes answers −1 for sizes it cannot handle; the stored length becomes 0 then, so no
    // negative length gets into offsets.
    rowLen_ = std::max<std::int64_t>(RowBytes(width_, bitCount_, rowAlignment_), 0);
}

// ---- Allocation ----

bool TPVBitmap::Allocate(int width, int height, TPVPixelFormat format)
{
    // Asking again for the same size and format keeps the present pixels instead of clearing them.
    // Methods that need new storage regardless set forceReallocate_ first.
    if (!forceReallocate_ && width == width_ && height == height_ && format == pixelFormat_)
        return true;
    // An attached RasterImage stays attached and is resized in place by AllocateVclStorage;
    // FreeImage would let go of it.
    if (!vclBitmapExternal_)
        FreeImage(true);
    else
        AlphaChannel.reset();
    width_ = width;
    height_ = height;
    pixelFormat_ = format;
    const bool allocated = AllocateStorage();
    if (!allocated) {
        FreeImage(false);
        // AllocateVclStorage may have changed pv16g to pv8g before it failed, so the requested
        // format is put back.
        pixelFormat_ = format;
    }
    forceReallocate_ = false;
    return allocated;
}

bool TPVBitmap::AllocateStorage()
{
    if (width_ <= 0 || height_ <= 0 || pixelFormat_ == pvNone || pixelFormat_ >= kPixelFormatCount)
        return false;
    if (pixelFormat_ == pv8p) {
        palette_.assign(256, TPVRGB{});
        paletteLength_ = 256;
    }
    SetFormatFields();
    // The length is computed again because rowLen_ no longer tells a failure from 0. The upper
    // limit matters since GetRowLen returns an int.
    const std::int64_t rowLen = RowBytes(width_, bitCount_, rowAlignment_);
    if (rowLen <= 0 || rowLen > std::numeric_limits<std::int32_t>::max())
        return false;
    // A virtual picture makes its rows on demand, so it needs its format fields but no storage.
    if (IsVirtual()) {
        Full = false;
        return true;
    }
    std::int64_t size = 0;
    // Both the product and the later addition of the block slack have to fit in 64 bits.
    if (__builtin_mul_overflow(rowLen, static_cast<std::int64_t>(height_), &size) ||
        size > std::numeric_limits<std::int64_t>::max() - kBlockSlack)
        return false;

    // The storage follows the size in both directions: a file picture that fits under the
    // threshold moves to memory, and a memory picture above it moves to a file. A RasterImage is
    // left where it is.
    if (location_ == pvFile && size <= MemoryThreshold)
        location_ = pvMemory;
    else if (location_ == pvMemory && size > MemoryThreshold)
        location_ = pvFile;

    bool stored = false;
    // The storages are tried in turn. A failed file falls back to memory; memory tries one block,
    // then chunks, and then a file if the settings allow it.
    if (location_ == pvFile) {
        stored = AllocateFileStorage(size);
        if (!stored)
            location_ = pvMemory;
    }
    if (location_ == pvMemory) {
        stored = AllocateBlock(size) || AllocateChunks();
        if (!stored) {
            if (!context_->Settings().UseFileWhenOutOfMemory)
                return false;
            location_ = pvFile;
            stored = AllocateFileStorage(size);
        }
    } else if (location_ == pvTBitmap) {
        stored = AllocateVclStorage(size);
    }
    if (!stored)
        return false;
    Full = false;
    return true;
}

bool TPVBitmap::AllocateBlock(std::int64_t size)
{
    if (static_cast<std::uint64_t>(size + kBlockSlack) > std::numeric_limits<std::size_t>::max())
        return false;
    void* block = memory_->AllocateZeroed(static_cast<std::size_t>(size + kBlockSlack));
    if (!block)
        return false;
    // The block's own address is kept for Free, because the rows may start some bytes after it.
    memoryBlock_ = block;
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    // With an address 16 bytes past a boundary, the rows start 48 bytes into the block; the outer
    // remainder gives 0 when the address is already aligned.
    memoryRows_ = static_cast<std::uint8_t*>(block) + ((kRowBoundary - address % kRowBoundary) % kRowBoundary);
    return true;
}

// Splits the rows over several equal blocks when one large block cannot be had. It starts with 4
// and doubles the count after each refusal, until the chunks fall below the smallest size or the
// count reaches the height.
bool TPVBitmap::AllocateChunks()
{
    if (!context_->Settings().AllowSplitMemory)
        return false;
    FreeChunks();
    for (int count = 4;;) {
        // Rounded up, so that every row has a place: 10 rows in 4 chunks give 3 rows each, with
        // room left over in the last. Row 7 is then row 1 of chunk 2.
        const int rowsPerChunk = (height_ + count - 1) / count;
        const std::int64_t chunkSize = static_cast<std::int64_t>(rowsPerChunk) * rowLen_;
        // The smallest size applies from the second round on, so the first attempt with 4 chunks
        // is made even for a small picture.
        if (chunkSize < kSmallestSplitChunk && count > 4)
            return false;
        chunkCount_ = count;
        rowsPerChunk_ = rowsPerChunk;
        chunks_.assign(count, nullptr);
        bool refused = false;
        for (int i = 0; i < count && !refused; ++i) {
            chunks_[i] = memory_->AllocateZeroed(static_cast<std::size_t>(chunkSize));
            refused = chunks_[i] == nullptr;
        }
        if (!refused)
            return true;
        // The chunks already obtained go back before the next round, so their memory can serve the
        // smaller chunks.
        FreeChunks();
        count *= 2;
        if (count >= height_)
            return false;
    }
}

void TPVBitmap::FreeChunks()
{
    for (void* chunk : chunks_)
        if (chunk)
            memory_->Free(chunk);
    // Setting the count to 0 matters as much as freeing, because StoredRow uses the chunks
    // whenever the count is above 0.
    chunks_.clear();
    chunkCount_ = 0;
    rowsPerChunk_ = 0;
}

bool TPVBitmap::AllocateFileStorage(std::int64_t size)
{
    return fileBuffer_->AllocateFile(context_->Settings().TemporaryFolder, "IMG", true, size);
}

bool TPVBitmap::AllocateVclStorage(std::int64_t size)
{
    if (GetPhysicalMemorySize() < size)
        return false;
    const int bits = VclBitsFor(pixelFormat_);
    if (bits == 0)
        return false;
    if (!vclBitmap_) {
        vclBitmap_ = new RasterImage;
        vclBitmapExternal_ = false;
    }
    // The image holds no 16-bit grey, so the picture becomes 8-bit grey, and the bit count and row
    // length must follow the new format.
    if (pixelFormat_ == pv16g) {
        pixelFormat_ = pv8g;
        SetFormatFields();
    }
    if (!vclBitmap_->SetBits(bits) || !vclBitmap_->SetSize(width_, height_))
        return false;
    if (pixelFormat_ == pv8g)
        vclBitmap_->SetColorTable(GreyColorTable());
    else if (pixelFormat_ == pv8p)
        SyncVclPalette();
    // Resizing the image can move its pixels, so the row pointers are collected after the size and
    // colours are set.
    BuildVclRows();
    return true;
}

void TPVBitmap::BuildVclRows()
{
    vclRows_.clear();
    if (!vclBitmap_)
        return;
    vclRows_.reserve(height_);
    for (int y = 0; y < vclBitmap_->Height(); ++y)
        vclRows_.push_back(vclBitmap_->Row(y));
    // The count is read last, so that nothing done while collecting the rows is later taken for a
    // change from outside.
    vclChangesSeen_ = vclBitmap_->ChangeCount();
}

// Releases the storage that this object owns and merely forgets what was attached, as told by the
// two external flags. location_, pixelFormat_ and rowAlignment_ stay as they are, so a later
// allocation starts from the same kind of storage. With freeAlpha false the alpha channel
// survives.
void TPVBitmap::FreeImage(bool freeAlpha)
{
    if (freeAlpha)
        AlphaChannel.reset();
    palette_.clear();
    // The rows are unmapped first, because ReleaseAllMappedRows calls Unmap only while the file is
    // still allocated.
    ReleaseAllMappedRows();
    fileBuffer_->DeAllocate();
    if (!bitsExternal_ && memoryBlock_)
        memory_->Free(memoryBlock_);
    if (!vclBitmapExternal_)
        delete vclBitmap_;
    vclRows_.clear();
    FreeChunks();
    memoryRows_ = nullptr;
    memoryBlock_ = nullptr;
    vclBitmap_ = nullptr;
    paletteLength_ = 0;
    width_ = height_ = 0;
    rowLen_ = 0;
    bitCount_ = channels_ = 0;
    Full = false;
    vclBitmapExternal_ = bitsExternal_ = false;
    virtualRow_.clear();
    ColorProfile.Clear();
}

// Hands the storage, with everything that describes it, to dest and leaves this bitmap empty. No
// pixels are copied, so pointers to memory rows stay valid but now belong to dest. What dest held
// before is freed.
void TPVBitmap::MoveStorageTo(TPVBitmap& dest)
{
    if (&dest == this)
        return;
    dest.FreeImage(true);
    // The allocator goes along with the block, since dest will free the block through its own
    // memory_.
    dest.memory_ = memory_;
    dest.width_ = width_;
    dest.height_ = height_;
    dest.bitCount_ = bitCount_;
    dest.channels_ = channels_;
    dest.mappedRow_ = mappedRow_;
    dest.rowLen_ = rowLen_;
    dest.pixelFormat_ = pixelFormat_;
    dest.palette_ = std::move(palette_);
    dest.paletteLength_ = paletteLength_;
    dest.AlphaChannel = std::move(AlphaChannel);
    dest.IsAlpha = IsAlpha;
    dest.memoryRows_ = memoryRows_;
    dest.memoryBlock_ = memoryBlock_;
    dest.vclBitmap_ = vclBitmap_;
    dest.vclChangesSeen_ = vclChangesSeen_;
    dest.location_ = location_;
    dest.Full = Full;
    dest.vclBitmapExternal_ = vclBitmapExternal_;
    dest.bitsExternal_ = bitsExternal_;
    dest.vclRows_ = std::move(vclRows_);
    dest.chunkCount_ = chunkCount_;
    dest.rowsPerChunk_ = rowsPerChunk_;
    dest.chunks_ = std::move(chunks_);
    dest.rowsReversed_ = rowsReversed_;
    dest.fileBuffer_ = std::move(fileBuffer_);
    dest.mappedRows_ = std::move(mappedRows_);
    dest.MonoConversion = MonoConversion;
    dest.rowAlignment_ = rowAlignment_;
    dest.AllocationMethod = AllocationMethod;
    dest.OnGetPixel = std::move(OnGetPixel);
    dest.Provider = std::move(Provider);
    dest.ColorProfile = ColorProfile;
    ResetAfterMove();
}

// Clears the pointers without freeing them, because dest owns what they point to. Calling
// FreeImage here instead would release storage that dest has just received.
void TPVBitmap::ResetAfterMove()
{
    width_ = height_ = 0;
    bitCount_ = channels_ = 0;
    rowLen_ = 0;
    pixelFormat_ = pvNone;
    palette_.clear();
    paletteLength_ = 0;
    AlphaChannel.reset();
    memoryRows_ = nullptr;
    memoryBlock_ = nullptr;
    vclBitmap_ = nullptr;
    vclRows_.clear();
    chunks_.clear();
    chunkCount_ = rowsPerChunk_ = 0;
    mappedRow_ = nullptr;
    // The old buffer object was moved away, and other methods use fileBuffer_ without testing it
    // for null.
    fileBuffer_ = std::make_unique<TPVFileBuffer>();
    mappedRows_.clear();
    Full = vclBitmapExternal_ = bitsExternal_ = rowsReversed_ = false;
    // The next Allocate must build storage even if its arguments happen to equal the remaining
    // fields.
    forceReallocate_ = true;
    OnGetPixel = nullptr;
    Provider.reset();
    virtualRow_.clear();
    ColorProfile.Clear();
}

// ---- Changing the size and the row alignment ----

void TPVBitmap::SetWidth(int width)
{
    if (width == width_)
        return;
    // The rows are made on demand, so a new width changes numbers only, and the alpha channel
    // follows.
    if (IsVirtual()) {
        width_ = width;
        SetFormatFields();
        if (AlphaChannel)
            AlphaChannel->SetWidth(width);
        return;
    }
    if (location_ == pvTBitmap && height_ > 0) {
        if (!vclBitmap_) {
            vclBitmap_ = new RasterImage;
            vclBitmapExternal_ = false;
        }
        if (!vclBitmap_->SetSize(width, height_))
            return;
        // The width is taken back from the image, so the fields describe what it really holds.
        width_ = vclBitmap_->Width();
        SetFormatFields();
        BuildVclRows();
        if (AlphaChannel)
            AlphaChannel->SetWidth(width);
        return;
    }
    if (pixelFormat_ != pvNone && height_ > 0) {
        ResizeDimension(width, height_);
        return;
    }
    // Without storage the width is only recorded. Outside pvTBitmap, with a format set,
    // SetWidth(100) on an empty bitmap stores 100, and SetHeight(50) then finds a width and
    // allocates 100 × 50.
    width_ = width;
    if (AlphaChannel)
        AlphaChannel->SetWidth(width);
}

void TPVBitmap::SetHeight(int height)
{
    if (height == height_)
        return;
    if (IsVirtual()) {
        // The row length depends on the width alone, so the format fields need no update here.
        height_ = height;
        if (AlphaChannel)
            AlphaChannel->SetHeight(height);
        return;
    }
    if (location_ == pvTBitmap && width_ > 0) {
        if (!vclBitmap_) {
            vclBitmap_ = new RasterImage;
            vclBitmapExternal_ = false;
        }
        if (!vclBitmap_->SetSize(width_, height))
            return;
        height_ = vclBitmap_->Height();
        BuildVclRows();
        if (AlphaChannel)
            AlphaChannel->SetHeight(height);
        return;
    }
    if (pixelFormat_ != pvNone && width_ > 0) {
        ResizeDimension(width_, height);
        return;
    }
    height_ = height;
    if (AlphaChannel)
        AlphaChannel->SetHeight(height);
}

// Rebuilds the storage at the new size around the old pixels. The old storage is kept aside until the new one and
// the alpha channel's are both had, and comes back unchanged when either is not.
void TPVBitmap::ResizeDimension(int width, int height)
{
    TPVBitmap old(*context_, memory_);
    MoveStorageTo(old);
    // Allocate starts from an emptied object here, so its clean-up cannot touch the old pixels,
    // which old now owns.
    if (!Allocate(width, height, old.pixelFormat_)) {
        old.MoveStorageTo(*this);
        return;
    }
    std::unique_ptr<TPVBitmap> alpha = std::move(old.AlphaChannel);
    if (alpha) {
        if (width != alpha->width_)
            alpha->SetWidth(width);
        if (height != alpha->height_)
            alpha->SetHeight(height);
        // SetWidth and SetHeight report nothing, so the alpha channel's size is compared to learn
        // whether both worked. On failure the alpha goes back into old first, so that one move
        // restores the whole picture.
        if (alpha->width_ != width || alpha->height_ != height) {
            old.AlphaChannel = std::move(alpha);
            old.MoveStorageTo(*this);
            return;
        }
    }
    TakeOldRows(old);
    // Allocate gave a pv8p picture a black palette and the move took the profile away, so both are
    // brought back from old.
    old.CopyPaletteTo(*this);
    ColorProfile = old.ColorProfile;
    AlphaChannel = std::move(alpha);
    Full = false;
}

// Copies the pixels that both sizes hold, and nothing of the old rows' padding, so that new columns stay zero.
bool TPVBitmap::TakeOldRows(TPVBitmap& old)
{
    const std::int64_t columns = std::min(old.width_, width_);
    const std::int64_t bits = columns * bitCount_;
    const std::int64_t bytes = std::min<std::int64_t>({(bits + 7) / 8, old.rowLen_, rowLen_});
    const int rows = std::min(old.height_, height_);
    const int tailBits = static_cast<int>(bits % 8);
    for (int y = 0; y < rows; ++y) {
        // Both sides go through Scanline, so rows stored in reverse order arrive in the normal
        // order of the new storage.
        const std::uint8_t* from = old.Scanline(y);
        std::uint8_t* to = Scanline(y);
        if (!from || !to)
            return false;
        std::memcpy(to, from, bytes);
        // Ten one-bit pixels take 2 bytes with 2 bits used in the second; the mask C0 keeps those
        // and clears the 6 padding bits that new columns may occupy.
        if (tailBits != 0 && bytes > 0)
            to[bytes - 1] &= static_cast<std::uint8_t>(0xFF << (8 - tailBits));
    }
    if (location_ == pvFile)
        ReleaseAllMappedRows();
    return true;
}

void TPVBitmap::SetRowAlignment(int bits)
{
    if (bits == rowAlignment_)
        return;
    // Nothing is stored yet, so the new alignment needs no rows to be moved.
    if (IsVirtual() || IsEmpty()) {
        rowAlignment_ = bits;
        SetFormatFields();
        return;
    }
    forceReallocate_ = true;
    if (location_ != pvMemory)
        return;
    TPVBitmap old(*context_, memory_);
    MoveStorageTo(old);
    rowAlignment_ = bits;
    if (!Allocate(old.width_, old.height_, old.pixelFormat_)) {
        // The move back restores the old alignment too, because MoveStorageTo carries it along
        // with the rows.
        old.MoveStorageTo(*this);
        forceReallocate_ = true;
        return;
    }
    // The row lengths differ between the two alignments, so the rows are copied one by one: 5
    // pixels of 24 bits take 16 bytes at 32 bits and 15 at 8.
    TakeOldRows(old);
    old.CopyPaletteTo(*this);
    ColorProfile = old.ColorProfile;
    AlphaChannel = std::move(old.AlphaChannel);
    // Allocate cleared the flag, so it is set again and the next Allocate does not keep this
    // storage for an equal size.
    forceReallocate_ = true;
}

// ---- Storage that belongs to the caller ----

void TPVBitmap::AttachTBitmap(RasterImage* image, bool freeFirst)
{
    if (freeFirst)
        FreeImage(true);
    if (!image)
        return;
    const int bits = image->Bits();
    const TPVPixelFormat mapped = bits == 1 ? pv1g : (bits == 4 || bits == 8) ? pv8p : pv24RGB;
    // The same image with unchanged size and format is already attached, and its rows and palette
    // are left alone.
    if (image == vclBitmap_ && image->Width() == width_ && image->Height() == height_ && mapped == pixelFormat_)
        return;
    if (vclBitmap_ && vclBitmap_ != image && !vclBitmapExternal_)
        delete vclBitmap_;
    width_ = image->Width();
    height_ = image->Height();
    switch (bits) {
    case 1: pixelFormat_ = pv1g; break;
    case 8: pixelFormat_ = pv8p; break;
    case 32: pixelFormat_ = pv32RGB; break;
    default: pixelFormat_ = pv24RGB; break;
    }
    SetFormatFields();
    location_ = pvTBitmap;
    // Marks the image as the caller's: FreeImage then drops the pointer without deleting it, so
    // the caller must keep the image alive while it is attached.
    vclBitmapExternal_ = true;
    vclBitmap_ = image;
    if (pixelFormat_ == pv8p) {
        palette_.assign(256, TPVRGB{});
        paletteLength_ = 256;
        const QVector<QRgb>& colors = image->ColorTable();
        for (int i = 0; i < std::min<int>(256, colors.size()); ++i)
            palette_[i] = {static_cast<std::uint8_t>(qBlue(colors[i])), static_cast<std::uint8_t>(qGreen(colors[i])),
                           static_cast<std::uint8_t>(qRed(colors[i]))};
    }
    BuildVclRows();
}

// Uses the caller's block as pixel storage without copying it. The block must hold height rows of
// the length that the width, format and current row alignment give, and must outlive its use here,
// since FreeImage does not free it. Null bits leave the bitmap as it is, or empty when freeFirst
// is set.
void TPVBitmap::AttachMemory(void* bits, int width, int height, TPVPixelFormat format, bool freeFirst,
                             bool rowsReversed)
{
    if (freeFirst)
        FreeImage(true);
    if (!bits)
        return;
    // Storage of our own that the caller's block replaces would otherwise stay allocated and unreachable.
    ReleaseAllMappedRows();
    fileBuffer_->DeAllocate();
    FreeChunks();
    if (!bitsExternal_ && memoryBlock_)
        memory_->Free(memoryBlock_);
    width_ = width;
    height_ = height;
    pixelFormat_ = format;
    SetFormatFields();
    location_ = pvMemory;
    bitsExternal_ = true;
    memoryRows_ = static_cast<std::uint8_t*>(bits);
    memoryBlock_ = bits;
    // Memory rows are taken to lie bottom row first. With the flag set, row 0 of a 3-row picture
    // is looked up as row 2, which lies at offset 0, so a block stored top row first reads
    // correctly.
    rowsReversed_ = rowsReversed;
    // A palette of 256 entries that is already present is kept; otherwise a black one is made, so
    // every 8-bit index has an entry.
    if (format == pv8p && palette_.size() < 256) {
        palette_.assign(256, TPVRGB{});
        paletteLength_ = 256;
    }
}

void TPVBitmap::SyncFromVclBitmap()
{
    if (!vclBitmap_ || IsVirtual())
        return;
    // The image may have put its pixels elsewhere without counting a change, which would leave the
    // cached row pointers stale; comparing the first row's address finds this out.
    const bool moved =
        height_ > 0 && !vclRows_.empty() && vclBitmap_->Height() > 0 && vclRows_[0] != vclBitmap_->Row(0);
    if (vclBitmap_->ChangeCount() == vclChangesSeen_ && !moved)
        return;
    TPVPixelFormat format = pv24RGB;
    const QVector<QRgb>& colors = vclBitmap_->ColorTable();
    switch (vclBitmap_->Bits()) {
    case 1: format = pv1g; break;
    // An 8-bit image counts as grey when it serves as an alpha channel or when its table is
    // exactly the 256 grey steps.
    case 8: format = IsAlpha || colors == GreyColorTable() ? pv8g : pv8p; break;
    case 32: format = pv32RGB; break;
    default: format = pv24RGB; break;
    }
    if (vclBitmap_->Width() != width_ || vclBitmap_->Height() != height_ || format != pixelFormat_) {
        width_ = vclBitmap_->Width();
        height_ = vclBitmap_->Height();
        pixelFormat_ = format;
        SetFormatFields();
        // An alpha channel of another size no longer matches the pixels, so it is allocated anew
        // at the image's size and its old content is dropped.
        if (AlphaChannel && (AlphaChannel->width_ != width_ || AlphaChannel->height_ != height_))
            AlphaChannel->Allocate(width_, height_, pv8g);
    }
    BuildVclRows();
    if (pixelFormat_ == pv8p) {
        palette_.assign(256, TPVRGB{});
        paletteLength_ = 256;
        for (int i = 0; i < std::min<int>(256, colors.size()); ++i)
            palette_[i] = {static_cast<std::uint8_t>(qBlue(colors[i])), static_cast<std::uint8_t>(qGreen(colors[i])),
                           static_cast<std::uint8_t>(qRed(colors[i]))};
    }
}

// ---- Rows ----

std::uint8_t* TPVBitmap::StoredRow(int row)
{
    if (location_ == pvTBitmap)
        return row >= 0 && row < static_cast<int>(vclRows_.size()) ? vclRows_[row] : nullptr;
    if (location_ == pvFile)
        return nullptr;
    // Chunks hold their rows from the top down, unlike the single block below.
    if (chunkCount_ > 0)
        return static_cast<std::uint8_t*>(chunks_[row / rowsPerChunk_]) + (row % rowsPerChunk_) * rowLen_;
    if (!memoryRows_)
        return nullptr;
    // The single block holds the bottom row first: with a height of 100, row 0 lies 99 row lengths
    // in. The offset is computed in 64 bits because large pictures exceed 32.
    return memoryRows_ + static_cast<std::int64_t>(height_ - 1 - row) * rowLen_;
}

std::uint8_t* TPVBitmap::MapFileRow(int row)
{
    // The file holds row 0 first. Row 30000 of 100000 bytes starts at 3000000000, past the 32-bit
    // signed range, hence the wide multiplication.
    return fileBuffer_->Map(Access, rowLen_, static_cast<std::int64_t>(row) * rowLen_);
}

// Gives the start of a row from whichever storage is in use. A pointer into a file or into the
// callback's buffer is good only until the next such call, so a caller that needs two file rows at
// once must use GetRowPointer.
std::uint8_t* TPVBitmap::Scanline(int row)
{
    // The row is flipped before any storage is asked, so providers and callbacks receive the
    // flipped number too.
    if (rowsReversed_)
        row = height_ - 1 - row;
    if (Provider)
        return Provider->GetRow(*this, row, width_, 0);
    if (OnGetPixel) {
        // The callback writes 3 bytes per pixel whatever the format, so the buffer takes the
        // larger of that and the row length.
        virtualRow_.resize(std::max<std::int64_t>(rowLen_, 3 * static_cast<std::int64_t>(width_)));
        for (int x = 0; x < width_; ++x)
            OnGetPixel(*this, x, virtualRow_.data() + 3 * x, row);
        return virtualRow_.data();
    }
    if (location_ == pvFile && fileBuffer_->IsAllocated()) {
        if (mappedRow_)
            fileBuffer_->Unmap(mappedRow_);
        mappedRow_ = MapFileRow(row);
        return mappedRow_;
    }
    return StoredRow(row);
}

// For file storage this makes a mapping of its own that later calls leave in place, so several
// rows can be held together until ReleaseMappedRow. Other storages answer as Scanline does.
std::uint8_t* TPVBitmap::GetRowPointer(int row)
{
    if (location_ != pvFile || !fileBuffer_->IsAllocated() || IsVirtual())
        return Scanline(row);
    if (mappedRow_) {
        fileBuffer_->Unmap(mappedRow_);
        // The row that Scanline left mapped is released here, so a pointer obtained from it ends
        // with this call.
        mappedRow_ = nullptr;
    }
    std::uint8_t* buffer = MapFileRow(rowsReversed_ ? height_ - 1 - row : row);
    // The caller's row number is recorded rather than the flipped one, because ReleaseMappedRow is
    // called with the same number.
    if (buffer)
        mappedRows_.push_back({buffer, row});
    return buffer;
}

void TPVBitmap::ReleaseMappedRow(int row)
{
    if (location_ != pvFile)
        return;
    // One entry is released per call, so a row that was fetched twice has to be released twice.
    const auto found = std::find_if(mappedRows_.begin(), mappedRows_.end(),
                                    [row](const MappedRowEntry& entry) { return entry.row == row; });
    if (found == mappedRows_.end())
        return;
    fileBuffer_->Unmap(found->buffer);
    mappedRows_.erase(found);
}

void ReleaseMappedRow(TPVBitmap& bitmap, int row)
{
    bitmap.ReleaseMappedRow(row);
}

void TPVBitmap::ReleaseAllMappedRows()
{
    if (mappedRow_) {
        if (fileBuffer_->IsAllocated())
            fileBuffer_->Unmap(mappedRow_);
        mappedRow_ = nullptr;
    }
    while (!mappedRows_.empty()) {
        // Once the file is gone there is nothing to unmap, but the entries are still dropped so
        // that no stale pointer remains.
        if (fileBuffer_->IsAllocated())
            fileBuffer_->Unmap(mappedRows_.back().buffer);
        mappedRows_.pop_back();
    }
}

// Points at pixel x of a row, with count pixels wanted from there on. A provider or callback makes
// just those pixels, so its pointer already stands at x; stored rows need the offset added.
std::uint8_t* TPVBitmap::GetPixelPointer(int row, int x, int count)
{
    if (Provider)
        return Provider->GetRow(*this, row, count, x);
    if (OnGetPixel) {
        virtualRow_.resize(std::max<std::int64_t>({rowLen_, 3 * static_cast<std::int64_t>(count), 3}));
        for (int i = 0; i < count; ++i)
            OnGetPixel(*this, x + i, virtualRow_.data() + 3 * i, row);
        return virtualRow_.data();
    }
    std::uint8_t* start = Scanline(row);
    // For one-bit pictures 1 / 8 is 0, so the start of the row is returned and the caller picks
    // the bit itself.
    return start ? start + static_cast<std::int64_t>(x) * (bitCount_ / 8) : nullptr;
}

// ---- Palette ----

TPVRGB* TPVBitmap::GetPalette()
{
    return palette_.empty() ? nullptr : palette_.data();
}

void TPVBitmap::GetPaletteColor(int index, TPVRGB& color)
{
    // An index without an entry leaves the colour as the caller passed it.
    if (index >= 0 && index < paletteLength_ && index < static_cast<int>(palette_.size()))
        color = palette_[index];
}

void TPVBitmap::SetPaletteColor(int index, std::uint32_t color)
{
    if (index < 0 || index >= paletteLength_ || index >= static_cast<int>(palette_.size()))
        return;
    palette_[index] = UnpackRGB(color);
    // The image has its own colour table, which must show the changed entry as well.
    if (location_ == pvTBitmap)
        SyncVclPalette();
}

int TPVBitmap::GetPaletteLength()
{
    return paletteLength_;
}

// A palette always holds 256 entries, whatever count it was given, so that no index of an 8-bit pixel reads past it.
// Without a palette here the destination loses its own (a pv8p one keeps 256 black entries behind a length of 0) and
// counts all 256 entries as used.
void TPVBitmap::CopyPaletteTo(TPVBitmap& dest)
{
    if (&dest == this)
        return;
    dest.palette_.clear();
    if (dest.pixelFormat_ == pv8p)
        dest.palette_.assign(256, TPVRGB{});
    dest.paletteLength_ = 0;
    dest.PaletteUsed = 256;
    if (paletteLength_ < 1)
        return;
    dest.palette_ = palette_;
    if (dest.palette_.size() < 256)
        dest.palette_.resize(256, TPVRGB{});
    dest.paletteLength_ = paletteLength_;
    dest.PaletteUsed = PaletteUsed;
    // Carries the colours into the RasterImage of dest, if it has an 8-bit one; otherwise the call
    // does nothing.
    dest.SyncVclPalette();
}

void TPVBitmap::SyncVclPalette()
{
    if (!vclBitmap_ || vclBitmap_->Bits() != 8 || palette_.empty())
        return;
    QVector<QRgb> colors(256, qRgb(0, 0, 0));
    for (int i = 0; i < std::min<int>(256, palette_.size()); ++i)
        colors[i] = qRgb(palette_[i].r, palette_[i].g, palette_[i].b);
    vclBitmap_->SetColorTable(colors);
    // Setting the table may count as a change of the image. Noting the count here keeps the next
    // synchronisation from taking it for someone else's.
    vclChangesSeen_ = vclBitmap_->ChangeCount();
}

// ---- Typed pixels ----

namespace {

// Copies the bytes instead of casting the pointer, since samples can lie at addresses not aligned
// for their type. A null pointer reads as zero.
template <typename T>
T ReadSample(const std::uint8_t* at)
{
    T value{};
    if (at)
        std::memcpy(&value, at, sizeof(T));
    return value;
}

// The counterpart for writing, where a null pointer is ignored.
template <typename T>
void WriteSample(std::uint8_t* at, T value)
{
    if (at)
        std::memcpy(at, &value, sizeof(T));
}

}  // namespace

// Reduces a pixel of any handled format to 8 bits per channel; an unknown format gives the default
// colour. Asking GetPixelFormat first also brings an attached RasterImage up to date before its
// rows are read.
TPVRGB TPVBitmap::GetPixelAsRGB(int x, int y)
{
    switch (GetPixelFormat()) {
    case pv1g: {
        const std::uint8_t* row = GetPixelPointer(y, x, 1);
        const bool set = row && (row[x / 8] & (0x80 >> (x % 8)));
        return set ? TPVRGB{255, 255, 255} : TPVRGB{};
    }
    case pv8p: {
        TPVRGB color;
        GetPaletteColor(GetPixel8(x, y), color);
        return color;
    }
    case pv8g: {
        const std::uint8_t grey = GetPixel8(x, y);
        return {grey, grey, grey};
    }
    case pv16g: {
        // The high byte is kept without rounding, so 80FF becomes 80.
        const auto grey = static_cast<std::uint8_t>(GetPixel16(x, y) >> 8);
        return {grey, grey, grey};
    }
    case pv24RGB:
    // Only three bytes are read, so the fourth byte of a 32-bit pixel does not count.
    case pv32RGB: return ReadSample<TPVRGB>(GetPixelPointer(y, x, 1));
    case pv32f: {
        const float value = GetPixel32f(x, y);
        // Values outside 0 to 1 are clamped and the product is cut off, so 0.5 gives 127. NaN is
        // caught first, because converting it to an integer is undefined.
        const auto grey = static_cast<std::uint8_t>(std::isnan(value) ? 0 : std::clamp(value, 0.0f, 1.0f) * 255);
        return {grey, grey, grey};
    }
    case pvCMYK: return CMYKToRGB(context_->Settings(), GetPixel32(x, y));
    case pvRGB48: {
        std::uint16_t red = 0, green = 0, blue = 0;
        GetPixel48(x, y, red, green, blue);
        // The samples are stored red first, but TPVRGB takes blue first, hence the reversed order.
        return {static_cast<std::uint8_t>(blue >> 8), static_cast<std::uint8_t>(green >> 8),
                static_cast<std::uint8_t>(red >> 8)};
    }
    case pvCIELab: {
        const std::uint8_t* at = GetPixelPointer(y, x, 1);
        return at ? LabToRGB(at[0] | static_cast<std::uint32_t>(at[1]) << 8 | static_cast<std::uint32_t>(at[2]) << 16)
                  : TPVRGB{};
    }
    default: return {};
    }
}

std::uint8_t TPVBitmap::GetPixel8(int x, int y)
{
    return ReadSample<std::uint8_t>(IsVirtual() ? GetPixelPointer(y, x, 1) : Scanline(y) + x);
}

void TPVBitmap::SetPixel8(int x, int y, std::uint8_t value)
{
    if (std::uint8_t* row = Scanline(y))
        row[x] = value;
    // Full can survive only while the samples written are at their maximum. The setter clears it
    // and does not set it, since one pixel says nothing about the others.
    if (value != 255)
        Full = false;
}

std::uint16_t TPVBitmap::GetPixel16(int x, int y)
{
    std::uint8_t* row = IsVirtual() ? GetPixelPointer(y, x, 1) : Scanline(y);
    // GetPixelPointer already stands at pixel x for a virtual picture, so the offset is added for
    // stored rows alone.
    return ReadSample<std::uint16_t>(row && !IsVirtual() ? row + 2 * static_cast<std::int64_t>(x) : row);
}

void TPVBitmap::SetPixel16(int x, int y, std::uint16_t value)
{
    if (std::uint8_t* row = Scanline(y))
        WriteSample(row + 2 * static_cast<std::int64_t>(x), value);
    if (value != 65535)
        Full = false;
}

float TPVBitmap::GetPixel32f(int x, int y)
{
    std::uint8_t* row = IsVirtual() ? GetPixelPointer(y, x, 1) : Scanline(y);
    return ReadSample<float>(row && !IsVirtual() ? row + 4 * static_cast<std::int64_t>(x) : row);
}

void TPVBitmap::SetPixel32f(int x, int y, float value)
{
    if (std::uint8_t* row = Scanline(y))
        WriteSample(row + 4 * static_cast<std::int64_t>(x), value);
    // Written as a negated comparison so that NaN, which fails every comparison, clears the flag
    // too.
    if (!(value >= 1.0f))
        Full = false;
}

std::uint32_t TPVBitmap::GetPixel32(int x, int y)
{
    std::uint8_t* row = IsVirtual() ? GetPixelPointer(y, x, 1) : Scanline(y);
    return ReadSample<std::uint32_t>(row && !IsVirtual() ? row + 4 * static_cast<std::int64_t>(x) : row);
}

void TPVBitmap::SetPixel32(int x, int y, std::uint32_t value)
{
    if (std::uint8_t* row = Scanline(y))
        WriteSample(row + 4 * static_cast<std::int64_t>(x), value);
}

TPVRGB TPVBitmap::GetPixel24(int x, int y)
{
    std::uint8_t* row = IsVirtual() ? GetPixelPointer(y, x, 1) : Scanline(y);
    return ReadSample<TPVRGB>(row && !IsVirtual() ? row + 3 * static_cast<std::int64_t>(x) : row);
}

void TPVBitmap::SetPixel24(int x, int y, std::uint32_t color)
{
    // UnpackRGB turns the packed colour into the three-byte order of the row, and only those three
    // bytes are written.
    if (std::uint8_t* row = Scanline(y))
        WriteSample(row + 3 * static_cast<std::int64_t>(x), UnpackRGB(color));
}

// The pointer comes from Scanline, so for a file picture it ends when another row is mapped.
// Writing through it does not update Full.
TPVRGB* TPVBitmap::GetPixel24Pointer(int x, int y)
{
    std::uint8_t* row = Scanline(y);
    return row ? reinterpret_cast<TPVRGB*>(row + 3 * static_cast<std::int64_t>(x)) : nullptr;
}

void TPVBitmap::GetPixel48(int x, int y, std::uint16_t& red, std::uint16_t& green, std::uint16_t& blue)
{
    const std::uint8_t* at = Scanline(y);
    // Without a row the three outputs keep the caller's values, so set them beforehand, as
    // GetPixelAsRGB does.
    if (!at)
        return;
    at += 6 * static_cast<std::int64_t>(x);
    red = ReadSample<std::uint16_t>(at);
    green = ReadSample<std::uint16_t>(at + 2);
    blue = ReadSample<std::uint16_t>(at + 4);
}

void TPVBitmap::SetPixel48(int x, int y, std::uint16_t red, std::uint16_t green, std::uint16_t blue)
{
    if (std::uint8_t* at = Scanline(y)) {
        at += 6 * static_cast<std::int64_t>(x);
        WriteSample(at, red);
        WriteSample(at + 2, green);
        WriteSample(at + 4, blue);
    }
    if (red != 65535 || green != 65535 || blue != 65535)
        Full = false;
}
