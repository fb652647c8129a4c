#include "imaging/clip_art_cache.h"

#include <QImage>

#include <gmock/gmock.h>

namespace {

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
    EXPECT_EQ(cache.Cursor(), -1);
    EXPECT_EQ(cache.FindThumbnail(QStringLiteral("nil")), -1);
    QImage out = Filled(qRgb(1, 2, 3));
    EXPECT_FALSE(cache.GetThumbnail(out, Key(0)));
    EXPECT_EQ(out.pixel(0, 0), qRgb(1, 2, 3));
}

TEST(ClipArtCache, TheEightyFirstThumbnailOverwritesTheFirstSlot)
{
    TVtImageThumbnailCache cache(80);
    for (int n = 0; n < 80; ++n)
        cache.StoreThumbnail(Filled(qRgb(n, 0, 0)), Key(n));
    EXPECT_EQ(cache.FindThumbnail(Key(0)), 0);
    EXPECT_EQ(cache.FindThumbnail(Key(79)), 79);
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
    EXPECT_EQ(cache.FindThumbnail(Key(0)), 1);
    EXPECT_EQ(cache.FindThumbnail(Key(1)), -1);
}

TEST(ClipArtCache, AKeyAlreadyCachedIsNotStoredAgain)
{
    TVtImageThumbnailCache cache(3);
    cache.StoreThumbnail(Filled(qRgb(10, 0, 0)), Key(1));
    cache.StoreThumbnail(Filled(qRgb(20, 0, 0)), Key(1));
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
    EXPECT_EQ(cache.FindThumbnail(QStringLiteral("/clip/a.png$clWindow")), -1);
    EXPECT_EQ(cache.FindThumbnail(QStringLiteral("/clip/A.png$clWindow")), 0);
}

}  // namespace
