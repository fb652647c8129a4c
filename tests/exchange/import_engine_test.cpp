/*
 * Checks how an import source becomes a table of named fields: first the free functions that name
 * fields, map column types and classify file names, then a whole TdmImportWithSM engine fed with
 * small files. Load writes the content and has the engine read it, and Rows walks the engine's
 * cursor and flattens the records into strings to compare. A load comes before cells, filters or
 * edits are tested, and a prompt that a failure shows is queued with Expect before the call that
 * raises it.
 */
#include "exchange/import_engine.h"
#include "exchange/import_session.h"
#include "foundation/debug_logger.h"
#include "foundation/progress.h"
#include "store/table.h"
#include "tests/support/program_test.h"
#include "tests/support/test_exchange_host.h"

#include <QFile>

namespace {

// A new fixture is built for each test, so the engine and its table do not carry over from one
// test to the next.
class ImportEngineTest : public ProgramTest {
protected:
    // With an empty setting a .txt file is cut at commas, as the c.txt case below shows, so tests
    // that set nothing can write plain comma lists.
    ImportEngineTest() { SetDefaultDelimiter({}); }

    void SetDefaultDelimiter(const QString& delimiter) { TestExchangeHost::Use().Delimiter = delimiter; }

    /// Loads a file of that content; the reason of a failure goes to error.
    bool Load(const QString& name, const QByteArray& content, bool header = true, bool force = false)
    {
        // With Force false, a second load of the same name and header choice reads nothing. A test
        // that rewrites a file has to change the header choice or pass force.
        return engine.LoadContentFromFile({.FileName = WriteFile(name, content), .HeaderRow = header, .Force = force},
                                          error);
    }

    /// Every row as the cursor gives it, the fields joined by "|".
    QStringList Rows(TdmImportWithSM& from)
    {
        QStringList rows;
        // The walk leaves the cursor at the end, so a caller that reads single cells afterwards
        // must place it again.
        for (from.First(); !from.Eof(); from.Next())
            rows.append(from.RecordValues().join(u'|'));
        return rows;
    }
    QStringList Rows() { return Rows(engine); }

    TdmImportWithSM engine;
    // Set by a failing load and streamed into the ASSERT messages, so the test output tells why a
    // load broke.
    QString error;
};

}  // namespace

TEST(ImportFieldNames, ColumnNamesBecomeFieldNamesByTheRules)
{
    const QString forty(40, u'x');
    const struct {
        const char* name;
        ImportSourceType type;
        const char* field;
    } cases[] = {
        // One source's columns in order: the position counts from 0 in "Field" and from 1 everywhere else.
        {"Email", ImportSourceType::Text, "Email"},
        {"email", ImportSourceType::Text, "email_2"},
        {"   ", ImportSourceType::Text, "Field2"},
        {"[Name]", ImportSourceType::Text, "Name"},
        {"[]", ImportSourceType::Text, "Field5"},
        {"No.", ImportSourceType::Text, "Email_Field_6"},
        {"ann@example.org", ImportSourceType::Text, "Email_Field_7"},
        {"1st Name", ImportSourceType::Text, "Field 1st Name"},
        {"  Last Name ", ImportSourceType::Text, "Last Name"},
        {"First-Name", ImportSourceType::Access, "FirstName"},
        {"First-Name", ImportSourceType::Text, "First-Name"},
        {"Über", ImportSourceType::Text, "Über"},
        {"Ωmega", ImportSourceType::Text, "Field Ωmega"},
        {"_id", ImportSourceType::DataSource, "_id"},
        {"#", ImportSourceType::Text, "Field #"},
    };
    // The loop never adds to this list, so ImportFieldName has to record the names it gives. That
    // is how "email" at index 1 finds "Email" taken, whatever the case, and becomes "email_2".
    QStringList taken;
    int index = 0;
    // The order of the rows matters: a row inserted above shifts the index and the numbers
    // expected below it, such as "Field5" for "[]" at index 4.
    for (const auto& [name, type, field] : cases) {
        EXPECT_EQ(ImportFieldName(QString::fromUtf8(name), index, type, taken), QString::fromUtf8(field)) << name;
        ++index;
    }
    QStringList fresh;
    EXPECT_EQ(ImportFieldName(forty, 0, ImportSourceType::Text, fresh), forty.left(30));
    // The leading space uses one of the 30 places and is trimmed after the cut, which leaves 29
    // letters. That differs from the first name, so no suffix follows.
    EXPECT_EQ(ImportFieldName(" " + forty, 1, ImportSourceType::Text, fresh), forty.left(29)) << "cut, then trimmed";
    // The cut leaves the same 30 letters as the first name. The suffix for index 2 is added after
    // the cut, so the result is 32 characters long.
    EXPECT_EQ(ImportFieldName(forty + "y", 2, ImportSourceType::Text, fresh), forty.left(30) + "_3");
}

