#include "imaging/background_tiles.h"
#include "imaging/clip_art_cache.h"

#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <cstdlib>

namespace {

constexpr TColor kMain = 0xDE8534;  // red 52, green 133, blue 222
constexpr TColor kBack = 0xFFFFFF;

QColor Mean(const QImage& image)
{
    qint64 red = 0, green = 0, blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            red += qRed(pixel), green += qGreen(pixel), blue += qBlue(pixel);
        }
    const qint64 count = qint64(image.width()) * image.height();
    return QColor(int(red / count), int(green / count), int(blue / count));
}

TEST(BackgroundTiles, EveryEffectFillsItsThumbnailWithItsPattern)
{
    for (int style = 0; style < kBackgroundEffectCount; ++style) {
        const QImage thumbnail = MakeBackgroundEffectThumbnail(style, kMain, kBack, 80);
        ASSERT_EQ(thumbnail.size(), QSize(80, 80)) << style;
        bool main = false;
        for (int y = 0; y < 80 && !main; ++y)
            for (int x = 0; x < 80 && !main; ++x)
                main = thumbnail.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_EQ(main, style != 0) << "effect 0 is the plain background colour; " << style;
    }
    EXPECT_TRUE(MakeBackgroundEffectThumbnail(40, kMain, kBack, 80).isNull());
    EXPECT_TRUE(MakeBackgroundEffectThumbnail(-1, kMain, kBack, 80).isNull());
}

TEST(BackgroundTiles, AValueBelowOneTakesTheEffectsDefault)
{
    for (int style = 1; style < kBackgroundEffectCount; ++style) {
        const QImage byDefault = MakeBackgroundTile(style, kMain, kBack, -1, -1, -1);
        EXPECT_EQ(MakeBackgroundTile(style, kMain, kBack, 0, 0, 0), byDefault) << style;
    }
}

TEST(BackgroundTiles, EveryTileWrittenAsJpegLoadsBackAtItsSizeOnePixelTilesIncluded)
{
    QTemporaryDir folder;
    int thin = 0;
    for (int style = 0; style < kBackgroundEffectCount; ++style) {
        const QImage tile = MakeBackgroundTile(style, kMain, kBack, -1, -1, -1);
        ASSERT_FALSE(tile.isNull()) << style;
        thin += tile.width() == 1 || tile.height() == 1;
        const QString file = folder.filePath(QString("Texture%1.jpg").arg(style));
        ASSERT_TRUE(SaveBackgroundTile(tile, file, 90)) << style;
        {
            QFile written(file);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            EXPECT_TRUE(written.read(3) == QByteArray("\xFF\xD8\xFF")) << "a JPEG file: " << style;
        }
        const QImage loaded = LoadBackgroundTile(file);
        ASSERT_EQ(loaded.size(), tile.size()) << style;
        // JPEG keeps the tile's mean colour near enough at quality 90.
        const QColor before = Mean(tile), after = Mean(loaded);
        EXPECT_LT(std::abs(before.red() - after.red()) + std::abs(before.green() - after.green()) +
                      std::abs(before.blue() - after.blue()),
                  24)
            << style;
    }
    EXPECT_GT(thin, 0) << "some patterns are one pixel thick";
    EXPECT_TRUE(LoadBackgroundTile(folder.filePath("missing.jpg")).isNull());
    EXPECT_FALSE(SaveBackgroundTile(QImage(), folder.filePath("none.jpg"), 90));
}

TEST(BackgroundTiles, AFileThisProcessHoldsOpenIsNeverReadAsATileOrAThumbnail)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("held.png");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(file));
    ASSERT_FALSE(LoadBackgroundTile(file).isNull());
    ASSERT_FALSE(MakeClipArtThumbnail(file, Qt::white).isNull());
    // As an open list holds its database: reading it and closing our descriptor would drop the list's locks.
    QFile held(file);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    EXPECT_TRUE(LoadBackgroundTile(file).isNull());
    EXPECT_TRUE(MakeClipArtThumbnail(file, Qt::white).isNull());
}

}  // namespace
