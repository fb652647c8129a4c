/*
 * Runs the store's Database against a fresh folder and checks what it leaves there: tables, marker
 * files, issued IDs, change counts, row counts and error codes. The tests open the folder through
 * the fixture, create tables from its ready-made definitions, write with SQL and read back through
 * the same object. Where a write has to be seen from outside, a second Database on the same folder
 * plays the other program. One test stands apart and needs no folder, because it only turns SQLite
 * result codes into engine errors.
 */
#include "store/database.h"
#include "store/statement.h"
#include "tests/store/store_fixture.h"

#include <QDir>
#include <QFileInfo>

namespace {

using testing::HasSubstr;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class DatabaseTest : public StoreTest {};

TEST_F(DatabaseTest, CreatesTablesWithIndexesMarkersAndLayout)
{
    Database& database = OpenFolder();
    database.CreateTable(MembersDef());
    database.CreateTable(LinksDef());

    // One SQLite file holds both tables; the other table shows as a small marker file.
    EXPECT_TRUE(QFileInfo::exists(Path("list/qvn_main.dat")));
    EXPECT_TRUE(QFileInfo::exists(Path("list/qvn_link.dat")));
    // Exactly two .dat files, so the folder gains no further one beside the shared file and the
    // marker.
    EXPECT_EQ(QDir(Path("list")).entryList({"*.dat"}, QDir::Files).size(), 2);
    // qvn_link was created second but is listed first, so the list is in name order, not in order
    // of creation.
    EXPECT_EQ(database.TableNames(), QStringList({"qvn_link", "qvn_main"}));

    const TableDef layout = database.TableLayout("qvn_main.dat");
    EXPECT_EQ(layout.UserVersion, 1300);
    // No row exists yet, so this is the start value from the definition; the first insert below
    // therefore gets 15001.
    EXPECT_EQ(layout.LastAutoInc, 15000);
    // An ASSERT, because the lines below index into Fields and must not run on a shorter list.
    ASSERT_EQ(layout.Fields.size(), MembersDef().Fields.size());
    EXPECT_EQ(layout.Fields[1].Name, "Email");
    EXPECT_EQ(layout.Fields[1].Type, FieldType::String);
    EXPECT_EQ(layout.Fields[1].Size, 80);
    // Stops the test on null, since the next line dereferences the result.
    ASSERT_NE(layout.FindIndex("ByEmail"), nullptr);
    EXPECT_TRUE(layout.FindIndex("ByEmail")->CaseInsensitive);

    // Non-unique indexes end with "Index", so that ties order by it.
    EXPECT_EQ(database.QueryValue("SELECT group_concat(name) FROM pragma_index_info('qvn_main_ByEmail')").AsString(),
              "Email,Index");

    // The first member gets the ID after the table's start, and IDs are never issued twice.
    database.Execute(R"(INSERT INTO "qvn_main" ("Email") VALUES (?))", {"a@example.com"});
    EXPECT_EQ(database.LastAutoInc("qvn_main"), 15001);
    // Empties the table on purpose: an ID taken from the highest row present would start over,
    // while the expected 15002 shows that the last issued ID is remembered without its row.
    database.Execute(R"(DELETE FROM "qvn_main")");
    database.Execute(R"(INSERT INTO "qvn_main" ("Email") VALUES (?))", {"b@example.com"});
    EXPECT_EQ(database.QueryValue(R"(SELECT "Index" FROM "qvn_main")").AsInteger(), 15002);

    // Text compares without regard to case; the unique index rejects an address that differs only in case.
    database.Execute(R"(INSERT INTO "qvn_link" ("UserID", "GroupID") VALUES (1, 2))");
    // FAIL leaves the test without throwing, so the handler below sees only errors raised by the
    // insert.
    try {
        database.Execute(R"(INSERT INTO "qvn_link" ("UserID", "GroupID") VALUES (1, 2))");
        FAIL() << "no error";
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.ErrorCode(), 9729);
        EXPECT_THAT(error.Message().toStdString(), HasSubstr("duplicate"));
    }
    EXPECT_EQ(database.QueryValue(R"(SELECT count(*) FROM "qvn_main" WHERE "Email"=?)", {"B@EXAMPLE.COM"}).AsInt(), 1);

