/*
 * Checks the sheet readers directly, without the import engine or a database. ReadSheet runs the
 * reader that MakeImportReader picks and collects columns, rows and the announced total, which the
 * tests compare with the expected tables below. Stored fixtures cover ordinary files, while
 * WritePackage and WriteSpreadsheet build packages for cell kinds and layouts that need exact XML.
 * The remaining tests cover cancelling, empty sheets, damaged or mislabelled files and unknown
 * sheet names, where ReadError turns a thrown EError into text that can be compared.
 */
#include "foundation/errors.h"
#include "tests/exchange/sheet_reading.h"
#include "tests/support/program_test.h"

#include <QFile>
#include <QProcess>

namespace {

// The .xls, .xlsx and .ods fixtures are all held to these same columns and rows, so a change to
// one of the three files has to be made in the others too.
const QStringList kSheetColumns = {"Email", "First Name", "Last Name", "Birthday", "ZIP",
                                   "Notes", "Active",     "Score",     "Joined"};
// Values are compared as text, with dates day first. Rows are shorter than the nine columns where
// their last cells are empty, because SheetReadEvents cuts those off: the last row keeps three
// values. Empty cells before a filled one stay as "".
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
    /// A zipped package of those parts, zipped by another program than ours.
    QString WritePackage(const QString& name, const QList<std::pair<QString, QByteArray>>& parts)
    {
        const QString file = Path(name);
        // With -c, Python sets sys.argv[0] to "-c", so argv[1] is the package and pairs of part
        // name and content file follow from argv[2]. Two parts make six entries, and the loop
        // takes i = 2 and i = 4.
        QStringList arguments{"-c",
                              "import sys, zipfile\n"
                              "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                              "    for i in range(2, len(sys.argv), 2):\n"
                              "        z.writestr(sys.argv[i], open(sys.argv[i + 1], 'rb').read())\n",
                              file};
        // Each content goes to a flat file whose name has "_" for "/", while the true part name is
        // passed beside it for the zip. Part names in one package must therefore still differ
        // after that replacement, or one content would overwrite another.
        for (const auto& [part, content] : parts)
            arguments << part << WriteFile("parts/" + QString(part).replace('/', '_'), content);
        QProcess zip;
        zip.start("python3", arguments);
        // waitForFinished is also false when python3 cannot be started or takes longer than 60
        // seconds. The check is an EXPECT because ASSERT macros need a void function, so after a
        // failure the path is still returned and the test goes on to read it.
        EXPECT_TRUE(zip.waitForFinished(60000) && zip.exitCode() == 0) << zip.readAllStandardError().toStdString();
        return file;
    }

    /// An OpenDocument spreadsheet of that body.
    QString WriteSpreadsheet(const QString& name, const QByteArray& body)
    {
        // The body goes inside office:spreadsheet and may use only the prefixes office, table and
        // text, as no others are declared; any other prefix would make the XML malformed.
        return WritePackage(
            name, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                   {"content.xml",
                    R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content )"
                    R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
                    R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
                    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>)" +
                        body + "</office:spreadsheet></office:body></office:document-content>"}});
    }

    /// The reason that reading the file failed; empty when it did not.
    static QString ReadError(ImportSourceType type, const QString& file)
    {
        // Only EError counts as a reported reason; another exception type leaves this function and
        // fails the test. A read that succeeds gives an empty string, which contains none of the
        // expected fragments, so an unexpected success fails the caller's check as well.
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
        // No table is named here, and the rows expected are those of the first name in the list.
        const SheetRead read = ReadSheet(type, source);
        EXPECT_EQ(read.Columns, columns);
        EXPECT_EQ(read.Rows, rows);
        // The total is the one passed with the last record, and it counts data rows only: four for
        // the sheets, without the header.
        EXPECT_EQ(read.Total, rows.size());

        // The second sheet by its name in other capitals; without a header its first row is data.
        const SheetRead second = ReadSheet(type, source, tables[1].toUpper(), false);
        EXPECT_EQ(second.Columns.size(), tables[1] == "Autre" ? 1 : 2);
        // Without a header row the columns have no names. value(0) would also give "" for an empty
        // list, so it is the size check before this that proves the columns were given at all.
        EXPECT_EQ(second.Columns.value(0), "");
        EXPECT_EQ(second.Rows.value(0).value(0), tables[1] == "Autre" ? "Other" : "Email");
    }
}

TEST_F(SheetReadersTest, AnOlderWorkbookGivesTruthValuesOfEveryKindAsTruthValues)
{
    // Cells of the truth-value kind, numbers shown through a format of truth words (alone and side by side in one
    // record), formulas with a truth value, and plain numbers, on the second sheet.
    const SheetRead read = ReadSheet(ImportSourceType::Excel, Fixture("truths.xls"), "truths");
    EXPECT_EQ(read.Columns, (QStringList{"Email", "Typed", "Shown", "Second", "Reckoned", "Count"}));
    // The last column holds plain 1 and 0, the same numbers that can lie behind a displayed truth
    // word. They must stay "1" and "0", so the cell's kind or format has to decide, not its value.
    EXPECT_EQ(read.Rows, (QList<QStringList>{{"anna@example.org", "True", "True", "False", "True", "1"},
                                             {"jose@example.org", "False", "True", "True", "False", "0"}}));
}

