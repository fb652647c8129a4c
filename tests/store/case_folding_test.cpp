#include "store/case_folding.h"
#include "store/dialect.h"
#include "store/table.h"
#include "tests/store/store_fixture.h"

#include <QRandomGenerator>

#include <sqlite3.h>

#include <algorithm>

namespace {

class CaseFoldingTest : public StoreTest {
protected:
    void SetUp() override { OpenFolder(); }

    Value Sql(const QString& sql, const QList<Value>& values = {}) { return database.QueryValue(sql, values); }
};

/// Random bytes from pieces that meet at the edges of the folding: ASCII letters, letters of two to four bytes in
/// both cases, the two characters that keep their form, and bytes that are no valid UTF-8.
QByteArray RandomText(QRandomGenerator& random)
{
    static const char* const pieces[] = {"a",        "A",
                                         "z",        "Z",
                                         "@",        "[",
                                         "`",        "{",
                                         "\x7f",     "0",
                                         "ü",        "Ü",
                                         "ß",        "ẞ",
                                         "σ",        "Σ",
                                         "ς",        "и",
                                         "И",        "ı",
                                         "İ",        "\u212a",
                                         "ſ",        "𐐀",
                                         "𐐨",        "\xff",
                                         "\x80",     "\xc3",
                                         "\xe2\x82", "\xed\xa0\x80",
                                         "\xc0\xaf", "\xf4\x90\x80\x80"};
    QByteArray text;
    const int length = 1 + random.bounded(5);  // An empty blob would be bound as NULL.
    for (int i = 0; i < length; ++i)
        text += pieces[random.bounded(static_cast<int>(std::size(pieces)))];
    return text;
}

}  // namespace

TEST_F(CaseFoldingTest, FoldsEachCharacterAsTheDefaultSimpleFoldingDoes)
{
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"Greta MÜLLER", "greta müller"},
        {"ẞ STRASSE Straße", "ß strasse straße"},
        {"ΣΟΦΊΑ ς", "σοφία σ"},
        {"ПРИВЕТ Ёж", "привет ёж"},
        {"I ı İ i", "i ı İ i"},
        {"\u212a \u017f", "\u212a \u017f"},  // Nothing folds into ASCII.
        {"𐐀 Ⱥ", "𐐨 ⱥ"},                      // Beyond the first plane, and a character that grows a byte.
        {"Mail@Example.ORG 1_%", "mail@example.org 1_%"},
    };
    for (const auto& [text, folded] : cases) {
        const QString given = QString::fromUtf8(text);
        EXPECT_EQ(FoldCase(given), QString::fromUtf8(folded)) << text;
        EXPECT_EQ(FoldCaseUtf8(QByteArray(text)), QByteArray(folded)) << text;
        EXPECT_EQ(Sql("SELECT casefold(?)", {given}).AsString(), QString::fromUtf8(folded)) << text;
        EXPECT_EQ(Sql("SELECT ? COLLATE CASEFOLD = ?", {given, QString::fromUtf8(folded)}).AsInt(), 1) << text;
    }
    EXPECT_TRUE(Sql("SELECT casefold(NULL)").IsNull());
    EXPECT_EQ(Sql("SELECT casefold(12)").AsString(), "12");
}

