/*
 * Generates Jet database files from table descriptions, reads them back through the Access import
 * reader and checks columns, values, row positions and error texts. The fixture writes the bytes
 * to disk, and a reader made for that one call reports into a RecordedRead, which the tests then
 * inspect. Failures are compared as text taken from the EError thrown. The damage cases patch
 * fixed offsets in the generated bytes, so they hold only while JetDatabase keeps its page layout
 * and 4096-byte pages.
 */
#include "exchange/import_reader_kinds.h"
#include "foundation/errors.h"
#include "tests/exchange/recorded_read.h"
#include "tests/support/jet_database.h"
#include "tests/support/program_test.h"

#include <QDateTime>
#include <QtEndian>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

JetTable MembersTable()
{
    JetTable table{.Name = "Members",
                   .Columns = {{"Email", JetType::Text, 100},
                               {"First-Name", JetType::Text, 30},
                               {"Notes", JetType::Memo},
                               {"Age", JetType::LongInteger},
                               {"Score", JetType::Double},
                               {"Joined", JetType::DateTime},
                               {"Active", JetType::Boolean},
                               {"Fee", JetType::Currency},
                               {"Picture", JetType::OleObject}}};
    // Rows may be shorter than the column list: the last two stop after Active, leaving Fee and
    // Picture without a value.
    table.Rows = {{"zoe@example.com", "Zoë", "Kraków\r\nPoland", 42, 3.25,
                   QDateTime(QDate(2024, 3, 21), QTime(14, 5, 6)), true, 12.5, QByteArray("\x89PNG")},
                  {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), false},
                  {"yuki@example.jp", "由紀", QVariant(), QVariant(), QVariant(), QVariant(), false}};
    return table;
}

class AccessReaderTest : public ProgramTest {
protected:
    QString WriteDatabase(const QList<JetTable>& tables, const QString& name = "members.mdb")
    {
        const QByteArray bytes = JetDatabase(tables);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and compiles
        // only in a void function.
        EXPECT_FALSE(bytes.isEmpty());
        return WriteFile(name, bytes);
    }

    RecordedRead Read(const QString& fileName, const QString& table)
    {
        RecordedRead read;
        MakeAccessReader()->Read({.Source = fileName, .Table = table}, read);
        return read;
    }

    // A read that succeeds gives "no error", which matches none of the expected texts and so fails
    // the check. Exceptions other than EError pass through and fail the test.
    std::string ErrorOf(const QString& fileName, const QString& table = "Members")
    {
        try {
            Read(fileName, table);
        } catch (const EError& error) {
            return error.what();
        }
        return "no error";
    }
};

TEST_F(AccessReaderTest, ReadsTheColumnsWithTheirTypesAndSizesAndTheRows)
{
    // The table is stored as "Members" and asked for in lower case, so the lookup has to ignore
    // case.
    const RecordedRead read = Read(WriteDatabase({MembersTable()}), "members");
    EXPECT_THAT(read.ColumnNames(),
                ElementsAre("Email", "First-Name", "Notes", "Age", "Score", "Joined", "Active", "Fee", "Picture"));
    const struct {
        ImportDataType type;
        int size;
    } expected[] = {{ImportDataType::String, 100}, {ImportDataType::String, 30}, {ImportDataType::Memo, 0},
                    {ImportDataType::Integer, 0},  {ImportDataType::Float, 0},   {ImportDataType::DateTime, 0},
                    {ImportDataType::Boolean, 0},  {ImportDataType::Float, 0},   {ImportDataType::Blob, 0}};
    // Fatal, since the loop uses the index of each column read to index the nine expected entries.
    ASSERT_EQ(read.Columns.size(), std::size(expected));
    for (int i = 0; i < read.Columns.size(); ++i) {
        EXPECT_EQ(read.Columns[i].Type, expected[i].type) << read.Columns[i].Name;
        EXPECT_EQ(read.Columns[i].Size, expected[i].size) << read.Columns[i].Name;
    }
    // A row that holds nothing but a False is still a row; binary values are not passed.
    EXPECT_THAT(read.Shown(),
                ElementsAre(QStringList{"zoe@example.com", "Zoë", "Kraków\r\nPoland", "42", "3.25f",
                                        "2024-03-21 14:05:06", "1", "12.5f"},
                            QStringList{"<null>", "<null>", "<null>", "<null>", "<null>", "<null>", "0"},
                            QStringList{"yuki@example.jp", "由紀", "<null>", "<null>", "<null>", "<null>", "0"}));
    EXPECT_EQ(read.Total, 3);
}

