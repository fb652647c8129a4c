// The desktop's icons and thumbnails of files: icons from the program's icon theme, thumbnails from the thumbnail cache
// in the user's cache folder, written here as the desktop's programs write them.
#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/picture_io.h"
#include "imaging/raster_image.h"
#include "imaging/shell_icons.h"
#include "imaging/shell_thumbnails.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Serves both as the file's modification time and as the time written into a matching thumbnail.
// The two must agree to the second, hence a fixed value instead of the current time.
constexpr qint64 kModified = 1700000000;

// The cache folder is the user's; each test gets an empty one.
class ShellThumbnails : public ::testing::Test {
protected:
    // The cache variable is redirected before any thumbnail is written or looked up, so the user's
    // own cache stays out of the tests.
    void SetUp() override
    {
        savedCache_ = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", folder_.filePath("cache").toLocal8Bit());
        // The URIs below are spelt by hand; the folder's own path must need no escaping.
        ASSERT_TRUE(QRegularExpression("^[A-Za-z0-9/._-]+$").match(folder_.path()).hasMatch())
            << folder_.path().toStdString();
        video_ = folder_.filePath("clip one été[1].avi");
        // The thumbnail's file name is a hash of this exact text, so the escaping must agree byte
        // for byte: the space becomes %20, é its two UTF-8 bytes %C3%A9, and the brackets %5B and
        // %5D.
        videoUri_ = "file://" + folder_.path().toUtf8() + "/clip%20one%20%C3%A9t%C3%A9%5B1%5D.avi";
        MakeFile(video_);
    }
    // A variable that was not set has been read as an empty value and comes back as one; the rules
    // for the desktop's base folders treat the two alike.
    void TearDown() override { qputenv("XDG_CACHE_HOME", savedCache_); }

    static void MakeFile(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The data is flushed before the time is set, since a later write to disk would move the
        // modification time on. The content is no picture, so whatever picture a test gets must
        // come from the cache.
        ASSERT_TRUE(file.write("not a picture") > 0 && file.flush());
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(kModified), QFileDevice::FileModificationTime));
    }

    /// A thumbnail under the hash of uri, carrying the given chunks; an empty text leaves its chunk out.
    void WriteThumbnail(const char* size, const QImage& picture, const QByteArray& uri, const QString& named,
                        const QString& modified) const
    {
        const QString folder = folder_.filePath("cache/thumbnails/") + size;
        ASSERT_TRUE(QDir().mkpath(folder));
        // The hash is made from uri while the text inside comes from named. Keeping them apart
        // lets a test store a thumbnail under one file's hash that claims to be of another.
        const QString name = QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + ".png";
        // Each text becomes a tEXt chunk of its own.
        QImage thumbnail = picture;
        if (!named.isEmpty())
            thumbnail.setText("Thumb::URI", named);
        if (!modified.isEmpty())
            thumbnail.setText("Thumb::MTime", modified);
        ASSERT_TRUE(thumbnail.save(folder + '/' + name, "png"));
    }
    // The combination that counts as fresh: hash, name and time all belong to the test's video.
    void WriteOwnThumbnail(const char* size, const QImage& picture) const
    {
        WriteThumbnail(size, picture, videoUri_, videoUri_, QString::number(kModified));
    }

    static QImage Filled(int width, int height, QColor colour)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    }
    // Reads a 24-bit row, three bytes a pixel with blue first, and turns it into Qt's order. The
    // result is opaque, so it compares directly with qRgb values.
    static QRgb PixelAt(RasterImage& image, int x, int y)
    {
        const std::uint8_t* pixel = image.Row(y) + x * 3;
        return qRgb(pixel[2], pixel[1], pixel[0]);
    }

    QTemporaryDir folder_;
    QByteArray savedCache_;
    QString video_;
    QByteArray videoUri_;
};