    database.DropTable("qvn_link");
    // Dropping a table takes its marker file along, so the folder and the list of tables stay in
    // step.
    EXPECT_FALSE(QFileInfo::exists(Path("list/qvn_link.dat")));
    EXPECT_FALSE(database.TableExists("qvn_link"));
}

TEST_F(DatabaseTest, ResolvesEveryFormOfATableName)
{
    Database& database = OpenFolder();
    database.CreateTable(MembersDef());
    // Pairs a name as callers may write it with the name used in SQL. Case, the .dat ending and a
    // detour such as "../list" do not matter, but the folder does: a path into another folder
    // resolves to an empty string, not to the table of the same name here.
    const struct {
        QString Name;
        QString Resolved;
    } cases[] = {
        {"qvn_main", "qvn_main"},
        {"QVN_MAIN.DAT", "qvn_main"},
        {Path("list/qvn_main.dat"), "qvn_main"},
        {Path("list/") + "../list/qvn_main.dat", "qvn_main"},
        {"\\Memory\\Snapshot", "mem.Snapshot"},
        {"/memory/Snapshot.dat", "mem.Snapshot"},
        {"qvn_grps", "qvn_grps"},  // not there yet, as for a table about to be created
        {Path("elsewhere/qvn_main.dat"), ""},
        {"", ""},
    };
    for (const auto& test : cases)
        EXPECT_EQ(database.ResolveTableName(test.Name), test.Resolved) << test.Name.toStdString();
    EXPECT_TRUE(database.TableExists(Path("list/qvn_main.dat")));
    // Resolving a name says nothing about whether the table exists: "qvn_grps" resolved above and
    // still is not there.
    EXPECT_FALSE(database.TableExists("qvn_grps"));
}

TEST_F(DatabaseTest, MemoryTablesLiveBesideTheFolderTables)
{
    Database& database = OpenFolder();
    TableDef memory = MembersDef();
    memory.FileName = "\\Memory\\Snapshot";
    database.CreateTable(memory);
    // SQL text reaches the table by its schema name mem, while the methods below also take the
    // path form.
    database.Execute(R"(INSERT INTO mem."Snapshot" ("Email") VALUES ('x@example.com'))");
    EXPECT_EQ(database.LastAutoInc("\\Memory\\Snapshot"), 15001);
    // Creating the table leaves the count at 1 and the insert adds one, which makes 2.
    EXPECT_EQ(database.ChangeCount("\\Memory\\Snapshot"), 2);
    EXPECT_EQ(database.TableLayout("mem.Snapshot").Fields.size(), memory.Fields.size());
    EXPECT_FALSE(QFileInfo::exists(Path("list/Snapshot.dat")));
    EXPECT_EQ(database.TableNames(), QStringList({"mem.Snapshot"}));
}

TEST_F(DatabaseTest, TransactionsCommitOrRollBackTogether)
{
    Database& database = OpenFolder();
    database.CreateTable(MembersDef());
    database.CreateTable(LinksDef());
    // The table name is put into the text because SQLite binds values only, not identifiers.
    const auto count = [&](const char* table) {
        return database.QueryValue(QString("SELECT count(*) FROM \"%1\"").arg(table)).AsInt();
    };

    database.StartTransaction();
    EXPECT_TRUE(database.InTransaction());
    database.Execute(R"(INSERT INTO "qvn_main" ("Email") VALUES ('a@example.com'))");
    database.Execute(R"(INSERT INTO "qvn_link" ("UserID") VALUES (1))");
    database.Rollback();
    EXPECT_FALSE(database.InTransaction());
    // Counts cannot be negative, so a sum of 0 proves that both tables are empty.
    EXPECT_EQ(count("qvn_main") + count("qvn_link"), 0);

    {
        Transaction transaction(database);
        database.Execute(R"(INSERT INTO "qvn_main" ("Email") VALUES ('a@example.com'))");
        {
            // A transaction inside another undoes only its own part.
            Transaction inner(database);
            // The inner transaction ends its scope without Commit, so this row is undone while the
            // outer one stays open with its own insert intact.
            database.Execute(R"(INSERT INTO "qvn_link" ("UserID") VALUES (1))");
        }
        {
            Savepoint savepoint(database);
            database.Execute(R"(INSERT INTO "qvn_link" ("UserID") VALUES (2))");
            // Release keeps the row with UserID 2, but only as part of the outer transaction; it
            // becomes permanent with the Commit below.
            savepoint.Release();
        }
        transaction.Commit();
    }
    EXPECT_EQ(count("qvn_main"), 1);
    // One string shows both how many rows are left and which: 1 went with the inner transaction, 2
    // stayed.
    EXPECT_EQ(database.QueryValue(R"(SELECT group_concat("UserID") FROM "qvn_link")").AsString(), "2");

    {
        // Leaving the scope without Commit rolls the delete back, so the member is still counted
        // below.
        Transaction forgotten(database);
        database.Execute(R"(DELETE FROM "qvn_main")");
    }
    EXPECT_EQ(count("qvn_main"), 1);
    // Unlike nested Transaction objects, a second plain StartTransaction is an error. The first
    // one stays open after the throw, which is why a Rollback has to follow.
    EXPECT_THROW(
        {
            database.StartTransaction();
            database.StartTransaction();
        },
        EDatabaseError);
    database.Rollback();
}