TEST(ImportFieldNames, ColumnTypesGiveTheirFields)
{
    using enum ImportDataType;
    // From a database source a string column stays a String up to 250 characters, becomes a Memo
    // from 251 to 100000 and gives no field at 100001. The Text and Excel rows expect a Memo even
    // for size 100 or an Integer. Blob and Graphic become a String of 30, although the Graphic
    // column states 900.
    const struct {
        ImportDataType type;
        int size;
        ImportSourceType source;
        std::optional<FieldType> field;
        int fieldSize;
    } cases[] = {
        {String, 100, ImportSourceType::Access, FieldType::String, 100},
        {String, 250, ImportSourceType::Access, FieldType::String, 250},
        {String, 251, ImportSourceType::Access, FieldType::Memo, 0},
        {String, 300, ImportSourceType::DataSource, FieldType::Memo, 0},
        {String, 100000, ImportSourceType::Access, FieldType::Memo, 0},
        {String, 100001, ImportSourceType::Access, std::nullopt, 0},
        {String, 0, ImportSourceType::Text, FieldType::Memo, 0},
        {String, 100, ImportSourceType::Excel, FieldType::Memo, 0},
        {Integer, 0, ImportSourceType::Excel, FieldType::Memo, 0},
        {Integer, 4, ImportSourceType::Access, FieldType::Integer, 0},
        {Float, 8, ImportSourceType::Access, FieldType::Float, 0},
        {DateTime, 0, ImportSourceType::Access, FieldType::DateTime, 0},
        {Date, 0, ImportSourceType::Access, FieldType::Date, 0},
        {Time, 0, ImportSourceType::Access, FieldType::DateTime, 0},
        {Boolean, 0, ImportSourceType::Access, FieldType::Boolean, 0},
        {Memo, 0, ImportSourceType::Access, FieldType::Memo, 0},
        {Blob, 0, ImportSourceType::Access, FieldType::String, 30},
        {Graphic, 900, ImportSourceType::Access, FieldType::String, 30},
    };
    for (const auto& [type, size, source, field, fieldSize] : cases) {
        const std::optional<FieldDef> made = ImportFieldDef({.Name = "c", .Type = type, .Size = size}, source, "F");
        // ASSERT and not EXPECT: if a field were expected and none made, or the reverse, the lines
        // below would read an empty optional.
        ASSERT_EQ(made.has_value(), field.has_value()) << int(type) << " " << size;
        if (!made)
            continue;
        EXPECT_EQ(made->Type, *field) << int(type) << " " << size;
        EXPECT_EQ(made->Size, fieldSize) << int(type) << " " << size;
        EXPECT_EQ(made->Name, "F");
    }
}

