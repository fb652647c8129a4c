/*
 * Loads a Jet database, an HTML page and an SQLite data source through the import engine and
 * checks the labels, rows and error texts that come out. Where table names are asked for, the
 * engine is first told its source; the load itself then names the source again, with a table where
 * there is a choice. The engine and its error text belong to the fixture, so a second load within
 * a test runs on the engine that the first one left behind.
 */
#include "exchange/import_engine.h"
#include "store/database.h"
#include "tests/support/jet_database.h"
#include "tests/support/program_test.h"

#include <QDateTime>

namespace {

using testing::ElementsAre;

// The database and HTML sources loaded through the import engine, as the import windows load them.
class DatabaseImportTest : public ProgramTest {
protected:
    // Moves the engine's own cursor and leaves it at Eof. Values are joined with a bar, so an
    // empty one shows as two bars in a row, as in "由紀||False".
    QStringList Rows()
    {
        QStringList rows;
        for (engine.First(); !engine.Eof(); engine.Next())
            rows.append(engine.RecordValues().join(u'|'));
        return rows;
    }

    TdmImportWithSM engine;
    QString error;
};

TEST_F(DatabaseImportTest, AnAccessTableLoadsWithTheNamesOfItsColumns)
{
    JetTable members{.Name = "Members",
                     .Columns = {{"E-mail", JetType::Text, 100},
                                 {"First Name", JetType::Text, 30},
                                 {"Age", JetType::LongInteger},
                                 {"Active", JetType::Boolean}}};
    // The null Age must load as an empty text, not as 0.
    members.Rows = {{"zoe@example.com", "Zoë", 42, true}, {"yuki@example.jp", "由紀", QVariant(), false}};
    // Groups has a column but no rows, which the failing load at the end needs.
    JetTable groups{.Name = "Groups", .Columns = {{"Name", JetType::Text, 50}}};
    const QString file = WriteFile("members.mdb", JetDatabase({groups, members}));

    engine.SetSourceFile(file);
    EXPECT_THAT(engine.TableNames(), ElementsAre("Groups", "Members"));
    ASSERT_TRUE(engine.LoadContentFromFile({.FileName = file, .TableName = "Members", .HeaderRow = false}, error))
        << error.toStdString();
    // The labels come from the table's columns although HeaderRow is off, and "E-mail" arrives as
    // "Email".
    EXPECT_THAT(engine.GetFieldLabels(), ElementsAre("Email", "First Name", "Age", "Active"));
    EXPECT_THAT(Rows(), ElementsAre("zoe@example.com|Zoë|42|True", "yuki@example.jp|由紀||False"));

    EXPECT_FALSE(engine.LoadContentFromFile({.FileName = file, .TableName = "Groups"}, error));
    EXPECT_EQ(error, "The specified table of your import file does not contain any data");
}

TEST_F(DatabaseImportTest, AnHtmlPageLoadsItsTableWithTheHeaderChoice)
{
    const QString page = SourcePath("tests/exchange/files/members.html");
    ASSERT_TRUE(engine.LoadContentFromFile({.FileName = page, .HeaderRow = true}, error)) << error.toStdString();
    EXPECT_THAT(engine.GetFieldLabels(), ElementsAre("Email", "First Name", "City", "Joined", "Member No", "Company"));
    EXPECT_EQ(engine.GetRowCount(), 3);
    engine.First();
    EXPECT_EQ(engine.RecordValues().join(u'|'), "zoe@example.com|Zoë|Kraków|21/03/2024|00123|Smith <&> Sons");

    // Without the header choice the heading row counts as a record, so the same page gives 4
    // instead of 3.
    ASSERT_TRUE(engine.LoadContentFromFile({.FileName = page, .HeaderRow = false}, error)) << error.toStdString();
    EXPECT_EQ(engine.GetRowCount(), 4);
}

TEST_F(DatabaseImportTest, ADataSourceLoadsATableThatItLists)
{
    {
        // The inner block ends the Database object's life before the engine opens the same file.
        Database database;
        database.OpenFile(Path("members.db"));
        // The hyphens make the quotes necessary in SQL, so the engine has to cope with such a name
        // when it reads the table.
        database.Execute("CREATE TABLE \"Member-List\" (\"E-mail\" VARCHAR(100), Age INTEGER)");
        database.Execute("INSERT INTO \"Member-List\" VALUES ('zoe@example.com', 42)");
    }
    const QString source = "Driver=SQLite3;Database=" + Path("members.db");
    engine.SetDataSource(source);
    // Asks only that the table is among the names, so others listed by the source do no harm.
    EXPECT_TRUE(engine.TableNames().contains("Member-List"));
    ASSERT_TRUE(engine.LoadContentFromFile({.FileName = source, .TableName = "Member-List"}, error))
        << error.toStdString();
    EXPECT_THAT(engine.GetFieldLabels(), ElementsAre("Email", "Age"));
    EXPECT_THAT(Rows(), ElementsAre("zoe@example.com|42"));

    EXPECT_FALSE(engine.LoadContentFromFile({.FileName = source, .TableName = "Missing"}, error));
    EXPECT_EQ(error, "An error was encountered analyzing your file: The data source holds no table \"Missing\"");
}

}  // namespace
