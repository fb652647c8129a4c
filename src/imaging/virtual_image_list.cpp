/*
 * Keeps many pictures in one backing store, a temporary file or memory buffer, and holds only a
 * few recently used ones as copies in memory. An entry records where its rows, palette and alpha
 * lie; MapEntry brings those bytes into memory, and eviction or a change of access mode writes a
 * changed copy back. Pictures are lent as counted bitmaps that outlive their entry, while raw
 * addresses stay valid through per-thread pins until that thread's next pin-dropping call. One
 * recursive lock guards the entries, store, loans and pins, so public methods may call each other.
 * Saving flushes the copies first, and loading builds a complete new list and store before it
 * replaces the old ones.
 */
#include "imaging/virtual_image_list.h"

#include "imaging/bit_helpers.h"
#include "imaging/bitmap.h"
#include "imaging/byte_order.h"
#include "imaging/copy_and_search.h"
#include "imaging/library_context.h"
#include "imaging/stream.h"
#include "imaging/stream_helpers.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

/// A bitmap lent for an entry; the entry is null once it has been deleted.
struct TPVBitmapLoan {
    // Cleared by DetachLoan when the entry goes. ReleaseBitmap then still counts the loan down but
    // has nowhere to store the picture.
    TPVImageListEntry* Entry = nullptr;
    // Shared with the pins: erasing the loan frees the bitmap only once no thread still holds an
    // address into it.
    std::shared_ptr<TPVBitmap> Bitmap;
    // GetBitmap calls not yet matched by a ReleaseBitmap; all borrowers of one entry share the
    // same bitmap.
    int Count = 0;
};

namespace {

const QByteArray kTag = QByteArrayLiteral("VIRTUALIMAGELIST");
constexpr std::uint8_t kVersion = 1;
constexpr std::int64_t kPaletteBytes = 256 * 3;
// Upper bound of the buffer SaveToStream uses, so that a large picture is copied in pieces of 1
// MiB.
constexpr std::int64_t kCopyBlock = 1 << 20;

using Guard = std::lock_guard<std::recursive_mutex>;

// Answers null for size 0 as well as for a failed allocation, so a picture without bytes never
// gets a copy in memory. The block starts zeroed, which gives row padding and parts that no bitmap
// fills a defined value in the store.
std::shared_ptr<std::uint8_t[]> NewBuffer(std::int64_t size)
{
    if (size <= 0 || static_cast<std::uint64_t>(size) > std::numeric_limits<std::size_t>::max())
        return nullptr;
    auto* block = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]();
    return block ? std::shared_ptr<std::uint8_t[]>(block) : nullptr;
}

// The saved record: little-endian, padding and the address written as 0.
void PutRecord(const TPVImageListEntry& entry, std::uint8_t* record)
{
    std::memset(record, 0, TPVVirtualImageList::kSavedRecordSize);
    auto put32 = [&](int at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            record[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    // Low half first: 0x0000000100000002 becomes 02 00 00 00 01 00 00 00. The high half is shifted
    // as unsigned.
    auto put64 = [&](int at, std::int64_t value) {
        put32(at, static_cast<std::uint32_t>(value));
        put32(at + 4, static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) >> 32));
    };
    put64(0, entry.Position);
    put64(8, entry.Size);
    record[20] = entry.Loaned ? 1 : 0;
    put32(24, static_cast<std::uint32_t>(entry.OriginalWidth));
    put32(28, static_cast<std::uint32_t>(entry.OriginalHeight));
    record[32] = entry.HasAlpha ? 1 : 0;
    record[33] = entry.MapMode;
    put32(36, static_cast<std::uint32_t>(entry.Width));
    put32(40, static_cast<std::uint32_t>(entry.Height));
    put32(44, static_cast<std::uint32_t>(entry.BitCount));
    record[48] = entry.PixelFormat;
}

