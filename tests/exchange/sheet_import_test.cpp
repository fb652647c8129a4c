/*
 * Imports spreadsheet and text-document fixtures through TdmImportWithSM and checks what ends up
 * in the members table. The parameterized test loads a file with LoadContentFromFile, checks the
 * row count and labels, then hands the same loaded engine to ImportMultiColumnFile and reads the
 * outcome back through Field, Birthday and Memberships. The load has to come first and succeed,
 * since the import is given that engine. A second test checks the error texts for empty and
 * cut-off files.
 */
#include "exchange/import_engine.h"
#include "tests/exchange/import_fixture.h"
#include "tests/support/test_exchange_host.h"

namespace {

QString Fixture(const QString& name)
{
    return SourcePath("tests/exchange/files/" + name);
}

class SheetImportTest : public ImportTest {
protected:
    // The column name is pasted into the SQL text because a placeholder can stand only for a
    // value, so it must be an exact column name; the address is bound.
    QString Field(const QString& column, const QString& address)
    {
        return dm.DBQV.QueryValue(QString(R"(SELECT "%1" FROM qvn_main WHERE Email = ?)").arg(column), {address})
            .AsString();
    }
    QDate Birthday(const QString& address)
    {
        return dm.DBQV.QueryValue(R"(SELECT Birthday FROM qvn_main WHERE Email = ?)", {address}).AsDateTime().Date();
    }
};

struct SheetFixture {
    const char* File;
    const char* Sheet;
    QStringList Mapping;  ///< A member field's code for each column.
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SheetFixture; without it a failing case is printed as raw bytes instead of its file name.
void PrintTo(const SheetFixture& fixture, std::ostream* out)
{
    *out << fixture.File;
}

class SheetFixtureImportTest : public SheetImportTest, public testing::WithParamInterface<SheetFixture> {};

TEST_P(SheetFixtureImportTest, LoadsIntoTheEngineAndImportsIntact)
{
    // The mapping pairs codes with columns by position, so its length follows the file: nine codes
    // for the sheets, five for the .odt, whose table has no Last Name column and so lacks the code
    // 5.
    const auto& [file, sheet, mapping] = GetParam();
    const bool text = QString(file).endsWith(".odt");
    TdmImportWithSM engine;
    engine.SetSourceFile(Fixture(file));
    if (NeedsTableName(engine.SourceType())) {
        EXPECT_EQ(engine.TableNames().value(0), QString::fromUtf8(sheet));
    }
    QString error;
    ASSERT_TRUE(engine.LoadContentFromFile(
        {.FileName = Fixture(file), .TableName = QString::fromUtf8(sheet), .HeaderRow = true}, error))
        << error.toStdString();
    EXPECT_EQ(engine.GetRowCount(), text ? 3 : 4);
    EXPECT_EQ(engine.GetFieldLabels().mid(0, 2), (QStringList{"Email", "First Name"}));

    ASSERT_TRUE(ImportMultiColumnFile(TestExchangeHost::Use(), {.FileName = Fixture(file),
                                                                .HasHeaderRow = true,
                                                                .UseImportEngine = true,
                                                                .Mapping = mapping,
                                                                .SummaryMode = ImportSummaryMode::None,
                                                                .DefaultGroup = "News",
                                                                .Engine = &engine}));
    EXPECT_EQ(Memberships("anna@example.org", news), 1);
    EXPECT_EQ(Field("FirstName", "jose@example.org"), "José");
    // ZIP codes must stay text all the way: taken as a number, 00123 would come back as 123.
    EXPECT_EQ(Field("ZIP", "anna@example.org"), "00123");
    EXPECT_EQ(Field("ZIP", "jose@example.org"), "04567");
    EXPECT_EQ(Field("ZIP", "ivan@example.org"), "98765");
    EXPECT_EQ(Birthday("anna@example.org"), QDate(1985, 7, 14));
    EXPECT_EQ(Field("Comments", "anna@example.org"), "");
    if (text) {
        EXPECT_EQ(Field("FirstName", "ivan@example.org"), "Иван Петров");
        EXPECT_EQ(Field("Comments", "jose@example.org"), "Two   spaces\r\nSecond line")
            << "as the members table holds line breaks";
    } else {
        EXPECT_EQ(Field("LastName", "jose@example.org"), "Núñez  García");
        EXPECT_EQ(Field("LastName", "yuki@example.org"), "山田");
        // A 1 February, which the regional settings of the test (month first) would take for a 2 January.
        EXPECT_EQ(Birthday("jose@example.org"), QDate(1990, 2, 1));
        // The reader gives this break as a single \n; the members table holds it as \r\n.
        EXPECT_EQ(Field("Comments", "jose@example.org"), "Line one\r\nLine two");
    }
}

// Email, First Name, Last Name, Birthday, ZIP, Notes, Active, Score, Joined; the document's table has Email,
// First Name, Birthday, ZIP, Notes.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, SheetFixtureImportTest,
    testing::Values(SheetFixture{"members.xls", "Membres Été", {"0", "4", "5", "15", "10", "19", "100", "100", "100"}},
                    SheetFixture{"members.xlsx", "Membres Été", {"0", "4", "5", "15", "10", "19", "100", "100", "100"}},
                    SheetFixture{"members.ods", "", {"0", "4", "5", "15", "10", "19", "100", "100", "100"}},
                    SheetFixture{"members.odt", "", {"0", "4", "15", "10", "19"}}));

TEST_F(SheetImportTest, AnEmptySheetAndADamagedWorkbookAreTheEnginesErrors)
{
    TdmImportWithSM engine;
    QString error;
    EXPECT_FALSE(engine.LoadContentFromFile({.FileName = Fixture("empty.xlsx"), .TableName = "Empty"}, error));
    EXPECT_EQ(error, "The specified worksheet of your Excel file does not contain any data");
    EXPECT_FALSE(engine.LoadContentFromFile({.FileName = Fixture("empty.ods")}, error));
    EXPECT_EQ(error, "The specified import file does not contain any data");

    // A zip package keeps its directory at the end, so the first 2000 bytes still begin like a
    // workbook but no longer say which parts it has.
    const QString truncated = WriteFile("members.xlsx", ReadFile(Fixture("members.xlsx")).left(2000));
    EXPECT_FALSE(engine.LoadContentFromFile({.FileName = truncated, .TableName = "Membres Été"}, error));
    EXPECT_TRUE(error.startsWith("An error was encountered analyzing your file: ")) << error.toStdString();
    EXPECT_TRUE(error.contains("is damaged or is not an Excel workbook")) << error.toStdString();
}

}  // namespace
