#pragma once

#include "imaging/colour_helpers.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct TPVImageListEntry;
class TPVMText;

// The image records of the multi-image view, the list that keeps them in display order, and the grid arithmetic of
// the view as plain functions.
//
// Identity. Every record gets a record id when it is made: a number that never changes while the record lives and is
// never given to another record of the same list, not even after Clear. Whatever outlives a change of the list (a
// background load, an undo step, a pending thumbnail) holds the id, not the index, and asks the list where the
// record is now (IndexOf) or whether it is gone (-1). Inserting, deleting, moving and swapping renumber the indexes;
// the ids stay.
//
// The list itself takes no lock. The view changes it only on its GUI thread, under its own lock; a thread that asks
// IndexOf or Find holds the view's lock while it does.
//
// Cell positions are not stored: they follow from the index and the grid (MViewCellPlace), so that a change of the
// list costs nothing for the records after it.

/// A record's identity within one list; 0 is no record.
using TPVMRecordId = std::uint64_t;
inline constexpr TPVMRecordId kNoRecord = 0;

/// How the view keeps its images: whole (pvtNormal), reduced to the cell at storing (pvtThumb), or only as the
/// thumbnail last drawn (pvtFastThumb, which loads at a reduced size).
enum TPVStoreType : std::uint8_t { pvtNormal, pvtThumb, pvtFastThumb };
enum TPVMDisplayMode : std::uint8_t { mdGrid, mdSingle };

/// A record's kind.
enum : std::uint8_t {
    kMImageNormal = 0,
    kMImageFailed = 1,
    kMImageFolder = 2,
    kMImageSubstituted = 3,  ///< Failed to load, and the application painted its picture.
};

/// The view's last change of its list, which a listener reads in the change notice.
enum TPVMListOperation : int { pvloNone = 0, pvloInsert = 1, pvloDelete = 2, pvloMove = 3, pvloSwap = 4 };

/// One image of the view.
struct TPVMImage {
    explicit TPVMImage(TPVMRecordId id) : RecordId(id) {}
    TPVMImage(const TPVMImage&) = delete;
    TPVMImage& operator=(const TPVMImage&) = delete;

    const TPVMRecordId RecordId;
    /// The content in the view's image store, or null.
    TPVImageListEntry* StoredImage = nullptr;
    /// The thumbnail exactly as last drawn into the cell's image area, in the view's thumbnail cache, or null.
    TPVImageListEntry* CachedThumb = nullptr;
    /// What the cached thumbnail was drawn for (the cell's look and image area); 0 when not known, as after a
    /// snapshot, which is then taken as it is.
    std::uint64_t CachedThumbKey = 0;
    /// Painted behind the image when the view draws each image's own background.
    TColor Background = 0;
    /// A file name, a web address, or a frame source (a file name, "::" and a frame number).
    QString Source;
    /// -1 is none; with 0 or more and an ID request event the content comes from the application.
    std::int32_t ID = -1;
    /// Milliseconds on screen while playing.
    double DisplayTime = 0;
    /// The three texts of the cell; their type belongs to the texts.
    std::shared_ptr<TPVMText> TopText;
    std::shared_ptr<TPVMText> BottomText;
    std::shared_ptr<TPVMText> InfoText;
    /// Where the image was drawn inside the cell's image area (right and bottom exclusive).
    QRect ImageRect;
    std::int32_t Tag = 0;
    std::uint8_t Kind = kMImageNormal;
    bool Checked = false;
    /// Of the source file; 0 is not read yet.
    double CreateDate = 0;
    double EditDate = 0;
    /// Of the source file; -1 is not read yet.
    std::int64_t FileSize = 0;
    /// Used only while sorting by file type.
    std::int32_t SortSlot = 0;
};

/// The records in display order.
class TPVMImageList {
public:
    TPVMImageList() = default;
    TPVMImageList(const TPVMImageList&) = delete;
    TPVMImageList& operator=(const TPVMImageList&) = delete;

    int Count() const { return static_cast<int>(records_.size()); }
    /// Null out of range.
    TPVMImage* At(int index) const;
    /// kNoRecord out of range.
    TPVMRecordId IdAt(int index) const;
    /// Where the record is now, or -1 when it is gone.
    int IndexOf(TPVMRecordId id) const;
    /// Null when the record is gone.
    TPVMImage* Find(TPVMRecordId id) const;