TEST(ImportSourceTypes, NamesGiveTheirSourceTypes)
{
    // Extensions are matched without regard to case but as a whole: "a.formtxt" ends in "txt" and
    // is still no text file.
    const struct {
        const char* name;
        ImportSourceType type;
    } cases[] = {
        {"", ImportSourceType::None},
        {"a.CSV", ImportSourceType::Text},
        {"a.tab", ImportSourceType::Text},
        {"a.xlsm", ImportSourceType::Excel},
        {"a.mdb", ImportSourceType::Access},
        {"a.ods", ImportSourceType::OpenOffice},
        {"a.Odt", ImportSourceType::OpenOffice},
        {"a.adt", ImportSourceType::Advantage},
        {"a.htm", ImportSourceType::Html},
        {"a.docx", ImportSourceType::Word},
        {"a.vtscript", ImportSourceType::Script},
        {"a.accdb", ImportSourceType::None},
        {"a.formtxt", ImportSourceType::None},
    };
    for (const auto& [name, type] : cases) {
        EXPECT_EQ(GetImportSourceType(name, false), type) << name;
        // The engine loads text files too, yet IsImportEngineFile answers false for them, as it
        // does for scripts and unknown names.
        const bool engineFile =
            type != ImportSourceType::None && type != ImportSourceType::Text && type != ImportSourceType::Script;
        EXPECT_EQ(IsImportEngineFile(name), engineFile) << name;
    }
    // With the second argument true the name no longer decides: the empty one, which gives None
    // above, is a data source here.
    EXPECT_EQ(GetImportSourceType("", true), ImportSourceType::DataSource);
    EXPECT_EQ(GetImportSourceType("DSN=x", true), ImportSourceType::DataSource);
    EXPECT_TRUE(NeedsTableName(ImportSourceType::Excel));
    EXPECT_FALSE(NeedsTableName(ImportSourceType::Html));
    EXPECT_TRUE(IsDatabaseSource(ImportSourceType::Advantage));
    EXPECT_FALSE(IsDatabaseSource(ImportSourceType::Excel));
}

TEST_F(ImportEngineTest, TextFilesAreCutAtTheirDelimiter)
{
    // The setting applies to .txt and .prn files, while a .csv file is cut at commas even when the
    // setting is ";".
    const struct {
        const char* file;
        const char* setting;
        const char* content;
        const char* row;
    } cases[] = {
        {"a.csv", ";", "Email,Name\nann@x.org,Ann\n", "ann@x.org|Ann"},
        {"b.txt", ";", "Email;Name\nann@x.org;Ann\n", "ann@x.org|Ann"},
        {"c.txt", "", "Email,Name\nann@x.org,Ann\n", "ann@x.org|Ann"},
        {"d.txt", "TAB", "Email\tName\nann@x.org\tAnn\n", "ann@x.org|Ann"},
        {"e.tab", "t", "Email\tName\nann@x.org\tAnn\n", "ann@x.org|Ann"},
        {"f.prn", "|", "Email|Name\nann@x.org|Ann\n", "ann@x.org|Ann"},
    };
    for (const auto& [file, setting, content, row] : cases) {
        SetDefaultDelimiter(setting);
        ASSERT_TRUE(Load(file, content)) << file << ": " << error.toStdString();
        EXPECT_EQ(engine.GetFieldLabels(), QStringList({"Email", "Name"})) << file;
        EXPECT_EQ(Rows(), QStringList{row}) << file;
    }
}

