#include "foundation/file_masks.h"
#include "tests/support/program_test.h"

TEST(FileMasks, MatchNamesIgnoringCase)
{
    const struct {
        const char* name;
        const char* mask;
        bool matches;
    } cases[] = {
        {"notes", "*", true},
        {"notes", "*.*", false},
        {"notes.txt", "*.*", true},
        {"Notes.TXT", "*.txt", true},
        {"notes.txt.bak", "*.txt", false},
        {"notes.txt.txt", "*.txt", true},
        {"report-2024-final.csv", "report*.csv", true},
        {"myreport.csv", "report*.csv", false},
        {"a.doc", "?.doc", true},
        {".doc", "?.doc", false},
        {"ab.doc", "?.doc", false},
        {"readme", "README", true},
        {"readme.md", "readme", false},
        {"data", "da*", true},
    };
    for (const auto& [name, mask, matches] : cases)
        EXPECT_EQ(MatchesFileMask(name, mask), matches) << name << " against " << mask;

    EXPECT_EQ(SplitFileMasks(" *.txt ; ;*.csv"), (QStringList{"*.txt", "*.csv"}));
    EXPECT_EQ(SplitFileMasks(" ; "), QStringList{"*.*"});
    EXPECT_TRUE(MatchesFileMasks("a.csv", {"*.txt", "*.csv"}));
    EXPECT_FALSE(MatchesFileMasks("a.doc", {"*.txt", "*.csv"}));
    EXPECT_TRUE(MatchesFileMasks("anything", {}));
}

using NearestFolder = ProgramTest;

TEST_F(NearestFolder, WalksUpToAFolderThatExists)
{
    WriteFile("a/b/file.txt", "x");
    EXPECT_EQ(NearestExistingFolder(Path("a/b")), Path("a/b/"));
    EXPECT_EQ(NearestExistingFolder(Path("a/b/missing/deeper/")), Path("a/b/"));
    EXPECT_EQ(NearestExistingFolder(Path("a/b/file.txt")), Path("a/b/"));
    EXPECT_EQ(NearestExistingFolder("/no-such-folder-here/x"), "/");
    EXPECT_EQ(NearestExistingFolder("relative/path"), "");
    EXPECT_EQ(NearestExistingFolder(""), "");
}
