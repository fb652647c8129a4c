#include "foundation/csv_reader.h"
#include "foundation/errors.h"
#include "tests/support/program_test.h"

#include <QTextStream>

namespace {

/// The fields of the first record of a text, with the comma as delimiter.
QStringList FirstRecord(const QString& text, QChar delimiter = u',', bool detect = false)
{
    QString copy = text;
    QTextStream stream(&copy);
    QStringList fields;
    ReadCSVRecord(stream, fields, delimiter, detect);
    return fields;
}

}  // namespace

TEST(CsvReader, ReadsOneRecordByTheStateMachine)
{
    const struct {
        const char* text;
        QStringList fields;
    } cases[] = {
        {"a,b", {"a", "b"}},
        {"a,b,", {"a", "b", ""}},
        {",", {"", ""}},
        {"\"x,y\",z", {"x,y", "z"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"ab\"c,d", {"ab\"c", "d"}},
        // A quoted field that holds a line break is one field with CR LF inside.
        {"\"one\ntwo\",3", {"one\r\ntwo", "3"}},
        // Text between a closing quote and the delimiter is dropped up to the next quote, which is kept.
        {"\"ab\"cd\"ef\",g", {"ab\"ef", "g"}},
        // Empty lines before a record are passed over.
        {"\n\na,b", {"a", "b"}},
    };
    for (const auto& [text, fields] : cases)
        EXPECT_EQ(FirstRecord(text), fields) << text;
}

TEST(CsvReader, EndingInsideARecordIsACorruptFile)
{
    for (const char* text : {"\"open", "", "\n", "\"ab\"cd,e"})
        EXPECT_THROW(FirstRecord(text), EError) << text;
}

TEST(CsvReader, DetectsTheDelimiterFromTheRecordsText)
{
    EXPECT_EQ(FirstRecord("a,b\tc", u',', true), QStringList({"a,b", "c"}));
    EXPECT_EQ(FirstRecord("a;b", u';', true), QStringList({"a", "b"}));
    EXPECT_EQ(DetectCSVDelimiter(u"a\tb,c"), 1);
    EXPECT_EQ(DetectCSVDelimiter(u"a,b"), 0);
    EXPECT_EQ(DetectCSVDelimiter(u"ab"), 2);
}

TEST(CsvReader, LongAndOddLinesEndWithoutHanging)
{
    const QString huge = QString(2'000'000, u'x') + QChar(0) + ",\"" + QString(100'000, u'"');
    QStringList fields;
    CsvFieldState state;
    EXPECT_FALSE(ParseCSVLine(huge, fields, u',', state));
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(fields[0].size(), 2'000'001);
}

using CsvFileTest = ProgramTest;

TEST_F(CsvFileTest, ReadsTheHeaderAndTheFirstRowOfAFile)
{
    QChar delimiter = u',';
    QStringList header;
    QStringList rows;
    const QString file = WriteFile("export.csv", "\xEF\xBB\xBF\r\n\"Email\"\tName\r\nann@example.org\tAnn\r\n");
    EXPECT_TRUE(ReadCSVFile(file, header, &rows, delimiter, true));
    EXPECT_EQ(header, QStringList({"Email", "Name"}));
    EXPECT_EQ(rows, QStringList({"ann@example.org", "Ann"}));
    EXPECT_EQ(delimiter, u'\t');

    // A trailing empty line makes the rest corrupt, which still leaves the header read.
    delimiter = u',';
    EXPECT_TRUE(ReadCSVFile(WriteFile("short.csv", "Email,Name\n\n"), header, &rows, delimiter, false));
    EXPECT_EQ(header, QStringList({"Email", "Name"}));
    EXPECT_TRUE(rows.isEmpty());

    EXPECT_FALSE(ReadCSVFile(Path("missing.csv"), header, &rows, delimiter, false));
    EXPECT_FALSE(ReadCSVFile(WriteFile("open.csv", "\"Email,Name\n"), header, nullptr, delimiter, false));
    EXPECT_TRUE(header.isEmpty());
}