/// False for a record that cannot describe a picture of the list.
bool GetRecord(const std::uint8_t* record, TPVImageListEntry& entry)
{
    auto get32 = [&](int at) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | record[at + i];
        return static_cast<std::int32_t>(value);
    };
    // Both halves pass through uint32 before they are joined; a low half with its top bit set
    // would otherwise be sign-extended and overwrite the high half with ones.
    auto get64 = [&](int at) {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(get32(at + 4))) << 32 |
                                         static_cast<std::uint32_t>(get32(at)));
    };
    // The saved position and loaned flag are not taken over: LoadFromStream works out new
    // positions, and a loaded entry has no loan.
    entry.Size = get64(8);
    entry.OriginalWidth = get32(24);
    entry.OriginalHeight = get32(28);
    entry.MapMode = record[33];
    entry.Width = get32(36);
    entry.Height = get32(40);
    entry.BitCount = get32(44);
    // The format is checked before the cast below, so no value outside the enumeration reaches the
    // entry.
    if (record[32] > 1 || record[48] >= kPixelFormatCount)
        return false;
    entry.HasAlpha = record[32] == 1;
    entry.PixelFormat = static_cast<TPVPixelFormat>(record[48]);
    // A format names its depth; only an empty picture keeps its format with no depth, and one without a format has
    // no rows to lend. Every copy is bounded by the record's own layout, so the size below guards the memory; the
    // depth keeps a small block from asking for a large bitmap.
    if (entry.BitCount < 0 || entry.BitCount > 64)
        return false;
    const bool empty = entry.Width == 0 || entry.Height == 0;
    if (entry.PixelFormat != pvNone && entry.BitCount != PixelFormatBits(entry.PixelFormat) &&
        !(entry.BitCount == 0 && empty))
        return false;
    if (entry.Width < 0 || entry.Height < 0)
        return false;
    // The stored size must equal the one computed from the dimensions, because later copies find
    // the palette and alpha by the computed layout. DataSize answers -1 for an impossible picture,
    // which the first test keeps from matching a stored -1.
    return entry.Size >= 0 && entry.Size == TPVVirtualImageList::DataSize(entry.Width, entry.Height, entry.BitCount,
                                                                          entry.PixelFormat, entry.HasAlpha);
}

// The store as a stream, for copying a block into it.
class StoreStream : public TPVStream {
public:
    explicit StoreStream(TPVTemporaryFileStream& store) : Store(store) {}
    // A negative result from the store becomes 0, so callers of the stream see a failure as no
    // bytes moved.
    qint64 Read(void* buffer, qint64 count) override { return std::max<qint64>(Store.Read(buffer, count), 0); }
    qint64 Write(const void* buffer, qint64 count) override { return std::max<qint64>(Store.Write(buffer, count), 0); }
    qint64 Seek(qint64 offset, SeekOrigin origin) override
    {
        const qint64 base = origin == SeekOrigin::Current ? Store.Position()
                            : origin == SeekOrigin::End   ? Store.Size()
                                                          : 0;
        // A target before the start is refused and leaves the store's position where it was.
        if (base + offset < 0)
            return -1;
        Store.Seek(base + offset);
        return base + offset;
    }

private:
    TPVTemporaryFileStream& Store;
};

}  // namespace

/// Where the parts of an entry's data lie.
struct TPVVirtualImageList::Layout {
    explicit Layout(const TPVImageListEntry& entry)
        : RowLen(RowBytes(entry.Width, entry.BitCount, 32)), AlphaRowLen(RowBytes(entry.Width, 8, 32)),
          Palette(RowLen * entry.Height), Alpha(Palette + (entry.PixelFormat == pv8p ? kPaletteBytes : 0))
    {
    }
    // The initialisers above build on one another, so the order of declaration matters: RowLen
    // must come before Palette, and Palette before Alpha.
    std::int64_t RowLen;
    std::int64_t AlphaRowLen;
    std::int64_t Palette;  ///< Offset of the palette, after the rows.
    // Without alpha this offset equals the entry's size, one past its last byte, so HasAlpha must
    // be tested before anything is read here.
    std::int64_t Alpha;    ///< Offset of the opaque flag; the alpha rows follow it.
};

// The sum of the parts in Layout's order, or -1 when there is no valid size. For a pv8p picture of
// 4 rows with both row lengths 12, the rows take 48 bytes, the palette 768, the opaque flag 1 and
// the alpha rows 48, together 865; the palette lies at 48, the flag at 816 and the alpha rows from
// 817. It must change together with Layout.
std::int64_t TPVVirtualImageList::DataSize(std::int32_t width, std::int32_t height, std::int32_t bitCount,
                                           TPVPixelFormat format, bool hasAlpha)
{
    const std::int64_t rowLen = RowBytes(width, bitCount, 32);
    const std::int64_t alphaRowLen = RowBytes(width, 8, 32);
    if (rowLen < 0 || alphaRowLen < 0 || height < 0)
        return -1;
    // A depth of 64 bits and a height near 2^31 leave 64 bits: such a picture has no size.
    std::int64_t size = 0;
    std::int64_t alphaSize = 0;
    if (!CheckedSizeProduct(rowLen, height, size) || !CheckedSizeProduct(alphaRowLen, height, alphaSize))
        return -1;
    if (format == pv8p && __builtin_add_overflow(size, kPaletteBytes, &size))
        return -1;
    if (hasAlpha && __builtin_add_overflow(size, 1 + alphaSize, &size))
        return -1;
    return size;
}

TPVVirtualImageList::TPVVirtualImageList(const QByteArray& namePrefix, bool useFile)
    : TPVVirtualImageList(CurrentLibraryContext(), namePrefix, useFile)
{
}

TPVVirtualImageList::TPVVirtualImageList(TPVLibraryContext& context, const QByteArray& namePrefix, bool useFile)
    : context_(&context), namePrefix_(namePrefix), useFile_(useFile), store_(std::make_unique<TPVFileBuffer>())
{
    // The store starts one grow step large. ResizeStore finds nothing allocated yet and so takes
    // its allocating branch.
    storeSize_ = growStep_;
    ResizeStore();
}