TEST_F(ImportEngineTest, QuotesLineBreaksAndTheByteOrderMarkAreRead)
{
    // The byte order mark is a literal of its own because a hex escape takes in every hex digit
    // that follows: joined to "Email", its last escape would swallow the "E".
    const QByteArray content = "\xEF\xBB\xBF"
                               "Email,Name,Note\r\n"
                               "ann@x.org,\"Lee, Ann\",\"said \"\"hi\"\"\"\r\n"
                               "\r\n"
                               ",,\r\n"
                               "bob@x.org,Bob,\"two\r\nlines\"\r\n"
                               "cy@x.org,Cy\n";
    ASSERT_TRUE(Load("list.csv", content)) << error.toStdString();
    EXPECT_EQ(engine.GetFieldLabels(), QStringList({"Email", "Name", "Note"}));
    EXPECT_EQ(engine.GetColumnCount(), 3);
    // The last line lacks its third field, which is read as empty and leaves the closing "|". A
    // line break inside quotes stays as it is, and a doubled quote becomes one.
    EXPECT_EQ(Rows(), QStringList({"ann@x.org|Lee, Ann|said \"hi\"", "bob@x.org|Bob|two\r\nlines", "cy@x.org|Cy|"}))
        << "empty rows are skipped";
    EXPECT_EQ(engine.FindFieldIndex("note"), 2);
    EXPECT_EQ(engine.FindFieldIndex("Phone"), -1);

    // The file name is the same, but the other header choice is enough to have it read again
    // without force.
    ASSERT_TRUE(Load("list.csv", content, false)) << error.toStdString();
    EXPECT_EQ(engine.GetFieldLabels(), QStringList({"Field0", "Field1", "Field2"}));
    // The header line and the three records make four; the two empty lines are still left out.
    EXPECT_EQ(engine.GetRowCount(), 4) << "without a header the first row is data";
    // GetCellText reads the current record, so the cursor has to stand on the first row.
    engine.First();
    EXPECT_EQ(engine.GetCellText(0), "Email");

    ASSERT_TRUE(Load("latin.txt", "Name\nRen\xE9\n")) << error.toStdString();
    EXPECT_EQ(Rows(), QStringList{QString::fromUtf8("René")}) << "older files are read in the single-byte code page";

    // The mark of little-endian UTF-16, in which each of these ASCII characters is followed by a
    // zero byte.
    QByteArray wide = "\xFF\xFE";
    for (const char c : QByteArray("Email\r\nann@x.org\r\n"))
        wide += QByteArray(1, c) + '\0';
    ASSERT_TRUE(Load("wide.txt", wide)) << error.toStdString();
    EXPECT_EQ(Rows(), QStringList{"ann@x.org"});
}

TEST_F(ImportEngineTest, AnUnchangedSourceIsReadOnceUnlessForced)
{
    const QString file = WriteFile("list.csv", "Email\nann@x.org\n");
    const auto load = [&](bool header, bool force) {
        return engine.LoadContentFromFile({.FileName = file, .HeaderRow = header, .Force = force}, error);
    };
    ASSERT_TRUE(load(true, false));
    // The file grows from one record to two while its name and the header choice stay the same.
    // The engine does not notice the new content, so a caller that knows of a change has to pass
    // Force.
    WriteFile("list.csv", "Email\nann@x.org\nbob@x.org\n");
    ASSERT_TRUE(load(true, false));
    EXPECT_EQ(engine.GetRowCount(), 1) << "the second unforced load reads nothing";
    ASSERT_TRUE(load(true, true));
    EXPECT_EQ(engine.GetRowCount(), 2);
    // Without a header the line "Email" becomes a record as well, so two records give three rows.
    ASSERT_TRUE(load(false, false));
    EXPECT_EQ(engine.GetRowCount(), 3) << "another header choice reads again";

    TdmImportWithSM other;
    ASSERT_TRUE(other.LoadContentFromFile({.FileName = WriteFile("other.csv", "Name\nZed\n")}, error));
    EXPECT_EQ(Rows(other), QStringList{"Zed"});
    EXPECT_EQ(engine.GetRowCount(), 3) << "each engine has a table of its own";
    engine.ResetContent();
    EXPECT_FALSE(engine.IsOpen());
    EXPECT_EQ(Rows(other), QStringList{"Zed"});
}

TEST_F(ImportEngineTest, ACancelledAnalysisLeavesNothingLoaded)
{
    QByteArray content = "Email\n";
    for (int i = 0; i < 50; ++i)
        content += "m" + QByteArray::number(i) + "@x.org\n";
    // Cancels at the first progress update, while the load is still running.
    progress.OnUpdate = [] { SetProcessingCancelled(true); };
    EXPECT_FALSE(Load("list.csv", content));
    EXPECT_TRUE(engine.Cancelled());
    // Records read before the cancel must not stay behind as a partial list: the engine is closed
    // and counts 0 rows.
    EXPECT_FALSE(engine.IsOpen());
    EXPECT_EQ(engine.GetRowCount(), 0);
    EXPECT_FALSE(IsProgressShown());
    ASSERT_FALSE(progress.Messages.isEmpty());
    EXPECT_EQ(progress.Messages.first(), "Analyzing content of list.csv");

    // The hook has to go first, or it would cancel this load too. Force is not passed, so the file
    // is read only because the cancelled load was not remembered.
    progress.OnUpdate = nullptr;
    EXPECT_TRUE(Load("list.csv", content)) << "the cancelled source counts as not loaded";
    EXPECT_FALSE(engine.Cancelled());
    EXPECT_EQ(engine.GetRowCount(), 50);
}

