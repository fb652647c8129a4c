/*
 * Drives a thumbnail cache with a fixed number of slots, filled in turn and overwritten from the
 * first slot again, then the function that draws the thumbnails. Plain coloured images show which
 * store a slot's content came from. The cursor tells where the next store goes, and a key of "nil"
 * marks an empty slot.
 */
#include "imaging/clip_art_cache.h"

#include <QImage>
#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace {

// The size equals that of a clip art thumbnail drawn at the default scale.
QImage Filled(QRgb colour)
{
    QImage image(36, 30, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QString Key(int n)
{
    return QStringLiteral("/clip/picture%1.png$00FFFFFF").arg(n);
}

TEST(ClipArtCache, FindsNothingBeforeTheFirstStore)
{
    TVtImageThumbnailCache cache(80);
    EXPECT_FALSE(cache.Allocated());
    // The cursor is -1 until the first store allocates the slots.
    EXPECT_EQ(cache.Cursor(), -1);
    // The mark for an empty slot must not be found as if it were a key.
    EXPECT_EQ(cache.FindThumbnail(QStringLiteral("nil")), -1);
    QImage out = Filled(qRgb(1, 2, 3));
    EXPECT_FALSE(cache.GetThumbnail(out, Key(0)));
    // A miss leaves the caller's image untouched.
    EXPECT_EQ(out.pixel(0, 0), qRgb(1, 2, 3));
}

TEST(ClipArtCache, TheEightyFirstThumbnailOverwritesTheFirstSlot)
{
    TVtImageThumbnailCache cache(80);
    for (int n = 0; n < 80; ++n)
        cache.StoreThumbnail(Filled(qRgb(n, 0, 0)), Key(n));
    EXPECT_EQ(cache.FindThumbnail(Key(0)), 0);
    EXPECT_EQ(cache.FindThumbnail(Key(79)), 79);
    // After 80 stores the cursor stands one past the last slot, 79; the next store wraps it to 0.
    EXPECT_EQ(cache.Cursor(), 80);

    cache.StoreThumbnail(Filled(qRgb(200, 0, 0)), Key(80));
    EXPECT_EQ(cache.FindThumbnail(Key(80)), 0);
    EXPECT_EQ(cache.FindThumbnail(Key(0)), -1);
    EXPECT_EQ(cache.FindThumbnail(Key(1)), 1);
    QImage out;
    ASSERT_TRUE(cache.GetThumbnail(out, Key(80)));
    EXPECT_EQ(out.pixel(5, 5), qRgb(200, 0, 0));

    // Drawing the first picture again stores it anew, in the next slot.
    cache.StoreThumbnail(Filled(qRgb(0, 9, 0)), Key(0));
    // Key 80 took slot 0, so the cursor is at 1 and this store pushes out key 1.
    EXPECT_EQ(cache.FindThumbnail(Key(0)), 1);
    EXPECT_EQ(cache.FindThumbnail(Key(1)), -1);
}

TEST(ClipArtCache, AKeyAlreadyCachedIsNotStoredAgain)
{
    TVtImageThumbnailCache cache(3);
    cache.StoreThumbnail(Filled(qRgb(10, 0, 0)), Key(1));
    cache.StoreThumbnail(Filled(qRgb(20, 0, 0)), Key(1));
    // The second store under the same key neither advances the cursor nor replaces the image, so
    // the first colour comes back.
    EXPECT_EQ(cache.Cursor(), 1);
    QImage out;
    ASSERT_TRUE(cache.GetThumbnail(out, Key(1)));
    EXPECT_EQ(out.pixel(0, 0), qRgb(10, 0, 0));
}

TEST(ClipArtCache, AFailedCopyEmptiesTheSlotAndKeepsTheCursor)
{
    TVtImageThumbnailCache cache(2);
    cache.StoreThumbnail(Filled(qRgb(1, 0, 0)), Key(1));
    cache.StoreThumbnail(Filled(qRgb(2, 0, 0)), Key(2));
    cache.StoreThumbnail(QImage(), Key(3));  // the cursor came round to slot 0
    // The old thumbnail is lost as well: the slot is emptied, not restored. The cursor stays at 0,
    // so the next store uses this slot.
    EXPECT_EQ(cache.SlotKey(0), QStringLiteral("nil"));
    EXPECT_EQ(cache.FindThumbnail(Key(1)), -1);
    EXPECT_EQ(cache.FindThumbnail(Key(3)), -1);
    EXPECT_EQ(cache.FindThumbnail(QStringLiteral("nil")), -1);
    EXPECT_EQ(cache.Cursor(), 0);
}

TEST(ClipArtCache, KeysKeepTheirCase)
{
    TVtImageThumbnailCache cache(4);
    cache.StoreThumbnail(Filled(qRgb(1, 0, 0)), QStringLiteral("/clip/A.png$clWindow"));
    // Keys hold file paths, and names that differ in case can be different files.
    EXPECT_EQ(cache.FindThumbnail(QStringLiteral("/clip/a.png$clWindow")), -1);
    EXPECT_EQ(cache.FindThumbnail(QStringLiteral("/clip/A.png$clWindow")), 0);
}

TEST(ClipArtThumbnail, StandsOnTheRowsColourAsHighAsTheThumbnailAndCentred)
{
    QTemporaryDir folder;
    // A transparent picture with a red square in its middle, twice as wide as high.
    QImage picture(120, 60, QImage::Format_ARGB32);
    // The red square covers x 50 to 69 and y 20 to 39, around the picture's centre at 60, 30,
    // which must land on the thumbnail's centre at 18, 15.
    picture.fill(Qt::transparent);
    for (int y = 20; y < 40; ++y)
        for (int x = 50; x < 70; ++x)
            picture.setPixel(x, y, qRgb(220, 0, 0));
    const QString file = folder.filePath("wide.png");
    ASSERT_TRUE(picture.save(file));

    const QImage thumbnail = MakeClipArtThumbnail(file, QColor(0, 120, 215));
    ASSERT_EQ(thumbnail.size(), QSize(36, 30));
    EXPECT_EQ(thumbnail.pixelColor(0, 0), QColor(0, 120, 215)) << "the transparent part shows the row's colour";
    const QColor middle = thumbnail.pixelColor(18, 15);
    // The limits leave some play for the blending that scaling brings.
    EXPECT_TRUE(middle.red() > 210 && middle.green() < 10 && middle.blue() < 10) << "the middle stays in the middle";
    // The last argument is a scale: 2 doubles 36 x 30 to 72 x 60.
    EXPECT_EQ(MakeClipArtThumbnail(file, Qt::white, 2).size(), QSize(72, 60));
    // The colour is part of the key, so one file drawn on two row colours takes two entries.
    EXPECT_EQ(ClipArtCacheKey(file, Qt::white), file + "clWhite");
    // A file that cannot be read gives a null image, which the cache treats as a failed copy.
    EXPECT_TRUE(MakeClipArtThumbnail(folder.filePath("missing.png"), Qt::white).isNull());
}

}  // namespace
