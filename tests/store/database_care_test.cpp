/*
 * Checks the upkeep of database files: changing a table's layout, repairing damaged files, copying
 * and compacting, and attaching a second file for a join. Most tests make the members table, fill
 * it with rows whose content follows from their number, put the file through one operation and
 * compare what is left with those known values. Several connections may work on the same folder,
 * so open transactions and the moment of closing matter. Damage is done to the file only while the
 * database is closed.
 */
#include "store/database.h"
#include "tests/store/store_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class DatabaseCareTest : public StoreTest {
protected:
    // Gives the code of the EDatabaseError the action throws, or None if it throws nothing, so an
    // action that wrongly succeeds fails the comparison. Exceptions of other types pass through.
    EngineError ErrorOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const EDatabaseError& error) {
            return error.Code();
        }
        return EngineError::None;
    }

    // Needs an open database with the members table. In a new table row i gets the ID 15001 + i,
    // the address m<i>@example.com, the BounceCount i and 150 equal letters, so a test can work
    // out what any row must hold from its ID. One transaction covers all inserts, which keeps
    // thousands of rows fast.
    void FillMembers(int count)
    {
        Transaction transaction(database);
        for (int i = 0; i < count; ++i)
            database.Execute(R"(INSERT INTO "qvn_main" ("Email", "BounceCount", "Comments") VALUES (?, ?, ?))",
                             {QString("m%1@example.com").arg(i), i, QString(150, QChar('a' + i % 26))});
        transaction.Commit();
    }
};

TEST_F(DatabaseCareTest, AlteringKeepsEveryRowAndMakesTheIndexesMatch)
{
    OpenFolder();
    database.CreateTable(MembersDef());
    FillMembers(3);
    database.Execute(R"(UPDATE "qvn_main" SET "City"='Salzburg', "Tagged"=1, "LastBounce"='2024-05-06')");
    // Removes the row with ID 15003, the highest one issued, which matters for the numbering at
    // the end.
    database.Execute(R"(DELETE FROM "qvn_main" WHERE "BounceCount"=2)");

    // Adding fields at the end keeps the table and its indexes as they are.
    TableDef wider = MembersDef();
    wider.Fields << FieldDef{"Language", FieldType::String, 2};
    wider.UserVersion = 1301;
    // The root page tells whether the index was left alone. An index dropped and built again could
    // land on another page, even though its content would be the same.
    const qint64 rootBefore =
        database.QueryValue("SELECT rootpage FROM sqlite_master WHERE name='qvn_main_ByEmail'").AsInteger();
    database.AlterTable(wider);
    EXPECT_EQ(database.QueryValue("SELECT rootpage FROM sqlite_master WHERE name='qvn_main_ByEmail'").AsInteger(),
              rootBefore);
    EXPECT_EQ(database.TableLayout("qvn_main").Fields.size(), wider.Fields.size());
    EXPECT_EQ(database.UserVersion("qvn_main"), 1301);

    // Removing, converting, moving and cutting fields, with a changed index: every row stays with its ID.
    TableDef changed = wider;
    // Fields are looked up by name at each step because removing one shifts the positions of those
    // behind it.
    changed.Fields.removeAt(changed.FieldIndex("Comments"));
    changed.Fields[changed.FieldIndex("City")].Size = 4;
    changed.Fields[changed.FieldIndex("BounceCount")].Type = FieldType::String;
    changed.Fields[changed.FieldIndex("BounceCount")].Size = 10;
    changed.Fields[changed.FieldIndex("LastBounce")].Type = FieldType::DateTime;
    // A field in the middle, unlike one added at the end, moves the fields behind it. Rows that
    // exist already get NULL in it.
    changed.Fields.insert(2, FieldDef{"Domain", FieldType::String, 20});
    changed.Indexes.removeAt(3);
    changed.Indexes << IndexDef{"ByCity", {"City"}, false, false, true};
    database.AlterTable(changed);

    EXPECT_EQ(database.QueryValue(R"(SELECT group_concat("Index") FROM "qvn_main")").AsString(), "15001,15002");
    // The shorter field cuts its text: "Salzburg" becomes "Salz" at size 4. Below, the number
    // turns into text and the date gains a time of midnight.
    EXPECT_EQ(database.QueryValue(R"(SELECT "City" FROM "qvn_main" WHERE "Index"=15002)").AsString(), "Salz");
    EXPECT_EQ(database.QueryValue(R"(SELECT typeof("BounceCount") FROM "qvn_main" WHERE "Index"=15002)").AsString(),
              "text");
    EXPECT_EQ(database.QueryValue(R"(SELECT "LastBounce" FROM "qvn_main" WHERE "Index"=15002)").AsString(),
              "2024-05-06 00:00:00.000");
    EXPECT_TRUE(database.QueryValue(R"(SELECT "Domain" FROM "qvn_main" WHERE "Index"=15002)").IsNull());
    // One index was taken away and one added, so the table must have neither a leftover nor a
    // missing one.
    EXPECT_EQ(database.QueryValue("SELECT group_concat(name) FROM pragma_index_list('qvn_main') ORDER BY name")
                  .AsString()
                  .split(',')
                  .size(),
              3);
    EXPECT_EQ(database.QueryValue("SELECT count(*) FROM sqlite_master WHERE name='qvn_main_ByRecordDate'").AsInt(), 0);
    EXPECT_FALSE(database.TableLayout("qvn_main").FindIndex("ByRecordDate"));
    EXPECT_TRUE(database.TableLayout("qvn_main").FindIndex("ByCity"));
    EXPECT_EQ(database.CheckIntegrity().Problems, QStringList());

    // IDs go on after the highest ever issued, also the deleted one.
    database.Execute(R"(INSERT INTO "qvn_main" ("Email") VALUES ('new@example.com'))");
    // IDs 15001 to 15003 were used, so the next is 15004 even though 15003 is free again. Emptying
    // the table does not reset the count either, hence 15005 below.
    EXPECT_EQ(database.LastAutoInc("qvn_main"), 15004);
    database.EmptyTable("qvn_main");
    database.Execute(R"(INSERT INTO "qvn_main" ("Email") VALUES ('new@example.com'))");
    EXPECT_EQ(database.LastAutoInc("qvn_main"), 15005);
}

