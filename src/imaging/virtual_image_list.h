#pragma once

#include "imaging/file_buffer.h"
#include "imaging/pixel_formats.h"
#include "imaging/store_free_blocks.h"

#include <QByteArray>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TPVBaseBitmap;
class TPVBitmap;
class TPVLibraryContext;
class TPVStream;
struct TPVBitmapLoan;

// A growing list of pictures that are not all held in memory.
//
// Every picture's rows, palette and alpha channel lie one after another in one store (a temporary file, or memory),
// and only the pictures in use are copied into memory: at most CacheSize + 1 of them, beyond which the least recently
// used copy is written back and dropped. A picture's data is its rows bottom row first, each padded to 32 bits, then
// for pv8p the 256 palette entries, then with an alpha channel one byte (1 when it is fully opaque) and the alpha rows
// in the same order, so that a view can draw straight from GetImageBits.
//
// Callers borrow a picture as a TPVBitmap (one bitmap for all borrowers of an entry, counted) or read its bytes in
// place. Several threads may use one list:
// - A bitmap lent out lives until its last ReleaseBitmap, also when its entry is deleted or the list cleared or loaded
//   meanwhile; the borrower's changes then go nowhere.
// - An address from GetImageBits, GetImagePalette or GetImageAlphaBits stays valid until the same thread's next call on
//   the list, whatever other threads do meanwhile. The copy behind it is shared, not locked: a thread that changes an
//   entry whose copy another thread holds gets a copy of its own.
//
// The in-memory copies belong to the list, not to the store, so growing the store leaves them in memory.

/// One picture of the list. Its saved form is a fixed 56-byte little-endian record.
struct TPVImageListEntry {
    std::int64_t Position = 0;  ///< Of the data in the store.
    std::int64_t Size = 0;      ///< Bytes of data.
    bool Loaned = false;        ///< A bitmap is lent for the entry.
    std::int32_t OriginalWidth = 0;
    std::int32_t OriginalHeight = 0;
    bool HasAlpha = false;
    TPVAccess MapMode = kAccessWrite;  ///< Of the current or last copy in memory.
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t BitCount = 0;
    TPVPixelFormat PixelFormat = pvNone;

    /// The copy in memory, while there is one.
    std::shared_ptr<std::uint8_t[]> Data;

private:
    friend class TPVVirtualImageList;
    TPVBitmapLoan* loan_ = nullptr;
    std::list<TPVImageListEntry*>::iterator use_;
    std::size_t index_ = 0;
};

class TPVVirtualImageList {
public:
    static constexpr std::int32_t kSavedRecordSize = 56;
    static constexpr std::int64_t kInitialGrowStep = 262'144;

    /// An empty list whose store is a temporary file named from the prefix (useFile), or memory, in the current
    /// library context.
    TPVVirtualImageList(const QByteArray& namePrefix, bool useFile);
    /// The same in the given context, whose temporary folder takes the store and whose settings decide the storage of
    /// the pictures it lends; the context must outlive the list.
    TPVVirtualImageList(TPVLibraryContext& context, const QByteArray& namePrefix, bool useFile);
    /// Frees every bitmap still lent as well.
    ~TPVVirtualImageList();
    TPVVirtualImageList(const TPVVirtualImageList&) = delete;
    TPVVirtualImageList& operator=(const TPVVirtualImageList&) = delete;

    /// Stores a copy of the picture; null when the store cannot take it. A picture with no bytes (a width or height of
    /// 0) is an entry that never has a copy in memory.
    TPVImageListEntry* AddBitmap(TPVBaseBitmap& bitmap);
    /// Lends the picture; every borrower of an entry shares one bitmap. Null for a picture with no bytes.
    TPVBitmap* GetBitmap(TPVImageListEntry* entry);
    /// Gives a lent bitmap back; with storeBack its current picture replaces the entry's.
    void ReleaseBitmap(TPVBitmap* bitmap, bool storeBack);
    void ReleaseEntryBitmap(TPVImageListEntry* entry, bool storeBack);
    /// Throws std::out_of_range for an entry that is not in the list.
    void DeleteImage(TPVImageListEntry* entry);
    /// Null for -1; throws std::out_of_range for another index outside the list.
    TPVImageListEntry* GetEntry(int index);
    int IndexOfEntry(const TPVImageListEntry* entry);
    int Count();

