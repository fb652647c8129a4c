/*
 * Checks that starts and ends of the library are counted: the first LibraryStaticInit runs the
 * units' routines, later ones only raise the count, and the LibraryStaticFinal that brings it back
 * to zero runs the closing routines. A trace callback receives each routine's name, so the tests
 * can compare the order or count the calls. The count can outlive a single test, so the fixture
 * requires zero before each one and brings it back there afterwards.
 */
#include "imaging/clipboard_formats.h"
#include "imaging/global_settings.h"
#include "imaging/language_words.h"
#include "imaging/library_startup.h"
#include "tests/imaging/support/library_context_test.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using Trace = std::vector<std::string>;

// Keeps a reference to the trace, so the vector has to outlive the callback.
LibraryStartupTrace Recorder(Trace& trace)
{
    return [&trace](const char* routine) { trace.emplace_back(routine); };
}

class LibraryStartup : public LibraryContextTest {
protected:
    void SetUp() override { ASSERT_EQ(LibraryStartupCount(), 0); }
    void TearDown() override
    {
        // A failed test can leave several starts open, and each final takes back one.
        while (LibraryStartupCount() > 0)
            LibraryStaticFinal();
    }
};

TEST_F(LibraryStartup, RunsEveryUnitsRoutinesInTheirOrderOnceForTheOutermostPair)
{
    Trace startup;
    LibraryStaticInit(Recorder(startup));
    EXPECT_EQ(startup, (Trace{"CanvasStaticInit", "DefinitionsStaticInit", "UtilsUnitInit", "PictavoVectInit",
                              "IOStaticInit", "PictavoProcStaticInit", "ResetXorPen", "CodeTreesStaticInit",
                              "RegisterTextMemoFormat", "PresetImagesStaticInit", "LoadGestureFunctions"}));

    // What the units set up is there: the pen that inverts, three clipboard formats, the words.
    TPVPictavoGlobalSettings& settings = GetGlobalSettings();
    ASSERT_TRUE(settings.PixelGridPen);
    EXPECT_EQ(settings.PixelGridPen->Mode, pmNot);
    EXPECT_EQ(settings.PixelGridPen->Style, psSolid);
    EXPECT_EQ(settings.PixelGridPen->Width, 1);
    EXPECT_EQ(ClipboardFormatName(settings.VectorClipboardFormat), "PICTAVO VECT");
    EXPECT_EQ(ClipboardFormatName(settings.TextMemoClipboardFormat), "PICTAVO TEXTMEMO");
    EXPECT_EQ(ClipboardFormatName(settings.RawClipboardFormat), "PICTAVO RAW FORMAT");
    // Registering a name again in other letter case gives the number it already has.
    EXPECT_EQ(RegisterClipboardFormat("pictavo textmemo"), settings.TextMemoClipboardFormat);
    EXPECT_FALSE(LanguageWords()[kLanguageEnglish][0].isEmpty());

    // A second start only counts, and the final that matches it leaves the library up.
    Trace inner;
    LibraryStaticInit(Recorder(inner));
    // 30 differs from the default of 21, so it shows whether the settings are kept by the inner
    // final and dropped by the outer one.
    settings.GreyWeightRed = 30;
    GetDefaultFont();
    LibraryStaticFinal(Recorder(inner));
    EXPECT_TRUE(inner.empty());
    EXPECT_EQ(LibraryStartupCount(), 1);
    EXPECT_EQ(&GetGlobalSettings(), &settings);
    EXPECT_EQ(settings.GreyWeightRed, 30);
    EXPECT_TRUE(settings.PixelGridPen);

    Trace shutdown;
    // Undoes the start in reverse order and frees the settings last, so the reference taken above
    // must not be used from here on.
    LibraryStaticFinal(Recorder(shutdown));
    EXPECT_EQ(shutdown,
              (Trace{"UnloadGestureFunctions", "PresetImagesStaticFinal", "CodeTreesStaticFinal", "FreeXorPen",
                     "PictavoProcStaticDone", "IOStaticFinal", "PictavoVectDone", "Jpeg2000StaticFinal",
                     "UtilsUnitFinal", "DefinitionsStaticFinal", "CanvasStaticFinal", "UnloadSecondVisionPlugin",
                     "UnloadVisionPlugin", "UnloadMiscPlugins", "FreeGlobalSettings"}));
    EXPECT_EQ(LibraryStartupCount(), 0);
    // The settings went last, with what they held: the next use starts from the defaults.
    const TPVPictavoGlobalSettings& fresh = GetGlobalSettings();
    EXPECT_EQ(fresh.GreyWeightRed, 21);
    EXPECT_FALSE(fresh.PixelGridPen);
    EXPECT_FALSE(fresh.DefaultFont);
    EXPECT_EQ(fresh.TextMemoClipboardFormat, 0u);

    // A final with nothing started does nothing, and the next start runs the whole sequence again.
    Trace extra;
    LibraryStaticFinal(Recorder(extra));
    EXPECT_TRUE(extra.empty());
    EXPECT_EQ(LibraryStartupCount(), 0);
    LibraryStaticInit(Recorder(extra));
    EXPECT_EQ(extra.size(), startup.size());
    EXPECT_EQ(LibraryStartupCount(), 1);
}

TEST_F(LibraryStartup, ConcurrentStartsAndEndsRunTheRoutinesOnce)
{
    constexpr int kThreads = 8;
    std::atomic<int> routines{0};
    const LibraryStartupTrace count = [&routines](const char*) { ++routines; };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] { LibraryStaticInit(count); });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(LibraryStartupCount(), kThreads);
    // Eight starts that each ran the sequence would give 88 calls. The joins above make sure that
    // all of them have returned before the count is read.
    EXPECT_EQ(routines, 11);

    threads.clear();
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] { LibraryStaticFinal(count); });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(LibraryStartupCount(), 0);
    // The closing sequence has 15 routines, four more than the start, and runs only for the final
    // that takes the count from 1 to 0.
    EXPECT_EQ(routines, 11 + 15);
}

TEST_F(LibraryStartup, AScopeHoldsTheLibraryUpForItsLifetime)
{
    {
        const LibraryScope scope;
        EXPECT_EQ(LibraryStartupCount(), 1);
        EXPECT_TRUE(GetGlobalSettings().PixelGridPen);
    }
    EXPECT_EQ(LibraryStartupCount(), 0);
}

}  // namespace