TEST_F(ShellThumbnails, AFreshThumbnailIsFittedIntoTheBoxIn24BitsOnWhite)
{
    // Left half opaque red, right half transparent.
    QImage picture = Filled(128, 64, Qt::transparent);
    // The painter is a temporary that ends with this statement, so the drawing is complete before
    // the image is saved.
    QPainter(&picture).fillRect(0, 0, 64, 64, Qt::red);
    WriteOwnThumbnail("normal", picture);

    // The smaller of the two scales decides, and it may enlarge. For 128 x 64 in a box of 64 x 64
    // it is 0.5, giving 64 x 32; in 400 x 100 it is 100/64, giving 200 x 100.
    const struct {
        int width, height, wantWidth, wantHeight;
    } cases[] = {{64, 64, 64, 32}, {400, 100, 200, 100}};
    for (const auto& [width, height, wantWidth, wantHeight] : cases) {
        RasterImage image;
        ASSERT_TRUE(GetShellThumbnail(video_, image, width, height)) << width;
        EXPECT_EQ(image.Bits(), 24);
        EXPECT_EQ(image.Width(), wantWidth);
        EXPECT_EQ(image.Height(), wantHeight);
        // Both samples lie close to the outer edges, away from the middle where scaling mixes the
        // red half with the transparent one.
        EXPECT_EQ(PixelAt(image, 2, wantHeight / 2), qRgb(255, 0, 0)) << width;
        EXPECT_EQ(PixelAt(image, wantWidth - 3, wantHeight / 2), qRgb(255, 255, 255)) << width;
    }
}

TEST_F(ShellThumbnails, AStaleForeignOrMissingThumbnailIsNone)
{
    const QByteArray otherUri = "file://" + folder_.path().toUtf8() + "/other.avi";
    const QString own = QString::fromLatin1(videoUri_);
    // Each case spoils a single condition of a fresh thumbnail and leaves the others right, so a
    // failure points to the check concerned.
    const struct {
        const char* what;
        QByteArray hashed;
        QString named;
        QString modified;
        bool removeFile;
    } cases[] = {
        {"file changed since", videoUri_, own, QString::number(kModified + 1), false},
        {"no time", videoUri_, own, "", false},
        {"time not a number", videoUri_, own, "yesterday", false},
        {"made of another file", videoUri_, QString::fromLatin1(otherUri), QString::number(kModified), false},
        {"no name", videoUri_, "", QString::number(kModified), false},
        {"none under the file's hash", otherUri, own, QString::number(kModified), false},
        {"file gone", videoUri_, own, QString::number(kModified), true},
    };
    for (const auto& [what, hashed, named, modified, removeFile] : cases) {
        // The cache is emptied so that a case sees its own thumbnail alone, and MakeFile sets the
        // video's content and time anew.
        QDir(folder_.filePath("cache")).removeRecursively();
        MakeFile(video_);
        WriteThumbnail("large", Filled(256, 256, Qt::blue), hashed, named, modified);
        // Name, hash and time still fit, but without the file there is nothing to compare the time
        // with.
        if (removeFile)
            QFile::remove(video_);
        RasterImage image;
        EXPECT_FALSE(GetShellThumbnail(video_, image, 64, 64)) << what;
        // A refusal must leave the image empty, not with a thumbnail that was loaded first and
        // rejected later.
        EXPECT_EQ(image.Width(), 0) << what;
    }
    RasterImage image;
    EXPECT_FALSE(GetShellThumbnail(video_, image, 0, 64));
}

TEST_F(ShellThumbnails, TheSmallestFolderThatCoversTheBoxComesFirst)
{
    WriteOwnThumbnail("normal", Filled(128, 128, Qt::green));
    WriteOwnThumbnail("large", Filled(256, 256, Qt::blue));
    // The time 1 does not match the file, so this largest thumbnail is stale and has to be passed
    // over.
    WriteThumbnail("x-large", Filled(512, 512, Qt::red), videoUri_, QString::fromLatin1(videoUri_), "1");
    // A side of 128 is still covered by the green 128-pixel thumbnail, and 200 needs the blue one
    // of 256. For 600 nothing is large enough and the red one is stale, so the blue one is
    // enlarged.
    const struct {
        int side;
        QRgb colour;
    } cases[] = {{100, qRgb(0, 255, 0)}, {128, qRgb(0, 255, 0)}, {200, qRgb(0, 0, 255)}, {600, qRgb(0, 0, 255)}};
    for (const auto& [side, colour] : cases) {
        RasterImage image;
        ASSERT_TRUE(GetShellThumbnail(video_, image, side, side)) << side;
        EXPECT_EQ(image.Width(), side);
        EXPECT_EQ(PixelAt(image, side / 2, side / 2), colour) << side;
    }
}

