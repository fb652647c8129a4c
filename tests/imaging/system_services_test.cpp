/*
 * Checks text shortening, gradient fills, version codes, the default font, gestures and the core
 * count. Text and gradients are tried on a small white image whose pixels can be read back, while
 * the version and core tests change a setting and watch the answer follow. Expected widths are
 * measured and expected cores are taken from the system, so they suit the machine that runs the
 * tests.
 */
#include "imaging/global_settings.h"
#include "imaging/processor_cores.h"
#include "imaging/raster_canvas.h"
#include "imaging/raster_image.h"
#include "imaging/system_services.h"
#include "tests/imaging/support/library_context_test.h"

#include <QProcess>

#include <gtest/gtest.h>
#include <sched.h>

#include <set>
#include <thread>
#include <utility>

namespace {

class SystemServices : public LibraryContextTest {
protected:
    void SetUp() override
    {
        // The image needs a size before it can be filled or drawn on.
        ASSERT_TRUE(image.SetSize(60, 40));
        image.Image().fill(Qt::white);
        canvas().Font = QFont("DejaVu Sans");
        canvas().Font.setPixelSize(12);
    }
    RasterCanvas& canvas() { return image.Canvas(); }
    // Measures with the canvas that the shortening is given, so a limit such as Width("abc...")
    // fits that text exactly without pixel counts written here.
    int Width(const QString& text) { return WideTextWidth(canvas(), text); }

