/*
 * Takes lists through being created, opened, upgraded, repaired, locked and saved, by way of
 * OpenDatabase and dmQVCreate. The tests work on the program's data module and
 * gDatabaseProperties, so a second open within a test starts from what the first one left. Most
 * tests make a list with MakeList, queue the expected prompts, open it and then look at
 * DatabaseOpen, the path and the rows. Where a list has to be altered beforehand, that happens
 * through a separate connection which is closed before the open.
 */
#include "database/data_module.h"
#include "database/data_module_start.h"
#include "database/database_info.h"
#include "database/list_lock.h"
#include "database/open_database.h"
#include "database/recent_databases.h"
#include "database/schema_update.h"
#include "database/tables.h"
#include "foundation/product_registry.h"
#include "platform/command_line.h"
#include "tests/support/program_test.h"
#include "tests/support/test_list_host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class OpenDatabaseTest : public ProgramTest {
protected:
    /// The list's host, before anything that reaches the list.
    TestListHost& listHost = TestListHost::Use();
    // Members are set up in the order of their declaration, so this has to stay below listHost, or
    // the data module would be reached before the host is in place.
    TdmQV& dm = dmQV();

    QString Folder(const QString& name) const { return Path(name + "/"); }

    /// A list made the way the program makes one, and closed again.
    QString MakeList(const QString& name)
    {
        CreateOrAlterAllTables({.Folder = Folder(name)});
        return Folder(name);
    }

    int Rows(const char* table) const
    {
        return dm.DBQV.QueryValue(QString(R"(SELECT count(*) FROM "%1")").arg(table)).AsInt();
    }

    // Looks at the cursors themselves and not at DatabaseOpen, so a failed open that left a table
    // active is noticed.
    bool AnyTableOpen()
    {
        for (Table* table : dm.ListCursors())
            if (table->Active())
                return true;
        return false;
    }
};

}  // namespace

// On a first run the start makes the default list, fills it, stores its path and puts it on the
// recent list, all without a prompt.
TEST_F(OpenDatabaseTest, AFirstRunCreatesTheDefaultListWithItsFirstContent)
{
    // The example member comes after the first content, which needs empty groups and history.
    TestListHost::Use().ExampleMember = [this] {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, "example@example.com");
        dm.tblMain.Post();
        dm.tblLinks.Append();
        dm.tblLinks.Set(Link::UserID, static_cast<int>(dm.tblMain.LastInsertId()));
        dm.tblLinks.Set(Link::GroupID, 11);
        dm.tblLinks.Post();
        gDatabaseProperties().ContainsExampleEntry = true;
    };

    dmQVCreate();

    ASSERT_TRUE(dm.DatabaseOpen);
    EXPECT_EQ(GetDatabasePath(), DefaultDatabaseFolder());
    EXPECT_TRUE(QFileInfo::exists(DefaultDatabaseFolder() + "qvn_main.dat"));
    // group_concat joins several rows with commas, so this one comparison also shows that there is
    // a single group.
    EXPECT_EQ(dm.DBQV.QueryValue(R"(SELECT group_concat("Group") FROM "qvn_grps")").AsString(), "General");
    EXPECT_EQ(dm.DBQV.QueryValue(R"(SELECT "Name" || '/' || "Type" FROM "qvn_cust")").AsString(), "Web Site/0");
    EXPECT_EQ(Rows("qvn_blok"), 3);
    // In LIKE the asterisk is an ordinary character and the percent sign the wildcard, so this
    // counts the entries that begin with *@.
    EXPECT_EQ(dm.DBQV.QueryValue(R"(SELECT count(*) FROM "qvn_blok" WHERE "Email" LIKE '*@%')").AsInt(), 1);
    EXPECT_EQ(dm.DBQV.QueryValue(R"(SELECT group_concat("HistoryCode") FROM "qvn_hist")").AsString(), "4000");
    EXPECT_EQ(Rows("qvn_main"), 1);
    EXPECT_TRUE(gDatabaseProperties().ContainsExampleEntry);
    EXPECT_EQ(gDatabaseProperties().DatabaseName, "My Mailing List");

    // The default folder is stored under its short name and not as a full path;
    // NormalizeDatabasePath turns it back.
    EXPECT_EQ(ProductRegRead(ProductRegistry::kDatabasePath), "%DB%");
    EXPECT_EQ(RecentDatabases().Paths, QStringList({DefaultDatabaseFolder()}));
    for (Table* table : dm.ListCursors())
        EXPECT_TRUE(table->Active()) << table->TableName();
    EXPECT_TRUE(prompts.Shown.isEmpty()) << prompts.Shown.join('\n');
}