TEST_F(ShellThumbnails, TheComponentLoadsOnlyThumbnailsTenPixelsWideOrMore)
{
    WriteOwnThumbnail("normal", Filled(100, 100, Qt::green));
    TPVBitmap picture;
    ASSERT_TRUE(picture.Allocate(4, 4, pv24RGB));
    // The bitmap starts with an alpha channel so that the later check can show that loading drops
    // it.
    ASSERT_TRUE(picture.GetAlphaChannel());
    auto io = TPictavoIO::CreateForBitmap(picture);

    // The square thumbnail shrinks to 10 x 10 in this box, which just meets the minimum width.
    ASSERT_TRUE(io->LoadShellThumbnail(video_, 10, 40));
    EXPECT_FALSE(io->Aborting());
    EXPECT_EQ(picture.GetWidth(), 10);
    EXPECT_EQ(picture.GetHeight(), 10);
    EXPECT_EQ(picture.GetPixelFormat(), pv24RGB);
    EXPECT_FALSE(picture.HasAlphaChannel());
    EXPECT_EQ(picture.GetPixelAsRGB(5, 5).g, 255);
    EXPECT_EQ(io->Params.FileName, video_);
    EXPECT_EQ(io->Params.FileType, kFileTypeAVI);
    EXPECT_EQ(io->Params.Width, 10);

    io->Params.FileName.clear();
    // One pixel less gives a width of 9 and a refusal. The bitmap keeps its earlier 10 pixels, but
    // the file name in Params is set all the same.
    EXPECT_FALSE(io->LoadShellThumbnail(video_, 9, 40));
    EXPECT_TRUE(io->Aborting());
    EXPECT_EQ(picture.GetWidth(), 10);
    EXPECT_EQ(io->Params.FileName, video_);

    const QString png = folder_.filePath("picture.png");
    // The file holds plain text and has no thumbnail, so the load fails; the type reported below
    // can follow from the name alone.
    MakeFile(png);
    EXPECT_FALSE(io->LoadShellThumbnail(png, 64, 64));
    EXPECT_TRUE(io->Aborting());
    EXPECT_EQ(io->Params.FileType, kFileTypePNG);

    // At once, also in asynchronous mode, with no finish event: its caller knows when it is done.
    int finished = 0;
    io->OnFinishWork = [&finished](TPictavoIO*) { ++finished; };
    io->SetAsynchronous(true);
    ASSERT_TRUE(io->LoadShellThumbnail(video_, 20, 20));
    EXPECT_EQ(picture.GetWidth(), 20);
    EXPECT_EQ(finished, 0);
    // With no bitmap attached there is nowhere to load to, and the call reports failure through
    // both its result and Aborting.
    io->SetBitmapDirect(nullptr);
    EXPECT_FALSE(io->LoadShellThumbnail(video_, 20, 20));
    EXPECT_TRUE(io->Aborting());
}