TEST_F(CaseFoldingTest, KeepsBytesThatAreNoCharacterAndAgreesWithNocaseOnAscii)
{
    const struct {
        const char* bytes;
        const char* folded;
    } cases[] = {
        {"\xc3", "\xc3"},
        {"A\x80"
         "B",
         "a\x80"
         "b"},
        {"\xc0\xaf", "\xc0\xaf"},
        {"\xed\xa0\x80X", "\xed\xa0\x80x"},
        {"\xe2\x82", "\xe2\x82"},
        {"\xf4\x90\x80\x80", "\xf4\x90\x80\x80"},
        {"Ä\xffÖ", "ä\xffö"},
    };
    for (const auto& [bytes, folded] : cases) {
        EXPECT_EQ(FoldCaseUtf8(QByteArray(bytes)), QByteArray(folded)) << bytes;
        EXPECT_EQ(Sql("SELECT CAST(casefold(CAST(? AS TEXT)) AS BLOB)", {QByteArray(bytes)}).AsBytes(),
                  QByteArray(folded))
            << bytes;
    }

    // On any bytes: the collation orders as the folded texts do, folding twice is folding once, and wherever one side
    // is ASCII the engine's NOCASE gives the same answer, which is what lets an ASCII value keep the column's index.
    QRandomGenerator random(20);
    const QString check =
        R"(SELECT (CAST(?1 AS TEXT) COLLATE CASEFOLD < CAST(?2 AS TEXT)) = (casefold(CAST(?1 AS TEXT)) < casefold(CAST(?2 AS TEXT)))
        AND (CAST(?1 AS TEXT) COLLATE CASEFOLD = CAST(?2 AS TEXT)) = (casefold(CAST(?1 AS TEXT)) = casefold(CAST(?2 AS TEXT)))
        AND casefold(casefold(CAST(?1 AS TEXT))) = casefold(CAST(?1 AS TEXT))
        AND (?3 = 0 OR ((CAST(?1 AS TEXT) COLLATE CASEFOLD < CAST(?2 AS TEXT)) = (CAST(?1 AS TEXT) COLLATE NOCASE < CAST(?2 AS TEXT))
                        AND (CAST(?1 AS TEXT) COLLATE CASEFOLD = CAST(?2 AS TEXT)) = (CAST(?1 AS TEXT) COLLATE NOCASE = CAST(?2 AS TEXT)))))";
    for (int i = 0; i < 3000; ++i) {
        const QByteArray left = RandomText(random), right = RandomText(random);
        const bool ascii = std::all_of(right.begin(), right.end(), [](char c) { return (c & 0x80) == 0; });
        ASSERT_EQ(Sql(check, {left, right, ascii}).AsInt(), 1)
            << left.toHex().constData() << " " << right.toHex().constData();
    }
}

TEST_F(CaseFoldingTest, ListsKeepTheirNocaseIndexesAndUseThemForAddresses)
{
    database.CreateTable(MembersDef());
    for (const char* address :
         {"ann[x.org", "jürgen@x.org", "JÜRGEN@X.ORG", "jurgen@x.org", "ann@x.org", "Ärger@x.org"})
        database.Execute(R"(INSERT INTO "qvn_main" ("Email") VALUES (?))", {QString::fromUtf8(address)});

    // The file holds nothing of ours: another program opens it, checks it clean and reads it by its index.
    const QByteArray file = Path("list/qvn_main.dat").toUtf8();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.constData(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const auto single = [&](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(other, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
        QString result;
        if (statement && sqlite3_step(statement) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return result;
    };
    EXPECT_EQ(single("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(single(R"(SELECT count(*) FROM "qvn_main" WHERE "Email" = 'ANN@X.ORG')"), "1");
    sqlite3_close_v2(other);
    EXPECT_TRUE(database.CheckIntegrity().Ok);

    // A look-up by address goes through the index, also with letters beyond ASCII; and finds what the folding meets.
    const TableDef layout = database.TableLayout("qvn_main");
    for (const char* filter : {R"("Email" = 'ANN@X.ORG')", R"("Email" = 'Jürgen@x.org')"}) {
        const TranslatedStatement condition = TranslateFilter(filter, layout);
        QStringList plan;
        database.QueryRows(R"(EXPLAIN QUERY PLAN SELECT * FROM "qvn_main" WHERE )" + condition.Sql, condition.Values,
                           [&](const QList<Value>& row) { plan << row.last().AsString(); });
        EXPECT_TRUE(plan.join(' ').contains("INDEX")) << filter << ": " << plan.join(" / ");
    }

    Table members(database, "qvn_main");
    members.Open();
    const auto located = [&](const char* value, bool partial) {
        if (!members.Locate({"Email"}, {QString::fromUtf8(value)}, {.CaseInsensitive = true, .PartialKey = partial}))
            return QString();
        return members.FieldByName("Email").AsString();
    };
    EXPECT_EQ(located("JÜRGEN@x.org", false), "jürgen@x.org");
    EXPECT_EQ(located("äRGER@X.ORG", false), "Ärger@x.org");
    EXPECT_EQ(located("JÜR", true), "jürgen@x.org");
    EXPECT_EQ(located("äR", true), "Ärger@x.org");
    EXPECT_EQ(located("jürgen@", true), "jürgen@x.org");
    EXPECT_EQ(located("jurgen@x.org", false), "jurgen@x.org");
    EXPECT_EQ(located("ANN@", true), "ann@x.org");  // NOCASE puts "[" right after "@".
    EXPECT_EQ(located("JüRGEN@X.ORG2", false), "");
}
