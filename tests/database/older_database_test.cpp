/*
 * Opens folders of older table files and checks what the open asks, what it changes and what it
 * must leave alone. A test builds a folder at a chosen OlderRevision, queues the expected prompts
 * with their answers in the order they come, and then runs OpenLegacyDatabase, which meets those
 * prompts while it works. Results are read through the opened TdmLegacyDB or straight from the
 * table files. Refusals are mostly checked by comparing fingerprints of the folder from before and
 * after.
 */
#include "database/older_database.h"
#include "tests/support/older_folder.h"
#include "tests/support/program_test.h"

#include <QDir>
#include <QFile>

namespace {

constexpr char kUpgradeQuestion[] = "Your database will now be upgraded";
constexpr char kFieldsWarning42[] = "required fields for v4.2 compatiblity";
constexpr char kFieldsWarning40[] = "required fields for v4.0 compatiblity";
constexpr char kToV4[] = "This will be upgraded to v4 format";
constexpr char kUpgraded[] = "Table Upgraded!";

class OlderDatabaseTest : public ProgramTest {
protected:
    OlderFolder folder{Path("old")};
    TdmLegacyDB& older = LegacyDB();

    // Reads the version from the table's file and not through older, so it works as well when the
    // open was refused.
    int Version(const OlderTableSpec& table) const { return OlderTableVersion(folder.PathOf(table)); }

    bool HasField(const OlderTableSpec& table, const QString& field) const
    {
        Database database;
        database.OpenFile(folder.PathOf(table), true);
        // The table inside a file bears the file's name without its extension, as mailopts in
        // mailopts.dat; a negative index means that the field is missing.
        return database.TableLayout(QFileInfo(folder.PathOf(table)).completeBaseName()).FieldIndex(field) >= 0;
    }

    // Sorted by Item, so a test can compare the whole list without regard to the order in which
    // the rows were added.
    QStringList Items()
    {
        QStringList items;
        older.ReadRows(OldMember::kTable, R"("Item")",
                       [&](const QList<Value>& row) { items << OlderValue(row, OldMember::Item); });
        return items;
    }
};

}  // namespace

TEST_F(OlderDatabaseTest, AFolderOfTheLastLayoutOpensAfterTheQuestionWithItsLists)
{
    folder.Create(OlderRevision::V42);
    folder.Add(OldMember::kTable, {{"Item", "b@example.com"}, {"Category", "News"}});
    folder.Add(OldMember::kTable, {{"Item", "a@example.com"}, {"Category", "News"}});
    // The odd case of the name and the CR LF ends are part of the test: the file must be found,
    // and its lines must come back without their ends.
    folder.WriteText("removed.TXT", "gone@example.com : News\r\nplain@example.com\r\n");
    folder.WriteText("Errors.txt", "ADD x@example.com News extra\n");
    folder.WriteText("mailqv.DBK", "backup");
    prompts.Expect(kUpgradeQuestion, Answer::Yes);

    ASSERT_TRUE(older.OpenLegacyDatabase(folder.Folder()));

    EXPECT_EQ(Items(), QStringList({"a@example.com", "b@example.com"}));
    EXPECT_EQ(older.RemovedLines, QStringList({"gone@example.com : News", "plain@example.com"}));
    EXPECT_TRUE(older.BouncedLines.isEmpty());
    EXPECT_EQ(older.ErrorLines, QStringList({"ADD x@example.com News extra"}));
    EXPECT_FALSE(QFile::exists(folder.Folder() + "mailqv.DBK")) << "the engine's backups go after the Yes";
    EXPECT_EQ(Version(OldMember::kTable), 420);
}

TEST_F(OlderDatabaseTest, ListLinesSplitAtTheFirstColon)
{
    const struct {
        const char* line;
        const char* address;
        const char* group;
    } cases[] = {{" a@example.com : News ", "a@example.com", "News"},
                 {"a@example.com:News:More", "a@example.com", "News:More"},
                 {"  plain@example.com ", "plain@example.com", "plain@example.com"},
                 {"", "", ""}};
    for (const auto& [line, address, group] : cases) {
        const OlderListLine split = SplitOlderListLine(line);
        EXPECT_EQ(split.Address, address) << line;
        EXPECT_EQ(split.GroupName, group) << line;
    }
}