TEST_F(DatabaseCareTest, AForeignFileIsNeverOpenedRepairedOrChanged)
{
    // Plain text under the name of a real table file, so only the content can tell that it is
    // foreign.
    const QByteArray text = "Email,Name\nsomeone@example.com,Someone\n";
    const QString fileName = WriteFile("list/qvn_main.dat", text);

    EXPECT_EQ(ErrorOf([&] { OpenFolder(); }), EngineError::ForeignFormat);
    EXPECT_EQ(ErrorOf([&] { database.Repair(); }), EngineError::ForeignFormat);
    EXPECT_EQ(ErrorOf([&] { database.OpenFile(fileName); }), EngineError::ForeignFormat);
    EXPECT_EQ(ErrorOf([&] { database.Repair(); }), EngineError::ForeignFormat);

    Database other;
    // This database opens without trouble in a folder of its own, so the error can only come from
    // attaching the file.
    other.Open({.Folder = Path("other")});
    EXPECT_EQ(ErrorOf([&] { Database::Attachment attached(other, fileName, "recipients"); }),
              EngineError::ForeignFormat);

    // Neither the bytes nor the folder may change: no journal, no rescued copy and no new file
    // next to the foreign one.
    EXPECT_EQ(ReadFile(fileName), text);
    EXPECT_EQ(QDir(Path("list")).entryList(QDir::Files), QStringList({"qvn_main.dat"}));
}

