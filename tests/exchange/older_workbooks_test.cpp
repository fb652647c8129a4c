// Older workbooks made record by record: the cells that their records mean, and workbooks that state more than they
// hold (texts longer than their records, records cut short, indexes past the shared texts, sectors that go round in a
// loop), each refused with the import's error without a read from outside what the file holds (the sanitized build
// of the tests would report one).

#include "foundation/compound_file_writer.h"
#include "exchange/import_engine.h"
#include "tests/exchange/sheet_reading.h"
#include "tests/support/program_test.h"

#include <QtEndian>

namespace {

QByteArray U16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray U32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray Record(quint16 type, const QByteArray& data)
{
    return U16(type) + U16(static_cast<quint16>(data.size())) + data;
}

QByteArray Cell(quint16 row, quint16 column)
{
    return U16(row) + U16(column) + U16(0);
}

/// A text of one-byte characters as the records write it: a count of two bytes, the flag byte and the characters.
QByteArray Text(const QByteArray& characters, quint16 count = 0)
{
    return U16(count ? count : static_cast<quint16>(characters.size())) + '\0' + characters;
}

/// A workbook stream of one sheet "Members": the globals (with the given records before their end) and the sheet's
/// records, which end with the sheet's end unless they say otherwise.
QByteArray WorkbookStream(const QByteArray& globals, const QByteArray& sheet, bool sheetEnds = true)
{
    const QByteArray bof = Record(0x0809, U16(0x0600) + U16(0x0005) + QByteArray(12, '\0'));
    const QByteArray name = QByteArray(1, 7) + '\0' + "Members";
    const qsizetype boundSheetSize = 4 + 6 + name.size();
    const qsizetype sheetAt = bof.size() + boundSheetSize + globals.size() + 4;
    const QByteArray head =
        bof + Record(0x0085, U32(static_cast<quint32>(sheetAt)) + U16(0) + name) + globals + Record(0x000A, {});
    const QByteArray sheetBof = Record(0x0809, U16(0x0600) + U16(0x0010) + QByteArray(12, '\0'));
    return head + sheetBof + sheet + (sheetEnds ? Record(0x000A, {}) : QByteArray());
}

QByteArray F64(double value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

/// A formula's record: its cell, its result of eight bytes and the formula's own fields, left empty.
QByteArray Formula(quint16 row, quint16 column, const QByteArray& result)
{
    return Record(0x0006, Cell(row, column) + result + U16(0) + U32(0) + U16(0));
}

/// The result of a formula that is no number: its kind and value, marked by the last two bytes.
QByteArray Result(quint8 kind, quint8 value = 0)
{
    return QByteArray(1, char(kind)) + '\0' + char(value) + QByteArray(3, '\0') + U16(0xFFFF);
}

QByteArray SharedTexts(const QByteArray& texts, quint32 count)
{
    return Record(0x00FC, U32(count) + U32(count) + texts);
}

class OlderWorkbooksTest : public ProgramTest {
protected:
    QString WriteWorkbook(const QString& name, const QByteArray& stream)
    {
        const QString file = Path(name);
        CompoundFileWriter writer;
        EXPECT_TRUE(writer.Open(file) && writer.BeginStream("Workbook") && writer.Write(stream) && writer.Close())
            << writer.Error().toStdString();
        return file;
    }

    /// A copy of a fixture whose sector table makes the chain of that directory entry (or the directory itself, for
    /// an empty name) lead back to its own first sector. The fixture's workbook is small enough to lie in the root
    /// entry's chain, the mini stream.
    QString WriteLoop(const QString& name, const QString& entryName)
    {
        QByteArray file = ReadFile(SourcePath("tests/exchange/files/members.xls"));
        const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(file.constData() + at); };
        const qsizetype fatAt = 512 + 512 * qsizetype(u32(0x4C));
        quint32 start = u32(0x30);
        if (!entryName.isEmpty()) {
            const QByteArray wanted(reinterpret_cast<const char*>(entryName.utf16()), entryName.size() * 2);
            for (qsizetype entry = 512 + 512 * qsizetype(start), end = entry + 512; entry < end; entry += 128) {
                if (file.mid(entry, wanted.size()) == wanted) {
                    start = u32(entry + 0x74);
                    break;
                }
            }
        }
        qToLittleEndian(start, file.data() + fatAt + 4 * start);
        return WriteFile(name, file);
    }
};

TEST_F(OlderWorkbooksTest, FormulasGiveTheirLastResultAndErrorCellsTheirError)
{
    const QByteArray cells = Formula(0, 0, F64(42.5)) + Formula(0, 1, Result(0)) + Record(0x0207, Text("Anna")) +
                             Formula(0, 2, Result(1, 1)) + Formula(0, 3, Result(2, 0x07)) +
                             Record(0x0205, Cell(0, 4) + char(0x2A) + char(1));
    const SheetRead read =
        ReadSheet(ImportSourceType::Excel, WriteWorkbook("formulas.xls", WorkbookStream({}, cells)), {}, false);
    EXPECT_EQ(read.Rows, (QList<QStringList>{{"42.5", "Anna", "True", "#DIV/0!", "#N/A"}}));
}

TEST_F(OlderWorkbooksTest, AWorkbookOfTheFifthVersionReadsItsTextsInItsCodePage)
{
    const QByteArray bof = Record(0x0809, U16(0x0500) + U16(0x0005) + QByteArray(4, '\0'));
    const QByteArray name = QByteArray(1, 6) + "Feuil\xe9";
    const QByteArray globals = Record(0x0042, U16(1252));
    const qsizetype sheetAt = bof.size() + 4 + 6 + name.size() + globals.size() + 4;
    const QByteArray stream = bof + Record(0x0085, U32(static_cast<quint32>(sheetAt)) + U16(0) + name) + globals +
                              Record(0x000A, {}) + Record(0x0809, U16(0x0500) + U16(0x0010) + QByteArray(4, '\0')) +
                              Record(0x0204, Cell(0, 0) + U16(9) + "Caf\xe9 \x80uro") +
                              Record(0x0203, Cell(0, 1) + F64(-0.5)) + Record(0x000A, {});
    const QString file = Path("fifth.xls");
    CompoundFileWriter writer;
    ASSERT_TRUE(writer.Open(file) && writer.BeginStream("Book") && writer.Write(stream) && writer.Close());
    EXPECT_EQ(MakeImportReader(ImportSourceType::Excel, file)->TableNames(file), QStringList{"Feuilé"});
    EXPECT_EQ(ReadSheet(ImportSourceType::Excel, file, {}, false).Rows, (QList<QStringList>{{"Café €uro", "-0.5"}}));
}

TEST_F(OlderWorkbooksTest, AWorkbookThatStatesMoreThanItHoldsIsRefusedWithTheImportsError)
{
    const QByteArray email = Record(0x0204, Cell(0, 0) + Text("Email"));
    const QByteArray member = Record(0x00FD, Cell(1, 0) + U32(0));
    const QByteArray shared = SharedTexts(Text("anna@example.org"), 1);

    // The workbooks are made as a valid one is, so a good one reads.
    const QString good = WriteWorkbook("good.xls", WorkbookStream(shared, email + member));
    const SheetRead read = ReadSheet(ImportSourceType::Excel, good);
    EXPECT_EQ(read.Columns, QStringList{"Email"});
    EXPECT_EQ(read.Rows, QList<QStringList>{{"anna@example.org"}});

    const struct {
        const char* Name;
        QString File;
        const char* Reason;  ///< What the error says beside the import's own words; empty when it says no more.
    } cases[] = {
        {"a cell's text past its record",
         WriteWorkbook("label.xls", WorkbookStream({}, Record(0x0204, Cell(0, 0) + Text("Em", 60000)))),
         "a text is longer than its record"},
        {"a shared text past its records",
         WriteWorkbook("shared.xls", WorkbookStream(SharedTexts(Text("anna", 5000), 1), email + member)),
         "a shared text runs past its records"},
        {"a shared text carried on into a continuation that is not there",
         WriteWorkbook("continued.xls",
                       WorkbookStream(SharedTexts(Text("anna", 8), 1) + Record(0x003C, {}), email + member)),
         "a shared text runs past its records"},
        {"a cell naming a shared text that is not there",
         WriteWorkbook("index.xls", WorkbookStream(shared, email + Record(0x00FD, Cell(1, 0) + U32(7)))),
         "a cell names a shared text that the workbook does not hold"},
        {"a number cut short", WriteWorkbook("number.xls", WorkbookStream({}, email + Record(0x0203, Cell(1, 0)))),
         "a record is shorter than what it holds"},
        {"a format cut short", WriteWorkbook("format.xls", WorkbookStream(Record(0x041E, U16(164)), email)),
         "a record is shorter than what it holds"},
        {"a record past the end of the stream",
         WriteWorkbook("tail.xls", WorkbookStream({}, email + U16(0x0203) + U16(400) + Cell(1, 0), false)),
         "a record runs past the end of the workbook"},
        {"a sheet without its end", WriteWorkbook("open.xls", WorkbookStream(shared, email + member, false)),
         "a sheet has no end"},
        {"a loop of the workbook's sectors", WriteLoop("workbook-loop.xls", "Root Entry"), "a sector chain"},
        {"a loop of the directory's sectors", WriteLoop("directory-loop.xls", ""), "a sector chain"},
        {"found by fuzzing: read past a buffer", SourcePath("tests/exchange/files/hostile-workbook.xls"), ""},
        {"found by fuzzing: leaked", SourcePath("tests/exchange/files/leaking-workbook.xls"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString refused = "The file " + c.File + " is damaged or is not a workbook of the older kind (.xls)";
        TdmImportWithSM engine;
        QString error;
        EXPECT_FALSE(engine.LoadContentFromFile({.FileName = c.File, .TableName = "Members"}, error));
        EXPECT_TRUE(error.startsWith("An error was encountered analyzing your file: " + refused))
            << error.toStdString();
        EXPECT_TRUE(error.contains(c.Reason)) << error.toStdString();
        EXPECT_EQ(engine.GetRowCount(), 0);
    }
}

}  // namespace