    /// A new record with a fresh id at the index, or appended when the index is at or past the end (or negative).
    /// Answers its index.
    int Insert(int index);
    /// Takes the record out of the list and hands it over; null out of range.
    std::unique_ptr<TPVMImage> Remove(int index);
    /// Exchanges two records; false when either index is out of range.
    bool Swap(int i, int j);
    /// Moves a record to another place, the others closing up; a target at or past the end moves it to the end.
    bool Move(int from, int to);
    /// Takes every record out, last first; the ids given so far are not given again.
    std::vector<std::unique_ptr<TPVMImage>> TakeAll();
    /// The id the next record will get.
    TPVMRecordId NextId() const { return nextId_; }

private:
    void Renumber(int from) const;

    std::vector<std::unique_ptr<TPVMImage>> records_;
    std::unordered_map<TPVMRecordId, TPVMImage*> byId_;
    /// The index of each record, valid below validBelow_; the rest is renumbered on demand.
    mutable std::unordered_map<TPVMRecordId, int> positions_;
    mutable int validBelow_ = 0;
    TPVMRecordId nextId_ = 1;
};

// ---- The grid ----

/// What the layout of the cells depends on. Sizes are logical pixels.
struct TPVMGridGeometry {
    int ThumbWidth = 100;
    int ThumbHeight = 100;
    int HorizBorder = 4;
    int VertBorder = 4;
    /// 0 one row with every image, -1 as many columns as fit, n > 0 n columns.
    int GridWidth = 0;
    int ClientWidth = 0;
    int ClientHeight = 0;
    int Count = 0;
    /// The option that centres the columns in the client area.
    bool CenterColumns = false;
    bool SingleMode = false;
};

/// A cell's top-left corner in content coordinates, and its row and column.
struct TPVMCellPlace {
    int X = 0;
    int Y = 0;
    int Row = 0;
    int Col = 0;
    friend bool operator==(const TPVMCellPlace&, const TPVMCellPlace&) = default;
};

/// GridWidth for n > 0, the image count for 0, and for -1 the columns that fit (at least 1 when there are images).
int MViewColumnCount(const TPVMGridGeometry& g);
/// 0 without images or columns, else the images divided by the columns, rounded up.
int MViewRowCount(const TPVMGridGeometry& g);
/// The centring offsets of the option; 0 in single mode or without it.
int MViewHorizCentering(const TPVMGridGeometry& g);
int MViewVertCentering(const TPVMGridGeometry& g);
/// Where the cell of an index lies; every cell lies at (0, 0) in single mode.
TPVMCellPlace MViewCellPlace(const TPVMGridGeometry& g, int index);
/// The width and height of all cells, with the borders after the last.
QSize MViewContentExtent(const TPVMGridGeometry& g);
/// How far the view can move: the extent less the client area, at least 0.
QPoint MViewMaxViewXY(const TPVMGridGeometry& g);
/// The image under a point in content coordinates, or -1. A point past the last image gives -1, or the last image
/// with region; with checkBounds the point must lie in the cell.
int MViewHitTest(const TPVMGridGeometry& g, int x, int y, bool checkBounds, bool region);
/// 0 when the cell lies outside the client area seen from the view position, 1 partly inside, 2 wholly inside.
int MViewVisibility(const TPVMGridGeometry& g, int index, int viewX, int viewY);
/// Whether the cell meets the client area seen from the view position.
bool MViewCellVisible(const TPVMGridGeometry& g, int index, int viewX, int viewY);
/// The first and last index whose cells may meet the client area seen from the view position, found from the grid:
/// every visible cell lies between them. First > Last when there is none.
struct TPVMIndexRange {
    int First = 0;
    int Last = -1;
};
TPVMIndexRange MViewVisibleRange(const TPVMGridGeometry& g, int viewX, int viewY);
/// The view position that brings the cell of the index into the client area, moving as little as possible.
QPoint MViewPositionShowing(const TPVMGridGeometry& g, int index, int viewX, int viewY);
/// The size a picture of width x height is kept at under pvtThumb: fitted into the cell by the smaller ratio, each
/// side rounded, or the cell's size for a picture without pixels.
QSize MViewThumbSize(int width, int height, int thumbWidth, int thumbHeight);