TEST_F(SheetReadersTest, OpenDocumentRepeatsCoveredCellsAndCellTextsAreSpelledOutAsTheyShow)
{
    // The repeat counts fill a sheet out to its full size, as in 16384 columns and 1048000 blank
    // rows. A reader that stored every repeated empty cell would build billions of values here, so
    // empty repeats must be skipped while filled ones are really repeated.
    const QString file = WriteSpreadsheet(
        "repeats.ods",
        R"(<table:table table:name="Big"><table:table-column table:number-columns-repeated="16384"/>)"
        R"(<table:table-row><table:table-cell><text:p>Email</text:p></table:table-cell>)"
        R"(<table:table-cell><text:p>Name</text:p></table:table-cell></table:table-row>)"
        R"(<table:table-row table:number-rows-repeated="3"><table:table-cell><text:p>same@example.org</text:p>)"
        R"(</table:table-cell><table:table-cell table:number-columns-repeated="2"><text:p>Same</text:p>)"
        R"(</table:table-cell></table:table-row>)"
        R"(<table:table-row><table:table-cell><text:p>a@example.org</text:p></table:table-cell>)"
        R"(<table:table-cell table:number-columns-repeated="16000"/></table:table-row>)"
        R"(<table:table-row table:number-rows-repeated="1048000"><table:table-cell )"
        R"(table:number-columns-repeated="16384"/></table:table-row>)"
        R"(<table:table-row><table:table-cell table:number-columns-spanned="2"><text:p>b@example.org</text:p>)"
        R"(</table:table-cell><table:covered-table-cell/>)"
        R"(<table:table-cell office:value-type="time" office:time-value="PT14H30M05S"><text:p>2:30 PM</text:p>)"
        R"(</table:table-cell><table:table-cell office:value-type="percentage" office:value="0.125"><text:p>13%)"
        R"(</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>A<text:s/>B<text:s )"
        R"(text:c="2"/>C<text:tab/>D<text:line-break/><text:span>E</text:span><office:annotation><text:p>note)"
        R"(</text:p></office:annotation></text:p></table:table-cell></table:table-row></table:table>)");
    const SheetRead read = ReadSheet(ImportSourceType::OpenOffice, file);
    // The width comes from the widest row with content, five cells in the last row, not from the
    // 16384 declared columns. The header names two of them and the other three stay nameless.
    EXPECT_EQ(read.Columns, (QStringList{"Email", "Name", "", "", ""}));
    // The row repeated three times gives three records, and the blank rows before the last one
    // give none. In the last row the covered cell still takes a place, so the time lands in the
    // third column. Stored values win over shown text: 14:30:05 over "2:30 PM" and 0.125 over
    // "13%". In the text cell, text:s with a count of 2 becomes two spaces, and the annotation is
    // left out.
    EXPECT_EQ(read.Rows, (QList<QStringList>{{"same@example.org", "Same", "Same"},
                                             {"same@example.org", "Same", "Same"},
                                             {"same@example.org", "Same", "Same"},
                                             {"a@example.org"},
                                             {"b@example.org", "", "14:30:05", "0.125", "A B  C\tD\nE"}}));
}

