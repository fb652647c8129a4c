/*
 * Writes small tables through the writer that MakeTableFileWriter gives for a format and checks
 * the resulting file. The text formats are compared as bytes or fragments, while the workbook is
 * read back with ReadWorkbook. WriteTable carries the call order the tests rely on, Open, Write
 * for the rows, Close and then Error, and leaves the message in the fixture's error field for the
 * failure test.
 */
#include "exchange/table_files.h"
#include "tests/support/program_test.h"
#include "tests/support/workbook_reader.h"

#include <QFile>

namespace {

class TableExportTest : public ProgramTest {
protected:
    bool WriteTable(TableFileFormat format, const QString& fileName, const QStringList& captions,
                    const QList<QStringList>& rows, const TableFileOptions& options = {})
    {
        const auto writer = MakeTableFileWriter(format, options);
        bool ok = writer->Open(fileName, captions);
        // After the first failure the remaining rows are no longer written, since ok stops the
        // call.
        for (const QStringList& row : rows)
            ok = ok && writer->Write(row);
        // Close stands on the left so that it runs even after a failure. Its result counts too,
        // because buffered rows may be refused only at this point, and Error is read afterwards
        // for the same reason.
        ok = writer->Close() && ok;
        error = writer->Error();
        return ok;
    }
    QString error;
};

TEST_F(TableExportTest, CommaSeparatedQuotesEveryFieldAndDoublesQuotesInside)
{
    const QString file = Path("Export.csv");
    ASSERT_TRUE(WriteTable(TableFileFormat::CommaSeparated, file, {"Email", "Name"},
                           {{"ann@example.com", "Ann \"the Boss\" Smith"}, {"bob@example.com", ""}}));
    EXPECT_EQ(ReadFile(file), "\"Email\",\"Name\"\r\n"
                              "\"ann@example.com\",\"Ann \"\"the Boss\"\" Smith\"\r\n"
                              "\"bob@example.com\",\"\"\r\n");
}

TEST_F(TableExportTest, ListWritesTheFirstFieldAloneAndSkipsEmptyLines)
{
    const QString file = Path("list.txt");
    // The list has no caption line, and the field is written as it is, without the quoting of the
    // comma-separated format.
    ASSERT_TRUE(WriteTable(TableFileFormat::List, file, {"Email"},
                           {{"\"Ann\" <ann@example.com>", "x"}, {""}, {"bob@example.com"}}));
    EXPECT_EQ(ReadFile(file), "\"Ann\" <ann@example.com>\r\nbob@example.com\r\n");
}

TEST_F(TableExportTest, HtmlEscapesTheCells)
{
    const QString file = Path("Export.html");
    ASSERT_TRUE(WriteTable(TableFileFormat::Html, file, {"Name"}, {{"<b>Ann</b> & Co\nLine 2"}}, {.Title = "Members"}));
    const QByteArray html = ReadFile(file);
    EXPECT_TRUE(html.contains("<title>Members</title>"));
    EXPECT_TRUE(html.contains("<th>Name</th>"));
    EXPECT_TRUE(html.contains("<td>&lt;b&gt;Ann&lt;/b&gt; &amp; Co<br>Line 2</td>"));
    EXPECT_TRUE(html.endsWith("</html>\n"));
}

TEST_F(TableExportTest, SpreadsheetIsARealWorkbookThatGoesOnToFurtherSheets)
{
    const QString file = Path("Export.xlsx");
    ASSERT_TRUE(
        WriteTable(TableFileFormat::Spreadsheet, file, {"Email", "Name"},
                   {{"ann@example.com", "Änne \"A\" <Smith>"}, {"bob@example.com", ""}, {"cy@example.com", "Cy"}},
                   {.Title = "Members: all", .ColumnWidths = {120, 80}, .RowsPerSheet = 3}));
    // RowsPerSheet counts the caption row: 3 leaves room for two members, so the third moves to a
    // second sheet that repeats the captions. The colon, which a sheet name may not contain,
    // becomes a space, hence the two spaces in "Members  all".
    const QList<WorkbookSheet> sheets = ReadWorkbook(file);
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].Name, "Members  all");
    EXPECT_EQ(sheets[0].Rows,
              (QList<QStringList>{{"Email", "Name"}, {"ann@example.com", "Änne \"A\" <Smith>"}, {"bob@example.com"}}));
    EXPECT_EQ(sheets[1].Name, "Members  all 2");
    EXPECT_EQ(sheets[1].Rows, (QList<QStringList>{{"Email", "Name"}, {"cy@example.com", "Cy"}}));
}

TEST_F(TableExportTest, FailuresToCreateOrWriteTheFileAreReported)
{
    for (const TableFileFormat format : {TableFileFormat::CommaSeparated, TableFileFormat::List, TableFileFormat::Html,
                                         TableFileFormat::Spreadsheet, TableFileFormat::Excel97}) {
        SCOPED_TRACE(static_cast<int>(format));
        // The folders in this path do not exist, so the file cannot be created.
        EXPECT_FALSE(WriteTable(format, Path("missing/folder/Export"), {"Email"}, {{"ann@example.com"}}));
        EXPECT_FALSE(error.isEmpty());
        // A full disk takes the rows into the buffer and refuses them when it is flushed.
        if (QFile::exists("/dev/full")) {
            EXPECT_FALSE(WriteTable(format, "/dev/full", {"Email"}, {{"ann@example.com"}}));
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

}  // namespace
