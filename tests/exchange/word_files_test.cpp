/*
 * Checks that tables in Word documents come back as the right captions and rows, and that
 * documents written by the program can be read again. ReadWordTable runs a Word import reader
 * against a RecordedRead and returns what that collected, while ReadError turns a thrown EError
 * into its message. The builder tests need no file: WordDocumentBuilder writes its streams into a
 * MemoryStreams, and ReadRows walks the same object with WordBinaryDocument. TwoPieceDocument
 * fills such an object by hand, byte by byte. The fixtures members.doc and members.docx hold the
 * same table, so both are compared with kCaptions and kMembers.
 */
#include "foundation/compound_file_reader.h"
#include "exchange/import_engine.h"
#include "exchange/import_readers.h"
#include "exchange/table_files.h"
#include "exchange/word_binary.h"
#include "foundation/errors.h"
#include "tests/support/program_test.h"

#include <QFile>
#include <QtEndian>

#include <random>

namespace {

/// What a reader handed to the engine.
class RecordedRead : public ImportReaderEvents {
public:
    QStringList Names;
    QList<QStringList> Rows;
    QList<qint64> Totals;
    // A negative value lets the read run to its end; otherwise Record asks for the stop once this
    // many rows are held. With 2, the first row answers true (1 < 2) and the second false, so two
    // rows remain.
    int StopAfter = -1;

    void CreateStructure(const QList<ImportColumn>& columns) override
    {
        for (const ImportColumn& column : columns)
            Names << column.Name;
    }
    bool Record(const QList<Value>& values, qint64 position, qint64 total) override
    {
        QStringList row;
        for (const Value& value : values)
            row << value.AsString();
        Rows << row;
        Totals << total;
        // Positions count the data rows from 1, which is why the row is appended first: the first
        // call must carry 1 when Rows already holds one row.
        EXPECT_EQ(position, Rows.size());
        return StopAfter < 0 || Rows.size() < StopAfter;
    }
    // A message sent here marks the running test as failed, because these tests expect trouble to
    // arrive as a thrown EError.
    void RecordError(const QString& message) override { ADD_FAILURE() << message.toStdString(); }
};

// An EError from the reader passes through to the caller and the rows recorded so far are lost
// with it, so a test that expects damage has to catch it.
RecordedRead ReadWordTable(const QString& fileName, bool headerRow = true, int stopAfter = -1)
{
    RecordedRead read;
    // The limit must be in place before Read starts, since Record consults it during the read.
    read.StopAfter = stopAfter;
    MakeImportReader(ImportSourceType::Word, fileName)->Read({.Source = fileName, .HeaderRow = headerRow}, read);
    return read;
}

// Only an EError becomes text; another exception leaves the function and fails the test. The text
// returned for a successful read contains none of the expected messages, so a damaged file that
// reads without complaint fails the comparison as well.
QString ReadError(const QString& fileName)
{
    try {
        ReadWordTable(fileName);
    } catch (const EError& error) {
        return error.Message();
    }
    return "no error";
}

const QStringList kCaptions{"Email", "First Name", "Last Name", "City", "Birthday", "Customer No", "Notes"};
// The fixtures hold, before this table, one whose cells are all empty and, after it, another that is not read. The
// address is a link, the notes of Ivan hold a nested table, the city of Zoé spans two columns and her notes two rows,
// and an empty row lies between Ivan and Li.
const QList<QStringList> kMembers{
    {"ann@example.com", "Anne-Marie", "Müller-Lüdenscheidt", "Zürich", "12/03/1985", "00123", "Line one\nLine two"},
    {"ivan@example.ru", "Иван", "Петров", "Москва", "", "00042", "VIP"},
    {"li@example.cn", "小龙", "李", "北京", "01/01/2000", "", "Tab\there\nSecond paragraph"},
    {"zoe@example.gr", "Ζωή", "Παπαδοπούλου", "Αθήνα", "", "007", "shared note"},
    {"max@example.de", "Max", "Mustermann", "Köln", "31/12/1970", "0100", ""}};

/// A document's streams in memory, written by the builder and read by the binary reader.
class MemoryStreams : public NamedStreams, public StreamSink {
public:
    QMap<QString, QByteArray> Streams;