TEST_F(SheetReadersTest, WorkbookCellsOfEveryKindAndNumberFormatsThatMeanDates)
{
    const QByteArray main = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                            R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
    // Only the opening tag, shared by both relationship parts; each of them adds its own entries
    // and the closing tag.
    const QByteArray relationships = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/)"
                                     R"(relationships">)";
    // The common start of the relationship types, completed below with officeDocument, worksheet
    // or styles. The targets test both ways to name a part: "sheets/one.xml" counts from the
    // folder of the workbook, giving book/sheets/one.xml, while "/book/look.xml" counts from the
    // root of the package.
    const QByteArray type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // The workbook in a folder of its own, in the 1904 date system; its styles give each cell format a number format:
    // built-in dates, times and date-times, custom ones, and a percentage that is no date.
    const QString file = WritePackage(
        "kinds.xlsx",
        {{"_rels/.rels", relationships + R"(<Relationship Id="r1" Type=")" + type +
                             R"(officeDocument" Target="book/main.xml"/></Relationships>)"},
         {"book/_rels/main.xml.rels", relationships + R"(<Relationship Id="a" Type=")" + type +
                                          R"(worksheet" Target="sheets/one.xml"/>)" + R"(<Relationship Id="b" Type=")" +
                                          type + R"(styles" Target="/book/look.xml"/></Relationships>)"},
         {"book/main.xml", "<workbook " + main + R"(><workbookPr date1904="1"/><sheets>)" +
                               R"(<sheet name="Kinds" sheetId="1" r:id="a"/></sheets></workbook>)"},
         {"book/look.xml", "<styleSheet " + main +
                               R"(><numFmts><numFmt numFmtId="170" formatCode="[$-409]d\ mmmm )"
                               R"(yyyy;@"/><numFmt numFmtId="171" formatCode="[h]:mm"/>)"
                               R"(<numFmt numFmtId="172" formatCode="#,##0.00&quot; m&quot;"/>)"
                               R"(</numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="14"/>)"
                               R"(<xf numFmtId="22"/><xf numFmtId="21"/><xf numFmtId="170"/>)"
                               R"(<xf numFmtId="171"/><xf numFmtId="10"/><xf numFmtId="172"/>)"
                               R"(</cellXfs></styleSheet>)"},
         {"book/sheets/one.xml",
          "<worksheet " + main +
              R"(><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>Text</t></is></c>)"
              R"(<c r="C1" t="inlineStr"><is><r><t>Run</t></r><r><t xml:space="preserve"> on</t></r>)"
              R"(<rPh><t>guide</t></rPh></is></c></row>)"
              R"(<row r="3"><c r="A3" s="1"><v>29951</v></c><c r="B3" s="2"><v>43586.75</v></c>)"
              R"(<c r="C3" s="3"><v>0.6041666667</v></c><c r="D3" s="4"><v>0</v></c><c r="E3" s="5"><v>1.5</v></c>)"
              R"(<c r="F3" s="6"><v>0.125</v></c><c r="G3" s="7"><v>12</v></c></row>)"
              R"(<row><c t="str"><f>A1</f><v>Line_x000D_ two</v></c><c t="e"><v>#N/A</v></c>)"
              R"(<c t="d"><v>2024-03-05T14:30:00</v></c><c t="b"><v>0</v></c><c><v>1E-3</v></c></row>)"
              R"(</sheetData></worksheet>)"}});
    // Read without a header, so the first row is data too. The sheet has no row 2 and no cell B1:
    // the missing row gives no record, but the missing cell gives an empty value so that C1 stays
    // in the third column. The last row and its cells have no references and are placed by their
    // order.
    const SheetRead read = ReadSheet(ImportSourceType::Excel, file, "kinds", false);
    // A cell's s is an index into cellXfs, counted from 0: s="1" is format 14, a date. In the 1904
    // system day 0 is 01/01/1904, and 29951 days are 82 years of 365 days plus 21 leap days, which
    // gives 01/01/1986. The fraction .75 is 18:00. Under the [h]:mm format 1.5 shows only its
    // time, 12:00:00. The quoted "m" in the last format is literal text, so 12 stays a number. The
    // phonetic guide is dropped, and _x000D_ is the escape for a carriage return.
    EXPECT_EQ(read.Rows, (QList<QStringList>{
                             {"Text", "", "Run on"},
                             {"01/01/1986", "02/05/2023 18:00:00", "14:30:00", "01/01/1904", "12:00:00", "0.125", "12"},
                             {"Line\r two", "#N/A", "05/03/2024 14:30:00", "False", "0.001"},
                         }));
}

TEST_F(SheetReadersTest, ACancelStopsTheReadAtOnce)
{
    for (const char* file : {"members.xls", "members.xlsx", "members.ods"}) {
        SheetReadEvents events;
        // Record answers false at position 2, so the second row is still kept and nothing may
        // follow it. The fixtures have four rows, so a reader that ignored the answer would be
        // noticed.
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
    // A package whose directory is whole but whose content is damaged: it unpacks to garbage or not at all.
    QByteArray scrambled = ReadFile(Fixture("members.ods"));
    // A zip entry has its name in front of its data, so 300 bytes past the first match lies inside
    // the compressed content. The XOR changes each of the 40 bytes for certain. The entry must
    // reach at least 340 bytes past its name, or the damage would hit something else.
    for (qsizetype at = scrambled.indexOf("content.xml") + 300, end = at + 40; at < end; ++at)
        scrambled[at] = static_cast<char>(scrambled[at] ^ 0x55);
    // The files are written while this table is built, so they all exist before the first read,
    // except the missing ones, for which only a path is made. Expected is a fragment of the
    // message. The .xlsb case holds the bytes of a good .xlsx, so its error can come only from the
    // file name.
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
        {WriteFile("scrambled.ods", scrambled), ImportSourceType::OpenOffice,
         "is damaged or is not an OpenDocument file (content.xml"},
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
        // Made outside the try block, so an error in choosing the reader cannot pass for the
        // expected one, which must come from Read.
        const auto reader = MakeImportReader(
            QString(file).endsWith(".ods") ? ImportSourceType::OpenOffice : ImportSourceType::Excel, source);
        SheetReadEvents events;
        try {
            reader->Read({.Source = source, .Table = "Nowhere"}, events);
            // Reached only when Read returns without throwing, for instance by falling back to
            // another sheet; without this line that would pass unnoticed.
            ADD_FAILURE() << file;
        } catch (const EError& error) {
            EXPECT_TRUE(error.Message().contains("\"Nowhere\"")) << error.Message().toStdString();
        }
    }
}

}  // namespace
