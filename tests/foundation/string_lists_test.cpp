/*
 * Checks the ordering, editing and storing of string lists, mostly through tables of input and
 * expected result. The sort test needs real files, since size and time come from the disk, so it
 * shares a fixture with the load and save test; the others work in memory.
 */
#include "foundation/string_lists.h"
#include "tests/support/program_test.h"

#include <QFile>

TEST(StringLists, ComparesNaturally)
{
    // Digit runs compare by value, so 2 comes before 10. With equal values the run with more zeros
    // comes first, as file007 before file7. A name that goes on with a digit sorts before one that
    // ends there, so file1 precedes file.
    const struct {
        const char16_t* a;
        const char16_t* b;
        int sign;
    } cases[] = {
        {u"file2.txt", u"file10.txt", -1},
        {u"file007", u"file7", -1},
        {u"file1", u"file", -1},
        {u"file", u"file1", 1},
        {u"File", u"fILE", 0},
        {u"", u"", 0},
        {u"1abc", u"abc", -1},
        {u"abc", u"1abc", 1},
        {u"a10b", u"a10c", -1},
        {u"a0", u"a000", 1},
        {u"x99", u"x100", -1},
    };
    for (const auto& [a, b, sign] : cases) {
        const int order = NaturalCompare(a, b);
        EXPECT_EQ((order > 0) - (order < 0), sign) << QString::fromUtf16(a) << " : " << QString::fromUtf16(b);
    }
}

class StringListFiles : public ProgramTest {};

TEST_F(StringListFiles, SortsFileNamesInEveryMode)
{
    // The files are chosen so that the modes disagree: NaturalName looks at the file name alone
    // and gives Y1, z9, z10, while Text compares whole paths and so follows the folders a, b, c.
    const QString small = WriteFile("b/z10.log", "1");
    const QString large = WriteFile("a/z9.TXT", "12345");
    const QString middle = WriteFile("c/Y1.dat", "123");
    for (const auto& [path, day] : {std::pair{small, 3}, {large, 1}, {middle, 2}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime(QDate(2025, 1, day), QTime(0, 0)), QFileDevice::FileModificationTime);
    }
    const QStringList files{small, large, middle};
    const ListCompare byLength = [](const QString& a, const QString& b) { return int(a.size() - b.size()); };

    // Mode 8 sorts as NaturalName. Extension ignores case, as TXT would otherwise come before dat.
    // In Custom mode the paths of large and middle are equally long and keep the order they had in
    // files.
    const struct {
        FileSortMode mode;
        QStringList expected;
    } cases[] = {
        {FileSortMode::NaturalName, {middle, large, small}}, {FileSortMode(8), {middle, large, small}},
        {FileSortMode::Text, {large, small, middle}},        {FileSortMode::Modified, {large, middle, small}},
        {FileSortMode::Extension, {middle, small, large}},   {FileSortMode::Size, {small, middle, large}},
        {FileSortMode::Custom, {large, middle, small}},
    };
    for (const auto& [mode, expected] : cases) {
        QStringList list = files;
        SortFileList(list, mode, false, mode == FileSortMode::Custom ? byLength : ListCompare());
        EXPECT_EQ(list, expected) << int(mode);
        // byLength is passed in every mode to show that the others ignore it. Custom is not
        // checked here: with large and middle tied, descending order need not be the exact
        // reverse.
        SortFileList(list, mode, true, byLength);
        if (mode != FileSortMode::Custom) {
            EXPECT_EQ(list, QStringList(expected.rbegin(), expected.rend())) << int(mode);
        }
    }
}

TEST(StringLists, ShufflesInRandomMode)
{
    QStringList ordered;
    for (int i = 0; i < 200; ++i)
        AddIntToList(ordered, i);
    for (const bool descending : {false, true}) {
        QStringList list = ordered;
        SortFileList(list, FileSortMode::Random, descending);
        // With 200 entries the chance of a shuffle giving back the same order is 1 in 200
        // factorial. The sorted copies below show that nothing was lost or doubled.
        EXPECT_NE(list, ordered);
        list.sort();
        QStringList sorted = ordered;
        sorted.sort();
        EXPECT_EQ(list, sorted);
    }
}