TEST_F(ImportEngineTest, TheFilterTakesNamesAndValuesAsData)
{
    // Once the doubled quotes are read, the third column is named Say "hi". Its values hold
    // quotes, a percent sign, an underscore and a backslash, which mean something in SQL text or
    // LIKE patterns.
    ASSERT_TRUE(Load("list.csv", "Email,Country,\"Say \"\"hi\"\"\"\n"
                                 "ann@x.org,US,O'Brien\n"
                                 "bob@x.org,USA,x' OR 'a'='a\n"
                                 "cy@x.org,FR,50%_off\\\n"));
    // Comparisons ignore case, so "us" finds US but not USA. With ">" the "*" is an ordinary
    // character: FR is above "F*S" because R sorts after "*", and US and USA are above it too,
    // which gives 3.
    const struct {
        const char* field;
        const char* evaluator;
        const char* value;
        int rows;
    } cases[] = {
        {"Country", "=", "US*", 2},
        {"Country", "=", "us", 1},
        {"Country", "<>", "US*", 1},
        {"Country", "=", "*", 3},
        {"Say \"hi\"", "=", "O'Brien", 1},
        {"Say \"hi\"", "=", "x' OR 'a'='a", 1},
        {"Say \"hi\"", "=", "' OR ''='", 0},
        {"Country", ">", "FR", 2},
        // A "*" elsewhere matches any text too, and what else the value holds stays itself.
        {"Email", "=", "*@X.ORG", 3},
        {"Email", "<>", "a*@*", 2},
        {"Say \"hi\"", "=", "*'*", 2},
        {"Say \"hi\"", "=", "*%*", 1},
        {"Say \"hi\"", "=", "*_*", 1},
        {"Say \"hi\"", "=", "*\\", 1},
        {"Country", ">", "F*S", 3},
    };
    for (const auto& [field, evaluator, value, rows] : cases) {
        // Each call replaces the filter before it. If filters added up, the "*" case could not
        // find 3 rows after one that left a single row.
        ASSERT_TRUE(engine.SetImportFilter(true, field, evaluator, value)) << field << evaluator << value;
        EXPECT_EQ(engine.GetRowCount(), rows) << field << " " << evaluator << " " << value;
    }
    // False switches the filter off and the condition passed with it has no effect, so all three
    // records are back.
    EXPECT_TRUE(engine.SetImportFilter(false, "Country", "=", "US"));
    EXPECT_EQ(engine.GetRowCount(), 3);

    // An empty field name or evaluator is refused without a prompt, unlike the two conditions
    // after these, which fail with one.
    EXPECT_FALSE(engine.SetImportFilter(true, "", "=", "US"));
    EXPECT_FALSE(engine.SetImportFilter(true, "Country", "", "US"));
    prompts.Expect("Error filtering import table: ");
    // The text is taken as one field name, so its quotes do not turn it into a condition, and no
    // column has that name.
    EXPECT_FALSE(engine.SetImportFilter(true, "Country\" = 'US' OR \"Email", "=", "x"));
    prompts.Expect("Error filtering import table: ");
    EXPECT_FALSE(engine.SetImportFilter(true, "Country", "= 'US' OR Country =", "x"));
    EXPECT_EQ(engine.GetRowCount(), 3);
}