// The expected value comes from Value::AsDateTime itself, so the test demands that the two readers
// agree and names no particular date, also for impossible input such as 2020-02-30 or an hour of
// 25. A value that already holds a DateTime must come back unchanged.
TEST(OlderDateTimes, ReadAsTheEngineReadsThem)
{
    for (const char* text : {"2020-01-05", "2020-01-05 09:08:07", "2020-01-05 09:08:07.123", "1899-12-30", "2020-02-30",
                             "2020-1-5", "2020-01-05T09:08:07", " 2020-01-05 ", "2020-01-05 25:00:00", "", "yesterday"})
        EXPECT_EQ(OlderDateTime(Value(text)), Value(text).AsDateTime()) << text;
    EXPECT_EQ(OlderDateTime(Value(DateTime(2020, 1, 5))), DateTime(2020, 1, 5));
}

TEST_F(OlderDatabaseTest, AMembersTableOfVersion410GetsTheV42StepAndKeepsItsRows)
{
    folder.Create(OlderRevision::V40);
    folder.Add(OldMember::kTable, {{"Item", "kept@example.com"}, {"Name", "Kept Member"}});
    ASSERT_FALSE(HasField(OldMember::kTable, "Phone"));
    prompts.Expect(kUpgradeQuestion, Answer::Yes);
    prompts.Expect(kFieldsWarning42, Answer::Yes);
    prompts.Expect(kUpgraded);
    // The same question comes a second time once the step is done, so it has to be queued twice.
    prompts.Expect(kUpgradeQuestion, Answer::Yes);

    ASSERT_TRUE(older.OpenLegacyDatabase(folder.Folder()));

    EXPECT_EQ(Version(OldMember::kTable), 420);
    EXPECT_TRUE(HasField(OldMember::kTable, "Phone"));
    EXPECT_TRUE(HasField(OldMember::kTable, "IntSearchHit"));
    EXPECT_EQ(Items(), QStringList{"kept@example.com"});
}

TEST_F(OlderDatabaseTest, AFolderBeforeV4IsUpgradedByTheStepsAndOpened)
{
    folder.Create(OlderRevision::BeforeV4);
    folder.Add(OldMember::kTable, {{"Item", "early@example.com"}, {"Category", "Old"}, {"Bounces", 2}});
    prompts.Expect(kUpgradeQuestion, Answer::Yes);
    prompts.Expect(kToV4, Answer::Ok);
    prompts.Expect(kFieldsWarning40, Answer::Yes);
    prompts.Expect(kUpgraded);
    prompts.Expect(kFieldsWarning42, Answer::Yes);
    prompts.Expect(kUpgraded);
    prompts.Expect(kUpgradeQuestion, Answer::Yes);

    ASSERT_TRUE(older.OpenLegacyDatabase(folder.Folder()));

    EXPECT_EQ(Version(OldMember::kTable), 420);
    EXPECT_EQ(Version(OldStatistic::kTable), 420);
    for (const OlderTableSpec* table :
         {&OldGroupStatistic::kTable, &OldSentMail::kTable, &OldScheduledMail::kTable, &OldOptIn::kTable})
        EXPECT_EQ(Version(*table), kOlderTableVersion) << table->FileName;
    EXPECT_EQ(Items(), QStringList{"early@example.com"});
    // A new opt-in table numbers its rows from 10000.
    older.TableFile(OldOptIn::kTable).Execute(R"(INSERT INTO mailopts ("Email") VALUES ('x@example.com'))");
    EXPECT_EQ(older.TableFile(OldOptIn::kTable).QueryValue(R"(SELECT max("Index") FROM mailopts)").AsInt(), 10000);
}

TEST_F(OlderDatabaseTest, CancellingTheV4UpgradeOrDecliningAStepEndsTheOpen)
{
    folder.Create(OlderRevision::BeforeV4);
    prompts.Expect(kUpgradeQuestion, Answer::Yes);
    prompts.Expect(kToV4, Answer::Cancel);
    EXPECT_FALSE(older.OpenLegacyDatabase(folder.Folder()));
    EXPECT_FALSE(older.IsOpen());

    // A second folder, since the first already holds tables from before v4. The Version helper
    // looks into the fixture's folder, so the version is read below by the full path.
    OlderFolder v40(Path("v40"));
    v40.Create(OlderRevision::V40);
    prompts.Expect(kUpgradeQuestion, Answer::Yes);
    prompts.Expect(kFieldsWarning42, Answer::No);
    EXPECT_FALSE(older.OpenLegacyDatabase(v40.Folder()));
    // Still 410: a declined step must not raise the number, or the next open would take the table
    // for an upgraded one.
    EXPECT_EQ(OlderTableVersion(v40.PathOf(OldMember::kTable)), 410);
}

