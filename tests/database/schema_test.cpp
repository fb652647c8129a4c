#include "database/schema_update.h"
#include "database/tables.h"
#include "store/database.h"
#include "store/table.h"
#include "tests/support/program_test.h"

#include <QDir>
#include <QFileInfo>

namespace {

class Schema : public ProgramTest {
protected:
    QString Folder() const { return Path("list/"); }

    void CreateAll(TableSetup setup = {})
    {
        setup.Folder = Folder();
        CreateOrAlterAllTables(setup);
    }

    Database& Open()
    {
        if (!database.IsOpen())
            database.Open({.Folder = Folder()});
        return database;
    }

    QStringList NamedIndexes(const TableDef& table)
    {
        QStringList names;
        for (const IndexDef& index : table.Indexes)
            if (!index.Name.isEmpty())
                names << index.Name + (index.Unique ? "!" : "") + (index.Descending ? "v" : "") +
                             (index.CaseInsensitive ? "~" : "") + ":" + index.Fields.join(',');
        return names;
    }

    Database database;
};

QStringList Describe(const TableDef& table)
{
    QStringList fields;
    for (const FieldDef& field : table.Fields)
        fields << QString("%1 %2 %3%4 %5")
                      .arg(field.Name)
                      .arg(static_cast<int>(field.Type))
                      .arg(field.Size)
                      .arg(field.Required ? " required" : "")
                      .arg(field.Label);
    return fields;
}

TEST_F(Schema, AFreshFolderGetsEveryTableWithItsLayoutAndVersion)
{
    CreateAll();

    Database& db = Open();
    for (const TableSpec* spec : kListTables) {
        const TableDef wanted = MakeTableDef(*spec);
        ASSERT_TRUE(db.TableExists(wanted.FileName)) << wanted.FileName;
        const TableDef stored = db.TableLayout(wanted.FileName);
        EXPECT_EQ(Describe(stored), Describe(wanted)) << wanted.FileName;
        EXPECT_EQ(NamedIndexes(stored), NamedIndexes(wanted)) << wanted.FileName;
        EXPECT_EQ(db.UserVersion(wanted.FileName), 1300) << wanted.FileName;
        EXPECT_TRUE(QFileInfo::exists(Folder() + wanted.FileName)) << wanted.FileName;
    }
    EXPECT_EQ(QDir(Folder()).entryList({"*.dat"}, QDir::Files).size(), 13);
    EXPECT_EQ(NamedIndexes(db.TableLayout("qvn_main")).size(), 19);
    // The history keeps addresses as long as the members' own.
    EXPECT_EQ(db.TableLayout("qvn_hist").Fields[History::Email.Ordinal].Size, 80);
    EXPECT_EQ(GetDatabaseVersion(db), 1300);
}

TEST_F(Schema, TheFirstRowsGetIdsAboveEachTablesStart)
{
    CreateAll();

    const struct {
        const char* table;
        Column<int> id;
        Column<QString> text;
        int firstId;
    } cases[] = {{"qvn_main.dat", Member::Index, Member::Email, 15001},
                 {"qvn_opts.dat", Pending::Index, Pending::Email, 15001},
                 {"qvn_grps.dat", Group::Index, Group::Group, 11},
                 {"qvn_cust.dat", CustomField::Index, CustomField::Name, 11},
                 {"qvn_link.dat", Link::Index, Link::SubscribeMessageExt, 1},
                 {"qvn_hist.dat", History::Index, History::Email, 1}};
    Database& db = Open();
    for (const auto& [name, id, text, firstId] : cases) {
        Table table(db, name);
        table.Open();
        table.Append();
        table.Set(text, "x");
        table.Post();
        EXPECT_EQ(table.LastInsertId(), firstId) << name;
        EXPECT_EQ(table.Get(id), firstId) << name;
        EXPECT_EQ(table.Get(text), "x") << name;
    }
}

TEST_F(Schema, ATableSetCreatesOnlyItsTables)
{
    CreateAll({.Tables = {TableNumber::Groups, TableNumber::SendTasks}});

    Database& db = Open();
    EXPECT_TRUE(db.TableExists("qvn_grps.dat"));
    EXPECT_TRUE(db.TableExists("qvn_task.dat"));
    EXPECT_FALSE(db.TableExists("qvn_link.dat"));
    EXPECT_FALSE(db.TableExists("qvn_hist.dat"));
}

TEST_F(Schema, AlteringAnOlderLayoutKeepsEveryRowAndItsIds)
{
    // An older members table: a shorter address, without the last fields and the last index, at an older version.
    TableDef older = MakeTableDef(Member::kTable);
    older.Fields.resize(Member::LastReminder.Ordinal);
    older.Fields[Member::Email.Ordinal].Size = 40;
    older.Indexes.removeLast();
    older.UserVersion = 1121;
    {
        Database db;
        db.Open({.Folder = Folder()});
        db.CreateTable(older);
        for (const char* address : {"ann@example.com", "bob@example.com", "cy@example.com"})
            db.Execute(R"(INSERT INTO "qvn_main" ("Email", "City", "BounceCount") VALUES (?, 'Oslo', 2))", {address});
        db.Execute(R"(DELETE FROM "qvn_main" WHERE "Email"='cy@example.com')");
    }

    CreateAll();

    Database& db = Open();
    EXPECT_EQ(Describe(db.TableLayout("qvn_main")), Describe(MakeTableDef(Member::kTable)));
    EXPECT_EQ(db.UserVersion("qvn_main"), 1300);
    EXPECT_EQ(db.QueryValue(R"(SELECT group_concat("Index" || ' ' || "Email" || ' ' || "City" || ' ' || "BounceCount",
                               ', ') FROM "qvn_main")")
                  .AsString(),
              "15001 ann@example.com Oslo 2, 15002 bob@example.com Oslo 2");
    EXPECT_TRUE(db.QueryValue(R"(SELECT "LastReminder" FROM "qvn_main" WHERE "Index"=15001)").IsNull());
    // The deleted row's ID is not issued again.
    db.Execute(R"(INSERT INTO "qvn_main" ("Email") VALUES ('dee@example.com'))");
    EXPECT_EQ(db.QueryValue(R"(SELECT max("Index") FROM "qvn_main")").AsInteger(), 15004);
    EXPECT_TRUE(QFileInfo::exists(LayoutBackupFileName(db)));
}