    bool BeginStream(const QString& name) override
    {
        m_current = name;
        // Indexing alone creates an empty entry, so HasStream is true for a stream that was begun
        // but got no bytes. Beginning a name again does not clear it: later bytes are appended to
        // the old ones.
        Streams[name];
        return true;
    }
    bool Write(const QByteArray& bytes) override
    {
        Streams[m_current] += bytes;
        return true;
    }
    bool HasStream(const QString& name) const override { return Streams.contains(name); }
    std::unique_ptr<ByteSource> Stream(const QString& name) const override
    {
        return std::make_unique<MemoryByteSource>(Streams.value(name));
    }

private:
    QString m_current;
};

QList<QStringList> ReadRows(const NamedStreams& streams)
{
    QList<QStringList> rows;
    WordBinaryDocument(streams).Walk([&](int table, const QStringList& cells) {
        // The documents given to this function hold one table, so a row reported for a second one
        // is a failure.
        EXPECT_EQ(table, 0);
        rows << cells;
        return true;
    });
    return rows;
}

void Put32(QByteArray& bytes, quint32 value)
{
    char le[4];
    qToLittleEndian(value, le);
    bytes.append(le, 4);
}

/// A document as older writers save it: text in two pieces, the first compressed to one byte a character, with a
/// field whose instructions are no text.
MemoryStreams TwoPieceDocument()
{
    // The literal is split before City because C is a hex digit: in one piece, \x07C would be read
    // as a single escape. The 37 bytes hold four marks, and the text from \x13 to \x14 is the part
    // of the field that must not appear in the cell.
    const QByteArray compressed = "Name\x07"
                                  "City\x07\x07"
                                  "\x13 HYPERLINK \"x\" \x14Zo\xEB \x93Z\x94\x15\x07";
    const QString wide = QString::fromUtf8("Köln 北京\x07\x07\r");
    // The places must not overlap: the compressed text takes 37 bytes from 1024, the wide text 10
    // characters in 20 bytes from 1536, and page 4 begins at 4 * 512 = 2048.
    constexpr quint32 compressedAt = 1024, wideAt = 1536, page = 4;
    // The lengths are given because both arrays contain zero bytes, at which a length measured
    // from the literal would stop.
    const QByteArray inTable("\x03\0\0\x16\x24\x01", 6), rowEnd("\x00\x04\0\0\x16\x24\x01\x17\x24\x01", 10);

    // Each paragraph's properties by the offset after its mark: cells, then the end of their row.
    QList<quint32> limits{compressedAt};
    QList<bool> rowEnds;
    // A mark directly after another one ends the row, which holds only while no cell in the text
    // is empty. The two loops together give the limits 1024, 1029, 1034, 1035, 1061, 1552 and
    // 1554, with the third and the sixth run as row ends.
    auto mark = [&](quint32 after, bool previousWasMark) {
        limits << after;
        rowEnds << previousWasMark;
    };
    for (qsizetype i = 0; i < compressed.size(); ++i)
        if (compressed[i] == '\x07')
            mark(compressedAt + i + 1, i > 0 && compressed[i - 1] == '\x07');
    // Characters take two bytes here, so the mark at index 7 ends at 1536 + 2 * 8 = 1552. Its run
    // starts at 1061, where the compressed marks stopped, and so spans the unused bytes between
    // the pieces.
    for (qsizetype i = 0; i < wide.size(); ++i)
        if (wide[i] == '\x07')
            mark(wideAt + 2 * (i + 1), i > 0 && wide[i - 1] == '\x07');
    const int runs = static_cast<int>(rowEnds.size());
    QByteArray fkp(512, '\0');
    // Six runs need seven limits, as each run lies between two neighbours. The limits fill 28
    // bytes and the six entries of 13 bytes end at 106, well before the properties at 400; more
    // marks in the text use up that room.
    for (int i = 0; i <= runs; ++i)
        qToLittleEndian(limits[i], fkp.data() + 4 * i);
    fkp.replace(400, inTable.size(), inTable);
    fkp.replace(420, rowEnd.size(), rowEnd);
    // The entry's first byte holds half the offset of the properties, 200 for 400 and 210 for 420,
    // so properties that are moved must still start at an even offset.
    for (int i = 0; i < runs; ++i)
        fkp[4 * (runs + 1) + 13 * i] = char(rowEnds[i] ? 210 : 200);
    fkp[511] = char(runs);

    QByteArray table("\x02", 1);
    // The length covers three character positions (0, 37 and 47) that bound two pieces, and two
    // descriptors of 8 bytes: 12 + 16 = 28. Another piece would add 4 + 8 bytes.
    Put32(table, 4 * 3 + 8 * 2);
    for (const qsizetype cp : {qsizetype(0), compressed.size(), compressed.size() + wide.size()})
        Put32(table, static_cast<quint32>(cp));
    // The compressed piece is stored with a flag bit and twice its offset, 2048 for 1024; the wide
    // piece has its plain offset.
    for (const quint32 fc : {0x40000000u | (compressedAt * 2), wideAt}) {
        table += QByteArray(2, '\0');
        Put32(table, fc);
        table += QByteArray(2, '\0');
    }
    // The piece table starts at 0, so its size of 1 + 4 + 28 = 33 serves twice below: as its own
    // length and as the start of the page table.
    const auto pageTableAt = static_cast<quint32>(table.size());
    Put32(table, compressedAt);
    Put32(table, limits.last());
    Put32(table, page);

    QByteArray document(page * 512 + 512, '\0');
    qToLittleEndian<quint16>(0xA5EC, document.data());
    qToLittleEndian<quint16>(0x00C1, document.data() + 2);
    qToLittleEndian<quint16>(0x0200, document.data() + 0x0A);
    qToLittleEndian<quint16>(14, document.data() + 0x20);
    qToLittleEndian<quint16>(22, document.data() + 0x3E);
    // This counts characters and not bytes: 37 + 10 = 47, although the wide piece takes 20 bytes.
    qToLittleEndian<quint32>(compressed.size() + wide.size(), document.data() + 0x4C);
    qToLittleEndian<quint16>(93, document.data() + 0x98);
    qToLittleEndian<quint32>(0, document.data() + 0x9A + 8 * 33);
    qToLittleEndian<quint32>(pageTableAt, document.data() + 0x9A + 8 * 33 + 4);
    qToLittleEndian<quint32>(pageTableAt, document.data() + 0x9A + 8 * 13);
    qToLittleEndian<quint32>(12, document.data() + 0x9A + 8 * 13 + 4);
    document.replace(compressedAt, compressed.size(), compressed);
    for (qsizetype i = 0; i < wide.size(); ++i)
        qToLittleEndian<quint16>(wide[i].unicode(), document.data() + wideAt + 2 * i);
    document.replace(page * 512, 512, fkp);

    MemoryStreams streams;
    streams.Streams = {{"WordDocument", document}, {"1Table", table}};
    return streams;
}

class WordFilesTest : public ProgramTest {};

TEST_F(WordFilesTest, CompressedTextAndFieldsOfOlderWritersAreRead)
{
    // The bytes 0x93 and 0x94 must come back as curly quotation marks, so compressed text is read
    // as Windows-1252; in Latin-1 they would be control characters.
    EXPECT_EQ(ReadRows(TwoPieceDocument()),
              (QList<QStringList>{{"Name", "City"}, {"Zoë “Z”", QString::fromUtf8("Köln 北京")}}));
}

TEST_F(WordFilesTest, TheBuiltDocumentHoldsTheCaptionsAndRowsOnEveryPage)
{
    // Narrow rows keep their properties on the pages, wide ones in the data stream; enough rows fill many pages.
    for (const int columns : {3, 30}) {
        SCOPED_TRACE(columns);
        QStringList captions;
        for (int i = 0; i < columns; ++i)
            captions << QString("Field %1").arg(i + 1);
        QList<QStringList> rows{{"ann@example.com", "Änne Ζωή 李", "Line one\r\nLine two\tend", "x"},
                                {"bob@example.com", "", "\a cell mark\x13 and a field"}};
        // These rows have two values, fewer than the columns, so the builder has to supply the
        // empty cells.
        for (int i = 0; i < 800; ++i)
            rows << QStringList{QString("member%1@example.com").arg(i), QString("%1").arg(i, 5, 10, QChar('0'))};
        WordDocumentBuilder builder({.Title = "Members", .ColumnWidths = {200, 100}});
        ASSERT_TRUE(builder.Begin(captions));
        for (const QStringList& row : rows)
            ASSERT_TRUE(builder.AddRow(row));
        MemoryStreams document;
        ASSERT_TRUE(builder.Finish(document)) << builder.Error().toStdString();
        // With 3 columns there must be no data stream, with 30 there must be one; this proves that
        // both ways of storing the row properties are exercised.
        EXPECT_EQ(document.Streams.contains("Data"), columns > 10);

        const QList<QStringList> read = ReadRows(document);
        ASSERT_EQ(read.size(), rows.size() + 1);
        EXPECT_EQ(read[0], captions);
        // Short rows are filled up but long ones are not cut: with 3 columns the first row keeps
        // its fourth value, x, so a row may be wider than the captions.
        auto padded = [columns](QStringList row) {
            while (row.size() < columns)
                row << QString();
            return row;
        };
        EXPECT_EQ(read[1], padded({"ann@example.com", "Änne Ζωή 李", "Line one\nLine two\tend", "x"}));
        // The cell mark and the field character would break the table's structure if written as
        // text; each becomes one space, which with the space after it makes two.
        EXPECT_EQ(read[2], padded({"bob@example.com", "", "  cell mark  and a field"}));
        EXPECT_EQ(read.last(), padded(rows.last()));
    }
}

TEST_F(WordFilesTest, TheBuiltDocumentMayGoWithoutCaptionsButNotBeyondWordsWidestTable)
{
    WordDocumentBuilder plain({.WithCaptions = false});
    ASSERT_TRUE(plain.Begin({"Email", "Name"}));
    ASSERT_TRUE(plain.AddRow({"ann@example.com", "Ann", "beyond the captions"}));
    MemoryStreams document;
    ASSERT_TRUE(plain.Finish(document));
    EXPECT_EQ(ReadRows(document), (QList<QStringList>{{"ann@example.com", "Ann", "beyond the captions"}}));

    WordDocumentBuilder wide({});
    // One column past the limit, 64, must be refused by Begin already, before a row is added.
    EXPECT_FALSE(wide.Begin(QStringList(WordDocumentBuilder::kMaxColumns + 1, "Field")));
    EXPECT_THAT(wide.Error().toStdString(), testing::HasSubstr("at most 63 columns"));
}

TEST_F(WordFilesTest, ReadsTheFirstTableWithTextOfBothKindsOfDocument)
{
    for (const char* name : {"members.doc", "members.docx"}) {
        SCOPED_TRACE(name);
        const QString file = SourcePath(QString("tests/exchange/files/") + name);
        const RecordedRead withHeader = ReadWordTable(file);
        EXPECT_EQ(withHeader.Names, kCaptions);
        EXPECT_EQ(withHeader.Rows, kMembers);
        // The total is the number of data rows without the header, and it must already be complete
        // at the first row.
        EXPECT_EQ(withHeader.Totals, QList<qint64>(kMembers.size(), kMembers.size()));

        const RecordedRead withoutHeader = ReadWordTable(file, false);
        // Without a header row the columns still exist but have empty names, and the captions
        // arrive as the first data row.
        EXPECT_EQ(withoutHeader.Names, QStringList(kCaptions.size()));
        ASSERT_EQ(withoutHeader.Rows.size(), kMembers.size() + 1);
        EXPECT_EQ(withoutHeader.Rows[0], kCaptions);
        EXPECT_EQ(withoutHeader.Rows[1], kMembers[0]);

        // A cancel stops the read at once.
        EXPECT_EQ(ReadWordTable(file, true, 2).Rows.size(), 2);
    }
}

TEST_F(WordFilesTest, TheKindOfDocumentComesFromItsContentNotItsName)
{
    const QString docx = WriteFile("zipped.doc", ReadFile(SourcePath("tests/exchange/files/members.docx")));
    const QString doc = WriteFile("binary.docx", ReadFile(SourcePath("tests/exchange/files/members.doc")));
    EXPECT_EQ(ReadWordTable(docx).Rows, kMembers);
    EXPECT_EQ(ReadWordTable(doc).Rows, kMembers);
}

/// A copy of the fixture whose sector table sends the directory's first sector to next.
QByteArray WithDirectoryLinkedTo(QByteArray file, quint32 next)
{
    const quint32 directory = qFromLittleEndian<quint32>(file.constData() + 48);
    const quint32 firstFatSector = qFromLittleEndian<quint32>(file.constData() + 76);
    // Sector n starts at (n + 1) * 512 because the header takes the first block, and the table has
    // 4 bytes a sector. With the table in sector 0 and the directory in sector 1, the entry is at
    // 512 + 4 = 516. A next of 0 links the directory to itself. Only the first table sector is
    // addressed, so the directory must be among the first 128 sectors.
    qToLittleEndian(next == 0 ? directory : next, file.data() + (firstFatSector + 1) * 512 + 4 * directory);
    return file;
}

TEST_F(WordFilesTest, DamagedAndForeignFilesGiveAClearError)
{
    const QByteArray doc = ReadFile(SourcePath("tests/exchange/files/members.doc"));
    const QByteArray docx = ReadFile(SourcePath("tests/exchange/files/members.docx"));
    // The flag of a password lies in the document's first block, at the start of a sector.
    QByteArray encrypted = doc;
    qsizetype block = 512;
    // The two bytes are 0xA5EC in little-endian order, the value TwoPieceDocument puts at the
    // start of its document stream.
    while (block < doc.size() && !doc.mid(block, 2).startsWith("\xEC\xA5"))
        block += 512;
    ASSERT_LT(block, doc.size());
    // Only the lowest bit is set and the others stay, so a byte of 0x02 becomes 0x03 and the rest
    // of the document is still read as before.
    encrypted[block + 0x0B] = char(encrypted[block + 0x0B] | 0x01);
    const struct {
        const char* Name;
        QString File;
        const char* Error;
    } cases[] = {
        {"cut short", SourcePath("tests/exchange/files/damaged.doc"), "The file is damaged"},
        {"a workbook", SourcePath("tests/exchange/files/workbook-named.doc"), "The file is not a Word document."},
        {"a text file", WriteFile("text.doc", "Email,Name\r\nann@example.com,Ann\r\n"),
         "The file is not a Word document."},
        {"empty", WriteFile("empty.docx", ""), "The file is not a Word document."},
        {"a loop", WriteFile("loop.doc", WithDirectoryLinkedTo(doc, 0)), "goes round in a loop"},
        {"outside", WriteFile("outside.doc", WithDirectoryLinkedTo(doc, 0x00FFFFFF)), "outside the file"},
        {"a zip cut short", WriteFile("short.docx", docx.left(docx.size() / 2)), "The Word document is damaged"},
        {"protected", WriteFile("protected.doc", encrypted), "protected by a password"},
        {"missing", Path("missing.doc"), "cannot be opened"},
    };
    for (const auto& [name, file, error] : cases)
        EXPECT_THAT(ReadError(file).toStdString(), testing::HasSubstr(error)) << name;
}

TEST_F(WordFilesTest, TheEngineLoadsBothKindsOfDocumentIntact)
{
    for (const char* name : {"members.doc", "members.docx"}) {
        SCOPED_TRACE(name);
        TdmImportWithSM engine;
        QString error;
        ASSERT_TRUE(
            engine.LoadContentFromFile({.FileName = SourcePath(QString("tests/exchange/files/") + name)}, error))
            << error.toStdString();
        EXPECT_EQ(engine.GetFieldLabels(), kCaptions);
        QList<QStringList> rows;
        for (engine.First(); !engine.Eof(); engine.Next())
            rows << engine.RecordValues();
        // The engine holds line breaks as the members table does.
        QList<QStringList> expected = kMembers;
        // The breaks in kMembers are bare line feeds, so the replacement cannot double a carriage
        // return.
        for (QStringList& row : expected)
            for (QString& value : row)
                value.replace("\n", "\r\n");
        EXPECT_EQ(rows, expected);
    }
    TdmImportWithSM engine;
    QString error;
    // The engine does not let the reader's exception out: it returns false and puts its own
    // introduction before the reader's message.
    EXPECT_FALSE(engine.LoadContentFromFile({.FileName = SourcePath("tests/exchange/files/damaged.doc")}, error));
    EXPECT_EQ(error, "An error was encountered analyzing your file: The file is damaged: a sector chain points outside "
                     "the file.");
}

}  // namespace

