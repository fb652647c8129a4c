#include "foundation/file_names.h"
#include "foundation/files.h"
#include "tests/support/program_test.h"

using FileNamesTest = ProgramTest;

TEST(FileNames, ExtensionsAndMasksIgnoreCase)
{
    const struct {
        const char* name;
        const char* extList;
        bool expected;
    } lists[] = {
        {"/a/page.HTML", "*.htm;*.html", true}, {"/a/page.htm", "*.HTM,*.HTML", true},
        {"/a/page.xhtm", "*.htm", false},       {"/a/page.htm", "*.xhtm", false},
        {"/a/README", "*.txt;.NOTHING", true},  {"/a/README.", "*.txt,.nothing", true},
        {"/a/README", "*.txt", false},          {"/a/any.thing", "*.*", true},
        {"/a.d/README", "*.d", false},          {"/a/.profile", ".NOTHING", true},
    };
    for (const auto& [name, extList, expected] : lists)
        EXPECT_EQ(FileMatchesExtList(name, QString(extList)), expected) << name << " " << extList;

    const struct {
        const char* name;
        const char* mask;
        bool expected;
    } masks[] = {
        {"Report.TXT", "*.txt", true}, {"report.txt", "REPORT.*", true},   {"report.txt", "*.*", true},
        {"report", "*.*", true},       {"rep-01.csv", "rep-??.csv", true}, {"rep-1.csv", "rep-??.csv", false},
        {"a+b.txt", "a+b.*", true},    {"aXb.txt", "a.b.txt", false},      {"report.txt.bak", "*.txt", false},
    };
    for (const auto& [name, mask, expected] : masks)
        EXPECT_EQ(MatchesFileMask(QString(name), QString(mask)), expected) << name << " " << mask;

    EXPECT_TRUE(HasExtension("/a/b.TXT", u"*.txt"));
    EXPECT_TRUE(HasExtension("/a/b.txt", u".TXT"));
    EXPECT_FALSE(HasExtension("/a/b.txt", u".tx"));
    EXPECT_TRUE(IsHtmlFileName("x.Htm"));
    EXPECT_FALSE(IsHtmlFileName("x.mht"));
    EXPECT_TRUE(IsHtmlFileName("x.mht", true));
}

TEST(FileNames, PartsOfANameWithDotsInFolders)
{
    EXPECT_EQ(FileNameNoExt("/srv/list.v2/members.tar.gz"), "members.tar");
    EXPECT_EQ(FileNameNoExt("/srv/list.v2/members"), "members");
    EXPECT_EQ(FileExtension("/srv/list.v2/members"), "");
    EXPECT_EQ(FileExtension("/srv/.hidden"), "");
    EXPECT_EQ(FullPathName("/srv/a/../b/./c.txt"), "/srv/b/c.txt");
    EXPECT_EQ(FullPathName("x.txt"), QDir::currentPath() + "/x.txt");
}

TEST_F(FileNamesTest, BadCharactersAreFoundAndRemoved)
{
    EXPECT_FALSE(HasBadFileNameChars("Members 2025 (old).csv", true));
    EXPECT_TRUE(HasBadFileNameChars("a:b"));
    prompts.Expect("A filename cannot contain any of the following characters:\n\\ / : * ? \" < > |");
    EXPECT_TRUE(HasBadFileNameChars("what?", true));

    EXPECT_EQ(CleanFileName(R"(a\b/c:d*e?f"g<h>i|j'k)"), "abcdefghij'k");
    EXPECT_EQ(CleanFileName("it's/here", true), "itshere");
    EXPECT_EQ(CleanFileName("abcdef", false, 4), "abcd");
}

TEST_F(FileNamesTest, StampedAndTemporaryNamesAreFree)
{
    const QString name = Path("export.csv");
    const QString stamped = Path("export_2025-03-12_10-30-00.csv");
    EXPECT_EQ(DateTimeStampedFileName(name, "_", kTestTime), stamped);
    WriteFile(stamped, "x");
    EXPECT_EQ(DateTimeStampedFileName(name, "_", kTestTime), Path("export_2025-03-12_10-30-00_2.csv"));

    EXPECT_EQ(TempCopyName(name), TempFolder() + "export.csv");
    WriteFile(TempFolder() + "export.csv", "x");
    EXPECT_EQ(TempCopyName(name), TempFolder() + "export_2.csv");
}