TEST_F(DatabaseTest, ChangeCountsSurviveARestartAndShowOtherProgramsWrites)
{
    Database& database = OpenFolder();
    database.CreateTable(MembersDef());
    // Later counts are compared with this one, so the test does not depend on how much creating
    // the table adds.
    const qint64 created = database.ChangeCount("qvn_main");

    // One count for each statement that writes, however many rows it writes, and none for one that writes none.
    database.Execute(R"(INSERT INTO "qvn_main" ("Email") VALUES ('a@example.com'), ('b@example.com'))");
    EXPECT_EQ(database.ChangeCount("qvn_main"), created + 1);
    // Matches no row, so the count must stay where it is.
    database.Execute(R"(UPDATE "qvn_main" SET "City"='x' WHERE "Email"='none')");
    EXPECT_EQ(database.ChangeCount("qvn_main"), created + 1);
    // Raises the count by one without writing a row, and takes the name with its .dat ending too.
    database.NoteChange("qvn_main.dat");
    EXPECT_EQ(database.ChangeCount("qvn_main"), created + 2);

    // A rolled back write takes its count with it.
    database.StartTransaction();
    database.Execute(R"(DELETE FROM "qvn_main")");
    database.Rollback();
    EXPECT_EQ(database.ChangeCount("qvn_main"), created + 2);

    Database other;
    other.Open({.Folder = Path("list")});
    // Changes two rows in one statement, so the first connection sees one more, not two.
    other.Execute(R"(UPDATE "qvn_main" SET "City"='y')");
    EXPECT_EQ(database.ChangeCount("qvn_main"), created + 3);

    database.Close();
    database.Open({.Folder = Path("list")});
    // The count comes back after closing and reopening, so it is kept with the data and not just
    // in the object.
    EXPECT_EQ(database.ChangeCount("qvn_main"), created + 3);
    EXPECT_EQ(database.UserVersion("qvn_main"), 1300);
    database.SetUserVersion("qvn_main", 1121);
    EXPECT_EQ(other.UserVersion("qvn_main"), 1121);
}

TEST_F(DatabaseTest, ARowCountIsKeptUntilTheRowsChangeHereOrInAnotherProgram)
{
    Database& database = OpenFolder();
    database.CreateTable(MembersDef());
    database.Execute(R"(INSERT INTO "qvn_main" ("Email") VALUES ('a@example.com'), ('b@example.com'))");
    EXPECT_EQ(database.RowCount("qvn_main"), 2);

    // A rolled back insert leaves the count as it was; the insert that follows it is counted.
    database.StartTransaction();
    // The rollback takes the change count back, and the next insert brings it to the same number
    // again. The row count therefore has to be right at each step: 3 inside the transaction, 2
    // after the rollback, 3 after the new insert.
    database.Execute(R"(INSERT INTO "qvn_main" ("Email") VALUES ('c@example.com'))");
    EXPECT_EQ(database.RowCount("qvn_main"), 3);
    database.Rollback();
    EXPECT_EQ(database.RowCount("qvn_main"), 2);
    database.Execute(R"(INSERT INTO "qvn_main" ("Email") VALUES ('d@example.com'))");
    EXPECT_EQ(database.RowCount("qvn_main"), 3);

    Database other;
    other.Open({.Folder = Path("list")});
    // This connection writes nothing here, so a remembered 3 must give way because of the other
    // connection's delete.
    other.Execute(R"(DELETE FROM "qvn_main" WHERE "Email"='a@example.com')");
    EXPECT_EQ(database.RowCount("qvn_main"), 2);
}