TPVVirtualImageList::~TPVVirtualImageList()
{
    Clear(true);
}

// ---- Calls, pins and look-ups ----

void TPVVirtualImageList::BeginCall()
{
    // What this thread was handed before is no longer in use once it calls again.
    pins_.erase(std::this_thread::get_id());
}

// Holds a copy or bitmap alive for the calling thread after the lock is released, even if another
// thread evicts, replaces or deletes it meanwhile. Call it after BeginCall, which drops the
// thread's earlier pins; a thread that makes no further call keeps its pins until Clear(true).
void TPVVirtualImageList::Pin(std::shared_ptr<void> keep)
{
    if (keep)
        pins_[std::this_thread::get_id()].push_back(std::move(keep));
}

// Looks the address up without dereferencing it, so a pointer to an entry already deleted can be
// asked about. The other methods call this before they touch a caller's entry.
bool TPVVirtualImageList::Contains(const TPVImageListEntry* entry) const
{
    return entry && known_.count(entry) != 0;
}

TPVImageListEntry* TPVVirtualImageList::GetEntry(int index)
{
    Guard guard(lock_);
    BeginCall();
    // -1 is what IndexOfEntry answers for an unknown entry, so the two can be chained; any other
    // index out of range throws.
    if (index == -1)
        return nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return entries_[static_cast<std::size_t>(index)].get();
}

int TPVVirtualImageList::IndexOfEntry(const TPVImageListEntry* entry)
{
    Guard guard(lock_);
    BeginCall();
    // No search is needed: the entry carries its index, which DeleteImage renumbers.
    return Contains(entry) ? static_cast<int>(entry->index_) : -1;
}

int TPVVirtualImageList::Count()
{
    Guard guard(lock_);
    BeginCall();
    return static_cast<int>(entries_.size());
}

// Leaves the pins alone, as do the other plain state queries below, so an address the thread was
// handed stays valid across this call.
int TPVVirtualImageList::CacheSize()
{
    Guard guard(lock_);
    return cacheSize_;
}

void TPVVirtualImageList::SetCacheSize(int value)
{
    Guard guard(lock_);
    BeginCall();
    // Takes effect at the next MapEntry that has to load a copy; nothing is evicted here.
    cacheSize_ = value;
}

std::int64_t TPVVirtualImageList::GrowStep()
{
    Guard guard(lock_);
    return growStep_;
}

std::int64_t TPVVirtualImageList::StoreSize()
{
    Guard guard(lock_);
    return storeSize_;
}

std::int64_t TPVVirtualImageList::EndPos()
{
    Guard guard(lock_);
    return endPos_;
}

int TPVVirtualImageList::MappedCount()
{
    Guard guard(lock_);
    return static_cast<int>(mapped_.size());
}

bool TPVVirtualImageList::IsMapped(const TPVImageListEntry* entry)
{
    Guard guard(lock_);
    return Contains(entry) && entry->Data != nullptr;
}

std::vector<TPVStoreFreeBlocks::Block> TPVVirtualImageList::FreeBlocks()
{
    Guard guard(lock_);
    return freeBlocks_.Blocks();
}

// ---- The store ----

bool TPVVirtualImageList::ReadStore(std::int64_t position, void* buffer, std::int64_t size)
{
    TPVTemporaryFileStream* stream = store_->DataStream();
    if (!stream)
        return false;
    stream->Seek(position);
    return stream->Read(buffer, size) == size;
}

bool TPVVirtualImageList::WriteStore(std::int64_t position, const void* buffer, std::int64_t size)
{
    TPVTemporaryFileStream* stream = store_->DataStream();
    if (!stream)
        return false;
    stream->Seek(position);
    return stream->Write(buffer, size) == size;
}

bool TPVVirtualImageList::ResizeStore()
{
    // Released regions are forgotten whenever the store changes size.
    freeBlocks_.Clear();
    // An allocated store keeps its pictures and only changes length. The other branch starts from
    // an empty list, since no entry may point into a store that does not exist yet.
    if (store_->IsAllocated())
        return store_->Resize(storeSize_);
    Clear(false);
    return store_->AllocateFile(context_->Settings().TemporaryFolder, QString::fromUtf8(namePrefix_), useFile_,
                                storeSize_);
}

void TPVVirtualImageList::DetachLoan(TPVImageListEntry& entry, bool freeNow)
{
    TPVBitmapLoan* loan = entry.loan_;
    if (!loan)
        return;
    entry.loan_ = nullptr;
    entry.Loaned = false;
    // Its borrowers may still be using the bitmap: it goes at the last ReleaseBitmap.
    loan->Entry = nullptr;
    // Otherwise the loan stays in loans_ without an entry, and ReleaseBitmap can still find it by
    // its bitmap.
    if (freeNow)
        loans_.erase(loan->Bitmap.get());
}

