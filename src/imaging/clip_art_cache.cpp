/*
 * Keeps recently made thumbnails in a ring of slots and makes new ones from picture files.
 * Look-ups go through a hash from key to slot, which has to agree with the slots' own keys, so a
 * slot is emptied through EmptySlot before it is reused. MakeClipArtThumbnail neither reads nor
 * fills the cache: a caller joins the two with ClipArtCacheKey.
 */
#include "imaging/clip_art_cache.h"

#include "foundation/text.h"
#include "imaging/bitmap.h"
#include "imaging/number_helpers.h"
#include "imaging/picture_helpers.h"
#include "imaging/picture_io.h"
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"
#include "platform/file_locks.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>

// A capacity below 1 becomes 1, so the cursor always has a slot to write once the slots exist.
TVtImageThumbnailCache::TVtImageThumbnailCache(int capacity) : capacity_(capacity > 0 ? capacity : 1) {}

int TVtImageThumbnailCache::FindThumbnail(const QString& key) const
{
    if (!allocated_)
        return -1;
    return slotOfKey_.value(key, -1);
}

bool TVtImageThumbnailCache::GetThumbnail(QImage& bitmap, const QString& key) const
{
    const int slot = FindThumbnail(key);
    if (slot < 0)
        return false;
    // The deep copy keeps the caller's drawing away from the cached pixels.
    bitmap = bitmaps_[slot].copy();
    return true;
}

void TVtImageThumbnailCache::StoreThumbnail(const QImage& bitmap, const QString& key)
{
    if (!allocated_)
        Allocate();
    // The cursor wraps on the store after the last slot was written: with 3 slots it stands at 3
    // after three stores, and the fourth goes to slot 0.
    if (cursor_ >= capacity_)
        cursor_ = 0;
    // This test comes before the slot is emptied, so storing a known key evicts nothing. It
    // doesn't make that entry newer either.
    if (slotOfKey_.contains(key))
        return;
    // The old key has to leave the hash before the slot takes another, or a look-up of it would
    // return the wrong picture.
    EmptySlot(cursor_);
    if (bitmap.isNull() || key == QLatin1String(kEmptyKey))
        return;
    bitmaps_[cursor_] = bitmap.copy();
    keys_[cursor_] = key;
    slotOfKey_.insert(key, cursor_);
    ++cursor_;
}

QString TVtImageThumbnailCache::SlotKey(int slot) const
{
    return allocated_ && slot >= 0 && slot < capacity_ ? keys_[slot] : QString::fromLatin1(kEmptyKey);
}

void TVtImageThumbnailCache::Allocate()
{
    keys_.fill(QString::fromLatin1(kEmptyKey), capacity_);
    bitmaps_.assign(capacity_, QImage());
    cursor_ = 0;
    allocated_ = true;
}

// Removes the slot's hash entry while its key is still there to name it.
void TVtImageThumbnailCache::EmptySlot(int slot)
{
    if (keys_[slot] != QLatin1String(kEmptyKey))
        slotOfKey_.remove(keys_[slot]);
    keys_[slot] = QString::fromLatin1(kEmptyKey);
    bitmaps_[slot] = QImage();
}

QString ClipArtCacheKey(const QString& fileName, const QColor& background)
{
    return fileName + ColorToText(background);
}

namespace {

TColor ToTColor(const QColor& colour)
{
    // Red sits in the lowest byte: red 16, green 32, blue 48 gives 0x302010.
    return static_cast<TColor>(colour.red() | colour.green() << 8 | colour.blue() << 16);
}

bool IsMetafileName(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.compare(u"wmf", Qt::CaseInsensitive) == 0 || suffix.compare(u"emf", Qt::CaseInsensitive) == 0;
}

QImage MetafileThumbnail(const QString& fileName, TColor background, int width, int height)
{
    RasterImage bitmap;
    // The 10 x 10 bitmap is a starting surface for the import; the result is brought to the wanted
    // size afterwards.
    SetBitmapSizeAndFill(bitmap, 10, 10, background);
    const std::unique_ptr<TPictavoIO> io = TPictavoIO::CreateForTBitmap(bitmap);
    io->Background = static_cast<int>(background);
    if (!io->ImportMetaFile(fileName, width, height) || io->Aborting() || bitmap.Width() < 1 || bitmap.Height() < 1)
        return {};
    ResampleBitmap(bitmap, width, height, rfTriangle, false);
    // RGB32 has no alpha, so the thumbnail is opaque.
    return bitmap.Image().convertToFormat(QImage::Format_RGB32);
}

QImage PictureThumbnail(const QString& fileName, TColor background, int width, int height)
{
    TPVBitmap picture;
    const std::unique_ptr<TPictavoIO> io = TPictavoIO::CreateForBitmap(picture);
    io->Background = static_cast<int>(background);
    if (!LoadImageFromFile(*io, fileName, width, height, true) || picture.GetWidth() < 1 || picture.GetHeight() < 1)
        return {};
    // What is transparent shows the background; the picture stands as high as the thumbnail, as wide as its
    // proportions give, at the top and centred.
    if (picture.HasAlphaChannel()) {
        // The alpha channel is blended into the background in 24-bit form, so other formats are
        // converted first.
        if (picture.GetPixelFormat() != pv24RGB)
            picture.SetPixelFormat(pv24RGB);
        picture.RemoveAlphaChannel(true, background);
    }
    // A 400 x 300 picture at height 30 is 40 wide and starts at (36 - 40) / 2 = -2, losing 2
    // columns on each side. A very narrow one would round to 0 and is kept 1 wide.
    const int shownWidth =
        std::max(1, static_cast<int>(Round(double(picture.GetWidth()) * height / picture.GetHeight())));
    RasterImage thumbnail;
    if (!thumbnail.SetBits(24))
        return {};
    SetBitmapSizeAndFill(thumbnail, width, height, background);
    picture.DrawToTBitmap(&thumbnail, (width - shownWidth) / 2, 0, shownWidth, height, 0, 0, picture.GetWidth(),
                          picture.GetHeight(), 255, rfFastLinear);
    // Drawing is finished before the image is read from the same raster.
    thumbnail.Canvas().FinishDrawing();
    return thumbnail.Image().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QImage MakeClipArtThumbnail(const QString& fileName, const QColor& background, int scale)
{
    // A scale below 1 counts as 1; scale 2 gives 72 x 60.
    const int factor = scale > 0 ? scale : 1;
    const int width = kClipArtThumbWidth * factor, height = kClipArtThumbHeight * factor;
    // A file this process holds open may be an open list's database: closing a descriptor of ours would drop its
    // locks.
    if (ProcessHasFileOpen(fileName))
        return {};
    const TColor colour = ToTColor(background);
    return IsMetafileName(fileName) ? MetafileThumbnail(fileName, colour, width, height)
                                    : PictureThumbnail(fileName, colour, width, height);
}
