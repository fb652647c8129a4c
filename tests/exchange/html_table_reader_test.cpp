/*
 * Feeds HTML pages to the table reader and checks what it hands to a recorder: columns, rows,
 * their positions and the total. The pages are a sample file or bytes that a test writes to a file
 * of its own first. Failures are compared by the text of the exception.
 */
#include "exchange/import_reader_kinds.h"
#include "foundation/errors.h"
#include "tests/exchange/recorded_read.h"
#include "tests/support/program_test.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class HtmlTableReaderTest : public ProgramTest {
protected:
    // Each call makes a new reader and a new recorder, so nothing carries over from one page to
    // the next.
    RecordedRead Read(const QString& fileName, bool headerRow)
    {
        RecordedRead read;
        MakeHtmlTableReader()->Read({.Source = fileName, .HeaderRow = headerRow}, read);
        return read;
    }
    // The same file name serves each call, so a page has to be read before the next one is
    // written.
    RecordedRead ReadPage(const QByteArray& page, bool headerRow = false)
    {
        return Read(WriteFile("page.html", page), headerRow);
    }
    // Gives "no error" when the read succeeds, so that a missing failure shows up as a mismatch in
    // the comparison. Exceptions of other types pass through.
    std::string ErrorOf(const QString& fileName)
    {
        try {
            Read(fileName, true);
        } catch (const EError& error) {
            return error.what();
        }
        return "no error";
    }
};

TEST_F(HtmlTableReaderTest, ReadsTheTableOfAWordProcessorPageWithItsHeader)
{
    const QString page = SourcePath("tests/exchange/files/members.html");
    const RecordedRead read = Read(page, true);
    EXPECT_THAT(read.ColumnNames(), ElementsAre("Email", "First Name", "City", "Joined", "Member No", "Company"));
    // Dates and numbers stay texts as well, which keeps the leading zeros of "00123".
    for (const ImportColumn& column : read.Columns)
        EXPECT_EQ(column.Type, ImportDataType::String) << column.Name;
    // An empty cell between others shows as "<null>", while empty cells at the end are left out:
    // the second row shows five of six cells, the third four.
    EXPECT_THAT(read.Shown(),
                ElementsAre(QStringList{"zoe@example.com", "Zoë", "Kraków", "21/03/2024", "00123", "Smith <&> Sons"},
                            QStringList{"yuki@example.jp", "由紀", "Москва", "<null>", "00042"},
                            QStringList{"ann@example.org", "<null>", "Saint-Étienne\r\nLoire", "01/12/1999"}));
    // Positions count the data rows from 1, and neither they nor the total include the header.
    EXPECT_THAT(read.Positions, ElementsAre(1, 2, 3));
    EXPECT_EQ(read.Total, 3);

    const RecordedRead withoutHeader = Read(page, false);
    EXPECT_EQ(withoutHeader.Columns.size(), 6);
    // The six columns are still announced, but without names, and the heading row becomes the
    // first of four rows.
    EXPECT_THAT(withoutHeader.ColumnNames(), testing::Each(QString()));
    ASSERT_EQ(withoutHeader.Rows.size(), 4);
    EXPECT_EQ(withoutHeader.Shown().first().first(), "Email");
    EXPECT_EQ(withoutHeader.Total, 4);
}

TEST_F(HtmlTableReaderTest, CellsComeAsABrowserShowsThem)
{
    // In the first case the colspan puts a null after a. The rowspan of b takes the third place of
    // the second row, so f moves on to the fourth, under c. In the third case the text of nested
    // tables does not count for the outer one, and the first nested table is blank, so the second
    // is read.
    const struct {
        const char* what;
        QByteArray page;
        QList<QStringList> rows;
    } cases[] = {
        {"spans filled with empties",
         "<table><tr><td colspan=2>a</td><td rowspan=2>b</td><td>c</td></tr>"
         "<tr><td>d</td><td>e</td><td>f</td></tr><tr><td>g</td></tr></table>",
         {{"a", "<null>", "b", "c"}, {"d", "e", "<null>", "f"}, {"g"}}},
        {"a nested table is not mixed into its cell",
         "<table><tr><th>Name</th><td>x<table><tr><td>inner</td></tr></table>y</td></tr></table>",
         {{"Name", "x\r\ny"}}},
        {"a table with no text of its own gives way to the first that has",
         "<table><tr><td><table><tr><td></td></tr></table>"
         "<table><tr><td>one</td><td>two</td></tr></table></td></tr><tr><td> </td></tr></table>",
         {{"one", "two"}}},
        {"entities, line breaks, blanks, scripts",
         "<table><tr><td> Smith&nbsp;&amp;\n\t Sons &eacute;&#233;&#x20AC; </td>"
         "<td>one<br>two<br/><p>three</p></td><td><script>var x = '<td>';</script>z</td></tr>"
         "<tr><td>&nbsp;</td><td><p><br></p></td></tr></table>",
         {{"Smith & Sons éé€", "one\r\ntwo\r\nthree", "z"}}},
        {"unclosed cells and rows",
         "<table><tr><td>a<td>b<tr><td>c</table><table><tr><td>other</td></tr></table>",
         {{"a", "b"}, {"c"}}},
        {"a character set named by the page",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\"></head>"
         "<body><table><tr><td>Zo\xEB \x80</td></tr></table></body></html>",
         {{"Zoë €"}}},
        {"UTF-8 without a meta tag, after a byte-order mark",
         "\xEF\xBB\xBF<table><tr><td>Zo\xC3\xAB</td></tr></table>",
         {{"Zoë"}}},
    };
    // Rows with nothing but blanks or breaks are left out: the case with the entities has two rows
    // in its markup and expects one.
    for (const auto& [what, page, rows] : cases)
        EXPECT_EQ(ReadPage(page).Shown(), rows) << what;
}

TEST_F(HtmlTableReaderTest, StopsWhenTheUserCancels)
{
    RecordedRead read;
    read.StopAfter = 1;
    MakeHtmlTableReader()->Read(
        {.Source = WriteFile("page.html", "<table><tr><td>a<tr><td>b<tr><td>c</table>"), .HeaderRow = false}, read);
    // Only one row is delivered, yet the total still counts all three rows of the page.
    EXPECT_EQ(read.Rows.size(), 1);
    EXPECT_EQ(read.Total, 3);
}

TEST_F(HtmlTableReaderTest, APageWithoutATableOrAMissingFileIsAnError)
{
    EXPECT_THAT(ErrorOf(WriteFile("empty.html", "")), HasSubstr("holds no HTML table with data"));
    EXPECT_THAT(ErrorOf(WriteFile("list.html", "Email,Name\r\nann@example.com,Ann\r\n")),
                HasSubstr("holds no HTML table with data"));
    EXPECT_THAT(ErrorOf(WriteFile("blank.html", "<table><tr><td> </td></tr></table>")),
                HasSubstr("holds no HTML table with data"));
    // The length is given because the bytes contain zeros, at the first of which a plain C string
    // would end.
    EXPECT_THAT(ErrorOf(WriteFile("binary.html", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16))),
                HasSubstr("holds no HTML table with data"));
    // A file that cannot be opened has a message of its own, apart from that for pages without
    // data.
    EXPECT_THAT(ErrorOf(Path("missing.html")), HasSubstr("Cannot open file"));
}

}  // namespace
