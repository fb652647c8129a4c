#pragma once

#include "imaging/colour_helpers.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

// The clip-art picker's thumbnails: a ring of a fixed number of slots, each a key and a picture. A store writes the
// slot at the cursor and moves the cursor on, so the cache keeps the most recent distinct thumbnails and overwrites
// the oldest first. A key names a file and the colour it was drawn on, so that one picture drawn on a selected and on
// an unselected row is cached twice. Keys keep their case: two files whose names differ only in case are two files.
//
// The slots are made on the first store; before that every look-up finds nothing. A slot whose store failed, or that
// was never written, holds the key "nil" and is never found.
class TVtImageThumbnailCache {
public:
    explicit TVtImageThumbnailCache(int capacity);

    static constexpr const char* kEmptyKey = "nil";

    int Capacity() const { return capacity_; }
    /// The slot that holds the key, or -1 (always before the first store).
    int FindThumbnail(const QString& key) const;
    /// Copies the cached picture into bitmap; false, with bitmap unchanged, when the key is not cached.
    bool GetThumbnail(QImage& bitmap, const QString& key) const;
    /// Stores a copy of the picture under the key, unless the key is cached already. A null picture is a failed copy:
    /// the slot at the cursor is emptied and the cursor stays.
    void StoreThumbnail(const QImage& bitmap, const QString& key);

    /// The slot's key ("nil" for an empty one) and the next slot to write, -1 before the slots exist.
    QString SlotKey(int slot) const;
    int Cursor() const { return cursor_; }
    bool Allocated() const { return allocated_; }

private:
    void Allocate();
    void EmptySlot(int slot);

    int capacity_;
    QStringList keys_;
    std::vector<QImage> bitmaps_;
    QHash<QString, int> slotOfKey_;
    int cursor_ = -1;
    bool allocated_ = false;
};

/// The cache key of a picture drawn on a colour: the path, then the colour's stored form ("clWhite", "$00F0E0D0").
QString ClipArtCacheKey(const QString& fileName, const QColor& background);

/// The clip-art list's thumbnail of a picture file: kClipArtThumbWidth x kClipArtThumbHeight pixels (times scale) on
/// the background colour. A metafile is drawn at that size; another picture is resampled to that height, its width
/// following its proportions, and placed at the top, centred across (a wide one is cut at both sides). Transparent
/// parts show the background. A null picture when the file cannot be read, or when this process holds it open (it may
/// be an open list's database, whose locks a close of ours would drop).
inline constexpr int kClipArtThumbWidth = 36;
inline constexpr int kClipArtThumbHeight = 30;
QImage MakeClipArtThumbnail(const QString& fileName, const QColor& background, int scale = 1);