// Copies are dropped without being written back, because the store goes too. With freeLoans false,
// borrowed bitmaps and pinned addresses survive, which is needed when the list is replaced while
// callers still hold them. The store and grow sizes are kept; the caller sets them where needed.
void TPVVirtualImageList::Clear(bool freeLoans)
{
    for (auto& entry : entries_) {
        DetachLoan(*entry, freeLoans);
        entry->Data.reset();
    }
    entries_.clear();
    known_.clear();
    mapped_.clear();
    freeBlocks_.Clear();
    if (freeLoans) {
        loans_.clear();
        pins_.clear();
    }
    store_->DeAllocate();
    endPos_ = 0;
}

// ---- Copies in memory ----

void TPVVirtualImageList::WriteBack(TPVImageListEntry& entry)
{
    // Only a copy mapped with write access can differ from the store, so a copy taken for reading
    // costs no write when it is evicted.
    if (entry.Data && (entry.MapMode & kAccessWrite) != 0)
        WriteStore(entry.Position, entry.Data.get(), entry.Size);
}

void TPVVirtualImageList::UnmapEntry(TPVImageListEntry& entry)
{
    if (!entry.Data)
        return;
    // The write needs both Data and the old Position, so it comes before the copy is dropped and
    // before an entry is moved to a new region.
    WriteBack(entry);
    mapped_.erase(entry.use_);
    // A thread that holds an address into the copy keeps it alive through its pin.
    entry.Data.reset();
}

void TPVVirtualImageList::UnmapAll()
{
    // Ends because an entry is in mapped_ exactly while it has Data, and UnmapEntry removes it. An
    // entry listed without Data would keep this loop running for ever.
    while (!mapped_.empty())
        UnmapEntry(*mapped_.front());
}

void TPVVirtualImageList::MapEntry(TPVImageListEntry& entry, TPVAccess mode)
{
    // mapped_ is ordered by use, the least recent first. A hit moves the entry to the end; splice
    // keeps use_ valid, so no iterator has to be renewed.
    if (entry.Data) {
        // The copy is current once a written one is back in the store, so it serves the new access as it stands.
        if (mode != entry.MapMode)
            WriteBack(entry);
        entry.MapMode = mode;
        mapped_.splice(mapped_.end(), mapped_, entry.use_);
        return;
    }
    // Evicts before the new copy is added, down to cacheSize_, so up to cacheSize_ + 1 copies are
    // held: with a size of 2 and 3 copies mapped, one goes and the new one makes 3 again. The test
    // for an empty list ends the loop for a negative size.
    while (static_cast<int>(mapped_.size()) > cacheSize_ && !mapped_.empty())
        UnmapEntry(*mapped_.front());
    entry.MapMode = mode;
    auto data = NewBuffer(entry.Size);
    if (!data)
        return;
    // On a failed read the new buffer is discarded and Data stays null; callers test Data to learn
    // whether mapping worked. Write-only access skips the read, as the whole picture is about to
    // be filled in.
    if ((mode & kAccessRead) != 0 && !ReadStore(entry.Position, data.get(), entry.Size))
        return;
    entry.Data = std::move(data);
    entry.use_ = mapped_.insert(mapped_.end(), &entry);
}

// ---- Placing and copying pictures ----

bool TPVVirtualImageList::PlaceEntry(TPVImageListEntry& entry, std::int32_t width, std::int32_t height,
                                     std::int32_t bitCount, TPVPixelFormat format, bool hasAlpha)
{
    // Finds a region and describes the picture in the entry. An entry that is already mapped must
    // go through UnmapEntry first, since Data is reset below without taking the entry out of
    // mapped_. True means that the region is reserved; Data may still be null, as it is for an
    // empty picture.
    const std::int64_t size = DataSize(width, height, bitCount, format, hasAlpha);
    if (size < 0)
        return false;
    // A released region is preferred; a negative answer means none fits and the picture goes to
    // the end of the used part.
    std::int64_t position = freeBlocks_.Take(size);
    if (position < 0) {
        const std::int64_t oldGrowStep = growStep_;
        const std::int64_t oldLastSize = lastSize_;
        const std::int64_t oldStoreSize = storeSize_;
        // The step is raised to at least the picture's size, so one growth is enough. With a step
        // and store of 100, nothing stored and a picture of 250, the step becomes 0 + 250 and the
        // store 350.
        if (size > growStep_)
            growStep_ = lastSize_ + size;
        lastSize_ = size;
        position = endPos_;
        if (endPos_ + size > storeSize_) {
            storeSize_ += growStep_;
            if (!ResizeStore()) {
                growStep_ = oldGrowStep;
                lastSize_ = oldLastSize;
                storeSize_ = oldStoreSize;
                // Sizes and store are put back together, so a failed growth leaves endPos_ and the
                // entry untouched and smaller pictures can still be added.
                store_->Resize(storeSize_);
                return false;
            }
        }
        endPos_ += size;
    }
    entry.Position = position;
    entry.Size = size;
    entry.Data.reset();
    entry.Loaned = entry.loan_ != nullptr;
    entry.OriginalWidth = width;
    entry.OriginalHeight = height;
    entry.HasAlpha = hasAlpha;
    entry.MapMode = kAccessWrite;
    entry.Width = width;
    entry.Height = height;
    entry.BitCount = bitCount;
    entry.PixelFormat = format;
    // Taken for writing, so nothing is read.
    MapEntry(entry, kAccessWrite);
    return true;
}