// Report tells the user and gives up, Ask creates after a Yes, and Create makes the list without a
// question. Where nothing is created, the path must still be that of the list opened before.
TEST_F(OpenDatabaseTest, AFolderWithoutAListIsReportedAskedAboutOrCreated)
{
    const struct {
        OpenMode mode;
        Answer answer;  ///< To the question about creating, when one comes.
        bool created;
    } cases[] = {
        {OpenMode::Report, Answer::None, false},
        {OpenMode::Ask, Answer::No, false},
        {OpenMode::Ask, Answer::Yes, true},
        {OpenMode::Create, Answer::None, true},
    };
    int run = 0;
    for (const auto& [mode, answer, created] : cases) {
        const QString open = MakeList(QString("open%1").arg(run));
        // The number goes up here, after both names have used it, so every case gets two folders
        // of its own and meets no list made by an earlier case.
        const QString empty = Folder(QString("empty%1").arg(run++));
        OpenDatabase({.Folder = open});
        ASSERT_TRUE(dm.DatabaseOpen);

        if (mode == OpenMode::Report)
            prompts.Expect("A database cannot be located in the folder, " + empty + ".");
        if (mode == OpenMode::Ask)
            prompts.Expect("Do you want to create a database there?", answer);
        OpenDatabase({.Folder = empty, .Mode = mode, .DatabaseName = "Club"});

        EXPECT_EQ(DatabaseExistsInFolder(empty), created) << int(mode);
        // An open that ends for want of a list keeps the one that was open.
        EXPECT_TRUE(dm.DatabaseOpen) << int(mode);
        EXPECT_EQ(GetDatabasePath(), created ? empty : open) << int(mode);
        EXPECT_EQ(dm.tblMain.Active(), true);
        if (created) {
            EXPECT_EQ(gDatabaseProperties().DatabaseName, "Club");
        }
    }
}

TEST_F(OpenDatabaseTest, AMissingListOffersTheLastOneWhenNoneIsOpen)
{
    const QString last = MakeList("last");
    AddPathToRecentDatabasesList(last);
    const QString empty = Folder("empty");
    QDir().mkpath(empty);

    prompts.Expect("Do you want to re-open the database that you last used?", Answer::Yes);
    OpenDatabase({.Folder = empty});
    EXPECT_TRUE(dm.DatabaseOpen);
    EXPECT_EQ(GetDatabasePath(), last);

    // The last list gone as well, the open leads to the folder choice.
    QFile::remove(last + "qvn_main.dat");
    // The offer is made when no list is open, so the flag is cleared by hand to bring that state
    // about again.
    dm.DatabaseOpen = false;
    prompts.Expect("Do you want to re-open the database that you last used?", Answer::Yes);
    prompts.ExpectChoice("Create/Open Mailing List Database", std::nullopt);
    OpenDatabase({.Folder = empty});
    EXPECT_FALSE(dm.DatabaseOpen);
}