TEST_F(OlderDatabaseTest, AnsweringNoLeavesEveryByteOfTheFolder)
{
    // Without a statistics table, which the open would create after a Yes.
    folder.Create(OlderRevision::V42);
    QFile::remove(folder.PathOf(OldStatistic::kTable));
    folder.Add(OldMember::kTable, {{"Item", "a@example.com"}});
    folder.WriteText("mailroll.DBK", "the engine's backup");
    folder.WriteText("MAILSTAT.IBK", "another");
    // Taken after the last write of the setup; taken sooner, the test's own files would count as
    // changes.
    const QStringList before = FolderFingerprint(folder.Folder());
    prompts.Expect(kUpgradeQuestion, Answer::No);

    EXPECT_FALSE(older.OpenLegacyDatabase(folder.Folder()));

    EXPECT_EQ(FolderFingerprint(folder.Folder()), before);
}

TEST_F(OlderDatabaseTest, AForeignTableFileGivesTheClearErrorAndStaysAsItWas)
{
    // Takes its own fingerprint, so it can run once per case while the folder changes between the
    // calls. The error is the one prompt queued: the upgrade question must not come before it.
    const auto expectForeign = [&](const QString& name) {
        const QStringList before = FolderFingerprint(folder.Folder());
        prompts.Expect("export your members from that version to a CSV file");
        EXPECT_FALSE(older.OpenLegacyDatabase(folder.Folder())) << name;
        EXPECT_EQ(FolderFingerprint(folder.Folder()), before) << name;
    };
    QFile bytes(folder.Folder() + "MEMROLL.dat");
    ASSERT_TRUE(bytes.open(QIODevice::WriteOnly));
    bytes.write(QByteArray("A table of another program, in a format of its own\x01\x02\x03", 52).repeated(80));
    bytes.close();
    expectForeign("not SQLite");

    // An SQLite file of another table.
    QFile::remove(folder.Folder() + "MEMROLL.dat");
    {
        Database other;
        other.OpenFile(folder.Folder() + "memroll.DAT");
        other.Execute("CREATE TABLE customers (name TEXT)");
    }
    expectForeign("another table");

    // The members table is fine, but the sent mail is somebody else's.
    QFile::remove(folder.Folder() + "memroll.DAT");
    folder.Create(OlderRevision::V42);
    QFile::remove(folder.PathOf(OldSentMail::kTable));
    QFile log(folder.PathOf(OldSentMail::kTable));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("plain text");
    log.close();
    expectForeign("a foreign table beside the members");
}

// A list file such as Removed.txt does not make a folder an older database; the members table is
// what counts. The open reports this and writes nothing.
TEST_F(OlderDatabaseTest, AFolderWithoutMembersTableIsNoOlderDatabase)
{
    folder.WriteText("Removed.txt", "a@example.com\n");
    const QStringList before = FolderFingerprint(folder.Folder());
    EXPECT_FALSE(IsLegacyDatabaseFolder(folder.Folder()));
    prompts.Expect("A legacy database cannot be located in the folder");
    EXPECT_FALSE(older.OpenLegacyDatabase(folder.Folder()));
    EXPECT_EQ(FolderFingerprint(folder.Folder()), before);
}

// The first No refuses the new table, the second answers the load error that follows, and the file
// stays missing. That lets the second open meet the same question and answer it with Yes.
TEST_F(OlderDatabaseTest, AMissingOptInTableIsCreatedOnYesAndRefusingEndsTheOpen)
{
    folder.Create(OlderRevision::V42);
    QFile::remove(folder.PathOf(OldOptIn::kTable));
    prompts.Expect(kUpgradeQuestion, Answer::Yes);
    prompts.Expect("Your mailopts.dat table cannot be found", Answer::No);
    prompts.Expect("An error was encountered trying to load", Answer::No);
    EXPECT_FALSE(older.OpenLegacyDatabase(folder.Folder()));
    EXPECT_FALSE(QFile::exists(folder.PathOf(OldOptIn::kTable)));

    prompts.Expect(kUpgradeQuestion, Answer::Yes);
    prompts.Expect("Your mailopts.dat table cannot be found", Answer::Yes);
    ASSERT_TRUE(older.OpenLegacyDatabase(folder.Folder()));
    EXPECT_EQ(Version(OldOptIn::kTable), kOlderTableVersion);
    // The next number is one higher, so 9999 in the empty table gives its first row 10000.
    EXPECT_EQ(older.TableFile(OldOptIn::kTable).LastAutoInc("mailopts"), 9999);
}

