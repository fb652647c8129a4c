/*
 * Checks the import from ODBC data sources by writing tables into a SQLite file and reading them
 * back through the reader. Execute fills the file through the program's own Database class, and
 * Read opens it again through the ODBC driver and records the columns and rows passed on. ErrorOf
 * runs the same read but returns the error's text, so failures can be compared as strings. A test
 * has to call Execute before it reads, since the file is all that the two sides share.
 */
#include "exchange/import_reader_kinds.h"
#include "foundation/errors.h"
#include "store/database.h"
#include "tests/exchange/recorded_read.h"
#include "tests/support/program_test.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// The data sources of these tests are SQLite files, reached through the SQLite ODBC driver.
class DataSourceReaderTest : public ProgramTest {
protected:
    // The path here must be the one that Execute opens, or the reader would look into another
    // file.
    DataSourceReaderTest() : source("Driver=SQLite3;Database=" + Path("members.db")) {}

    /// Runs each statement on the data source's file.
    void Execute(const QStringList& statements)
    {
        // The Database object is gone when this call returns, so it is not kept alive while the
        // reader has the file open.
        Database database;
        database.OpenFile(Path("members.db"));
        for (const QString& statement : statements)
            database.Execute(statement);
    }

    // An empty from stands for the test's own file; the error tests pass another connection
    // string.
    RecordedRead Read(const QString& table, const QString& from = {})
    {
        RecordedRead read;
        MakeDataSourceReader()->Read({.Source = from.isEmpty() ? source : from, .Table = table}, read);
        return read;
    }

    // Only EError is turned into text; any other exception escapes and fails the test. A read that
    // succeeds gives "no error", which a test can check for as well.
    std::string ErrorOf(const QString& table, const QString& from = {})
    {
        try {
            Read(table, from);
        } catch (const EError& error) {
            return error.what();
        }
        return "no error";
    }

    const QString source;
};

TEST_F(DataSourceReaderTest, ReadsTheColumnsWithTheirTypesAndTheRows)
{
    // The three rows are one with every value, one of nulls only, and one whose values end after
    // the second column.
    Execute({"CREATE TABLE Members (Email VARCHAR(100), Notes TEXT, Age INTEGER, Score DOUBLE, Joined TIMESTAMP, "
             "Birthday DATE)",
             "INSERT INTO Members VALUES ('zoe@example.com', 'Zoë from Kraków', 42, 3.25, '2024-03-21 14:05:06', "
             "'1990-07-01')",
             "INSERT INTO Members VALUES (NULL, NULL, NULL, NULL, NULL, NULL)",
             "INSERT INTO Members VALUES ('yuki@example.jp', '由紀', NULL, NULL, NULL, NULL)"});
    const RecordedRead read = Read("Members");
    EXPECT_THAT(read.ColumnNames(), ElementsAre("Email", "Notes", "Age", "Score", "Joined", "Birthday"));
    // Stops the test before the indexing below could go past the end.
    ASSERT_EQ(read.Columns.size(), 6);
    EXPECT_EQ(read.Columns[0].Type, ImportDataType::String);
    EXPECT_EQ(read.Columns[0].Size, 100);
    EXPECT_EQ(read.Columns[1].Type, ImportDataType::Memo);
    EXPECT_EQ(read.Columns[2].Type, ImportDataType::Integer);
    EXPECT_EQ(read.Columns[3].Type, ImportDataType::Float);
    EXPECT_EQ(read.Columns[4].Type, ImportDataType::DateTime);
    EXPECT_EQ(read.Columns[5].Type, ImportDataType::Date);
    // The row of nulls is not passed.
    EXPECT_THAT(read.Shown(), ElementsAre(QStringList{"zoe@example.com", "Zoë from Kraków", "42", "3.25f",
                                                      "2024-03-21 14:05:06", "1990-07-01 00:00:00"},
                                          QStringList{"yuki@example.jp", "由紀"}));
    // The total counts the row of nulls too, so it is 3 although two rows were passed.
    EXPECT_EQ(read.Total, 3);
}

TEST_F(DataSourceReaderTest, ListsTablesAndViews)
{
    Execute({"CREATE TABLE Members (Email TEXT)", "CREATE TABLE Groups (Name TEXT)",
             "CREATE VIEW Adults AS SELECT Email FROM Members"});
    // A superset is enough, in any order, so further tables listed by the driver do not fail the
    // test.
    EXPECT_THAT(MakeDataSourceReader()->TableNames(source), testing::IsSupersetOf({"Adults", "Groups", "Members"}));
}

TEST_F(DataSourceReaderTest, ATableNameWithQuotesCannotChangeTheStatement)
{
    // In SQL a doubled quote inside a quoted name stands for one quote, so "x"" ; DROP TABLE
    // Members; --" names a table called x" ; DROP TABLE Members; --. Put into a statement without
    // doubling, its quote would end the name and the rest would run as SQL.
    Execute({R"(CREATE TABLE Members (Email TEXT))", R"(INSERT INTO Members VALUES ('zoe@example.com'))",
             R"(CREATE TABLE "x"" ; DROP TABLE Members; --" (Email TEXT))",
             R"(INSERT INTO "x"" ; DROP TABLE Members; --" VALUES ('ann@example.org'))",
             R"(CREATE TABLE """quoted""" (Email TEXT))", R"(INSERT INTO """quoted""" VALUES ('bob@example.net'))",
             R"(CREATE TABLE "a.b" (Email TEXT))", R"(INSERT INTO "a.b" VALUES ('cy@example.com'))"});

    EXPECT_THAT(Read(R"(x" ; DROP TABLE Members; --)").Shown(), ElementsAre(QStringList{"ann@example.org"}));
    EXPECT_THAT(Read(R"("quoted")").Shown(), ElementsAre(QStringList{"bob@example.net"}));
    // The dot belongs to the name and must not split it into a schema and a table.
    EXPECT_THAT(Read("a.b").Shown(), ElementsAre(QStringList{"cy@example.com"}));
    // A name that the source does not list never reaches it.
    EXPECT_THAT(ErrorOf(R"(Members"; DROP TABLE Members; --)"), HasSubstr("holds no table"));
    // Read last, because the row still being there shows that none of the names above dropped the
    // table.
    EXPECT_THAT(Read("Members").Shown(), ElementsAre(QStringList{"zoe@example.com"}));
}

TEST_F(DataSourceReaderTest, ErrorsGiveTheDriversTextWithoutThePassword)
{
    Execute({"CREATE TABLE Members (Email TEXT)"});
    EXPECT_THAT(ErrorOf("Missing"), HasSubstr("The data source holds no table \"Missing\""));
    EXPECT_THAT(ErrorOf("Members"), HasSubstr("no error")) << "an empty table reads without rows";

    // The connection string carries a password, and the driver manager's message is passed on to
    // the user; the checks want that message kept but the password absent from it.
    const std::string badDriver = ErrorOf("Members", "Driver=No Such Driver;Uid=ann;Pwd=s3cret");
    EXPECT_THAT(badDriver, HasSubstr("The data source cannot be opened: "));
    EXPECT_THAT(badDriver, HasSubstr("Driver Manager"));
    EXPECT_THAT(badDriver, Not(HasSubstr("s3cret")));
    EXPECT_THAT(ErrorOf("Members", "no such data source"), HasSubstr("The data source cannot be opened: "));
    // Listing the tables opens the source as well and must fail with the same type of error as
    // reading.
    EXPECT_THROW(MakeDataSourceReader()->TableNames("Driver=No Such Driver"), EError);
}

}  // namespace
