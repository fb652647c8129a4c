#include "foundation/file_filters.h"
#include "tests/support/printers.h"

#include <gmock/gmock.h>

TEST(FileFilters, SplitsLabelsFromTheirMasks)
{
    const QList<FileFilter> filters = ParseFileFilter("Text files|*.txt; *.csv|All files|*.*|Dangling");
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0].Label, "Text files");
    EXPECT_EQ(filters[0].Masks, QStringList({"*.txt", "*.csv"}));
    EXPECT_EQ(filters[1].Masks, QStringList({"*.*"}));
    EXPECT_TRUE(ParseFileFilter("").isEmpty());
}

TEST(FileFilters, SavingTakesTheExtensionOfTheChosenFilter)
{
    const struct {
        const char* name;
        QStringList masks;
        const char* expected;
    } cases[] = {
        {"/home/u/report", {"*.html"}, "/home/u/report.html"},
        {"/home/u/report.txt", {"*.html", "*.htm"}, "/home/u/report.html"},
        {"/home/u/report.html", {"*.html"}, "/home/u/report.html"},
        {"/home/u/my.list/report", {"*.csv"}, "/home/u/my.list/report.csv"},
        {"/home/u/.hidden", {"*.txt"}, "/home/u/.hidden.txt"},
        {"/home/u/report.txt", {"*.*"}, "/home/u/report.txt"},
        {"/home/u/report.txt", {"report*"}, "/home/u/report.txt"},
        {"/home/u/report", {"data.csv"}, "/home/u/report"},
        {"", {"*.html"}, ""},
    };
    for (const auto& [name, masks, expected] : cases)
        EXPECT_EQ(ForceFilterExtension(name, {.Label = "x", .Masks = masks}), expected)
            << name << " " << masks.join(';');
}