TPVImageListEntry* TPVVirtualImageList::AddEntry(std::int32_t width, std::int32_t height, std::int32_t bitCount,
                                                 TPVPixelFormat format, bool hasAlpha)
{
    Guard guard(lock_);
    if (!store_->IsAllocated())
        return nullptr;
    auto entry = std::make_unique<TPVImageListEntry>();
    if (!PlaceEntry(*entry, width, height, bitCount, format, hasAlpha))
        return nullptr;
    // The entry is registered only after it has been placed, so a failure leaves the list as it
    // was. It lives on the heap, and its address, which serves callers as a handle and is already
    // in mapped_, does not change when the vector grows.
    entry->index_ = entries_.size();
    known_.insert(entry.get());
    entries_.push_back(std::move(entry));
    return entries_.back().get();
}

void TPVVirtualImageList::CopyBitmapToData(TPVBaseBitmap& bitmap, TPVImageListEntry& entry)
{
    std::uint8_t* data = entry.Data.get();
    const Layout layout(entry);
    // The shorter of the two row lengths, as the bitmap's rows may be padded differently from the
    // stored ones.
    const std::int64_t rowLen = std::min<std::int64_t>(layout.RowLen, bitmap.GetRowLen());
    for (int row = 0; row < entry.Height; ++row) {
        const std::uint8_t* line = bitmap.Scanline(entry.Height - 1 - row);
        if (line && rowLen > 0)
            std::memcpy(data + row * layout.RowLen, line, static_cast<std::size_t>(rowLen));
    }
    if (entry.PixelFormat == pv8p) {
        if (const TPVRGB* palette = bitmap.GetPalette())
            std::memcpy(data + layout.Palette, palette, kPaletteBytes);
    }
    auto* withAlpha = dynamic_cast<TPVBitmap*>(&bitmap);
    if (!entry.HasAlpha || !withAlpha)
        return;
    TPVBitmap* alpha = withAlpha->GetAlphaChannel();
    if (!alpha)
        return;
    data[layout.Alpha] = alpha->Full ? 1 : 0;
    const std::int64_t alphaLen = std::min<std::int64_t>(layout.AlphaRowLen, alpha->GetRowLen());
    for (int row = 0; row < entry.Height; ++row) {
        const std::uint8_t* line = alpha->Scanline(entry.Height - 1 - row);
        if (line && alphaLen > 0)
            std::memcpy(data + layout.Alpha + 1 + row * layout.AlphaRowLen, line, static_cast<std::size_t>(alphaLen));
    }
}

TPVImageListEntry* TPVVirtualImageList::AddBitmap(TPVBaseBitmap& bitmap)
{
    Guard guard(lock_);
    BeginCall();
    const int bitCount = bitmap.GetBitCount();
    const TPVPixelFormat format = bitmap.GetPixelFormat();
    const int height = bitmap.GetHeight();
    const int width = bitmap.GetWidth();
    auto* full = dynamic_cast<TPVBitmap*>(&bitmap);
    const bool hasAlpha = full && full->HasAlphaChannel();
    TPVImageListEntry* entry = AddEntry(width, height, bitCount, format, hasAlpha);
    // An entry without Data, such as that of an empty picture, is still returned and keeps its
    // place in the list.
    if (entry && entry->Data)
        CopyBitmapToData(bitmap, *entry);
    return entry;
}

void TPVVirtualImageList::CopyEntryToBitmap(TPVImageListEntry& entry, TPVBitmap& bitmap)
{
    MapEntry(entry, kAccessRead);
    if (!entry.Data)
        return;
    if (bitmap.GetPixelFormat() != entry.PixelFormat || bitmap.GetWidth() != entry.Width ||
        bitmap.GetHeight() != entry.Height)
        bitmap.Allocate(entry.Width, entry.Height, entry.PixelFormat);
    // Allocate may not have given the wanted size; the row copies below must not run on a bitmap
    // of other dimensions.
    if (bitmap.GetWidth() != entry.Width || bitmap.GetHeight() != entry.Height)
        return;
    const std::uint8_t* data = entry.Data.get();
    const Layout layout(entry);
    const std::int64_t rowLen = std::min<std::int64_t>(layout.RowLen, bitmap.GetRowLen());
    for (int row = 0; row < entry.Height; ++row)
        std::memcpy(bitmap.Scanline(entry.Height - 1 - row), data + row * layout.RowLen,
                    static_cast<std::size_t>(rowLen));
    if (bitmap.GetPixelFormat() == pv8p && entry.PixelFormat == pv8p)
        std::memcpy(bitmap.GetPalette(), data + layout.Palette, kPaletteBytes);
    // An alpha channel that was fully opaque when stored does not come back.
    if (!entry.HasAlpha || data[layout.Alpha] != 0) {
        bitmap.RemoveAlphaChannel(false, 0xFFFFFF);
        return;
    }
    TPVBitmap* alpha = bitmap.GetAlphaChannel();
    if (!alpha || alpha->GetHeight() != entry.Height)
        return;
    alpha->Full = false;
    const std::int64_t alphaLen = std::min<std::int64_t>(layout.AlphaRowLen, alpha->GetRowLen());
    for (int row = 0; row < entry.Height; ++row)
        std::memcpy(alpha->Scanline(entry.Height - 1 - row), data + layout.Alpha + 1 + row * layout.AlphaRowLen,
                    static_cast<std::size_t>(alphaLen));
}

