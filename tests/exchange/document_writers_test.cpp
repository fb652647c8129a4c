/*
 * Writes tables as RTF, OpenDocument text, XML and PDF through the common table writer, then reads
 * the finished files back. Most tests feed the same awkward rows to a writer. RTF, OpenDocument
 * and XML are compared with a second version of those rows that holds the changes a round trip
 * makes, while a PDF is searched for texts and for the positions of words. The last test makes the
 * writers fail and asks for a reason.
 */
#include "exchange/table_files.h"
#include "foundation/rtf_text.h"
#include "platform/date_time.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/program_test.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zip.h>

namespace {

// Three captions, matched by three cells in each row written below; the cell count of the RTF test
// relies on it.
const QStringList kCaptions = {"E-mail", "Name", "Notes"};

/// What members type: markup characters, quotes, line breaks of both kinds, blanks that must stay, a character that
/// no document may hold, and other scripts. Then enough plain rows that the table goes on past the rows that size
/// its columns.
QList<QStringList> TrickyRows()
{
    QList<QStringList> rows = {
        {"ann@example.com", "Ann \"Boss\" <Smith> & Co", "Line 1\r\nLine 2"},
        {"иван@пример.рф", "Иван Петров", "Ελληνικά  and   three 😀"},
        {"", " O'Brien {x} \\ y", "tab\there\x07"},
    };
    // Together with the three rows above this makes 63, and "Member 60" is the last name that the
    // PDF test looks for.
    for (int i = 1; i <= 60; ++i)
        rows.append({QString("m%1@example.com").arg(i), QString("Member %1").arg(i), ""});
    return rows;
}

/// The rows as every format gives them back.
QList<QStringList> ReadBackRows()
{
    QList<QStringList> rows = TrickyRows();
    // A carriage return with line feed comes back as a single line feed.
    rows[0][2] = "Line 1\nLine 2";
    // The tab survives, but the control character after the word is dropped.
    rows[2][2] = "tab\there";
    return rows;
}

class DocumentWriterTest : public ProgramTest {
protected:
    // Writes a whole table and leaves the writer's reason in the fixture's error, replacing that
    // of an earlier call. After a refused row no further rows are written.
    bool WriteTable(TableFileFormat format, const QString& fileName, const QList<QStringList>& rows,
                    const TableFileOptions& options = {})
    {
        const auto writer = MakeTableFileWriter(format, options);
        bool ok = writer->Open(fileName, kCaptions);
        for (const QStringList& row : rows)
            ok = ok && writer->Write(row);
        // Close stands left of the && so that it runs even after a failure. Its result counts too,
        // because buffered rows may be refused only when they are flushed, and for the same reason
        // the error is read afterwards.
        ok = writer->Close() && ok;
        error = writer->Error();
        return ok;
    }
    QString error;
};

// An entry that cannot be opened gives empty bytes, so the caller's comparison fails instead of
// the helper. The loop ends at 0, the end of the entry, and also at a negative result, a read
// error, which leaves the bytes read so far.
QByteArray ZipEntry(zip_t* archive, const char* name)
{
    zip_file_t* file = zip_fopen(archive, name, 0);
    if (!file)
        return {};
    QByteArray bytes;
    char buffer[65536];
    for (zip_int64_t read; (read = zip_fread(file, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, read);
    zip_fclose(file);
    return bytes;
}

/// The table of an OpenDocument text's content, its text as a reader shows it: blanks, tabs and line breaks
/// from their elements.
struct DocumentTable {
    QString Heading;
    QList<QStringList> HeaderRows;
    QList<QStringList> Rows;
};

// Goes once through the XML tokens and collects characters only while inside a heading or a cell,
// so white space between the elements of the table is ignored.
DocumentTable ParseContent(const QByteArray& content)
{
    DocumentTable table;
    QXmlStreamReader xml(content);
    bool inHeader = false;
    // Points into the result, at the heading or the newest cell, and is null elsewhere. Appending
    // to a list can move its strings, so the pointer is taken after the cell is appended and
    // dropped when the cell ends.
    QString* text = nullptr;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        const QStringView name = xml.qualifiedName();
        if (token == QXmlStreamReader::StartElement) {
            if (name == u"text:h")
                text = &table.Heading;
            else if (name == u"table:table-header-rows")
                inHeader = true;
            else if (name == u"table:table-row")
                (inHeader ? table.HeaderRows : table.Rows).append(QStringList{});
            else if (name == u"table:table-cell") {
                // Needs a row that has already begun, since last() must not be called on an empty
                // list.
                QStringList& row = (inHeader ? table.HeaderRows : table.Rows).last();
                row.append(QString());
                text = &row.last();
            } else if (text && name == u"text:s") {
                // Without a count the element stands for one blank. A plain blank followed by an
                // element with a count of 2 therefore reads as three blanks.
                const QStringView count = xml.attributes().value("text:c");
                *text += QString(count.isEmpty() ? 1 : count.toInt(), ' ');
            } else if (text && name == u"text:tab")
                *text += '\t';
            else if (text && name == u"text:line-break")
                *text += '\n';
        } else if (token == QXmlStreamReader::EndElement) {
            if (name == u"table:table-header-rows")
                inHeader = false;
            else if (name == u"table:table-cell" || name == u"text:h")
                text = nullptr;
        } else if (token == QXmlStreamReader::Characters && text) {
            *text += xml.text();
        }
    }
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns a table.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return table;
}

TEST_F(DocumentWriterTest, RtfHoldsOneTableWhoseCellsReadBackAsWritten)
{
    const QString file = Path("Export.rtf");
    ASSERT_TRUE(WriteTable(TableFileFormat::Rtf, file, TrickyRows(), {.Title = "Members {all}"})) << error;
    const QByteArray rtf = ReadFile(file);
    // All bytes are ASCII, so other scripts must be written as escapes, and decoding the file as
    // Latin-1 below loses nothing.
    EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    EXPECT_EQ(rtf.count("\\trhdr"), 1) << "the captions' row repeats on every page";
    const QList<QStringList> rows = ReadBackRows();
    // The lookahead keeps longer control words such as \cellx out of the count. With the captions'
    // row there are 64 rows of 3 cells, so 192 are expected.
    EXPECT_EQ(QString::fromLatin1(rtf).count(QRegularExpression("\\\\cell(?![a-z])")), (rows.size() + 1) * 3);

    // Each cell is followed by a tab, the last of a row included, and each row by a line feed. The
    // comparison trims what this leaves at the very end.
    QString expected = "Members {all}\n" + kCaptions.join('\t') + "\t\n";
    for (const QStringList& row : rows)
        expected += row.join('\t') + "\t\n";
    EXPECT_EQ(RtfToPlainText(QString::fromLatin1(rtf)), expected.trimmed());
}

TEST_F(DocumentWriterTest, OpenDocumentTextIsAPackageWhoseTableReadsBackAsWritten)
{
    const QString file = Path("Export.odt");
    ASSERT_TRUE(WriteTable(TableFileFormat::OpenDocumentText, file, TrickyRows(), {.Title = "Members & friends"}))
        << error;
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &code);
    ASSERT_TRUE(archive) << code;
    // Readers recognise the package by its first entry, stored as it is.
    zip_stat_t first;
    ASSERT_EQ(zip_stat_index(archive, 0, 0, &first), 0);
    EXPECT_STREQ(first.name, "mimetype");
    EXPECT_EQ(first.comp_method, ZIP_CM_STORE);
    EXPECT_EQ(ZipEntry(archive, "mimetype"), "application/vnd.oasis.opendocument.text");
    EXPECT_TRUE(ZipEntry(archive, "META-INF/manifest.xml").contains("manifest:full-path=\"content.xml\""));
    EXPECT_TRUE(ZipEntry(archive, "styles.xml").contains("style:page-layout"));
    const QByteArray content = ZipEntry(archive, "content.xml");
    zip_close(archive);

    const DocumentTable table = ParseContent(content);
    EXPECT_EQ(table.Heading, "Members & friends");
    EXPECT_EQ(table.HeaderRows, QList<QStringList>{kCaptions});
    EXPECT_EQ(table.Rows, ReadBackRows());
}

TEST_F(DocumentWriterTest, XmlNamesTheColumnsAndHoldsARecordForEachRow)
{
    // Both rounds write to the same path, so the second also replaces an existing file.
    for (const bool withCaptions : {false, true}) {
        SCOPED_TRACE(withCaptions);
        const QString file = Path("Export.xml");
        ASSERT_TRUE(WriteTable(TableFileFormat::Xml, file, TrickyRows(), {.WithCaptions = withCaptions})) << error;
        QFile input(file);
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&input);
        QList<QStringList> params;
        QList<QStringList> records;
        QStringList elements;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            elements << xml.name().toString();
            if (xml.name() == u"PARAMS")
                params.append(QStringList{});
            else if (xml.name() == u"RECORD")
                records.append(QStringList{});
            else if (xml.name() == u"ROW")
                (records.isEmpty() ? params : records).last().append(xml.readElementText());
        }
        ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        // value() gives an empty string when no element was found, so a file without any fails
        // here without an invalid access.
        EXPECT_EQ(elements.value(0), "RECORDS");
        EXPECT_EQ(params, QList<QStringList>{kCaptions});
        QList<QStringList> expected = ReadBackRows();
        // With captions they appear twice, in PARAMS and as the first record, which makes 64
        // records instead of 63.
        if (withCaptions)
            expected.prepend(kCaptions);
        EXPECT_EQ(records, expected);
    }
    // Month, day and the parts of the time are padded to two digits, and three more digits follow
    // the seconds. An empty date gives an empty text.
    EXPECT_EQ(XmlDateTimeText(DateTime(2025, 3, 12, 9, 5, 7)), "20250312T090507000");
    EXPECT_EQ(XmlDateTimeText(DateTime()), "");
}

