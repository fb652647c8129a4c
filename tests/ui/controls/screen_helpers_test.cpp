/*
 * Checks how paths and texts are shortened to a width and how a window is fitted to the screen.
 * The widths are measured from the expected texts with the same font metrics that are passed in,
 * so no pixel count of a font is written down.
 */
#include "tests/ui/support/window_test.h"
#include "ui/controls/screen_helpers.h"

#include <QFontMetrics>

TEST(ScreenHelpers, ShortenPathGivesUpOneFolderAStep)
{
    // The first three rows form a chain in which one result is the next input. A path without a
    // leading slash gets none, and with no folder left to give up the result is empty.
    const struct {
        const char* folder;
        const char* expected;
    } cases[] = {
        {"/home/anna/lists/", "/.../anna/lists/"},
        {"/.../anna/lists/", "/.../lists/"},
        {"/.../lists/", "/.../"},
        {"home/anna/", ".../anna/"},
        {"/", ""},
        {"lists", ""},
    };
    for (const auto& [folder, expected] : cases)
        EXPECT_EQ(ShortenPath(folder), expected) << folder;
}

TEST(ScreenHelpers, APathLosesItsFoldersBeforeItsName)
{
    const QFontMetrics metrics(QFont("DejaVu Sans", 10));
    const QString path = "/home/anna/lists/members.csv";
    const auto fitting = [&](const QString& text) { return metrics.horizontalAdvance(text); };
    const struct {
        int width;
        QString expected;
    } cases[] = {
        {fitting(path), path},
        {fitting(path) - 1, "/.../anna/lists/members.csv"},
        {fitting("/.../lists/members.csv"), "/.../lists/members.csv"},
        {fitting("/.../members.csv"), "/.../members.csv"},
        {fitting("/.../members.csv") - 1, ".../members.csv"},
        {fitting("members.csv"), "members.csv"},
    };
    for (const auto& [width, expected] : cases)
        EXPECT_EQ(EllipsisPathForCanvas(metrics, path, 0, {}, width), expected) << width;

    // The width covers the prefix, the 5 and just part of the name, so even the name is cut. The
    // result comes without the prefix, and chopped(3) removes the dots to compare the rest with
    // the path.
    const QString cut = EllipsisPathForCanvas(metrics, path, 5, "Folder: ", fitting("Folder: members") + 5);
    EXPECT_TRUE(cut.endsWith("...") && path.contains(cut.chopped(3))) << cut;
}

TEST(ScreenHelpers, AnEllipsisTakesNoCommaOrBlankBeforeIt)
{
    const QFontMetrics metrics(QFont("DejaVu Sans", 10));
    EXPECT_EQ(EllipsisToWidth(metrics, "Anna, Bob", 1000), "Anna, Bob");
    // "Anna, ..." would fit exactly, yet the comma and the blank are dropped.
    EXPECT_EQ(EllipsisToWidth(metrics, "Anna, Bob", metrics.horizontalAdvance("Anna, ...")), "Anna...");
}

TEST(ScreenHelpers, AWindowLargerThanTheScreenFillsItsWorkArea)
{
    QWidget window;
    window.resize(5000, 5000);
    FitFormToWorkArea(window);
    EXPECT_EQ(window.frameGeometry(), DesktopWorkArea());

    // A window that fits is centred instead.
    window.resize(200, 100);
    FitFormToWorkArea(window);
    EXPECT_EQ(window.frameGeometry().center(), DesktopWorkArea().center());
}