void TPVVirtualImageList::StoreBitmapInEntry(TPVImageListEntry& entry, TPVBitmap& bitmap)
{
    Guard guard(lock_);
    // Mapped with write access so that the new content reaches the store at eviction or at the
    // next change of mode; nothing is written to the store here.
    MapEntry(entry, kAccessReadWrite);
    if (!entry.Data)
        return;
    if (bitmap.GetWidth() != entry.Width || bitmap.GetHeight() != entry.Height ||
        bitmap.GetBitCount() != entry.BitCount || bitmap.GetPixelFormat() != entry.PixelFormat ||
        bitmap.HasAlphaChannel() != entry.HasAlpha) {
        // The entry moves to a new region; the old one stays unused until the list is emptied or loaded. When the
        // store cannot grow, the entry keeps its old picture.
        UnmapEntry(entry);
        if (!PlaceEntry(entry, bitmap.GetWidth(), bitmap.GetHeight(), bitmap.GetBitCount(), bitmap.GetPixelFormat(),
                        bitmap.HasAlphaChannel()))
            return;
        if (!entry.Data)
            return;
    } else if (entry.Data.use_count() > 1) {
        // Another thread reads the present copy: this change goes into one of its own.
        auto copy = NewBuffer(entry.Size);
        if (!copy)
            return;
        std::memcpy(copy.get(), entry.Data.get(), static_cast<std::size_t>(entry.Size));
        entry.Data = std::move(copy);
    }
    CopyBitmapToData(bitmap, entry);
}

// ---- Lending ----

TPVBitmap* TPVVirtualImageList::GetBitmap(TPVImageListEntry* entry)
{
    Guard guard(lock_);
    BeginCall();
    if (!Contains(entry))
        return nullptr;
    // Mapped even when a loan exists. An entry without bytes cannot be mapped, so no bitmap is
    // lent for it.
    MapEntry(*entry, kAccessRead);
    if (!entry->Data)
        return nullptr;
    if (!entry->loan_) {
        auto loan = std::make_unique<TPVBitmapLoan>();
        loan->Entry = entry;
        loan->Bitmap = std::make_shared<TPVBitmap>(*context_);
        loan->Count = 1;
        CopyEntryToBitmap(*entry, *loan->Bitmap);
        entry->loan_ = loan.get();
        // The key is read while loan still owns its object: std::move is only a cast, and the
        // ownership passes inside emplace, after both arguments have been evaluated.
        loans_.emplace(loan->Bitmap.get(), std::move(loan));
    } else {
        ++entry->loan_->Count;
    }
    entry->Loaned = true;
    return entry->loan_->Bitmap.get();
}

void TPVVirtualImageList::ReleaseBitmap(TPVBitmap* bitmap, bool storeBack)
{
    Guard guard(lock_);
    BeginCall();
    if (!bitmap)
        return;
    const auto found = loans_.find(bitmap);
    // An address that is not on loan is ignored. The lookup uses the pointer's value only, so it
    // comes before any access to the bitmap.
    if (found == loans_.end())
        return;
    // Changes made through the bitmap's other representation must be brought over before the
    // pixels are stored below.
    if (bitmap->Location() == pvTBitmap)
        bitmap->SyncFromVclBitmap();
    TPVBitmapLoan& loan = *found->second;
    --loan.Count;
    // Storing happens at each release that asks for it, not just the last, so borrowers sharing
    // the bitmap can each save its present state.
    if (storeBack && loan.Entry)
        StoreBitmapInEntry(*loan.Entry, *bitmap);
    if (loan.Count > 0)
        return;
    if (loan.Entry) {
        loan.Entry->Loaned = false;
        loan.Entry->loan_ = nullptr;
    }
    loans_.erase(found);
}

void TPVVirtualImageList::ReleaseEntryBitmap(TPVImageListEntry* entry, bool storeBack)
{
    Guard guard(lock_);
    BeginCall();
    // Gives back one count of the loan, exactly as ReleaseBitmap does; other borrowers keep the
    // bitmap.
    if (Contains(entry) && entry->loan_)
        ReleaseBitmap(entry->loan_->Bitmap.get(), storeBack);
}