TEST_F(DocumentWriterTest, PdfShowsTheTitleAndEveryValue)
{
    const QString file = Path("Export.pdf");
    QList<QStringList> rows = TrickyRows();
    ASSERT_TRUE(WriteTable(TableFileFormat::Pdf, file, rows, {.Title = "Members <all>"})) << error;
    const QList<PdfPage> pages = ReadPdf(file);
    ASSERT_FALSE(pages.isEmpty());
    QString text;
    // The blank keeps the last word of a page apart from the first of the next.
    for (const PdfPage& page : pages)
        text += page.Text() + ' ';
    // The two lines of the broken cell are looked for separately, so the test does not fix what
    // stands between them.
    for (const char* shown : {"Members <all>", "E-mail", "Notes", "Ann \"Boss\" <Smith> & Co", "Line 1", "Line 2",
                              "иван@пример.рф", "Иван Петров", "Ελληνικά", "O'Brien {x} \\ y", "Member 60"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << " in " << text.toStdString();
}

TEST_F(DocumentWriterTest, APdfOfALongTableRepeatsTheCaptionsAtTheTopOfEveryPage)
{
    const QString file = Path("Long.pdf");
    QList<QStringList> rows;
    // The names hold no blank, so that each is one word on the page. The addresses begin with a
    // small m and are not taken for names by the case-sensitive test below.
    for (int i = 1; i <= 300; ++i)
        rows.append({QString("m%1@example.com").arg(i), QString("Member%1").arg(i), "note"});
    ASSERT_TRUE(WriteTable(TableFileFormat::Pdf, file, rows, {.Title = "Everyone"})) << error;
    const QList<PdfPage> pages = ReadPdf(file);
    // Three pages at least, so that there is one between the first and the last.
    ASSERT_GE(pages.size(), 3);
    QStringList members;
    for (qsizetype number = 0; number < pages.size(); ++number) {
        SCOPED_TRACE(number + 1);
        const PdfPage& page = pages[number];
        // Starting at -1 makes a page without captions fail. The row position starts at the page's
        // height and shrinks to the smallest Y of a name, the row nearest the top.
        double captionY = -1;
        double firstRowY = page.Height;
        for (const PdfWord& word : page.Words) {
            if (word.Text == "E-mail")
                captionY = word.Y;
            else if (word.Text.startsWith("Member")) {
                members << word.Text;
                firstRowY = std::min(firstRowY, word.Y);
            }
        }
        EXPECT_GE(captionY, 0);
        EXPECT_LT(captionY, firstRowY);
        // The title belongs to the first page only, unlike the captions.
        EXPECT_EQ(page.Text().contains("Everyone"), number == 0);
    }
    QStringList expected;
    for (int i = 1; i <= 300; ++i)
        expected << QString("Member%1").arg(i);
    // Comparing the whole list shows that no row is lost, doubled or moved where a page ends.
    EXPECT_EQ(members, expected) << members.join(" ").toStdString();
}

TEST_F(DocumentWriterTest, AFileThatCannotBeWrittenGivesFalseWithTheReason)
{
    for (const TableFileFormat format :
         {TableFileFormat::Rtf, TableFileFormat::OpenDocumentText, TableFileFormat::Xml, TableFileFormat::Pdf}) {
        SCOPED_TRACE(static_cast<int>(format));
        EXPECT_FALSE(WriteTable(format, Path("missing/folder/Export"), TrickyRows()));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFile::exists(Path("missing/folder/Export")));
        // A full disk takes the rows into the buffer and refuses them when it is flushed. The package is not tried
        // there: its library writes beside the file and renames, which would replace the device.
        if (format != TableFileFormat::OpenDocumentText && QFile::exists("/dev/full")) {
            // The device exists on Linux; on systems without it only the missing folder is tried.
            EXPECT_FALSE(WriteTable(format, "/dev/full", TrickyRows()));
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

}  // namespace
