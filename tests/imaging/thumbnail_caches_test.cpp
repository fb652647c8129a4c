// The multi-image view's icon cache, the fitting of a stored image into its cell, and the drawn thumbnails.
#include "imaging/bitmap.h"
#include "imaging/picture_codecs.h"
#include "imaging/thumbnail_caches.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>

namespace {

/// A square icon of one grey.
class Icon : public TPVBitmap {
public:
    // Fills row by row, 3 bytes to a pixel, so a 32-pixel row sets 96 bytes and leaves any padding
    // after them alone.
    Icon(int width, std::uint8_t shade) : TPVBitmap(width, width, pv24RGB)
    {
        for (int y = 0; y < width; ++y)
            std::memset(Scanline(y), shade, static_cast<std::size_t>(width) * 3);
    }
};

TEST(MViewIconCache, KeysByExtensionPurposeAndFolder)
{
    struct Case {
        int Purpose;
        const char* Name;
        bool Folder;
        const char* Key;
    };
    const Case cases[] = {
        {kIconWhileLoading, "/photos/a.JPG", false, ".JPG~F"},
        {kIconFailedToLoad, "/photos/b.jpg", false, ".jpg~I"},
        {kIconFailedToLoad, "/photos/2024", true, "~FOLDER~I"},
        {kIconWhileLoading, "/photos/README", false, ""},
        {kIconWhileLoading, "/photos.d/README", false, ""},
        {kIconWhileLoading, "/photos/archive.tar.gz", false, ".gz~F"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPVCachedIconList::MakeKey(c.Purpose, QString::fromUtf8(c.Name), c.Folder), QString::fromUtf8(c.Key))
            << c.Name;
}

TEST(MViewIconCache, FindsSharesCopiesAndKeepsTheMostRecent)
{
    TPVMSoftShadow shadow;
    TPVCachedIconList cache(shadow, 2);
    Icon a(32, 10), b(32, 20), c(32, 30);
    cache.Add(a, kIconWhileLoading, false, "x.jpg");
    cache.Add(b, kIconWhileLoading, false, "x.png");
    // The newest entry stands first, so x.png is at 0 and x.jpg at 1.
    EXPECT_EQ(cache.IndexOf(".PNG~F"), 0) << "case does not matter";
    EXPECT_EQ(cache.IndexOf(".jpg~f"), 1);
    TPVBitmap* shared = nullptr;
    // With the third argument false the call points `shared` at a bitmap; with true, as further
    // down, it fills the caller's own bitmap and leaves the pointer as it was.
    ASSERT_TRUE(cache.Retrieve(kIconWhileLoading, "other.JPG", false, shared, false));
    EXPECT_EQ(shared->GetPixel24(0, 0).b, 10);
    EXPECT_EQ(cache.IndexOf(".jpg~F"), 0) << "moved to the front";
    // The order is now jpg, png. A third entry exceeds the limit of 2, so png, at the back, makes
    // room.
    cache.Add(c, kIconWhileLoading, false, "x.gif");
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.IndexOf(".png~F"), -1) << "the least recent went";
    Icon d(32, 99);
    // y.gif has the same key as x.gif, so this Add must not replace the stored grey 30 with 99.
    cache.Add(d, kIconWhileLoading, false, "y.gif");
    TPVBitmap copy;
    TPVBitmap* target = &copy;
    ASSERT_TRUE(cache.Retrieve(kIconWhileLoading, "z.gif", true, target, false));
    EXPECT_EQ(copy.GetPixel24(0, 0).b, 30) << "a key already kept keeps its bitmap";
    EXPECT_EQ(target, &copy);
    EXPECT_FALSE(cache.Retrieve(kIconFailedToLoad, "z.gif", true, target, false)) << "another purpose";
}

TEST(MViewIconCache, AFileWithoutExtensionOrATinyBitmapIsNeverKept)
{
    TPVMSoftShadow shadow;
    TPVCachedIconList cache(shadow, 50);
    Icon icon(32, 1), tiny(1, 1);
    cache.Add(icon, kIconWhileLoading, false, "/photos/README");
    cache.Add(tiny, kIconWhileLoading, false, "/photos/a.jpg");
    EXPECT_EQ(cache.Count(), 0);
    TPVBitmap* found = nullptr;
    // The name maps to the empty key, and a lookup by it has to miss as well.
    EXPECT_FALSE(cache.Retrieve(kIconWhileLoading, "/photos/README", false, found, false));
}

TEST(MViewIconCache, AChangedShadowEmptiesItAtTheNextLookup)
{
    // The list has to follow this very object: the settings changed below are changed after the
    // list was built.
    TPVMSoftShadow shadow;
    // A limit of 0 does not mean room for nothing, as both entries added next are kept.
    TPVCachedIconList cache(shadow, 0);
    Icon icon(32, 1);
    cache.Add(icon, kIconWhileLoading, true, "");
    cache.Add(icon, kIconFailedToLoad, false, "a.jpg");
    EXPECT_EQ(cache.IndexOf("~FOLDER~F"), 1);
    shadow.Enabled = true;
    EXPECT_EQ(cache.Count(), 2) << "nothing until the next lookup";
    EXPECT_EQ(cache.IndexOf("~FOLDER~F"), -1);
    EXPECT_EQ(cache.Count(), 0);
    cache.Add(icon, kIconWhileLoading, true, "");
    EXPECT_EQ(cache.IndexOf("~FOLDER~F"), 0);
    shadow.Radius = 5;
    EXPECT_EQ(cache.IndexOf("~FOLDER~F"), -1) << "a new radius too";
    shadow.OffsetX = 9;
    cache.Add(icon, kIconWhileLoading, true, "");
    EXPECT_EQ(cache.IndexOf("~FOLDER~F"), 0) << "the offsets do not count";
}

TEST(MViewCellFit, SizesOfImagesAndIcons)
{
    struct Case {
        const char* What;
        int Width, Height, Kind;
        bool Newer;
        TPVMCellFit Fit;
    };
    // The box is 100 by 100. 400x200 shrinks by 4 to 100x50, and 50x300 by 3 to 16.67x100, rounded
    // to 17x100. A doubled small icon keeps 32x32 as its size and only sets the flag. A width of 0
    // gives the default, empty fit.
    const Case cases[] = {
        {"a small image keeps its size", 60, 40, 0, true, {{60, 40}, {60, 40}, false}},
        {"a large one shrinks keeping its aspect", 400, 200, 0, true, {{100, 50}, {100, 50}, false}},
        {"taller than the box", 50, 300, 0, true, {{17, 100}, {17, 100}, false}},
        {"a large icon fills the box", 48, 48, 1, true, {{100, 100}, {100, 100}, false}},
        {"a small icon is doubled", 32, 32, 2, true, {{32, 32}, {32, 32}, true}},
        {"an icon on the older desktops is an image", 48, 48, 1, false, {{48, 48}, {48, 48}, false}},
        {"a substituted image is an image", 48, 48, 3, true, {{48, 48}, {48, 48}, false}},
        {"a picture without pixels", 0, 40, 0, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MViewFitInCell(c.Width, c.Height, 100, 100, c.Kind, c.Newer), c.Fit) << c.What;
}

TEST(MViewDrawnThumbnails, FindsByRecordAndDropsTheLeastRecent)
{
    TPVMDrawnThumbnails drawn(2);
    drawn.Put(1, QImage(4, 4, QImage::Format_RGB32));
    drawn.Put(2, QImage(5, 5, QImage::Format_RGB32));
    // Finding counts as use: record 2 becomes the least recent and is the one dropped when 3 comes
    // in.
    ASSERT_NE(drawn.Find(1), nullptr);
    drawn.Put(3, QImage(6, 6, QImage::Format_RGB32));
    EXPECT_EQ(drawn.Find(2), nullptr);
    EXPECT_EQ(drawn.Find(1)->width(), 4);
    // Putting a record already held replaces its image, unlike the icon list, and the count stays
    // at 2.
    drawn.Put(1, QImage(7, 7, QImage::Format_RGB32));
    EXPECT_EQ(drawn.Find(1)->width(), 7);
    EXPECT_EQ(drawn.Count(), 2);
    drawn.Drop(1);
    EXPECT_EQ(drawn.Find(1), nullptr);

    // One laid over a colour is found only for that colour.
    const std::uint64_t green = MViewOverKey(QColor(0, 255, 0));
    // The colour is part of what is looked up, so neither the plain lookup nor the one for blue
    // may return this image.
    drawn.Put(4, QImage(8, 8, QImage::Format_RGB32), green);
    EXPECT_EQ(drawn.Find(4), nullptr);
    EXPECT_EQ(drawn.Find(4, MViewOverKey(QColor(0, 0, 255))), nullptr);
    ASSERT_NE(drawn.Find(4, green), nullptr);
    EXPECT_EQ(drawn.Find(4, green)->width(), 8);
}

TEST(MViewDrawnThumbnails, AnImageLaidOverAColourIsWhatDrawingItOntoThatColourGives)
{
    for (const double ratio : {1.0, 2.0}) {
        QImage image(6, 4, QImage::Format_ARGB32);
        image.setDevicePixelRatio(ratio);
        // Alpha runs from 0 at the first pixel to 230 at the last (40 * 5 + 10 * 3), so clear and
        // partly clear pixels are both blended.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                image.setPixel(x, y, qRgba(200, 10 * x, 30 * y, 40 * x + 10 * y));
        const QColor colour(20, 120, 220);
        // Drawn pixel for pixel onto the colour.
        QImage onto(image.size(), QImage::Format_RGB32);
        onto.fill(colour);
        QImage pixels = image;
        // With a ratio of 2 the painter would draw the image at half size, and the pixels would no
        // longer match one to one.
        pixels.setDevicePixelRatio(1.0);
        // The temporary painter ends with this statement, so the drawing is complete before `onto`
        // is compared.
        QPainter(&onto).drawImage(0, 0, pixels);
        QImage over = MViewOpaqueOver(image, colour);
        EXPECT_FALSE(over.hasAlphaChannel());
        EXPECT_EQ(over.devicePixelRatio(), ratio);
        over.setDevicePixelRatio(1.0);
        EXPECT_EQ(over.convertToFormat(QImage::Format_RGB32), onto) << ratio;
    }
    const QImage opaque(3, 3, QImage::Format_RGB32);
    // Equal cache keys mean that the same pixel data came back, not an equal copy.
    EXPECT_EQ(MViewOpaqueOver(opaque, Qt::red).cacheKey(), opaque.cacheKey()) << "an opaque one as it is";
}

TEST(MViewBitmapImage, KeepsColoursAndAlpha)
{
    TPVBitmap bitmap(3, 2, pv24RGB);
    bitmap.SetPixel24(1, 1, 0x102030);  // RGB order
    TPVBitmap* alpha = bitmap.GetAlphaChannel();
    alpha->SetPixel8(1, 1, 77);
    alpha->Full = false;
    const QImage image = MViewBitmapImage(bitmap, true, 2.0);
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    EXPECT_EQ(image.pixel(1, 1), qRgba(0x10, 0x20, 0x30, 77));
    // No alpha was set for this pixel, so it must read as opaque.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255);
    // With alpha turned off, the 77 stored at this pixel is ignored.
    EXPECT_EQ(qAlpha(MViewBitmapImage(bitmap, false, 1.0).pixel(1, 1)), 255);

    // A picture made from a translucent image (a theme's icon) keeps its clear pixels.
    QImage translucent(4, 4, QImage::Format_ARGB32);
    translucent.fill(Qt::transparent);
    translucent.setPixel(2, 2, qRgba(255, 0, 0, 255));
    TPVBitmap icon;
    ASSERT_TRUE(ColourImageToBitmap(translucent, icon));
    ASSERT_TRUE(icon.HasAlphaChannel());
    EXPECT_FALSE(icon.AlphaChannel->Full);
    const QImage shown = MViewBitmapImage(icon, true, 1.0);
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    EXPECT_EQ(shown.pixel(2, 2), qRgba(255, 0, 0, 255));
    QImage opaque(4, 4, QImage::Format_ARGB32);
    opaque.fill(Qt::red);
    // The bitmap still holds the translucent picture, so the call must also replace what that left
    // in the alpha channel.
    ASSERT_TRUE(ColourImageToBitmap(opaque, icon));
    EXPECT_TRUE(icon.AlphaChannel->Full) << "an opaque image says so";
}

}  // namespace