void TPVVirtualImageList::DeleteImage(TPVImageListEntry* entry)
{
    Guard guard(lock_);
    BeginCall();
    if (!Contains(entry))
        throw std::out_of_range("List index out of bounds (-1)");
    // The region is offered for reuse at once, so the copy below is dropped without a write-back.
    freeBlocks_.Add(entry->Position, entry->Size);
    DetachLoan(*entry, false);
    if (entry->Data) {
        mapped_.erase(entry->use_);
        entry->Data.reset();
    }
    // The index is read before the erase destroys the entry. Later entries then move down:
    // deleting index 1 of 4 turns 2 and 3 into 1 and 2, which IndexOfEntry depends on.
    const std::size_t index = entry->index_;
    known_.erase(entry);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    for (std::size_t i = index; i < entries_.size(); ++i)
        entries_[i]->index_ = i;
    // With no picture left the store returns to one grow step and filling starts at 0 again;
    // ResizeStore also forgets the free regions, which would otherwise overlap the new ones.
    if (entries_.empty()) {
        storeSize_ = growStep_;
        endPos_ = 0;
        ResizeStore();
    }
}

// ---- Reading in place ----

int TPVVirtualImageList::GetImageWidth(TPVImageListEntry* entry)
{
    Guard guard(lock_);
    BeginCall();
    if (!Contains(entry))
        return 0;
    // A borrower may have changed the bitmap, so while a loan exists its present values count, not
    // those stored in the entry.
    return entry->loan_ ? entry->loan_->Bitmap->GetWidth() : entry->Width;
}

int TPVVirtualImageList::GetImageHeight(TPVImageListEntry* entry)
{
    Guard guard(lock_);
    BeginCall();
    if (!Contains(entry))
        return 0;
    return entry->loan_ ? entry->loan_->Bitmap->GetHeight() : entry->Height;
}

int TPVVirtualImageList::GetImageBitCount(TPVImageListEntry* entry)
{
    Guard guard(lock_);
    BeginCall();
    if (!Contains(entry))
        return 0;
    return entry->loan_ ? entry->loan_->Bitmap->GetBitCount() : entry->BitCount;
}

TPVPixelFormat TPVVirtualImageList::GetImagePixelFormat(TPVImageListEntry* entry)
{
    Guard guard(lock_);
    BeginCall();
    if (!Contains(entry))
        return pvNone;
    return entry->loan_ ? entry->loan_->Bitmap->GetPixelFormat() : entry->PixelFormat;
}

std::uint8_t* TPVVirtualImageList::GetImageBits(TPVImageListEntry* entry)
{
    Guard guard(lock_);
    BeginCall();
    if (!Contains(entry))
        return nullptr;
    if (entry->loan_) {
        TPVBitmap& bitmap = *entry->loan_->Bitmap;
        Pin(entry->loan_->Bitmap);
        // The last line of the bitmap corresponds to the first stored row, so callers start at the
        // bottom row whether or not the picture is on loan.
        return bitmap.GetHeight() > 0 ? bitmap.Scanline(bitmap.GetHeight() - 1) : nullptr;
    }
    MapEntry(*entry, kAccessRead);
    // Pin ignores a null pointer, so a failed mapping simply answers null.
    Pin(entry->Data);
    return entry->Data.get();
}

TPVRGB* TPVVirtualImageList::GetImagePalette(TPVImageListEntry* entry)
{
    Guard guard(lock_);
    BeginCall();
    if (!Contains(entry))
        return nullptr;
    if (entry->loan_) {
        Pin(entry->loan_->Bitmap);
        return entry->loan_->Bitmap->GetPalette();
    }
    // The palette is there for pv8p pictures only; an address past the rows of another picture would lead nowhere.
    if (entry->PixelFormat != pv8p)
        return nullptr;
    MapEntry(*entry, kAccessRead);
    if (!entry->Data)
        return nullptr;
    Pin(entry->Data);
    return reinterpret_cast<TPVRGB*>(entry->Data.get() + Layout(*entry).Palette);
}

std::uint8_t* TPVVirtualImageList::GetImageAlphaBits(TPVImageListEntry* entry)
{
    Guard guard(lock_);
    BeginCall();
    if (!Contains(entry) || !entry->HasAlpha)
        return nullptr;
    if (entry->loan_) {
        TPVBitmap& bitmap = *entry->loan_->Bitmap;
        if (!bitmap.HasAlphaChannel() || bitmap.GetHeight() <= 0)
            return nullptr;
        Pin(entry->loan_->Bitmap);
        return bitmap.GetAlphaChannel()->Scanline(bitmap.GetHeight() - 1);
    }
    MapEntry(*entry, kAccessRead);
    if (!entry->Data)
        return nullptr;
    std::uint8_t* opaque = entry->Data.get() + Layout(*entry).Alpha;
    // A channel stored as fully opaque is reported as none, in line with CopyEntryToBitmap; the
    // alpha rows begin one byte after the flag.
    if (*opaque != 0)
        return nullptr;
    Pin(entry->Data);
    return opaque + 1;
}