// 500 and 1299 are the ends of the range and both count as older; 499 and 1300 lie just outside
// and open as they are. One table in the range is enough, as the qvn_task case shows, and
// CheckDatabaseOnOpen brings the upgrade up even at 1300.
TEST_F(OpenDatabaseTest, OnlyAVersionBetween500And1299IsUpgradedUnlessTheCheckIsAskedFor)
{
    const struct {
        const char* table;
        int version;
        bool checkSwitch;
        bool upgraded;
    } cases[] = {{"qvn_main", 1300, false, false},
                 {"qvn_main", 1300, true, true},
                 {"qvn_main", 499, false, false},
                 {"qvn_main", 500, false, true},
                 {"qvn_task", 1299, false, true}};
    int run = 0;
    for (const auto& [table, version, checkSwitch, upgraded] : cases) {
        const QString folder = MakeList(QString("v%1").arg(run++));
        {
            Database database;
            database.Open({.Folder = folder});
            database.SetUserVersion(table, version);
        }
        dm.CheckDatabaseOnOpen = checkSwitch;
        // A declined upgrade leaves no list open.
        if (upgraded)
            prompts.Expect("Your database is in an older format.", Answer::Cancel);
        OpenDatabase({.Folder = folder});
        EXPECT_EQ(dm.DatabaseOpen, !upgraded) << version << " " << checkSwitch;
        EXPECT_EQ(AnyTableOpen(), !upgraded) << version << " " << checkSwitch;
        // The switch holds for one open: it must be off again even after a declined upgrade.
        EXPECT_FALSE(dm.CheckDatabaseOnOpen);
    }
}

TEST_F(OpenDatabaseTest, ADamagedListIsRepairedAndOpenedAgainWhenTheUserAgrees)
{
    const QString folder = MakeList("list");
    {
        Database database;
        database.Open({.Folder = folder});
        for (int i = 0; i < 200; ++i)
            database.Execute(R"(INSERT INTO "qvn_main" ("Email") VALUES (?))", {QString("m%1@example.com").arg(i)});
    }
    // The version of each table lies in the meta table, read by its key at every open: its index gets overwritten.
    int page = 0;
    {
        Database database;
        database.Open({.Folder = folder});
        page =
            database.QueryValue("SELECT rootpage FROM sqlite_master WHERE name='sqlite_autoindex_qvn_meta_1'").AsInt();
    }
    ASSERT_GT(page, 1);
    {
        QFile file(folder + "qvn_main.dat");
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Pages count from 1, so page 3 would start at 2 * 4096 = 8192; the whole page is
        // overwritten. The members lie on other pages, which is why all 200 can come back.
        file.seek(qint64{page - 1} * 4096);
        file.write(QByteArray(4096, '\x5a'));
    }

    // A No closes everything and leaves the damage in place, so the next open meets the same
    // question.
    prompts.Expect("Do you want QVN to attempt to repair it?", Answer::No);
    OpenDatabase({.Folder = folder});
    EXPECT_FALSE(dm.DatabaseOpen);
    EXPECT_FALSE(AnyTableOpen());

    prompts.Expect("Do you want QVN to attempt to repair it?", Answer::Yes);
    prompts.Expect("Repair of your database has been completed!");
    OpenDatabase({.Folder = folder});
    ASSERT_TRUE(dm.DatabaseOpen);
    EXPECT_EQ(Rows("qvn_main"), 200);
    EXPECT_TRUE(dm.DBQV.CheckIntegrity().Ok);
}

TEST_F(OpenDatabaseTest, TheLockFileOfARunningCopyStaysAndAStaleOneBlocksNothing)
{
    const QString folder = MakeList("list");
    const QString lockFile = folder + ListLock::kFileName;
    // Left behind by a copy that crashed: nobody holds it.
    WriteFile(lockFile, "stale");

    OpenDatabase({.Folder = folder});
    ASSERT_TRUE(dm.DatabaseOpen);
    ASSERT_TRUE(dm.Lock.Held());

    // Another copy opens the same list and holds the same file.
    ListLock other;
    // A second ListLock in this process stands in for another running copy. Acquiring succeeds
    // while dm.Lock is held, so the lock is shared and does not keep the second one out.
    ASSERT_TRUE(other.Acquire(folder));
    const QString otherFolder = MakeList("other");
    // Opening another list makes the data module let go of the first folder, while the other lock
    // still holds the file there.
    OpenDatabase({.Folder = otherFolder});
    ASSERT_TRUE(dm.DatabaseOpen);
    EXPECT_TRUE(QFileInfo::exists(lockFile)) << "the running copy's lock file must stay";
    EXPECT_TRUE(QFileInfo::exists(otherFolder + ListLock::kFileName));

    // The last copy to let go removes it.
    other.Release();
    EXPECT_FALSE(QFileInfo::exists(lockFile));
}