namespace {

TEST_F(WordFilesTest, DamageAnywhereGivesRowsOrAnErrorButNeverACrash)
{
    // Bytes changed at places chosen by a fixed seed, in the container's tables as much as in the text.
    std::mt19937 random(12);
    for (const char* name : {"members.doc", "members.docx"}) {
        const QByteArray original = ReadFile(SourcePath(QString("tests/exchange/files/") + name));
        for (int round = 0; round < 200; ++round) {
            QByteArray damaged = original;
            // Rounds change 1 to 8 bytes, round 0 one and round 7 eight. A place may be drawn
            // twice and a new byte may equal the old one, so a round can leave the file readable.
            for (int change = 0; change < 1 + round % 8; ++change)
                damaged[std::uniform_int_distribution<qsizetype>(0, damaged.size() - 1)(random)] =
                    char(std::uniform_int_distribution<int>(0, 255)(random));
            const QString file = WriteFile(QString("damaged-%1").arg(name), damaged);
            try {
                // The rows are not compared, since changed text is a valid result. An exception
                // other than EError still fails the test.
                ReadWordTable(file);
            } catch (const EError&) {
            }
        }
    }
}

}  // namespace

namespace {

TEST_F(WordFilesTest, TheExportedDocumentIsReadBackWithItsCaptionsAndRows)
{
    const QString file = Path("Export.doc");
    const QStringList captions{"E-mail", "Full Name", "Notes"};
    const QList<QStringList> rows{{"ann@example.com", "Änne Müller", "Line one\nLine two"},
                                  {"ivan@example.ru", "Иван Петров", ""},
                                  {"li@example.cn", "李小龙", "00123"}};
    const auto writer = MakeTableFileWriter(TableFileFormat::Word, {.Title = "Members"});
    ASSERT_TRUE(writer->Open(file, captions)) << writer->Error().toStdString();
    for (const QStringList& row : rows)
        ASSERT_TRUE(writer->Write(row)) << writer->Error().toStdString();
    ASSERT_TRUE(writer->Close()) << writer->Error().toStdString();

    const RecordedRead read = ReadWordTable(file);
    // The writer is given captions and rows separately, and the reader must take the first table
    // row for the names again.
    EXPECT_EQ(read.Names, captions);
    EXPECT_EQ(read.Rows, rows);
}

TEST_F(WordFilesTest, AnExportThatCannotBeWrittenLeavesNoFile)
{
    const auto missing = MakeTableFileWriter(TableFileFormat::Word);
    EXPECT_FALSE(missing->Open(Path("missing/folder/Export.doc"), {"Email"}));
    EXPECT_FALSE(missing->Error().isEmpty());

    const QString file = Path("Wide.doc");
    const auto wide = MakeTableFileWriter(TableFileFormat::Word);
    EXPECT_FALSE(wide->Open(file, QStringList(64, "Field")));
    // Close after a refused Open must fail too, and must keep the first error, which is checked
    // next.
    EXPECT_FALSE(wide->Close());
    EXPECT_THAT(wide->Error().toStdString(), testing::HasSubstr("at most 63 columns"));
    EXPECT_FALSE(QFile::exists(file));
}

}  // namespace