// ---- The saved block ----

bool TPVVirtualImageList::SaveToStream(TPVStream& stream)
{
    Guard guard(lock_);
    BeginCall();
    // Changed copies go to the store first, since the picture data below is read from there.
    // Changes to a lent bitmap that has not been stored back are not included.
    UnmapAll();
    bool failed = false;
    WriteStringToStream(stream, kTag);
    SafeStreamWrite(stream, failed, &kVersion, 1);
    const std::int32_t count = static_cast<std::int32_t>(entries_.size());
    std::uint8_t countBytes[4];
    for (int i = 0; i < 4; ++i)
        countBytes[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * i));
    SafeStreamWrite(stream, failed, countBytes, 4);
    std::uint8_t record[kSavedRecordSize];
    for (const auto& entry : entries_) {
        PutRecord(*entry, record);
        SafeStreamWrite(stream, failed, record, kSavedRecordSize);
    }
    std::vector<std::uint8_t> buffer;
    // The data follows all the records, packed in entry order without the gaps the store may have.
    // LoadFromStream relies on this to rebuild the positions.
    for (const auto& entry : entries_) {
        // A picture with no bytes has nothing to copy; a copy of size 0 would mean the whole store.
        for (std::int64_t done = 0; done < entry->Size && !failed;) {
            const std::int64_t block = std::min(entry->Size - done, kCopyBlock);
            buffer.resize(static_cast<std::size_t>(block));
            if (!ReadStore(entry->Position + done, buffer.data(), block))
                return false;
            SafeStreamWrite(stream, failed, buffer.data(), block);
            done += block;
        }
    }
    return !failed;
}

bool TPVVirtualImageList::LoadFromStream(TPVStream& stream)
{
    Guard guard(lock_);
    BeginCall();
    QByteArray tag;
    if (!ReadStringFromStream(stream, tag) || tag != kTag)
        return false;
    std::uint8_t head[5];
    if (stream.Read(head, 5) != 5 || head[0] != kVersion)
        return false;
    // The top byte is widened to unsigned before its shift, as 24 places could overflow an int. A
    // count with the top bit set turns negative and is refused next.
    const std::int32_t count =
        static_cast<std::int32_t>(head[1] | head[2] << 8 | head[3] << 16 | static_cast<std::uint32_t>(head[4]) << 24);
    if (count < 0)
        return false;
    if (count == 0)
        return true;
    // A negative value means that the stream cannot tell its length; the checks against it are
    // then skipped, and a short stream is noticed when a read falls short.
    const std::int64_t remaining = stream.Remaining();
    if (remaining >= 0 && remaining < std::int64_t{count} * kSavedRecordSize)
        return false;

    // Everything is read into a list of its own, which replaces this one only when the whole block is good.
    std::vector<std::unique_ptr<TPVImageListEntry>> entries;
    std::int64_t total = 0;
    std::uint8_t record[kSavedRecordSize];
    for (std::int32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<TPVImageListEntry>();
        if (stream.Read(record, kSavedRecordSize) != kSavedRecordSize || !GetRecord(record, *entry))
            return false;
        // Positions are the running sum of the sizes: sizes 100, 0 and 50 give positions 0, 100
        // and 100 and a total of 150.
        entry->Position = total;
        entry->index_ = entries.size();
        if (__builtin_add_overflow(total, entry->Size, &total))
            return false;
        // Data announced so far must fit in what follows the records, which stops an oversized
        // block before a store is allocated for it.
        if (remaining >= 0 && total > remaining - std::int64_t{count} * kSavedRecordSize)
            return false;
        entries.push_back(std::move(entry));
    }
    auto store = std::make_unique<TPVFileBuffer>();
    // One byte more than the data keeps the size above 0 when every picture is empty; storeSize_
    // below takes the same value.
    if (!store->AllocateFile(context_->Settings().TemporaryFolder, QString::fromUtf8(namePrefix_), useFile_, total + 1))
        return false;
    if (total > 0) {
        StoreStream into(*store->DataStream());
        try {
            if (CopyStreamBytes(into, stream, total) != total)
                return false;
        } catch (const EError&) {
            return false;
        }
    }

    // From here on nothing reports failure. The old list is cleared while store_ is still the old
    // store, and bitmaps on loan from it stay usable until they are released.
    Clear(false);
    store_ = std::move(store);
    storeSize_ = total + 1;
    endPos_ = total;
    lastSize_ = 0;
    entries_ = std::move(entries);
    // Clear emptied known_, and without these addresses every method would treat the loaded
    // entries as foreign. They have no copies yet; MapEntry reads each one on first use.
    for (const auto& entry : entries_)
        known_.insert(entry.get());
    return true;
}