TEST_F(DatabaseTest, ATransactionsChangeCountsReachOtherProgramsWithItsCommit)
{
    Database& database = OpenFolder();
    database.CreateTable(MembersDef());
    Database other;
    other.Open({.Folder = Path("list")});
    const qint64 before = database.ChangeCount("qvn_main");

    database.StartTransaction();
    for (int i = 0; i < 3; ++i)
        database.Execute(R"(INSERT INTO "qvn_main" ("Email") VALUES (?))", {QString("m%1@example.com").arg(i)});
    EXPECT_EQ(database.ChangeCount("qvn_main"), before + 3);
    EXPECT_EQ(database.KnownChangeCount("qvn_main"), before + 3);
    // The writer already sees its three inserts, while the other connection still reads the old
    // count until the commit.
    EXPECT_EQ(other.ChangeCount("qvn_main"), before);
    database.Commit();
    EXPECT_EQ(other.ChangeCount("qvn_main"), before + 3);
    EXPECT_EQ(database.KnownChangeCount("qvn_main"), before + 3);

    // A rollback takes the counts of its changes with it, however many there were.
    database.StartTransaction();
    database.Execute(R"(DELETE FROM "qvn_main" WHERE "Email" = 'm0@example.com')");
    database.Execute(R"(DELETE FROM "qvn_main" WHERE "Email" = 'm1@example.com')");
    database.Rollback();
    // Read before ChangeCount is called again on this connection, so the rollback itself must have
    // set the known count back; both deletes hit a row and had raised it.
    EXPECT_EQ(database.KnownChangeCount("qvn_main"), before + 3);
    EXPECT_EQ(other.ChangeCount("qvn_main"), before + 3);
}

TEST_F(DatabaseTest, ExecutesBoundValuesAndScripts)
{
    Database& database = OpenFolder();
    database.CreateTable(MembersDef());
    const DateTime joined(2024, 2, 29, 13, 5, 9);
    // Execute returns the number of changed rows, here the one inserted.
    EXPECT_EQ(database.Execute(R"(INSERT INTO "qvn_main" ("Email", "RecordDate", "BounceCount") VALUES (?, ?, ?))",
                               {"a@example.com", joined, 3}),
              1);
    EXPECT_EQ(database.QueryValue(R"(SELECT "RecordDate" FROM "qvn_main")").AsString(), "2024-02-29 13:05:09.000");
    EXPECT_EQ(database.QueryValue(R"(SELECT "RecordDate" FROM "qvn_main")").AsDateTime(), joined);
    // An empty text is NULL.
    database.Execute(R"(UPDATE "qvn_main" SET "City"=?)", {QString()});
    EXPECT_TRUE(database.QueryValue(R"(SELECT "City" FROM "qvn_main")").IsNull());
    // No row comes back at all here, and QueryValue gives the same null as for the NULL field
    // above.
    EXPECT_TRUE(database.QueryValue(R"(SELECT "City" FROM "qvn_main" WHERE 0)").IsNull());

    // The values are handed out across the statements in order: 7 goes to the first and "Graz" to
    // the second. Both change one row, yet the result is 1, so the rows of a script are not added
    // up.
    EXPECT_EQ(database.Execute(R"(UPDATE "qvn_main" SET "BounceCount"=?; UPDATE "qvn_main" SET "City"=?)", {7, "Graz"}),
              1);
    EXPECT_EQ(database.QueryValue(R"(SELECT "BounceCount" || "City" FROM "qvn_main")").AsString(), "7Graz");
}

