/*
 * Writes Excel 97 workbooks and reads them back with the import's Excel reader, so writer and
 * reader have to agree on every text. The cases cover very long and very many texts, sheet names,
 * tables split over several files, and failures that must leave an existing file as it was.
 */
#include "exchange/table_files.h"
#include "tests/exchange/sheet_reading.h"
#include "tests/support/program_test.h"

#include <QFile>

namespace {

class Excel97WriterTest : public ProgramTest {
protected:
    // Rows after a refused one are skipped, but Close still runs because it stands left of the &&.
    // The error is read last, so that a failure to close is reported too.
    bool Write(const QString& fileName, const QStringList& captions, const QList<QStringList>& rows,
               const TableFileOptions& options = {})
    {
        const auto writer = MakeTableFileWriter(TableFileFormat::Excel97, options);
        bool ok = writer->Open(fileName, captions);
        for (const QStringList& row : rows)
            ok = ok && writer->Write(row);
        ok = writer->Close() && ok;
        error = writer->Error();
        return ok;
    }

    QStringList SheetNames(const QString& fileName)
    {
        return MakeImportReader(ImportSourceType::Excel, fileName)->TableNames(fileName);
    }

    QString error;
};

TEST_F(Excel97WriterTest, WritesAWorkbookThatReadsBackCellForCell)
{
    // Texts longer than a record of the text table holds run on into the next one.
    const QString wide = QString(5000, QChar(0x4E2D));
    QList<QStringList> rows = {
        {"anna@example.org", "Änne Müller", "00123", "Rue de l'Été 5\r\nParis", ""},
        {"ivan@example.org", "Иван Петров", "", "", "Notes \"quoted\""},
        {"yuki@example.org", "山田 由紀", wide, QString(16000, 'x')},
    };
    // Short texts stand in their cells, long ones in the shared table: enough of them for its index to thin out.
    const QString note = QString(300, 'n');
    for (int i = 0; i < 9000; ++i)
        rows.append({QString("m%1@example.org").arg(i), QString("Member %1").arg(i), "10115", "", note});
    const QString file = Path("Export.xls");
    // One width is 0 and the fifth column has none; the write must succeed all the same.
    ASSERT_TRUE(Write(file, {"E-mail", "Name", "ZIP", "Address", "Notes"}, rows,
                      {.Title = "Members: [all]", .ColumnWidths = {160, 120, 0, 200}}))
        << error.toStdString();

    // The colon and both brackets are not allowed in a sheet name and become blanks. With the
    // blank already there that makes three in the middle, and the one at the end is cut off.
    EXPECT_EQ(SheetNames(file), QStringList{"Members   all"});
    const SheetRead read = ReadSheet(ImportSourceType::Excel, file);
    EXPECT_EQ(read.Columns, (QStringList{"E-mail", "Name", "ZIP", "Address", "Notes"}));
    ASSERT_EQ(read.Rows.size(), rows.size());
    // Empty cells at the end of a row are not read back, so five cells become four, while those in
    // the middle of the next row stay as empty texts. The line break returns as a single line
    // feed.
    EXPECT_EQ(read.Rows[0], (QStringList{"anna@example.org", "Änne Müller", "00123", "Rue de l'Été 5\nParis"}));
    EXPECT_EQ(read.Rows[1], (QStringList{"ivan@example.org", "Иван Петров", "", "", "Notes \"quoted\""}));
    EXPECT_EQ(read.Rows[2], (QStringList{"yuki@example.org", "山田 由紀", wide, QString(16000, 'x')}));
    EXPECT_EQ(read.Rows.last(), (QStringList{"m8999@example.org", "Member 8999", "10115", "", note}));

    // Without a title the sheet is "Export".
    ASSERT_TRUE(Write(Path("Plain.xls"), {"E-mail"}, {{"a@example.org"}}));
    EXPECT_EQ(SheetNames(Path("Plain.xls")), QStringList{"Export"});
}

TEST_F(Excel97WriterTest, RowsBeyondAFileGoOnInFurtherFilesWhoseFirstRowStaysEmpty)
{
    QList<QStringList> rows;
    for (int i = 1; i <= 5; ++i)
        rows.append({QString("m%1@example.org").arg(i)});
    // The limit counts the first row of each file, whether it holds captions or stays empty. With
    // 3 rows a file, five members are split 2, 2 and 1.
    ASSERT_TRUE(Write(Path("Members.xls"), {"E-mail"}, rows, {.RowsPerFile = 3})) << error.toStdString();

    const struct {
        const char* File;
        QList<QStringList> Rows;
    } files[] = {
        {"Members.xls", {{"E-mail"}, {"m1@example.org"}, {"m2@example.org"}}},
        {"Members_2.xls", {{"m3@example.org"}, {"m4@example.org"}}},
        {"Members_3.xls", {{"m5@example.org"}}},
    };
    for (const auto& [name, expected] : files) {
        SCOPED_TRACE(name);
        // Read without a header, so the captions of the first file come back as a row. The empty
        // first row of the further files does not show up among the rows.
        const SheetRead read = ReadSheet(ImportSourceType::Excel, Path(name), {}, false);
        EXPECT_EQ(read.Rows, expected);
    }
    EXPECT_FALSE(QFile::exists(Path("Members_4.xls")));

    // A further file's first row is empty: read with a header, its first rows are the data.
    EXPECT_EQ(ReadSheet(ImportSourceType::Excel, Path("Members_2.xls")).Columns, QStringList{"m3@example.org"});
}

TEST_F(Excel97WriterTest, AFileThatCannotBeMadeFailsAtOnceAndAnOldFileSurvivesAFailure)
{
    // Uses the writer directly, because the failure must come from Open itself and not from a
    // later step.
    const auto writer = MakeTableFileWriter(TableFileFormat::Excel97, {});
    EXPECT_FALSE(writer->Open(Path("missing/folder/Export.xls"), {"E-mail"}));
    EXPECT_FALSE(writer->Error().isEmpty());

    const QString old = WriteFile("Old.xls", "old");
    // The 300 cells go past the 256 columns of an Excel 97 sheet, and the message has to name that
    // limit. The bytes already under this name must outlast the failed write.
    EXPECT_FALSE(Write(old, {"E-mail"}, {QStringList(300, "x")}));
    EXPECT_TRUE(error.contains("256")) << error.toStdString();
    EXPECT_EQ(ReadFile(old), "old");
}

}  // namespace
