/*
 * Keeps image records in display order and works out where their cells lie in a scrolled grid. The
 * list owns the records through one vector, with a map from id to record and a lazily repaired map
 * from id to index beside it; whatever changes the vector must keep both maps and validBelow_ in
 * step. The grid functions hold no state: column count and centring give a cell's place, and
 * extent, hit test, visibility and scroll position build on that. Content coordinates become
 * client coordinates by subtracting the view position.
 */
#include "imaging/mview_records.h"

#include "imaging/drag_geometry.h"
#include "imaging/picture_geometry.h"

#include <algorithm>

// ---- The record list ----

TPVMImage* TPVMImageList::At(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return records_[static_cast<std::size_t>(index)].get();
}

TPVMRecordId TPVMImageList::IdAt(int index) const
{
    const TPVMImage* record = At(index);
    return record ? record->RecordId : kNoRecord;
}

// Works on a const list because the position map is a mutable cache. A lookup can therefore write,
// so even two concurrent readers need the view's lock.
void TPVMImageList::Renumber(int from) const
{
    for (int i = std::max(from, 0); i < Count(); ++i)
        positions_[records_[static_cast<std::size_t>(i)]->RecordId] = i;
    validBelow_ = Count();
}

int TPVMImageList::IndexOf(TPVMRecordId id) const
{
    if (id == kNoRecord || byId_.find(id) == byId_.end())
        return -1;
    // A position below validBelow_ is right; one at or above it may be stale (every change that moves records sets
    // validBelow_ no higher than the first index it moves, so a stale position is never below it).
    const auto known = positions_.find(id);
    if (known != positions_.end() && known->second < validBelow_)
        return known->second;
    // Repairs everything from the first doubtful index to the end in one pass, so a run of changes
    // costs one renumbering at the next lookup that needs it.
    Renumber(validBelow_);
    return positions_[id];
}

TPVMImage* TPVMImageList::Find(TPVMRecordId id) const
{
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
}

int TPVMImageList::Insert(int index)
{
    if (index < 0 || index > Count())
        index = Count();
    // Ids count up from 1, so a new record is never taken for kNoRecord. The record lives on the
    // heap, so the raw pointer in byId_ stays good when the vector grows or shifts.
    auto record = std::make_unique<TPVMImage>(nextId_++);
    byId_[record->RecordId] = record.get();
    positions_[record->RecordId] = index;
    records_.insert(records_.begin() + index, std::move(record));
    // An insertion before the end shifts later records, so trust stops at index. An append shifts
    // none and extends the trusted range, but only if that range reached the old end; otherwise
    // the stale gap below it would be trusted too.
    if (index < Count() - 1)
        validBelow_ = std::min(validBelow_, index);
    else if (validBelow_ == index)
        validBelow_ = Count();
    return index;
}

std::unique_ptr<TPVMImage> TPVMImageList::Remove(int index)
{
    if (index < 0 || index >= Count())
        return nullptr;
    // Taken out before the erase, since its id is still needed to clean both maps.
    std::unique_ptr<TPVMImage> record = std::move(records_[static_cast<std::size_t>(index)]);
    records_.erase(records_.begin() + index);
    byId_.erase(record->RecordId);
    positions_.erase(record->RecordId);
    // With five records all trusted, removing index 1 lowers the bound to 1; the record that stood
    // at 3 still has 3 noted, which now counts as stale.
    validBelow_ = std::min(validBelow_, index);
    return record;
}

bool TPVMImageList::Swap(int i, int j)
{
    if (!At(i) || !At(j))
        return false;
    std::swap(records_[static_cast<std::size_t>(i)], records_[static_cast<std::size_t>(j)]);
    // Only these two places change, so both entries are corrected directly and validBelow_ can
    // stay as it is.
    positions_[records_[static_cast<std::size_t>(i)]->RecordId] = i;
    positions_[records_[static_cast<std::size_t>(j)]->RecordId] = j;
    return true;
}

bool TPVMImageList::Move(int from, int to)
{
    if (!At(from) || to < 0)
        return false;
    // Limited to the last index before the erase, which is the end position of the shortened
    // vector and so still valid for the insert.
    to = std::min(to, Count() - 1);
    if (from == to)
        return true;
    std::unique_ptr<TPVMImage> record = std::move(records_[static_cast<std::size_t>(from)]);
    records_.erase(records_.begin() + from);
    // The target is the final index in either direction: moving 0 to 2 in A B C D leaves B C D,
    // then gives B C A D.
    records_.insert(records_.begin() + to, std::move(record));
    validBelow_ = std::min({validBelow_, from, to});
    return true;
}

