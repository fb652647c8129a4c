/*
 * Checks how the list of recent databases is reordered, shortened, pruned, saved and loaded,
 * working on the program's own list through a reference to it.
 */
#include "database/recent_databases.h"
#include "tests/support/program_test.h"
#include "tests/support/test_list_host.h"

#include <QFile>

namespace {

class RecentDatabasesTest : public ProgramTest {
protected:
    /// The list's host, before anything that reaches the list.
    TestListHost& listHost = TestListHost::Use();
    QStringList& paths = RecentDatabases().Paths;

    static QStringList Folders(int from, int to)
    {
        QStringList list;
        for (int i = from; i <= to; ++i)
            list << QString("/lists/%1/").arg(i);
        return list;
    }
};

}  // namespace

TEST_F(RecentDatabasesTest, AddingMovesAFolderToTheTopOfAtMostTen)
{
    const TestListHost& host = TestListHost::Use();
    const auto menuBuilds = [&] { return host.Notices.count("RecentDatabasesChanged"); };

    paths = Folders(1, 3);
    // The folder is already on top, so the order stays, but the menu is still told once.
    AddPathToRecentDatabasesList("/lists/1/");
    EXPECT_EQ(paths, Folders(1, 3));
    EXPECT_EQ(menuBuilds(), 1);

    paths = Folders(1, 10);
    // The new folder would make eleven, so the last one, /lists/10/, drops out.
    AddPathToRecentDatabasesList("/lists/11/");
    EXPECT_EQ(paths, QStringList{"/lists/11/"} + Folders(1, 9));

    paths = Folders(1, 10);
    // A folder already listed is moved and not added, so the count stays at ten and /lists/10/ is
    // kept.
    AddPathToRecentDatabasesList("/lists/7/");
    EXPECT_EQ(paths.size(), 10);
    EXPECT_EQ(paths.first(), "/lists/7/");
    EXPECT_TRUE(paths.contains("/lists/10/"));

    paths = {"/lists/Club/", "/lists/2/"};
    // Case is ignored when looking for the folder, and the new spelling replaces the old.
    AddPathToRecentDatabasesList("/lists/CLUB/");
    EXPECT_EQ(paths, QStringList({"/lists/CLUB/", "/lists/2/"}));

    AddPathToRecentDatabasesList("");
    EXPECT_EQ(paths.size(), 2);
}

TEST_F(RecentDatabasesTest, PruningDropsFoldersWithoutAListAndTheMenuShowsNames)
{
    // An empty file is enough here: pruning keeps the folder because the file exists.
    WriteFile("club/qvn_main.dat", "");
    WriteFile("club/qvn_info.ddt", "[Information]\nDatabaseName=Chess Club\n");
    WriteFile("plain/qvn_main.dat", "");
    WriteFile("gone/qvn_main.dat", "");
    QFile::remove(Path("gone/qvn_main.dat"));
    paths = {Path("club/"), Path("gone/"), "", Path("plain/")};

    UpdateRecentDatabasesList(true);
    EXPECT_EQ(paths, QStringList({Path("club/"), Path("plain/")}));

    const QList<RecentDatabaseItem> items = RecentDatabaseItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].Title, "Chess Club");
    // Without an info file the title falls back on the folder's name.
    EXPECT_EQ(items[1].Title, "plain");
    EXPECT_EQ(items[1].Path, Path("plain/"));
}

TEST_F(RecentDatabasesTest, TheFileKeepsTheListInOrder)
{
    paths = Folders(1, 3);
    ASSERT_TRUE(SaveRecentDatabases());
    paths.clear();
    LoadRecentDatabases();
    EXPECT_EQ(paths, Folders(1, 3));

    // Blank lines are skipped, and loading replaces the paths instead of adding to them.
    WriteFile(RecentDatabasesFileName(), "/a/\r\n\r\n/b/\r\n");
    LoadRecentDatabases();
    EXPECT_EQ(paths, QStringList({"/a/", "/b/"}));
}