TEST(StoreErrors, SqliteCodesBecomeEngineErrors)
{
    // Rows with an empty text show that the code alone is enough to choose the error. The three
    // SQLITE_ERROR rows share one code, so there the text decides, and the name is taken from it:
    // "main.qvn_xyz" is reported as 'qvn_xyz'.
    const struct {
        int Code;
        QString EngineText;
        EngineError Expected;
        QString InText;
    } cases[] = {
        {SQLITE_CONSTRAINT_UNIQUE, "UNIQUE constraint failed", EngineError::DuplicateKey, "duplicate"},
        {SQLITE_CONSTRAINT_PRIMARYKEY, "", EngineError::DuplicateKey, "duplicate"},
        {SQLITE_CONSTRAINT_NOTNULL, "NOT NULL constraint failed", EngineError::General, "required"},
        {SQLITE_BUSY, "database is locked", EngineError::RecordLocked, "locked"},
        {SQLITE_BUSY_SNAPSHOT, "", EngineError::RecordLocked, "locked"},
        {SQLITE_LOCKED, "", EngineError::TableLocked, "locked"},
        {SQLITE_CORRUPT, "database disk image is malformed", EngineError::TableDamaged, "Corrupt"},
        {SQLITE_CORRUPT_INDEX, "", EngineError::TableDamaged, "Corrupt"},
        {SQLITE_NOTADB, "file is not a database", EngineError::ForeignFormat, "foreign format"},
        {SQLITE_INTERRUPT, "", EngineError::Cancelled, "stopped"},
        {SQLITE_ERROR, "no such table: main.qvn_xyz", EngineError::UnknownTable, "Table 'qvn_xyz' not found"},
        {SQLITE_ERROR, "no such column: Emial", EngineError::UnknownField, "Field 'Emial' not found"},
        {SQLITE_ERROR, "near \"SELEC\": syntax error", EngineError::SyntaxError, "syntax error"},
        {SQLITE_FULL, "database or disk is full", EngineError::General, "full"},
    };
    for (const auto& test : cases) {
        const EDatabaseError error = SqliteError(test.Code, test.EngineText, "qvn_main");
        EXPECT_EQ(error.Code(), test.Expected) << test.Code;
        EXPECT_TRUE(error.Message().contains(test.InText)) << error.Message().toStdString();
        // The table passed as the third argument is named in the message even when SQLite's own
        // text names another one.
        EXPECT_TRUE(error.Message().contains("qvn_main")) << error.Message().toStdString();
    }
    EXPECT_TRUE(IsDamageCode(8965));
    EXPECT_TRUE(IsDamageCode(10029));
    // 9729 is the duplicate key error, which refuses a row but does not mean a damaged table.
    EXPECT_FALSE(IsDamageCode(9729));
}

TEST_F(DatabaseTest, ReportsMissingTablesAndFields)
{
    Database& database = OpenFolder();
    database.CreateTable(MembersDef());
    // The calls are wrapped in functions so that they run one by one inside the try below. The
    // misspelt field is in double quotes, which SQLite by default may read as a plain text value;
    // the case expects an unknown field error instead.
    const struct {
        std::function<void()> Action;
        EngineError Expected;
        QString InText;
    } cases[] = {
        {[&] { database.TableLayout("qvn_nope"); }, EngineError::UnknownTable, "not found"},
        {[&] { database.QueryValue("SELECT * FROM qvn_nope"); }, EngineError::UnknownTable, "not found"},
        {[&] { database.QueryValue(R"(SELECT "Emial" FROM "qvn_main")"); }, EngineError::UnknownField,
         "Field 'Emial' not found"},
        {[&] { database.CreateTable(MembersDef()); }, EngineError::General, "already exists"},
        {[&] { database.Execute("SELEC 1"); }, EngineError::SyntaxError, "syntax error"},
    };
    for (const auto& test : cases) {
        try {
            test.Action();
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << test.InText.toStdString();
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(error.Code(), test.Expected) << error.Message().toStdString();
            EXPECT_TRUE(error.Message().contains(test.InText)) << error.Message().toStdString();
        }
    }
}

}  // namespace