std::vector<std::unique_ptr<TPVMImage>> TPVMImageList::TakeAll()
{
    std::vector<std::unique_ptr<TPVMImage>> taken;
    taken.reserve(records_.size());
    while (!records_.empty()) {
        taken.push_back(std::move(records_.back()));
        records_.pop_back();
    }
    byId_.clear();
    positions_.clear();
    validBelow_ = 0;
    return taken;
}

// ---- The grid ----

int MViewColumnCount(const TPVMGridGeometry& g)
{
    if (g.GridWidth > 0)
        return g.GridWidth;
    if (g.GridWidth == 0)
        return g.Count;
    // Each column is counted with the gap after it, and the gap before the first is taken off
    // once: a client width of 500 with cells of 100 and borders of 4 gives 496 / 104 = 4 columns.
    const int step = g.ThumbWidth + g.HorizBorder;
    int columns = step > 0 ? (g.ClientWidth - g.HorizBorder) / step : 0;
    if (columns <= 0 && g.Count > 0)
        columns = 1;
    return columns;
}

int MViewRowCount(const TPVMGridGeometry& g)
{
    const int columns = MViewColumnCount(g);
    if (g.Count <= 0 || columns <= 0)
        return 0;
    return (g.Count + columns - 1) / columns;
}

int MViewHorizCentering(const TPVMGridGeometry& g)
{
    if (g.SingleMode || !g.CenterColumns)
        return 0;
    // Can be negative when the client area is narrower than the cell; MViewCellPlace then falls
    // back to the border.
    if (g.GridWidth == 1)
        return (g.ClientWidth - g.ThumbWidth) / 2;
    if (g.GridWidth == 0)
        return 0;
    return std::max(0, (g.ClientWidth - MViewColumnCount(g) * (g.ThumbWidth + g.HorizBorder)) / 2);
}

int MViewVertCentering(const TPVMGridGeometry& g)
{
    if (g.SingleMode || !g.CenterColumns || g.GridWidth != 0)
        return 0;
    return (g.ClientHeight - g.ThumbHeight) / 2;
}

TPVMCellPlace MViewCellPlace(const TPVMGridGeometry& g, int index)
{
    TPVMCellPlace place;
    if (g.SingleMode || index < 0)
        return place;
    const int columns = MViewColumnCount(g);
    place.Col = columns > 0 ? index % columns : index;
    place.Row = columns > 0 ? index / columns : 0;
    // Centring replaces the leading border instead of adding to it. Uncentred, with cells of 100,
    // borders of 4 and 4 columns, index 6 is row 1, column 2, at X = 2 * 104 + 4 = 212 and Y =
    // 108.
    place.X = (g.ThumbWidth + g.HorizBorder) * place.Col + std::max(MViewHorizCentering(g), g.HorizBorder);
    place.Y = place.Row * (g.ThumbHeight + g.VertBorder) + std::max(MViewVertCentering(g), g.VertBorder);
    return place;
}

QSize MViewContentExtent(const TPVMGridGeometry& g)
{
    int largestX = 0;
    int largestY = 0;
    if (g.Count > 0 && !g.SingleMode) {
        const int columns = std::max(MViewColumnCount(g), 1);
        // The rightmost occupied column may lie in the first row only, so the width comes from
        // that row and the height from the last image. Two images in a four-column grid count as
        // two columns wide.
        const TPVMCellPlace lastColumn = MViewCellPlace(g, std::min(g.Count, columns) - 1);
        const TPVMCellPlace last = MViewCellPlace(g, g.Count - 1);
        largestX = lastColumn.X;
        largestY = last.Y;
    }
    return QSize(largestX + g.ThumbWidth + g.HorizBorder, largestY + g.ThumbHeight + g.VertBorder);
}

QPoint MViewMaxViewXY(const TPVMGridGeometry& g)
{
    const QSize extent = MViewContentExtent(g);
    return QPoint(std::max(0, extent.width() - g.ClientWidth), std::max(0, extent.height() - g.ClientHeight));
}

int MViewHitTest(const TPVMGridGeometry& g, int x, int y, bool checkBounds, bool region)
{
    const int columns = MViewColumnCount(g);
    const int stepX = g.HorizBorder + g.ThumbWidth;
    const int stepY = g.VertBorder + g.ThumbHeight;
    if (g.Count <= 0 || columns <= 0 || stepX <= 0 || stepY <= 0)
        return -1;
    const int col = std::min((x - MViewHorizCentering(g)) / stepX, columns - 1);
    const int row = g.GridWidth == 0 ? 0 : std::min((y - MViewVertCentering(g)) / stepY, MViewRowCount(g) - 1);
    // Left of the first column or above the first row is no image.
    if (col < 0 || row < 0)
        return -1;
    // With 10 images in 4 columns, row 2 and column 3 give 11, which is past the end: -1, or 9
    // with region.
    int index = row * columns + col;
    if (index >= g.Count) {
        if (!region)
            return -1;
        index = g.Count - 1;
    }
    // Runs after the region fallback, so with both flags set the last image is still refused when
    // the point is outside its cell.
    if (checkBounds) {
        const TPVMCellPlace cell = MViewCellPlace(g, index);
        if (x < cell.X || x > cell.X + g.ThumbWidth - 1 || y < cell.Y || y > cell.Y + g.ThumbHeight)
            return -1;
    }
    return index;
}