    /// Of the lent bitmap while one is lent, else of the entry; 0 (pvNone) for an entry that is not in the list.
    int GetImageWidth(TPVImageListEntry* entry);
    int GetImageHeight(TPVImageListEntry* entry);
    int GetImageBitCount(TPVImageListEntry* entry);
    TPVPixelFormat GetImagePixelFormat(TPVImageListEntry* entry);
    int GetOriginalWidth(const TPVImageListEntry* entry) const { return entry->OriginalWidth; }
    int GetOriginalHeight(const TPVImageListEntry* entry) const { return entry->OriginalHeight; }
    void SetOriginalWidth(TPVImageListEntry* entry, int value) { entry->OriginalWidth = value; }
    void SetOriginalHeight(TPVImageListEntry* entry, int value) { entry->OriginalHeight = value; }

    /// The rows, bottom row first (of the lent bitmap while one is lent); null when there are none.
    std::uint8_t* GetImageBits(TPVImageListEntry* entry);
    /// The 256 palette entries of a pv8p picture.
    TPVRGB* GetImagePalette(TPVImageListEntry* entry);
    /// The alpha rows, bottom row first; null without an alpha channel or when it is fully opaque.
    std::uint8_t* GetImageAlphaBits(TPVImageListEntry* entry);

    /// Writes the list as one block: the tag "VIRTUALIMAGELIST", version 1, the count, the 56-byte records, then each
    /// entry's data. False when the stream took less.
    bool SaveToStream(TPVStream& stream);
    /// Replaces the list by a block read from the stream. A block with 0 entries is read and leaves the list as it was.
    /// False, with the list unchanged, for another tag or version, a negative count, a record whose Size differs from
    /// what its width, height, bit count, format and alpha give, or data that the stream does not hold.
    bool LoadFromStream(TPVStream& stream);

    /// The number of in-memory copies beyond which the least recently used is released.
    int CacheSize();
    void SetCacheSize(int value);
    std::int64_t GrowStep();
    std::int64_t StoreSize();
    std::int64_t EndPos();
    int MappedCount();
    bool IsMapped(const TPVImageListEntry* entry);
    std::vector<TPVStoreFreeBlocks::Block> FreeBlocks();
    bool UseFile() const { return useFile_; }

    /// The bytes of a picture's data.
    static std::int64_t DataSize(std::int32_t width, std::int32_t height, std::int32_t bitCount, TPVPixelFormat format,
                                 bool hasAlpha);

private:
    struct Layout;

    void BeginCall();
    void Pin(std::shared_ptr<void> keep);
    bool Contains(const TPVImageListEntry* entry) const;
    bool ResizeStore();
    void Clear(bool freeLoans);
    void DetachLoan(TPVImageListEntry& entry, bool freeNow);
    void MapEntry(TPVImageListEntry& entry, TPVAccess mode);
    void UnmapEntry(TPVImageListEntry& entry);
    void WriteBack(TPVImageListEntry& entry);
    void UnmapAll();
    bool PlaceEntry(TPVImageListEntry& entry, std::int32_t width, std::int32_t height, std::int32_t bitCount,
                    TPVPixelFormat format, bool hasAlpha);
    TPVImageListEntry* AddEntry(std::int32_t width, std::int32_t height, std::int32_t bitCount, TPVPixelFormat format,
                                bool hasAlpha);
    void CopyBitmapToData(TPVBaseBitmap& bitmap, TPVImageListEntry& entry);
    void CopyEntryToBitmap(TPVImageListEntry& entry, TPVBitmap& bitmap);
    void StoreBitmapInEntry(TPVImageListEntry& entry, TPVBitmap& bitmap);
    bool ReadStore(std::int64_t position, void* buffer, std::int64_t size);
    bool WriteStore(std::int64_t position, const void* buffer, std::int64_t size);

    std::recursive_mutex lock_;
    TPVLibraryContext* context_;
    QByteArray namePrefix_;
    bool useFile_ = false;
    std::unique_ptr<TPVFileBuffer> store_;
    std::int64_t storeSize_ = kInitialGrowStep;
    std::vector<std::unique_ptr<TPVImageListEntry>> entries_;
    std::unordered_set<const TPVImageListEntry*> known_;
    std::list<TPVImageListEntry*> mapped_;  ///< Least recently used first.
    TPVStoreFreeBlocks freeBlocks_;
    std::int64_t endPos_ = 0;
    std::int64_t growStep_ = kInitialGrowStep;
    int cacheSize_ = 10;
    std::int64_t lastSize_ = 0;
    std::unordered_map<const TPVBitmap*, std::unique_ptr<TPVBitmapLoan>> loans_;
    /// What each thread was last handed an address into, kept until its next call.
    std::unordered_map<std::thread::id, std::vector<std::shared_ptr<void>>> pins_;
};