TEST_F(AccessReaderTest, ListsTheUserTablesAndReadsTablesOfManyPages)
{
    JetTable groups{.Name = "Group List", .Columns = {{"Name", JetType::Text, 50}, {"Number", JetType::Integer}}};
    // The names and two-byte numbers alone take over 7000 bytes, more than one 4096-byte page
    // holds, so the reader must follow the table across pages.
    for (int i = 0; i < 700; ++i)
        groups.Rows.append({QString("Group %1").arg(i), i});
    const QString file = WriteDatabase({MembersTable(), groups});

    // The order is that of creation, not of the alphabet, and the system tables stay out of the
    // list.
    EXPECT_THAT(MakeAccessReader()->TableNames(file), ElementsAre("Members", "Group List"));
    RecordedRead read = Read(file, "Group List");
    ASSERT_EQ(read.Rows.size(), 700);
    EXPECT_EQ(read.Shown().last(), (QStringList{"Group 699", "699"}));
    // Positions count from one: the row numbered 699 is at position 700.
    EXPECT_EQ(read.Positions.last(), 700);

    // A new record drops the 700 rows already collected, so the count below shows only what
    // arrives before the stop.
    read = RecordedRead();
    read.StopAfter = 2;
    MakeAccessReader()->Read({.Source = file, .Table = "Group List"}, read);
    EXPECT_EQ(read.Rows.size(), 2);
}

TEST_F(AccessReaderTest, ADamagedMislabelledOrEmptyFileOrAMissingTableIsAClearError)
{
    const QByteArray database = JetDatabase({MembersTable()});
    QByteArray otherVersion = database;
    // Only this byte changes, so the file still passes as an Access database and fails on its
    // version instead.
    otherVersion[0x14] = 0x33;
    QByteArray noCatalog = database;
    noCatalog[2 * 4096] = 0x01;
    // The map of the pages that Members uses is the third row of the second page; it ends where the second begins.
    QByteArray noPageMap = database;
    constexpr int kMapRowOffsets = 4096 + 14;
    // Row offsets are two bytes each, so the second is at 4112 and the third at 4114. Copying the
    // second over the third makes that row start where it ends, with length zero.
    qToLittleEndian(qFromLittleEndian<quint16>(noPageMap.constData() + kMapRowOffsets + 2),
                    noPageMap.data() + kMapRowOffsets + 4);
    // Starts from noPageMap, not from the intact database, because the row must already be empty
    // when the catalog is pointed at it. Rows count from zero here, so 2 is the third.
    QByteArray noCatalogPageMap = noPageMap;
    noCatalogPageMap[2 * 4096 + 55] = 2;  // the catalog's map is that row too

    const struct {
        const char* what;
        QByteArray bytes;
        const char* error;
        bool listsTables = false;
    } cases[] = {
        {"empty", "", "is not an Access database"},
        {"a text file", "Email,Name\r\nann@example.com,Ann\r\n", "is not an Access database"},
        {"cut short", database.left(database.size() - 1000), "is damaged"},
        {"only the header", database.left(4096), "is damaged"},
        {"an unknown version", otherVersion, "is of a version that cannot be read"},
        {"without its catalog", noCatalog, "is damaged"},
        {"a table's map of pages cut to nothing", noPageMap, "is damaged", true},
        {"the catalog's map of pages cut to nothing", noCatalogPageMap, "is damaged"},
    };
    for (const auto& [what, bytes, error, listsTables] : cases) {
        const QString file = WriteFile("broken.mdb", bytes);
        EXPECT_THAT(ErrorOf(file), HasSubstr(error)) << what;
        // With only the map of Members emptied, the catalog can still be read, so that case is
        // left out of the listing check.
        if (!listsTables) {
            EXPECT_THROW(MakeAccessReader()->TableNames(file), EError) << what;
        }
    }

    const QString file = WriteDatabase({MembersTable()});
    // The catalog's own table gets the same answer as a name that does not exist.
    EXPECT_THAT(ErrorOf(file, "MSysObjects"), HasSubstr("holds no table \"MSysObjects\""));
    EXPECT_THAT(ErrorOf(file, "Missing"), HasSubstr("holds no table \"Missing\""));
    EXPECT_THAT(ErrorOf(Path("missing.mdb")), HasSubstr("Cannot open file"));
}

}  // namespace
