/*
 * Implements a scrolling view that shows a list of images as a grid of thumbnails, or one frame at
 * a time in single mode. Records hold what is known about an image, while the pixels lie in two
 * stores, one for full or reduced pictures and one for cached thumbnails; loading threads share
 * them, so store pointers are read and changed under lock_. A change to the list or a setting goes
 * through UpdateEx, which lays out the scroll bars and schedules a repaint, and the paint pass
 * loads or queues what visible cells lack. Positions are kept in content pixels in viewX_ and
 * viewY_, and the scroll bars work in a scaled range of their own. Paint and update locks are
 * counted, and releasing the last one makes a full update unless the caller asks for none.
 */
#include "ui/imaging/pictavo_mview.h"

#include "imaging/bitmap.h"
#include "imaging/fast_resampling.h"
#include "imaging/file_formats.h"
#include "imaging/filtered_resampling.h"
#include "imaging/library_definitions.h"
#include "imaging/number_helpers.h"
#include "imaging/picture_io.h"
#include "imaging/processing_component.h"
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"
#include "imaging/virtual_image_list.h"
#include "ui/imaging/scroll_bars.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

int RoundToInt(double value)
{
    return static_cast<int>(Round(value));
}

/// Fills the client area around the cells of the range, which lie row after row, each with the margins of its slot
/// around it: the bands between the rows, and in each row the spaces beside and between its cells.
void FillBetweenCells(QPainter& painter, const TPVMGridGeometry& grid, const TPVMIndexRange& range, QPoint view,
                      QSize cell, const QMargins& slot, const QRect& client, const QColor& colour)
{
    // Takes edges with right and bottom exclusive and clips them to the client. Spans that come
    // out empty or inverted are dropped, so the code below can pass bands without checking them
    // first.
    const auto fill = [&](int x1, int y1, int x2, int y2) {
        x1 = std::max(x1, client.left());
        y1 = std::max(y1, client.top());
        x2 = std::min(x2, client.left() + client.width());
        y2 = std::min(y2, client.top() + client.height());
        if (x2 > x1 && y2 > y1)
            painter.fillRect(x1, y1, x2 - x1, y2 - y1, colour);
    };
    // Computed from left and width because QRect::right() is one pixel less than the exclusive
    // edge needed here.
    const int right = client.left() + client.width();
    int filledTo = client.top();
    // One turn handles one row. The inner loop advances the index, and it takes at least the row's
    // first cell, so the outer loop always moves on.
    for (int index = range.First; index <= range.Last;) {
        const TPVMCellPlace first = MViewCellPlace(grid, index);
        const int top = first.Y - view.y() - slot.top();
        const int bottom = first.Y - view.y() + cell.height() + slot.bottom();
        fill(client.left(), filledTo, right, top);
        int x = client.left();
        for (; index <= range.Last; ++index) {
            const TPVMCellPlace place = MViewCellPlace(grid, index);
            if (place.Row != first.Row)
                break;
            // Fills from the end of the previous slot to the start of this one. With the client at
            // 0, a cell at 10 and a left margin of 4, the first strip runs from 0 to 6.
            fill(x, top, place.X - view.x() - slot.left(), bottom);
            // The maximum keeps x from moving back when slots overlap, so a strip is not painted
            // over a slot already passed.
            x = std::max(x, place.X - view.x() + cell.width() + slot.right());
        }
        fill(x, top, right, bottom);
        filledTo = std::max(filledTo, bottom);
    }
    // The rest below the last row. For an empty range the loop never runs, filledTo is still the
    // top, and this fills the whole client.
    fill(client.left(), filledTo, right, client.top() + client.height());
}

}  // namespace

// ---- Creation and destruction ----

TPictavoMView::TPictavoMView(QWidget* parent) : TPVView(parent)
{
    // The bars start hidden by policy, matching hShown_ and vShown_; LayoutScrollBar turns them on
    // when the content outgrows the client.
    resize(180, 90);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not erase the viewport before a paint, so a paint that draws nothing leaves the
    // earlier pixels on the screen. The paint locks rely on this, and in return a full pass has to
    // cover the whole client.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    RecreateStores();
    iconCache_ = std::make_unique<TPVCachedIconList>(SoftShadow, 50);
    transitions_ = std::make_unique<TPVTransitionEffects>(static_cast<TPVTransitionHost*>(this));
    // Catches the end of a drag. With thumb tracking off, scrollContentsBy ignores the drag
    // itself, and this is where the view takes the new position.
    connect(horizontalScrollBar(), &QScrollBar::sliderReleased, this,
            [this] { ScrollBarMoved(true, horizontalScrollBar()->value()); });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this,
            [this] { ScrollBarMoved(false, verticalScrollBar()->value()); });
}

TPictavoMView::~TPictavoMView()
{
    // From here UpdateEx returns at once, so the steps below cannot start a layout or a repaint of
    // a half-dismantled view.
    destroying_ = true;
    // Every thread that could touch a record or a store ends before anything is freed.
    StopLoadingThreads();
    // The processing companion works on the selected image's lent picture: it goes before that goes back.
    proc_.reset();
    procLink_.reset();
    // The selection is dropped without an update while the records it refers to still exist.
    DeselectNoUpdate();
    if (transitions_->Running())
        transitions_->Stop();
    transitions_.reset();
    // The companion leaves the registry while the view is still whole.
    mio_.reset();
    // Freeing a record deletes its images from the stores, so the stores are reset after this loop
    // and not before it.
    for (std::unique_ptr<TPVMImage>& record : records_.TakeAll())
        FreeRecord(std::move(record));
    thumbCache_.reset();
    imageStore_.reset();
}

// Replaces both stores with empty ones. Pointers that records hold into the old stores would
// dangle, so no record may be left: the constructor has none yet, and Clear deletes them first.
// The configured cache size goes to the image store; the thumbnail store keeps its default.
void TPictavoMView::RecreateStores()
{
    imageStore_ = std::make_unique<TPVVirtualImageList>(QByteArrayLiteral("ILIST"), true);
    imageStore_->SetCacheSize(imageCacheSize_);
    thumbCache_ = std::make_unique<TPVVirtualImageList>(QByteArrayLiteral("ICACHE"), true);
}

QString TPictavoMView::PictavoVersion()
{
    return QString::fromLatin1(PictavoVersionText);
}

// ---- Settings ----

