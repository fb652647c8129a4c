#include "foundation/errors.h"
#include "tests/exchange/sheet_reading.h"
#include "tests/support/program_test.h"

#include <QFile>

namespace {

const QStringList kSheetColumns = {"Email", "First Name", "Last Name", "Birthday", "ZIP",
                                   "Notes", "Active",     "Score",     "Joined"};
const QList<QStringList> kSheetRows = {
    {"anna@example.org", "Anna", "Müller", "14/07/1985", "00123", "", "True", "42", "05/03/2024 14:30:00"},
    {"jose@example.org", "José", "Núñez  García", "01/02/1990", "04567", "Line one\nLine two", "False", "3.5"},
    {"ivan@example.org", "Иван", "Петров", "", "98765", "", "", "-0.25"},
    {"yuki@example.org", "由紀", "山田"},
};
const QStringList kSheetNames = {"Membres Été", "Второй лист"};

QString Fixture(const QString& name)
{
    return SourcePath("tests/exchange/files/" + name);
}

class SheetReadersTest : public ProgramTest {
protected:
    /// The reason that reading the file failed; empty when it did not.
    static QString ReadError(ImportSourceType type, const QString& file)
    {
        try {
            ReadSheet(type, file);
        } catch (const EError& error) {
            return error.Message();
        }
        return {};
    }
};

TEST_F(SheetReadersTest, EachReaderGivesItsFixturesColumnsValuesAndSheets)
{
    const struct {
        const char* File;
        ImportSourceType Type;
        QStringList Tables;
        QStringList Columns;
        QList<QStringList> Rows;
    } cases[] = {
        {"members.xls", ImportSourceType::Excel, kSheetNames, kSheetColumns, kSheetRows},
        {"members.xlsx", ImportSourceType::Excel, kSheetNames, kSheetColumns, kSheetRows},
        {"members.ods", ImportSourceType::OpenOffice, kSheetNames, kSheetColumns, kSheetRows},
        {"members.odt",
         ImportSourceType::OpenOffice,
         {"Membres", "Autre"},
         {"Email", "First Name", "Birthday", "ZIP", "Notes"},
         {{"anna@example.org", "Anna", "14/07/1985", "00123"},
          {"jose@example.org", "José", "", "04567", "Two   spaces\nSecond line"},
          {"ivan@example.org", "Иван Петров", "", "98765"}}},
    };
    for (const auto& [file, type, tables, columns, rows] : cases) {
        SCOPED_TRACE(file);
        const QString source = Fixture(file);
        EXPECT_EQ(MakeImportReader(type, source)->TableNames(source), tables);
        const SheetRead read = ReadSheet(type, source);
        EXPECT_EQ(read.Columns, columns);
        EXPECT_EQ(read.Rows, rows);
        EXPECT_EQ(read.Total, rows.size());

        // The second sheet by its name in other capitals; without a header its first row is data.
        const SheetRead second = ReadSheet(type, source, tables[1].toUpper(), false);
        EXPECT_EQ(second.Columns.size(), tables[1] == "Autre" ? 1 : 2);
        EXPECT_EQ(second.Columns.value(0), "");
        EXPECT_EQ(second.Rows.value(0).value(0), tables[1] == "Autre" ? "Other" : "Email");
    }
}

TEST_F(SheetReadersTest, ACancelStopsTheReadAtOnce)
{
    for (const char* file : {"members.xls", "members.xlsx", "members.ods"}) {
        RecordedRead events;
        events.CancelAfter = 2;
        const QString source = Fixture(file);
        MakeImportReader(QString(file).endsWith(".ods") ? ImportSourceType::OpenOffice : ImportSourceType::Excel,
                         source)
            ->Read({.Source = source}, events);
        EXPECT_EQ(events.Read.Rows.size(), 2) << file;
    }
}

TEST_F(SheetReadersTest, EmptyDamagedMislabelledAndMissingFilesAndSheetsAreClearErrorsOrNoData)
{
    // An empty sheet gives the engine no columns, which it reports as a sheet without data.
    for (const char* file : {"empty.xls", "empty.xlsx", "empty.ods"}) {
        const QString source = Fixture(file);
        const SheetRead read =
            ReadSheet(QString(file).endsWith(".ods") ? ImportSourceType::OpenOffice : ImportSourceType::Excel, source);
        EXPECT_EQ(read.StructureCalls, 0) << file;
        EXPECT_TRUE(read.Rows.isEmpty()) << file;
    }

    const QByteArray csv = "Email,Name\nanna@example.org,Anna\n";
    const struct {
        QString File;
        ImportSourceType Type;
        const char* Expected;
    } cases[] = {
        {WriteFile("truncated.xls", ReadFile(Fixture("members.xls")).left(3000)), ImportSourceType::Excel,
         "is damaged or is not a workbook"},
        {WriteFile("truncated.xlsx", ReadFile(Fixture("members.xlsx")).left(3000)), ImportSourceType::Excel,
         "is damaged or is not an Excel workbook"},
        {WriteFile("truncated.ods", ReadFile(Fixture("members.ods")).left(3000)), ImportSourceType::OpenOffice,
         "is damaged or is not an OpenDocument file"},
        {WriteFile("csv.xlsx", csv), ImportSourceType::Excel, "is damaged or is not an Excel workbook"},
        {WriteFile("csv.xls", csv), ImportSourceType::Excel, "is damaged or is not a workbook"},
        {WriteFile("csv.odt", csv), ImportSourceType::OpenOffice, "is damaged or is not an OpenDocument file"},
        // A package of the other kind: an OpenDocument file named as a workbook and the other way round.
        {WriteFile("other.xlsx", ReadFile(Fixture("members.ods"))), ImportSourceType::Excel,
         "is damaged or is not an Excel workbook"},
        {WriteFile("other.ods", ReadFile(Fixture("members.xlsx"))), ImportSourceType::OpenOffice,
         "is damaged or is not an OpenDocument file"},
        {WriteFile("book.xlsb", ReadFile(Fixture("members.xlsx"))), ImportSourceType::Excel, "binary format (.xlsb)"},
        {Path("missing.xlsx"), ImportSourceType::Excel, "cannot be opened"},
        {Path("missing.xls"), ImportSourceType::Excel, "cannot be opened"},
        {Path("missing.ods"), ImportSourceType::OpenOffice, "cannot be opened"},
    };
    for (const auto& [file, type, expected] : cases) {
        const QString error = ReadError(type, file);
        EXPECT_TRUE(error.contains(expected)) << file.toStdString() << ": " << error.toStdString();
    }

    for (const char* file : {"members.xls", "members.xlsx", "members.ods"}) {
        const QString source = Fixture(file);
        const auto reader = MakeImportReader(
            QString(file).endsWith(".ods") ? ImportSourceType::OpenOffice : ImportSourceType::Excel, source);
        RecordedRead events;
        try {
            reader->Read({.Source = source, .Table = "Nowhere"}, events);
            ADD_FAILURE() << file;
        } catch (const EError& error) {
            EXPECT_TRUE(error.Message().contains("\"Nowhere\"")) << error.Message().toStdString();
        }
    }
}

}  // namespace