TEST_F(OlderDatabaseTest, ADamagedTableIsRepairedOnOpeningAndKeepsItsVersion)
{
    folder.Create(OlderRevision::V42);
    QList<OlderFolder::Row> rows;
    for (int i = 0; i < 300; ++i)
        rows.append({{"Item", QString("member%1@example.com").arg(i, 3, 10, QChar('0'))}});
    folder.AddRows(OldMember::kTable, rows);
    int rootPage = 0;
    {
        Database database;
        database.OpenFile(folder.PathOf(OldMember::kTable), true);
        rootPage = database.QueryValue("SELECT rootpage FROM sqlite_master WHERE name = 'memroll_ByItem'").AsInt();
    }
    // Zero would mean that the index was not found, and page 1 holds the file header and the
    // schema, whose loss would be another kind of damage.
    ASSERT_GT(rootPage, 1);
    QFile file(folder.PathOf(OldMember::kTable));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Pages count from 1, so page 5 would start at 4 * 4096 = 16384 and the write at 16392. The
    // first 8 bytes of the page stay, its type among them, and the next 64 are ruined. The damage
    // lies in an index, so the rows themselves can still be read.
    file.seek(qint64(rootPage - 1) * 4096 + 8);
    file.write(QByteArray(64, '\xEE'));
    file.close();
    prompts.Expect(kUpgradeQuestion, Answer::Yes);

    ASSERT_TRUE(older.OpenLegacyDatabase(folder.Folder()));

    EXPECT_EQ(older.RowCount(OldMember::kTable), 300);
    EXPECT_TRUE(older.TableFile(OldMember::kTable).CheckIntegrity().Ok);
    EXPECT_EQ(Version(OldMember::kTable), 420);
}

TEST_F(OlderDatabaseTest, ATableMadeByPlainSqlOpensAndIsRead)
{
    folder.Create(OlderRevision::V42);
    QFile::remove(folder.PathOf(OldMember::kTable));
    {
        Database database;
        database.OpenFile(folder.PathOf(OldMember::kTable));
        QStringList columns;
        // Apart from the key, the columns get no type, so SQLite keeps the date inserted below as
        // plain text. The read must still turn it into a DateTime.
        for (const FieldSpec& field : OldMember::kFields)
            columns
                << QString("\"%1\" %2").arg(field.Name, field.Type == FieldType::AutoInc ? "INTEGER PRIMARY KEY" : "");
        database.Execute("CREATE TABLE memroll (" + columns.join(", ") + ")");
        database.Execute(R"(INSERT INTO memroll ("Item", "InsertDate") VALUES ('plain@example.com', '2020-01-05'))");
        database.Execute("PRAGMA user_version=420");
    }
    prompts.Expect(kUpgradeQuestion, Answer::Yes);

    ASSERT_TRUE(older.OpenLegacyDatabase(folder.Folder()));

    EXPECT_EQ(Items(), QStringList{"plain@example.com"});
    older.ReadRows(OldMember::kTable, {}, [](const QList<Value>& row) {
        EXPECT_EQ(OlderValue(row, OldMember::InsertDate), DateTime(2020, 1, 5));
    });
}

// Calls the two steps directly, without an open. They are to run while the folder has no
// statistics table; once it has one, both return false without a prompt.
TEST_F(OlderDatabaseTest, TheEarlyStepsRunOnlyWithoutAStatisticsTable)
{
    folder.Create(OlderRevision::BeforeV4);
    folder.Add(OldMember::kTable, {{"Item", "early@example.com"}});
    prompts.Expect("required fields for v1.1 compatiblity and will add any fields that are required.\n\nThis could",
                   Answer::Yes);
    prompts.Expect("Table Upgraded to v1.1!");
    EXPECT_TRUE(UpgradeToVersion11(folder.Folder()));
    EXPECT_EQ(Version(OldMember::kTable), 1);
    prompts.Expect("required fields for v2.0 compatiblity and will add any fields that are required\n\n  This could",
                   Answer::Yes);
    prompts.Expect(kUpgraded);
    EXPECT_TRUE(UpgradeToVersion20(folder.Folder()));
    // The v2.0 step leaves the number at 1, so the version does not tell whether that step has
    // run.
    EXPECT_EQ(Version(OldMember::kTable), 1);

    folder.CreateTable(OldStatistic::kTable, 420);
    EXPECT_FALSE(UpgradeToVersion11(folder.Folder()));
    EXPECT_FALSE(UpgradeToVersion20(folder.Folder()));
}