TEST_F(Schema, RunningAgainChangesNoDataAndKeepsNoBackup)
{
    CreateAll();
    {
        Database& db = Open();
        db.Execute(R"(INSERT INTO "qvn_grps" ("Group", "MemberCount") VALUES ('General', 4))");
        db.Close();
    }

    CreateAll({.ShowProgress = true, .CheckTables = true});

    Database& db = Open();
    EXPECT_EQ(db.QueryValue(R"(SELECT "Index" || ' ' || "Group" || ' ' || "MemberCount" FROM "qvn_grps")").AsString(),
              "11 General 4");
    EXPECT_EQ(db.LastAutoInc("qvn_grps"), 11);
    EXPECT_EQ(db.LastAutoInc("qvn_main"), 15000);
    EXPECT_FALSE(QFileInfo::exists(LayoutBackupFileName(db)));
}

TEST_F(Schema, ProgressNamesTheTablesAndIsHiddenAtTheEnd)
{
    CreateAll({.ShowProgress = true});

    ASSERT_FALSE(progress.Messages.isEmpty());
    EXPECT_EQ(progress.Messages.first(), "Upgrading table: History");
    EXPECT_EQ(progress.Percentages.first(), 100 / 27);
    EXPECT_FALSE(IsProgressShown());
}

TEST_F(Schema, TheDatabaseVersionIsTheLowerOfMembersAndTasks)
{
    CreateAll();

    const struct {
        int members;
        int tasks;
        int expected;
    } cases[] = {{1300, 1300, 1300}, {1300, 1121, 1121}, {1040, 1300, 1040}};
    Database& db = Open();
    for (const auto& [members, tasks, expected] : cases) {
        db.SetUserVersion("qvn_main.dat", members);
        db.SetUserVersion("qvn_task.dat", tasks);
        EXPECT_EQ(GetDatabaseVersion(db), expected) << members << " " << tasks;
    }
}

TEST_F(Schema, BlockedAddressesThatDifferOnlyInCaseAreDuplicates)
{
    CreateAll();

    Database& db = Open();
    const QString insert = R"(INSERT INTO "qvn_blok" ("Date", "Email", "HitDate") VALUES (?, ?, ?))";
    db.Execute(insert, {kTestTime, "Spam@Example.com", kTestTime});
    try {
        db.Execute(insert, {kTestTime, "spam@example.COM", kTestTime});
        FAIL() << "no error";
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.ErrorCode(), 9729);
    }
}

}  // namespace