int MViewVisibility(const TPVMGridGeometry& g, int index, int viewX, int viewY)
{
    if (index < 0 || index >= g.Count)
        return 0;
    const TPVMCellPlace cell = MViewCellPlace(g, index);
    const int left = cell.X - viewX;
    const int top = cell.Y - viewY;
    // The corners are passed as the last pixel inside, hence the subtractions of 1.
    return static_cast<int>(RectInclusion(0, 0, g.ClientWidth - 1, g.ClientHeight - 1, left, top,
                                          left + g.ThumbWidth - 1, top + g.ThumbHeight - 1));
}

bool MViewCellVisible(const TPVMGridGeometry& g, int index, int viewX, int viewY)
{
    return MViewVisibility(g, index, viewX, viewY) > 0;
}

namespace {

/// Division rounding towards minus infinity, for positions left of or above the content.
int FloorDiv(int a, int b)
{
    const int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace

TPVMIndexRange MViewVisibleRange(const TPVMGridGeometry& g, int viewX, int viewY)
{
    TPVMIndexRange range;
    if (g.Count <= 0 || g.ClientWidth <= 0 || g.ClientHeight <= 0)
        return range;
    // In single mode all cells share one place, so no index can be ruled out by position.
    if (g.SingleMode) {
        range.First = 0;
        range.Last = g.Count - 1;
        return range;
    }
    const int columns = MViewColumnCount(g);
    const int stepX = g.ThumbWidth + g.HorizBorder;
    const int stepY = g.ThumbHeight + g.VertBorder;
    if (columns <= 0 || stepX <= 0 || stepY <= 0)
        return range;
    const int x0 = std::max(MViewHorizCentering(g), g.HorizBorder);
    const int y0 = std::max(MViewVertCentering(g), g.VertBorder);
    const int rows = MViewRowCount(g);
    // A cell is visible once its last pixel reaches the view position and until its first passes the client area.
    const int firstCol = std::clamp(FloorDiv(viewX - x0 - g.ThumbWidth, stepX) + 1, 0, columns - 1);
    const int lastCol = std::clamp(FloorDiv(viewX + g.ClientWidth - 1 - x0, stepX), 0, columns - 1);
    const int firstRow = std::clamp(FloorDiv(viewY - y0 - g.ThumbHeight, stepY) + 1, 0, rows - 1);
    const int lastRow = std::clamp(FloorDiv(viewY + g.ClientHeight - 1 - y0, stepY), 0, rows - 1);
    // The range runs through whole rows in between, so it can include cells scrolled out sideways.
    // The clamping also yields edge cells for a view beyond the content, so a caller needing
    // certainty tests each index with MViewCellVisible.
    range.First = std::min(firstRow * columns + firstCol, g.Count - 1);
    range.Last = std::min(lastRow * columns + lastCol, g.Count - 1);
    return range;
}

QPoint MViewPositionShowing(const TPVMGridGeometry& g, int index, int viewX, int viewY)
{
    const TPVMCellPlace cell = MViewCellPlace(g, index);
    int x = viewX;
    // The first column goes to 0, not to the cell's X, so that the margin before it shows as well;
    // the first row is treated alike.
    if (cell.Col == 0)
        x = 0;
    else if (cell.X < viewX)
        x = cell.X;
    else if (cell.X + g.ThumbWidth > viewX + g.ClientWidth)
        x = cell.X + g.ThumbWidth - g.ClientWidth;
    int y = viewY;
    if (cell.Row == 0)
        y = 0;
    else if (cell.Y < viewY)
        y = cell.Y;
    else if (cell.Y + g.ThumbHeight > viewY + g.ClientHeight)
        y = cell.Y + g.ThumbHeight - g.ClientHeight;
    return QPoint(x, y);
}

QSize MViewThumbSize(int width, int height, int thumbWidth, int thumbHeight)
{
    if (width <= 0 || height <= 0)
        return QSize(thumbWidth, thumbHeight);
    const PictureRect fitted = CalcImageRectInBox(width, height, PictureRect{0, 0, thumbWidth, thumbHeight}, true, true,
                                                  false, false, 0, false);
    // Only the size is wanted; where the fitted rectangle lies inside the box drops out in the
    // subtraction.
    return QSize(fitted.Right - fitted.Left, fitted.Bottom - fitted.Top);
}
