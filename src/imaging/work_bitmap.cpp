#include "imaging/bit_helpers.h"
#include "imaging/dib_bitmap.h"
#include "imaging/library_context.h"
#include "imaging/memory_helpers.h"

#include <new>

// The resamplers' intermediate picture. One block holds the rows last row first, as a device-independent bitmap does;
// when one block cannot be had, blocks of whole rows hold them first row first. A block is never smaller than 10 MiB
// once more than four are tried, so a failing machine gives up instead of fragmenting into tiny pieces.

namespace {

constexpr std::int64_t kSmallestSplitBlock = 10485760;

}  // namespace

TPVWorkBitmap::TPVWorkBitmap(int width, int height, int bitsPerPixel, BitmapMemory* memory)
    : TPVWorkBitmap(CurrentLibraryContext(), width, height, bitsPerPixel, memory)
{
}

TPVWorkBitmap::TPVWorkBitmap(TPVLibraryContext& context, int width, int height, int bitsPerPixel, BitmapMemory* memory)
    : context_(&context), memory_(memory)
{
    if (width > 0 && height > 0)
        Allocate(width, height, bitsPerPixel);
}

TPVWorkBitmap::~TPVWorkBitmap()
{
    FreeMemory();
}

void* TPVWorkBitmap::AllocateBlock(std::int64_t size, bool whole)
{
    if (memory_)
        return size < 0 ? nullptr : memory_->AllocateZeroed(static_cast<std::size_t>(size));
    return whole ? AllocLarge(size) : AllocGlobal(size);
}

void TPVWorkBitmap::FreeBlock(void*& block, bool whole)
{
    if (!block)
        return;
    if (memory_) {
        memory_->Free(block);
        block = nullptr;
    } else if (whole) {
        FreeLarge(block);
    } else {
        FreeGlobal(block);
    }
}

void TPVWorkBitmap::Allocate(int width, int height, int bitsPerPixel)
{
    if (width == Width && height == Height && bitsPerPixel == BitsPerPixel)
        return;
    FreeMemory();
    // An empty size holds no rows; a row beyond 32 bits of bytes cannot be addressed.
    if (width <= 0 || height <= 0 || bitsPerPixel <= 0)
        return;
    const std::int64_t rowLen = RowBytes(width, bitsPerPixel, 32);
    if (rowLen <= 0 || rowLen > 0x7FFFFFFF)
        throw std::bad_alloc();
    Width = width;
    Height = height;
    BitsPerPixel = bitsPerPixel;
    RowLen = static_cast<int>(rowLen);
    Memory = AllocateBlock(rowLen * height, true);
    if (Memory)
        return;
    if (context_->Settings().AllowSplitMemory && AllocateSplit())
        return;
    FreeMemory();
    throw std::bad_alloc();
}

bool TPVWorkBitmap::AllocateSplit()
{
    for (std::int64_t blocks = 4;;) {
        const auto rowsPerBlock = (Height + blocks - 1) / blocks;
        const std::int64_t blockSize = rowsPerBlock * RowLen;
        if (blockSize < kSmallestSplitBlock && blocks > 4)
            return false;
        RowsPerBlock = static_cast<int>(rowsPerBlock);
        Blocks.assign(static_cast<std::size_t>(blocks), nullptr);
        bool complete = true;
        for (auto& block : Blocks) {
            block = AllocateBlock(blockSize, false);
            if (!block) {
                complete = false;
                break;
            }
        }
        if (complete)
            return true;
        FreeBlocks();
        blocks *= 2;
        if (blocks >= Height)
            return false;
    }
}

void TPVWorkBitmap::FreeMemory()
{
    FreeBlock(Memory, true);
    FreeBlocks();
    Width = 0;
    Height = 0;
    BitsPerPixel = 0;
    RowLen = 0;
}

void TPVWorkBitmap::FreeBlocks()
{
    for (auto& block : Blocks)
        FreeBlock(block, false);
    Blocks.clear();
    RowsPerBlock = 0;
}

std::uint8_t* TPVWorkBitmap::GetScanline(int row)
{
    if (Memory)
        return static_cast<std::uint8_t*>(Memory) + static_cast<std::int64_t>(Height - row - 1) * RowLen;
    return static_cast<std::uint8_t*>(Blocks[row / RowsPerBlock]) +
           static_cast<std::int64_t>(row % RowsPerBlock) * RowLen;
}