void TPictavoMView::SetScrollBars(TScrollStyle value)
{
    // LayoutScrollBars touches just the bars that the style allows, so a bar that is no longer
    // allowed has to be hidden here or it would stay on the screen.
    scrollBars_ = value;
    if (value != ssHorizontal && value != ssBoth) {
        hShown_ = false;
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    if (value != ssVertical && value != ssBoth) {
        vShown_ = false;
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    Update();
}

void TPictavoMView::SetFlatScrollBars(bool value)
{
    // Qt has one kind of scroll bar; the choice is kept for the callers.
    flatScrollBars_ = value;
}

void TPictavoMView::SetStoreType(TPVStoreType value)
{
    // SetPVBitmap reads the type when it stores a picture, so pictures stored earlier stay as they
    // are. Fast thumbnails need a real filter, hence rfNone is replaced by rfFastLinear.
    storeType_ = value;
    if (value == pvtFastThumb && drawingFilter_ == rfNone)
        drawingFilter_ = rfFastLinear;
    Update();
}

void TPictavoMView::SetThumbWidth(int value)
{
    // Changes the layout and drops the cached thumbnails. A picture that SetPVBitmap has already
    // reduced keeps the size it was reduced to.
    thumbWidth_ = value;
    Update();
}

void TPictavoMView::SetThumbHeight(int value)
{
    thumbHeight_ = value;
    Update();
}

void TPictavoMView::SetHorizBorder(int value)
{
    horizBorder_ = value;
    Update();
}

void TPictavoMView::SetVertBorder(int value)
{
    vertBorder_ = value;
    Update();
}

void TPictavoMView::SetGridWidth(int value)
{
    // At 0 the wheel scrolls the view sideways instead of up and down; see wheelEvent.
    gridWidth_ = value;
    Update();
}

void TPictavoMView::SetDisplayMode(TPVMDisplayMode value)
{
    displayMode_ = value;
    Update();
}

void TPictavoMView::SetThumbnailOptionsEx(std::uint32_t value)
{
    thumbnailOptions_ = value;
    Update();
}

void TPictavoMView::SetImageCacheSize(int value)
{
    // Kept in a member as well, because RecreateStores has to give the same size to the next
    // store.
    imageCacheSize_ = value;
    imageStore_->SetCacheSize(value);
}

void TPictavoMView::SetBackground(TColor color)
{
    TPVView::SetBackground(color);
    Update();
}

void TPictavoMView::SetBackgroundStyle(TPVBackgroundStyle value)
{
    // Any style but the solid one, like a wallpaper, makes the paint pass lay the background under
    // the whole client instead of between the cells.
    background_.Style = value;
    Update();
}

void TPictavoMView::SetWallPaper(const QImage& picture)
{
    background_.WallPaper = picture;
    Update();
}

void TPictavoMView::SetWallPaperStyle(TPVWallPaperStyle value)
{
    background_.WallPaperStyle = value;
    Update();
}

// ---- The list ----

void TPictavoMView::SetLastOperation(TPVMListOperation kind, int index, int index2)
{
    // Has to be called before CallBitmapChangeEvents, which resets the kind to pvloNone
    // afterwards. Handlers can thus read what happened during the event and not later.
    lastOperation_ = kind;
    lastOperationIndex_ = index;
    lastOperationIndex2_ = index2;
}

// Inserts an empty record and announces it. Selection and OnCreateImage come after the locked
// block, so a slow handler does not keep the loading threads waiting for the list.
void TPictavoMView::InsertImageEx(int index, bool select)
{
    StopPlaying();
    int at = 0;
    {
        std::lock_guard guard(lock_);
        // The list gives back the index it really used, which can differ from the one asked for;
        // everything after this works with that one.
        at = records_.Insert(index);
        TPVMImage& record = *records_.At(at);
        record.Background = Background();
        CreateRecordTexts(record);
    }
    const bool appended = at == GetImageCount() - 1;
    // With nothing selected yet the new image is selected even if the caller did not ask for it.
    if (select || SelectedImage() < 0)
        SelectIndex(at);
    // An image added at the end also moves the start of a range selection to the selected image.
    if (appended)
        SetRangeAnchor(SelectedImage());
    if (OnCreateImage)
        OnCreateImage(*this, at);
    SetLastOperation(pvloInsert, at, 0);
    CallBitmapChangeEvents();
    UpdateEx(false, true);
}

// Like InsertImageEx, but it leaves the selection and the range anchor alone and does not ask for
// the selected image to be scrolled into view.
void TPictavoMView::InsertImageNoSelect(int index)
{
    StopPlaying();
    int at = 0;
    {
        std::lock_guard guard(lock_);
        at = records_.Insert(index);
        TPVMImage& record = *records_.At(at);
        record.Background = Background();
        CreateRecordTexts(record);
    }
    if (OnCreateImage)
        OnCreateImage(*this, at);
    SetLastOperation(pvloInsert, at, 0);
    CallBitmapChangeEvents();
    UpdateEx(false, false);
}

void TPictavoMView::InsertBitmap(int index, RasterImage* bitmap)
{
    // Counted before the insertion, since the index is judged against the old length.
    const int before = GetImageCount();
    InsertImage(index);
    // An index outside the list means an append. With 5 images before, -1 and 9 both lead to index
    // 5, while 2 stays 2.
    SetImage(index < 0 || index > before ? before : index, bitmap);
}

int TPictavoMView::AppendBitmap(RasterImage* bitmap)
{
    // The count before the insertion is the index of the new last image. With a null bitmap the
    // entry is added all the same, without a picture.
    const int index = GetImageCount();
    InsertBitmap(index, bitmap);
    return index;
}

void TPictavoMView::SetImage(int index, RasterImage* bitmap)
{
    // A null bitmap leaves the stored picture in place; the cached thumbnail is dropped and the
    // view updated in either case.
    SetImageFromTBitmap(index, bitmap);
    DropCachedThumb(index);
    UpdateEx(false, false);
}

void TPictavoMView::SetImageFromTBitmap(int index, RasterImage* bitmap)
{
    if (!bitmap)
        return;
    // The caller's image stays the caller's: the wrapper only reads it.
    TPVBitmap wrapper;
    wrapper.AttachTBitmap(bitmap, false);
    SetPVBitmap(index, &wrapper);
}

// Deletes the picture from the store and clears both the pointer and the entry in storedRecords_,
// which must agree. It takes no lock itself: SetPVBitmap and DeleteImageEx call it with lock_
// held, and the destructor after the loading threads have stopped.
void TPictavoMView::FreeStoredImage(TPVMImage& record)
{
    if (!record.StoredImage)
        return;
    imageStore_->DeleteImage(record.StoredImage);
    record.StoredImage = nullptr;
    storedRecords_.erase(record.RecordId);
}

// Stores a picture for a record, reduced to thumbnail size when the store type is pvtThumb and
// whole otherwise. A null bitmap or an unknown index changes nothing. It does not update the view;
// SetImage does that.
void TPictavoMView::SetPVBitmap(int index, TPVBitmap* bitmap)
{
    if (!bitmap)
        return;
    bool selected = false;
    {
        std::lock_guard guard(lock_);
        TPVMImage* record = Record(index);
        if (!record)
            return;
        // The old picture and the thumbnail made from it go together, or the cell could go on
        // showing the former picture.
        FreeStoredImage(*record);
        if (record->CachedThumb) {
            thumbCache_->DeleteImage(record->CachedThumb);
            record->CachedThumb = nullptr;
        }
        const int width = bitmap->GetWidth();
        const int height = bitmap->GetHeight();
        const QSize thumb = MViewThumbSize(width, height, thumbWidth_, thumbHeight_);
        // Pictures that already fit the thumbnail are stored unchanged and are not enlarged.
        if (storeType_ == pvtThumb && (width > thumb.width() || height > thumb.height())) {
            TPVBitmap reduced(thumb.width(), thumb.height(), pv24RGB);
            const TPVPixelFormat format = bitmap->GetPixelFormat();
            if (format == pv1g) {
                // A 1-bit picture is averaged into the 24-bit bitmap, so fine lines turn into
                // greys that one bit per pixel could not hold.
                ResampleRectAveraging(*bitmap, 0, 0, reduced, height - 1, width - 1);
            } else if (format == pv24RGB) {
                // A copy, because the greying below writes into the pixels and the bitmap belongs
                // to the caller.
                TPVBitmap source;
                source.Assign(*bitmap);
                // Fully transparent pixels would blend their colour in: they are grey first.
                if (source.HasAlphaChannel() && !source.AlphaChannel->Full)
                    for (int y = 0; y < height; ++y) {
                        const std::uint8_t* a = source.AlphaChannel->Scanline(y);
                        std::uint8_t* p = source.Scanline(y);
                        for (int x = 0; x < width; ++x)
                            if (a[x] == 0)
                                p[3 * x] = p[3 * x + 1] = p[3 * x + 2] = 128;
                    }
                ResampleWithFilter(source, reduced, nullptr, nullptr, TPVProgressEvent(), rfFastLinear);
            } else {
                // Other formats keep their own pixel format. Nearest sampling takes whole pixel
                // values over and blends nothing, which would be wrong where a value is an index
                // and not a colour.
                reduced.Allocate(thumb.width(), thumb.height(), format);
                ResampleNearest(bitmap, &reduced, nullptr, TPVProgressEvent());
            }
            if (bitmap->HasAlphaChannel()) {
                TPVBitmap* alpha = reduced.GetAlphaChannel();
                // Transparency is reduced in the same manner as the colours: smoothly for 24-bit
                // pictures, without a filter for the rest.
                ResampleKeepingAlpha(*bitmap->AlphaChannel, *alpha, format == pv24RGB ? rfFastLinear : rfNone);
                // The flag is carried over by hand because resampling the pixels does not set it
                // here.
                alpha->Full = bitmap->AlphaChannel->Full;
            }
            record->StoredImage = imageStore_->AddBitmap(reduced);
        } else {
            record->StoredImage = imageStore_->AddBitmap(*bitmap);
        }
        // The store may hand back null; the record then simply has no stored picture.
        if (record->StoredImage) {
            NoteStoredImage(*record);
            // The stored picture may be reduced, so the true size is noted beside it. A 4000 x
            // 3000 picture kept as a small thumbnail still reports 4000 by GetImageSourceWidth.
            imageStore_->SetOriginalWidth(record->StoredImage, width);
            imageStore_->SetOriginalHeight(record->StoredImage, height);
        }
        selected = index == SelectedImage();
    }
    // The selected image's working bitmap belongs to the picture just replaced. It is released
    // after the lock is given up, and then the change is announced.
    if (selected) {
        ReleaseSelectedBitmap(false);
        CallBitmapChangeEvents();
    }
}

// Takes ownership: the images go out of the stores first, and the record itself ends when the
// function returns. Null is accepted.
void TPictavoMView::FreeRecord(std::unique_ptr<TPVMImage> record)
{
    if (!record)
        return;
    if (imageStore_)
        FreeStoredImage(*record);
    if (record->CachedThumb && thumbCache_)
        thumbCache_->DeleteImage(record->CachedThumb);
    record->CachedThumb = nullptr;
}

// Removes one image and reports whether it did. In bulk mode the selection is neither dropped nor
// restored, which DeleteAllImages uses because it has deselected beforehand.
bool TPictavoMView::DeleteImageEx(int index, bool bulk)
{
    if (index < 0 || index >= GetImageCount())
        return false;
    StopPlaying();
    // Loading of this image is cancelled before its record goes.
    CancelLoading(index);
    // The selection is remembered by record id, since indexes after the deleted image shift down
    // by one. The index is kept too, for the case that the selected image is the one deleted.
    const TPVMRecordId selected = records_.IdAt(SelectedImage());
    const int selectedIndex = SelectedImage();
    if (!bulk)
        DeselectNoUpdate();
    if (OnDestroyImage)
        OnDestroyImage(*this, index);
    TPVMRecordId gone = kNoRecord;
    {
        std::lock_guard guard(lock_);
        // The event may have changed the list: the image to delete is the one at the index now.
        if (index >= GetImageCount())
            return false;
        gone = records_.IdAt(index);
        // A working bitmap taken from the record must be let go before the record's picture is
        // freed.
        if (gone == selectedBitmapRecord_)
            ReleaseSelectedBitmap(false);
        FreeRecord(records_.Remove(index));
    }
    RecordGone(gone);
    if (!bulk && selectedIndex >= 0) {
        // If image 1 goes while 4 is selected, the record is found again at 3. If the selected
        // image 4 of 5 goes itself, its id is not found and min(4, 3) selects the new last one. An
        // emptied list gives -1 and selects nothing.
        int reselect = IndexOfRecord(selected);
        if (reselect < 0)
            reselect = std::min(selectedIndex, GetImageCount() - 1);
        if (reselect >= 0)
            SelectIndex(reselect);
    }
    SetLastOperation(pvloDelete, index, 0);
    CallBitmapChangeEvents();
    return true;
}

void TPictavoMView::DeleteImage(int index)
{
    // The view is updated here and not in DeleteImageEx, so that deleting many images does not lay
    // out the view after each one.
    if (DeleteImageEx(index, false))
        UpdateEx(false, true);
}

void TPictavoMView::DeleteAllImages()
{
    StopPlaying();
    DeselectNoUpdate();
    // Runs from the end, so a deletion does not shift the indexes still to come.
    for (int i = GetImageCount() - 1; i >= 0; --i)
        DeleteImageEx(i, true);
    SetRangeAnchor(0);
}

void TPictavoMView::Clear()
{
    // The order matters: the selection lets go of its picture, loading ends, the records free
    // their images, and just then are the stores replaced, when no record points into them any
    // more.
    Deselect();
    AbortLoading();
    DeleteAllImages();
    {
        std::lock_guard guard(lock_);
        RecreateStores();
    }
    iconCache_->Clear();
    Update();
}

void TPictavoMView::SwapImages(int i, int j)
{
    {
        std::lock_guard guard(lock_);
        // An invalid pair changes nothing and raises no event.
        if (!records_.Swap(i, j))
            return;
    }
    SetLastOperation(pvloSwap, i, j);
    CallBitmapChangeEvents();
}

// ---- Record accessors ----

QString TPictavoMView::GetImageFileName(int index) const
{
    // Record gives null for an index it does not know. The accessors in this section then return a
    // neutral value, and the setters do nothing.
    const TPVMImage* record = Record(index);
    return record ? record->Source : QString();
}

void TPictavoMView::SetImageFileName(int index, const QString& name)
{
    if (TPVMImage* record = Record(index)) {
        record->Source = name;
        // A new name makes the old ID void, so a caller that wants both has to set the name first
        // and the ID after it.
        record->ID = -1;
    }
}

int TPictavoMView::GetImageID(int index) const
{
    const TPVMImage* record = Record(index);
    return record ? record->ID : -1;
}

void TPictavoMView::SetImageID(int index, int id)
{
    if (TPVMImage* record = Record(index))
        record->ID = id;
}

int TPictavoMView::GetImageTag(int index) const
{
    const TPVMImage* record = Record(index);
    return record ? record->Tag : 0;
}

void TPictavoMView::SetImageTag(int index, int tag)
{
    if (TPVMImage* record = Record(index))
        record->Tag = tag;
}

int TPictavoMView::GetImageX(int index) const
{
    // A position in content pixels. Subtract viewX_ to get the place in the window, as the paint
    // pass does.
    return Record(index) ? MViewCellPlace(Grid(), index).X : 0;
}

int TPictavoMView::GetImageY(int index) const
{
    return Record(index) ? MViewCellPlace(Grid(), index).Y : 0;
}

int TPictavoMView::GetImageRow(int index) const
{
    return Record(index) ? MViewCellPlace(Grid(), index).Row : 0;
}

int TPictavoMView::GetImageCol(int index) const
{
    return Record(index) ? MViewCellPlace(Grid(), index).Col : 0;
}

int TPictavoMView::GetImageSourceWidth(int index)
{
    // The lock keeps a loading thread from changing the store pointers between the test and the
    // use.
    std::lock_guard guard(lock_);
    const TPVMImage* record = Record(index);
    if (!record)
        return 0;
    // The stored picture has priority over the cached thumbnail. An image that has neither yet
    // gives 0, so 0 also means "not loaded".
    if (record->StoredImage)
        return imageStore_->GetOriginalWidth(record->StoredImage);
    if (record->CachedThumb)
        return thumbCache_->GetOriginalWidth(record->CachedThumb);
    return 0;
}

int TPictavoMView::GetImageSourceHeight(int index)
{
    std::lock_guard guard(lock_);
    const TPVMImage* record = Record(index);
    if (!record)
        return 0;
    if (record->StoredImage)
        return imageStore_->GetOriginalHeight(record->StoredImage);
    if (record->CachedThumb)
        return thumbCache_->GetOriginalHeight(record->CachedThumb);
    return 0;
}

void TPictavoMView::SetImageSourceWidth(int index, int value)
{
    std::lock_guard guard(lock_);
    TPVMImage* record = Record(index);
    if (!record)
        return;
    // The size is kept in the store's entry and not in the record, so without a stored picture or
    // a thumbnail the value goes nowhere.
    if (record->StoredImage)
        imageStore_->SetOriginalWidth(record->StoredImage, value);
    else if (record->CachedThumb)
        thumbCache_->SetOriginalWidth(record->CachedThumb, value);
}

void TPictavoMView::SetImageSourceHeight(int index, int value)
{
    std::lock_guard guard(lock_);
    TPVMImage* record = Record(index);
    if (!record)
        return;
    if (record->StoredImage)
        imageStore_->SetOriginalHeight(record->StoredImage, value);
    else if (record->CachedThumb)
        thumbCache_->SetOriginalHeight(record->CachedThumb, value);
}

int TPictavoMView::GetImageBitCount(int index)
{
    std::lock_guard guard(lock_);
    const TPVMImage* record = Record(index);
    if (!record)
        return 0;
    // This is the depth of the picture as held in the store. A 1-bit picture that SetPVBitmap
    // reduced is held in 24-bit form, so the source's depth cannot be read from here.
    if (record->StoredImage)
        return imageStore_->GetImageBitCount(record->StoredImage);
    if (record->CachedThumb)
        return thumbCache_->GetImageBitCount(record->CachedThumb);
    return 0;
}

TColor TPictavoMView::GetImageBackground(int index) const
{
    const TPVMImage* record = Record(index);
    return record ? record->Background : 0;
}

void TPictavoMView::SetImageBackground(int index, TColor value)
{
    if (TPVMImage* record = Record(index))
        record->Background = value;
}

double TPictavoMView::GetImageDelayTime(int index) const
{
    const TPVMImage* record = Record(index);
    return record ? record->DisplayTime : 0;
}

void TPictavoMView::SetImageDelayTime(int index, double value)
{
    if (TPVMImage* record = Record(index))
        record->DisplayTime = value;
}

double TPictavoMView::GetImageCreateDate(int index)
{
    const TPVMImage* record = Record(index);
    if (!record)
        return 0;
    // 0 means the date is not known yet, and the file information is read on the first request. As
    // long as the date stays 0, each call asks for it again.
    if (record->CreateDate == 0)
        ReadFileInfo(index);
    return record->CreateDate;
}

void TPictavoMView::SetImageCreateDate(int index, double value)
{
    if (TPVMImage* record = Record(index))
        record->CreateDate = value;
}

double TPictavoMView::GetImageEditDate(int index)
{
    const TPVMImage* record = Record(index);
    if (!record)
        return 0;
    if (record->EditDate == 0)
        ReadFileInfo(index);
    return record->EditDate;
}

void TPictavoMView::SetImageEditDate(int index, double value)
{
    if (TPVMImage* record = Record(index))
        record->EditDate = value;
}

std::int64_t TPictavoMView::GetImageFileSize(int index) const
{
    const TPVMImage* record = Record(index);
    return record ? record->FileSize : 0;
}

void TPictavoMView::SetImageFileSize(int index, std::int64_t value)
{
    if (TPVMImage* record = Record(index))
        record->FileSize = value;
}

int TPictavoMView::GetImageKind(int index) const
{
    // The kind of the entry, not of its last load: a damaged picture file is still a picture.
    const TPVMImage* record = Record(index);
    // An index outside the list gives 0, the same answer as for a picture. Otherwise 0 is a file
    // of a known picture format, 1 another file, and a folder has its own value.
    if (!record)
        return 0;
    if (record->Kind == kMImageFolder)
        return kMImageFolder;
    return IsKnownFileFormat(record->Source, false) ? 0 : 1;
}

QRect TPictavoMView::GetImageRect(int index) const
{
    const TPVMImage* record = Record(index);
    return record ? record->ImageRect : QRect();
}

bool TPictavoMView::HasStoredImage(int index) const
{
    std::lock_guard guard(lock_);
    const TPVMImage* record = Record(index);
    return record && record->StoredImage;
}

bool TPictavoMView::HasCachedThumb(int index) const
{
    std::lock_guard guard(lock_);
    const TPVMImage* record = Record(index);
    return record && record->CachedThumb;
}

TPVMText* TPictavoMView::GetTopText(int index) const
{
    // The record goes on owning the text, so the pointer must not be deleted or used after the
    // image is gone.
    const TPVMImage* record = Record(index);
    return record ? record->TopText.get() : nullptr;
}

TPVMText* TPictavoMView::GetBottomText(int index) const
{
    const TPVMImage* record = Record(index);
    return record ? record->BottomText.get() : nullptr;
}

TPVMText* TPictavoMView::GetInfoText(int index) const
{
    const TPVMImage* record = Record(index);
    return record ? record->InfoText.get() : nullptr;
}

// ---- Layout and position ----

int TPictavoMView::ClientWidth() const
{
    return viewport()->width();
}

int TPictavoMView::ClientHeight() const
{
    return viewport()->height();
}

// Builds a fresh snapshot of the settings and the client size. Showing or hiding a scroll bar
// changes the viewport, so a snapshot should not be kept across a layout.
TPVMGridGeometry TPictavoMView::Grid() const
{
    TPVMGridGeometry g;
    g.ThumbWidth = thumbWidth_;
    g.ThumbHeight = thumbHeight_;
    g.HorizBorder = horizBorder_;
    g.VertBorder = vertBorder_;
    g.GridWidth = gridWidth_;
    g.ClientWidth = ClientWidth();
    g.ClientHeight = ClientHeight();
    g.Count = GetImageCount();
    g.CenterColumns = (thumbnailOptions_ & pvtxCenterThumbnailColumn) != 0;
    g.SingleMode = displayMode_ == mdSingle;
    return g;
}

int TPictavoMView::GetColumnCount() const
{
    return MViewColumnCount(Grid());
}

int TPictavoMView::GetRowCount() const
{
    return MViewRowCount(Grid());
}

int TPictavoMView::GetHorizCentering() const
{
    return MViewHorizCentering(Grid());
}

int TPictavoMView::GetVertCentering() const
{
    return MViewVertCentering(Grid());
}

int TPictavoMView::ImageAtPosEx(int x, int y, bool clientCoords, bool checkBounds)
{
    // In single mode any point belongs to the current frame. The frame number is clamped, as the
    // list may have become shorter than it.
    if (displayMode_ == mdSingle)
        return GetImageCount() > 0 ? std::clamp(currentFrame_, 0, GetImageCount() - 1) : -1;
    // The hit test works in content pixels: with the view scrolled to 300, a click at 20 in the
    // window becomes 320.
    if (clientCoords) {
        x += viewX_;
        y += viewY_;
    }
    return MViewHitTest(Grid(), x, y, checkBounds, (MultiSelectionOptions & pvmoRegion) != 0);
}

int TPictavoMView::ImageAtPosNotify(int x, int y, bool clientCoords, bool checkBounds)
{
    int index = ImageAtPosEx(x, y, clientCoords, checkBounds);
    // The handler gets the coordinates as they were passed in, not shifted by the view's origin.
    if (OnImageAtPos)
        OnImageAtPos(*this, index, x, y);
    return index;
}

int TPictavoMView::ImageAtGridPos(int row, int col) const
{
    // Plain arithmetic without a check: with 4 columns, row 2 and column 1 give 9, even if the
    // list has fewer images.
    return row * GetColumnCount() + col;
}

int TPictavoMView::GetVisibility(int index) const
{
    return MViewVisibility(Grid(), index, viewX_, viewY_);
}

bool TPictavoMView::IsImageVisible(int index) const
{
    // In single mode any valid index counts as visible, not just the current frame; the paint pass
    // narrows its range to that frame itself.
    if (displayMode_ == mdSingle)
        return index >= 0 && index < GetImageCount();
    return MViewCellVisible(Grid(), index, viewX_, viewY_);
}

QPoint TPictavoMView::GetMaxViewXY() const
{
    return MViewMaxViewXY(Grid());
}

void TPictavoMView::SetViewX(int x)
{
    SetViewXY(x, viewY_);
}

void TPictavoMView::SetViewY(int y)
{
    SetViewXY(viewX_, y);
}

// Moves the view to a position in content pixels, limited to the scrollable area, and brings the
// shown bars in line. It raises no OnViewChange; handlers of user input do that themselves.
void TPictavoMView::SetViewXY(int x, int y)
{
    if (x == viewX_ && y == viewY_)
        return;
    const QPoint max = GetMaxViewXY();
    viewX_ = std::clamp(x, 0, max.x());
    viewY_ = std::clamp(y, 0, max.y());
    viewport()->update();
    // Moving a bar makes Qt call scrollContentsBy. The flag makes that call return, or the rounded
    // bar position would overwrite the exact one set here.
    settingBars_ = true;
    if (hShown_ && (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth))
        SetScrollBarPos(this, SB_HORZ, RoundToInt(viewX_ / scrollScaleX_), false, flatScrollBars_);
    if (vShown_ && (scrollBars_ == ssVertical || scrollBars_ == ssBoth))
        SetScrollBarPos(this, SB_VERT, RoundToInt(viewY_ / scrollScaleY_), false, flatScrollBars_);
    settingBars_ = false;
}

void TPictavoMView::CenterSelected()
{
    const int selected = SelectedImage();
    if (selected < 0)
        return;
    const TPVMCellPlace cell = MViewCellPlace(Grid(), selected);
    // Half of the free space goes on either side: with a client 400 wide, a thumbnail of 100 and a
    // cell at 1000, the view starts at 850. SetViewXY limits the result near the edges.
    SetViewXY(cell.X - (ClientWidth() - thumbWidth_) / 2, cell.Y - (ClientHeight() - thumbHeight_) / 2);
}

void TPictavoMView::MakeSelectedVisible()
{
    const int selected = SelectedImage();
    // Nothing scrolls under a lock, nor while the modifier for multiple selection is held, so the
    // cells stay put as the user picks them.
    if (paintLock_ > 0 || updateLock_ > 0 || selected < 0 || MultiSelectModifierHeld())
        return;
    const QPoint position = MViewPositionShowing(Grid(), selected, viewX_, viewY_);
    SetViewXY(position.x(), position.y());
}

void TPictavoMView::RaiseViewChange(int change)
{
    // Only movements made inside a UserActionScope are reported, so scrolling by the program does
    // not reach the handler.
    if (UserAction() && OnViewChange)
        OnViewChange(*this, change);
}

// ---- Updating ----

void TPictavoMView::Update()
{
    // Drops the cached thumbnails, which suits changes to the look of cells; callers that change
    // just the list or the window use UpdateEx with false.
    UpdateEx(true, false);
}

void TPictavoMView::UpdateEx(bool dropThumbs, bool makeSelectedVisible)
{
    // A request made under a lock is not remembered, because the last unlock makes a full update
    // anyway. inUpdate_ stops the recursion that arises when a scroll bar appears, resizes the
    // viewport and so leads through resizeEvent back to here.
    if (paintLock_ > 0 || updateLock_ > 0 || inUpdate_ || destroying_)
        return;
    inUpdate_ = true;
    if (dropThumbs)
        DropCachedThumbsForUpdate();
    LayoutScrollBars();
    CallBitmapChangeEvents();
    inUpdate_ = false;
    // Comes after the layout, since the position that shows the selected image depends on the
    // final client size.
    if (makeSelectedVisible || keepSelectedVisible_)
        MakeSelectedVisible();
    viewport()->update();
}

void TPictavoMView::LayoutScrollBars()
{
    // Showing or hiding a bar changes the client area, which may change what the other bar needs.
    for (int round = 0; round < 9; ++round) {
        // The size before the round. When it is unchanged at the end of the round, the bars have
        // settled; the limit of nine ends the loop if two layouts keep replacing each other.
        const QSize client = viewport()->size();
        const QPoint max = GetMaxViewXY();
        // The content may have shrunk or the window grown, leaving the view beyond the new end.
        if (viewX_ > max.x() || viewY_ > max.y()) {
            viewX_ = std::min(viewX_, max.x());
            viewY_ = std::min(viewY_, max.y());
            RaiseViewChange(0);
        }
        settingBars_ = true;
        if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth)
            LayoutScrollBar(true, max.x(), client.width(), viewX_);
        if (scrollBars_ == ssVertical || scrollBars_ == ssBoth)
            LayoutScrollBar(false, max.y(), client.height(), viewY_);
        settingBars_ = false;
        if (viewport()->size() == client)
            break;
    }
}

void TPictavoMView::LayoutScrollBar(bool horizontal, int maxOrigin, int clientSize, int position)
{
    const int bar = horizontal ? SB_HORZ : SB_VERT;
    bool& shown = horizontal ? hShown_ : vShown_;
    // Everything fits in this direction, so the bar is hidden. The scale is left as it was,
    // because it is used for shown bars.
    if (maxOrigin <= 0) {
        if (shown) {
            shown = false;
            if (horizontal)
                setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            else
                setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        return;
    }
    double& scale = horizontal ? scrollScaleX_ : scrollScaleY_;
    // Content pixels per bar unit, for a bar that always runs from 0 to 65535. With a client of
    // 400 and a largest origin of 1600 this is 1999 / 65536, about 0.0305, and a page of 400
    // pixels becomes 13114 units. BarToView multiplies by the same scale to get back.
    scale = (clientSize + maxOrigin - 1) / 65536.0;
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = 65535;
    info.nPage = static_cast<std::uint32_t>(std::max(RoundToInt(clientSize / scale), 1));
    info.nPos = RoundToInt(position / scale);
    if (!shown) {
        shown = true;
        if (horizontal)
            setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        else
            setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    SetScrollInfoEx(this, bar, info, false, flatScrollBars_);
    if (QScrollBar* scrollBar = ScrollBarOf(this, bar)) {
        const TPVScrollBarParams& params = horizontal ? HScrollBarParams : VScrollBarParams;
        // A step of -1 stands for the natural one: a thumbnail with its border for a line, the
        // client size for a page. Other values are taken as pixels.
        const int line = params.LineStep == -1 ? (horizontal ? thumbWidth_ + horizBorder_ : thumbHeight_ + vertBorder_)
                                               : params.LineStep;
        const int page = params.PageStep == -1 ? clientSize : params.PageStep;
        // The steps are converted to bar units as well, and at least 1, so a click always moves
        // the bar.
        scrollBar->setSingleStep(std::max(RoundToInt(line / scale), 1));
        scrollBar->setPageStep(std::max(RoundToInt(page / scale), 1));
    }
    EnableScrollBarEx(this, bar, ESB_ENABLE_BOTH, flatScrollBars_);
}

void TPictavoMView::LockPaint()
{
    // Under a paint lock PaintTo draws nothing at all, even after a resize, whereas under an
    // update lock a resized window is at least cleared to the background. Both hold back UpdateEx.
    ++paintLock_;
}

int TPictavoMView::UnlockPaint()
{
    // Only the unlock that brings the count to 0 updates. An unlock too many leaves the count at 0
    // and does nothing.
    if (paintLock_ > 0 && --paintLock_ == 0)
        UpdateEx(true, true);
    return paintLock_;
}

// For callers that refresh the view themselves, like the end of a transition, which calls
// UpdateAfterTransition for it.
int TPictavoMView::UnlockPaintNoRefresh()
{
    if (paintLock_ > 0)
        --paintLock_;
    return paintLock_;
}

void TPictavoMView::LockUpdate()
{
    ++updateLock_;
}

int TPictavoMView::UnlockUpdate()
{
    if (updateLock_ > 0 && --updateLock_ == 0)
        UpdateEx(true, true);
    return updateLock_;
}

int TPictavoMView::UnlockUpdateEx()
{
    if (updateLock_ > 0 && --updateLock_ == 0)
        UpdateEx(true, true);
    return updateLock_;
}

void TPictavoMView::CallBitmapChangeEvents()
{
    // The handlers run first, while the last operation can still be read; then it is cleared so
    // that a later event does not report it again.
    TPVView::CallBitmapChangeEvents();
    lastOperation_ = pvloNone;
}

// ---- Painting ----

void TPictavoMView::PaintTo(QPainter& painter)
{
    const QSize client = viewport()->size();
    if (paintLock_ > 0 || client.isEmpty())
        return;
    // The cells are painted straight into the window, whose own buffer keeps the last frame while an update lock is
    // held; a window resized under the lock starts on the background.
    if (updateLock_ == 0) {
        PaintThumbnails(painter);
        // Counts full paint passes; repaints under an update lock do not add to it.
        ++renderCount_;
        shownFrameSize_ = client;
    } else if (shownFrameSize_ != client) {
        painter.fillRect(QRect(QPoint(0, 0), client), MViewColour(Background()));
        shownFrameSize_ = client;
    }
}

void TPictavoMView::PaintBackground(QPainter& painter, const QRect& client)
{
    if (background_.Style == pvbsSolid) {
        painter.fillRect(client, MViewColour(Background()));
    } else {
        // Other styles are drawn into a 24-bit image first and then copied to the window. If that
        // image cannot be made, this step is left out.
        RasterImage image;
        image.SetBits(24);
        if (image.SetSize(client.width(), client.height())) {
            DrawBackground(image.Canvas(), true, false, background_, Background(), 0, 0, client.width(),
                           client.height(), 0, 0, 0, 0);
            // Ends the canvas's drawing before the pixels are read from the image.
            image.Canvas().FinishDrawing();
            painter.drawImage(client.topLeft(), image.Image());
        }
    }
    // The wallpaper is laid over the background of either kind, so the background shows where the
    // wallpaper does not reach.
    const QImage& wallPaper = background_.WallPaper;
    if (wallPaper.isNull() || wallPaper.width() <= 0 || wallPaper.height() <= 0)
        return;
    switch (background_.WallPaperStyle) {
    case pvwoNormal: painter.drawImage(0, 0, wallPaper); break;
    case pvwoStretch: painter.drawImage(client, wallPaper); break;
    case pvwoTile:
        // The steps cannot be 0, because an empty wallpaper was turned away above; otherwise the
        // loops would not end.
        for (int y = 0; y < client.height(); y += wallPaper.height())
            for (int x = 0; x < client.width(); x += wallPaper.width())
                painter.drawImage(x, y, wallPaper);
        break;
    }
}

void TPictavoMView::PaintThumbnails(QPainter& painter)
{
    const QRect client(0, 0, ClientWidth(), ClientHeight());
    // A plain background under cells that fill themselves is painted only between them: the cells cover the rest.
    const bool cellsFillThemselves = displayMode_ == mdGrid && background_.Style == pvbsSolid &&
                                     background_.WallPaper.isNull() && fillThumbnail_ && !OnBeforeImageDraw &&
                                     !OnBeforeImageDrawEx && GetImageCount() > 0;
    // Where they can, the cells paint the space around them too.
    slotMargins_ = cellsFillThemselves ? CellSlotMargins() : QMargins();
    if (cellsFillThemselves) {
        FillBetweenCells(painter, Grid(), MViewVisibleRange(Grid(), viewX_, viewY_), QPoint(viewX_, viewY_),
                         QSize(ThumbWidth(), ThumbHeight()), slotMargins_, client, MViewColour(Background()));
    } else {
        PaintBackground(painter, client);
    }
    // Kept from the previous pass, to tell below whether the view has just become complete.
    const bool wasAllDisplayed = allDisplayed_;
    bool lackedContent = false;
    bool restart = true;
    int firstVisible = -1;
    int lastVisible = -1;
    // A corrupted image removed during the pass starts it again.
    while (restart) {
        restart = false;
        cellOverflowed_ = false;
        allDisplayed_ = true;
        firstVisible = -1;
        lastVisible = -1;
        const int count = GetImageCount();
        if (count == 0)
            break;
        TPVMIndexRange range;
        if (displayMode_ == mdSingle) {
            // In single mode the range is the current frame alone, clamped to the list.
            range.First = range.Last = std::clamp(currentFrame_, 0, count - 1);
        } else {
            range = MViewVisibleRange(Grid(), viewX_, viewY_);
        }
        int drawn = 0;
        for (int index = range.First; index <= range.Last; ++index) {
            // Reports the place in the whole list and not among the visible cells: index 5 of 20
            // gives 25 per cent.
            if (OnDrawProgress && count > 1)
                OnDrawProgress(*this, RoundToInt(static_cast<double>(index) / count * 100), index);
            if (!IsImageVisible(index)) {
                // FillBetweenCells took this place for a cell that covers itself. As the cell is
                // not drawn, its slot is filled here, or old pixels would remain.
                if (cellsFillThemselves) {
                    const TPVMCellPlace cell = MViewCellPlace(Grid(), index);
                    painter.fillRect(
                        QRect(cell.X - viewX_, cell.Y - viewY_, ThumbWidth(), ThumbHeight()).marginsAdded(slotMargins_),
                        MViewColour(Background()));
                }
                continue;
            }
            if (firstVisible < 0)
                firstVisible = index;
            lastVisible = index;
            TPVMImage* record = Record(index);
            bool hasContent = false;
            {
                // Held just for reading the pointers, since drawing or loading under the lock
                // would block the loading threads.
                std::lock_guard guard(lock_);
                hasContent = record->StoredImage || record->CachedThumb;
            }
            if (!hasContent) {
                lackedContent = true;
                // The selected image is not queued but loaded at once. Another one is queued if
                // RequestLoad accepts it, and is otherwise loaded here too.
                const bool queued = index != SelectedImage() && RequestLoad(index, drawn);
                // A queued image counts as not yet decided, so only an image whose direct load
                // failed can be removed as corrupted.
                if (!queued && !LoadImageNow(index) && RemoveCorrupted) {
                    DeleteImageEx(index, false);
                    restart = true;
                    // The cells move up: the pass starts again on the whole background.
                    PaintBackground(painter, client);
                    break;
                }
                // Looked up again, because the direct load or a thread may have supplied the
                // content meanwhile. A cell still empty means the view is not complete, and
                // OnAllDisplayed has to wait.
                std::lock_guard guard(lock_);
                if (!record->StoredImage && !record->CachedThumb)
                    allDisplayed_ = false;
            }
            // The marking is for the grid; a frame in single mode is drawn without it.
            const bool selected = (index == SelectedImage() || (enableMultiSelect_ && IsSelected(index))) &&
                                  visibleSelection_ && displayMode_ == mdGrid;
            DrawThumbnail(painter, index, selected);
            ++drawn;
            // A cell drew beyond itself, where the slots of the cells after it would cover it: the pass is painted
            // again on the whole background, the space between the cells filled first.
            if (cellOverflowed_ && !slotMargins_.isNull()) {
                // With empty margins the condition above cannot hold again, so overflowing cells
                // cause at most one repetition.
                slotMargins_ = QMargins();
                restart = true;
                PaintBackground(painter, client);
                break;
            }
        }
    }
    // The margins hold for this pass only; a cell drawn at another time must not paint the space
    // around it.
    slotMargins_ = QMargins();
    if (firstVisible >= 0)
        FinishPaintPass(firstVisible, lastVisible);
    if (OnDrawProgress && GetImageCount() > 1)
        OnDrawProgress(*this, 100, lastVisible);
    // Raised when the view has become complete or when this pass met a cell without content, so
    // plain repaints of a complete view do not repeat it.
    if (allDisplayed_ && (!wasAllDisplayed || lackedContent) && OnAllDisplayed)
        OnAllDisplayed(*this);
}

// ---- Events ----

void TPictavoMView::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter painter(viewport());
    // While a transition runs, its frame takes the place of the view, and the paint event for
    // handlers is left out.
    if (transitions_ && transitions_->Running()) {
        transitions_->DrawShownFrame(painter);
        return;
    }
    try {
        PaintTo(painter);
    } catch (...) {
        // A failing paint leaves the screen as it was.
    }
    DoAfterEvent(pvaePaint);
}

void TPictavoMView::resizeEvent(QResizeEvent* event)
{
    TPVView::resizeEvent(event);
    // The thumbnails do not depend on the window's size, so they are kept and only the layout is
    // done again.
    UpdateEx(false, false);
}

void TPictavoMView::wheelEvent(QWheelEvent* event)
{
    UserActionScope scope(*this);
    // The vertical movement has priority; a purely horizontal one is used in its place.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta == 0) {
        // Left unhandled, so the parent widget can have the event.
        event->ignore();
        return;
    }
    // A notch of a wheel (120) moves one cell; the finer steps of a touchpad add up to one.
    if ((wheelRemainder_ > 0) != (delta > 0))
        wheelRemainder_ = 0;
    // Three steps of 50 add up to 50, 100 and 150: the third moves one cell and 30 remain.
    // Division toward zero treats the other direction alike, so -150 gives -1 and leaves -30. A
    // change of direction has dropped the old remainder before this.
    wheelRemainder_ += delta;
    const int cells = wheelRemainder_ / 120;
    wheelRemainder_ %= 120;
    if (cells != 0) {
        // A positive delta means up or left, hence the subtraction. The distance is one thumbnail
        // with its border.
        if (gridWidth_ == 0)
            SetViewX(viewX_ - cells * (thumbWidth_ + horizBorder_));
        else
            SetViewY(viewY_ - cells * (thumbHeight_ + vertBorder_));
        RaiseViewChange(0);
    }
    event->accept();
}

int TPictavoMView::BarToView(bool horizontal, int value) const
{
    const QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
    // The bar's end is the content's end, which the scale may miss by a pixel.
    if (value >= bar->maximum())
        return horizontal ? GetMaxViewXY().x() : GetMaxViewXY().y();
    return RoundToInt(value * (horizontal ? scrollScaleX_ : scrollScaleY_));
}

void TPictavoMView::ScrollBarMoved(bool horizontal, int value)
{
    // The view itself is placing the bars, so this is no movement by the user.
    if (settingBars_)
        return;
    UserActionScope scope(*this);
    if (horizontal)
        SetViewX(BarToView(true, value));
    else
        SetViewY(BarToView(false, value));
    RaiseViewChange(0);
}

void TPictavoMView::scrollContentsBy(int dx, int dy)
{
    (void)dx;
    (void)dy;
    // Ignores the calls that come from the view's own changes to the bars in SetViewXY and
    // LayoutScrollBars.
    if (settingBars_)
        return;
    UserActionScope scope(*this);
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // With tracking off a dragged thumb moves the view only when it is let go (sliderReleased).
    const bool hTrack = !h->isSliderDown() || HScrollBarParams.TrackThumb;
    const bool vTrack = !v->isSliderDown() || VScrollBarParams.TrackThumb;
    // Starts from the present position, so a direction whose bar is hidden, or is dragged without
    // tracking, stays where it is.
    int x = viewX_;
    int y = viewY_;
    if (hShown_ && hTrack)
        x = BarToView(true, h->value());
    if (vShown_ && vTrack)
        y = BarToView(false, v->value());
    if (x == viewX_ && y == viewY_)
        return;
    // The members are set directly and not through SetViewXY, which would place the bars again
    // while the user is moving them.
    viewX_ = std::clamp(x, 0, GetMaxViewXY().x());
    viewY_ = std::clamp(y, 0, GetMaxViewXY().y());
    viewport()->update();
    RaiseViewChange(0);
}

void TPictavoMView::focusInEvent(QFocusEvent* event)
{
    TPVView::focusInEvent(event);
    viewport()->update();
}

void TPictavoMView::focusOutEvent(QFocusEvent* event)
{
    TPVView::focusOutEvent(event);
    viewport()->update();
}

// ---- The transition engine's view ----

QSize TPictavoMView::TransitionDrawingSize()
{
    return viewport()->size();
}

void TPictavoMView::LockTransitionPaint()
{
    // Keeps PaintTo from drawing the view while the transition supplies the frames; paintEvent
    // shows those without asking the lock.
    LockPaint();
}

void TPictavoMView::UnlockTransitionPaint(const QImage& lastFrame)
{
    (void)lastFrame;
    // Gives up the lock without a refresh, which UpdateAfterTransition makes separately.
    UnlockPaintNoRefresh();
}

void TPictavoMView::UpdateAfterTransition()
{
    Update();
}

void TPictavoMView::ShowTransitionFrame()
{
    // Only schedules a paint; paintEvent then fetches the current frame from the transition
    // engine.
    viewport()->update();
}

bool TPictavoMView::PaintTransitionBackground(TPVTransitionPicture& frame)
{
    (void)frame;
    // Reports that the view has painted nothing into the frame.
    return false;
}
