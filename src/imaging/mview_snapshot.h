#pragma once

#include "imaging/colour_helpers.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TPVIOParams;
class TPVMText;
class TPVMTextOwner;
class TPVStream;
class TPVVirtualImageList;

// The snapshot of a multi-image view: its cell sizes, both image stores and every image's record, in one stream that
// the view writes and reads back whole. Version 7 is written; versions 1 to 7 are read.
//
// Layout (integers little-endian): the signature "MVIEWSNAPSHOT" as a byte string (32-bit length, then the bytes),
// the version byte, a compressed byte (1: everything after it is one zlib stream), then ThumbWidth, ThumbHeight,
// UpperGap and BottomGap (from version 3), SideGap and TextMargin (from version 7), the store type byte (from version
// 4), the extension that a derived view writes, the image store's block, a byte telling whether the thumbnail cache's
// block follows, the cache's block, the image count and one entry per image: its positions in the two stores (-1 for
// none; the cache's only with the cache), background, source (a byte string in version 1, else a count of UTF-16
// code units and the units), ID, display time (a 32-bit integer before version 5, else a double), tag (from version
// 6), the top, info and bottom texts' records, the checked byte (from version 7) and, from version 4, a byte telling
// whether the image's loading parameters follow, and their stream form.
//
// Reading checks everything against the data before anything is handed over: the signature, a known version, flag
// bytes of 0 or 1, cell sizes above 0, the store type, each store through its own checked reading, every store
// position inside its store and used by no more than one image, finite display times, every text and parameter
// record, an image count that the data holds, and compressed data that ends with its checksum where the snapshot
// ends. A snapshot that fails any of these leaves the caller's objects as
// they were.

/// The fields of a derived view inside the snapshot. Reading keeps what it read aside until the whole snapshot has
/// been read, so that a snapshot that turns out bad changes nothing.
class TPVMSnapshotExtension {
public:
    /// Writes the derived view's fields at their place in a snapshot of the version.
    virtual void WriteSnapshotExtension(TPVStream& stream, int version) = 0;
    /// Reads them from a snapshot of the version and keeps them aside; false when they do not hold.
    virtual bool ReadSnapshotExtension(TPVStream& stream, int version) = 0;
    /// The snapshot was read whole: what ReadSnapshotExtension kept takes effect.
    virtual void ApplySnapshotExtension() = 0;

protected:
    ~TPVMSnapshotExtension() = default;
};

inline constexpr int kMViewSnapshotVersion = 7;

/// One image of a snapshot.
struct TPVMSnapshotImage {
    /// Positions in the image store and the thumbnail cache; -1 for none.
    int StoredImage = -1;
    int CachedThumb = -1;
    TColor Background = 0;
    QString Source;
    std::int32_t ID = -1;
    double DisplayTime = 0;
    std::int32_t Tag = 0;
    std::shared_ptr<TPVMText> TopText;
    std::shared_ptr<TPVMText> InfoText;
    std::shared_ptr<TPVMText> BottomText;
    bool Checked = false;
    /// The image's loading parameters, when they were saved.
    std::shared_ptr<TPVIOParams> Params;
};

/// A whole snapshot, as written or as read.
struct TPVMSnapshot {
    TPVMSnapshot();
    ~TPVMSnapshot();
    TPVMSnapshot(TPVMSnapshot&&) noexcept;
    TPVMSnapshot& operator=(TPVMSnapshot&&) noexcept;

    /// The version read; writing always writes kMViewSnapshotVersion.
    int Version = kMViewSnapshotVersion;
    int ThumbWidth = 100;
    int ThumbHeight = 100;
    /// Read only from the versions that have them; otherwise left false, and the view keeps its own values.
    bool HasGaps = false;
    int UpperGap = 0;
    int BottomGap = 0;
    bool HasSideGap = false;
    int SideGap = 0;
    int TextMargin = 0;
    bool HasStoreType = false;
    int StoreType = 0;
    /// The stores read; null after writing.
    std::unique_ptr<TPVVirtualImageList> Images;
    std::unique_ptr<TPVVirtualImageList> Cache;
    std::vector<TPVMSnapshotImage> Entries;
};

/// Writes a version 7 snapshot of the stores and entries; the cache's block only when cache is given, every entry's
/// parameters only when it has them. False when the stream took less than was written.
bool SaveMViewSnapshot(TPVStream& stream, const TPVMSnapshot& snapshot, TPVVirtualImageList& images,
                       TPVVirtualImageList* cache, bool compressed, TPVMSnapshotExtension* extension);
/// Reads a snapshot into result: new stores (in temporary files with useFile), and each entry's texts made for their
/// positions with the owner. False, with result as it was, for a snapshot that does not hold.
bool LoadMViewSnapshot(TPVStream& stream, TPVMSnapshot& result, TPVMTextOwner* owner, bool useFile,
                       TPVMSnapshotExtension* extension);