// The icon theme is set up as the program sets it up at start-up, and put back afterwards.
class ShellIcons : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Search paths and theme name are settings of the whole process, so both are kept for
        // TearDown to put back.
        savedPaths_ = QIcon::themeSearchPaths();
        savedTheme_ = QIcon::themeName();
        QStringList paths = savedPaths_;
        // Folders found in the data locations go behind the paths already set, and those present
        // are skipped, so existing paths keep their precedence.
        for (const QString& found :
             QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons", QStandardPaths::LocateDirectory))
            if (!paths.contains(found))
                paths.append(found);
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName("breeze");
        MakeFile("notes.txt", "Some words.\n");
        // An empty file has no content to recognise, which leaves its name as the sign of its
        // kind.
        MakeFile("picture.png", "");
        ASSERT_TRUE(QDir(folder_.path()).mkdir("folder"));
    }
    void TearDown() override
    {
        QIcon::setThemeSearchPaths(savedPaths_);
        QIcon::setThemeName(savedTheme_);
    }

    void MakeFile(const QString& name, const QByteArray& content) const
    {
        QFile file(folder_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    /// The pixels of a picture and its alpha channel, for comparing two icons.
    static QByteArray Pixels(TPVBitmap& bitmap)
    {
        // Rows are taken one at a time and cut to the pixels' own bytes, three for colour and one
        // for alpha, so that any padding at a row's end stays out of the comparison. The bitmap
        // must be 24-bit and have an alpha channel.
        QByteArray bytes;
        for (int y = 0; y < bitmap.GetHeight(); ++y) {
            bytes.append(reinterpret_cast<const char*>(bitmap.Scanline(y)), bitmap.GetWidth() * 3);
            bytes.append(reinterpret_cast<const char*>(bitmap.AlphaChannel->Scanline(y)), bitmap.GetWidth());
        }
        return bytes;
    }

    QTemporaryDir folder_;
    QStringList savedPaths_;
    QString savedTheme_;
};

TEST_F(ShellIcons, EveryKindGetsItsOwnIconWithTransparency)
{
    // The last two names have no file behind them, yet an icon is expected for them too.
    const QString names[] = {"notes.txt", "picture.png", "folder", "missing clip.avi", "no extension"};
    for (const auto& [routine, side] : {std::pair{&GetShellIcon, 32}, std::pair{&GetJumboShellIcon, 256}}) {
        // Starts anew for each routine, so icons are compared among those of the same size.
        QList<QByteArray> seen;
        for (const QString& name : names) {
            TPVBitmap icon;
            ASSERT_TRUE(routine(folder_.filePath(name), icon)) << name.toStdString();
            EXPECT_EQ(icon.GetWidth(), side);
            EXPECT_EQ(icon.GetHeight(), side);
            EXPECT_EQ(icon.GetPixelFormat(), pv24RGB);
            ASSERT_TRUE(icon.HasAlphaChannel()) << name.toStdString();
            int clear = 0;
            int solid = 0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    clear += icon.GetAlphaPixel(x, y) == 0;
                    solid += icon.GetAlphaPixel(x, y) == 255;
                }
            EXPECT_GT(clear, 0) << name.toStdString();
            // At least a tenth of the area must be fully opaque: more than 102 pixels of a
            // 32-pixel icon and more than 6553 of a 256-pixel one. An almost empty picture would
            // fail here.
            EXPECT_GT(solid, side * side / 10) << name.toStdString();
            const QByteArray pixels = Pixels(icon);
            EXPECT_FALSE(seen.contains(pixels)) << name.toStdString() << " looks like an earlier kind";
            seen.append(pixels);
        }
    }
}

TEST_F(ShellIcons, ASmallIconIsCentredAndAKindWithoutIconEmptiesTheBitmap)
{
    // A theme of one 16-pixel icon, for plain text.
    QTemporaryDir themes;
    const QString theme = themes.filePath("small");
    ASSERT_TRUE(QDir().mkpath(theme + "/16x16/mimetypes"));
    QFile index(theme + "/index.theme");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // The index lists a single folder of fixed 16-pixel icons, so the theme has nothing to offer
    // for a PNG picture.
    index.write("[Icon Theme]\nName=small\nDirectories=16x16/mimetypes\n\n"
                "[16x16/mimetypes]\nSize=16\nType=Fixed\n");
    // Closing writes out the buffered text; the theme is read from disk only after that.
    index.close();
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(theme + "/16x16/mimetypes/text-plain.png"));
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName("small");

    for (const auto& routine : {&GetShellIcon, &GetJumboShellIcon}) {
        TPVBitmap icon;
        ASSERT_TRUE(routine(folder_.filePath("notes.txt"), icon));
        // Both routines give a canvas of 32 here, the jumbo one as well, since the theme has
        // nothing larger than 16 pixels.
        ASSERT_EQ(icon.GetWidth(), 32);
        ASSERT_TRUE(icon.HasAlphaChannel());
        // The margin is (32 - 16) / 2 = 8, so the icon covers 8 to 23 in both directions, and the
        // four samples lie just inside and just outside its corners.
        EXPECT_EQ(icon.GetAlphaPixel(7, 7), 0);
        EXPECT_EQ(icon.GetAlphaPixel(8, 8), 255);
        EXPECT_EQ(icon.GetAlphaPixel(23, 23), 255);
        EXPECT_EQ(icon.GetAlphaPixel(24, 24), 0);
        EXPECT_EQ(icon.GetPixelAsRGB(16, 16).r, 255);

        // The bitmap still holds the icon from before, so being empty afterwards shows that the
        // failed call cleared it.
        EXPECT_FALSE(routine(folder_.filePath("picture.png"), icon));
        EXPECT_TRUE(icon.IsEmpty());
    }
}

}  // namespace