    RasterImage image;
};

TEST_F(SystemServices, ShortensTextOneUnitAtATimeAtEitherEnd)
{
    const QString text = "abcdef";
    // A text that fits comes back whole. A limit of 1 still leaves one letter beside the dots, and
    // a mode that is neither start nor end changes nothing.
    const struct {
        std::uint8_t Mode;
        int MaxWidth;
        QString Expected;
    } cases[] = {
        {kEllipsisAtEnd, Width(text), text},
        {kEllipsisAtStart, Width(text), text},
        {kEllipsisAtEnd, Width("abc..."), "abc..."},
        {kEllipsisAtStart, Width("...def"), "...def"},
        {kEllipsisAtEnd, 1, "a..."},
        {kEllipsisAtStart, 1, "...f"},
        {2, 1, text},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitTextWithEllipsis(text, c.Mode, canvas(), c.MaxWidth), c.Expected)
            << int(c.Mode) << " " << c.MaxWidth;
    // A single letter is not given dots even when nothing fits, and an empty text stays empty.
    EXPECT_EQ(FitTextWithEllipsis("W", kEllipsisAtEnd, canvas(), 0), "W");
    EXPECT_EQ(FitTextWithEllipsis("", kEllipsisAtStart, canvas(), 0), "");
    EXPECT_GT(WideTextHeight(canvas(), "Ag"), 0);
    EXPECT_GT(Width("WWW"), Width("W"));
}

TEST_F(SystemServices, GradientRunsFromTheFirstColourTowardsTheSecond)
{
    // An unusual colour and style, so that the checks below can tell whether the fill put the
    // brush back.
    canvas().Brush = {.Color = 0x123456, .Style = bsClear};
    ASSERT_TRUE(
        GradientFillRect({.Left = 10, .Top = 5, .Right = 20, .Bottom = 8}, canvas(), 0x0000FF, 0xFF0000, false));
    // Red (a TColor's low byte) falls from 255 and blue rises from 0, one tenth at each column.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(image.Image().pixel(10 + i, 6) & 0xFFFFFF, qRgb(255 - 255 * i / 10, 0, 255 * i / 10) & 0xFFFFFF) << i;
    // Right and Bottom are exclusive: column 20 and row 8 keep the white background.
    EXPECT_EQ(image.Image().pixel(20, 6) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.Image().pixel(15, 8) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(canvas().Brush.Color, 0x123456u);
    EXPECT_EQ(canvas().Brush.Style, bsClear);

    // The vertical run steps by rows: green is 0, 63, 127 and 191, so the second colour itself is
    // not reached. Both edges of a row must match.
    ASSERT_TRUE(GradientFillRect({.Left = 0, .Top = 20, .Right = 4, .Bottom = 24}, canvas(), 0x000000, 0x00FF00, true));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(image.Image().pixel(0, 20 + i) & 0xFFFFFF, qRgb(0, 255 * i / 4, 0) & 0xFFFFFF) << i;
        EXPECT_EQ(image.Image().pixel(3, 20 + i), image.Image().pixel(0, 20 + i));
    }

    // An image that was never given a size has nothing to fill, and the call must say so.
    RasterImage empty;
    EXPECT_FALSE(GradientFillRect({.Left = 0, .Top = 0, .Right = 4, .Bottom = 4}, empty.Canvas(), 0, 0xFFFFFF, false));
}

TEST_F(SystemServices, VersionCodesFromSevenOnAreTheNewerDesktops)
{
    TPVPictavoGlobalSettings& settings = Settings();
    const std::uint8_t kept = settings.WindowsVersion;
    // The pairs sit on both sides of the boundary between 6 and 7.
    for (const auto& [code, newer] : {std::pair{0, false}, {5, false}, {6, false}, {7, true}, {9, true}, {10, true}}) {
        settings.WindowsVersion = static_cast<std::uint8_t>(code);
        EXPECT_EQ(IsNewerWindowsVersion(), newer) << code;
    }

    // An older desktop keeps the older font even where the newer one is installed.
    settings.WindowsVersion = 5;
    // The font is kept in the settings once chosen; without this reset the changed version would
    // have no effect on it.
    settings.DefaultFont.reset();
    EXPECT_EQ(GetDefaultFont().family(), "Tahoma");
    EXPECT_EQ(GetDefaultFont().pixelSize(), 11);
    // Drops the font chosen for version 5 before the kept version returns.
    settings.DefaultFont.reset();
    settings.WindowsVersion = kept;
}

TEST_F(SystemServices, NoButtonIsDownAndGesturesComeFromTheToolkit)
{
    EXPECT_FALSE(IsMouseButtonDown());
    LoadGestureFunctions();
    EXPECT_TRUE(GesturesAvailable());
    // Unloading must not take the gestures away, so the answer is the same after it.
    UnloadGestureFunctions();
    EXPECT_TRUE(GesturesAvailable());
}

// The system's own listing of processors, their cores and packages is the oracle, over the processors this process may
// use.
TEST_F(SystemServices, CountsPhysicalCoresOfTheProcessorsThisProcessMayUse)
{
    QProcess lscpu;
    // Prints one line for each logical processor, such as "4,0,0" for processor 4 on core 0 of
    // socket 0.
    lscpu.start("lscpu", {"-p=CPU,CORE,SOCKET"});
    if (!lscpu.waitForFinished(10000) || lscpu.exitCode() != 0)
        GTEST_SKIP() << "no processor listing";
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Process id 0 means the caller, so the mask is the one this test runs under.
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    std::set<std::pair<int, int>> cores;
    for (const QByteArray& line : lscpu.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(',');
        // Skips the header lines, the empty piece after the last line break and processors outside
        // the mask. The field count is tested before the first field is used.
        if (line.startsWith('#') || fields.size() != 3 || !CPU_ISSET(fields[0].toInt(), &allowed))
            continue;
        // The set merges processors that share a core: 0,0,0 and 4,0,0 count once. The socket is
        // part of the key because core numbers may repeat between sockets.
        cores.insert({fields[2].toInt(), fields[1].toInt()});
    }
    // Set to -1 so that the count is made afresh; afterwards the setting must hold the result.
    Settings().ProcessorCoreCount = -1;
    EXPECT_EQ(GetProcessorCoreCount(), static_cast<int>(cores.size()));
    EXPECT_LE(GetProcessorCoreCount(), static_cast<int>(std::thread::hardware_concurrency()));
    EXPECT_EQ(Settings().ProcessorCoreCount, static_cast<int>(cores.size()));
}

}  // namespace