TEST_F(DatabaseCareTest, RepairSalvagesTheReadableRowsAndKeepsTheDamagedFile)
{
    OpenFolder();
    database.CreateTable(MembersDef());
    FillMembers(3000);
    // Closed before copying, so that the file on disk is complete.
    database.Close();

    // A copy of the list gets some of its pages overwritten.
    QDir().mkpath(Path("copy"));
    ASSERT_TRUE(QFile::copy(Path("list/qvn_main.dat"), Path("copy/qvn_main.dat")));
    {
        QFile file(Path("copy/qvn_main.dat"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The highest page written starts at 55 * 4096. In a shorter file the write would add
        // bytes at the end instead of damaging what is there.
        ASSERT_GT(file.size(), 60 * 4096);
        for (const int page : {40, 41, 55}) {
            file.seek(qint64{page} * 4096);
            file.write(QByteArray(4096, '\x5a'));
        }
    }
    const QByteArray damagedBytes = ReadFile(Path("copy/qvn_main.dat"));

    Database copy;
    // Opening may succeed or report the damage, depending on whether it touches one of the bad
    // pages. Both are fine here, and Repair must work after either.
    try {
        copy.Open({.Folder = Path("copy")});
    } catch (const EDatabaseError& error) {
        ASSERT_EQ(error.Code(), EngineError::TableDamaged);
    }
    const IntegrityReport report = copy.Repair();
    EXPECT_FALSE(report.Ok);
    EXPECT_FALSE(report.Problems.isEmpty());
    ASSERT_FALSE(report.DamagedCopy.isEmpty());
    EXPECT_EQ(ReadFile(report.DamagedCopy), damagedBytes);

    ASSERT_TRUE(copy.IsOpen());
    EXPECT_TRUE(copy.CheckIntegrity().Ok);
    const qint64 rows = copy.QueryValue(R"(SELECT count(*) FROM "qvn_main")").AsInteger();
    EXPECT_EQ(rows, report.RowsSalvaged);
    // A page of 4096 bytes holds at most 27 rows of 150 letters, so three pages full of rows cost
    // at most 81 of the 3000, well within the 200 allowed.
    EXPECT_GT(rows, 2800);
    // The number of lost rows may fall short of the real loss, but must not count a row that was
    // salvaged or never existed.
    EXPECT_LE(rows + report.RowsLost, 3000);
    // What was salvaged is what was written, and the IDs go on where they were.
    EXPECT_EQ(
        copy.QueryValue(R"(SELECT count(*) FROM "qvn_main" WHERE "Email" <> 'm' || ("Index"-15001) || '@example.com'
                                 OR "BounceCount" <> "Index"-15001 OR length("Comments") <> 150)")
            .AsInteger(),
        0);
    // 3000 rows from 15001 on end at 18000. The number is kept even if the last rows themselves
    // were lost.
    EXPECT_EQ(copy.LastAutoInc("qvn_main"), 18000);
    EXPECT_EQ(copy.UserVersion("qvn_main"), 1300);
    EXPECT_TRUE(copy.TableLayout("qvn_main").FindIndex("ByEmail"));
    // Row 1234 may be among the lost ones, so no fixed count is expected. The search through the
    // index, in other case, must only agree with the one that reads the whole table.
    EXPECT_EQ(copy.QueryValue(R"(SELECT count(*) FROM "qvn_main" WHERE "Email"=?)", {"M1234@EXAMPLE.COM"}).AsInt(),
              copy.QueryValue(R"(SELECT count(*) FROM "qvn_main" NOT INDEXED WHERE "Email"=?)", {"m1234@example.com"})
                  .AsInt());

    // A sound file is left as it is.
    database.Open({.Folder = Path("list")});
    const IntegrityReport sound = database.Repair();
    EXPECT_TRUE(sound.Ok);
    EXPECT_TRUE(sound.DamagedCopy.isEmpty());
    EXPECT_EQ(database.QueryValue(R"(SELECT count(*) FROM "qvn_main")").AsInt(), 3000);
}

TEST_F(DatabaseCareTest, RepairEndsItsWalkWhenNoRowOfATableCanBeRead)
{
    OpenFolder();
    database.CreateTable(MembersDef());
    FillMembers(300);
    // Has to be read while the database is still open. 300 rows of 150 letters take about 45000
    // bytes, far more than one page, so the root only leads to the pages that hold the rows, and
    // overwriting it cuts off all of them.
    const qint64 root = database.QueryValue("SELECT rootpage FROM sqlite_master WHERE name='qvn_main'").AsInteger();
    database.Close();
    // The table's first page is overwritten: every read of its rows fails, wherever the walk looks for them, while
    // its index still names them all.
    {
        QFile file(Path("list/qvn_main.dat"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // SQLite counts pages from 1, so page n begins at (n - 1) * 4096.
        file.seek((root - 1) * 4096);
        file.write(QByteArray(4096, '\x5a'));
    }
    try {
        database.Open({.Folder = Path("list")});
    } catch (const EDatabaseError& error) {
        ASSERT_EQ(error.Code(), EngineError::TableDamaged);
    }
    const IntegrityReport report = database.Repair();
    EXPECT_FALSE(report.Ok);
    EXPECT_EQ(report.RowsSalvaged, 0);
    // No row can be read, yet the loss is known in full, and the repaired file is an empty table
    // that works.
    EXPECT_EQ(report.RowsLost, 300);
    ASSERT_TRUE(database.IsOpen());
    EXPECT_TRUE(database.CheckIntegrity().Ok);
    EXPECT_EQ(database.QueryValue(R"(SELECT count(*) FROM "qvn_main")").AsInt(), 0);
}

TEST_F(DatabaseCareTest, CopiesAnOpenDatabaseAndCompactsIt)
{
    OpenFolder();
    database.CreateTable(MembersDef());
    FillMembers(200);
    Database writer;
    // A second connection to the same folder plays the other program. Its delete takes away 100 of
    // the 200 rows but is not committed when the copy is made.
    writer.Open({.Folder = Path("list")});
    writer.StartTransaction();
    writer.Execute(R"(DELETE FROM "qvn_main" WHERE "BounceCount">=100)");

    // The copy holds what was committed, not what another program's open transaction is doing.
    database.BackupTo(Path("backup/qvn_main.dat"));
    // Must come before the delete further down: SQLite lets only one connection write at a time,
    // and the open transaction would stand in its way.
    writer.Rollback();
    Database backup;
    backup.OpenFile(Path("backup/qvn_main.dat"), true);
    EXPECT_EQ(backup.QueryValue(R"(SELECT count(*) FROM "qvn_main")").AsInt(), 200);
    EXPECT_EQ(backup.UserVersion("qvn_main"), 1300);
    backup.Close();

    database.Execute(R"(DELETE FROM "qvn_main" WHERE "BounceCount">=10)");
    // Flushed before each look at the size, so that the two sizes compare what has reached the
    // file. Deleting 190 of 200 rows leaves room that Optimize gives back.
    database.Flush();
    const qint64 before = QFileInfo(Path("list/qvn_main.dat")).size();
    database.Optimize();
    database.Flush();
    EXPECT_LT(QFileInfo(Path("list/qvn_main.dat")).size(), before);
    EXPECT_EQ(database.QueryValue(R"(SELECT count(*) FROM "qvn_main")").AsInt(), 10);
}

TEST_F(DatabaseCareTest, ATaskFileHasItsOwnConnectionAndIsAttachedForAJoin)
{
    Database task;
    task.OpenFile(Path("list/qvn_send_task7.dat"));
    task.CreateTable({.FileName = "qvn_send_task7.dat",
                      .Fields = {{"Index", FieldType::AutoInc}, {"UserID", FieldType::Integer}},
                      .Indexes = {{"ByUserID", {"UserID"}}}});
    task.Execute(R"(INSERT INTO "qvn_send_task7" ("UserID") VALUES (15001), (15003))");
    // A full path is accepted as a table name: the folder and the extension are taken off.
    EXPECT_EQ(task.ResolveTableName(Path("list/qvn_send_task7.dat")), "qvn_send_task7");
    EXPECT_EQ(task.Folder(), Path("list/"));
    // The file's own connection is closed before the main database attaches it.
    task.Close();

    OpenFolder();
    database.CreateTable(MembersDef());
    FillMembers(3);
    {
        // The attachment lasts as long as this object. Within the block the alias "task" works as
        // a schema name, and IDs 15001 and 15003 join to the first and third member.
        Database::Attachment attached(database, Path("list/qvn_send_task7.dat"), "task");
        EXPECT_EQ(database
                      .QueryValue(R"(SELECT group_concat(m."Email") FROM "qvn_main" m
                                     JOIN task."qvn_send_task7" t ON t."UserID"=m."Index")")
                      .AsString(),
                  "m0@example.com,m2@example.com");
    }
    // After the block the file is detached, so the same name is no longer known.
    EXPECT_EQ(ErrorOf([&] { database.QueryValue(R"(SELECT count(*) FROM task."qvn_send_task7")"); }),
              EngineError::UnknownTable);
    // The alias must be a plain name; text that goes beyond one is refused with an error.
    EXPECT_EQ(ErrorOf([&] { Database::Attachment bad(database, Path("list/x.dat"), "x; DROP TABLE qvn_main"); }),
              EngineError::General);
}

}  // namespace