TEST(StringLists, ReadsAndChangesLists)
{
    const QStringList list{"", "a", "", "b"};
    EXPECT_EQ(SafeListItem(list, -1), u"");
    EXPECT_EQ(SafeListItem(list, 4), u"");
    EXPECT_EQ(SafeListItem(list, 1), u"a");
    EXPECT_EQ(ListItemAsInteger({"12", "x"}, 0), 12);
    EXPECT_EQ(ListItemAsInteger({"12", "x"}, 1), -1);
    EXPECT_EQ(ListItemAsInteger({"12", "x"}, 2), -1);
    EXPECT_EQ(ListToDelimited(list, u","), u"a,,b");
    EXPECT_EQ(DelimitedListText({"a b", "c;d", "e"}, u';'), u"\"a b\";\"c;d\";e");
    EXPECT_TRUE(IsListEmpty(nullptr));
    const QStringList none;
    EXPECT_TRUE(IsListEmpty(&none));
    EXPECT_FALSE(IsListEmpty(&list));
    // Just the semicolon, the first character of the separator text, splits here; the comma stays
    // in b,c and the empty piece is dropped.
    EXPECT_EQ(SplitByChar(u";,", u"a;;b,c"), QStringList({"a", "b,c"}));

    QStringList changed{"One", "two", "one", ""};
    EXPECT_FALSE(RemoveFromList(changed, u""));
    EXPECT_TRUE(RemoveFromList(changed, u"ONE"));
    EXPECT_FALSE(RemoveFromList(changed, u"three"));
    EXPECT_EQ(changed, QStringList({"two", "one", ""}));
    RemoveTrailingEmpty(changed);
    EXPECT_EQ(changed, QStringList({"two", "one"}));
    AssignOrClear(changed, &list);
    EXPECT_EQ(changed, list);
    AssignOrClear(changed, nullptr);
    EXPECT_TRUE(changed.isEmpty());
}

TEST(StringLists, KeepsTheNewestFirst)
{
    // With MaxCount 6, f drops out when new comes in. An older copy is replaced whatever its case,
    // as b by B, but a copy before InsertAt stays, like x at index 0. InsertAt 5 in a list of one
    // means the end.
    const struct {
        QStringList list;
        RecentListEntry entry;
        QStringList expected;
    } cases[] = {
        {{"a", "b", "c", "d", "e", "f"}, {.Text = "d", .MaxCount = 6}, {"d", "a", "b", "c", "e", "f"}},
        {{"a", "b", "c", "d", "e", "f"}, {.Text = "new", .MaxCount = 6}, {"new", "a", "b", "c", "d", "e"}},
        {{"a", "b"}, {.Text = "B", .MaxCount = 6}, {"B", "a"}},
        {{"a", "b"}, {.Text = "", .MaxCount = 6}, {"a", "b"}},
        {{"x", "a", "b", "c"}, {.Text = "c", .InsertAt = 1, .Limit = 1}, {"x", "c", "a", "b", "c"}},
        {{"x", "a", "b"}, {.Text = "x", .InsertAt = 1}, {"x", "x", "a", "b"}},
        {{"a"}, {.Text = "b", .InsertAt = 5}, {"a", "b"}},
    };
    for (auto [list, entry, expected] : cases) {
        AddToRecentList(list, entry);
        EXPECT_EQ(list, expected) << entry.Text.toStdString();
    }
}

TEST_F(StringListFiles, LoadsAndSavesLines)
{
    QStringList list{"stale"};
    EXPECT_FALSE(LoadListFromFile(list, Path("missing.txt")));
    EXPECT_TRUE(list.isEmpty());

    const QStringList lines{"one", "", "drei ü"};
    EXPECT_TRUE(SaveListToFile(lines, Path("list.txt")));
    EXPECT_TRUE(LoadListFromFile(list, Path("list.txt")));
    EXPECT_EQ(list, lines);

    // The literal is in two parts because a hex escape takes in every hex digit that follows, and
    // the a would become part of it. The byte order mark must not end up in the first entry, nor
    // the final break make an empty one.
    WriteFile("crlf.txt", "\xEF\xBB\xBF"
                          "a\r\nb\n\r\nc\r\n");
    EXPECT_TRUE(LoadListFromFile(list, Path("crlf.txt")));
    EXPECT_EQ(list, QStringList({"a", "b", "", "c"}));
    EXPECT_FALSE(SaveListToFile(lines, Path("no/such/folder/list.txt")));
}