TEST_F(ImportEngineTest, FailuresGiveTheirReason)
{
    const QString noData = "The specified import file does not contain any data";
    const QString analyzing = "An error was encountered analyzing your file: ";
    // The content of book.csv holds zero bytes, so its length of 8 is given; built from the bare
    // literal it would end at the first zero. In twice.csv the third column "A" is a duplicate at
    // index 2 and would become "A_3", but the second column has that name already, so the load
    // fails.
    const struct {
        const char* file;
        QByteArray content;
        const char* table;
        QString error;
    } cases[] = {
        {"", "", "", "You have not specified an import file."},
        {"run.vtscript", "SUBSCRIBE a@x.org\n", "", "You have specified an unknown import file type."},
        {"list.xyz", "a\n", "", "You have specified an unknown import file type."},
        {"book.xlsx", "a\n", "", "Your import file is invalid."},
        {"header.csv", "Email,Name\n", "", noData},
        {"empty.csv", "", "", noData},
        {"blank.txt", "\n\n", "", noData},
        {"book.csv", QByteArray("PK\x03\x04\0\0\x14\0", 8), "", analyzing + "The file \"book.csv\" is no text file"},
        {"twice.csv", "A,A_3,A\nx,y,z\n", "", analyzing + "Invalid field name 'A_3' specified in import file"},
    };
    for (const auto& [file, content, table, expected] : cases) {
        // The first case needs a truly empty name, so no file is written for it.
        const QString path = QString(file).isEmpty() ? QString() : WriteFile(file, content);
        // This failure prompts twice, first about the field name and then with the full reason, so
        // two expectations are queued in that order.
        if (QString(file) == "twice.csv")
            prompts.Expect("Invalid field name 'A_3' specified in import file");
        prompts.Expect(expected);
        EXPECT_FALSE(engine.LoadContentFromFile({.FileName = path, .TableName = table, .ShowMessages = true}, error))
            << file;
        EXPECT_EQ(error, expected) << file;
        EXPECT_FALSE(engine.IsOpen()) << file;
    }
    // The file is still there from the loop. No prompt is queued this time, yet the reason must
    // still reach error.
    EXPECT_FALSE(engine.LoadContentFromFile({.FileName = Path("twice.csv"), .ShowProgress = false}, error))
        << "an import that shows nothing asks nothing";
    EXPECT_EQ(error, analyzing + "Invalid field name 'A_3' specified in import file");
    EXPECT_FALSE(engine.LoadContentFromFile({.FileName = Path("missing.csv")}, error));
    EXPECT_TRUE(error.startsWith(analyzing + "Cannot open the import file \"missing.csv\"")) << error.toStdString();
}

TEST_F(ImportEngineTest, TheConnectionStringsPasswordNeverReachesTheLog)
{
    DebugLogger& logger = Instance<DebugLogger>();
    logger.SetEnabled(true);
    engine.SetDataSource("DSN=members;UID=ann;PWD=Sekret99");
    // The result is left unchecked, since the test is about the line that the load writes to the
    // log and not about reaching the source.
    engine.LoadContentFromFile({.FileName = engine.SourceName(), .TableName = "people"}, error);
    logger.SetEnabled(false);
    QFile file(logger.LogFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    // Needed beside the check below, which an empty log would pass as well.
    EXPECT_TRUE(log.contains("Load: DSN=members;UID=ann;PWD=********")) << log.toStdString();
    EXPECT_FALSE(log.contains("Sekret99")) << log.toStdString();
}

TEST_F(ImportEngineTest, TheRecordFieldEditorChangesOnlyTheTable)
{
    const QString file = WriteFile("list.csv", "Email,Name\nann@x.org,Ann\nbob@x.org,Bob\n");
    ASSERT_TRUE(engine.LoadContentFromFile({.FileName = file}, error));
    // Record numbers count from 1, so this is Bob's row, while the cell index 1 used below counts
    // from 0 and means the Name column.
    engine.SetRecNo(2);
    Table& table = engine.ImportTable();
    // The change goes straight to the table, between Edit and Post, and the engine must show it
    // without a new load.
    table.Edit();
    table.FieldByName("Name").SetValue(QString("Robert"));
    table.Post();
    EXPECT_EQ(engine.GetCellText(1), "Robert");
    // The cursor must still be on the edited row after Post.
    EXPECT_EQ(engine.RecNo(), 2);
    EXPECT_EQ(Rows(), QStringList({"ann@x.org|Ann", "bob@x.org|Robert"}));
    EXPECT_EQ(ReadFile(file), "Email,Name\nann@x.org,Ann\nbob@x.org,Bob\n");
}
