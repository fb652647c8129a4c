#include "imaging/bitmap.h"
#include "imaging/file_formats.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/picture_io.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

TEST(GlobalSettings, MadeOnceWithTheScreenAndFreedWithWhatTheyOwn)
{
    const TPVLibraryContext library;
    TPVPictavoGlobalSettings& settings = GetGlobalSettings();
    EXPECT_EQ(&settings, &GetGlobalSettings());
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(settings.ScreenDPIX, std::lround(screen->logicalDotsPerInchX()));
    EXPECT_EQ(settings.ScreenDPIY, std::lround(screen->logicalDotsPerInchY()));
    EXPECT_EQ(settings.ScreenBitsPerPixel, screen->depth());
    EXPECT_TRUE(settings.UseWideAPI);
    EXPECT_FALSE(settings.DefaultFont);

    // The default font is made once and belongs to the settings; a new settings object starts from the defaults.
    QFont& font = GetDefaultFont();
    EXPECT_EQ(&font, &GetDefaultFont());
    EXPECT_EQ(settings.DefaultFont.get(), &font);
    const bool segoe = QFontDatabase::families().contains("Segoe UI", Qt::CaseInsensitive);
    EXPECT_EQ(font.family(), segoe ? "Segoe UI" : "Tahoma");
    EXPECT_EQ(font.pixelSize(), segoe ? 12 : 11);
    EXPECT_FALSE(font.bold() || font.italic());
    settings.EnableColorManagement = false;
    settings.GreyWeightRed = 30;
    FreeGlobalSettings();
    const TPVPictavoGlobalSettings& fresh = GetGlobalSettings();
    EXPECT_TRUE(fresh.EnableColorManagement);
    EXPECT_EQ(fresh.GreyWeightRed, 21);
    EXPECT_FALSE(fresh.DefaultFont);
}

// A context is the current one for its life, from the defaults, and nests; a picture and an input-output component
// keep the context they were made in, and its settings decide where the picture's rows go.
TEST(LibraryContext, IsCurrentForItsLifeAndKeptByThePicturesMadeInIt)
{
    TPVLibraryContext& program = CurrentLibraryContext();
    QTemporaryDir folder;
    QTemporaryDir pictures;
    ASSERT_TRUE(folder.isValid() && pictures.isValid());
    {
        TPVLibraryContext outer;
        EXPECT_EQ(&CurrentLibraryContext(), &outer);
        EXPECT_EQ(&GetGlobalSettings(), &outer.Settings());
        outer.Settings().BitmapMemoryLimit = 0;
        outer.Settings().TemporaryFolder = folder.path() + "/";
        outer.Settings().EnableGIFRead = false;
        TPVBitmap onFile;  // made in the outer context, which sends every row to a file
        TPictavoIO io;
        {
            TPVLibraryContext inner;
            EXPECT_EQ(&GetGlobalSettings(), &inner.Settings());
            EXPECT_EQ(inner.Settings().BitmapMemoryLimit, -1);
            EXPECT_TRUE(inner.Settings().TemporaryFolder.isEmpty());
            EXPECT_NE(FindFileFormatByType(kFileTypeGIF)->ReadFunction, nullptr);

            // The pictures keep the context they were made in, whichever is current when they allocate.
            TPVBitmap inMemory;
            ASSERT_TRUE(inMemory.Allocate(40, 30, pv24RGB));
            EXPECT_EQ(inMemory.Location(), pvMemory);
            ASSERT_TRUE(onFile.Allocate(40, 30, pv24RGB));
            EXPECT_EQ(onFile.Location(), pvFile);
            TPVBitmap outerPicture(outer);
            ASSERT_TRUE(outerPicture.Allocate(4, 3, pv24RGB));
            EXPECT_EQ(outerPicture.Location(), pvFile);
            // Its file goes into the context's folder: where there is none, the rows stay in memory.
            outer.Settings().TemporaryFolder = folder.filePath("missing") + "/";
            TPVBitmap noFolder(outer);
            ASSERT_TRUE(noFolder.Allocate(4, 3, pv24RGB));
            EXPECT_EQ(noFolder.Location(), pvMemory);

            // The component reads its own context's registry: GIF is not read there.
            const QString gif = pictures.filePath("small.gif");
            TPictavoIO writer(inner);
            writer.AttachedBitmap().Allocate(4, 3, pv24RGB);
            ASSERT_TRUE(writer.SaveToFile(gif));
            EXPECT_TRUE(TPictavoIO(inner).LoadFromFile(gif));
            EXPECT_FALSE(io.LoadFromFile(gif));
            EXPECT_FALSE(TPictavoIO::CreateForBitmap(outerPicture)->LoadFromFile(gif)) << "the picture's context";
        }
        EXPECT_EQ(&CurrentLibraryContext(), &outer);
    }
    EXPECT_EQ(&CurrentLibraryContext(), &program);
}

// A routine that works on a picture or for a component reads the settings of the context that the object keeps, not
// those of whichever context is current when it runs: the grey weights of a conversion, the bound of a read.
TEST(LibraryContext, APictureAndAComponentAreWorkedOnWithTheSettingsOfTheirOwnContext)
{
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    TPVLibraryContext outer;
    outer.Settings().GreyWeightRed = 100;
    outer.Settings().GreyWeightGreen = 0;
    outer.Settings().GreyWeightBlue = 0;
    outer.Settings().MaxFilePixels = 10;
    TPVBitmap red;
    ASSERT_TRUE(red.Allocate(1, 1, pv24RGB));
    TPVBitmap alsoRed(red.GetWidth(), red.GetHeight(), pv24RGB);
    TPictavoIO bounded;
    {
        TPVLibraryContext inner;
        const std::uint8_t bgr[3] = {0, 0, 200};
        std::copy(bgr, bgr + 3, red.Scanline(0));
        std::copy(bgr, bgr + 3, alsoRed.Scanline(0));
        red.ChangePixelFormat(pv8g);
        EXPECT_EQ(red.Scanline(0)[0], 200) << "the outer context's weights";
        TPVBitmap innerRed(1, 1, pv24RGB);
        std::copy(bgr, bgr + 3, innerRed.Scanline(0));
        innerRed.ChangePixelFormat(pv8g);
        EXPECT_EQ(innerRed.Scanline(0)[0], 42) << "the inner context's, 21 per cent of red";

        // Twelve pixels are more than the outer context lets a file ask for, and fewer than the inner one.
        const QString png = pictures.filePath("small.png");
        TPictavoIO writer;
        writer.AttachedBitmap().Allocate(4, 3, pv24RGB);
        ASSERT_TRUE(writer.SaveToFile(png));
        EXPECT_TRUE(TPictavoIO().LoadFromFile(png));
        EXPECT_FALSE(bounded.LoadFromFile(png));
        EXPECT_TRUE(bounded.ErrorText().contains("more than the 10 pixels")) << bounded.ErrorText().toStdString();
        EXPECT_FALSE(TPictavoIO::CreateForBitmap(alsoRed)->LoadFromFile(png)) << "the picture's context";
    }
}