// Percent signs, slashes, spaces and letter case around the name do not matter, but the name has
// to be the whole path: /srv/lists/DB/ stays an ordinary folder. Other paths just gain a closing
// slash.
TEST_F(OpenDatabaseTest, TheDefaultFolderHasSeveralNames)
{
    for (const char* path : {"%DB%", "DB", "\\\\DB\\", "", " /db/ ", "%db%"})
        EXPECT_EQ(NormalizeDatabasePath(path), DefaultDatabaseFolder()) << path;
    EXPECT_EQ(NormalizeDatabasePath("/srv/lists/club"), "/srv/lists/club/");
    EXPECT_EQ(NormalizeDatabasePath("/srv/lists/DB/"), "/srv/lists/DB/");
}

TEST_F(OpenDatabaseTest, ADatabaseSwitchWithoutAListIsIgnoredWithAMessage)
{
    const QString remembered = MakeList("remembered");
    ProductRegWrite(ProductRegistry::kDatabasePath, remembered);
    const QString empty = Folder("empty");
    QDir().mkpath(empty);
    SetCommandLineParameters({"/DB:" + empty});

    prompts.Expect("A database could not be located in the folder, " + empty);
    dmQVCreate();
    ASSERT_TRUE(dm.DatabaseOpen);
    EXPECT_EQ(GetDatabasePath(), remembered);

    // A switch that names a list wins over the registry.
    const QString named = MakeList("named");
    SetCommandLineParameters({"/db:" + named});
    dmQVCreate();
    EXPECT_EQ(GetDatabasePath(), named);
}

// Every way out is declined in turn, from the folder choice to the last question. The start still
// has to come to an end, with no list open and the foreign file as it was.
TEST_F(OpenDatabaseTest, AnAnswerOfNoToEveryPromptLeavesNoListOpen)
{
    const QString broken = Folder("broken");
    WriteFile(broken + "qvn_main.dat", "Email,Name\nsomeone@example.com,Someone\n");
    ProductRegWrite(ProductRegistry::kDatabasePath, broken);

    // A file of another program gets a clear error, and no offer to repair it over.
    prompts.Expect("is in a foreign format");
    prompts.ExpectChoice("Create/Open Mailing List Database", std::nullopt);
    prompts.Expect("Would you like to open or create a database now?", Answer::No);
    dmQVCreate();

    EXPECT_FALSE(dm.DatabaseOpen);
    EXPECT_FALSE(AnyTableOpen());
    EXPECT_EQ(ReadFile(broken + "qvn_main.dat"), "Email,Name\nsomeone@example.com,Someone\n");
}

TEST_F(OpenDatabaseTest, SavingWritesTheCountsAndTheGridColumnsAndCountsTheSaves)
{
    const QString folder = MakeList("list");
    OpenDatabase({.Folder = folder, .DatabaseName = "Club"});
    ASSERT_TRUE(dm.DatabaseOpen);
    dm.tblMain.Append();
    dm.tblMain.Set(Member::Email, "ann@example.org");
    dm.tblMain.Post();
    dm.GridCustomColumns = {"Web Site", "Shoe Size"};

    SaveDatabase(true);
    CloseDatabase();

    const IniFile info(folder + kDatabaseInfoFileName);
    // The member was posted without a link row; it counts as one unique record and adds nothing to
    // DBRecords.
    EXPECT_EQ(info.ReadString("Information", "UniqueRecords"), "1");
    EXPECT_EQ(info.ReadString("Information", "DBRecords"), "0");
    EXPECT_EQ(info.ReadString("Information", "NewDatabase"), "True");
    EXPECT_EQ(info.ReadString("Information", "EditCount"), "2");
    EXPECT_EQ(info.ReadString("Information", "DatabaseName"), "Club");

    // Opening another list in between replaces the values in memory, so what is checked afterwards
    // has to come from the saved files.
    OpenDatabase({.Folder = MakeList("other")});
    OpenDatabase({.Folder = folder});
    EXPECT_EQ(dm.GridCustomColumns, QStringList({"Web Site", "Shoe Size"}));
    EXPECT_EQ(gDatabaseProperties().UniqueRecords, 1);
}
